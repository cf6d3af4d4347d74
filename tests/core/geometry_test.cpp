/*
 * Pins the integer rectangle and the point, line, polygon, 3D point and tree node types to exact
 * results, mostly through tables of inputs and expected outputs. The rows carry the edge cases:
 * the inverted empty rectangle, the all-zero rectangle and coordinates at the ends of the int
 * range. Rectangles change in place, so each table loop copies its input before the call and
 * compares the copy. Tests that provoke a report read the assume counter first and compare against
 * that reading, so its starting value does not matter.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "CoreTestSupport.h"
#include "core/OrgNode.h"
#include "core/Pt3D.h"
#include "core/TLine.h"
#include "core/TPoly.h"
#include "core/TRct.h"

namespace {

class GeometryTest : public CoreTest {};

using R = TRct<int>;

TEST_F(GeometryTest, RectEmptyValue)
{
    R e = R::Empty();
    // The empty value is inverted, lows at INT_MAX and highs at -INT_MAX, so the smaller of the
    // lows and the larger of the highs with a real box give that box back. -INT_MAX can be negated
    // within an int, INT_MIN cannot.
    EXPECT_EQ(e, R(INT_MAX, INT_MAX, -INT_MAX, -INT_MAX));
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_TRUE(e.IsEmptyValue());
    EXPECT_FALSE(R().IsEmpty());  // default is all zeros
    EXPECT_EQ(e.GetShape(), 3);
    EXPECT_EQ(TPoly<int>().GetShape(), 4);
}

TEST_F(GeometryTest, RectUnionTable)
{
    struct Case {
        R target, arg, result;
    };
    // An all-zero target counts as nothing gathered yet, so a box gathered from a default R() is
    // not dragged to the origin. An empty argument is ignored even then, and zeros stay zeros.
    // Otherwise the lows take the minimum and the highs the maximum: (1,1,2,2) with (-10,0,-9,0)
    // gives (-10,0,2,2).
    const R E = R::Empty();
    const Case cases[] = {
        {R(0, 0, 10, 10), R(5, 5, 20, 20), R(0, 0, 20, 20)},
        {R(0, 0, 10, 10), E, R(0, 0, 10, 10)},  // empty argument ignored
        {R(0, 0, 0, 0), R(5, 5, 20, 20), R(5, 5, 20, 20)},  // all-zero target takes it whole
        {E, R(-3, -4, 5, 6), R(-3, -4, 5, 6)},
        {E, E, E},
        {R(0, 0, 0, 0), E, R(0, 0, 0, 0)},
        {R(-10, -10, -5, -5), R(1, 1, 2, 2), R(-10, -10, 2, 2)},
        {R(1, 1, 2, 2), R(-10, 0, -9, 0), R(-10, 0, 2, 2)},
    };
    for (const Case& c : cases) {
        R t = c.target;
        t.Union(c.arg);
        EXPECT_EQ(t, c.result) << t.x1 << "," << t.y1 << "," << t.x2 << "," << t.y2;
    }
}

// Cover, unlike Union, keeps an all-zero box: an item at the origin.
TEST_F(GeometryTest, RectCoverTable)
{
    struct Case {
        R target, arg, result;
    };
    const R E = R::Empty();
    // Here zeros mean a real point, so gathering with Cover has to start from E: E with O gives O,
    // while starting from O stretches (5,5,20,20) to (0,0,20,20).
    const R O(0, 0, 0, 0);
    const Case cases[] = {
        {O, R(5, 5, 20, 20), R(0, 0, 20, 20)},  // the origin point kept
        {R(5, 5, 20, 20), O, R(0, 0, 20, 20)},
        {E, O, O},
        {O, E, O},
        {O, O, O},
        {R(1, 0, 1, 0), R(5, 5, 20, 20), R(1, 0, 20, 20)},  // a point beside the origin, as before
        {E, R(-3, -4, 5, 6), R(-3, -4, 5, 6)},
        {E, E, E},
        {R(0, 0, 10, 10), E, R(0, 0, 10, 10)},
        {R(-10, -10, -5, -5), R(1, 1, 2, 2), R(-10, -10, 2, 2)},
    };
    for (const Case& c : cases) {
        R t = c.target;
        t.Cover(c.arg);
        EXPECT_EQ(t, c.result) << t.x1 << "," << t.y1 << "," << t.x2 << "," << t.y2;
    }
}

TEST_F(GeometryTest, RectIntersectCornerCentre)
{
    // Intersect only answers a question: a keeps its edges, and the corner checks below rely on
    // that.
    R a(0, 0, 10, 10);
    EXPECT_TRUE(a.Intersect(R(10, 10, 20, 20)));  // touching counts
    EXPECT_FALSE(a.Intersect(R(11, 0, 20, 10)));
    EXPECT_FALSE(a.Intersect(R::Empty()));
    EXPECT_FALSE(R::Empty().Intersect(R::Empty()));
    // Corners run round the box from (x1, y1) by way of (x2, y1), so neighbouring indexes share an
    // edge.
    EXPECT_EQ(a.GetCorner(0), TPt<int>(0, 0));
    EXPECT_EQ(a.GetCorner(1), TPt<int>(10, 0));
    EXPECT_EQ(a.GetCorner(2), TPt<int>(10, 10));
    EXPECT_EQ(a.GetCorner(3), TPt<int>(0, 10));
    EXPECT_EQ(R(-3, -3, 0, 0).GetCenter(), TPt<int>(-1, -1));  // integer halves toward zero
    // x1 + x2 does not fit in an int here, so the middle cannot come from a plain int sum.
    EXPECT_EQ(R(INT_MAX - 2, 0, INT_MAX, 2).GetCenter(), TPt<int>(INT_MAX - 1, 1));
}

TEST_F(GeometryTest, RectInflateAndOffsetStopAtTheCoordinateRange)
{
    struct Case {
        R rect;
        int dx, dy;
        R inflated;
        R offset;
    };
    // Inflate takes dx from the lows and adds it to the highs, Offset adds it to both, and a
    // result beyond the range stops at INT_MAX or -INT_MAX. In the third row 2'000'000'000 +
    // 1'800'000'000 stops at INT_MAX. Each edge stops by itself, so a move can change the size:
    // the full range moved by INT_MAX becomes 0 to INT_MAX.
    const Case cases[] = {
        {R(0, 0, 10, 20), 5, 1, R(-5, -1, 15, 21), R(5, 1, 15, 21)},
        {R(0, 0, 10, 20), -5, 0, R(5, 0, 5, 20), R(-5, 0, 5, 20)},
        // An 18 m radius on a point near the edge of the range.
        {R(2'000'000'000, -2'000'000'000, 2'000'000'000, -2'000'000'000), 1'800'000'000, 1'800'000'000,
         R(200'000'000, -INT_MAX, INT_MAX, -200'000'000), R(INT_MAX, -200'000'000, INT_MAX, -200'000'000)},
        {R(-INT_MAX, -INT_MAX, INT_MAX, INT_MAX), INT_MAX, INT_MAX, R(-INT_MAX, -INT_MAX, INT_MAX, INT_MAX),
         R(0, 0, INT_MAX, INT_MAX)},
        // Shrinking by the most negative size does not wrap either.
        {R(0, 0, 10, 10), INT_MIN, 0, R(INT_MAX, 0, INT_MIN + 10, 10), R(-INT_MAX, 0, INT_MIN + 10, 10)},
    };
    for (const Case& c : cases) {
        R a = c.rect;
        a.Inflate(c.dx, c.dy);
        EXPECT_EQ(a, c.inflated) << c.dx;
        R b = c.rect;
        b.Offset(c.dx, c.dy);
        EXPECT_EQ(b, c.offset) << c.dx;
    }
    // Plain arithmetic would turn the empty value into all zeros, INT_MAX - INT_MAX on each edge,
    // and an all-zero box does not count as empty.
    R empty = R::Empty();
    empty.Inflate(INT_MAX);
    EXPECT_TRUE(empty.IsEmptyValue());
}

TEST_F(GeometryTest, RectRotate)
{
    struct Case {
        R in;
        int angle;
        R out;
    };
    // Angles are thousandths of a degree and the turn is about the origin. At 90000 a point (x, y)
    // goes to (-y, x), so (1,2) and (5,10) become (-2,1) and (-10,5). The edges must then be put
    // back in order, or x1 = -2 and x2 = -10 would make an inverted box.
    const Case cases[] = {
        {R(1, 2, 5, 10), 0, R(1, 2, 5, 10)},
        {R(1, 2, 5, 10), 360000, R(1, 2, 5, 10)},
        {R(1, 2, 5, 10), 90000, R(-10, 1, -2, 5)},
        {R(1, 2, 5, 10), 180000, R(-5, -10, -1, -2)},
        {R(1, 2, 5, 10), 270000, R(2, -5, 10, -1)},
        {R(-2, -1, 2, 1), -90000, R(-1, -2, 1, 2)},  // about the centre
        {R::Empty(), 45000, R::Empty()},
    };
    for (const Case& c : cases) {
        R r = c.in;
        r.Rotate(c.angle);
        EXPECT_EQ(r, c.out) << c.angle;
    }
    // The result is the box round the turned corners: (100, 100) goes to (0, 141.42) and (100,
    // -100) to (141.42, 0), so the width grows from 200 to 282.
    R sq(-100, -100, 100, 100);
    sq.Rotate(45000);
    EXPECT_EQ(sq, R(-141, -141, 141, 141));  // corners truncated
}

TEST_F(GeometryTest, PointRotateRule)
{
    // Quarter turns must come out exact, as a coordinate a hair short of 4 would be truncated to
    // 3. -270000 is the same turn as 90000.
    TPt<int> p(3, 4);
    p.Rotate(-270000);
    EXPECT_EQ(p, TPt<int>(-4, 3));
    p.Rotate(-90000);
    EXPECT_EQ(p, TPt<int>(3, 4));
    TPt<int> q(1000, 0);
    q.Rotate(30000);
    EXPECT_EQ(q, TPt<int>(866, 499));  // 866.03, 499.99...: truncated
    TPt<double> d(1, 0);
    d.Rotate(45000);
    EXPECT_NEAR(d.x, std::sqrt(0.5), 1e-12);
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_EQ(RoundHalfAway(-2.4), -2);
}

TEST_F(GeometryTest, LineAndPoly)
{
    TLine<int> l(TPt<int>(5, 1), TPt<int>(-1, 7), 42);
    EXPECT_EQ(l.lead, 42);
    EXPECT_EQ(l.GetExtents(), R(-1, 1, 5, 7));
    TPoly<int> p(R(0, 0, 10, 10));
    EXPECT_EQ(p.GetCount(), 4);
    // The sign pins the direction in which the corners are laid down; the reverse order would give
    // -100.
    EXPECT_DOUBLE_EQ(p.SignedArea(), 100.0);
    EXPECT_TRUE(p.Contains(TPt<int>(5, 5)));
    // A point on the border counts as inside, as touching does for rectangles.
    EXPECT_TRUE(p.Contains(TPt<int>(10, 5)));
    EXPECT_FALSE(p.Contains(TPt<int>(11, 5)));
    EXPECT_EQ(p.GetExtents(), R(0, 0, 10, 10));
    EXPECT_TRUE(TPoly<int>().GetExtents().IsEmptyValue());
}

TEST_F(GeometryTest, Pt3DCases)
{
    CPt3D def;
    EXPECT_EQ(def, CPt3D(0, 0, 0, 1));
    // Sums and differences set w to 1 whatever the operands hold, while scaling, division and
    // Normalize keep it.
    CPt3D a(1, 2, 3, 5);
    EXPECT_EQ(a - CPt3D(1, 1, 1, 1), CPt3D(0, 1, 2, 1));
    EXPECT_EQ(a * 2, CPt3D(2, 4, 6, 5));
    EXPECT_EQ(a + CPt3D(1, 1, 1, 7), CPt3D(2, 3, 4, 1));
    // A vector of length zero has no direction, so Normalize leaves it alone instead of dividing
    // by zero.
    CPt3D z(0, 0, 0);
    z.Normalize();
    EXPECT_EQ(z, CPt3D(0, 0, 0, 1));
    CPt3D n(3, 0, 4, 9);
    n.Normalize();
    EXPECT_EQ(n, CPt3D(0.6, 0, 0.8, 9));
    EXPECT_DOUBLE_EQ(CPt3D(3, 4, 0).Distance(CPt3D()), 5.0);
    EXPECT_EQ(CPt3D(1, 0, 0).Cross(CPt3D(0, 1, 0)), CPt3D(0, 0, 1));
    EXPECT_DOUBLE_EQ(CPt3D(1, 2, 3).Dot(CPt3D(4, 5, 6)), 32.0);
    CPt3D nan(NAN, 0, 0);
    EXPECT_NE(nan, nan);

    long before = GetLogAssumeCount();
    CPt3D d = a / 0.0;  // reported, then carried out
    EXPECT_EQ(GetLogAssumeCount(), before + 1);
    EXPECT_TRUE(std::isinf(d.x));
    EXPECT_EQ(d.w, 5);
    EXPECT_STREQ(a.GetClassName(), "CPt3D");
}

TEST_F(GeometryTest, OrgNodeReports)
{
    COrgNode root, child;
    // The counter adds up over the test, hence +1 and then +2. A null child is reported and not
    // added.
    long before = GetLogAssumeCount();
    root.SetTextHeight(0);
    EXPECT_EQ(root.GetTextHeight(), 0);
    EXPECT_EQ(GetLogAssumeCount(), before + 1);
    root.AddChild(nullptr);
    EXPECT_EQ(GetLogAssumeCount(), before + 2);
    EXPECT_EQ(root.GetChildCount(), 0);
    root.AddChild(&child);
    EXPECT_EQ(root.GetFirstChild().Get(), &child);
    root.SetRect(R(1, 2, 3, 4));
    EXPECT_EQ(root.GetRect(), R(1, 2, 3, 4));
    root.SetLoc(7, 8);
    EXPECT_EQ(root.GetLoc(), TPt<int>(7, 8));
    COrgNode copy(root);  // same child pointers
    EXPECT_EQ(copy.GetFirstChild().Get(), &child);
    EXPECT_STREQ(root.GetClassNameA(), "COrgNode");
}

}  // namespace
