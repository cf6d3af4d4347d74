/*
 * Turns entered points and mode keys into a hole and subtracts it from the selected polygon. A
 * pick must set the selection first, because the subtraction returns false without one. Points
 * then build a circle, a rectangle, a moved aperture outline or a drawn outline, and all four
 * shapes meet in SubtractFromSelected, which computes the difference and passes it to
 * ReplaceWithVoidResult to confirm and swap the items. The steps share one session record, reached
 * through AddVoidState, while the shape, the prompt switch and the remembered answer are separate
 * session values that a new run leaves alone.
 */
#include "commands/add/AddPolygonVoid.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/StatusServices.h"
#include "commands/add/AddShapes.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/Session.h"
#include "fab/ItemPolys.h"
#include "fab/PolyItemConvert.h"
#include "geom/Intersect.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kVoidCaption = "Add Polygon Void";

// Held apart from tagADDVOID so that the reset in BeginAddVoidState forgets neither the answer nor
// the place of the box.
struct tagADDVOIDANSWER {
    bool remembered = false;
    CRect placement;
};

tagADDVOIDANSWER& VoidAnswer()
{
    static CSessionValue<tagADDVOIDANSWER> answer(SessionTier::Shell, "commands.addVoidAnswer");
    return *answer;
}

// While a macro runs, the confirmation counts as yes, and the missed-pick and D-code warnings are
// not shown. VoidError does not ask this and shows its box in either case.
bool VoidMacroRuns() { return GetDesignEnv().MacroRunning != 0; }

void VoidError(const char* text) { ShowMessage(MsgOk | MsgIconError, "Error", text); }

// The current D-code's aperture; null when it is not defined.
CAperture* CurrentVoidAperture()
{
    CLayerTable* table = GetLayerTable();
    CApertureList* list = table ? table->GetApertureList() : nullptr;
    const int dcode = GetDesignEnv().CurrentDcode;
    return list && list->IsDefined(dcode) ? list->GetAt(dcode) : nullptr;
}

// The drawn void's last edge as the tangent reference at its last corner.
void SetVoidTangentFromLastEdge(tagADDVOID& s) { SetTangentFromCorners(s.ref, s.drawn.GetCrns()); }

// An arc takes two entries after its start: its centre, flagged as arc with the direction, then
// its end. A quarter arc from (0,0) to (10,10) about (10,0) is stored as (0,0), (10,0) arc,
// (10,10). Corner counts therefore include centres, and code that removes an end must remove its
// centre too.
void AddVoidCorner(tagADDVOID& s, const TPt<int>& p, bool arc = false, bool cw = false) { s.drawn.AddCrn(p, arc, cw); }

// False means the tangent snap refused the line; the outline is then unchanged. The snap test
// comes before any corner is added for that reason.
bool AddVoidLine(tagADDVOID& s, const TPt<int>& anchor, TPt<int> end)
{
    if (s.tangent && s.ref.valid && !TangentLineSnap(s.ref, anchor, end))
        return false;
    if (s.drawn.IsEmpty())
        AddVoidCorner(s, anchor);
    AddVoidCorner(s, end);
    return true;
}

// Needs an earlier edge to be tangent to, so an empty outline or an invalid reference gives false.
// AddVoidPoint answers that by asking for a third point instead.
bool AddVoidTangentArc(tagADDVOID& s, const TPt<int>& anchor, const TPt<int>& end)
{
    if (s.drawn.IsEmpty() || !s.ref.valid)
        return false;
    TPt<int> centre;
    bool cw = false;
    if (!TangentArcTo(s.ref, anchor, end, centre, cw))
        return false;
    AddVoidCorner(s, centre, true, cw);
    AddVoidCorner(s, end);
    return true;
}

// The end is entered before the point on the curve, so AddVoidPoint passes its stored second point
// as the end and the newest point as onCurve. When no arc can be found, the outline stays as it
// was.
bool AddVoidArc3Pt(tagADDVOID& s, const TPt<int>& anchor, const TPt<int>& end, const TPt<int>& onCurve)
{
    TPt<int> centre;
    int radius = 0;
    bool cw = false;
    if (!ArcFromThreePoints(anchor, onCurve, end, centre, radius, cw))
        return false;
    if (s.drawn.IsEmpty())
        AddVoidCorner(s, anchor);
    AddVoidCorner(s, centre, true, cw);
    AddVoidCorner(s, end);
    return true;
}

void AddVoid90DegreeArc(tagADDVOID& s, const TPt<int>& anchor, const TPt<int>& end, const TPt<int>& cursor)
{
    const tagQUARTERARC q = QuarterArc(anchor, end, cursor);
    if (s.drawn.IsEmpty())
        AddVoidCorner(s, anchor);
    AddVoidCorner(s, q.centre, true, q.cw);
    AddVoidCorner(s, end);
    s.anchor = end;
}

// After an added edge: the anchor at the last corner, the void closed on its first corner, the
// tangent taken from the new edge.
void AfterVoidEdge(tagADDVOID& s)
{
    // Read back from the outline, not from the entered point, so the next edge starts exactly at
    // the stored corner.
    s.anchor = s.drawn.GetLastCrn()->Loc();
    // More than two corners are needed before a return to the start counts as closing.
    // CloseDrawnVoid empties the outline, so the tangent must not be taken from it afterwards,
    // hence the return.
    if (s.drawn.GetCount() > 2 && s.anchor == s.drawn.GetFirstCrn()->Loc()) {
        CloseDrawnVoid();
        return;
    }
    if (s.tangent)
        SetVoidTangentFromLastEdge(s);
}

// Replaces the selected polygon by the pieces of the list; the largest becomes the selection.
bool ReplaceWithVoidResult(const CZandroPolyList& list)
{
    tagADDVOID& s = AddVoidState();
    CLayer* layer = s.selected ? s.selected->GetLayer() : nullptr;
    // Asked before the undo frame opens and before the layer is touched, so a No leaves the
    // polygon, the selection and the undo list alone.
    if (!layer || !ConfirmAddVoid())
        return false;
    std::vector<std::unique_ptr<CDbItem>> pieces;
    PolyListToItems(pieces, &list);
    // Read now because the selected item is deleted before the pieces are added; each piece gets
    // the flag so that a clear polygon stays clear.
    const uint32_t clear = s.selected->IsClear() ? uint32_t(IF_CLEAR) : 0u;
    // The destructor ends the busy state and the undo frame on every way out, including the early
    // return when the deletion fails and an exception from the loop.
    struct Frame {
        Frame()
        {
            UndoRecorder().BeginUndoFrame();
            SetBusy(true, false);
        }
        ~Frame()
        {
            SetBusy(false, false);
            UndoRecorder().EndUndoFrame(kVoidCaption);
        }
    } frame;
    if (!layer->DeleteItem(s.selected, true, false, false))
        return false;
    s.selected = nullptr;
    // Starts below zero so that even a piece whose box has no area can become the selection. If no
    // piece can be added, the selection stays null and a new pick is needed.
    double largest = -1;
    for (std::unique_ptr<CDbItem>& piece : pieces) {
        piece->SetFlags(piece->GetFlags() | clear);
        if (!layer->AddItem(piece.get(), SLOT_INDEXED, true, false))
            continue;
        // The selection must point at the layer's item, not at the piece, because the list of
        // pieces is destroyed when this function returns.
        CDbItem* added = layer->GetLastItem();
        const TRct<int> box = added ? added->GetExtents() : TRct<int>::Empty();
        // Size is judged by the extents, not the true area: a thin diagonal piece with a 20 by 20
        // box (400) wins over a solid 10 by 10 square (100). The factors are doubles so that large
        // boxes do not overflow an int product.
        const double area = static_cast<double>(box.x2 - box.x1) * static_cast<double>(box.y2 - box.y1);
        if (added && area > largest) {
            largest = area;
            s.selected = added;
        }
    }
    return true;
}

// The selected polygon less the hole; the failures of the polygon library and of memory are
// reported here.
bool SubtractFromSelected(const std::unique_ptr<CZandroPolyList>& hole)
{
    tagADDVOID& s = AddVoidState();
    try {
        std::unique_ptr<CZandroPolyList> item = MakeItemPolyList(s.selected, true);
        std::unique_ptr<CZandroPolyList> result(item && hole ? item->Subtract(hole.get(), 3) : nullptr);
        if (!result || result->IsEmpty()) {
            VoidError("Addition of void resulted in a degenerate polygon, add aborted.");
            return false;
        }
        return ReplaceWithVoidResult(*result);
    } catch (const CMacroErrorException&) {
        throw;
    } catch (const CMallocException&) {
        ReportOperationException("adding a void to a polygon");
    } catch (const CCommandAbortException&) {
        ReportOperationException("adding a void to a polygon");
    } catch (const CZandroException&) {
        ReportOperationException("adding a void to a polygon");
    } catch (...) {
        const char* text = "Unknown exception failure when adding a void to a polygon.";
        AddLogLine(text, LOG_ERROR);
        VoidError(text);
    }
    return false;
}

}  // namespace

tagADDVOID& AddVoidState()
{
    // Callers hold the returned reference across nested calls and see their changes, such as the
    // step that CloseDrawnVoid sets back to 0.
    static CSessionValue<tagADDVOID> state(SessionTier::Shell, "commands.addVoid");
    return *state;
}

int& AddVoidShape()
{
    static CSessionValue<int> shape(SessionTier::Shell, "commands.addVoidShape");
    return *shape;
}

bool& AddVoidPromptsDisabled()
{
    static CSessionValue<bool> disabled(SessionTier::Shell, "commands.addVoidPromptsOff");
    return *disabled;
}

bool& AddVoidRememberedAnswer() { return VoidAnswer().remembered; }

void BeginAddVoidState()
{
    tagADDVOID& s = AddVoidState();
    // The saved snap must survive together with the tangent mode: if it were lost, switching
    // tangent off in a later run could not restore the Ortho setting.
    const bool arc = s.arc, tangent = s.tangent, snapSaved = s.snapSaved;
    const int savedSnap = s.savedSnap;
    s = tagADDVOID();
    s.arc = arc;
    s.tangent = tangent;
    s.snapSaved = snapSaved;
    s.savedSnap = savedSnap;
}

std::string AddVoidPrompt()
{
    const tagADDVOID& s = AddVoidState();
    if (!s.selected)
        return "select polygon...";
    switch (AddVoidShape()) {
    case kVoidCircle:
        return s.step == 0 ? "Circle - enter center point... (R)ectangle, (F)lash, (D)raw"
                           : "Circle - enter edge point... (R)ectangle, (F)lash, (D)raw";
    case kVoidRectangle:
        return s.step == 0 ? "Rectangle - enter first point... (C)ircle, (F)lash, (D)raw,"
                           : "Rectangle - enter second point... (C)ircle), (F)lash, (D)raw";
    case kVoidFlash:
        return "Flash - enter point... (C)ircle, (R)ectangle, (D)raw";
    default:
        break;
    }
    if (s.arc && s.step == 2)
        return "Draw - enter point on curve...(9)0 Degree Arc, (A)rc Off, (T)angential On, <End> to close and add void";
    const char* which = s.drawn.IsEmpty() ? "first" : "next";
    const char* pattern = s.arc ? (s.tangent ? "Draw - enter %s point...(A)rc Off, (T)angential Off, <End> to close "
                                               "and add void"
                                             : "Draw - enter %s point...(A)rc Off, (T)angential On, <End> to close "
                                               "and add void")
                                : (s.tangent ? "Draw - enter %s point...(A)rc On, (T)angential Off, <End> to close "
                                               "and add void"
                                             : "Draw - enter %s point...(A)rc On, (T)angential On, <End> to close "
                                               "and add void");
    // Each pattern holds exactly one %s. The longest text has 83 characters, so it fits the buffer
    // with room to spare; a longer wording would be cut off, not overrun.
    char text[160];
    std::snprintf(text, sizeof text, pattern, which);
    return text;
}

bool TakeVoidPick(CDbItem* found)
{
    tagADDVOID& s = AddVoidState();
    if (!found || found->GetType() != ITEM_POLY)
        return false;
    if (found->IsRasterPoly()) {
        s.selected = found;
        s.failedPicks = 0;
        return true;
    }
    s.selected = nullptr;
    return false;
}

void CountFailedVoidPick()
{
    tagADDVOID& s = AddVoidState();
    if (AddVoidPromptsDisabled() || VoidMacroRuns())
        return;
    // Only a successful pick or the box itself restarts the count within a run, so a picked
    // polygon without fill also counts towards the four if the caller reports it here.
    if (++s.failedPicks >= 4) {
        s.failedPicks = 0;
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Only polygons may be selected.");
    }
}

bool AddVoidPoint(const TPt<int>& point, std::uint64_t nowMs)
{
    tagADDVOID& s = AddVoidState();
    const TPt<int> p = point;  // the caller may pass a corner of the drawn void itself
    // The first test catches a time earlier than the last one: in unsigned arithmetic 5 - 8 wraps
    // to a huge number and would pass as a long interval.
    if (s.tookPoint && (nowMs < s.lastMs || nowMs - s.lastMs < MinPointInterval()))
        return false;
    if (s.step > 0 && p == s.anchor)
        return false;
    // Noted before the shape is handled, so a point whose edge then fails also starts a new
    // interval.
    s.tookPoint = true;
    s.lastMs = nowMs;
    switch (AddVoidShape()) {
    case kVoidCircle:
    case kVoidRectangle:
        if (s.step == 0) {
            s.anchor = p;
            s.step = 1;
        } else {
            // Reset before the cut, so the next point starts a new shape whether or not the void
            // was made. The point counts as taken even when the confirmation is refused.
            s.step = 0;
            if (AddVoidShape() == kVoidCircle)
                MakeCircleVoid(s.anchor, p);
            else
                MakeRectangleVoid(s.anchor, p);
        }
        return true;
    case kVoidFlash:
        SubtractFlashVoid(p);
        return true;
    default:
        break;
    }
    if (s.step == 0) {
        s.anchor = p;
        s.drawn = CPolygon();
        AddVoidCorner(s, p);
        s.step = 1;
        return true;
    }
    bool added = false;
    if (s.step == 1) {
        s.second = p;
        // A free arc needs a third point, so this one is only stored. A tangent arc is tried at
        // once and falls back to the same three-point entry when it fails.
        if (s.arc && !s.tangent) {
            s.step = 2;
            return true;
        }
        added = s.arc ? AddVoidTangentArc(s, s.anchor, p) : AddVoidLine(s, s.anchor, p);
        if (!added && s.arc) {
            s.step = 2;
            return true;
        }
    } else {
        added = AddVoidArc3Pt(s, s.anchor, s.second, p);
        // Back to 1 even when no arc fits the three points: the anchor stays and the edge can be
        // entered again.
        s.step = 1;
    }
    if (added)
        AfterVoidEdge(s);
    return added;
}

bool CloseDrawnVoidByKey(std::uint64_t nowMs)
{
    tagADDVOID& s = AddVoidState();
    if (AddVoidShape() != kVoidDrawn || s.drawn.IsEmpty() || s.step == 0)
        return false;
    // The key closes with a line from the anchor to the first corner, at once (no interval).
    const TPt<int> first = s.drawn.GetFirstCrn()->Loc();
    const bool arc = s.arc, tangent = s.tangent;
    // With arc on, the first corner would only be stored as a second point, and with tangent on
    // the line could be refused. For corners (0,0), (10,0), (10,10) the plain line adds (0,0)
    // again and AfterVoidEdge closes the void. With a single corner the point equals the anchor
    // and is refused, giving false. Both modes are put back afterwards.
    s.arc = s.tangent = false;
    s.tookPoint = false;
    s.step = 1;
    const bool taken = AddVoidPoint(first, nowMs);
    s.arc = arc;
    s.tangent = tangent;
    return taken;
}

bool AddVoidKey(int key, const TPt<int>& cursor)
{
    tagADDVOID& s = AddVoidState();
    const int k = key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
    switch (k) {
    case '9':
        if (AddVoidShape() == kVoidDrawn && s.arc && s.step == 2) {
            AddVoid90DegreeArc(s, s.anchor, s.second, cursor);
            s.step = 1;
            AfterVoidEdge(s);
        }
        // The key counts as handled even when no arc is waiting for its third point.
        return true;
    case 'A':
        s.arc = !s.arc;
        // Drops the stored second point but keeps the anchor, so the edge starts over in the new
        // mode.
        if (s.step > 1)
            s.step = 1;
        return true;
    case 'C':
        AddVoidShape() = kVoidCircle;
        s.step = 0;
        return true;
    case 'D':
        AddVoidShape() = kVoidDrawn;
        s.step = 0;
        s.drawn = CPolygon();
        return true;
    case 'F': {
        AddVoidShape() = kVoidFlash;
        s.step = 0;
        if (!CurrentVoidAperture() && !VoidMacroRuns())
            ShowMessage(MsgOk | MsgIconWarning, "Warning", "The active DCode must be valid.");
        return true;
    }
    case 'R':
        AddVoidShape() = kVoidRectangle;
        s.step = 0;
        return true;
    case 'T':
        s.tangent = !s.tangent;
        if (s.tangent) {
            // The Ortho snap is off while tangent is on. snapSaved marks that savedSnap holds a
            // real value, so switching off restores nothing that was never saved.
            s.savedSnap = GetDesignEnv().Ortho.OrthoSnap;
            s.snapSaved = true;
            GetDesignEnv().Ortho.OrthoSnap = 0;
            if (s.step > 0)
                SetVoidTangentFromLastEdge(s);
        } else if (s.snapSaved) {
            GetDesignEnv().Ortho.OrthoSnap = s.savedSnap;
            s.snapSaved = false;
        }
        // A second point already waiting for its curve point can now complete a tangent arc. This
        // must follow the refresh of the reference above, which AddVoidTangentArc reads.
        if (s.arc && s.tangent && s.step == 2 && AddVoidTangentArc(s, s.anchor, s.second)) {
            s.step = 1;
            AfterVoidEdge(s);
        }
        return true;
    default:
        return false;
    }
}

bool StepBackVoid()
{
    tagADDVOID& s = AddVoidState();
    if (s.step == 0)
        return false;
    if (AddVoidShape() == kVoidDrawn) {
        if (s.step == 2) {
            s.step = 1;
            return true;
        }
        if (s.drawn.GetCount() > 0)
            s.drawn.RemoveCrn(s.drawn.GetCount() - 1);
        // Removing the end of an arc leaves its centre last, and that must go too. From start,
        // centre, end, one step back leaves just the start.
        if (s.drawn.GetCount() > 0 && s.drawn.GetLastCrn()->IsArc())
            s.drawn.RemoveCrn(s.drawn.GetCount() - 1);
        if (s.drawn.IsEmpty()) {
            s.step = 0;
        } else {
            s.anchor = s.drawn.GetLastCrn()->Loc();
            if (s.tangent)
                SetVoidTangentFromLastEdge(s);
        }
        return true;
    }
    // For circle and rectangle, giving up the first point also drops the polygon, so the prompt
    // asks for a polygon again.
    --s.step;
    if (s.step == 0)
        s.selected = nullptr;
    return true;
}

bool MakeCircleVoid(const TPt<int>& centre, const TPt<int>& edge)
{
    const double d = std::hypot(static_cast<double>(edge.x) - centre.x, static_cast<double>(edge.y) - centre.y);
    // Cut to whole units and capped so that the conversion to int stays in range. Centre (100,50)
    // and edge (103,54) give a radius of 5, with the ends at (95,50) and (105,50).
    const int r = static_cast<int>(std::min(std::trunc(d), 1.0e9));
    CPolygon hole;
    const TPt<int> left(static_cast<int>(static_cast<long long>(centre.x) - r), centre.y);
    const TPt<int> right(static_cast<int>(static_cast<long long>(centre.x) + r), centre.y);
    // Two half circles in the same direction, left to right and back, make the full circle.
    hole.AddCrn(left);
    hole.AddCrn(centre, true, false);
    hole.AddCrn(right);
    hole.AddCrn(centre, true, false);
    hole.AddCrn(left);
    hole.Close(true);
    return SubtractVoidPolygon(hole);
}

bool MakeRectangleVoid(const TPt<int>& a, const TPt<int>& b)
{
    const TRct<int> r = NormalizedRectangle(a, b);
    CPolygon hole;
    hole.AddCrn(TPt<int>(r.x1, r.y1));
    hole.AddCrn(TPt<int>(r.x2, r.y1));
    hole.AddCrn(TPt<int>(r.x2, r.y2));
    hole.AddCrn(TPt<int>(r.x1, r.y2));
    hole.AddCrn(TPt<int>(r.x1, r.y1));
    hole.Close(true);
    return SubtractVoidPolygon(hole);
}

bool SubtractVoidPolygon(const CPolygon& hole)
{
    tagADDVOID& s = AddVoidState();
    // A hole without size is refused silently here; CloseDrawnVoid reports its own before it gets
    // this far.
    if (!s.selected || hole.FitsWithin(0))
        return false;
    std::unique_ptr<CZandroPolyList> list;
    try {
        list = PolygonToPolyList(&hole);
    } catch (const CZandroException&) {
        ReportOperationException("adding a void to a polygon");
        return false;
    }
    if (!list || list->IsEmpty())
        return false;
    return SubtractFromSelected(list);
}

bool SubtractFlashVoid(const TPt<int>& point)
{
    tagADDVOID& s = AddVoidState();
    if (!s.selected)
        return false;
    CAperture* ap = CurrentVoidAperture();
    CZandroPolyList* outline = ap ? ap->GetOutline() : nullptr;
    if (!outline || outline->IsEmpty()) {
        if (!VoidMacroRuns())
            ShowMessage(MsgOk | MsgIconWarning, "Warning", "The active DCode must be valid.");
        return false;
    }
    // The aperture's outline is copied with the point as offset, so the aperture itself is not
    // changed and later flashes start from the same shape.
    std::unique_ptr<CZandroPolyList> moved(outline->Copy(CZandroPt(point.x, point.y)));
    return SubtractFromSelected(moved);
}

bool CloseDrawnVoid()
{
    tagADDVOID& s = AddVoidState();
    // Copied and cleared first, so a degenerate outline, a failed cut or a refused confirmation
    // all leave an empty outline at step 0.
    CPolygon hole = s.drawn;
    s.drawn = CPolygon();
    s.step = 0;
    hole.Close(true);
    // The size test alone would pass a line drawn out and back: (0,0), (10,0), (0,0) is 10 wide
    // but has area 0. The absolute value makes the drawing direction irrelevant.
    hole.SetFlagBits(POLY_RASTER, true);
    // No area is as degenerate as no size: nothing would be cut.
    if (hole.FitsWithin(0) || std::fabs(hole.SignedArea()) < 1) {
        VoidError("Drawn void is degenerate, add aborted.");
        return false;
    }
    return SubtractVoidPolygon(hole);
}

bool ConfirmAddVoid()
{
    tagADDVOID& s = AddVoidState();
    tagADDVOIDANSWER& answer = VoidAnswer();
    // Holding Shift brings the box back with its check still set, which is the way to clear a
    // remembered answer.
    if (AddVoidPromptsDisabled() || VoidMacroRuns() || (answer.remembered && !s.shiftHeld))
        return true;
    // Copied before the prompt is changed, so the same text can be put back once the box closes.
    const std::string command = GetPromptCommand(), prompt = GetPrompt();
    SetPrompt(command.c_str(), "confirm...");
    CMessageBoxEx box("Confirm...", "Add void?", {"Yes", "No"}, true, answer.remembered);
    if (answer.placement.Width() > 0)
        box.SetPlacement(answer.placement);
    const int pressed = box.DoModal();
    answer.remembered = box.GetCheck();
    answer.placement = box.GetPlacement();
    SetPrompt(command.c_str(), prompt.c_str());
    return pressed == kBoxSlotIds[0];
}
