/*
 * Adds the next element of a chain, straight, tangential or through three points, as a draw, slot,
 * rout, V-cut, mill path or polyline. The step functions turn the picked points into an element
 * and branch on the kind: mill paths and polylines grow by replacing the item under construction
 * with an extended copy, while the other kinds add an item of their own. The tagCHAINSTEPS state
 * carries store indexes from step to step, for the item being built and for a candidate to join.
 * Tangential steps read the direction at the joint from a tagTANGENTREF, which the SetTangent
 * functions fill from an item's end or a corner list.
 */
#include "commands/add/ChainSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "commands/add/AddShapes.h"
#include "commands/edit/Undo.h"
#include "geom/Intersect.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "model/ArcItem.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "model/PolyItem.h"

namespace {

// Half the side of the square an end search looks in; ends count under twice it.
constexpr int kChainEndSquare = 1270;

double ChainDistance(const TPt<int>& a, const TPt<int>& b)
{
    // The subtraction is done in double, since the difference of two int coordinates far apart
    // could overflow.
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

void LineRef(tagTANGENTREF& ref, const TPt<int>& farPoint, const TPt<int>& joint)
{
    ref = tagTANGENTREF();
    // A segment of no length has no direction, so its reference stays invalid.
    ref.valid = farPoint != joint;
    ref.farPoint = farPoint;
    ref.joint = joint;
}

// The sense is that of the arc run from farPoint into the joint, so a caller that continues from
// an arc's first point must pass the opposite of the stored sense. A centre on the joint means no
// radius and an invalid reference.
void ArcRef(tagTANGENTREF& ref, const TPt<int>& farPoint, const TPt<int>& centre, bool cw, const TPt<int>& joint)
{
    ref = tagTANGENTREF();
    ref.valid = centre != joint;
    ref.farPoint = farPoint;
    ref.isArc = true;
    ref.centre = centre;
    ref.cw = cw;
    ref.joint = joint;
}

// The polyline's last (or first, reversed) edge; an arc corner is the centre of the arc between
// its neighbours.
// The last edge of a corner list: an arc when the corner before the last is an arc centre.
bool CornerListRef(tagTANGENTREF& ref, const CPolygon::Corners& c)
{
    ref = tagTANGENTREF();
    const size_t n = c.size();
    if (n < 2)
        return false;
    const CPolyCrn& last = c[n - 1];
    const CPolyCrn& before = c[n - 2];
    if (before.IsArc() && n < 3)
        return false;
    // For the corners A, centre C, B the edge is the arc from A to B, so the far point is the
    // corner at n - 3 and not the one beside the last.
    if (before.IsArc())
        ArcRef(ref, c[n - 3].Loc(), before.Loc(), before.IsCW(), last.Loc());
    else
        LineRef(ref, before.Loc(), last.Loc());
    return ref.valid;
}

bool PolylineRef(tagTANGENTREF& ref, const CPolygon& outline, bool atStart)
{
    const int n = outline.GetCount();
    // A closed or positive outline has no free end to go on from.
    if (n < 2 || outline.IsClosed() || outline.IsPositive())
        return false;
    if (atStart) {
        const CPolyCrn& first = outline.GetCrn(0);
        const CPolyCrn& second = outline.GetCrn(1);
        // An arc centre without the arc's far corner is no segment (nor a line from the centre).
        if (second.IsArc() && n < 3)
            return false;
        // Run backwards, the first arc goes from corner 2 into corner 0, which turns its sense.
        if (second.IsArc())
            ArcRef(ref, outline.GetCrn(2).Loc(), second.Loc(), !second.IsCW(), first.Loc());
        else
            LineRef(ref, second.Loc(), first.Loc());
        return ref.valid;
    }
    return CornerListRef(ref, outline.GetCrns());
}

bool MillPathRef(tagTANGENTREF& ref, const CDbMillPath& path, bool atStart)
{
    const IMillRout* rout = path.GetPath();
    if (!rout)
        return false;
    // A move holds the point where it ends, so a segment takes its start from the move before it.
    // The first segment is moves[1] starting at moves[0].pt, and fewer than two moves make none.
    const std::vector<tagMILLMOVE> moves = rout->Moves();
    if (moves.size() < 2)
        return false;
    if (atStart) {
        const tagMILLMOVE& m = moves[1];
        if (m.arc)
            ArcRef(ref, m.pt, m.centre, !m.cw, moves[0].pt);
        else
            LineRef(ref, m.pt, moves[0].pt);
        return ref.valid;
    }
    const tagMILLMOVE& m = moves.back();
    const TPt<int> from = moves[moves.size() - 2].pt;
    if (m.arc)
        ArcRef(ref, from, m.centre, m.cw, m.pt);
    else
        LineRef(ref, from, m.pt);
    return ref.valid;
}

// The two ends of an item the chain can go on from; false for other items.
bool ChainItemEnds(const CDbItem& item, TPt<int>& start, TPt<int>& end)
{
    switch (item.GetType()) {
    case ITEM_DRAW:
    case ITEM_SLOT: {
        const TLine<int> line = item.GetSegment();
        start = line.p1;
        end = line.p2;
        return true;
    }
    case ITEM_ARC: {
        const auto& arc = static_cast<const CDbArc&>(item);
        start = arc.GetStart();
        end = arc.GetEnd();
        return true;
    }
    case ITEM_POLY: {
        const CPolygon* outline = static_cast<const CDbPoly&>(item).GetOutline();
        if (!outline || outline->GetCount() < 2 || outline->IsClosed() || outline->IsPositive())
            return false;
        start = outline->GetFirstCrn()->Loc();
        end = outline->GetLastCrn()->Loc();
        return true;
    }
    case ITEM_MILL_PATH: {
        const auto& path = static_cast<const CDbMillPath&>(item);
        if (!path.GetPath() || !path.GetPath()->HasMoves())
            return false;
        start = path.GetPathStartPoint();
        end = path.GetPathEndPoint();
        return true;
    }
    default:
        return false;
    }
}

// A growing step deletes the item it extends and adds a new one, so the chain state holds slot
// indexes and looks the item up here again. An index of -1, one past the last slot, or a slot
// without a live item gives null.
CDbItem* LiveItemAt(CLayer& layer, std::int64_t index)
{
    if (index < 0 || index >= layer.GetSlotCount())
        return nullptr;
    CItemSlot* slot = layer.GetSlot(index);
    return slot && slot->HasLiveItem() ? slot->item : nullptr;
}

CDbMillPath* MillPathAt(CLayer& layer, std::int64_t index)
{
    CDbItem* item = LiveItemAt(layer, index);
    return item && item->GetType() == ITEM_MILL_PATH ? static_cast<CDbMillPath*>(item) : nullptr;
}

CDbPoly* PolylineAt(CLayer& layer, std::int64_t index)
{
    CDbItem* item = LiveItemAt(layer, index);
    return item && item->GetType() == ITEM_POLY ? static_cast<CDbPoly*>(item) : nullptr;
}

// This has to be read straight after a successful AddItem, while the added item is still the
// layer's last. The growing functions treat -1 as a failed step.
std::int64_t LastItemIndex(CLayer& layer)
{
    CDbItem* added = layer.GetLastItem();
    return added ? added->GetStoreIndex() : -1;
}

// One step of a chain element: a line, or an arc about the centre.
struct tagCHAINELEMENT {
    TPt<int> start{0, 0};
    TPt<int> end{0, 0};
    bool arc = false;
    TPt<int> centre{0, 0};
    bool cw = false;
};

// With atStart the element is put in front of the path. It must still run in the path's direction,
// so that its end, not its start, meets the path's start.
void AddElementTo(CDbMillPath& path, const tagCHAINELEMENT& e, bool atStart)
{
    if (e.arc)
        path.AddArc(e.start, e.centre, e.end, e.cw, atStart);
    else
        path.AddLine(e.start, e.end, atStart);
}

// Swapping the ends turns the sense while the centre stays. On a line the flipped sense has no
// effect, because AddElementTo reads it for arcs only.
tagCHAINELEMENT Reversed(const tagCHAINELEMENT& e) { return {e.end, e.start, e.arc, e.centre, !e.cw}; }

// The cut elements of a mill path in order (plunges start new runs and are no element).
std::vector<tagCHAINELEMENT> MillPathElements(const CDbMillPath& path)
{
    std::vector<tagCHAINELEMENT> out;
    const IMillRout* rout = path.GetPath();
    if (!rout)
        return out;
    const std::vector<tagMILLMOVE> moves = rout->Moves();
    // An element starts at the point of the move before it even when that move is a plunge, so the
    // first cut after a plunge starts at the plunge point.
    for (std::size_t k = 1; k < moves.size(); ++k)
        if (moves[k].kind != tagMILLMOVE::Plunge)
            out.push_back({moves[k - 1].pt, moves[k].pt, moves[k].arc, moves[k].centre, moves[k].cw});
    return out;
}

// The candidate behind the path's end, or in front of its start, turned round where its nearer
// end is the one to meet.
void JoinIntoMillPath(CDbMillPath& path, const CDbMillPath& candidate, bool atStart)
{
    std::vector<tagCHAINELEMENT> elements = MillPathElements(candidate);
    if (elements.empty())
        return;
    const TPt<int> cs = candidate.GetPathStartPoint(), ce = candidate.GetPathEndPoint();
    // GrowMillPath has already added the new step, so the joint is the free end which that step
    // made.
    const TPt<int> joint = atStart ? path.GetPathStartPoint() : path.GetPathEndPoint();
    bool reverse = false;
    // In front of the path the candidate must end at the joint, behind it the candidate must start
    // there. Behind a joint at (0, 0), a candidate from (100, 0) to (5, 0) is turned round, since
    // its end is 5 away and its start 100. An exact meeting decides before the distances do.
    if (atStart)
        reverse = joint == cs || (joint != ce && ChainDistance(joint, cs) < ChainDistance(joint, ce));
    else
        reverse = joint == ce || (joint != cs && ChainDistance(joint, ce) < ChainDistance(joint, cs));
    if (reverse) {
        // Order and direction must both turn: A-B, B-C becomes C-B, B-A.
        std::reverse(elements.begin(), elements.end());
        for (tagCHAINELEMENT& e : elements)
            e = Reversed(e);
    }
    if (atStart) {
        // Each element goes in front of the current start, so the last one has to be added first:
        // ahead of a path starting at C, B-C goes in and then A-B.
        for (auto it = elements.rbegin(); it != elements.rend(); ++it)
            AddElementTo(path, *it, true);
    } else {
        for (const tagCHAINELEMENT& e : elements)
            AddElementTo(path, e, false);
    }
}

// The candidate appended from the polyline's last point L: a draw's far end, an arc's centre and
// far end, a polyline's corners after its first (reversed when its first corner is not L).
void JoinIntoPolyline(CPolygon& outline, const CDbItem& candidate)
{
    const CPolyCrn* lastCrn = outline.GetLastCrn();
    if (!lastCrn)
        return;
    const TPt<int> last = lastCrn->Loc();
    switch (candidate.GetType()) {
    case ITEM_DRAW: {
        const TLine<int> line = candidate.GetSegment();
        // With the last corner at (0, 0) and a draw from (0, 0) to (50, 0), p1 is the joint and p2
        // is appended.
        outline.AddCrn(line.p1 != last ? line.p1 : line.p2);
        break;
    }
    case ITEM_ARC: {
        const auto& arc = static_cast<const CDbArc&>(candidate);
        const bool forward = arc.GetStart() == last;
        // The centre goes in before the far end, because a corner list keeps an arc's centre
        // between its two ends. An arc entered at its end runs against its stored sense.
        outline.AddCrn(arc.GetCentre(), true, forward ? arc.IsClockwise() : !arc.IsClockwise());
        outline.AddCrn(forward ? arc.GetEnd() : arc.GetStart());
        break;
    }
    case ITEM_POLY: {
        const CPolygon* other = static_cast<const CDbPoly&>(candidate).GetOutline();
        if (!other || other->GetCount() < 2)
            break;
        // The reversal is done on a copy, so the candidate's own outline keeps its direction.
        // Corner 0 of the copy is the joint, which the outline already holds, hence the loop from
        // 1.
        CPolygon copy(*other);
        if (copy.GetFirstCrn()->Loc() != last)
            copy.Reverse();
        for (int k = 1; k < copy.GetCount(); ++k)
            outline.AddCrn(copy.GetCrn(k));
        break;
    }
    default:
        break;
    }
}

// A copy of the polyline under construction (the copied item deleted), or a new polyline from the
// chain's end; the end of the element appended, with the arc's centre first.
bool GrowPolyline(tagCHAINSTEPS& s, CLayer& layer, const tagCHAINELEMENT& e, const char* caption)
{
    // The frame covers both deletions and the addition, so one undo takes back the step together
    // with the join.
    CUndoFrameScope frame(caption);
    CDbPoly* old = PolylineAt(layer, s.polyline);
    CDbItem* candidate = LiveItemAt(layer, s.joinCandidate);
    std::unique_ptr<CDbPoly> next;
    if (old) {
        next = std::make_unique<CDbPoly>(*old);
    } else {
        next = std::make_unique<CDbPoly>();
        // A new polyline takes the D-code of the item it joins.
        if (candidate)
            s.dcode = candidate->GetDCodeValue();
        next->SetDCode(s.dcode);
        next->SetRaster(false);
        auto outline = std::make_unique<CPolygon>();
        // Only a new polyline needs the element's start as a corner; an existing one already ends
        // with the corner that the step goes on from.
        outline->AddCrn(e.start);
        next->SetOutline(std::move(outline));
    }
    CPolygon* outline = next->GetOutline();
    if (!outline)
        return false;
    if (e.arc)
        outline->AddCrn(e.centre, true, e.cw);
    outline->AddCrn(e.end);
    if (candidate)
        JoinIntoPolyline(*outline, *candidate);
    outline->SetFlagBits(POLY_POSITIVE, false);
    // The outline has grown through the pointer, so extents worked out earlier no longer hold.
    outline->ResetExtents();
    if (old && !layer.DeleteItem(old, true, false, false))
        return false;
    if (candidate && !layer.DeleteItem(candidate, true, false, false))
        return false;
    // The candidate is now part of the new polyline, and clearing the index keeps the next step
    // from joining it again.
    s.joinCandidate = -1;
    if (!layer.AddItem(next.get(), SLOT_INDEXED, true, false))
        return false;
    // The extended polyline is a newly added item, so the next step must find it under its new
    // index.
    s.polyline = LastItemIndex(layer);
    return s.polyline >= 0;
}

// A new mill path of the element, or the path under construction with the element at the end the
// step touches (a closed path is released and nothing is added).
bool GrowMillPath(tagCHAINSTEPS& s, CLayer& layer, const tagCHAINELEMENT& e, const char* caption)
{
    if (!CheckActiveTool(kToolUseMill))
        return false;
    CDbMillPath* old = MillPathAt(layer, s.millPath);
    // With no path under construction, a mill path waiting as join candidate becomes that path,
    // and the step extends it. TakeUpMillPath clears the candidate index, so the lookup below then
    // finds no second path to join.
    if (!old && TakeUpMillPath(s, layer))
        old = MillPathAt(layer, s.millPath);
    CDbMillPath* candidate = MillPathAt(layer, s.joinCandidate);
    // A path must not be joined to itself, as it would also be deleted twice below.
    if (candidate == old)
        candidate = nullptr;
    tagCHAINELEMENT step = e;
    bool atStart = false;
    if (old) {
        bool reversed = false;
        if (!ChooseMillPathEnd(e.start, e.end, old->GetPathStartPoint(), old->GetPathEndPoint(), atStart, reversed)) {
            FinishMillPathEdit(s, layer);
            return false;
        }
        // AddElementTo expects the element in the path's direction, so a step drawn the other way
        // has its ends swapped and its sense turned. The chain's own element stays as it was.
        if (reversed) {
            std::swap(step.start, step.end);
            step.cw = !step.cw;
        }
    }
    CUndoFrameScope frame(caption);
    std::unique_ptr<CDbMillPath> next;
    if (old)
        next = std::make_unique<CDbMillPath>(*old);
    else
        next = std::make_unique<CDbMillPath>(s.tool, 0, 0);
    AddElementTo(*next, step, atStart);
    if (candidate) {
        JoinIntoMillPath(*next, *candidate, atStart);
        // The joined path's compensation replaces the saved values, so FinishMillPathEdit gives
        // the combined path the candidate's settings.
        s.savedCompensation = candidate->GetCompensation();
        s.savedCompIndex = candidate->GetCompensationIndex();
    }
    // An offset path kept from before the step would not match the extended path.
    next->DiscardOffsetPath();
    if (old && !layer.DeleteItem(old, true, false, false))
        return false;
    if (candidate && !layer.DeleteItem(candidate, true, false, false))
        return false;
    s.joinCandidate = -1;
    if (!layer.AddItem(next.get(), SLOT_INDEXED, true, false))
        return false;
    s.millPath = LastItemIndex(layer);
    // ChainEndAfterStep needs this to know which end of the path the step moved.
    s.atStart = atStart;
    return s.millPath >= 0;
}

// A rout step: a mill path of its own of one line or one arc.
bool AddRoutElement(tagCHAINSTEPS& s, CLayer& layer, const tagCHAINELEMENT& e)
{
    if (!CheckActiveTool(kToolUseMill))
        return false;
    CUndoFrameScope frame("Add Rout");
    CDbMillPath path(s.tool, 0, 0);
    AddElementTo(path, e, false);
    path.DiscardOffsetPath();
    return layer.AddItem(&path, SLOT_INDEXED, true, false);
}

bool AddArcElement(CLayer& layer, const tagCHAINELEMENT& e, int dcode, const char* caption)
{
    CUndoFrameScope frame(caption);
    return layer.AddArc(e.start, e.centre, e.end, e.cw, dcode, 0, 0, 0, true);
}

// The arc element of a step: with the caption of its kind.
bool ChainArcStep(tagCHAINSTEPS& s, CLayer& layer, const tagCHAINELEMENT& e, bool tangent)
{
    switch (s.kind) {
    case kChainDraw:
        return AddArcElement(layer, e, s.dcode, tangent ? "Add Tangential Arc" : "Add Arc");
    case kChainRout:
        return AddRoutElement(s, layer, e);
    case kChainMillPath:
        return GrowMillPath(s, layer, e, tangent ? "Add Mill Path Tangential Arc" : "Add Mill Path Arc");
    case kChainPolyline:
        return GrowPolyline(s, layer, e, tangent ? "Add Polyline Tangential Arc" : "Add Polyline Arc");
    // Slots and V-cuts have no arc form; the step functions sort them out before calling here.
    default:
        return false;
    }
}

}  // namespace

// Gives a point behind the joint, so that the line from it through the joint is the direction in
// which the path arrives. A straight segment's far end already is such a point. For an arc, joint
// (0, 0), centre (0, -100) and clockwise travel give (-100, 0): the path leaves the joint towards
// positive x.
TPt<int> TangentDirectionPoint(const tagTANGENTREF& ref)
{
    if (!ref.isArc)
        return ref.farPoint;
    const long long vx = static_cast<long long>(ref.centre.x) - ref.joint.x;
    const long long vy = static_cast<long long>(ref.centre.y) - ref.joint.y;
    // joint -> centre turned by 90 degrees, clockwise for an arc running clockwise into the joint.
    const long long tx = ref.cw ? vy : -vy;
    const long long ty = ref.cw ? -vx : vx;
    return TPt<int>(static_cast<int>(ref.joint.x + tx), static_cast<int>(ref.joint.y + ty));
}

// The item is always described as running out through the chosen end. At its start this means
// reading it backwards: the far point is the item's end and an arc's sense is turned.
bool SetTangentFromItem(tagTANGENTREF& ref, const CDbItem& item, bool atStart)
{
    ref = tagTANGENTREF();
    switch (item.GetType()) {
    case ITEM_DRAW:
    case ITEM_SLOT: {
        const TLine<int> line = item.GetSegment();
        if (atStart)
            LineRef(ref, line.p2, line.p1);
        else
            LineRef(ref, line.p1, line.p2);
        return ref.valid;
    }
    case ITEM_ARC: {
        const auto& arc = static_cast<const CDbArc&>(item);
        if (atStart)
            ArcRef(ref, arc.GetEnd(), arc.GetCentre(), !arc.IsClockwise(), arc.GetStart());
        else
            ArcRef(ref, arc.GetStart(), arc.GetCentre(), arc.IsClockwise(), arc.GetEnd());
        return ref.valid;
    }
    case ITEM_POLY: {
        const CPolygon* outline = static_cast<const CDbPoly&>(item).GetOutline();
        return outline && PolylineRef(ref, *outline, atStart);
    }
    case ITEM_MILL_PATH:
        return MillPathRef(ref, static_cast<const CDbMillPath&>(item), atStart);
    default:
        return false;
    }
}

bool SetTangentFromCorners(tagTANGENTREF& ref, const CPolygon::Corners& corners)
{
    return CornerListRef(ref, corners);
}

// Unlike SetTangentFromItem, this does not ask whether the outline is closed or positive; it takes
// the last edge of the corner list as it stands. A null outline leaves the reference cleared.
bool SetTangentFromOutline(tagTANGENTREF& ref, const CPolygon* outline)
{
    ref = tagTANGENTREF();
    return outline && CornerListRef(ref, outline->GetCrns());
}

// The point is moved onto the chosen end before the reference is built. It can therefore have
// moved even when the result is false, as with a draw whose two ends coincide.
bool SetTangentAtPoint(tagTANGENTREF& ref, CLayer& layer, TPt<int>& point)
{
    ref = tagTANGENTREF();
    // The items touching the square around the point; of their ends an exact one wins at once,
    // else the nearest under twice the square's half side (first met on a tie, an item's end
    // before its start).
    CDbBrowse browse(&layer, true);
    browse.SetKinds({ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_SLOT, ITEM_MILL_PATH});
    browse.allDCodes = 1;
    browse.allTools = 1;
    browse.mode |= FILTER_MODE_CROSSING;
    const TRct<int> square(point.x - kChainEndSquare, point.y - kChainEndSquare, point.x + kChainEndSquare,
                           point.y + kChainEndSquare);
    std::vector<CDbItem*> items;
    if (browse.CollectInWindow(&layer, square, items) == 0)
        return false;
    const CDbItem* best = nullptr;
    bool bestAtStart = false;
    TPt<int> bestEnd = point;
    // An item can cross the square while both its ends lie far away; this limit drops such ends.
    long long bestDistance = 2 * kChainEndSquare;
    for (const CDbItem* item : items) {
        TPt<int> start, end;
        if (!item || !ChainItemEnds(*item, start, end))
            continue;
        const TPt<int> candidates[2] = {end, start};
        for (int c = 0; c < 2; ++c) {
            const TPt<int>& q = candidates[c];
            if (q == point) {
                point = q;
                return SetTangentFromItem(ref, *item, c == 1);
            }
            // The distance is cut to whole units before it is compared, so 2539.9 counts as 2539
            // and passes the limit of 2540, while 10.2 and 10.7 are a tie that the first one met
            // wins.
            const auto d = static_cast<long long>(ChainDistance(q, point));
            if (d < bestDistance) {
                bestDistance = d;
                best = item;
                bestAtStart = c == 1;
                bestEnd = q;
            }
        }
    }
    if (!best)
        return false;
    point = bestEnd;
    return SetTangentFromItem(ref, *best, bestAtStart);
}

bool TangentLineSnap(const tagTANGENTREF& ref, const TPt<int>& joint, TPt<int>& end)
{
    // Only an arc constrains the next line here. After a straight segment, or with an invalid
    // reference, the end is accepted unchanged.
    if (!ref.valid || !ref.isArc)
        return true;
    const TPt<int> d = TangentDirectionPoint(ref);
    const double ux = static_cast<double>(joint.x) - d.x, uy = static_cast<double>(joint.y) - d.y;
    const double length2 = ux * ux + uy * uy;
    if (length2 == 0)
        return false;
    // t is the end's projection on the tangent, measured in lengths of the direction vector. With
    // a direction point (-100, 0) and the joint at (0, 0), an end at (50, 30) gives 0.5 and snaps
    // to (50, 0), while (-20, 30) gives -0.2.
    const double t =
        ((static_cast<double>(end.x) - joint.x) * ux + (static_cast<double>(end.y) - joint.y) * uy) / length2;
    const TPt<int> snapped(static_cast<int>(std::lround(joint.x + t * ux)),
                           static_cast<int>(std::lround(joint.y + t * uy)));
    // A t of zero or less lies beside or behind the joint and would make the chain double back. A
    // small positive t can still round onto the joint and would give a line of no length.
    if (t <= 0 || snapped == joint)
        return false;
    end = snapped;
    return true;
}

bool TangentArcTo(const tagTANGENTREF& ref, const TPt<int>& joint, const TPt<int>& end, TPt<int>& centre, bool& cw)
{
    // Here an invalid reference is a failure, unlike in TangentLineSnap, because without a
    // direction at the joint no single arc is determined.
    if (!ref.valid || end == joint)
        return false;
    return TangentArcCentre(TangentDirectionPoint(ref), joint, end, centre, cw);
}

bool ChainStraightStep(tagCHAINSTEPS& s, CLayer& layer, const TPt<int>& to)
{
    TPt<int> end = to;
    // Slots and V-cuts go to the point as given even when the chain is set to tangent.
    const bool snaps = s.tangent && s.kind != kChainSlot && s.kind != kChainVCut;
    if (snaps && !TangentLineSnap(s.ref, s.point, end))
        return false;
    const tagCHAINELEMENT e{s.point, end};
    switch (s.kind) {
    case kChainSlot: {
        // The tool is checked before the frame opens, so a refused tool leaves no empty frame
        // behind.
        if (!CheckActiveTool(kToolUseDrill))
            return false;
        CUndoFrameScope frame("Add Slot");
        return layer.AddSlot(s.point, end, s.tool, -1, 0, 0, 0, true);
    }
    case kChainRout:
        return AddRoutElement(s, layer, e);
    case kChainMillPath:
        return GrowMillPath(s, layer, e, "Add Mill Path Segment");
    case kChainVCut:
        return AddVCut(layer, s.point, end, s.dcode);
    case kChainPolyline:
        return GrowPolyline(s, layer, e, "Add Polyline Edge");
    default: {
        CUndoFrameScope frame("Add Draw");
        return layer.AddDraw(s.point, end, s.dcode, 0, 0, 0, true);
    }
    }
}

bool ChainTangentArcStep(tagCHAINSTEPS& s, CLayer& layer, const TPt<int>& end)
{
    // Slots and V-cuts have no arcs: the tangent step is a straight one.
    if (s.kind == kChainSlot || s.kind == kChainVCut)
        return ChainStraightStep(s, layer, end);
    tagCHAINELEMENT e{s.point, end, true};
    if (!TangentArcTo(s.ref, s.point, end, e.centre, e.cw))
        return false;
    return ChainArcStep(s, layer, e, true);
}

bool ChainThreePointStep(tagCHAINSTEPS& s, CLayer& layer, const TPt<int>& end, const TPt<int>& onCurve)
{
    // A tangential step falls back to a straight one for these kinds, but a curve through a given
    // point has no straight substitute and is refused.
    if (s.kind == kChainSlot || s.kind == kChainVCut)
        return false;
    tagCHAINELEMENT e{s.point, end, true};
    int radius = 0;
    // The radius is only filled for the call; the element describes its arc by centre, ends and
    // sense.
    if (!ArcFromThreePoints(s.point, onCurve, end, e.centre, radius, e.cw))
        return false;
    return ChainArcStep(s, layer, e, false);
}

// Meant to be called right after a step, since it reads the layer's last item. The chain goes on
// from that item's end, or from its start when a mill path was extended in front. If the item has
// no usable ends, the chain's point stays.
TPt<int> ChainEndAfterStep(const tagCHAINSTEPS& s, CLayer& layer)
{
    CDbItem* last = layer.GetLastItem();
    if (!last)
        return s.point;
    TPt<int> start, end;
    if (ChainItemEnds(*last, start, end))
        return last->GetType() == ITEM_MILL_PATH && s.atStart ? start : end;
    return s.point;
}

// Here p and q are the step's start and end, s and e the path's. The result says at which end the
// step is added and whether it must be turned round to follow the path's direction.
bool ChooseMillPathEnd(const TPt<int>& p, const TPt<int>& q, const TPt<int>& s, const TPt<int>& e, bool& atStart,
                       bool& reversed)
{
    atStart = false;
    reversed = false;
    // A closed path has no free end; the false result makes GrowMillPath release it.
    if (s == e)
        return false;
    // Exact meetings come before distances. A step that closes the path, with p on e and q on s,
    // meets the first test and is added behind the end.
    if (p == e)
        return true;
    if (q == s) {
        atStart = true;
        return true;
    }
    if (q == e) {
        reversed = true;
        return true;
    }
    if (p == s) {
        atStart = true;
        reversed = true;
        return true;
    }
    // Without an exact meeting the nearest of the four pairs decides. For a path from (0, 0) to
    // (100, 0) and a step from (90, 0) to (150, 0), ep is 10 against 50, 90 and 150, so the step
    // goes behind the end unturned.
    const double ep = ChainDistance(e, p), eq = ChainDistance(e, q), sp = ChainDistance(s, p), sq = ChainDistance(s, q);
    if (ep < eq && ep < sp && ep < sq)
        return true;
    // There is no need to compare eq with ep: if ep were the smaller, it would also be below sp
    // and sq, and the test above would have returned.
    if (eq < sp && eq < sq) {
        reversed = true;
        return true;
    }
    atStart = true;
    // In front of the path the step must end at s, so it is turned when its start is the nearer
    // end.
    reversed = sp < sq;
    return true;
}

void FinishMillPathEdit(tagCHAINSTEPS& s, CLayer& layer)
{
    // The path under construction itself (after a step it is the layer's last item).
    if (CDbMillPath* path = MillPathAt(layer, s.millPath)) {
        path->SetCompensation(s.savedCompensation);
        path->SetCompensationIndex(s.savedCompIndex);
        path->DiscardOffsetPath();
    }
    // The state is reset even when no live path is found, so the next mill path step starts
    // afresh.
    s.millPath = -1;
    s.atStart = false;
    s.savedCompensation = 0;
    s.savedCompIndex = -1;
}

bool TakeUpMillPath(tagCHAINSTEPS& s, CLayer& layer)
{
    CDbMillPath* path = MillPathAt(layer, s.joinCandidate);
    if (!path)
        return false;
    // The path is edited without compensation; its release gives it back.
    s.millPath = s.joinCandidate;
    // This keeps the index the path had when it was taken up, whereas millPath changes with each
    // step that adds the path anew.
    s.takenUp = s.joinCandidate;
    s.joinCandidate = -1;
    // The values must be saved before the compensation is set to 0 below, or the release would
    // have nothing to give back.
    s.savedCompensation = path->GetCompensation();
    s.savedCompIndex = path->GetCompensationIndex();
    path->SetCompensation(0);
    path->DiscardOffsetPath();
    return true;
}

// The flag selects either mill paths alone or the other chainable kinds without slots. The pick
// holds the store index, whether the end is the item's start, and the end's exact point; with no
// hit it is returned as it was constructed.
tagCHAINPICK FindChainEnd(CLayer& layer, const TPt<int>& point, int square, double nearLimit, bool millPaths)
{
    tagCHAINPICK best;
    double bestDistance = nearLimit;
    for (std::int64_t k = 0, n = layer.GetSlotCount(); k < n; ++k) {
        const CDbItem* item = LiveItemAt(layer, k);
        if (!item || (item->GetType() == ITEM_MILL_PATH) != millPaths || item->GetType() == ITEM_SLOT)
            continue;
        TPt<int> start, end;
        if (!ChainItemEnds(*item, start, end))
            continue;
        const TPt<int> ends[2] = {end, start};
        for (int c = 0; c < 2; ++c) {
            const TPt<int>& q = ends[c];
            if (q == point)
                return {k, c == 1, q};
            const double d = ChainDistance(q, point);
            // An end must be closer than the best so far and lie within twice the square's size on
            // both axes. With a nearLimit of 100 an end exactly 100 away is refused, and of equal
            // distances the first one met stays. The long long arithmetic keeps the differences
            // from overflowing.
            if (d < bestDistance && std::abs(static_cast<long long>(q.x) - point.x) <= 2LL * square &&
                std::abs(static_cast<long long>(q.y) - point.y) <= 2LL * square) {
                bestDistance = d;
                best = {k, c == 1, q};
            }
        }
    }
    return best;
}

// The caller owns the result, which is not added to a layer here, and the item itself is left
// unchanged. Kinds other than draws, arcs and polygons give null, as does a polygon without an
// outline.
std::unique_ptr<CDbPoly> PolylineFromItem(const CDbItem& item, bool reversed)
{
    auto outline = std::make_unique<CPolygon>();
    switch (item.GetType()) {
    case ITEM_DRAW: {
        const TLine<int> line = item.GetSegment();
        outline->AddCrn(line.p1);
        outline->AddCrn(line.p2);
        break;
    }
    case ITEM_ARC: {
        const auto& arc = static_cast<const CDbArc&>(item);
        outline->AddCrn(arc.GetStart());
        outline->AddCrn(arc.GetCentre(), true, arc.IsClockwise());
        outline->AddCrn(arc.GetEnd());
        break;
    }
    case ITEM_POLY: {
        const CPolygon* other = static_cast<const CDbPoly&>(item).GetOutline();
        if (!other)
            return nullptr;
        *outline = *other;
        break;
    }
    default:
        return nullptr;
    }
    // GrowPolyline appends after the last corner, so to go on from the item's start the outline is
    // turned until that start comes last.
    if (reversed)
        outline->Reverse();
    // ChainItemEnds and PolylineRef refuse a positive outline, so the bit has to be cleared for
    // the chain to go on from this one.
    outline->SetFlagBits(POLY_POSITIVE, false);
    outline->ResetExtents();
    auto poly = std::make_unique<CDbPoly>();
    poly->SetDCode(item.GetDCodeValue());
    poly->SetRaster(false);
    poly->SetOutline(std::move(outline));
    return poly;
}
