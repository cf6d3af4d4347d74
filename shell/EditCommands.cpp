/*
 * Runs the interactive edit commands: rotate, scale, segment arcs, transcode, polarity, D-code
 * scale, delete vertex or segment, change origin and add array. A command usually shows its
 * options dialog and the select filter bar, then a starter reads the filter's mode: group and
 * layer scopes run at once where no point is needed, while item and window scopes install an input
 * handler that turns view events into points. The handlers share one session state, which the end
 * callbacks reset. Under a running macro, dialogs take their stored settings, and most starters do
 * not go on to the interactive window mode after a group or layer run.
 */
#include "shell/EditCommands.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/DcodeScale.h"
#include "commands/edit/DeleteVertex.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/Erase.h"
#include "commands/edit/ExpandCustoms.h"
#include "commands/edit/OriginArray.h"
#include "commands/edit/Rotate.h"
#include "commands/edit/Scale.h"
#include "commands/edit/SegmentArcs.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Transcode.h"
#include "commands/edit/Undo.h"
#include "core/Log.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "nc/millpath/MillPath.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/HotKeyActions.h"
#include "shell/SelectFilterBar.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/Highlights.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

// These keys tag the recorded macro lines. One key serves a command's bare start, its picks and
// its window corners alike, so a replay tells them apart by the points that follow.
constexpr int kKeyRotate = 0xB067;
constexpr int kKeyScaleLayers = 0xB06D;
constexpr int kKeySegmentArcs = 0xB05D;
constexpr int kKeyTranscode = 0xB069;
constexpr int kKeyDcodeScale = 0xB06B;
constexpr int kKeyPolarity = 0xB06C;
constexpr int kKeyOrigin = 0x1098;
constexpr int kKeyAddArray = 0xB05B;
constexpr int kKeyErase = 0xB063;
constexpr unsigned kEditLayerMask = 0x2FFFFC8;
constexpr int kMsgTypedPreview = 1109;  // the typed coordinates as they are typed
constexpr const char* kEditFirstPoint = "enter first point...";
constexpr const char* kEditSecondPoint = "enter second point...";
constexpr const char* kEditPickPrompt = "select item...";

// The arrays are built once and handed out by reference. Rotate asks for the set with instances,
// Scale for the one without, so an instance can be turned but is not offered for scaling.
const std::vector<int>& EditKinds(bool instances)
{
    static const std::vector<int> with = CSelectFilter::MakeKindArray(
        {ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT, ITEM_DRILL, ITEM_SLOT, ITEM_DRILLED_CIRCLE,
         ITEM_DRILLED_TEXT, ITEM_MILL_PATH, ITEM_MILL_CIRCLE, ITEM_INSTANCE});
    static const std::vector<int> without =
        CSelectFilter::MakeKindArray({ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT, ITEM_DRILL, ITEM_SLOT,
                                      ITEM_DRILLED_CIRCLE, ITEM_DRILLED_TEXT, ITEM_MILL_PATH, ITEM_MILL_CIRCLE});
    return instances ? with : without;
}

// The kinds offered for polarity and D-code scaling; drill and mill items are left out.
const std::vector<int>& ArtworkKinds()
{
    static const std::vector<int> kinds =
        CSelectFilter::MakeKindArray({ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT});
    return kinds;
}

// ---- what the commands share ----------------------------------------------------------------------

struct tagEDITCMD {
    int clicks = 0;  // 0 none, 1 first corner, 2 pivot awaited
    // World points in the order they were entered, not sorted; macro recording and Add Array rely
    // on that order.
    TPt<int> first{0, 0}, second{0, 0};
    // The tick count at the first corner, against which WindowStep measures the click delay.
    std::uint64_t firstMs = 0;
    // Tells whether the rubber box is on, so that begin and end calls to the view stay paired.
    bool boxShown = false;
    // Pointers into the design, not owned. They are dropped after a run, since an edit may replace
    // or remove the items they point to.
    std::vector<CDbItem*> items;
    // Set while the item came from the pop-up menu instead of a window: no corners are recorded,
    // and Esc at the pivot ends the command.
    bool popup = false;
    // Chooses what RotateDesignInput turns once the pivot is in: the external nets when true, else
    // the whole design.
    bool externalNets = false;
    // True between BeginMillEdit and EndMillEdit, so that a restarted step does not begin the mill
    // edit a second time.
    bool tabsSuspended = false;
    int count = 0;
};

// The reference stays good when a starter resets the state by assignment, because the same object
// is written over.
tagEDITCMD& Cmd()
{
    static CSessionValue<tagEDITCMD> state(SessionTier::Shell, "shell.editCommand");
    return *state;
}

bool Macro() { return GetDesignEnv().MacroRunning != 0; }

// Asking for the state the box is already in does nothing, so end callbacks can call it blindly.
// The box starts from c.first, which must be set before it is switched on.
void ShowBox(bool on)
{
    tagEDITCMD& c = Cmd();
    if (on && !c.boxShown)
        ViewCommandHost().BeginRubberBox(c.first);
    else if (!on && c.boxShown)
        ViewCommandHost().EndRubberBox();
    c.boxShown = on;
}

// The window pattern: the first corner, then the second from a later press or release at least
// the click delay after it. True when the window is taken (rect set).
bool WindowStep(const tagVIEWEVENT& e, TRct<int>& rect, bool refuseEqual, const char* title)
{
    tagEDITCMD& c = Cmd();
    // The first corner counts on a press only. The release of that same click then arrives with
    // clicks at 1 and is weighed as a possible second corner.
    if (c.clicks == 0 && IsPressEvent(e)) {
        c.first = AddEventPoint(e);
        c.firstMs = TickCount();
        c.clicks = 1;
        SetLastEnteredPoint(c.first.x, c.first.y);
        ShowBox(true);
        SetPrompt(title, kEditSecondPoint);
        return false;
    }
    if (c.clicks == 1 && (IsPressEvent(e) || e.message == kMsgLButtonUp)) {
        const TPt<int> p = AddEventPoint(e);
        // The delay tells a click from a drag. With a delay of 200 ms, a release 80 ms after the
        // press is ignored and the box waits for a second click, while a release after 500 ms
        // closes the window. A macro has no delay, since its points come at once.
        const bool late = TickCount() - c.firstMs >= (Macro() ? 0 : MinPointInterval());
        // A refused event leaves clicks at 1 and the box on, so a later point can still finish the
        // window. With refuseEqual, a slow click that has not moved is refused as well.
        if (!late || (refuseEqual && p == c.first))
            return false;
        EraseCrossHair();
        ShowBox(false);
        c.second = p;
        // Back to 0 before the caller runs, so the next press starts a new window. The corners
        // stay in first and second, because the callers record them after this returns.
        c.clicks = 0;
        rect = NormalizedRectangle(c.first, p);
        return true;
    }
    return false;
}

// Esc with a corner pending drops it; with none it ends the command. True when handled.
bool CancelStep(const tagVIEWEVENT& e, const char* title)
{
    if (!IsCancelEvent(e))
        return false;
    tagEDITCMD& c = Cmd();
    // A pop-up command has no first corner to fall back to, so there Esc ends it even with a step
    // pending.
    if (c.clicks > 0 && !c.popup) {
        ShowBox(false);
        c.clicks = 0;
        c.items.clear();
        SetPrompt(title, kEditFirstPoint);
    } else {
        EndActiveCommand();
    }
    return true;
}

// A window step's event: true once both corners are in (rect set); else *handled is what the view
// gets back (a cancel or a corner is taken here, the rest goes on to the drawing).
bool WindowDone(const tagVIEWEVENT& e, TRct<int>& rect, bool refuseEqual, const char* title, int& handled)
{
    handled = 0;
    if (CancelStep(e, title))
        return false;
    if (WindowStep(e, rect, refuseEqual, title))
        return true;
    // A press or release that did not complete the window is kept from the drawing, including one
    // that came too early; mouse moves and the like still go through.
    if (!IsPressEvent(e) && e.message != kMsgLButtonUp)
        handled = ProgramDrawingInput(e);
    return false;
}

// A pick step's event: the point pressed; else *handled is what the view gets back (Esc ends the
// command, anything but a press goes on to the drawing).
std::optional<TPt<int>> PickPress(const tagVIEWEVENT& e, int& handled)
{
    handled = 0;
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return std::nullopt;
    }
    if (!IsPressEvent(e)) {
        handled = ProgramDrawingInput(e);
        return std::nullopt;
    }
    return AddEventPoint(e);
}

std::vector<CDbItem*> ItemsIn(const TRct<int>& rect)
{
    CLayerTable* design = GetLayerTable();
    return design ? FilteredItemsIn(*design, rect) : std::vector<CDbItem*>();
}

// The rectangle spans the whole coordinate range, so only the filter narrows the result. It starts
// at -INT_MAX, not INT_MIN, so that negating a corner cannot overflow.
std::vector<CDbItem*> LayerScopeItems() { return ItemsIn(TRct<int>(-INT_MAX, -INT_MAX, INT_MAX, INT_MAX)); }

CDbItem* PickAt(const TPt<int>& p)
{
    CLayerTable* design = GetLayerTable();
    return design ? PickFilteredItem(*design, p) : nullptr;
}

// Group or Layer done: the mode goes on as "Window +Xing".
void LeaveGroupMode()
{
    CSelectFilter& f = CurrentSelectFilter();
    f.mode = (f.mode & ~static_cast<std::uint32_t>(kSelectGroup | kSelectLayer)) | kSelectWindowXing;
    UpdateSelectFilterBar();
}

bool Ask(const char* title, const char* question)
{
    return ShowMessage(MsgYesNo | MsgIconQuestion, title, question) == IdYes;
}

// The question about a window's items, asked while they are drawn highlighted.
bool AskAbout(std::vector<CDbItem*>& items, const char* title, const char* question)
{
    IHighlights& table = Highlights();
    // The table is given the address of the vector, so the vector must outlive the question and
    // must not be changed meanwhile. An empty list gets no slot and is asked about without any
    // highlight.
    const int slot = items.empty()
        ? -1
        : table.AddHighlightProc(table.StandardProc(HighlightKind::ItemPtrList), &items, &QueryHighlightColor());
    if (slot >= 0)
        table.CallHighlightProc(slot, kHighlightOwnColour, 1, kHighlightCopyRop);
    const bool yes = Ask(title, question);
    // The slot is touched again only if it still carries this list; the items are then drawn back
    // in their own colours before the highlight is removed.
    if (slot >= 0 && table.IsHighlightProcData(slot, &items)) {
        table.CallHighlightProc(slot, kHighlightItemColours, 1, kHighlightCopyRop);
        table.RemoveHighlightProc(slot);
    }
    return yes;
}

// Both corners go into one recorded command, closed at the end. They are written as entered and
// not as the sorted rectangle.
void RecordCorners(int keyword, const TPt<int>& a, const TPt<int>& b)
{
    RecordMacroPoint(keyword, false, a.x, a.y, -1);
    RecordMacroPoint(keyword, false, b.x, b.y, -1);
    EndMacroRecordCommand();
}

void RecordPoint(int keyword, const TPt<int>& p)
{
    RecordMacroPoint(keyword, false, p.x, p.y, -1);
    EndMacroRecordCommand();
}

// Records the command without a point, as used for its start and for group and layer runs.
void RecordBare(int keyword)
{
    RecordMacroCommand(keyword);
    EndMacroRecordCommand();
}

// The common way into an interactive step: the end and restart callbacks, the input handler, typed
// points, the pick box and the prompt. The restart callback is the starter itself in the commands
// here, which is why starters take an argument telling a restart from a fresh start.
void Begin(CommandEndCallback end, CommandRestartCallback restart, ViewInputHandler handler, const char* title,
           const char* prompt, bool pickBox)
{
    SetActiveCommand(end, 0, restart, 1);
    SetDrawingWndProc(handler);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(pickBox);
    SetPrompt(title, prompt);
}

// The shared end of a step or command. It leaves tabsSuspended alone: EndSegmentArcs skips
// ResumeTabs on a finished step, and the flag must then survive for the restart or for the final
// end.
void EndCommon(std::intptr_t argument)
{
    ShowBox(false);
    tagEDITCMD& c = Cmd();
    c.clicks = 0;
    c.items.clear();
    c.popup = false;
    ClosePickCommand(argument);
}

// A dialog of a command: while a macro runs the stored settings stand (the model opened and
// accepted as is); else the window shows it; without a window it counts as cancelled.
template <class D, class Show>
bool RunDialog(D& dialog, Show show)
{
    dialog.Open();
    if (Macro()) {
        dialog.Accept();
        return true;
    }
    IWindowDialogs* w = WindowDialogs();
    return w && show(*w, dialog);
}

bool ShowFilter(const char* caption, std::uint32_t modes, const std::vector<int>& kinds)
{
    return ShowSelectFilter(CurrentSelectFilter(), caption, modes, kinds, kEditLayerMask, IsRecordingOnly(), false);
}

// ---- rotate ---------------------------------------------------------------------------------------

void EndRotate(std::intptr_t argument) { EndCommon(argument); }
int RotateWindowInput(const tagVIEWEVENT& e);
int RotatePivotInput(const tagVIEWEVENT& e);

// Works on the items in the shared state, so the caller fills c.items first. The list is emptied
// afterwards because its pointers may no longer be valid.
void RunRotateList(const TPt<int>& pivot, bool group)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    tagEDITCMD& c = Cmd();
    RotateList(*design, c.items, pivot, group, c.popup);
    c.items.clear();
    AutoRedraw();
}

// The group rotation that needs no point: the pivot is the centre of the select group. With undo
// on it runs without a question, as the change can be taken back.
void RotateGroupNow()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    RecordBare(kKeyRotate);
    ShowSelectedCount(static_cast<int>(GetEnvironment().SelectGroupCount));
    SetPrompt("Rotate Group", "calculating pivot point...");
    const TPt<int> pivot = GetSelectGroupCenter(*design);
    if (GetDesignEnv().Undo || Ask("Confirm", "Rotate selected items?"))
        RotateSelectGroup(*design, pivot);
    AutoRedraw();
}

int RotateGroupInput(const tagVIEWEVENT& e)
{
    int handled = 0;
    const std::optional<TPt<int>> pressed = PickPress(e, handled);
    if (!pressed)
        return handled;
    const TPt<int> p = *pressed;
    // Recorded before the question, so the pick is in the macro whatever the answer.
    RecordPoint(kKeyRotate, p);
    CLayerTable* design = GetLayerTable();
    if (design && (GetDesignEnv().Undo || Ask("Confirm", "Rotate selected items?")))
        RotateSelectGroup(*design, p);
    AutoRedraw();
    // The mode changes before the step is finished, so that a restart through StartRotate finds a
    // window mode and not the group again.
    LeaveGroupMode();
    FinishCommandStep();
    return 0;
}

int RotateWindowInput(const tagVIEWEVENT& e)
{
    tagEDITCMD& c = Cmd();
    // WindowStep knows only clicks 0 and 1, so the pivot state must be handled before any window
    // handling.
    if (c.clicks == 2)
        return RotatePivotInput(e);
    TRct<int> rect;
    int handled = 0;
    if (!WindowDone(e, rect, true, "Rotate Window", handled))
        return handled;
    c.items = ItemsIn(rect);
    SetPrompt("Rotate Window", kEditFirstPoint);
    if (c.items.empty())
        return 0;
    ShowSelectedCount(static_cast<int>(c.items.size()));
    // With a pivot to be entered, nothing is recorded yet: RotatePivotInput writes the two corners
    // together with the pivot. No question is asked on that path either, since entering the pivot
    // confirms it and Esc drops it.
    if (GetDesignEnv().Rotate.Pivot == 1) {
        c.clicks = 2;
        SetPromptText("enter pivot point...");
        return 0;
    }
    RecordCorners(kKeyRotate, c.first, c.second);
    // The point 0,0 is passed because none was entered in this mode. With undo off, the items are
    // highlighted while the question is open.
    if (GetDesignEnv().Undo || AskAbout(c.items, "Confirm", "Rotate selected items?"))
        RunRotateList(TPt<int>(0, 0), false);
    c.items.clear();
    return 0;
}

// The last step of a window rotation or of one item from the pop-up menu. For a window, Esc
// returns to the first corner; for a pop-up item there is no window to return to, so the command
// ends.
int RotatePivotInput(const tagVIEWEVENT& e)
{
    tagEDITCMD& c = Cmd();
    if (IsCancelEvent(e)) {
        c.clicks = 0;
        c.items.clear();
        if (c.popup)
            EndActiveCommand();
        else
            SetPrompt("Rotate Window", kEditFirstPoint);
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    const TPt<int> pivot = AddEventPoint(e);
    if (!c.popup) {
        // The two corners stay open in the recorder and RecordPoint closes the command after the
        // pivot, so one recorded command holds three points.
        RecordMacroPoint(kKeyRotate, false, c.first.x, c.first.y, -1);
        RecordMacroPoint(kKeyRotate, false, c.second.x, c.second.y, -1);
        RecordPoint(kKeyRotate, pivot);
    }
    EraseCrossHair();
    c.clicks = 0;
    // Read before the run and before EndActiveCommand, whose end callback clears the flag.
    const bool popup = c.popup;
    RunRotateList(pivot, false);
    if (popup) {
        EndActiveCommand();
        return 0;
    }
    SetPrompt("Rotate Window", kEditFirstPoint);
    return 0;
}

// The interactive pivot of Rotate Design and Rotate External Nets.
int RotateDesignInput(const tagVIEWEVENT& e)
{
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    CLayerTable* design = GetLayerTable();
    const TPt<int> p = AddEventPoint(e);
    const bool nets = Cmd().externalNets;
    // The command is ended first, so this is a single step: one pivot, one rotation, and no return
    // for another point.
    EndActiveCommand();
    if (design)
        nets ? RotateExternalNets(*design, p) : RotateDesign(*design, p);
    AutoRedraw();
    return 0;
}

// Serves both whole-design commands; externalNets must be set before the call, because the title
// is chosen here and RotateDesignInput reads the flag when the point comes.
int StartRotatePivot(std::intptr_t)
{
    SetCurrentCommand(kCmdEditRotate);
    Begin(EndRotate, StartRotatePivot, RotateDesignInput, Cmd().externalNets ? "Rotate External Nets" : "Rotate Design",
          "enter pivot point...", false);
    ShowSelectedCount(static_cast<int>(GetEnvironment().SelectGroupCount));
    return 1;
}

bool ShowRotateDialog(CRotateDialog& dlg)
{
    return RunDialog(dlg, [](IWindowDialogs& w, CRotateDialog& d) { return w.ShowRotate(d); });
}

void RotateCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return;
    CRotateDialog dlg;
    if (!ShowRotateDialog(dlg))
        return;
    CSelectFilter& f = CurrentSelectFilter();
    f.TakeLayerWhenNone(GetDesignEnv().ActiveLayer);
    // A group mode left from an earlier command is turned into a crossing window before the bar
    // opens. Group is still among the modes offered, so it can be chosen again on purpose.
    if (f.mode & kSelectGroup)
        f.mode = (f.mode & ~static_cast<std::uint32_t>(kSelectGroup)) | kSelectWindowXing;
    if (!ShowFilter("Rotate", kSelectWindow | kSelectWindowXing | kSelectGroup, EditKinds(true)))
        return;
    StartRotate(0);
}

// ---- scale ----------------------------------------------------------------------------------------

void EndScale(std::intptr_t argument) { EndCommon(argument); }

void RunScaleList(const char* caption)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    // A result of 0 also sets the macro status to 1; only a negative one leaves the status as it
    // was.
    if (ScaleList(*design, Cmd().items, caption) >= 0)
        SetMacroStatus(1);
    Cmd().items.clear();
    AutoRedraw();
}

int ScaleWindowInput(const tagVIEWEVENT& e)
{
    TRct<int> rect;
    int handled = 0;
    // Equal corners are accepted here, unlike in Rotate: two points at 500,500 give an empty-sized
    // window, and the filter decides what it takes.
    if (!WindowDone(e, rect, false, "Scale Window", handled))
        return handled;
    tagEDITCMD& c = Cmd();
    SetLastEnteredPoint(c.second.x, c.second.y);
    c.items = ItemsIn(rect);
    if (!c.items.empty()) {
        ShowSelectedCount(static_cast<int>(c.items.size()));
        SetPromptText("confirm...");
        // Asked even with undo on, where Rotate would go ahead without a question.
        if (AskAbout(c.items, "Confirm", "Scale selected items?"))
            RunScaleList("Scale Window");
    }
    c.items.clear();
    SetPrompt("Scale Window", kEditFirstPoint);
    if (Macro())
        FinishCommandStep();
    return 0;
}

// Scales what the filter takes from the whole coordinate range. StartScale calls it before the
// window step, and an empty result only shows a note, so the window mode still follows.
void ScaleLayerNow()
{
    tagEDITCMD& c = Cmd();
    c.items = LayerScopeItems();
    if (c.items.empty()) {
        ShowMessage(MsgOk | MsgIconInformation, "Note", "no matching items found...");
        return;
    }
    ShowSelectedCount(static_cast<int>(c.items.size()));
    if (Ask("Confirm:", "Scale selected items?"))
        RunScaleList("Scale Layer");
    c.items.clear();
}

void ScaleCommand(int number)
{
    CScaleDialog dlg;
    if (!RunDialog(dlg, [](IWindowDialogs& w, CScaleDialog& d) { return w.ShowScale(d); }))
        return;
    // The check for an open design comes after this branch, so the dialog can set the import scale
    // with nothing loaded. The hot key passes -1 to get here.
    if (number != kCmdEditScale) {
        dlg.ApplyToHpglImport();
        return;
    }
    if (!GetLayerTable() || !IsDesignOpen())
        return;
    RecordBare(kKeyScaleLayers);
    if (!ShowFilter("Scale", kSelectWindow | kSelectWindowXing | kSelectLayer, EditKinds(false)))
        return;
    StartScale(0);
}

// ---- segment arcs -----------------------------------------------------------------------------

void ResumeTabs()
{
    if (Cmd().tabsSuspended) {
        EndMillEdit([] { AutoRedraw(); });
        Cmd().tabsSuspended = false;
    }
}

void EndSegmentArcs(std::intptr_t argument)
{
    // A finished step is followed by a restart, so the tabs stay suspended and the marked-only
    // display stays on between picks; any other end puts both back.
    if (argument != kEndStepFinished) {
        ResumeTabs();
        ClearMarkedSegmentsOnly();
    }
    EndCommon(argument);
}

// Takes its own copy of the list, which gives the highlight a stable address while the question is
// open. A macro is not asked. The which argument tells whether a mill path has its marked arcs
// segmented or all of them.
void RunSegmentList(std::vector<CDbItem*> items, const char* caption, MillArcs which)
{
    CLayerTable* design = GetLayerTable();
    if (!design || items.empty())
        return;
    ShowSelectedCount(static_cast<int>(items.size()));
    if (!Macro() && !AskAbout(items, "Confirm:", "Segment selected arcs?"))
        return;
    SegmentList(*design, items, caption, which);
    ShowSelectedCount(0);
    AutoRedraw();
}

int SegmentItemInput(const tagVIEWEVENT& e)
{
    int handled = 0;
    const std::optional<TPt<int>> pressed = PickPress(e, handled);
    if (!pressed)
        return handled;
    const TPt<int> p = *pressed;
    RecordPoint(kKeySegmentArcs, p);
    CDbItem* item = PickAt(p);
    if (!item)
        return 0;
    // A mill path is one item with many segments, so its arcs must be marked first; the rectangle
    // shrunk to the pressed point picks them. If nothing is marked, the path is left alone.
    if (item->GetType() == ITEM_MILL_PATH && !MarkMillPathArcs(*item, TRct<int>(p.x, p.y, p.x, p.y)))
        return 0;
    RunSegmentList({item}, "Segment Arc Item", MillArcs::Marked);
    return 0;
}

int SegmentWindowInput(const tagVIEWEVENT& e)
{
    TRct<int> rect;
    int handled = 0;
    if (!WindowDone(e, rect, true, "Segment Arcs", handled))
        return handled;
    RecordCorners(kKeySegmentArcs, Cmd().first, Cmd().second);
    std::vector<CDbItem*> items;
    // Arcs and mill circles found in the window pass as they are, while a mill path passes only if
    // the window marks some of its arcs. With two arcs and a path that gets no mark, the list
    // holds two items.
    for (CDbItem* item : ItemsIn(rect))
        if (item->GetType() != ITEM_MILL_PATH || MarkMillPathArcs(*item, rect))
            items.push_back(item);
    RunSegmentList(items, "Segment Arc Window", MillArcs::Marked);
    SetPrompt("Segment Arcs", kEditFirstPoint);
    return 0;
}

void SegmentArcsCommand()
{
    if (!GetLayerTable() || !IsDesignOpen())
        return;
    CSegmentArcsDialog dlg;
    if (!RunDialog(dlg, [](IWindowDialogs& w, CSegmentArcsDialog& d) { return w.ShowSegmentArcs(d); }))
        return;
    if (!ShowFilter("Segment Arcs", kSelectItem | kSelectWindow | kSelectWindowXing | kSelectGroup | kSelectLayer,
                    CSelectFilter::MakeKindArray({ITEM_ARC, ITEM_MILL_PATH, ITEM_MILL_CIRCLE})))
        return;
    // Recorded only once both the dialog and the filter bar are confirmed, so a cancelled start
    // leaves no line in the macro.
    RecordBare(kKeySegmentArcs);
    StartSegmentArcs(0);
}

// ---- transcode and polarity ---------------------------------------------------------------------

bool ShowTranscodeDialog()
{
    CTranscodeDialog dlg;
    // A macro gets true before the dialog is even opened, so the D-code already in TranscodeState
    // is used.
    if (Macro())
        return true;
    dlg.Open();
    IWindowDialogs* w = WindowDialogs();
    return w && w->ShowTranscode(dlg);
}

void EndTranscode(std::intptr_t argument)
{
    // The button set by a fresh start is kept over a finished step, since a restart does not set
    // it again.
    if (argument != kEndStepFinished)
        ShowStatusButton(nullptr, nullptr);
    EndCommon(argument);
}

void TranscodeItems(std::vector<CDbItem*> items, const char* caption)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    TRct<int> area;
    TranscodeList(*design, items, caption, &area);
    AutoRedraw();
}

int TranscodeItemInput(const tagVIEWEVENT& e)
{
    int handled = 0;
    const std::optional<TPt<int>> pressed = PickPress(e, handled);
    if (!pressed)
        return handled;
    const TPt<int> p = *pressed;
    CDbItem* item = PickAt(p);
    if (!item)
        return 0;
    EraseCrossHair();
    // Recording and the change both wait for the dialog; cancelling it leaves the item and the
    // macro untouched, and the prompt asks for the next item.
    if (TranscodeState().noPrompt || ShowTranscodeDialog()) {
        RecordPoint(kKeyTranscode, p);
        CLayerTable* design = GetLayerTable();
        CLayer* layer = design ? LayerOfEditItem(*design, *item) : nullptr;
        // TakesTranscode must stay in front of the cast below, as the filter may let through items
        // that have no D-code to set.
        if (layer && TakesTranscode(*item)) {
            // The change is made on a clone and handed to the layer as an update of the old item.
            // The clone remains owned here and is deleted at the end of the block, after
            // UpdateItem has returned.
            std::unique_ptr<CDbItem> clone(item->Clone());
            static_cast<CDbGerber&>(*clone).SetDCode(TranscodeState().newDcode);
            layer->UpdateItem(item, clone.get(), true, false, false);
            GetDesignEnv().Modified = 1;
        }
        AutoRedraw();
    }
    ShowSelectedCount(0);
    SetPromptText(kEditPickPrompt);
    return 0;
}

int TranscodeWindowInput(const tagVIEWEVENT& e)
{
    TRct<int> rect;
    int handled = 0;
    if (!WindowDone(e, rect, true, "TransCode", handled))
        return handled;
    std::vector<CDbItem*> items = ItemsIn(rect);
    SetPrompt("TransCode", kEditFirstPoint);
    if (items.empty())
        return 0;
    ShowSelectedCount(static_cast<int>(items.size()));
    // With noPrompt unset, the dialog opens for each window taken, so the new D-code can differ
    // from one window to the next. Cancelling drops this window only.
    if (!TranscodeState().noPrompt && !ShowTranscodeDialog())
        return 0;
    RecordCorners(kKeyTranscode, Cmd().first, Cmd().second);
    TranscodeItems(items, "Transcode Window");
    return 0;
}

// ---- scale D-code ------------------------------------------------------------------------------

constexpr const char* kDcodeScaleTitle = "Scale D-Code";

void EndDcodeScale(std::intptr_t argument) { EndCommon(argument); }

// The shared step: the items on their scaled copies, the view and the navigator's branches
// refreshed, the window mode's prompt back.
void ScaleSelectedItems(std::vector<CDbItem*>& items, const char* label)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    // Here the status becomes 1 only when the result is above 0, a stricter test than the one in
    // RunScaleList.
    if (ScaleDcodeItems(*design, items, label) > 0)
        SetMacroStatus(1);
    AutoRedraw();
    // Scaling puts items on copies of their apertures, so the aperture branches may have new
    // entries to show.
    UpdateNavigatorApertures();
    UpdateNavigatorCustomApertures();
    Cmd().clicks = 0;
    SetPromptText(kEditFirstPoint);
}

// With undo on the items are scaled at once (undo takes it back); else after the question,
// asked while they are highlighted.
bool ConfirmDcodeScale(std::vector<CDbItem*>& items)
{
    return GetDesignEnv().Undo || Macro() || AskAbout(items, "Confirm:", "Scale selected items?");
}

int DcodeScaleWindowInput(const tagVIEWEVENT& e)
{
    TRct<int> rect;
    int handled = 0;
    if (!WindowDone(e, rect, true, kDcodeScaleTitle, handled))
        return handled;
    // The corners are recorded even if the window turns out empty or the question is answered with
    // no.
    RecordCorners(kKeyDcodeScale, Cmd().first, Cmd().second);
    std::vector<CDbItem*> items = ItemsIn(rect);
    if (!items.empty()) {
        ShowSelectedCount(static_cast<int>(items.size()));
        if (ConfirmDcodeScale(items))
            ScaleSelectedItems(items, "Dcode Scale Window");
    }
    ShowSelectedCount(0);
    SetPrompt(kDcodeScaleTitle, kEditFirstPoint);
    if (Macro())
        FinishCommandStep();
    return 0;
}

void ShowNewDcodeButton()
{
    ShowStatusButton("New D-Code...", [] { ShowTranscodeDialog(); });
}

void EndPolarity(std::intptr_t argument) { EndCommon(argument); }

// The polarity comes from the shared TranscodeState, so whoever calls this sets it there first:
// the dialog for the command, SetPickedItemPolarity for the pop-up menu. An empty list changes
// neither the design nor the macro status.
void PolarityItems(std::vector<CDbItem*> items, const char* caption)
{
    CLayerTable* design = GetLayerTable();
    if (!design || items.empty())
        return;
    ApplyPolarity(*design, items, TranscodeState().polarity, caption);
    SetMacroStatus(1);
    AutoRedraw();
}

int PolarityItemInput(const tagVIEWEVENT& e)
{
    int handled = 0;
    const std::optional<TPt<int>> pressed = PickPress(e, handled);
    if (!pressed)
        return handled;
    const TPt<int> p = *pressed;
    RecordPoint(kKeyPolarity, p);
    if (CDbItem* item = PickAt(p)) {
        EraseCrossHair();
        ShowSelectedCount(1);
        PolarityItems({item}, "Polarity Change Item");
    }
    return 0;
}

int PolarityWindowInput(const tagVIEWEVENT& e)
{
    TRct<int> rect;
    int handled = 0;
    // Equal corners are allowed, as in Scale. No question follows: the polarity is applied as soon
    // as the window is closed.
    if (!WindowDone(e, rect, false, "Polarity", handled))
        return handled;
    RecordCorners(kKeyPolarity, Cmd().first, Cmd().second);
    PolarityItems(ItemsIn(rect), "Polarity Change Window");
    SetPrompt("Polarity", kEditFirstPoint);
    SetMacroStatus(1);
    if (Macro())
        FinishCommandStep();
    return 0;
}

void PolarityCommand()
{
    if (!GetLayerTable() || !IsDesignOpen())
        return;
    CPolarityDialog dlg;
    if (!RunDialog(dlg, [](IWindowDialogs& w, CPolarityDialog& d) { return w.ShowPolarity(d); }))
        return;
    // A group mode left from earlier is cleared, so the group is changed only if it is chosen in
    // the bar that follows.
    CurrentSelectFilter().mode &= ~static_cast<std::uint32_t>(kSelectGroup);
    if (!ShowFilter("Polarity", kSelectItem | kSelectWindow | kSelectWindowXing | kSelectGroup, ArtworkKinds()))
        return;
    dlg.Accept();
    // Composite view is switched on before the change and is not set back when the command ends.
    GetDesignEnv().ViewComposites = 1;
    StartPolarity(0);
}

// ---- delete vertex and segment ------------------------------------------------------------------

int& SegmentCount()
{
    static CSessionValue<int> count(SessionTier::Shell, "shell.deletedSegments", 0);
    return *count;
}

void EndVertexOrSegment(std::intptr_t argument, bool segment)
{
    ResumeTabs();
    // The macro status carries the number of deletions so far, not a plain success mark: three
    // corners removed give 3, and 0 means nothing was deleted.
    SetMacroStatus(segment ? SegmentCount() : DeletedItemCount());
    if (argument != kEndStepFinished) {
        ShowStatusButton(nullptr, nullptr);
        // The prompt mode a start applied is put back only at the real end of the command, not
        // between steps.
        if (Macro())
            RestoreErasePromptMode();
    }
    EndCommon(argument);
}

void EndDeleteVertex(std::intptr_t argument) { EndVertexOrSegment(argument, false); }
void EndDeleteSegment(std::intptr_t argument) { EndVertexOrSegment(argument, true); }

// With prompts on, the question is asked while the items (the two draws) or the preview's
// temporary edges are drawn in the highlight colour; they are drawn away after the answer.
bool EraseAskAbout(std::vector<CDbItem*>& items, const char* question)
{
    if (!ErasePrompts().prompts)
        return true;
    return AskAbout(items, "Confirm", question);
}

// The same with the preview's temporary edges, made only when the question is asked.
bool EraseAskWithPreview(const std::function<void(CEdgePreview&)>& show, const char* question)
{
    if (!ErasePrompts().prompts)
        return true;
    // The preview lives until the answer is in, because the highlight draws from its list of
    // edges. With prompts off it is never built.
    CEdgePreview preview;
    show(preview);
    return EraseAskAbout(preview.Items(), question);
}

int DeleteVertexInput(const tagVIEWEVENT& e)
{
    int handled = 0;
    const std::optional<TPt<int>> pressed = PickPress(e, handled);
    if (!pressed)
        return handled;
    const TPt<int> p = *pressed;
    RecordPoint(kKeyErase, p);
    CDbItem* item = PickAt(p);
    CLayerTable* design = GetLayerTable();
    // The layer is needed for each of the changes below; no item, no design or no layer leaves
    // everything as it is.
    CLayer* layer = item && design ? LayerOfEditItem(*design, *item) : nullptr;
    if (!layer)
        return 0;
    switch (item->GetType()) {
    case ITEM_DRAW: {
        TPt<int> vertex;
        // A vertex between draws belongs to two items, so a second draw meeting the picked one
        // near the point must be found; vertex receives the place where they join.
        CDbItem* other = FindJoiningDraw(*layer, *item, p, vertex);
        if (!other)
            return 0;
        ShowSelectedCount(2);
        std::vector<CDbItem*> both{item, other};
        // The order matters: question, change, count. An answer of no skips the change, and a
        // change that fails is not counted.
        if (EraseAskAbout(both, "Delete selected vertex?") && JoinDrawsAtVertex(*layer, *item, *other, vertex))
            ++DeletedItemCount();
        break;
    }
    case ITEM_POLY: {
        const CPolygon* outline = static_cast<CDbPoly*>(item)->GetOutline();
        // The corner is an index into the outline, with -1 standing for no outline or no corner
        // found, so 0 is a valid corner.
        const int corner = outline ? NearestOutlineCorner(*outline, p) : -1;
        if (corner < 0) {
            LogAssume("Erase", __LINE__);
            return 0;
        }
        // Asked first: the dimensions go only with the change, in its frame.
        if (EraseAskWithPreview([&](CEdgePreview& preview) { preview.AddOutlineCorner(*item, corner); },
                                "Delete selected vertex?") &&
            DeleteOutlineCorner(*layer, *item, corner))
            ++DeletedItemCount();
        break;
    }
    case ITEM_MILL_PATH: {
        if (EraseAskWithPreview([&](CEdgePreview& preview) { preview.AddMillPathVertex(*layer, *item, p); },
                                "Delete selected vertex?") &&
            DeleteMillPathVertex(*layer, *item, p))
            ++DeletedItemCount();
        break;
    }
    default:
        return 0;
    }
    AutoRedraw();
    return 0;
}

int DeleteSegmentInput(const tagVIEWEVENT& e)
{
    int handled = 0;
    const std::optional<TPt<int>> pressed = PickPress(e, handled);
    if (!pressed)
        return handled;
    const TPt<int> p = *pressed;
    CDbItem* item = PickAt(p);
    CLayerTable* design = GetLayerTable();
    CLayer* layer = item && design ? LayerOfEditItem(*design, *item) : nullptr;
    if (!layer)
        return 0;
    if (item->GetType() == ITEM_POLY) {
        auto* poly = static_cast<CDbPoly*>(item);
        // A raster polygon is refused before its outline is looked at. In a macro this happens
        // without a message.
        if (poly->IsRaster()) {
            if (!Macro())
                ShowMessage(MsgOk | MsgIconWarning, "Warning", kSegmentOfPolygon);
            return 0;
        }
        // As with corners, -1 covers both a missing outline and no edge found.
        const int edge = poly->GetOutline() ? NearestOutlineEdge(*poly->GetOutline(), p) : -1;
        if (edge < 0) {
            LogAssume("Erase", __LINE__);
            return 0;
        }
        if (EraseAskWithPreview([&](CEdgePreview& preview) { preview.AddOutlineEdge(*item, edge); },
                                "Delete selected segment?") &&
            DeleteOutlineEdge(*layer, *item, edge))
            ++SegmentCount();
    } else if (item->GetType() == ITEM_MILL_PATH) {
        if (EraseAskWithPreview([&](CEdgePreview& preview) { preview.AddMillPathSegment(*layer, *item, p); },
                                "Delete selected segment?") &&
            DeleteMillPathSegment(*layer, *item, p))
            ++SegmentCount();
    } else {
        // Other kinds, such as a draw, have no segment to take out here, so the call returns
        // without a redraw.
        return 0;
    }
    AutoRedraw();
    return 0;
}

// Safe to call again on a restart: the flag lets a mill edit begin once, and ResumeTabs ends it
// and clears the flag.
void SuspendTabs(const char* caption)
{
    if (!Cmd().tabsSuspended) {
        BeginMillEdit(caption, false, false, false, [] { AutoRedraw(); });
        Cmd().tabsSuspended = true;
    }
}

int StartVertexOrSegment(std::intptr_t restart, bool segment)
{
    SetCurrentCommand(segment ? kCmdEditSegmentDelete : kCmdEditVertexDelete);
    // Told whether this is a restart, because the prompt choice made during the command must carry
    // over from one deletion to the next.
    ApplyErasePromptMode(restart != 0);
    // The count and the macro status start from 0 on a fresh start only. A restart after two
    // deletions keeps the 2, so the end can report the total.
    if (!restart) {
        (segment ? SegmentCount() : DeletedItemCount()) = 0;
        SetMacroStatus(0);
    }
    const char* title = segment ? "Delete Segment" : "Delete Vertex";
    SuspendTabs(title);
    Begin(segment ? EndDeleteSegment : EndDeleteVertex, segment ? StartDeleteSegment : StartDeleteVertex,
          segment ? DeleteSegmentInput : DeleteVertexInput, title, segment ? "select segment..." : "select vertex...",
          true);
    if (!restart && ErasePrompts().buttonMode)
        ShowStatusButton(GetPromptToggleText(), [] { TogglePrompts(); });
    return 1;
}

void VertexOrSegmentCommand(bool segment)
{
    if (!GetLayerTable() || !IsDesignOpen())
        return;
    // Draws are offered for vertices, where two of them can be joined, but not for segments.
    const std::vector<int> kinds = segment ? CSelectFilter::MakeKindArray({ITEM_POLY, ITEM_MILL_PATH})
                                           : CSelectFilter::MakeKindArray({ITEM_DRAW, ITEM_POLY, ITEM_MILL_PATH});
    // Both commands work on one picked item at a time, so the mode is forced to Item instead of
    // taking over an earlier window or group mode.
    CurrentSelectFilter().mode = kSelectItem;
    if (!ShowFilter(segment ? "Delete Segment" : "Delete Vertex", kSelectItem, kinds))
        return;
    segment ? StartDeleteSegment(0) : StartDeleteVertex(0);
}

// ---- change origin and add array ----------------------------------------------------------------

void EndOriginOrArray(std::intptr_t argument) { EndCommon(argument); }

int OriginInput(const tagVIEWEVENT& e)
{
    int handled = 0;
    const std::optional<TPt<int>> pressed = PickPress(e, handled);
    if (!pressed)
        return handled;
    const TPt<int> p = *pressed;
    RecordPoint(kKeyOrigin, p);
    EraseCrossHair();
    SetPromptText("changing database origin...");
    if (CLayerTable* design = GetLayerTable())
        ChangeDesignOrigin(*design, p);
    // The coordinates have changed under the view, so it is centred on 0,0 again. The command
    // stays active and the next press moves the origin once more.
    CenterViewAt(0, 0);
    SetPromptText("enter new origin...");
    return 0;
}

// Uses the window pattern for its two corners, but shows how many items would fit while the second
// one is being chosen. The rectangle WindowStep returns is not used: PlaceArray gets the points in
// the order they were entered.
int ArrayInput(const tagVIEWEVENT& e)
{
    tagEDITCMD& c = Cmd();
    if (CancelStep(e, "Add Array"))
        return 0;
    // Only with the first corner set is there something to count. A mouse move gives its point in
    // pixels, to be converted, while typed coordinates are read from the environment; in both
    // cases the event still goes on to the drawing.
    if (c.clicks == 1 && (e.message == kMsgMouseMove || e.message == kMsgTypedPreview)) {
        const TPt<int> p = e.message == kMsgMouseMove
            ? PixelToWorld(e.x, e.y, true)
            : TPt<int>(GetDesignEnv().AbsCoords.x, GetDesignEnv().AbsCoords.y);
        const tagDESIGNENV& env = GetDesignEnv();
        SetPromptText(ArrayCountText(CountArray(c.first, p, env.ArraySpacing[0], env.ArraySpacing[1])).c_str());
        return ProgramDrawingInput(e);
    }
    const bool first = c.clicks == 0 && IsPressEvent(e);
    TRct<int> rect;
    if (first) {
        WindowStep(e, rect, true, "Add Array");
        // Each corner is recorded as a command of its own, the first one right here, so cancelling
        // before the second leaves the first in the macro.
        RecordPoint(kKeyAddArray, c.first);
        return 0;
    }
    if (!WindowStep(e, rect, true, "Add Array"))
        return IsPressEvent(e) || e.message == kMsgLButtonUp ? 0 : ProgramDrawingInput(e);
    RecordPoint(kKeyAddArray, c.second);
    CLayerTable* design = GetLayerTable();
    const int active = GetDesignEnv().ActiveLayer;
    // The active layer may have changed or gone since the command started, so it is checked again
    // before it is used.
    if (design && design->IsValidLayer(active, false))
        PlaceArray(*design->GetLayer(active), c.first, c.second);
    AutoRedraw();
    SetPromptText(kEditFirstPoint);
    return 0;
}

void AddArrayCommand()
{
    if (!GetLayerTable() || !IsDesignOpen())
        return;
    CAddArrayDialog dlg;
    if (!RunDialog(dlg, [](IWindowDialogs& w, CAddArrayDialog& d) { return w.ShowAddArray(d); }))
        return;
    RecordBare(kKeyAddArray);
    StartAddArray(0);
}

}  // namespace

// ---- starters -------------------------------------------------------------------------------------

int StartRotate(std::intptr_t restart)
{
    SetCurrentCommand(kCmdEditRotate);
    if (CurrentSelectFilter().mode & kSelectGroup) {
        // Pivot 0 needs no point, so the group is turned at once; the group bit is then cleared
        // and the second call sets up the window mode. A macro stops there with 0, as no
        // interactive step is left running.
        if (GetDesignEnv().Rotate.Pivot == 0) {
            RotateGroupNow();
            LeaveGroupMode();
            return Macro() ? 0 : StartRotate(1);
        }
        Begin(EndRotate, StartRotate, RotateGroupInput, "Rotate Group", "enter pivot point...", false);
        return 1;
    }
    // A fresh start clears the whole state. A restart keeps it only while a pop-up item is being
    // rotated, since its item and pivot step are held there.
    if (!restart || !Cmd().popup)
        Cmd() = tagEDITCMD();
    Begin(EndRotate, StartRotate, RotateWindowInput, "Rotate Window", kEditFirstPoint, false);
    return 1;
}

int StartScale(std::intptr_t restart)
{
    Cmd().items.clear();
    // The layer run is followed by the window mode in the same call, so no second call is needed,
    // and the result is 1 either way.
    if (CurrentSelectFilter().mode & kSelectLayer) {
        ScaleLayerNow();
        LeaveGroupMode();
    }
    (void)restart;
    SetCurrentCommand(kCmdEditScale);
    Cmd().clicks = 0;
    Begin(EndScale, StartScale, ScaleWindowInput, "Scale Window", kEditFirstPoint, false);
    return 1;
}

int StartSegmentArcs(std::intptr_t)
{
    SetCurrentCommand(kCmdSegmentArcs);
    SetPrompt("Segment Arcs", "");
    const std::uint32_t mode = CurrentSelectFilter().mode;
    // Tab expansion off for every scope: the path segmented is the item's own.
    CLayerTable* design = GetLayerTable();
    if (design)
        for (int i = 0; i < design->GetCount(); ++i)
            if (CLayer* l = design->GetLayer(i); l && static_cast<size_t>(i) < CurrentSelectFilter().layers.size() &&
                CurrentSelectFilter().layers[static_cast<size_t>(i)] != 0 && l->IsNCLayer() && l->HasMillPaths()) {
                SuspendTabs("Segment Arcs");
                break;
            }
    // The local mode is the scope being run. LeaveGroupMode changes the filter behind it, and the
    // second call reads that afresh: Layer becomes a crossing window, and the call ends in the
    // window branch below.
    if (mode & kSelectLayer) {
        std::vector<CDbItem*> items = LayerScopeItems();
        if (items.empty()) {
            if (!Macro())
                ShowMessage(MsgOk | MsgIconInformation, "Note", "no matching items found...");
        } else {
            // No pick has marked any arcs in this scope, so all arcs of the mill paths are
            // segmented.
            RunSegmentList(items, "Segment Arc Layer", MillArcs::All);
        }
        LeaveGroupMode();
        return Macro() ? 0 : StartSegmentArcs(1);
    }
    if (mode & kSelectGroup) {
        const int n = static_cast<int>(GetEnvironment().SelectGroupCount);
        SetPromptText((std::to_string(n) + " items in select group").c_str());
        ShowSelectedCount(n);
        // The group is asked about without a highlight, and SegmentList is called directly,
        // because RunSegmentList would ask a second time.
        if (Macro() || Ask("Confirm", "Segment selected arcs?")) {
            std::vector<CDbItem*> items = design ? SelectGroupItemsOf(*design) : std::vector<CDbItem*>();
            if (items.empty()) {
                if (!Macro())
                    ShowMessage(MsgOk | MsgIconInformation, "Note", "No select group!");
            } else if (design) {
                SegmentList(*design, items, "Segment Arc Group", MillArcs::All);
                AutoRedraw();
            }
        }
        ShowSelectedCount(0);
        LeaveGroupMode();
        return Macro() ? 0 : StartSegmentArcs(1);
    }
    Cmd().clicks = 0;
    if (mode & (kSelectWindow | kSelectWindowXing))
        Begin(EndSegmentArcs, StartSegmentArcs, SegmentWindowInput, "Segment Arcs", kEditFirstPoint, false);
    else {
        // The question shows of a picked mill path only the arcs the pick marked.
        Begin(EndSegmentArcs, StartSegmentArcs, SegmentItemInput, "Segment Arcs", kEditPickPrompt, true);
        // Switched on for picking only; EndSegmentArcs switches it off when the command ends for
        // good.
        SetMarkedSegmentsOnly();
    }
    return 1;
}

int StartTranscode(std::intptr_t restart)
{
    SetPrompt("TransCode", " ");
    // Under a macro the dialog is ruled out for the handlers installed below as well as for the
    // layer and group runs here.
    if (Macro())
        TranscodeState().noPrompt = true;
    SetCurrentCommand(kCmdEditTranscode);
    const std::uint32_t mode = CurrentSelectFilter().mode;
    CLayerTable* design = GetLayerTable();
    if (mode & kSelectLayer) {
        std::vector<CDbItem*> items = LayerScopeItems();
        if (items.empty()) {
            if (!Macro())
                ShowMessage(MsgOk | MsgIconInformation, "Note", "no matching items found.");
        } else {
            ShowSelectedCount(static_cast<int>(items.size()));
            EraseCrossHair();
            if (TranscodeState().noPrompt || ShowTranscodeDialog()) {
                // Recorded after the dialog, so a cancelled one leaves no trace in the macro, yet
                // the command still goes on in window mode.
                RecordBare(kKeyTranscode);
                TranscodeItems(items, "Transcode Layer");
            }
        }
        ShowSelectedCount(0);
        LeaveGroupMode();
        return Macro() ? 0 : StartTranscode(1);
    }
    if (mode & kSelectGroup) {
        const int n = static_cast<int>(GetEnvironment().SelectGroupCount);
        SetPromptText((std::to_string(n) + " items in select group").c_str());
        ShowSelectedCount(n);
        if (design && (TranscodeState().noPrompt || ShowTranscodeDialog())) {
            RecordBare(kKeyTranscode);
            EraseCrossHair();
            TranscodeGroup(*design);
            AutoRedraw();
        }
        ShowSelectedCount(0);
        LeaveGroupMode();
        return Macro() ? 0 : StartTranscode(1);
    }
    Cmd().clicks = 0;
    // Without a window bit the item pick is used, and the handler, prompt and pick box must all
    // follow that same choice.
    const bool window = (mode & (kSelectWindow | kSelectWindowXing)) != 0;
    Begin(EndTranscode, StartTranscode, window ? TranscodeWindowInput : TranscodeItemInput, "TransCode",
          window ? kEditFirstPoint : kEditPickPrompt, !window);
    if (!restart)
        ShowNewDcodeButton();
    return 1;
}

void ScaleDCodeCommand()
{
    if (!GetLayerTable() || !IsDesignOpen())
        return;
    CDcodeScaleDialog dlg;
    if (!RunDialog(dlg, [](IWindowDialogs& w, CDcodeScaleDialog& d) { return w.ShowDcodeScale(d); }))
        return;
    // Group and layer modes left from earlier are cleared, though the bar offers both, so scaling
    // a whole layer takes a deliberate choice.
    CurrentSelectFilter().mode &= ~static_cast<std::uint32_t>(kSelectGroup | kSelectLayer);
    if (!ShowFilter("Dcode Scale", kSelectWindow | kSelectWindowXing | kSelectGroup | kSelectLayer, ArtworkKinds()))
        return;
    RunDCodeScale(0);
}

// Layer is tried first, then group, then window; the first mode found decides. After a layer or
// group run the function calls itself once more for the window mode, except in a macro.
int RunDCodeScale(std::intptr_t)
{
    CLayerTable* design = GetLayerTable();
    SetCurrentCommand(kCmdEditDcodeScale);
    SetPrompt(kDcodeScaleTitle, "working...");
    const std::uint32_t mode = CurrentSelectFilter().mode;
    if (design && (mode & kSelectLayer)) {
        RecordBare(kKeyDcodeScale);
        std::vector<CDbItem*> items = LayerScopeItems();
        if (items.empty()) {
            if (!Macro())
                ShowMessage(MsgOk | MsgIconInformation, "Note", "no matching items found...");
        } else {
            ShowSelectedCount(static_cast<int>(items.size()));
            EraseCrossHair();
            if (ConfirmDcodeScale(items))
                ScaleSelectedItems(items, "Dcode Scale Layer");
        }
        ShowSelectedCount(0);
        LeaveGroupMode();
        return Macro() ? 0 : RunDCodeScale(1);
    }
    if (design && (mode & kSelectGroup)) {
        RecordBare(kKeyDcodeScale);
        std::vector<CDbItem*> items = SelectGroupItemsOf(*design);
        // The group is scaled without the question the layer and window scopes ask.
        ScaleSelectedItems(items, "Dcode Scale Group");
        LeaveGroupMode();
        return Macro() ? 0 : RunDCodeScale(1);
    }
    if (design && (mode & (kSelectWindow | kSelectWindowXing))) {
        Cmd().clicks = 0;
        Begin(EndDcodeScale, RunDCodeScale, DcodeScaleWindowInput, kDcodeScaleTitle, kEditFirstPoint, false);
        return 1;
    }
    // With no design or none of the handled modes, the command number and prompts set above are
    // taken back, so nothing seems to be running.
    SetCurrentCommand(-1);
    SetPrompt(nullptr, nullptr);
    return 0;
}

int StartPolarity(std::intptr_t)
{
    SetCurrentCommand(kCmdEditPolarity);
    SetMacroStatus(0);
    const std::uint32_t mode = CurrentSelectFilter().mode;
    if (mode & kSelectGroup) {
        CLayerTable* design = GetLayerTable();
        ShowSelectedCount(static_cast<int>(GetEnvironment().SelectGroupCount));
        RecordBare(kKeyPolarity);
        SetPrompt("Polarity", "updating...");
        // The group's items are changed without a question. Clearing the group mode afterwards is
        // what keeps the call below from coming back here.
        if (design)
            PolarityItems(SelectGroupItemsOf(*design), "Polarity Change Group");
        ShowSelectedCount(0);
        LeaveGroupMode();
        return StartPolarity(1);
    }
    Cmd().clicks = 0;
    const bool window = (mode & (kSelectWindow | kSelectWindowXing)) != 0;
    Begin(EndPolarity, StartPolarity, window ? PolarityWindowInput : PolarityItemInput, "Polarity",
          window ? kEditFirstPoint : kEditPickPrompt, !window);
    return 1;
}

int StartDeleteVertex(std::intptr_t restart) { return StartVertexOrSegment(restart, false); }
int StartDeleteSegment(std::intptr_t restart) { return StartVertexOrSegment(restart, true); }

int StartChangeOrigin(std::intptr_t)
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return 0;
    // Checked before anything is recorded or started. The reason goes to the log in each case,
    // while the message box is kept from a macro run.
    if (OriginLockedByExternalNets(*design)) {
        constexpr const char* text = "External net data must be deleted prior to changing the origin.";
        if (!Macro())
            ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
        AddLogLine(text, LOG_WARNING);
        return 0;
    }
    RecordBare(kKeyOrigin);
    SetCurrentCommand(kCmdEditOrigin);
    // No restart callback is given: OriginInput keeps the command going by itself and asks for the
    // next point.
    SetActiveCommand(EndOriginOrArray, 0, nullptr, 0);
    SetDrawingWndProc(OriginInput);
    EnablePointEntry();
    SetPrompt("Change Origin", "enter new origin...");
    return 1;
}

int StartAddArray(std::intptr_t)
{
    const tagDESIGNENV& env = GetDesignEnv();
    // The spacing divides the window into rows and columns, so zero or less in either direction is
    // refused; a macro is refused without a message.
    if (env.ArraySpacing[0] <= 0 || env.ArraySpacing[1] <= 0) {
        if (!Macro())
            ReportError("Item spacing can't be zero!", -3);
        return 0;
    }
    CLayerTable* design = GetLayerTable();
    // This is a warning only. The array command starts anyway, so the tool can be changed before
    // the points are entered.
    if (design && design->IsValidLayer(env.ActiveLayer, false) && design->GetLayer(env.ActiveLayer)->IsNCLayer() &&
        env.CurrentTool == 0)
        ShowMessage(MsgOk | MsgIconWarning, "Warning",
                    "Active tool is 0!\nPlease change before adding drill/mill data.");
    Cmd().clicks = 0;
    SetCurrentCommand(kCmdAddArray);
    SetActiveCommand(EndOriginOrArray, 0, nullptr, 0);
    SetDrawingWndProc(ArrayInput);
    EnablePointEntry();
    SetPrompt("Add Array", kEditFirstPoint);
    return 1;
}

// ---- the pop-up menu's items -----------------------------------------------------------------------

void RotatePickedItem(CDbItem& item)
{
    CRotateDialog dlg;
    if (!ShowRotateDialog(dlg))
        return;
    tagEDITCMD& c = Cmd();
    // The state is reset before the item goes in, so nothing from an earlier window is rotated
    // along with it.
    c = tagEDITCMD();
    c.items = {&item};
    c.popup = true;
    if (GetDesignEnv().Rotate.Pivot == 1) {
        SetCurrentCommand(kCmdEditRotate);
        Begin(EndRotate, StartRotate, RotateWindowInput, "Rotate Window", "enter pivot point...", false);
        // State 2 skips the window: RotateWindowInput passes the next event straight to
        // RotatePivotInput, which finds the item already listed and popup set.
        c.clicks = 2;
        return;
    }
    RunRotateList(TPt<int>(0, 0), false);
    c.popup = false;
}

void TranscodePickedItem(CDbItem& item)
{
    EraseCrossHair();
    if (!TranscodeState().noPrompt && !ShowTranscodeDialog())
        return;
    // The item was chosen by menu, so its own location is recorded in place of a pick; a replay
    // then picks at that point.
    const TPt<int> at = item.GetLocation();
    RecordPoint(kKeyTranscode, at);
    CLayer* layer = item.GetLayer();
    // The same clone and update as in TranscodeItemInput, with the layer taken from the item
    // itself. The kind check again protects the cast.
    if (layer && TakesTranscode(item)) {
        std::unique_ptr<CDbItem> clone(item.Clone());
        static_cast<CDbGerber&>(*clone).SetDCode(TranscodeState().newDcode);
        layer->UpdateItem(&item, clone.get(), true, false, false);
        GetDesignEnv().Modified = 1;
    }
    AutoRedraw();
}

void SetPickedItemPolarity(CDbItem& item, int polarity)
{
    // The choice is stored in the shared state because PolarityItems reads it from there, so it
    // also stays as the polarity for later.
    TranscodeState().polarity = polarity;
    GetDesignEnv().ViewComposites = 1;
    PolarityItems({&item}, "Polarity Change Item");
}

void BringPickedItemToFront(CDbItem& item)
{
    if (CLayer* layer = item.GetLayer())
        BringItemToFront(*layer, item);
    AutoRedraw();
}

void RotateDesignCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return;
    CRotateDialog dlg("Rotate Design");
    if (!ShowRotateDialog(dlg))
        return;
    // Set on this path too, since the flag may still be true from an earlier rotation of the
    // external nets and EndCommon does not clear it.
    Cmd().externalNets = false;
    if (GetDesignEnv().Rotate.Pivot == 1) {
        StartRotatePivot(0);
        return;
    }
    // Without a pivot to enter, the design turns about its own centre at once, and no command is
    // left active.
    RotateDesign(*design, DesignCentre(*design));
    AutoRedraw();
}

void RotateExternalNetsCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return;
    CLayer* layer = ExternalNetLayer(*design);
    // Checked before the dialog, so nobody sets an angle for nothing; under a macro the command
    // simply returns.
    if (!layer || layer->IsEmpty(true)) {
        if (!Macro())
            ShowMessage(MsgOk | MsgIconWarning, "Warning", "No external net data to rotate!");
        return;
    }
    CRotateDialog dlg("Rotate External Nets");
    if (!ShowRotateDialog(dlg))
        return;
    Cmd().externalNets = true;
    if (GetDesignEnv().Rotate.Pivot == 1) {
        StartRotatePivot(0);
        return;
    }
    // The centre is that of the external net layer's extents, not of the whole design, so the nets
    // turn in place.
    RotateExternalNets(*design, layer->GetExtents(true).GetCenter());
    AutoRedraw();
}

void ExplodeCustomsCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return;
    CExplodeCustomsDlg dialog(*design);
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowExplodeCustoms(dialog))
        return;
    // Opened only to capture the settings for the macro editor.
    if (IsRecordingOnly())
        return;
    RecordMacroLine("DCEXPAND");
    ExpandCustoms(*design);
    AutoRedraw();
}

void RegisterEditCommands()
{
    RegisterCommandOperation(kCmdExplodeCustoms, [](int) { ExplodeCustomsCommand(); });
    RegisterCommandOperation(kCmdEditRotate, [](int) { RotateCommand(); });
    RegisterCommandOperation(kCmdEditScale, [](int) { ScaleCommand(kCmdEditScale); });
    RegisterCommandOperation(kCmdSegmentArcs, [](int) { SegmentArcsCommand(); });
    RegisterCommandOperation(kCmdEditTranscode, [](int) {
        // StartTranscode does not check for an open design itself, so the check is made here; the
        // other commands make it in their own functions.
        if (GetLayerTable() && IsDesignOpen())
            StartTranscode(0);
    });
    RegisterCommandOperation(kCmdEditPolarity, [](int) { PolarityCommand(); });
    RegisterCommandOperation(kCmdEditDcodeScale, [](int) { ScaleDCodeCommand(); });
    RegisterCommandOperation(kCmdEditVertexDelete, [](int) { VertexOrSegmentCommand(false); });
    RegisterCommandOperation(kCmdEditSegmentDelete, [](int) { VertexOrSegmentCommand(true); });
    RegisterCommandOperation(kCmdEditOrigin, [](int) { StartChangeOrigin(0); });
    RegisterCommandOperation(kCmdAddArray, [](int) { AddArrayCommand(); });
    // Ctrl+Y without a design: the same dialog sets the HPGL reader's scale and offsets.
    RegisterHotKeyOperation(kActionImportScaleDialog, [] {
        ScaleCommand(-1);
        return 0;
    });
}
