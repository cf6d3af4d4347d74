/*
 * Runs the commands that add items as a chain of points: draws, polylines and V-cuts, or slots,
 * routs and mill paths on NC layers. The starters choose a kind to suit the active layer and meet
 * in StartChainOnLayer, which fills the session's chain state and installs AddChainViewInput. That
 * handler sorts events into cancel, mode key, point and other input; ChainPoint moves the step
 * between 0, 1 and 2, and a completed step makes the chain go on from the new item's end. Feedback
 * and prompt are rebuilt from the state after a change, and EndAddChain gives back the angle snap
 * and the mill path display.
 */
#include "shell/AddChainCommand.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ViewCoords.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/MacroRecorder.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "nc/millpath/MillPath.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandKeys.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/VCutCommands.h"
#include "shell/ViewCommands.h"
#include "view/ItemDraw.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr int kChainKeyArc = 'A';
constexpr int kChainKeyTangent = 'T';
constexpr int kChainKeyU = 'U';
constexpr int kChainKey90 = '9';

struct tagADDCHAIN {
    tagCHAINSTEPS steps;
    // 0: no point yet; 1: steps.point holds the chain's end; 2: `second` holds a point as well and
    // the next one completes an arc through it.
    int step = 0;
    TPt<int> second{0, 0};
    std::uint64_t pointMs = 0;
    // The active layer's number when the chain started. AddChainViewInput ends the chain when the
    // environment holds another one.
    int layer = -1;
    std::int64_t firstIndex = -1;  // the layer's slots above this are this run's
    bool millEdit = false;  // the mill path display is set for editing
    bool snapSaved = false;  // tangent mode keeps the angle snap off
    int savedSnap = 0;
    CPoint cursor{0, 0};
    // Both flags hold the result of a push, so DropChainBands pops exactly what is on the stack.
    bool cursorPushed = false;
    bool bandPushed = false;
    tagRUBBERBAND cursorBand;
    tagRUBBERBAND band;
};

tagADDCHAIN& Chain()
{
    static CSessionValue<tagADDCHAIN> state(SessionTier::Shell, "shell.addChain");
    return *state;
}

// The check boxes of the chain's questions ("Display this dialog only if shift key is pressed.")
// and where the box was last closed; kept across runs of the command.
struct tagCHAINANSWERS {
    bool addToPolyline = false;
    bool closePolyline = false;
    bool addToPath = false;  // both mill path questions of adding
    bool closePath = false;
    CRect placement;
};

tagCHAINANSWERS& ChainAnswers()
{
    static CSessionValue<tagCHAINANSWERS> answers(SessionTier::Shell, "shell.addChainAnswers");
    return *answers;
}

// Yes without asking while a macro runs, or when the box's check was ticked and Shift is up.
bool AskChainQuestion(const char* text, bool& remembered, bool shiftHeld, CDbItem* highlighted, CLayer& layer)
{
    if (GetDesignEnv().MacroRunning || (remembered && !shiftHeld))
        return true;
    EraseCrossHair();
    // The path the question is about in the pick colour; the redraw after the answer restores it.
    if (highlighted)
        DrawSingleItem(*highlighted, &layer, 0, RopCopyPen, nullptr);
    // Copies of the texts, since the next SetPrompt replaces the prompt and both have to be put
    // back after the box closes.
    const std::string command = GetPromptCommand(), prompt = GetPrompt();
    SetPrompt(command.c_str(), "confirm...");
    CMessageBoxEx box("Confirm", text, {"Yes", "No"}, true, remembered);
    // Before the first answer there is no stored rectangle to use, so one without a width is
    // passed over.
    if (ChainAnswers().placement.Width() > 0)
        box.SetPlacement(ChainAnswers().placement);
    const int answer = box.DoModal();
    remembered = box.GetCheck();
    ChainAnswers().placement = box.GetPlacement();
    SetPrompt(command.c_str(), prompt.c_str());
    if (highlighted)
        RunViewOperation(ViewOp::Redraw);
    // The first slot id belongs to the first button, Yes; any other result counts as No.
    return answer == kBoxSlotIds[0];
}

bool IsNcKind(int kind) { return kind == kChainSlot || kind == kChainRout || kind == kChainMillPath; }

// Slots and V-cuts take no mode keys.
bool HasModeKeys(int kind) { return kind != kChainSlot && kind != kChainVCut; }

const char* ChainTitle(int kind)
{
    switch (kind) {
    case kChainSlot:
        return "Add Slot";
    case kChainRout:
        return "Add Rout";
    case kChainMillPath:
        return "Add Mill Path";
    case kChainVCut:
        return "Add V-Cut";
    case kChainPolyline:
        return "Add Polyline";
    default:
        return "Add Draw";
    }
}

// A V-cut has no case of its own here and runs under the Add Draw number. ChainKeyword falls back
// in the same way, so its points are recorded under the Add Draw keyword.
int ChainCommandNumber(int kind)
{
    switch (kind) {
    case kChainSlot:
        return kCmdAddSlot;
    case kChainRout:
        return kCmdAddRout;
    case kChainMillPath:
        return kCmdAddMillPath;
    case kChainPolyline:
        return kCmdAddPolyline;
    default:
        return kCmdAddDraw;
    }
}

int ChainKeyword(int kind)
{
    switch (kind) {
    case kChainSlot:
        return kMacroKeywordAddSlot;
    case kChainRout:
        return kMacroKeywordAddRout;
    case kChainMillPath:
        return kMacroKeywordAddMillPath;
    case kChainPolyline:
        return kMacroKeywordAddPolyline;
    default:
        return kMacroKeywordAddDraw;
    }
}

const char* ChainPromptOf(const tagADDCHAIN& s)
{
    const tagCHAINSTEPS& c = s.steps;
    if (!HasModeKeys(c.kind))
        return "enter next point...";
    // Tangent mode is tested before the step, so the point-on-curve prompt with its key 9 appears
    // only for a plain arc at step 2.
    if (c.tangent)
        return c.arc ? "enter next point...(A)rc Off, (T)angential Off"
                     : "enter next point...(A)rc On, (T)angential Off";
    if (!c.arc)
        return "enter next point...(A)rc On, (T)angential On";
    return s.step == 2 ? "enter point on curve...(9)0 Degree Arc, (A)rc Off, (T)angential On"
                       : "enter next point...(A)rc Off, (T)angential On";
}

void DropChainBands(tagADDCHAIN& s)
{
    if (!s.cursorPushed && !s.bandPushed)
        return;
    // The erase comes while the bands are still on the stack. They are then popped in the reverse
    // order of ResetChainFeedback, the step's band before the cursor's.
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    if (s.bandPushed)
        PopRubberBand();
    if (s.cursorPushed)
        PopRubberBand();
    s.bandPushed = s.cursorPushed = false;
}

// The cursor's flash or tool circle, and the step's line or arc from the chain's end.
void ResetChainFeedback(tagADDCHAIN& s)
{
    // Everything is taken down and built again from the state, so callers change the state first
    // and then call this once. The old bands must be off the stack before s.band and s.cursorBand
    // are refilled.
    DropChainBands(s);
    CLayer* layer = ActiveAddLayer();
    if (!layer)
        return;
    const tagCHAINSTEPS& c = s.steps;
    const bool nc = IsNcKind(c.kind);
    SetCursorFeedback(s.cursorBand, *layer, nc, c.dcode, c.tool);
    s.cursorPushed = PushRubberBand(nc ? DrawRubberFixedCircle : DrawRubberFlash, &s.cursorBand);
    // Without a first point there is nothing to draw a line from, so only the cursor shape is
    // shown.
    if (s.step == 0)
        return;
    RubberBandDrawer drawer = DrawRubberLine;
    s.band = tagRUBBERBAND();
    s.band.first = c.point;
    // Picks the drawer by mode: a tangent arc when a direction is known, a three-point arc once
    // the second point is given, or an extension for a straight tangent step after an arc. In all
    // other cases, such as the first leg of a plain arc, it stays a line.
    if (c.arc && c.tangent && c.ref.valid) {
        drawer = DrawRubberTangentArc;
        s.band.third = TangentDirectionPoint(c.ref);
    } else if (c.arc && s.step == 2) {
        drawer = DrawRubberArc3;
        s.band.second = s.second;
    } else if (!c.arc && c.tangent && c.ref.valid && c.ref.isArc) {
        drawer = DrawRubberExtension;
        s.band.third = TangentDirectionPoint(c.ref);
    }
    s.bandPushed = PushRubberBand(drawer, &s.band);
    if (s.bandPushed)
        ReanchorRubberBand(drawer, &s.band, CurrentViewCoords());
}

void ShowChainPrompt(const tagADDCHAIN& s) { SetPrompt(ChainTitle(s.steps.kind), ChainPromptOf(s)); }

void RestoreAngleSnap(tagADDCHAIN& s)
{
    // The flag makes this harmless when tangent mode was never on or was already left, where
    // savedSnap holds nothing to restore.
    if (s.snapSaved)
        GetDesignEnv().Ortho.OrthoSnap = s.savedSnap;
    s.snapSaved = false;
}

// The mouse point: at a later step turned about the chain's end to the snap angle while the
// angle-snap switch differs from the Ctrl key, then on the grid.
TPt<int> ChainMousePoint(const tagADDCHAIN& s, const tagVIEWEVENT& event)
{
    const tagDESIGNENV& env = GetDesignEnv();
    const bool ctrl = (event.modifiers & kModCtrl) != 0;
    const double step = env.Ortho.SnapAngle;
    // Ctrl inverts the switch: with snap on it gives a free point, with snap off it turns snapping
    // on. The last test keeps a snap angle near zero out of the division below.
    if (s.step == 0 || (env.Ortho.OrthoSnap != 0) == ctrl || std::fabs(step) < 0.0001)
        return PixelToWorld(event.x, event.y, true);
    const TPt<int> raw = PixelToWorld(event.x, event.y, false);
    const TPt<int>& from = s.steps.point;
    const double dx = static_cast<double>(raw.x) - from.x, dy = static_cast<double>(raw.y) - from.y;
    const double distance = std::hypot(dx, dy);
    // A point on the chain's end has no direction to turn, so it only goes on the grid.
    if (distance == 0)
        return PixelToWorld(event.x, event.y, true);
    // Rounds the direction to the nearest multiple of the step, in radians, and keeps the
    // distance. With a step of 45 degrees, a direction of 50 degrees is 1.11 steps, which rounds
    // to 1 and gives 45.
    const double angle = std::round(std::atan2(dy, dx) / step) * step;
    // The turned point goes back to pixels and through the grid, so it can end up slightly off the
    // exact angle.
    const CPoint px = WorldToPixel(from.x + distance * std::cos(angle), from.y + distance * std::sin(angle));
    return PixelToWorld(px.x, px.y, true);
}

void DropConstruction(tagADDCHAIN& s)
{
    // FinishMillPathEdit works from the steps, so it has to run before the indices below are
    // cleared.
    if (CLayer* layer = ActiveAddLayer())
        FinishMillPathEdit(s.steps, *layer);
    s.steps.polyline = -1;
    s.steps.millPath = -1;
    s.steps.joinCandidate = -1;
    s.steps.takenUp = -1;
    s.steps.closeRequested = false;
}

// After a step that added something: the chain goes on from the end of the new item.
void AfterChainStep(tagADDCHAIN& s, CLayer& layer)
{
    RunViewOperation(ViewOp::Redraw);
    if (s.steps.closeRequested) {
        // The one under construction is finished: the chain starts afresh.
        s.steps.closeRequested = false;
        s.step = 0;
        FinishMillPathEdit(s.steps, layer);
        s.steps.ref = tagTANGENTREF();
        s.steps.polyline = -1;
        return;
    }
    s.step = 1;
    // The end is read back from the layer and not taken from the entered point, because joining or
    // continuing a path can put it elsewhere.
    s.steps.point = ChainEndAfterStep(s.steps, layer);
    // The next tangent step leaves in the direction of the item just added. For a mill path that
    // grows at its start, the direction is taken at that end.
    if (s.steps.tangent) {
        if (CDbItem* last = layer.GetLastItem())
            SetTangentFromItem(s.steps.ref, *last, last->GetType() == ITEM_MILL_PATH && s.steps.atStart);
    }
}

// The step from the chain's end to the second point: straight, or a tangent arc.
bool MakeSecondPointStep(tagADDCHAIN& s, CLayer& layer)
{
    // If the tangent arc cannot be made, the step goes to 2: the second point is kept and the next
    // point makes an arc through three points. A straight step that fails leaves the chain at step
    // 1 with its old end.
    const bool tangentArc = s.steps.arc && s.steps.tangent;
    const bool added =
        tangentArc ? ChainTangentArcStep(s.steps, layer, s.second) : ChainStraightStep(s.steps, layer, s.second);
    if (added)
        AfterChainStep(s, layer);
    else if (tangentArc)
        s.step = 2;
    return added;
}

// U: the last step of the polyline or mill path is undone and the chain goes on from the item
// before it, when this run made it.
void UndoChainStep(tagADDCHAIN& s)
{
    // The undo comes first, because the search below has to see the layer as it is without the
    // last step.
    UndoLast(true);
    // The path taken back to keeps the compensation it had before the edit.
    const int savedCompensation = s.steps.savedCompensation, savedCompIndex = s.steps.savedCompIndex;
    // Cleared before DropConstruction so that FinishMillPathEdit is not handed the index of the
    // path that was just undone.
    s.steps.millPath = -1;
    DropConstruction(s);
    s.step = 0;
    CLayer* layer = ActiveAddLayer();
    // Looks from the top of the layer down to the first slot of this run. With firstIndex 9, slots
    // 10 and up are looked at and older items are left alone. Slots without a live item are passed
    // over.
    for (std::int64_t k = layer ? layer->GetSlotCount() - 1 : -1; k > s.firstIndex; --k) {
        CItemSlot* slot = layer->GetSlot(k);
        if (!slot || !slot->HasLiveItem())
            continue;
        CDbItem* item = slot->item;
        if (s.steps.kind == kChainPolyline && item->GetType() == ITEM_POLY) {
            auto* poly = static_cast<CDbPoly*>(item);
            if (poly->GetOutline() && poly->GetOutline()->GetCount() > 0) {
                s.steps.polyline = k;
                s.steps.point = poly->GetOutline()->GetLastCrn()->Loc();
                s.step = 1;
            }
        } else if (s.steps.kind == kChainMillPath && item->GetType() == ITEM_MILL_PATH) {
            auto* path = static_cast<CDbMillPath*>(item);
            s.steps.millPath = k;
            // The path is continued at its end, whichever end the undone step had worked on.
            s.steps.atStart = false;
            s.steps.savedCompensation = savedCompensation;
            s.steps.savedCompIndex = savedCompIndex;
            s.steps.point = path->GetPathEndPoint();
            s.step = 1;
        }
        if (s.step == 1 && s.steps.tangent)
            SetTangentFromItem(s.steps.ref, *item, false);
        // Only the newest live item counts. If it is not of the chain's kind, the step stays 0 and
        // the next point starts a new chain.
        break;
    }
    // Back to the path the edit began from: it gets its compensation back.
    if (s.steps.millPath < 0 && layer) {
        s.steps.millPath = s.steps.takenUp;
        s.steps.savedCompensation = savedCompensation;
        s.steps.savedCompIndex = savedCompIndex;
        FinishMillPathEdit(s.steps, *layer);
        s.steps.takenUp = -1;
    }
    RunViewOperation(ViewOp::Redraw);
}

// Only these two kinds grow one item over several steps. For the others this is false, and
// ChainKey leaves U to the default handler.
bool IsUnderConstruction(const tagADDCHAIN& s)
{
    return (s.steps.kind == kChainPolyline && s.steps.polyline >= 0) ||
        (s.steps.kind == kChainMillPath && s.steps.millPath >= 0);
}

// A mode key; false when the key is not the chain's.
bool ChainKey(tagADDCHAIN& s, const tagVIEWEVENT& event)
{
    tagCHAINSTEPS& c = s.steps;
    // Letters are folded to upper case, so 'a' (97) becomes 'A' (65), since the key may come in
    // either form.
    const int key = event.key >= 'a' && event.key <= 'z' ? event.key - 'a' + 'A' : event.key;
    // Keys with Shift, Ctrl or Alt are left to other handlers, but a running macro's keys are
    // accepted whatever the modifiers say.
    if (!HasModeKeys(c.kind) || (!GetDesignEnv().MacroRunning && (event.modifiers & (kModShift | kModCtrl | kModAlt))))
        return false;
    CLayer* layer = ActiveAddLayer();
    if (!layer)
        return false;
    switch (key) {
    case kChainKeyArc:
        c.arc = !c.arc;
        // The second point was entered for the old mode, so it is forgotten; the chain's end
        // stays.
        if (s.step > 1)
            s.step = 1;
        return true;
    case kChainKeyTangent:
        c.tangent = !c.tangent;
        if (c.tangent) {
            // The switch is saved before it is cleared, and RestoreAngleSnap puts it back when
            // tangent mode or the command ends. With the snap on, the direction would be forced to
            // its own angles.
            s.savedSnap = GetDesignEnv().Ortho.OrthoSnap;
            s.snapSaved = true;
            GetDesignEnv().Ortho.OrthoSnap = 0;
            if (s.step > 0)
                SetTangentAtPoint(c.ref, *layer, c.point);
        } else {
            RestoreAngleSnap(s);
        }
        // The second point was already given for a plain arc. Start point and tangent direction
        // now fix the arc, so it is made at once with no third point.
        if (c.arc && c.tangent && s.step == 2)
            MakeSecondPointStep(s, *layer);
        return true;
    case kChainKey90: {
        // A quarter arc needs arc mode and both end points, and is not offered on NC layers.
        // Otherwise the key counts as not handled.
        if (!c.arc || s.step != 2 || layer->IsNCLayer())
            return false;
        const TPt<int> cursor = PixelToWorld(s.cursor.x, s.cursor.y, true);
        if (Add90DegreeArc(*layer, c.point, s.second, cursor, c.dcode)) {
            RunViewOperation(ViewOp::Redraw);
            // The chain goes on from the end of the quarter arc. If no arc was added its end stays
            // where it was, but the second point is forgotten either way.
            c.point = ChainEndAfterStep(c, *layer);
        }
        s.step = 1;
        return true;
    }
    case kChainKeyU:
        if (!IsUnderConstruction(s))
            return false;
        // At step 2 nothing has been added for the pending point yet, so U only forgets that point
        // and leaves the layer alone.
        if (s.step == 2)
            s.step = 1;
        else
            UndoChainStep(s);
        return true;
    default:
        return false;
    }
}

// Half the pick box in database units.
int ChainPickSquare() { return std::max(1, PixelsToDb(CurrentViewCoords(), GetEnvironment().PickBoxSize) / 2); }

// A draw, arc or polyline ending at the point: taken up as the polyline under construction,
// joined to it at the next step, or (the one under construction) closed with the next step.
void PickExistingPolyline(tagADDCHAIN& s, CLayer& layer, const TPt<int>& point, bool hasPrevious, bool shiftHeld)
{
    tagCHAINSTEPS& c = s.steps;
    const int square = ChainPickSquare();
    const tagCHAINPICK pick = FindChainEnd(layer, point, square, 2.0 * square, false);
    CItemSlot* slot = pick.index >= 0 ? layer.GetSlot(pick.index) : nullptr;
    // The item is used only if the slot still has a live one; otherwise the click is an ordinary
    // point.
    CDbItem* item = slot && slot->HasLiveItem() ? slot->item : nullptr;
    if (!item)
        return;
    tagCHAINANSWERS& answers = ChainAnswers();
    // Only the first point of a chain can take up an existing item as the polyline itself. The
    // item is replaced by a polyline made from it, and pick.atStart says which of its ends was
    // clicked.
    if (c.polyline < 0 && !hasPrevious) {
        if (!AskChainQuestion("Add the highlighted path to the polyline under construction?", answers.addToPolyline,
                              shiftHeld, item, layer))
            return;
        std::unique_ptr<CDbPoly> poly = PolylineFromItem(*item, pick.atStart);
        if (!poly)
            return;
        CUndoFrameScope frame("Add Polyline Add Existing Data");
        // The chain and the environment get the item's D-code together. If they differed,
        // AddChainViewInput would take it for a D-code change by the user and drop the polyline.
        c.dcode = GetDesignEnv().CurrentDcode = poly->GetDCodeValue();
        if (layer.DeleteItem(item, true, false, false) && layer.AddItem(poly.get(), SLOT_INDEXED, true, false))
            if (CDbItem* added = layer.GetLastItem())
                c.polyline = added->GetStoreIndex();
        RunViewOperation(ViewOp::Redraw);
    } else if (pick.index != c.polyline) {
        // With no polyline yet c.polyline is -1, so an item picked at the second point also comes
        // here. It is only noted as a candidate; nothing on the layer changes until the step is
        // made.
        if (AskChainQuestion("Add the highlighted path to the polyline under construction?", answers.addToPolyline,
                             shiftHeld, item, layer))
            c.joinCandidate = pick.index;
    } else if (AskChainQuestion("Close and end the polyline under construction?", answers.closePolyline, shiftHeld,
                                item, layer)) {
        c.closeRequested = true;
    }
}

// A mill path ending or starting at the point: continued, joined at the next step or closed.
void PickExistingMillPath(tagADDCHAIN& s, CLayer& layer, TPt<int>& point, const TPt<int>* previous, bool shiftHeld)
{
    tagCHAINSTEPS& c = s.steps;
    const int size = layer.GetNCToolSize(c.tool);
    // The search square follows the tool: half its size but at least 1, so a tool of size 0 still
    // has a square to search in.
    const tagCHAINPICK pick = FindChainEnd(layer, point, std::max(1, size / 2), 2.0 * size, true);
    CItemSlot* picked = pick.index >= 0 ? layer.GetSlot(pick.index) : nullptr;
    CDbItem* item = picked && picked->HasLiveItem() ? picked->item : nullptr;
    if (!item)
        return;
    tagCHAINANSWERS& answers = ChainAnswers();
    if (c.millPath < 0 && c.joinCandidate >= 0) {
        // A path accepted at the first point has been only a candidate so far. It is taken up now,
        // and no question is asked about the one just picked.
        TakeUpMillPath(c, layer);
        return;
    }
    if (c.millPath >= 0) {
        if (pick.index == c.millPath) {
            // The pick found the end the chain is going on from, so the user has not come round to
            // the other end and there is nothing to close.
            if (previous && *previous == pick.end)
                return;
            if (AskChainQuestion("Close and end the path under construction?", answers.closePath, shiftHeld, item,
                                 layer)) {
                c.closeRequested = true;
                // The point is a reference to the caller's, so this moves the step's end exactly
                // onto the path's end. It happens only after a Yes; after a No the point stays as
                // entered.
                point = pick.end;
            }
        } else if (AskChainQuestion("Add the highlighted path to the path under construction?", answers.addToPath,
                                    shiftHeld, item, layer)) {
            c.joinCandidate = pick.index;
            point = pick.end;
        }
        return;
    }
    if (AskChainQuestion("Add to the highlighted mill path?", answers.addToPath, shiftHeld, item, layer)) {
        c.joinCandidate = pick.index;
        // As with the D-code of a polyline, tool and environment change together, so the chain
        // does not see a tool change and drop the path.
        c.tool = GetDesignEnv().CurrentTool = item->GetTool();
        point = pick.end;
    }
}

void ChainPoint(tagADDCHAIN& s, const TPt<int>& p, bool shiftHeld)
{
    CLayer* layer = ActiveAddLayer();
    if (!layer)
        return;
    tagCHAINSTEPS& c = s.steps;
    // The point is recorded as entered, before a pick can move it to the end of a path.
    RecordMacroPoint(ChainKeyword(c.kind), true, p.x, p.y, -1);
    SetLastEnteredPoint(p.x, p.y);
    s.pointMs = TickCount();
    // A running macro does not look for existing items at its points, so no question can come up
    // for them.
    const bool picks = !GetDesignEnv().MacroRunning;
    if (s.step == 0) {
        c.point = p;
        s.step = 1;
        if (picks && c.kind == kChainPolyline)
            PickExistingPolyline(s, *layer, c.point, false, shiftHeld);
        else if (picks && c.kind == kChainMillPath)
            PickExistingMillPath(s, *layer, c.point, nullptr, shiftHeld);
        // The chain goes on from the end of what it took up.
        CItemSlot* slot = c.kind == kChainPolyline && c.polyline >= 0 ? layer->GetSlot(c.polyline) : nullptr;
        auto* poly = slot && slot->HasLiveItem() ? dynamic_cast<CDbPoly*>(slot->item) : nullptr;
        // A polyline that was taken up can end some way from the click, within the pick square, so
        // the chain's end is moved to its last corner.
        if (poly && poly->GetOutline() && poly->GetOutline()->GetCount() > 0)
            c.point = poly->GetOutline()->GetLastCrn()->Loc();
        // Comes after the picks, because the direction has to belong to the chain's final starting
        // point.
        if (c.tangent)
            SetTangentAtPoint(c.ref, *layer, c.point);
        return;
    }
    if (s.step == 1) {
        s.second = p;
        if (picks && c.kind == kChainPolyline)
            PickExistingPolyline(s, *layer, s.second, true, shiftHeld);
        else if (picks && c.kind == kChainMillPath)
            PickExistingMillPath(s, *layer, s.second, &c.point, shiftHeld);
        // A plain arc needs a third point, so nothing is added yet. A straight step or a tangent
        // arc is complete with the second.
        if (c.arc && !c.tangent)
            s.step = 2;
        else
            MakeSecondPointStep(s, *layer);
        return;
    }
    // If the arc cannot be made, step and second point stay as they are and another third point
    // can be entered.
    if (ChainThreePointStep(c, *layer, s.second, p))
        AfterChainStep(s, *layer);
}

bool StartChainOnLayer(int kind, CLayer& layer)
{
    const tagDESIGNENV& env = GetDesignEnv();
    // NC kinds work with a tool, so the D-code is checked only for the others, and before the old
    // state is touched.
    if (!IsNcKind(kind) && !CheckDrawDcode(env.CurrentDcode))
        return false;
    tagADDCHAIN& s = Chain();
    s = tagADDCHAIN();
    s.steps.kind = kind;
    s.steps.dcode = env.CurrentDcode;
    s.steps.tool = env.CurrentTool;
    s.layer = env.ActiveLayer;
    // The last slot in use before the chain: with 10 slots this is 9, and UndoChainStep goes back
    // no further than slot 10.
    s.firstIndex = layer.GetSlotCount() - 1;
    // Mill paths are edited on their base path: compensation and tab expansion are not shown.
    if (kind == kChainMillPath) {
        BeginMillEdit(ChainTitle(kind), false, false, false, [] { RunViewOperation(ViewOp::Redraw); });
        // Remembered so that EndAddChain calls EndMillEdit only when a matching BeginMillEdit was
        // made.
        s.millEdit = true;
    }
    BeginAddCommand(EndAddChain, AddChainViewInput, ChainTitle(kind), ChainPromptOf(s), ChainCommandNumber(kind));
    // A chain that replaces another keeps one set of keys.
    RemoveCommandKeys();
    if (HasModeKeys(kind)) {
        AddCommandKey("Add Arc\tA", kMsgKeyDown, 'A', 0);
        AddCommandKey("Tangential\tT", kMsgKeyDown, 'T', 0);
    }
    // Runs after the command has begun, at step 0, so it puts up the cursor shape only.
    ResetChainFeedback(s);
    if (IsNcKind(kind))
        IsActiveToolZero();
    return true;
}

void ChainNote(const char* text)
{
    if (!GetDesignEnv().MacroRunning)
        ShowMessage(MsgOk | MsgIconInformation, "Note", text);
}

// The NC kinds on an NC layer; elsewhere a chain of draws.
bool StartNcChain(int kind)
{
    CLayer* layer = ActiveAddLayer();
    if (!layer)
        return false;
    if (layer->IsNCLayer())
        return StartChain(kind);
    // The user is told about the change of command; while a macro runs ChainNote shows nothing and
    // the switch is silent.
    ChainNote("Active layer is not \"NC\" type.\nSwitching to Add Draw command.");
    return StartChain(kChainDraw);
}

}  // namespace

bool StartChain(int kind)
{
    CLayer* layer = ActiveAddLayer();
    // The kind has to suit the layer: NC kinds go only on NC layers and the others only elsewhere.
    // A mismatch returns false and starts nothing.
    if (!layer || IsNcKind(kind) != layer->IsNCLayer())
        return false;
    return StartChainOnLayer(kind, *layer);
}

bool SwitchToMillPath()
{
    ChainNote("Active layer is \"NC\" type.\nSwitching to Add Mill Path command.");
    return StartChain(kChainMillPath);
}

bool StartAddDraw()
{
    CLayer* layer = ActiveAddLayer();
    if (!layer)
        return false;
    if (layer->IsNCLayer())
        return SwitchToMillPath();
    // On a score layer the lines are V-cuts, so the same command starts the chain without mode
    // keys.
    return StartChain(layer->Type == LT_VSCORE ? kChainVCut : kChainDraw);
}

bool StartAddPolyline()
{
    CLayer* layer = ActiveAddLayer();
    if (!layer)
        return false;
    if (layer->IsNCLayer())
        return SwitchToMillPath();
    return StartChain(kChainPolyline);
}

bool StartAddMillPath() { return StartNcChain(kChainMillPath); }

bool StartAddRout() { return StartNcChain(kChainRout); }

bool StartAddSlot() { return StartNcChain(kChainSlot); }

bool StartAddVCut()
{
    CLayer* layer = ActiveAddLayer();
    if (!layer)
        return false;
    if (layer->Type == LT_VSCORE)
        return StartChain(kChainVCut);
    ChainNote("Active layer is not \"Score\" type.\nSwitching to Add Draw command.");
    // An NC layer takes no draws, so there the mill path chain is started instead.
    return layer->IsNCLayer() ? SwitchToMillPath() : StartChain(kChainDraw);
}

bool StartAddArcChain()
{
    if (!SwitchToMillPath())
        return false;
    // The chain starts with arc mode off, so its first prompt offers to turn it on. The mode is
    // set afterwards and the prompt shown again to match.
    Chain().steps.arc = true;
    ShowChainPrompt(Chain());
    return true;
}

std::int64_t ChainPolylineIndex() { return Chain().steps.polyline; }

std::int64_t ChainMillPathIndex() { return Chain().steps.millPath; }

int ChainKindOf()
{
    // The chain state exists even when no chain runs, so its kind counts only while this handler
    // is the current one; otherwise the answer is -1.
    return IsCommandActive() && CurrentViewInputHandler() == AddChainViewInput ? Chain().steps.kind : -1;
}

int AddChainViewInput(const tagVIEWEVENT& event)
{
    tagADDCHAIN& s = Chain();
    if (IsCancelEvent(event)) {
        // The first cancel ends the chain being entered but keeps the command and its modes for a
        // new one. A cancel at step 0 ends the command.
        if (s.step > 0) {
            EndMacroRecordCommand();
            EraseCrossHair();
            s.step = 0;
            DropConstruction(s);
            ResetChainFeedback(s);
            ShowChainPrompt(s);
        } else {
            EndActiveCommand();
        }
        return 0;
    }
    if (event.message == kMsgMouseMove)
        s.cursor = CPoint{event.x, event.y};
    // A key the chain does not use falls through to the default handler below.
    if (event.message == kMsgKeyDown && ChainKey(s, event)) {
        ResetChainFeedback(s);
        ShowChainPrompt(s);
        return 0;
    }
    const bool typed = event.message == kMsgTypedPoint;
    if (typed || event.message == kMsgLButtonDown || (s.step > 0 && event.message == kMsgLButtonUp)) {
        const TPt<int> p = typed ? AddEventPoint(event) : ChainMousePoint(s, event);
        // The point to compare with is the second point while an arc is pending, else the chain's
        // end. This keeps the release of a click from being taken as another point.
        const TPt<int> last = s.step == 2 ? s.second : s.steps.point;
        if (s.step > 0 && !IsNextPointTaken(s.pointMs, TickCount(), last, p))
            return 0;
        // Checked again at each point, because the D-code can change while the command runs.
        if (!IsNcKind(s.steps.kind) && !CheckDrawDcode(s.steps.dcode))
            return 0;
        ChainPoint(s, p, (event.modifiers & kModShift) != 0);
        ResetChainFeedback(s);
        ShowChainPrompt(s);
        return 0;
    }
    const int result = ProgramDrawingInput(event);
    // The default handler may have ended the command or started another, in which case the chain
    // state is no longer this one's to use.
    if (!IsCommandActive() || CurrentViewInputHandler() != AddChainViewInput)
        return result;
    const tagDESIGNENV& env = GetDesignEnv();
    // The chain's indices belong to the old layer, so the chain cannot go on. Whatever kind it
    // was, StartAddDraw begins a new one: a mill path on an NC layer, V-cuts on a score layer,
    // else draws.
    if (env.ActiveLayer != s.layer) {
        EndActiveCommand();
        StartAddDraw();
    } else if (env.CurrentDcode != s.steps.dcode || env.CurrentTool != s.steps.tool) {
        // The item under construction keeps its old D-code or tool, so it is let go and the next
        // step starts a new one. Step and chain end are kept, so the new item begins where the old
        // one stopped.
        DropConstruction(s);
        s.steps.dcode = env.CurrentDcode;
        s.steps.tool = env.CurrentTool;
        // The direction is read again at the chain's end, where the next tangent step begins.
        if (CLayer* layer = ActiveAddLayer(); layer && s.step > 0 && s.steps.tangent)
            SetTangentAtPoint(s.steps.ref, *layer, s.steps.point);
        ResetChainFeedback(s);
    }
    return result;
}

void EndAddChain(std::intptr_t)
{
    tagADDCHAIN& s = Chain();
    EraseCrossHair();
    DropChainBands(s);
    // This and the calls around it read the chain state: the path being edited, the saved snap,
    // the flags. So the state is cleared only after them; clearing it first would leave the angle
    // snap off after tangent mode.
    DropConstruction(s);
    RestoreAngleSnap(s);
    if (s.millEdit)
        EndMillEdit([] { RunViewOperation(ViewOp::Redraw); });
    s = tagADDCHAIN();
    EndMacroRecordCommand();
    CloseAddCommand();
}

void RegisterAddChainCommands()
{
    RegisterAddStarter(kCmdAddDraw, StartAddDraw);
    RegisterAddStarter(kCmdAddPolyline, StartAddPolyline);
    RegisterAddStarter(kCmdAddMillPath, StartAddMillPath);
    RegisterAddStarter(kCmdAddRout, StartAddRout);
    RegisterAddStarter(kCmdAddSlot, StartAddSlot);
    // The V-cut command is started through RunAddVCutCommand, while the other five go straight to
    // their starters here.
    RegisterAddStarter(kCmdAddVCut, RunAddVCutCommand);
}
