/*
 * Deletes items by single pick, by window or as the whole select group, as the select filter's
 * mode says. StartDelete reads the mode and either deletes the group at once or installs one of
 * the two view input handlers. These turn events into points, record them for the macro, gather
 * the items and ask before deleting. The window's first corner and the state of its rubber box are
 * kept between events in EraseWindow(), and EndDelete clears them. DeletePickedItem stands apart:
 * it deletes one item named by layer and slot without starting the mode.
 */
#include "shell/EraseCommands.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/Erase.h"
#include "commands/edit/SelectFilter.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/SelectFilterBar.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

// The cancel test of interactive input (appsvc/AbortCheck.h, whose message names clash with the
// shell's own).
bool IsCancelMessage(int message, unsigned long long wParam, long long lParam);

namespace {

constexpr int kMacroKeywordErase = 0xB063;  // ERASE
constexpr const char* kEraseFirstPoint = "enter first point...";

struct tagERASEWINDOW {
    // 0 while the first corner is awaited, 1 once it is held in first.
    int clicks = 0;
    TPt<int> first{0, 0};
    std::uint64_t firstMs = 0;
    // Whether the rubber box is on in the view; ShowEraseBox keeps it in step.
    bool boxShown = false;
};

tagERASEWINDOW& EraseWindow()
{
    static CSessionValue<tagERASEWINDOW> state(SessionTier::Shell, "shell.eraseWindow");
    return *state;
}

// With prompts switched off the answer is yes without a box. Any answer but Yes counts as a no.
bool EraseAsks(const char* question)
{
    if (!ErasePrompts().prompts)
        return true;
    return ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", question) == IdYes;
}

// A typed point carries its position in the environment's AbsCoords, not in the event, so pixel
// conversion is used only for mouse events.
TPt<int> ErasePoint(const tagVIEWEVENT& e)
{
    if (e.message == kMsgTypedPoint)
        return TPt<int>(GetDesignEnv().AbsCoords.x, GetDesignEnv().AbsCoords.y);
    return PixelToWorld(e.x, e.y, true);
}

// Calls that would not change the state do nothing, so the box is never begun or ended twice in a
// row through here. The first corner must be set before it is turned on, because the box starts
// from it.
void ShowEraseBox(bool on)
{
    tagERASEWINDOW& w = EraseWindow();
    if (on && !w.boxShown)
        ViewCommandHost().BeginRubberBox(w.first);
    else if (!on && w.boxShown)
        ViewCommandHost().EndRubberBox();
    w.boxShown = on;
}

void ShowPromptButton()
{
    if (ErasePrompts().buttonMode)
        ShowStatusButton(GetPromptToggleText(), [] { TogglePrompts(); });
}

// Common start of the item and window modes. On a restart the prompt button is left alone, since
// EndDelete does not remove it when the command is only interrupted.
void BeginInteractive(ViewInputHandler handler, const char* title, const char* prompt, bool restart)
{
    SetActiveCommand(EndDelete, 0, StartDelete, 1);
    SetDrawingWndProc(handler);
    EnablePointEntry();
    SetPrompt(title, prompt);
    if (!restart)
        ShowPromptButton();
}

// Every item that carries the select-group flag, on every layer.
std::vector<CDbItem*> SelectGroupItems(CLayerTable& design)
{
    std::vector<CDbItem*> out;
    for (int i = 0; i < design.GetCount(); ++i) {
        CLayer* layer = design.GetLayer(i);
        if (!layer)
            continue;
        // The browser is rewound first so that the loop sees the layer from its start. The list is
        // complete before the caller deletes anything, so no browse is under way while items go.
        layer->ResetBrowser(false);
        CDbItem* item = nullptr;
        while (layer->BrowseNextWithFlags(item, SLOT_SELECTED) && item)
            out.push_back(item);
    }
    return out;
}

void DeleteGroup()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    // The command is recorded before the question, so the macro holds it whatever the user
    // answers.
    RecordMacroCommand(kMacroKeywordErase);
    EndMacroRecordCommand();
    std::vector<CDbItem*> items = SelectGroupItems(*design);
    ShowSelectedCount(static_cast<int>(items.size()));
    DeletedItemCount() = 0;
    SetMacroStatus(0);
    SetPrompt("Delete Group", "");
    const tagDESIGNENV& env = GetDesignEnv();
    // The group can go at once, so the question is asked even with prompts off when neither
    // Selections nor MacroRunning is set. With prompts off and a macro running, nothing is asked.
    const bool ask = ErasePrompts().prompts || (!env.Selections && !env.MacroRunning);
    if (!ask || ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", "Delete select group?") == IdYes)
        if (!items.empty())
            DeleteWorkList(*design, items, true);
    SetMacroStatus(DeletedItemCount());
    AutoRedraw();
    // The group is done with: the mode goes on as "Window +Xing".
    CSelectFilter& filter = CurrentSelectFilter();
    // StartDelete reads this mode again right after the group is handled; with kSelectGroup still
    // set it would run the group a second time. The layer bit goes as well, and the filter bar is
    // updated to show the change.
    filter.mode = (filter.mode & ~static_cast<std::uint32_t>(kSelectGroup | kSelectLayer)) | kSelectWindowXing;
    UpdateSelectFilterBar();
}

// Records the point before looking for an item, so a pick that hits nothing is in the macro too.
// The item's layer number is validated before it is used to fetch the layer.
void DeleteItemAt(const TPt<int>& point)
{
    RecordMacroPoint(kMacroKeywordErase, false, point.x, point.y, -1);
    EndMacroRecordCommand();
    SetLastEnteredPoint(point.x, point.y);
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    CDbItem* item = PickFilteredItem(*design, point);
    if (!item || !design->IsValidLayer(item->GetLayerNumber(), false))
        return;
    EraseCrossHair();
    ShowSelectedCount(1);
    if (!EraseAsks("Delete selected item?"))
        return;
    DeleteOneItem(*design->GetLayer(item->GetLayerNumber()), *item);
    AutoRedraw();
}

// Both corners are recorded as separate points before the search. The view is redrawn after a No
// as well, and the prompt returns to the first corner so that another window can follow.
void DeleteWindowOf(const TRct<int>& window)
{
    RecordMacroPoint(kMacroKeywordErase, false, window.x1, window.y1, -1);
    RecordMacroPoint(kMacroKeywordErase, false, window.x2, window.y2, -1);
    EndMacroRecordCommand();
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    const std::vector<CDbItem*> items = FilteredItemsIn(*design, window);
    if (!items.empty()) {
        ShowSelectedCount(static_cast<int>(items.size()));
        if (EraseAsks("Delete selected items?"))
            DeleteWorkList(*design, items, false);
        AutoRedraw();
    }
    ShowSelectedCount(0);
    SetPrompt("Delete Window", kEraseFirstPoint);
}

}  // namespace

int StartDelete(std::intptr_t restart)
{
    SetCurrentCommand(kCmdEditDelete);
    ApplyErasePromptMode(restart != 0);
    // A resumed command keeps its count, so the macro status set at the end covers the deletions
    // before the interruption too.
    if (!restart)
        DeletedItemCount() = 0;
    const std::uint32_t mode = CurrentSelectFilter().mode;
    if (mode & kSelectGroup) {
        DeleteGroup();
        // Under a macro the group is the whole job. No end callback has been installed on this
        // path, so the prompt mode is restored here instead of in EndDelete, and 0 is returned
        // because no input mode was started.
        if (GetDesignEnv().MacroRunning) {
            RestoreErasePromptMode();
            return 0;
        }
        // Interactively the command stays alive: DeleteGroup has switched the filter to window
        // crossing, so this call starts the window mode.
        return StartDelete(1);
    }
    if (mode & (kSelectWindow | kSelectWindowXing)) {
        EraseWindow() = tagERASEWINDOW();
        BeginInteractive(DeleteWindowViewInput, "Delete Window", kEraseFirstPoint, restart != 0);
    } else {
        GetEnvironment().ShowPickBox(true);
        BeginInteractive(DeleteItemViewInput, "Delete Item", "select item...", restart != 0);
    }
    return 1;
}

int DeleteItemViewInput(const tagVIEWEVENT& event)
{
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        EndActiveCommand();
        return 0;
    }
    if (event.message == kMsgTypedPoint || event.message == kMsgLButtonDown) {
        DeleteItemAt(ErasePoint(event));
        return 0;
    }
    return ProgramDrawingInput(event);
}

int DeleteWindowViewInput(const tagVIEWEVENT& event)
{
    tagERASEWINDOW& w = EraseWindow();
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        // With a corner held, a cancel gives up just that corner and waits for a new one; a second
        // cancel then ends the command.
        if (w.clicks > 0) {
            ShowEraseBox(false);
            w.clicks = 0;
            SetPrompt("Delete Window", kEraseFirstPoint);
        } else {
            EndActiveCommand();
        }
        return 0;
    }
    const bool typed = event.message == kMsgTypedPoint;
    if (w.clicks == 0 && (typed || event.message == kMsgLButtonDown)) {
        w.first = ErasePoint(event);
        w.firstMs = TickCount();
        w.clicks = 1;
        ShowEraseBox(true);
        SetPromptText("enter second point...");
        return 0;
    }
    // A button release counts as well as a press, so the window can be dragged or given by two
    // clicks. The release of the first click also arrives here, and IsNextPointTaken decides from
    // both times and both points whether it is a second corner.
    if (w.clicks == 1 && (typed || event.message == kMsgLButtonDown || event.message == kMsgLButtonUp)) {
        const TPt<int> p = ErasePoint(event);
        if (!IsNextPointTaken(w.firstMs, TickCount(), w.first, p))
            return 0;
        EraseCrossHair();
        ShowEraseBox(false);
        // Reset before the deletion, so that the next press starts a new window.
        w.clicks = 0;
        DeleteWindowOf(NormalizedRectangle(w.first, p));
        return 0;
    }
    return ProgramDrawingInput(event);
}

void EndDelete(std::intptr_t argument)
{
    // The box is ended before the state is reset. The other way round, boxShown would already be
    // false and the box would stay in the view.
    ShowEraseBox(false);
    EraseWindow() = tagERASEWINDOW();
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    SetMacroStatus(DeletedItemCount());
    // When the command is only interrupted, the button, prompt and current command are kept for
    // the restart. A real end clears them.
    if (argument != kEndStepFinished) {
        ShowStatusButton(nullptr, nullptr);
        SetPrompt(nullptr, nullptr);
        SetCurrentCommand(-1);
        if (GetDesignEnv().MacroRunning)
            RestoreErasePromptMode();
    }
}

// Checks the layer number, then the index against 0 to GetSlotCount() - 1, then that the slot
// holds an item, since a slot can be empty. False covers a failed check, a No and a failed
// deletion alike.
bool DeletePickedItem(int layerNumber, std::int64_t index)
{
    CLayerTable* design = GetLayerTable();
    if (!design || !design->IsValidLayer(layerNumber, false))
        return false;
    CLayer* layer = design->GetLayer(layerNumber);
    if (index < 0 || index >= layer->GetSlotCount())
        return false;
    CItemSlot* slot = layer->GetSlot(index);
    CDbItem* item = slot ? slot->item : nullptr;
    if (!item)
        return false;
    EraseCrossHair();
    if (!EraseAsks("Delete selected item?"))
        return false;
    // The location is read while the item still exists; it becomes the pick point in the macro.
    // Unlike DeleteItemAt, this records only after the user has agreed.
    const TPt<int> at = item->GetLocation();
    RecordMacroPoint(kMacroKeywordErase, false, at.x, at.y, -1);
    EndMacroRecordCommand();
    const bool deleted = DeleteOneItem(*layer, *item);
    AutoRedraw();
    return deleted;
}

void RegisterEraseCommands()
{
    RegisterCommandOperation(kCmdEditDelete, [](int) {
        if (GetLayerTable() && IsDesignOpen())
            StartDelete(0);
    });
}
