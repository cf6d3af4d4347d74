/*
 * Carries out the export and conversion commands for apertures and hosts the window input that
 * other commands can borrow. The input is a small state machine in one session record: BeginInput
 * installs a view handler and the end step EndWindowInput, the handler moves the point count from
 * 0 to 1 as messages arrive, and the finished point or rectangle goes to a callback, a result
 * variable or ConvertWindow. Ending goes through EndActiveCommand, so that band, highlight, prompt
 * and view handler are put back in one place. The registered commands share another pattern: check
 * for an open design, show the dialog through the window port, leave if the run is for recording,
 * then do the work.
 */
#include "shell/GerberCommands.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StandardCatch.h"
#include "shell/AnalysisViewPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "commands/add/PointEntry.h"
#include "core/Session.h"
#include "io/FormatRegistry.h"
#include "io/FormatWriter.h"
#include "io/dpf/write/DpfExport.h"
#include "io/gerber/GerberExport.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberToCustom.h"
#include "io/gerber/GerberToNC.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr int kCmdExportGerber = 1710;
constexpr int kCmdExportBarcoDpf = 1680;
constexpr int kCmdGerberToCustom = 2280;
constexpr int kCmdGerberToNC = 2290;
// The current command while a window input runs for a caller without a command of its own.
constexpr int kWindowInputMarker = 6;
constexpr uint64_t kClickDelayMs = 500;
constexpr const char* kFirstPoint = "enter first point...";
constexpr const char* kSecondPoint = "enter second point...";
constexpr int kKeyEscape = 27;

// What a window input knows between the messages of the drawing window.
struct tagWINDOWINPUT {
    int points = 0;
    TPt<int> first{0, 0};
    uint64_t firstMs = 0;
    std::string title;
    bool twoPoints = true;
    bool markerSet = false;
    bool bandShown = false;
    std::function<void(const TRct<int>&)> onWindow;
    std::function<void(const TPt<int>&)> onPoint;
    // Written by a later mouse or typed message, not by the call that starts the input, so the
    // caller's variable must live until the command has ended.
    TRct<int>* windowResult = nullptr;
    TPt<int>* pointResult = nullptr;
    // Convert to Custom: the picked items and their highlight slot (-1 none).
    CDbSelectedList picked;
    int highlight = -1;
    int highlightColour = 0;  // the picked items show in colour 0
};

tagWINDOWINPUT& Input()
{
    static CSessionValue<tagWINDOWINPUT> input(SessionTier::Domain, "shell.windowInput");
    return *input;
}

bool IsCancel(const tagVIEWEVENT& e)
{
    // The right button cancels when the context menu is disabled; otherwise its press goes on to
    // the program's own drawing input.
    return (e.message == kMsgKeyDown && e.key == kKeyEscape) ||
        (e.message == kMsgRButtonDown && GetDesignEnv().ContextMenuDisabled != 0);
}

void ShowBand(bool on)
{
    tagWINDOWINPUT& s = Input();
    // The flag keeps BeginRubberBox and EndRubberBox paired, so hiding a band that is not shown
    // does nothing. The band starts at s.first, which must be set before this is called with true.
    if (on && !s.bandShown)
        ViewCommandHost().BeginRubberBox(s.first);
    else if (!on && s.bandShown)
        ViewCommandHost().EndRubberBox();
    s.bandShown = on;
}

void RemoveHighlight()
{
    tagWINDOWINPUT& s = Input();
    // Slot 0 is a valid slot, hence the test against negative numbers. Setting -1 afterwards lets
    // several exit paths call this in turn without removing a slot twice.
    if (s.highlight >= 0)
        ProgramAnalysisView().RemoveHighlightProc(s.highlight);
    s.highlight = -1;
}

// The end step of every window input: band, view input, prompt and the marker back.
void EndWindowInput(std::intptr_t)
{
    tagWINDOWINPUT& s = Input();
    ShowBand(false);
    // The highlight was given the address of s.picked, so it has to go before the list is cleared.
    RemoveHighlight();
    s.picked.clear();
    RestoreDrawingWndProc();
    DisablePointEntry();
    SetPrompt("", "");
    // The number is reset if this input set the marker and it is still current. A command number
    // set by someone else in the meantime stays.
    if (s.markerSet && CurrentCommand() == kWindowInputMarker)
        SetCurrentCommand(-1);
    s.markerSet = false;
    s.points = 0;
}

// A left press (or typed point) in database units; false for any other message.
bool MessagePoint(const tagVIEWEVENT& e, bool pressOnly, TPt<int>& out)
{
    // A typed point stands for a left press at the typed coordinates.
    if (e.message == kMsgTypedPoint) {
        out = TPt<int>(GetDesignEnv().AbsCoords.x, GetDesignEnv().AbsCoords.y);
        return true;
    }
    // With pressOnly a button release is refused as well; without it a release counts, which lets
    // a window be dragged out with the button held down. On false, out keeps its old value.
    if (e.message != kMsgLButtonDown && (pressOnly || e.message != kMsgLButtonUp))
        return false;
    out = PixelToWorld(e.x, e.y, true);
    return true;
}

// The second point counts only later than the click delay and away from the first.
bool SecondPointTaken(const TPt<int>& p)
{
    const tagWINDOWINPUT& s = Input();
    // A plain click sends its release right after the press that set the first point, and this
    // test drops it. With the first point at 1000 ms, a release at 1300 ms is ignored and one at
    // 1500 ms is taken if it lies elsewhere. A macro has no delay, but its second point must still
    // differ from the first.
    const uint64_t delay = GetDesignEnv().MacroRunning ? 0 : kClickDelayMs;
    return TickCount() - s.firstMs >= delay && p != s.first;
}

bool TakeFirstPoint(const tagVIEWEVENT& e)
{
    tagWINDOWINPUT& s = Input();
    TPt<int> p;
    // The release of an earlier click must not open a window, so a press or a typed point is
    // required here. The point count then stays 0.
    if (!MessagePoint(e, true, p))
        return false;
    s.first = p;
    s.firstMs = TickCount();
    // The caller's recorded command, when one is open, takes the point.
    RecordMacroPoint(-1, false, p.x, p.y, -1);
    s.points = 1;
    SetPrompt(s.title.c_str(), kSecondPoint);
    // Comes after s.first is stored, because the band is anchored there.
    ShowBand(true);
    return true;
}

// The cancel message: the first point is dropped, or the command ends.
void Cancel()
{
    tagWINDOWINPUT& s = Input();
    // Cancelling goes back one step at a time: with a point taken the input waits for a first
    // point again, and the next cancel ends the command.
    if (s.points > 0) {
        ShowBand(false);
        s.points = 0;
        SetPrompt(s.title.c_str(), kFirstPoint);
        return;
    }
    EndActiveCommand();
}

int TwoPointInput(const tagVIEWEVENT& e)
{
    tagWINDOWINPUT& s = Input();
    if (IsCancel(e)) {
        Cancel();
        return 0;
    }
    // Mouse moves, other keys and the rest keep their normal effect in the drawing while the input
    // waits.
    if (e.message != kMsgLButtonDown && e.message != kMsgLButtonUp && e.message != kMsgTypedPoint)
        return ProgramDrawingInput(e);
    if (s.points == 0) {
        TakeFirstPoint(e);
        return 0;
    }
    TPt<int> p;
    // A refused second point changes nothing: the first point and the band stay, and the input
    // goes on waiting.
    if (!MessagePoint(e, false, p) || !SecondPointTaken(p))
        return 0;
    RecordMacroPoint(-1, false, p.x, p.y, -1);
    ShowBand(false);
    // The two corners may come in either order. First (50, 80) and second (10, 200) give the
    // window (10, 80) to (50, 200).
    const TRct<int> window(std::min(s.first.x, p.x), std::min(s.first.y, p.y), std::max(s.first.x, p.x),
                           std::max(s.first.y, p.y));
    if (s.windowResult)
        *s.windowResult = window;
    // Called through a copy, because a callback that starts another input assigns s.onWindow and
    // would otherwise destroy the function that is running.
    const auto callback = s.onWindow;
    if (callback)
        callback(window);
    EndActiveCommand();
    return 0;
}

int OnePointInput(const tagVIEWEVENT& e)
{
    tagWINDOWINPUT& s = Input();
    if (IsCancel(e)) {
        EndActiveCommand();
        return 0;
    }
    // A release is not consumed here, unlike in the two-point input; it goes on to the program's
    // drawing input.
    if (e.message != kMsgLButtonDown && e.message != kMsgTypedPoint)
        return ProgramDrawingInput(e);
    TPt<int> p;
    if (!MessagePoint(e, true, p))
        return 0;
    RecordMacroPoint(-1, false, p.x, p.y, -1);
    if (s.pointResult)
        *s.pointResult = p;
    // Copied for the same reason as the window callback: the stored function may be replaced while
    // it runs.
    const auto callback = s.onPoint;
    if (callback)
        callback(p);
    EndActiveCommand();
    return 0;
}

// Common start of the three inputs. It leaves the callbacks and result pointers of the previous
// input in the record, so the callers must set or clear all four after it returns.
void BeginInput(std::string_view title, ViewInputHandler handler, CommandRestartCallback restart)
{
    tagWINDOWINPUT& s = Input();
    s.points = 0;
    s.title = std::string(title);
    s.bandShown = false;
    SetActiveCommand(EndWindowInput, 0, restart, 0);
    SetDrawingWndProc(handler);
    // Points may be typed in the coordinate dialogs as well as clicked.
    EnablePointEntry();
    // A caller that already has a command number keeps it. The marker fills the gap for the
    // others, and markerSet tells the end step to take it back.
    if (CurrentCommand() < 0) {
        SetCurrentCommand(kWindowInputMarker);
        s.markerSet = true;
    }
}

// ---- Convert to Custom -----------------------------------------------------------------------

// The pattern tool of the new D-code in the NC layer's table: the tool of that custom's name, else
// a new one in the pattern range sized by the aperture's larger side.
int FindOrAddPatternTool(CLayerTable& design, CLayer& layer, int dcode)
{
    // Gives -1 when the layer has no tool table, the design has no aperture list or no tool could
    // be added.
    INcToolTable* entry = layer.GetToolTableEntry();
    CNCToolTable* table = entry ? design.FindNCToolTable(entry->GetName().c_str()) : nullptr;
    CApertureList* list = design.GetApertureList();
    if (!table || !list)
        return -1;
    const CCustomAp* custom = list->GetCustomAp(dcode);
    // A D-code without a custom aperture gives an empty name, which skips the search by name and
    // goes straight to adding a tool.
    const std::string name = custom ? custom->name : std::string();
    if (!name.empty())
        if (CNCTool* tool = table->FindToolByPatternName(name.c_str()))
            return tool->number;
    // An aperture 60 wide and 40 high asks for a tool of size 60.
    const int size = std::max(list->GetWidth(dcode), list->GetHeight(dcode));
    CNCTool* tool = table->AddToolForAperture(size, dcode);
    if (!tool)
        return -1;
    // The design converted need not be the current one: its own custom is the pattern.
    if (!tool->pattern && custom) {
        // The tool gets its own copy, so it does not share the object in the aperture list. A
        // pattern that the tool already has is left alone.
        tool->SetPattern(new CCustomAp(*custom));
        tool->isPatternTool = true;
    }
    return tool->number;
}

void ConvertWindow(const TRct<int>& window)
{
    tagWINDOWINPUT& s = Input();
    CLayerTable* design = GetLayerTable();
    // Stored before the dialog runs, so that the settings already hold this window when the name
    // is asked for.
    GerberToCustomSettings().window = window;
    s.picked.clear();
    if (design) {
        CDbBrowse browse(CurrentSelectFilter());
        browse.owner = design;
        browse.WindowScan(window, &s.picked, false);
    }
    // An empty window asks for no name: the input simply waits for another first point.
    if (!design || s.picked.empty()) {
        s.points = 0;
        SetPrompt(s.title.c_str(), kFirstPoint);
        return;
    }
    s.highlight = ProgramAnalysisView().AddHighlightProc(&s.picked, &s.highlightColour);
    // GerberToCustomInput takes a second point at a count of 1, so at 2 button messages that
    // arrive while the dialog is open cannot start another conversion.
    s.points = 2;

    bool replaced = false;
    const bool ok = AskGerberToCustomName([](CGerberToCustomModel& dialog) {
        IWindowDialogs* dialogs = WindowDialogs();
        return dialogs && dialogs->ShowGerberToCustom(dialog);
    });
    if (ok) {
        const tagGERBERTOCUSTOM& settings = GerberToCustomSettings();
        // A block of its own per window: the name and replace choice may change between windows.
        RecordMacroCommand(kKeywordGerber2Custom);
        RecordMacroPoint(kKeywordGerber2Custom, false, window.x1, window.y1, 4);
        RecordMacroPoint(kKeywordGerber2Custom, false, window.x2, window.y2, 4);
        EndMacroRecordCommand();
        // Gathers layer and item pairs for the conversion and leaves out picks that no longer give
        // an item.
        std::vector<tagPICKEDITEM> items;
        for (const CDbSelectedItem& picked : s.picked)
            if (CDbItem* item = picked.GetItem())
                items.push_back({item->GetLayer(), item});
        // The highlight goes before the items it shows can be deleted.
        if (settings.replace)
            RemoveHighlight();
        // Stays -1 if the conversion throws, so a failure counts as nothing replaced and the
        // redraw is skipped.
        int dcode = -1;
        // The conversion runs from the view's input: its failures end here with their message.
        RunWithStandardCatch("Convert to Custom", [&] {
            dcode = ConvertPickedToCustom(*design, items, settings.name, settings.replace,
                                          [design](CLayer& layer, int d) {
                                              return FindOrAddPatternTool(*design, layer, d);
                                          });
        });
        replaced = dcode >= 0 && settings.replace;
        if (replaced)
            AutoRedraw();
    }
    // Covers a cancelled dialog, a conversion that keeps its items and a failed one. Where the
    // highlight was already taken off before a replacing conversion, the slot is -1 and the call
    // does nothing.
    if (!replaced)
        RemoveHighlight();
    s.picked.clear();
    s.points = 0;
    SetPrompt(s.title.c_str(), kFirstPoint);
}

int GerberToCustomInput(const tagVIEWEVENT& e)
{
    tagWINDOWINPUT& s = Input();
    if (IsCancel(e)) {
        Cancel();
        return 0;
    }
    if (e.message != kMsgLButtonDown && e.message != kMsgLButtonUp && e.message != kMsgTypedPoint)
        return ProgramDrawingInput(e);
    if (s.points == 0) {
        TakeFirstPoint(e);
        return 0;
    }
    TPt<int> p;
    // Also refuses points while the count is 2, during a conversion.
    if (s.points != 1 || !MessagePoint(e, false, p) || !SecondPointTaken(p))
        return 0;
    // The command is not ended after the window: ConvertWindow sets the count back to 0 and the
    // next press opens a new one.
    ShowBand(false);
    ConvertWindow(TRct<int>(std::min(s.first.x, p.x), std::min(s.first.y, p.y), std::max(s.first.x, p.x),
                            std::max(s.first.y, p.y)));
    return 0;
}

int RestartGerberToCustom(std::intptr_t)
{
    StartGerberToCustom();
    return 1;
}

constexpr int kKeywordExportGerber = 0xB019;

// The Gerber export as its replay needs it: the export format block, then one EXPORTGERBER block
// per file written (a composite's sublayers went into its file and have none of their own).
void RecordGerberExport(const std::vector<std::pair<int, std::string>>& files)
{
    if (!IsMacroRecordingActive())
        return;
    RecordMacroFormatBlock("Gerber", EnvFormats().Output(kFormatKindGerber), "EXPORTFORMAT");
    for (const auto& [layer, path] : files) {
        // With the error code the existence test does not throw; a path that cannot be checked is
        // left out like a missing file.
        std::error_code ec;
        if (!std::filesystem::exists(path, ec))
            continue;
        // The macro counts layers from 1: the layer at index 0 is recorded as the quoted path
        // followed by ", 1".
        RecordMacroGoBlock(kKeywordExportGerber,
                           {{"OutFile", MacroQuoted(path) + ", " + std::to_string(layer + 1), false}});
    }
}

}  // namespace

void StartTwoPointInput(std::string_view title, std::function<void(const TRct<int>&)> callback, TRct<int>* result)
{
    BeginInput(title, TwoPointInput, nullptr);
    tagWINDOWINPUT& s = Input();
    s.twoPoints = true;
    s.onWindow = std::move(callback);
    // Cleared because the record outlives a single input and could still hold the callback of an
    // earlier one. The same goes for the result pointer of the other kind.
    s.onPoint = nullptr;
    s.windowResult = result;
    s.pointResult = nullptr;
    SetPrompt(s.title.c_str(), kFirstPoint);
}

void StartPointInput(std::string_view title, std::function<void(const TPt<int>&)> callback, TPt<int>* result)
{
    BeginInput(title, OnePointInput, nullptr);
    tagWINDOWINPUT& s = Input();
    s.twoPoints = false;
    s.onPoint = std::move(callback);
    s.onWindow = nullptr;
    s.pointResult = result;
    s.windowResult = nullptr;
    SetPrompt(s.title.c_str(), "enter point...");
}

int WindowInputPoints() { return IsCommandActive() ? Input().points : 0; }

void StartGerberToCustom()
{
    BeginInput("Convert to Custom", GerberToCustomInput, RestartGerberToCustom);
    tagWINDOWINPUT& s = Input();
    s.onWindow = nullptr;
    s.onPoint = nullptr;
    s.windowResult = nullptr;
    s.pointResult = nullptr;
    // BeginInput may have set the marker, but this command runs under its own number from here on,
    // so the end step has no marker to take back.
    s.markerSet = false;
    SetCurrentCommand(kCmdGerberToCustom);
    SetPrompt(s.title.c_str(), kFirstPoint);
}

void RegisterGerberCommands()
{
    RegisterCommandOperation(kCmdExportGerber, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        // When only recording, the dialog still runs and its choices are taken, but the handler
        // stops before anything is exported.
        const bool capture = IsRecordingOnly();
        const bool ok = FileExportGerber(
            *design,
            [](CExportGerberModel& dialog) {
                IWindowDialogs* dialogs = WindowDialogs();
                return dialogs && dialogs->ShowExportGerber(dialog);
            },
            false);
        if (!ok || capture)
            return;
        const std::string folder = ExportGerberFolder();
        // Layers and paths are collected from the export marks before the run, since those marks
        // are cleared afterwards and the macro blocks still need the list.
        std::vector<std::pair<int, std::string>> files;
        for (int n = 0; n < design->GetCount(); ++n)
            if (const CLayer* l = design->GetLayer(n); l && l->exportMark)
                files.emplace_back(n, MarkedLayerExportPath(*l, folder));
        CGerberExportRequest gerber;
        gerber.format = &EnvFormats().Output(kFormatKindGerber);
        gerber.windowRun = true;
        gerber.folder = folder;
        WriteRequest request;
        // An empty folder becomes ".", the working directory of the process.
        request.path = folder.empty() ? std::string(".") : folder;
        for (const auto& [layer, path] : files)
            request.layers.push_back(layer);
        // The request points at the local options, and the export reports back through them:
        // gerber.written is read after the call.
        request.options = &gerber;
        request.interactive = true;
        const bool written = FileFormats().Export("Gerber", *design, request);
        // The window's marks of the layers the run wrote are used up.
        for (int n : gerber.written)
            design->GetLayer(n)->exportMark = 0;
        if (written)
            RecordGerberExport(files);
    });
    RegisterCommandOperation(kCmdExportBarcoDpf, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        const bool capture = IsRecordingOnly();
        CExportDpfDialog dialog(*design);
        dialog.Open();
        IWindowDialogs* dialogs = WindowDialogs();
        if (!dialogs || !dialogs->ShowExportDpf(dialog))
            return;
        // Must precede ExportList and Folder, which are read below once the dialog has been
        // accepted.
        dialog.OnOK();
        // Recorded before the recording-only exit, so the line reaches the macro even when no file
        // is to be written.
        RecordMacroLine("EXPORTDPF");
        if (capture)
            return;
        CDpfWriteOptions options;
        options.list = dialog.ExportList();
        const std::string folder = dialog.Folder().empty() ? CurrentFolder() : dialog.Folder();
        FileFormats().Export("BARCO DPF", *design, WriteRequest{folder, {}, &options, true});
        // The dialog marked the layers to export; those the export went through are done.
        ClearDpfExportMarks(*design, options.done);
    });
    RegisterCommandOperation(kCmdGerberToCustom, [](int) {
        if (GetLayerTable() && IsDesignOpen())
            StartGerberToCustom();
    });
    RegisterCommandOperation(kCmdGerberToNC, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        const bool capture = IsRecordingOnly();
        const bool ok = RunGerberToDrill(
            *design, GetDesignEnv().ActiveLayer,
            [](CGerberToDrillModel& dialog) {
                IWindowDialogs* dialogs = WindowDialogs();
                return dialogs && dialogs->ShowGerberToNC(dialog);
            },
            false);
        if (!ok || capture)
            return;
        RecordMacroCommand(kKeywordGerber2NC);
        // Read after the dialog was accepted, as source, target and table come from its choice.
        const tagGERBERTONC& choice = GerberToNcChoice();
        RunWithStandardCatch("Gerber to NC",
                             [&] { ConvertGerberToNC(*design, choice.source, choice.target, choice.table); });
        // Stands outside the guarded call, so the view is redrawn after a failed conversion too.
        AutoRedraw();
    });
}
