/*
 * Measures and moves points against lines, segments, arcs and circles, and computes areas and
 * perimeters of a few shapes from their dimensions. Most functions turn their points into V, a
 * vector of doubles, so that integer coordinates cannot overflow in differences and products; a
 * helper on V does the work and the result goes back through Pd, RoundPtV or a truncation. Arc
 * tests build on AngleOfVector, and most treat a clockwise arc as the counter-clockwise one with
 * its ends swapped. Left and counter-clockwise are meant with y pointing up. No state is kept
 * between calls.
 */
#include "geom/PointOps.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "geom/GeomDetail.h"

using namespace geomdetail;

namespace {

// Radians to thousandths of a degree, the unit of the integer angles here: a full turn is 360000.
// Functions that take or return degrees or radians as double convert separately.
constexpr double kRadToThousandths = 180000.0 / kGeomPi;

// atan2(|y|, 0) is pi/2 for every y, so a vector on the y axis truncates to this.
constexpr int kQuarterThousandths = static_cast<int>((kGeomPi / 2) * kRadToThousandths);

}  // namespace

// Rule 1 on a difference vector.
int geomdetail::AngleOfVector(const V& v)
{
    // Vectors on an axis need no atan2 (the ends of arcs, and an arc's extreme points, often are).
    if (v.y == 0 && v.x == v.x)
        return v.x < 0 ? 180000 : 0;
    // The zero vector has already returned 0 above, so y is not zero here and its sign alone picks
    // the direction.
    if (v.x == 0 && v.y == v.y)
        return v.y < 0 ? 360000 - kQuarterThousandths : kQuarterThousandths;
    // The angle to the x axis is truncated before the quadrant is applied, so rounding is towards
    // the x axis in each quadrant, not always downwards. (100, 1) is 572.9 thousandths and gives
    // 572, while (-100, 1) gives 179428 and (100, -1) gives 359428.
    const double c = std::trunc(std::atan2(std::fabs(v.y), std::fabs(v.x)) * kRadToThousandths);
    const int ci = static_cast<int>(c);
    int a;
    if (v.x < 0)
        a = v.y < 0 ? 180000 + ci : 180000 - ci;
    else
        a = v.y < 0 ? 360000 - ci : ci;
    // A point a hair below +x truncates to a full turn; it belongs at 0.
    return a >= 360000 ? a - 360000 : a;
}

namespace {

// Rotation as TPt::Rotate does it, on doubles so that no coordinate overflows.
V RotateV(const V& v, long long angle)
{
    // Quarter turns are done by swapping and negating, because cos and sin of a rounded pi/2 are
    // not exactly 0 and 1 and would leave a small error. Only the listed values take this path;
    // 450000, for instance, goes through cos and sin.
    switch (angle) {
    case 0:
    case 360000:
        return v;
    case 90000:
    case -270000:
        return V{-v.y, v.x};
    case 180000:
    case -180000:
        return V{-v.x, -v.y};
    case 270000:
    case -90000:
        return V{v.y, -v.x};
    default:
        break;
    }
    const double th = static_cast<double>(angle) * kGeomPi / 180000.0;
    const double c = std::cos(th);
    const double s = std::sin(th);
    return V{v.x * c - v.y * s, v.y * c + v.x * s};
}

TPt<int> RoundPtV(const V& v) { return TPt<int>(RoundHalfAway(v.x), RoundHalfAway(v.y)); }

// Direction in radians from +x, counter-clockwise. atan2 gives negative values below the x axis;
// these move up a full turn so that AngleToV needs at most one correction.
double AngleRad(const V& v)
{
    double a = std::atan2(v.y, v.x);
    if (a < 0)
        a += kGeomTwoPi;
    return a;
}

// Turn from u to v in the given direction. With u at 90 degrees and v at 0, clockwise gives 90 and
// counter-clockwise gives -90, corrected to 270, both in radians. Equal directions give 0, not a
// full turn, unlike SweepThousandths.
double AngleToV(const V& u, const V& v, bool cw)
{
    const double al = AngleRad(u);
    const double be = AngleRad(v);
    double d = cw ? al - be : be - al;
    if (d < 0)
        d += kGeomTwoPi;
    return d;
}

// Returns 1 for left of a->b, 2 for right and 0 for exactly on the line, by the sign of the cross
// product. With a = (0,0), b = (10,0) and p = (5,3), s is 30 and the result is 1. There is no
// tolerance, so points computed in doubles rarely give 0.
int SideOfLineV(const V& a, const V& b, const V& p)
{
    const double s = (p.y - a.y) * (b.x - a.x) - (b.y - a.y) * (p.x - a.x);
    if (s > 0)
        return 1;
    if (s < 0)
        return 2;
    return 0;
}

// Sweep in exact thousandths: closed arcs give 360000.
int SweepThousandths(const V& start, const V& centre, const V& end, bool cw)
{
    // Swapping the ends of a clockwise arc makes the sweep run counter-clockwise from f to t in
    // both cases. When it passes 0, as from 270000 to 90000, the sum is 360000 - 270000 + 90000 =
    // 180000.
    const int f = AngleOfVector(Sub(cw ? end : start, centre));
    const int t = AngleOfVector(Sub(cw ? start : end, centre));
    if (f == t)
        return 360000;
    if (f > t)
        return 360000 - f + t;
    return t - f;
}

// The same sweep in degrees. The angles are still whole thousandths before the division, so the
// comparison for a closed arc is as reliable as on integers.
double SweepDegrees(const V& start, const V& centre, const V& end, bool cw)
{
    const double f = AngleOfVector(Sub(cw ? end : start, centre)) / 1000.0;
    const double t = AngleOfVector(Sub(cw ? start : end, centre)) / 1000.0;
    if (f == t)
        return 360.0;
    if (f > t)
        return 360.0 - f + t;
    return t - f;
}

// Point at distance d past b on the way from a. A negative d comes back towards a: for (0,0) and
// (10,0), 5 gives (15,0) and -4 gives (6,0). Coinciding points have no direction; then out is a
// and the result is false.
bool PointBeyondV(const V& a, const V& b, double d, V& out)
{
    if (Same(a, b)) {
        out = a;
        return false;
    }
    if (std::fabs(d) <= kGeomEpsilon) {
        out = b;
        return true;
    }
    const V dir = Sub(b, a);
    const double l = Len(dir);
    // Written as a negation so that a NaN length is caught as well as zero, before the division
    // below.
    if (!(l > 0)) {
        out = a;
        return false;
    }
    out = Add(b, Mul(dir, d / l));
    return true;
}

V RotateAboutV(const V& p, const V& centre, double degrees)
{
    // The angle is cut to whole thousandths, so 12.3456 degrees turns by 12345. Positive is
    // counter-clockwise.
    const double a = std::trunc(degrees * 1000.0);
    // Converting a double that is out of range or not finite to an integer is undefined, so the
    // value is clamped first and a non-finite angle becomes no rotation.
    const long long ai = std::isfinite(a) ? static_cast<long long>(std::clamp(a, -4.0e15, 4.0e15)) : 0;
    return Add(centre, RotateV(Sub(p, centre), ai));
}

V QuarterTurnV(const V& p, const V& pivot, bool cw) { return Add(pivot, RotateV(Sub(p, pivot), cw ? -90000 : 90000)); }

bool InBox(const V& a, const V& b, const V& p)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
        p.y <= std::max(a.y, b.y);
}

// Takes the point first, unlike OnSegment. An axis-parallel segment allows less than 0.1 across it
// and nothing past its ends. A sloping one is tested only by its bounding box: (9,1) passes for
// (0,0)-(10,10), so this alone does not show that a point is on the segment.
bool InSegmentRange(const V& p, const V& a, const V& b)
{
    if (std::fabs(a.y - b.y) <= kGeomEpsilon)
        return std::fabs(p.y - a.y) < 0.1 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x);
    if (std::fabs(a.x - b.x) <= kGeomEpsilon)
        return std::fabs(p.x - a.x) < 0.1 && std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
    return std::min(a.x, b.x) - kGeomEpsilon <= p.x && p.x <= std::max(a.x, b.x) + kGeomEpsilon &&
        std::min(a.y, b.y) - kGeomEpsilon <= p.y && p.y <= std::max(a.y, b.y) + kGeomEpsilon;
}

// For a sloping segment, finds the x of the segment at the height of p and allows 10 units of
// difference. With (0,0)-(100,50) and p = (48,20), t is 0.4, x is 40 and the gap of 8 passes. The
// gap is measured along x, so the distance at right angles to the segment is smaller still.
bool OnSegment(const V& a, const V& b, const V& p)
{
    // Must come first: the division below needs the two y values to differ.
    if (std::fabs(a.y - b.y) <= kGeomEpsilon || std::fabs(a.x - b.x) <= kGeomEpsilon)
        return InSegmentRange(p, a, b);
    const double t = (p.y - a.y) / (b.y - a.y);
    if (t < -kGeomEpsilon || t > 1.000000000001)
        return false;
    return std::fabs(a.x + t * (b.x - a.x) - p.x) <= 10.0;
}

// Computes the span anew on each call. To test many points against one arc, call ArcSpanOf once
// and pass its result to InArcSpanFrom.
bool InArcSpan(const V& start, const V& centre, const V& end, bool cw, const V& p)
{
    return InArcSpanFrom(start, centre, end, ArcSpanOf(start, centre, end, cw), p);
}

// Side of p as seen travelling along the arc, with the codes of SideOfLineV. Within the arc's
// angles the radius decides; beyond them the arc is continued by the tangent at the nearer end.
int SideOfArcV(const V& start, const V& centre, const V& end, bool cw, const V& p)
{
    const int f = AngleOfVector(Sub(cw ? end : start, centre));
    const int t = AngleOfVector(Sub(cw ? start : end, centre));
    const int g = AngleOfVector(Sub(p, centre));
    bool outside = false;
    // Equal angles mean a closed arc, so outside stays false. For f > t the arc passes through 0
    // and the uncovered part is the gap between t and f.
    if (f < t)
        outside = g < f || g > t;
    else if (f > t)
        outside = t < g && g < f;
    if (outside) {
        const V e = Dist(p, start) < Dist(p, end) ? start : end;
        // Turning the centre a quarter about the end gives a point one radius back on the tangent,
        // so tp->e runs in the direction of travel. For a counter-clockwise arc with centre (0,0)
        // and e = (10,0), tp is (10,-10) and the line heads up.
        const V tp = QuarterTurnV(centre, e, cw);
        return SideOfLineV(tp, e, p);
    }
    const double r = Dist(start, centre);
    const double q = Dist(p, centre);
    if (std::fabs(q - r) <= kGeomEpsilon)
        return 0;
    // A counter-clockwise arc has its centre on the left, so a point closer than the radius is on
    // side 1; clockwise reverses this.
    if (q < r)
        return cw ? 2 : 1;
    return cw ? 1 : 2;
}

// Distance to the unbounded line; foot may lie beyond a or b. The two axis-parallel cases avoid
// rounding and also keep the divisor of t from being zero.
double LineDist(const V& p, const V& a, const V& b, V& foot)
{
    if (std::fabs(b.x - a.x) <= kGeomEpsilon) {
        foot = V{a.x, p.y};
        return std::fabs(p.x - a.x);
    }
    if (std::fabs(b.y - a.y) <= kGeomEpsilon) {
        foot = V{p.x, a.y};
        return std::fabs(p.y - a.y);
    }
    const V ab = Sub(b, a);
    const V ap = Sub(p, a);
    // Position of the foot as a fraction of ab. For a = (0,0), b = (10,10) and p = (10,0), t is
    // 100 / 200 = 0.5 and the foot is (5,5).
    const double t = (ap.x * ab.x + ap.y * ab.y) / (ab.x * ab.x + ab.y * ab.y);
    foot = Add(a, Mul(ab, t));
    return Dist(p, foot);
}

// Like LineDist, but the foot is held between the ends. Coinciding a and b fall into the first
// case, where it becomes the distance to that one point.
double SegmentDist(const V& p, const V& a, const V& b, V& nearest)
{
    if (std::fabs(b.x - a.x) <= kGeomEpsilon) {
        const V& lo = a.y <= b.y ? a : b;
        const V& hi = a.y <= b.y ? b : a;
        if (p.y > hi.y)
            nearest = hi;
        else if (p.y < lo.y)
            nearest = lo;
        else
            nearest = V{a.x, p.y};
        return Dist(p, nearest);
    }
    if (std::fabs(b.y - a.y) <= kGeomEpsilon) {
        const V& lo = a.x <= b.x ? a : b;
        const V& hi = a.x <= b.x ? b : a;
        if (p.x > hi.x)
            nearest = hi;
        else if (p.x < lo.x)
            nearest = lo;
        else
            nearest = V{p.x, a.y};
        return Dist(p, nearest);
    }
    const V ab = Sub(b, a);
    const V ap = Sub(p, a);
    const double t = (ap.x * ab.x + ap.y * ab.y) / (ab.x * ab.x + ab.y * ab.y);
    if (t <= 0)
        nearest = a;
    else if (t > 1)
        nearest = b;
    else
        nearest = Add(a, Mul(ab, t));
    return Dist(p, nearest);
}

double CircleDist(const V& p, const V& centre, double r, V& nearest)
{
    // From the centre every point of the circle is equally near and there is no direction to
    // follow, so the one on the -x side is chosen.
    if (Same(p, centre)) {
        nearest = V{p.x - r, p.y};
        return std::fabs(r);
    }
    const double e = Dist(p, centre);
    // Starts at p and moves r - e along the ray from the centre. With radius 5 and p 8 away, the
    // step is -3, back onto the circle; a point inside moves outwards.
    PointBeyondV(centre, p, r - e, nearest);
    return std::fabs(r - e);
}

double ArcDist(const V& p, const V& start, const V& centre, const V& end, bool cw, V& nearest)
{
    // Has to precede the span test, which accepts the centre and would lead to a division by a
    // zero length.
    if (Same(p, centre)) {
        nearest = start;
        return Dist(p, start);
    }
    if (InArcSpan(start, centre, end, cw, p)) {
        const double r = Dist(start, centre);
        const V d = Sub(p, centre);
        // Within the arc's angles the nearest point is straight out from the centre at the radius
        // of start. Outside them it is the nearer end, with a tie going to end.
        nearest = Add(centre, Mul(d, r / Len(d)));
        return Dist(p, nearest);
    }
    const double ds = Dist(p, start);
    const double de = Dist(p, end);
    nearest = ds < de ? start : end;
    return ds < de ? ds : de;
}

// Number of cut corners in a mask with one bit per corner. Only the lowest four bits count; 5
// gives 2.
int CornerCount(int mask)
{
    if (mask == 15)
        return 4;
    int n = 0;
    for (int i = 0; i < 4; ++i)
        if (mask & (1 << i))
            ++n;
    return n;
}

}  // namespace

// ---- basic operations --------------------------------------------------------

double CrossProduct(const TPt<int>& u, const TPt<int>& v)
{
    // Widened before multiplying, since the product of two int coordinates can overflow int.
    return static_cast<double>(u.x) * v.y - static_cast<double>(u.y) * v.x;
}

double PointDistance(const TPt<double>& a, const TPt<double>& b) { return Dist(Vd(a), Vd(b)); }
double PointDistance(const TPt<int>& a, const TPt<int>& b) { return Dist(Vd(a), Vd(b)); }
// Drops the fraction: (0,0) to (1,1) is 1.41 and gives 1.
int PointDistanceTrunc(const TPt<int>& a, const TPt<int>& b) { return TruncToInt(Dist(Vd(a), Vd(b))); }
// For distances that int cannot hold: the diagonal of the full int range is about 6.07e9.
long long PointDistanceTruncWide(const TPt<int>& a, const TPt<int>& b)
{
    return static_cast<long long>(Dist(Vd(a), Vd(b)));
}

TPt<int> RoundPoint(const TPt<double>& p) { return RoundPtV(Vd(p)); }
TPt<double> ToDoublePoint(const TPt<int>& p) { return Pd(Vd(p)); }

int SideOfLine(const TPt<double>& a, const TPt<double>& b, const TPt<double>& p)
{
    return SideOfLineV(Vd(a), Vd(b), Vd(p));
}
int SideOfLine(const TPt<int>& a, const TPt<int>& b, const TPt<int>& p) { return SideOfLineV(Vd(a), Vd(b), Vd(p)); }
int SideOfLine(const TLine<int>& line, const TPt<int>& p) { return SideOfLineV(Vd(line.p1), Vd(line.p2), Vd(p)); }

// Orders by x and then by y, a strict order that can be used for sorting.
bool PointLess(const TPt<int>& a, const TPt<int>& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

TPt<double> MidPoint(const TPt<double>& a, const TPt<double>& b)
{
    return TPt<double>((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
}
TPt<int> MidPoint(const TPt<int>& a, const TPt<int>& b)
{
    // The sum is formed in doubles because two large int coordinates can overflow when added.
    return RoundPtV(V{(static_cast<double>(a.x) + b.x) / 2.0, (static_cast<double>(a.y) + b.y) / 2.0});
}
TPt<int> MidPoint(const TLine<int>& line) { return MidPoint(line.p1, line.p2); }

// Compares truncated distances, and the first point wins a tie: 5.9 followed by 5.1 keeps the
// first, as both are 5. A null array gives p back. A non-null array must hold at least one point,
// since pts[0] is read even when n is 0.
TPt<int> NearestPoint(const TPt<int>& p, const TPt<int>* pts, int n)
{
    if (!pts)
        return p;
    if (n <= 1)
        return pts[0];
    int best = 0;
    int bestDist = PointDistanceTrunc(p, pts[0]);
    for (int i = 1; i < n; ++i) {
        const int d = PointDistanceTrunc(p, pts[i]);
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return pts[best];
}

TPt<int> OffsetAlong(double ux, double uy, const TPt<int>& origin, double d)
{
    // The step is truncated before the origin is added, so it shortens equally in both directions:
    // d = 10 and ux = -0.77 move by -7. Truncating only the sum would depend on the sign of the
    // coordinate.
    return TPt<int>(TruncToInt(origin.x + std::trunc(d * ux)), TruncToInt(origin.y + std::trunc(d * uy)));
}

// Returns the length and gives the direction in the form OffsetAlong takes. Coinciding points give
// a zero direction and length 0, with which OffsetAlong stays at its origin.
double UnitDirectionTo(const TPt<int>& a, const TPt<int>& b, double& ux, double& uy)
{
    const V d = Sub(Vd(b), Vd(a));
    const double l = Len(d);
    if (!(l > 0)) {
        ux = 0.0;
        uy = 0.0;
        return 0.0;
    }
    ux = d.x / l;
    uy = d.y / l;
    return l;
}

int AngleFrom(const TPt<double>& p, const TPt<double>& origin) { return AngleOfVector(Sub(Vd(p), Vd(origin))); }
int AngleFrom(const TPt<int>& p, const TPt<int>& origin) { return AngleOfVector(Sub(Vd(p), Vd(origin))); }

// ---- angles and arcs ---------------------------------------------------------

double NormalizeAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return 0.0;
    // Leaves the loops at most a few steps. Without it a huge value would never get smaller, as
    // subtracting 360 from it is lost in rounding.
    if (std::fabs(degrees) >= 720.0)
        degrees = std::fmod(degrees, 360.0);
    while (degrees < 0)
        degrees += 360.0;
    // Has to follow the loop for negative values: a tiny negative angle plus 360 rounds to exactly
    // 360, which this brings to 0.
    while (degrees >= 360.0)
        degrees -= 360.0;
    return degrees;
}

// Brings the angle into 0..359999 and then takes it modulo period. With a period of 180000, 270000
// becomes 90000, so opposite directions compare equal in IsSameAngleMod. A period of 0 or less
// leaves just the full-turn reduction.
int NormalizeAngleMod(int angle, int period)
{
    long long a = angle;
    // The offset by one maps whole negative turns to 0 and not to 360000: -360000 gives 359999 -
    // 359999 = 0, and -1 gives 359999. The long long makes negating INT_MIN possible.
    if (a < 0)
        a = 359999 - ((-a - 1) % 360000);
    else if (a > 359999)
        a %= 360000;
    if (period <= 0)
        return static_cast<int>(a);
    return static_cast<int>(a % period);
}

bool IsSameAngleMod(int a, int b, int period) { return NormalizeAngleMod(a, period) == NormalizeAngleMod(b, period); }

double AngleRadians(const TPt<int>& v) { return AngleRad(Vd(v)); }

double AngleTo(const TPt<int>& u, const TPt<int>& v, bool cw) { return AngleToV(Vd(u), Vd(v), cw); }

// A closed arc gives 0 here because its two directions are equal, whereas ArcSweepAngle gives a
// full turn.
double ArcSweepRadians(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw)
{
    return AngleToV(Sub(Vd(start), Vd(centre)), Sub(Vd(end), Vd(centre)), cw);
}

// Returns degrees, while the overload for integer points returns thousandths of a degree. Changing
// the point type of a call changes the unit too.
double ArcSweepAngle(const TPt<double>& start, const TPt<double>& centre, const TPt<double>& end, bool cw)
{
    return SweepDegrees(Vd(start), Vd(centre), Vd(end), cw);
}

int ArcSweepAngle(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw)
{
    return SweepThousandths(Vd(start), Vd(centre), Vd(end), cw);
}

double ArcLengthToDegrees(double radius, double length)
{
    // No radius means no angle; MoveAlongArc relies on the 0 to report that nothing can move.
    // Otherwise radius 100 and length 50 give 0.5 radians, about 28.65 degrees.
    if (radius == 0.0)
        return 0.0;
    return length / radius * 57.29577951308232;
}

double ArcLengthToDegrees(int radius, int length)
{
    return ArcLengthToDegrees(static_cast<double>(radius), static_cast<double>(length));
}

double ArcLength(const TPt<double>& start, const TPt<double>& centre, const TPt<double>& end, bool cw)
{
    const V s = Vd(start);
    const V c = Vd(centre);
    const V e = Vd(end);
    const double r = Dist(s, c);
    // Ends that agree within the tolerance are a full circle. Left to the sweep, a tiny difference
    // could put them in neighbouring thousandths and give almost no length.
    if (std::fabs(s.x - e.x) <= kGeomEpsilon && std::fabs(s.y - e.y) <= kGeomEpsilon)
        return r * 6.28318530717958;
    return SweepDegrees(s, c, e, cw) * kGeomPi / 180.0 * r;
}

int ArcLength(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw)
{
    return RoundHalfAway(ArcLength(ToDoublePoint(start), ToDoublePoint(centre), ToDoublePoint(end), cw));
}

// The radius is the whole-number mean of the truncated distances to both ends, so 10 and 13 give
// 11. This suits arcs whose ends are not equally far from the centre.
double ArcLengthMeanRadius(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw)
{
    const long long r1 = PointDistanceTrunc(start, centre);
    const long long r2 = PointDistanceTrunc(end, centre);
    const long long mean = (r1 + r2) / 2;
    return static_cast<double>(mean) * ArcSweepRadians(start, centre, end, cw);
}

namespace {

// Angle in thousandths from F to the middle of the arc F->T counter-clockwise.
long long MidRotation(const V& from, const V& to, const V& centre)
{
    const double f = AngleOfVector(Sub(from, centre)) / 1000.0;
    const double t = AngleOfVector(Sub(to, centre)) / 1000.0;
    double m = (f + t) / 2.0;
    // When the arc passes 0 the plain mean lies on the opposite side. From 350 to 30 it is 190,
    // moved to 370 and then 10. The rotation returned is 10 - 350 = -340 degrees, the same turn as
    // +20.
    if (f > t) {
        m += 180.0;
        if (m >= 360.0)
            m -= 360.0;
    }
    return static_cast<long long>(std::trunc((m - f) * 1000.0));
}

}  // namespace

TPt<double> ArcMidPoint(const TPt<double>& start, const TPt<double>& centre, const TPt<double>& end, bool cw)
{
    const V c = Vd(centre);
    const V from = Vd(cw ? end : start);
    const V to = Vd(cw ? start : end);
    return Pd(Add(c, RotateV(Sub(from, c), MidRotation(from, to, c))));
}

TPt<int> ArcMidPoint(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw)
{
    const V c = Vd(centre);
    // Equal ends are a full circle, whose middle is the point opposite start: the centre minus the
    // offset of start.
    if (start.x == end.x && start.y == end.y)
        return RoundPtV(Sub(c, Sub(Vd(start), c)));
    const V from = Vd(cw ? end : start);
    const V to = Vd(cw ? start : end);
    const V rotated = RotateV(Sub(from, c), MidRotation(from, to, c));
    // The rotated offset is truncated before the integer centre is added, so each coordinate may
    // land up to a unit closer to the centre. The rounding then only converts the type.
    return RoundPtV(Add(c, V{std::trunc(rotated.x), std::trunc(rotated.y)}));
}

TPt<double> RotateAbout(const TPt<double>& p, const TPt<double>& centre, double degrees)
{
    return Pd(RotateAboutV(Vd(p), Vd(centre), degrees));
}

// A negative length moves against the given direction. The angle is cut to 0.001 degree in
// RotateAboutV, so at a radius of 1000000 positions step by about 17 units. On false, out is left
// as it was.
bool MoveAlongArc(const TPt<double>& p, const TPt<double>& centre, bool cw, double length, TPt<double>& out)
{
    const double a = ArcLengthToDegrees(PointDistance(p, centre), length);
    if (std::fabs(a) <= kGeomEpsilon || !std::isfinite(a))
        return false;
    out = RotateAbout(p, centre, cw ? -a : a);
    return true;
}

bool MoveAlongArc(const TPt<int>& p, const TPt<int>& centre, bool cw, int length, TPt<int>& out)
{
    TPt<double> moved(0.0, 0.0);
    if (!MoveAlongArc(ToDoublePoint(p), ToDoublePoint(centre), cw, static_cast<double>(length), moved)) {
        // Unlike the overload on doubles, out is set on failure too, to the unmoved point.
        out = p;
        return false;
    }
    out = RoundPoint(moved);
    return true;
}

TPt<double> QuarterTurnAbout(const TPt<double>& p, const TPt<double>& pivot, bool cw)
{
    return Pd(QuarterTurnV(Vd(p), Vd(pivot), cw));
}

TPt<int> QuarterTurnAbout(const TPt<int>& p, const TPt<int>& pivot, bool cw)
{
    return RoundPtV(QuarterTurnV(Vd(p), Vd(pivot), cw));
}

bool PointBeyond(const TPt<double>& a, const TPt<double>& b, double d, TPt<double>& out)
{
    V o;
    const bool ok = PointBeyondV(Vd(a), Vd(b), d, o);
    out = Pd(o);
    return ok;
}

// Moves past b by d, or back towards a when d is negative. On failure out is still set. The exact
// comparison has already ruled out coinciding points, so the result of PointBeyondV is not needed.
bool ExtendLine(const TPt<int>& a, const TPt<int>& b, int d, TPt<int>& out)
{
    if (a.x == b.x && a.y == b.y) {
        out = a;
        return false;
    }
    V o;
    PointBeyondV(Vd(a), Vd(b), d, o);
    out = RoundPtV(o);
    return true;
}

bool ExtendLineEnd(const TLine<int>& line, int d, TPt<int>& out) { return ExtendLine(line.p1, line.p2, d, out); }

// Swapping the ends makes the same step run outwards past p1.
bool ExtendLineStart(const TLine<int>& line, int d, TPt<int>& out) { return ExtendLine(line.p2, line.p1, d, out); }

TLine<int> OffsetLine(const TLine<int>& line, int d)
{
    const V a = Vd(line.p1);
    const V b = Vd(line.p2);
    // Both helper points lie left of a->b, so extending past the line moves right.
    const V p = Add(a, RotateV(Sub(b, a), 90000));
    // The line from b back to a points the opposite way, so the turn is reversed to stay on the
    // same side. For (0,0)-(10,0) the helpers are (0,10) and (10,10), and d = 3 gives
    // (0,-3)-(10,-3).
    const V q = Add(b, RotateV(Sub(a, b), -90000));
    V na, nb;
    if (Same(a, b))
        return TLine<int>(line.p1, line.p2);
    PointBeyondV(p, a, d, na);
    PointBeyondV(q, b, d, nb);
    return TLine<int>(RoundPtV(na), RoundPtV(nb));
}

TLine<int> ParallelLineThrough(const TLine<int>& line, const TPt<int>& p)
{
    const int e = SegmentPointDistance(line, p);
    // The distance has no sign, so the side supplies it: OffsetLine moves right for a positive
    // value. For (0,0)-(10,0) and p = (5,-3) the side is 2 and the line moves by +3 to y = -3.
    return OffsetLine(line, SideOfLine(line, p) == 2 ? e : -e);
}

// ---- point-on tests ----------------------------------------------------------

bool IsInSegmentBox(const TPt<double>& a, const TPt<double>& b, const TPt<double>& p)
{
    return InBox(Vd(a), Vd(b), Vd(p));
}
bool IsInSegmentBox(const TPt<int>& a, const TPt<int>& b, const TPt<int>& p) { return InBox(Vd(a), Vd(b), Vd(p)); }

// Exact for horizontal and vertical segments. For a sloping one it only tests the bounding box, so
// a point well off the segment can pass; IsOnSegment checks the line itself.
bool IsWithinSegment(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b)
{
    if (a.y == b.y)
        return p.y == a.y && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x);
    if (a.x == b.x)
        return p.x == a.x && std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
    return InBox(Vd(a), Vd(b), Vd(p));
}

bool IsInSegmentRange(const TPt<double>& p, const TPt<double>& a, const TPt<double>& b)
{
    return InSegmentRange(Vd(p), Vd(a), Vd(b));
}

bool IsOnSegment(const TPt<double>& a, const TPt<double>& b, const TPt<double>& p)
{
    return OnSegment(Vd(a), Vd(b), Vd(p));
}
bool IsOnSegment(const TPt<int>& a, const TPt<int>& b, const TPt<int>& p) { return OnSegment(Vd(a), Vd(b), Vd(p)); }

// Tests the unbounded line. Horizontal and vertical lines must match exactly; otherwise the line's
// x at the height of p may be up to 10 away. For (0,0)-(100,50) and p = (208,100) that x is 200,
// and 8 passes.
bool IsOnLine(const TPt<int>& a, const TPt<int>& b, const TPt<int>& p)
{
    if (a.y == b.y)
        return p.y == b.y;
    if (a.x == b.x)
        return p.x == a.x;
    const double x = std::round((static_cast<double>(b.x) - a.x) * (static_cast<double>(p.y) - a.y) /
                                (static_cast<double>(b.y) - a.y));
    return std::fabs(x + a.x - p.x) <= 10.0;
}

bool AreParallel(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c, const TPt<int>& d)
{
    // Horizontal and vertical pairs are settled by comparison alone. Direction does not matter, so
    // lines running opposite ways are parallel, and two coinciding points count as a horizontal
    // line.
    if (a.y == b.y)
        return c.y == d.y;
    if (c.y == d.y)
        return false;
    if (a.x == b.x)
        return c.x == d.x;
    if (c.x == d.x)
        return false;
    // Exact in 128 bits: the products of two 33-bit differences do not fit 64.
    const __int128 k = static_cast<__int128>(static_cast<long long>(b.x) - a.x) * (static_cast<long long>(d.y) - c.y) -
        static_cast<__int128>(static_cast<long long>(d.x) - c.x) * (static_cast<long long>(b.y) - a.y);
    return k == 0;
}

bool IsStraightContinuation(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c)
{
    const auto eq = [](const TPt<int>& p, const TPt<int>& q) { return p.x == q.x && p.y == q.y; };
    if (eq(a, b) || eq(b, c) || eq(a, c))
        return true;
    if (a.x == b.x)
        return c.x == a.x;
    if (a.y == b.y)
        return c.y == a.y;
    // Both directions point backwards, b to a and c to b, so three points in a row give equal
    // angles.
    const double t1 = std::atan2(static_cast<double>(a.y) - b.y, static_cast<double>(a.x) - b.x);
    const double t2 = std::atan2(static_cast<double>(b.y) - c.y, static_cast<double>(b.x) - c.x);
    double diff = std::fabs(t1 - t2);
    // Directions just either side of the negative x axis differ by nearly a full turn.
    if (diff > kGeomPi)
        diff = kGeomTwoPi - diff;
    // 0.01 radians is about 0.57 degrees, so slight bends on sloping lines still count as
    // straight.
    return diff < 0.01;
}

bool IsStraightContinuation(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c, const TPt<int>& d)
{
    // Both c and d are compared with the line a-b; the step from c to d is not looked at by
    // itself.
    return IsStraightContinuation(a, b, c) && IsStraightContinuation(a, b, d);
}

bool IsInArcSpan(const TPt<double>& start, const TPt<double>& centre, const TPt<double>& end, bool cw,
                 const TPt<double>& p)
{
    return InArcSpan(Vd(start), Vd(centre), Vd(end), cw, Vd(p));
}

bool IsInArcSpan(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, const TPt<int>& p)
{
    return InArcSpan(Vd(start), Vd(centre), Vd(end), cw, Vd(p));
}

bool IsOnArc(const TPt<double>& start, const TPt<double>& centre, const TPt<double>& end, bool cw, const TPt<double>& p)
{
    const V c = Vd(centre);
    // The radius is checked before the angles, which also turns away the centre of an arc with a
    // radius over 10; InArcSpan on its own accepts it.
    if (std::fabs(Dist(Vd(start), c) - Dist(Vd(p), c)) > 10.0)
        return false;
    return InArcSpan(Vd(start), c, Vd(end), cw, Vd(p));
}

bool IsOnArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, const TPt<int>& p)
{
    // Both distances lose their fraction first, so the real gap may reach nearly 11: 100.0 and
    // 110.9 compare as 100 and 110 and pass.
    const double r = std::trunc(PointDistance(start, centre));
    const double q = std::trunc(PointDistance(p, centre));
    if (std::fabs(r - q) > 10.0)
        return false;
    return InArcSpan(Vd(start), Vd(centre), Vd(end), cw, Vd(p));
}

int SideOfArc(const TPt<double>& start, const TPt<double>& centre, const TPt<double>& end, bool cw,
              const TPt<double>& p)
{
    return SideOfArcV(Vd(start), Vd(centre), Vd(end), cw, Vd(p));
}

int SideOfArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, const TPt<int>& p)
{
    return SideOfArcV(Vd(start), Vd(centre), Vd(end), cw, Vd(p));
}

// Drops c onto the line a-b and tells whether the foot lies past b. With a = (0,0) and b = (10,0),
// c = (15,4) gives foot (15,0) and true, while c = (5,4) gives (5,0) and false. A foot exactly on
// b is not beyond it.
bool ProjectOntoLineBeyond(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c, TPt<int>& foot)
{
    if (a.x == b.x && a.y == b.y) {
        foot = c;
        return true;
    }
    V f;
    LineDist(Vd(c), Vd(a), Vd(b), f);
    foot = RoundPtV(f);
    if (foot.x == b.x && foot.y == b.y)
        return false;
    // The foot is passed as the segment's end and b as the point: b lies between a and the foot
    // only when the foot is past b.
    return IsOnSegment(a, foot, b);
}

// ---- distances ---------------------------------------------------------------

double PointToLineDistance(const TPt<double>& p, const TPt<double>& a, const TPt<double>& b, TPt<double>& nearest)
{
    V n;
    const double d = LineDist(Vd(p), Vd(a), Vd(b), n);
    nearest = Pd(n);
    return d;
}

// Only the reported point is rounded. The distance belongs to the exact foot, so it can differ
// slightly from the distance to nearest. The integer segment, circle and arc overloads work the
// same way.
double PointToLineDistance(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b, TPt<int>& nearest)
{
    V n;
    const double d = LineDist(Vd(p), Vd(a), Vd(b), n);
    nearest = RoundPtV(n);
    return d;
}

int PointToLineDistance(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b)
{
    V n;
    return RoundHalfAway(LineDist(Vd(p), Vd(a), Vd(b), n));
}

double PointToLineDistance(const TPt<int>& p, const TLine<int>& line, TPt<int>& nearest)
{
    return PointToLineDistance(p, line.p1, line.p2, nearest);
}

int PointToLineDistance(const TPt<int>& p, const TLine<int>& line) { return PointToLineDistance(p, line.p1, line.p2); }

double PointToSegmentDistance(const TPt<double>& p, const TPt<double>& a, const TPt<double>& b, TPt<double>& nearest)
{
    V n;
    const double d = SegmentDist(Vd(p), Vd(a), Vd(b), n);
    nearest = Pd(n);
    return d;
}

double PointToSegmentDistance(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b, TPt<int>& nearest)
{
    V n;
    const double d = SegmentDist(Vd(p), Vd(a), Vd(b), n);
    nearest = RoundPtV(n);
    return d;
}

int PointToSegmentDistance(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b)
{
    V n;
    return RoundHalfAway(SegmentDist(Vd(p), Vd(a), Vd(b), n));
}

double PointToSegmentDistance(const TPt<int>& p, const TLine<int>& line, TPt<int>& nearest)
{
    return PointToSegmentDistance(p, line.p1, line.p2, nearest);
}

int PointToSegmentDistance(const TPt<int>& p, const TLine<int>& line)
{
    return PointToSegmentDistance(p, line.p1, line.p2);
}

double PointToCircleDistance(const TPt<double>& p, const TPt<double>& centre, double radius, TPt<double>& nearest)
{
    V n;
    const double d = CircleDist(Vd(p), Vd(centre), radius, n);
    nearest = Pd(n);
    return d;
}

double PointToCircleDistance(const TPt<int>& p, const TPt<int>& centre, int radius, TPt<int>& nearest)
{
    V n;
    const double d = CircleDist(Vd(p), Vd(centre), radius, n);
    nearest = RoundPtV(n);
    return d;
}

int PointToCircleDistance(const TPt<int>& p, const TPt<int>& centre, int radius)
{
    V n;
    return RoundHalfAway(CircleDist(Vd(p), Vd(centre), radius, n));
}

double PointToArcDistance(const TPt<double>& p, const TPt<double>& start, const TPt<double>& centre,
                          const TPt<double>& end, bool cw, TPt<double>& nearest)
{
    V n;
    const double d = ArcDist(Vd(p), Vd(start), Vd(centre), Vd(end), cw, n);
    nearest = Pd(n);
    return d;
}

double PointToArcDistance(const TPt<int>& p, const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end,
                          bool cw, TPt<int>& nearest)
{
    V n;
    const double d = ArcDist(Vd(p), Vd(start), Vd(centre), Vd(end), cw, n);
    nearest = RoundPtV(n);
    return d;
}

int PointToArcDistance(const TPt<int>& p, const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw)
{
    V n;
    return RoundHalfAway(ArcDist(Vd(p), Vd(start), Vd(centre), Vd(end), cw, n));
}

// Truncated distance to the segment, where PointToSegmentDistance goes through RoundHalfAway; the
// two can differ by one. For (0,0)-(10,0), p = (4,3) gives 3, and p = (13,4) is past the end and
// gives 5, the distance to (10,0).
int SegmentPointDistance(const TLine<int>& line, const TPt<int>& p)
{
    const TPt<int>& a = line.p1;
    const TPt<int>& b = line.p2;
    const auto eq = [](const TPt<int>& u, const TPt<int>& v) { return u.x == v.x && u.y == v.y; };
    if (eq(p, a) || eq(p, b))
        return 0;
    if (eq(a, b))
        return PointDistanceTrunc(p, a);
    // Turn the segment onto the +x axis; the point's rotated y is then its offset.
    const int turn = 360000 - AngleFrom(b, a);
    const V rb = RotateV(Sub(Vd(b), Vd(a)), turn);
    const V rp = RotateV(Sub(Vd(p), Vd(a)), turn);
    const double bx = std::trunc(rb.x);
    const double px = std::trunc(rp.x);
    const double py = std::trunc(rp.y);
    if (px < std::min(0.0, bx) || px > std::max(0.0, bx))
        return std::min(PointDistanceTrunc(p, a), PointDistanceTrunc(p, b));
    return TruncToInt(std::fabs(py));
}

// ---- aperture shape measures -------------------------------------------------

double ChamferedRectArea(double w, double h, double c, int mask)
{
    // Each cut corner loses a triangle of c * c / 2. For 10 by 8 with c = 2 and all four corners,
    // 80 - 8 = 72. Cuts too large for the rectangle give 0, not a negative area.
    const double a = w * h - CornerCount(mask) * (c * c / 2.0);
    return a > 0 ? a : 0.0;
}

double RoundedRectArea(double w, double h, double c, int mask)
{
    // A rounded corner loses the square of side c less a quarter disc, about 0.86 for c = 2, so 10
    // by 8 with four corners keeps about 76.57.
    const double a = w * h - CornerCount(mask) * (c * c - c * c * kGeomPi / 4.0);
    return a > 0 ? a : 0.0;
}

double HexagonArea(double w, double h, double c)
{
    if (h * c >= w * h)
        return 0.0;
    // The points are at the ends of w, each c deep. The four triangles cut off add up to h * c: 10
    // by 8 with c = 2 gives 64.
    return w * h - h * c;
}

double OctagonArea(double w, double h, double c)
{
    if (2.0 * c * c >= w * h)
        return 0.0;
    return w * h - 2.0 * c * c;
}

double OblongArea(double w, double h)
{
    const double s = std::min(w, h);
    const double l = std::max(w, h);
    // A rectangle between two half discs whose diameter is the shorter side: 10 by 4 gives 24 +
    // 12.57. Equal sides leave a plain circle.
    return (l - s) * s + kGeomPi * (s / 2.0) * (s / 2.0);
}

double ChamferedRectPerimeter(double w, double h, double c, int mask)
{
    // Each cut replaces two lengths of c by one diagonal. For 10 by 8 with c = 2 and four corners,
    // 36 shrinks to about 31.31.
    const double p = 2.0 * (w + h) - CornerCount(mask) * (2.0 * c - std::sqrt(2.0 * c * c));
    return p > 0 ? p : 0.0;
}

double RoundedRectPerimeter(double w, double h, double c, int mask)
{
    const double p = 2.0 * (w + h) - CornerCount(mask) * (2.0 * c - c * 1.570796326794895);
    return p > 0 ? p : 0.0;
}

double OctagonPerimeter(double w, double h, double c) { return ChamferedRectPerimeter(w, h, c, 15); }

double HexagonPerimeter(double w, double h, double c)
{
    // Four slanted sides, each spanning half of h and c, plus two straight ones of w - 2c. For 10
    // by 8 with c = 2 this is 17.89 + 12.
    return 4.0 * std::sqrt((h / 2.0) * (h / 2.0) + c * c) + 2.0 * (w - 2.0 * c);
}

double OblongPerimeter(double w, double h)
{
    const double s = std::min(w, h);
    const double l = std::max(w, h);
    return 2.0 * (l - s) + 3.14159265358979 * s;
}

int SweepTo(const TPt<int>& from, const TPt<int>& to, const TPt<int>& centre, bool cw)
{
    int f = AngleFrom(from, centre);
    int t = AngleFrom(to, centre);
    // Different points in the same direction give 0; only equal points count as a full turn.
    // ArcSweepAngle gives 360000 in both cases.
    if (f == t)
        return from == to ? 360000 : 0;
    // Clockwise from 10000 to 350000 is -340000, brought to 20000 by adding a turn.
    int d = cw ? f - t : t - f;
    if (d < 0)
        d += 360000;
    return d;
}

TPt<int> RotatePointAbout(const TPt<int>& p, const TPt<int>& centre, int angle)
{
    // Points near the ends of the coordinate range stay in it: the result stops at the edge.
    auto inRange = [](double v) {
        // Converting a double outside the int range is undefined, so the clamp has to come before
        // the cast.
        return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    };
    // Taken in 64 bits because the difference of two int coordinates can overflow int. If it fits,
    // TPt::Rotate does the turn; if not, the same rotation is done in doubles.
    const long long dx = static_cast<long long>(p.x) - centre.x;
    const long long dy = static_cast<long long>(p.y) - centre.y;
    if (dx >= INT_MIN && dx <= INT_MAX && dy >= INT_MIN && dy <= INT_MAX) {
        TPt<int> v(static_cast<int>(dx), static_cast<int>(dy));
        v.Rotate(angle);
        return TPt<int>(inRange(static_cast<double>(centre.x) + v.x), inRange(static_cast<double>(centre.y) + v.y));
    }
    const double t = angle * 3.14159265358979323846 / 180000.0;
    const double c = std::cos(t), s = std::sin(t);
    return TPt<int>(inRange(std::trunc(centre.x + (dx * c - dy * s))),
                    inRange(std::trunc(centre.y + (dy * c + dx * s))));
}

// Direction range of an arc, stored so that going from -> to is counter-clockwise for both
// directions of travel.
geomdetail::ArcSpan geomdetail::ArcSpanOf(const V& start, const V& centre, const V& end, bool cw)
{
    return ArcSpan{AngleOfVector(Sub(cw ? end : start, centre)), AngleOfVector(Sub(cw ? start : end, centre))};
}

// Tells whether p lies in the arc's range of directions, both ends included; its distance from the
// centre plays no part. The span must come from ArcSpanOf with the same points.
bool geomdetail::InArcSpanFrom(const V& start, const V& centre, const V& end, const ArcSpan& span, const V& p)
{
    // The centre has no direction of its own and would be judged as angle 0, so it is accepted
    // here along with the two ends.
    if (Same(p, start) || Same(p, centre) || Same(p, end))
        return true;
    const int f = span.from, t = span.to;
    if (f == t)
        return true;
    const int g = AngleOfVector(Sub(p, centre));
    // The range passes through 0: from 350000 to 10000, both 355000 and 5000 are inside and 180000
    // is not.
    if (t < f)
        return g >= f || g <= t;
    return f <= g && g <= t;
}
