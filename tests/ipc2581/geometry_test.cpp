// Feature records' geometry: angles and sweeps, arc flattening, strokes, transforms, extents.
#include <gtest/gtest.h>

#include "libs/ipc2581/Features.h"
#include "libs/ipc2581/Geometry.h"
#include "pxdb/Geometry.h"

using namespace Mivvet;

namespace {

// Checks the geometry that feature records turn into, using small shapes whose results can be
// worked out by hand. Corners go in as vertex arrays, where an arc is a centre entry between its
// start and end points; they come out as a point list from FlattenCorners or as primitives in a
// graphic, which the tests count by kind or read field by field. Angles are whole millidegrees
// counted counter-clockwise from +x, so a quarter turn is 90000. Pads and lines take their size
// from an aperture the test builds locally, which must outlive the record pointing at it.
int GeoCount(const pxdb::CGraphic& g, int kind)
{
    int n = 0;
    for (const pxdb::tagADPRIM* e = g.GetPrimitives(); e; e = e->next)
        n += e->kind == kind;
    return n;
}

// A line aperture whose primitive is `width` wide and high.
struct GeoAperture {
    pxdb::CPrimitive prim;
    pxdb::CAperture ap;
    explicit GeoAperture(int width)
    {
        // Width and height start out equal, so a test of stroke width does not depend on which of
        // the two is read.
        pxdb::VARIABLE w = pxdb::VARIABLE::Int(width);
        prim.Do(pxdb::DoAction::Set, pxdb::PropId::Width, w);
        prim.Do(pxdb::DoAction::Set, pxdb::PropId::Height, w);
        pxdb::VARIABLE e = pxdb::VARIABLE::Object(&prim);
        ap.Do(pxdb::DoAction::Set, pxdb::PropId::Entity, e);
    }
    // Takes the primitive out of the aperture before either member is destroyed: prim is a member
    // of this object, not a heap allocation, so nothing else may delete it.
    ~GeoAperture()
    {
        pxdb::VARIABLE none = pxdb::VARIABLE::Object(nullptr);
        ap.Do(pxdb::DoAction::Set, pxdb::PropId::Entity, none);
    }
};

// An arc corner about the origin from a point at `from` degrees to one at `to`.
CVertexArray ArcPath(int radius, double from, double to, bool cw)
{
    const double k = 3.14159265358979323846 / 180.0;
    CVertexArray v;
    v.emplace_back(
        TPt<int>((int)std::lround(radius * std::cos(from * k)), (int)std::lround(radius * std::sin(from * k))));
    // The centre stands between the two end points, flagged as an arc and carrying the sense of
    // turning; without an entry after it the arc would have no end.
    v.emplace_back(TPt<int>(0, 0), true, cw);
    v.emplace_back(TPt<int>((int)std::lround(radius * std::cos(to * k)), (int)std::lround(radius * std::sin(to * k))));
    return v;
}

}  // namespace

TEST(Ipc2581Geometry, SweepsFollowTheSenseOfTurning)
{
    const TPt<int> c(0, 0);
    const auto at = [](double deg) {
        const double k = 3.14159265358979323846 / 180.0;
        // Rounding to whole units moves a point by at most 0.71 units, about 0.41 millidegrees at
        // this radius, so whole degrees survive the trip through integer coordinates.
        return TPt<int>((int)std::lround(100000 * std::cos(deg * k)), (int)std::lround(100000 * std::sin(deg * k)));
    };
    EXPECT_EQ(AngleFrom(at(10), c), 10000);
    EXPECT_EQ(AngleFrom(at(350), c), 350000);
    // The sweep comes back positive for either sense: clockwise from 10 degrees through 0 to 350
    // is 20 degrees, not 340.
    EXPECT_EQ(SweepTo(at(10), at(350), c, true), 20000);
    EXPECT_EQ(SweepTo(at(350), at(10), c, false), 20000);
    // Equal start and end mean a full circle, never an empty arc.
    EXPECT_EQ(SweepTo(at(30), at(30), c, false), 360000);

    pxdb::CGraphic g;
    AddArc(g, at(10), at(350), c, true, true, 100);
    AddArc(g, at(350), at(10), c, false, true, 100);
    const pxdb::tagADPRIM* cw = g.GetPrimitives();
    ASSERT_NE(cw, nullptr);
    EXPECT_EQ(cw->ints[0], 10000);
    // In the stored primitive the sense is carried by the sign, clockwise being negative, unlike
    // the result of SweepTo.
    EXPECT_EQ(cw->ints[1], -20000);
    EXPECT_EQ(cw->ints[2], 100000);
    EXPECT_EQ(cw->ints[3], 100);
    EXPECT_EQ(cw->points[0], c);
    EXPECT_EQ(cw->next->ints[1], 20000);
}

TEST(Ipc2581Geometry, SmallArcsAreFlattenedEveryFiveDegrees)
{
    // The radius of 5000 is small enough for five-degree steps. A sweep of 4.9 degrees needs one
    // chord and 5.1 needs two. For 10.0 the end rounds to (4924, 868), slightly under 10 degrees,
    // so two chords still suffice.
    const struct {
        double to;
        std::size_t points;  // start, the added points, end, the closing point
    } cases[] = {{4.9, 3}, {5.1, 4}, {10.0, 4}};
    for (const auto& c : cases) {
        TRct<int> r;
        const std::vector<TPt<int>> pts = FlattenCorners(ArcPath(5000, 0, c.to, false), r, 0, false);
        EXPECT_EQ(pts.size(), c.points) << c.to;
    }
    // Start and one arc back to it: 71 points every 5 degrees, then the end equal to the start.
    CVertexArray full;
    full.emplace_back(TPt<int>(1000, 0));
    full.emplace_back(TPt<int>(0, 0), true, false);
    full.emplace_back(TPt<int>(1000, 0));
    TRct<int> r;
    const std::vector<TPt<int>> pts = FlattenCorners(full, r, 0, false);
    // 360 degrees in steps of 5 make 72 chords and so 73 points; the last already equals the
    // first, and no further closing point is added.
    ASSERT_EQ(pts.size(), 73u);
    EXPECT_EQ(pts.front(), pts.back());
    // Eighteen steps of five degrees are 90 degrees, the top of the circle.
    EXPECT_EQ(pts[18], TPt<int>(0, 1000));
    EXPECT_EQ(r, TRct<int>(-1000, -1000, 1000, 1000));
}

// Five degrees a chord up to the radius whose chord lies the chord error off the arc; beyond it
// the largest step within the error, down to the shortest step.
TEST(Ipc2581Geometry, LargeArcsAreFlattenedWithinTheChordError)
{
    // The distance between a chord's middle and its arc. The step is in millidegrees and the
    // formula needs half the angle, hence 2000: a step of 5000 gives 2.5 degrees, which at radius
    // 5253 is just under 5 units.
    auto sagitta = [](double radius, int step) { return radius * (1.0 - std::cos(step / 2000.0 * 3.14159265358979323846 / 180.0)); };
    EXPECT_LE(sagitta(5253, 5000), kArcChordError);
    EXPECT_GT(sagitta(5254, 5000), kArcChordError);
    const struct {
        double radius;
        bool fiveDegrees;
    } cases[] = {{1000, true}, {5253, true}, {5254, false}, {797560, false}, {1e7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        const int step = ArcFlattenStep(c.radius);
        if (c.fiveDegrees) {
            EXPECT_EQ(step, 5000);
            continue;
        }
        EXPECT_LT(step, 5000);
        EXPECT_LE(sagitta(c.radius, step), kArcChordError);
        // One millidegree more must already break the limit, which proves the step is the largest
        // allowed and not merely a small enough one.
        EXPECT_GT(sagitta(c.radius, step + 1), kArcChordError);
    }
    // So large that the chord error would need more than the shortest step allows.
    EXPECT_EQ(ArcFlattenStep(2e9), kArcShortestStep);
    EXPECT_GT(sagitta(2e9, kArcShortestStep), kArcChordError);

    // A ring of 0.628 inch: every chord's middle within the error (and the rounding) of the circle.
    const int radius = 797560;
    CVertexArray full;
    full.emplace_back(TPt<int>(radius, 0));
    full.emplace_back(TPt<int>(0, 0), true, false);
    full.emplace_back(TPt<int>(radius, 0));
    TRct<int> box;
    const std::vector<TPt<int>> pts = FlattenCorners(full, box, 0, false);
    // The number of chords is rounded up so that the last, shorter one still reaches the end: a
    // step of 405 gives 889 chords and 890 points.
    ASSERT_EQ(pts.size(), static_cast<std::size_t>((360000 + ArcFlattenStep(radius) - 1) / ArcFlattenStep(radius)) + 1);
    EXPECT_EQ(pts.front(), pts.back());
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const double mx = (pts[i].x + pts[i + 1].x) / 2.0, my = (pts[i].y + pts[i + 1].y) / 2.0;
        // The extra 1.5 units absorb the rounding of the end points to whole coordinates, which
        // can pull a chord's middle slightly further inwards.
        EXPECT_GE(std::hypot(mx, my), radius - kArcChordError - 1.5) << i;
        EXPECT_LE(std::hypot(pts[i].x, pts[i].y), radius + 1.5) << i;
    }
}

TEST(Ipc2581Geometry, AnArcWithoutEndCornerIsLeftOut)
{
    CVertexArray v;
    v.emplace_back(TPt<int>(0, 0));
    v.emplace_back(TPt<int>(10, 0));
    v.emplace_back(TPt<int>(5, 5), true, false);
    TRct<int> r;
    const std::vector<TPt<int>> pts = FlattenCorners(v, r, 0, false);
    // The centre (5, 5) must not turn up as a corner; the outline simply closes from (10, 0) back
    // to the start.
    EXPECT_EQ(pts, (std::vector<TPt<int>>{{0, 0}, {10, 0}, {0, 0}}));
    pxdb::CGraphic g;
    EXPECT_TRUE(AddStrokes(g, v, true, 10, 0, false));
    EXPECT_EQ(GeoCount(g, pxdb::CGraphic::EK_ARC), 0);
    TRct<int> none;
    // With no first point there is nothing to close the outline with, so the result stays empty.
    EXPECT_TRUE(FlattenCorners(CVertexArray(), none, 0, false).empty());
}

TEST(Ipc2581Geometry, StrokeWidths)
{
    GeoAperture thin(1000), wide(5000);
    CLineFeature line;
    EXPECT_EQ(line.GetWidth(), 0);
    line.aperture = &thin.ap;
    // A stroke thinner than 2540 units, a thousandth of an inch, is widened to that; a missing
    // aperture gives 0 instead.
    EXPECT_EQ(line.GetWidth(), 2540);
    line.aperture = &wide.ap;
    EXPECT_EQ(line.GetWidth(), 5000);

    line.start.Set(0, 0);
    line.end.Set(10000, 0);
    TRct<int> r;
    std::unique_ptr<pxdb::CGraphic> g(line.CreateGraphic(r));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GeoCount(*g, pxdb::CGraphic::EK_LINE), 1);
    EXPECT_EQ(GeoCount(*g, pxdb::CGraphic::EK_CIRCLE), 2);
    // The round ends reach half the width, 2500, beyond the line on every side, so x runs from
    // -2500 to 10000 + 2500.
    EXPECT_EQ(r, TRct<int>(-2500, -2500, 12500, 2500));
}

TEST(Ipc2581Geometry, OpenPolylinesGetEndCircles)
{
    CPolylineFeature open, closed;
    for (TPt<int> p : {TPt<int>(0, 0), TPt<int>(100, 0), TPt<int>(100, 100)})
        open.corners.emplace_back(p);
    closed.corners = open.corners;
    // Repeating the first corner is what makes the polyline closed: it adds a third line and
    // leaves no free ends to round off.
    closed.corners.emplace_back(TPt<int>(0, 0));
    TRct<int> r;
    std::unique_ptr<pxdb::CGraphic> a(open.CreateGraphic(r)), b(closed.CreateGraphic(r));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(GeoCount(*a, pxdb::CGraphic::EK_CIRCLE), 2);
    EXPECT_EQ(GeoCount(*a, pxdb::CGraphic::EK_LINE), 2);
    EXPECT_EQ(GeoCount(*b, pxdb::CGraphic::EK_CIRCLE), 0);
    EXPECT_EQ(GeoCount(*b, pxdb::CGraphic::EK_LINE), 3);
}

TEST(Ipc2581Geometry, TransformsScaleRotateMirrorAndMove)
{
    CXform none;
    none.scale = 0;
    // A scale of 0 counts as no scaling; taken literally it would collapse the point to the
    // origin.
    EXPECT_EQ(none.Apply(TPt<int>(7, 9)), TPt<int>(7, 9));
    CXform xf;
    xf.x = 10;
    xf.y = 20;
    xf.rotation = 90000;
    xf.mirror = true;
    xf.scale = 2.0;
    // Scaled to (2, 0), turned to (0, 2), unchanged by negating x, then moved. Mirroring before
    // the turn would end at (10, 18).
    EXPECT_EQ(xf.Apply(TPt<int>(1, 0)), TPt<int>(10, 22));

    CArcFeature arc;
    arc.clockwise = true;
    CXform mirror;
    mirror.mirror = true;
    arc.Transform(mirror);
    // A reflection reverses the sense of turning, so moving the points alone would draw the other
    // part of the circle.
    EXPECT_FALSE(arc.clockwise);

    CStepTransformArray st;
    CStepTransform outer, inner;
    outer.offsetX = 100;
    inner.angle = 90000;
    inner.mirror = true;
    st.push_back(outer);
    st.push_back(inner);
    // The innermost first: turned, mirrored, then moved by the outer placement.
    EXPECT_EQ(st.Apply(TPt<int>(1, 0)), TPt<int>(100, 1));
    EXPECT_TRUE(st.GetMirrorParity(false));
    // 300000 plus the inner 90000 is 390000, brought back below a full turn.
    EXPECT_EQ(st.GetTotalRotation(300000), 30000);
}

TEST(Ipc2581Geometry, ArcExtents)
{
    const TPt<int> c(0, 0);
    // A quarter from +x to +y.
    EXPECT_EQ(GetArcExtents(TPt<int>(10, 0), TPt<int>(0, 10), c, 10, false), TRct<int>(0, 0, 10, 10));
    // From +y round through -x and -y to +x.
    EXPECT_EQ(GetArcExtents(TPt<int>(0, 10), TPt<int>(10, 0), c, 10, false), TRct<int>(-10, -10, 10, 10));
    // The same quarter clockwise the other way round.
    EXPECT_EQ(GetArcExtents(TPt<int>(0, 10), TPt<int>(10, 0), c, 10, true), TRct<int>(0, 0, 10, 10));
    // Coinciding ends cover the whole circle here too, in agreement with SweepTo.
    EXPECT_EQ(GetArcExtents(TPt<int>(10, 0), TPt<int>(10, 0), c, 10, false), TRct<int>(-10, -10, 10, 10));
}

TEST(Ipc2581Geometry, PadRecordsDrawTheirPrimitives)
{
    const struct {
        int shape, width, height, inner;
        int kind, elements;  // the first element's kind, the number of elements; 0: nothing drawn
    } cases[] = {
        {pxdb::CPrimitive::PS_CIRCLE, 100, 100, 0, pxdb::CGraphic::EK_CIRCLE, 1},
        {pxdb::CPrimitive::PS_RECTANGLE, 100, 50, 0, pxdb::CGraphic::EK_POLYGON, 1},
        {pxdb::CPrimitive::PS_OVAL, 100, 50, 0, pxdb::CGraphic::EK_LINE, 1},
        {pxdb::CPrimitive::PS_DIAMOND, 100, 50, 0, pxdb::CGraphic::EK_POLYGON, 1},
        {pxdb::CPrimitive::PS_TRIANGLE, 100, 50, 0, pxdb::CGraphic::EK_POLYGON, 1},
        {pxdb::CPrimitive::PS_ELLIPSE, 100, 50, 0, pxdb::CGraphic::EK_POLYGON, 1},
        {pxdb::CPrimitive::PS_DONUT, 100, 100, 40, pxdb::CGraphic::EK_CIRCLE, 2},
        {pxdb::CPrimitive::PS_THERMAL, 100, 100, 40, 0, 0},
    };
    for (const auto& c : cases) {
        GeoAperture ap(c.width);
        pxdb::VARIABLE v = pxdb::VARIABLE::Int(c.shape);
        ap.prim.Do(pxdb::DoAction::Set, pxdb::PropId::Shape, v);
        pxdb::VARIABLE h = pxdb::VARIABLE::Int(c.height);
        // Replaces the height the constructor had set equal to the width.
        ap.prim.Do(pxdb::DoAction::Set, pxdb::PropId::Height, h);
        pxdb::VARIABLE i = pxdb::VARIABLE::Int(c.inner);
        ap.prim.Do(pxdb::DoAction::Set, pxdb::PropId::InsideDiameter, i);
        CPadFeature pad;
        pad.aperture = &ap.ap;
        TRct<int> r;
        std::unique_ptr<pxdb::CGraphic> g(pad.CreateGraphic(r));
        // A thermal yields no graphic at all, so this case must leave the loop before the pointer
        // is used.
        if (c.elements == 0) {
            EXPECT_EQ(g, nullptr) << c.shape;
            continue;
        }
        ASSERT_NE(g, nullptr) << c.shape;
        EXPECT_EQ(g->GetPrimCount(), c.elements) << c.shape;
        EXPECT_EQ(g->GetPrimitives()->kind, c.kind) << c.shape;
    }
}
