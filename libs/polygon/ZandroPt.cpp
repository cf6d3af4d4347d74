/*
 * Does the plane geometry for whole-unit points, double points and a whole-unit box: angles,
 * sweeps, rotation, offsets, arc bounds, hit tests and distances. Angles are in degrees
 * counterclockwise from +x unless a name says radian, and a clockwise sweep is handled by swapping
 * its ends and measuring counterclockwise. Overloads that take a centre mostly subtract it, call
 * the origin-based version and, where the result is a point, add the centre back. Whole-unit
 * results are largely worked out in long long or double and clamped to int at the end. The box has
 * y growing upwards, and its tests expect each minimum to be no greater than its maximum.
 */
#include "libs/polygon/ZandroPt.h"

#include <algorithm>
#include <cmath>

#include "libs/polygon/ZandroGeom.h"

ZANDRO_POOL_DEFINE(CZandroPt, 10000)
ZANDRO_POOL_DEFINE(CZandroDPt, 10000)

namespace {
// Turns the radians of atan2 into degrees.
constexpr double kDeg = 57.29577951308232;

// Clamps to the int range. Callers widen to long long before they add, subtract or negate, so the
// sum itself cannot overflow and a result too large sticks at INT_MIN or INT_MAX instead of
// wrapping.
long long Sat(long long v) { return std::clamp<long long>(v, INT_MIN, INT_MAX); }
}  // namespace

// Angle loops bring one turn at a time; far-out values are folded first so they end.
double NormalizeAngle(double a)
{
    // NaN and infinity would defeat the loops below: infinity never gets smaller by subtracting,
    // so it is answered with 0 here.
    if (!std::isfinite(a))
        return 0.0;
    if (a >= 720.0 || a < -360.0)
        a = std::fmod(a, 360.0);
    while (a < 0.0)
        a += 360.0;
    // Must follow the loop above. A tiny negative such as -1e-20 becomes exactly 360.0 when 360 is
    // added, and this loop takes it to 0, which keeps the result in [0, 360).
    while (a >= 360.0)
        a -= 360.0;
    return a;
}

// Like NormalizeAngle, but the range is (0, 360]: 0 and every whole number of turns come back as
// 360. Sweep depends on this, since a difference of 0 between start and end directions has to read
// as a full turn.
double NormalizeAngle360(double a)
{
    if (!std::isfinite(a))
        return 360.0;
    if (a > 720.0 || a < -360.0)
        a = std::fmod(a, 360.0);
    while (a <= 0.0)
        a += 360.0;
    while (a > 360.0)
        a -= 360.0;
    return a;
}

// Folds opposite directions together, giving the direction of an undirected line in [0, 180). Both
// 10 and 190 give 10, and -10 becomes 350 and then 170.
double NormalizeAngle180(double a)
{
    a = NormalizeAngle(a);
    if (a >= 180.0)
        a -= 180.0;
    return a;
}

// Gives the acute angle between the direction and the x axis, in [0, 90]: 100 gives 80, 200 gives
// 20 and 300 gives 60.
double NormalizeAngle90(double a)
{
    a = NormalizeAngle(a);
    if (a <= 90.0)
        return a;
    if (a <= 180.0)
        return 180.0 - a;
    if (a <= 270.0)
        return a - 180.0;
    return 360.0 - a;
}

bool BetweenAngles(double a, double from, double to)
{
    if (from <= to)
        return from <= a && a <= to;
    return (from <= a && a <= 0.0) || (0.0 <= a && a <= to);
}

// Expects an angle already in [0, 360). It does not normalize, so a negative angle lands in 1 and
// 360 lands in 4. A direction on an axis belongs to the quadrant that starts there: 90 gives 2.
int AngleQuadrant(double a)
{
    if (a < 90.0)
        return 1;
    if (a < 180.0)
        return 2;
    if (a < 270.0)
        return 3;
    return 4;
}

// ---------------------------------------------------------------- CZandroPt

CZandroPt::CZandroPt(const CZandroDPt* p) : x(p ? ZRound(p->x) : 0), y(p ? ZRound(p->y) : 0) {}

// Compares each axis on its own, so the tolerance is a square and not a circle: with t = 5, an
// offset of (5, 5) still passes. The long long difference keeps points at opposite ends of the int
// range from overflowing.
bool CZandroPt::InTol(const CZandroPt& q, int t) const
{
    return std::llabs((long long)x - q.x) <= t && std::llabs((long long)y - q.y) <= t;
}

// The sum is taken in double because two large int coordinates could overflow before the halving.
CZandroPt CZandroPt::MidPt(const CZandroPt& q) const
{
    return CZandroPt(ZTrunc(((double)x + q.x) / 2.0), ZTrunc(((double)y + q.y) / 2.0));
}

double CZandroPt::Angle() const
{
    double a = std::atan2((double)y, (double)x) * kDeg;
    // atan2 gives negative angles below the x axis. Adding 360 to a very small negative one can
    // round to 360.0 itself, so the return folds that to 0 and the result stays below 360.
    if (a < 0.0)
        a += 360.0;
    return a >= 360.0 ? 0.0 : a;
}
// Direction from the given point to this one. The difference is taken in double, so it needs no
// clamping.
double CZandroPt::Angle(const CZandroPt& from) const
{
    return CZandroDPt((double)x - from.x, (double)y - from.y).Angle();
}
double CZandroPt::RadianAngle() const { return CZandroDPt(*this).RadianAngle(); }
double CZandroPt::RadianAngle(const CZandroPt& q) const
{
    return CZandroDPt((double)x - q.x, (double)y - q.y).RadianAngle();
}

// Points strictly inside a quadrant are settled first. What remains lies on an axis or at the
// origin, and gets Zandro_QNONE unless assignAxes is set. Each half axis then goes to the quadrant
// that begins there counterclockwise, so (0, 5) is Zandro_Q2, and the origin counts as Zandro_Q1.
Zandro_QUADRANT CZandroPt::Quadrant(bool assignAxes)
{
    if (x > 0 && y > 0)
        return Zandro_Q1;
    if (x < 0 && y > 0)
        return Zandro_Q2;
    if (x < 0 && y < 0)
        return Zandro_Q3;
    if (x > 0 && y < 0)
        return Zandro_Q4;
    if (!assignAxes)
        return Zandro_QNONE;
    if (x > 0)
        return Zandro_Q1;
    if (x < 0)
        return Zandro_Q3;
    if (y > 0)
        return Zandro_Q2;
    if (y < 0)
        return Zandro_Q4;
    return Zandro_Q1;
}

Zandro_QUADRANT CZandroPt::Quadrant(const CZandroPt& c, bool assignAxes)
{
    // Clamping cannot change the sign of a difference, and signs are all that Quadrant looks at,
    // so the answer holds even for points very far apart.
    CZandroPt v((int)Sat((long long)x - c.x), (int)Sat((long long)y - c.y));
    return v.Quadrant(assignAxes);
}

// Angle swept about the origin from this point to e, in (0, 360]. From 90 degrees to 0 the
// counterclockwise sweep is -90, folded to 270; with cw the ends swap and it is 90. Equal
// directions give 360.
double CZandroPt::Sweep(const CZandroPt& e, bool cw) const
{
    double a0 = Angle(), a1 = e.Angle();
    if (cw)
        std::swap(a0, a1);
    return NormalizeAngle360(a1 - a0);
}
double CZandroPt::Sweep(const CZandroPt& c, const CZandroPt& e, bool cw) const { return (*this - c).Sweep(e - c, cw); }
double CZandroPt::RadianSweep(const CZandroPt& e, bool cw) const
{
    return CZandroDPt(*this).RadianSweep(CZandroDPt(e), cw);
}
double CZandroPt::RadianSweep(const CZandroPt& c, const CZandroPt& e, bool cw) const
{
    return (*this - c).RadianSweep(e - c, cw);
}

// Tells whether this point's direction lies in the sweep from s to e about the origin. SetBBox for
// whole-unit arcs repeats this test inline for r above 0, so a change to the rules here has to be
// made there too.
bool CZandroPt::InSweep(const CZandroPt& s, const CZandroPt& e, bool cw, bool exclusive) const
{
    // Coinciding ends mean a full turn, which holds every direction. This comes before the end
    // test, so exclusive has no effect on a full turn.
    if (s.IsAt(e))
        return true;
    if (*this == s || *this == e)
        return !exclusive;
    return InSweepBySides(*this, s, e, cw);
}
bool CZandroPt::InSweep(const CZandroPt& c, const CZandroPt& s, const CZandroPt& e, bool cw, bool exclusive) const
{
    return (*this - c).InSweep(s - c, e - c, cw, exclusive);
}

// Quarter turns are done by swapping and negating coordinates, which keeps them exact, where sine
// and cosine would bring in rounding. Turning (3, 1) by 90 gives (-1, 3). Other angles go through
// RadianRotate.
CZandroPt CZandroPt::Rotate(double angle) const
{
    const double a = NormalizeAngle(angle);
    if (std::fabs(a) <= kZandroEps)
        return *this;
    // The negation is done in long long because -INT_MIN does not fit an int; Sat turns it into
    // INT_MAX.
    if (std::fabs(a - 90.0) <= kZandroEps)
        return CZandroPt((int)Sat(-(long long)y), x);
    if (std::fabs(a - 180.0) <= kZandroEps)
        return CZandroPt((int)Sat(-(long long)x), (int)Sat(-(long long)y));
    if (std::fabs(a - 270.0) <= kZandroEps)
        return CZandroPt(y, (int)Sat(-(long long)x));
    return RadianRotate(a * kZandroPi / 180.0);
}
CZandroPt CZandroPt::Rotate(const CZandroPt& c, double angle) const
{
    CZandroPt r = CZandroPt((int)Sat((long long)x - c.x), (int)Sat((long long)y - c.y)).Rotate(angle);
    return CZandroPt((int)Sat((long long)r.x + c.x), (int)Sat((long long)r.y + c.y));
}
CZandroPt CZandroPt::RadianRotate(double a) const
{
    const double cs = std::cos(a), sn = std::sin(a);
    return CZandroPt(ZRound(x * cs - y * sn), ZRound(x * sn + y * cs));
}
CZandroPt CZandroPt::RadianRotate(const CZandroPt& c, double a) const
{
    CZandroPt r = CZandroPt((int)Sat((long long)x - c.x), (int)Sat((long long)y - c.y)).RadianRotate(a);
    return CZandroPt((int)Sat((long long)r.x + c.x), (int)Sat((long long)r.y + c.y));
}

// Moves each coordinate away from c by a fixed amount; nothing is multiplied. With c at 10 and an
// amount of 5, 3 goes to -2 and 12 goes to 17. A negative amount pulls towards c and stops there:
// 12 with -5 would reach 7 but is held at 10. A coordinate equal to c stays put.
CZandroPt CZandroPt::Scale(const CZandroPt& amount, const CZandroPt& c) const
{
    auto axis = [](long long v, long long a, long long cv) -> int {
        if (v < cv)
            return (int)Sat(std::min(v - a, cv));
        if (v > cv)
            return (int)Sat(std::max(v + a, cv));
        return (int)cv;
    };
    return CZandroPt(axis(x, amount.x, c.x), axis(y, amount.y, c.y));
}

// Gives the point at the stated length from this one along an angle in degrees. Each output line
// reads just its own coordinate of this point, so out may be this point itself.
void CZandroPt::Project(double angle, int length, CZandroPt& out) const
{
    const double r = angle * kZandroPi / 180.0;
    out.x = (int)Sat((long long)x + ZTrunc(std::cos(r) * length));
    out.y = (int)Sat((long long)y + ZTrunc(std::sin(r) * length));
}

// Shifts the segment from this point to e sideways by d, to the left of its direction when d is
// positive. From (0, 0) to (10, 0) with d = 3 the ends become (0, 3) and (10, 3). e is read again
// after outStart is written, so outStart must not be the same object as e.
void CZandroPt::Offset(const CZandroPt& e, CZandroPt& outStart, CZandroPt& outEnd, int d) const
{
    const double dx = (double)e.x - x, dy = (double)e.y - y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // A segment without length has no direction to be perpendicular to, and the division by len
    // below would fail, so the ends are passed on unshifted.
    if (len <= 0.0) {
        outStart = *this;
        outEnd = e;
        return;
    }
    const CZandroPt shift(ZRound(-d * dy / len), ZRound(d * dx / len));
    outStart = CZandroPt((int)Sat((long long)x + shift.x), (int)Sat((long long)y + shift.y));
    outEnd = CZandroPt((int)Sat((long long)e.x + shift.x), (int)Sat((long long)e.y + shift.y));
}

// ---------------------------------------------------------------- CZandroDPt

bool CZandroDPt::InTol(const CZandroDPt& q) const { return std::fabs(x - q.x) <= 10.0 && std::fabs(y - q.y) <= 10.0; }
// Borders count as inside, with kZandroEps of slack. The corners must come in order, x1 no greater
// than x2 and y1 no greater than y2, or points in between are turned down.
bool CZandroDPt::InRect(double x1, double y1, double x2, double y2) const
{
    auto le = [](double a, double b) { return a <= b || std::fabs(a - b) <= kZandroEps; };
    return le(x1, x) && le(x, x2) && le(y1, y) && le(y, y2);
}
// Orders by x and, when the x values agree within kZandroEps, by y. Coinciding points answer true
// in both directions, so this is not a strict ordering of the kind std::sort needs.
bool CZandroDPt::LeftOf(const CZandroDPt& q) const
{
    if (std::fabs(x - q.x) > kZandroEps)
        return q.x > x;
    return std::fabs(y - q.y) <= kZandroEps || q.y > y;
}

double CZandroDPt::Angle() const
{
    double a = std::atan2(y, x) * kDeg;
    if (a < 0.0)
        a += 360.0;
    return a >= 360.0 ? 0.0 : a;
}
double CZandroDPt::Angle(const CZandroDPt& from) const { return (*this - from).Angle(); }
// Radian counterpart of Angle, with the result in [0, 2 pi); the last line catches a tiny negative
// angle that rounds up to the full turn.
double CZandroDPt::RadianAngle() const
{
    double a = std::atan2(y, x);
    if (a < 0.0)
        a += 2.0 * kZandroPi;
    return a >= 2.0 * kZandroPi ? 0.0 : a;
}
double CZandroDPt::RadianAngle(const CZandroDPt& q) const { return (*this - q).RadianAngle(); }

// Same scheme as the whole-unit Rotate: quarter turns within kZandroEps are exact, the rest use
// sine and cosine. No rounding to whole units takes place here.
CZandroDPt CZandroDPt::Rotate(double angle) const
{
    const double a = NormalizeAngle(angle);
    if (std::fabs(a) <= kZandroEps)
        return *this;
    if (std::fabs(a - 90.0) <= kZandroEps)
        return CZandroDPt(-y, x);
    if (std::fabs(a - 180.0) <= kZandroEps)
        return CZandroDPt(-x, -y);
    if (std::fabs(a - 270.0) <= kZandroEps)
        return CZandroDPt(y, -x);
    return RadianRotate(a * kZandroPi / 180.0);
}
CZandroDPt CZandroDPt::Rotate(const CZandroDPt& c, double angle) const { return (*this - c).Rotate(angle) + c; }
CZandroDPt CZandroDPt::RadianRotate(double a) const
{
    const double cs = std::cos(a), sn = std::sin(a);
    return CZandroDPt(x * cs - y * sn, x * sn + y * cs);
}
CZandroDPt CZandroDPt::RadianRotate(const CZandroDPt& c, double a) const { return (*this - c).RadianRotate(a) + c; }

double CZandroDPt::Sweep(const CZandroDPt& e, bool cw) const
{
    double a0 = Angle(), a1 = e.Angle();
    if (cw)
        std::swap(a0, a1);
    return NormalizeAngle360(a1 - a0);
}
double CZandroDPt::Sweep(const CZandroDPt& c, const CZandroDPt& e, bool cw) const
{
    return (*this - c).Sweep(e - c, cw);
}
// Unlike Sweep, the range is [0, 2 pi), so equal directions give 0 here and not a full turn. Code
// that moves between the degree and radian forms has to allow for that.
double CZandroDPt::RadianSweep(const CZandroDPt& e, bool cw) const
{
    double a0 = RadianAngle(), a1 = e.RadianAngle();
    if (cw)
        std::swap(a0, a1);
    double d = a1 - a0;
    if (d < 0.0)
        d += 2.0 * kZandroPi;
    if (d >= 2.0 * kZandroPi)
        d -= 2.0 * kZandroPi;
    return d;
}
double CZandroDPt::RadianSweep(const CZandroDPt& c, const CZandroDPt& e, bool cw) const
{
    return (*this - c).RadianSweep(e - c, cw);
}

// Double version of the sideways shift, again to the left for a positive dist and unshifted for a
// zero length. out1 is written before q is read for the last time, so the two must be separate
// objects.
void CZandroDPt::Offset(const CZandroDPt& q, CZandroDPt& out1, CZandroDPt& out2, double dist) const
{
    const CZandroDPt d = q - *this;
    const double len = d.DDist();
    if (len <= 0.0) {
        out1 = *this;
        out2 = q;
        return;
    }
    const CZandroDPt shift(-d.y / len * dist, d.x / len * dist);
    out1 = *this + shift;
    out2 = q + shift;
}

// ---------------------------------------------------------------- CZandroRect

namespace {
// Both ends off the axes in one quadrant about the centre, the second to the left of the first:
// InSweep then finds every axis point on the same side of both ends and so outside the sweep.
bool ArcInOneQuadrant(const CZandroPt& vs, const CZandroPt& ve, bool cw)
{
    // Puts the ends in counterclockwise order, so a single cross product serves both directions.
    const CZandroPt& a = cw ? ve : vs;
    const CZandroPt& b = cw ? vs : ve;
    if (a.x == 0 || a.y == 0 || b.x == 0 || b.y == 0 || (a.x > 0) != (b.x > 0) || (a.y > 0) != (b.y > 0))
        return false;
    // For a = (10, 5) and b = (5, 10) the cross product is 100 - 25 = 75, so the arc stays in the
    // quadrant and its ends alone bound it. With the ends exchanged it is -75: the arc goes the
    // long way round and meets all four axes. Zero must answer false too, since it covers
    // coinciding ends, a full circle.
    return (double)a.x * b.y - (double)a.y * b.x > 0.0;
}

// Side(v, p) for the axis points p at r > 0 on +x, -x, +y and -y, from v's signs alone: the
// cross product with an axis point has the sign of one coordinate of v, and is zero only on
// that axis.
Zandro_SIDE SideOfPlusX(const CZandroPt& v)
{
    // With v = (3, 4) the cross product with (r, 0) is -4r, negative, hence right. x is tested
    // first so that a zero vector, an end lying on the centre, gets the answer of the vertical
    // case and not Zandro_ON.
    return v.x == 0 ? (v.y >= 0 ? Zandro_RIGHT : Zandro_LEFT)
        : v.y == 0  ? Zandro_ON
        : v.y < 0   ? Zandro_LEFT
                    : Zandro_RIGHT;
}
Zandro_SIDE SideOfMinusX(const CZandroPt& v)
{
    return v.x == 0 ? (v.y >= 0 ? Zandro_LEFT : Zandro_RIGHT)
        : v.y == 0  ? Zandro_ON
        : v.y > 0   ? Zandro_LEFT
                    : Zandro_RIGHT;
}
Zandro_SIDE SideOfPlusY(const CZandroPt& v) { return v.x == 0 ? Zandro_ON : v.x > 0 ? Zandro_LEFT : Zandro_RIGHT; }
Zandro_SIDE SideOfMinusY(const CZandroPt& v) { return v.x == 0 ? Zandro_ON : v.x > 0 ? Zandro_RIGHT : Zandro_LEFT; }

// Within the 2 units of CZandroPt's coincidence.
bool Near2(long long px, long long py, const CZandroPt& v)
{
    return std::llabs(px - v.x) <= 2 && std::llabs(py - v.y) <= 2;
}
}  // namespace

// Starts from the box of the two ends and pushes a side out to the circle's extreme when the arc
// passes that axis point. For c = (0, 0), r = 10, s = (8, 6), e = (-8, 6), counterclockwise, just
// the top is swept: maxY goes from 6 to 10 and x stays at -8 to 8.
void CZandroRect::SetBBox(const CZandroPt& s, const CZandroPt& c, const CZandroPt& e, int r, bool cw)
{
    SetBBox(s, e);
    const CZandroPt vs = s - c, ve = e - c;
    if (r != 0 && ArcInOneQuadrant(vs, ve, cw))
        return;
    const long long cx = c.x, cy = c.y;
    const int right = (int)Sat(cx + r), left = (int)Sat(cx - r), top = (int)Sat(cy + r), bottom = (int)Sat(cy - r);
    // The SideOf helpers hold for axis points at a positive distance only, so a zero or negative
    // radius goes through the general InSweep.
    if (r <= 0) {
        if (right > maxX && CZandroPt(r, 0).InSweep(vs, ve, cw, true))
            maxX = right;
        if (left < minX && CZandroPt(-r, 0).InSweep(vs, ve, cw, true))
            minX = left;
        if (top > maxY && CZandroPt(0, r).InSweep(vs, ve, cw, true))
            maxY = top;
        if (bottom < minY && CZandroPt(0, -r).InSweep(vs, ve, cw, true))
            minY = bottom;
        return;
    }
    // CZandroPt::InSweep(vs, ve, cw, true) for each axis point, the ends' order found once.
    const bool whole = vs.IsAt(ve);
    const CZandroPt& a = cw ? ve : vs;
    const CZandroPt& b = cw ? vs : ve;
    // Which side of a the end b lies on tells a sweep of less than half a turn from a longer one;
    // inSweep below chooses its rule by it.
    const Zandro_SIDE ab = whole ? Zandro_ON : Side(a, b);
    const auto inSweep = [&](long long px, long long py, Zandro_SIDE (*side)(const CZandroPt&)) {
        if (whole)
            return true;
        // The exclusive rule: an axis point coinciding with an end is not counted, because that
        // end's own coordinate is already in the box.
        if (Near2(px, py, vs) || Near2(px, py, ve))
            return false;
        const Zandro_SIDE s1 = side(a), s2 = side(b);
        // With b to the right of a, the counterclockwise sweep exceeds half a turn, so it is
        // easier to name what it leaves out: the wedge right of a and left of b. Otherwise the
        // point must be neither right of a nor left of b.
        if (ab == Zandro_RIGHT)
            return !(s1 == Zandro_RIGHT && s2 == Zandro_LEFT);
        return s1 != Zandro_RIGHT && s2 != Zandro_LEFT;
    };
    if (right > maxX && inSweep(r, 0, SideOfPlusX))
        maxX = right;
    if (left < minX && inSweep(-(long long)r, 0, SideOfMinusX))
        minX = left;
    if (top > maxY && inSweep(0, r, SideOfPlusY))
        maxY = top;
    if (bottom < minY && inSweep(0, -(long long)r, SideOfMinusY))
        minY = bottom;
}

namespace {
// An arc end taken from the centre, with whether each coordinate lies within 1e-12 of 0: the
// tests of every axis point against that end turn on these alone, so they are made once.
struct AxisEnd {
    double x, y;
    bool tx, ty;
};
inline bool Tiny(double v) { return std::fabs(v) <= kZandroEps; }
inline AxisEnd OfEnd(const CZandroDPt& v) { return {v.x, v.y, Tiny(v.x), Tiny(v.y)}; }
// Whether the axis point (px, 0) or (0, py) equals the end as CZandroDPt's == tells: within 1e-12
// in both coordinates, the one on the axis being the end's own distance from it.
inline bool AtOnX(double px, const AxisEnd& v) { return v.ty && std::fabs(px - v.x) <= kZandroEps; }
inline bool AtOnY(double py, const AxisEnd& v) { return v.tx && std::fabs(py - v.y) <= kZandroEps; }
// Side(v, p) as CZandroDPt's for the axis points p at r >= 1 on +x, -x, +y and -y, v finite:
// the cross product with an axis point is r times one coordinate of v, so past 1e-12 exactly
// when that coordinate is.
Zandro_SIDE DSideOfPlusX(const AxisEnd& v)
{
    return v.tx ? (v.y >= 0.0 ? Zandro_RIGHT : Zandro_LEFT) : v.ty ? Zandro_ON : v.y < 0.0 ? Zandro_LEFT : Zandro_RIGHT;
}
Zandro_SIDE DSideOfMinusX(const AxisEnd& v)
{
    return v.tx ? (v.y >= 0.0 ? Zandro_LEFT : Zandro_RIGHT) : v.ty ? Zandro_ON : v.y > 0.0 ? Zandro_LEFT : Zandro_RIGHT;
}
Zandro_SIDE DSideOfPlusY(const AxisEnd& v) { return v.tx ? Zandro_ON : v.x > 0.0 ? Zandro_LEFT : Zandro_RIGHT; }
Zandro_SIDE DSideOfMinusY(const AxisEnd& v) { return v.tx ? Zandro_ON : v.x > 0.0 ? Zandro_RIGHT : Zandro_LEFT; }
}  // namespace

// Same plan as the whole-unit version, with double ends and coincidence judged within kZandroEps.
// A side that is pushed out gets 1.0 of outward margin before it is converted to int, so the box
// may be slightly larger than the arc.
void CZandroRect::SetBBox(const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e, double r, bool cw)
{
    SetBBox(s, e);
    const CZandroDPt vs = s - c, ve = e - c;
    // CZandroDPt::InSweep(vs, ve, cw, true) for each axis point, with what the four share (the
    // ends' coincidence, their order and their coordinates' tests) worked out once.
    const bool whole = vs == ve;
    const CZandroDPt& a = cw ? ve : vs;
    const CZandroDPt& b = cw ? vs : ve;
    const Zandro_SIDE ab = whole ? Zandro_ON : Side(a, b);
    // The sum is finite only when every term is.
    const bool bySigns =
        r >= 1.0 && std::fabs(vs.x) + std::fabs(vs.y) + std::fabs(ve.x) + std::fabs(ve.y) + r < HUGE_VAL;
    const AxisEnd ea = OfEnd(a), eb = OfEnd(b);
    // at: the axis point equals an end.
    const auto inSweep = [&](const CZandroDPt& p, bool at, Zandro_SIDE (*side)(const AxisEnd&)) {
        if (whole)
            return true;
        if (at)
            return false;
        // The sign shortcut needs r of at least 1 and finite ends. A NaN or infinite term makes
        // the comparison behind bySigns false, and the general Side is then used on the real axis
        // point.
        const Zandro_SIDE s1 = bySigns ? side(ea) : Side(a, p), s2 = bySigns ? side(eb) : Side(b, p);
        if (ab == Zandro_RIGHT)
            return !(s1 == Zandro_RIGHT && s2 == Zandro_LEFT);
        return s1 != Zandro_RIGHT && s2 != Zandro_LEFT;
    };
    if (c.x + r > maxX && inSweep(CZandroDPt(r, 0.0), AtOnX(r, ea) || AtOnX(r, eb), DSideOfPlusX))
        maxX = ZTrunc(c.x + r + 1.0);
    if (c.x - r < minX && inSweep(CZandroDPt(-r, 0.0), AtOnX(-r, ea) || AtOnX(-r, eb), DSideOfMinusX))
        minX = ZTrunc(c.x - r - 1.0);
    if (c.y + r > maxY && inSweep(CZandroDPt(0.0, r), AtOnY(r, ea) || AtOnY(r, eb), DSideOfPlusY))
        maxY = ZTrunc(c.y + r + 1.0);
    if (c.y - r < minY && inSweep(CZandroDPt(0.0, -r), AtOnY(-r, ea) || AtOnY(-r, eb), DSideOfMinusY))
        minY = ZTrunc(c.y - r - 1.0);
}

// Takes the sides in the order left, top, right, bottom, with top as the larger y, and moves each
// one half a unit outwards before conversion.
void CZandroRect::Set(double left, double top, double right, double bottom)
{
    minX = ZTrunc(left - 0.5);
    maxY = ZTrunc(top + 0.5);
    maxX = ZTrunc(right + 0.5);
    minY = ZTrunc(bottom - 0.5);
}

// Box around a circle at (x, y). r should not be negative, or the minimum and maximum change
// places.
void CZandroRect::RndBBox(int x, int y, int r)
{
    minX = (int)Sat((long long)x - r);
    minY = (int)Sat((long long)y - r);
    maxX = (int)Sat((long long)x + r);
    maxY = (int)Sat((long long)y + r);
}

// Negative when the box is reversed, so callers can tell an empty box from a flat one, which gives
// 0. A span wider than an int is held at the limit.
int CZandroRect::Width() const { return (int)Sat((long long)maxX - minX); }
int CZandroRect::Height() const { return (int)Sat((long long)maxY - minY); }
int CZandroRect::MinBreadth() const { return std::min(Width(), Height()); }
double CZandroRect::Area() const
{
    const double w = (double)maxX - minX, h = (double)maxY - minY;
    // Without this test, two negative sides of a reversed box would multiply to a positive area.
    if (w <= 0.0 || h <= 0.0)
        return 0.0;
    return w * h;
}

// Subtracts p, which makes p the new origin: a box from 10 to 20 with p.x = 10 becomes 0 to 10.
void CZandroRect::OffSet(const CZandroPt& p)
{
    minX = (int)Sat((long long)minX - p.x);
    maxX = (int)Sat((long long)maxX - p.x);
    minY = (int)Sat((long long)minY - p.y);
    maxY = (int)Sat((long long)maxY - p.y);
}
void CZandroRect::Center(CZandroPt& p) const
{
    p.x = ZTrunc(((double)minX + maxX) / 2.0);
    p.y = ZTrunc(((double)minY + maxY) / 2.0);
}

// Allows 50 units of slack above and below; the sums are in long long so that they cannot overflow
// near the int limits.
bool CZandroRect::YCross(int y) const { return (long long)minY - 50 <= y && y <= (long long)maxY + 50; }
// For boxes that are apart, the lower bound handed on exceeds the upper: 0 to 10 against 20 to 30
// gives 20 and 10. Boxes that just touch give a side of zero length.
CZandroRect CZandroRect::Intersection(const CZandroRect& r) const
{
    return CZandroRect(std::max(minX, r.minX), std::max(minY, r.minY), std::min(maxX, r.maxX), std::min(maxY, r.maxY));
}
double CZandroRect::IntersectionArea(const CZandroRect& r) const { return Intersection(r).Area(); }

// Says how this box stands to o: Zandro_WITHIN when o encloses it, Zandro_HOLDS when it encloses
// o. Shared borders count as enclosed, and touching boxes are not apart. Equal boxes satisfy both
// and give Zandro_WITHIN, which is tested first.
Zandro_RELATION CZandroRect::Relation(const CZandroRect& o)
{
    if (o.maxX < minX || o.minX > maxX || o.minY > maxY || o.maxY < minY)
        return Zandro_APART;
    if (minX >= o.minX) {
        if (o.maxX >= maxX && o.minY <= minY && o.maxY >= maxY)
            return Zandro_WITHIN;
        // Starting to the right of o's left side rules out holding o. With equal left sides this
        // box may still hold o, so that case goes on to the test below.
        if (minX > o.minX)
            return Zandro_OVERLAP;
    }
    if (maxX < o.maxX || minY > o.minY || maxY < o.maxY)
        return Zandro_OVERLAP;
    return Zandro_HOLDS;
}

// An end inside settles it at once. After that both ends are outside, and the segment can touch
// the box only by crossing a side: upright and level segments are settled by comparing ranges,
// slanted ones by trying the four sides.
bool CZandroRect::SegX(const CZandroPt& p, const CZandroPt& q) const
{
    if (In(p) || In(q))
        return true;
    if (p.x == q.x) {
        if (p.x < minX || p.x > maxX)
            return false;
        return std::min(p.y, q.y) <= maxY && std::max(p.y, q.y) >= minY;
    }
    if (p.y == q.y) {
        if (p.y < minY || p.y > maxY)
            return false;
        return std::min(p.x, q.x) <= maxX && std::max(p.x, q.x) >= minX;
    }
    const CZandroPt c[4] = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
    CZandroPt o1, o2;
    for (int i = 0; i < 4; ++i)
        if (SegXSeg(p, q, c[i], c[(i + 1) % 4], o1, o2) != 0)
            return true;
    return false;
}

// Follows SegX for double segments, with kZandroEps of slack on the ranges. The ends are first
// judged as whole-unit points, so an end a fraction of a unit outside may already count as inside.
bool CZandroRect::SegXAny(const CZandroDPt& p, const CZandroDPt& q) const
{
    if (In(CZandroPt(p)) || In(CZandroPt(q)))
        return true;
    auto inRange = [](double v, int lo, int hi) { return v >= lo - kZandroEps && v <= hi + kZandroEps; };
    if (std::fabs(p.x - q.x) <= kZandroEps) {
        if (!inRange(p.x, minX, maxX))
            return false;
        return std::min(p.y, q.y) <= maxY + kZandroEps && std::max(p.y, q.y) >= minY - kZandroEps;
    }
    if (std::fabs(p.y - q.y) <= kZandroEps) {
        if (!inRange(p.y, minY, maxY))
            return false;
        return std::min(p.x, q.x) <= maxX + kZandroEps && std::max(p.x, q.x) >= minX - kZandroEps;
    }
    const CZandroDPt c[4] = {CZandroDPt(minX, minY), CZandroDPt(maxX, minY), CZandroDPt(maxX, maxY),
                             CZandroDPt(minX, maxY)};
    CZandroDPt o1, o2;
    for (int i = 0; i < 4; ++i)
        if (SegXSeg(p, q, c[i], c[(i + 1) % 4], o1, o2) != 0)
            return true;
    return false;
}

// Returns how many distinct border points were found, 0 to 2, and fills as many outputs. A segment
// wholly inside passes SegX but crosses no side, so 0 does not mean it is outside. Points come in
// side order, bottom, right, top, left: for p = (5, 15), q = (5, -5) and a box from 0 to 10, out1
// is (5, 0), although p is at the top.
int CZandroRect::SegIntersect(const CZandroPt& p, const CZandroPt& q, CZandroPt& out1, CZandroPt& out2) const
{
    if (!SegX(p, q))
        return 0;
    const CZandroPt c[4] = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
    int found = 0;
    for (int i = 0; i < 4; ++i) {
        CZandroPt a, b;
        const int r = SegXSeg(p, q, c[i], c[(i + 1) % 4], a, b);
        if (r == 3) {
            out1 = a;
            out2 = b;
            return 2;
        }
        if (r == 1) {
            if (found == 0) {
                out1 = a;
                found = 1;
            } else if (std::abs(a.x - out1.x) > 2 || std::abs(a.y - out1.y) > 2) {
                out2 = a;
                return 2;
            }
        }
    }
    return found;
}

// An arc with an end inside is a hit; otherwise it has to cross a side. The radius is taken from s
// alone, so e is expected to lie at the same distance from c.
bool CZandroRect::ArcX(const CZandroPt& s, const CZandroPt& c, const CZandroPt& e, bool cw) const
{
    if (In(s) || In(e))
        return true;
    const int r = s.Dist(c);
    CZandroRect grown(*this);
    grown.Expand(r);
    // If the centre is outside the box grown by the radius, the circle cannot reach the box, and
    // the four side tests are skipped.
    if (!grown.In(c))
        return false;
    const CZandroPt k[4] = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
    CZandroPt o1, o2;
    for (int i = 0; i < 4; ++i)
        if (SegXArc(k[i], k[(i + 1) % 4], s, c, e, r, cw, o1, o2) != 0)
            return true;
    return false;
}

bool CZandroRect::ArcX(const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e, bool cw) const
{
    if (In(CZandroPt(s)) || In(CZandroPt(e)))
        return true;
    // The radius is rounded to whole units, for growing the box and for the arc tests alike.
    const int r = ZRound(s.DDist(c));
    CZandroRect grown(*this);
    grown.Expand(r);
    if (!grown.In(CZandroPt(c)))
        return false;
    const CZandroDPt k[4] = {CZandroDPt(minX, minY), CZandroDPt(maxX, minY), CZandroDPt(maxX, maxY),
                             CZandroDPt(minX, maxY)};
    CZandroDPt o1, o2;
    for (int i = 0; i < 4; ++i)
        if (SegXArc(k[i], k[(i + 1) % 4], s, c, e, (double)r, cw, o1, o2) != 0)
            return true;
    return false;
}

// The result is signed: for a box from 0 to 10, x = 13 gives 3 and x = -4 gives -4. Callers that
// want a plain distance must take the absolute value.
int CZandroRect::XDist(const CZandroPt& p) const
{
    if (p.x >= minX && p.x <= maxX)
        return 0;
    if (p.x > maxX)
        return (int)Sat((long long)p.x - maxX);
    return (int)Sat((long long)p.x - minX);
}

// Distance to the border, not to the area, so a point inside gets its distance to the nearest side
// and not 0. For a box from 0 to 10 on both axes, (3, 5) gives 3, and (13, 14) is 3 and 4 away
// from the corner, which gives 5.
double CZandroRect::DDist(const CZandroPt& p) const
{
    const double dx = std::min(std::fabs((double)minX - p.x), std::fabs((double)maxX - p.x));
    const double dy = std::min(std::fabs((double)minY - p.y), std::fabs((double)maxY - p.y));
    const bool inX = p.x >= minX && p.x <= maxX, inY = p.y >= minY && p.y <= maxY;
    if (!inX && inY)
        return dx;
    if (!inX && !inY)
        return std::sqrt(dx * dx + dy * dy);
    if (inX && !inY)
        return dy;
    return std::min(dx, dy);
}

double CZandroRect::DDist(const CZandroDPt& p) const
{
    const double dx = std::min(std::fabs(minX - p.x), std::fabs(maxX - p.x));
    const double dy = std::min(std::fabs(minY - p.y), std::fabs(maxY - p.y));
    // The slack lets a point that is off a side by rounding alone count as level with the box, so
    // it is measured straight to that side.
    const bool inX = p.x >= minX - kZandroEps && p.x <= maxX + kZandroEps;
    const bool inY = p.y >= minY - kZandroEps && p.y <= maxY + kZandroEps;
    if (!inX && inY)
        return dx;
    if (!inX && !inY)
        return std::sqrt(dx * dx + dy * dy);
    if (inX && !inY)
        return dy;
    return std::min(dx, dy);
}

// Boxes apart give the gap between them, taken diagonally when they are apart on both axes: gaps
// of 3 and 4 give 5. When one lies strictly inside the other, the result is the smallest margin
// between their sides, so 0 means that the borders touch or cross.
double CZandroRect::DDist(const CZandroRect& o) const
{
    double gx = 0.0, gy = 0.0;
    bool hasX = false, hasY = false;
    if (o.minX > maxX) {
        gx = (double)o.minX - maxX;
        hasX = true;
    } else if (minX > o.maxX) {
        gx = (double)minX - o.maxX;
        hasX = true;
    }
    if (o.minY > maxY) {
        gy = (double)o.minY - maxY;
        hasY = true;
    } else if (minY > o.maxY) {
        gy = (double)minY - o.maxY;
        hasY = true;
    }
    if (hasX && hasY)
        return std::sqrt(gx * gx + gy * gy);
    if (hasX)
        return gx;
    if (hasY)
        return gy;
    auto margin = [](const CZandroRect& in, const CZandroRect& out) {
        return std::min(std::min((double)in.minX - out.minX, (double)out.maxX - in.maxX),
                        std::min((double)in.minY - out.minY, (double)out.maxY - in.maxY));
    };
    // Strict comparisons are needed here: a box sharing a side with the one around it has no
    // margin there, and falls through to 0.
    if (minX > o.minX && maxX < o.maxX && minY > o.minY && maxY < o.maxY)
        return margin(*this, o);
    if (o.minX > minX && o.maxX < maxX && o.minY > minY && o.maxY < maxY)
        return margin(o, *this);
    return 0.0;
}
