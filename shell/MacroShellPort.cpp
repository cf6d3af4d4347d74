/*
 * Carries out macro statements by calling the program's own commands, readers, writers and view
 * operations. Many methods first fetch the layer table and return a plain failure value when there
 * is none. Settings methods write shared command state, which StartInteractiveCommand then relies
 * on instead of a dialog; FeedInteractiveCommand afterwards plays points and keys into the current
 * input handler, or lets the user work. Picks on the drawing borrow the active command slot and
 * wait in the command loop, with g_pick linking the input handler to the waiting call. Several
 * writers also call NoteExportFailed when nothing was written.
 */
#include "shell/AutoDrawnPadsCommand.h"
#include "shell/NcToolReportDialog.h"
#include "shell/MacroShellPort.h"
#include "shell/PasteReportMacro.h"
#include "stencil/report/PasteLayerReport.h"
#include "io/FormatRegistry.h"
#include "io/ipc2581/write/Ipc2581Export.h"
#include "io/ipc2581/write/Ipc2581Options.h"

#include "panel/MergeData.h"
#include "shell/HoleChartCommands.h"
#include "commands/edit/Dimension.h"
#include "docgraphics/HoleChart.h"
#include "docgraphics/HoleChartPicture.h"
#include "io/import/cad/EdaImport.h"
#include "shell/DimensionCommands.h"
#include "shell/PanelizeCommand.h"
#include "shell/AddTestPointCommand.h"
#include "shell/Ipc356ExportCommand.h"
#include "shell/ChangeToolCommand.h"
#include "shell/DpfImportCommands.h"
#include "shell/EditCommands.h"
#include "io/import/batch/PendingImport.h"
#include "shell/ImportCommands.h"
#include "shell/MirrorCommand.h"
#include "shell/NcEditCommands.h"
#include "shell/NetlistCommands.h"
#include "shell/PlotCommands.h"
#include "shell/JoinCommand.h"
#include "commands/add/Join.h"
#include "commands/edit/OriginArray.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Transcode.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "appsvc/Env.h"
#include "appsvc/LocalLoops.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "shell/DxfImportCommand.h"
#include "appsvc/Units.h"
#include "appsvc/ViewCoords.h"
#include "commands/add/AddPolygon.h"
#include "commands/add/AddShapes.h"
#include "commands/add/ChangeNCTool.h"
#include "commands/add/Clip.h"
#include "commands/add/Copy.h"
#include "commands/add/Mirror.h"
#include "commands/add/MoveItems.h"
#include "commands/edit/AddSlot.h"
#include "commands/edit/DcodeScale.h"
#include "commands/edit/ExpandCustoms.h"
#include "commands/edit/HighlightMatches.h"
#include "commands/edit/Scale.h"
#include "fab/Unsegment.h"
#include "commands/edit/SelectGroup.h"
#include "commands/edit/TextDialogs.h"
#include "core/StringTable.h"
#include "core/TList.h"
#include "io/convert/ApUseReport.h"
#include "io/dpf/write/DpfExport.h"
#include "io/FormatOptions.h"
#include "io/FormatRegistry.h"
#include "io/FormatWriter.h"
#include "shell/DxfExportCommand.h"
#include "io/export/LayerSpread.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberExport.h"
#include "io/nc/NcExport.h"
#include "io/gerber/GerberWriter.h"
#include "io/import/cad/ImportOptions.h"
#include "io/FormatOptions.h"
#include "io/FormatReader.h"
#include "io/FormatRegistry.h"
#include "io/FormatWriter.h"
#include "io/ipc2581/read/Ipc2581Import.h"
#include "io/FormatRegistry.h"
#include "io/ipc2581/read/Ipc2581Stackup.h"
#include "shell/CadImportCommands.h"
#include "io/odb/read/OdbImport.h"
#include "io/odb/read/OdbJobArchive.h"
#include "io/import/cad/StepChooser.h"
#include "io/native/AnalysisFiles.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/odb/Quenby.h"
#include "nc/ToolingHoles.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "shell/AddChainCommand.h"
#include "shell/AddPointCommands.h"
#include "shell/AddPolygonCommand.h"
#include "shell/ColorBar.h"
#include "shell/CommandState.h"
#include "shell/CreateBorderCommand.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "shell/SelectGroupCommands.h"
#include "shell/ShellOperations.h"
#include "shell/TextCommands.h"
#include "shell/VCutCommands.h"
#include "shell/ViewCommands.h"
#include "view/ViewInput.h"
#include "view/ViewTabs.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

// A keyword's write that wrote nothing ends a batch run with the export code.
bool Noted(bool written)
{
    if (!written)
        NoteExportFailed();
    return written;
}

}  // namespace

std::string CProgramMacroShell::DesignPath() { return GetDesignEnv().DesignName; }

bool CProgramMacroShell::SaveDesign()
{
    // EXITAPP's save: the open design under its own path, never a question (the program closes).
    CLayerTable* design = GetLayerTable();
    return design && IsDesignOpen() && SaveDesignUnasked(*design);
}

MacroSaveAs CProgramMacroShell::SaveDesignAs(const std::string& path)
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return MacroSaveAs::Failed;
    // The leading :: is needed here and in the similar calls below: a plain name would find this
    // class's method, which hides the program's function.
    switch (::SaveDesignAs(*design, path)) {
    case DocumentSave::Saved:
        return MacroSaveAs::Saved;
    case DocumentSave::Cancelled:
        return MacroSaveAs::Cancelled;
    case DocumentSave::Failed:
        break;
    }
    return MacroSaveAs::Failed;
}

void CProgramMacroShell::CloseApplication() { SetAppClosing(); }

void CProgramMacroShell::RefreshAfterRun() {}

namespace {

// Numbers separated by commas, each read by the program's number reader; nothing when a piece is
// no number or the count differs.
std::optional<std::vector<double>> ParseNumbers(std::string_view text, size_t wanted)
{
    std::vector<double> values;
    size_t i = 0;
    // The limits let i reach text.size(), so an empty text or a trailing comma still hands
    // ParseNumber one last empty piece. They also stop after one value too many: with wanted 2,
    // "1,2,3,4" ends after the third value, which is enough for the count check to refuse it.
    while (i <= text.size() && values.size() <= wanted) {
        // find gives npos for the last piece, and min turns that into the end of the text. i then
        // becomes size + 1 and the loop ends.
        const size_t comma = std::min(text.find(',', i), text.size());
        double v = 0;
        if (!ParseNumber(text.substr(i, comma - i), v) || !std::isfinite(v))
            return std::nullopt;
        values.push_back(v);
        i = comma + 1;
    }
    if (values.size() != wanted)
        return std::nullopt;
    return values;
}

// Typed coordinates as database points: the design's units, from the origin (typed values are
// what the view shows, so the design offset is taken away).
std::optional<std::vector<TPt<int>>> TypedPoints(const std::string& prompt, const char* what, size_t points)
{
    StringDialogRequest request;
    request.title = what;
    request.prompt = prompt;
    request.maxLength = 255;
    const auto answer = UiPort().StringDialog(request);
    // Cancelling is silent, while an answer that cannot be used gets a warning in the log further
    // down.
    if (!answer)
        return std::nullopt;
    const auto values = ParseNumbers(*answer, points * 2);
    const tagDESIGNENV& env = GetDesignEnv();
    std::vector<TPt<int>> out;
    // The loop condition also tests values, so an answer that did not parse skips the loop and
    // reaches the message after it.
    for (size_t p = 0; values && p < points; ++p) {
        int xy[2] = {0, 0};
        for (int a = 0; a < 2; ++a) {
            int db = 0;
            const double v = (*values)[p * 2 + static_cast<size_t>(a)];
            // The subtraction is done in 64 bits because the difference of two ints can leave the
            // int range. A database value of 5000 with an offset of 1000 gives 4000. A failed
            // conversion takes 2 to the power 40 instead, far above INT_MAX, so the range test
            // below refuses both cases with one message.
            const std::int64_t sum = ToDbUnitsChecked(v, IsMetricUnits(env.Units), env.Units, db)
                ? static_cast<std::int64_t>(db) - env.DesignOffset[a]
                : std::int64_t(1) << 40;
            // Beyond the design space is refused here rather than saturated.
            if (sum <= -INT_MAX || sum >= INT_MAX) {
                AddLogLine(std::string(what) + ": \"" + *answer + "\" lies outside the design space.", LOG_WARNING);
                return std::nullopt;
            }
            xy[a] = static_cast<int>(sum);
        }
        out.emplace_back(xy[0], xy[1]);
    }
    if (!values) {
        AddLogLine(std::string(what) + ": \"" + *answer + "\" does not give " + std::to_string(points * 2) +
                       " coordinates.",
                   LOG_WARNING);
        return std::nullopt;
    }
    return out;
}

// ---- Picks on the drawing ----------------------------------------------------------------------

constexpr int kEscapeKey = 27;
// Two clicks of a window pick closer than this count as one.
constexpr long long kPickDelayMs = 500;

// The pick in progress, owned by the waiting PickOnDrawing call; one at a time.
struct tagMACROPICK {
    // Points needed before the step finishes: 1 for a point, 2 for a window.
    size_t wanted = 1;
    // World coordinates in the order picked. A cancel empties the list, so fewer than wanted means
    // no pick.
    std::vector<TPt<int>> points;
    // View clock time of the first point, the start of the kPickDelayMs span.
    long long firstMs = 0;
    // Set by PickEnded. While it is false after the wait, the pick's own end callback has not run,
    // as when another command has taken the slot.
    bool ended = false;
};
tagMACROPICK* g_pick = nullptr;

void PickEnded(std::intptr_t)
{
    if (g_pick)
        g_pick->ended = true;
    // The prompt and the drawing's window procedure are put back even when no pick is waiting any
    // more.
    SetPrompt(nullptr, nullptr);
    RestoreDrawingWndProc();
}

int PickInput(const tagVIEWEVENT& e)
{
    tagMACROPICK* pick = g_pick;
    if (!pick)
        return 0;
    // Escape or the release of the right button drops the points gathered so far, so a window
    // cancelled after its first corner returns nothing instead of half a result.
    if ((e.message == kMsgKeyDown && e.key == kEscapeKey) || e.message == kMsgRButtonUp) {
        pick->points.clear();
        EndActiveCommand();
        return 0;
    }
    // Mouse moves still go to the program's drawing handler during a pick; the other messages are
    // ignored.
    if (e.message != kMsgLButtonDown && e.message != kMsgTypedPoint)
        return e.message == kMsgMouseMove ? ProgramDrawingInput(e) : 0;
    const tagDESIGNENV& env = GetDesignEnv();
    // A typed point carries its position in env.AbsCoords, which must be set before the event is
    // delivered, as FeedInteractiveCommand does. A click carries pixels that are converted here.
    const TPt<int> p =
        e.message == kMsgTypedPoint ? TPt<int>(env.AbsCoords.x, env.AbsCoords.y) : PixelToWorld(e.x, e.y, true);
    const long long now = ViewClockMs();
    // Keeps a double click from giving both corners of a window. A second press 300 ms after the
    // first is dropped, one at 500 ms is taken. A dropped press does not move firstMs, so the span
    // always counts from the first point. Typed points are exempt, since they can follow each
    // other at once.
    if (!pick->points.empty() && e.message == kMsgLButtonDown && now - pick->firstMs < kPickDelayMs)
        return 0;
    if (pick->points.empty())
        pick->firstMs = now;
    pick->points.push_back(p);
    // With wanted 1 the first point finishes the step. With wanted 2 the first one only changes
    // the prompt and the pick goes on.
    if (pick->points.size() >= pick->wanted)
        FinishCommandStep();
    else
        SetPromptText("Pick the second corner...");
    return 0;
}

}  // namespace

namespace {

// Whether the program's loop can take input for a command on the drawing.
bool CanWaitForInput() { return HasUserInput() && WindowSide().DrawingWindowExists() && !IsAppClosing(); }

// Waits in the command wait loop until the interactive command has ended (a command that goes on
// after a step is waited for again); true when it ended so, false when no input could come or the
// loop was quit while it ran.
bool WaitForCommandEnd(CommandEndCallback end)
{
    // A null end waits for whichever command is active. With a callback given, the wait also
    // stops, with true, once a command with another callback holds the slot; the caller has to
    // tell that case from its own end.
    while (IsCommandActive() && (!end || GetActiveEndCallback() == end)) {
        if (!CanWaitForInput())
            return false;
        // The counter tells a wait that ended from a loop that was quit. If it stands at 7 both
        // before and after the run, no wait has ended, and the function gives up instead of
        // entering the loop again.
        const unsigned before = CommandWaitsEnded();
        RunCommandWaitLoop();
        if (CommandWaitsEnded() == before)
            return false;
    }
    return true;
}

}  // namespace

void CProgramMacroShell::ResetPasteReportSettings() { PasteReportMacro().Reset(); }
std::string CProgramMacroShell::SetPasteReportSetting(bool print, const std::string& keyword, std::string_view args)
{
    return SetPasteReportMacroSetting(print, keyword, args);
}
bool CProgramMacroShell::RunPasteReport(bool print) { return RunPasteReportMacro(print); }
void CProgramMacroShell::ResetClipSettings() { ResetClipMacroSettings(); }
// SetClipMode answers 0 where this method answers true, hence the comparison.
bool CProgramMacroShell::SetClipShape(const std::string& text) { return SetClipMode(text) == 0; }
// The program keeps an "inside" flag while macros speak of "outside", so the value is inverted
// here and inverted back in ClipOutside.
void CProgramMacroShell::SetClipOutside(bool outside) { SetClipInside(!outside); }
void CProgramMacroShell::SetClipDiameter(int diameter) { SetClipSize(diameter); }
void CProgramMacroShell::ClearDestinationLayers() { ::ClearDestinationLayers(); }
void CProgramMacroShell::AddDestinationLayer(int layer) { ::AddDestinationLayer(layer); }

void CProgramMacroShell::SetSlotSize(bool depth, int size)
{
    // Both sizes are read first and only one is replaced, so setting the depth keeps the width and
    // the other way round. The same record then goes to WriteSlotSettings and to SlotSettings,
    // which keeps the two in step.
    tagSLOTSETTINGS s = ReadSlotSettings();
    (depth ? s.depth : s.width) = size;
    WriteSlotSettings(s);
    SlotSettings() = s;
}

void CProgramMacroShell::SetChangeToolsTool(int tool) { ChangeNCToolSettings().tool = tool; }
int CProgramMacroShell::HighlightByDcode() { return HighlightMatches(nullptr, true); }
int CProgramMacroShell::ExpandCustoms()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return 0;
    const int count = ::ExpandCustoms(*design);
    AutoRedraw();
    return count;
}
void CProgramMacroShell::SetMillCompensationSide(const std::string& text) { ::SetMillCompensationSide(text.c_str()); }

void CProgramMacroShell::SaveTextSettings(const std::string& group) { ::SaveTextSettings(GetDesignEnv().Text, group); }
void CProgramMacroShell::SetRectangleCornerRadius(int radius) { ::SetRectangleCornerRadius(radius); }
void CProgramMacroShell::SetMoveDestination(int layer) { MoveDestination() = layer; }
int CProgramMacroShell::MoveDestinationLayer() { return MoveDestination(); }

namespace {

// Commands whose menu operation asks for their settings first start at their first step: a
// macro has set the settings (Add Polygon's by its POUR block, Add V-Cut's by its VCUT block,
// redline text's by its TEXT block). True when the command was one of them.
bool StartMacroDialogCommand(int command)
{
    // False hands the command back to StartInteractiveCommand for its menu operation. True says
    // only that the command was dealt with here: the early returns below start nothing, and the
    // caller learns that from IsCommandActive.
    if (command != kCmdAddPolygon && command != kCmdAddVCut && command != kCmdAddRedlineText &&
        command != kCmdAddToolingHole)
        return false;
    if (IsCommandActive())
        EndActiveCommand();
    // ADDPANELTOOLINGHOLE has set the tool and the clearances; without a tool yet the hole takes
    // the size the dialog would offer.
    if (command == kCmdAddToolingHole) {
        CLayerTable* design = GetLayerTable();
        const int active = GetDesignEnv().ActiveLayer;
        CLayer* layer = design && design->IsValidLayer(active, false) ? design->GetLayer(active) : nullptr;
        // The active layer number is checked before GetLayer, so an invalid one arrives here as
        // null and ends like a layer of the wrong kind: no holes are started.
        if (!layer || !layer->IsNCLayer())
            return true;
        // The && tries the default size only when no tool is set. If that size is not accepted
        // either, the command does not start.
        if (GetToolingHoleTool() <= 0 && !SetToolingHoleSize(GetToolingHoleSize(layer)))
            return true;
        StartAddToolingHoles();
        return true;
    }
    if (command == kCmdAddPolygon) {
        StartAddPolygonPoints();
        return true;
    }
    // A REDLINE block's text: the macro wrote the text file, placing starts at once.
    if (command == kCmdAddRedlineText) {
        StartMacroRedlineText();
        return true;
    }
    // V-cuts go only on a V-Score layer; the menu's note is not shown to a macro.
    CLayerTable* design = GetLayerTable();
    const int active = GetDesignEnv().ActiveLayer;
    const CLayer* layer = design && design->IsValidLayer(active, false) ? design->GetLayer(active) : nullptr;
    if (layer && layer->Type == LT_VSCORE)
        StartAddVCut();
    return true;
}

}  // namespace

void CProgramMacroShell::SetEditSetting(MacroEditSetting setting, int value)
{
    switch (setting) {
    case MacroEditSetting::TranscodeDcode:
        TranscodeState().newDcode = value;
        break;
    case MacroEditSetting::PolarityClear:
        // Stored as 128 or 0, while the macro side uses 1 and 0; EditSetting turns any nonzero
        // value back into 1.
        TranscodeState().polarity = value ? 128 : 0;
        break;
    case MacroEditSetting::JoinMode:
        // 1 is chamfer and 2 is fillet; any other value, 7 for example, becomes the normal join.
        // EditSetting uses the same numbers in reverse.
        JoinSettings().mode = value == 1 ? kJoinChamfer : value == 2 ? kJoinFillet : kJoinNormal;
        break;
    case MacroEditSetting::JoinTrimSecond:
        JoinSettings().trimSecondOnly = value ? 1 : 0;
        break;
    case MacroEditSetting::JoinSize:
        JoinSettings().size = value;
        break;
    }
}

// The branches with a start of their own end a running command first, then enter the command past
// its dialog. The settings must therefore be in place before this call. The result is mostly
// IsCommandActive, so false covers both a command that could not start and one that ran to its end
// at once, such as Scale D-Code in layer mode.
bool CProgramMacroShell::StartInteractiveCommand(int command)
{
    if (!GetLayerTable() || !IsDesignOpen())
        return false;
    // Mirror's menu operation asks for its settings and turns group mode into window mode; a
    // macro has set them and keeps its mode, so the command starts at its first step.
    if (command == kCmdEditMirror) {
        if (IsCommandActive())
            EndActiveCommand();
        StartMirrorCommand(0);
        return IsCommandActive() != 0;
    }
    // AUTODRAWNPADS' GO: the run at once, or its window pick when the window option is on.
    if (command == kCmdAutoConvertDrawnPads) {
        if (IsCommandActive())
            EndActiveCommand();
        AutoDrawnPadsGo();
        return IsCommandActive() != 0;
    }
    // Create Border's GO picks the outline; its menu operation would show the dialog.
    if (command == kCmdToolsCreateBorder) {
        if (IsCommandActive())
            EndActiveCommand();
        // Here the start function's own result is the answer, not IsCommandActive.
        return StartSelectOutline();
    }
    // Change NC Tool's menu operation shows its filter and turns group mode into window mode.
    if (command == kCmdChangeNCTool) {
        if (IsCommandActive())
            EndActiveCommand();
        BeginChangeNCTool(0);
        return IsCommandActive() != 0;
    }
    // The NC edit commands start at their first step; a macro's filter is set already.
    if (command == kCmdEditNcExplode || command == kCmdEditNcCombine || command == kCmdEditNcCompensation) {
        if (IsCommandActive())
            EndActiveCommand();
        // A conditional expression used only for the call it makes. The test above has narrowed
        // the command to three numbers, so the last arm can only be mill compensation; a fourth
        // command added to that test would need an arm of its own.
        command == kCmdEditNcExplode   ? StartExplodeMode(0)
        : command == kCmdEditNcCombine ? StartCombineMode(0)
                                       : StartMillCompensationMode(0);
        return IsCommandActive() != 0;
    }
    // Scale D-Code runs with the stored settings and the block's mode; layer and group modes are
    // done at once.
    if (command == kCmdEditDcodeScale) {
        if (IsCommandActive())
            EndActiveCommand();
        RunDCodeScale(0);
        return IsCommandActive() != 0;
    }
    // Add Test Point's menu operation shows its dialog; a macro has set the method and side.
    if (command == kCmdToolsTestPointAdd) {
        if (IsCommandActive())
            EndActiveCommand();
        StartAddTestPoints(0);
        return IsCommandActive() != 0;
    }
    // Polarity, Join and Add Array ask for their settings in their menu operations; a macro has
    // set them, so the command starts at its first step.
    if (command == kCmdEditPolarity || command == kCmdJoin || command == kCmdAddArray) {
        if (IsCommandActive())
            EndActiveCommand();
        if (command == kCmdEditPolarity) {
            // As the menu's: the clear items show as they combine.
            GetDesignEnv().ViewComposites = 1;
            StartPolarity(0);
        } else if (command == kCmdJoin) {
            // Join is entered by hand: the current command and a selected count of 0 are set
            // before the first pick begins.
            SetCurrentCommand(kCmdJoin);
            ShowSelectedCount(0);
            BeginJoinPicks(0);
        } else {
            StartAddArray(0);
        }
        return IsCommandActive() != 0;
    }
    // Asked before the menu operations, because RunCommandOperation would bring up the dialogs
    // these commands are meant to skip.
    if (StartMacroDialogCommand(command))
        return IsCommandActive() != 0;
    // What has no branch above runs through its menu operation; a number without one is refused
    // here instead of being run.
    if (!HasCommandOperation(command))
        return false;
    RunCommandOperation(command, 0);
    return IsCommandActive() != 0;
}

void CProgramMacroShell::FeedInteractiveCommand(const std::vector<tagMACROCOORD>& entries)
{
    constexpr int kKeyEnd = 35;
    // Without entries the user works the command; the macro goes on when it has ended.
    if (entries.empty())
        WaitForCommandEnd(nullptr);
    tagDESIGNENV& env = GetDesignEnv();
    for (const tagMACROCOORD& c : entries) {
        // Checked before every entry, because an earlier one may have finished the command. The
        // remaining entries are then dropped and do not reach whatever handler is current by that
        // time.
        if (!IsCommandActive())
            return;
        tagVIEWEVENT e;
        if (c.key) {
            e.message = kMsgKeyDown;
            // std::toupper is defined only for unsigned char values and EOF, so codes below 0 or
            // above 255 pass unchanged. Within the range 'a' (97) goes out as 65.
            e.key = c.keyCode >= 0 && c.keyCode < 256 ? std::toupper(c.keyCode) : c.keyCode;
        } else {
            // The macro's points are from the design's origin, as the recorder and the view show them.
            const TPt<int> stored = StoredPoint(c.point);
            // The event itself holds no position. It travels in AbsCoords, so both coordinates are
            // written before the handler is called.
            env.AbsCoords.x = stored.x;
            env.AbsCoords.y = stored.y;
            e.message = kMsgTypedPoint;
        }
        // The handler is fetched again for every event, so when one entry makes the command switch
        // handlers, the next entry goes to the new one.
        CurrentViewInputHandler()(e);
    }
    // Also reached without entries: when the wait gave up because no input could come, the command
    // is still active and is closed by the steps below.
    if (!IsCommandActive())
        return;
    // A command still open after its last entry gets an End key as a chance to complete by itself.
    // If it stays active even then, it is ended outright, so no command is left waiting when the
    // macro goes on.
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, kKeyEnd, 0, 0, 0, 1});
    if (IsCommandActive())
        EndActiveCommand();
}

// A pick by mouse (or typed coordinates) on the drawing, waiting in the command wait loop;
// nothing when it was cancelled, or when there is no window and loop to wait in.
std::optional<std::vector<TPt<int>>> CProgramMacroShell::PickOnDrawing(const std::string& prompt, size_t wanted,
                                                                       bool& picked)
{
    // Tells whether a pick on the drawing was tried, not whether it succeeded. While it is false,
    // PickPoint and PickWindow ask for typed coordinates. A cancelled pick leaves it true, so the
    // user is not asked a second time.
    picked = false;
    // g_pick can serve one waiting call, so a pick requested while another is waiting is turned
    // away here and the outer one keeps its points.
    if (g_pick || !HasUserInput() || !WindowSide().DrawingWindowExists() || !GetDesignEnv().DesignLoaded)
        return std::nullopt;
    picked = true;
    tagMACROPICK pick;
    pick.wanted = wanted;
    // Set before the input handler is installed, because PickInput ignores every event while
    // g_pick is null.
    g_pick = &pick;
    // The pick lives on this frame: it is forgotten however the wait ends.
    struct Forget {
        ~Forget() { g_pick = nullptr; }
    } forget;
    if (IsCommandActive())
        EndActiveCommand();
    // PickEnded also serves as the mark of this pick: the wait and the check after it compare the
    // slot's callback with it to see whether another command has moved in.
    SetActiveCommand(PickEnded, 0, nullptr, 0);
    SetDrawingWndProc(PickInput);
    // Text beyond 127 characters is cut. The shortened copy is a temporary that lives only until
    // this call returns.
    SetPrompt("Macro", prompt.substr(0, 127).c_str());
    // The wait ends with the pick, a cancel, or another command ending or taking the slot. When no
    // input can come (the window or the program goes, the loop is quit) the pick is cancelled.
    if (!WaitForCommandEnd(PickEnded) && !pick.ended && IsCommandActive() && GetActiveEndCallback() == PickEnded) {
        pick.points.clear();
        EndActiveCommand();
    }
    // Another command took the slot without ending the pick: its input handler stays.
    if (!pick.ended)
        GetEnvironment().WaitingForInput = false;
    // One corner of a window counts as no pick at all, which is also how a cancel comes out, since
    // it empties the list.
    if (pick.points.size() < wanted)
        return std::nullopt;
    return pick.points;
}

std::optional<TPt<int>> CProgramMacroShell::PickPoint(const std::string& prompt)
{
    bool onDrawing = false;
    auto p = PickOnDrawing(prompt, 1, onDrawing);
    if (!onDrawing)
        p = TypedPoints(prompt, "Pick Point", 1);
    if (!p)
        return std::nullopt;
    return (*p)[0];
}

std::optional<TRct<int>> CProgramMacroShell::PickWindow(const std::string& prompt)
{
    bool onDrawing = false;
    auto p = PickOnDrawing(prompt, 2, onDrawing);
    if (!onDrawing)
        p = TypedPoints(prompt, "Pick Window", 2);
    if (!p)
        return std::nullopt;
    // The corners are passed in the order they were picked and are not sorted here.
    return TRct<int>((*p)[0], (*p)[1]);
}

// An engaged optional around an empty list, which a caller can tell apart from nullopt.
std::optional<std::vector<std::string>> CProgramMacroShell::PrinterNames() { return std::vector<std::string>(); }

// Judges a file by its first bytes, so its extension plays no part. A file that cannot be opened
// counts as no image.
bool IsImageFile(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    unsigned char head[8] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    // The length test keeps a short file from matching on bytes it does not have. A file of just
    // "BM" gives n = 2 and passes the two-byte signature, but is never compared with the longer
    // ones.
    const auto starts = [&](std::initializer_list<unsigned char> sig) {
        return n >= sig.size() && std::equal(sig.begin(), sig.end(), head);
    };
    return starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}) || starts({0xFF, 0xD8, 0xFF}) ||
        starts({'G', 'I', 'F', '8'}) || starts({'B', 'M'}) || starts({'I', 'I', 0x2A, 0x00}) ||
        starts({'M', 'M', 0x00, 0x2A});
}

bool CProgramMacroShell::DisplayImage(const std::string& path, double seconds)
{
    if (!IsImageFile(path)) {
        AddLogLine("Image \"" + path + "\" could not be loaded.", LOG_WARNING);
        return false;
    }
    char time[32];
    // %g leaves out trailing zeros: 3 seconds prints as "3" and 2.5 as "2.5".
    std::snprintf(time, sizeof time, "%g", seconds);
    // Showing the image comes down to this log line; true means that the file was recognised as an
    // image.
    AddLogLine("Image \"" + path + "\" shown for " + time + " s (no window).", LOG_INFORMATION);
    return true;
}

bool CProgramMacroShell::CopyViewToClipboard()
{
    AddLogLine("Screen copy: there is no drawing window to copy; the clipboard is unchanged.", LOG_WARNING);
    return true;
}

bool CProgramMacroShell::PrintDesign()
{
    constexpr int kViewPrint = 1911;
    // Cleared before the dispatch so that the value read afterwards belongs to this job. Without
    // it, a command that printed nothing could return true left over from an earlier print.
    PrintState().lastJobPrinted = false;
    if (!CanDispatchCommand(kViewPrint)) {
        AddLogLine("Nothing printed: printing needs the program's window.", LOG_WARNING);
        return false;
    }
    DispatchCommand(kViewPrint);
    return PrintState().lastJobPrinted;
}

// The writes below note a file they did not write, as the layer exports do.
bool CProgramMacroShell::ExportIpcD350(const std::string& path) { return Noted(ExportIpcD350ToFile(path)); }

int CProgramMacroShell::ImportApertureList(const std::string& path, int converter)
{
    return ImportApertureListFile(path, converter);
}

bool CProgramMacroShell::ExportNcLayer(const CNcExportRequest& nc, int layer)
{
    const CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    WriteRequest request;
    // An empty folder becomes ".", the working directory.
    request.path = nc.options.folder.empty() ? std::string(".") : nc.options.folder;
    request.layers = {layer};
    request.options = &nc;
    // A failure comes back through the return value alone; this method makes no NoteExportFailed
    // call of its own, unlike the Gerber and DPF writers.
    return FileFormats().Export("NC (Drill/Mill)", *design, request);
}

bool CProgramMacroShell::ExportIpc2581(const tagIPC2581MACROEXPORT& p)
{
    // A block without a file writes nothing, without a word of its own.
    const CLayerTable* design = GetLayerTable();
    if (p.file.empty() || !design)
        return Noted(false);
    const CIpc2581Options record = CIpc2581Options::Make(p.metric, p.formatVersion, p.functionMode, p.functionLevel,
                                                         p.sections.data(), p.comment);
    // The request takes only the address of this wrapper, so the wrapper has to be a named local
    // that outlives the Export call.
    const TFormatOptions<CIpc2581Options> chosen(record);
    WriteRequest request;
    request.path = p.file;
    request.options = &chosen;
    return Noted(FileFormats().Export("IPC-2581", *design, request));
}

bool CProgramMacroShell::ExportBitmap()
{
    if (ExportBitmapWithStoredSettings())
        return true;
    NoteExportFailed();
    return false;
}

bool CProgramMacroShell::PlotHpgl() { return Noted(PlotHpglWithStoredSettings()); }
bool CProgramMacroShell::PlotPostScript() { return Noted(PlotPostScriptWithStoredSettings()); }

void CProgramMacroShell::NoteWriteFailed() { NoteExportFailed(); }

MacroOpen CProgramMacroShell::OpenDesign(const std::string& path)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return MacroOpen::Failed;
    std::string file = path;
    if (file.empty()) {
        const std::string current = GetDesignEnv().DesignName;
        // The dialog starts beside the open design: "/jobs/a/top.x" gives "/jobs/a". A bare
        // "top.x" has no parent folder, and an unnamed design has no path, so both fall back to
        // the working directory.
        std::string folder = current.empty() ? std::string() : std::filesystem::path(current).parent_path().string();
        if (folder.empty())
            folder = std::filesystem::current_path().string();
        std::string chosenFolder;
        const std::optional<std::string> chosen =
            RunFileDialog("Open", folder, OpenFileFilter(), "", "", kFileDialogOpen | kFileDialogMustExist, &chosenFolder);
        if (!chosen)
            return MacroOpen::Cancelled;
        const std::vector<std::string> names = SplitFileDialogNames(*chosen);
        if (names.empty())
            return MacroOpen::Cancelled;
        // The dialog can return bare names together with a folder: "a.gbr" chosen in "/jobs"
        // becomes "/jobs/a.gbr", while a name that contains a slash is used as it stands. When
        // several files are chosen, only the first is opened.
        file = names.front().find('/') == std::string::npos && !chosenFolder.empty()
            ? JoinPath(chosenFolder, names.front())
            : names.front();
    }
    switch (OpenDocumentFile(file, *design)) {
    case DocumentOpen::Opened:
    // A file that came in as a layer of the present design counts as opened too; every other
    // outcome is reported as failed.
    case DocumentOpen::AddedLayer:
        return MacroOpen::Opened;
    default:
        return MacroOpen::Failed;
    }
}

bool CProgramMacroShell::NewDesign(bool discard)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    // The change mark is dropped before FileNewCommand runs, so that command finds no unsaved
    // changes. Without discard the mark stays as it is.
    if (discard)
        ClearDesignChanged();
    return FileNewCommand(*design);
}

bool CProgramMacroShell::AddViewTab(const tagMACVIEWTAB& tab)
{
    IViewTabFrame& frame = ViewTabFrame();
    // A tab of the same name is removed first, so repeating the statement replaces the tab instead
    // of adding a second one. The result is ignored because there may be no such tab. If CreateTab
    // then gives 0, the earlier tab is already gone.
    frame.RemoveTab(tab.name);
    const int id = frame.CreateTab(tab.name);
    if (!id)
        return false;
    const double mm[4] = {tab.lowX, tab.lowY, tab.highX, tab.highY};
    FillNewViewTab(id, tab.name, tab.layers, mm);
    frame.SelectTab(tab.name);
    return true;
}

std::vector<std::string> CProgramMacroShell::ViewTabNames()
{
    std::vector<std::string> names;
    // The main view and the log are left out of the list, which keeps the order of ViewTabs.
    for (const tagTABVIEWINFO& t : ViewTabs())
        if (t.name != kMainViewTabName && t.name != kLogViewTabName)
            names.push_back(t.name);
    return names;
}

bool CProgramMacroShell::RemoveViewTab(const std::string& name) { return ViewTabFrame().RemoveTab(name); }
void CProgramMacroShell::RemoveAllViewTabs() { ViewTabFrame().RemoveExtraTabs(); }
bool CProgramMacroShell::SelectViewTab(const std::string& name) { return ViewTabFrame().SelectTab(name); }
void CProgramMacroShell::SelectViewTabAt(int position) { ViewTabFrame().SelectTabAt(position); }

bool CProgramMacroShell::LoadDrcRuleFile(const std::string& path)
{
    CLayerTable* table = GetLayerTable();
    return table && LoadAnalysisSettingsFile(*table, path);
}

bool CProgramMacroShell::ExportGerberLayer(const std::string& path, int layer)
{
    CLayerTable* table = GetLayerTable();
    // A missing design or an invalid layer number skips the block and reaches the NoteExportFailed
    // below, so it counts as a failed export just like a write that went wrong.
    if (table && IsDesignOpen() && table->IsValidLayer(layer, false)) {
        CGerberExportRequest gerber;
        gerber.marksAsTheyAre = true;
        WriteRequest request;
        request.path = path;
        request.layers = {layer};
        request.options = &gerber;
        const bool written = FileFormats().Export("Gerber", *table, request);
        // The block's marks of the layers it wrote are used up.
        for (int n : gerber.written)
            table->GetLayer(n)->exportMark = 0;
        // Tested only after the marks are cleared, so layers listed as written lose their marks
        // even when the export as a whole failed.
        if (written)
            return true;
    }
    NoteExportFailed();
    return false;
}

bool CProgramMacroShell::ExportDpfLayer(const std::string& path, int layer)
{
    CLayerTable* table = GetLayerTable();
    if (table && IsDesignOpen() && table->IsValidLayer(layer, false)) {
        CDpfWriteOptions options;
        const bool written = FileFormats().Export("BARCO DPF", *table, WriteRequest{path, {layer}, &options, false});
        // Runs whatever the result, with the list the writer left in options.done, so a partly
        // successful export also clears what it finished.
        ClearDpfExportMarks(*table, options.done);
        if (written)
            return true;
    }
    NoteExportFailed();
    return false;
}

bool CProgramMacroShell::ExportDxf()
{
    CLayerTable* table = GetLayerTable();
    // Without an open design this returns without a note; only a write that was really tried and
    // failed is noted. The output path comes from the stored settings, not from the caller.
    if (!table || !IsDesignOpen())
        return false;
    const tagDXF_EXPORT& settings = GetDesignEnv().DxfExport;
    const TFormatOptions<tagDXF_EXPORT> options(settings);
    if (FileFormats().Export("DXF", *table, WriteRequest{settings.OutputFile, {}, &options, false}))
        return true;
    NoteExportFailed();
    return false;
}

bool CProgramMacroShell::ScaleLayers()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen() || !::ScaleLayers(*design))
        return false;
    AutoRedraw();
    return true;
}

bool CProgramMacroShell::UnsegmentArcs()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return false;
    const UnsegmentResult done = ::UnsegmentArcs(*design, GetDesignEnv().UnsegmentArcs, false);
    // The redraw depends on what was converted, the result on done.done. A run that found no arcs
    // or lines can therefore return true without redrawing.
    if (done.arcs != 0 || done.lines != 0)
        AutoRedraw();
    return done.done;
}

bool CProgramMacroShell::ImportDxf()
{
    const bool done = ImportDXFFromMacro(GetDesignEnv().DxfImport);
    // The redraw does not depend on the result, so anything added before a failure shows as well.
    AutoRedraw();
    return done;
}

// A report with nothing in it, or without a file named, is no failed write.
bool CProgramMacroShell::WriteApertureReport()
{
    // Three outcomes are told apart: below 0 is noted as a failed export, 1 is the only value
    // returned as true, and 0 is false without a note. With no design open the report is not
    // attempted and 0 stands in.
    const int written = IsDesignOpen() ? WriteApertureUseReport() : 0;
    if (written < 0)
        NoteExportFailed();
    return written == 1;
}
bool CProgramMacroShell::WriteToolUseReport(int reportType)
{
    // The report notes a file it could not write itself.
    return IsDesignOpen() && WriteToolUseReportFile(reportType);
}

bool CProgramMacroShell::SelectGroupCommand(int mode)
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return false;
    // Modes 0 and 3 act on the whole group and are finished on return, so they give true. Modes 1
    // and 2 start an interactive command, and true then means that it is waiting for input. Other
    // numbers are refused.
    switch (mode) {
    case 0:
        ClearSelectGroup(design);
        RunViewOperation(ViewOp::Redraw);
        return true;
    case 3:
        InvertSelectGroup(design);
        RunViewOperation(ViewOp::Redraw);
        return true;
    case 1:
        StartGroupAdd(0);
        return IsCommandActive() != 0;
    case 2:
        StartGroupRemove(0);
        return IsCommandActive() != 0;
    default:
        return false;
    }
}

int CProgramMacroShell::ShowUnusedLayers(bool show)
{
    // There are three answers: -1 when ShownColorBar gives no bar, otherwise 1 or 0 as
    // SetShowUnused returned.
    CColorBarModel* bar = ShownColorBar();
    return bar ? (bar->SetShowUnused(show) ? 1 : 0) : -1;
}

void CProgramMacroShell::ZoomViewTo(const TRct<int>& window)
{
    if (!IsDesignOpen())
        return;
    // The macro's corners are from the design's origin.
    const TPt<int> low = StoredPoint(TPt<int>(window.x1, window.y1));
    const TPt<int> high = StoredPoint(TPt<int>(window.x2, window.y2));
    ZoomToRect(TRct<int>(low.x, low.y, high.x, high.y));
}

void CProgramMacroShell::ChangeView(MacroViewAction action)
{
    switch (action) {
    case MacroViewAction::All:
        RunViewOperation(ViewOp::All);
        break;
    case MacroViewAction::FilmBox:
        RunViewOperation(ViewOp::FilmBox);
        break;
    case MacroViewAction::Redraw:
        // Unlike the other actions, this one refreshes the colour bar as well, before the drawing.
        ColorBarChanged(true);
        AutoRedraw();
        break;
    case MacroViewAction::Previous:
        RunViewOperation(ViewOp::Previous);
        break;
    }
}

void CProgramMacroShell::SaveViewSlot(int slot)
{
    if (IsDesignOpen())
        SaveView(slot);
}

void CProgramMacroShell::RecallViewSlot(int slot) { RecallSavedView(slot); }

bool CProgramMacroShell::ExportIpc356(tagNETLIST_SETTINGS& settings, int command)
{
    return Noted(ExportIPC356(settings, command));
}

bool CProgramMacroShell::ImportIpc2581(const std::string& path, const std::string& step)
{
    CLayerTable* design = GetLayerTable();
    if (path.empty() || !design)
        return false;
    // Not const, because it carries data both ways: the step goes in and the outcome is read back
    // after the import.
    CIpc2581ImportOptions options;
    options.step = step;
    FileProbe request;
    request.path = path;
    request.options = &options;
    // The result of Import is not used; the answer is options.outcome.opened, reached by the
    // reader through the pointer in the request.
    FileFormats().Import("IPC-2581", request, *design, OpenRefusal::Reader);
    return options.outcome.opened;
}

std::string CProgramMacroShell::ResolveOdbJob(const std::string& path, std::string& unpacked)
{
    // Cleared first, so a caller that reuses its string cannot mistake the folder of an earlier
    // job for one unpacked now and pass it to DeleteOdbFolder.
    unpacked.clear();
    if (path.empty())
        return {};
    return ResolveODBJobFolder(path, &unpacked);
}

std::vector<std::string> CProgramMacroShell::OdbSteps(const std::string& jobFolder)
{
    std::vector<std::string> names;
    if (jobFolder.empty())
        return names;
    TList<STRID> steps;
    GetODBStepList(jobFolder.c_str(), steps);
    // An entry can be empty, or its id can have no text; both are tested before StepNameOfEntry
    // gets the pointer, and such entries are left out of the result.
    for (auto it = steps.GetFirst(); it; ++it)
        if (*it && StringPtr(*it))
            names.push_back(StepNameOfEntry(StringPtr(*it)));
    return names;
}

bool CProgramMacroShell::ImportOdb(const std::string& jobFolder, const std::string& step, int dataLevel,
                                   bool assignNets)
{
    CLayerTable* design = GetLayerTable();
    if (jobFolder.empty() || !design)
        return false;
    // The data level, the net option and the step name are combined into one options record, which
    // stays alive in this frame while Import works through its address.
    const COdbImportOptions options = COdbImportOptions::FromDataLevel(dataLevel, assignNets, step);
    FileProbe request;
    request.path = jobFolder;
    request.options = &options;
    return FileFormats().Import("ODB++", request, *design);
}

void CProgramMacroShell::DeleteOdbFolder(const std::string& folder)
{
    // The library removes only the folders it made this run.
    if (!folder.empty())
        DeleteDirectory(folder.c_str(), true);
}

std::vector<std::string> CProgramMacroShell::Ipc2581Steps(const std::string& path)
{
    std::vector<std::string> names;
    GetIpc2581StepList(path, names);
    return names;
}

void CProgramMacroShell::SetMergeDataMode(int mode) { MergeDataMode() = mode; }

void CProgramMacroShell::Panelize(const TRct<int>& window)
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return;
    ::Panelize(*design, &window);
}

void CProgramMacroShell::FlattenPanel()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return;
    // Redrawn only when the function reports that it flattened something.
    if (::FlattenPanel(*design))
        AutoRedraw();
}

void CProgramMacroShell::RefreshHoleCharts() { RefreshDesignHoleCharts(); }

bool CProgramMacroShell::SpreadVisibleLayers()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return false;
    const bool copied = ::SpreadVisibleLayers(*design);
    if (copied)
        AutoRedraw();
    return copied;
}

bool CProgramMacroShell::ImportFile(int kind, const std::string& path, int layer)
{
    CLayerTable* design = GetLayerTable();
    // The kinds with a route of their own are tested first, and whatever remains goes to
    // ImportFromMacro with its number unchanged. Each test includes design, so a missing one falls
    // through them all and the last line returns false. The netlist and stack-up routes do not use
    // the layer.
    if (design && (kind == kMacroImportIpc356 || kind == kMacroImportIpc356Merge))
        return ImportIpc356FromMacro(*design, path, kind == kMacroImportIpc356Merge);
    if (design && kind == kMacroImportStackup) {
        FileProbe request;
        request.path = path;
        return FileFormats().Import("IPC-2581 Stackup", request, *design, OpenRefusal::Reader);
    }
    // The macro's HPGL number is translated to kPendingHpgl, the number ImportFromMacro is given
    // for this format.
    if (design && kind == kMacroImportHpgl)
        return ImportFromMacro(*design, kPendingHpgl, path, layer);
    if (design && kind == kMacroImportDpf)
        return ImportDpfFromMacro(*design, path, layer);
    return design && ImportFromMacro(*design, kind, path, layer);
}

// --- Dimensions and hole charts

void CProgramMacroShell::SetDimensionDigits(int digits) { DimensionProperties().digits = digits; }

void CProgramMacroShell::SetDimensionUnitText(bool metric, const std::string& text)
{
    (metric ? DimensionProperties().metric : DimensionProperties().imperial) = text;
}

// Index 0 is a valid base, so the test is for not negative and not for nonzero.
bool CProgramMacroShell::OrdinateBaseSet() { return FindOrdinateBase() >= 0; }

bool CProgramMacroShell::IsPanelDesign()
{
    const CLayerTable* design = GetLayerTable();
    return design && DesignHasPanelInstances(*design);
}

namespace {

// The macro's record as the chart's own settings; the chart keeps the rest of its defaults.
void TakeMacroHoleChart(const tagMACHOLECHART& from, CHoleChart& to)
{
    // LoadHoleChartDefaults has to fill the chart before this runs, as in AddHoleChart; in the
    // other order the defaults could overwrite the macro's values.
    to.title = from.title;
    to.textHeight = from.textHeight;
    to.textWidth = from.textWidth;
    // The casts narrow to 16 bits, so rotation and slant arrive unchanged only between -32768 and
    // 32767.
    to.rotation = static_cast<std::int16_t>(from.rotation);
    to.slant = static_cast<std::int16_t>(from.slant);
    to.lineSpacing = from.lineSpacing;
    to.charSpacing = from.charSpacing;
    to.proportional = from.symbolProportional;
    to.symbolSize = from.symbolSize;
    to.symbolLineWidth = from.symbolLineWidth;
    to.minSymbolSize = from.symbolMinSize;
    to.percentage = from.symbolPercentage;
    // The chart's text is drawn with the stroke font.
    to.fontKind = 1;
    to.fontName = "Stroke-Standard";
}

}  // namespace

tagMACHOLECHART CProgramMacroShell::HoleChartDefaults()
{
    // Copies the same twelve fields as TakeMacroHoleChart, in the other direction, so a record
    // taken from here and passed on unedited gives the chart its defaults again. A field added to
    // one of the two has to be added to the other. The font is not part of the record.
    CHoleChart chart;
    LoadHoleChartDefaults(chart, GetLayerTable());
    tagMACHOLECHART r;
    r.title = chart.title;
    r.textHeight = chart.textHeight;
    r.textWidth = chart.textWidth;
    r.rotation = chart.rotation;
    r.slant = chart.slant;
    r.lineSpacing = chart.lineSpacing;
    r.charSpacing = chart.charSpacing;
    r.symbolProportional = chart.proportional;
    r.symbolSize = chart.symbolSize;
    r.symbolLineWidth = chart.symbolLineWidth;
    r.symbolMinSize = chart.minSymbolSize;
    r.symbolPercentage = chart.percentage;
    return r;
}

std::optional<tagMACHOLECHARTPLACED> CProgramMacroShell::AddHoleChart(const tagMACHOLECHART& record, int mode,
                                                                      const TPt<int>& at)
{
    CLayerTable* design = GetLayerTable();
    // Modes run from 0 to 2, and anything else is refused before a chart is built.
    if (!design || !IsDesignOpen() || mode < 0 || mode > 2)
        return std::nullopt;
    CHoleChart chart;
    LoadHoleChartDefaults(chart, design);
    TakeMacroHoleChart(record, chart);
    // Mode 2 goes to the panel function. Modes 0 and 1 share the other one and differ only in its
    // last argument, which is true for 0.
    const tagHCPLACED placed =
        mode == 2 ? CreateHoleChartOnPanelAt(*design, chart, at, record.justification, record.platedSizeChange,
                                             record.drawingLayer, record.ncLayer)
                  : CreateHoleChartAt(*design, chart, at, record.justification, record.platedSizeChange,
                                      record.drawingLayer, record.ncLayer, mode == 0);
    if (!placed.ok)
        return std::nullopt;
    tagMACHOLECHARTPLACED out;
    out.width = placed.width;
    out.height = placed.height;
    // The layer number is asked for after placing, through the chart itself. When the chart has no
    // drawing layer, the field keeps its initial value.
    if (CLayer* drawing = chart.DrawingLayer(*design))
        out.drawingLayer = drawing->GetNumber();
    // Set only once the chart is placed, so a refused chart does not mark the design as changed.
    GetDesignEnv().Modified = 1;
    LayerBarChanged();
    AutoRedraw();
    return out;
}

// RUNUID family.
bool CProgramMacroShell::ClipToBorderPolygons(bool outside, int size, int borderLayer, int clipLayer, int minSize,
                                              std::string& text)
{
    const bool clipped = ::ClipToBorderPolygons(outside, size, borderLayer, clipLayer, minSize, text);
    // A clip that reports false leaves the view alone; text goes back to the caller either way.
    if (clipped)
        AutoRedraw();
    return clipped;
}

// ---- Settings recorder

int CProgramMacroShell::ChangeToolsTool() { return ChangeNCToolSettings().tool; }

// Gives each setting in the numbers SetEditSetting takes, so a recorded value can be played back.
// A stored chamfer reads as 1, and setting 1 stores chamfer again; a polarity of 128 reads as 1
// and is set as 128.
int CProgramMacroShell::EditSetting(MacroEditSetting setting)
{
    switch (setting) {
    case MacroEditSetting::TranscodeDcode:
        return TranscodeState().newDcode;
    case MacroEditSetting::PolarityClear:
        return TranscodeState().polarity ? 1 : 0;
    case MacroEditSetting::JoinMode:
        return JoinSettings().mode == kJoinChamfer ? 1 : JoinSettings().mode == kJoinFillet ? 2 : 0;
    case MacroEditSetting::JoinTrimSecond:
        return JoinSettings().trimSecondOnly ? 1 : 0;
    case MacroEditSetting::JoinSize:
        return JoinSettings().size;
    }
    // Reached by a value that matches no case; the switch has no default label.
    return 0;
}

bool CProgramMacroShell::ClipOutside() { return !GetClipInside(); }
// Gives the mode as a number, while SetClipShape takes text, so a value read here cannot be passed
// back as it is.
int CProgramMacroShell::ClipShape() { return GetClipMode(); }
int CProgramMacroShell::ClipDiameter() { return GetClipSize(); }
std::vector<int> CProgramMacroShell::DestinationLayers() { return GetDestinationLayers(); }
int CProgramMacroShell::MillCompensationSide() { return CurrentMillCompensation(); }
