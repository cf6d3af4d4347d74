/*
 * Turns design items, board polygons and plain shapes into the polygon library's contours,
 * polygons and lists. Contour builders return a bare edge list or null; OwnContour wraps it in a
 * polygon and AddPoly puts that into a list, each discarding what is unusable, so a null can
 * travel down the chain unchecked. AddItemPolys picks the conversion by item type and appends raw,
 * possibly overlapping polygons with their negative marks; MakeItemPolyList then flattens them
 * into one resolved list. CopyItemPolyListCached sits on top and, while an analysis has the
 * session's cache switched on, builds an item's list once and hands out copies.
 */
#include "fab/ItemPolys.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <tuple>

#include "apertures/Aperture.h"
#include "apertures/Graphic.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "fab/PolyItemConvert.h"
#include "layers/Layer.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroShapes.h"
#include "model/ArcItem.h"
#include "model/Block.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/MillItems.h"
#include "model/NcItems.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"

namespace {

CZandroPt Z(const TPt<int>& p) { return CZandroPt(p.x, p.y); }

// The lower bound is INT_MIN + 1, not INT_MIN, so a result can be negated without overflow.
int Sat(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN + 1, INT_MAX)); }

// Takes the contour over: it ends up inside the returned polygon or is deleted here, so a caller
// must not touch it again. Null, empty and bad contours all come back as null.
CZandroPoly* OwnContour(CZandroPEdgeList* contour, bool negative)
{
    if (!contour)
        return nullptr;
    if (contour->IsEmpty() || contour->IsBad()) {
        delete contour;
        return nullptr;
    }
    return new CZandroPoly(contour, negative);
}

// A disc below the library's smallest radius has no outline: it adds nothing.
void AddDisc(CZandroPolyList& list, const TPt<int>& at, int radius, bool negative)
{
    // The callers halve a diameter with integer division, so a diameter of 1 arrives here as
    // radius 0 and adds nothing.
    if (radius <= 0)
        return;
    auto* disc = new CZandroPoly(Z(at), radius, 0);
    if (disc->IsDegenerate()) {
        delete disc;
        return;
    }
    disc->SetNeg(negative);
    list.Add(disc);
}

// Takes the polygon over: it is either added to the list or deleted. Null is accepted, so the
// result of a failed builder can be passed straight in.
void AddPoly(CZandroPolyList& list, CZandroPoly* p)
{
    if (!p)
        return;
    if (p->IsDegenerate()) {
        delete p;
        return;
    }
    list.Add(p);
}

// Concatenates src into list, carrying its negative mark.
void Concatenate(CZandroPolyList& list, CZandroPolyList* src)
{
    if (!src)
        return;
    // The mark is worked out before the lists are joined, so it does not depend on what joining
    // leaves in src. If the list itself is unmarked, its polygons are searched for a negative one.
    bool neg = src->ContainsNeg();
    for (auto* n = src->GetFirst(); n && !neg; n = src->GetNext(n))
        neg = n->Obj()->IsNeg();
    list.Concatenate(src);
    if (neg)
        list.SetContainsNeg(true);
}


// The draw's contour by its aperture; a dot takes the aperture's first outline polygon.
CZandroPEdgeList* DrawContour(const CDbDraw& draw)
{
    CAperture* ap = draw.GetItemAperture();
    if (!ap)
        return nullptr;
    const int shape = ap->GetShapeType();
    const TPt<int> s = draw.GetStart(), e = draw.GetEnd();
    const int w = ap->GetWidth(), h = ap->GetHeight();
    // With distinct ends, a square passes its width for both sizes and a rectangle its width and
    // height. Any other shape is stroked round by its width alone.
    if (s != e) {
        if (shape == ApShapeSquare)
            return MakeRectStrokeContour(s, e, w, w);
        if (shape == ApShapeRectangle)
            return MakeRectStrokeContour(s, e, w, h);
        return MakeRoundStrokeContour(s, e, w / 2);
    }
    if (shape == ApShapeRound || IsSquareOrRect(shape)) {
        // Only the first polygon of the aperture's outline is used, copied to the draw's start; an
        // aperture without a usable one yields null here rather than a substitute shape.
        CZandroPolyList* outline = ap->GetOutline();
        const CZandroPoly* first = outline ? outline->GetFirstPoly() : nullptr;
        if (first && first->GetOutline() && !first->GetOutline()->IsEmpty())
            return first->GetOutline()->Copy(Z(s));
        return nullptr;
    }
    if (w / 2 <= 0)
        return nullptr;
    return new CZandroPEdgeList(w / 2, Z(s));
}

CZandroPoly* DrawPoly(const CDbDraw& draw) { return OwnContour(DrawContour(draw), draw.IsClear()); }

CZandroPoly* ArcPoly(const CDbArc& arc)
{
    CAperture* ap = arc.GetItemAperture();
    if (!ap)
        return nullptr;
    // A stored radius wins; without one it is the truncated distance from the centre to the start
    // point.
    const int r = arc.GetRadius() > 0 ? arc.GetRadius() : TruncDistance(arc.GetCentre(), arc.GetStart());
    const int w = ap->GetWidth(), h = ap->GetHeight();
    const TPt<int> c = arc.GetCentre();
    // Equal ends mean a full circle, made as a ring whatever the aperture's shape: with radius
    // 1000 and width 200 the outer circle has radius 1100 and the hole 900.
    if (arc.GetStart() == arc.GetEnd()) {
        if (r + w / 2 <= 0)
            return nullptr;
        auto* outline = new CZandroPEdgeList(r + w / 2, Z(c));
        auto* poly = OwnContour(outline, arc.IsClear());
        // A hole of radius 10 or less is left out, which makes the ring a full disc. The hole's
        // contour is reversed because a void has to run against its outline, and the polygon then
        // owns it.
        if (poly && r - w / 2 > 10) {
            auto* hole = new CZandroPEdgeList(r - w / 2, Z(c));
            hole->Reverse();
            poly->AddVoid(hole);
        }
        return poly;
    }
    // The builders below sweep counter-clockwise only. A clockwise arc from start to end covers
    // the same path as a counter-clockwise one from end to start, so swapping the ends is enough.
    TPt<int> s = arc.GetStart(), e = arc.GetEnd();
    if (arc.IsClockwise())
        std::swap(s, e);
    // This must come after the swap, as the middle point is taken on the counter-clockwise sweep
    // from s to e.
    const CZandroPt mid = ArcMidPt(Z(s), Z(c), Z(e), false);
    CZandroPEdgeList* contour = nullptr;
    const int shape = ap->GetShapeType();
    if (shape == ApShapeSquare)
        contour = MakeRectArcStrokeContour(c, s, TPt<int>(mid.x, mid.y), e, r, w, w);
    else if (shape == ApShapeRectangle)
        contour = MakeRectArcStrokeContour(c, s, TPt<int>(mid.x, mid.y), e, r, w, h);
    else
        contour = MakeRndCCWArcEdges(Z(c), Z(s), Z(e), r, w);
    return OwnContour(contour, arc.IsClear());
}

}  // namespace

// Adds one polygon per segment, neither merged nor flattened. Only the segments between listed
// corners are stroked, so an outline that does not end on its first corner stays open. The neg
// argument marks the polygons; the list's own mark is set by AddPolyItemPolys.
void AddStrokedContour(CZandroPolyList& list, const CPolygon* outline, CAperture* ap, bool neg)
{
    if (!outline || !ap || outline->GetCount() < 2)
        return;
    const int shape = ap->GetShapeType();
    const bool rect = IsSquareOrRect(shape);
    const int w = ap->GetWidth(), h = shape == ApShapeSquare ? ap->GetWidth() : ap->GetHeight();
    // A rectangle needs both sizes, a round stroke just its width. The height of a square has been
    // replaced by its width above.
    if (rect ? (w <= 0 || h <= 0) : w <= 0)
        return;
    TPt<int> prev = outline->GetCrn(0).Loc();
    for (int i = 1; i < outline->GetCount(); ++i) {
        const CPolyCrn& k = outline->GetCrn(i);
        CZandroPEdgeList* contour = nullptr;
        // An arc takes two corners: this one holds the centre and the next one the end point. An
        // arc corner in last place has no end, so the walk stops and keeps the pieces already
        // added.
        if (k.IsArc()) {
            if (i + 1 >= outline->GetCount())
                break;
            const TPt<int> c = k.Loc(), end = outline->GetCrn(++i).Loc();
            const int r = TruncDistance(c, prev);
            // The round builder is told the direction and swaps the ends itself; the rectangular
            // one expects a counter-clockwise sweep, so the swap is done here, before the middle
            // point is computed.
            auto piece = [&](const TPt<int>& from, const TPt<int>& to) -> CZandroPEdgeList* {
                if (!rect)
                    return MakeRoundArcStrokeContour(c, from, to, r, k.IsCW(), w);
                TPt<int> s = from, e = to;
                if (k.IsCW())
                    std::swap(s, e);
                const CZandroPt mid = ArcMidPt(Z(s), Z(c), Z(e), false);
                return MakeRectArcStrokeContour(c, s, TPt<int>(mid.x, mid.y), e, r, w, h);
            };
            if (end == prev && !(c == prev)) {
                // An arc back to its start is the whole circle: two halves, as a sweep of nothing
                // would draw nothing.
                const TPt<int> opposite(2 * c.x - prev.x, 2 * c.y - prev.y);
                // With centre (100, 0) and start (150, 0) the opposite point is (50, 0). The first
                // half is added at once; the second goes through the common AddPoly at the end of
                // the loop.
                AddPoly(list, OwnContour(piece(prev, opposite), neg));
                contour = piece(opposite, end);
            } else {
                contour = piece(prev, end);
            }
            prev = end;
        } else {
            // The rectangular builder takes full sizes, the round one half the width.
            contour = rect ? MakeRectStrokeContour(prev, k.Loc(), w, h) : MakeRoundStrokeContour(prev, k.Loc(), w / 2);
            prev = k.Loc();
        }
        AddPoly(list, OwnContour(contour, neg));
    }
}

namespace {

// Strokes the outline of an unfilled polygon item segment by segment with its aperture.
void AddStrokedOutline(CZandroPolyList& list, const CDbPoly& item)
{
    AddStrokedContour(list, item.GetOutline(), item.GetItemAperture(), item.IsClear());
}

void AddPolyItemPolys(CZandroPolyList& list, const CDbPoly& item)
{
    // The list is marked even if the item turns out to yield no polygon.
    if (item.IsClear())
        list.SetContainsNeg(true);
    if (!IsFilledItem(item)) {
        AddStrokedOutline(list, item);
        return;
    }
    std::unique_ptr<CZandroPolyList> region = MakeRegionPolyList(item);
    if (!region)
        return;
    // Popping from a list while adding to the same one would never run dry.
    if (region.get() == &list)
        throw CZandroException("Zandro Memory Corruption - command aborted", MSGICON_EXCLAMATION, LOG_WARNING);
    // Pop moves each polygon out of the region, so the region's destruction does not touch what
    // the list now holds. The sign is set from the item, whatever the region gave it.
    while (CZandroPoly* p = region->Pop()) {
        p->SetNeg(item.IsClear());
        list.Add(p);
    }
}

// The path of a mill item as cut: its compensated path, else its own path.
void AddMillPathPolys(CZandroPolyList& list, const CDbMillPath& path)
{
    // The stroke handed to the visitor belongs to it and may be null, hence the test before the
    // sign is set. Returning true carries the walk on to the last move.
    ForEachMillStroke(path, [&](CZandroPoly* p, const TPt<int>&) {
        if (p)
            p->SetNeg(path.IsClear());
        AddPoly(list, p);
        return true;
    });
}

void AddMillCircPolys(CZandroPolyList& list, const CDbMillCirc& circ)
{
    const int size = circ.GetToolSize();
    if (size <= 0)
        return;
    const bool cw = circ.IsClockwise();
    // GetEntryMove fills these for an arc entry. Without one the entry is a straight stroke to the
    // start of the cut; an exit without an arc adds nothing.
    TPt<int> s, c, e;
    if (circ.GetEntryMove(s, c, e))
        AddPoly(list, MakeArcStrokePoly(s, c, e, cw, size));
    else
        AddPoly(list, MakeLineStrokePoly(circ.GetEntryStart(), circ.GetRoutStart(), size));
    // The circle is cut as two halves through the opposite point, because a single arc from a
    // point back to itself would have no sweep.
    const TPt<int> centre = circ.GetLocation();
    const TPt<int> a = circ.GetRoutStart(), b = circ.GetRoutOpposite();
    AddPoly(list, MakeArcStrokePoly(a, centre, b, cw, size));
    AddPoly(list, MakeArcStrokePoly(b, centre, a, cw, size));
    if (circ.GetExitMove(s, c, e))
        AddPoly(list, MakeArcStrokePoly(s, c, e, cw, size));
}

void AddGraphicPolys(CZandroPolyList& list, const CGraphic& graphic, const TPt<int>& at, bool negative)
{
    std::unique_ptr<CZandroPolyList> g(graphic.MakePolyList(&at, true));
    if (!g)
        return;
    // Every polygon gets the caller's sign, replacing whatever sign the graphic gave it.
    for (auto* n = g->GetFirst(); n; n = g->GetNext(n))
        n->Obj()->SetNeg(negative);
    list.Concatenate(g.get());
    if (negative)
        list.SetContainsNeg(true);
}

}  // namespace

// Either mark is enough: the raster flag on the outline or the filled flag on the item. An item
// without an outline can therefore still count as filled.
bool IsFilledItem(const CDbPoly& item)
{
    const CPolygon* outline = item.GetOutline();
    return (outline && (outline->GetFlags() & POLY_RASTER)) || (item.GetFlags() & kItemFilledFlag);
}

// The visitor takes over each stroke, which may be null when no contour could be made, and ends
// the walk by returning false. A path without moves, or a tool size of zero, visits nothing.
void ForEachMillStroke(const CDbMillPath& path,
                       const std::function<bool(CZandroPoly* stroke, const TPt<int>& start)>& visit)
{
    const int size = path.GetToolSize();
    const IMillRout* rout = path.GetOffsetPath();
    if (!rout)
        rout = path.GetPath();
    if (!rout || size <= 0)
        return;
    const std::vector<tagMILLMOVE> moves = rout->Moves();
    for (size_t i = 0; i + 1 < moves.size(); ++i) {
        // A move holds the point it starts from and the arc data of the way to the next point, so
        // the last move only serves as an end point.
        const tagMILLMOVE& m = moves[i];
        const tagMILLMOVE& next = moves[i + 1];
        // Nothing is cut on the way to a plunge, so no stroke leads up to one. Moves between
        // identical points are passed over as well.
        if (next.kind == tagMILLMOVE::Plunge || m.pt == next.pt)
            continue;
        CZandroPoly* p =
            m.arc ? MakeArcStrokePoly(m.pt, m.centre, next.pt, m.cw, size) : MakeLineStrokePoly(m.pt, next.pt, size);
        if (!visit(p, m.pt))
            return;
    }
}

void Flatten(CZandroPolyList& list)
{
    // One positive polygon is its own resolution; flattening it would only cost its arcs.
    if (list.NumPolys() == 1 && !list.GetFirstPoly()->IsNeg())
        return;
    // A lone negative polygon does not qualify for the shortcut above and is flattened like any
    // longer list.
    if (!list.IsEmpty())
        list.FlattenBXData();
}

// The area swept by an axis-parallel rectangle moved from p to q, with its corners in
// counter-clockwise order. Equal points give the plain rectangle.
CZandroPEdgeList* MakeRectStrokeContour(const TPt<int>& p, const TPt<int>& q, int width, int height)
{
    // The halves are 64-bit so that the sums below are done without overflow and only then clamped
    // to int by Sat.
    const long long hw = width / 2, hh = height / 2;
    const TPt<int>& lower = q.y < p.y ? q : p;
    const TPt<int>& upper = q.y < p.y ? p : q;
    const int left = Sat(std::min(p.x, q.x) - hw), right = Sat(std::max(p.x, q.x) + hw);
    const int bottom = Sat(lower.y - hh), top = Sat(upper.y + hh);
    if (p.x == q.x || p.y == q.y) {
        const CZandroPt pts[4] = {{right, bottom}, {right, top}, {left, top}, {left, bottom}};
        return new CZandroPEdgeList(pts, 4);
    }
    // A slanted sweep is a hexagon. From (0, 0) to (100, 50) with a 20 by 10 rectangle the corners
    // are (-10, 5), (-10, -5), (10, -5), (110, 45), (110, 55) and (90, 55). The second set of
    // points is the mirrored case, where the lower end lies to the right.
    if (lower.x < upper.x) {
        const CZandroPt pts[6] = {{left, Sat(1LL * bottom + height)}, {left, bottom}, {Sat(lower.x + hw), bottom},
                                  {right, Sat(1LL * top - height)},   {right, top},   {Sat(upper.x - hw), top}};
        return new CZandroPEdgeList(pts, 6);
    }
    const CZandroPt pts[6] = {{Sat(lower.x - hw), bottom}, {right, bottom}, {right, Sat(1LL * bottom + height)},
                              {Sat(upper.x + hw), top},    {left, top},     {left, Sat(1LL * top - height)}};
    return new CZandroPEdgeList(pts, 6);
}

// Takes half the width, unlike MakeRoundArcStrokeContour, which takes the full one. Null when the
// half is not positive, which includes a width of 1 halved by the caller.
CZandroPEdgeList* MakeRoundStrokeContour(const TPt<int>& a, const TPt<int>& b, int halfWidth)
{
    if (halfWidth <= 0)
        return nullptr;
    return MakeLineEdges(Z(a), Z(b), halfWidth);
}

CZandroPEdgeList* MakeRoundArcStrokeContour(const TPt<int>& centre, const TPt<int>& start, const TPt<int>& end,
                                            int radius, bool cw, int width)
{
    if (width <= 0)
        return nullptr;
    // The library's builder runs counter-clockwise, so a clockwise arc is passed with its ends
    // exchanged.
    return cw ? MakeRndCCWArcEdges(Z(centre), Z(end), Z(start), radius, width)
              : MakeRndCCWArcEdges(Z(centre), Z(start), Z(end), radius, width);
}

// Start, mid and end must lie in counter-clockwise order along the arc; there is no direction
// argument, so callers exchange the ends of a clockwise arc first.
CZandroPEdgeList* MakeRectArcStrokeContour(const TPt<int>& centre, const TPt<int>& start, const TPt<int>& mid,
                                           const TPt<int>& end, int radius, int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    // The regular builder is used only while half the longer side stays below the radius, for
    // example 100 by 40 on a radius of 51 or more. At 50 the rectangle already reaches the centre
    // and the sector below takes over.
    if (std::max(width, height) / 2 < radius)
        return MakeValidRectCCWArcEdges(Z(centre), Z(start), Z(mid), Z(end), width, height);
    // The rectangle is wider than the arc is tight: a sector closed by the far corners.
    const int hw = width / 2, hh = height / 2;
    // Finds the quadrant of p as seen from the arc's centre. Where none is reported, the vector is
    // turned slightly and asked again; start and end are nudged in opposite directions.
    auto quadrantOf = [&](const TPt<int>& p, double nudge) {
        CZandroPt v(p.x - centre.x, p.y - centre.y);
        int q = v.Quadrant(false);
        if (q == Zandro_QNONE)
            q = v.Rotate(nudge).Quadrant(false);
        return q;
    };
    // Picks the corner of the rectangle at p that points away from the centre. In quadrant 2, with
    // half sizes 10 and 5, the point (-30, 20) gives (-40, 25). Anything but 2, 3 and 4 takes the
    // upper right corner.
    auto cornerAt = [&](const TPt<int>& p, int q) {
        switch (q) {
        case 2:
            return CZandroPt(p.x - hw, p.y + hh);
        case 3:
            return CZandroPt(p.x - hw, p.y - hh);
        case 4:
            return CZandroPt(p.x + hw, p.y - hh);
        default:
            return CZandroPt(p.x + hw, p.y + hh);
        }
    };
    // The corners and side middles of the rectangle at the arc's middle; the one farthest from the
    // centre becomes the third point of the outer arc. On a tie the earlier one stays.
    const CZandroPt rect[8] = {{mid.x - hw, mid.y - hh}, {mid.x, mid.y - hh},      {mid.x + hw, mid.y - hh},
                               {mid.x + hw, mid.y},      {mid.x + hw, mid.y + hh}, {mid.x, mid.y + hh},
                               {mid.x - hw, mid.y + hh}, {mid.x - hw, mid.y}};
    const CZandroPt c = Z(centre);
    CZandroPt far = rect[0];
    for (const CZandroPt& r : rect)
        if (r.DDist(c) > far.DDist(c))
            far = r;
    const CZandroPt a = cornerAt(start, quadrantOf(start, 1.0)), b = cornerAt(end, quadrantOf(end, -1.0));
    CZandroPt ac;
    int ar = 0;
    bool acw = false;
    // The outer arc runs through the start corner, the far point and the end corner. If no circle
    // passes through the three, there is no contour.
    if (!Arc3Pt(a, far, b, ac, ar, acw))
        return nullptr;
    return MakeDegenerateCCWArcEdges(ac, a, b, Z(start), Z(end), width);
}

// A width below 2 halves to 0 and gives null.
CZandroPoly* MakeLineStrokePoly(const TPt<int>& start, const TPt<int>& end, int width)
{
    return OwnContour(MakeRoundStrokeContour(start, end, width / 2), false);
}

// The radius is measured from the centre to the start point and truncated; the end point does not
// influence it.
CZandroPoly* MakeArcStrokePoly(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, int width)
{
    return OwnContour(MakeRoundArcStrokeContour(centre, start, end, TruncDistance(centre, start), cw, width), false);
}

// The caller owns the returned contour. Arc centres count as corners here, so start, centre and
// end already reach the minimum of three and make a single arc edge, which closing then completes
// with a straight one.
CZandroPEdgeList* PolygonToContour(const CPolygon& polygon, bool close, bool clean)
{
    const int n = polygon.GetCount();
    if (n < 3)
        return nullptr;
    auto contour = std::make_unique<CZandroPEdgeList>();
    CZandroPt prev = Z(polygon.GetCrn(0).Loc());
    bool first = true;
    for (int i = 1; i < n; ++i) {
        const CPolyCrn* k = &polygon.GetCrn(i);
        bool arc = false, cw = false;
        CZandroPt centre;
        // As in AddStrokedContour, an arc corner gives the centre and the one after it the end.
        // The index moves on to that end corner, so it is not taken as a straight edge too.
        if (k->IsArc()) {
            if (i + 1 >= n)
                break;
            arc = true;
            cw = k->IsCW();
            centre = Z(k->Loc());
            k = &polygon.GetCrn(++i);
        }
        const CZandroPt end = Z(k->Loc());
        // The first edge needs both its ends; each later one continues from the end of the edge
        // before.
        if (first)
            contour->Add1stEdge(prev, end, arc, cw, arc ? &centre : nullptr);
        else
            contour->AddEdge(end, arc, cw, arc ? &centre : nullptr);
        first = false;
        prev = end;
    }
    if (contour->IsEmpty())
        return nullptr;
    if (close || polygon.IsClosed())
        contour->Close();
    if (clean)
        contour->Clean();
    return contour.release();
}

CZandroPoly* PolygonToZandroPoly(const CPolygon& polygon)
{
    CZandroPEdgeList* contour = PolygonToContour(polygon, true, true);
    if (!contour)
        return nullptr;
    if (contour->IsEmpty() || contour->IsBad()) {
        delete contour;
        return nullptr;
    }
    // The direction is set regardless of the order in which the corners were given: clockwise for
    // a polygon flagged as a void, counter-clockwise otherwise. The polygon itself is always made
    // positive.
    const bool wantCW = (polygon.GetFlags() & POLY_VOID) != 0;
    if (contour->IsCW() != wantCW)
        contour->Reverse();
    return new CZandroPoly(contour, false);
}

std::unique_ptr<CZandroPolyList> PolygonToResolvedList(const CPolygon& polygon)
{
    CDbPoly holder(polygon);
    // The raster flag makes the holder count as a filled region; it is set on the holder's outline
    // because the caller's polygon is const.
    holder.GetOutline()->SetFlagBits(POLY_RASTER, true);
    std::unique_ptr<CZandroPolyList> list = MakeRegionPolyList(holder);
    // A failed region becomes an empty list, so callers can pop from the result without testing
    // for null.
    return list ? std::move(list) : std::make_unique<CZandroPolyList>();
}

std::unique_ptr<CZandroPolyList> PolygonToPolyList(const CPolygon* polygon) { return PolygonsToPolyList(&polygon, 1); }

// Null entries, and polygons without a usable contour, are skipped. The rest are flattened
// together, so the result is one resolved list rather than one entry per input.
std::unique_ptr<CZandroPolyList> PolygonsToPolyList(const CPolygon* const* polygons, int count)
{
    auto list = std::make_unique<CZandroPolyList>();
    for (int i = 0; polygons && i < count; ++i)
        if (polygons[i])
            AddPoly(*list, PolygonToZandroPoly(*polygons[i]));
    Flatten(*list);
    return list;
}

// The corners may come in any order, hence the normalized copy. The polygon goes in directly,
// without the degenerate test of AddPoly.
void AddRctPoly(const TRct<int>& r, CZandroPolyList& list)
{
    TRct<int> n = r;
    n.Normalize();
    list.Add(new CZandroPoly(CZandroRect(n.x1, n.y1, n.x2, n.y2)));
}

std::unique_ptr<CZandroPolyList> RctToPolyList(const TRct<int>& r)
{
    auto list = std::make_unique<CZandroPolyList>();
    AddRctPoly(r, *list);
    return list;
}

std::unique_ptr<CZandroPolyList> CircleToPolyList(const TPt<int>& centre, int diameter)
{
    auto list = std::make_unique<CZandroPolyList>();
    AddDisc(*list, centre, diameter / 2, false);
    return list;
}

std::unique_ptr<CZandroPolyList> RectAtPointToPolyList(const TPt<int>& p, int width, int height)
{
    // Both halves are rounded down, so an odd size loses one unit: a width of 5 reaches 2 to
    // either side and gives a box 4 wide.
    return RctToPolyList(TRct<int>(Sat(p.x - width / 2), Sat(p.y - height / 2), Sat(p.x + 1LL * width / 2),
                                   Sat(p.y + 1LL * height / 2)));
}

// Returns an empty list, not null, for fewer than three points or a bad contour. The result is not
// flattened.
std::unique_ptr<CZandroPolyList> PointsToPolyList(const TPt<int>* points, int count)
{
    auto list = std::make_unique<CZandroPolyList>();
    if (!points || count < 3)
        return list;
    std::vector<CZandroPt> pts;
    pts.reserve(count);
    for (int i = 0; i < count; ++i)
        pts.push_back(Z(points[i]));
    AddPoly(*list, OwnContour(new CZandroPEdgeList(pts.data(), count), false));
    return list;
}

CZandroPoly* MakeQuadPoly(const CZandroPt& a, const CZandroPt& b, const CZandroPt& c, const CZandroPt& d)
{
    const CZandroPt pts[4] = {a, b, c, d};
    return OwnContour(new CZandroPEdgeList(pts, 4), false);
}

TPt<int> PtFromZandroPt(const CZandroPt& p) { return TPt<int>(p.x, p.y); }

TPt<int> PtFromZandroPtPtr(const CZandroPt* p) { return p ? PtFromZandroPt(*p) : TPt<int>(0, 0); }

CZandroPt ZandroDPtToPt(const CZandroDPt& p) { return CZandroPt(p); }

CZandroDPt ZandroDPtDiff(const CZandroDPt& a, const CZandroDPt& b) { return CZandroDPt(a.x - b.x, a.y - b.y); }

CZandroRect ZandroRectFromRct(const TRct<int>& r) { return CZandroRect(r.x1, r.y1, r.x2, r.y2); }

TRct<int> RctFromZandroRect(const CZandroRect& r)
{
    // The library's empty box has its minimum above its maximum on purpose.
    if (r.minX == INT_MAX && r.minY == INT_MAX && r.maxX == INT_MIN + 1 && r.maxY == INT_MIN + 1)
        return TRct<int>(r.minX, r.minY, r.maxX, r.maxY);
    // Any other box gets its bounds sorted. Doing that to the empty box would make it cover nearly
    // the whole int range instead of nothing.
    return TRct<int>(std::min(r.minX, r.maxX), std::min(r.minY, r.maxY), std::max(r.minX, r.maxX),
                     std::max(r.minY, r.maxY));
}

TRct<int> RctFromZandroRect(const CZandroRect* r) { return r ? RctFromZandroRect(*r) : TRct<int>(0, 0, 0, 0); }

std::unique_ptr<CZandroPolyList> RectToPolyList(const CZandroRect& r)
{
    return RctToPolyList(TRct<int>(r.minX, r.minY, r.maxX, r.maxY));
}

// Pop hands the polygon to the caller before the temporary list goes.
CZandroPoly* MakePointsPoly(const TPt<int>* points, int count)
{
    std::unique_ptr<CZandroPolyList> list = PointsToPolyList(points, count);
    return list->IsEmpty() ? nullptr : list->Pop();
}

std::unique_ptr<CZandroPolyList> CornerListToPolyList(const std::vector<CPolyCrn>& corners)
{
    CPolygon polygon;
    for (const CPolyCrn& c : corners)
        polygon.AddCrn(c);
    return PolygonToResolvedList(polygon);
}

void AddFormatPolys(CZandroPolyList& list, const CDbPoly& item, bool metric, int decimals)
{
    std::unique_ptr<CDbPoly> rounded(item.CopyRoundedToFormat(metric, decimals));
    if (rounded)
        AddItemPolys(list, rounded.get(), false);
}

void AddApertureOutline(const TPt<int>& at, CAperture* aperture, CZandroPolyList& list, bool clear)
{
    CZandroPolyList* outline = aperture ? aperture->GetOutline() : nullptr;
    if (!outline || outline->IsEmpty())
        return;
    // The outline belongs to the aperture and serves every flash of it, so only a copy moved to
    // the flash's place is changed.
    std::unique_ptr<CZandroPolyList> copy(outline->Copy(Z(at)));
    if (!copy)
        return;
    // Toggled rather than set: in a clear flash the aperture's own negative parts become positive.
    if (clear)
        copy->ToggleNeg();
    Concatenate(list, copy.get());
}

void AddHitCircles(const std::vector<TPt<int>>& points, int diameter, CZandroPolyList& list)
{
    for (const TPt<int>& p : points)
        AddDisc(list, p, diameter / 2, false);
}

// Gives the item as one polygon owned by the caller, or null when its type has no such form here
// or its contour fails. Flashes, texts, drills and mill items have to go through AddItemPolys.
CZandroPoly* MakeItemZandroPoly(const CDbItem* item)
{
    if (!item)
        return nullptr;
    switch (item->GetType()) {
    case ITEM_DRAW:
        return DrawPoly(static_cast<const CDbDraw&>(*item));
    case ITEM_ARC:
        return ArcPoly(static_cast<const CDbArc&>(*item));
    case ITEM_SLOT: {
        const auto& slot = static_cast<const CDbSlot&>(*item);
        return OwnContour(MakeRoundStrokeContour(slot.GetStart(), slot.GetEnd(), slot.GetToolSize() / 2),
                          slot.IsClear());
    }
    case ITEM_POLY: {
        const auto& poly = static_cast<const CDbPoly&>(*item);
        const CPolygon* outline = poly.GetOutline();
        if (!outline || outline->IsEmpty())
            return nullptr;
        // A raster outline is built with its voids kept as holes of the one polygon, not resolved
        // against each other.
        if (outline->GetFlags() & POLY_RASTER) {
            CZandroPoly* p = PolygonToZandroPoly(*outline);
            if (!p)
                return nullptr;
            p->SetNeg(poly.IsClear());
            if (const CBasePoly::VoidList* voids = poly.GetVoids())
                for (const auto& v : *voids) {
                    // A void without a usable contour is dropped and the others are kept.
                    CZandroPEdgeList* c = v ? PolygonToContour(*v, true, true) : nullptr;
                    if (!c || c->IsEmpty() || c->IsBad()) {
                        delete c;
                        continue;
                    }
                    // The voids run clockwise, against the counter-clockwise direction
                    // PolygonToZandroPoly gives an outline.
                    if (!c->IsCW())
                        c->Reverse();
                    p->AddVoid(c);
                }
            return p;
        }
        // Without the raster flag the list conversion is used, and its result counts only if it is
        // exactly one polygon. An outline stroked in several segments therefore gives null.
        CZandroPolyList single;
        AddPolyItemPolys(single, poly);
        return single.NumPolys() == 1 ? single.Pop() : nullptr;
    }
    default:
        return nullptr;
    }
}

// Only appends: what is in the list stays, and nothing is flattened, so overlaps and negative
// polygons remain for the caller to resolve. A null item or a type not handled here adds nothing.
void AddItemPolys(CZandroPolyList& list, const CDbItem* item, bool withInstances)
{
    if (!item)
        return;
    switch (item->GetType()) {
    case ITEM_FLASH: {
        const auto& flash = static_cast<const CDbFlash&>(*item);
        // The flash's own flag: a scratching aperture's clear parts are already negative polygons.
        AddApertureOutline(flash.GetLocation(), flash.GetItemAperture(), list, (flash.GetFlags() & IF_CLEAR) != 0);
        break;
    }
    case ITEM_DRAW:
    case ITEM_ARC:
    case ITEM_SLOT:
        AddPoly(list, MakeItemZandroPoly(item));
        break;
    case ITEM_POLY:
        AddPolyItemPolys(list, static_cast<const CDbPoly&>(*item));
        break;
    case ITEM_TEXT: {
        const auto& text = static_cast<const CDbText&>(*item);
        if (text.EnsureItemGraphic() && text.GetGraphic())
            AddGraphicPolys(list, *text.GetGraphic(), text.GetLocation(), text.IsClear());
        break;
    }
    case ITEM_DRILL: {
        // A pattern tool hits with its custom shape, merged into the copper it leaves.
        const TPt<int> at = item->GetLocation();
        if (const CGraphic* pattern = NcItems().ToolPattern(*item)) {
            std::unique_ptr<CZandroPolyList> shape(pattern->MakePolyList(&at, true));
            if (shape)
                Concatenate(list, shape.get());
        } else {
            AddDisc(list, at, item->GetWidth() / 2, false);
        }
        break;
    }
    case ITEM_DRILLED_CIRCLE:
    case ITEM_DRILLED_TEXT:
        AddHitCircles(DrillItemHits(*item), item->GetWidth(), list);
        break;
    case ITEM_MILL_PATH:
        AddMillPathPolys(list, static_cast<const CDbMillPath&>(*item));
        break;
    case ITEM_MILL_CIRCLE:
        AddMillCircPolys(list, static_cast<const CDbMillCirc&>(*item));
        break;
    case ITEM_INSTANCE: {
        // An instance is represented by its resolved outline, and only on request; otherwise it
        // adds nothing.
        if (!withInstances)
            break;
        std::unique_ptr<CPolygon> outline = static_cast<const CDbInstance&>(*item).GetInstanceOutline();
        if (!outline)
            break;
        std::unique_ptr<CZandroPolyList> placed = PolygonToResolvedList(*outline);
        while (CZandroPoly* p = placed->Pop())
            list.Add(p);
        break;
    }
    default:
        break;
    }
}

std::unique_ptr<CZandroPolyList> MakeItemPolyList(const CDbItem* item, bool withInstances)
{
    auto list = std::make_unique<CZandroPolyList>();
    AddItemPolys(*list, item, withInstances);
    // Flattened as they are, a clear item's negative polygons would be cuts with nothing to cut
    // from. They are turned positive for the flattening, and the finished list is marked negative
    // afterwards.
    const bool clear = item && (item->GetFlags() & IF_CLEAR) != 0;
    if (clear)
        list->ToggleNeg();
    Flatten(*list);
    if (clear)
        list->SetNeg(true);
    return list;
}

// With an item, its own polygons are used and the point and size are ignored; the disc stands in
// only when there is no item.
std::unique_ptr<CZandroPolyList> PadToPolyList(const TPt<int>& at, int size, const CDbItem* item)
{
    auto list = std::make_unique<CZandroPolyList>();
    if (item)
        AddItemPolys(*list, item, false);
    else
        AddDisc(*list, at, size / 2, false);
    Flatten(*list);
    return list;
}

namespace {

// Design, layer number and slot index: what names an item while an analysis runs (nothing is
// edited then); the design's address is compared, never followed.
using CacheKey = std::tuple<std::uintptr_t, int, int32_t>;

// The map is ordered by design, then layer, then slot, so the entries of one design or one layer
// form a single run that the clearing functions can erase as a range.
struct tagPOLYCACHE {
    bool on = false;
    std::map<CacheKey, std::unique_ptr<CZandroPolyList>> lists;
};

// Creates the cache on first use, so callers can rely on the reference.
tagPOLYCACHE& PolyCache()
{
    static CSessionValue<std::shared_ptr<tagPOLYCACHE>> cache(SessionTier::Domain, "fab.analysisPolyCache",
                                                              nullptr);
    if (!*cache)
        *cache = std::make_shared<tagPOLYCACHE>();
    return **cache;
}

}  // namespace

void SetAnalysisCache(bool on)
{
    tagPOLYCACHE& cache = PolyCache();
    cache.on = on;
    // A key names only a slot, not its contents, so a list kept past the analysis could describe
    // an item that has since been edited.
    if (!on)
        cache.lists.clear();
}

bool IsAnalysisCacheOn() { return PolyCache().on; }

size_t CachedPolyListCount() { return PolyCache().lists.size(); }

void ClearItemPolyCache(const CLayerTable* design, int layer)
{
    auto& lists = PolyCache().lists;
    const auto owner = reinterpret_cast<std::uintptr_t>(design);
    // The range runs from the lowest to the highest possible slot index of this layer, both
    // included, and leaves the design's other layers alone.
    lists.erase(lists.lower_bound(CacheKey(owner, layer, INT_MIN)), lists.upper_bound(CacheKey(owner, layer, INT_MAX)));
}

void ClearAllItemPolyCaches(const CLayerTable* design)
{
    auto& lists = PolyCache().lists;
    const auto owner = reinterpret_cast<std::uintptr_t>(design);
    // Here the layer number is left open as well, so the range covers every layer of the design.
    lists.erase(lists.lower_bound(CacheKey(owner, INT_MIN, INT32_MIN)),
                lists.upper_bound(CacheKey(owner, INT_MAX, INT_MAX)));
}

std::unique_ptr<CZandroPolyList> CopyItemPolyListCached(const CDbItem* item)
{
    tagPOLYCACHE& cache = PolyCache();
    const CLayer* layer = item ? item->GetLayer() : nullptr;
    // These items have no lasting slot to serve as a key, or the cache is off: the list is built
    // afresh and not kept.
    if (!cache.on || !layer || layer->IsTemporary() || !item->GetOwner() || !item->IsStored())
        return MakeItemPolyList(item);
    const CacheKey key(reinterpret_cast<std::uintptr_t>(item->GetOwner()), item->GetLayerNumber(),
                       item->GetStoreIndex());
    auto it = cache.lists.find(key);
    if (it == cache.lists.end())
        it = cache.lists.emplace(key, MakeItemPolyList(item)).first;
    // The cached list stays untouched; the caller gets an unshifted copy it may change or take
    // apart.
    std::unique_ptr<CZandroPolyList> copy(it->second->Copy(CZandroPt(0, 0)));
    if (!copy)
        return std::make_unique<CZandroPolyList>();
    // The list's negative mark is carried over explicitly instead of relying on Copy to do it.
    if (it->second->ContainsNeg())
        copy->SetContainsNeg(true);
    return copy;
}
