/*
 * Decides whether two pads or traces lie closer than a limit, from integer coordinates and
 * aperture sizes. EdgesCloserThan puts the aperture tables and the mode into a per-thread context
 * and picks the pad-pad, pad-trace or trace-trace test; these reduce the shapes to circles, boxes
 * or edge segments for the distance tests further down. In touch mode contact and overlap count as
 * closer; otherwise overlap is left out and a gap below the limit is looked for. The distance
 * tests read the mode from the context, so it must be set before one is called directly.
 */
#include "netshared/EdgeSpacing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "model/ItemPolygons.h"
#include "netshared/ContactTests.h"
#include "netshared/SortedLayerItems.h"

namespace {

struct EdgeShape {
    int shape = ApShapeRound;
    int width = 0;
    int height = 0;
};

// tableA belongs to the first argument of a pad or segment test and tableB to the second. The
// tables are held by pointer, so they must stay alive while tests run.
struct EdgeTestContext {
    const tagAPINFO* tableA = nullptr;
    const tagAPINFO* tableB = nullptr;
    int mode = 0;
};

// Set on entry of every test; never outlives the call chain that set it.
thread_local EdgeTestContext edgeContext;

bool EdgeTouch() { return (edgeContext.mode & kEdgeTouchMode) != 0; }

// Without a usable table entry the result is a round shape of size zero, which the tests treat as
// a point. A negative shape is taken as round but keeps its sizes.
EdgeShape EdgeShapeOf(const tagAPINFO* table, int code)
{
    EdgeShape s;
    if (!table || code < 0 || code > kDCodeCount)
        return s;
    const tagAPINFO& e = table[code];
    s.shape = e.shape < 0 ? ApShapeRound : e.shape;
    s.width = e.width;
    s.height = e.height;
    return s;
}

int64_t RoundedHypot(int64_t dx, int64_t dy) { return std::llround(std::hypot(double(dx), double(dy))); }

int64_t Half(int v) { return v / 2; }

// The record's second point is in layer and tool. Ordering here lets later code take x1 as the
// left end.
CEdgeSeg SegOfRecord(const CPadRec& r)
{
    CEdgeSeg s{r.x, r.y, r.layer, r.tool};
    s.Order();
    return s;
}

bool IsPadShapeWithEdges(int shape)
{
    return shape == ApShapeSquare || shape == ApShapeRectangle || shape == ApShapeDiamond || shape == ApShapeCustom;
}

bool IsBoxShape(int shape) { return shape == ApShapeSquare || shape == ApShapeRectangle; }

// Four edges of a square, rectangle, custom (its box) or diamond pad, ends ordered.
int PadEdges(const CPadRec& pad, const EdgeShape& s, CEdgeSeg* out)
{
    // Answering 0 edges is how callers learn that the pad must be handled as a circle or an
    // oblong.
    if (!IsPadShapeWithEdges(s.shape))
        return 0;
    TPt<int> starts[6], ends[6];
    const int n = PadOutlineEdges(s.shape, pad, s.width, s.height, starts, ends);
    for (int i = 0; i < n; ++i) {
        out[i] = CEdgeSeg{starts[i].x, starts[i].y, ends[i].x, ends[i].y};
        out[i].Order();
    }
    return n;
}

// The outline of a square or rectangular aperture swept along the trace.
int TraceEdges(const CPadRec& seg, const EdgeShape& s, CEdgeSeg* out)
{
    // Traces drawn with other apertures answer 0, and the pad-trace test then uses their centre
    // line with the width.
    if (!IsBoxShape(s.shape))
        return 0;
    // StrokeOutlineEdges may turn its start and end round, so it is given copies and the caller's
    // record stays as it was.
    CPadRec start = seg;
    TPt<int> end(seg.layer, seg.tool);
    TPt<int> starts[6], ends[6];
    const int n = StrokeOutlineEdges(start, end, s.width, s.height, starts, ends, true);
    for (int i = 0; i < n; ++i) {
        out[i] = CEdgeSeg{starts[i].x, starts[i].y, ends[i].x, ends[i].y};
        out[i].Order();
    }
    return n;
}

// The oblong as a round-capped stroke along its long axis.
CEdgeSeg OblongStroke(int64_t x, int64_t y, const EdgeShape& s, int* strokeWidth)
{
    // A 100 by 40 oblong becomes a line from x - 30 to x + 30 with width 40; the round ends add 20
    // on each side and restore the 100. Equal sides give a line of zero length, which is a circle.
    const int64_t half = Half(std::abs(s.width - s.height));
    *strokeWidth = std::min(s.width, s.height);
    CEdgeSeg seg = s.width >= s.height ? CEdgeSeg{x - half, y, x + half, y} : CEdgeSeg{x, y - half, x, y + half};
    seg.Order();
    return seg;
}

bool OblongOblongCloserThan(const CPadRec& a, const EdgeShape& sa, const CPadRec& b, const EdgeShape& sb, int limit)
{
    int wa = 0, wb = 0;
    const CEdgeSeg A = OblongStroke(a.x, a.y, sa, &wa);
    const CEdgeSeg B = OblongStroke(b.x, b.y, sb, &wb);
    return SegSegCloserThan(A, B, wa, wb, limit);
}

bool OblongSegCloserThan(const CPadRec& oblong, const EdgeShape& so, const CEdgeSeg& s, int w, int limit)
{
    int wo = 0;
    const CEdgeSeg stroke = OblongStroke(oblong.x, oblong.y, so, &wo);
    return SegSegCloserThan(stroke, s, wo, w, limit);
}

// Tests the oblong in parts: the circles at its two ends, then the outline of the box between
// them. For a 100 by 40 oblong the circles have diameter 40 and sit 30 either side of the centre,
// and the box is 60 by 40.
bool OblongCircleCloserThan(const CPadRec& oblong, const EdgeShape& so, int64_t x2, int64_t y2, int d2, int limit)
{
    const int64_t x = oblong.x, y = oblong.y;
    const int64_t half = Half(std::abs(so.width - so.height));
    const int d = std::min(so.width, so.height);
    const bool level = so.width >= so.height;
    const int64_t ex = level ? half : 0, ey = level ? 0 : half;
    if (CircleCircleCloserThan(x - ex, y - ey, d, x2, y2, d2, limit) ||
        CircleCircleCloserThan(x + ex, y + ey, d, x2, y2, d2, limit))
        return true;
    // The straight middle part: a box of the length difference by the short side.
    const int64_t a = level ? half : Half(so.width);
    const int64_t b = level ? Half(so.height) : half;
    const CEdgeSeg edges[4] = {{x - a, y - b, x - a, y + b},
                               {x - a, y + b, x + a, y + b},
                               {x + a, y - b, x + a, y + b},
                               {x - a, y - b, x + a, y - b}};
    for (const CEdgeSeg& e : edges)
        if (PointSegCloserThan(x2, y2, d2, e, 0, limit))
            return true;
    return false;
}

// Expects edges 0 and 1 of a box outline: the left side supplies the left and bottom, the top edge
// the right and top. Another edge order would give a wrong box. Points on the border are inside.
bool InClosedBox(int64_t px, int64_t py, const CEdgeSeg& first, const CEdgeSeg& second)
{
    const int64_t l = std::min(first.x1, second.x2), r = std::max(first.x1, second.x2);
    const int64_t b = std::min(first.y1, second.y2), t = std::max(first.y1, second.y2);
    return px >= l && px <= r && py >= b && py <= t;
}

// Pad without edges against one zero-width edge.
bool PlainPadEdgeCloserThan(const CPadRec& pad, const EdgeShape& sp, const CEdgeSeg& edge, int w, int limit)
{
    // The width w is zero for an outline edge, but PadSegCloserThan also passes a trace's centre
    // line with the trace's width. Shapes other than oblong count as circles of their width.
    if (sp.shape == ApShapeOblong)
        return OblongSegCloserThan(pad, sp, edge, w, limit);
    return PointSegCloserThan(pad.x, pad.y, sp.width, edge, w, limit);
}

int64_t Cross(const CEdgeSeg& s, int64_t px, int64_t py)
{
    // Coordinates stay within 32 bits, so the products fit.
    return (s.x2 - s.x1) * (py - s.y1) - (s.y2 - s.y1) * (px - s.x1);
}

// The cross products tell on which side of the line each end lies. Just two ends strictly on the
// same side answer false; a zero means an end on the line and counts as touching.
bool StraddlesOrTouches(const CEdgeSeg& line, const CEdgeSeg& other)
{
    const int64_t c1 = Cross(line, other.x1, other.y1), c2 = Cross(line, other.x2, other.y2);
    return !((c1 > 0 && c2 > 0) || (c1 < 0 && c2 < 0));
}

// After turning, the segment that was meant to lie level (or upright) may be off by the rounding.
void SnapAxis(CEdgeSeg& s)
{
    // Segments that are already exact, or have no length in one direction, are left alone. A
    // turned end at (141, 1) from (0, 0) is pulled down to (141, 0).
    if (std::llabs(s.y2 - s.y1) <= 1 && s.y1 != s.y2 && s.x1 != s.x2)
        s.y2 = s.y1;
    else if (std::llabs(s.x2 - s.x1) <= 1 && s.x1 != s.x2 && s.y1 != s.y2)
        s.x2 = s.x1;
    s.Order();
}

// An eighth of a turn in radians, enough to bring a 45 degree segment level or upright.
constexpr double kQuarterTurnHalf = 0.7853981633974475;

// Needs both segments ordered, since x1 and x2 are read as left and right; y is sorted separately
// because a falling segment has its higher end first. The depth limits the turning of slanted
// pairs to one round.
bool SegSegCloserThanDepth(const CEdgeSeg& A, const CEdgeSeg& B, int wA, int wB, int limit, int depth)
{
    const int64_t r = Half(wA) + Half(wB);
    const int64_t d = r + limit;
    const int64_t aMinY = std::min(A.y1, A.y2), aMaxY = std::max(A.y1, A.y2);
    const int64_t bMinY = std::min(B.y1, B.y2), bMaxY = std::max(B.y1, B.y2);
    // A gap of -1 means the spans overlap or meet on that axis. A gap on one axis can't exceed the
    // true distance, so one that reaches the half widths plus the limit settles the answer early.
    int64_t gx = -1, gy = -1;
    if (B.x2 < A.x1)
        gx = A.x1 - B.x2;
    else if (B.x1 > A.x2)
        gx = B.x1 - A.x2;
    if (bMaxY < aMinY)
        gy = aMinY - bMaxY;
    else if (bMinY > aMaxY)
        gy = bMinY - aMaxY;
    if (gx >= d || gy >= d)
        return false;
    const bool touch = EdgeTouch();
    if (gx < 0 && gy < 0) {
        // A shared end is contact whatever the directions, so the mode alone decides.
        const bool shared = (A.x1 == B.x1 && A.y1 == B.y1) || (A.x2 == B.x1 && A.y2 == B.y1) ||
            (B.x2 == A.x1 && B.y2 == A.y1) || (A.x2 == B.x2 && A.y2 == B.y2);
        if (shared)
            return touch;
    }
    if (A.IsAxisAligned() && B.IsAxisAligned()) {
        // With limit 0 the range from r up to d would be empty outside touch mode; lowering its
        // start by one lets a distance of r - 1 count.
        const int64_t rr = limit == 0 ? r - 1 : r;
        // For two axis-aligned segments, spans meeting on both axes mean that the segments
        // themselves meet.
        if (gx < 0 && gy < 0)
            return touch;
        // With a gap on one axis alone, that gap is the distance; with gaps on both it is the
        // distance between the nearest corners. Gaps of 30 and 40 give 50.
        const int64_t dist = gx < 0 ? gy : gy < 0 ? gx : RoundedHypot(gx, gy);
        return touch ? dist < d : (dist >= rr && dist < d);
    }
    if (A.IsAxisAligned() != B.IsAxisAligned()) {
        const CEdgeSeg& axis = A.IsAxisAligned() ? A : B;
        const CEdgeSeg& slant = A.IsAxisAligned() ? B : A;
        const int wAxis = A.IsAxisAligned() ? wA : wB, wSlant = A.IsAxisAligned() ? wB : wA;
        const int64_t sMinY = std::min(slant.y1, slant.y2), sMaxY = std::max(slant.y1, slant.y2);
        // When the slanted segment lies wholly beyond one end of the axis-aligned one, that end is
        // the nearest point and one point test is enough. Otherwise the end tests below decide.
        if (axis.IsHorizontal()) {
            if (slant.x2 < axis.x1)
                return PointSegCloserThan(axis.x1, axis.y1, wAxis, slant, wSlant, limit);
            if (slant.x1 > axis.x2)
                return PointSegCloserThan(axis.x2, axis.y2, wAxis, slant, wSlant, limit);
        } else {
            if (sMaxY < axis.y1)
                return PointSegCloserThan(axis.x1, axis.y1, wAxis, slant, wSlant, limit);
            if (sMinY > axis.y2)
                return PointSegCloserThan(axis.x2, axis.y2, wAxis, slant, wSlant, limit);
        }
    } else if (depth == 0) {
        // Both slanted: turn copies so that one lies level or upright, and start again.
        CEdgeSeg a = A, b = B;
        const int64_t adx = A.x2 - A.x1, ady = A.y2 - A.y1, bdx = B.x2 - B.x1, bdy = B.y2 - B.y1;
        // Both segments must be turned by the same angle about the same point, or their distance
        // would change. The flag is false for the segment whose first end is the pivot, as that
        // end stays put.
        auto turn = [](CEdgeSeg& s, double angle, int64_t cx, int64_t cy, bool first) {
            TPt<int64_t> p1(s.x1, s.y1), p2(s.x2, s.y2);
            if (first)
                RotatePointAbout(p1, angle, cx, cy);
            RotatePointAbout(p2, angle, cx, cy);
            s = CEdgeSeg{p1.x, p1.y, p2.x, p2.y};
        };
        // For a 45 degree segment the angle is known without an arcsine. Turning (0, 0)-(100, 100)
        // gives (0, 0)-(0, 141), upright; a falling one comes out level.
        if (std::llabs(adx) == std::llabs(ady)) {
            turn(a, kQuarterTurnHalf, A.x1, A.y1, false);
            turn(b, kQuarterTurnHalf, A.x1, A.y1, true);
            SnapAxis(a);
            b.Order();
        } else if (std::llabs(bdx) == std::llabs(bdy)) {
            turn(b, kQuarterTurnHalf, B.x1, B.y1, false);
            turn(a, kQuarterTurnHalf, B.x1, B.y1, true);
            SnapAxis(b);
            a.Order();
        } else {
            // At other slopes A is laid flat about its first end, and the angle returned is
            // applied to B.
            const double angle = RotateSegmentFlat(a, A.x1, A.y1);
            turn(b, angle, A.x1, A.y1, true);
            SnapAxis(a);
            b.Order();
        }
        // If rounding leaves both copies slanted, the second round goes on to the end tests
        // instead of turning again.
        return SegSegCloserThanDepth(a, b, wA, wB, limit, depth + 1);
    }
    // End tests: each end against the other segment when it lies within that one's span on an axis.
    auto within = [](int64_t px, int64_t py, const CEdgeSeg& s) {
        const int64_t lo = std::min(s.y1, s.y2), hi = std::max(s.y1, s.y2);
        return (px >= s.x1 && px <= s.x2) || (py >= lo && py <= hi);
    };
    if (within(A.x1, A.y1, B) && PointSegCloserThan(A.x1, A.y1, wA, B, wB, limit))
        return true;
    if (within(A.x2, A.y2, B) && PointSegCloserThan(A.x2, A.y2, wA, B, wB, limit))
        return true;
    if (within(B.x1, B.y1, A) && PointSegCloserThan(B.x1, B.y1, wB, A, wA, limit))
        return true;
    if (within(B.x2, B.y2, A) && PointSegCloserThan(B.x2, B.y2, wB, A, wA, limit))
        return true;
    // Two long segments can cross in the middle with their ends far from each other, which the end
    // tests don't notice.
    return touch && SegmentsCross(A, B);
}

}  // namespace

void CEdgeSeg::Order()
{
    // Lower x comes first, and for equal x lower y. The span checks in this code depend on that
    // order.
    if (x1 > x2 || (x1 == x2 && y1 > y2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
}

// Prepares the calling thread for direct use of the pad and segment tests, with one table serving
// both arguments.
void SetEdgeTestContext(const tagAPINFO* table, int mode) { edgeContext = EdgeTestContext{table, table, mode}; }

bool EdgesCloserThan(const CPadRec& a, const CPadRec& b, const tagAPINFO* tableA, const tagAPINFO* tableB, int limit,
                     int mode)
{
    edgeContext = EdgeTestContext{tableA, tableB, mode};
    const bool padA = (a.kind & PADREC_POINT) != 0, padB = (b.kind & PADREC_POINT) != 0;
    if (padA && padB)
        return PadPadCloserThan(a, b, limit);
    if (padA)
        return PadSegCloserThan(a, b, limit);
    if (padB) {
        // PadSegCloserThan takes the pad's aperture from tableA and the trace's from tableB, so
        // the tables change places along with the arguments and are put back afterwards.
        std::swap(edgeContext.tableA, edgeContext.tableB);
        const bool closer = PadSegCloserThan(b, a, limit);
        std::swap(edgeContext.tableA, edgeContext.tableB);
        return closer;
    }
    const EdgeShape sa = EdgeShapeOf(tableA, a.code), sb = EdgeShapeOf(tableB, b.code);
    if (sa.shape == ApShapeRound && sb.shape == ApShapeRound)
        return SegSegCloserThan(SegOfRecord(a), SegOfRecord(b), sa.width, sb.width, limit);
    // Other trace shapes: the general edge-to-edge distance of the two items.
    if (!a.item || !b.item)
        return false;
    const int g = ItemPolygons().ItemDistance(a.item, b.item);
    // A negative distance is taken as no answer and never as closer. Outside touch mode a distance
    // of 0 is contact and is left out as well.
    if (g < 0)
        return false;
    return (mode & kEdgeTouchMode) != 0 ? g < limit : (g > 0 && g < limit);
}

bool PadPadCloserThan(const CPadRec& A, const CPadRec& B, int limit)
{
    // Pads on the same centre overlap whatever their sizes, so the mode alone gives the answer.
    if (A.x == B.x && A.y == B.y)
        return EdgeTouch();
    const EdgeShape sa = EdgeShapeOf(edgeContext.tableA, A.code), sb = EdgeShapeOf(edgeContext.tableB, B.code);
    // Two box pads are compared directly, which spares the loop over sixteen edge pairs.
    if (IsBoxShape(sa.shape) && IsBoxShape(sb.shape))
        return BoxBoxCloserThan(A.x, A.y, sa.width, sa.height, B.x, B.y, sb.width, sb.height, limit);
    CEdgeSeg ea[6], eb[6];
    const int na = PadEdges(A, sa, ea), nb = PadEdges(B, sb, eb);
    if (na == 0 && nb == 0) {
        const bool oa = sa.shape == ApShapeOblong, ob = sb.shape == ApShapeOblong;
        if (oa && ob)
            return OblongOblongCloserThan(A, sa, B, sb, limit);
        if (oa)
            return OblongCircleCloserThan(A, sa, B.x, B.y, sb.width, limit);
        if (ob)
            return OblongCircleCloserThan(B, sb, A.x, A.y, sa.width, limit);
        // Round-like shapes are boxes of their width; the others boxes of their sizes.
        auto roundLike = [](const EdgeShape& s) {
            return s.shape == ApShapeRound || s.shape == ApShapeThermal || s.shape == ApShapeDonut ||
                s.shape == ApShapeMoire;
        };
        auto boxHeight = [&](const EdgeShape& s) { return roundLike(s) ? s.width : s.height; };
        if (BoxBoxCloserThan(A.x, A.y, sa.width, boxHeight(sa), B.x, B.y, sb.width, boxHeight(sb), limit))
            return true;
        // Diagonal neighbours: the boxes of two circles overlap while the circles keep a gap.
        if (!EdgeTouch() && roundLike(sa) && roundLike(sb))
            return CircleCircleCloserThan(A.x, A.y, sa.width, B.x, B.y, sb.width, limit);
        return false;
    }
    // One pad has edges and the other is a circle or an oblong: that one is tested against each
    // edge as a line of zero width.
    if (na == 0 || nb == 0) {
        const CPadRec& plain = na == 0 ? A : B;
        const EdgeShape& sp = na == 0 ? sa : sb;
        const CEdgeSeg* edges = na == 0 ? eb : ea;
        const int n = na == 0 ? nb : na;
        for (int i = 0; i < n; ++i)
            if (PlainPadEdgeCloserThan(plain, sp, edges[i], 0, limit))
                return true;
        return false;
    }
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j)
            if (SegSegCloserThan(ea[i], eb[j], 0, 0, limit))
                return true;
    return false;
}

// The pad must be the first argument and the trace the second, matching tableA and tableB in the
// context. The edge counts np and nt choose between four cases.
bool PadSegCloserThan(const CPadRec& P, const CPadRec& S, int limit)
{
    const EdgeShape sp = EdgeShapeOf(edgeContext.tableA, P.code), ss = EdgeShapeOf(edgeContext.tableB, S.code);
    const int w = ss.width;
    const CEdgeSeg seg = SegOfRecord(S);
    CEdgeSeg pe[6], te[6];
    const int np = PadEdges(P, sp, pe), nt = TraceEdges(S, ss, te);
    const bool touch = EdgeTouch();
    if (np == 0 && nt == 0)
        return PlainPadEdgeCloserThan(P, sp, seg, w, limit);
    if (np == 0) {
        // A pad centre deep inside a wide trace can be further than the limit from all four edges,
        // so touch mode asks the box first. Slanted traces have six edges and skip this test.
        if (nt == 4 && touch && InClosedBox(P.x, P.y, te[0], te[1]))
            return true;
        for (int i = 0; i < nt; ++i)
            if (PlainPadEdgeCloserThan(P, sp, te[i], 0, limit))
                return true;
        return false;
    }
    if (nt != 0) {
        for (int i = 0; i < np; ++i)
            for (int j = 0; j < nt; ++j)
                if (SegSegCloserThan(pe[i], te[j], 0, 0, limit))
                    return true;
        return false;
    }
    // In the same way, a trace that ends deep inside a box pad may be far from the pad's edges.
    if (np == 4 && touch && (InClosedBox(seg.x1, seg.y1, pe[0], pe[1]) || InClosedBox(seg.x2, seg.y2, pe[0], pe[1])))
        return true;
    for (int i = 0; i < np; ++i)
        if (SegSegCloserThan(pe[i], seg, 0, w, limit))
            return true;
    return false;
}

// Works on the distance between centres. With diameters 40 and 20 and limit 10, a distance of 30
// to 39 counts outside touch mode, anything below 40 in touch mode, and 40 in neither. Circles
// that just meet count in both modes here.
bool CircleCircleCloserThan(int64_t x1, int64_t y1, int d1, int64_t x2, int64_t y2, int d2, int limit)
{
    const int64_t c = Half(d1) + Half(d2);
    const int64_t reach = limit + c;
    const int64_t dx = std::llabs(x1 - x2), dy = std::llabs(y1 - y2);
    if (dx >= reach || dy >= reach)
        return false;
    const int64_t D = dx == 0 ? dy : dy == 0 ? dx : RoundedHypot(dx, dy);
    return EdgeTouch() ? D < reach : (D >= c && D < reach);
}

bool CirclesTouchOrCloser(int64_t x1, int64_t y1, int d1, int64_t x2, int64_t y2, int d2, int limit)
{
    // Just the touch bit is added for this one call, and the previous mode is put back so that a
    // test in progress on this thread goes on unchanged.
    const int saved = edgeContext.mode;
    edgeContext.mode = saved | kEdgeTouchMode;
    const bool closer = CircleCircleCloserThan(x1, y1, d1, x2, y2, d2, limit);
    edgeContext.mode = saved;
    return closer;
}

bool BoxBoxCloserThan(int64_t x1, int64_t y1, int w1, int h1, int64_t x2, int64_t y2, int w2, int h2, int limit)
{
    // The first box grows by half the limit and the second by the rest, so that the two grown
    // boxes meet exactly when the gap is the limit; a gap equal to the limit is not closer.
    const int64_t l1 = limit / 2, l2 = limit - l1;
    const int64_t L1 = x1 - Half(w1), R1 = x1 + Half(w1), B1 = y1 - Half(h1), T1 = y1 + Half(h1);
    const int64_t L2 = x2 - Half(w2), R2 = x2 + Half(w2), B2 = y2 - Half(h2), T2 = y2 + Half(h2);
    // The comparisons are strict. With limit 5 the boxes grow by 2 and 3: a right side at 10 and a
    // left side at 15 both reach 12 and don't overlap, while a left side at 14 reaches 11 and
    // does.
    const bool grownOverlap = L1 - l1 < R2 + l2 && L2 - l2 < R1 + l1 && B1 - l1 < T2 + l2 && B2 - l2 < T1 + l1;
    if (!grownOverlap)
        return false;
    if (EdgeTouch())
        return true;
    // Outside touch mode boxes that overlap or share a border are left out, since RectsOverlap
    // counts the border.
    return !RectsOverlap(L1, B1, R1, T1, L2, B2, R2, T2);
}

// Measures from the point to the segment's centre line and compares with both half widths. With d
// 20, w 10 and limit 5, distances 15 to 19 count outside touch mode, anything below 20 in touch
// mode.
bool PointSegCloserThan(int64_t px, int64_t py, int d, const CEdgeSeg& seg, int w, int limit)
{
    const int64_t o = limit + Half(d) + Half(w);
    const int64_t c = Half(d) + Half(w) - (limit == 0 ? 1 : 0);
    CEdgeSeg s = seg;
    s.Order();
    if (!s.IsAxisAligned()) {
        const int64_t minY = std::min(s.y1, s.y2), maxY = std::max(s.y1, s.y2);
        // Rejects on the bounding box first, which saves the trigonometry for segments that are
        // clearly too far away.
        if ((s.x2 < px && px - s.x2 >= o) || (s.x1 > px && s.x1 - px >= o) || (maxY < py && py - maxY >= o) ||
            (minY > py && minY - py >= o))
            return false;
        // The point itself is the pivot, so it stays in place and the segment can be treated as
        // level from here on.
        RotateSegmentFlat(s, px, py);
        // Rounding may leave the turned ends a unit apart in y.
        s.y2 = s.y1 = (s.y1 + s.y2) / 2;
    }
    int64_t dist = 0;
    if (s.IsVertical()) {
        const int64_t ax = std::llabs(px - s.x1);
        if (ax >= o)
            return false;
        // Beside the segment the perpendicular distance counts; beyond an end it is the distance
        // to the nearer end, which gives the stroke round caps.
        if (py >= s.y1 && py <= s.y2) {
            dist = ax;
        } else {
            const int64_t ey = std::llabs(py - s.y1) <= std::llabs(py - s.y2) ? s.y1 : s.y2;
            if (std::llabs(py - ey) >= o)
                return false;
            dist = RoundedHypot(ax, py - ey);
        }
    } else {
        const int64_t ay = std::llabs(py - s.y1);
        if (ay >= o)
            return false;
        if (px >= s.x1 && px <= s.x2) {
            dist = ay;
        } else {
            const int64_t ex = std::llabs(px - s.x1) <= std::llabs(px - s.x2) ? s.x1 : s.x2;
            if (std::llabs(px - ex) >= o)
                return false;
            dist = RoundedHypot(px - ex, ay);
        }
    }
    return EdgeTouch() ? dist < o : (dist >= c && dist < o);
}

bool SegSegCloserThan(const CEdgeSeg& a, const CEdgeSeg& b, int wA, int wB, int limit)
{
    // The copies are ordered here because the inner test relies on it, so callers may pass the
    // ends in either order.
    CEdgeSeg A = a, B = b;
    A.Order();
    B.Order();
    return SegSegCloserThanDepth(A, B, wA, wB, limit, 0);
}

// Positive angles turn from the x axis towards the y axis. Just the offset from the centre is
// rounded, to the nearest unit.
void RotatePointAbout(TPt<int64_t>& p, double radians, int64_t cx, int64_t cy)
{
    if (p.x == cx && p.y == cy)
        return;
    const double dx = double(p.x - cx), dy = double(p.y - cy);
    const double c = std::cos(radians), s = std::sin(radians);
    p.x = cx + std::llround(dx * c - dy * s);
    p.y = cy + std::llround(dx * s + dy * c);
}

// Turns an ordered segment level about the given centre and returns the angle, so that a partner
// can be turned alike. The segment (0, 0)-(30, 40) has length 50 and becomes (0, 0)-(50, 0) when
// turned about its first end.
double RotateSegmentFlat(CEdgeSeg& s, int64_t cx, int64_t cy)
{
    const double len = std::hypot(double(s.x2 - s.x1), double(s.y2 - s.y1));
    if (len == 0)
        return 0;
    // Rounding in the division could push the ratio just over 1, where the arcsine has no value,
    // so it is capped.
    double angle = std::asin(std::min(1.0, double(std::llabs(s.y2 - s.y1)) / len));
    // The arcsine of the height gives no direction: a rising segment has to turn the negative way
    // and a falling one the positive. This holds when x1 is the left end.
    if (s.y1 < s.y2)
        angle = -angle;
    TPt<int64_t> p1(s.x1, s.y1), p2(s.x2, s.y2);
    RotatePointAbout(p1, angle, cx, cy);
    RotatePointAbout(p2, angle, cx, cy);
    s = CEdgeSeg{p1.x, p1.y, p2.x, p2.y};
    s.Order();
    return angle;
}

// Each segment must straddle or touch the other's line. Collinear segments pass even with a gap
// between them, as all their cross products are zero.
bool SegmentsIntersect(const CEdgeSeg& a, const CEdgeSeg& b)
{
    return StraddlesOrTouches(a, b) && StraddlesOrTouches(b, a);
}

bool SegmentsCross(const CEdgeSeg& a, const CEdgeSeg& b)
{
    auto ySpan = [](const CEdgeSeg& s, int64_t& lo, int64_t& hi) {
        lo = std::min(s.y1, s.y2);
        hi = std::max(s.y1, s.y2);
    };
    // The spans are compared before the straddle test, which by itself would accept collinear
    // segments lying apart. Along the axis the spans must overlap by more than a point; across it,
    // meeting is enough. Both segments must be ordered.
    auto crossAxis = [&](const CEdgeSeg& axis, const CEdgeSeg& other) {
        int64_t alo, ahi, olo, ohi;
        ySpan(axis, alo, ahi);
        ySpan(other, olo, ohi);
        if (axis.IsVertical()) {
            if (!(other.x1 <= axis.x1 && other.x2 >= axis.x1) || !(olo < ahi && alo < ohi))
                return false;
        } else {
            if (!(other.x1 < axis.x2 && axis.x1 < other.x2) || !(axis.y1 >= olo && axis.y1 <= ohi))
                return false;
        }
        return SegmentsIntersect(axis, other);
    };
    if (a.IsAxisAligned())
        return crossAxis(a, b);
    if (b.IsAxisAligned())
        return crossAxis(b, a);
    return SegmentsIntersect(a, b);
}

// Borders count: rectangles that share just an edge or a corner overlap.
bool RectsOverlap(int64_t l1, int64_t b1, int64_t r1, int64_t t1, int64_t l2, int64_t b2, int64_t r2, int64_t t2)
{
    return l1 <= r2 && l2 <= r1 && b1 <= t2 && b2 <= t1;
}
