/*
 * Checks the intersection, extent, distance and arc-construction routines for points held as int
 * and as double. Nearly all expected values are worked out by hand; the exception is the arc box,
 * which is also compared with a slow reference on random arcs. Routines return a count or a flag
 * and write points through reference arguments, so a test asserts the answer first and reads the
 * outputs after it. The same output variables serve several calls in a row, so the order of the
 * calls within a test matters. The last test feeds extreme and coincident points to the routines,
 * mostly without comparing results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include "geom/Intersect.h"
#include "geom/PointOps.h"

namespace {

using P = TPt<int>;
using PD = TPt<double>;

void ExpectPt(const P& p, int x, int y)
{
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
}

// Roots and divisions leave small errors in the double forms, so these are compared within a
// tolerance, while integer results must match exactly.
void ExpectNear(const PD& p, double x, double y, double tol = 1e-6)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

// Copies the list from head to tail, so a test can check the order of the points by index and not
// just their number.
template <typename T>
std::vector<TPt<T>> Items(TList<TPt<T>>& list)
{
    std::vector<TPt<T>> v;
    for (auto* n = list.GetHead(); n; n = n->GetNext())
        v.push_back(n->GetValue());
    return v;
}

TEST(Intersect, SolveQuadratic)
{
    // Roots are expected in rising order: x² - 3x + 2 gives 1, then 2. With a = 0 the equation is
    // linear, so 2x - 4 gives the single root 2, and with a = b = 0 there is none. The x2 column
    // counts only where n is 2.
    struct Case {
        double a, b, c;
        int n;
        double x1, x2;
    } cases[] = {
        {1, -3, 2, 2, 1, 2}, {1, 2, 1, 1, -1, 0}, {1, 0, 1, 0, 0, 0}, {0, 2, -4, 1, 2, 0}, {0, 0, 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        double x1 = 0, x2 = 0;
        ASSERT_EQ(SolveQuadratic(c.a, c.b, c.c, x1, x2), c.n) << c.a << " " << c.b << " " << c.c;
        if (c.n >= 1) {
            EXPECT_DOUBLE_EQ(x1, c.x1);
        }
        if (c.n == 2) {
            EXPECT_DOUBLE_EQ(x2, c.x2);
        }
    }
}

TEST(Intersect, CircleCircle)
{
    PD o1(0, 0), o2(0, 0);
    // Centre distance past the sum of the radii by exactly 1: touching, one point.
    ASSERT_EQ(CircleCircleIntersection(PD(0, 0), 10, PD(21, 0), 10, o1, o2), 1);
    // The point lies on the second circle, 21 - 10 = 11, and not in the middle of the gap at 10.5.
    ExpectNear(o1, 11, 0);
    // By 1.5: none.
    EXPECT_EQ(CircleCircleIntersection(PD(0, 0), 10, PD(21.5, 0), 10, o1, o2), 0);

    P i1(0, 0), i2(0, 0);
    // The common chord lies halfway between the centres, at x = 3, and reaches sqrt(25 - 9) = 4 to
    // each side.
    ASSERT_EQ(CircleCircleIntersection(P(0, 0), 5, P(6, 0), 5, i1, i2), 2);
    ExpectPt(i1, 3, -4);
    ExpectPt(i2, 3, 4);
    // Here the first point is left of the line from centre to centre, while in the call before it
    // was on the right. What stays the same is that the lower coordinate comes first.
    ASSERT_EQ(CircleCircleIntersection(P(0, 0), 5, P(0, 6), 5, i1, i2), 2);
    ExpectPt(i1, -4, 3);
    ExpectPt(i2, 4, 3);
    // Touching from inside.
    ASSERT_EQ(CircleCircleIntersection(P(0, 0), 10, P(5, 0), 5, i1, i2), 1);
    ExpectPt(i1, 10, 0);
    // Concentric and nested circles: none; coincident points: no division by zero.
    EXPECT_EQ(CircleCircleIntersection(P(7, 7), 10, P(7, 7), 5, i1, i2), 0);
    EXPECT_EQ(CircleCircleIntersection(P(7, 7), 10, P(7, 7), 10, i1, i2), 0);
    EXPECT_EQ(CircleCircleIntersection(P(0, 0), 100, P(3, 0), 5, i1, i2), 0);
    // Two circles of radius 0 in one place share exactly one point, so the count is 1, while equal
    // circles of radius 10 share endlessly many and report 0.
    EXPECT_EQ(CircleCircleIntersection(P(7, 7), 0, P(7, 7), 0, i1, i2), 1);
    ExpectPt(i1, 7, 7);
}

TEST(Intersect, LineAndSegmentWithCircle)
{
    PD o1(0, 0), o2(0, 0);
    ASSERT_EQ(LineCircleIntersection(PD(-20, 0), PD(20, 0), PD(0, 0), 10, o1, o2), 2);
    ExpectNear(o1, -10, 0);
    ExpectNear(o2, 10, 0);
    // Half a unit from tangent: exactly one point, the foot of the perpendicular.
    ASSERT_EQ(LineCircleIntersection(PD(-20, 10.5), PD(20, 10.5), PD(0, 0), 10, o1, o2), 1);
    ExpectNear(o1, 0, 10.5);
    EXPECT_EQ(LineCircleIntersection(PD(-20, 11.5), PD(20, 11.5), PD(0, 0), 10, o1, o2), 0);
    // No direction: no point.
    EXPECT_EQ(LineCircleIntersection(PD(3, 3), PD(3, 3), PD(0, 0), 10, o1, o2), 0);

    P i1(0, 0), i2(0, 0);
    // The line also meets the circle at (-10, 0), but that is behind the segment's start. The
    // point that is left goes into the first output.
    ASSERT_EQ(SegmentCircleIntersection(P(0, 0), P(20, 0), P(0, 0), 10, i1, i2), 1);
    ExpectPt(i1, 10, 0);
    ASSERT_EQ(SegmentCircleIntersection(TLine<int>(P(-20, 0), P(20, 0)), P(0, 0), 10, i1, i2), 2);
    ExpectPt(i1, -10, 0);
    ExpectPt(i2, 10, 0);
    ASSERT_EQ(LineCircleIntersection(TLine<int>(P(0, -20), P(0, 20)), P(0, 0), 10, i1, i2), 2);
    ExpectPt(i1, 0, -10);
    ExpectPt(i2, 0, 10);
}

TEST(Intersect, LinesSegmentsAndCirclesWithArcs)
{
    // Upper half circle of radius 10, counter-clockwise.
    const P s(10, 0), c(0, 0), e(-10, 0);
    P i1(0, 0), i2(0, 0);
    // The line meets the whole circle at (0, -10) and (0, 10). Only the second lies on the
    // counter-clockwise arc, and it moves up into i1; with the clockwise flag the same ends
    // describe the lower half and (0, -10) remains.
    ASSERT_EQ(LineArcIntersection(P(0, -20), P(0, 20), s, c, e, false, i1, i2), 1);
    ExpectPt(i1, 0, 10);
    ASSERT_EQ(LineArcIntersection(TLine<int>(P(0, -20), P(0, 20)), s, c, e, true, i1, i2), 1);
    ExpectPt(i1, 0, -10);
    // The two points only give the direction: the line runs on past them and meets the arc at both
    // its ends, which count as part of it.
    ASSERT_EQ(LineArcIntersection(P(-1, 0), P(1, 0), s, c, e, false, i1, i2), 2);
    ExpectPt(i1, -10, 0);
    ExpectPt(i2, 10, 0);

    // The segment stops at distance 5 from the centre, short of the radius 10, although its line
    // does reach the arc.
    EXPECT_EQ(SegmentArcIntersection(P(0, 0), P(0, 5), s, c, e, false, i1, i2), 0);
    // At y = 6 the circle has x = -8 and 8, as 64 + 36 = 100; the segment ends at x = 0 and so
    // reaches only the first.
    ASSERT_EQ(SegmentArcIntersection(TLine<int>(P(-20, 6), P(0, 6)), s, c, e, false, i1, i2), 1);
    ExpectPt(i1, -8, 6);
    PD o1(0, 0), o2(0, 0);
    ASSERT_EQ(SegmentArcIntersection(PD(-20, 6), PD(20, 6), PD(10, 0), PD(0, 0), PD(-10, 0), false, o1, o2), 2);
    ExpectNear(o1, -8, 6);
    ExpectNear(o2, 8, 6);

    // The circles meet at x = 5, y = sqrt(100 - 25) = 8.66 and its mirror image, rounded to 9 and
    // -9. The direction flag decides which of the two is on the arc.
    ASSERT_EQ(ArcCircleIntersection(s, c, e, false, P(10, 0), 10, i1, i2), 1);
    ExpectPt(i1, 5, 9);
    ASSERT_EQ(ArcCircleIntersection(s, c, e, true, P(10, 0), 10, i1, i2), 1);
    ExpectPt(i1, 5, -9);

    // Two half circles facing each other meet only where both spans hold.
    ASSERT_EQ(ArcArcIntersection(s, c, e, false, P(0, 0), P(10, 0), P(20, 0), false, i1, i2), 0);
    ASSERT_EQ(ArcArcIntersection(s, c, e, false, P(20, 0), P(10, 0), P(0, 0), false, i1, i2), 1);
    ExpectPt(i1, 5, 9);
    // Equal start and end mean a whole circle in either direction, so both meeting points remain.
    ASSERT_EQ(ArcArcIntersection(PD(10, 0), PD(0, 0), PD(10, 0), false, PD(20, 0), PD(10, 0), PD(20, 0), true, o1, o2),
              2);
}

TEST(Intersect, LineIntersection)
{
    P i(0, 0);
    ASSERT_TRUE(LineIntersection(P(0, 0), P(10, 10), P(0, 10), P(10, 0), i));
    ExpectPt(i, 5, 5);
    // A vertical line has no finite slope; it is tried as the first line here and as the second in
    // the next call.
    ASSERT_TRUE(LineIntersection(P(5, 0), P(5, 10), P(0, 3), P(10, 3), i));
    ExpectPt(i, 5, 3);
    ASSERT_TRUE(LineIntersection(TLine<int>(P(0, 3), P(10, 3)), TLine<int>(P(5, 0), P(5, 10)), i));
    ExpectPt(i, 5, 3);
    // Known values show that the two failing calls below, one with parallel lines and one with a
    // line that has no direction, leave the output untouched.
    i = P(1, 1);
    EXPECT_FALSE(LineIntersection(P(0, 0), P(10, 10), P(0, 1), P(10, 11), i));
    EXPECT_FALSE(LineIntersection(P(0, 0), P(0, 0), P(0, 1), P(10, 11), i));
    ExpectPt(i, 1, 1);
    // The meeting point lies past the 32-bit range: the double form finds it, the integer form refuses.
    PD d(0, 0);
    // The second line falls by 1 over 2000000000, so it reaches y = 0 only at x = 4000000000,
    // above INT_MAX, 2147483647.
    ASSERT_TRUE(LineIntersection(PD(0, 0), PD(1, 0), PD(0, 2), PD(2000000000, 1), d));
    EXPECT_NEAR(d.x, 4e9, 1);
    EXPECT_FALSE(LineIntersection(P(0, 0), P(1, 0), P(0, 2), P(2000000000, 1), i));
}

TEST(Intersect, SegmentIntersection)
{
    P i(0, 0);
    // Meeting at a shared end point.
    ASSERT_TRUE(SegmentIntersection(P(0, 0), P(10, 10), P(10, 10), P(20, 0), i));
    ExpectPt(i, 10, 10);
    ASSERT_TRUE(SegmentIntersection(TLine<int>(P(0, 0), P(10, 10)), TLine<int>(P(0, 10), P(10, 0)), i));
    ExpectPt(i, 5, 5);
    // The lines meet outside the first segment: the point is written, the answer is false.
    EXPECT_FALSE(SegmentIntersection(P(0, 0), P(4, 4), P(0, 10), P(10, 0), i));
    ExpectPt(i, 5, 5);
    // The double form differs from the integer form above: when it answers false, d still holds
    // (9, 9).
    PD d(9, 9);
    EXPECT_FALSE(SegmentIntersection(PD(0, 0), PD(4, 4), PD(0, 10), PD(10, 0), d));
    ExpectNear(d, 9, 9);
    ASSERT_TRUE(SegmentIntersection(PD(0, 0), PD(10, 0), PD(5, -5), PD(5, 5), d));
    ExpectNear(d, 5, 0);
    // Whole-range segments: no overflow.
    ASSERT_TRUE(
        SegmentIntersection(P(INT_MIN, INT_MIN), P(INT_MAX, INT_MAX), P(INT_MIN, INT_MAX), P(INT_MAX, INT_MIN), i));
    // The diagonals cross at (-0.5, -0.5), and halves round away from zero. Each segment spans
    // 4294967295 per axis, more than an int difference can hold.
    ExpectPt(i, -1, -1);
}

TEST(Intersect, PerpendicularFoot)
{
    // The point comes first, then two points of the line. In the second call (0, 10) drops onto
    // the diagonal at (5, 5).
    ExpectPt(PerpendicularFoot(P(5, 5), P(0, 0), P(10, 0)), 5, 0);
    ExpectPt(PerpendicularFoot(P(0, 10), P(0, 0), P(10, 10)), 5, 5);
    // A line given by two equal points has no direction; the answer is then the origin and not (3,
    // 3), so a caller cannot tell it from a real foot at (0, 0).
    ExpectPt(PerpendicularFoot(P(5, 5), P(3, 3), P(3, 3)), 0, 0);
}

TEST(Intersect, LineAndSegmentWithRectangle)
{
    const TRct<int> r(0, 0, 10, 10);
    P i1(0, 0), i2(0, 0);
    // The line is drawn from left to right, yet the right-hand crossing comes first: the order of
    // the outputs does not follow the line's direction.
    ASSERT_EQ(LineRectIntersection(P(-5, 5), P(20, 5), r, i1, i2), 2);
    ExpectPt(i1, 10, 5);
    ExpectPt(i2, 0, 5);
    // Through a corner: the corner once.
    ASSERT_EQ(LineRectIntersection(P(-5, 5), P(5, -5), r, i1, i2), 1);
    ExpectPt(i1, 0, 0);
    // Each of the two corners belongs to two edges, so four edge crossings must shrink to two
    // distinct points.
    ASSERT_EQ(LineRectIntersection(P(0, 0), P(1, 1), r, i1, i2), 2);
    ExpectPt(i1, 0, 0);
    ExpectPt(i2, 10, 10);
    EXPECT_EQ(LineRectIntersection(P(-5, 20), P(20, 20), r, i1, i2), 0);
    // An inverted rectangle is put in order first.
    ASSERT_EQ(LineRectIntersection(P(-5, 5), P(20, 5), TRct<int>(10, 10, 0, 0), i1, i2), 2);
    PD d1(0, 0), d2(0, 0);
    // Both given points are near the bottom edge, but the line runs on and also meets the top edge
    // at y = 10.
    ASSERT_EQ(LineRectIntersection(PD(5, -1), PD(5, 1), TRct<double>(0, 0, 10, 10), d1, d2), 2);
    ExpectNear(d1, 5, 0);
    ExpectNear(d2, 5, 10);

    // A segment that ends inside gives one point.
    ASSERT_EQ(SegmentRectIntersection(P(5, 5), P(20, 5), r, i1, i2), 1);
    ExpectPt(i1, 10, 5);
    ASSERT_EQ(SegmentRectIntersection(P(-5, 5), P(20, 5), r, i1, i2), 2);
    ExpectPt(i1, 10, 5);
    ExpectPt(i2, 0, 5);
    // The line through this segment crosses the rectangle; the segment itself starts beyond the
    // right edge.
    EXPECT_EQ(SegmentRectIntersection(P(20, 5), P(30, 5), r, i1, i2), 0);
    ASSERT_EQ(SegmentRectIntersection(PD(5, 5), PD(5, 20), TRct<double>(0, 0, 10, 10), d1, d2), 1);
    ExpectNear(d1, 5, 10);
}

TEST(Intersect, ToDoubleRectKeepsTheEmptyValue)
{
    // The empty rectangle is marked by its first corner being greater than its second. Putting
    // corners in order, as happens to (5, 6, 1, 2) below, would turn it into one covering nearly
    // the whole range, so it must pass through unsorted.
    const TRct<double> e = ToDoubleRect(TRct<int>::Empty());
    EXPECT_EQ(e.x1, static_cast<double>(INT_MAX));
    EXPECT_EQ(e.x2, -static_cast<double>(INT_MAX));
    const TRct<double> s = ToDoubleRect(TRct<int>(5, 6, 1, 2));
    EXPECT_EQ(s.x1, 1.0);
    EXPECT_EQ(s.y1, 2.0);
    EXPECT_EQ(s.x2, 5.0);
    EXPECT_EQ(s.y2, 6.0);
}

TEST(Intersect, CircleAndArcWithRectangle)
{
    TList<TPt<double>> dl;
    dl.AddTail(PD(99, 99));  // emptied first
    ASSERT_EQ(CircleRectIntersections(PD(0, 0), 5, TRct<double>(0, 0, 10, 10), dl), 2);
    auto d = Items(dl);
    ExpectNear(d[0], 5, 0);
    ExpectNear(d[1], 0, 5);

    // A circle through a corner: appended from both edges.
    ASSERT_EQ(CircleRectIntersections(PD(0, 0), 5000, TRct<double>(3000, 4000, 13000, 14000), dl), 2);
    d = Items(dl);
    ExpectNear(d[0], 3000, 4000);
    ExpectNear(d[1], 3000, 4000);
    // The integer arc form drops a point that rounds to the one before.
    TList<TPt<int>> il;
    EXPECT_EQ(
        ArcRectIntersections(PD(5000, 0), PD(0, 0), PD(5000, 0), false, TRct<double>(3000, 4000, 13000, 14000), dl), 2);
    ASSERT_EQ(ArcRectIntersections(P(5000, 0), P(0, 0), P(5000, 0), false, TRct<int>(3000, 4000, 13000, 14000), il), 1);
    ExpectPt(Items(il)[0], 3000, 4000);

    // Crossings come sorted by their sweep from the arc's start.
    ASSERT_EQ(ArcRectIntersections(P(20, 0), P(0, 0), P(-20, 0), false, TRct<int>(-30, 10, 30, 30), il), 2);
    auto v = Items(il);
    ExpectPt(v[0], 17, 10);
    ExpectPt(v[1], -17, 10);
    ASSERT_EQ(ArcRectIntersections(P(-20, 0), P(0, 0), P(20, 0), true, TRct<int>(-30, 10, 30, 30), il), 2);
    v = Items(il);
    ExpectPt(v[0], -17, 10);
    ExpectPt(v[1], 17, 10);
    // A crossing at the start itself comes first.
    ASSERT_EQ(ArcRectIntersections(P(10, 0), P(0, 0), P(0, 10), false, TRct<int>(8, 0, 20, 20), il), 2);
    v = Items(il);
    ExpectPt(v[0], 10, 0);
    ExpectPt(v[1], 8, 6);
    // Off the arc: nothing, and the list is emptied.
    EXPECT_EQ(ArcRectIntersections(P(20, 0), P(0, 0), P(-20, 0), false, TRct<int>(-30, -30, 30, -10), il), 0);
    EXPECT_EQ(il.GetCount(), 0);
}

TEST(Intersect, TouchesRect)
{
    const TRct<int> r(0, 0, 100, 100);
    // The fourth arc has both ends outside. Its radius is 200 about (150, -150), so it cuts the
    // bottom edge near x = 150 - 132 = 18. In the last case the circle of radius 450 encloses the
    // rectangle without touching it: an arc is a curve here, not a filled disc.
    struct ArcCase {
        P s, c, e;
        bool cw, touches;
    } arcs[] = {
        {P(50, 50), P(0, 0), P(-50, 50), false, true},  // start inside
        {P(150, 50), P(100, 50), P(50, 50), false, true},  // end inside
        {P(200, 50), P(150, 50), P(100, 50), true, true},  // end on the edge
        {P(350, -150), P(150, -150), P(-50, -150), false, true},  // bulges up through the bottom edge
        {P(350, -150), P(150, -150), P(-50, -150), true, false},  // the lower half stays below
        {P(500, 50), P(50, 50), P(500, 50), false, false},  // a circle around the rectangle
    };
    for (const ArcCase& a : arcs)
        EXPECT_EQ(ArcTouchesRect(a.s, a.c, a.e, a.cw, r), a.touches) << a.s.x << "," << a.s.y << " cw " << a.cw;

    // Boxes around the segments are not enough to decide. (-50, 45) to (45, -50) runs along x + y
    // = -5 and just misses the corner (0, 0), while (-50, 50) to (50, -50) runs through that
    // corner and touches; both boxes overlap the rectangle.
    struct SegCase {
        P a, b;
        bool touches;
    } segs[] = {
        {P(50, 50), P(500, 500), true},  {P(-10, 50), P(110, 50), true}, {P(-10, -10), P(-5, 500), false},
        {P(-50, 45), P(45, -50), false}, {P(-50, 50), P(50, -50), true}, {P(100, 100), P(200, 300), true},
    };
    for (const SegCase& s : segs)
        EXPECT_EQ(SegmentTouchesRect(s.a, s.b, r), s.touches) << s.a.x << "," << s.a.y;
}

TEST(Intersect, ArcExtents)
{
    const int r = 1000;
    // A box holds both ends plus those of the four axis points that the arc passes. From (r, 0) to
    // (0, r) counter-clockwise there are no others, but clockwise the arc passes the bottom and
    // the left, which gives the full box. The last row passes only the top, so only y2 grows, from
    // 707 to 1000.
    struct Case {
        P s, e;
        bool cw;
        TRct<int> want;
    } cases[] = {
        {P(r, 0), P(-r, 0), false, TRct<int>(-r, 0, r, r)},
        {P(r, 0), P(-r, 0), true, TRct<int>(-r, -r, r, 0)},
        {P(r, 0), P(0, r), false, TRct<int>(0, 0, r, r)},
        {P(r, 0), P(0, r), true, TRct<int>(-r, -r, r, r)},
        {P(r, 0), P(r, 0), false, TRct<int>(-r, -r, r, r)},
        {P(707, 707), P(-707, 707), false, TRct<int>(-707, 707, 707, r)},
    };
    for (const Case& c : cases) {
        const TRct<int> got = ArcExtents(c.s, P(0, 0), c.e, r, c.cw);
        EXPECT_EQ(got, c.want) << got.x1 << " " << got.y1 << " " << got.x2 << " " << got.y2;
    }
    // The caller's radius is used as given.
    EXPECT_EQ(ArcExtents(P(r, 0), P(0, 0), P(-r, 0), 1200, false), TRct<int>(-1200, 0, 1200, 1200));
}

// The box as the four extreme points tested one by one with the angles found by atan2
// every time: the plain way the quick one must agree with exactly.
int RefAngle(double x, double y)
{
    // The angle is in thousandths of a degree and is cut to a whole number in the first quadrant,
    // before being mirrored into the others. For (-3, 4) that is 53130 and then 180000 - 53130 =
    // 126870; cutting the full angle 126.8699 directly would give 126869.
    const int ci = static_cast<int>(std::trunc(std::atan2(std::fabs(y), std::fabs(x)) * (180000.0 / kGeomPi)));
    int a;
    if (x < 0)
        a = y < 0 ? 180000 + ci : 180000 - ci;
    else
        a = y < 0 ? 360000 - ci : ci;
    // A vector a hair below the positive x axis has ci = 0 and would come out as 360000, so it is
    // folded back to 0.
    return a >= 360000 ? a - 360000 : a;
}

// Starts with the box of the two ends and widens it by each of the four axis points found to be on
// the arc.
TRct<int> RefArcExtents(const P& s, const P& c, const P& e, int radius, bool cw)
{
    int x1 = std::min(s.x, e.x), y1 = std::min(s.y, e.y);
    int x2 = std::max(s.x, e.x), y2 = std::max(s.y, e.y);
    const double r = radius;
    const double offs[4][2] = {{r, 0.0}, {-r, 0.0}, {0.0, r}, {0.0, -r}};
    for (const auto& o : offs) {
        // The sum is made in double, so a centre near the end of the int range cannot overflow
        // before rounding.
        const P p(RoundHalfAway(c.x + o[0]), RoundHalfAway(c.y + o[1]));
        // Points equal to an end or to the centre are accepted without angles; with radius 0 the
        // axis point is the centre itself and has no direction.
        bool in = p == s || p == c || p == e;
        if (!in) {
            // A clockwise arc covers the same points as the counter-clockwise one from its end to
            // its start, so after this swap a single span test does for both.
            const P& from = cw ? e : s;
            const P& to = cw ? s : e;
            // Equal end angles count as a full circle, even if the ends differ by less than a
            // thousandth of a degree. If t is below f, the span passes through 0: from 270000 to
            // 90000, g = 0 is inside and g = 180000 is not.
            const int g = RefAngle(double(p.x) - c.x, double(p.y) - c.y);
            const int f = RefAngle(double(from.x) - c.x, double(from.y) - c.y);
            const int t = RefAngle(double(to.x) - c.x, double(to.y) - c.y);
            in = f == t || (t < f ? g >= f || g <= t : f <= g && g <= t);
        }
        if (in) {
            x1 = std::min(x1, p.x);
            y1 = std::min(y1, p.y);
            x2 = std::max(x2, p.x);
            y2 = std::max(y2, p.y);
        }
    }
    return TRct<int>(x1, y1, x2, y2);
}

TEST(Intersect, ArcExtentsAgreeWithTheAnglesOfEveryExtremePoint)
{
    // A vector on the y axis: the quarter turn the angle maths gives.
    EXPECT_EQ(AngleFrom(P(0, 7), P(0, 0)), RefAngle(0.0, 1.0));
    EXPECT_EQ(AngleFrom(P(0, -7), P(0, 0)), RefAngle(0.0, -1.0));
    // Negative zero is not less than 0, so x = -0.0 takes the right-hand branch and y = -0.0 the
    // upper one. Plain atan2 would see the sign and turn the last angle from 180 into -180
    // degrees.
    EXPECT_EQ(AngleFrom(PD(-0.0, 3.0), PD(0.0, 0.0)), RefAngle(-0.0, 3.0));
    EXPECT_EQ(AngleFrom(PD(-2.0, -0.0), PD(0.0, 0.0)), RefAngle(-2.0, -0.0));

    // With a fixed seed, a run using the same standard library draws the same cases again, so a
    // failure can be repeated.
    std::mt19937 rng(20261218);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto check = [](const P& s, const P& c, const P& e, int r, bool cw) {
        const TRct<int> want = RefArcExtents(s, c, e, r, cw);
        const TRct<int> got = ArcExtents(s, c, e, r, cw);
        ASSERT_EQ(got, want) << s.x << "," << s.y << " " << c.x << "," << c.y << " " << e.x << "," << e.y << " r " << r
                             << (cw ? " cw" : " ccw");
    };
    for (int i = 0; i < 200000; ++i) {
        const P c(pick(-1000000, 1000000), pick(-1000000, 1000000));
        // One case in four gets a radius from 0 to 3, where ends, centre and axis points easily
        // fall on each other.
        const int r = pick(0, 3) == 0 ? pick(0, 3) : pick(1, 500000);
        const auto onCircle = [&](int kind) {
            switch (kind) {
            case 0:  // an axis crossing exactly
                return std::array<P, 4>{P(c.x + r, c.y), P(c.x - r, c.y), P(c.x, c.y + r), P(c.x, c.y - r)}[pick(0, 3)];
            case 1: {  // a hair beside an axis
                const int d = pick(-2, 2);
                return std::array<P, 4>{P(c.x + r, c.y + d), P(c.x - r, c.y + d), P(c.x + d, c.y + r),
                                        P(c.x + d, c.y - r)}[pick(0, 3)];
            }
            default: {
                const double a = std::uniform_real_distribution<double>(0, 2 * kGeomPi)(rng);
                // Rounding both coordinates puts the point up to about 0.7 off the true circle, so
                // the ends rarely match the radius exactly.
                return P(RoundHalfAway(c.x + r * std::cos(a)), RoundHalfAway(c.y + r * std::sin(a)));
            }
            }
        };
        const P s = onCircle(pick(0, 2));
        // Full circles, zero sweep and a hair of sweep come up as the end equal to or beside the start;
        // ends a little further apart are told apart by their order alone, or not.
        const int endKind = pick(0, 6);
        const P e = endKind == 4 ? s
            : endKind == 5       ? P(s.x + pick(-1, 1), s.y + pick(-1, 1))
            : endKind == 6       ? P(s.x + pick(-300, 300), s.y + pick(-300, 300))
                                 : onCircle(pick(0, 2));
        const bool cw = pick(0, 1) == 1;
        check(s, c, e, r, cw);
        // The caller's radius as given, whatever the ends say.
        check(s, c, e, r + pick(-3, 3), cw);
        // A failed ASSERT_EQ inside the lambda leaves only the lambda. Without this test the loop
        // would go on and could report thousands of further cases.
        if (HasFatalFailure())
            return;
    }
    // Extreme points beyond the 32-bit range saturate alike.
    check(P(INT_MAX, 0), P(INT_MAX - 10, 0), P(INT_MAX - 20, 0), 100, false);
    check(P(INT_MIN, 5), P(INT_MIN + 10, 5), P(INT_MIN + 10, 15), 100, true);
    check(P(0, 0), P(0, 0), P(0, 0), 0, false);
}

TEST(Intersect, ArcRectDistance)
{
    const P s(10000, 0), c(0, 0), e(-10000, 0);
    // The nearest pair is the arc's start (10000, 0) and the left edge at x = 20000.
    EXPECT_DOUBLE_EQ(ArcRectDistance(s, c, e, false, TRct<int>(20000, -5000, 30000, 5000)), 10000.0);
    EXPECT_EQ(ArcRectDistanceRounded(s, c, e, false, TRct<int>(20000, -5000, 30000, 5000)), 10000);
    // Crossing the rectangle.
    EXPECT_DOUBLE_EQ(ArcRectDistance(s, c, e, false, TRct<int>(-1000, 9000, 1000, 12000)), 0.0);
    // Above the top of the arc.
    EXPECT_DOUBLE_EQ(ArcRectDistance(s, c, e, false, TRct<int>(-1000, 12000, 1000, 13000)), 2000.0);
    // Below the arc, outside its span: the distance to the nearer end.
    EXPECT_NEAR(ArcRectDistance(s, c, e, false, TRct<int>(9000, -6000, 11000, -3000)), 3000.0, 1e-9);
}

TEST(Intersect, CircleAndArcFromThreePoints)
{
    P centre(0, 0);
    int radius = 0;
    ASSERT_TRUE(CircleFromThreePoints(P(2, 1), P(1, 2), P(0, 1), centre, radius));
    ExpectPt(centre, 1, 1);
    EXPECT_EQ(radius, 1);
    // Starts as the opposite of the expected answer, so the check also proves that the flag was
    // written.
    bool cw = true;
    ASSERT_TRUE(ArcFromThreePoints(P(2, 1), P(1, 2), P(0, 1), centre, radius, cw));
    EXPECT_FALSE(cw);
    ASSERT_TRUE(ArcFromThreePoints(P(0, 1), P(1, 2), P(2, 1), centre, radius, cw));
    EXPECT_TRUE(cw);

    // The first row is not quite straight but is refused as well: the cross product of (1000, 1)
    // and (2000, 0) is -2000, and its size stays below the limit of 2002.
    struct Bad {
        P a, b, c;
    } bad[] = {
        {P(0, 0), P(1000, 1), P(2000, 0)},  // 0.001 * 1001 * 2000 = 2002 >= |k| = 2000
        {P(0, 0), P(10, 10), P(20, 20)},  // collinear
        {P(5, 5), P(5, 5), P(9, 0)},  // coincident
        {P(5, 5), P(9, 0), P(5, 5)},
    };
    for (const Bad& b : bad) {
        // Set again for each row, so any write to the centre by a refused call would show.
        centre = P(-7, -7);
        EXPECT_FALSE(CircleFromThreePoints(b.a, b.b, b.c, centre, radius));
        ExpectPt(centre, -7, -7);
    }
    // Large coordinates keep their precision.
    ASSERT_TRUE(CircleFromThreePoints(P(2001000000, 2000000000), P(2000000000, 2001000000), P(1999000000, 2000000000),
                                      centre, radius));
    ExpectPt(centre, 2000000000, 2000000000);
    EXPECT_EQ(radius, 1000000);
}

TEST(Intersect, QuarterAndRadiusCentres)
{
    P centre(0, 0);
    int radius = 0;
    bool cw = false;
    // The centre sees the ends (0, 0) and (2000, 0) at a right angle from (1000, -1000), so the
    // radius is 1000 * sqrt(2) = 1414. The third point only picks the side: the arc rises 414
    // above the chord, not to the given 500.
    ASSERT_TRUE(QuarterArcCentre(P(0, 0), P(2000, 0), P(1000, 500), centre, radius, cw));
    ExpectPt(centre, 1000, -1000);
    EXPECT_EQ(radius, 1414);
    EXPECT_TRUE(cw);
    ASSERT_TRUE(QuarterArcCentre(P(0, 0), P(2000, 0), P(1000, -500), centre, radius, cw));
    ExpectPt(centre, 1000, 1000);
    EXPECT_FALSE(cw);

    const P s(-600, 0), e(600, 0);
    // Half the chord is 600, so the centre is sqrt(1000² - 600²) = 800 from its middle. With both
    // flags false the result is the short counter-clockwise arc; setting either flag alone moves
    // the centre to the other side of the chord.
    ASSERT_TRUE(ArcCentreFromRadius(s, e, 1000, false, 0, false, centre));
    ExpectPt(centre, 0, 800);
    ASSERT_TRUE(ArcCentreFromRadius(s, e, 1000, false, 0, true, centre));
    ExpectPt(centre, 0, -800);
    ASSERT_TRUE(ArcCentreFromRadius(s, e, 1000, true, 0, false, centre));
    ExpectPt(centre, 0, -800);
    // The diameter equals the chord, so both possible centres fall together in its middle.
    ASSERT_TRUE(ArcCentreFromRadius(s, e, 600, true, 0, false, centre));
    ExpectPt(centre, 0, 0);
    // Chord longer than the diameter: the midpoint within the tolerance, false beyond it.
    ASSERT_TRUE(ArcCentreFromRadius(P(-600, 10), P(600, 20), 590, false, 20, false, centre));
    ExpectPt(centre, 0, 15);
    centre = P(1, 1);
    EXPECT_FALSE(ArcCentreFromRadius(P(-600, 10), P(600, 20), 590, false, 19, false, centre));
    ExpectPt(centre, 1, 1);
}

TEST(Intersect, TangentArcCentre)
{
    P centre(0, 0);
    bool cw = true;
    // The arc leaves (0, 0) in the direction of arrival, along +x, so its centre must be on the y
    // axis. (0, 10) is 10 from both start and end; an end to the left of the direction means
    // counter-clockwise.
    ASSERT_TRUE(TangentArcCentre(P(-10, 0), P(0, 0), P(10, 10), centre, cw));
    EXPECT_FALSE(cw);
    ExpectPt(centre, 0, 10);
    ASSERT_TRUE(TangentArcCentre(P(-10, 0), P(0, 0), P(10, -10), centre, cw));
    EXPECT_TRUE(cw);
    ExpectPt(centre, 0, -10);
    // End on the line from->start: no arc.
    EXPECT_FALSE(TangentArcCentre(P(-10, 0), P(0, 0), P(30, 0), centre, cw));
}

TEST(Intersect, SnapAndEquidistance)
{
    // The two circles of radius 10 meet at (5, 8.66) and (5, -8.66). The point is replaced by the
    // nearer one, so (4, -20) goes to the lower.
    P p(5, 9);
    ASSERT_TRUE(SnapToCircleMeet(P(0, 0), P(10, 0), 10, p));
    ExpectPt(p, 5, 9);
    p = P(4, -20);
    ASSERT_TRUE(SnapToCircleMeet(P(0, 0), P(10, 0), 10, p));
    ExpectPt(p, 5, -9);
    // Two radii of 4 cannot bridge the distance of 10, so the point stays where it was.
    p = P(4, 4);
    EXPECT_FALSE(SnapToCircleMeet(P(0, 0), P(10, 0), 4, p));
    ExpectPt(p, 4, 4);

    P c(5, 7);
    // (5, 7) is sqrt(74) = 8.6 from both points, so it stays and the distance is cut to 8.
    EXPECT_EQ(EquidistantCentre(P(0, 0), P(10, 0), c), 8);
    ExpectPt(c, 5, 7);
    // The centre is closer to the first point and has to move onto x = 5. It does not simply slide
    // across to (5, 7), and the result 7 is the cut distance sqrt(61) = 7.8 from the new place.
    c = P(3, 7);
    EXPECT_EQ(EquidistantCentre(P(0, 0), P(10, 0), c), 7);
    ExpectPt(c, 5, 6);
}

TEST(Intersect, FixArcRadius)
{
    // Radii 1000 and 1001: left alone.
    P end(0, 1001), centre(0, 0);
    EXPECT_EQ(FixArcRadius(P(1000, 0), end, centre, false), 1000);
    ExpectPt(end, 0, 1001);
    ExpectPt(centre, 0, 0);
    // A quarter arc: the centre moves to be equidistant.
    end = P(0, 1010);
    // The exact new centre is left open; required are an unmoved end, distances to both ends that
    // differ by at most 1, and a returned radius measured from the start.
    const int r = FixArcRadius(P(1000, 0), end, centre, false);
    ExpectPt(end, 0, 1010);
    EXPECT_LE(std::abs(PointDistanceTrunc(P(1000, 0), centre) - PointDistanceTrunc(end, centre)), 1);
    EXPECT_EQ(r, PointDistanceTrunc(P(1000, 0), centre));
    // Three quarters: the end moves onto the start's radius.
    end = P(0, -1010);
    // The call before moved the centre, so it has to be put back for this case.
    centre = P(0, 0);
    EXPECT_EQ(FixArcRadius(P(1000, 0), end, centre, false), 1000);
    ExpectPt(end, 0, -1000);
    ExpectPt(centre, 0, 0);
}

TEST(Intersect, EqualRadiusMeetPoints)
{
    P o1(0, 0), o2(0, 0);
    // Circles of radius 10 around (0, 0) and (20, 0) only touch, so both outputs receive the same
    // point.
    ASSERT_TRUE(EqualRadiusMeetPoints(P(0, 0), P(10, 0), P(20, 0), P(10, 10), o1, o2));
    ExpectPt(o1, 10, 0);
    ExpectPt(o2, 10, 0);
    EXPECT_FALSE(EqualRadiusMeetPoints(P(0, 0), P(10, 0), P(200, 0), P(10, 10), o1, o2));
    EXPECT_FALSE(EqualRadiusMeetPoints(P(0, 0), P(10, 0), P(20, 0), P(100, 100), o1, o2));
}

}  // namespace

namespace {

// Degenerate and extreme input: every operation answers without dividing by
// zero, overflowing or converting an out-of-range double.
TEST(GeometryDegenerate, CoincidentPointsAndHugeCoordinates)
{
    // The differences between these corners reach 4294967295 and do not fit an int. The loops also
    // combine each point with itself, which covers zero-length lines and arcs without a radius.
    const P pts[] = {P(0, 0), P(INT_MAX, INT_MAX), P(INT_MIN, INT_MIN), P(INT_MIN, INT_MAX), P(INT_MAX, INT_MIN),
                     P(1, 0)};
    const TRct<int> rects[] = {TRct<int>(0, 0, 0, 0), TRct<int>(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
                               TRct<int>::Empty()};
    // The results are thrown away: the nested loops only ask that each call returns. A wrong value
    // passes unseen, while a crash or a build with undefined-behaviour checks shows a fault.
    for (const P& a : pts) {
        for (const P& b : pts) {
            for (const P& c : pts) {
                P o1(0, 0), o2(0, 0);
                int r = 0;
                bool cw = false;
                for (bool dir : {false, true}) {
                    (void)ArcSweepAngle(a, b, c, dir);
                    (void)ArcLength(a, b, c, dir);
                    (void)ArcLengthMeanRadius(a, b, c, dir);
                    (void)ArcMidPoint(a, b, c, dir);
                    (void)SideOfArc(a, b, c, dir, a);
                    (void)IsOnArc(a, b, c, dir, c);
                    (void)PointToArcDistance(c, a, b, c, dir, o1);
                    (void)ArcExtents(a, b, c, PointDistanceTrunc(a, b), dir);
                    (void)LineArcIntersection(a, c, a, b, c, dir, o1, o2);
                    (void)ArcArcIntersection(a, b, c, dir, c, b, a, !dir, o1, o2);
                    (void)ArcCircleIntersection(a, b, c, dir, c, 10, o1, o2);
                    (void)MoveAlongArc(a, b, dir, 1000, o1);
                    for (const TRct<int>& rc : rects) {
                        TList<TPt<int>> list;
                        (void)ArcRectIntersections(a, b, c, dir, rc, list);
                        (void)ArcTouchesRect(a, b, c, dir, rc);
                        (void)ArcRectDistance(a, b, c, dir, rc);
                    }
                    (void)ArcCentreFromRadius(a, c, 0, dir, 0, dir, o1);
                    // The end and the centre can be moved by the call, so it works on copies and
                    // the loop values stay as they are.
                    P end = c, centre = b;
                    (void)FixArcRadius(a, end, centre, dir);
                }
                for (const TRct<int>& rc : rects) {
                    (void)SegmentTouchesRect(a, b, rc);
                    (void)LineRectIntersection(a, b, rc, o1, o2);
                    (void)SegmentRectIntersection(a, b, rc, o1, o2);
                }
                (void)CircleFromThreePoints(a, b, c, o1, r);
                (void)ArcFromThreePoints(a, b, c, o1, r, cw);
                (void)QuarterArcCentre(a, b, c, o1, r, cw);
                (void)TangentArcCentre(a, b, c, o1, cw);
                P m = c;
                (void)EquidistantCentre(a, b, m);
                // The call above may have moved m, so it is set back to the extreme point.
                m = c;
                (void)SnapToCircleMeet(a, b, INT_MAX, m);
                (void)EqualRadiusMeetPoints(a, b, c, a, o1, o2);
                (void)PerpendicularFoot(a, b, c);
                (void)ProjectOntoLineBeyond(a, b, c, o1);
                (void)PointToLineDistance(c, a, b);
                (void)PointToSegmentDistance(c, a, b);
                (void)PointToCircleDistance(c, a, INT_MAX);
                (void)SegmentPointDistance(TLine<int>(a, b), c);
                (void)OffsetLine(TLine<int>(a, b), INT_MAX);
                (void)ParallelLineThrough(TLine<int>(a, b), c);
                (void)IsOnLine(a, b, c);
                (void)IsOnSegment(a, b, c);
                (void)IsStraightContinuation(a, b, c);
                (void)AreParallel(a, b, c, a);
                (void)SegmentIntersection(a, b, c, a, o1);
                (void)LineIntersection(a, b, c, P(0, 0), o1);
                (void)CircleCircleIntersection(a, INT_MAX, b, INT_MAX, o1, o2);
                (void)SegmentCircleIntersection(a, b, c, INT_MAX, o1, o2);
                (void)ExtendLine(a, b, INT_MIN, o1);
                (void)MidPoint(a, b);
                // Both start at 0, so the offset below has defined input even for two equal
                // points. Its length 1e300 is far beyond the int range.
                double ux = 0, uy = 0;
                (void)UnitDirectionTo(a, b, ux, uy);
                (void)OffsetAlong(ux, uy, a, 1e300);
            }
        }
    }
    // A zero-radius arc and coincident circles give sensible answers.
    P o1(5, 5), o2(5, 5);
    // The arc is the single point (3, 3), and the line y = 0 passes 3 units from it, too far to
    // count as touching.
    EXPECT_EQ(LineArcIntersection(P(0, 0), P(10, 0), P(3, 3), P(3, 3), P(3, 3), false, o1, o2), 0);
    EXPECT_EQ(ArcExtents(P(3, 3), P(3, 3), P(3, 3), 0, false), TRct<int>(3, 3, 3, 3));
    EXPECT_EQ(ArcLength(P(3, 3), P(3, 3), P(3, 3), false), 0);
    int r = 0;
    EXPECT_FALSE(CircleFromThreePoints(P(INT_MIN, INT_MIN), P(0, 0), P(INT_MAX, INT_MAX), o1, r));
    P c(INT_MAX, INT_MAX);
    // The true distance is about 6.07e9, as both axes differ by 4294967295, so the answer is held
    // at INT_MAX.
    EXPECT_EQ(EquidistantCentre(P(INT_MIN, INT_MIN), P(INT_MIN, INT_MIN), c), INT_MAX);
}

}  // namespace
