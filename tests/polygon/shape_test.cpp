// Polygon edges, contour builders and fillet arcs.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroShapes.h"

namespace {
using P = CZandroPt;

// The points are the edges' start points in list order, so a contour of n edges gives n points and
// a closing point is not repeated.
std::vector<P> ShapeCorners(const CZandroPEdgeList* c)
{
    std::vector<P> v;
    for (auto* n = c->GetStart(); n; n = c->GetNext(n))
        v.push_back(n->Obj()->GetStart());
    return v;
}
int Arcs(const CZandroPEdgeList* c)
{
    int n = 0;
    for (auto* e = c->GetStart(); e; e = c->GetNext(e))
        n += e->Obj()->IsArc() ? 1 : 0;
    return n;
}
// An empty list counts as closed, since the loop never finds a gap.
bool Closed(const CZandroPEdgeList* c)
{
    for (auto* e = c->GetStart(); e; e = c->GetNext(e)) {
        // GetNext gives null after the last edge, so the walk wraps to the first edge to test the
        // closing joint as well.
        auto* nx = c->GetNext(e) ? c->GetNext(e) : c->GetStart();
        if (!e->Obj()->GetEnd().IsAt(nx->Obj()->GetStart()))
            return false;
    }
    return true;
}
}  // namespace

TEST(ZandroPEdge, MeasuresAndTests)
{
    const P origin(0, 0);
    // An arc whose start and end coincide is a full circle, not an empty arc: its sweep is 360 and
    // not 0.
    CZandroPEdge full(P(1000, 0), P(1000, 0), true, false, &origin);
    EXPECT_DOUBLE_EQ(full.Sweep(), 360.0);
    const P c(0, 0);
    // With the clockwise flag false this arc runs over (0, 1000). It sweeps exactly 180 degrees,
    // which must not count as greater than 180.
    CZandroPEdge half(P(1000, 0), P(-1000, 0), true, false, &c);
    EXPECT_FALSE(half.IsSweepGr180());
    // Counter-clockwise from (1000, 0) to (0, -1000) is the long way round, 270 degrees.
    CZandroPEdge big(P(1000, 0), P(0, -1000), true, false, &c);
    EXPECT_TRUE(big.IsSweepGr180());
    // The limit for a short segment is inclusive: 200 passes and 201 does not.
    EXPECT_TRUE(CZandroPEdge(P(0, 0), P(200, 0), false, false, nullptr).IsShortSeg());
    EXPECT_FALSE(CZandroPEdge(P(0, 0), P(201, 0), false, false, nullptr).IsShortSeg());
    EXPECT_FALSE(half.IsShortSeg());
    const P c2(0, 0);
    // The radius match is not exact: asked for 100, an arc of radius 110 still matches and one of
    // 111 does not.
    CZandroPEdge r110(P(110, 0), P(0, 110), true, false, &c2);
    EXPECT_TRUE(r110.IsArcWRad(100));
    CZandroPEdge r111(P(111, 0), P(0, 111), true, false, &c2);
    EXPECT_FALSE(r111.IsArcWRad(100));
    EXPECT_EQ(half.TangentAngle(nullptr), 0.0);
    // The distance counts only towards smaller x. From (-50, 0) the edge at x = 0 lies on the
    // other side, which gives INT_MAX as "no hit"; from (50, 0) it is 50 away.
    EXPECT_EQ(CZandroPEdge(P(0, -100), P(0, 100), false, false, nullptr).GetXDist(P(-50, 0)), INT_MAX);
    EXPECT_EQ(CZandroPEdge(P(0, -100), P(0, 100), false, false, nullptr).GetXDist(P(50, 0)), 50);
    // Copy construction drops the mark while assignment carries it over, so the two ways of
    // copying an edge are not interchangeable.
    half.SetMark(true);
    CZandroPEdge copy(half);
    EXPECT_FALSE(copy.GetMark());
    CZandroPEdge assigned;
    assigned = half;
    EXPECT_TRUE(assigned.GetMark());
    EXPECT_NEAR(half.GetLength(true), kZandroPi * 1000.0, 1e-3);
    EXPECT_TRUE(half.MidPoint().IsAt(0, 1000));
}

TEST(ZandroPEdge, CommonStretches)
{
    CZandroPEdge a(P(0, 0), P(1000, 0), false, false, nullptr);
    // Touching in a single point is not a common stretch: these two segments share only (0, 0) and
    // part at a right angle.
    CZandroPEdge b(P(0, 0), P(0, 1000), false, false, nullptr);
    EXPECT_FALSE(a.IsCommon(b, 10));
    // Parallel to the first segment, 5 away and beside it from x = 500 to 1000, so they run
    // together within the tolerance of 10.
    CZandroPEdge c(P(500, 5), P(1500, 5), false, false, nullptr);
    EXPECT_TRUE(a.IsCommon(c, 10));
    CZandroPEdge d(P(0, 0), P(500, 3), false, false, nullptr);
    EXPECT_TRUE(a.IsCommon(d, 10));
}

TEST(ZandroPEdge, OffsetsAndLengthen)
{
    const P c(0, 0);
    // A positive offset moves an edge to the left of its direction. For a counter-clockwise arc
    // that is towards the centre, so 50 - 50 leaves no radius and the result is null; the
    // clockwise arc below grows to 50 + 50 = 100.
    CZandroPEdge ccw(P(50, 0), P(0, 50), true, false, &c);
    EXPECT_EQ(ccw.OffSet(50), nullptr);
    CZandroPEdge cw(P(0, 50), P(50, 0), true, true, &c);
    CZandroPEdge* out = cw.OffSet(50);
    ASSERT_NE(out, nullptr);
    EXPECT_NEAR(out->GetRadius(), 100.0, 1.0);
    // OffSet hands over a new edge that the caller must delete.
    delete out;
    EXPECT_EQ(CZandroPEdge(P(0, 0), P(2, 0), false, false, nullptr).OffSet(10), nullptr);
    CZandroPEdge* line = CZandroPEdge(P(0, 0), P(100, 0), false, false, nullptr).OffSet(10);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->GetStart().IsAt(0, 10));
    delete line;
    // A 200-degree arc of radius 1000: 1500 more at each end would close it (refused,
    // unchanged); 1000 more at each end (314.6 degrees) still fits.
    const P s(1000, 0);
    const P e = s.Rotate(c, 200.0);
    CZandroPEdge arc(s, e, true, false, &c);
    // At radius 1000 a length of 1500 is 85.9 degrees, so both ends together would bring 200
    // degrees to about 371.9, past a full circle.
    EXPECT_FALSE(arc.Lengthen(1500));
    EXPECT_TRUE(arc.GetStart().IsAt(s));
    EXPECT_TRUE(arc.Lengthen(1000));
    EXPECT_NEAR(arc.Sweep(), 200.0 + 2 * 57.2958, 0.2);
    CZandroPEdge seg(P(0, 0), P(100, 0), false, false, nullptr);
    EXPECT_TRUE(seg.Lengthen(10));
    EXPECT_TRUE(seg.GetStart().IsAt(-10, 0));
    EXPECT_TRUE(seg.GetEnd().IsAt(110, 0));
}

TEST(ZandroShapes, FourSidedBand)
{
    // The width is the full one, 50 to each side of the axis. The corners begin left of the start
    // point and run counter-clockwise.
    CZandroPEdgeList* c = Make4SidedPolyEdges(P(0, 0), P(1000, 0), 100);
    ASSERT_NE(c, nullptr);
    const std::vector<P> want = {{0, 50}, {0, -50}, {1000, -50}, {1000, 50}};
    const std::vector<P> got = ShapeCorners(c);
    ASSERT_EQ(got.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(got[i].IsAt(want[i])) << i;
    EXPECT_TRUE(c->IsCCW());
    delete c;
    // A band that is too narrow (9) or too short (10) gives null instead of a sliver.
    EXPECT_EQ(Make4SidedPolyEdges(P(0, 0), P(1000, 0), 9), nullptr);
    EXPECT_EQ(Make4SidedPolyEdges(P(0, 0), P(10, 0), 100), nullptr);
}

TEST(ZandroShapes, SmallCirclesAreOctagonsThatStayInRange)
{
    // Under a radius of 100 a circle is an octagon; at the end of the range its corners stop there.
    struct Case {
        P centre;
        std::vector<P> want;
    } cases[] = {
        {P(0, 0), {{-62, 0}, {-44, -44}, {0, -62}, {44, -44}, {62, 0}, {44, 44}, {0, 62}, {-44, 44}}},
        {P(INT_MAX, INT_MIN),
         {{INT_MAX - 62, INT_MIN},
          {INT_MAX - 44, INT_MIN},
          {INT_MAX, INT_MIN},
          {INT_MAX, INT_MIN},
          {INT_MAX, INT_MIN},
          {INT_MAX, INT_MIN + 44},
          {INT_MAX, INT_MIN + 62},
          {INT_MAX - 44, INT_MIN + 44}}},
    };
    for (const Case& k : cases) {
        // The negative radius puts the first corner on the left, at x - 62. Diagonal corners lie
        // 62 * 0.7071 = 43.8, rounded to 44, from the centre along each axis. In the second case
        // three corners are clamped to the same point, yet all eight stay in the list.
        CZandroPEdgeList c(-62, k.centre);
        const std::vector<P> got = ShapeCorners(&c);
        // This has to stop the test on a mismatch, because the loop below indexes both vectors by
        // the same i.
        ASSERT_EQ(got.size(), k.want.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i].IsAt(k.want[i])) << i << ": " << got[i].x << "," << got[i].y;
    }
}

TEST(ZandroShapes, RoundEndedLines)
{
    // Ends only one unit apart leave no straight sides, so the outline is a circle of two arcs.
    CZandroPEdgeList* dot = MakeLineEdges(P(0, 0), P(1, 1), 500);
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->NumEdges(), 2);
    EXPECT_EQ(Arcs(dot), 2);
    delete dot;
    // Here the last argument is the half width, as the corners' distance of 99 from the ends
    // shows. Below 100 each cap is four chords: 2 sides + 2 * 4 = 10 edges. From 100 on each cap
    // is one arc, which gives 4 edges.
    CZandroPEdgeList* thin = MakeLineEdges(P(0, 0), P(1000, 0), 99);
    EXPECT_EQ(thin->NumEdges(), 10);
    EXPECT_TRUE(thin->IsCCW());
    for (const P& p : ShapeCorners(thin))
        EXPECT_TRUE(std::fabs(std::min(p.DDist(P(0, 0)), p.DDist(P(1000, 0))) - 99.0) <= 1.0);
    delete thin;
    CZandroPEdgeList* wide = MakeLineEdges(P(0, 0), P(1000, 0), 100);
    EXPECT_EQ(wide->NumEdges(), 4);
    EXPECT_EQ(Arcs(wide), 2);
    EXPECT_TRUE(wide->IsCCW());
    EXPECT_EQ(wide->BBox(), CZandroRect(-100, -100, 1100, 100));
    delete wide;
}

TEST(ZandroShapes, RoundArcStrokes)
{
    const P c(0, 0), s(1000, 0), e(0, 1000);
    // Unlike for MakeLineEdges the last argument is the full width: 150 means caps of radius 75,
    // drawn as chords, and 200 means caps of radius 100, drawn as arcs.
    CZandroPEdgeList* narrow = MakeRndCCWArcEdges(c, s, e, 1000, 150);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow->NumEdges(), 10);  // inner arc, 4 cap lines, outer arc, 4 cap lines
    EXPECT_EQ(Arcs(narrow), 2);
    EXPECT_TRUE(Closed(narrow));
    EXPECT_TRUE(narrow->IsCCW());
    delete narrow;
    CZandroPEdgeList* wide = MakeRndCCWArcEdges(c, s, e, 1000, 200);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->NumEdges(), 4);
    EXPECT_EQ(Arcs(wide), 4);
    EXPECT_TRUE(wide->IsCCW());
    delete wide;
    // Half of this width equals the arc's radius of 1000, so the inner arc has no radius left.
    CZandroPEdgeList* fat = MakeRndCCWArcEdges(c, s, e, 1000, 2000);  // degenerate form
    ASSERT_NE(fat, nullptr);
    EXPECT_TRUE(fat->IsCCW());
    EXPECT_LE(fat->BBox().minX, -10);
    delete fat;
}

TEST(ZandroShapes, RectangleArcStroke)
{
    const P c(0, 0), s(1000, 0), e(0, 1000);
    const P m = ArcMidPt(s, c, e, false);
    // The stroke reaches 100 / 2 = 50 to either side of the arc and 60 / 2 = 30 beyond its ends,
    // hence the first corner at (1000 + 50, 0 - 30).
    CZandroPEdgeList* r = MakeValidRectCCWArcEdges(c, s, m, e, 100, 60);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->NumEdges(), 6);
    EXPECT_EQ(Arcs(r), 2);
    EXPECT_TRUE(Closed(r));
    EXPECT_TRUE(r->GetFirstEdge()->GetStart().IsAt(1050, -30));  // start quadrant 1: trailing corner
    delete r;
}

TEST(ZandroFillet, LineLine)
{
    P s, c, e;
    // Starting from the opposite value proves that FilletArc writes the direction itself.
    bool cw = true;
    ASSERT_TRUE(FilletArc(P(0, 0), P(1000, 0), P(1000, 1000), s, c, e, cw, 100));
    EXPECT_TRUE(c.IsAt(900, 100));
    EXPECT_TRUE(s.IsAt(900, 0));
    EXPECT_TRUE(e.IsAt(1000, 100));
    EXPECT_FALSE(cw);
    ASSERT_TRUE(FilletArc(P(0, 0), P(1000, 0), P(1000, -1000), s, c, e, cw, 100));
    EXPECT_TRUE(c.IsAt(900, -100));
    EXPECT_TRUE(cw);
    // No fillet exists where the path runs straight on or doubles back on itself. At a right angle
    // the tangent points lie one radius from the corner, so a radius of 600 does not fit on sides
    // of 500.
    EXPECT_FALSE(FilletArc(P(0, 0), P(1000, 0), P(2000, 0), s, c, e, cw, 100));
    EXPECT_FALSE(FilletArc(P(0, 0), P(1000, 0), P(0, 0), s, c, e, cw, 100));
    EXPECT_FALSE(FilletArc(P(0, 0), P(500, 0), P(500, 500), s, c, e, cw, 600));
}

TEST(ZandroFillet, LineArcAndArcLineAgree)
{
    // A line running into a counter-clockwise arc that turns right at the joint.
    const P a(0, 0), b(1000, 0), C(2000, 0), E(2000, -1000);
    P s, c, e;
    bool cw = false;
    ASSERT_TRUE(FilletArc(a, b, C, E, false, s, c, e, cw, 100));
    EXPECT_TRUE(cw);
    // The centre lies near (905, -100): 100 below the line and 1100 from C, as 2000 - sqrt(1100² -
    // 100²) = 904.6.
    EXPECT_NEAR(c.DDist(C), 1100.0, 2.0);  // r + R about the arc's centre
    EXPECT_NEAR(std::fabs((double)c.y), 100.0, 2.0);
    EXPECT_EQ(s.y, 0);
    EXPECT_NEAR(e.DDist(C), 1000.0, 2.0);
    // The same corner walked backwards.
    P s2, c2, e2;
    bool cw2 = true;
    // Reversing the path swaps the two tangent points and flips the direction, while the centre
    // stays, within rounding.
    ASSERT_TRUE(FilletArc(E, C, true, b, a, s2, c2, e2, cw2, 100));
    EXPECT_TRUE(c2.InTol(c, 2));
    EXPECT_TRUE(s2.InTol(e, 2));
    EXPECT_TRUE(e2.InTol(s, 2));
    EXPECT_EQ(cw2, !cw);
}

TEST(ZandroFillet, ArcArc)
{
    // Two arcs of opposite directions turning back by 180 degrees with equal centre distances.
    P s, c, e;
    bool cw = false;
    // Both arcs are the lower half of one circle, so the second retraces the first and leaves no
    // corner to round.
    EXPECT_FALSE(FilletArc(P(-1000, 0), P(0, 0), false, P(1000, 0), P(0, 0), P(-1000, 0), true, s, c, e, cw, 100));
    // Two counter-clockwise arcs meeting at a right turn: both circles grow by R.
    ASSERT_TRUE(
        FilletArc(P(1000, -1000), P(0, -1000), false, P(0, 0), P(-1000, 0), P(-1000, 1000), false, s, c, e, cw, 100));
    // The centre is near (96, 96), on the right of the turn from west to north and outside both
    // circles, so each distance is 1000 + 100.
    EXPECT_NEAR(c.DDist(P(0, -1000)), 1100.0, 2.0);
    EXPECT_NEAR(c.DDist(P(-1000, 0)), 1100.0, 2.0);
    EXPECT_TRUE(cw);
    EXPECT_NEAR(s.DDist(P(0, -1000)), 1000.0, 2.0);
    EXPECT_NEAR(e.DDist(P(-1000, 0)), 1000.0, 2.0);
    // The contour edge builds the fillet edge through the overloads.
    const P c1(0, -1000), c2(-1000, 0);
    CZandroPEdge first(P(1000, -1000), P(0, 0), true, false, &c1);
    CZandroPEdge second(P(0, 0), P(-1000, 1000), true, false, &c2);
    // The second edge must start where the first ends, here (0, 0). The fillet is a new edge that
    // the caller deletes.
    CZandroPEdge* fillet = first.MakeTangentFillet(&second, 100);
    ASSERT_NE(fillet, nullptr);
    EXPECT_TRUE(fillet->IsArc());
    delete fillet;
}
