/*
 * Works out the arcs that round the corner between two path sides, and builds closed outlines for
 * strokes along lines and arcs. The FilletArc overloads share one scheme: shift both sides by the
 * fillet radius towards the side the path turns to, cross the shifted sides to get the fillet
 * centre, then go from that centre to each side for the arc's ends. They work in doubles, round at
 * the end, and write their outputs only when they return true. The builders that follow return a
 * new edge list which the caller owns, or null where their checks fail. Angles are in degrees.
 */
#include "libs/polygon/ZandroShapes.h"

#include <cmath>

#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroPoly.h"

namespace {
// Absolute, in coordinate units: a gap or overlap up to this counts as touching, so that sides
// shifted from rounded points still meet where they should be tangent.
constexpr double kFine = 0.1;

// Line and circle, with the fine tolerance of the fillets.
int LineXCircFine(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& c, double r, CZandroDPt& p1,
                  CZandroDPt& p2)
{
    const CZandroDPt ab = b - a;
    const double len = ab.DDist();
    if (len <= 0.0)
        return 0;
    const CZandroDPt u(ab.x / len, ab.y / len), ac = c - a;
    // h is the signed distance of the centre from the line, m the distance from a along the line
    // to the foot below the centre. The crossings lie at m - k and m + k: r = 100 and h = 60 give
    // k = 80.
    const double h = u.x * ac.y - u.y * ac.x, m = u.x * ac.x + u.y * ac.y;
    if (std::fabs(h) > r + kFine)
        return 0;
    const double kk = r * r - h * h;
    const double k = kk > 0.0 ? std::sqrt(kk) : 0.0;
    // Near tangency gives the foot alone. With r = 100 and h = 99.95 the root is still about 3.2,
    // which would otherwise yield two points some 6 apart. p2 stays unset here, so callers must
    // look at the count first.
    if (std::fabs(std::fabs(h) - r) <= kFine || k <= kZandroEps) {
        p1 = CZandroDPt(a.x + m * u.x, a.y + m * u.y);
        return 1;
    }
    p1 = CZandroDPt(a.x + (m - k) * u.x, a.y + (m - k) * u.y);
    p2 = CZandroDPt(a.x + (m + k) * u.x, a.y + (m + k) * u.y);
    return 2;
}

int CircXCircFine(const CZandroDPt& c1, double r1, const CZandroDPt& c2, double r2, CZandroDPt& p1, CZandroDPt& p2)
{
    // Concentric circles leave before anything is divided by d. Equal radii give 3, meaning no
    // single crossing exists; the arc-to-arc fillet accepts only 1 or 2 and so fails on it.
    if (std::fabs(c1.x - c2.x) < kFine && std::fabs(c1.y - c2.y) < kFine)
        return std::fabs(r1 - r2) <= kFine ? 3 : 0;
    const double d = c1.DDist(c2);
    if (d > r1 + r2 + kFine)
        return 0;
    const bool firstLarger = r1 >= r2;
    const double R = firstLarger ? r1 : r2, r = firstLarger ? r2 : r1;
    if (R > r + d + kFine)
        return 0;
    // Touching from inside: the point lies on the ray from the larger circle's centre through the
    // smaller one's, at the larger radius.
    if (std::fabs(R - (r + d)) <= kFine) {
        const CZandroDPt& from = firstLarger ? c1 : c2;
        const CZandroDPt& to = firstLarger ? c2 : c1;
        p1 = CZandroDPt(from.x + (to.x - from.x) / d * R, from.y + (to.y - from.y) / d * R);
        return 1;
    }
    // Touching from outside, with the remaining gap or overlap split evenly. For r1 = 60, r2 = 40
    // and d = 100.08 the point lies 40.04 from c2.
    if (std::fabs(d - (r1 + r2)) <= kFine) {
        const double t = r2 + (d - r1 - r2) / 2.0;
        p1 = CZandroDPt(c2.x + (c1.x - c2.x) / d * t, c2.y + (c1.y - c2.y) / d * t);
        return 1;
    }
    return CircXCirc2Int(c1, r1, c2, r2, p1, p2);
}

// The circle through the arc's ends and mid point when it runs the arc's way, else the given centre.
CZandroDPt RefineCentre(const CZandroPt& s, const CZandroPt& c, const CZandroPt& e, bool cw)
{
    const CZandroPt mid = ArcMidPt(s, c, e, cw);
    CZandroDPt nc;
    double r;
    bool dir;
    // The direction must match as well: with rounded points the mid point can put the fitted
    // circle on the wrong side, and then the given centre is the better choice.
    if (Arc3Pt(CZandroDPt(s), CZandroDPt(mid), CZandroDPt(e), nc, r, dir) && dir == cw)
        return nc;
    return CZandroDPt(c);
}

// The heading of a path at a point of its circle: the radius turned a quarter to the left when
// counter-clockwise, to the right when clockwise. Comparing two headings at a joint tells which
// way the path turns there.
double TravelAngle(const CZandroDPt& at, const CZandroDPt& c, bool cw)
{
    return NormalizeAngle((at - c).Angle() + (cw ? -90.0 : 90.0));
}

// Perpendicular through f to the segment a-b, crossed with the line p-q.
bool FootOn(const CZandroDPt& f, const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& p, const CZandroDPt& q,
            CZandroDPt& out)
{
    // Turning a-b about f yields a line through f only if f itself lies on a-b. Callers therefore
    // pass the shifted side on which they found f, not the original side.
    const CZandroDPt ra = a.Rotate(f, 90.0), rb = b.Rotate(f, 90.0);
    CZandroDPt o2;
    return LineXLine(ra, rb, p, q, out, o2) == 1;
}

// Of the crossings of the line c-f with the arc, the one nearer f (ties keep `tieSecond`).
bool ArcPointToward(const CZandroDPt& c, const CZandroDPt& f, const CZandroDPt& s, const CZandroDPt& e, double r,
                    bool cw, bool tieSecond, CZandroDPt& out)
{
    CZandroDPt p1, p2;
    // The line passes through the centre, so it meets the whole circle at two opposite points, of
    // which the arc may hold none, one or both. None means that the fillet would touch beyond the
    // arc's ends.
    const int n = LineXArc(c, f, s, c, e, r, cw, p1, p2);
    if (n == 0)
        return false;
    if (n == 1) {
        out = p1;
        return true;
    }
    const double d1 = p1.DDist(f), d2 = p2.DDist(f);
    out = (d1 < d2 || (d1 == d2 && !tieSecond)) ? p1 : p2;
    return true;
}
}  // namespace

// ================================================================ fillets

bool FilletArc(const CZandroPt& p0, const CZandroPt& p1, const CZandroPt& p2, CZandroPt& start, CZandroPt& centre,
               CZandroPt& end, bool& cw, int r)
{
    const CZandroDPt a(p0), j(p1), b(p2);
    const double t1 = (j - a).Angle(), t2 = (b - j).Angle();
    // Below 180 the path turns left, above it turns right; at exactly 180 it doubles back and has
    // no corner to round.
    const double turn = NormalizeAngle(NormalizeAngle(t2) - t1);
    if (turn == 180.0 || r <= 0)
        return false;
    const bool left = turn < 180.0;
    const double off = left ? r : -r;
    CZandroDPt a1, j1, j2, b2;
    a.Offset(j, a1, j1, off);
    j.Offset(b, j2, b2, off);
    CZandroDPt f, unused;
    // Segments rather than endless lines are crossed, so a radius too large for the sides fails
    // here. For (0,0), (100,0), (100,100) and r = 20 the shifted sides y = 20 and x = 80 meet at
    // (80,20), and the arc runs from (80,0) to (100,20) counter-clockwise.
    if (SegXSeg(a1, j1, j2, b2, f, unused) != 1)
        return false;
    CZandroDPt s, e;
    if (!FootOn(f, a1, j1, a, j, s) || !FootOn(f, j2, b2, j, b, e))
        return false;
    start = CZandroPt(s);
    centre = CZandroPt(f);
    end = CZandroPt(e);
    cw = !left;
    return true;
}

// Line a-b followed by an arc from b. The fillet centre lies at distance R from the line and at r
// - R or r + R from the arc's centre, so it is a crossing of the shifted line with a circle around
// that centre.
bool FilletArc(const CZandroPt& a, const CZandroPt& b, const CZandroPt& arcCentre, const CZandroPt& arcEnd, bool arcCW,
               CZandroPt& start, CZandroPt& centre, CZandroPt& end, bool& cw, int R)
{
    if (R <= 0)
        return false;
    const CZandroDPt A(a), B(b), E(arcEnd);
    const CZandroDPt C = RefineCentre(b, arcCentre, arcEnd, arcCW);
    const double r = C.DDist(B);
    const double turn = NormalizeAngle(TravelAngle(B, C, arcCW) - (B - A).Angle());
    bool moveLeft, fcw;
    double circle;
    // A clockwise arc has its centre on the right, a counter-clockwise one on the left. If the
    // path turns to that side, the fillet sits inside the arc's circle, otherwise outside: r = 100
    // and R = 20 give 80 or 120.
    if (arcCW) {
        if (turn > 180.0)
            moveLeft = false, circle = r - R, fcw = true;
        else
            moveLeft = true, circle = r + R, fcw = false;
    } else {
        if (turn < 180.0)
            moveLeft = true, circle = r - R, fcw = false;
        else
            moveLeft = false, circle = r + R, fcw = true;
    }
    // An inside fillet must have a smaller radius than the arc itself.
    if (circle <= 0.0)
        return false;
    CZandroDPt ma, mb;
    A.Offset(B, ma, mb, moveLeft ? R : -R);
    CZandroDPt q1, q2;
    const int n = LineXCircFine(ma, mb, C, circle, q1, q2);
    // The crossings come from the endless line; the box drops those beyond the ends of the shifted
    // side. If both remain, the one nearer the joint belongs to this corner.
    const CZandroRect box(ma, mb);
    const bool ok2 = n == 2 && box.In(CZandroPt(q2));
    const bool ok1 = n >= 1 && box.In(CZandroPt(q1));
    CZandroDPt F;
    if (ok1 && ok2)
        F = q2.DDist(B) < q1.DDist(B) ? q2 : q1;
    else if (ok2)
        F = q2;
    else if (ok1)
        F = q1;
    else
        return false;
    CZandroDPt s, e;
    if (!FootOn(F, ma, mb, A, B, s))
        return false;
    if (!ArcPointToward(C, F, B, E, r, arcCW, false, e))
        return false;
    start = CZandroPt(s);
    centre = CZandroPt(F);
    end = CZandroPt(e);
    cw = fcw;
    return true;
}

// Solves the line-to-arc case by walking the path backwards: the line comes first and the arc's
// direction is flipped. Swapping the resulting ends and flipping the direction again restores the
// caller's order of travel.
bool FilletArc(const CZandroPt& arcStart, const CZandroPt& arcCentre, bool arcCW, const CZandroPt& joint,
               const CZandroPt& lineEnd, CZandroPt& start, CZandroPt& centre, CZandroPt& end, bool& cw, int r)
{
    CZandroPt s, e;
    bool fcw = false;
    if (!FilletArc(lineEnd, joint, arcCentre, arcStart, !arcCW, s, centre, e, fcw, r))
        return false;
    start = e;
    end = s;
    cw = !fcw;
    return true;
}

// Both sides are arcs, so the centre is a crossing of two circles, each grown by R where the
// fillet lies outside that arc and shrunk by R where it lies inside.
bool FilletArc(const CZandroPt& start1, const CZandroPt& centre1, bool cw1, const CZandroPt& joint,
               const CZandroPt& centre2, const CZandroPt& end2, bool cw2, CZandroPt& start, CZandroPt& centre,
               CZandroPt& end, bool& cw, int R)
{
    if (R <= 0)
        return false;
    const CZandroDPt S1(start1), J(joint), E2(end2);
    const CZandroDPt C1 = RefineCentre(start1, centre1, joint, cw1);
    const CZandroDPt C2 = RefineCentre(joint, centre2, end2, cw2);
    const double r1 = C1.DDist(S1), r2 = C2.DDist(E2);
    const double turn = NormalizeAngle(TravelAngle(J, C2, cw2) - TravelAngle(J, C1, cw1));
    double o1, o2;
    bool fcw;
    if (cw1 != cw2) {
        bool outerFirst;
        if (turn == 180.0) {
            const double d1 = C1.DDist(J), d2 = C2.DDist(J);
            if (d1 == d2)
                return false;
            outerFirst = d1 > d2;
        } else {
            outerFirst = (!cw1 && turn > 180.0) || (cw1 && turn < 180.0);
        }
        if (outerFirst)
            o1 = r1 + R, o2 = r2 - R, fcw = !cw1;
        else
            o1 = r1 - R, o2 = r2 + R, fcw = cw1;
    } else if ((cw1 && turn > 180.0) || (!cw1 && turn < 180.0)) {
        o1 = r1 - R, o2 = r2 - R, fcw = cw1;
    } else {
        o1 = r1 + R, o2 = r2 + R, fcw = !cw1;
    }
    if (o1 <= 0.0 || o2 <= 0.0)
        return false;
    CZandroDPt q1, q2;
    const int n = CircXCircFine(C1, o1, C2, o2, q1, q2);
    CZandroDPt F;
    if (n == 1)
        F = q1;
    else if (n == 2)
        F = q1.DDist(J) < q2.DDist(J) ? q1 : q2;
    else
        return false;
    CZandroDPt s, e;
    if (!ArcPointToward(C1, F, S1, J, r1, cw1, true, s))
        return false;
    if (!ArcPointToward(C2, F, J, E2, C2.DDist(J), cw2, true, e))
        return false;
    start = CZandroPt(s);
    centre = CZandroPt(F);
    end = CZandroPt(e);
    cw = fcw;
    return true;
}

// ================================================================ contour builders

CZandroPEdgeList* Make4SidedPolyEdges(const CZandroPt& p0, const CZandroPt& p1, int width)
{
    if (width < 10 || p0.Dist(p1) < 11)
        return nullptr;
    const int h = width / 2;
    const CZandroPt t0 = ProjEndPt(p1, p0, h), t1 = ProjEndPt(p0, p1, h);
    const CZandroPt pts[4] = {t0.Rotate(p0, -90.0), t0.Rotate(p0, 90.0), t1.Rotate(p1, -90.0), t1.Rotate(p1, 90.0)};
    return new CZandroPEdgeList(pts, 4);
}

CZandroPEdgeList* MakeLineEdges(const CZandroPt& p0, const CZandroPt& p1, int radius)
{
    // Equal ends give no direction to project along, so this case has to come first; the result is
    // a disc.
    if (p0 == p1)
        return new CZandroPEdgeList(radius, SegMidPt(p0, p1));
    const CZandroPt a = ProjEndPt(p0, p1, radius), b = ProjEndPt(p1, p0, radius);
    if (radius >= 100)
        return new CZandroPEdgeList(a.Rotate(p1, -90.0), p1, a.Rotate(p1, 90.0), b.Rotate(p0, -90.0), p0,
                                    b.Rotate(p0, 90.0));
    // Small round ends become chords in steps of 45 degrees, five points around each end. Below
    // radius 100 a chord strays less than 8 units from the true half circle.
    const CZandroPt pts[10] = {a, a.Rotate(p1, 45.0), a.Rotate(p1, 90.0), b.Rotate(p0, -90.0), b.Rotate(p0, -45.0),
                               b, b.Rotate(p0, 45.0), b.Rotate(p0, 90.0), a.Rotate(p1, -90.0), a.Rotate(p1, -45.0)};
    return new CZandroPEdgeList(pts, 10);
}

namespace {
// The point at distance r from the centre on the ray towards p.
bool RayPoint(const CZandroPt& c, const CZandroPt& p, double r, int extend, CZandroPt& out)
{
    CZandroPt q1, q2;
    // The segment starts at the centre and so leaves the circle at most once, which makes q1
    // enough. `extend` must carry it past p far enough to reach r.
    const int n = SegXCirc(c, ProjEndPt(c, p, extend), c, r, q1, q2);
    if (n == 0)
        return false;
    out = q1;
    return true;
}
}  // namespace

CZandroPEdgeList* MakeRndCCWArcEdges(const CZandroPt& c, const CZandroPt& s, const CZandroPt& e, int radius, int width)
{
    if (width <= 0 || radius <= 0)
        return nullptr;
    const double w2 = width * 0.5;
    // Here the inner edge would shrink to the centre or past it, so the shape is built as a sector
    // with two discs. Integer halving still leaves Ri at 0.5 or more below: width 101 and radius
    // 51 give 0.5.
    if (radius <= width / 2) {
        CZandroPt A, B;
        if (!RayPoint(c, s, radius + width / 2, width, A) || !RayPoint(c, e, radius + width / 2, width, B))
            return nullptr;
        return MakeDegenerateCCWArcEdges(c, A, B, s, e, width);
    }
    const double Ro = radius + w2, Ri = radius - w2;
    CZandroPt OS, IS, OE, IE;
    if (!RayPoint(c, s, Ro, width + 100, OS) || !RayPoint(c, s, Ri, width + 100, IS) ||
        !RayPoint(c, e, Ro, width + 100, OE) || !RayPoint(c, e, Ri, width + 100, IE))
        return nullptr;
    CZandroPEdgeList* contour = new CZandroPEdgeList;
    // The inner edge is walked backwards, hence clockwise, so that the outline as a whole runs
    // counter-clockwise: inner arc, cap at s, outer arc, cap at e.
    contour->Add1stEdge(IE, IS, true, true, &c);
    if (width >= 200) {
        contour->AddEdge(OS, true, false, &s);
        contour->AddEdge(OE, true, false, &c);
        contour->AddLastEdge(true, false, &e);
        return contour;
    }
    // The 180 degree step lands on the outer side and stands in for OS. The loop at the other end
    // stops at 135, because the closing edge itself leads to IE.
    for (double a : {45.0, 90.0, 135.0, 180.0})
        contour->AddEdge(IS.Rotate(s, a), false, false, nullptr);
    contour->AddEdge(OE, true, false, &c);
    for (double a : {45.0, 90.0, 135.0})
        contour->AddEdge(OE.Rotate(e, a), false, false, nullptr);
    contour->AddLastEdge(false, false, nullptr);
    return contour;
}

CZandroPEdgeList* MakeDegenerateCCWArcEdges(const CZandroPt& centre, const CZandroPt& a, const CZandroPt& b,
                                            const CZandroPt& p, const CZandroPt& q, int width)
{
    CZandroPEdgeList* sector = new CZandroPEdgeList;
    sector->Add1stEdge(centre, a, false, false, nullptr);
    sector->AddEdge(b, true, false, &centre);
    sector->AddLastEdge(false, false, nullptr);
    CZandroPolyList list;
    list.Add(new CZandroPoly(sector, false));
    list.Add(new CZandroPoly(p, width / 2, 0));
    list.Add(new CZandroPoly(q, width / 2, 0));
    CZandroPolyList* merged = list.Merge(2);
    CZandroPEdgeList* out = nullptr;
    // Only a union in one piece can be returned as a single outline. It is released before the
    // list is deleted, since the caller goes on using it.
    if (merged->NumPolys() == 1)
        out = merged->GetFirstPoly()->ReleaseOutline();
    delete merged;
    return out;
}

CZandroPEdgeList* MakeValidRectCCWArcEdges(const CZandroPt& centre, const CZandroPt& start, const CZandroPt& middle,
                                           const CZandroPt& end, int width, int height)
{
    const int hw = width / 2, hh = height / 2;
    CZandroPt vs = start - centre, ve = end - centre;
    int qs = vs.Quadrant(false);
    // A vector on an axis belongs to no quadrant, so it is nudged one degree into the arc:
    // forwards at the start, backwards at the end. On the positive x axis a start counts as
    // quadrant 1 and an end as quadrant 4.
    if (qs == 0)
        qs = vs.Rotate(1.0).Quadrant(false);
    int qe = ve.Quadrant(false);
    if (qe == 0)
        qe = ve.Rotate(-1.0).Quadrant(false);
    if (qs == 0 || qe == 0)
        return nullptr;
    auto corners = [](const CZandroPt& p, int hw2, int hh2, int& xl, int& xh, int& yl, int& yh) {
        // Widened before the subtraction and clamped after it, so that coordinates near the int
        // limits do not wrap around.
        xl = CZandroPt::SatInt((long long)p.x - hw2);
        xh = CZandroPt::SatInt((long long)p.x + hw2);
        yl = CZandroPt::SatInt((long long)p.y - hh2);
        yh = CZandroPt::SatInt((long long)p.y + hh2);
    };
    int xl, xh, yl, yh;
    corners(start, hw, hh, xl, xh, yl, yh);
    CZandroPt S0, S1, S2;
    // S0 is the corner towards the arc's centre, S1 the trailing one and S2 the outer one. At the
    // end E0 is the outer, E1 the leading and E2 the inner corner.
    switch (qs) {
    case 1:
        S0 = {xl, yl}, S1 = {xh, yl}, S2 = {xh, yh};
        break;
    case 2:
        S0 = {xh, yl}, S1 = {xh, yh}, S2 = {xl, yh};
        break;
    case 3:
        S0 = {xh, yh}, S1 = {xl, yh}, S2 = {xl, yl};
        break;
    default:
        S0 = {xl, yh}, S1 = {xl, yl}, S2 = {xh, yl};
        break;
    }
    corners(end, hw, hh, xl, xh, yl, yh);
    CZandroPt E0, E1, E2;
    switch (qe) {
    case 1:
        E0 = {xh, yh}, E1 = {xl, yh}, E2 = {xl, yl};
        break;
    case 2:
        E0 = {xl, yh}, E1 = {xl, yl}, E2 = {xh, yl};
        break;
    case 3:
        E0 = {xl, yl}, E1 = {xh, yl}, E2 = {xh, yh};
        break;
    default:
        E0 = {xh, yl}, E1 = {xh, yh}, E2 = {xl, yh};
        break;
    }
    CZandroPt mids[8];
    ComputeRectPts(mids, middle, hw, hh);
    // The outer arc has to pass the point of the middle rectangle farthest from the centre, the
    // inner arc the nearest one, so the outline follows the rectangle there as well as at the
    // ends.
    const CZandroPt far = FindPt(centre, mids, 8, [](int d, int best) { return d > best; });
    const CZandroPt nearP = FindPt(centre, mids, 8, [](int d, int best) { return d < best; });
    CZandroPt co, ci;
    int ro, ri;
    bool cwo, cwi;
    // The direction of each arc is taken from its three points, not assumed. Points that give no
    // circle end the call before the contour is allocated.
    if (!Arc3Pt(S2, far, E0, co, ro, cwo) || !Arc3Pt(E2, nearP, S0, ci, ri, cwi))
        return nullptr;
    CZandroPEdgeList* contour = new CZandroPEdgeList;
    contour->Add1stEdge(S1, S2, false, false, nullptr);
    contour->AddEdge(E0, true, cwo, &co);
    contour->AddEdge(E1, false, false, nullptr);
    contour->AddEdge(E2, false, false, nullptr);
    contour->AddEdge(S0, true, cwi, &ci);
    contour->AddLastEdge(false, false, nullptr);
    return contour;
}
