/*
 * Answers geometric questions about polygon lists, items and flashes, and makes two kinds of
 * change: rounded corners and bridges across gaps. The shape comparisons share a pattern: bring
 * two shapes together, take their XOR, and let VanishesWithin decide whether the leftover is
 * noise. The closest-point functions build on one another from edge to contour, polygon and list,
 * and the edges they hand out point into the polygons searched. FilletPolyList works down through
 * polygon and contour to single corners and edits in place, while MakeBridgeList works on a copy
 * and returns new polygons. Nothing is remembered between calls.
 */
#include "fab/PolyMeasures.h"

#include <algorithm>
#include <cmath>

#include "analysis/AnalysisItemRef.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "layers/Layer.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroNode.h"
#include "libs/polygon/ZandroNodeTree.h"
#include "libs/polygon/ZandroPEdge.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "geom/Polygon.h"

namespace {

using OwnedList = std::unique_ptr<CZandroPolyList>;

bool IsNullOrEmpty(const CZandroPolyList* list) { return !list || list->IsEmpty(); }

// Empty, or empty once shrunk by the distance: what is left is noise.
bool VanishesWithin(const CZandroPolyList* difference, int shrink, int depth)
{
    if (IsNullOrEmpty(difference))
        return true;
    OwnedList shrunk(difference->Size(shrink, depth));
    return IsNullOrEmpty(shrunk.get());
}

CZandroPt Mid(const CZandroPEdge& e) { return e.MidPoint(); }

// The nearest point on the edge is computed by DDist as well, but dropped here; callers need the
// distance alone.
double EdgeDistance(const CZandroPEdge& e, const CZandroPt& p)
{
    CZandroPt on;
    return e.DDist(p, on);
}

// The contour edge nearest to the point.
CZandroPEdge* NearestEdge(const CZandroPEdgeList& contour, const CZandroPt& p, double& best)
{
    CZandroPEdge* found = nullptr;
    for (auto* n = contour.GetFirst(); n; n = contour.GetNext(n)) {
        const double d = EdgeDistance(*n->Obj(), p);
        if (!found || d < best) {
            best = d;
            found = n->Obj();
        }
    }
    return found;
}

// The sums are made in 64 bits because two large coordinates of the same sign can overflow an int.
// Halves are cut toward zero: -3 and 0 give -1.
CZandroPt BoxCentre(const CZandroRect& r)
{
    return CZandroPt(static_cast<int>((1LL * r.minX + r.maxX) / 2), static_cast<int>((1LL * r.minY + r.maxY) / 2));
}

}  // namespace

// The shapes are compared where they lie, without aligning them first, so equal shapes in
// different places do not match. An empty or null list matches nothing, not even another empty
// one.
bool IsEquivalentWithin(const CZandroPolyList* a, const CZandroPolyList* b, int tolerance)
{
    if (IsNullOrEmpty(a) || IsNullOrEmpty(b))
        return false;
    OwnedList x(a->XOR(b, 3));
    return VanishesWithin(x.get(), tolerance, 3);
}

// Only a piece of the overlap that BreakIntersection reports for a or for b counts; a harmless
// overlap is passed over. The boxes are appended and out is not cleared, so one vector can gather
// the results of several calls. The return value tells whether this call added something.
bool CollectBreakingOverlaps(const CZandroPolyList& a, const CZandroPolyList* b, std::vector<TRct<int>>& out, int depth)
{
    // Comparing the two bounding boxes first spares the costly intersection for lists that lie
    // apart.
    if (IsNullOrEmpty(b) || a.IsEmpty() || !a.BBox().Intersect(b->BBox()))
        return false;
    OwnedList overlap(a.Intersection(b, depth));
    bool added = false;
    for (auto* n = overlap ? overlap->GetFirst() : nullptr; n; n = overlap->GetNext(n)) {
        const CZandroPoly* p = n->Obj();
        if (a.BreakIntersection(p) || b->BreakIntersection(p)) {
            const CZandroRect box = p->BBox();
            out.emplace_back(box.minX, box.minY, box.maxX, box.maxY);
            added = true;
        }
    }
    return added;
}

// A polygon that contains the pad's location wins; only without one is a small disc around the
// location tried against the list. The result points into the list and is not a copy. Null means
// that neither test found a polygon.
CZandroPoly* FindPolyAtPad(const CZandroPolyList& list, const TPt<int>& location, int size)
{
    const CZandroPt at(location.x, location.y);
    CZandroPoly* found = nullptr;
    if (list.PointInPoly(at, &found) && found)
        return found;
    const int half = size / 2;
    if (half <= 0)
        return nullptr;
    // A quarter of the pad size: only what reaches well into the pad counts. A disc too small
    // for an outline is the point itself, which the containment test already answered.
    const int radius = half / 2;
    // For a size of 100 the half is 50 and the radius 25. A size of 43 gives 21 and then 10, which
    // is below the limit, so the search ends here without a disc.
    if (radius < 11)
        return nullptr;
    CZandroPoly disc(at, radius, 0);
    if (disc.IsDegenerate())
        return nullptr;
    found = nullptr;
    return list.Touching(&disc, &found) ? found : nullptr;
}

// Takes the polygon away from the item's own shape: the item is inside when nothing remains. There
// is no tolerance, so a small part sticking out is enough for false.
bool IsItemInsidePoly(const CZandroPoly& polygon, const CDbItem& item)
{
    OwnedList items = MakeItemPolyList(&item, true);
    OwnedList rest(items->Subtract(&polygon, 3));
    return IsNullOrEmpty(rest.get());
}

// Tries the polygons of the item's shape in turn and stops at the first contact, so out is one
// touching polygon and not necessarily the nearest. It points into the list, and is null whenever
// the result is false.
bool FindTouchingPoly(const CZandroPolyList* list, const CDbItem& item, CZandroPoly*& out)
{
    out = nullptr;
    if (!list)
        return false;
    OwnedList items = MakeItemPolyList(&item, true);
    for (auto* n = items->GetFirst(); n; n = items->GetNext(n)) {
        CZandroPoly* found = nullptr;
        if (list->Touching(n->Obj(), &found) && found) {
            out = found;
            return true;
        }
    }
    return false;
}

// A test of boxes, meant as a cheap filter before real geometry. Boxes that share just an edge or
// a corner do touch: 0 to 10 and 10 to 20 pass in that direction. An item with empty extents
// touches nothing, and one without a store slot cannot be skipped as selected.
bool ItemBoxTouches(const TRct<int>& r, const CDbItem* excluded, const CDbItem& item, bool skipSelectGroup)
{
    if (&item == excluded)
        return false;
    if (skipSelectGroup) {
        const CItemSlot* slot = item.GetStoreSlot();
        if (slot && (slot->state & SLOT_SELECTED) != 0)
            return false;
    }
    const TRct<int> e = item.GetExtents();
    return !e.IsEmpty() && e.x1 <= r.x2 && r.x1 <= e.x2 && e.y1 <= r.y2 && r.y1 <= e.y2;
}

// Works in two stages: items whose boxes reach the list's box are gathered and turned into one
// polygon list, then each polygon is intersected with that cover. The items stay owned by the
// layer; the vector merely borrows them while the cover is built.
int CountCoveredPolys(const CZandroPolyList& list, CLayer& layer, const CDbItem* excluded, double fraction,
                      bool skipSelectGroup)
{
    if (list.IsEmpty())
        return 0;
    const CZandroRect& b = list.BBox();
    const TRct<int> box(b.minX, b.minY, b.maxX, b.maxY);
    std::vector<CDbItem*> items;
    const int64_t count = layer.GetSlotCount();
    for (int64_t i = 0; i < count; ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem())
            continue;
        const int type = slot->item->GetType();
        // Instances and types that are not item kinds give no shape of their own to the cover.
        if (type == ITEM_INSTANCE || !IsItemKindCode(type))
            continue;
        if (ItemBoxTouches(box, excluded, *slot->item, skipSelectGroup))
            items.push_back(slot->item);
    }
    if (items.empty())
        return 0;
    OwnedList cover = ItemListToPolyList(items, false);
    int covered = 0;
    for (auto* n = list.GetFirst(); n; n = list.GetNext(n)) {
        const double area = std::fabs(n->Obj()->Area());
        // Leaves out polygons of no area, which would otherwise be a division by zero below.
        if (area <= 0)
            continue;
        OwnedList common(cover->Intersection(n->Obj(), 3));
        const double part = common ? std::fabs(common->Area()) : 0.0;
        // The share must exceed the fraction. With 0.5, a polygon of area 2000 covered over 1000
        // is not counted, and one covered over 1001 is. Both areas are made positive above, so the
        // winding direction has no influence.
        if (part / area > fraction)
            ++covered;
    }
    return covered;
}

// The number of edges selects the test. A single edge must be an arc, two edges must be arcs of
// nearly the same radius, and a contour of more edges is compared with a real disc. Centre and
// diameter come from the bounding box and are written only on success.
bool IsRoundContour(const CZandroPEdgeList& contour, int tolerance, TPt<int>& centre, int& diameter)
{
    const int edges = contour.NumEdges();
    if (edges == 0)
        return false;
    const CZandroPEdge* first = contour.GetFirstEdge();
    if (edges == 1 && !first->IsArc())
        return false;
    if (edges == 2) {
        const CZandroPEdge* second = contour.GetLastEdge();
        if (!first->IsArc() || !second->IsArc() ||
            std::fabs(first->GetRadius() - second->GetRadius()) > tolerance / 2.0)
            return false;
    }
    const CZandroRect& box = contour.BBox();
    const CZandroPt c = BoxCentre(box);
    // A circle drawn as many short edges is accepted here. The disc takes its radius from the box
    // width alone, so a shape that is clearly taller than wide leaves a large XOR and fails.
    if (edges > 2) {
        CZandroPolyList shape(contour);
        CZandroPolyList disc;
        disc.Add(new CZandroPoly(c, box.Width() / 2, 0));
        OwnedList x(shape.XOR(&disc, 3));
        if (!VanishesWithin(x.get(), tolerance / 2, 6))
            return false;
    }
    centre = TPt<int>(c.x, c.y);
    diameter = box.Width();
    return true;
}

bool IsRoundPoly(const CZandroPoly& polygon, int tolerance, TPt<int>& centre, int& diameter)
{
    return polygon.GetOutline() && IsRoundContour(*polygon.GetOutline(), tolerance, centre, diameter);
}

// Finds a candidate rectangle from the four longest outline edges, then checks it against the
// whole polygon. Short extra edges, such as those of slightly cut corners, do not spoil the
// candidate; the final XOR decides whether they matter. The output values are already written when
// that last test fails, so use them only after true.
bool IsRectangleShape(const CZandroPoly& polygon, int tolerance, TPt<int>& centre, int& width, int& height,
                      int& rotation)
{
    const CZandroPEdgeList* outline = polygon.GetOutline();
    CZandroPEdge* longest[4] = {nullptr, nullptr, nullptr, nullptr};
    if (!outline || !outline->GetLongestEdges(4, longest))
        return false;
    for (CZandroPEdge* e : longest) {
        if (!e || e->IsArc())
            return false;
    }
    // Sorting by direction puts opposite sides two places apart. Sides at 10, 100, 190 and 280
    // degrees pass the next loop, since each is 90 degrees after the one before, with 1 degree of
    // play.
    std::sort(std::begin(longest), std::end(longest),
              [](const CZandroPEdge* a, const CZandroPEdge* b) { return a->Angle() < b->Angle(); });
    for (int i = 1; i < 4; ++i) {
        if (std::fabs(longest[i]->Angle() - (longest[i - 1]->Angle() + 90.0)) > 1.0)
            return false;
    }
    CZandroPt m[4];
    for (int i = 0; i < 4; ++i)
        m[i] = Mid(*longest[i]);
    // Sides 1 and 3 stand across the direction of side 0, so the distance between their midpoints
    // is the extent along side 0: that is the width, and side 0 gives the rotation. In the example
    // of 10 to 280 degrees the rotation is 10000, in thousandths of a degree.
    width = m[1].Dist(m[3]);
    height = m[0].Dist(m[2]);
    const double angle = longest[0]->Angle();
    rotation = static_cast<int>(angle * 1000.0);
    // The mean of the four midpoints is the centre. The leading 0LL makes the whole sum 64 bits
    // wide, as four int coordinates could overflow.
    const long long sx = 0LL + m[0].x + m[1].x + m[2].x + m[3].x, sy = 0LL + m[0].y + m[1].y + m[2].y + m[3].y;
    centre = TPt<int>(static_cast<int>(sx / 4), static_cast<int>(sy / 4));
    if (width <= 0 || height <= 0)
        return false;
    CZandroPolyList rect;
    rect.Add(new CZandroPoly(CZandroPt(centre.x, centre.y), width, height, rotation / 1000.0));
    CZandroPolyList shape;
    shape.Add(new CZandroPoly(polygon));
    OwnedList x(rect.XOR(&shape, 3));
    return VanishesWithin(x.get(), tolerance, 6);
}

// Rounds to a tenth of a degree and drops full turns, but keeps the sign: 725.06 becomes 5.1 and
// -12.34 becomes -12.3. Rounding takes out the small noise in angles computed from integer end
// points.
double RoundAngleToTenth(double angle) { return std::fmod(std::round(angle * 10.0), 3600.0) / 10.0; }

// Turns a copy of b, lays its box centre on that of a and compares the shapes, so their positions
// do not matter. Both originals stay unchanged.
bool RotationMatches(const CZandroPolyList& a, const CZandroPolyList& b, double angle, int tolerance)
{
    OwnedList turned(b.Copy(CZandroPt(0, 0)));
    if (!turned)
        return false;
    turned->Rotate(angle, false);
    const CZandroRect &ba = a.BBox(), &bt = turned->BBox();
    // Boxes of different size already rule out a match, which avoids the XOR for most wrong
    // angles.
    if (std::abs(ba.Width() - bt.Width()) > tolerance || std::abs(ba.Height() - bt.Height()) > tolerance)
        return false;
    turned->Move(BoxCentre(ba) - BoxCentre(bt));
    OwnedList x(turned->XOR(&a, 3));
    return VanishesWithin(x.get(), tolerance / 2, 3);
}

// Compares the list with itself after half a turn about its box centre. There is no tolerance
// here: the smallest leftover makes it unsymmetric, which merely costs FindRotationMatch some
// extra attempts.
bool IsPointSymmetric(const CZandroPolyList& list)
{
    if (list.IsEmpty())
        return false;
    OwnedList turned(list.Copy(CZandroPt(0, 0)));
    turned->Rotate(180.0, false);
    turned->Move(BoxCentre(list.BBox()) - BoxCentre(turned->BBox()));
    OwnedList x(turned->XOR(&list, 3));
    return IsNullOrEmpty(x.get());
}

// Voids are not looked at. Of several edges of equal length the first one met is returned; it
// belongs to the list. Null when there is no outline edge.
CZandroPEdge* LongestOutlineEdge(const CZandroPolyList* list)
{
    CZandroPEdge* best = nullptr;
    double bestLength = -1;
    for (auto* n = list ? list->GetFirst() : nullptr; n; n = list->GetNext(n)) {
        const CZandroPEdgeList* outline = n->Obj()->GetOutline();
        for (auto* e = outline ? outline->GetFirst() : nullptr; e; e = outline->GetNext(e)) {
            const double length = e->Obj()->GetLength(false);
            if (length > bestLength) {
                bestLength = length;
                best = e->Obj();
            }
        }
    }
    return best;
}

// A rotation that maps b onto a must bring some long edge of b into the direction of a's longest
// edge. So just the angles given by those edges are tried, each with a full comparison, and the
// first match wins. Rotation is 0 when the result is false.
bool FindRotationMatch(const CZandroPolyList& a, const CZandroPolyList& b, int& rotation, int tolerance)
{
    rotation = 0;
    if (a.NumPolys() != b.NumPolys())
        return false;
    const CZandroPEdge* la = LongestOutlineEdge(&a);
    const CZandroPEdge* lb = LongestOutlineEdge(&b);
    if (!la || !lb)
        return false;
    const double shortest = std::min(la->GetLength(false), lb->GetLength(false));
    // The longest edges must be more than twice the tolerance long. With a tolerance of 50, a
    // length of 100 is refused: such an edge could be noise itself, and its direction says little.
    if (shortest - tolerance <= tolerance)
        return false;
    const double f = la->Angle();
    const bool symmetric = IsPointSymmetric(a);
    for (auto* n = b.GetFirst(); n; n = b.GetNext(n)) {
        const CZandroPEdgeList* outline = n->Obj()->GetOutline();
        for (auto* e = outline ? outline->GetFirst() : nullptr; e; e = outline->GetNext(e)) {
            // Using the shorter of the two longest edges as the limit lets through several
            // candidates when b has sides of equal length, as a square has.
            if (e->Obj()->GetLength(false) < shortest)
                continue;
            // This is the turn that brings b onto a, while the value handed back is its negative
            // in thousandths of a degree. With a's edge at 90 and b's at 60 degrees, g is 30.0 and
            // rotation becomes -30000.
            const double g = RoundAngleToTenth(f - e->Obj()->Angle());
            if (RotationMatches(a, b, g, tolerance)) {
                rotation = static_cast<int>(-1000.0 * g);
                return true;
            }
            // The same edge may run the opposite way round, so half a turn more is tried too. For
            // a symmetric shape that would repeat the comparison just made.
            if (!symmetric && RotationMatches(a, b, g + 180.0, tolerance)) {
                rotation = static_cast<int>(-1000.0 * (g + 180.0));
                return true;
            }
        }
    }
    return false;
}

// Sums six distances, from both ends and the midpoint of each edge to the other edge. A sum ranks
// edges that run side by side ahead of edges that merely come close at one end. It is a score for
// comparing pairs, not the gap between them.
double EdgePairDistance(const CZandroPEdge& e, const CZandroPEdge& f)
{
    return EdgeDistance(e, f.GetEnd()) + EdgeDistance(e, f.GetStart()) + EdgeDistance(e, Mid(f)) +
        EdgeDistance(f, e.GetStart()) + EdgeDistance(f, e.GetEnd()) + EdgeDistance(f, Mid(e));
}

// Returns the score of EdgePairDistance, not a plain distance. For an empty contour out is null
// and the large starting value comes back.
double ClosestEdgeTo(const CZandroPEdgeList& contour, const CZandroPEdge& edge, CZandroPEdge*& out)
{
    double best = 2147483647.0;
    out = nullptr;
    for (auto* n = contour.GetFirst(); n; n = contour.GetNext(n)) {
        CZandroPEdge* e = n->Obj();
        const double d = EdgePairDistance(*e, edge);
        // Scores that agree to within rounding count as a tie, and the shorter edge wins. This
        // keeps the choice from depending on the last bits of the sums.
        if (std::fabs(d - best) <= 1e-12) {
            if (out && e->GetLength(false) < out->GetLength(false))
                out = e;
        } else if (d < best) {
            best = d;
            out = e;
        }
    }
    return best;
}

// Tries every outline edge of a against the whole outline of b, so the work grows with the product
// of their edge counts. Voids take no part. Both results are set together or both stay null.
bool ClosestEdgePair(const CZandroPoly& a, const CZandroPoly& b, CZandroPEdge*& onA, CZandroPEdge*& onB)
{
    onA = onB = nullptr;
    const CZandroPEdgeList *oa = a.GetOutline(), *ob = b.GetOutline();
    if (!oa || !ob)
        return false;
    double best = 0;
    for (auto* n = oa->GetFirst(); n; n = oa->GetNext(n)) {
        CZandroPEdge* other = nullptr;
        const double d = ClosestEdgeTo(*ob, *n->Obj(), other);
        if (other && (!onA || d < best)) {
            best = d;
            onA = n->Obj();
            onB = other;
        }
    }
    return onA != nullptr;
}

// The result is a squared distance, good for comparing without a square root. A midpoint as near
// as the nearer end is preferred to it, and between two equally near ends the end point is taken.
double ClosestEdgeEndOrMid(const CZandroPEdge& edge, const CZandroPt& p, CZandroPt& out)
{
    const CZandroPt mid = Mid(edge);
    const double ds = edge.GetStart().DDistSq(p), de = edge.GetEnd().DDistSq(p), dm = mid.DDistSq(p);
    if (ds < de && ds < dm) {
        out = edge.GetStart();
        return ds;
    }
    if (de < dm) {
        out = edge.GetEnd();
        return de;
    }
    out = mid;
    return dm;
}

// The answer is an end or midpoint of the nearest edge, not the exact foot of the perpendicular. A
// given edge replaces the search of the outline, but the voids are still searched. Without any
// edges the point itself comes back.
CZandroPt ClosestBoundaryPoint(const CZandroPoly& polygon, const CZandroPt& p, const CZandroPEdge* edge)
{
    const CZandroPEdgeList* outline = polygon.GetOutline();
    double unused = 0;
    if (!edge && outline)
        edge = NearestEdge(*outline, p, unused);
    CZandroPt best = p;
    // A negative value marks that there is no candidate yet, as a squared distance cannot be below
    // 0. The first void edge is then accepted at whatever distance.
    double bestSq = -1;
    if (edge)
        bestSq = ClosestEdgeEndOrMid(*edge, p, best);
    for (auto* v = polygon.GetFirstVoid(); v; v = polygon.GetNextVoid(v)) {
        const CZandroPEdge* e = NearestEdge(*v->Obj(), p, unused);
        if (!e)
            continue;
        CZandroPt candidate;
        const double d = ClosestEdgeEndOrMid(*e, p, candidate);
        if (bestSq < 0 || d < bestSq) {
            bestSq = d;
            best = candidate;
        }
    }
    return best;
}

// Picks the polygon by true edge distance first and only then the end or midpoint on it, handing
// over the edge already found so that the outline is not searched again. An empty list gives the
// point back.
CZandroPt ClosestBoundaryPointOfList(const CZandroPolyList& list, const CZandroPt& p)
{
    if (list.IsEmpty())
        return p;
    if (list.NumPolys() == 1)
        return ClosestBoundaryPoint(*list.GetFirstPoly(), p);
    const CZandroPoly* bestPoly = nullptr;
    CZandroPEdge* bestEdge = nullptr;
    double best = 0;
    for (auto* n = list.GetFirst(); n; n = list.GetNext(n)) {
        CZandroPEdge* e = nullptr;
        const double d = n->Obj()->ClosestEdge(p, e);
        if (e && (!bestPoly || d < best)) {
            best = d;
            bestPoly = n->Obj();
            bestEdge = e;
        }
    }
    return bestPoly ? ClosestBoundaryPoint(*bestPoly, p, bestEdge) : p;
}

int GetPolyNet(const CZandroPoly* polygon) { return polygon ? polygon->GetNet() : 0; }

// An empty list gives (0, 0), which cannot be told from a real point there; test the list first
// where that matters.
TPt<int> GetPointInFirstPoly(const CZandroPolyList* list)
{
    if (IsNullOrEmpty(list))
        return TPt<int>(0, 0);
    const CZandroPt p = list->GetFirstPoly()->GetPtIn();
    return TPt<int>(p.x, p.y);
}

// ---- flashes and graph nodes

bool FlashContainsPoint(double px, double py, const CDbItem& flash)
{
    if (flash.GetType() != ITEM_FLASH)
        return false;
    CAperture* ap = static_cast<const CDbFlash&>(flash).GetItemAperture();
    if (!ap)
        return false;
    const TPt<int> at = flash.GetLocation();
    const double x = at.x, y = at.y;
    const int hw = ap->GetWidth() / 2, hh = ap->GetHeight() / 2;
    const auto within = [&](double halfX, double halfY) {
        return px >= x - halfX - 10 && px <= x + halfX + 10 && py >= y - halfY - 10 && py <= y + halfY + 10;
    };
    const auto nearer = [&](double cx, double cy, double r) { return std::hypot(px - cx, py - cy) < r; };
    const ApShapeType shape = ap->GetShapeType();
    // The arithmetic below assumes sides parallel to the axes and plain corners, so a rotation or
    // a special corner kind must bypass it, even for a shape the switch knows.
    bool ownTest = ap->GetRotation() != 0;
    if (shape == ApShapeRectangle) {
        const int kind = static_cast<const CApRectangle*>(ap)->GetCornerKind();
        ownTest = ownTest || kind == AP_CORNER_ROUNDED || kind == AP_CORNER_CHAMFERED;
    }
    if (!ownTest) {
        switch (shape) {
        case ApShapeRound:
        case ApShapeDonut:
            return nearer(x, y, hw + 10);
        case ApShapeSquare:
        case ApShapeRectangle:
            return within(hw, hh);
        // An oblong is a box with a disc at each end. For 100 by 40 the halves are 50 and 20, so d
        // is 30: a box reaching 30 each way from the centre along x, and discs centred 30 out with
        // radius 20 plus the margin of 10.
        case ApShapeOblong:
            if (hw > hh) {
                const double d = hw - hh;
                return within(d, hh) || nearer(x - d, y, hh + 10) || nearer(x + d, y, hh + 10);
            } else {
                const double d = hh - hw;
                return within(hw, d) || nearer(x, y - d, hw + 10) || nearer(x, y + d, hw + 10);
            }
        case ApShapeDiamond: {
            // Inside or on the rhombus: never on the outer side of any of its counter-clockwise edges.
            const CZandroDPt c[4] = {{x + hw, y}, {x, y + hh}, {x - hw, y}, {x, y - hh}};
            for (int i = 0; i < 4; ++i) {
                const CZandroDPt& a = c[i];
                const CZandroDPt& b = c[(i + 1) % 4];
                if (Side(CZandroDPt(b.x - a.x, b.y - a.y), CZandroDPt(px - a.x, py - a.y)) == Zandro_RIGHT)
                    return false;
            }
            return true;
        }
        case ApShapeMoire: {
            const double dx = px - x, dy = py - y;
            return dx * dx + dy * dy < 2550;
        }
        default:
            break;
        }
    }
    return flash.HitTest(TPt<int>(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))));
}

bool FlashContainsNode(const CZandroNode& node, const CDbItem& flash)
{
    return FlashContainsPoint(node.x, node.y, flash);
}

namespace {

// Goes down the tree depth first, leaving out cells that miss the box, and returns the first node
// found in the order NE, NW, SE, SW. That is not necessarily the node nearest to the flash centre.
CZandroNode* SearchNodes(CZandroNodeBase* cell, const CZandroRect& box, const CDbItem& flash)
{
    if (!cell || !cell->FuzzyIntersect(box))
        return nullptr;
    if (!cell->IsLeaf()) {
        auto* tree = static_cast<CZandroNodeTree*>(cell);
        for (CZandroNodeBase* child : {tree->GetNE(), tree->GetNW(), tree->GetSE(), tree->GetSW()}) {
            if (CZandroNode* found = SearchNodes(child, box, flash))
                return found;
        }
        return nullptr;
    }
    CZandroNode* found = nullptr;
    // The callback has no way to stop the walk through the leaf, so the test of found keeps the
    // first hit from being replaced.
    cell->ProcessData([&](CZandroNode* n) {
        if (!found && n && FlashContainsNode(*n, flash))
            found = n;
    });
    return found;
}

}  // namespace

// The extents of the flash merely limit which cells are visited; FlashContainsNode makes the
// decision for each node. The node returned still belongs to the tree.
CZandroNode* FindNodeInFlash(CZandroNodeBase* tree, const CDbItem& flash)
{
    if (!tree || flash.GetType() != ITEM_FLASH)
        return nullptr;
    const TRct<int> e = flash.GetExtents();
    return SearchNodes(tree, CZandroRect(e.x1, e.y1, e.x2, e.y2), flash);
}

// ---- fillets

namespace {

using EdgeNode = TZandroNode<CZandroPEdge*>;

// Treats the list as a ring: the edge before the first is the last. With a single edge the result
// is the node itself, which FilletAcross refuses.
EdgeNode* PrevEdgeWrapped(const CZandroPEdgeList& c, EdgeNode* n)
{
    EdgeNode* p = c.GetPrev(n);
    return p ? p : c.GetLast();
}

EdgeNode* NextEdgeWrapped(const CZandroPEdgeList& c, EdgeNode* n)
{
    EdgeNode* p = c.GetNext(n);
    return p ? p : c.GetFirst();
}

bool InRange(double angle, double minimum, double maximum) { return angle >= minimum && angle <= maximum; }

// Copies of a and b lengthened by d that meet in one point q, nearer to both ends than the ends
// are to each other.
bool CanExtendToMeet(const CZandroPEdge& a, const CZandroPEdge& b, int d, CZandroPt& q)
{
    CZandroPEdge la(a), lb(b);
    if (!la.Lengthen(d) || !lb.Lengthen(d))
        return false;
    CZandroPt p2;
    if (la.Intersect(lb, q, p2) != 1)
        return false;
    const double gap = a.GetEnd().DDist(b.GetStart());
    return gap > q.DDist(a.GetEnd()) && gap > q.DDist(b.GetStart());
}

// Rounds across a short middle edge by extending its neighbours a and b to meet.
bool FilletAcross(CZandroPEdgeList& contour, EdgeNode* a, EdgeNode*& middle, EdgeNode* b, double minimum,
                  double maximum, int radius, bool flag)
{
    if (!a || !middle || !b || a == middle || b == middle || a == b)
        return false;
    CZandroPt q;
    if (!CanExtendToMeet(*a->Obj(), *b->Obj(), radius, q))
        return false;
    CZandroPEdge ea(*a->Obj()), eb(*b->Obj());
    ea.SetEnd(&q);
    eb.SetStart(&q);
    if (!InRange(NormalizeAngle180(ea.TangentAngle(&eb)), minimum, maximum))
        return false;
    std::unique_ptr<CZandroPEdge> fillet(ea.MakeTangentFillet(&eb, radius, flag));
    if (!fillet)
        return false;
    // The fillet has shrunk to a point, and adding it would put an edge of almost no length into
    // the contour. The neighbours are joined at its midpoint instead.
    if (fillet->GetStart().InTol(fillet->GetEnd())) {
        const CZandroPt m = SegMidPt(fillet->GetStart(), fillet->GetEnd());
        a->Obj()->SetEnd(&m);
        b->Obj()->SetStart(&m);
        contour.DeleteEdge(middle);
        middle = nullptr;
    } else {
        a->Obj()->SetEnd(&fillet->GetStart());
        b->Obj()->SetStart(&fillet->GetEnd());
        // The fillet must go in before the middle edge is deleted, since that edge's node marks
        // the place.
        contour.Insert(fillet.release(), middle);
        contour.DeleteEdge(middle);
        middle = nullptr;
    }
    contour.SetBBox();
    return true;
}

// Rounds the corner between the edge at node and the next edge. node may move on when the next
// edge's node was removed.
bool FilletCorner(CZandroPEdgeList& contour, EdgeNode*& node, EdgeNode* next, double minimum, double maximum,
                  int radius, FilletErrorList* errors, CDbItem* item)
{
    CZandroPEdge* e = node->Obj();
    CZandroPEdge* f = next->Obj();
    const double corner = NormalizeAngle180(e->TangentAngle(f));
    if (!InRange(corner, minimum, maximum))
        return false;
    if (std::unique_ptr<CZandroPEdge> fillet(e->MakeTangentFillet(f, radius, false)); fillet) {
        e->SetEnd(&fillet->GetStart());
        f->SetStart(&fillet->GetEnd());
        contour.Insert(fillet.release(), node);
        // Moves on to the new arc, so that the step in FilletContour leads to the shortened next
        // edge and not to the corner between the arc and that edge.
        node = contour.GetNext(node);
        contour.SetBBox();
        return true;
    }
    if (e->GetLength(false) < 2.0 * radius) {
        EdgeNode* middle = node;
        EdgeNode* before = PrevEdgeWrapped(contour, node);
        if (FilletAcross(contour, before, middle, next, minimum, maximum, radius, false)) {
            // Go on from the corner after the rounded one.
            node = contour.GetPrev(next);
            return true;
        }
    }
    if (f->GetLength(false) < 2.0 * radius) {
        EdgeNode* middle = next;
        EdgeNode* after = NextEdgeWrapped(contour, next);
        if (FilletAcross(contour, node, middle, after, minimum, maximum, radius, false))
            return true;
    }
    if (errors && item) {
        errors->push_back(std::make_unique<CPolyFilletError>(item, TPt<int>(e->GetEnd().x, e->GetEnd().y), radius,
                                                             minimum, maximum, corner));
    }
    return false;
}

}  // namespace

// True means that at least one corner was rounded, not that all were. The walk covers the corners
// between neighbours in the list; the one from the last edge back to the first is handled
// afterwards. Nodes can be inserted and deleted on the way, so the next one is fetched afresh at
// each step.
bool FilletContour(CZandroPEdgeList& contour, double minimum, double maximum, int radius, FilletErrorList* errors,
                   CDbItem* item)
{
    if (contour.IsEmpty())
        return false;
    bool any = false;
    EdgeNode* node = contour.GetFirst();
    while (node && contour.GetNext(node)) {
        EdgeNode* next = contour.GetNext(node);
        if (FilletCorner(contour, node, next, minimum, maximum, radius, errors, item))
            any = true;
        node = node ? contour.GetNext(node) : nullptr;
    }
    // Checked after the walk, as rounding may have moved the ends or replaced the first or last
    // edge. An open contour has no corner here.
    const bool closed = contour.GetLastEdge()->GetEnd() == contour.GetFirstEdge()->GetStart();
    if (closed && contour.NumEdges() > 1) {
        EdgeNode* last = contour.GetLast();
        if (FilletCorner(contour, last, contour.GetFirst(), minimum, maximum, radius, errors, item))
            any = true;
    }
    return any;
}

// False as soon as one contour had no corner rounded, even if others did; the remaining voids are
// still worked on. A polygon without an outline counts as done.
bool FilletPoly(CZandroPoly& polygon, double minimum, double maximum, int radius, FilletErrorList* errors,
                CDbItem* item)
{
    if (!polygon.GetOutline())
        return true;
    bool ok = FilletContour(*polygon.GetOutline(), minimum, maximum, radius, errors, item);
    for (auto* v = polygon.GetFirstVoid(); v; v = polygon.GetNextVoid(v)) {
        if (!FilletContour(*v->Obj(), minimum, maximum, radius, errors, item))
            ok = false;
    }
    return ok;
}

bool FilletPolyList(CZandroPolyList& list, double minimum, double maximum, int radius, FilletErrorList* errors,
                    CDbItem* item)
{
    bool ok = true;
    for (auto* n = list.GetFirst(); n; n = list.GetNext(n)) {
        if (!FilletPoly(*n->Obj(), minimum, maximum, radius, errors, item))
            ok = false;
    }
    // The edges were changed in place, and the list's own box does not follow by itself.
    list.RecomputeBBox();
    return ok;
}

// ---- bridges

CZandroPoly* MakeBridgeRect(const CZandroPt& a, const CZandroPt& b, double fraction)
{
    const CZandroPt origin(0, 0);
    const bool right = Side(b - a, origin - a) == Zandro_RIGHT;
    const CZandroPt& s = right ? a : b;
    const CZandroPt& t = right ? b : a;
    const double w = fraction * s.DDist(t);
    if (w <= 0)
        return nullptr;
    const CZandroPt r1 = ProjEndPt(s, t, w).Rotate(t, 90.0, false);
    const CZandroPt r2 = ProjEndPt(t, s, w).Rotate(s, 90.0, true);
    return MakeQuadPoly(s, t, r1, r2);
}

namespace {

// Two pieces are joined at two places, at their nearest vertices and at a second gap. It is both
// or nothing: if one rectangle cannot be made, the other is dropped and the result is null.
OwnedList MakePairBridges(const CZandroPoly& a, const CZandroPoly& b, double fraction)
{
    CZandroPt onA, onB, second1, second2;
    a.ClosestExteriorVtx(b, onA, onB);
    a.Find2ndGap(b, onA, onB, second1, second2);
    std::unique_ptr<CZandroPoly> first(MakeBridgeRect(onA, onB, fraction));
    std::unique_ptr<CZandroPoly> other(MakeBridgeRect(second1, second2, fraction));
    if (!first || !other)
        return nullptr;
    auto list = std::make_unique<CZandroPolyList>();
    list->Add(first.release());
    list->Add(other.release());
    return list;
}

// Joins the pieces in a ring: from the current piece to the nearest one left, and at the end from
// the last back to the first. Three pieces A, B and C get the bridges A-B, B-C and C-A. A bridge
// that cannot be made is left out and the chain goes on. The list passed in is emptied and must
// hold at least one piece.
OwnedList MakeChainBridges(CZandroPolyList& pieces, double fraction)
{
    auto list = std::make_unique<CZandroPolyList>();
    std::unique_ptr<CZandroPoly> first(pieces.Pop());
    const CZandroPoly* current = first.get();
    std::vector<std::unique_ptr<CZandroPoly>> joined;
    while (!pieces.IsEmpty()) {
        CZandroPoly* nearest = nullptr;
        CZandroPt onCur, onNext;
        double best = 0;
        for (auto* n = pieces.GetFirst(); n; n = pieces.GetNext(n)) {
            CZandroPt p, q;
            const double d = current->ClosestExteriorVtx(*n->Obj(), p, q);
            if (!nearest || d < best) {
                best = d;
                nearest = n->Obj();
                onCur = p;
                onNext = q;
            }
        }
        // Only the list node is deleted. The polygon itself is still needed as the next current
        // piece, so joined takes it over and keeps it until the function ends.
        delete pieces.Remove(nearest);
        joined.emplace_back(nearest);
        if (CZandroPoly* bridge = MakeBridgeRect(onCur, onNext, fraction))
            list->Add(bridge);
        current = nearest;
    }
    if (current != first.get()) {
        CZandroPt p, q;
        current->ClosestExteriorVtx(*first, p, q);
        if (CZandroPoly* bridge = MakeBridgeRect(p, q, fraction))
            list->Add(bridge);
    }
    return list;
}

}  // namespace

// Null when the outline has fewer than two pieces, as there is nothing to connect. The copy is
// made without an offset because MakeBridgeRect takes its direction from the origin, and because
// building the chain uses up its list.
std::unique_ptr<CZandroPolyList> MakeBridgeList(CAperture& aperture, double fraction)
{
    const CZandroPolyList* outline = aperture.GetOutline();
    if (!outline || outline->NumPolys() < 2)
        return nullptr;
    OwnedList pieces(outline->Copy(CZandroPt(0, 0)));
    if (!pieces)
        return nullptr;
    if (pieces->NumPolys() == 2)
        return MakePairBridges(*pieces->GetFirstPoly(), *pieces->GetLast()->Obj(), fraction);
    return MakeChainBridges(*pieces, fraction);
}

// ---- similarity

bool IsSimilar(const CPolygon& a, const CPolygon& b, int tolerance)
{
    if (a.IsPositive() != b.IsPositive())
        return false;
    const TRct<int> ea = a.GetExtents(), eb = b.GetExtents();
    // Works in 64 bits, since the width of a box with far apart corners can exceed an int.
    const auto sizesDiffer = [&] {
        return std::llabs((1LL * ea.x2 - ea.x1) - (1LL * eb.x2 - eb.x1)) > tolerance ||
            std::llabs((1LL * ea.y2 - ea.y1) - (1LL * eb.y2 - eb.y1)) > tolerance;
    };
    if (a.IsPositive()) {
        if (sizesDiffer())
            return false;
        OwnedList la = PolygonToPolyList(&a), lb = PolygonToPolyList(&b);
        if (IsNullOrEmpty(la.get()) || IsNullOrEmpty(lb.get()))
            return false;
        const TPt<int> ca = ea.GetCenter(), cb = eb.GetCenter();
        lb->Move(CZandroPt(ca.x - cb.x, ca.y - cb.y));
        OwnedList x(la->XOR(lb.get(), 3));
        return VanishesWithin(x.get(), tolerance / 2, 3);
    }
    if (a.GetCount() != b.GetCount() || sizesDiffer())
        return false;
    if (a.IsClosed()) {
        std::unique_ptr<CZandroPEdgeList> ca(PolygonToContour(a, true, false));
        std::unique_ptr<CZandroPEdgeList> cb(PolygonToContour(b, true, false));
        if (!ca || !cb)
            return !ca && !cb;
        // Two equal contours may begin at different corners. Starting both at the lower left one
        // makes the edges line up in order, and moving cb by the difference of the start points
        // removes the offset.
        ca->SetLowerLeftFirst();
        cb->SetLowerLeftFirst();
        cb->Move(ca->GetStartPt() - cb->GetStartPt());
        return ca->Compare(*cb, tolerance);
    }
    if (a.IsEmpty())
        return true;
    // The offset of the first corners stands for the shift between the polygons, and each later
    // pair must show the same one within the tolerance. With d0 at (100, 50) and a tolerance of 5,
    // a pair that differs by (103, 50) passes and one that differs by (106, 50) fails.
    const TPt<int> d0 = a.GetCrn(0).Loc() - b.GetCrn(0).Loc();
    for (int i = 1; i < a.GetCount() && i < b.GetCount(); ++i) {
        const CPolyCrn &p = a.GetCrn(i), &q = b.GetCrn(i);
        if (p.IsArc() != q.IsArc() || (p.IsArc() && p.IsCW() != q.IsCW()))
            return false;
        const TPt<int> d = p.Loc() - q.Loc();
        if (std::llabs(1LL * d.x - d0.x) > tolerance || std::llabs(1LL * d.y - d0.y) > tolerance)
            return false;
    }
    return true;
}
