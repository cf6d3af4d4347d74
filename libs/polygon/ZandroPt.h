/*
 * Points double as vectors from the origin, so the arc tests subtract a centre first and then
 * reason only about directions. Integer and double points convert into each other implicitly:
 * going to double is exact, going back rounds through ZRound, and mixed arithmetic follows the
 * type of the left operand. Equality of points is a tolerance test, while ordering and rectangle
 * equality are exact. Rectangles are closed boxes that are either built from two corners or grown
 * from the imploded state by Expand. Sums that could leave the int range are done in long long or
 * double and then clamped, so extreme coordinates do not wrap there.
 */
#pragma once
// Value types of the polygon library: the integer point CZandroPt, the double point
// CZandroDPt and the integer rectangle CZandroRect. Coordinates are database units,
// y up, angles counter-clockwise from +x in degrees unless a name starts with Radian.
// A double becomes an int coordinate by rounding half away from zero (ZRound).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "libs/polygon/ZandroApi.h"
#include "libs/polygon/ZandroMem.h"

// Declared early because CZandroPt takes references and pointers to it; the conversion that reads
// its fields is defined below, once both classes are complete.
class CZandroDPt;

// Side and containment codes shared by the geometry.
enum Zandro_SIDE { Zandro_ON = 0, Zandro_LEFT = 1, Zandro_RIGHT = 2, Zandro_INSIDE = 3, Zandro_OUTSIDE = 4 };
enum Zandro_QUADRANT { Zandro_QNONE = 0, Zandro_Q1 = 1, Zandro_Q2 = 2, Zandro_Q3 = 3, Zandro_Q4 = 4 };
// Relation of a rectangle to another: apart, within the other, holding the other, overlapping.
enum Zandro_RELATION { Zandro_APART = 0, Zandro_WITHIN = 1, Zandro_HOLDS = 2, Zandro_OVERLAP = 3 };

// Half away from zero, saturated to the int range (huge input must not be undefined).
inline int ZRound(double v)
{
    // Only NaN differs from itself. It would fail both range tests below and reach the cast, which
    // is undefined for it, so it becomes 0 here.
    if (v != v)
        return 0;
    // The cast at the end drops the fraction toward zero, so half is added away from zero first:
    // 2.5 becomes 3.0 and gives 3, -2.5 becomes -3.0 and gives -3.
    const double r = v >= 0.0 ? v + 0.5 : v - 0.5;
    // Tested after the half is added, since that step can itself reach the limit: 2147483646.5
    // becomes 2147483647.0.
    if (r >= 2147483647.0)
        return 2147483647;
    if (r <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(r);
}
// ZRound of a value known to lie well inside the int range (and not NaN): without the tests.
inline int ZRoundInRange(double v) { return static_cast<int>(v >= 0.0 ? v + 0.5 : v - 0.5); }
// Toward zero, saturated to the int range.
inline int ZTrunc(double v)
{
    if (std::isnan(v))
        return 0;
    // Both limits are exact as doubles, so the comparisons are exact too. They must come before
    // the cast, which is undefined for a value outside the int range.
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(v);
}

// An absolute tolerance, not scaled to the operands. It is applied to coordinate differences and
// to cross products alike, so what it means in distance depends on the lengths involved.
inline constexpr double kZandroEps = 1e-12;
inline constexpr double kZandroPi = 3.14159265358979323846;
// a <= b within the graph code's tolerance.
inline bool ZandroAboutLE(double a, double b) { return a <= b + kZandroEps; }

class ZANDRO_API CZandroPt {
    ZANDRO_POOLED(CZandroPt)
public:
    CZandroPt() = default;
    CZandroPt(int px, int py) : x(px), y(py) {}
    CZandroPt(const CZandroPt&) = default;
    // A null pointer gives the origin. Being explicit, it keeps a pointer from turning into a
    // point unnoticed in a call that expects a point.
    explicit CZandroPt(const CZandroPt* p) : x(p ? p->x : 0), y(p ? p->y : 0) {}
    CZandroPt(const CZandroDPt& p);
    explicit CZandroPt(const CZandroDPt* p);
    CZandroPt& operator=(const CZandroPt&) = default;

    int GetX() const { return x; }
    int GetY() const { return y; }
    void SetX(int v) { x = v; }
    void SetY(int v) { y = v; }
    void SetXY(int vx, int vy)
    {
        x = vx;
        y = vy;
    }
    void SetNull() { x = y = 0; }
    // The caller owns the new point and has to delete it.
    CZandroPt* Copy() const { return new CZandroPt(*this); }

    // Coincidence: within 2 units on both axes.
    bool operator==(const CZandroPt& q) const;
    bool operator!=(const CZandroPt& q) const { return !(*this == q); }
    // Sums and differences saturate at the int range rather than wrap.
    CZandroPt operator+(const CZandroPt& q) const
    {
        return CZandroPt(SatInt((long long)x + q.x), SatInt((long long)y + q.y));
    }
    // Widened before subtracting, since two ints can differ by nearly 2^32. A clamped result is no
    // longer the true vector, so adding q back need not return the starting point.
    CZandroPt operator-(const CZandroPt& q) const
    {
        return CZandroPt(SatInt((long long)x - q.x), SatInt((long long)y - q.y));
    }
    CZandroPt& operator+=(const CZandroPt& q) { return *this = *this + q; }
    CZandroPt& operator-=(const CZandroPt& q) { return *this = *this - q; }
    static int SatInt(long long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v; }
    // Exact, unlike ==: (0, 0) and (2, 1) are equal under == but not at the same place here. Use
    // this where neighbouring grid points must stay distinct.
    bool IsAt(const CZandroPt& q) const { return x == q.x && y == q.y; }
    bool IsAt(int qx, int qy) const { return x == qx && y == qy; }
    bool InTol(const CZandroPt& q) const { return InTol(q, 10); }
    bool InTol(const CZandroPt& q, int t) const;
    // A point counts as left of an equal one, so this is not the strict ordering that std::sort
    // needs; CZandroRect::LeftOf is strict.
    bool LeftOf(const CZandroPt& q) const { return x < q.x || (x == q.x && y <= q.y); }
    // True when this point is nearer to r than q is. Squared distances order the same way as
    // distances and save the roots; a tie gives false.
    bool Closer(const CZandroPt& r, const CZandroPt& q) const { return DDistSq(r) < q.DDistSq(r); }
    CZandroPt MidPt(const CZandroPt& q) const;

    // Points at opposite corners of the int range are about 6.07e9 apart, which ZRound turns into
    // INT_MAX. Use DDist where such lengths matter.
    int Dist(const CZandroPt& q) const { return ZRound(DDist(q)); }
    double DDist(const CZandroPt& q) const { return std::sqrt(DDistSq(q)); }
    double DDist() const { return std::sqrt(DDistSq()); }
    // x is made a double before the subtraction, so the difference can neither overflow nor lose a
    // unit. The squares are rounded once they pass 2^53.
    double DDistSq(const CZandroPt& q) const
    {
        const double dx = (double)x - q.x, dy = (double)y - q.y;
        return dx * dx + dy * dy;
    }
    double DDistSq() const { return (double)x * x + (double)y * y; }

    double Angle() const;  // direction of (x, y), [0, 360)
    double Angle(const CZandroPt& from) const;  // direction from `from` to this point
    double RadianAngle() const;
    double RadianAngle(const CZandroPt& q) const;
    Zandro_QUADRANT Quadrant(bool assignAxes);
    Zandro_QUADRANT Quadrant(const CZandroPt& c, bool assignAxes);

    // This vector to e: degrees in (0, 360], equal directions 360.
    double Sweep(const CZandroPt& e, bool cw) const;
    double Sweep(const CZandroPt& c, const CZandroPt& e, bool cw) const;
    // Radians in [0, 2 pi), equal directions 0.
    double RadianSweep(const CZandroPt& e, bool cw) const;
    double RadianSweep(const CZandroPt& c, const CZandroPt& e, bool cw) const;
    // This vector in the arc from s to e (vectors from the centre).
    bool InSweep(const CZandroPt& s, const CZandroPt& e, bool cw, bool exclusive) const;
    bool InSweep(const CZandroPt& c, const CZandroPt& s, const CZandroPt& e, bool cw, bool exclusive) const;

    // Rotations return the rotated point; exact at multiples of 90 degrees.
    CZandroPt Rotate(double angle) const;
    // The plain overload turns counter-clockwise, so a clockwise turn is the same rotation with
    // the angle negated; the other cw overloads of both point classes do likewise.
    CZandroPt Rotate(double angle, bool cw) const { return Rotate(cw ? -angle : angle); }
    CZandroPt Rotate(const CZandroPt& c, double angle) const;
    CZandroPt Rotate(const CZandroPt& c, double angle, bool cw) const { return Rotate(c, cw ? -angle : angle); }
    CZandroPt RadianRotate(double a) const;
    CZandroPt RadianRotate(double a, bool cw) const { return RadianRotate(cw ? -a : a); }
    CZandroPt RadianRotate(const CZandroPt& c, double a) const;
    CZandroPt RadianRotate(const CZandroPt& c, double a, bool cw) const { return RadianRotate(c, cw ? -a : a); }
    // true: (x, -y), mirror in the x axis; false: (-x, y).
    CZandroPt Mirror(bool inXAxis) const { return inXAxis ? CZandroPt(x, -y) : CZandroPt(-x, y); }
    CZandroPt Scale(const CZandroPt& amount, const CZandroPt& c) const;
    void Project(double angle, int length, CZandroPt& out) const;
    // The segment from this point to e moved sideways by d (positive: to its left).
    void Offset(const CZandroPt& e, CZandroPt& outStart, CZandroPt& outEnd, int d) const;

    int x = 0;
    int y = 0;
};

class ZANDRO_API CZandroDPt {
    ZANDRO_POOLED(CZandroDPt)
public:
    CZandroDPt() = default;
    CZandroDPt(double px, double py) : x(px), y(py) {}
    // Lets two int arguments match exactly. A call with one int and one double fits neither this
    // nor the double version better and does not compile; SetXY has the same pair of overloads.
    CZandroDPt(int px, int py) : x(px), y(py) {}
    CZandroDPt(const CZandroDPt&) = default;
    explicit CZandroDPt(const CZandroDPt* p) : x(p ? p->x : 0.0), y(p ? p->y : 0.0) {}
    // Implicit and exact, as a double holds any 32-bit int. It lets integer points go straight
    // into the double geometry. The left operand still decides mixed sums: an integer (1, 0) plus
    // a double (0.4, 0.0) rounds to (1, 0), while the other order gives (1.4, 0).
    CZandroDPt(const CZandroPt& p) : x(p.x), y(p.y) {}
    CZandroDPt& operator=(const CZandroDPt&) = default;
    CZandroDPt& operator=(const CZandroPt& p)
    {
        x = p.x;
        y = p.y;
        return *this;
    }

    double GetX() const { return x; }
    double GetY() const { return y; }
    void SetX(double v) { x = v; }
    void SetY(double v) { y = v; }
    void SetX(int v) { x = v; }
    void SetY(int v) { y = v; }
    void SetXY(double vx, double vy)
    {
        x = vx;
        y = vy;
    }
    void SetXY(int vx, int vy)
    {
        x = vx;
        y = vy;
    }
    void SetNull() { x = y = 0.0; }
    CZandroDPt* Copy() const { return new CZandroDPt(*this); }
    void SetPEPt(CZandroPt& out) const { out = CZandroPt(*this); }

    // Coincidence: within 1e-12 on both axes.
    bool operator==(const CZandroDPt& q) const;
    bool operator!=(const CZandroDPt& q) const { return !(*this == q); }
    bool IsAt(const CZandroDPt& q) const { return *this == q; }
    // Rounds first, so (2.4, 3.0) is at (2, 3). The overload taking a point does not round, and an
    // integer point passed to it has to match within the tolerance of ==.
    bool IsAt(int qx, int qy) const { return ZRound(x) == qx && ZRound(y) == qy; }
    CZandroDPt operator+(const CZandroDPt& q) const { return CZandroDPt(x + q.x, y + q.y); }
    CZandroDPt operator-(const CZandroDPt& q) const { return CZandroDPt(x - q.x, y - q.y); }
    bool InTol(const CZandroDPt& q) const;
    bool InRect(double x1, double y1, double x2, double y2) const;
    bool LeftOf(const CZandroDPt& q) const;
    bool Closer(const CZandroDPt& r, const CZandroDPt& q) const { return DDistSq(r) < q.DDistSq(r); }
    CZandroDPt MidPt(const CZandroDPt& q) const { return CZandroDPt((x + q.x) * 0.5, (y + q.y) * 0.5); }

    double DDist(const CZandroDPt& q) const;
    double DDist() const;
    double DDistSq(const CZandroDPt& q) const { return (x - q.x) * (x - q.x) + (y - q.y) * (y - q.y); }
    double DDistSq(double qx, double qy) const { return (x - qx) * (x - qx) + (y - qy) * (y - qy); }
    double DDistSq() const { return x * x + y * y; }

    double Angle() const;
    double Angle(const CZandroDPt& from) const;
    double RadianAngle() const;
    double RadianAngle(const CZandroDPt& q) const;

    CZandroDPt Rotate(double angle) const;
    CZandroDPt Rotate(double angle, bool cw) const { return Rotate(cw ? -angle : angle); }
    CZandroDPt Rotate(const CZandroDPt& c, double angle) const;
    CZandroDPt Rotate(const CZandroDPt& c, double angle, bool cw) const { return Rotate(c, cw ? -angle : angle); }
    CZandroDPt RadianRotate(double a) const;
    CZandroDPt RadianRotate(double a, bool cw) const { return RadianRotate(cw ? -a : a); }
    CZandroDPt RadianRotate(const CZandroDPt& c, double a) const;
    CZandroDPt RadianRotate(const CZandroDPt& c, double a, bool cw) const { return RadianRotate(c, cw ? -a : a); }

    double Sweep(const CZandroDPt& e, bool cw) const;  // (0, 360]
    double Sweep(const CZandroDPt& c, const CZandroDPt& e, bool cw) const;
    double RadianSweep(const CZandroDPt& e, bool cw) const;  // [0, 2 pi)
    double RadianSweep(const CZandroDPt& c, const CZandroDPt& e, bool cw) const;
    bool InSweep(const CZandroDPt& s, const CZandroDPt& e, bool cw, bool exclusive) const;
    bool InSweep(const CZandroDPt& c, const CZandroDPt& s, const CZandroDPt& e, bool cw, bool exclusive) const;
    // The segment from this point to q moved sideways by dist (positive: to its left).
    void Offset(const CZandroDPt& q, CZandroDPt& out1, CZandroDPt& out2, double dist) const;

    double x = 0.0;
    double y = 0.0;
};

inline CZandroPt::CZandroPt(const CZandroDPt& p) : x(ZRound(p.x)), y(ZRound(p.y)) {}

inline bool CZandroPt::operator==(const CZandroPt& q) const
{
    // The difference of two ints may not fit an int, hence long long. Closeness does not carry
    // over: x values 0 and 2 are equal, 2 and 4 are equal, yet 0 and 4 are not. So this cannot
    // serve as the equality of a hash or a sorted key.
    return std::llabs((long long)x - q.x) <= 2 && std::llabs((long long)y - q.y) <= 2;
}

// The geometry's innermost tests, inline: they run for every crossing and distance.
inline bool CZandroDPt::operator==(const CZandroDPt& q) const
{
    // Neighbouring doubles from 8192 up are at least 1.8e-12 apart, so between coordinates of that
    // size this amounts to exact equality. The tolerance absorbs rounding only nearer to zero. A
    // NaN coordinate makes the points unequal.
    return std::fabs(x - q.x) <= kZandroEps && std::fabs(y - q.y) <= kZandroEps;
}
inline double CZandroDPt::DDist(const CZandroDPt& q) const { return std::sqrt(DDistSq(q)); }
inline double CZandroDPt::DDist() const { return std::sqrt(DDistSq()); }

// Which side of a the vector b lies on; within 1e-12 of a's line (or a zero a) it is on it.
inline Zandro_SIDE Side(const CZandroDPt& a, const CZandroDPt& b)
{
    // An upright a needs only the sign of b.x, read the other way round when a points down. With a
    // = (0, 5), b = (3, 1) is on the right; with a = (0, -5) it is on the left.
    if (std::fabs(a.x) <= kZandroEps) {
        if (std::fabs(b.x) <= kZandroEps)
            return Zandro_ON;
        if (a.y >= 0.0)
            return b.x > 0.0 ? Zandro_RIGHT : Zandro_LEFT;
        return b.x > 0.0 ? Zandro_LEFT : Zandro_RIGHT;
    }
    // The same shortcut for a level a, by the sign of b.y: with a = (5, 0), b = (1, 3) is on the
    // left, and with a = (-5, 0) it is on the right.
    if (std::fabs(a.y) <= kZandroEps) {
        if (std::fabs(b.y) <= kZandroEps)
            return Zandro_ON;
        if (a.x > 0.0)
            return b.y > 0.0 ? Zandro_LEFT : Zandro_RIGHT;
        return b.y > 0.0 ? Zandro_RIGHT : Zandro_LEFT;
    }
    // The cross product is positive when b lies counter-clockwise of a: a = (3, 4) and b = (-4, 3)
    // give 9 + 16 = 25, so left. It grows with both lengths, so the tolerance is on this product
    // and not on an angle. A b pointing exactly opposite to a also counts as on the line.
    const double c = a.x * b.y - a.y * b.x;
    if (std::fabs(c) <= kZandroEps)
        return Zandro_ON;
    return c > 0.0 ? Zandro_LEFT : Zandro_RIGHT;
}

// Whether p lies in the sweep from s to e (p off both ends, s apart from e), told by the sides
// of the sweep's ends; the integer and the double points share it.
template <class P>
inline bool InSweepBySides(const P& p, const P& s, const P& e, bool cw)
{
    // A clockwise sweep from s to e covers the same directions as a counter-clockwise one from e
    // to s, so swapping the ends leaves one case: counter-clockwise from a to b.
    const P& a = cw ? e : s;
    const P& b = cw ? s : e;
    // The second end's side only when the first's leaves the answer open.
    const bool rightOfA = Side(a, p) == Zandro_RIGHT;
    // With b to the right of a the sweep is over 180 degrees, and p is in it if it passes either
    // end's test. From (1, 0) round to (0, -1), p = (-1, -1) is right of a but not left of b, so
    // it is inside; (1, -1) fails both. A sweep of 180 degrees or less needs both tests passed.
    if (Side(a, b) == Zandro_RIGHT)
        return !rightOfA || Side(b, p) != Zandro_LEFT;
    return !rightOfA && Side(b, p) != Zandro_LEFT;
}

inline bool CZandroDPt::InSweep(const CZandroDPt& s, const CZandroDPt& e, bool cw, bool exclusive) const
{
    // Coinciding ends mean the full circle, so every vector is inside, whatever exclusive says.
    // This has to come before the test of the ends.
    if (s == e)
        return true;
    // The ends are matched as points, so exclusive leaves out only a vector that coincides with s
    // or e. One with the same direction but another length goes on to the side tests, which count
    // the end directions as inside. Pass vectors of the arc's own radius.
    if (*this == s || *this == e)
        return !exclusive;
    return InSweepBySides(*this, s, e, cw);
}
inline bool CZandroDPt::InSweep(const CZandroDPt& c, const CZandroDPt& s, const CZandroDPt& e, bool cw,
                                bool exclusive) const
{
    return (*this - c).InSweep(s - c, e - c, cw, exclusive);
}

class ZANDRO_API CZandroRect {
public:
    // Gives the single point (0, 0), not an empty box. Growing it with Expand would keep the
    // origin in the result, so call SetImploded first when accumulating.
    CZandroRect() = default;
    // Takes the lower y second, where Set takes the upper: (0, 0, 10, 5) here is Set(0, 5, 10, 0).
    // The values are stored as given, neither swapped nor checked.
    CZandroRect(int x0, int y0, int x1, int y1) : minX(x0), minY(y0), maxX(x1), maxY(y1) {}
    CZandroRect(const CZandroPt& a, const CZandroPt& b) { SetBBox(a, b); }
    CZandroRect(const CZandroDPt& a, const CZandroDPt& b) { SetBBox(a, b); }
    CZandroRect(const CZandroRect&) = default;
    CZandroRect& operator=(const CZandroRect&) = default;
    bool operator==(const CZandroRect& r) const
    {
        return minX == r.minX && minY == r.minY && maxX == r.maxX && maxY == r.maxY;
    }

    int MinX() const { return minX; }
    int MinY() const { return minY; }
    int MaxX() const { return maxX; }
    int MaxY() const { return maxY; }

    // The empty start for Expand: minima at the top of the range and maxima at the bottom, so the
    // first point or box added replaces all four. No point is In such a box, and Contains is true
    // of it for any rectangle.
    void SetImploded()
    {
        minX = minY = INT_MAX;
        maxX = maxY = INT_MIN;
    }
    bool IsImploded() const { return minX == INT_MAX && minY == INT_MAX && maxX == INT_MIN && maxY == INT_MIN; }
    void SetBBox(const CZandroPt& a, const CZandroPt& b)
    {
        minX = std::min(a.x, b.x);
        maxX = std::max(a.x, b.x);
        minY = std::min(a.y, b.y);
        maxY = std::max(a.y, b.y);
    }
    void SetBBox(const CZandroDPt& a, const CZandroDPt& b)
    {
        // Truncation moves a value by less than 1, so the unit of margin keeps the box around both
        // points, for negative values too. From x 2.3 to 7.8 gives 1 to 8; from -2.3 to -1.5 gives
        // -3 to 0. Exact integers get a full unit on each side.
        minX = ZTrunc(std::min(a.x, b.x) - 1.0);
        minY = ZTrunc(std::min(a.y, b.y) - 1.0);
        maxX = ZTrunc(std::max(a.x, b.x) + 1.0);
        maxY = ZTrunc(std::max(a.y, b.y) + 1.0);
    }
    void SetBBox(const CZandroPt& s, const CZandroPt& c, const CZandroPt& e, int r, bool cw);
    void SetBBox(const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e, double r, bool cw);
    // left, top (max y), right, bottom (min y).
    void Set(int left, int top, int right, int bottom)
    {
        minX = left;
        maxY = top;
        maxX = right;
        minY = bottom;
    }
    void Set(double left, double top, double right, double bottom);
    void SetExpanded(const CZandroRect& r, int d)
    {
        *this = r;
        Expand(d);
    }
    void RndBBox(int x, int y, int r);

    int Width() const;
    int Height() const;
    int MinBreadth() const;
    double Area() const;
    void Expand(const CZandroRect& r)
    {
        minX = std::min(minX, r.minX);
        minY = std::min(minY, r.minY);
        maxX = std::max(maxX, r.maxX);
        maxY = std::max(maxY, r.maxY);
    }
    void Expand(const CZandroPt& p)
    {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // A negative d shrinks the box and may carry a minimum past its maximum: 0 to 4 with d = -3
    // becomes 3 to 1, which IsImploded does not report. An imploded box given a positive d stops
    // being reported as imploded, so add the points before the margin.
    void Expand(int d)
    {
        minX = SatInt((long long)minX - d);
        minY = SatInt((long long)minY - d);
        maxX = SatInt((long long)maxX + d);
        maxY = SatInt((long long)maxY + d);
    }
    void OffSet(const CZandroPt& p);
    void Center(CZandroPt& p) const;
    CZandroPt Center() const
    {
        CZandroPt p;
        Center(p);
        return p;
    }

    bool In(const CZandroPt& p) const { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; }
    // The point is rounded to the grid first, so with maxX 10 an x of 10.4 is inside and 10.5 is
    // outside.
    bool In(const CZandroDPt& p) const { return In(CZandroPt(p)); }
    bool YInRange(int y) const { return y >= minY && y <= maxY; }
    bool YInRange(const CZandroPt& p) const { return YInRange(p.y); }
    bool YCross(int y) const;
    bool InTol(const CZandroPt& p) const { return InTol(p, 10); }
    bool InTol(const CZandroPt& p, int t) const
    {
        // Widened to long long so that a box near the int limits does not wrap when the tolerance
        // is added.
        return p.x >= (long long)minX - t && p.x <= (long long)maxX + t && p.y >= (long long)minY - t &&
            p.y <= (long long)maxY + t;
    }
    bool InTol(const CZandroDPt& p) const { return InTol(CZandroPt(p), 10); }
    bool InTol(const CZandroDPt& p, int t) const { return InTol(CZandroPt(p), t); }
    // Repeats the expression by which the double SetBBox finds minX, so it tells whether p is at
    // the left end of a box built that way. The two must change together.
    bool IsLeftEdge(const CZandroDPt& p) const { return minX == ZTrunc(p.x - 1.0); }
    bool LeftOf(const CZandroRect& r) const { return minX < r.minX || (minX == r.minX && minY < r.minY); }

    // overlap, touching counts
    bool Intersect(const CZandroRect& r) const
    {
        return minX <= r.maxX && maxX >= r.minX && minY <= r.maxY && maxY >= r.minY;
    }
    // The gap is taken on each axis separately and d itself still counts. Boxes 10 apart in both x
    // and y pass with d = 10, though their corners are about 14.1 apart.
    bool IsCloserThan(const CZandroRect& r, int d) const
    {
        return (long long)minX <= (long long)r.maxX + d && (long long)maxX >= (long long)r.minX - d &&
            (long long)minY <= (long long)r.maxY + d && (long long)maxY >= (long long)r.minY - d;
    }
    bool FuzzyIntersect(const CZandroRect& r) const { return IsCloserThan(r, 10); }
    bool Contains(const CZandroRect& r) const
    {
        return r.minX >= minX && r.maxX <= maxX && r.minY >= minY && r.maxY <= maxY;
    }
    CZandroRect Intersection(const CZandroRect& r) const;
    double IntersectionArea(const CZandroRect& r) const;
    Zandro_RELATION Relation(const CZandroRect& o);

    bool SegX(const CZandroPt& p, const CZandroPt& q) const;
    bool SegX(const CZandroDPt& p, const CZandroDPt& q) const
    {
        // Level segments (the probes of the nearest-edge-to-the-left search) answer here.
        if (p.y != q.y || !(std::fabs(p.x - q.x) > kZandroEps))
            return SegXAny(p, q);
        const int ry = ZRound(p.y);
        // An end that rounds into the box is enough, the same rule as In: with maxX and maxY 10,
        // an end at (10.4, 10.4) counts.
        if (ry >= minY && ry <= maxY) {
            const int px = ZRound(p.x), qx = ZRound(q.x);
            if ((px >= minX && px <= maxX) || (qx >= minX && qx <= maxX))
                return true;
        }
        // With no end inside, the segment can only pass right across, and that is tested on the
        // unrounded y. For a box from 0 to 10, a segment at y = 10.4 from x = -5 to 15 is rejected
        // here, although its y rounds to 10.
        if (!(p.y >= minY - kZandroEps && p.y <= maxY + kZandroEps))
            return false;
        // At a y within the box, the segment meets it when their x ranges overlap. Taking the min
        // and max makes the order of p and q irrelevant.
        return std::min(p.x, q.x) <= maxX + kZandroEps && std::max(p.x, q.x) >= minX - kZandroEps;
    }
    bool SegXAny(const CZandroDPt& p, const CZandroDPt& q) const;
    int SegIntersect(const CZandroPt& p, const CZandroPt& q, CZandroPt& out1, CZandroPt& out2) const;
    bool ArcX(const CZandroPt& s, const CZandroPt& c, const CZandroPt& e, bool cw) const;
    bool ArcX(const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e, bool cw) const;
    int XDist(const CZandroPt& p) const;
    double DDist(const CZandroPt& p) const;
    double DDist(const CZandroDPt& p) const;
    double DDist(const CZandroRect& o) const;

    int minX = 0;
    int minY = 0;
    int maxX = 0;
    int maxY = 0;

private:
    // Clamps the widened sums of Expand(int), so a box grown past the int range stops at its
    // limits instead of turning inside out.
    static int SatInt(long long v) { return (int)std::clamp<long long>(v, INT_MIN, INT_MAX); }
};

// Angle helpers (degrees).
ZANDRO_API double NormalizeAngle(double a);  // [0, 360)
ZANDRO_API double NormalizeAngle360(double a);  // (0, 360]
ZANDRO_API double NormalizeAngle180(double a);  // [0, 180)
ZANDRO_API double NormalizeAngle90(double a);  // [0, 90]
ZANDRO_API bool BetweenAngles(double a, double from, double to);
