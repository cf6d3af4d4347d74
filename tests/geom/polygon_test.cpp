/*
 * Builds contours corner by corner and checks what CPolygon reports about them: closing, extents,
 * point classification, orientation, arc splitting, editing and area. An arc takes three corners,
 * namely its start, a centre marked as an arc with a direction flag, and its end. Extents and
 * orientation are remembered inside the polygon, so several tests read them, change the shape and
 * read them again. MakeCorePoly and CPolygonPointIter are checked as two ways of turning arcs into
 * points, and RecentreArc on its own at the edge of the coordinate range.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <tuple>
#include <vector>

#include "core/Log.h"
#include "core/Session.h"
#include "core/Transform.h"
#include "geom/Polygon.h"

namespace {

// Goes up the left side first, which makes the contour clockwise. Close(true) appends a copy of
// the first corner, so the result has five corners and four edges, with the left side as edge 0.
CPolygon Rect(int x1, int y1, int x2, int y2)
{
    CPolygon p;
    p.AddCrn(TPt<int>(x1, y1));
    p.AddCrn(TPt<int>(x1, y2));
    p.AddCrn(TPt<int>(x2, y2));
    p.AddCrn(TPt<int>(x2, y1));
    p.Close(true);
    return p;
}

// A full counter-clockwise circle in three corners: the start, the centre and the start again. It
// ends where it began and is left without a call to Close.
CPolygon Circle(int r)
{
    CPolygon p;
    p.AddCrn(TPt<int>(r, 0));
    p.AddCrn(TPt<int>(0, 0), true, false);
    p.AddCrn(TPt<int>(r, 0));
    return p;
}

TEST(PolygonRecord, ConstructionFlags)
{
    CPolygon p;
    EXPECT_EQ(p.GetFlags(), POLY_POSITIVE);
    EXPECT_EQ(p.GetExtents(), TRct<int>(0, 0, 0, 0));
}

TEST(PolygonRecord, CloseRules)
{
    CPolygon tri;
    tri.AddCrn(TPt<int>(0, 0));
    tri.AddCrn(TPt<int>(10, 0));
    tri.AddCrn(TPt<int>(0, 0));
    // With false nothing is appended. The contour counts as closed because its last corner already
    // equals its first.
    tri.Close(false);
    EXPECT_TRUE(tri.IsClosed());
    EXPECT_EQ(tri.GetCount(), 3);

    CPolygon open;
    open.AddCrn(TPt<int>(0, 0));
    open.AddCrn(TPt<int>(10, 0));
    open.AddCrn(TPt<int>(10, 10));
    open.Close(false);
    EXPECT_FALSE(open.IsClosed());
    // A contour that stays open loses the positive flag that a new polygon starts with.
    EXPECT_FALSE(open.IsPositive());
    open.Close(true);
    EXPECT_TRUE(open.IsClosed());
    EXPECT_EQ(open.GetCount(), 4);
    EXPECT_EQ(open.GetCrn(3).Loc(), TPt<int>(0, 0));

    CPolygon two;
    two.AddCrn(TPt<int>(0, 0));
    two.AddCrn(TPt<int>(5, 0));
    // Two corners enclose nothing, so even the request to append a closing corner leaves the
    // contour open.
    two.Close(true);
    EXPECT_FALSE(two.IsClosed());
    EXPECT_FALSE(two.IsPositive());
}

TEST(PolygonRecord, CloseRecentresArcs)
{
    CPolygon p;
    p.AddCrn(TPt<int>(100, 0));
    p.AddCrn(TPt<int>(0, 5), true, false);  // 100.1 from start, 100.1 from end: fine
    p.AddCrn(TPt<int>(-100, 0));
    p.Close(false);
    EXPECT_EQ(p.GetCrn(1).Loc(), TPt<int>(0, 5));
    CPolygon q;
    q.AddCrn(TPt<int>(100, 0));
    q.AddCrn(TPt<int>(10, 0), true, false);  // 90 and 110: moved
    q.AddCrn(TPt<int>(-100, 0));
    q.Close(false);
    EXPECT_NE(q.GetCrn(1).Loc(), TPt<int>(10, 0));
    const TPt<int> c = q.GetCrn(1).Loc();
    double d1 = std::hypot(100.0 - c.x, 0.0 - c.y), d2 = std::hypot(-100.0 - c.x, 0.0 - c.y);
    // The repaired centre has whole coordinates, so the two radii can agree only to within
    // rounding.
    EXPECT_NEAR(d1, d2, 1.5);
    CPolygon tail;
    tail.AddCrn(TPt<int>(0, 0));
    tail.AddCrn(TPt<int>(5, 5));
    tail.AddCrn(TPt<int>(9, 9), true, false);  // an arc without an end
    tail.Close(false);
    // A centre without a following end describes no arc and is turned into an ordinary corner.
    EXPECT_FALSE(tail.GetCrn(2).IsArc());
}

// A half circle whose ends lie a unit or two off its radius (a file's last decimal) keeps its centre
// within those units: the centre moves along the ends' bisector only, never by a whole radius's
// rounding (which put a void's half of 56,770 units 238 units off its other half).
TEST(PolygonRecord, CloseMovesAHalfCirclesCentreOnlyByItsRoundingOff)
{
    const struct {
        TPt<int> start, centre, end;
    } cases[] = {
        {{318500, 2708172}, {318500, 2651400}, {318500, 2594630}},  // 56,772 and 56,770
        {{318500, 2708173}, {318500, 2651400}, {318500, 2594630}},  // 56,773 and 56,770
        {{100000, 0}, {0, 0}, {-100003, 0}},
        {{100000, 0}, {0, 3}, {-100003, 0}},  // off the bisector too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.x << "," << c.start.y << " " << c.end.x << "," << c.end.y);
        CPolygon p;
        p.AddCrn(c.start);
        p.AddCrn(c.centre, true, true);
        p.AddCrn(c.end);
        p.Close(false);
        const TPt<int> now = p.GetCrn(1).Loc();
        // The radii differ by at most 3 units on the bisector, so half of that is enough to even
        // them out. The limit of 4 leaves room for rounding and for the last row, whose centre
        // starts 3 units to the side.
        EXPECT_LE(std::hypot(double(now.x) - c.centre.x, double(now.y) - c.centre.y), 4.0);
        const double d1 = std::hypot(double(c.start.x) - now.x, double(c.start.y) - now.y);
        const double d2 = std::hypot(double(c.end.x) - now.x, double(c.end.y) - now.y);
        EXPECT_LE(std::fabs(d1 - d2), 1.0);
    }
}

TEST(PolygonRecord, ExtentsCachedAndArcs)
{
    CPolygon c = Circle(1000);
    // The corners alone span only x 0 to 1000 at y 0; the other sides come from the curve of the
    // arc.
    EXPECT_EQ(c.GetExtents(), TRct<int>(-1000, -1000, 1000, 1000));
    CPolygon r = Rect(0, 0, 10, 20);
    EXPECT_EQ(r.GetExtents(), TRct<int>(0, 0, 10, 20));
    // The extents were read just before, so the offset must move or drop the remembered box, or
    // the next check sees the old one.
    r.Offset(TPt<int>(5, 5));
    EXPECT_EQ(r.GetExtents(), TRct<int>(5, 5, 15, 25));
}

TEST(PolygonRecord, Classify)
{
    CPolygon r = Rect(0, 0, 1000, 1000);
    // The results are 1 for inside, 0 for within the tolerance of the contour and 2 for outside.
    EXPECT_EQ(r.Classify(TPt<int>(500, 500), 10), 1);
    EXPECT_EQ(r.Classify(TPt<int>(0, 500), 10), 0);
    EXPECT_EQ(r.Classify(TPt<int>(1500, 500), 10), 2);
    EXPECT_FALSE(r.ContainsPoint(TPt<int>(5, 500), false));  // 5 from an edge
    // The flag decides about points close to an edge: the same point is refused with false and
    // accepted with true.
    EXPECT_TRUE(r.ContainsPoint(TPt<int>(5, 500), true));
    CPolygon c = Circle(1000);
    EXPECT_EQ(c.Classify(TPt<int>(0, 995), 10), 0);
    EXPECT_EQ(c.Classify(TPt<int>(0, 500), 10), 1);
    CPolygon three;
    three.AddCrn(TPt<int>(0, 0));
    three.AddCrn(TPt<int>(100, 0));
    three.AddCrn(TPt<int>(0, 100));
    // The point lies within the triangle, but the contour has only three corners and was never
    // closed, so it has no inside.
    EXPECT_EQ(three.Classify(TPt<int>(10, 10), 1), 2);
}

TEST(PolygonRecord, ClassifyThroughVerticesAndArcs)
{
    CPolygon diamond;
    for (auto p : {TPt<int>(0, 500), TPt<int>(500, 1000), TPt<int>(1000, 500), TPt<int>(500, 0), TPt<int>(0, 500)})
        diamond.AddCrn(p);
    diamond.Close(false);
    EXPECT_EQ(diamond.Classify(TPt<int>(250, 500), 10), 1);  // the ray meets a vertex
    EXPECT_EQ(diamond.Classify(TPt<int>(900, 500), 10), 1);
    // The point is within the extents but beyond the slanted edge, so a box test alone would get
    // it wrong.
    EXPECT_EQ(diamond.Classify(TPt<int>(100, 900), 10), 2);
    // A D shape: a straight side and a half circle.
    CPolygon d;
    d.AddCrn(TPt<int>(0, -1000));
    d.AddCrn(TPt<int>(0, 0), true, false);
    d.AddCrn(TPt<int>(0, 1000));
    d.AddCrn(TPt<int>(0, -1000));
    d.Close(false);
    EXPECT_EQ(d.GetExtents(), TRct<int>(0, -1000, 1000, 1000));
    EXPECT_EQ(d.Classify(TPt<int>(500, 0), 10), 1);
    // The distance to the centre is 1273, outside the half circle but inside the extents.
    EXPECT_EQ(d.Classify(TPt<int>(900, 900), 10), 2);
    EXPECT_EQ(d.Classify(TPt<int>(1000, 0), 10), 0);
    EXPECT_FALSE(d.IsClockwise());
}

TEST(PolygonRecord, Orientation)
{
    CPolygon r = Rect(0, 0, 10, 10);  // (0,0) (0,10) (10,10) (10,0): clockwise
    EXPECT_TRUE(r.IsClockwise());
    // The orientation has already been worked out and remembered at this point, so reversing must
    // update it as well as the corner order.
    r.Reverse();
    EXPECT_FALSE(r.IsClockwise());
    r.Reverse();
    EXPECT_TRUE(r.IsClockwise());
    CPolygon c = Circle(10);
    EXPECT_FALSE(c.IsClockwise());
    CPolygon big = Rect(0, 0, 100000, 50000);
    // The product of the sides is 5 * 10^9, more than a 32-bit int holds, so the area sum needs a
    // wider type.
    EXPECT_TRUE(big.IsClockwise());
    CPolygon open;
    open.AddCrn(TPt<int>(0, 0));
    open.AddCrn(TPt<int>(1, 0));
    EXPECT_FALSE(open.IsClockwise());  // not determinable
    // The false above means "not known" here, not "counter-clockwise"; only this flag tells the
    // two apart.
    EXPECT_FALSE(open.GetFlags() & POLY_ORIENT_KNOWN);
}

TEST(PolygonRecord, EqualityReversedOrder)
{
    CPolygon a = Rect(0, 0, 10, 10);
    CPolygon b = Rect(0, 0, 10, 10);
    b.Reverse();
    // Equality looks at the shape, so the direction in which the corners are listed makes no
    // difference.
    EXPECT_TRUE(a == b);
    CPolygon c = Rect(0, 0, 10, 11);
    EXPECT_TRUE(a != c);
}

TEST(PolygonRecord, CopyClearsOrientationAndKeepsShapeBits)
{
    CPolygon a = Rect(0, 0, 10, 10);
    // Called for its side effect: it sets the orientation flags, so that the copy can be seen to
    // drop them.
    a.IsClockwise();
    a.SetLayerNumber(5);
    CPolygon b(a);
    EXPECT_EQ(b.GetFlags() & (POLY_ORIENT_KNOWN | POLY_CLOCKWISE), 0);
    EXPECT_TRUE(b.IsClosed());
    EXPECT_EQ(b.GetLayerNumber(), 5);
    EXPECT_EQ(b.GetCount(), 5);
}

TEST(PolygonRecord, FitsWithin)
{
    CPolygon two;
    two.AddCrn(TPt<int>(0, 0));
    two.AddCrn(TPt<int>(1000000, 0));
    // A contour of two corners passes whatever its length, here a million units against a limit of
    // 1.
    EXPECT_TRUE(two.FitsWithin(1));
    // The limit applies to the full width, 2 * 10, and includes the limit itself. For a rectangle
    // the longer side decides.
    EXPECT_TRUE(Circle(10).FitsWithin(20));
    EXPECT_FALSE(Circle(10).FitsWithin(19));
    EXPECT_TRUE(Rect(0, 0, 10, 20).FitsWithin(20));
    EXPECT_FALSE(Rect(0, 0, 10, 20).FitsWithin(19));
}

TEST(PolygonRecord, MakeCorePolyQuarterCircle)
{
    CPolygon q;
    q.AddCrn(TPt<int>(10000, 0));
    q.AddCrn(TPt<int>(0, 0), true, false);
    q.AddCrn(TPt<int>(0, 10000));
    TPoly<int> poly;
    EXPECT_TRUE(MakeCorePoly(&q, poly, 5000));
    // start, start again, 5..85 degrees (17 points), end
    ASSERT_EQ(poly.GetCount(), 20);
    EXPECT_EQ(poly[0], TPt<int>(10000, 0));
    EXPECT_EQ(poly[1], TPt<int>(10000, 0));
    EXPECT_EQ(poly[19], TPt<int>(0, 10000));

    CPolygon ten;
    ten.AddCrn(TPt<int>(10000, 0));
    ten.AddCrn(TPt<int>(0, 0), true, false);
    TPt<int> e(10000, 0);
    // 10000 is 10 degrees. With steps of 5 degrees there is one point between the ends, so the
    // list is the start twice, the point at 5 degrees and the end.
    e.Rotate(10000);
    ten.AddCrn(e);
    TPoly<int> p2;
    MakeCorePoly(&ten, p2, 5000);
    EXPECT_EQ(p2.GetCount(), 4);
}

TEST(PolygonRecord, PointWalk)
{
    CPolygon c = Circle(10000);
    CPolygonPointIter it(&c);
    ASSERT_NE(it.GetPoint(), nullptr);
    int n = 0;
    while (it.Next())
        ++n;
    // The walk goes in steps of 5 degrees, 360 / 5 = 72, and the last step returns to the start.
    // After that both Next and GetPoint give null.
    EXPECT_EQ(n, 72);
    EXPECT_EQ(it.GetPoint(), nullptr);

    CPolygon small;
    small.AddCrn(TPt<int>(10000, 0));
    small.AddCrn(TPt<int>(0, 0), true, false);
    TPt<int> e(10000, 0);
    // An arc of 9 degrees is shorter than two steps, and the walk goes straight to its end without
    // a point between.
    e.Rotate(9000);
    small.AddCrn(e);
    CPolygonPointIter s(&small);
    const TPt<int>* p = s.Next();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, e);
    EXPECT_EQ(s.Next(), nullptr);
}

TEST(PolygonRecord, SplitArcsHalvesCircle)
{
    CPolygon c = Circle(1000);
    // The limit is 180 degrees. The circle becomes start, centre, opposite point, centre, start;
    // the halves do not exceed the limit, so a second call changes nothing and returns false.
    EXPECT_TRUE(c.SplitArcs(180000));
    ASSERT_EQ(c.GetCount(), 5);
    EXPECT_EQ(c.GetCrn(2).Loc(), TPt<int>(-1000, 0));
    EXPECT_TRUE(c.GetCrn(1).IsArc());
    EXPECT_TRUE(c.GetCrn(3).IsArc());
    EXPECT_FALSE(c.SplitArcs(180000));
}

TEST(PolygonRecord, RemoveDegenerateCorners)
{
    CPolygon p;
    p.AddCrn(TPt<int>(0, 0));
    p.AddCrn(TPt<int>(0, 0));
    p.AddCrn(TPt<int>(10, 0));
    p.AddCrn(TPt<int>(10, 10));
    p.AddCrn(TPt<int>(0, 0));
    p.RemoveDegenerateCrns();
    // Only the repeated neighbour goes. The last corner also equals the first, but it closes the
    // contour and has to stay.
    EXPECT_EQ(p.GetCount(), 4);
}

TEST(PolygonRecord, TransformMirrorTogglesArcs)
{
    CPolygon c = Circle(100);
    c.Transform(CTransform(TPt<int>(0, 0), 0, true, false));
    // Mirroring turns the direction of travel round, so the arc must change from counter-clockwise
    // to clockwise or it would bulge to the wrong side.
    EXPECT_TRUE(c.GetCrn(1).IsCW());
    EXPECT_EQ(c.GetCrn(0).Loc(), TPt<int>(-100, 0));
    c.Scale(0.5, 0.5);
    EXPECT_EQ(c.GetCrn(0).Loc(), TPt<int>(-50, 0));
}

TEST(PolygonRecord, EdgesAndSearch)
{
    CPolygon r = Rect(0, 0, 10, 10);
    EXPECT_EQ(r.GetEdges().size(), 4u);
    TPt<int> n;
    // Edge 1 is the top side, from (0, 10) to (10, 10), one unit below the point.
    EXPECT_EQ(r.FindNearestEdge(TPt<int>(5, 11), n), 1);
    EXPECT_EQ(n, TPt<int>(5, 10));
    EXPECT_EQ(r.FindCrn(TPt<int>(10, 10)), 2);
    EXPECT_EQ(r.FindCrn(TPt<int>(3, 3)), -1);
    EXPECT_EQ(r.FindEdgeTo(TPt<int>(10, 10)), 1);
    tagPOLYEDGE before, after;
    // The corner is both first and last in the list, so the edge before it has to be taken from
    // the end of the contour.
    EXPECT_TRUE(r.GetVertexEdges(TPt<int>(0, 0), before, after));
    EXPECT_EQ(after.end, TPt<int>(0, 10));
    EXPECT_EQ(before.start, TPt<int>(10, 0));
}

TEST(PolygonRecord, BadIndexReported)
{
    CPolygon r = Rect(0, 0, 1, 1);
    // The counter is shared by the whole program and may already be above 0, so only its increase
    // is checked.
    long before = GetLogErrorCount();
    r.GetCrn(99);
    EXPECT_GT(GetLogErrorCount(), before);
    // A null array gives an empty polygon even though the count says 3.
    CPolygon fromNull(nullptr, 3);
    EXPECT_EQ(fromNull.GetCount(), 0);
}

TEST(PolygonRecord, RoundToFormat)
{
    CPolygon r = Rect(1, 1, 2539999, 2540001);
    r.RoundToFormat(3, false);
    // Coordinates go to the nearest grid step and are not simply cut: 2539999 moves up and 2540001
    // down to 2540000, while 1 goes to 0.
    EXPECT_EQ(r.GetExtents(), TRct<int>(0, 0, 2540000, 2540000));
}

}  // namespace

namespace {

// One contour with its expected signed area, which is negative for clockwise travel. The tuple's
// order matches the arguments of AddCrn.
struct AreaCase {
    const char* what;
    std::vector<std::tuple<int, int, bool, bool>> crns;  // x, y, arc centre, clockwise
    double area;
};

}  // namespace

TEST(PolygonRecord, ArcContoursHaveExactAreas)
{
    constexpr double pi = 3.14159265358979323846;
    const AreaCase cases[] = {
        {"disc of radius 50", {{50, 0, false, false}, {0, 0, true, false}, {50, 0, false, false}}, pi * 2500},
        {"clockwise disc", {{50, 0, false, false}, {0, 0, true, true}, {50, 0, false, false}}, -pi * 2500},
        {"half disc",
         {{50, 0, false, false}, {0, 0, true, false}, {-50, 0, false, false}, {50, 0, false, false}},
         pi * 2500 / 2},
        {"quarter pie",
         {{0, 0, false, false},
          {1000, 0, false, false},
          {0, 0, true, false},
          {0, 1000, false, false},
          {0, 0, false, false}},
         pi * 1e6 / 4},
        // A square of side 2000 whose top side bulges out by a half circle of radius 1000.
        {"square with a bulge",
         {{0, 0, false, false},
          {2000, 0, false, false},
          {2000, 2000, false, false},
          {1000, 2000, true, false},
          {0, 2000, false, false},
          {0, 0, false, false}},
         4e6 + pi * 1e6 / 2},
        // The same side bitten in by the half circle.
        {"square with a bite",
         {{0, 0, false, false},
          {2000, 0, false, false},
          {2000, 2000, false, false},
          {1000, 2000, true, true},
          {0, 2000, false, false},
          {0, 0, false, false}},
         4e6 - pi * 1e6 / 2},
        {"disc of radius 10^9",
         {{1000000000, 0, false, false}, {0, 0, true, false}, {1000000000, 0, false, false}},
         pi * 1e18},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Close is not called, so the rows repeat their first corner at the end themselves.
        CPolygon p;
        for (const auto& [x, y, centre, cw] : c.crns)
            p.AddCrn(TPt<int>(x, y), centre, cw);
        // The tolerance is relative because the areas run from thousands to about 3 * 10^18. It is
        // far too tight for an area summed over straight chords, so the arcs must be computed
        // exactly.
        EXPECT_NEAR(p.SignedArea(), c.area, std::fabs(c.area) * 1e-12);
    }
}

// An arc at the edge of the coordinate range: the repaired centre stays within it (the candidate
// beyond the edge is no centre) and lies as far from both ends.
TEST(RecentreArcTest, ACentreAtTheCoordinateLimitStaysWithinIt)
{
    // The centre is 1003 from the start and 997 from the end, so it must move to y = 1000, halfway
    // between them. An x below INT_MIN cannot be represented, which leaves no room on that side.
    const TPt<int> s(INT_MIN, 0), e(INT_MIN, 2000), c(INT_MIN, 1003);
    const TPt<int> r = RecentreArc(s, c, e);
    EXPECT_EQ(r.x, INT_MIN);
    EXPECT_EQ(r.y, 1000);
}
