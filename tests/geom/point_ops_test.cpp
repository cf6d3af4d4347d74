/*
 * Runs the functions of geom/PointOps.h on small hand-worked inputs, starting with angles and
 * basic point arithmetic and going on to arcs, offset lines, segment tests, distances and aperture
 * measures. Many functions are called with both integer and double points, because integer results
 * are rounded or cut and the two forms differ for closed arcs. Integer angles are thousandths of a
 * degree, double angles are degrees, and the radian functions are compared with multiples of
 * kGeomPi. Several functions write a point through a reference into a variable that the test
 * reuses, so a check of that variable must follow directly after its call.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "geom/PointOps.h"

namespace {

using P = TPt<int>;
using PD = TPt<double>;

// Compares the axes separately so that a failure names the coordinate that is off. The failure is
// reported inside this helper, not at the calling line, so the printed values are what identifies
// the call. The checks are non-fatal and the calling test goes on.
void ExpectPoint(const P& p, int x, int y)
{
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
}

TEST(PointOps, AngleFromFollowsRuleOne)
{
    // The coordinates are doubles holding whole numbers, so one table can feed the double form
    // directly and the integer form through a cast that loses nothing.
    struct Case {
        double x, y;
        int angle;
    } cases[] = {
        {0, -5, 270000}, {-3, 0, 180000}, {0, 0, 0},        {5, 0, 0},       {0, 5, 90000},
        {1, 1, 45000},   {-1, 1, 135000}, {-1, -1, 225000}, {1, -1, 315000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AngleFrom(PD(c.x, c.y)), c.angle) << c.x << "," << c.y;
        // The two-argument form measures from its second point. Shifting both points by (10, -7)
        // must not change the angle: (0, -5) becomes (10, -12) and still gives 270000.
        EXPECT_EQ(AngleFrom(P(static_cast<int>(c.x) + 10, static_cast<int>(c.y) - 7), P(10, -7)), c.angle);
    }
    // A hair below +x truncates to a full turn, which is the angle 0.
    EXPECT_EQ(AngleFrom(P(2000000000, -1)), 0);
}

TEST(PointOps, BasicOperations)
{
    // 2 * 3 - 0 * 0 = 6, positive because the second vector lies counter-clockwise from the first.
    EXPECT_DOUBLE_EQ(CrossProduct(P(2, 0), P(0, 3)), 6.0);
    EXPECT_DOUBLE_EQ(PointDistance(PD(0, 0), PD(3, 4)), 5.0);
    // The distance is 1.41 and the fraction is cut off.
    EXPECT_EQ(PointDistanceTrunc(P(0, 0), P(1, 1)), 1);
    // Halves round away from zero, so -1.5 becomes -2 and not -1.
    ExpectPoint(RoundPoint(PD(1.5, -1.5)), 2, -2);

    // Looking from the first point to the second, 1 is the left side, 2 the right side and 0 the
    // line itself. The line has no ends here: (50, 0) lies far past (10, 0) and still gives 0.
    EXPECT_EQ(SideOfLine(P(0, 0), P(10, 0), P(5, 1)), 1);
    EXPECT_EQ(SideOfLine(P(0, 0), P(10, 0), P(5, -1)), 2);
    EXPECT_EQ(SideOfLine(P(0, 0), P(10, 0), P(50, 0)), 0);
    EXPECT_EQ(SideOfLine(TLine<int>(P(0, 0), P(10, 0)), P(5, 1)), 1);
    EXPECT_EQ(SideOfLine(PD(0, 0), PD(10, 0), PD(5, -0.001)), 2);

    // The order is by x first, with y deciding between equal x. A point is not less than itself,
    // which sorting and ordered containers require.
    EXPECT_TRUE(PointLess(P(1, 5), P(2, 0)));
    EXPECT_TRUE(PointLess(P(1, 5), P(1, 6)));
    EXPECT_FALSE(PointLess(P(1, 5), P(1, 5)));
    EXPECT_TRUE(P(-3, 9) < P(-2, -9));
    EXPECT_FALSE(P(-2, -9) < P(-3, 9));

    // The exact middle is (1.5, -1.5). Integer halves go away from zero, giving (2, -2), while the
    // double form further down keeps the fraction.
    ExpectPoint(MidPoint(P(0, 0), P(3, -3)), 2, -2);
    ExpectPoint(MidPoint(TLine<int>(P(1, 1), P(2, 2))), 2, 2);
    const PD md = MidPoint(PD(0, 0), PD(3, -3));
    EXPECT_DOUBLE_EQ(md.x, 1.5);
    EXPECT_DOUBLE_EQ(md.y, -1.5);
    // No overflow at the ends of the range.
    ExpectPoint(MidPoint(P(INT_MAX, INT_MAX), P(INT_MAX - 2, INT_MAX)), INT_MAX - 1, INT_MAX);
}

TEST(PointOps, NearestPointFirstOfEqualWins)
{
    // The nearest point, (3, 3) at about 4.24, stands last so that a search that stops one short
    // is noticed. Passing a count of 3 leaves it out and creates the three-way tie.
    const P pts[] = {P(10, 0), P(0, 10), P(-10, 0), P(3, 3)};
    ExpectPoint(NearestPoint(P(0, 0), pts, 4), 3, 3);
    ExpectPoint(NearestPoint(P(0, 0), pts, 3), 10, 0);  // all three at 10: the first
    ExpectPoint(NearestPoint(P(-9, 0), pts, 1), 10, 0);  // n <= 1: the first
    // A count of 0 still yields the first element, so the array has to hold at least one point
    // whatever the count says.
    ExpectPoint(NearestPoint(P(-9, 0), pts, 0), 10, 0);
}

TEST(PointOps, OffsetAlongAndUnitDirection)
{
    // The direction is passed as a unit vector: 9 * 0.6 = 5.4 and 9 * 0.8 = 7.2, cut to 5 and 7
    // and added to (10, 10).
    ExpectPoint(OffsetAlong(0.6, 0.8, P(10, 10), 9.0), 15, 17);  // 5.4 and 7.2 truncated
    // Starting from 9 shows that the outputs are really written. For the equal points further down
    // they still hold 0.6 and 0.8, so zeros there prove that the function resets them.
    double ux = 9, uy = 9;
    EXPECT_DOUBLE_EQ(UnitDirectionTo(P(0, 0), P(3, 4), ux, uy), 5.0);
    EXPECT_DOUBLE_EQ(ux, 0.6);
    EXPECT_DOUBLE_EQ(uy, 0.8);
    // Equal points: no direction and no division.
    EXPECT_DOUBLE_EQ(UnitDirectionTo(P(2, 2), P(2, 2), ux, uy), 0.0);
    EXPECT_DOUBLE_EQ(ux, 0.0);
    EXPECT_DOUBLE_EQ(uy, 0.0);
}

TEST(PointOps, NormalizeAngles)
{
    // Results lie from 0 up to but not including the period. For -360001, adding 360000 twice
    // gives 359999. For INT_MIN, 5965 whole turns leave -83648, and one more turn gives 276352;
    // negating INT_MIN on the way would overflow.
    struct Case {
        int a, period, want;
    } cases[] = {
        {-1, 360000, 359999},     {-360000, 90000, 0},       {450000, 90000, 0},
        {359999, 360000, 359999}, {360000, 360000, 0},       {-360001, 360000, 359999},
        {100000, 90000, 10000},   {INT_MIN, 360000, 276352}, {INT_MAX, 360000, 83647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeAngleMod(c.a, c.period), c.want) << c.a << " mod " << c.period;
    // 100000 - 10000 is exactly one period of 90000, so the angles match; one thousandth more and
    // they no longer do.
    EXPECT_TRUE(IsSameAngleMod(10000, 100000, 90000));
    EXPECT_FALSE(IsSameAngleMod(10000, 100001, 90000));
    EXPECT_TRUE(IsSameAngleMod(-90000, 270000, 360000));

    EXPECT_DOUBLE_EQ(NormalizeAngle(-30.0), 330.0);
    EXPECT_DOUBLE_EQ(NormalizeAngle(360.0), 0.0);
    EXPECT_DOUBLE_EQ(NormalizeAngle(725.0), 5.0);
    // Subtracting 360 from 1e300 leaves the double unchanged, so a loop of subtractions would
    // never end. The expected value is therefore built from a remainder.
    EXPECT_DOUBLE_EQ(NormalizeAngle(1e300), NormalizeAngle(std::fmod(1e300, 360.0)));
    // Infinity has no remainder, and the defined answer for it is 0.
    EXPECT_DOUBLE_EQ(NormalizeAngle(INFINITY), 0.0);
}

TEST(PointOps, RadianAngles)
{
    // Straight down is 270 degrees, which shows that radian angles run from 0 up to a full turn
    // and not from minus to plus half a turn.
    EXPECT_DOUBLE_EQ(AngleRadians(P(0, -1)), 1.5 * kGeomPi);
    // The flag selects clockwise travel. The same two directions are a quarter turn apart one way
    // and three quarters the other.
    EXPECT_DOUBLE_EQ(AngleTo(P(1, 0), P(0, 1), false), kGeomPi / 2);
    EXPECT_DOUBLE_EQ(AngleTo(P(1, 0), P(0, 1), true), 1.5 * kGeomPi);
    EXPECT_DOUBLE_EQ(ArcSweepRadians(P(10, 0), P(0, 0), P(-10, 0), false), kGeomPi);
}

TEST(PointOps, ClosedArcSweepsDiffer)
{
    // Start and end in the same direction: the degree sweep is a full turn,
    // the radian sweep and the mean-radius length are 0.
    const P s(1000, 0), c(0, 0), e(2000, 0);
    // The end lies at twice the start's radius. Only the directions from the centre decide that
    // the arc is closed, not whether the two points coincide.
    EXPECT_DOUBLE_EQ(ArcSweepAngle(PD(1000, 0), PD(0, 0), PD(2000, 0), false), 360.0);
    EXPECT_EQ(ArcSweepAngle(s, c, e, true), 360000);
    EXPECT_DOUBLE_EQ(ArcSweepRadians(s, c, e, false), 0.0);
    EXPECT_DOUBLE_EQ(ArcLengthMeanRadius(s, c, e, false), 0.0);
}

TEST(PointOps, ArcSweepAndLength)
{
    const P s(1000, 0), c(0, 0), e(0, 1000);
    EXPECT_EQ(ArcSweepAngle(s, c, e, false), 90000);
    EXPECT_EQ(ArcSweepAngle(s, c, e, true), 270000);
    // From straight up, counter-clockwise travel passes left and down before it reaches +x, which
    // makes three quarters of a turn.
    EXPECT_DOUBLE_EQ(ArcSweepAngle(PD(0, 1000), PD(0, 0), PD(1000, 0), false), 270.0);
    EXPECT_DOUBLE_EQ(ArcLength(PD(1000, 0), PD(0, 0), PD(1000, 0), false), 6283.18530717958);
    EXPECT_NEAR(ArcLength(PD(1000, 0), PD(0, 0), PD(0, 1000), false), 1570.796326794897, 1e-9);
    // The exact length is 1.5 * pi * 1000 = 4712.39, and the integer form returns it without the
    // fraction.
    EXPECT_EQ(ArcLength(s, c, e, true), 4712);
    // An arc as long as its radius spans one radian, about 57.3 degrees.
    EXPECT_DOUBLE_EQ(ArcLengthToDegrees(1000.0, 1000.0), 57.29577951308232);
    EXPECT_DOUBLE_EQ(ArcLengthToDegrees(0.0, 1000.0), 0.0);
    // Mean of 1000 and 1001 truncated to whole units.
    EXPECT_DOUBLE_EQ(ArcLengthMeanRadius(P(1000, 0), c, P(0, 1001), false), 1000 * kGeomPi / 2);
}

TEST(PointOps, ArcMidPoint)
{
    const P c(0, 0);
    // Half of the 90 degree sweep is 45 degrees, and 1000 * cos(45) = 707.1. Clockwise, the same
    // ends leave a 270 degree arc whose middle is diametrically opposite.
    ExpectPoint(ArcMidPoint(P(1000, 0), c, P(0, 1000), false), 707, 707);
    ExpectPoint(ArcMidPoint(P(1000, 0), c, P(0, 1000), true), -707, -707);
    // The sweep from 90 degrees is 270, so the middle lies at 90 + 135 = 225 degrees.
    ExpectPoint(ArcMidPoint(P(0, 1000), c, P(1000, 0), false), -707, -707);
    ExpectPoint(ArcMidPoint(P(-1000, 0), c, P(1000, 0), false), 0, -1000);
    // Closed arc: the integer form gives the opposite point, the double form the start.
    ExpectPoint(ArcMidPoint(P(1100, 200), P(100, 200), P(1100, 200), false), -900, 200);
    const PD d = ArcMidPoint(PD(1100, 200), PD(100, 200), PD(1100, 200), false);
    EXPECT_NEAR(d.x, 1100, 1e-9);
    EXPECT_NEAR(d.y, 200, 1e-9);
}

TEST(PointOps, RotateAndMoveAlongArc)
{
    const PD r = RotateAbout(PD(2, 1), PD(1, 1), 90.0);
    EXPECT_DOUBLE_EQ(r.x, 1.0);
    EXPECT_DOUBLE_EQ(r.y, 2.0);

    P out(5, 5);
    // A quarter of this circle measures 1570.8, so a travel of 1571 overshoots by 0.2 units, which
    // disappears when the point is rounded to (0, 1000).
    EXPECT_TRUE(MoveAlongArc(P(1000, 0), P(0, 0), false, 1571, out));
    ExpectPoint(out, 0, 1000);
    EXPECT_TRUE(MoveAlongArc(P(1000, 0), P(0, 0), true, 1571, out));
    ExpectPoint(out, 0, -1000);
    // A travel of 0 returns false but still writes the start point, so a caller that ignores the
    // result does not keep the previous position.
    EXPECT_FALSE(MoveAlongArc(P(1000, 0), P(0, 0), true, 0, out));
    ExpectPoint(out, 1000, 0);
    // A zero radius moves nowhere and divides by nothing.
    EXPECT_FALSE(MoveAlongArc(P(7, 7), P(7, 7), true, 10, out));
    ExpectPoint(out, 7, 7);
    PD dout(1, 1);
    EXPECT_FALSE(MoveAlongArc(PD(1, 1), PD(0, 1), false, 0.0, dout));

    ExpectPoint(QuarterTurnAbout(P(10, 0), P(0, 0), false), 0, 10);
    ExpectPoint(QuarterTurnAbout(P(10, 0), P(0, 0), true), 0, -10);
    // The offset from the centre is (-5, -5). A counter-clockwise quarter turn makes it (5, -5),
    // which lands on (10, 0).
    const PD q = QuarterTurnAbout(PD(0, 0), PD(5, 5), false);
    EXPECT_DOUBLE_EQ(q.x, 10.0);
    EXPECT_DOUBLE_EQ(q.y, 0.0);
}

TEST(PointOps, PointBeyondAndExtend)
{
    PD o(9, 9);
    // Equal points give no direction, so the call returns false and hands back the point itself in
    // place of the 9 set before.
    EXPECT_FALSE(PointBeyond(PD(1, 1), PD(1, 1), 5.0, o));
    EXPECT_DOUBLE_EQ(o.x, 1.0);
    // The distance is counted from the second point. 0 therefore gives that point and succeeds, 5
    // adds (3, 4) to reach (6, 8), and -10 goes back by (6, 8) past the first point to x = -3.
    EXPECT_TRUE(PointBeyond(PD(0, 0), PD(3, 4), 0.0, o));
    EXPECT_DOUBLE_EQ(o.x, 3.0);
    EXPECT_TRUE(PointBeyond(PD(0, 0), PD(3, 4), 5.0, o));
    EXPECT_DOUBLE_EQ(o.x, 6.0);
    EXPECT_DOUBLE_EQ(o.y, 8.0);
    EXPECT_TRUE(PointBeyond(PD(0, 0), PD(3, 4), -10.0, o));
    EXPECT_DOUBLE_EQ(o.x, -3.0);

    P e(0, 0);
    EXPECT_FALSE(ExtendLine(P(4, 4), P(4, 4), 10, e));
    ExpectPoint(e, 4, 4);
    EXPECT_TRUE(ExtendLine(P(0, 0), P(10, 0), 5, e));
    ExpectPoint(e, 15, 0);
    const TLine<int> l(P(0, 0), P(0, 10));
    EXPECT_TRUE(ExtendLineEnd(l, 3, e));
    ExpectPoint(e, 0, 13);
    EXPECT_TRUE(ExtendLineStart(l, 3, e));
    ExpectPoint(e, 0, -3);
}

TEST(PointOps, OffsetAndParallelLines)
{
    const TLine<int> l(P(0, 0), P(100, 0));
    // A positive distance shifts to the right of travel, which is towards lower y for a line
    // running along +x; a negative one shifts to the left.
    const TLine<int> right = OffsetLine(l, 10);
    ExpectPoint(right.p1, 0, -10);
    ExpectPoint(right.p2, 100, -10);
    const TLine<int> left = OffsetLine(l, -10);
    ExpectPoint(left.p1, 0, 10);
    ExpectPoint(left.p2, 100, 10);
    EXPECT_EQ(OffsetLine(l, 10).lead, 0);

    // Only the point's distance across the line counts. The x of 50 has no effect, and the ends
    // keep their places at 0 and 100.
    const TLine<int> above = ParallelLineThrough(l, P(50, 25));
    ExpectPoint(above.p1, 0, 25);
    ExpectPoint(above.p2, 100, 25);
    const TLine<int> below = ParallelLineThrough(l, P(50, -25));
    ExpectPoint(below.p1, 0, -25);
    // A zero-length line stays where it is.
    const TLine<int> dot = OffsetLine(TLine<int>(P(3, 3), P(3, 3)), 10);
    ExpectPoint(dot.p1, 3, 3);
    ExpectPoint(dot.p2, 3, 3);
}

TEST(PointOps, SegmentTests)
{
    // The box includes its border, and (10, 0) passes although it is a corner far from the
    // diagonal. This test says nothing about being on the segment.
    EXPECT_TRUE(IsInSegmentBox(P(0, 0), P(10, 10), P(10, 0)));
    EXPECT_FALSE(IsInSegmentBox(P(0, 0), P(10, 10), P(11, 0)));
    EXPECT_TRUE(IsInSegmentBox(PD(0, 0), PD(10, 10), PD(5, 5)));

    EXPECT_TRUE(IsWithinSegment(P(5, 0), P(0, 0), P(10, 0)));
    EXPECT_FALSE(IsWithinSegment(P(5, 1), P(0, 0), P(10, 0)));
    EXPECT_TRUE(IsWithinSegment(P(0, 5), P(0, 10), P(0, 0)));
    // (9, 1) lies about 5.7 units from the slanted segment and is still accepted, so for such
    // segments this is no test of closeness. For the level segment above, a single unit off is
    // refused.
    EXPECT_TRUE(IsWithinSegment(P(9, 1), P(0, 0), P(10, 10)));

    EXPECT_TRUE(IsInSegmentRange(PD(5, 0.09), PD(0, 0), PD(10, 0)));
    // The slack across a level segment is strictly less than 0.1.
    EXPECT_FALSE(IsInSegmentRange(PD(5, 0.1), PD(0, 0), PD(10, 0)));
    EXPECT_TRUE(IsInSegmentRange(PD(10 + 1e-13, 5), PD(0, 0), PD(10, 10)));

    // Slanted: 10 units of horizontal slack; horizontal: less than 0.1 across.
    EXPECT_TRUE(IsOnSegment(PD(0, 0), PD(100, 100), PD(60, 50)));
    // At y 50 the segment has x 50. A point at 60 is exactly 10 away and still accepted, while
    // 60.5 is too far.
    EXPECT_FALSE(IsOnSegment(PD(0, 0), PD(100, 100), PD(60.5, 50)));
    EXPECT_FALSE(IsOnSegment(PD(0, 0), PD(100, 0), PD(50, 0.1)));
    EXPECT_TRUE(IsOnSegment(PD(0, 0), PD(100, 0), PD(50, 0.09)));
    // (101, 101) fits the direction perfectly but lies past the end, and the slack across the
    // segment does not extend it.
    EXPECT_FALSE(IsOnSegment(P(0, 0), P(100, 100), P(101, 101)));
    EXPECT_TRUE(IsOnSegment(P(0, 0), P(0, 100), P(0, 100)));

    // The line runs on beyond its two points, with the same horizontal slack of 10: at y 1000 its
    // x is 1000, so 1010 passes and 1011 does not.
    EXPECT_TRUE(IsOnLine(P(0, 0), P(100, 100), P(1010, 1000)));
    EXPECT_FALSE(IsOnLine(P(0, 0), P(100, 100), P(1011, 1000)));
    EXPECT_TRUE(IsOnLine(P(0, 5), P(10, 5), P(-500, 5)));
    EXPECT_FALSE(IsOnLine(P(5, 0), P(5, 10), P(6, 500)));
}

TEST(PointOps, ParallelAndContinuation)
{
    // Opposite directions count as parallel.
    EXPECT_TRUE(AreParallel(P(0, 0), P(10, 0), P(0, 5), P(-3, 5)));
    EXPECT_FALSE(AreParallel(P(0, 0), P(10, 1), P(0, 5), P(-3, 5)));
    EXPECT_TRUE(AreParallel(P(0, 0), P(0, 10), P(1, 1), P(1, 2)));
    EXPECT_TRUE(AreParallel(P(0, 0), P(10, 20), P(5, 5), P(-5, -15)));
    // The directions are (10, 20) and (-10, -19). The cross product is -190 + 200 = 10, not 0, so
    // a deviation of one unit is enough to fail.
    EXPECT_FALSE(AreParallel(P(0, 0), P(10, 20), P(5, 5), P(-5, -14)));
    // Exact at the ends of the range.
    EXPECT_TRUE(
        AreParallel(P(INT_MIN, INT_MIN + 1), P(INT_MAX, INT_MAX), P(INT_MIN, INT_MIN + 1), P(INT_MAX, INT_MAX)));

    EXPECT_TRUE(IsStraightContinuation(P(0, 0), P(10, 10), P(20, 20)));
    // A repeated point gives no direction that could disagree, so anything may follow it.
    EXPECT_TRUE(IsStraightContinuation(P(0, 0), P(0, 0), P(5, 9)));
    // Turning straight back along the same line is accepted too: the points only have to be in
    // line, not in order.
    EXPECT_TRUE(IsStraightContinuation(P(0, 0), P(0, 10), P(0, -5)));
    EXPECT_FALSE(IsStraightContinuation(P(0, 0), P(0, 10), P(1, 20)));
    EXPECT_FALSE(IsStraightContinuation(P(0, 0), P(10, 10), P(20, 30)));
    // Leftward and just off the axis: the directions lie either side of a half turn.
    EXPECT_TRUE(IsStraightContinuation(P(2000, 1), P(1000, 0), P(0, 1)));
    // The same bend heading right has directions of about 359.94 and 0.06 degrees. Their plain
    // difference is almost a full turn, although they differ by only about 0.11 degrees.
    EXPECT_TRUE(IsStraightContinuation(P(-2000, 1), P(-1000, 0), P(0, 1)));
    EXPECT_TRUE(IsStraightContinuation(P(0, 0), P(10, 10), P(20, 20), P(30, 30)));
    EXPECT_FALSE(IsStraightContinuation(P(0, 0), P(10, 10), P(20, 20), P(30, 31)));
}

TEST(PointOps, ArcSpanAndSide)
{
    // Counter-clockwise these ends enclose the first quadrant, clockwise the other three. Both
    // ends belong to the span in either direction, and so does the centre, which has no direction
    // of its own.
    const P s(1000, 0), c(0, 0), e(0, 1000);
    struct Case {
        P p;
        bool cw;
        bool in;
    } cases[] = {
        {P(707, 707), false, true}, {P(707, 707), true, false}, {P(-707, -707), true, true},  {P(0, 0), false, true},
        {P(1000, 0), true, true},   {P(0, 1000), false, true},  {P(-1, -1000), false, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(IsInArcSpan(s, c, e, k.cw, k.p), k.in) << k.p.x << "," << k.p.y;
    EXPECT_TRUE(IsInArcSpan(P(5, 0), c, P(9, 0), false, P(-3, -3)));  // full circle

    // (710, 710) is 1004.1 from the centre and passes against a radius of 1000; (720, 720) at
    // 1018.2 does not.
    EXPECT_TRUE(IsOnArc(s, c, e, false, P(710, 710)));
    EXPECT_FALSE(IsOnArc(s, c, e, false, P(720, 720)));
    EXPECT_TRUE(IsOnArc(PD(1000, 0), PD(0, 0), PD(0, 1000), false, PD(707.1, 707.1)));

    // Counter-clockwise: inside the circle is left of travel.
    EXPECT_EQ(SideOfArc(s, c, e, false, P(500, 500)), 1);
    EXPECT_EQ(SideOfArc(s, c, e, false, P(900, 900)), 2);
    // Clockwise travel keeps the centre on its right, so the inside changes from 1 to 2.
    EXPECT_EQ(SideOfArc(s, c, e, true, P(-500, -500)), 2);
    EXPECT_EQ(SideOfArc(s, c, e, false, P(1000, 0)), 0);
    // Past the end: judged against the tangent at the nearer end.
    EXPECT_EQ(SideOfArc(s, c, e, false, P(-100, 900)), 1);
    EXPECT_EQ(SideOfArc(s, c, e, false, P(-100, 1100)), 2);
    // Here the start is the nearer end. Travel there goes straight up, and x = 1100 lies to the
    // right of it.
    EXPECT_EQ(SideOfArc(PD(1000, 0), PD(0, 0), PD(0, 1000), false, PD(1100, -100)), 2);
}

TEST(PointOps, ProjectOntoLineBeyond)
{
    P foot(0, 0);
    EXPECT_TRUE(ProjectOntoLineBeyond(P(0, 0), P(10, 0), P(20, 5), foot));
    ExpectPoint(foot, 20, 0);
    EXPECT_FALSE(ProjectOntoLineBeyond(P(0, 0), P(10, 0), P(5, 5), foot));
    // The foot falls exactly on the end point, which does not count as beyond it.
    EXPECT_FALSE(ProjectOntoLineBeyond(P(0, 0), P(10, 0), P(10, 5), foot));
    // A zero-length line has no direction to project onto, so the point becomes its own foot and
    // the call succeeds.
    EXPECT_TRUE(ProjectOntoLineBeyond(P(3, 3), P(3, 3), P(8, 1), foot));
    ExpectPoint(foot, 8, 1);
}

TEST(PointOps, LineAndSegmentDistances)
{
    P n(0, 0);
    EXPECT_DOUBLE_EQ(PointToLineDistance(P(5, 5), P(0, 0), P(0, 10), n), 5.0);
    ExpectPoint(n, 0, 5);
    EXPECT_DOUBLE_EQ(PointToLineDistance(P(5, 5), P(0, 0), P(10, 0), n), 5.0);
    EXPECT_NEAR(PointToLineDistance(P(0, 10), P(0, 0), P(10, 10), n), 7.0710678, 1e-6);
    ExpectPoint(n, 5, 5);
    // Without the output point the result is an integer, and 7.07 is cut to 7.
    EXPECT_EQ(PointToLineDistance(P(0, 10), P(0, 0), P(10, 10)), 7);
    EXPECT_EQ(PointToLineDistance(P(0, 10), TLine<int>(P(0, 0), P(10, 10))), 7);

    // Beyond the end of a slanted segment: the end; t exactly 0: the start.
    EXPECT_NEAR(PointToSegmentDistance(P(20, 20), P(0, 0), P(10, 10), n), 14.142135, 1e-6);
    ExpectPoint(n, 10, 10);
    EXPECT_DOUBLE_EQ(PointToSegmentDistance(P(-5, 5), P(0, 0), P(10, 10), n), std::sqrt(50.0));
    ExpectPoint(n, 0, 0);
    EXPECT_DOUBLE_EQ(PointToSegmentDistance(P(3, 20), P(0, 0), P(0, 10), n), std::sqrt(109.0));
    ExpectPoint(n, 0, 10);
    EXPECT_DOUBLE_EQ(PointToSegmentDistance(P(3, 5), P(0, 10), P(0, 0), n), 3.0);
    ExpectPoint(n, 0, 5);
    EXPECT_DOUBLE_EQ(PointToSegmentDistance(P(-4, 3), P(10, 0), P(0, 0), n), 5.0);
    ExpectPoint(n, 0, 0);
    // A segment of zero length is treated as its single point, and 3-4-5 gives 5.
    EXPECT_EQ(PointToSegmentDistance(P(3, 4), P(0, 0), P(0, 0)), 5);
    EXPECT_EQ(PointToSegmentDistance(P(3, 4), TLine<int>(P(0, 0), P(0, 0))), 5);
}

TEST(PointOps, CircleAndArcDistances)
{
    P n(0, 0);
    // From the centre the whole circle is equally near. The result is then fixed as the leftmost
    // point, so it stays predictable.
    EXPECT_DOUBLE_EQ(PointToCircleDistance(P(0, 0), P(0, 0), 10, n), 10.0);
    ExpectPoint(n, -10, 0);
    // The point is 50 from the centre, so 40 from the circle, and the nearest point is 10 * (0.6,
    // 0.8).
    EXPECT_DOUBLE_EQ(PointToCircleDistance(P(30, 40), P(0, 0), 10, n), 40.0);
    ExpectPoint(n, 6, 8);
    EXPECT_EQ(PointToCircleDistance(P(3, 4), P(0, 0), 10), 5);

    const P s(1000, 0), c(0, 0), e(0, 1000);
    // From the arc's own centre there is again no nearest point, and here the start is chosen.
    EXPECT_DOUBLE_EQ(PointToArcDistance(c, s, c, e, false, n), 1000.0);
    ExpectPoint(n, 1000, 0);
    EXPECT_DOUBLE_EQ(PointToArcDistance(P(2000, 2000), s, c, e, false, n), std::hypot(2000.0, 2000.0) - 1000.0);
    ExpectPoint(n, 707, 707);
    // Outside the span: the nearer end, the end when equally near.
    EXPECT_DOUBLE_EQ(PointToArcDistance(P(-1000, -1000), s, c, e, false, n), std::hypot(2000.0, 1000.0));
    ExpectPoint(n, 0, 1000);
    // The point lies just before the start, outside the span, so the distance goes to the start
    // and not to the full circle.
    EXPECT_EQ(PointToArcDistance(P(1000, -10), s, c, e, false), 10);
}

TEST(PointOps, SegmentPointDistanceByRotation)
{
    // Distances are cut to whole units: 141.42 gives 141 and 70.71 gives 70. The last row runs the
    // segment backwards and measures to its end point.
    struct Case {
        P a, b, p;
        int want;
    } cases[] = {
        {P(0, 0), P(100, 0), P(0, 0), 0},         {P(0, 0), P(100, 0), P(50, 7), 7},
        {P(0, 0), P(100, 0), P(150, 0), 50},      {P(0, 0), P(0, 0), P(3, 4), 5},
        {P(0, 0), P(100, 100), P(200, 200), 141}, {P(0, 0), P(100, 100), P(0, 100), 70},
        {P(100, 100), P(0, 0), P(-30, -40), 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentPointDistance(TLine<int>(c.a, c.b), c.p), c.want);
}

TEST(PointOps, ApertureMeasures)
{
    // A cut of 2 removes a triangle of 2 * 2 / 2 = 2 per corner. The last argument is a bit mask
    // of the cut corners, so 15 takes four and 0x5 takes two.
    EXPECT_DOUBLE_EQ(ChamferedRectArea(10, 10, 2, 15), 100 - 4 * 2);
    EXPECT_DOUBLE_EQ(ChamferedRectArea(10, 10, 2, 0x5), 100 - 2 * 2);
    // The cuts would remove more than the whole rectangle, and the area stops at 0 instead of
    // turning negative.
    EXPECT_DOUBLE_EQ(ChamferedRectArea(1, 1, 10, 15), 0.0);
    EXPECT_DOUBLE_EQ(RoundedRectArea(10, 10, 2, 15), 100 - 4 * (4 - 4 * kGeomPi / 4));
    // Four triangles of 2 by 2, half the height, take 8 from 40.
    EXPECT_DOUBLE_EQ(HexagonArea(10, 4, 2), 32.0);
    EXPECT_DOUBLE_EQ(HexagonArea(10, 4, 10), 0.0);
    EXPECT_DOUBLE_EQ(OctagonArea(10, 10, 2), 92.0);
    EXPECT_DOUBLE_EQ(OctagonArea(2, 2, 2), 0.0);
    // A rectangle of 6 by 4 between two half discs that together make a disc of radius 2.
    EXPECT_DOUBLE_EQ(OblongArea(4, 10), 6 * 4 + kGeomPi * 4);
    // The cut corner gives up two legs of 2 and gains a diagonal of sqrt(8).
    EXPECT_DOUBLE_EQ(ChamferedRectPerimeter(10, 10, 2, 1), 40 - (4 - std::sqrt(8.0)));
    EXPECT_DOUBLE_EQ(RoundedRectPerimeter(10, 10, 2, 15), 40 - 4 * (4 - 2 * 1.570796326794895));
    EXPECT_DOUBLE_EQ(OctagonPerimeter(10, 8, 2), ChamferedRectPerimeter(10, 8, 2, 15));
    // Each slanted side has legs 4 and 3 and so measures 5; the two flat sides keep 10 - 2 * 4 =
    // 2.
    EXPECT_DOUBLE_EQ(HexagonPerimeter(10, 6, 4), 4 * 5 + 2 * 2);
    EXPECT_DOUBLE_EQ(OblongPerimeter(10, 4), 12 + 3.14159265358979 * 4);
}

}  // namespace

TEST(PointOps, TheWideTruncatedDistanceGoesBeyondTheIntRange)
{
    // Once the distance passes the int range, the narrow form stops at INT_MAX while the wide one
    // keeps the value. The last row is the largest distance two int points can have, 4294967295 *
    // sqrt(2), cut to 6074000998.
    const struct {
        TPt<int> a, b;
        long long wide;
        int narrow;
    } cases[] = {
        {P(0, 0), P(1, 1), 1, 1},
        {P(0, 0), P(3, 4), 5, 5},
        {P(0, 0), P(-3, -4), 5, 5},
        {P(0, 0), P(INT_MAX, 0), INT_MAX, INT_MAX},
        {P(-2000000000, 0), P(2000000000, 0), 4000000000LL, INT_MAX},
        {P(INT_MIN, INT_MIN), P(INT_MAX, INT_MAX), 6074000998LL, INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wide);
        EXPECT_EQ(PointDistanceTruncWide(c.a, c.b), c.wide);
        EXPECT_EQ(PointDistanceTrunc(c.a, c.b), c.narrow);
    }
}
