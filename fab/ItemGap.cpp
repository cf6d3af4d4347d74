/*
 * Finds the smallest distance between two items, with its x and y parts, and formats distances as
 * text. Measure breaks an arc, drilled item or mill path into simple pieces and measures these one
 * by one, while KeepNearer holds the smallest result. Polygon items are compared as polygon lists;
 * what is left becomes a flash or a stroke and goes to a direct formula where one exists, else to
 * polygons. The gap object carries both the settings and the running result, so its distance must
 * hold a large start value before pieces are compared. A touch or an overlap comes out as zero.
 */
#include "fab/ItemGap.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "apertures/Aperture.h"
#include "appsvc/Units.h"
#include "core/Log.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ArcItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/MillItems.h"

namespace {

// A thermal's inverse: its box grown by this much, minus its polygons.
constexpr int kInvertDepth = 6;

// Takes doubles because callers widen coordinates before subtracting: the difference of two far
// apart ints, and still more its square, would not fit an int.
double Hyp(double x, double y) { return std::sqrt(x * x + y * y); }

// roundedDistance is derived from distance and does not follow it by itself, so a method that
// changes distance has to end with this call.
void SetRounded(CItemGap& gap) { gap.roundedDistance = static_cast<int>(std::lround(gap.distance)); }

void Zero(CItemGap& gap)
{
    gap.dx = gap.dy = gap.distance = 0;
    gap.roundedDistance = 0;
}

bool IsRoundOrOblong(int shape) { return shape == ApShapeRound || shape == ApShapeOblong; }

// The shape code, sizes and rotation the shape measures with.
struct ShapeInfo {
    int shape = 0;
    int width = 0;
    int height = 0;
    // A turn that width and height cannot express; such shapes are measured as polygons rather
    // than by formula.
    bool rotated = false;
    bool plain = true;
};

// The aperture wins over the sizes stored in the shape. The stored ones serve when there is no
// item, no D-code or no aperture, as with outline edges, oblong centre lines and NC items.
ShapeInfo InfoOf(const CGapShape& s)
{
    ShapeInfo info{s.shape, s.width, s.height, s.rotated, s.plain};
    if (!s.item || s.dcode < 0 || !s.item->IsGerber())
        return info;
    CAperture* ap = s.item->GetAperture(s.dcode);
    if (!ap)
        return info;
    info.shape = ap->GetShapeType();
    info.width = ap->GetWidth();
    // A square is described by its width alone, so the aperture's height is not read for it.
    info.height = info.shape == ApShapeSquare ? ap->GetWidth() : ap->GetHeight();
    info.plain = ap->IsSimple();
    const int rot = ap->GetRotation();
    if (s.IsFlash()) {
        // Rotation counts in thousandths of a degree. A flash turned by 90000 only swaps its
        // sides, so 300 by 100 is measured as 100 by 300 and is not marked rotated; 45000 is
        // marked.
        info.rotated = rot % 90000 != 0;
        if (rot == 90000 || rot == 270000)
            std::swap(info.width, info.height);
    } else {
        // For a stroke no sides are swapped, so even a quarter turn counts as rotated.
        info.rotated = rot != 0;
    }
    return info;
}

// The polygons of a shape: its item's (as material), or a disc or band of its width.
std::unique_ptr<CZandroPolyList> ShapePolys(const CGapShape& s)
{
    if (s.item && s.dcode >= 0) {
        std::unique_ptr<CZandroPolyList> l = MakeItemPolyList(s.item);
        l->SetNeg(false);
        return l;
    }
    auto l = std::make_unique<CZandroPolyList>();
    const int w = std::max(s.width, 1);
    if (s.IsFlash() || s.p1 == s.p2) {
        // A width of 1 has a radius of 0 and adds nothing; the empty list then makes MeasureLists
        // use the bare point p1.
        if (w / 2 > 0)
            l->Add(new CZandroPoly(CZandroPt(s.p1.x, s.p1.y), w / 2, 0));
    } else if (CZandroPoly* band = MakeLineStrokePoly(s.p1, s.p2, std::max(w, 2))) {
        l->Add(band);
    }
    // A shape that collapses to nothing is dropped too, so that its reference point stands in for
    // it.
    if (l->GetFirstPoly() && l->GetFirstPoly()->IsDegenerate())
        l->DeleteAll();
    return l;
}

// la and lb stand in for a list that is empty. They also start na and nb, from which dx and dy are
// taken after the search, so a side with an empty list keeps its reference point.
void MeasureLists(CItemGap& gap, const CZandroPolyList& a, const TPt<int>& la, const CZandroPolyList& b,
                  const TPt<int>& lb)
{
    CZandroPt na(la.x, la.y), nb(lb.x, lb.y);
    double d = 0;
    if (a.IsEmpty() && b.IsEmpty()) {
        // Point to point, cut down to whole units: 30 and 41 apart is 50.8 and gives 50.
        d = std::trunc(Hyp(double(la.x) - lb.x, double(la.y) - lb.y));
    } else if (a.IsEmpty()) {
        d = b.DDist(CZandroPt(la.x, la.y), nb, nullptr);
    } else if (b.IsEmpty()) {
        d = a.DDist(CZandroPt(lb.x, lb.y), na, nullptr);
    } else {
        d = a.DDist(b, na, nb);
    }
    gap.distance = d;
    gap.dx = std::fabs(double(na.x) - nb.x);
    gap.dy = std::fabs(double(na.y) - nb.y);
    SetRounded(gap);
}

// The general way for shapes without a formula of their own. It costs more, since both polygon
// lists are built for the one measurement.
void ShapePolygonGap(CItemGap& gap, const CGapShape& a, const CGapShape& b)
{
    std::unique_ptr<CZandroPolyList> la = ShapePolys(a), lb = ShapePolys(b);
    MeasureLists(gap, *la, a.p1, *lb, b.p1);
}

// The polygon measure of two items, both as positive material.
void MeasurePolygons(CItemGap& gap, const CDbItem* a, const CDbItem* b)
{
    auto listOf = [&](const CDbItem* item) {
        // Kept lists while an analysis runs.
        std::unique_ptr<CZandroPolyList> l = CopyItemPolyListCached(item);
        l->SetNeg(false);
        if (gap.invertThermals && item->IsGerber()) {
            CAperture* ap = item->GetAperture(item->GetDCodeValue());
            // Only a thermal with polygons is inverted; when no inverse comes back, its own
            // polygons are measured instead.
            if (ap && ap->GetShapeType() == ApShapeThermal && !l->IsEmpty()) {
                std::unique_ptr<CZandroPolyList> inverse(l->Invert(0, kInvertDepth));
                if (inverse)
                    l = std::move(inverse);
            }
        }
        return l;
    };
    std::unique_ptr<CZandroPolyList> la = listOf(a), lb = listOf(b);
    MeasureLists(gap, *la, a->GetLocation(), *lb, b->GetLocation());
}

// The outline of a square or rectangle stroke (4 edges, or 6 when oblique), closed.
std::vector<TPt<int>> StrokeOutline(const CGapShape& s, const ShapeInfo& info)
{
    // Collects only the start point of each edge. The closing edge is implied, so users of the
    // outline must wrap from the last point to the first. Without a contour the outline is empty.
    std::vector<TPt<int>> pts;
    std::unique_ptr<CZandroPEdgeList> c(MakeRectStrokeContour(s.p1, s.p2, info.width, info.height));
    for (auto* n = c ? c->GetStart() : nullptr; n; n = c->GetNext(n))
        pts.emplace_back(n->Obj()->GetStart().x, n->Obj()->GetStart().y);
    return pts;
}

// Kind 6 is a stroke, as in GapShapeOf. The width is not set here, because the users of an edge
// pass the pen width separately, 0 for a bare outline edge.
CGapShape EdgeStroke(const TPt<int>& a, const TPt<int>& b)
{
    CGapShape e;
    e.kind = 6;
    e.p1 = a;
    e.p2 = b;
    e.shape = ApShapeRound;
    return e;
}

// A clean gap for one piece of a larger measurement, so that results do not mix before KeepNearer.
// Its step of 1000 is one degree: an arc met inside a nested measurement is cut that finely
// whatever the outer gap's step.
CItemGap Fresh()
{
    CItemGap g;
    g.arcStep = 1000;
    return g;
}

// Parallel to either axis, not just horizontal; a stroke of zero length passes as well.
bool Level(const CGapShape& s) { return s.p1.x == s.p2.x || s.p1.y == s.p2.y; }

// Positive degrees turn from the x axis towards the y axis: (10, 0) about the origin by 90 gives
// (0, 10). The result is rounded to whole units.
TPt<int> Rotated(const TPt<int>& p, const TPt<int>& about, double degrees)
{
    const double r = degrees * std::numbers::pi / 180.0, c = std::cos(r), s = std::sin(r);
    const double x = double(p.x) - about.x, y = double(p.y) - about.y;
    return TPt<int>(static_cast<int>(std::lround(about.x + x * c - y * s)),
                    static_cast<int>(std::lround(about.y + x * s + y * c)));
}

// Puts the left end first, or the lower one when vertical. TurnLevel takes its turning direction
// from this order, and RoundStrokeGap its range test along x.
void OrderEnds(CGapShape& s)
{
    if (s.p2.x < s.p1.x || (s.p2.x == s.p1.x && s.p2.y < s.p1.y))
        std::swap(s.p1, s.p2);
}

// The sign of the turn from o over a to b: 1 to the left, -1 to the right, 0 in line. Only the
// sign is returned, so products of two results cannot overflow.
int Cross(const TPt<int>& o, const TPt<int>& a, const TPt<int>& b)
{
    const double v = (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

bool SegmentsCross(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c, const TPt<int>& d)
{
    const int d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    // Both ends of one segment strictly on the same side of the other rule out a meeting. A zero
    // means an end lies on the other line, so a mere touch counts as crossing.
    if (d1 * d2 > 0 || d3 * d4 > 0)
        return false;
    if (d1 == 0 && d2 == 0 && d3 == 0 && d4 == 0) {
        // Colinear: they meet when their spans overlap.
        return std::max(std::min(a.x, b.x), std::min(c.x, d.x)) <= std::min(std::max(a.x, b.x), std::max(c.x, d.x)) &&
            std::max(std::min(a.y, b.y), std::min(c.y, d.y)) <= std::min(std::max(a.y, b.y), std::max(c.y, d.y));
    }
    return true;
}

// Each outline edge against the other shape; the nearest kept, stopping at a touch.
template <class F>
void EdgesGap(CItemGap& gap, const std::vector<TPt<int>>& outline, F measureEdge)
{
    // KeepNearer only ever lowers the distance, so it has to start high. An empty outline leaves
    // the start value in place.
    gap.dx = gap.dy = 0;
    gap.distance = kGapStartDistance;
    for (size_t i = 0; i < outline.size(); ++i) {
        CGapShape edge = EdgeStroke(outline[i], outline[(i + 1) % outline.size()]);
        CItemGap g = Fresh();
        measureEdge(g, edge);
        gap.KeepNearer(g);
        // Nothing can be nearer than a touch, so the remaining edges need no measuring.
        if (gap.distance <= 0)
            break;
    }
    SetRounded(gap);
}

// The arc from start to end about the centre cut into straight pieces every step.
std::vector<TPt<int>> ArcPoints(const CDbArc& arc, int step)
{
    // The radius is taken from the start point only. The stored end is appended as it is, so the
    // pieces end exactly there even if its radius differs slightly.
    const TPt<int> c = arc.GetCentre(), s = arc.GetStart(), e = arc.GetEnd();
    const double r = Hyp(double(s.x) - c.x, double(s.y) - c.y);
    const double a0 = std::atan2(double(s.y) - c.y, double(s.x) - c.x);
    const double a1 = std::atan2(double(e.y) - c.y, double(e.x) - c.x);
    const bool cw = arc.IsClockwise();
    double sweep = cw ? a0 - a1 : a1 - a0;
    // Brings the sweep above zero. An arc whose start and end coincide has a sweep of 0 and so
    // becomes a full circle.
    while (sweep <= 0)
        sweep += 2 * std::numbers::pi;
    // The step is in thousandths of a degree; the minimum of 1 keeps the loop advancing. At 5000 a
    // quarter arc gets 17 points between its ends, thus 18 pieces.
    const double stepRad = std::max(step, 1) / 1000.0 * std::numbers::pi / 180.0;
    std::vector<TPt<int>> pts{s};
    // The small margin avoids an extra point practically on the end. The cap on points is not
    // reached by a full circle at the finest step, which needs about 360000.
    for (double t = stepRad; t < sweep - 1e-12 && pts.size() < 400000; t += stepRad) {
        const double a = a0 + (cw ? -t : t);
        pts.emplace_back(static_cast<int>(std::lround(c.x + r * std::cos(a))),
                         static_cast<int>(std::lround(c.y + r * std::sin(a))));
    }
    pts.push_back(e);
    return pts;
}

// Expects gap.distance at its start value, as Measure leaves it. The pieces are draws with the
// arc's D-code and polarity and go back through MeasureItemGap, so the other item may be of a kind
// that is itself broken up.
void ArcPieceGap(CItemGap& gap, const CDbArc& arc, const CDbItem* other)
{
    const std::vector<TPt<int>> pts = ArcPoints(arc, gap.arcStep);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        CDbDraw piece(pts[i], pts[i + 1], arc.GetDCode());
        piece.SetOwner(arc.GetOwner());
        piece.SetLayerNumber(arc.GetLayerNumber());
        piece.SetPolarityFrom(arc.GetFlags());
        CItemGap g = Fresh();
        MeasureItemGap(g, &piece, other);
        gap.KeepNearer(g);
    }
}

// Replaces the drilled item by one plain drill per hit with the same tool. An item without hits
// leaves the gap as it came in.
void DrillHitGap(CItemGap& gap, const CDbItem& drilled, const CDbItem* other)
{
    for (const TPt<int>& hit : DrillItemHits(drilled)) {
        CDbDrill probe(hit, drilled.GetTool());
        probe.SetOwner(drilled.GetOwner());
        probe.SetLayerNumber(drilled.GetLayerNumber());
        CItemGap g = Fresh();
        MeasureItemGap(g, &probe, other);
        gap.KeepNearer(g);
        if (gap.distance <= 0)
            break;
    }
}

// Along the path as cut; a path without a compensated one is measured along its own path.
void MillPathGap(CItemGap& gap, const CDbMillPath& path, const CDbItem* other)
{
    // Built at the first stroke and then shared, so the other item's polygons are made once, and
    // not at all for a path without strokes.
    std::unique_ptr<CZandroPolyList> theirs;
    ForEachMillStroke(path, [&](CZandroPoly* p, const TPt<int>& start) {
        if (!theirs) {
            theirs = MakeItemPolyList(other);
            theirs->SetNeg(false);
        }
        CZandroPolyList mine;
        // A stroke without a polygon leaves the list empty, and its start point is measured
        // instead.
        if (p)
            mine.Add(p);
        CItemGap g = Fresh();
        MeasureLists(g, mine, start, *theirs, other->GetLocation());
        gap.KeepNearer(g);
        return gap.distance > 0;
    });
}

bool IsDrilled(int type) { return type == ITEM_DRILLED_CIRCLE || type == ITEM_DRILLED_TEXT; }

}  // namespace

// Distance and its two parts move together, so dx and dy belong to the nearest piece. On a tie the
// earlier one stays.
void CItemGap::KeepNearer(const CItemGap& other)
{
    if (other.distance < distance) {
        distance = other.distance;
        dx = other.dx;
        dy = other.dy;
    }
    SetRounded(*this);
}

double CItemGap::GetDistance() const { return std::lround(distance) / 100000.0 / 25.4; }

// Arcs, drilled items and mill paths are broken up first, since their pieces come back here as
// plain draws or drills; this ends the recursion. With roles swapped the result still holds,
// because dx and dy carry no sign.
int CItemGap::Measure()
{
    distance = kGapStartDistance;
    dx = dy = 0;
    // With an item missing, the caller gets the large start distance, not zero, so this does not
    // read as a touch.
    if (!first || !second) {
        LogAssume("Measure.cpp", 239);
        SetRounded(*this);
        return roundedDistance;
    }
    const CDbItem* a = first;
    const CDbItem* b = second;
    const int ta = a->GetType(), tb = b->GetType();
    if (ta == ITEM_ARC) {
        ArcPieceGap(*this, static_cast<const CDbArc&>(*a), b);
    } else if (ta != ITEM_POLY) {
        if (IsDrilled(ta)) {
            DrillHitGap(*this, *a, b);
        } else if (ta == ITEM_MILL_PATH) {
            MillPathGap(*this, static_cast<const CDbMillPath&>(*a), b);
        } else if (tb == ITEM_ARC) {
            ArcPieceGap(*this, static_cast<const CDbArc&>(*b), a);
        } else if (tb != ITEM_POLY) {
            if (IsDrilled(tb)) {
                DrillHitGap(*this, *b, a);
            } else if (tb == ITEM_MILL_PATH) {
                MillPathGap(*this, static_cast<const CDbMillPath&>(*b), a);
            } else {
                // Neither item needs breaking up and neither is a polygon, so both can be reduced
                // to a flash or a stroke.
                CGapShape sa = GapShapeOf(a), sb = GapShapeOf(b);
                MeasureShapeGap(*this, sa, sb);
            }
        } else {
            MeasurePolygons(*this, a, b);
        }
    } else {
        MeasurePolygons(*this, a, b);
    }
    SetRounded(*this);
    return roundedDistance;
}

// The gap keeps both pointers after the call without owning them, so the items must outlive any
// later Measure on it.
int MeasureItemGap(CItemGap& gap, const CDbItem* first, const CDbItem* second)
{
    gap.first = first;
    gap.second = second;
    return gap.Measure();
}

CItemGap& InitItemGap(CItemGap& gap, const CDbItem* first, const CDbItem* second)
{
    // Five degrees, set before measuring because ArcPieceGap reads it. A chord of that size strays
    // from the arc by about 0.1 percent of the radius.
    gap.arcStep = 5000;
    gap.dx = gap.dy = 0;
    gap.distance = 0;
    gap.roundedDistance = 0;
    gap.first = gap.second = nullptr;
    gap.invertThermals = false;
    MeasureItemGap(gap, first, second);
    return gap;
}

// A Gerber item hands over only its D-code, and InfoOf looks up the sizes later. A null item gives
// a default shape.
CGapShape GapShapeOf(const CDbItem* item)
{
    CGapShape s;
    if (!item)
        return s;
    s.item = item;
    const int t = item->GetType();
    if (item->IsGerber()) {
        s.dcode = item->GetDCodeValue();
    } else {
        // NC items: a round of their tool size.
        s.shape = ApShapeRound;
        s.width = s.height = item->GetWidth();
    }
    if (t == ITEM_DRAW || t == ITEM_SLOT) {
        const TLine<int> seg = item->GetSegment();
        // A draw or slot without length has no direction, so it falls through and is treated as a
        // flash.
        if (seg.p1 != seg.p2) {
            s.kind = 6;
            s.p1 = seg.p1;
            s.p2 = seg.p2;
            OrderEnds(s);
            return s;
        }
    }
    s.kind = 1;
    s.p1 = s.p2 = item->GetLocation();
    return s;
}

// Gives the line between the centres of the two round ends: 300 by 100 at the origin becomes
// (-100, 0) to (100, 0) with width 100. Equal sides give a line of zero length, which is a disc.
CGapShape OblongToStroke(const TPt<int>& c, int w, int h)
{
    CGapShape s;
    s.kind = 6;
    s.shape = ApShapeRound;
    if (w < h) {
        s.p1 = TPt<int>(c.x, c.y - (h - w) / 2);
        s.p2 = TPt<int>(c.x, c.y + (h - w) / 2);
        s.width = s.height = w;
    } else {
        s.p1 = TPt<int>(c.x - (w - h) / 2, c.y);
        s.p2 = TPt<int>(c.x + (w - h) / 2, c.y);
        s.width = s.height = h;
    }
    return s;
}

// Turns the stroke until it is horizontal and returns the degrees applied, so that the caller can
// turn results back. Needs ordered ends: (0, 0) to (30, 40) rises, is turned by about -53.13 and
// becomes (0, 0) to (50, 0).
double CGapShape::TurnLevel(const TPt<int>& about)
{
    const double len = Hyp(double(p2.x) - p1.x, double(p2.y) - p1.y);
    if (len <= 0)
        return 0;
    double a = std::asin(std::fabs(double(p2.y) - p1.y) / len) * 180.0 / std::numbers::pi;
    if (p1.y < p2.y)
        a = -a;
    p1 = Rotated(p1, about, a);
    p2 = Rotated(p2, about, a);
    OrderEnds(*this);
    return a;
}

bool CGapShape::Crosses(const CGapShape& o) const { return SegmentsCross(p1, p2, o.p1, o.p2); }

void RoundRoundGap(CItemGap& gap, const TPt<int>& c1, int d1, const TPt<int>& c2, int d2)
{
    // Halves are whole units, so a diameter of 5 counts as a radius of 2.
    const double h = d1 / 2 + d2 / 2;
    if (c1.x == c2.x) {
        gap.dx = 0;
        gap.dy = std::max(0.0, std::fabs(double(c1.y) - c2.y) - h);
        gap.distance = gap.dy;
    } else if (c1.y == c2.y) {
        gap.dy = 0;
        gap.dx = std::max(0.0, std::fabs(double(c1.x) - c2.x) - h);
        gap.distance = gap.dx;
    } else {
        const double ax = std::fabs(double(c1.x) - c2.x), ay = std::fabs(double(c1.y) - c2.y);
        const double m = Hyp(ax, ay);
        // The gap lies on the line between the centres, so dx and dy shrink in proportion. Centres
        // 3000 and 4000 apart with diameters of 1000 give 5000 - 1000 = 4000, split into 2400 and
        // 3200.
        gap.distance = m - h;
        if (gap.distance <= 0) {
            Zero(gap);
            return;
        }
        gap.dx = ax * gap.distance / m;
        gap.dy = ay * gap.distance / m;
    }
    SetRounded(gap);
}

// Three cases by where the circle's centre lies: above, below or inside the rectangle's x range,
// beside it within the y range, or off a corner. The first two need one axis only, and an overlap
// is cut to 0.
void RoundRectGap(CItemGap& gap, const TPt<int>& rc, int w, int h, const TPt<int>& cc, int d)
{
    // Wider than int, because a centre near the int limit plus half a side would overflow.
    const long long x1 = static_cast<long long>(rc.x) - w / 2, x2 = static_cast<long long>(rc.x) + w / 2;
    const long long y1 = static_cast<long long>(rc.y) - h / 2, y2 = static_cast<long long>(rc.y) + h / 2;
    if (cc.x >= x1 && cc.x <= x2) {
        gap.dx = 0;
        gap.dy = std::max(0.0, std::fabs(double(cc.y) - rc.y) - (h + d) / 2);
        gap.distance = gap.dy;
    } else if (cc.y >= y1 && cc.y <= y2) {
        gap.dy = 0;
        gap.dx = std::max(0.0, std::fabs(double(cc.x) - rc.x) - (w + d) / 2);
        gap.distance = gap.dx;
    } else {
        const TPt<int> corner[4] = {{int(x1), int(y1)}, {int(x2), int(y1)}, {int(x2), int(y2)}, {int(x1), int(y2)}};
        gap.distance = DBL_MAX;
        for (int i = 0; i < 4; ++i) {
            CItemGap g = Fresh();
            // Off a corner, the four sides are measured as lines without width. For a 200 by 100
            // rectangle at the origin and a circle of 20 at (130, 90), the corner (100, 50) is 50
            // away, leaving 40 with dx 24 and dy 32.
            RoundStrokeGap(g, cc, d, corner[(i + 3) % 4], corner[i], 0);
            if (g.distance < gap.distance) {
                gap.distance = g.distance;
                gap.dx = g.dx;
                gap.dy = g.dy;
            }
        }
    }
    SetRounded(gap);
}

void RoundStrokeGap(CItemGap& gap, const TPt<int>& circle, int d, const TPt<int>& a, const TPt<int>& b, int w)
{
    CGapShape s = EdgeStroke(a, b);
    OrderEnds(s);
    double turned = 0;
    // A slanting stroke is turned about the circle's centre, so the centre itself stays put and
    // the distance is unchanged; the cases below then need only one axis.
    if (!Level(s))
        turned = s.TurnLevel(circle);
    const double m = d / 2 + w / 2;
    const TPt<int> p = circle;
    if (s.p1.x == s.p2.x) {
        const int lo = std::min(s.p1.y, s.p2.y), hi = std::max(s.p1.y, s.p2.y);
        // Past an end, the stroke's round cap is nearest and counts as a disc of the stroke's
        // width. Otherwise the distance is straight across, less both half widths: 400 away with
        // widths 100 and 200 leaves 250.
        if (p.y < lo || p.y > hi) {
            const TPt<int>& end = std::abs(p.y - s.p1.y) < std::abs(p.y - s.p2.y) ? s.p1 : s.p2;
            RoundRoundGap(gap, p, d, end, w);
        } else {
            gap.dy = 0;
            gap.dx = std::max(0.0, std::fabs(double(s.p1.x) - p.x) - m);
            gap.distance = Hyp(gap.dx, gap.dy);
        }
    } else {
        if (p.x < s.p1.x || p.x > s.p2.x) {
            const TPt<int>& end = std::abs(p.x - s.p1.x) < std::abs(p.x - s.p2.x) ? s.p1 : s.p2;
            RoundRoundGap(gap, p, d, end, w);
        } else {
            gap.dx = 0;
            gap.dy = std::max(0.0, std::fabs(double(s.p1.y) - p.y) - m);
            gap.distance = Hyp(gap.dx, gap.dy);
        }
    }
    if (turned != 0) {
        const TPt<int> v =
            Rotated(TPt<int>(static_cast<int>(std::lround(gap.dx)), static_cast<int>(std::lround(gap.dy))),
                    TPt<int>(0, 0), -turned);
        gap.dx = std::abs(v.x);
        gap.dy = std::abs(v.y);
    }
    SetRounded(gap);
}

void FlashFlashGap(CItemGap& gap, CGapShape& a, CGapShape& b)
{
    const ShapeInfo ia = InfoOf(a), ib = InfoOf(b);
    if (ia.shape == ApShapeRound && ib.shape == ApShapeRound && !ia.rotated && !ib.rotated) {
        RoundRoundGap(gap, a.p1, ia.width, b.p1, ib.width);
        return;
    }
    if (ia.plain && ib.plain && !ia.rotated && !ib.rotated) {
        if (ia.shape == ApShapeRound && IsSquareOrRect(ib.shape)) {
            RoundRectGap(gap, b.p1, ib.width, ib.height, a.p1, ia.width);
            return;
        }
        if (ib.shape == ApShapeRound && IsSquareOrRect(ia.shape)) {
            RoundRectGap(gap, a.p1, ia.width, ia.height, b.p1, ib.width);
            return;
        }
        if (IsSquareOrRect(ia.shape) && IsSquareOrRect(ib.shape)) {
            const bool apart = std::abs(double(a.p1.x) - b.p1.x) > ia.width / 2 + ib.width / 2 ||
                std::abs(double(a.p1.y) - b.p1.y) > ia.height / 2 + ib.height / 2;
            // Overlapping or touching boxes end here with zero. When they are apart there is no
            // return, and the polygons below give the distance.
            if (!apart) {
                Zero(gap);
                return;
            }
        } else if (IsRoundOrOblong(ia.shape) && IsRoundOrOblong(ib.shape)) {
            // Two rounds were dealt with above, so at least one of the pair is oblong; if it is
            // not a, it must be b.
            if (ia.shape == ApShapeOblong) {
                CGapShape sa = OblongToStroke(a.p1, ia.width, ia.height);
                if (ib.shape == ApShapeOblong) {
                    CGapShape sb = OblongToStroke(b.p1, ib.width, ib.height);
                    StrokeStrokeGap(gap, sa, sb, sa.width, sb.width);
                } else {
                    RoundStrokeGap(gap, b.p1, ib.width, sa.p1, sa.p2, sa.width);
                }
                return;
            }
            CGapShape sb = OblongToStroke(b.p1, ib.width, ib.height);
            RoundStrokeGap(gap, a.p1, ia.width, sb.p1, sb.p2, sb.width);
            return;
        }
    }
    ShapePolygonGap(gap, a, b);
}

// Expects the flash first and the stroke second, and MeasureShapeGap swaps its arguments to keep
// to that.
void FlashStrokeGap(CItemGap& gap, CGapShape& f, CGapShape& s)
{
    const ShapeInfo fi = InfoOf(f), si = InfoOf(s);
    if (fi.shape == ApShapeRound && si.shape == ApShapeRound && !fi.rotated && !si.rotated) {
        RoundStrokeGap(gap, f.p1, fi.width, s.p1, s.p2, si.width);
        return;
    }
    if (fi.rotated || si.rotated || !IsRoundOrOblong(fi.shape)) {
        ShapePolygonGap(gap, f, s);
        return;
    }
    const bool oblong = fi.shape == ApShapeOblong;
    if (IsSquareOrRect(si.shape)) {
        // A square or rectangle drawn along an axis covers a plain rectangle, longer than the path
        // by one side. A 200 square from (0, 0) to (1000, 0) covers 1200 by 200 around (500, 0).
        if (fi.shape == ApShapeRound && Level(s)) {
            if (s.p1.y == s.p2.y) {
                const int x0 = std::min(s.p1.x, s.p2.x), x1 = std::max(s.p1.x, s.p2.x);
                RoundRectGap(gap, TPt<int>(x0 + (x1 - x0) / 2, s.p1.y), (x1 - x0) + si.width, si.height, f.p1,
                             fi.width);
            } else {
                const int y0 = std::min(s.p1.y, s.p2.y), y1 = std::max(s.p1.y, s.p2.y);
                RoundRectGap(gap, TPt<int>(s.p1.x, y0 + (y1 - y0) / 2), si.width, (y1 - y0) + si.height, f.p1,
                             fi.width);
            }
            return;
        }
        const std::vector<TPt<int>> outline = StrokeOutline(s, si);
        // The edges alone would give a distance to the boundary even for a flash lying wholly
        // inside, so this test must come first.
        if (PointInOutline(f.p1, outline)) {
            Zero(gap);
            return;
        }
        CGapShape fs = oblong ? OblongToStroke(f.p1, fi.width, fi.height) : CGapShape();
        EdgesGap(gap, outline, [&](CItemGap& g, CGapShape& edge) {
            if (oblong)
                StrokeStrokeGap(g, edge, fs, 0, fs.width);
            else
                RoundStrokeGap(g, f.p1, fi.width, edge.p1, edge.p2, 0);
        });
        return;
    }
    if (oblong) {
        CGapShape fs = OblongToStroke(f.p1, fi.width, fi.height);
        StrokeStrokeGap(gap, s, fs, si.width, fs.width);
        return;
    }
    ShapePolygonGap(gap, f, s);
}

// The widths are passed in rather than read from the shapes, since an outline edge counts as 0
// wide. A square or rectangle stroke is replaced by its edges and measured again through this
// method, until both strokes are round.
void StrokeStrokeGap(CItemGap& gap, CGapShape& a, CGapShape& b, int wA, int wB)
{
    gap.dx = gap.dy = 0;
    gap.distance = kGapStartDistance;
    const ShapeInfo ia = InfoOf(a), ib = InfoOf(b);
    if (ia.rotated) {
        ShapePolygonGap(gap, a, b);
        return;
    }
    if (IsSquareOrRect(ia.shape)) {
        const std::vector<TPt<int>> outline = StrokeOutline(a, ia);
        // Only the ends of b are tested. A stroke that passes right through has both ends outside,
        // but its line crosses an edge, and that comes out as zero.
        if (PointInOutline(b.p1, outline) || PointInOutline(b.p2, outline)) {
            Zero(gap);
            return;
        }
        EdgesGap(gap, outline, [&](CItemGap& g, CGapShape& edge) { StrokeStrokeGap(g, edge, b, 0, wB); });
        return;
    }
    if (ib.rotated) {
        ShapePolygonGap(gap, a, b);
        return;
    }
    if (IsSquareOrRect(ib.shape)) {
        const std::vector<TPt<int>> outline = StrokeOutline(b, ib);
        if (PointInOutline(a.p1, outline) || PointInOutline(a.p2, outline)) {
            Zero(gap);
            return;
        }
        EdgesGap(gap, outline, [&](CItemGap& g, CGapShape& edge) { StrokeStrokeGap(g, a, edge, wA, 0); });
        return;
    }
    // Two straight lines that do not cross are nearest at an end of one of them, so four
    // end-to-line measurements are enough.
    const struct {
        const TPt<int>& p;
        int d;
        const CGapShape& s;
        int w;
    } ends[4] = {{a.p1, wA, b, wB}, {a.p2, wA, b, wB}, {b.p1, wB, a, wA}, {b.p2, wB, a, wA}};
    for (const auto& e : ends) {
        CItemGap g = Fresh();
        RoundStrokeGap(g, e.p, e.d, e.s.p1, e.s.p2, e.w);
        gap.KeepNearer(g);
        if (gap.distance <= 0)
            break;
    }
    const bool bothVertical = a.p1.x == a.p2.x && b.p1.x == b.p2.x;
    const bool bothHorizontal = a.p1.y == a.p2.y && b.p1.y == b.p2.y;
    // Lines that cross have their ends away from each other: the diagonals of a 1000 square with
    // width 10 would give about 697 from the ends alone. Lines parallel to the same axis skip
    // this, as their ends already show an overlap.
    if (gap.distance > 0 && !bothVertical && !bothHorizontal && a.Crosses(b))
        Zero(gap);
    SetRounded(gap);
}

int MeasureShapeGap(CItemGap& gap, CGapShape& a, CGapShape& b)
{
    if (a.IsFlash() && b.IsFlash())
        FlashFlashGap(gap, a, b);
    else if (a.IsFlash())
        FlashStrokeGap(gap, a, b);
    else if (b.IsFlash())
        FlashStrokeGap(gap, b, a);
    else
        StrokeStrokeGap(gap, a, b, InfoOf(a).width, InfoOf(b).width);
    SetRounded(gap);
    return gap.roundedDistance;
}

// The same measure as RoundRoundGap without dx and dy, for callers that need only the number; an
// overlap gives 0.
int RoundRoundDistance(const TPt<int>& a, int da, const TPt<int>& b, int db)
{
    double m = 0;
    if (a.x == b.x)
        m = std::fabs(double(a.y) - b.y);
    else if (a.y == b.y)
        m = std::fabs(double(a.x) - b.x);
    else
        m = Hyp(double(a.x) - b.x, double(a.y) - b.y);
    return std::max(0, static_cast<int>(std::lround(m - (da / 2 + db / 2))));
}

// Opposite a side the result is not cut at 0, so an overlap shows as negative: side 100, diameter
// 100 and centres 60 apart give -40. Off a corner it is at least 0.
int SquareRoundDistance(const TPt<int>& sq, int side, const TPt<int>& c, int d)
{
    const long long half = side / 2;
    if (c.x >= sq.x - half && c.x <= sq.x + half)
        return static_cast<int>(std::llabs(static_cast<long long>(c.y) - sq.y) - (side + d) / 2);
    if (c.y >= sq.y - half && c.y <= sq.y + half)
        return static_cast<int>(std::llabs(static_cast<long long>(c.x) - sq.x) - (side + d) / 2);
    const TPt<int> k[4] = {{int(sq.x - half), int(sq.y - half)},
                           {int(sq.x + half), int(sq.y - half)},
                           {int(sq.x + half), int(sq.y + half)},
                           {int(sq.x - half), int(sq.y + half)}};
    int best = INT32_MAX;
    for (int i = 0; i < 4; ++i) {
        CItemGap g = Fresh();
        RoundStrokeGap(g, c, d, k[(i + 3) % 4], k[i], 0);
        best = std::min(best, g.roundedDistance);
    }
    return best;
}

// Counts how often a horizontal line from the point to beyond the rightmost vertex meets the
// outline; an odd count means inside. Fewer than three points enclose nothing.
bool PointInOutline(const TPt<int>& p, const std::vector<TPt<int>>& outline)
{
    const size_t n = outline.size();
    if (n < 3)
        return false;
    int maxX = outline[0].x;
    for (const TPt<int>& v : outline)
        maxX = std::max(maxX, v.x);
    const TPt<int> far(static_cast<int>(std::min<long long>(INT32_MAX, maxX + 254000LL)), p.y);
    int crossings = 0;
    bool skipNext = false, skipClosing = false;
    for (size_t i = 0; i < n; ++i) {
        const TPt<int>& a = outline[i];
        const TPt<int>& b = outline[(i + 1) % n];
        // A horizontal edge runs along the test line and has no single meeting point, so its
        // neighbours decide.
        if (a.y == b.y)
            continue;
        if (skipNext) {
            skipNext = false;
            continue;
        }
        if (i == n - 1 && skipClosing)
            continue;
        if (SegmentsCross(p, far, a, b)) {
            ++crossings;
            // This vertex is also the start of the next edge, so the next edge that is not
            // horizontal is passed over and the vertex counts once.
            if (b.y == p.y && b.x >= p.x)
                skipNext = true;
            // The same for the first vertex, which the closing edge would otherwise count again at
            // the end of the loop.
            if (i == 0 && a.y == p.y && a.x >= p.x)
                skipClosing = true;
        }
    }
    return crossings % 2 == 1;
}

std::unique_ptr<CZandroPolyList> MakeCachedPolyList(const std::vector<const CDbItem*>& items)
{
    // Without a running analysis the items go into one list in a single call, with nulls left out.
    if (!IsAnalysisCacheOn()) {
        std::vector<CDbItem*> all;
        for (const CDbItem* item : items)
            if (item)
                all.push_back(const_cast<CDbItem*>(item));
        return ItemListToPolyList(all, false);
    }
    auto list = std::make_unique<CZandroPolyList>();
    for (const CDbItem* item : items) {
        if (!item)
            continue;
        std::unique_ptr<CZandroPolyList> l = CopyItemPolyListCached(item);
        // The flag belongs to the list and not to the polygons moved below, so it has to be
        // carried over to the combined list.
        if (l->ContainsNeg() || item->IsClear())
            list->SetContainsNeg(true);
        while (CZandroPoly* p = l->Pop())
            list->Add(p);
    }
    if (list->NumPolys() > 1)
        list->FlattenBXData();
    return list;
}

std::string PointDistanceText(const TPt<int>& base, const TPt<int>& end)
{
    const long long vx = static_cast<long long>(end.x) - base.x, vy = static_cast<long long>(end.y) - base.y;
    const double dist = Hyp(double(vx), double(vy));
    // The angle within the first quadrant in thousandths of a degree; the signs of vx and vy then
    // place it in the full circle. An end 100 to the left and 100 up gives about 45000, then
    // 180000 less that, printed as 135.00.
    const long long f =
        static_cast<long long>(std::atan2(std::fabs(double(vy)), std::fabs(double(vx))) * 180000.0 / std::numbers::pi);
    long long angle = f;
    if (vx >= 0 && vy < 0)
        angle = 360000 - f;
    else if (vx < 0 && vy >= 0)
        angle = 180000 - f;
    else if (vx < 0 && vy < 0)
        angle = 180000 + f;
    char tail[64];
    std::snprintf(tail, sizeof tail, "  Angle:%03.2f", angle / 1000.0);
    const auto clampInt = [](long long v) {
        // The difference of two ints can exceed an int. The lower limit is one above the smallest
        // int, so that its negative would still fit.
        return static_cast<int>(std::clamp<long long>(v, INT32_MIN + 1, INT32_MAX));
    };
    // DX and DY are base minus end, so an end to the right of the base shows a negative DX, while
    // the angle runs from base to end.
    return " DX:" + FormatCoord(clampInt(-vx)) + "  DY:" + FormatCoord(clampInt(-vy)) +
        "  Distance:" + FormatCoord(clampInt(std::llround(dist))) + tail;
}

std::string MeasureResultText(int dx, int dy, int distance)
{
    return " DX:" + FormatCoord(dx) + "  DY:" + FormatCoord(dy) + "  Distance:" + FormatCoord(distance);
}

namespace {
int ClampToInt(double v) { return static_cast<int>(std::clamp<double>(std::llround(v), INT32_MIN + 1, INT32_MAX)); }
}  // namespace

// Works on absolute differences, so DX and DY carry no sign here.
std::string CenterDistanceText(const TPt<int>& r1, const TPt<int>& r2)
{
    const double dx = std::fabs(double(r1.x) - double(r2.x)), dy = std::fabs(double(r1.y) - double(r2.y));
    return MeasureResultText(ClampToInt(dx), ClampToInt(dy), ClampToInt(Hyp(dx, dy)));
}

std::string EdgeDistanceText(const CItemGap& gap)
{
    // GetDistance is in inches, and 2540000 units make one inch, so this returns to the units that
    // FormatCoord is given elsewhere.
    return MeasureResultText(ClampToInt(gap.dx), ClampToInt(gap.dy), ClampToInt(gap.GetDistance() * 2540000.0));
}
