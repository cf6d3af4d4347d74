/*
 * Deletes parts interactively, by single clicks or by a two-corner window, depending on the select
 * filter's mode at the start. Both input handlers find parts by their extents box, ask for
 * confirmation when required, and delete through the undoable part deletion. The command stays
 * active after each deletion, and a running total is kept in session state for the macro status. A
 * status button can switch the questions off, and that choice outlasts the command.
 */
#include "shell/DeletePartsCommand.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "assembly/parts/PartDeletion.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/SelectFilter.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "macro/Macro.h"
#include "model/Block.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/PartBlock.h"
#include "parts/PartHighlight.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

// The cancel test of interactive input (appsvc/AbortCheck.h, whose message names clash with the
// shell's own).
bool IsCancelMessage(int message, unsigned long long wParam, long long lParam);

namespace deleteparts {
namespace {

constexpr const char* kPartsPickTitle = "Delete Item";
constexpr const char* kPartsWindowTitle = "Delete Window";
constexpr const char* kPartsFirstPoint = "enter first point...";
constexpr const char* kPartsSecondPoint = "enter second point...";
// The layer types the filter offers (as for Delete).
constexpr unsigned kDeletePartsLayerMask = 0x2FFFFC8;
// A tenth of an inch around a highlighted window's parts.
constexpr int kPartsHighlightMargin = 254000;

// State of one run of the command. Corners is 0 while the first point is awaited and 1 while the
// box is open; first and firstMs are meaningful only in the latter case.
struct tagDELETEPARTS {
    int deleted = 0;
    bool buttonOffered = false;
    bool windowMode = false;
    int corners = 0;
    TPt<int> first{0, 0};
    std::uint64_t firstMs = 0;
    bool boxShown = false;
    // The parts found in the window, by id.
    std::vector<int32_t> found;
};

tagDELETEPARTS& State()
{
    static CSessionValue<tagDELETEPARTS> state(SessionTier::Shell, "shell.deleteParts");
    return *state;
}

bool MacroRuns() { return GetDesignEnv().MacroRunning != 0; }

// A macro asks nothing; without undo every deletion asks; else the switch says.
bool Asks() { return !MacroRuns() && (GetDesignEnv().Undo == 0 || !DeletePartsPromptsOff()); }

// The label names what a click will do, not the present state: with prompts off it reads "Enable
// Prompts".
const char* ToggleText() { return DeletePartsPromptsOff() ? "Enable Prompts" : "Disable Prompts"; }

void OfferSwitch()
{
    tagDELETEPARTS& s = State();
    // The switch is offered only where Asks() would heed it: a macro never asks, and without undo
    // the question cannot be turned off.
    s.buttonOffered = !MacroRuns() && GetDesignEnv().Undo != 0;
    if (!s.buttonOffered) {
        ShowStatusButton(nullptr, nullptr);
        return;
    }
    ShowStatusButton(ToggleText(), [] {
        DeletePartsPromptsOff() = !DeletePartsPromptsOff();
        SetStatusButtonText(ToggleText());
    });
}

// Begin and end calls to the view stay paired because boxShown filters out repeats, so callers may
// hide a box that was never shown. The first corner must be stored before the box is turned on.
void ShowBox(bool on)
{
    tagDELETEPARTS& s = State();
    if (on && !s.boxShown)
        ViewCommandHost().BeginRubberBox(s.first);
    else if (!on && s.boxShown)
        ViewCommandHost().EndRubberBox();
    s.boxShown = on;
}

TPt<int> EventPoint(const tagVIEWEVENT& e)
{
    // A typed point arrives through the environment's absolute coordinates; the event's own x and
    // y are pixels and are converted only for mouse events.
    if (e.message == kMsgTypedPoint)
        return TPt<int>(GetDesignEnv().AbsCoords.x, GetDesignEnv().AbsCoords.y);
    return PixelToWorld(e.x, e.y, true);
}

bool Ask(const char* question)
{
    return ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", question) == IdYes;
}

void Rebuild()
{
    NavigatorUpdates().UpdateParts();
    NavigatorUpdates().UpdateNets();
    AutoRedraw();
}

// The window's parts highlighted and brought into view; the slots are the parts' own.
void HighlightParts(CLayerTable& design, const std::vector<int32_t>& ids)
{
    // The union starts from the first non-empty box, so the empty start value never enters the min
    // and max. Boxes (0,0)-(100,100) and (50,-20)-(300,80) give (0,-20)-(300,100), and the margin
    // is then added on each side.
    TRct<int> box = TRct<int>::Empty();
    for (const int32_t id : ids)
        if (CPartBlock* part = design.FindPartBlock(id)) {
            const TRct<int> r = PartHighlights().ShowInView(*part, false, false);
            if (!r.IsEmpty())
                box = box.IsEmpty() ? r
                                    : TRct<int>(std::min(box.x1, r.x1), std::min(box.y1, r.y1),
                                                std::max(box.x2, r.x2), std::max(box.y2, r.y2));
        }
    if (!box.IsEmpty())
        ZoomToRect(TRct<int>(box.x1 - kPartsHighlightMargin, box.y1 - kPartsHighlightMargin, box.x2 + kPartsHighlightMargin,
                             box.y2 + kPartsHighlightMargin));
}

void ReleaseParts(CLayerTable& design, const std::vector<int32_t>& ids)
{
    for (const int32_t id : ids)
        if (CPartBlock* part = design.FindPartBlock(id))
            PartHighlights().Unhighlight(*part, false);
    AutoRedraw();
}

// A part instance is found by its part's box (pads and placed outline), on a side the view shows.
bool PartFindable(const CPartBlock& part, TRct<int>& box)
{
    // The box is filled here for the caller, which uses it for its own test. A part without
    // extents cannot be found by click or window.
    if (!part.GetExtents(box) || box.IsEmpty())
        return false;
    for (const CDbInstance* instance : part.GetInstances())
        if (instance && instance->IsShown())
            return true;
    return false;
}

// The first part in block order whose box holds the point.
CPartBlock* PartAt(CLayerTable& design, const TPt<int>& p)
{
    for (CPartBlock* part : design.GetPartBlocks()) {
        TRct<int> box;
        // Edges count as hits. Where boxes overlap, block order decides, not which part is nearer
        // to the point.
        if (part && PartFindable(*part, box) && p.x >= box.x1 && p.x <= box.x2 && p.y >= box.y1 && p.y <= box.y2)
            return part;
    }
    return nullptr;
}

void DeleteAt(const TPt<int>& point)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    SetLastEnteredPoint(point.x, point.y);
    CPartBlock* part = PartAt(*design, point);
    if (!part)
        return;
    EraseCrossHair();
    ShowSelectedCount(1);
    // The last arguments have the part shown before the question and the view refreshed after the
    // deletion. DeletePart adds to the total itself, so nothing is counted here.
    DeletePart(*design, part, !Asks(), true, true);
    ShowSelectedCount(0);
}

void CloseWindow(const TRct<int>& window)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    tagDELETEPARTS& s = State();
    // The crossing bit is read from the filter at each window, whereas the choice between window
    // and pick was fixed when the command started.
    s.found = CollectPartsInWindow(*design, window, (CurrentSelectFilter().mode & kSelectWindowXing) != 0);
    if (!s.found.empty()) {
        ShowSelectedCount(static_cast<int>(s.found.size()));
        // Asked once and kept, so that highlighting and releasing stay paired even if the prompt
        // setting changes in between.
        const bool ask = Asks();
        if (ask)
            HighlightParts(*design, s.found);
        const bool yes = !ask || Ask("Delete selected parts?");
        if (yes) {
            // ReleaseParts looks the parts up by id, so it has to run while they are still in the
            // design.
            if (ask)
                ReleaseParts(*design, s.found);
            SetPromptText("working...");
            // The window's parts go in one undo step.
            const int deleted = DeletePartsUndoable(*design, s.found);
            State().deleted += deleted;
            if (deleted > 0)
                Rebuild();
        } else if (GetDesignEnv().MinimizeRedraws == 0) {
            ReleaseParts(*design, s.found);
        }
    }
    s.found.clear();
    ShowSelectedCount(0);
    // The command is ready for another window whether parts were deleted, kept or not found.
    SetPrompt(kPartsWindowTitle, kPartsFirstPoint);
}

int PickInput(const tagVIEWEVENT& e)
{
    if (IsCancelMessage(e.message, static_cast<unsigned long long>(e.key), 0)) {
        EndActiveCommand();
        return 0;
    }
    if (e.message == kMsgTypedPoint || e.message == kMsgLButtonDown) {
        DeleteAt(EventPoint(e));
        return 0;
    }
    return ProgramDrawingInput(e);
}

int WindowInput(const tagVIEWEVENT& e)
{
    tagDELETEPARTS& s = State();
    if (IsCancelMessage(e.message, static_cast<unsigned long long>(e.key), 0)) {
        // The first cancel drops only the open box and returns to the first corner; a cancel with
        // no corner set ends the command.
        if (s.corners > 0) {
            ShowBox(false);
            s.corners = 0;
            SetPrompt(kPartsWindowTitle, kPartsFirstPoint);
        } else {
            EndActiveCommand();
        }
        return 0;
    }
    const bool typed = e.message == kMsgTypedPoint;
    if (s.corners == 0 && (typed || e.message == kMsgLButtonDown)) {
        s.first = EventPoint(e);
        s.firstMs = TickCount();
        s.corners = 1;
        ShowBox(true);
        SetPromptText(kPartsSecondPoint);
        return 0;
    }
    // Button release counts as a second corner too, so a window can be made by dragging as well as
    // by two clicks.
    if (s.corners == 1 && (typed || e.message == kMsgLButtonDown || e.message == kMsgLButtonUp)) {
        const TPt<int> p = EventPoint(e);
        // Sooner than the click delay, or at the first corner: the same click, not a window.
        if (!IsNextPointTaken(s.firstMs, TickCount(), s.first, p))
            return 0;
        EraseCrossHair();
        // The box is taken down and the corner count reset before CloseWindow, which may put up a
        // question and must not do so with a half-finished window.
        ShowBox(false);
        s.corners = 0;
        // The corners may come in any order; CollectPartsInWindow relies on x1 and y1 being the
        // smaller values.
        CloseWindow(NormalizedRectangle(s.first, p));
        return 0;
    }
    return ProgramDrawingInput(e);
}

void Begin(ViewInputHandler handler, const char* title, const char* prompt)
{
    // StartDeleteParts is registered as the restart step with argument 1, which makes it skip
    // OfferSwitch, as the button is already in place.
    SetActiveCommand(EndDeleteParts, 0, StartDeleteParts, 1);
    SetDrawingWndProc(handler);
    EnablePointEntry();
    SetPrompt(title, prompt);
}

}  // namespace
}  // namespace deleteparts


bool& DeletePartsPromptsOff()
{
    static CSessionValue<bool> off(SessionTier::Shell, "shell.deletePartsPromptsOff", false);
    return *off;
}

int DeletedPartCount() { return deleteparts::State().deleted; }

// Deletes one part and returns true only if it is really gone; a null part, a refusal or a failed
// deletion gives false and leaves the total unchanged.
bool DeletePart(CLayerTable& design, CPartBlock* part, bool doNotAsk, bool showFirst, bool redraw)
{
    using namespace deleteparts;  // names prefixed: unity batches share scopes
    if (!part)
        return false;
    if (!doNotAsk) {
        if (showFirst)
            PartHighlights().ShowInView(*part, true, true);
        const bool yes = Ask("Delete selected part?");
        // The highlight is removed after either answer, and before the deletion, while the part
        // reference is still good.
        if (showFirst)
            PartHighlights().Unhighlight(*part, true);
        if (!yes)
            return false;
    }
    // The list holds a single id, so 1 is the only count that means success.
    if (DeletePartsUndoable(design, {part->Id}) != 1)
        return false;
    ++State().deleted;
    if (redraw)
        Rebuild();
    return true;
}

std::vector<int32_t> CollectPartsInWindow(CLayerTable& design, const TRct<int>& window, bool crossing)
{
    using namespace deleteparts;  // names prefixed: unity batches share scopes
    // Part blocks, not their instances: a part with two instances inside is gathered once.
    std::vector<int32_t> ids;
    for (CPartBlock* part : design.GetPartBlocks()) {
        TRct<int> box;
        if (!part || !PartFindable(*part, box))
            continue;
        // Edges are inclusive. For a window (0,0)-(1000,1000), a box (900,100)-(1100,200) is not
        // inside because 1100 exceeds 1000, but it does touch, so it is gathered only when
        // crossing is set.
        const bool inside = box.x1 >= window.x1 && box.x2 <= window.x2 && box.y1 >= window.y1 && box.y2 <= window.y2;
        const bool touches = box.x1 <= window.x2 && box.x2 >= window.x1 && box.y1 <= window.y2 && box.y2 >= window.y1;
        if ((inside || (crossing && touches)) && std::find(ids.begin(), ids.end(), part->Id) == ids.end())
            ids.push_back(part->Id);
    }
    return ids;
}

int StartDeleteParts(std::intptr_t restart)
{
    using namespace deleteparts;  // names prefixed: unity batches share scopes
    SetCurrentCommand(kCmdDeleteParts);
    tagDELETEPARTS& s = State();
    if (!restart)
        OfferSwitch();
    s.deleted = 0;
    SetMacroStatus(0);
    // Remembered for the whole run, because EndDeleteParts must undo the same mode, rubber box or
    // pick box, even if the filter has changed since.
    s.windowMode = (CurrentSelectFilter().mode & (kSelectWindow | kSelectWindowXing)) != 0;
    if (s.windowMode) {
        s.corners = 0;
        Begin(WindowInput, kPartsWindowTitle, kPartsFirstPoint);
    } else {
        GetEnvironment().ShowPickBox(true);
        Begin(PickInput, kPartsPickTitle, "select item...");
    }
    return 1;
}

void EndDeleteParts(std::intptr_t argument)
{
    using namespace deleteparts;  // names prefixed: unity batches share scopes
    tagDELETEPARTS& s = State();
    RestoreDrawingWndProc();
    DisablePointEntry();
    if (s.windowMode) {
        ShowBox(false);
        s.corners = 0;
        s.found.clear();
    } else {
        GetEnvironment().ShowPickBox(false);
    }
    // The total of this run becomes the macro status, replacing the 0 set at the start.
    SetMacroStatus(s.deleted);
    // An end with kEndStepFinished keeps the button, prompt and current command in place; other
    // endings clear them.
    if (argument != kEndStepFinished) {
        ShowStatusButton(nullptr, nullptr);
        s.buttonOffered = false;
        SetPrompt(nullptr, nullptr);
        SetCurrentCommand(-1);
    }
}

void RegisterDeletePartsCommand()
{
    RegisterCommandOperation(kCmdDeleteParts, [](int) {
        if (!GetLayerTable() || !IsDesignOpen())
            return;
        // Only the window modes stay; with none the filter falls back to a pick.
        CSelectFilter& filter = CurrentSelectFilter();
        // A stored mode of kSelectItem with kSelectWindow becomes kSelectWindow alone, while
        // kSelectItem alone becomes 0 and is put back below, so the dialog opens with at least one
        // mode set.
        filter.mode &= static_cast<std::uint32_t>(kSelectWindow | kSelectWindowXing);
        if (filter.mode == 0)
            filter.mode = kSelectItem;
        // Item kinds start switched off, and only instances are enabled, since the command works
        // on parts.
        std::vector<int> kinds(kFilterKinds, 0);
        kinds[ITEM_INSTANCE] = 1;
        if (::ShowSelectFilter(filter, "Delete Parts", kSelectItem | kSelectWindow | kSelectWindowXing, kinds,
                               deleteparts::kDeletePartsLayerMask, false, false))
            StartDeleteParts(0);
    });
}
