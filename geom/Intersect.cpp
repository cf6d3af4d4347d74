/*
 * Finds where lines, segments, circles, arcs and rectangles meet, measures arcs against rectangles
 * and constructs arcs from points. The public intersection functions turn their points into
 * doubles, run one routine shared by the whole-number and double overloads, and round only when a
 * whole-number result is stored. The basic routines treat lines as endless and circles as full and
 * give up to two points in a Meet; Keep then drops those outside a segment or an arc's span. The
 * arc constructions at the end build on these functions. Nothing is kept between calls, and the
 * returned count or flag tells which outputs hold a result.
 */
#include "geom/Intersect.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "geom/GeomDetail.h"
#include "geom/PointOps.h"

using namespace geomdetail;

namespace {

struct RectD {
    double x1, y1, x2, y2;
};

RectD Rd(const TRct<double>& r) { return RectD{r.x1, r.y1, r.x2, r.y2}; }

// The corners P0..P3 in the order the edges are visited.
void RectCorners(const RectD& r, V c[4])
{
    c[0] = V{r.x1, r.y1};
    c[1] = V{r.x2, r.y1};
    c[2] = V{r.x2, r.y2};
    c[3] = V{r.x1, r.y2};
}

bool InInt(double v) { return v > -2147483648.0 && v < 2147483647.0; }

TPt<int> RoundV(const V& v) { return TPt<int>(RoundHalfAway(v.x), RoundHalfAway(v.y)); }

// Two meeting points, stored in order.
struct Meet {
    // Only the first n entries of p are results.
    int n = 0;
    V p[2];
};

// Survivors close up and keep their order: when only p[1] passes, it becomes p[0] of the result
// and n is 1. Callers can therefore read the first point whenever the count is not 0.
Meet Keep(const Meet& in, const auto& pass)
{
    Meet out;
    for (int i = 0; i < in.n; ++i)
        if (pass(in.p[i]))
            out.p[out.n++] = in.p[i];
    return out;
}

// An output without a point is left as the caller had it, so out2 means something only when 2 is
// returned.
int Write(const Meet& m, TPt<double>& out1, TPt<double>& out2)
{
    if (m.n > 0)
        out1 = Pd(m.p[0]);
    if (m.n > 1)
        out2 = Pd(m.p[1]);
    return m.n;
}

// Each point is rounded by itself, so two close points can become equal and still count as 2. The
// rectangle functions below compare them after rounding for that reason.
int Write(const Meet& m, TPt<int>& out1, TPt<int>& out2)
{
    if (m.n > 0)
        out1 = RoundV(m.p[0]);
    if (m.n > 1)
        out2 = RoundV(m.p[1]);
    return m.n;
}

// Returns the number of real roots and writes only that many. With a above 0 the smaller root
// comes first: x² - 3x + 2 has d = 1 and gives 1, then 2.
int Solve(double a, double b, double c, double& x1, double& x2)
{
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c))
        return 0;
    // A zero a leaves the linear equation bx + c = 0; with b zero too there is no single root to
    // give.
    if (a == 0.0) {
        if (b == 0.0)
            return 0;
        x1 = -c / b;
        return 1;
    }
    const double d = b * b - 4.0 * a * c;
    // A discriminant this close to zero counts as a double root, so rounding does not split one
    // touching point into two or lose it.
    if (std::fabs(d) <= kGeomEpsilon) {
        x1 = b / (-2.0 * a);
        return 1;
    }
    // Written as a negated test so that a NaN discriminant, from terms that overflowed, also ends
    // here.
    if (!(d > 0))
        return 0;
    const double s = std::sqrt(d);
    x1 = (-b - s) / (2.0 * a);
    x2 = (s - b) / (2.0 * a);
    return 2;
}

bool Beyond(const V& a, const V& b, double d, V& out)
{
    // The start value gives out a defined content even where no point is found.
    TPt<double> o(0.0, 0.0);
    const bool ok = PointBeyond(Pd(a), Pd(b), d, o);
    out = Vd(o);
    return ok;
}

Meet CircleCircle(const V& c1, double r1, const V& c2, double r2)
{
    Meet m;
    const double e = Dist(c1, c2);
    // Circles within one unit of touching count as touching, since whole-number centres and radii
    // seldom touch exactly: with radii of 10, centres 20.6 apart give one point and 22 apart give
    // none.
    if (std::fabs(e - (r1 + r2)) <= 1.0) {
        // Touching from outside: the point at r2 from c2 toward c1.
        Beyond(c1, c2, -r2, m.p[0]);
        m.n = 1;
        return m;
    }
    if (e > r1 + r2)
        return m;
    const V d = Sub(c1, c2);
    if (std::fabs(d.x) <= kGeomEpsilon && std::fabs(d.y) <= kGeomEpsilon)
        return m;  // concentric
    // With c2 as the origin, subtracting the two circle equations leaves the line x * d.x + y *
    // d.y = k, on which both meeting points lie. For c1 (6, 0), c2 (0, 0) and both radii 5, k is
    // 18, so x = 3 and y = -4 or 4. A circle inside the other gives a negative discriminant in
    // Solve and so no point.
    const double k = (d.x * d.x + d.y * d.y + r2 * r2 - r1 * r1) / 2.0;
    double t[2] = {0.0, 0.0};
    int n;
    // The line is solved for one coordinate and put into the circle round c2. The division must be
    // by a component of d that is not near zero, so a level pair solves for y and the others for
    // x.
    if (std::fabs(d.y) <= kGeomEpsilon) {
        const double dx2 = d.x * d.x;
        n = Solve(d.y * d.y / dx2 + 1.0, -2.0 * k * d.y / dx2, k * k / dx2 - r2 * r2, t[0], t[1]);
        for (int i = 0; i < n; ++i)
            m.p[i] = V{c2.x + (k - t[i] * d.y) / d.x, c2.y + t[i]};
    } else {
        const double dy2 = d.y * d.y;
        n = Solve(d.x * d.x / dy2 + 1.0, -2.0 * k * d.x / dy2, k * k / dy2 - r2 * r2, t[0], t[1]);
        for (int i = 0; i < n; ++i)
            m.p[i] = V{c2.x + t[i], c2.y + (k - t[i] * d.x) / d.y};
    }
    m.n = n;
    return m;
}

Meet LineCircle(const V& a, const V& b, const V& centre, double r)
{
    Meet m;
    const V ab = Sub(b, a);
    const double len = Len(ab);
    // Equal points give no direction and so no line; the negated test also catches a NaN length.
    if (!(len > 0) || !std::isfinite(len))
        return m;
    const V u = Mul(ab, 1.0 / len);
    // h is the signed distance of the centre from the line and s the distance from a along the
    // line to the foot of the perpendicular. For a line from (0, 0) to (10, 0), centre (5, 3) and
    // radius 5, h is 3 and s is 5; half the chord is then 4 and the points are (1, 0) and (9, 0).
    const double h = (centre.y - a.y) * u.x - (centre.x - a.x) * u.y;
    const double s = (centre.x - a.x) * u.x + (centre.y - a.y) * u.y;
    if (std::fabs(h) > r + 1.0)
        return m;
    const V foot = Add(a, Mul(u, s));
    // Within one unit of touching the foot is the single answer; it lies on the line but may be up
    // to a unit off the circle.
    if (std::fabs(std::fabs(h) - r) <= 1.0) {
        m.p[0] = foot;
        m.n = 1;
        return m;
    }
    const double w = r * r - h * h;
    const double l = w <= 0 ? 0.0 : std::sqrt(w);
    if (std::fabs(l) <= kGeomEpsilon) {
        m.p[0] = foot;
        m.n = 1;
        return m;
    }
    // The point nearer the start of the direction a to b comes first, an order that Keep
    // preserves.
    m.p[0] = Add(a, Mul(u, s - l));
    m.p[1] = Add(a, Mul(u, s + l));
    m.n = 2;
    return m;
}

bool InSegBox(const V& a, const V& b, const V& p) { return IsInSegmentBox(Pd(a), Pd(b), Pd(p)); }
bool InSpan(const V& s, const V& c, const V& e, bool cw, const V& p)
{
    return IsInArcSpan(Pd(s), Pd(c), Pd(e), cw, Pd(p));
}
// The point comes first here but last in InSegBox; all the arguments are of one type, so the
// compiler would not notice an exchange.
bool InSegRange(const V& p, const V& a, const V& b) { return IsInSegmentRange(Pd(p), Pd(a), Pd(b)); }

// The points already lie on the line through a and b, so a box test is enough to cut it to the
// segment.
Meet SegmentCircle(const V& a, const V& b, const V& centre, double r)
{
    return Keep(LineCircle(a, b, centre, r), [&](const V& p) { return InSegBox(a, b, p); });
}

Meet LineArc(const V& a, const V& b, const V& s, const V& c, const V& e, bool cw)
{
    // The radius is taken from the start alone; the end only limits the span, so an end slightly
    // off the circle does not move the points.
    return Keep(LineCircle(a, b, c, Dist(s, c)), [&](const V& p) { return InSpan(s, c, e, cw, p); });
}

Meet SegmentArc(const V& a, const V& b, const V& s, const V& c, const V& e, bool cw)
{
    return Keep(SegmentCircle(a, b, c, Dist(s, c)), [&](const V& p) { return InSpan(s, c, e, cw, p); });
}

bool LineIntersect(const V& a, const V& b, const V& c, const V& d, V& out)
{
    const V d1 = Sub(b, a);
    const V d2 = Sub(d, c);
    // The cross product of the two directions: near zero means parallel, and lines that coincide
    // are refused as well, having no single meeting point.
    const double g = d2.y * d1.x - d2.x * d1.y;
    if (std::fabs(g) <= kGeomEpsilon || !std::isfinite(g))
        return false;
    // s is the share of the way from c to d and t the share from a to b. For a (0, 0), b (4, 0), c
    // (1, -1) and d (1, 1), g is 8, s is 0.5 and t is 0.25, which gives (1, 0).
    const double s = ((c.x - a.x) * d1.y - (c.y - a.y) * d1.x) / g;
    double t;
    // t is worked out from the coordinate in which a to b really moves; for an upright line d1.x
    // would divide by nearly zero.
    if (std::fabs(d1.x) <= kGeomEpsilon && d1.y != 0.0)
        t = (c.y - a.y + s * d2.y) / d1.y;
    else
        t = (c.x - a.x + s * d2.x) / d1.x;
    // Written before the finite test, so out is a result only when true is returned.
    out = Add(a, Mul(d1, t));
    return std::isfinite(out.x) && std::isfinite(out.y);
}

bool LineIntersectInt(const V& a, const V& b, const V& c, const V& d, TPt<int>& out)
{
    V p;
    if (!LineIntersect(a, b, c, d, p))
        return false;
    if (!InInt(p.x) || !InInt(p.y))
        return false;
    out = RoundV(p);
    return true;
}

bool SegmentIntersectInt(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c, const TPt<int>& d, TPt<int>& out)
{
    V p;
    if (!LineIntersect(Vd(a), Vd(b), Vd(c), Vd(d), p))
        return false;
    // A point past the 32-bit range lies on neither segment.
    if (!InInt(p.x) || !InInt(p.y))
        return false;
    // The point is rounded before it is tested, so the answer is about the whole-number point
    // handed out. out is overwritten even when the segments miss each other.
    out = RoundV(p);
    return IsWithinSegment(out, a, b) && IsWithinSegment(out, c, d);
}

Meet LineRect(const V& a, const V& b, const RectD& r)
{
    Meet m;
    V c[4];
    RectCorners(r, c);
    for (int i = 0; i < 4; ++i) {
        const V& e1 = c[i];
        const V& e2 = c[(i + 1) % 4];
        V x;
        // A line along an edge is parallel to it and skips it, but the two neighbouring edges
        // still give its corners.
        if (!LineIntersect(a, b, e1, e2, x) || !InSegRange(x, e1, e2))
            continue;
        if (m.n == 0) {
            m.p[0] = x;
            m.n = 1;
        } else if (x.x != m.p[0].x || x.y != m.p[0].y) {
            m.p[1] = x;
            m.n = 2;
            break;
        }
    }
    return m;
}

// Gives up to eight points, two for each edge, in the order of the edges. A corner lying on the
// circle can appear twice, once for each of its edges.
std::vector<V> CircleRect(const V& centre, double r, const RectD& rect)
{
    std::vector<V> pts;
    V c[4];
    RectCorners(rect, c);
    for (int i = 0; i < 4; ++i) {
        const Meet m = SegmentCircle(c[i], c[(i + 1) % 4], centre, r);
        for (int k = 0; k < m.n; ++k)
            pts.push_back(m.p[k]);
    }
    return pts;
}

// Sweep in degrees from the start to p; a point in the start's own direction
// is where the arc begins, not where a full turn ends.
double SweepFromStart(const V& s, const V& c, const V& p, bool cw)
{
    if (AngleFrom(Pd(p), Pd(c)) == AngleFrom(Pd(s), Pd(c)))
        return 0.0;
    return ArcSweepAngle(Pd(s), Pd(c), Pd(p), cw);
}

// Orders the points along the arc from its start rather than by edge, which lets the whole-number
// caller find repeated points next to each other.
std::vector<V> ArcRect(const V& s, const V& c, const V& e, bool cw, const RectD& rect)
{
    const std::vector<V> tmp = CircleRect(c, Dist(c, s), rect);
    std::vector<V> out;
    std::vector<double> sweeps;
    for (const V& x : tmp) {
        if (!IsOnArc(Pd(s), Pd(c), Pd(e), cw, Pd(x)))
            continue;
        const double sw = SweepFromStart(s, c, x, cw);
        size_t at = 0;
        // Stops at the first larger sweep, so equal sweeps keep the order they were found in: a
        // new 10 among 10 and 40 goes to index 1. Both vectors get their insertion at the same
        // index to stay in step.
        while (at < sweeps.size() && !(sweeps[at] > sw))
            ++at;
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), x);
        sweeps.insert(sweeps.begin() + static_cast<std::ptrdiff_t>(at), sw);
    }
    return out;
}

template <typename T>
void FillList(TList<TPt<T>>& list, const std::vector<TPt<T>>& pts)
{
    // What the caller had in the list is dropped even when there are no points, so no hits leave
    // it empty.
    list.RemoveAll();
    for (const TPt<T>& p : pts)
        list.AddTail(p);
}

// Points on the border count as inside. The corners must be in ascending order; a rectangle with
// x1 above x2 holds no point.
bool InClosedRect(const TPt<int>& p, const TRct<int>& r)
{
    return r.x1 <= p.x && p.x <= r.x2 && r.y1 <= p.y && p.y <= r.y2;
}

// Nearest of the meeting points to p by truncated distance; the second on a tie.
TPt<int> NearerOf(const TPt<int>& p1, const TPt<int>& p2, const TPt<int>& p)
{
    return PointDistanceTrunc(p1, p) < PointDistanceTrunc(p2, p) ? p1 : p2;
}

double SegmentArcDistance(const TPt<int>& a, const TPt<int>& b, const TPt<int>& s, const TPt<int>& c, const TPt<int>& e,
                          bool cw)
{
    if (SegmentArc(Vd(a), Vd(b), Vd(s), Vd(c), Vd(e), cw).n > 0)
        return 0.0;
    // Without a crossing, the closest place can be the foot of the perpendicular from the centre
    // or an end of either shape. h is the distance from the centre to the foot and v the radius,
    // both truncated.
    const TPt<int> f = PerpendicularFoot(c, a, b);
    const int h = PointDistanceTrunc(c, f);
    const int v = PointDistanceTrunc(c, s);
    const long long hv = std::llabs(static_cast<long long>(h) - v);
    // A line passing within 10 units of tangent counts as touching, provided the foot lies on both
    // the segment and the arc's span: h = 105 with v = 100 gives 0.
    if (hv <= 10) {
        if (IsInSegmentBox(a, b, f) && IsInArcSpan(s, c, e, cw, f))
            return 0.0;
    } else if (h > v && IsInSegmentBox(a, b, f)) {
        TPt<int> p1(0, 0), p2(0, 0);
        // The line passes outside the circle, so the gap lies between the foot and the point where
        // the way from the centre to it crosses the arc. With radius 100 and a foot 150 away the
        // result is 50. If the arc does not reach that direction, the ends decide.
        if (SegmentArcIntersection(c, f, s, c, e, cw, p1, p2) > 0)
            return std::trunc(PointDistance(p1, f));
    }
    TPt<int> n(0, 0);
    // The remaining candidates are each end of the arc against the segment and each end of the
    // segment against the arc; n only takes the nearest points, which are not used.
    const double d[4] = {PointToSegmentDistance(s, a, b, n), PointToSegmentDistance(e, a, b, n),
                         PointToArcDistance(a, s, c, e, cw, n), PointToArcDistance(b, s, c, e, cw, n)};
    double best = d[0];
    for (int i = 1; i < 4; ++i)
        if (d[i] < best)
            best = d[i];
    return best;
}

}  // namespace

int SolveQuadratic(double a, double b, double c, double& x1, double& x2) { return Solve(a, b, c, x1, x2); }

int CircleCircleIntersection(const TPt<double>& c1, double r1, const TPt<double>& c2, double r2, TPt<double>& out1,
                             TPt<double>& out2)
{
    return Write(CircleCircle(Vd(c1), r1, Vd(c2), r2), out1, out2);
}

// The circles meet in doubles even here, so squaring large radii cannot overflow an int; rounding
// comes last, in Write.
int CircleCircleIntersection(const TPt<int>& c1, int r1, const TPt<int>& c2, int r2, TPt<int>& out1, TPt<int>& out2)
{
    return Write(CircleCircle(Vd(c1), r1, Vd(c2), r2), out1, out2);
}

int LineCircleIntersection(const TPt<double>& a, const TPt<double>& b, const TPt<double>& centre, double r,
                           TPt<double>& out1, TPt<double>& out2)
{
    return Write(LineCircle(Vd(a), Vd(b), Vd(centre), r), out1, out2);
}

int LineCircleIntersection(const TPt<int>& a, const TPt<int>& b, const TPt<int>& centre, int r, TPt<int>& out1,
                           TPt<int>& out2)
{
    return Write(LineCircle(Vd(a), Vd(b), Vd(centre), r), out1, out2);
}

int LineCircleIntersection(const TLine<int>& line, const TPt<int>& centre, int r, TPt<int>& out1, TPt<int>& out2)
{
    return LineCircleIntersection(line.p1, line.p2, centre, r, out1, out2);
}

int SegmentCircleIntersection(const TPt<double>& a, const TPt<double>& b, const TPt<double>& centre, double r,
                              TPt<double>& out1, TPt<double>& out2)
{
    return Write(SegmentCircle(Vd(a), Vd(b), Vd(centre), r), out1, out2);
}

int SegmentCircleIntersection(const TPt<int>& a, const TPt<int>& b, const TPt<int>& centre, int r, TPt<int>& out1,
                              TPt<int>& out2)
{
    return Write(SegmentCircle(Vd(a), Vd(b), Vd(centre), r), out1, out2);
}

int SegmentCircleIntersection(const TLine<int>& line, const TPt<int>& centre, int r, TPt<int>& out1, TPt<int>& out2)
{
    return SegmentCircleIntersection(line.p1, line.p2, centre, r, out1, out2);
}

// The line runs on past a and b in both directions; SegmentArcIntersection is the form that stops
// at them.
int LineArcIntersection(const TPt<double>& a, const TPt<double>& b, const TPt<double>& start, const TPt<double>& centre,
                        const TPt<double>& end, bool cw, TPt<double>& out1, TPt<double>& out2)
{
    return Write(LineArc(Vd(a), Vd(b), Vd(start), Vd(centre), Vd(end), cw), out1, out2);
}

int LineArcIntersection(const TPt<int>& a, const TPt<int>& b, const TPt<int>& start, const TPt<int>& centre,
                        const TPt<int>& end, bool cw, TPt<int>& out1, TPt<int>& out2)
{
    return Write(LineArc(Vd(a), Vd(b), Vd(start), Vd(centre), Vd(end), cw), out1, out2);
}

int LineArcIntersection(const TLine<int>& line, const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end,
                        bool cw, TPt<int>& out1, TPt<int>& out2)
{
    return LineArcIntersection(line.p1, line.p2, start, centre, end, cw, out1, out2);
}

int SegmentArcIntersection(const TPt<double>& a, const TPt<double>& b, const TPt<double>& start,
                           const TPt<double>& centre, const TPt<double>& end, bool cw, TPt<double>& out1,
                           TPt<double>& out2)
{
    return Write(SegmentArc(Vd(a), Vd(b), Vd(start), Vd(centre), Vd(end), cw), out1, out2);
}

int SegmentArcIntersection(const TPt<int>& a, const TPt<int>& b, const TPt<int>& start, const TPt<int>& centre,
                           const TPt<int>& end, bool cw, TPt<int>& out1, TPt<int>& out2)
{
    return Write(SegmentArc(Vd(a), Vd(b), Vd(start), Vd(centre), Vd(end), cw), out1, out2);
}

int SegmentArcIntersection(const TLine<int>& line, const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end,
                           bool cw, TPt<int>& out1, TPt<int>& out2)
{
    return SegmentArcIntersection(line.p1, line.p2, start, centre, end, cw, out1, out2);
}

namespace {

Meet ArcCircle(const V& s, const V& c, const V& e, bool cw, const V& cc, double cr)
{
    return Keep(CircleCircle(c, Dist(s, c), cc, cr), [&](const V& p) { return InSpan(s, c, e, cw, p); });
}

Meet ArcArc(const V& s1, const V& c1, const V& e1, bool cw1, const V& s2, const V& c2, const V& e2, bool cw2)
{
    // A point must lie in both spans. Overlapping arcs of one circle with a radius above half a
    // unit end in the concentric case of CircleCircle and give no point.
    return Keep(CircleCircle(c1, Dist(s1, c1), c2, Dist(s2, c2)),
                [&](const V& p) { return InSpan(s1, c1, e1, cw1, p) && InSpan(s2, c2, e2, cw2, p); });
}

}  // namespace

int ArcCircleIntersection(const TPt<double>& start, const TPt<double>& centre, const TPt<double>& end, bool cw,
                          const TPt<double>& circleCentre, double circleRadius, TPt<double>& out1, TPt<double>& out2)
{
    return Write(ArcCircle(Vd(start), Vd(centre), Vd(end), cw, Vd(circleCentre), circleRadius), out1, out2);
}

int ArcCircleIntersection(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                          const TPt<int>& circleCentre, int circleRadius, TPt<int>& out1, TPt<int>& out2)
{
    return Write(ArcCircle(Vd(start), Vd(centre), Vd(end), cw, Vd(circleCentre), circleRadius), out1, out2);
}

int ArcArcIntersection(const TPt<double>& start1, const TPt<double>& centre1, const TPt<double>& end1, bool cw1,
                       const TPt<double>& start2, const TPt<double>& centre2, const TPt<double>& end2, bool cw2,
                       TPt<double>& out1, TPt<double>& out2)
{
    return Write(ArcArc(Vd(start1), Vd(centre1), Vd(end1), cw1, Vd(start2), Vd(centre2), Vd(end2), cw2), out1, out2);
}

int ArcArcIntersection(const TPt<int>& start1, const TPt<int>& centre1, const TPt<int>& end1, bool cw1,
                       const TPt<int>& start2, const TPt<int>& centre2, const TPt<int>& end2, bool cw2, TPt<int>& out1,
                       TPt<int>& out2)
{
    return Write(ArcArc(Vd(start1), Vd(centre1), Vd(end1), cw1, Vd(start2), Vd(centre2), Vd(end2), cw2), out1, out2);
}

bool LineIntersection(const TPt<double>& a, const TPt<double>& b, const TPt<double>& c, const TPt<double>& d,
                      TPt<double>& out)
{
    // A local point takes the result because LineIntersect may write before it fails; out thus
    // changes only on success.
    V p;
    if (!LineIntersect(Vd(a), Vd(b), Vd(c), Vd(d), p))
        return false;
    out = Pd(p);
    return true;
}

bool LineIntersection(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c, const TPt<int>& d, TPt<int>& out)
{
    return LineIntersectInt(Vd(a), Vd(b), Vd(c), Vd(d), out);
}

bool LineIntersection(const TLine<int>& l1, const TLine<int>& l2, TPt<int>& out)
{
    return LineIntersection(l1.p1, l1.p2, l2.p1, l2.p2, out);
}

bool SegmentIntersection(const TPt<double>& a, const TPt<double>& b, const TPt<double>& c, const TPt<double>& d,
                         TPt<double>& out)
{
    V p;
    if (!LineIntersect(Vd(a), Vd(b), Vd(c), Vd(d), p))
        return false;
    // Here the unrounded point is tested and out is left alone on a miss, unlike in the
    // whole-number overload.
    if (!InSegRange(p, Vd(a), Vd(b)) || !InSegRange(p, Vd(c), Vd(d)))
        return false;
    out = Pd(p);
    return true;
}

bool SegmentIntersection(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c, const TPt<int>& d, TPt<int>& out)
{
    return SegmentIntersectInt(a, b, c, d, out);
}

bool SegmentIntersection(const TLine<int>& l1, const TLine<int>& l2, TPt<int>& out)
{
    return SegmentIntersection(l1.p1, l1.p2, l2.p1, l2.p2, out);
}

// Meets the line through a and b with a second line through p at right angles to it. The foot may
// lie outside the segment. A return of (0, 0) also stands for no foot, as when a equals b, so
// callers cannot tell that from a foot at the origin.
TPt<int> PerpendicularFoot(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b)
{
    const V pv = Vd(p);
    // The direction a to b turned by a quarter, with the casts first so the differences cannot
    // overflow. For p (3, 4), a (0, 0) and b (10, 0), q is (3, -6) and the foot (3, 0).
    const V q{pv.x + (static_cast<double>(b.y) - a.y), pv.y + (static_cast<double>(a.x) - b.x)};
    TPt<int> foot(0, 0);
    if (!LineIntersectInt(Vd(a), Vd(b), pv, q, foot))
        return TPt<int>(0, 0);
    return foot;
}

// ---- rectangles --------------------------------------------------------------

TRct<double> ToDoubleRect(const TRct<int>& r)
{
    double x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
    // This inside-out pattern is passed on unsorted; exchanging its corners would turn the empty
    // rectangle into one covering nearly the whole int range.
    const bool empty = r.x1 == INT_MAX && r.y1 == INT_MAX && r.x2 == -INT_MAX && r.y2 == -INT_MAX;
    if (!empty) {
        if (x1 > x2)
            std::swap(x1, x2);
        if (y1 > y2)
            std::swap(y1, y2);
    }
    return TRct<double>(x1, y1, x2, y2);
}

int LineRectIntersection(const TPt<double>& a, const TPt<double>& b, const TRct<double>& rect, TPt<double>& out1,
                         TPt<double>& out2)
{
    return Write(LineRect(Vd(a), Vd(b), Rd(rect)), out1, out2);
}

int LineRectIntersection(const TPt<int>& a, const TPt<int>& b, const TRct<int>& rect, TPt<int>& out1, TPt<int>& out2)
{
    const Meet m = LineRect(Vd(a), Vd(b), Rd(ToDoubleRect(rect)));
    if (m.n == 0)
        return 0;
    out1 = RoundV(m.p[0]);
    if (m.n == 1)
        return 1;
    const TPt<int> second = RoundV(m.p[1]);
    // Near a corner two points can round to one: (9.8, 10) and (10, 9.8) both become (10, 10).
    // They count as one, and out2 stays unwritten.
    if (second.x == out1.x && second.y == out1.y)
        return 1;
    out2 = second;
    return 2;
}

int SegmentRectIntersection(const TPt<double>& a, const TPt<double>& b, const TRct<double>& rect, TPt<double>& out1,
                            TPt<double>& out2)
{
    const V av = Vd(a), bv = Vd(b);
    // The endless line is cut by the rectangle first and the points off the segment are dropped
    // after, so a segment wholly inside touches no edge and gives 0.
    const Meet m = Keep(LineRect(av, bv, Rd(rect)), [&](const V& x) { return IsOnSegment(a, b, Pd(x)); });
    return Write(m, out1, out2);
}

int SegmentRectIntersection(const TPt<int>& a, const TPt<int>& b, const TRct<int>& rect, TPt<int>& out1, TPt<int>& out2)
{
    const V av = Vd(a), bv = Vd(b);
    // The points are tested before rounding, since a rounded point need not lie exactly on a
    // slanted segment.
    const Meet m =
        Keep(LineRect(av, bv, Rd(ToDoubleRect(rect))), [&](const V& x) { return IsOnSegment(Pd(av), Pd(bv), Pd(x)); });
    if (m.n == 0)
        return 0;
    out1 = RoundV(m.p[0]);
    if (m.n == 1)
        return 1;
    const TPt<int> second = RoundV(m.p[1]);
    if (second.x == out1.x && second.y == out1.y)
        return 1;
    out2 = second;
    return 2;
}

// The return value equals the length of the list, in which a corner on the circle can stand twice.
int CircleRectIntersections(const TPt<double>& centre, double r, const TRct<double>& rect, TList<TPt<double>>& list)
{
    std::vector<TPt<double>> pts;
    for (const V& p : CircleRect(Vd(centre), r, Rd(rect)))
        pts.push_back(Pd(p));
    FillList(list, pts);
    return static_cast<int>(pts.size());
}

int ArcRectIntersections(const TPt<double>& start, const TPt<double>& centre, const TPt<double>& end, bool cw,
                         const TRct<double>& rect, TList<TPt<double>>& list)
{
    std::vector<TPt<double>> pts;
    for (const V& p : ArcRect(Vd(start), Vd(centre), Vd(end), cw, Rd(rect)))
        pts.push_back(Pd(p));
    FillList(list, pts);
    return static_cast<int>(pts.size());
}

int ArcRectIntersections(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                         const TRct<int>& rect, TList<TPt<int>>& list)
{
    std::vector<TPt<int>> pts;
    for (const V& p : ArcRect(Vd(start), Vd(centre), Vd(end), cw, Rd(ToDoubleRect(rect)))) {
        const TPt<int> q = RoundV(p);
        // Only the point before is compared, which is enough for neighbours because ArcRect orders
        // the points along the arc.
        if (!pts.empty() && pts.back().x == q.x && pts.back().y == q.y)
            continue;
        pts.push_back(q);
    }
    FillList(list, pts);
    return static_cast<int>(pts.size());
}

bool ArcTouchesRect(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, const TRct<int>& rect)
{
    // An arc wholly inside crosses no edge, so its ends must be tested first. The rectangle is
    // used as it comes, so its corners must be in ascending order.
    if (InClosedRect(start, rect) || InClosedRect(end, rect))
        return true;
    V c[4];
    RectCorners(RectD{static_cast<double>(rect.x1), static_cast<double>(rect.y1), static_cast<double>(rect.x2),
                      static_cast<double>(rect.y2)},
                c);
    for (int i = 0; i < 4; ++i)
        if (SegmentArc(c[i], c[(i + 1) % 4], Vd(start), Vd(centre), Vd(end), cw).n > 0)
            return true;
    return false;
}

bool SegmentTouchesRect(const TPt<int>& a, const TPt<int>& b, const TRct<int>& rect)
{
    if (InClosedRect(a, rect) || InClosedRect(b, rect))
        return true;
    // If both ends lie beyond the same side, no crossing is possible and the four edge tests are
    // spared. A segment that passes this and has no end inside must cross an edge to touch the
    // rectangle.
    if (std::max(a.x, b.x) < rect.x1 || std::min(a.x, b.x) > rect.x2 || std::max(a.y, b.y) < rect.y1 ||
        std::min(a.y, b.y) > rect.y2)
        return false;
    const TPt<int> c[4] = {TPt<int>(rect.x1, rect.y1), TPt<int>(rect.x2, rect.y1), TPt<int>(rect.x2, rect.y2),
                           TPt<int>(rect.x1, rect.y2)};
    for (int i = 0; i < 4; ++i) {
        TPt<int> x(0, 0);
        if (SegmentIntersectInt(a, b, c[i], c[(i + 1) % 4], x))
            return true;
    }
    return false;
}

namespace {

// Where a vector's angle (AngleOfVector's, in thousandths of a degree) lies among the quarter
// angles: 2q on the axis q quarters round from +x, 2q + 1 inside quadrant q with the vector far
// enough from both axes that its angle lies inside the quadrant too; -1 for the zero vector and
// for one a hair beside an axis.
int QuarterPlace(const V& v)
{
    if (v.y == 0)
        return v.x > 0 ? 0 : (v.x < 0 ? 4 : -1);
    if (v.x == 0)
        return v.y > 0 ? 2 : (v.y < 0 ? 6 : -1);
    const double ax = std::fabs(v.x), ay = std::fabs(v.y);
    // The smaller component must exceed a thousandth of the larger, about 57 thousandths of a
    // degree, so rounding the angle cannot move it onto the axis. NaN fails the test and gives -1
    // as well.
    if (!(std::min(ax, ay) > 1e-3 * std::max(ax, ay)))
        return -1;
    return v.x > 0 ? (v.y > 0 ? 1 : 7) : (v.y > 0 ? 3 : 5);
}

}  // namespace

TRct<int> ArcExtents(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, int radius, bool cw)
{
    // The box starts with the two ends and grows only by those of the four extreme points of the
    // circle that the arc passes.
    int x1 = std::min(start.x, end.x), y1 = std::min(start.y, end.y);
    int x2 = std::max(start.x, end.x), y2 = std::max(start.y, end.y);
    // The extreme points in whole units, saturating at the 32-bit range as rounding would.
    const auto sat = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    const long long r = radius;
    const TPt<int> extremes[4] = {TPt<int>(sat(centre.x + r), centre.y), TPt<int>(sat(centre.x - r), centre.y),
                                  TPt<int>(centre.x, sat(centre.y + r)), TPt<int>(centre.x, sat(centre.y - r))};
    const V s = Vd(start), c = Vd(centre), e = Vd(end);
    // The extremes lie on the axes through the centre (none on the centre itself, unless the
    // radius is 0 or they saturate). Where the span's ends lie among the quarter angles, and
    // their order when they share a quadrant, tell which extremes the span holds as their
    // angles would, without working the angles out.
    const V from = Sub(cw ? e : s, c), to = Sub(cw ? s : e, c);
    const int pf = QuarterPlace(from), pt = QuarterPlace(to);
    int order = 0;  // 2 every extreme, 1 counter-clockwise from `from` to `to`, -1 past +x; 0 unknown
    if (r > 0 && pf >= 0 && pt >= 0 && centre.x + r <= INT_MAX && centre.x - r >= INT_MIN &&
        centre.y + r <= INT_MAX && centre.y - r >= INT_MIN) {
        if (pf != pt) {
            // From place 1 to 5 the span holds the extremes at 2 and 4, up and left. From 7 to 1
            // it passes the +x axis and holds only the one at 0.
            order = pt < pf ? -1 : 1;
        } else if (pf % 2 == 0) {
            order = 2;  // both on one axis: the angles are equal
        } else {
            // Both ends share a quadrant, so the turn between them decides: a positive cross
            // product means a short span without extremes, a negative one a way round through all
            // four.
            const double cross = from.x * to.y - from.y * to.x;
            // The sine of the angle between the ends must exceed 1e-4; closer ends might have
            // equal rounded angles, so they are left to the exact span.
            if (cross * cross > 1e-8 * (from.x * from.x + from.y * from.y) * (to.x * to.x + to.y * to.y))
                order = cross > 0 ? 1 : -1;
        }
    }
    // The angles are worked out only when the places left the order unknown; otherwise the span
    // stays empty and unread.
    const ArcSpan span = order ? ArcSpan{} : ArcSpanOf(s, c, e, cw);
    static constexpr int kPlace[4] = {0, 4, 2, 6};  // of the extremes
    for (int k = 0; k < 4; ++k) {
        const TPt<int>& p = extremes[k];
        const int g = kPlace[k];
        const bool in = order == 2 ? true
            : order == 1           ? pf <= g && g <= pt
            : order == -1          ? pf <= g || g <= pt
                                   : InArcSpanFrom(s, c, e, span, Vd(p));
        if (!in)
            continue;
        x1 = std::min(x1, p.x);
        y1 = std::min(y1, p.y);
        x2 = std::max(x2, p.x);
        y2 = std::max(y2, p.y);
    }
    return TRct<int>(x1, y1, x2, y2);
}

// Takes the smallest distance to the four edges and stops at the first 0. Only the border counts:
// an arc wholly inside gets its gap to the nearest edge, whereas ArcTouchesRect accepts it.
double ArcRectDistance(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                       const TRct<int>& rect)
{
    const int x1 = rect.x1, y1 = rect.y1, x2 = rect.x2, y2 = rect.y2;
    const TPt<int> edges[4][2] = {{TPt<int>(x2, y1), TPt<int>(x1, y1)},
                                  {TPt<int>(x1, y1), TPt<int>(x1, y2)},
                                  {TPt<int>(x1, y2), TPt<int>(x2, y2)},
                                  {TPt<int>(x2, y2), TPt<int>(x2, y1)}};
    double d = SegmentArcDistance(edges[0][0], edges[0][1], start, centre, end, cw);
    for (int i = 1; i < 4 && d != 0.0; ++i) {
        const double e = SegmentArcDistance(edges[i][0], edges[i][1], start, centre, end, cw);
        if (e < d)
            d = e;
    }
    return d;
}

int ArcRectDistanceRounded(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                           const TRct<int>& rect)
{
    return RoundHalfAway(ArcRectDistance(start, centre, end, cw, rect));
}

// ---- arc constructions -------------------------------------------------------

bool CircleFromThreePoints(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c, TPt<int>& centre, int& radius)
{
    const auto eq = [](const TPt<int>& p, const TPt<int>& q) { return p.x == q.x && p.y == q.y; };
    if (eq(a, b) || eq(b, c) || eq(a, c))
        return false;
    // Worked relative to a: the same centre, without squaring whole coordinates.
    const V bv = Sub(Vd(b), Vd(a));
    const V cv = Sub(Vd(c), Vd(a));
    const V u = cv;
    const V v = Sub(bv, cv);
    // k is twice the signed area of the triangle, near zero when the points are nearly in line.
    const double k = u.x * v.y - u.y * v.x;
    // The bound grows with the sides, so the test does not depend on scale: a (0, 0), b (5000, 1)
    // and c (10000, 0) give k = 10000 against 50010 and are refused.
    if ((std::fabs(v.x) + std::fabs(v.y)) * (std::fabs(u.x) + std::fabs(u.y)) * 0.001 >= std::fabs(k))
        return false;
    const double aa = cv.x * cv.x + cv.y * cv.y;
    const double w = (bv.x * bv.x + bv.y * bv.y) - aa;
    // With a (0, 0), b (0, 6) and c (8, 0), k is 48, aa is 64 and w is -28, which gives the centre
    // (4, 3) and the radius 5.
    const double cx = a.x + (v.y * aa - u.y * w) * 0.5 / k;
    const double cy = a.y + (v.x * aa - u.x * w) * -0.5 / k;
    if (!InInt(cx) || !InInt(cy))
        return false;
    centre = TPt<int>(RoundHalfAway(cx), RoundHalfAway(cy));
    // Measured from the rounded centre to a and truncated, so the distances to b and c may differ
    // slightly from it.
    radius = PointDistanceTrunc(centre, a);
    return true;
}

bool ArcFromThreePoints(const TPt<int>& start, const TPt<int>& middle, const TPt<int>& end, TPt<int>& centre,
                        int& radius, bool& cw)
{
    if (!CircleFromThreePoints(start, middle, end, centre, radius))
        return false;
    const V u = Sub(Vd(end), Vd(start));
    const V v = Sub(Vd(middle), Vd(end));
    // A positive product puts middle to the left of the way from start to end, and an arc bulging
    // left runs clockwise: (0, 0) over (5, 5) to (10, 0) gives true.
    cw = u.x * v.y - u.y * v.x > 0;
    return true;
}

bool QuarterArcCentre(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c, TPt<int>& centre, int& radius, bool& cw)
{
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    const double th = std::atan2(dy, dx);
    const int side = SideOfLine(a, b, c);
    // The radius of a quarter arc is its chord divided by √2, and its centre lies 45 degrees to
    // one side of the chord as seen from a.
    const double e = std::round(std::sqrt((dx * dx + dy * dy) * 0.5));
    radius = RoundHalfAway(e);
    const double q = kGeomPi / 4.0;
    TPt<int> p = RoundV(Add(Vd(a), V{std::round(std::cos(th - q) * e), std::round(std::sin(th - q) * e)}));
    // The centre belongs on the side away from c. For a (0, 0), b (10, 10) and c (0, 10), the
    // first try (10, 0) is already across from c and stays, and cw is true.
    if (SideOfLine(a, b, p) == side)
        p = RoundV(Add(Vd(a), V{std::round(std::cos(th + q) * e), std::round(std::sin(th + q) * e)}));
    centre = p;
    cw = (static_cast<double>(c.y) - a.y) * dx - (static_cast<double>(c.x) - a.x) * dy >= 0;
    return true;
}

bool ArcCentreFromRadius(const TPt<int>& start, const TPt<int>& end, int radius, bool cw, int tolerance, bool larger,
                         TPt<int>& centre)
{
    TPt<int> p1(0, 0), p2(0, 0);
    // A centre must be the radius away from both ends, so the candidates are the meeting points of
    // two equal circles round them.
    const int n = CircleCircleIntersection(start, radius, end, radius, p1, p2);
    if (n == 1) {
        centre = p1;
        return true;
    }
    if (n == 2) {
        const int s1 = ArcSweepAngle(start, p1, end, cw);
        const int s2 = ArcSweepAngle(start, p2, end, cw);
        // The two centres give a short and a long arc in the wanted direction, and larger picks
        // between them; equal sweeps take p2 either way.
        if (larger)
            centre = s1 <= s2 ? p2 : p1;
        else
            centre = s1 >= s2 ? p2 : p1;
        return true;
    }
    const long long d = PointDistanceTrunc(start, end);
    // The circles do not meet. An end distance over the diameter by no more than the tolerance is
    // still accepted, with the centre halfway: radius 100 and tolerance 5 take ends 204 apart and
    // refuse 206.
    if (d > static_cast<long long>(tolerance) + 2LL * radius)
        return false;
    centre = MidPoint(start, end);
    return true;
}

bool TangentArcCentre(const TPt<int>& from, const TPt<int>& start, const TPt<int>& end, TPt<int>& centre, bool& cw)
{
    const int side = SideOfLine(from, start, end);
    if (side == 0)
        return false;
    // cw is set before the centre is found, so it may have changed even when false is returned.
    cw = side == 2;
    // One point on the perpendicular at start, one on the bisector of start and end.
    const V s = Vd(start);
    const V fromS = Sub(Vd(from), s);
    const V perp1 = Add(s, V{-fromS.y, fromS.x});
    const V m = Vd(MidPoint(start, end));
    const V sm = Sub(s, m);
    const V perp2 = Add(m, V{-sm.y, sm.x});
    // The first line holds the centres whose arc leaves start along the line from `from`, the
    // second those equally far from both ends. For (0, 0), (10, 0) and (20, 10) they meet at (10,
    // 10).
    return LineIntersectInt(s, perp1, m, perp2, centre);
}

// p is both hint and result: its old place chooses between two meeting points, and it stays
// unchanged when the circles do not meet.
bool SnapToCircleMeet(const TPt<int>& c1, const TPt<int>& c2, int radius, TPt<int>& p)
{
    TPt<int> p1(0, 0), p2(0, 0);
    const int n = CircleCircleIntersection(c1, radius, c2, radius, p1, p2);
    if (n == 0)
        return false;
    p = n == 1 ? p1 : NearerOf(p1, p2, p);
    return true;
}

int EquidistantCentre(const TPt<int>& a, const TPt<int>& b, TPt<int>& centre)
{
    const int d1 = PointDistanceTrunc(a, centre);
    const int d2 = PointDistanceTrunc(b, centre);
    if (std::llabs(static_cast<long long>(d1) - d2) <= 1)
        return d1;
    const long long h = std::llround((static_cast<double>(d1) + d2) / 2.0);
    // Capped one below the maximum so that hi + 1 cannot overflow.
    const int hi = static_cast<int>(std::min<long long>(h, INT_MAX - 1));
    // The truncated distances can leave both circles just too small to meet; one unit more makes
    // up for it.
    if (!SnapToCircleMeet(a, b, hi, centre))
        SnapToCircleMeet(a, b, hi + 1, centre);
    // Measured again because the snapped centre is rounded and may not be exactly hi away.
    return PointDistanceTrunc(a, centre);
}

int FixArcRadius(const TPt<int>& start, TPt<int>& end, TPt<int>& centre, bool cw)
{
    const int d1 = PointDistanceTrunc(start, centre);
    const int d2 = PointDistanceTrunc(end, centre);
    const long long diff = static_cast<long long>(d1) - d2;
    if (std::llabs(diff) <= 1)
        return d1;
    const int sweep = ArcSweepAngle(start, centre, end, cw);
    // For these sweeps both ends stay and the centre moves. Very short arcs and those over half a
    // turn keep their centre and have the end moved instead, along its line from the centre.
    if (sweep >= 1001 && sweep <= 180000)
        return EquidistantCentre(start, end, centre);
    TPt<int> moved = end;
    ExtendLine(centre, end, static_cast<int>(diff), moved);
    end = moved;
    return d1;
}

bool EqualRadiusMeetPoints(const TPt<int>& centreA, const TPt<int>& p, const TPt<int>& centreB, const TPt<int>& q,
                           TPt<int>& out1, TPt<int>& out2)
{
    const int r = PointDistanceTrunc(p, centreA);
    TPt<int> m1(0, 0), m2(0, 0);
    int n = CircleCircleIntersection(centreA, r, q, r, m1, m2);
    if (n == 0)
        return false;
    // Both results are chosen by their distance to p, the second one included. out1 may already be
    // written when the second pair of circles fails to meet and false is returned.
    out1 = n == 1 ? m1 : NearerOf(m1, m2, p);
    n = CircleCircleIntersection(centreB, r, q, r, m1, m2);
    if (n == 0)
        return false;
    out2 = n == 1 ? m1 : NearerOf(m1, m2, p);
    return true;
}
