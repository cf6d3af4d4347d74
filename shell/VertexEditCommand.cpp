/*
 * Runs the polyline vertex editor as a view input handler with two phases, choosing items and then
 * editing their vertices. StartVertexEdit() installs VertexEditViewInput(), which tells the phase
 * at each message by whether VertexEditor().items is empty: ItemChoiceInput() fills it,
 * VertexPhaseInput() selects vertices and runs keys, and PendingInput() takes over while a copy or
 * move waits for points. Cmd() holds what must last between messages, including the undo counts
 * that reveal an undo or redo run from elsewhere. EndVertexEdit() takes down the markers, box and
 * preview.
 */
#include "shell/VertexEditCommand.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "appsvc/ViewCoords.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "commands/edit/VertexCopyMove.h"
#include "commands/edit/VertexEdit.h"
#include "commands/edit/VertexMarkers.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "nc/millpath/MillPath.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/SelectFilterBar.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "model/Highlights.h"
#include "appsvc/ServicePorts.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr const char* kTitle = "Edit Polyline";
constexpr unsigned kVertexLayerMask = 24;

// What one run remembers between messages. StartVertexEdit() resets it as a whole, so the rubber
// box and the preview band must be down before that, or their flags would no longer match the
// screen.
struct tagVERTEXCMD {
    bool window = false;  // items by a window, else by a pick (or the select group)
    bool group = false;
    bool buttonOffered = false;
    // 0 while the window's first corner is awaited, 1 once `first` holds it.
    int clicks = 0;
    TPt<int> first;
    uint64_t firstMs = 0;
    bool pressed = false;
    TPt<int> press;
    bool boxShown = false;
    // The undo stack as the editor last left it: any other state means an undo or redo ran.
    int undoCount = 0, redoCount = 0;
    // The copy or move preview on the rubber-band stack.
    bool bandPushed = false;
    // The rubber-band stack is given this member's address, so it must stay in place until the
    // band is popped.
    tagRUBBERBAND band;
    CDbSelectedList ghost;
};

tagVERTEXCMD& Cmd()
{
    static CSessionValue<tagVERTEXCMD> state(SessionTier::Shell, "shell.vertexEdit");
    return *state;
}

bool Macro() { return GetDesignEnv().MacroRunning != 0; }

void ShowBox(bool on, const TPt<int>& from)
{
    // boxShown pairs each BeginRubberBox() with one EndRubberBox(), so callers may ask for the
    // same state twice.
    tagVERTEXCMD& c = Cmd();
    if (on && !c.boxShown)
        ViewCommandHost().BeginRubberBox(from);
    else if (!on && c.boxShown)
        ViewCommandHost().EndRubberBox();
    c.boxShown = on;
}

void NoteUndoState()
{
    // Must be called after each step of the editor that may add to the undo stack; otherwise
    // VertexEditViewInput() takes the editor's own change for a foreign undo and drops the items.
    Cmd().undoCount = GetUndoCount();
    Cmd().redoCount = GetRedoCount();
}

void ShowSelection()
{
    char text[64];
    std::snprintf(text, sizeof text, "%s (%d)", kTitle, static_cast<int>(VertexEditor().selection.size()));
    SetPrompt(text, kVertexPrompt);
}

void ChooseItemsPrompt()
{
    SetPrompt(kTitle, Cmd().window ? "enter first point..." : "select item...");
    GetEnvironment().ShowPickBox(!Cmd().window);
}

// The items found, per layer, into the edit set; a picked item that is refused says why.
int TakeItems(const std::vector<CDbItem*>& found, bool picked = false)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return 0;
    // A refused pick returns here, before the general warning below, so the user does not get two
    // messages for one click.
    if (picked && found.size() == 1 && !IsVertexEditable(*found[0], true))
        return 0;
    // TakeVertexItems() works on one layer at a time, so the items are sorted by layer number
    // first; those whose layer does not exist are passed over.
    std::map<int, std::vector<CDbItem*>> byLayer;
    for (CDbItem* item : found)
        byLayer[item->GetLayerNumber()].push_back(item);
    int n = 0;
    for (auto& [number, items] : byLayer)
        if (CLayer* layer = design->GetLayer(number))
            n = TakeVertexItems(*layer, items, false);
    // An empty window gives no warning: the message is for items that were found but could not be
    // taken.
    if (!found.empty() && n == 0 && !VertexEditor().promptsDisabled && !Macro())
        ShowMessage(MsgOk | MsgIconWarning, "Warning", kNoValidVertexItems);
    return n;
}

std::vector<CDbItem*> ItemsIn(const TRct<int>& rect)
{
    CLayerTable* design = GetLayerTable();
    return design ? FilteredItemsIn(*design, rect) : std::vector<CDbItem*>();
}

void EnterVertexPhase()
{
    EnableSelectFilterBar(false);
    ShowAllVertexMarkers();
    ShowSelectedCount(static_cast<int>(VertexEditor().items.size()));
    SetPrompt(kTitle, kVertexPrompt);
    // Sets the baseline for the undo check; after BackToItems() it is taken afresh here when new
    // items are chosen.
    NoteUndoState();
}

// The preview's items as a ghost list.
void GhostOf(CLayer* layer, CDbSelectedList& list)
{
    // The list points at the layer's own slots, so it must be refilled or cleared before that
    // layer goes away.
    list.clear();
    for (int i = 0; layer && layer->HasStorage() && i < layer->GetSlotCount(); ++i)
        if (CItemSlot* slot = layer->GetSlot(i); slot && slot->HasLiveItem())
            list.push_back(CDbSelectedItem{0, slot});
}

// Copy: the runs follow the cursor from the from point. Move: the moved copies are made for the
// cursor and drawn where they are.
void VertexPreviewDrawer(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    const tagVIEWCOORDS view = CurrentViewCoords();
    const bool move = VertexPreview().moved != nullptr;
    if (!move) {
        // The anchor is converted again at each call, so the ghost keeps its offset from the from
        // point when the view has changed in between.
        int ax = 0, ay = 0;
        DbToScreen(view, VertexPreview().anchor.x, VertexPreview().anchor.y, ax, ay, true, GetEnvironment().BacksideView);
        b.third = TPt<int>(ax, ay);
        GhostOf(VertexPreview().runs.get(), Cmd().ghost);
        b.shape = &Cmd().ghost;
        DrawRubberListGhost(port, x, y, mode, data);
        return;
    }
    IHighlights& table = Highlights();
    // Drawing the same ghost again with the count the last draw returned takes it off the screen.
    // That needs the old list, so it has to happen before GhostOf() refills it.
    if ((mode & kRubberErase) && b.drawn) {
        if (port)
            table.DrawListGhost(Cmd().ghost, 0, 0, 0, 0, b.drawn);
        b.drawn = 0;
    }
    // A cursor that has not moved leaves the ghost alone, which saves making the moved copies
    // again.
    if (!(mode & kRubberFollow) || !port || (b.drawn && x == b.last.x && y == b.last.y))
        return;
    if (b.drawn)
        table.DrawListGhost(Cmd().ghost, 0, 0, 0, 0, b.drawn);
    int dx = 0, dy = 0;
    // The moved copies are built at the cursor's design position, which is why they are then drawn
    // with no offset.
    ScreenToDb(view, x, y, dx, dy, false, GetEnvironment().BacksideView);
    GhostOf(VertexPreviewLayer(TPt<int>(dx, dy)), Cmd().ghost);
    // The modifier bit 2 lifts the limit on how much of the ghost is drawn.
    const int limit = (UserInput().ModifierKeys() & 2) ? -1 : kGhostLimit;
    b.drawn = table.DrawListGhost(Cmd().ghost, 0, 0, 0, 0, limit);
    b.last = CPoint(x, y);
}

void DropPreviewBand()
{
    tagVERTEXCMD& c = Cmd();
    if (!c.bandPushed)
        return;
    // The erase goes through VertexPreviewDrawer() and needs the ghost list and the band on the
    // stack, so the pop and the clearing follow it.
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    PopRubberBand();
    c.bandPushed = false;
    c.ghost.clear();
}

// The band follows the preview: pushed while one is shown.
void SyncPreviewBand()
{
    tagVERTEXCMD& c = Cmd();
    // Does nothing when the band already matches the preview, so it can be called after any step
    // that may have started or ended one.
    if (VertexPreview().shown && !c.bandPushed) {
        c.band = tagRUBBERBAND();
        c.bandPushed = PushRubberBand(VertexPreviewDrawer, &c.band);
    } else if (!VertexPreview().shown) {
        DropPreviewBand();
    }
}

bool AskCorner(CEditPolyLineCornerDlg& dlg)
{
    IWindowDialogs* w = WindowDialogs();
    return w && w->ShowEditPolylineCorner(dlg);
}

// Back to choosing items (Esc with nothing selected, or after an undo).
void BackToItems()
{
    VertexEditor().DropAllLists();
    ShowSelectedCount(0);
    EnableSelectFilterBar(true);
    Cmd().clicks = 0;
    Cmd().pressed = false;
    // A run on the select group has no picking prompt; its callers decide how it goes on.
    if (!Cmd().group)
        ChooseItemsPrompt();
}

// A point or Esc while copy or move waits for points.
int PendingInput(const tagVIEWEVENT& e)
{
    const bool shift = (e.modifiers & kModShift) != 0;
    if (e.message == kMsgLButtonDown || e.message == kMsgTypedPoint) {
        const TPt<int> p = AddEventPoint(e);
        SetLastEnteredPoint(p.x, p.y);
        EraseCrossHair();
        // The ghost points into the preview's layers, which the point entry may replace, so the
        // band comes down first and SyncPreviewBand() puts it back if a preview is still shown.
        DropPreviewBand();
        if (VertexPointEntry(p, shift) == 2)
            RunViewOperation(ViewOp::Redraw);
        SyncPreviewBand();
        NoteUndoState();
        return 0;
    }
    if (IsCancelMessage(e.message, static_cast<unsigned long long>(e.key), 0)) {
        DropPreviewBand();
        CancelVertexPending();
        SyncPreviewBand();
        // The selection prompt returns only when no copy or move is waiting any more.
        if (VertexEditor().pending == VP_NONE)
            ShowSelection();
        RunViewOperation(ViewOp::Redraw);
        return 0;
    }
    return ProgramDrawingInput(e);
}

int VertexPhaseInput(const tagVIEWEVENT& e)
{
    tagVERTEXCMD& c = Cmd();
    CVertexEditor& ed = VertexEditor();
    // Must come first: while points are awaited, a click is a from or to point and must not start
    // a selection box.
    if (ed.pending == VP_COPY || ed.pending == VP_MOVE)
        return PendingInput(e);
    // The letter acts once, on its character message; the key-down and key-up of the same key are
    // swallowed so that they reach no other handler.
    if ((e.message == kMsgKeyDown || e.message == kMsgKeyUp) && VertexPhaseKey(e.key))
        return 0;
    if (e.message == kMsgChar && (VertexPhaseKey(e.key) == 'C' || VertexPhaseKey(e.key) == 'M')) {
        // When the start is refused, the pick box and the preview are left alone and the key still
        // counts as used.
        const bool started = VertexPhaseKey(e.key) == 'C' ? StartVertexCopy() : StartVertexMove();
        if (started) {
            GetEnvironment().ShowPickBox(true);
            SyncPreviewBand();
        }
        return 0;
    }
    if (e.message == kMsgChar && VertexPhaseKey(e.key)) {
        // Copy and move wait for points; only the changes that run at once are taken here.
        if (RunVertexKey(e.key, WindowDialogs() ? CornerAsk(AskCorner) : CornerAsk(), (e.modifiers & kModShift) != 0))
            RunViewOperation(ViewOp::Redraw);
        // The key may have added an undo step of the editor's own.
        NoteUndoState();
        ShowSelection();
        return 0;
    }
    if (e.message == kMsgLButtonDown) {
        c.pressed = true;
        c.press = AddEventPoint(e);
        SetLastEnteredPoint(c.press.x, c.press.y);
        ShowBox(true, c.press);
        return 0;
    }
    if (e.message == kMsgLButtonUp) {
        const TPt<int> p = AddEventPoint(e);
        SetLastEnteredPoint(p.x, p.y);
        EraseCrossHair();
        ShowBox(false, p);
        const bool shift = (e.modifiers & kModShift) != 0, ctrl = (e.modifiers & kModCtrl) != 0;
        ClearSelectedVertexMarkers();
        // A plain click or window replaces the selection. With Shift or Ctrl the old one is kept
        // and SelectVerticesInRect() combines the two.
        if (!shift && !ctrl)
            ed.selection.clear();
        // At least 1, because with 0 the distance test below would hold even for a release on the
        // press point.
        const int g = std::max(1, PixelsToDb(CurrentViewCoords(), GetEnvironment().PickBoxSize));
        // A drag counts as a window from twice the pick box size on either axis. With g = 10 and a
        // press at (100, 100), a release at (119, 100) picks within (109, 90) to (129, 110), while
        // one at (120, 100) selects in the rectangle between the two points. The 64-bit difference
        // cannot overflow for far-apart coordinates.
        const bool far = c.pressed && (std::abs(static_cast<long long>(p.x) - c.press.x) >= 2LL * g ||
                                       std::abs(static_cast<long long>(p.y) - c.press.y) >= 2LL * g);
        const TRct<int> rect = far ? NormalizedRectangle(c.press, p) : TRct<int>(p.x - g, p.y - g, p.x + g, p.y + g);
        c.pressed = false;
        SelectVerticesInRect(rect, ctrl, shift);
        ShowSelectedVertexMarkers();
        // The markers of the old selection go from the screen.
        RunViewOperation(ViewOp::Redraw);
        ShowSelection();
        return 0;
    }
    if (IsCancelMessage(e.message, static_cast<unsigned long long>(e.key), 0)) {
        // Esc goes back one stage at a time. With vertices of a picked polyline selected, the
        // first clears the selection, the second drops the items and the third, now in
        // ItemChoiceInput(), ends the command.
        if (ed.selection.empty() && c.group) {
            // The group was taken whole: Esc goes on with picking items.
            BackToItems();
            CSelectFilter& f = CurrentSelectFilter();
            // The filter has to change before the step is finished, since StartVertexEdit() reads
            // its mode to choose between group, window and pick.
            f.mode = (f.mode & ~static_cast<std::uint32_t>(kSelectGroup)) | kSelectItem;
            UpdateSelectFilterBar();
            FinishCommandStep();
        } else if (ed.selection.empty()) {
            BackToItems();
        } else {
            ClearSelectedVertexMarkers();
            ed.selection.clear();
            ShowSelection();
        }
        return 0;
    }
    return ProgramDrawingInput(e);
}

int ItemChoiceInput(const tagVIEWEVENT& e)
{
    tagVERTEXCMD& c = Cmd();
    const bool press = e.message == kMsgTypedPoint || e.message == kMsgLButtonDown;
    if (IsCancelMessage(e.message, static_cast<unsigned long long>(e.key), 0)) {
        // With a first corner set, Esc gives up just that corner; the next Esc ends the command.
        if (c.clicks > 0) {
            ShowBox(false, c.first);
            c.clicks = 0;
            ChooseItemsPrompt();
        } else {
            EndActiveCommand();
        }
        return 0;
    }
    if (!c.window) {
        if (!press)
            return ProgramDrawingInput(e);
        CLayerTable* design = GetLayerTable();
        CDbItem* item = design ? PickFilteredItem(*design, AddEventPoint(e)) : nullptr;
        // A pick that takes nothing leaves the prompt as it is, ready for another click.
        if (item && TakeItems({item}, true) > 0)
            EnterVertexPhase();
        return 0;
    }
    if (c.clicks == 0 && press) {
        c.first = AddEventPoint(e);
        c.firstMs = TickCount();
        c.clicks = 1;
        SetLastEnteredPoint(c.first.x, c.first.y);
        ShowBox(true, c.first);
        SetPrompt(kTitle, "enter second point...");
        return 0;
    }
    // The second corner comes from a second click or from the release of a drag.
    if (c.clicks == 1 && (press || e.message == kMsgLButtonUp)) {
        const TPt<int> p = AddEventPoint(e);
        // The release of the first click also arrives here. It is ignored when it comes too soon
        // or at the first corner itself, so a plain click leaves the window open. Under a macro
        // the wait is 0 and only the same-point test applies.
        if (TickCount() - c.firstMs < (Macro() ? 0 : MinPointInterval()) || p == c.first)
            return 0;
        EraseCrossHair();
        ShowBox(false, p);
        // With none taken the first corner stays for another second corner.
        if (TakeItems(ItemsIn(NormalizedRectangle(c.first, p))) > 0) {
            c.clicks = 0;
            EnterVertexPhase();
        } else {
            ShowBox(true, c.first);
        }
        return 0;
    }
    return ProgramDrawingInput(e);
}

}  // namespace

int VertexEditViewInput(const tagVIEWEVENT& e)
{
    if (VertexEditor().items.empty() && Cmd().group) {
        // An undo dropped the group's items: the command ends at the next message.
        EndActiveCommand();
        return 0;
    }
    if (VertexEditor().items.empty())
        return ItemChoiceInput(e);
    // An undo or redo by hot key may have freed any item the lists name.
    if (GetUndoCount() != Cmd().undoCount || GetRedoCount() != Cmd().redoCount) {
        // The band is erased before the preview is ended because its ghost points at the preview's
        // items. The message that revealed the change is then handled as item choice.
        DropPreviewBand();
        EndVertexPreview();
        BackToItems();
        return ItemChoiceInput(e);
    }
    return VertexPhaseInput(e);
}

namespace {

const char* PromptToggleText() { return VertexEditor().promptsDisabled ? "Enable Prompts" : "Disable Prompts"; }

void ToggleVertexPrompts()
{
    VertexEditor().promptsDisabled = !VertexEditor().promptsDisabled;
    // The button names what the next click will do, so its text changes with the flag.
    SetStatusButtonText(PromptToggleText());
}

// Every item of the select group the editor takes; false (and back to a window) when none.
bool TakeGroupItems()
{
    CLayerTable* design = GetLayerTable();
    std::vector<CDbItem*> items = design ? SelectGroupItemsOf(*design) : std::vector<CDbItem*>();
    std::map<int, std::vector<CDbItem*>> byLayer;
    for (CDbItem* item : items)
        byLayer[item->GetLayerNumber()].push_back(item);
    int n = 0;
    for (auto& [number, list] : byLayer)
        if (CLayer* layer = design->GetLayer(number))
            n = TakeVertexItems(*layer, list, false);
    if (n > 0)
        return true;
    if (!Macro())
        ShowMessage(MsgOk | MsgIconWarning, "Warning", kNoGroupVertexItems);
    CSelectFilter& f = CurrentSelectFilter();
    // With the group bit gone, the second StartVertexEdit() call made by the caller cannot come
    // back here.
    f.mode = (f.mode & ~static_cast<std::uint32_t>(kSelectGroup)) | kSelectWindow;
    UpdateSelectFilterBar();
    return false;
}

}  // namespace

int StartVertexEdit(std::intptr_t restarted)
{
    CVertexEditor& ed = VertexEditor();
    ed.DropAllLists();
    ShowSelectedCount(0);
    tagVERTEXCMD& c = Cmd();
    c = tagVERTEXCMD();
    c.buttonOffered = GetDesignEnv().Undo && !Macro();
    // A macro turns the prompts off and a design without undo turns them on; otherwise the user's
    // last choice stands.
    if (Macro())
        ed.promptsDisabled = true;
    else if (!GetDesignEnv().Undo)
        ed.promptsDisabled = false;
    // A button still showing from an earlier step is brought up to date or taken away here; the
    // calls further down that put one up run only on a first start.
    if (!StatusButtonText().empty()) {
        if (c.buttonOffered)
            SetStatusButtonText(PromptToggleText());
        else
            ShowStatusButton(nullptr, nullptr);
    }
    SetPrompt(kTitle, nullptr);
    // The base path is what the editor changes.
    BeginMillEdit(kTitle, false, false, false, [] { RunViewOperation(ViewOp::Redraw); });
    // Group goes before window: with both bits set, the select group is taken.
    const uint32_t mode = CurrentSelectFilter().mode;
    c.group = (mode & kSelectGroup) != 0;
    c.window = !c.group && (mode & (kSelectWindow | kSelectWindowXing)) != 0;
    // Passes the end and start routines together, with 1 as the start argument, so a start made
    // that way counts as a restart and offers no new button.
    SetActiveCommand(EndVertexEdit, 0, StartVertexEdit, 1);
    SetDrawingWndProc(VertexEditViewInput);
    EnablePointEntry();
    SetCurrentCommand(kCmdEditVertices);
    if (c.group) {
        if (!TakeGroupItems())
            return StartVertexEdit(1);
        if (!restarted && !Macro())
            ShowStatusButton(PromptToggleText(), ToggleVertexPrompts);
        EnterVertexPhase();
        return 1;
    }
    if (!restarted && c.buttonOffered)
        ShowStatusButton(PromptToggleText(), ToggleVertexPrompts);
    ChooseItemsPrompt();
    return 1;
}

void EndVertexEdit(std::intptr_t argument)
{
    ShowBox(false, Cmd().first);
    // Must precede EndVertexPreview(), as erasing the band still reads the preview's items.
    DropPreviewBand();
    EndVertexPreview();
    ShowSelectedCount(0);
    ClearVertexMarkers();
    CVertexEditor& ed = VertexEditor();
    ed.selection.clear();
    ed.items.clear();
    ed.pending = VP_NONE;
    EndMillEdit([] { RunViewOperation(ViewOp::Redraw); });
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    EnableSelectFilterBar(true);
    // After a finished step the prompt, the status button and the current command are kept for the
    // start that follows; the rest of the cleanup is for a real end.
    if (argument == kEndStepFinished)
        return;
    RemoveSubPolys();
    ShowStatusButton(nullptr, nullptr);
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
    RunViewOperation(ViewOp::Redraw);
}

void VertexEditCommand()
{
    if (!GetLayerTable() || !IsDesignOpen())
        return;
    // The running command is ended before the filter is shown, so cancelling the filter leaves no
    // command active.
    if (IsCommandActive())
        EndActiveCommand();
    // The select group is offered only while it holds something.
    const uint32_t modes = kSelectItem | kSelectWindow | (GetEnvironment().SelectGroupCount ? kSelectGroup : 0u);
    if (!ShowSelectFilter(CurrentSelectFilter(), kTitle, modes,
                          CSelectFilter::MakeKindArray({ITEM_POLY, ITEM_MILL_PATH}), kVertexLayerMask,
                          IsRecordingOnly(), false))
        return;
    StartVertexEdit(0);
}

void RegisterVertexEditCommand()
{
    // The markers get the function itself, not a copy of its result, so they can ask for the
    // coordinates of the view as it is when they draw.
    SetVertexMarkerView(CurrentViewCoords);
    RegisterCommandOperation(kCmdEditVertices, [](int) { VertexEditCommand(); });
}
