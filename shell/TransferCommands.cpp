/*
 * Runs the interactive copy, move and vertex-move commands as small state machines driven by view
 * events. A menu entry shows the select filter, whose mode chooses the Item, Group or Window
 * handler; the handler gathers points step by step, with a rubber band and a highlight as
 * feedback, and hands the placement to the shared copy and move functions. Copy and Move keep one
 * common session state, so a running command has to be ended before the pop-up menu sets up
 * another. The band and the highlight are registered with pointers into that state, so they are
 * taken down before the item list is emptied. Move Vertex follows the same pattern with a state
 * and rubber lines of its own.
 */
#include "shell/TransferCommands.h"

#include <string>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/add/AddShapes.h"
#include "commands/add/Copy.h"
#include "commands/add/MoveItems.h"
#include "commands/add/MoveVertex.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/SelectFilter.h"
#include "core/Session.h"
#include "layers/ItemCopy.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/PolyItem.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/Highlights.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

constexpr int kXferCmdMove = 1540;
constexpr int kXferKeyCopy = 0xB061;
constexpr int kXferKeyMove = 0xB065;
constexpr int kXferVkEnd = 35;
constexpr int kXferMenuPick = 1124;  // the pop-up menu's item and point
constexpr unsigned kTransferLayerMask = 0x2FFFFC8;

enum class XferKind { Copy, Move };
// The order matters: XferTitle uses the value as the column of its table, so Item is 0, Group 1
// and Window 2.
enum class XferMode { Item, Group, Window };

struct tagTRANSFERCMD {
    XferKind kind = XferKind::Copy;
    XferMode mode = XferMode::Item;
    // Item: 0 waits for the pick, 1 places. Group: 0 waits for the from point, then the number
    // grows with each placement. Window: 0 and 1 take the two corners, 2 the from point, 3 places.
    int step = 0;
    bool single = false;  // started from the pop-up menu
    bool edge = false;  // Copy Edge
    // Taken again from the modifiers of each event the handlers get, so the Shift state at the
    // placing click decides, not the one at the pick.
    bool shift = false;
    // Item and Window measure the offset from "from"; Group measures it from "last", which moves
    // on with each click. "first" and "second" are the corners of the selection window.
    TPt<int> from{0, 0}, last{0, 0}, first{0, 0}, second{0, 0};
    std::uint64_t lastMs = 0;
    // Points at an item of the design and is not owned; XferReset drops it together with the list.
    CDbItem* picked = nullptr;
    // The highlight is registered with the address of this vector, so the vector may be refilled
    // but has to stay where it is while a highlight is up.
    std::vector<CDbItem*> items;
    tagRUBBERBAND band;  // first and second: the extents moved; third: the from point
    bool bandPushed = false;
    bool boxShown = false;
    // The slot in the highlight table, or -1 when nothing is highlighted.
    int highlight = -1;
    // The pop-up menu's pending pick (message 1124).
    CDbItem* menuItem = nullptr;
    TPt<int> menuPoint{0, 0};
};

tagTRANSFERCMD& XferState()
{
    static CSessionValue<tagTRANSFERCMD> state(SessionTier::Shell, "shell.transferCommand");
    return *state;
}

bool XferMacro() { return GetDesignEnv().MacroRunning != 0; }
bool XferIsCopy() { return XferState().kind == XferKind::Copy; }
bool XferIsKey(const tagVIEWEVENT& e, int key) { return e.message == kMsgKeyDown && e.key == key; }

// The in-place variants on the End key depend on this: with a zero offset the layer is what can
// change, so a destination layer has to be chosen first. For Move a negative number means none is
// chosen.
bool XferHasDestination() { return XferIsCopy() ? !GetDestinationLayers().empty() : MoveDestination() >= 0; }

const std::vector<int>& XferTransferKinds()
{
    static const std::vector<int> kinds = CSelectFilter::MakeKindArray(
        {ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT, ITEM_DRILL, ITEM_SLOT, ITEM_INSTANCE,
         ITEM_DRILLED_CIRCLE, ITEM_DRILLED_TEXT, ITEM_MILL_PATH, ITEM_MILL_CIRCLE});
    return kinds;
}

const char* XferTitle()
{
    static const char* titles[2][3] = {{"Copy Item", "Copy Group", "Copy Window"},
                                       {"Move Item", "Move Group", "Move Window"}};
    return titles[XferIsCopy() ? 0 : 1][static_cast<int>(XferState().mode)];
}

// Builds the prompt from the mode, the step and the destination, so it has to be called again
// after a change to any of them, the destination dialogs included. The hint for the End key
// appears under nearly the same conditions as the handlers accept that key.
void XferUpdatePrompt()
{
    const tagTRANSFERCMD& s = XferState();
    std::string text;
    bool hint = false;
    switch (s.mode) {
    case XferMode::Group:
        text = s.step == 0 ? (XferIsCopy() ? "enter copy from point..." : "enter from point...") : "enter insertion point...";
        hint = XferHasDestination();
        break;
    case XferMode::Window: {
        static const char* steps[] = {"enter first point...", "enter second point...", "enter from point...",
                                      "enter insetion point..."};
        // Steps from 3 on share the last text. The index is capped so that it stays within the
        // four entries.
        text = steps[s.step < 3 ? s.step : 3];
        hint = s.step >= 2 && XferHasDestination();
        break;
    }
    case XferMode::Item:
        text = s.step == 0 ? "select item..." : "enter insertion point...";
        hint = s.step > 0 && XferHasDestination();
        break;
    }
    if (hint)
        text += XferIsCopy() ? "(<End> for in-place copy)" : "(<End> for in-place move)";
    SetPromptText(text.c_str());
}

// Writes the points under the key of the running kind and then closes the recorded command, so one
// call has to carry the whole placement: from and to for an item or a group, the two window
// corners before them for a window.
void XferRecord(std::initializer_list<TPt<int>> points)
{
    const int key = XferIsCopy() ? kXferKeyCopy : kXferKeyMove;
    for (const TPt<int>& p : points)
        RecordMacroPoint(key, false, p.x, p.y, -1);
    EndMacroRecordCommand();
}

// ---- feedback -----------------------------------------------------------------------------------

void XferBand(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& band = *static_cast<tagRUBBERBAND*>(data);
    if (mode & kRubberErase)
        DrawRubberMovingBox(port, x, y, kRubberErase, &band);
    if (mode & kRubberToPixels)
        ReanchorRubberBand(DrawRubberMovingBox, &band, CurrentViewCoords());
    if (mode & kRubberFollow)
        DrawRubberMovingBox(port, x, y, kRubberFollow, &band);
}

// The extents of the items moving with the cursor from the anchor.
void XferPushBand(const std::vector<CDbItem*>& items, const TPt<int>& anchor)
{
    tagTRANSFERCMD& s = XferState();
    const TRct<int> r = ListExtents(items);
    s.band = tagRUBBERBAND();
    s.band.first = TPt<int>(r.x1, r.y1);
    s.band.second = TPt<int>(r.x2, r.y2);
    s.band.third = anchor;
    // The band is pushed once only, so that the single pop in XferPopBand balances it. The flag is
    // set only when the push succeeds, and the corners are then converted to pixels for the first
    // drawing.
    if (!s.bandPushed && PushRubberBand(XferBand, &s.band)) {
        s.bandPushed = true;
        ReanchorRubberBand(DrawRubberMovingBox, &s.band, CurrentViewCoords());
    }
}

// May be called at any step. The cross hair is erased in any case; the box is erased while its
// data is still registered, and only then is the band popped.
void XferPopBand()
{
    tagTRANSFERCMD& s = XferState();
    EraseCrossHair();
    if (!s.bandPushed)
        return;
    if (s.band.drawn)
        DrawRubberMovingBox(CurrentOverlayPort(), 0, 0, kRubberErase, &s.band);
    PopRubberBand();
    s.bandPushed = false;
}

// The flag keeps the begin and end calls to the view in pairs, so a repeated call with the same
// value does nothing and XferReset can call it blindly.
void XferShowBox(bool on)
{
    tagTRANSFERCMD& s = XferState();
    if (on && !s.boxShown)
        ViewCommandHost().BeginRubberBox(s.first);
    else if (!on && s.boxShown)
        ViewCommandHost().EndRubberBox();
    s.boxShown = on;
}

// Switches the highlight of the item list on or off; a repeated call changes nothing. An empty
// list gets no highlight, and a failed registration leaves the slot negative, so switching off
// later is harmless.
void XferHighlight(bool on)
{
    tagTRANSFERCMD& s = XferState();
    IHighlights& table = Highlights();
    if (on && s.highlight < 0 && !s.items.empty()) {
        s.highlight = table.AddHighlightProc(table.StandardProc(HighlightKind::ItemPtrList), &s.items,
                                             &QueryHighlightColor());
        if (s.highlight >= 0)
            table.CallHighlightProc(s.highlight, kHighlightOwnColour, 1, kHighlightCopyRop);
    } else if (!on && s.highlight >= 0) {
        // The slot is touched only while it still belongs to this list, as the table is shared
        // with others. The number is forgotten either way.
        if (table.IsHighlightProcData(s.highlight, &s.items)) {
            table.CallHighlightProc(s.highlight, kHighlightItemColours, 1, kHighlightCopyRop);
            table.RemoveHighlightProc(s.highlight);
        }
        s.highlight = -1;
    }
}

// Goes back to step 0 without ending the command. The feedback goes first, because switching the
// highlight off redraws the items of the list that is cleared next. The kind, the mode and the
// pop-up menu's flags stay as they are.
void XferReset()
{
    XferPopBand();
    XferShowBox(false);
    XferHighlight(false);
    tagTRANSFERCMD& s = XferState();
    s.step = 0;
    s.items.clear();
    s.picked = nullptr;
    ShowSelectedCount(0);
}

// ---- placements ---------------------------------------------------------------------------------

void XferSetCount()
{
    if (XferIsCopy())
        SetMacroStatus(CopyCounter());
}

// Places the picked item with "from" moved onto "to". An edge copy is not recorded for macros,
// while the other copies and the moves are. A move hands over the offset: from (100, 50) to (160,
// 40) gives (60, -10).
void XferPlaceItem(const TPt<int>& to)
{
    tagTRANSFERCMD& s = XferState();
    if (!s.picked)
        return;
    if (XferIsCopy()) {
        if (!s.edge)
            XferRecord({s.from, to});
        if (s.edge)
            CopyEdgeToLayers(s.from, to, s.shift);
        else
            CopyToLayers(*s.picked, s.from, to, s.shift);
        SetLastEnteredPoint(to.x, to.y);
        XferSetCount();
    } else {
        XferRecord({s.from, to});
        MoveItemTo(s.picked, TPt<int>(to.x - s.from.x, to.y - s.from.y), MoveDestination(), false, s.shift);
    }
    AutoRedraw();
}

// Places the group or the window's items by the offset. A group is read from the design afresh at
// each call, so it takes what is selected now; a window uses the list gathered at its second
// corner.
void XferPlaceList(const TPt<int>& offset, bool group)
{
    tagTRANSFERCMD& s = XferState();
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    if (group)
        s.items = SelectGroupItemsOf(*design);
    SetPromptText(XferIsCopy() ? (group ? "copying..." : "working...") : (group ? "moving..." : "working..."));
    if (XferIsCopy()) {
        CopySelectedItems(s.items, offset, group, s.shift);
        XferSetCount();
    } else {
        MoveSelectedItems(s.items, offset, MoveDestination(), group, s.shift);
    }
    // A group's list is not kept, as the next call reads it again. A window's list stays, so that
    // a further click can copy the same items.
    if (group)
        s.items.clear();
    AutoRedraw();
}

// ---- item ---------------------------------------------------------------------------------------

void XferTakePicked(CDbItem& item, const TPt<int>& p)
{
    tagTRANSFERCMD& s = XferState();
    s.picked = &item;
    s.items = {&item};
    ShowSelectedCount(1);
    if (s.edge) {
        // An edge that cannot be picked ends the whole command. XferEndTransfer has then already
        // reset the state, so nothing more may be set here.
        if (!CopyEdge().Pick(item, p, s.from)) {
            EndActiveCommand();
            return;
        }
    } else {
        s.from = CopyFromPoint(item, p, s.shift);
    }
    if (!XferIsCopy())
        XferHighlight(true);
    XferPushBand(s.items, s.from);
    GetEnvironment().ShowPickBox(false);
    s.step = 1;
    XferUpdatePrompt();
}

int XferItemInput(const tagVIEWEVENT& e)
{
    tagTRANSFERCMD& s = XferState();
    s.shift = (e.modifiers & kModShift) != 0;
    // The message XferFromMenu sends directly to this handler. It stands in for the first click,
    // with the item already known, and the pending item is cleared so that it is used once.
    if (e.message == kXferMenuPick) {
        if (s.menuItem)
            XferTakePicked(*s.menuItem, s.menuPoint);
        s.menuItem = nullptr;
        return 0;
    }
    if (IsCancelEvent(e)) {
        ShowSelectedCount(0);
        // Escape while placing goes back to picking, and a second one ends the command. When the
        // pop-up menu started it there is no picking to go back to, so the first Escape ends it.
        if (s.step == 0 || s.single) {
            EndActiveCommand();
            return 0;
        }
        XferReset();
        GetEnvironment().ShowPickBox(true);
        XferUpdatePrompt();
        return 0;
    }
    if (XferIsKey(e, kXferVkEnd) && s.step == 1 && XferHasDestination() && s.picked) {
        XferPopBand();
        XferHighlight(false);
        // In place means that both points are the item's own location: an item at (500, 200) goes
        // from (500, 200) to (500, 200), and only its layer can change.
        const TPt<int> at = s.picked->GetLocation();
        s.from = at;
        XferPlaceItem(at);
        const bool single = s.single;
        XferReset();
        if (single && !XferIsCopy()) {
            EndActiveCommand();
            return 0;
        }
        GetEnvironment().ShowPickBox(true);
        XferUpdatePrompt();
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    if (s.step == 0) {
        CLayerTable* design = GetLayerTable();
        // A click that hits nothing the filter accepts leaves the command waiting at step 0.
        CDbItem* hit = design ? PickFilteredItem(*design, p) : nullptr;
        if (hit)
            XferTakePicked(*hit, p);
        return 0;
    }
    EraseCrossHair();
    if (XferIsCopy()) {
        XferPlaceItem(p);  // the step stays: each click places another copy
        if (XferMacro())
            FinishCommandStep();
        return 0;
    }
    // A move takes the band and the highlight down before the item changes, and is over after one
    // placement: the command goes back to picking, or ends when the pop-up menu started it.
    XferPopBand();
    XferHighlight(false);
    XferPlaceItem(p);
    const bool single = s.single;
    XferReset();
    if (single) {
        EndActiveCommand();
        return 0;
    }
    GetEnvironment().ShowPickBox(true);
    XferUpdatePrompt();
    // While a macro runs, one placement completes the step and control goes back through
    // FinishCommandStep. This comes last, after the state has been reset.
    if (XferMacro())
        FinishCommandStep();
    return 0;
}

// ---- group --------------------------------------------------------------------------------------

int XferGroupInput(const tagVIEWEVENT& e)
{
    tagTRANSFERCMD& s = XferState();
    s.shift = (e.modifiers & kModShift) != 0;
    if (IsCancelEvent(e)) {
        if (s.step == 0) {
            EndActiveCommand();
            return 0;
        }
        XferReset();
        XferUpdatePrompt();
        return 0;
    }
    if (IsPlainUKey(e)) {
        XferReset();
        XferUpdatePrompt();
        return 0;
    }
    // Accepted at step 0 too, since an in-place transfer needs no from point. It is recorded as
    // two equal points, which give a zero offset when played back.
    if (XferIsKey(e, kXferVkEnd) && XferHasDestination()) {
        XferRecord({TPt<int>(0, 0), TPt<int>(0, 0)});
        XferPopBand();
        XferPlaceList(TPt<int>(0, 0), true);
        XferReset();
        XferUpdatePrompt();
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    SetLastEnteredPoint(p.x, p.y);
    CLayerTable* design = GetLayerTable();
    // Read at every press, so a group that has become empty in the meantime ends the command with
    // the note.
    const std::vector<CDbItem*> group = design ? SelectGroupItemsOf(*design) : std::vector<CDbItem*>();
    if (group.empty()) {
        ShowMessage(MsgOk | MsgIconInformation, "Note", "No select group!");
        EndActiveCommand();
        return 0;
    }
    if (s.step == 0) {
        s.last = p;
        XferPushBand(group, p);
        s.step = 1;
        XferUpdatePrompt();
        return 0;
    }
    XferRecord({s.last, p});
    ++s.step;
    XferPopBand();
    // The offset counts from the previous click: after a from point at (0, 0), clicks at (100, 0)
    // and (250, 0) place by 100 and then by 150.
    XferPlaceList(TPt<int>(p.x - s.last.x, p.y - s.last.y), true);
    s.last = p;
    if (design)
        XferPushBand(SelectGroupItemsOf(*design), p);
    XferUpdatePrompt();
    if (XferMacro())
        FinishCommandStep();
    return 0;
}

// ---- window -------------------------------------------------------------------------------------

int XferWindowInput(const tagVIEWEVENT& e)
{
    tagTRANSFERCMD& s = XferState();
    s.shift = (e.modifiers & kModShift) != 0;
    if (IsCancelEvent(e)) {
        ShowSelectedCount(0);
        if (s.step == 0) {
            EndActiveCommand();
            return 0;
        }
        XferReset();
        XferUpdatePrompt();
        return 0;
    }
    if (XferIsKey(e, kXferVkEnd) && s.step >= 2 && XferHasDestination()) {
        // The window's corners are recorded so that playback can gather the items again; the two
        // equal points after them give the zero offset.
        XferRecord({s.first, s.second, TPt<int>(0, 0), TPt<int>(0, 0)});
        XferPopBand();
        XferHighlight(false);
        XferPlaceList(TPt<int>(0, 0), false);
        XferReset();
        XferUpdatePrompt();
        return 0;
    }
    const bool up = e.message == kMsgLButtonUp;
    if (!IsPressEvent(e) && !up)
        return ProgramDrawingInput(e);
    const std::uint64_t now = TickCount();
    // Points that follow the last accepted one too closely are dropped, so the release of a quick
    // first click does not close the window at once. A macro's points come without pauses; its
    // limit of 0 lets them all through, as an unsigned difference is never below 0.
    if (now - s.lastMs < (XferMacro() ? 0 : MinPointInterval()))
        return 0;
    // A button release counts only as the second corner. The window can thus be dragged or given
    // by two clicks, and releases at other steps place nothing.
    if (up && s.step != 1)
        return 0;
    const TPt<int> p = AddEventPoint(e);
    s.lastMs = now;
    switch (s.step) {
    case 0:
        s.first = p;
        SetLastEnteredPoint(p.x, p.y);
        XferShowBox(true);
        s.step = 1;
        break;
    case 1: {
        s.second = p;
        EraseCrossHair();
        XferShowBox(false);
        CLayerTable* design = GetLayerTable();
        SetBusy(true, false);
        // The corners may come in either order, so the rectangle is normalized first. Finding
        // nothing goes back to step 0 for a new window.
        s.items = design ? FilteredItemsIn(*design, NormalizedRectangle(s.first, p)) : std::vector<CDbItem*>();
        SetBusy(false, false);
        s.step = s.items.empty() ? 0 : 2;
        if (!s.items.empty()) {
            ShowSelectedCount(static_cast<int>(s.items.size()));
            XferHighlight(true);
        }
        break;
    }
    case 2:
        s.from = p;
        // From here on the moving box takes the place of the highlight.
        XferHighlight(false);
        XferPushBand(s.items, p);
        s.step = 3;
        break;
    default:
        XferRecord({s.first, s.second, s.from, p});
        EraseCrossHair();
        if (XferIsCopy()) {
            // The step stays: each click copies the window's items again from the same point.
            XferPlaceList(TPt<int>(p.x - s.from.x, p.y - s.from.y), false);
        } else {
            // The band and the highlight's list refer to items about to move, so the band goes
            // before the move and the list is dropped after it.
            XferPopBand();
            XferPlaceList(TPt<int>(p.x - s.from.x, p.y - s.from.y), false);
            XferReset();
        }
        if (XferMacro())
            FinishCommandStep();
        break;
    }
    XferUpdatePrompt();
    return 0;
}

// ---- start and end ------------------------------------------------------------------------------

void XferEndTransfer(std::intptr_t argument)
{
    tagTRANSFERCMD& s = XferState();
    const XferKind kind = s.kind;
    XferReset();
    s.single = false;
    s.edge = false;
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    if (argument != kEndStepFinished) {
        if (kind == XferKind::Copy)
            ClearDestinationLayers();
        else
            MoveDestination() = -1;
        ShowStatusButton(nullptr, nullptr);
        SetPrompt(nullptr, nullptr);
        SetCurrentCommand(-1);
    }
}

// The kind and the mode are stored first, because the title and the prompt are built from them.
// The matching begin function is registered as the restart entry; a restart leaves the status
// button that is already shown.
void XferBeginMode(XferKind kind, XferMode mode, std::intptr_t restart)
{
    tagTRANSFERCMD& s = XferState();
    s.kind = kind;
    s.mode = mode;
    s.step = 0;
    // A fresh start clears the pop-up menu's flags, which is why XferFromMenu sets them only after
    // this call.
    if (mode == XferMode::Item && !restart) {
        s.single = false;
        s.edge = false;
    }
    SetPrompt(XferTitle(), "");
    XferUpdatePrompt();
    SetActiveCommand(XferEndTransfer, 0, kind == XferKind::Copy ? BeginCopy : BeginMove, 1);
    SetDrawingWndProc(mode == XferMode::Item ? XferItemInput : mode == XferMode::Group ? XferGroupInput : XferWindowInput);
    EnablePointEntry();
    if (mode == XferMode::Item)
        GetEnvironment().ShowPickBox(true);
    if (mode == XferMode::Group)
        ShowSelectedCount(static_cast<int>(GetEnvironment().SelectGroupCount));
    if (!restart) {
        if (kind == XferKind::Copy)
            ShowStatusButton("Destination Layers...", ShowCopyDestinationDialog);
        else
            ShowStatusButton(CMoveDialog::ButtonText().c_str(), ShowMoveDestinationDialog);
    }
}

// Group wins over the window modes when several bits are set, and Item is what remains when none
// of them is.
XferMode XferModeOfFilter()
{
    const std::uint32_t m = CurrentSelectFilter().mode;
    if (m & kSelectGroup)
        return XferMode::Group;
    if (m & (kSelectWindowXing | kSelectWindow))
        return XferMode::Window;
    return XferMode::Item;
}

bool XferShowFilter(const char* caption)
{
    return ShowSelectFilter(CurrentSelectFilter(), caption, kSelectItem | kSelectWindowXing | kSelectWindow | kSelectGroup,
                            XferTransferKinds(), kTransferLayerMask, IsRecordingOnly(), false);
}

void XferFromMenu(XferKind kind, CDbItem& item, const TPt<int>& point, bool edge)
{
    // The running command ends first: its end handler resets the shared state and may clear the
    // current command, which would undo the settings below.
    if (IsCommandActive())
        EndActiveCommand();
    SetCurrentCommand(kind == XferKind::Copy ? kCmdEditCopy : kXferCmdMove);
    LoadCopyConfirmations();
    if (kind == XferKind::Copy) {
        CopyCounter() = 0;
        SetMacroStatus(0);
    }
    XferBeginMode(kind, XferMode::Item, 0);
    tagTRANSFERCMD& s = XferState();
    s.single = true;
    s.edge = edge;
    s.menuItem = &item;
    s.menuPoint = point;
    // Needs the item and the point stored above. The handler picks the item at once, so the user's
    // first click already gives the insertion point.
    XferItemInput(tagVIEWEVENT{kXferMenuPick, 0, 0, 0, 0, 1});
}

}  // namespace

int BeginCopy(std::intptr_t restart)
{
    LoadCopyConfirmations();
    SetCurrentCommand(kCmdEditCopy);
    ShowSelectedCount(0);
    CopyCounter() = 0;
    SetMacroStatus(0);
    XferBeginMode(XferKind::Copy, XferModeOfFilter(), restart);
    return 1;
}

int BeginMove(std::intptr_t restart)
{
    LoadCopyConfirmations();
    SetCurrentCommand(kXferCmdMove);
    ShowSelectedCount(0);
    XferBeginMode(XferKind::Move, XferModeOfFilter(), restart);
    return 1;
}

void StartCopyCommand()
{
    if (!GetLayerTable() || !IsDesignOpen())
        return;
    if (XferShowFilter("Copy"))
        BeginCopy(0);
}

void StartMoveCommand()
{
    if (!GetLayerTable() || !IsDesignOpen())
        return;
    if (XferShowFilter("Move"))
        BeginMove(0);
}

void CopyItemFromMenu(CDbItem& item, const TPt<int>& point) { XferFromMenu(XferKind::Copy, item, point, false); }

void CopyEdgeFromMenu(CDbItem& item, const TPt<int>& point)
{
    // The edge has to be prepared from the polygon before the command starts, as the pick at its
    // start relies on it. Other item types do nothing.
    if (item.GetType() != ITEM_POLY || !CopyEdge().Prepare(item))
        return;
    XferFromMenu(XferKind::Copy, item, point, true);
}

void MoveItemFromMenu(CDbItem& item, const TPt<int>& point) { XferFromMenu(XferKind::Move, item, point, false); }

void ShowCopyDestinationDialog()
{
    CCopyDialog dlg;
    dlg.Open();
    // The prompt is built again because its hint for the End key depends on the destinations just
    // chosen.
    if (IWindowDialogs* w = WindowDialogs(); w && w->ShowCopyDestinations(dlg))
        XferUpdatePrompt();
}

void ShowMoveDestinationDialog()
{
    CMoveDialog dlg;
    dlg.Open();
    if (IWindowDialogs* w = WindowDialogs(); w && w->ShowMoveDestination(dlg)) {
        SetStatusButtonText(CMoveDialog::ButtonText().c_str());
        XferUpdatePrompt();
    }
}


// ---- Move Vertex --------------------------------------------------------------------------------

namespace {

struct tagMOVEVERTEXCMD {
    int step = 0;  // 0 no vertex held, 1 held
    tagVERTEXPICK pick;
    TPt<int> pickPoint{0, 0};
    std::uint64_t pickMs = 0;
    // Registered by address one by one, so the vector is sized before the first push and not
    // resized until the lines are popped.
    std::vector<tagRUBBERBAND> lines;  // at most two
    // How many lines are registered now; VertexPopLines counts it down to 0.
    int pushed = 0;
};

tagMOVEVERTEXCMD& VertexState()
{
    static CSessionValue<tagMOVEVERTEXCMD> state(SessionTier::Shell, "shell.moveVertexCommand");
    return *state;
}

void VertexLine(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& band = *static_cast<tagRUBBERBAND*>(data);
    if (mode & kRubberErase)
        DrawRubberLine(port, x, y, kRubberErase, &band);
    if (mode & kRubberToPixels)
        ReanchorRubberBand(DrawRubberLine, &band, CurrentViewCoords());
    if (mode & kRubberFollow)
        DrawRubberLine(port, x, y, kRubberFollow, &band);
}

void VertexPopLines()
{
    tagMOVEVERTEXCMD& s = VertexState();
    EraseCrossHair();
    // The line pushed last goes first, as each pop removes the top one. Each line is erased before
    // its pop, while its data is still registered.
    for (; s.pushed > 0; --s.pushed) {
        tagRUBBERBAND& band = s.lines[static_cast<size_t>(s.pushed - 1)];
        if (band.drawn)
            DrawRubberLine(CurrentOverlayPort(), 0, 0, kRubberErase, &band);
        PopRubberBand();
    }
}

// Draws one line from each neighbouring anchor to the cursor, so the user sees the sides that move
// with the vertex.
void VertexPushLines()
{
    tagMOVEVERTEXCMD& s = VertexState();
    s.lines.assign(s.pick.anchors.size(), tagRUBBERBAND());
    for (size_t i = 0; i < s.pick.anchors.size() && i < 2; ++i) {
        s.lines[i].first = s.pick.anchors[i];
        if (PushRubberBand(VertexLine, &s.lines[i])) {
            ++s.pushed;
            ReanchorRubberBand(DrawRubberLine, &s.lines[i], CurrentViewCoords());
        }
    }
}

// Lets the held vertex go and waits for the next one; used both after a move and for Escape while
// a vertex is held.
void VertexRelease()
{
    tagMOVEVERTEXCMD& s = VertexState();
    VertexPopLines();
    s.step = 0;
    s.pick = tagVERTEXPICK();
    GetEnvironment().ShowPickBox(true);
    SetPromptText("select vertex...");
}

void EndMoveVertex(std::intptr_t argument)
{
    VertexPopLines();
    VertexState().step = 0;
    ClosePickCommand(argument);
}

int MoveVertexInput(const tagVIEWEVENT& e)
{
    tagMOVEVERTEXCMD& s = VertexState();
    if (IsCancelEvent(e)) {
        if (s.step == 1)
            VertexRelease();
        else
            EndActiveCommand();
        return 0;
    }
    const bool up = e.message == kMsgLButtonUp;
    if (!IsPressEvent(e) && !up)
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    if (s.step == 0) {
        if (up)
            return 0;
        CLayerTable* design = GetLayerTable();
        CDbItem* hit = design ? PickFilteredItem(*design, p) : nullptr;
        if (!hit)
            return 0;
        // The select filter offers draws and polygons only, so whatever is not a draw goes to the
        // polygon pick.
        const bool taken = hit->GetType() == ITEM_DRAW ? PickDrawVertex(*hit, p, s.pick)
                                                       : PickPolygonVertex(*hit, p, s.pick);
        if (!taken) {
            // An arc's end is refused with a reason. During a macro a beep replaces the message
            // box, which would stop the run until someone answered it.
            if (s.pick.arcEnd) {
                if (XferMacro())
                    ViewHost().Beep();
                else
                    ShowMessage(MsgOk | MsgIconWarning, "Warning", "Can't move arc end.");
            }
            return 0;
        }
        s.pickPoint = p;
        s.pickMs = TickCount();
        s.step = 1;
        GetEnvironment().ShowPickBox(false);
        VertexPushLines();
        SetPromptText("enter new location...");
        return 0;
    }
    // The release of the picking click arrives here as well. It is ignored when it comes too soon
    // or at the same point, so a click holds the vertex, while dragging and releasing elsewhere
    // moves it in one go.
    if (TickCount() - s.pickMs < (XferMacro() ? 0 : MinPointInterval()) || p == s.pickPoint)
        return 0;
    const tagVERTEXPICK pick = s.pick;
    VertexPopLines();
    MoveVertexTo(pick, p);
    SetLastEnteredPoint(p.x, p.y);
    // Clears the pick only after the move has used it, then waits for another vertex, so several
    // can be moved in one command.
    VertexRelease();
    AutoRedraw();
    if (XferMacro())
        FinishCommandStep();
    return 0;
}

const std::vector<int>& VertexKinds()
{
    static const std::vector<int> kinds = CSelectFilter::MakeKindArray({ITEM_DRAW, ITEM_POLY});
    return kinds;
}

}  // namespace

int BeginMoveVertex(std::intptr_t)
{
    SetCurrentCommand(kCmdEditVertexMove);
    VertexState().step = 0;
    SetPrompt("Move Vertex", "select vertex...");
    SetActiveCommand(EndMoveVertex, 0, BeginMoveVertex, 1);
    SetDrawingWndProc(MoveVertexInput);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(true);
    return 1;
}

void StartMoveVertex()
{
    if (!GetLayerTable() || !IsDesignOpen())
        return;
    if (ShowSelectFilter(CurrentSelectFilter(), "Move Vertex", kSelectItem, VertexKinds(), kTransferLayerMask,
                         IsRecordingOnly(), false))
        BeginMoveVertex(0);
}

void RegisterTransferCommands()
{
    RegisterCommandOperation(kCmdEditCopy, [](int) { StartCopyCommand(); });
    RegisterCommandOperation(kXferCmdMove, [](int) { StartMoveCommand(); });
    RegisterCommandOperation(kCmdEditVertexMove, [](int) { StartMoveVertex(); });
}
