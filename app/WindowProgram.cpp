/*
 * Builds the window and its dialogs as local objects of one long function, plugs their addresses
 * into the program's ports, runs the command line's job and then the event loop. Without a screen
 * most dialogs are built but not plugged in, so no question waits for an answer. Both ways out
 * after the job, a macro's exit and the closed window, first shut the design down and then take
 * the commands, printers and ports back. That must happen before the function returns, because the
 * locals they point to die there.
 */
#include "app/BomImportWindows.h"
#include "app/CentroidDataWindow.h"
#include "app/CentroidImportWindows.h"
#include "app/CrossProbeWindows.h"
#include "app/PartCompareWindows.h"
#include "app/WindowProgram.h"
#include "app/NoScreen.h"

#include <QDockWidget>
#include <QApplication>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/AnalysisReportPrinter.h"
#include "app/PastePrintWindow.h"
#include "app/StackupPrintWindow.h"
#include "app/StackupReportPrinter.h"
#include "app/StencilPartReportWindow.h"
#include "app/ChooseStepWindow.h"
#include "app/FiducialIdWindow.h"
#include "app/FootPrintMergeWindow.h"
#include "app/ImportStepWindow.h"
#include "app/PartStepWindow.h"
#include "app/NewStencilShapeWindow.h"
#include "app/ShapeSetConflictWindow.h"
#include "app/StepDialogWindows.h"
#include "app/SteppedStencilExportWindow.h"
#include "app/StencilConversionWindows.h"
#include "assembly/devices/ui/DeviceInfoWindow.h"
#include "assembly/footprints/ui/FootPrintLoadConflictWindow.h"
#include "stencil/dialogs/ui/QuickConvertWindow.h"
#include "app/AutoDrawToFlashWindow.h"
#include "app/DpConvertWindow.h"
#include "assembly/identify/ui/FootprintInfoWindow.h"
#include "assembly/identify/ui/PartInfoWindow.h"
#include "app/MacroFormWindow.h"
#include "app/CommandsTreeHost.h"
#include "navigator/ui/CommandsTreeView.h"
#include "stencil/dialogs/ui/FootPrintLibraryWindowView.h"
#include "stencil/dialogs/ui/PasteShapePanelView.h"
#include "stencil/dialogs/ui/PreviewDialogsView.h"
#include "app/ExportNcWindow.h"
#include "app/LineListEditorWindow.h"
#include "app/LogView.h"
#include "app/MainFrame.h"
#include "app/Ipc356ExportWindow.h"
#include "app/NetlistWindows.h"
#include "app/PasteCustomCornersWindow.h"
#include "app/PasteSetByPitchWindow.h"
#include "app/QtMacroShell.h"
#include "app/QtUiPort.h"
#include "app/QtUserInput.h"
#include "app/SelectToolTableWindow.h"
#include "app/NcToolMapWindow.h"
#include "app/Splash.h"
#include "app/TipDialog.h"
#include "app/ViewPrint.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/TipOfTheDay.h"
#include "commands/edit/ui/CustomApPickerWindow.h"
#include "commands/edit/ui/SelectFilterBar.h"
#include "commands/edit/ui/SelectFilterDialog.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "platform/UiPort.h"
#include "shell/Document.h"
#include "shell/Ports.h"
#include "shell/ProgramRun.h"
#include "shell/Startup.h"
#include "view/ViewScroll.h"
#include "view/ViewWindow.h"
#include "view/ui/DrawingWidget.h"

namespace {

// SIGTERM reaches the event loop through a pipe; the handler only writes one byte.
int g_termPipe[2] = {-1, -1};

// Runs as a signal handler, where logging, allocating or calling Qt is not allowed; write() is.
// The pipe does not block, so when it is full the byte is dropped, which does no harm: the bytes
// already waiting wake the event loop just as well.
void OnTerm(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_termPipe[1], &c, 1);
}

// A variable that exists but is empty counts as not set, so DISPLAY="" does not pass for a
// display.
bool Set(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

bool WindowPlatformAvailable(int argc, char** argv)
{
    // Takes both spellings, "-platform offscreen" and "-platform=offscreen". The 10 is the length
    // of "-platform=", so "-platformtheme" matches neither test.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
            return true;
    return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

// Switching off passes null to the print side, which drops the frame as its dialogs' parent. Call
// it with false while the frame still exists.
void RegisterWindowCommands(CMainFrame& frame, bool on)
{
    RegisterViewPrintCommands(on ? &frame : nullptr);
    frame.RegisterCommands(on);
}

int RunWindowProgram(int argc, char** argv)
{
    // Has to come before QApplication is constructed: Qt aborts the process when it cannot start a
    // platform, and the message and exit code here would be lost.
    if (!WindowPlatformAvailable(argc, argv)) {
        std::fputs("pradelix: no display to open the window on: run it under xvfb-run, with "
                   "\"-platform offscreen\", or as a job with --batch.\n",
                   stderr);
        return kExitStartup;
    }
    QApplication app(argc, argv);
    // Numbers in files never follow the user's locale.
    std::setlocale(LC_NUMERIC, "C");

    std::vector<std::string> arguments;
    // Read back from Qt rather than from argv, because QApplication has taken its own options out
    // by now: "-platform offscreen board.gbr" leaves just "board.gbr". Index 0 is the program's
    // name and is skipped.
    const QStringList qtArgs = QCoreApplication::arguments();
    for (qsizetype i = 1; i < qtArgs.size(); ++i)
        arguments.push_back(qtArgs[i].toStdString());
    const tagCOMMANDLINE parsed = ParseCommandLine(arguments);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "pradelix: %s\n", parsed.error.c_str());
        return kExitStartup;
    }
    const tagCOMMANDLINE line = WithAbsolutePaths(parsed);

    // Comes before the start-up so that the line logged when it fails reaches stderr.
    SetLogToStderr(true);
    InstallProgramPorts();
    if (!InitializeProgram()) {
        AddLogLine("The program could not start.", LOG_ERROR);
        return kExitStartup;
    }

    // Locals are destroyed in reverse order: the dialogs declared further down go first, then the
    // frame they have as parent, then the host the frame was given. Keep this order when adding
    // one.
    CQtViewHost host;
    CMainFrame frame(host);
    // Questions become dialogs where someone sees them; on the offscreen platform nobody could
    // answer, so the headless answers stand.
    CQtUiPort dialogs(&frame);
    // These objects are made on every run, with or without a screen; building one shows nothing to
    // the engine until its address is put into the ports further down.
    CQtWindowDialogs commandDialogs(&frame);
    CQtMacroShell macroShell(&frame, &frame.MainView());
    CQtLineListEditorView lineListEditor(&frame);
    CQtSelectFilterViews selectFilter(&frame);
    CQtCustomApPickerView customApPicker(&frame);
    CQtSelectToolTableView selectToolTable(&frame);
    CQtToolMapDialog toolMap(&frame);
    CQtNetlistDialogs netlistDialogs(&frame);
    CQtBomImportDialogs bomImportDialogs(&frame);
    CQtCentroidImportDialogs centroidImportDialogs(&frame);
    CQtPartCompareDialogs partCompareDialogs(&frame);
    CQtCentroidDataWindow centroidDataWindow(&frame);
    CQtIpcExportDialogs ipcExportDialogs(&frame);
    CQtStepChoiceWindow stepChoice(&frame);
    CQtFootPrintLibraryWindow footprintLibrary(&frame);
    CQtPasteSetByPitch pasteSetByPitch(&frame);
    CQtImportStepWindow importStep;
    CQtPasteGapWindows pasteGapWindows(&frame);
    CQtPasteCustomCorners pasteCustomCorners(&frame);
    CQtPasteCopyShapeSet pasteCopyShapeSet(&frame);
    CQtPasteShapeSetup pasteShapeSetup(&frame);
    CQtPreviewDialogs previewDialogs(&frame);
    CQtFootPrintLoadConflictWindow footprintLoadConflict(&frame);
    CQtQuickConvertWindow quickConvert(&frame);
    CQtStencilShapesWindow stencilShapes(&frame);
    CQtAutoStencilConvertWindow autoStencilConvert(&frame);
    CQtDpConvertWindow dpConvert(&frame);
    CQtAutoDrawToFlashWindow autoDrawToFlash(&frame);
    CQtDeviceWindows deviceWindows(&frame);
    CQtPartInfoWindow partInfo(&frame);
    CQtFootprintInfoWindow footprintInfo(&frame);
    CQtMacroFormWindow macroForms(&frame);
    // The Commands tab: the menu bar as System Commands, the user's file, the loaded macros.
    CWindowCommandsTreeHost commandsHost;
    // The menu model and the host are locals of the whole run, so the addresses given to the
    // navigator stay valid while the event loop runs.
    const CMenuModel menuModel = MainMenuModel();
    frame.Navigator().FillCommandsTree(&menuModel, &commandsHost);
    // The view has no meta-object of its own: found among the tree widgets by its C++ type.
    for (QTreeWidget* tree : frame.findChildren<QTreeWidget*>())
        if (auto* commandsView = dynamic_cast<CCommandsTreeView*>(tree))
            commandsView->Rebuild();
    SetMacroFormScreenDpi(frame.logicalDpiX(), frame.logicalDpiY());
    // The local message loops wait in the window's event loop; idle, the frame follows the state.
    CQtUserInput userInput(&frame, [&frame] { frame.UpdateFrame(); });
    // Without this pane no bar is attached. If the pane holds a widget of another type, the cast
    // hands over null.
    if (QDockWidget* bar = frame.Pane(59414))
        selectFilter.AttachBar(bar, dynamic_cast<CSelectFilterBarView*>(bar->widget()));
    // Starts from the frame's own ports; the entries set below replace them in this local set.
    // Nothing takes effect before InstallWindowPorts().
    CWindowPorts ports = frame.Ports();
    const bool someoneCanAnswer = !RunsWithoutScreen();
    // The poll's timer runs without a screen too; only the map dialog needs someone.
    CQtCrossProbeWindow crossProbe(&frame, someoneCanAnswer);
    ports.crossProbe = &crossProbe;
    // Entries skipped here keep what frame.Ports() gave them. A new dialog that waits for a user
    // belongs inside this block, otherwise a run on the offscreen platform could stop at it for
    // good.
    if (someoneCanAnswer) {
        ports.dialogs = &dialogs;
        ports.commandDialogs = &commandDialogs;
        ports.macroShell = &macroShell;
        ports.lineListEditor = &lineListEditor;
        ports.selectFilterViews = &selectFilter;
        ports.customApPicker = &customApPicker;
        ports.selectToolTable = &selectToolTable;
        ports.toolMap = &toolMap;
        ports.netlistDialogs = &netlistDialogs;
        ports.bomImportDialogs = &bomImportDialogs;
        ports.centroidImportDialogs = &centroidImportDialogs;
        ports.partCompareDialogs = &partCompareDialogs;
        ports.centroidDataWindow = &centroidDataWindow;
        ports.ipcExportDialogs = &ipcExportDialogs;
        ports.stepChoice = &stepChoice;
        ports.footprintLibrary = &footprintLibrary;
        ports.pasteSetByPitch = &pasteSetByPitch;
        ports.importStep = &importStep;
        ports.pasteGapWindows = &pasteGapWindows;
        ports.pasteCustomCorners = &pasteCustomCorners;
        ports.pasteCopyShapeSet = &pasteCopyShapeSet;
        ports.pasteShapeSetup = &pasteShapeSetup;
        ports.previewDialogs = &previewDialogs;
        ports.footprintLoadConflict = &footprintLoadConflict;
        ports.quickConvert = &quickConvert;
        ports.stencilShapes = &stencilShapes;
        ports.autoStencilConvert = &autoStencilConvert;
        ports.dpConvert = &dpConvert;
        ports.autoDrawToFlash = &autoDrawToFlash;
        // One object serves two ports, this one and the next.
        ports.deviceInfo = &deviceWindows;
        ports.deviceChoices = &deviceWindows;
        ports.partInfo = &partInfo;
        ports.footprintInfo = &footprintInfo;
        ports.macroForms = &macroForms;
        // From here to the foot-print merge the ports take plain functions instead of objects, so
        // there is no lifetime to look after.
        ports.partStepDialog = &RunPartStepWindow;
        ports.stepTableDialog = &RunStepThicknessWindow;
        ports.stepAreaSettingsDialog = &RunStepAreaDefinitionWindow;
        ports.stepOutlineDialog = &RunStepOutlineWindow;
        ports.shapeSetConflictDialog = &RunShapeSetConflictWindow;
        ports.newStencilShapeDialog = &RunNewStencilShapeWindow;
        ports.steppedStencilExportDialog = &RunSteppedStencilExportWindow;
        ports.footprintMerge = &RunFootPrintMergeWindow;
        ports.userInput = &userInput;
    }
    InstallWindowPorts(ports);
    // The analysis prints on the window's printer (into a PDF file without a display).
    SetAnalysisPrinter(&ProgramAnalysisPrinter());
    // The stack-up editor's fabrication report, with its set-up dialog where someone answers.
    ProgramStackupReportPrinter().parent = &frame;
    // The printers and the windows set below are held outside the ports, each behind its own
    // setter. Each therefore needs its own reset to null on both ways out; InstallWindowPorts({})
    // does not cover them.
    SetStackupReportPrinter(&ProgramStackupReportPrinter());
    CQtStackupPrintWindow stackupPrintWindow(&frame);
    CQtPastePrintWindow pastePrintWindow(&frame);
    if (someoneCanAnswer) {
        SetStackupPrintWindow(&stackupPrintWindow);
        SetPastePrintWindow(&pastePrintWindow);
    }
    // The stencil part report opened from the footprint window's paste page.
    CQtStencilPartReportWindow stencilPartReport(&frame);
    if (someoneCanAnswer)
        SetStencilPartReportWindow(&stencilPartReport);
    // The fiducial pick's dialog; without someone to answer the command takes its proposal.
    CQtFiducialIdView fiducialIdView(&frame);
    if (someoneCanAnswer)
        SetFiducialIdView(&fiducialIdView);
    // Registered before the job runs, so that a macro started from the command line can already
    // use these commands.
    RegisterWindowCommands(frame, true);
    // Set before the window is shown, otherwise the first paint could pass unreported.
    frame.MainView().SetFirstPaintListener([](CDrawingWidget& w) {
        AddLogLine("Drawing view painted: " + std::to_string(w.width()) + " x " + std::to_string(w.height()) +
                       " pixels.",
                   LOG_INFORMATION);
    });
    frame.ShowWithPlacement();
    CloseSplash();
    // Lets the window appear and paint before the job, which holds this thread until it is done.
    QApplication::processEvents();

    // The job's result is the exit code of the whole run. What the user does in the window
    // afterwards does not change it.
    int code = RunCommandLineJob(line, false);
    // A macro that asked for the exit ends the run here, without entering the event loop. The
    // steps are the same as after the loop; a registration added to one list must be undone in
    // both.
    if (MacroExitRequested()) {
        // The design goes first, while the frame, the commands and the ports it may still call are
        // in place.
        ShutdownDesign();
        RegisterWindowCommands(frame, false);
        SetAnalysisPrinter(nullptr);
        SetStackupReportPrinter(nullptr);
        SetStackupPrintWindow(nullptr);
        SetPastePrintWindow(nullptr);
        SetStencilPartReportWindow(nullptr);
        SetFiducialIdView(nullptr);
        InstallWindowPorts({});
        return code;
    }
    // The design fills the main view.
    if (GetDesignEnv().DesignLoaded)
        frame.Tabs().setCurrentWidget(&frame.MainView());
    // Changing the tab can leave resize and layout events waiting. They are handled first, so that
    // the limits, the scale and the scroll bars are worked out for the size the view really has.
    QApplication::processEvents();
    // The view is made current before the calls below, which take no view as an argument. This
    // part also runs when no design is loaded.
    SetCurrentView(frame.MainView().Id(), false);
    CalcLimits();
    NewScale();
    UpdateViewScrollBars();
    frame.MainView().Invalidate();
    // The tip comes once the window is up and painting; a run driven by a macro has no box.
    if (TipAtStartup(someoneCanAnswer, !line.macroName.empty()))
        QTimer::singleShot(0, &frame, [&frame] { ShowTipOfTheDay(&frame); });

    // Not blocking matters at both ends: the handler can't hang on a full pipe, and the read loop
    // below ends when the pipe is empty. The close-on-exec flag keeps the pipe out of child
    // programs. If no pipe can be made, SIGTERM keeps its default action and ends the process at
    // once.
    if (::pipe2(g_termPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        // The frame is the notifier's parent and deletes it.
        auto* notifier = new QSocketNotifier(g_termPipe[0], QSocketNotifier::Read, &frame);
        QObject::connect(notifier, &QSocketNotifier::activated, &frame, [&frame] {
            char c;
            // Empties the pipe, since the notifier fires again as long as a byte is left. Three
            // signals in a row may leave three bytes but close the window once.
            while (::read(g_termPipe[0], &c, 1) > 0) {}
            AddLogLine("Closing the window (SIGTERM).", LOG_INFORMATION);
            // Nobody is there to answer a question: an open box (the tip at start-up, a
            // question) goes first, so that closing the window ends the run.
            for (int i = 0; i < 16 && QApplication::activeModalWidget(); ++i)
                QApplication::activeModalWidget()->close();
            // Must come before close(), whose question about saving would otherwise wait for an
            // answer.
            frame.SetAskToSave(false);
            frame.close();
        });
        // Installed last, when the pipe and its reader exist, so the handler does not meet the
        // initial -1.
        std::signal(SIGTERM, OnTerm);
    }
    // Returns once the window is closed. Its own result is dropped in favour of the job's code.
    QApplication::exec();
    // Nothing reads the pipe after the loop, so from here a SIGTERM ends the process directly
    // instead of being swallowed.
    std::signal(SIGTERM, SIG_DFL);
    ShutdownDesign();
    RegisterWindowCommands(frame, false);
    SetAnalysisPrinter(nullptr);
    SetStackupReportPrinter(nullptr);
    SetStackupPrintWindow(nullptr);
    SetPastePrintWindow(nullptr);
    SetStencilPartReportWindow(nullptr);
    SetFiducialIdView(nullptr);
    // The empty set drops the pointers to the dialogs above just before they are destroyed.
    InstallWindowPorts({});
    return code;
}
