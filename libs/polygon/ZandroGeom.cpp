/*
 * Computes crossings, distances and constructions for lines, segments, circles and arcs, in one
 * form for double points and one for integer points. Templates in the unnamed namespace do most of
 * the work in double precision, and many public overloads simply pass their arguments on to them;
 * the integer form rounds where a point leaves the calculation. Crossing calls return the number
 * of points found, or 3 for a shared stretch whose ends go to p1 and p2. Distance calls return the
 * gap and write the nearest points. Segment and arc crossings are found on the full line or circle
 * first, then filtered by segment box and arc sweep. No state is kept between calls.
 */
#include "libs/polygon/ZandroGeom.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

// The double and the integer forms share their algorithms; these helpers hold the
// differences: coincidence (1e-12 or 2 units), output rounding and segment boxes.
inline CZandroDPt D(const CZandroDPt& p) { return p; }
inline CZandroDPt D(const CZandroPt& p) { return CZandroDPt(p); }
inline void Out(CZandroDPt& o, const CZandroDPt& v) { o = v; }
inline void Out(CZandroPt& o, const CZandroDPt& v) { o = CZandroPt(v); }
inline CZandroDPt Rnd(const CZandroDPt& v, const CZandroDPt*) { return v; }
// Snaps to the integer grid and converts back, so that a distance measured afterwards belongs to
// the point the caller really gets. The unused pointer only selects the overload.
inline CZandroDPt Rnd(const CZandroDPt& v, const CZandroPt*) { return CZandroDPt(CZandroPt(v)); }
template <class P>
CZandroDPt R(const CZandroDPt& v)
{
    // The null pointer carries the type P for overload choice and is never dereferenced.
    return Rnd(v, static_cast<const P*>(nullptr));
}

// Tests each axis on its own, so the tolerance is a small square around the point, not a circle.
inline bool Coin(const CZandroDPt& a, const CZandroDPt& b)
{
    return std::fabs(a.x - b.x) <= kZandroEps && std::fabs(a.y - b.y) <= kZandroEps;
}
inline bool Coin(const CZandroPt& a, const CZandroPt& b) { return a == b; }
// Whether a (double) crossing lies on the segment a-b by its box: the segment's box widened by 1
// and truncated, against the point rounded. Values well inside the int range (not NaN) need
// neither the saturation of ZTrunc and ZRound nor their NaN tests: plain conversions then.
inline bool InSegBox(const CZandroDPt& p, const CZandroDPt& a, const CZandroDPt& b)
{
    constexpr double kIn = 2.0e9;
    const double lx = std::min(a.x, b.x) - 1.0, hx = std::max(a.x, b.x) + 1.0;
    const double ly = std::min(a.y, b.y) - 1.0, hy = std::max(a.y, b.y) + 1.0;
    // Written as a negated "all in range" so that a NaN in p, which fails every comparison, also
    // takes the slower path through CZandroRect.
    if (!(lx > -kIn && hx < kIn && ly > -kIn && hy < kIn && std::fabs(p.x) < kIn && std::fabs(p.y) < kIn))
        return CZandroRect(a, b).In(CZandroPt(p));
    const int x = ZRoundInRange(p.x), y = ZRoundInRange(p.y);
    // For a segment from x 0.4 to 5.6 the widened bounds -0.6 and 6.6 truncate to 0 and 6. A
    // crossing at 6.4 rounds to 6 and is still accepted, so even the double form allows crossings
    // slightly past an end.
    return x >= static_cast<int>(lx) && x <= static_cast<int>(hx) && y >= static_cast<int>(ly) &&
        y <= static_cast<int>(hy);
}
inline bool InSegBox(const CZandroDPt& p, const CZandroPt& a, const CZandroPt& b)
{
    return CZandroRect(a, b).In(CZandroPt(p));
}
inline bool InArc(const CZandroDPt& p, const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e, bool cw)
{
    // The helpers here take start, centre, end, while the sweep tests take the centre first; keep
    // the swap when changing either call.
    return InArcSweep(p, c, s, e, cw);
}
inline bool InArc(const CZandroDPt& p, const CZandroPt& s, const CZandroPt& c, const CZandroPt& e, bool cw)
{
    // The crossing is rounded before the sweep test, so the test sees the same grid point that the
    // integer form returns.
    return CZandroPt(p).InSweep(c, s, e, cw, false);
}
template <class P>
constexpr bool IsInt()
{
    return std::is_same_v<P, CZandroPt>;
}

// Positive when b lies counter-clockwise of a with y pointing up, zero when the two are parallel.
double Cross(const CZandroDPt& a, const CZandroDPt& b) { return a.x * b.y - a.y * b.x; }

// ------------------------------------------------------------ basic constructions

template <class P>
bool PtOnSegT(const P& a, const P& b, const P& p)
{
    // Solves for the parameter t of p along a-b from y, then checks that x agrees at that t. Both
    // ends count as on the segment.
    const CZandroDPt A = D(a), B = D(b), Q = D(p);
    if constexpr (IsInt<P>()) {
        // Axis-parallel segments are compared exactly, and this first case also keeps the division
        // by the y difference below from being by zero. A zero-length segment lands here and
        // matches only p equal to a in both coordinates.
        if (a.y == b.y)
            return p.y == a.y && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x);
        if (a.x == b.x)
            return p.x == a.x && p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y);
        const double t = (Q.y - A.y) / (B.y - A.y);
        if (t < 0.0 || t > 1.0)
            return false;
        // The ideal point at t is rounded to the grid and compared with p through the integer
        // equality. For (0,0)-(10,5) and p (4,2), t is 2/5 = 0.4 and the point is (4,2), so p is
        // on the segment.
        const CZandroPt on(CZandroDPt(A.x + t * (B.x - A.x), A.y + t * (B.y - A.y)));
        return on == p;
    } else {
        // The tolerance applies across the segment only; along it the range test is exact, so a
        // point just beyond an end is rejected.
        if (std::fabs(B.y - A.y) <= kZandroEps)
            return std::fabs(Q.y - A.y) <= kZandroEps && Q.x >= std::min(A.x, B.x) && Q.x <= std::max(A.x, B.x);
        if (std::fabs(B.x - A.x) > kZandroEps) {
            const double t = (Q.y - A.y) / (B.y - A.y);
            if (t < 0.0 || t > 1.0)
                return false;
            return std::fabs(A.x + t * (B.x - A.x) - Q.x) <= kZandroEps;
        }
        return std::fabs(A.x - Q.x) <= kZandroEps && Q.y >= std::min(A.y, B.y) && Q.y <= std::max(A.y, B.y);
    }
}

// Treats a and b as infinite lines when they are not parallel, and as finite segments when they
// are. Returns 1 for a crossing, 3 for a common stretch and 0 otherwise. p1 may be overwritten
// even when the result is 0, which is why the callers in this namespace pass scratch points.
template <class P>
int LineXLineT(const P& a1, const P& a2, const P& b1, const P& b2, P& p1, P& p2)
{
    const CZandroDPt A1 = D(a1), A2 = D(a2), B1 = D(b1), B2 = D(b2);
    const CZandroDPt d1 = A2 - A1, d2 = B2 - B1;
    // Cross product of the directions. It is also zero when either line has no length, so such
    // input goes to the parallel branch instead of dividing by zero.
    const double den = d1.x * d2.y - d1.y * d2.x;
    if (std::fabs(den) > kZandroEps) {
        // s is the position along b. For a (0,0)-(10,0) and b (4,-2)-(4,2), den is 40 and s is
        // 20/40 = 0.5, giving X (4,0).
        const double s = ((B1.x - A1.x) * d1.y - (B1.y - A1.y) * d1.x) / den;
        const CZandroDPt X(B1.x + s * d2.x, B1.y + s * d2.y);
        // The crossing is recomputed on line a from one coordinate of X, so the result fits a's
        // equation. The chosen component of d1 cannot be zero: the double form takes the larger
        // one, the integer form leaves x only when it vanishes, and den has already ruled out a
        // zero d1.
        bool fromY;
        if constexpr (IsInt<P>())
            fromY = std::fabs(d1.x) <= kZandroEps;
        else
            fromY = std::fabs(d1.y) > std::fabs(d1.x);
        const double t = fromY ? (X.y - A1.y) / d1.y : (X.x - A1.x) / d1.x;
        CZandroDPt on(A1.x + t * d1.x, A1.y + t * d1.y);
        if constexpr (IsInt<P>()) {
            if (std::fabs(on.x) > 2147483646.0)
                on.x = 2147483647.0;
            if (std::fabs(on.y) > 2147483646.0)
                on.y = 2147483647.0;
        }
        Out(p1, on);
        return 1;
    }
    // Parallel: collinear segments give their common stretch; touching at an end gives 0.
    auto tail = [&](const P& b) -> int {
        // b is an end of the second segment known to lie on a; what remains is to find where the
        // stretch stops. With a from 0 to 10 and b from 5 to 15 on one axis, p1 is 5, neither 15
        // nor a1 qualifies, and a2 gives p2 = 10.
        p1 = b;
        // The other end is picked by address, so this lambda must be handed b1 or b2 itself and
        // not a copy.
        const P& other = (&b == &b1) ? b2 : b1;
        if (PtOnSegT(a1, a2, other)) {
            p2 = other;
            return 3;
        }
        // An a1 that coincides with b would make a stretch of one point, so it is passed over
        // here.
        if (!Coin(b, a1) && PtOnSegT(b1, b2, a1)) {
            p2 = a1;
            return 3;
        }
        // Reached when the second segment leaves a at a2: with a from 0 to 10 and b from 10 to 20
        // the two merely touch, and the answer is 0.
        if (Coin(b, a2))
            return 0;
        if (PtOnSegT(b1, b2, a2)) {
            p2 = a2;
            return 3;
        }
        return 0;
    };
    if (PtOnSegT(a1, a2, b1))
        return tail(b1);
    if (PtOnSegT(a1, a2, b2))
        return tail(b2);
    // Neither end of b lies on a, so an overlap can only mean that a lies wholly inside b; both
    // ends of a are then required.
    if (PtOnSegT(b1, b2, a1)) {
        p1 = a1;
        if (PtOnSegT(b1, b2, a2)) {
            p2 = a2;
            return 3;
        }
        return 0;
    }
    return 0;
}

template <class P>
int SegXSegT(const P& a1, const P& a2, const P& b1, const P& b2, P& p1, P& p2)
{
    // Works on copies so that p1 and p2 keep the caller's values when there is no crossing. After
    // a result of 1, p2 is unchanged too.
    P q1 = p1, q2 = p2;
    const int r = LineXLineT(a1, a2, b1, b2, q1, q2);
    if (r == 1) {
        const CZandroDPt X = D(q1);
        // LineXLineT extends both segments to full lines, so the crossing still has to fall inside
        // both boxes. Being on both lines already, a box test is enough to place it on the
        // segments.
        if (!InSegBox(X, a1, a2) || !InSegBox(X, b1, b2))
            return 0;
        p1 = q1;
        return 1;
    }
    if (r == 3) {
        p1 = q1;
        p2 = q2;
    }
    return r;
}

// Line a is infinite here and only b is bounded. The parallel case is therefore decided by
// distance instead of by LineXLineT, which would report just the part of b between a1 and a2.
template <class P>
int LineXSegT(const P& a1, const P& a2, const P& b1, const P& b2, P& p1, P& p2)
{
    const CZandroDPt A1 = D(a1), A2 = D(a2), B1 = D(b1), B2 = D(b2);
    const CZandroDPt d1 = A2 - A1, d2 = B2 - B1;
    const double den = d1.x * d2.y - d1.y * d2.x;
    if (std::fabs(den) <= kZandroEps) {
        // Parallel: the segment lies on the line or misses it.
        CZandroDPt foot;
        // Called with double points in both forms, so h is not rounded before it meets the
        // tolerance. One end is enough because b is parallel to the line.
        const double h = LineDDPt(B1, A1, A2, foot);
        if (h <= (IsInt<P>() ? 2.0 : kZandroEps)) {
            p1 = b1;
            p2 = b2;
            return 3;
        }
        return 0;
    }
    P q1 = p1, q2 = p2;
    if (LineXLineT(a1, a2, b1, b2, q1, q2) != 1)
        return 0;
    // Only b limits the crossing; a1 and a2 merely give the line's direction.
    if (!InSegBox(D(q1), b1, b2))
        return 0;
    p1 = q1;
    return 1;
}

// Projects the centre on the line: m is the distance from a to the foot, h the signed distance of
// the centre from the line, k half the chord. For the line (0,0)-(10,0) and centre (5,3) with r 5,
// m is 5, h is 3 and k is 4, giving (1,0) and (9,0).
template <class P>
int LineXCircT(const P& a, const P& b, const P& c, double r, P& p1, P& p2)
{
    const CZandroDPt A = D(a), B = D(b), C = D(c);
    const CZandroDPt ab = B - A;
    const double len = ab.DDist();
    // Without a finite, positive length there is no direction to normalise, so equal points give
    // no crossing.
    if (len <= 0.0 || !std::isfinite(len))
        return 0;
    const CZandroDPt u(ab.x / len, ab.y / len);
    const CZandroDPt ac = C - A;
    const double h = u.x * ac.y - u.y * ac.x;
    double m = u.x * ac.x + u.y * ac.y;
    // The integer form rounds the foot's distance first, so both crossings are measured from the
    // same whole-unit position.
    if constexpr (IsInt<P>())
        m = (double)ZRound(m);
    // A line may miss the circle by up to one unit and still count as touching. With r 5 and h
    // 5.6, kk is negative, k becomes 0, and the branch below returns the foot as the single point.
    if (std::fabs(h) > r + 1.0)
        return 0;
    const double kk = r * r - h * h;
    const double k = kk > 0.0 ? std::sqrt(kk) : 0.0;
    if (std::fabs(std::fabs(h) - r) <= kZandroEps || k <= kZandroEps) {
        Out(p1, CZandroDPt(A.x + m * u.x, A.y + m * u.y));
        return 1;
    }
    // p1 is the crossing met first when going from a towards b; the filtered variants below do not
    // keep this order.
    Out(p1, CZandroDPt(A.x + (m - k) * u.x, A.y + (m - k) * u.y));
    Out(p2, CZandroDPt(A.x + (m + k) * u.x, A.y + (m + k) * u.y));
    return 2;
}

// Keeps the crossings that pass `ok`; the second crossing is tested first.
template <class P, class F>
int Restrict(int n, P& p1, P& p2, F ok)
{
    if (n == 1)
        return ok(p1) ? 1 : 0;
    if (n != 2)
        return 0;
    // Copies are needed because p1 is overwritten before the first crossing has been tested.
    const P q1 = p1, q2 = p2;
    int found = 0;
    if (ok(q2)) {
        p1 = q2;
        found = 1;
    }
    // When both pass, they come out swapped: p1 holds the second input crossing and p2 the first.
    // When only this one passes, it moves to p1, so a single result is always there.
    if (ok(q1)) {
        if (found)
            p2 = q1;
        else
            p1 = q1;
        ++found;
    }
    return found;
}

// Because Restrict swaps a surviving pair, p1 is the crossing nearer b here, while LineXCircT puts
// the one nearer a first. Code that relies on the order must not exchange the two calls.
template <class P>
int SegXCircT(const P& a, const P& b, const P& c, double r, P& p1, P& p2)
{
    P q1 = p1, q2 = p2;
    const int n = LineXCircT(a, b, c, r, q1, q2);
    const int k = Restrict(n, q1, q2, [&](const P& q) { return InSegBox(D(q), a, b); });
    if (k >= 1)
        p1 = q1;
    if (k == 2)
        p2 = q2;
    return k;
}

template <class P>
int LineXArcT(const P& a, const P& b, const P& s, const P& c, const P& e, double r, bool cw, P& p1, P& p2)
{
    P q1 = p1, q2 = p2;
    const int n = LineXCircT(a, b, c, r, q1, q2);
    // The sweep test checks direction from the centre only; the radius needs no check, as the
    // points come from the arc's own circle.
    const int k = Restrict(n, q1, q2, [&](const P& q) { return InArc(D(q), s, c, e, cw); });
    if (k >= 1)
        p1 = q1;
    if (k == 2)
        p2 = q2;
    return k;
}

template <class P>
int SegXArcT(const P& a, const P& b, const P& s, const P& c, const P& e, double r, bool cw, P& p1, P& p2)
{
    P q1 = p1, q2 = p2;
    const int n = LineXCircT(a, b, c, r, q1, q2);
    // A crossing must pass both limits, the segment's box and the arc's sweep; the same swapped
    // order applies.
    const int k = Restrict(n, q1, q2, [&](const P& q) { return InSegBox(D(q), a, b) && InArc(D(q), s, c, e, cw); });
    if (k >= 1)
        p1 = q1;
    if (k == 2)
        p2 = q2;
    return k;
}

// Assumes the circles do cross and returns 2 whenever the centres differ. If they do not reach
// each other, kk is negative, k becomes 0, and both outputs are the same point on the centre line.
// CircXCircT rules such cases out before calling.
template <class P>
int CircXCirc2IntT(const P& c1, double r1, const P& c2, double r2, P& p1, P& p2)
{
    const CZandroDPt C1 = D(c1), C2 = D(c2);
    const double d = C1.DDist(C2);
    if (d <= 0.0)
        return 0;
    // a is the distance from c1 to the common chord and k half its length. For centres (0,0) and
    // (6,0) with both radii 5, a is 3 and k is 4, so p1 is (3,4), left of the way from c1 to c2,
    // and p2 is (3,-4).
    const double a = ((r1 * r1 - r2 * r2) / d + d) / 2.0;
    const double kk = r1 * r1 - a * a;
    const double k = kk > 0.0 ? std::sqrt(kk) : 0.0;
    const CZandroDPt u((C2.x - C1.x) / d, (C2.y - C1.y) / d);
    const CZandroDPt n(-u.y, u.x);
    Out(p1, CZandroDPt(C1.x + a * u.x + k * n.x, C1.y + a * u.y + k * n.y));
    Out(p2, CZandroDPt(C1.x + a * u.x - k * n.x, C1.y + a * u.y - k * n.y));
    return 2;
}

// Sorts out the special positions before handing a true crossing to CircXCirc2IntT. The order of
// the tests matters: the later ones rely on what the earlier ones excluded.
template <class P>
int CircXCircT(const P& c1, double r1, const P& c2, double r2, P& p1, P& p2)
{
    const CZandroDPt C1 = D(c1), C2 = D(c2);
    const double d = C1.DDist(C2);
    if (d > r1 + r2)
        return 0;
    // Centres within 10 units on both axes count as the same centre, also in the double form; the
    // radii then decide between one shared circle (3) and none. This has to come before the
    // divisions by d below, since d may be 0 here.
    if (std::fabs(C1.x - C2.x) <= 10.0 && std::fabs(C1.y - C2.y) <= 10.0)
        return std::fabs(r1 - r2) <= 10.0 ? 3 : 0;
    const bool firstLarger = r1 >= r2;
    const double Rb = firstLarger ? r1 : r2, rs = firstLarger ? r2 : r1;
    if (Rb > rs + d)
        return 0;
    // The smaller circle touches from inside. The test above leaves just Rb at most rs + d, so
    // this accepts a shortfall of 0 to 5: with radii 100 and 50 and d 53 the gap is 3, and the
    // point lies 100 from the larger centre.
    if (std::fabs(Rb - (rs + d)) <= 5.0) {
        const CZandroDPt& from = firstLarger ? C1 : C2;
        const CZandroDPt& to = firstLarger ? C2 : C1;
        Out(p1, CZandroDPt(from.x + (to.x - from.x) / d * Rb, from.y + (to.y - from.y) / d * Rb));
        return 1;
    }
    // A shallow overlap from outside becomes one point in its middle. With both radii 50 and d 96
    // the overlap is 4, t is 50 - 2 = 48, and the point is 48 from either centre.
    if (std::fabs(d - (r1 + r2)) <= 5.0) {
        const double t = r2 + (d - r1 - r2) / 2.0;
        Out(p1, CZandroDPt(C2.x + (C1.x - C2.x) / d * t, C2.y + (C1.y - C2.y) / d * t));
        return 1;
    }
    return CircXCirc2IntT(c1, r1, c2, r2, p1, p2);
}

template <class P>
int ArcXCircT(const P& s, const P& c, const P& e, double r, bool cw, const P& c2, double r2, P& p1, P& p2)
{
    P q1 = p1, q2 = p2;
    const int n = CircXCircT(c, r, c2, r2, q1, q2);
    // Both lie on the same circle within the tolerance, so the whole arc is shared and its own
    // ends are returned, not points computed from the other circle.
    if (n == 3) {
        p1 = s;
        p2 = e;
        return 3;
    }
    auto ok = [&](const P& q) { return InArc(D(q), s, c, e, cw); };
    if (n == 1) {
        if (!ok(q1))
            return 0;
        p1 = q1;
        return 1;
    }
    if (n != 2)
        return 0;
    // Here the order of CircXCircT is kept, unlike in Restrict: the first crossing is tested first
    // and stays in p1 if it passes.
    int found = 0;
    if (ok(q1)) {
        p1 = q1;
        found = 1;
    }
    if (ok(q2)) {
        (found ? p2 : p1) = q2;
        ++found;
    }
    return found;
}

template <class P>
int ArcXArcT(const P& s1, const P& c1, const P& e1, double r1, bool cw1, const P& s2, const P& c2, const P& e2,
             double r2, bool cw2, P& p1, P& p2)
{
    P q1 = p1, q2 = p2;
    const int n = CircXCircT(c1, r1, c2, r2, q1, q2);
    auto in1 = [&](const P& q) { return InArc(D(q), s1, c1, e1, cw1); };
    auto in2 = [&](const P& q) { return InArc(D(q), s2, c2, e2, cw2); };
    if (n == 1) {
        if (in1(q1) && in2(q1)) {
            p1 = q1;
            return 1;
        }
        return 0;
    }
    if (n == 2) {
        // The second crossing is tested first, so p1 holds it when both survive.
        int found = 0;
        if (in1(q2) && in2(q2)) {
            p1 = q2;
            found = 1;
        }
        if (in1(q1) && in2(q1)) {
            (found ? p2 : p1) = q1;
            ++found;
        }
        return found;
    }
    if (n != 3)
        return 0;
    // The circles coincide, so the common stretch is built from arc ends that lie in the other
    // arc's sweep, much as LineXLineT does for collinear segments.
    P first;
    if (in1(s2)) {
        first = s2;
        if (in1(e2)) {
            p1 = s2;
            p2 = e2;
            return 3;
        }
    } else if (!in1(e2)) {
        // No end of the second arc lies in the first, so either the first lies wholly inside the
        // second or nothing is shared.
        if (in2(s1) && in2(e1)) {
            p1 = s1;
            p2 = e1;
            return 3;
        }
        return 0;
    } else {
        first = e2;
    }
    // One end of the second arc lies in the first, and the stretch stops at an end of the first.
    // For counter-clockwise arcs over 0 to 90 and 45 to 135 degrees, first is at 45, s1 is outside
    // the second arc and e1 at 90 closes the stretch. p1 is written here even if 0 follows.
    p1 = first;
    if (!Coin(first, s1) && in2(s1)) {
        p2 = s1;
        return 3;
    }
    // Touching at the first arc's end is a single point, not a stretch, and gives 0.
    if (Coin(first, e1))
        return 0;
    if (in2(e1)) {
        p2 = e1;
        return 3;
    }
    return 0;
}

// ------------------------------------------------------------ distances

template <class P>
double LineDDPtT(const P& p, const P& a, const P& b, P& foot)
{
    const CZandroDPt Pp = D(p), A = D(a), B = D(b);
    const CZandroDPt d = B - A;
    // Lines parallel to an axis take the foot straight from the coordinates, which avoids any
    // rounding error from the projection.
    if (std::fabs(d.x) <= kZandroEps) {
        Out(foot, CZandroDPt(A.x, Pp.y));
        return std::fabs(Pp.x - A.x);
    }
    if (std::fabs(d.y) <= kZandroEps) {
        Out(foot, CZandroDPt(Pp.x, A.y));
        return std::fabs(Pp.y - A.y);
    }
    const double dd = d.DDistSq();
    CZandroDPt f = A;
    // Both components can exceed the tolerance while the sum of their squares does not; the foot
    // then stays at a instead of dividing by a tiny number.
    if (dd > kZandroEps) {
        const double t = ((Pp.x - A.x) * d.x + (Pp.y - A.y) * d.y) / dd;
        f = CZandroDPt(A.x + t * d.x, A.y + t * d.y);
    }
    // Rounding comes before the measurement, so in the integer form the distance belongs to the
    // returned foot and can differ slightly from the exact perpendicular.
    f = R<P>(f);
    Out(foot, f);
    return f.DDist(Pp);
}

// Projects p on the segment and clamps to the ends. The two axis-parallel branches clamp one
// coordinate, which also covers a zero-length segment, so dd in the general branch is not zero.
template <class P>
double PtDDSegT(const P& p, const P& a, const P& b, P& closest)
{
    const CZandroDPt Pp = D(p), A = D(a), B = D(b);
    const CZandroDPt d = B - A;
    CZandroDPt c;
    if (std::fabs(d.x) <= kZandroEps) {
        const CZandroDPt& lo = A.y <= B.y ? A : B;
        const CZandroDPt& hi = A.y <= B.y ? B : A;
        if (Pp.y < lo.y)
            c = lo;
        else if (Pp.y > hi.y)
            c = hi;
        else
            c = CZandroDPt(A.x, Pp.y);
    } else if (std::fabs(d.y) <= kZandroEps) {
        const CZandroDPt& lo = A.x <= B.x ? A : B;
        const CZandroDPt& hi = A.x <= B.x ? B : A;
        if (Pp.x < lo.x)
            c = lo;
        else if (Pp.x > hi.x)
            c = hi;
        else
            c = CZandroDPt(Pp.x, A.y);
    } else {
        const double dd = d.DDistSq();
        const double t = ((Pp.x - A.x) * d.x + (Pp.y - A.y) * d.y) / dd;
        if (t <= 0.0)
            c = A;
        else if (t > 1.0)
            c = B;
        else
            c = CZandroDPt(A.x + t * d.x, A.y + t * d.y);
    }
    c = R<P>(c);
    Out(closest, c);
    return c.DDist(Pp);
}

template <class P>
double PtDDArcT(const P& p, const P& s, const P& c, const P& e, double r, bool cw, P& closest)
{
    const CZandroDPt Pp = D(p), S = D(s), C = D(c), E = D(e);
    // From the centre each arc point is equally far, so the start is returned by convention; this
    // also keeps the scaling below from dividing by a zero d.
    if (Coin(p, c)) {
        closest = s;
        return r;
    }
    if (InArc(Pp, s, c, e, cw)) {
        const double d = Pp.DDist(C);
        if (std::fabs(d - r) <= kZandroEps) {
            closest = p;
            return 0.0;
        }
        // Scales the vector from centre to p to length r. For centre (0,0), r 10 and p (3,4), d is
        // 5 and q is (6,8), 5 away from p.
        CZandroDPt q(C.x + (Pp.x - C.x) * r / d, C.y + (Pp.y - C.y) * r / d);
        q = R<P>(q);
        Out(closest, q);
        // The integer form measures to the rounded point, while the double form can use the
        // difference of d and r directly.
        if constexpr (IsInt<P>())
            return q.DDist(Pp);
        return d < r ? r - d : d - r;
    }
    // Outside the sweep the nearest arc point is one of the ends; on a tie the end point e wins.
    const double ds = Pp.DDist(S), de = Pp.DDist(E);
    if (de <= ds) {
        closest = e;
        return de;
    }
    closest = s;
    return ds;
}

template <class P>
double LineDDSegT(const P& a, const P& b, const P& c, const P& d, P& onLine, P& onSeg)
{
    const CZandroDPt A = D(a), B = D(b), C = D(c), Dd = D(d);
    // The sides of both segment ends decide the case: an end on the line gives 0 there, different
    // sides mean a crossing, and the same side leaves the nearer end.
    const Zandro_SIDE sc = Side(B - A, C - A), sd = Side(B - A, Dd - A);
    if (sc == Zandro_ON) {
        onLine = onSeg = c;
        return 0.0;
    }
    if (sd == Zandro_ON) {
        onLine = onSeg = d;
        return 0.0;
    }
    if (sc != sd) {
        // If LineXLineT finds the pair too close to parallel, no crossing is returned and the end
        // distances below decide.
        P q1 = onLine, q2 = onSeg;
        if (LineXLineT(a, b, c, d, q1, q2) == 1) {
            onLine = onSeg = q1;
            return 0.0;
        }
    }
    P f1 = onLine, f2 = onLine;
    const double dc = LineDDPtT(c, a, b, f1);
    const double dd = LineDDPtT(d, a, b, f2);
    if (dd < dc) {
        onLine = f2;
        onSeg = d;
        return dd;
    }
    onLine = f1;
    onSeg = c;
    return dc;
}

template <class P>
double LineDDArcT(const P& a, const P& b, const P& s, const P& c, const P& e, double r, bool cw, P& onLine, P& onArc)
{
    P q1 = onLine, q2 = onArc;
    // Any crossing makes the distance 0; the first one reported serves as the point on both
    // shapes.
    if (LineXArcT(a, b, s, c, e, r, cw, q1, q2) > 0) {
        onLine = onArc = q1;
        return 0.0;
    }
    P f = onLine;
    const double h = LineDDPtT(c, a, b, f);
    // The line passes outside the circle, so the nearest circle point lies on the way from the
    // centre to the foot. With centre (0,0), r 5 and foot (0,8) it is (0,5), at distance 3, but it
    // counts only if the arc covers it.
    if (h > r && h > 0.0) {
        const CZandroDPt C = D(c), F = D(f);
        const CZandroDPt q = R<P>(CZandroDPt(C.x + (F.x - C.x) * r / h, C.y + (F.y - C.y) * r / h));
        if (InArc(q, s, c, e, cw)) {
            onLine = f;
            Out(onArc, q);
            return q.DDist(F);
        }
    }
    // Either the line cuts the circle where the arc is absent or the near point is outside the
    // sweep; the arc end nearer to the line is used, and e on a tie.
    P fs = onLine, fe = onLine;
    const double ds = LineDDPtT(s, a, b, fs);
    const double de = LineDDPtT(e, a, b, fe);
    if (de <= ds) {
        onLine = fe;
        onArc = e;
        return de;
    }
    onLine = fs;
    onArc = s;
    return ds;
}

// Keeps the least of several candidate distances; ties keep the first (by rounded value
// in the integer forms).
template <class P>
struct Best {
    // A negative value means nothing has been offered yet, so the first offer is accepted whatever
    // its size.
    double dist = -1.0;
    double key = 0.0;
    P o1{}, o2{};
    void Offer(double d, const P& a, const P& b)
    {
        // In the integer form 5.4 followed by 5.1 is a tie at 5, so 5.4 and its points stay. The
        // order of the Offer calls therefore affects which points come out, while dist itself
        // keeps the unrounded value.
        const double k = IsInt<P>() ? (double)ZRound(d) : d;
        if (dist < 0.0 || k < key) {
            dist = d;
            key = k;
            o1 = a;
            o2 = b;
        }
    }
};

// Compares the four distances from an end to the other segment, which contain the minimum whenever
// the segments do not cross. Offer stores copies, so q can be reused for each candidate.
template <class P>
double SegDDSegT(const P& a1, const P& a2, const P& b1, const P& b2, P& o1, P& o2)
{
    Best<P> best;
    P q;
    double d = PtDDSegT(b1, a1, a2, q);
    best.Offer(d, q, b1);
    d = PtDDSegT(b2, a1, a2, q);
    best.Offer(d, q, b2);
    d = PtDDSegT(a1, b1, b2, q);
    best.Offer(d, a1, q);
    d = PtDDSegT(a2, b1, b2, q);
    best.Offer(d, a2, q);
    o1 = best.o1;
    o2 = best.o2;
    return best.dist;
}

template <class P>
double SegDDArcT(const P& a, const P& b, const P& s, const P& c, const P& e, double r, bool cw, P& onSeg, P& onArc)
{
    P fp;
    // Starts from the foot of the centre on the segment's line, where the line comes closest to
    // the circle's centre; inBox tells whether the segment reaches that foot.
    LineDDPtT(c, a, b, fp);
    const CZandroDPt C = D(c), F = D(fp);
    const double d = F.DDist(C);
    const bool inBox = InSegBox(F, a, b);
    // A foot within 10 units of the circle and inside the sweep counts as contact, in the double
    // form as well. The foot itself is returned for both shapes, so onArc may be up to that far
    // from the true arc.
    if (std::fabs(d - r) <= 10.0 && inBox && InArc(F, s, c, e, cw)) {
        onSeg = onArc = fp;
        return 0.0;
    }
    // The perpendicular approach: it needs a foot outside the circle, on the segment, and an arc
    // point facing it.
    if (d > r && inBox && d > 0.0) {
        const CZandroDPt q = R<P>(CZandroDPt(C.x + (F.x - C.x) * r / d, C.y + (F.y - C.y) * r / d));
        if (InArc(q, s, c, e, cw)) {
            onSeg = fp;
            Out(onArc, q);
            return q.DDist(F);
        }
    }
    // With no answer from the foot, each end of one shape is measured against the whole of the
    // other. The point pairs are always passed as segment first, arc second.
    Best<P> best;
    P q;
    double dd = PtDDSegT(s, a, b, q);
    best.Offer(dd, q, s);
    dd = PtDDSegT(e, a, b, q);
    best.Offer(dd, q, e);
    dd = PtDDArcT(a, s, c, e, r, cw, q);
    best.Offer(dd, a, q);
    dd = PtDDArcT(b, s, c, e, r, cw, q);
    best.Offer(dd, b, q);
    onSeg = best.o1;
    onArc = best.o2;
    return best.dist;
}

template <class P>
double ArcDDArcT(const P& s1, const P& c1, const P& e1, double r1, bool cw1, const P& s2, const P& c2, const P& e2,
                 double r2, bool cw2, P& o1, P& o2)
{
    P q;
    // With one centre the gap is the same wherever both sweeps overlap, so the first end found
    // inside the other arc's sweep settles the distance. The outputs keep their sides: o1 is on
    // the first arc and o2 on the second, whichever end was measured.
    if (Coin(c1, c2)) {
        if (InArc(D(s1), s2, c2, e2, cw2)) {
            const double d = PtDDArcT(s1, s2, c2, e2, r2, cw2, q);
            o1 = s1;
            o2 = q;
            return d;
        }
        if (InArc(D(e1), s2, c2, e2, cw2)) {
            const double d = PtDDArcT(e1, s2, c2, e2, r2, cw2, q);
            o1 = e1;
            o2 = q;
            return d;
        }
        if (InArc(D(s2), s1, c1, e1, cw1)) {
            const double d = PtDDArcT(s2, s1, c1, e1, r1, cw1, q);
            o1 = q;
            o2 = s2;
            return d;
        }
        if (InArc(D(e2), s1, c1, e1, cw1)) {
            const double d = PtDDArcT(e2, s1, c1, e1, r1, cw1, q);
            o1 = q;
            o2 = e2;
            return d;
        }
        // The sweeps share no direction, so the nearest points must be arc ends, and the four
        // pairs are compared.
        Best<P> best;
        best.Offer(D(s1).DDist(D(s2)), s1, s2);
        best.Offer(D(s1).DDist(D(e2)), s1, e2);
        best.Offer(D(e1).DDist(D(s2)), e1, s2);
        best.Offer(D(e1).DDist(D(e2)), e1, e2);
        o1 = best.o1;
        o2 = best.o2;
        return best.dist;
    }
    P a1, a2, b1, b2;
    // For circles lying apart, the shortest gap runs along the segment between the centres; it
    // applies only if that segment meets both arcs. The first crossing reported on each is taken.
    if (SegXArcT(c1, c2, s1, c1, e1, r1, cw1, a1, a2) > 0 && SegXArcT(c1, c2, s2, c2, e2, r2, cw2, b1, b2) > 0) {
        o1 = a1;
        o2 = b1;
        return D(a1).DDist(D(b1));
    }
    // Otherwise each arc end is measured against the other arc. The two plain end pairs go first,
    // so on a tie they win over a point computed by PtDDArcT.
    Best<P> best;
    best.Offer(D(s1).DDist(D(s2)), s1, s2);
    best.Offer(D(e1).DDist(D(s2)), e1, s2);
    double d = PtDDArcT(s1, s2, c2, e2, r2, cw2, q);
    best.Offer(d, s1, q);
    d = PtDDArcT(e1, s2, c2, e2, r2, cw2, q);
    best.Offer(d, e1, q);
    d = PtDDArcT(s2, s1, c1, e1, r1, cw1, q);
    best.Offer(d, q, s2);
    d = PtDDArcT(e2, s1, c1, e1, r1, cw1, q);
    best.Offer(d, q, e2);
    o1 = best.o1;
    o2 = best.o2;
    return best.dist;
}

template <class P>
void ExtremePtsT(const P& a, const P& b, const P& c, P& first, P& second)
{
    // Finds the two of three points that are farthest apart; squared distances give the same
    // ranking without a root. For 0, 4 and 10 on one axis the squares are 16, 100 and 36, so first
    // is c and second is a. first is written before second is read, so it must not refer to an
    // input.
    const double dab = D(a).DDistSq(D(b)), dac = D(a).DDistSq(D(c)), dbc = D(b).DDistSq(D(c));
    if (dab > dac) {
        first = b;
        second = dab > dbc ? a : c;
    } else {
        first = c;
        second = dac > dbc ? a : b;
    }
}

}  // namespace

// ================================================================ double forms

CZandroDPt SegMidPt(const CZandroDPt& a, const CZandroDPt& b)
{
    return CZandroDPt((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
}

// Continues from a through b by dist beyond b: a (0,0), b (3,4) and dist 5 give (6,8). A negative
// dist moves back towards a. Coincident points have no direction, so +x is used.
CZandroDPt ProjEndPt(const CZandroDPt& a, const CZandroDPt& b, double dist)
{
    if (Coin(a, b))
        return CZandroDPt(a.x + dist, a.y);
    const double len = a.DDist(b);
    return CZandroDPt(b.x + (b.x - a.x) / len * dist, b.y + (b.y - a.y) / len * dist);
}

CZandroDPt ArcMidPt(const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e, bool cw)
{
    // Equal ends are taken as a full circle, whose middle is the point opposite the start.
    if (Coin(s, e))
        return s.Rotate(c, 180.0);
    // A clockwise arc is walked backwards from its end, so the rest deals with counter-clockwise
    // arcs alone.
    const CZandroDPt& P = cw ? e : s;
    const CZandroDPt& Q = cw ? s : e;
    const double a = (P - c).Angle();
    double b = (Q - c).Angle();
    // Keeps the difference from going negative when the arc passes angle 0: from 350 to 10
    // degrees, b becomes 370, half the sweep is 10, and the middle is at 0.
    if (b < a)
        b += 360.0;
    return P.Rotate(c, (b - a) / 2.0);
}

bool IsFlat(const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e, bool cw, int tol)
{
    // Compares the arc's height above its chord with the tolerance. For equal ends the chord
    // shrinks to a point and the height is the full diameter, so a full circle passes only if its
    // diameter is within tol.
    return ArcMidPt(s, c, e, cw).DDist(SegMidPt(s, e)) <= tol;
}

// Finds the centre through three points by solving for equal distance to each. For (0,0), (10,0)
// and (0,10), c is -100, A is 100 and B is 0, which gives the centre (5,5).
bool CenterPt(double x1, double y1, double x2, double y2, double x3, double y3, double& cx, double& cy)
{
    const CZandroDPt p1(x1, y1), p2(x2, y2), p3(x3, y3);
    if (Coin(p1, p2) || Coin(p2, p3) || Coin(p1, p3))
        return false;
    const CZandroDPt v = p2 - p3, w = p3 - p1;
    const double c = v.y * w.x - v.x * w.y;
    // Refuses points that are nearly in line. The bound scales with the side lengths, so the test
    // depends on the shape of the triangle and not on its size; without it a tiny c would throw
    // the centre far away.
    if ((std::fabs(v.x) + std::fabs(v.y)) * (std::fabs(w.x) + std::fabs(w.y)) * 0.001 >= std::fabs(c))
        return false;
    const double q1 = x1 * x1 + y1 * y1, q2 = x2 * x2 + y2 * y2, q3 = x3 * x3 + y3 * y3;
    const double A = q3 - q1, B = q2 - q3;
    cx = (A * v.y - B * w.y) / (2.0 * c);
    cy = -(A * v.x - B * w.x) / (2.0 * c);
    // cx and cy have already been written here, so they are meaningful only when the result is
    // true.
    return std::isfinite(cx) && std::isfinite(cy);
}

bool Circ3Pt(const CZandroDPt& p1, const CZandroDPt& p2, const CZandroDPt& p3, CZandroDPt& c, double& r)
{
    double cx, cy;
    if (!CenterPt(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, cx, cy))
        return false;
    c = CZandroDPt(cx, cy);
    r = c.DDist(p1);
    return true;
}

bool Arc3Pt(const CZandroDPt& p1, const CZandroDPt& p2, const CZandroDPt& p3, CZandroDPt& c, double& r, bool& cw)
{
    if (!Circ3Pt(p1, p2, p3, c, r))
        return false;
    // The turn from p1 over p2 to p3 gives the direction: (0,0), (1,1), (2,0) has the cross
    // product -2 and is clockwise.
    cw = Cross(p2 - p1, p3 - p1) < 0.0;
    return true;
}

bool PtOnSeg(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& p) { return PtOnSegT(a, b, p); }

bool PtOnArc(const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e, double r, bool cw, const CZandroDPt& p)
{
    // Needs both the right distance from the centre and a direction within the sweep; either alone
    // would accept points off the arc.
    return std::fabs(p.DDist(c) - r) <= kZandroEps && p.InSweep(c, s, e, cw, false);
}

int LineXLine(const CZandroDPt& a1, const CZandroDPt& a2, const CZandroDPt& b1, const CZandroDPt& b2, CZandroDPt& p1,
              CZandroDPt& p2)
{
    return LineXLineT(a1, a2, b1, b2, p1, p2);
}
int LineXSeg(const CZandroDPt& a1, const CZandroDPt& a2, const CZandroDPt& b1, const CZandroDPt& b2, CZandroDPt& p1,
             CZandroDPt& p2)
{
    return LineXSegT(a1, a2, b1, b2, p1, p2);
}
int SegXSeg(const CZandroDPt& a1, const CZandroDPt& a2, const CZandroDPt& b1, const CZandroDPt& b2, CZandroDPt& p1,
            CZandroDPt& p2)
{
    return SegXSegT(a1, a2, b1, b2, p1, p2);
}
int LineXCirc(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& c, double r, CZandroDPt& p1, CZandroDPt& p2)
{
    return LineXCircT(a, b, c, r, p1, p2);
}
int SegXCirc(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& c, double r, CZandroDPt& p1, CZandroDPt& p2)
{
    return SegXCircT(a, b, c, r, p1, p2);
}
int LineXArc(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e,
             double r, bool cw, CZandroDPt& p1, CZandroDPt& p2)
{
    return LineXArcT(a, b, s, c, e, r, cw, p1, p2);
}
int SegXArc(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e,
            double r, bool cw, CZandroDPt& p1, CZandroDPt& p2)
{
    return SegXArcT(a, b, s, c, e, r, cw, p1, p2);
}
int CircXCirc(const CZandroDPt& c1, double r1, const CZandroDPt& c2, double r2, CZandroDPt& p1, CZandroDPt& p2)
{
    return CircXCircT(c1, r1, c2, r2, p1, p2);
}
int CircXCirc2Int(const CZandroDPt& c1, double r1, const CZandroDPt& c2, double r2, CZandroDPt& p1, CZandroDPt& p2)
{
    return CircXCirc2IntT(c1, r1, c2, r2, p1, p2);
}
int ArcXCirc(const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e, double r, bool cw, const CZandroDPt& c2,
             double r2, CZandroDPt& p1, CZandroDPt& p2)
{
    return ArcXCircT(s, c, e, r, cw, c2, r2, p1, p2);
}
int ArcXArc(const CZandroDPt& s1, const CZandroDPt& c1, const CZandroDPt& e1, double r1, bool cw1, const CZandroDPt& s2,
            const CZandroDPt& c2, const CZandroDPt& e2, double r2, bool cw2, CZandroDPt& p1, CZandroDPt& p2)
{
    return ArcXArcT(s1, c1, e1, r1, cw1, s2, c2, e2, r2, cw2, p1, p2);
}
// LineXSegT calls this overload from its integer form too, to get a distance free of grid
// rounding.
double LineDDPt(const CZandroDPt& p, const CZandroDPt& a, const CZandroDPt& b, CZandroDPt& foot)
{
    return LineDDPtT(p, a, b, foot);
}
double PtDDSeg(const CZandroDPt& p, const CZandroDPt& a, const CZandroDPt& b, CZandroDPt& closest)
{
    return PtDDSegT(p, a, b, closest);
}
double PtDDArc(const CZandroDPt& p, const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e, double r, bool cw,
               CZandroDPt& closest)
{
    return PtDDArcT(p, s, c, e, r, cw, closest);
}
double LineDDSeg(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& c, const CZandroDPt& d, CZandroDPt& onLine,
                 CZandroDPt& onSeg)
{
    return LineDDSegT(a, b, c, d, onLine, onSeg);
}
double LineDDArc(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& s, const CZandroDPt& c,
                 const CZandroDPt& e, double r, bool cw, CZandroDPt& onLine, CZandroDPt& onArc)
{
    return LineDDArcT(a, b, s, c, e, r, cw, onLine, onArc);
}
double SegDDSeg(const CZandroDPt& a1, const CZandroDPt& a2, const CZandroDPt& b1, const CZandroDPt& b2, CZandroDPt& o1,
                CZandroDPt& o2)
{
    return SegDDSegT(a1, a2, b1, b2, o1, o2);
}
double SegDDArc(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e,
                double r, bool cw, CZandroDPt& onSeg, CZandroDPt& onArc)
{
    return SegDDArcT(a, b, s, c, e, r, cw, onSeg, onArc);
}
double ArcDDArc(const CZandroDPt& s1, const CZandroDPt& c1, const CZandroDPt& e1, double r1, bool cw1,
                const CZandroDPt& s2, const CZandroDPt& c2, const CZandroDPt& e2, double r2, bool cw2, CZandroDPt& o1,
                CZandroDPt& o2)
{
    return ArcDDArcT(s1, c1, e1, r1, cw1, s2, c2, e2, r2, cw2, o1, o2);
}
void ExtremePts(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& c, CZandroDPt& first, CZandroDPt& second)
{
    ExtremePtsT(a, b, c, first, second);
}

// ================================================================ integer forms

Zandro_SIDE Side(const CZandroPt& a, const CZandroPt& b)
{
    // Directions along an axis are settled by signs alone, without a product. A zero vector a also
    // comes here and is treated as pointing up, so b to its right gives Zandro_RIGHT.
    if (a.x == 0) {
        if (b.x == 0)
            return Zandro_ON;
        if (a.y >= 0)
            return b.x > 0 ? Zandro_RIGHT : Zandro_LEFT;
        return b.x > 0 ? Zandro_LEFT : Zandro_RIGHT;
    }
    if (a.y == 0) {
        if (b.y == 0)
            return Zandro_ON;
        if (a.x > 0)
            return b.y > 0 ? Zandro_LEFT : Zandro_RIGHT;
        return b.y > 0 ? Zandro_RIGHT : Zandro_LEFT;
    }
    // The products are formed in double because int ones could overflow. For a (2,1) and b (1,2) c
    // is 4 - 1 = 3, which is left. Very large products are rounded, so nearly parallel long
    // vectors can come out as Zandro_ON.
    const double c = (double)a.x * b.y - (double)a.y * b.x;
    if (c == 0.0)
        return Zandro_ON;
    return c > 0.0 ? Zandro_LEFT : Zandro_RIGHT;
}

CZandroPt SegMidPt(const CZandroPt& a, const CZandroPt& b)
{
    // Adding in double avoids the int overflow that two large coordinates of the same sign would
    // cause.
    return CZandroPt(ZRound(((double)a.x + b.x) / 2.0), ZRound(((double)a.y + b.y) / 2.0));
}

CZandroPt ProjEndPt(const CZandroPt& a, const CZandroPt& b, double dist)
{
    // The sum is taken in long long and then saturated, so a long projection stops at the int
    // limit instead of wrapping round.
    if (a == b)
        return CZandroPt(CZandroPt::SatInt((long long)a.x + ZRound(dist)), a.y);
    return CZandroPt(ProjEndPt(CZandroDPt(a), CZandroDPt(b), dist));
}

CZandroPt ArcMidPt(const CZandroPt& s, const CZandroPt& c, const CZandroPt& e, bool cw)
{
    if (s == e)
        return s.Rotate(c, 180.0);
    const CZandroPt& P = cw ? e : s;
    const CZandroPt& Q = cw ? s : e;
    const double a = (P - c).Angle();
    double b = (Q - c).Angle();
    if (b < a)
        b += 360.0;
    return P.Rotate(c, (b - a) / 2.0);
}

bool IsFlat(const CZandroPt& s, const CZandroPt& c, const CZandroPt& e, bool cw, int tol)
{
    return ArcMidPt(s, c, e, cw).Dist(SegMidPt(s, e)) <= tol;
}

bool Circ3Pt(const CZandroPt& p1, const CZandroPt& p2, const CZandroPt& p3, CZandroPt& c, int& r)
{
    if (p1 == p2 || p2 == p3 || p1 == p3)
        return false;
    double cx, cy;
    if (!CenterPt(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, cx, cy))
        return false;
    const double rr = CZandroDPt(cx, cy).DDist(CZandroDPt(p1));
    // Tests the range before rounding, since points nearly in line can have a centre far outside
    // int. Comparisons with NaN are false, so that is refused too, and c and r stay untouched on
    // failure.
    auto inRange = [](double v) { return v > -2147483648.0 && v < 2147483647.0; };
    if (!inRange(cx) || !inRange(cy) || !inRange(rr))
        return false;
    c = CZandroPt(ZRound(cx), ZRound(cy));
    // The radius is measured from the unrounded centre and rounded separately, so it need not
    // match the distance from the returned centre exactly.
    r = ZRound(rr);
    return true;
}

bool Arc3Pt(const CZandroPt& p1, const CZandroPt& p2, const CZandroPt& p3, CZandroPt& c, int& r, bool& cw)
{
    if (!Circ3Pt(p1, p2, p3, c, r))
        return false;
    cw = Cross(CZandroDPt(p2 - p1), CZandroDPt(p3 - p1)) < 0.0;
    return true;
}

bool PtOnSeg(const CZandroPt& a, const CZandroPt& b, const CZandroPt& p) { return PtOnSegT(a, b, p); }

bool PtOnArc(const CZandroPt& s, const CZandroPt& c, const CZandroPt& e, double r, bool cw, const CZandroPt& p)
{
    // The radius must agree to within the tiny double tolerance even for grid points: with centre
    // (0,0) and r 5, (3,4) passes while (4,4), about 5.66 away, does not.
    return std::fabs(p.DDist(c) - r) <= kZandroEps && p.InSweep(c, s, e, cw, false);
}

int LineXLine(const CZandroPt& a1, const CZandroPt& a2, const CZandroPt& b1, const CZandroPt& b2, CZandroPt& p1,
              CZandroPt& p2)
{
    return LineXLineT(a1, a2, b1, b2, p1, p2);
}
int LineXSeg(const CZandroPt& a1, const CZandroPt& a2, const CZandroPt& b1, const CZandroPt& b2, CZandroPt& p1,
             CZandroPt& p2)
{
    return LineXSegT(a1, a2, b1, b2, p1, p2);
}
int SegXSeg(const CZandroPt& a1, const CZandroPt& a2, const CZandroPt& b1, const CZandroPt& b2, CZandroPt& p1,
            CZandroPt& p2)
{
    return SegXSegT(a1, a2, b1, b2, p1, p2);
}
int LineXCirc(const CZandroPt& a, const CZandroPt& b, const CZandroPt& c, double r, CZandroPt& p1, CZandroPt& p2)
{
    return LineXCircT(a, b, c, r, p1, p2);
}
int SegXCirc(const CZandroPt& a, const CZandroPt& b, const CZandroPt& c, double r, CZandroPt& p1, CZandroPt& p2)
{
    return SegXCircT(a, b, c, r, p1, p2);
}
int LineXArc(const CZandroPt& a, const CZandroPt& b, const CZandroPt& s, const CZandroPt& c, const CZandroPt& e,
             double r, bool cw, CZandroPt& p1, CZandroPt& p2)
{
    return LineXArcT(a, b, s, c, e, r, cw, p1, p2);
}
int SegXArc(const CZandroPt& a, const CZandroPt& b, const CZandroPt& s, const CZandroPt& c, const CZandroPt& e,
            double r, bool cw, CZandroPt& p1, CZandroPt& p2)
{
    return SegXArcT(a, b, s, c, e, r, cw, p1, p2);
}
int CircXCirc(const CZandroPt& c1, double r1, const CZandroPt& c2, double r2, CZandroPt& p1, CZandroPt& p2)
{
    return CircXCircT(c1, r1, c2, r2, p1, p2);
}
int CircXCirc2Int(const CZandroPt& c1, double r1, const CZandroPt& c2, double r2, CZandroPt& p1, CZandroPt& p2)
{
    return CircXCirc2IntT(c1, r1, c2, r2, p1, p2);
}
int ArcXCirc(const CZandroPt& s, const CZandroPt& c, const CZandroPt& e, double r, bool cw, const CZandroPt& c2,
             double r2, CZandroPt& p1, CZandroPt& p2)
{
    return ArcXCircT(s, c, e, r, cw, c2, r2, p1, p2);
}
int ArcXArc(const CZandroPt& s1, const CZandroPt& c1, const CZandroPt& e1, double r1, bool cw1, const CZandroPt& s2,
            const CZandroPt& c2, const CZandroPt& e2, double r2, bool cw2, CZandroPt& p1, CZandroPt& p2)
{
    return ArcXArcT(s1, c1, e1, r1, cw1, s2, c2, e2, r2, cw2, p1, p2);
}
double LineDDPt(const CZandroPt& p, const CZandroPt& a, const CZandroPt& b, CZandroPt& foot)
{
    return LineDDPtT(p, a, b, foot);
}
double PtDDSeg(const CZandroPt& p, const CZandroPt& a, const CZandroPt& b, CZandroPt& closest)
{
    return PtDDSegT(p, a, b, closest);
}
double PtDDArc(const CZandroPt& p, const CZandroPt& s, const CZandroPt& c, const CZandroPt& e, double r, bool cw,
               CZandroPt& closest)
{
    return PtDDArcT(p, s, c, e, r, cw, closest);
}
double LineDDSeg(const CZandroPt& a, const CZandroPt& b, const CZandroPt& c, const CZandroPt& d, CZandroPt& onLine,
                 CZandroPt& onSeg)
{
    return LineDDSegT(a, b, c, d, onLine, onSeg);
}
double LineDDArc(const CZandroPt& a, const CZandroPt& b, const CZandroPt& s, const CZandroPt& c, const CZandroPt& e,
                 double r, bool cw, CZandroPt& onLine, CZandroPt& onArc)
{
    return LineDDArcT(a, b, s, c, e, r, cw, onLine, onArc);
}
int SegDSeg(const CZandroPt& a1, const CZandroPt& a2, const CZandroPt& b1, const CZandroPt& b2, CZandroPt& o1,
            CZandroPt& o2)
{
    // Only the final value is rounded; the output points are those of the winning candidate.
    return ZRound(SegDDSegT(a1, a2, b1, b2, o1, o2));
}
int SegDArc(const CZandroPt& a, const CZandroPt& b, const CZandroPt& s, const CZandroPt& c, const CZandroPt& e,
            double r, bool cw, CZandroPt& onSeg, CZandroPt& onArc)
{
    return ZRound(SegDDArcT(a, b, s, c, e, r, cw, onSeg, onArc));
}
int ArcDArc(const CZandroPt& s1, const CZandroPt& c1, const CZandroPt& e1, double r1, bool cw1, const CZandroPt& s2,
            const CZandroPt& c2, const CZandroPt& e2, double r2, bool cw2, CZandroPt& o1, CZandroPt& o2)
{
    return ZRound(ArcDDArcT(s1, c1, e1, r1, cw1, s2, c2, e2, r2, cw2, o1, o2));
}
void ExtremePts(const CZandroPt& a, const CZandroPt& b, const CZandroPt& c, CZandroPt& first, CZandroPt& second)
{
    ExtremePtsT(a, b, c, first, second);
}

// ================================================================ integer helpers

void ComputeRectPts(CZandroPt out[8], const CZandroPt& c, int hw, int hh)
{
    // Sums in long long saturate at the int limits, so a rectangle near the edge of the range is
    // cut off instead of wrapping to the other side.
    const int xh = CZandroPt::SatInt((long long)c.x + hw), xl = CZandroPt::SatInt((long long)c.x - hw);
    const int yh = CZandroPt::SatInt((long long)c.y + hh), yl = CZandroPt::SatInt((long long)c.y - hh);
    // The index order is part of the result: corners 0 to 3 run clockwise from the high x, high y
    // corner with y up, then come the side middles at high y, low y, low x and high x. For centre
    // (10,10), hw 4 and hh 2, out[0] is (14,12) and out[6] is (6,10).
    out[0] = CZandroPt(xh, yh);
    out[1] = CZandroPt(xh, yl);
    out[2] = CZandroPt(xl, yl);
    out[3] = CZandroPt(xl, yh);
    out[4] = CZandroPt(c.x, yh);
    out[5] = CZandroPt(c.x, yl);
    out[6] = CZandroPt(xl, c.y);
    out[7] = CZandroPt(xh, c.y);
}

CZandroPt FindPt(const CZandroPt& ref, const CZandroPt* pts, int count, bool (*compare)(int, int))
{
    // With nothing to choose from, the reference point itself is returned, so a caller cannot tell
    // this from a match at distance 0.
    if (!pts || count < 1)
        return ref;
    CZandroPt best = pts[0];
    int bestDist = ref.Dist(pts[0]);
    for (int i = 1; i < count; ++i) {
        const int d = ref.Dist(pts[i]);
        // compare gets the new distance and the best so far, and true makes the new point win. A
        // less-than picks the nearest point, a greater-than the farthest, and either keeps the
        // earlier one on a tie. With a null compare the first point stays.
        if (compare && compare(d, bestDist)) {
            best = pts[i];
            bestDist = d;
        }
    }
    return best;
}

void RotatePtArray(CZandroPt* pts, int count, double angle)
{
    // A null array, or a count of zero or less, changes nothing.
    if (!pts)
        return;
    for (int i = 0; i < count; ++i)
        pts[i] = pts[i].Rotate(angle);
}

void DeleteSmallOffPairs(TZandroList<CZandroPt*>* list, int minGap)
{
    if (!list || list->GetCount() < 2)
        return;
    // Starts at the second node, so the pairs examined are second with third, fourth with fifth
    // and so on: the gaps between the intervals that the first with second, third with fourth
    // form.
    auto* n1 = list->GetNext(list->GetStart());
    while (n1) {
        auto* n2 = list->GetNext(n1);
        // Stops when no partner is left, including the case where GetNext comes round to the
        // start.
        if (!n2 || n2 == list->GetStart())
            break;
        // Fetched before the deletions, because n2 can no longer be asked for its successor
        // afterwards.
        auto* after = list->GetNext(n2);
        const CZandroPt* a = n1->Obj();
        const CZandroPt* b = n2->Obj();
        // With x values 0, 10, 12, 20 and minGap 5, the gap from 10 to 12 is 2, so both nodes go
        // and 0 and 20 remain as one interval. A falling pair has a negative gap and is removed as
        // well for a positive minGap; a pair with a null entry is kept.
        if (a && b && (long long)b->x - a->x < minGap) {
            list->Delete(n1);
            list->Delete(n2);
        }
        n1 = after;
    }
}

bool SectorPt(const CZandroPt& start, const CZandroPt& c, const CZandroPt& e, double r, bool cw, double sagitta,
              CZandroPt& out)
{
    // The negated comparison also refuses a NaN radius; the division by r squared below needs r
    // above zero.
    if (!(r > 0.0))
        return false;
    // Square of half the chord whose arc rises by sagitta. The law of cosines then turns the chord
    // into its central angle: r 10 and sagitta 2 give half 36, arg 0.28 and t about 1.287 radians.
    const double half = r * r - (r - sagitta) * (r - sagitta);
    // The clamp keeps acos defined when the input or rounding pushes the cosine outside -1 to 1.
    const double arg = std::clamp(1.0 - 4.0 * half / (2.0 * r * r), -1.0, 1.0);
    const double t = std::acos(arg);
    const double sweep = start.RadianSweep(c, e, cw);
    // The step must end strictly before the arc does; if it reaches e or passes it, the result is
    // false and out is left alone.
    if (t < sweep) {
        out = start.RadianRotate(c, t, cw);
        return true;
    }
    return false;
}

// Area between the arc and its chord. The radius is the mean of the two end distances, as rounded
// grid points need not be equally far from the centre.
double ArcSegmentArea(const CZandroPt& s, const CZandroPt& c, const CZandroPt& e, bool cw)
{
    constexpr double kPi = 3.141592653589;
    const double r = (s.DDist(c) + e.DDist(c)) / 2.0;
    const double t = s.RadianSweep(c, e, cw);
    // Sweeps that round to 3.14 count as exact half circles, which bridges the switch between the
    // two formulas below.
    if (ZRound(100.0 * t) == 314)
        return r * r * kPi / 2.0;
    if (t <= kPi)
        return r * r * (t - std::sin(t)) / 2.0;
    // For more than half a circle, the small segment on the other side is taken off the full disc.
    // With r 10 a quarter sweep has about 28.54, so a three-quarter sweep has about 314.16 - 28.54
    // = 285.62.
    const double tOpp = 2.0 * kZandroPi - t;
    return r * r * kPi - r * r * (tOpp - std::sin(tOpp)) / 2.0;
}
