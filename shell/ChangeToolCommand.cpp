/*
 * Gives NC items the tool held in ChangeNCToolSettings, with the items coming from a pick, a
 * window, the select group or the filter's layers. BeginChangeNCTool works off a layer or group
 * mode at once, then installs the window or pick handler, which keeps taking input until the
 * command ends. The dialog's answer says only OK or Cancel, so the code reads the tool from the
 * shared settings afterwards. A macro run skips the questions, and its handlers finish the step
 * after one pick or window.
 */
#include "shell/ChangeToolCommand.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/add/AddShapes.h"
#include "commands/add/ChangeNCTool.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/SelectFilter.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/SelectFilterBar.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowPick.h"
#include "shell/WindowDialogs.h"
#include "view/Highlights.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr int kKeyChangeTools = 0xB045;
constexpr unsigned kToolLayerMask = 0x2FFFFC8;

// Session state, because the view calls the input handler anew for each event and a window needs
// two points.
struct tagTOOLCMD {
    tagWINDOWPICK pick;
    // Plain pointers that are not owned here, so the list is emptied after each window and at the
    // end.
    std::vector<CDbItem*> items;
};

tagTOOLCMD& ToolState()
{
    static CSessionValue<tagTOOLCMD> state(SessionTier::Shell, "shell.changeToolCommand");
    return *state;
}

bool ToolMacro() { return GetDesignEnv().MacroRunning != 0; }

const std::vector<int>& ToolKinds()
{
    static const std::vector<int> kinds = CSelectFilter::MakeKindArray(
        {ITEM_DRILL, ITEM_SLOT, ITEM_DRILLED_CIRCLE, ITEM_DRILLED_TEXT, ITEM_MILL_PATH, ITEM_MILL_CIRCLE});
    return kinds;
}

void ToolHighlight(std::vector<CDbItem*>& items, bool on)
{
    for (CDbItem* item : items)
        HighlightItem(item, on ? QueryHighlightColor() : kHighlightItemColours, 1, kHighlightCopyRop);
}

// The dialog over the table; 1 OK, 2 Cancel (also without a window).
int ToolDialog(CNCToolTable* table, int kind, bool drill)
{
    // No tool table leaves nothing to choose from, so the answer is the same as Cancel.
    if (!table)
        return 2;
    CChangeDrillToolsDialog dlg(table, kind, drill);
    dlg.Open();
    IWindowDialogs* w = WindowDialogs();
    return w && w->ShowChangeNCTool(dlg) ? 1 : 2;
}

// Null for an item that is not NC or has no layer; ToolDialog turns that into 2.
CNCToolTable* ItemToolTable(const CDbItem& item)
{
    CLayer* layer = item.GetLayer();
    return item.IsNC() && layer ? layer->GetNCToolTable() : nullptr;
}

int AskItemTool(const CDbItem& item)
{
    // The kind is 1 for a drill item and 2 for other items; AskNewTool, which has no item, passes
    // 0.
    const bool drill = item.IsDrill();
    return ToolDialog(ItemToolTable(item), drill ? 1 : 2, drill);
}

bool DontPrompt() { return ChangeNCToolSettings().dontPrompt; }

// The number of points tells the inputs apart: a window records two, a single item one, and the
// group and layer runs none, which leaves the bare command.
void ToolRecord(const std::vector<TPt<int>>& points)
{
    for (const TPt<int>& p : points)
        RecordMacroPoint(kKeyChangeTools, false, p.x, p.y, -1);
    if (points.empty())
        RecordMacroCommand(kKeyChangeTools);
    EndMacroRecordCommand();
}

// The listed items after their question: true when they were changed.
bool ChangeListAfterAsking(std::vector<CDbItem*>& items, const char* caption)
{
    // The list must not be empty: the dialog opens on the tool table of its first item, and the
    // tool chosen there goes to the whole list.
    ShowSelectedCount(static_cast<int>(items.size()));
    bool go = DontPrompt() || ToolMacro();
    if (!go) {
        ToolHighlight(items, true);
        go = AskItemTool(*items.front()) == 1;
    }
    if (go) {
        EraseCrossHair();
        ChangeToolsOfList(items, ChangeNCToolSettings().tool, caption);
    }
    // Also runs after Cancel, so that no item stays marked.
    ToolHighlight(items, false);
    ShowSelectedCount(0);
    AutoRedraw();
    return go;
}

// Group and layer runs are done in one pass, so their bit gives way to window mode. If it stayed
// set, a restart through BeginChangeNCTool would run the same items again.
void ToolLeaveForWindow(std::uint32_t bits)
{
    CSelectFilter& f = CurrentSelectFilter();
    f.mode = (f.mode & ~bits) | kSelectWindow;
    UpdateSelectFilterBar();
}

// ---- inputs -------------------------------------------------------------------------------------

void EndToolCommand(std::intptr_t argument)
{
    tagTOOLCMD& s = ToolState();
    EraseCrossHair();
    DropWindowPick(s.pick);
    s.items.clear();
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    // A finished step keeps the button, prompt and command number; a restart with a non-zero
    // argument does not put the button back.
    if (argument != kEndStepFinished) {
        ShowStatusButton(nullptr, nullptr);
        SetPrompt(nullptr, nullptr);
        SetCurrentCommand(-1);
    }
}

int ToolPickInput(const tagVIEWEVENT& e)
{
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    // Moves, keys and other events that are no press keep their usual effect in the view.
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    CLayerTable* design = GetLayerTable();
    CDbItem* hit = design ? PickFilteredItem(*design, AddEventPoint(e)) : nullptr;
    if (hit) {
        ShowSelectedCount(1);
        EraseCrossHair();
        ChangeItemTool(*hit);
        ShowSelectedCount(0);
        SetPromptText("select item...");
    }
    // Ends the macro's step on a miss too, not only after a hit.
    if (ToolMacro())
        FinishCommandStep();
    return 0;
}

int ToolWindowInput(const tagVIEWEVENT& e)
{
    tagTOOLCMD& s = ToolState();
    const tagWINDOWPICKED w = TakeWindowPick(s.pick, e, ToolMacro(), true);
    // Until the window is complete, the pick's own result goes back to the view and nothing is
    // searched.
    if (w.step != WindowPickStep::Complete)
        return w.result;
    SetPromptText("confirm...");
    CLayerTable* design = GetLayerTable();
    s.items = design ? FilteredItemsIn(*design, w.window) : std::vector<CDbItem*>();
    // A cancelled question records nothing, so the macro holds just the windows that were carried
    // out.
    if (!s.items.empty() && ChangeListAfterAsking(s.items, "Change NC Tools Window"))
        ToolRecord({w.first, w.second});
    s.items.clear();
    SetPromptText("enter first point...");
    if (ToolMacro())
        FinishCommandStep();
    return 0;
}

void ToolsOfGroup()
{
    SetCurrentCommand(kCmdChangeNCTool);
    CLayerTable* design = GetLayerTable();
    const int count = static_cast<int>(GetEnvironment().SelectGroupCount);
    char text[64];
    std::snprintf(text, sizeof text, "%d items in select group", count);
    SetPromptText(text);
    ShowSelectedCount(count);
    // The tests run from left to right, so the dialog opens only when prompting is on and no macro
    // runs.
    if (design && (DontPrompt() || ToolMacro() || AskNewTool() == 1)) {
        // The group may hold other items: those not NC, or not on a layer of type LT_NC, are
        // passed over, although the count shown is that of the whole group.
        std::vector<CDbItem*> items;
        for (CDbItem* item : SelectGroupItemsOf(*design))
            if (item->IsNC())
                if (CLayer* layer = item->GetLayer(); layer && layer->Type == LT_NC)
                    items.push_back(item);
        EraseCrossHair();
        ChangeToolsOfList(items, ChangeNCToolSettings().tool, "Change NC Tools Group");
        ToolRecord({});
        AutoRedraw();
    }
    ShowSelectedCount(0);
    ToolLeaveForWindow(kSelectGroup);
}

void ToolsOfLayers()
{
    SetCurrentCommand(kCmdChangeNCTool);
    CLayerTable* design = GetLayerTable();
    // The window spans nearly the whole int range, so in effect the filter alone decides which
    // items are taken.
    std::vector<CDbItem*> items =
        design ? FilteredItemsIn(*design, TRct<int>(-INT_MAX, -INT_MAX, INT_MAX, INT_MAX)) : std::vector<CDbItem*>();
    if (items.empty()) {
        if (!ToolMacro())
            ShowMessage(MsgOk | MsgIconInformation, "Note", "No matching items found.");
    } else if (ChangeListAfterAsking(items, "Change NC Tools Window")) {
        ToolRecord({});
    }
    ToolLeaveForWindow(kSelectLayer);
}

}  // namespace

int AskNewTool()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return 2;
    CNCToolTable* table = nullptr;
    if (CLayer* active = design->GetLayer(GetDesignEnv().ActiveLayer))
        table = active->GetNCToolTable();
    // The active layer's table comes first, then that of the first visible NC layer, then of a
    // hidden one. With NC layers 3 (hidden) and 5 (visible) and no table on the active layer, pass
    // 0 finds 5 and pass 1 is not needed.
    for (int pass = 0; !table && pass < 2; ++pass)
        for (int i = 0; !table && i < design->GetCount(); ++i)
            if (CLayer* layer = design->GetLayer(i); layer && (pass == 1 || layer->Visibility))
                if (layer->Type == LT_NC)
                    table = layer->GetNCToolTable();
    return ToolDialog(table, 0, true);
}

void ChangeItemTool(CDbItem& item)
{
    std::vector<CDbItem*> one{&item};
    ToolHighlight(one, true);
    if (DontPrompt() || ToolMacro() || AskItemTool(item) == 1) {
        // Read after the dialog, which may have changed it.
        const int tool = ChangeNCToolSettings().tool;
        // An item that already has the tool is neither changed nor recorded.
        if (item.GetTool() != tool) {
            // The macro gets the item's own location instead of the click, taken before the
            // change.
            const TPt<int> at = item.GetLocation();
            ToolRecord({at});
            if (!ChangeItemNCTool(&item, tool, false, nullptr) && !ToolMacro())
                ShowMessage(MsgOk | MsgIconWarning, "Warning",
                            "The new tool type is incompatible with this item. Tool NOT changed.");
            AutoRedraw();
        }
    }
    ToolHighlight(one, false);
}

int BeginChangeNCTool(std::intptr_t restart)
{
    SetCurrentCommand(kCmdChangeNCTool);
    SetPrompt("Change NC Tool", " ");
    if (ToolMacro())
        ChangeNCToolSettings().dontPrompt = true;
    std::uint32_t mode = CurrentSelectFilter().mode;
    if (mode & kSelectLayer) {
        ToolsOfLayers();
        // Read again, because the run above has replaced its own bit with window mode; the old
        // value would install the pick handler.
        mode = CurrentSelectFilter().mode;
    } else if (mode & kSelectGroup) {
        ToolsOfGroup();
        mode = CurrentSelectFilter().mode;
    }
    tagTOOLCMD& s = ToolState();
    // Forgets a first corner left from an earlier window.
    s.pick.points = 0;
    const bool window = (mode & (kSelectWindowXing | kSelectWindow)) != 0;
    SetActiveCommand(EndToolCommand, 0, BeginChangeNCTool, 1);
    SetDrawingWndProc(window ? ToolWindowInput : ToolPickInput);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(!window);
    SetPromptText(window ? "enter first point..." : "select item...");
    if (!restart)
        ShowStatusButton("New Drill Tool...", [] { AskNewTool(); });
    return 1;
}

void StartChangeNCTool()
{
    if (!GetLayerTable() || !IsDesignOpen())
        return;
    CSelectFilter& f = CurrentSelectFilter();
    f.TakeLayerWhenNone(GetDesignEnv().ActiveLayer);
    // A group mode left from an earlier command becomes a window before the filter is shown, so
    // the group is used only when chosen again.
    if (f.mode & kSelectGroup)
        f.mode = (f.mode & ~static_cast<std::uint32_t>(kSelectGroup)) | kSelectWindow;
    if (!ShowSelectFilter(f, "Change NC Tool", kSelectItem | kSelectWindowXing | kSelectWindow | kSelectGroup | kSelectLayer,
                          ToolKinds(), kToolLayerMask, IsRecordingOnly(), false))
        return;
    BeginChangeNCTool(0);
}

void RegisterChangeToolCommand()
{
    RegisterCommandOperation(kCmdChangeNCTool, [](int) { StartChangeNCTool(); });
}
