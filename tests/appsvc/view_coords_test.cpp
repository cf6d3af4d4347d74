/*
 * Checks the mapping between window pixels and database units, the snapping to grid and angle, and
 * the integer geometry for arcs, rectangles, lines and round pads. The mapping tests start from
 * the small window of View() and change single fields of it. Grid and typed coordinates are not
 * arguments but come from the shared design environment, which Grid() or the test has to set
 * before the call. Angles come in different units: arcs use thousandths of a degree, round pads
 * tenths, and the rotations radians.
 */
#include <climits>
#include <cmath>

#include "AppFixture.h"
#include "appsvc/ViewCoords.h"

namespace {

class ViewCoordsTest : public AppTest {
protected:
    // A 101 x 101 pixel window showing database units 0..1000 at 0.1 pixel per unit.
    static tagVIEWCOORDS View()
    {
        tagVIEWCOORDS v;
        v.left = 0;
        v.top = 0;
        v.right = 101;
        v.bottom = 101;
        v.scale = 0.1;
        v.originX = 0;
        v.originY = 0;
        v.maxX = 1000;
        v.maxY = 1000;
        return v;
    }
    // Turns snapping on with the same step in x and y. The offset shifts the grid, so that x is on
    // it when x + offsetX is a multiple of the step.
    static void Grid(int size, int offsetX = 0, int offsetY = 0)
    {
        tagDESIGNENV& d = GetDesignEnv();
        d.Grid.GridSnap = 1;
        d.Grid.GridX = d.Grid.GridY = size;
        d.DesignOffset[0] = offsetX;
        d.DesignOffset[1] = offsetY;
    }
};

TEST_F(ViewCoordsTest, ScreenAndDatabaseRoundTrip)
{
    tagVIEWCOORDS v = View();
    int sx = 0, sy = 0;
    // Database y grows upwards and screen y downwards: 200 units are 20 pixels, counted up from
    // the last row, 100, which gives 80.
    DbToScreen(v, 500, 200, sx, sy, true, false);
    EXPECT_EQ(sx, 50);
    EXPECT_EQ(sy, 100 - 20);
    int x = 0, y = 0;
    ScreenToDb(v, sx, sy, x, y, false, false);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(y, 200);
    DbToScreen(v, 500, 200, sx, sy, false, true);
    // The second flag mirrors x, counting from the last column: 100 - 50. The way back needs the
    // same flag to return to 500.
    EXPECT_EQ(sx, 101 - 50 - 1);
    ScreenToDb(v, sx, 0, x, y, false, true);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(DbToPixels(v, 1234), 123);
    EXPECT_EQ(PixelsToDb(v, 7), 70);
    EXPECT_DOUBLE_EQ(DbToInches(2540000), 1.0);
    v.rasterNetlist = true;
    DbToScreen(v, 500, 200, sx, sy, true, true);
    // With rasterNetlist set, both axes count from the window size, 101, and not from the last
    // pixel, so each result is one higher than in the usual case.
    EXPECT_EQ(sx, 101 - 50);
    EXPECT_EQ(sy, 101 - 20);
}

TEST_F(ViewCoordsTest, SnapFollowsTheUserOrigin)
{
    tagVIEWCOORDS v = View();
    // One pixel is now 100 units and the grid step ten pixels, so the pixels below fall on and
    // between grid points.
    v.scale = 0.01;
    v.right = v.bottom = 1001;
    v.maxX = v.maxY = 100000;
    Grid(1000, 100, 0);
    // The grid points are at 900, 1900 and so on. Pixel 17 is 1700 and goes to 1900; pixel 44 is
    // 4400, exactly halfway between 3900 and 4900, where either is within the 500 allowed.
    for (int px : {0, 3, 17, 44, 45, 46, 88, 251}) {
        int x = 0, y = 0;
        ScreenToDb(v, px, 500, x, y, true, false);
        EXPECT_EQ((x + 100) % 1000, 0) << px << " -> " << x;
        EXPECT_LE(std::abs(x - px * 100), 500) << px;
    }
}

TEST_F(ViewCoordsTest, SnapNeverLeavesTheVisibleWindow)
{
    tagVIEWCOORDS v = View();
    Grid(300);
    int x = 0, y = 0;
    ScreenToDb(v, 100, 0, x, y, true, false);  // right edge: 1000 rounds to 900 (1200 is beyond)
    EXPECT_LE(x, v.maxX);
    EXPECT_EQ(x, 900);
    EXPECT_LE(y, v.maxY);
    GetDesignEnv().Grid.GridSnap = 0;
    ScreenToDb(v, 100, 0, x, y, true, false);
    EXPECT_EQ(x, 1000);
}

TEST_F(ViewCoordsTest, SnappedPixelAndTypedPoint)
{
    tagVIEWCOORDS v = View();
    Grid(100);
    int sx = 0, sy = 0;
    // Pixel 44 is 440 units, which snaps to 400, and that is pixel 40.
    SnapScreenPoint(v, 44, 50, sx, sy);
    EXPECT_EQ(sx, 40);
    GetDesignEnv().AbsCoords.x = 123;
    GetDesignEnv().AbsCoords.y = -456;
    int message = kMsgTypedPoint, x = 0, y = 0;
    // For a typed point the mouse position (1, 1) is ignored and the coordinates come from
    // AbsCoords without snapping. The message is changed to a button press, so the caller can
    // handle it like a click.
    GetMessagePoint(v, TPt<int>(1, 1), message, x, y, true);
    EXPECT_EQ(message, kMsgLButtonDown);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, -456);
    message = 512;
    GetMessagePoint(v, TPt<int>(44, 50), message, x, y, false);
    EXPECT_EQ(message, 512);
    // The last argument is false, so the point stays at 440 although the grid of 100 is on.
    EXPECT_EQ(x, 440);
}

TEST_F(ViewCoordsTest, MillPathReferencePoint)
{
    auto onPath = [](int x, int y) { return TPt<int>(x + 1, y + 1); };
    SetReferencePointOnMillPath(10, 20, onPath);
    EXPECT_EQ(GetDesignEnv().AbsCoords.x, 11);
    GetEnvironment().Flags |= kFlagMillPathNoReference;
    SetReferencePointOnMillPath(50, 50, onPath);
    // With the flag set the call does nothing, so the 11 of the first call remains where 51 would
    // have been stored.
    EXPECT_EQ(GetDesignEnv().AbsCoords.x, 11);
}

TEST_F(ViewCoordsTest, AngleSnap)
{
    int x = 100, y = 10;
    EXPECT_EQ(SnapToSnapAngle(x, y, 0, 0), 0);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 0);
    x = 100;
    y = 90;
    SnapToSnapAngle(x, y, 0, 0);  // 42 degrees: the 45 degree ray meets x = 100 or y = 90; y is nearer
    EXPECT_EQ(x, 90);
    EXPECT_EQ(y, 90);
    x = 5;
    y = 100;
    SnapToSnapAngle(x, y, 0, 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 100);
    GetDesignEnv().Ortho.SnapAngle = 0;
    x = 7;
    y = 3;
    // A snap angle of 0 turns the snapping off: the point stays and the small fixed value 0.0001
    // comes back instead of an angle.
    EXPECT_DOUBLE_EQ(SnapToSnapAngle(x, y, 0, 0), 0.0001);
    EXPECT_EQ(x, 7);
}

TEST_F(ViewCoordsTest, GerberArcCentres)
{
    tagARCSTATE s{0, 0, kArcMultiQuadrant};
    tagARCRESOLVE a;
    a.i = 100;
    // Start and end are the same point. With several quadrants this is a full circle, in
    // thousandths of a degree; with a single quadrant, below, it is no arc.
    EXPECT_EQ(ResolveArcCentre(0, 0, s, a), 360000);
    EXPECT_EQ(a.centreX, 100);
    s.mode = 0;
    EXPECT_EQ(ResolveArcCentre(0, 0, s, a), 0);
    // Quarter arc counter-clockwise from (100, 0) to (0, 100) around the origin, single quadrant.
    s = {0, 100, 0};
    // The record carries the offsets in and the centre and direction out, so it is cleared before
    // each new arc.
    a = tagARCRESOLVE();
    a.i = -100;
    a.j = 0;
    EXPECT_EQ(ResolveArcCentre(100, 0, s, a), 90000);
    EXPECT_EQ(a.centreX, 0);
    EXPECT_EQ(a.centreY, 0);
    EXPECT_FALSE(a.clockwise);
    // The same points clockwise: centre at (100, 100).
    s.mode = kArcClockwise;
    a = tagARCRESOLVE();
    a.i = 0;
    a.j = -100;  // signs come from the table, not from the data
    EXPECT_EQ(ResolveArcCentre(100, 0, s, a), 90000);
    EXPECT_EQ(a.centreX, 100);
    EXPECT_EQ(a.centreY, 100);
    EXPECT_TRUE(a.clockwise);
    // Clockwise from the positive x axis to the positive y axis is the long way round, 270
    // degrees. In the next line both points lie in the same direction from the centre, which gives
    // 0 and not a full turn.
    EXPECT_EQ(SweepAngle({10, 0}, {0, 0}, {0, 10}, true), 270000);
    EXPECT_EQ(SweepAngle({10, 0}, {0, 0}, {20, 0}, false), 0);
}

TEST_F(ViewCoordsTest, Rectangles)
{
    // No points give a reversed rectangle, lowest corner at the maximum and highest at the
    // minimum, so it cannot be taken for a real one.
    EXPECT_EQ(PointsBounds(0, nullptr).x1, INT_MAX);
    EXPECT_EQ(PointsBounds(0, nullptr).x2, INT_MIN);
    TPt<int> pts[] = {{5, -1}, {-3, 7}, {2, 2}};
    const TRct<int>& b = PointsBounds(3, pts);
    EXPECT_TRUE(RectEquals(b, TRct<int>(-3, -1, 5, 7)));
    PointsBounds(0, nullptr);  // a later call leaves a kept result alone
    EXPECT_TRUE(RectEquals(b, TRct<int>(-3, -1, 5, 7)));
    TRct<int> out;
    // Corners may come in either order, as the 5 and 0 here. Rectangles that only touch do
    // intersect, with a result of zero width; starting at 11 instead of 10 leaves a gap.
    EXPECT_TRUE(IntersectRects(TRct<int>(0, 0, 10, 10), TRct<int>(10, 5, 20, 0), out));
    EXPECT_TRUE(RectEquals(out, TRct<int>(10, 0, 10, 5)));
    EXPECT_FALSE(IntersectRects(TRct<int>(0, 0, 10, 10), TRct<int>(11, 0, 20, 5), out));
    TRct<int> r(10, 10, 0, 0);
    // RectContainsPoint accepts swapped corners and counts the edge as inside, but PointInRect
    // needs x1 <= x2 and y1 <= y2, so NormalizeRect has to come first.
    EXPECT_TRUE(RectContainsPoint(r, {0, 10}));
    EXPECT_FALSE(PointInRect(r, {5, 5}));
    NormalizeRect(r);
    EXPECT_TRUE(PointInRect(r, {5, 5}));
    SetRectFromCorners(r, {4, 9}, {1, 2});
    EXPECT_TRUE(RectEquals(r, TRct<int>(1, 2, 4, 9)));
    OffsetRect(r, 1, -2);
    EXPECT_TRUE(RectEquals(r, TRct<int>(2, 0, 5, 7)));
    DeflateRect(r, 1, 2);
    EXPECT_TRUE(RectEquals(r, TRct<int>(3, 2, 4, 5)));
    EXPECT_EQ(OffsetPoints(3, pts, 1, 1), 3);
    EXPECT_EQ(pts[1].x, -2);
}

TEST_F(ViewCoordsTest, Lines)
{
    TPt<int> out(-1, -1);
    EXPECT_FALSE(IntersectLines({0, 0}, {10, 0}, {0, 5}, {10, 5}, out));  // parallel horizontals
    EXPECT_EQ(out.y, 3);  // midpoint of the first points (2.5 rounded)
    out = {-1, -1};
    EXPECT_FALSE(IntersectLines({0, 0}, {0, 10}, {5, 0}, {5, 10}, out));  // both vertical: untouched
    EXPECT_EQ(out.x, -1);
    EXPECT_TRUE(IntersectLines({0, 0}, {10, 10}, {0, 10}, {10, 0}, out));
    EXPECT_EQ(out.x, 5);
    EXPECT_EQ(out.y, 5);
    // An upright line has no slope, so it is tried here together with a level one.
    EXPECT_TRUE(IntersectLines({5, -5}, {5, 5}, {0, 0}, {10, 0}, out));
    EXPECT_EQ(out.x, 5);
    EXPECT_EQ(out.y, 0);
    // The lines meet at (5, 5), but the first segment ends at (1, 1); a meeting point has to lie
    // on the segments to count.
    EXPECT_FALSE(IntersectLines({0, 0}, {1, 1}, {0, 10}, {10, 0}, out));  // crossing outside the first segment
}

TEST_F(ViewCoordsTest, DistancesAndRotations)
{
    EXPECT_EQ(PointDistance(0, 0, 3, 4), 5);
    EXPECT_EQ(PointDistance(0, 0, 1, 1), 1);
    double x = 1, y = 0;
    RotateVector(x, y, 3.141592653589793 / 2);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);
    TPt<int> p(10, 0);
    RotatePointAboutRadians(p, {0, 0}, 3.141592653589793);
    EXPECT_EQ(p.x, -10);
    EXPECT_EQ(p.y, 0);
    TRct<int> sq(0, 0, 200, 200);
    TPt<int> q;
    // 900 is 90 degrees: from the centre (100, 100) one radius of 100 upwards, (100, 200).
    RoundPadPointAt(sq, 900, q);
    EXPECT_EQ(q.x, 100);
    EXPECT_EQ(q.y, 200);
    EXPECT_EQ(RoundPadAngleOf(sq, {200, 100}), 0);
    EXPECT_EQ(RoundPadAngleOf(sq, {0, 100}), 1800);
    // The corner is outside the circle; only its direction from the centre counts, so it still
    // gives 45 degrees.
    EXPECT_EQ(RoundPadAngleOf(sq, {200, 200}), 450);
    EXPECT_EQ(RoundPadAngleOf(sq, {0, 200}), 1350);
    EXPECT_EQ(RoundPadAngleOf(sq, {0, 0}), 2250);
    EXPECT_EQ(RoundPadAngleOf(sq, {200, 0}), 3150);
}

}  // namespace
