/*
 * Changes the merge data attribute of items taken by a single pick, a window, the filter's layers
 * or the select group. StartPanelizeMergeData asks for the mode and the filter, then
 * MergeDataRestart reads the filter and either installs an input handler or first runs the layer
 * or group step at once. After such a step the filter is in window mode, and an interactive user
 * goes on with windows. All routes end in ApplyMergeData. A running macro skips the dialogs, the
 * highlights and the questions.
 */
#include "shell/MergeDataCommand.h"

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/SelectFilter.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "panel/MergeData.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/SelectFilterBar.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowPick.h"
#include "view/Highlights.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr int kKeyMergeData = 0xB036;
// Every layer type but Passive Add and External Net, visible ones.
constexpr unsigned kMergeDataLayerMask = 0x02FFFFC8;

// items holds plain pointers into the design, so it is emptied after each window and when the
// command ends.
struct tagMERGEDATACMD {
    tagWINDOWPICK pick;
    std::vector<CDbItem*> items;
};

tagMERGEDATACMD& MergeState()
{
    static CSessionValue<tagMERGEDATACMD> state(SessionTier::Shell, "shell.mergeDataCommand");
    return *state;
}

bool MergeMacro() { return GetDesignEnv().MacroRunning != 0; }

const std::vector<int>& MergeKinds()
{
    static const std::vector<int> kinds = CSelectFilter::MakeKindArray(
        {ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT, ITEM_DRILL, ITEM_SLOT, ITEM_DRILLED_CIRCLE,
         ITEM_DRILLED_TEXT, ITEM_MILL_PATH, ITEM_MILL_CIRCLE});
    return kinds;
}

// Turning it off redraws the items in their own colours. Does nothing while a macro runs, so
// callers need not test for that.
void MergeHighlight(const std::vector<CDbItem*>& items, bool on)
{
    if (MergeMacro())
        return;
    for (CDbItem* item : items)
        HighlightItem(item, on ? QueryHighlightColor() : kHighlightItemColours, 1, kHighlightCopyRop);
}

// With a point it records a pick or a window's second corner; null records the bare command, as
// the layer and group steps do.
void MergeRecord(const TPt<int>* point)
{
    if (point)
        RecordMacroPoint(kKeyMergeData, false, point->x, point->y, -1);
    else
        RecordMacroCommand(kKeyMergeData);
    EndMacroRecordCommand();
}

// Asked before a window or layer change. Single picks and the select group are changed without a
// question.
bool MergeAsk()
{
    return ShowMessage(MsgYesNo, "Confirm", "Change Merge Data Attribute(s)?") == IdYes;
}

// The step's mode is done with: window mode follows.
void MergeLeaveForWindow(std::uint32_t bits)
{
    ShowSelectedCount(0);
    MergeState().items.clear();
    CSelectFilter& f = CurrentSelectFilter();
    // Takes out the finished step's bit and adds window: a mode of kSelectLayer alone becomes
    // kSelectWindow. MergeDataRestart reads this value afterwards to choose its handler.
    f.mode = (f.mode & ~bits) | kSelectWindow;
    UpdateSelectFilterBar();
    SetCurrentCommand(-1);
    ClearPrompt();
}

void EndMergeData(std::intptr_t argument)
{
    tagMERGEDATACMD& s = MergeState();
    EraseCrossHair();
    DropWindowPick(s.pick);
    s.items.clear();
    ClosePickCommand(argument);
}

int MergePickInput(const tagVIEWEVENT& e)
{
    if (IsCancelMessage(e.message, static_cast<unsigned long long>(e.key), 0)) {
        EndActiveCommand();
        return 0;
    }
    if (e.message != kMsgTypedPoint && e.message != kMsgLButtonDown)
        return ProgramDrawingInput(e);
    const TPt<int> at = AddEventPoint(e);
    // Recorded before the hit test, so a click that finds no item is in the macro too.
    MergeRecord(&at);
    CLayerTable* design = GetLayerTable();
    CDbItem* hit = design ? PickFilteredItem(*design, at) : nullptr;
    if (hit) {
        EraseCrossHair();
        const std::vector<CDbItem*> items{hit};
        MergeHighlight(items, true);
        ApplyMergeData(items, MergeDataMode(), "MergeData Change Item");
        MergeHighlight(items, false);
        AutoRedraw();
    }
    // Runs on a miss as well, so a macro moves on when nothing was found at its point.
    if (MergeMacro())
        FinishCommandStep();
    return 0;
}

int MergeWindowInput(const tagVIEWEVENT& e)
{
    tagMERGEDATACMD& s = MergeState();
    const tagWINDOWPICKED w = TakeWindowPick(s.pick, e, MergeMacro());
    if (w.step == WindowPickStep::FirstCorner)
        SetPromptText("enter second point...");
    // Until both corners are in, the event's result comes from TakeWindowPick, which keeps its
    // progress in s.pick.
    if (w.step != WindowPickStep::Complete)
        return w.result;
    MergeRecord(&w.second);
    CLayerTable* design = GetLayerTable();
    s.items = design ? FilteredItemsIn(*design, w.window) : std::vector<CDbItem*>();
    if (!s.items.empty()) {
        MergeHighlight(s.items, true);
        // The macro test comes first, so a macro is not stopped by the question. A refusal skips
        // the change but still removes the highlight.
        if (MergeMacro() || MergeAsk()) {
            ApplyMergeData(s.items, MergeDataMode(), "MergeData Change Window");
            AutoRedraw();
        }
        MergeHighlight(s.items, false);
    }
    s.items.clear();
    SetPromptText("enter first point...");
    if (MergeMacro())
        FinishCommandStep();
    return 0;
}

// The filter's layers over the whole plane, once.
void MergeLayerStep()
{
    SetPrompt("Panelize Merge Data", " ");
    CLayerTable* design = GetLayerTable();
    std::vector<CDbItem*> items =
        design ? FilteredItemsIn(*design, TRct<int>(INT_MIN, INT_MIN, INT_MAX, INT_MAX)) : std::vector<CDbItem*>();
    if (!items.empty()) {
        ShowSelectedCount(static_cast<int>(items.size()));
        EraseCrossHair();
        if (MergeMacro()) {
            MergeRecord(nullptr);
            ApplyMergeData(items, MergeDataMode(), "MergeData Change Layer");
            AutoRedraw();
        } else {
            MergeHighlight(items, true);
            SetPromptText("Confirm");
            // Recorded after the answer is Yes, so a refused layer change leaves nothing in the
            // macro.
            if (MergeAsk()) {
                MergeRecord(nullptr);
                ApplyMergeData(items, MergeDataMode(), "MergeData Change Layer");
                AutoRedraw();
            }
            MergeHighlight(items, false);
        }
    } else if (!MergeMacro()) {
        ShowMessage(MsgOk | MsgIconInformation, "Note", "no matching items found.");
    }
    // Reached after a change, a refusal and an empty result alike, so the layer step is not
    // repeated on the next start of a cycle.
    MergeLeaveForWindow(kSelectLayer);
}

void MergeGroupStep()
{
    SetPrompt("Panelize Merge Data", " ");
    CLayerTable* design = GetLayerTable();
    ShowSelectedCount(static_cast<int>(GetEnvironment().SelectGroupCount));
    MergeRecord(nullptr);
    SetPromptText("updating...");
    // Without a design the list is empty; ApplyMergeData is called all the same, and the filter
    // still changes to window mode.
    const std::vector<CDbItem*> items = design ? SelectGroupItemsOf(*design) : std::vector<CDbItem*>();
    ApplyMergeData(items, MergeDataMode(), "MergeData Change Group");
    AutoRedraw();
    MergeLeaveForWindow(kSelectGroup);
}

}  // namespace

int MergeDataRestart(std::intptr_t restart)
{
    SetCurrentCommand(kCmdToolsPanelizeMergeData);
    SetMacroStatus(0);
    const std::uint32_t mode = CurrentSelectFilter().mode;
    if (mode & (kSelectLayer | kSelectGroup)) {
        // Layer goes first if both bits are set, and the group step is then not run in this pass.
        if (mode & kSelectLayer)
            MergeLayerStep();
        else
            MergeGroupStep();
        // A macro runs the step once; the user goes on with windows.
        if (MergeMacro())
            return 0;
    }
    // Set a second time because the step above leaves the current command at -1.
    SetCurrentCommand(kCmdToolsPanelizeMergeData);
    tagMERGEDATACMD& s = MergeState();
    s.pick.points = 0;
    // Reads the filter again instead of using the copy above: a start with kSelectLayer has become
    // kSelectWindow by now, and the window handler is the one to install.
    const bool window = (CurrentSelectFilter().mode & (kSelectWindowXing | kSelectWindow)) != 0;
    SetActiveCommand(EndMergeData, 0, MergeDataRestart, 1);
    SetDrawingWndProc(window ? MergeWindowInput : MergePickInput);
    EnablePointEntry();
    // The pick box belongs to single picks, so it is off for windows.
    GetEnvironment().ShowPickBox(!window);
    SetPrompt("Panelize Merge Data", window ? "enter first point..." : "select item...");
    (void)restart;
    return 1;
}

void StartPanelizeMergeData()
{
    if (!GetLayerTable() || !IsDesignOpen())
        return;
    // A macro goes straight to the run, with the mode and filter already in place.
    if (!MergeMacro()) {
        const std::optional<std::string> text =
            PromptForString("Panelize Merge Data", "Panelize Merge Data (1=Add,2=Remove,3=Invert)", "1");
        if (!text)
            return;
        // Written through the reference, so the steps that follow read the new mode from the same
        // place.
        MergeDataMode() = ParseMergeDataMode(text->c_str());
        CSelectFilter& f = CurrentSelectFilter();
        // Layer and group have to be chosen anew in the dialog each time. If nothing else is left,
        // as with a mode of kSelectLayer alone, single item becomes the preset.
        f.mode &= ~static_cast<std::uint32_t>(kSelectLayer | kSelectGroup);
        if (!(f.mode & (kSelectItem | kSelectWindow | kSelectWindowXing)))
            f.mode |= kSelectItem;
        if (!ShowSelectFilter(f, "Merge Data Attributes",
                              kSelectItem | kSelectWindowXing | kSelectWindow | kSelectGroup | kSelectLayer, MergeKinds(),
                              kMergeDataLayerMask, IsRecordingOnly(), false))
            return;
        // When only recording, the mode and filter are settled but no step is run.
        if (IsRecordingOnly())
            return;
    }
    MergeDataRestart(0);
}

void RegisterMergeDataCommand()
{
    RegisterCommandOperation(kCmdToolsPanelizeMergeData, [](int) { StartPanelizeMergeData(); });
}
