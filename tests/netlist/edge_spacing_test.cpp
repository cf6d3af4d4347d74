// Whether two pads or traces of the connectivity index lie closer than a limit.
#include <gtest/gtest.h>

#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "netshared/EdgeSpacing.h"
#include "netshared/SortedLayerItems.h"

namespace {

enum {
    kRound1000 = 10,
    kRound100 = 11,
    kSquare1000 = 12,
    kOblong = 13,
    kRect = 14,
    kDiamond = 15,
    kRound200 = 16,
    kRound0 = 17,
    kSquareTrace = 18
};

class EdgeSpacingTest : public ::testing::Test {
protected:
    EdgeSpacingTest() : table(kDCodeCount + 1)
    {
        Set(kRound1000, ApShapeRound, 1000, 1000);
        Set(kRound100, ApShapeRound, 100, 100);
        Set(kRound200, ApShapeRound, 200, 200);
        Set(kRound0, ApShapeRound, 0, 0);
        Set(kSquare1000, ApShapeSquare, 1000, 1000);
        Set(kOblong, ApShapeOblong, 2000, 1000);
        Set(kRect, ApShapeRectangle, 2000, 1000);
        Set(kDiamond, ApShapeDiamond, 1000, 1000);
        Set(kSquareTrace, ApShapeSquare, 200, 200);
    }
    void Set(int d, int shape, int w, int h)
    {
        table[d].shape = shape;
        table[d].width = w;
        table[d].height = h;
    }
    static CPadRec Pad(int x, int y, int code)
    {
        CPadRec r;
        r.x = x;
        r.y = y;
        r.kind = PADREC_FLASH;
        r.code = code;
        return r;
    }
    static CPadRec Trace(int x1, int y1, int x2, int y2, int code)
    {
        CPadRec r;
        r.x = x1;
        r.y = y1;
        r.layer = x2;
        r.tool = y2;
        r.kind = PADREC_SEGMENT;
        r.code = code;
        return r;
    }
    bool Closer(const CPadRec& a, const CPadRec& b, int limit, int mode = 0)
    {
        return EdgesCloserThan(a, b, table.data(), table.data(), limit, mode);
    }
    std::vector<tagAPINFO> table;
};

TEST_F(EdgeSpacingTest, RoundPadsAreComparedAsBoxes)
{
    // The centres are 2121 apart (gap 1121), but their boxes lie only 500 apart on each axis.
    EXPECT_TRUE(Closer(Pad(0, 0, kRound1000), Pad(1500, 1500, kRound1000), 600));
    EXPECT_FALSE(Closer(Pad(0, 0, kRound1000), Pad(1500, 1500, kRound1000), 500));
}

// Diagonal neighbours whose boxes overlap: the circles decide.
TEST_F(EdgeSpacingTest, RoundPadsWithOverlappingBoxesMeasureTheirCircles)
{
    // Centres 1152 apart: a gap of 152 between the circles, the boxes overlap on both axes.
    EXPECT_TRUE(Closer(Pad(0, 0, kRound1000), Pad(616, 974, kRound1000), 2990));
    EXPECT_TRUE(Closer(Pad(0, 0, kRound1000), Pad(616, 974, kRound1000), 153));
    EXPECT_FALSE(Closer(Pad(0, 0, kRound1000), Pad(616, 974, kRound1000), 152));
    // Circles overlapping (centres 849 apart) stay no spacing pair outside touch mode.
    EXPECT_FALSE(Closer(Pad(0, 0, kRound1000), Pad(600, 600, kRound1000), 2990));
    EXPECT_TRUE(Closer(Pad(0, 0, kRound1000), Pad(600, 600, kRound1000), 2990, kEdgeTouchMode));
}

TEST_F(EdgeSpacingTest, GapEqualToTheLimitIsNotCloser)
{
    struct Case {
        CPadRec a, b;
        int gap;
    } cases[] = {
        {Pad(0, 0, kRound1000), Pad(1600, 0, kRound1000), 600},  // boxes, even limit
        {Pad(0, 0, kRound1000), Pad(1601, 0, kRound1000), 601},  // boxes, odd limit
        {Pad(0, 0, kSquare1000), Pad(0, 1700, kSquare1000), 700},
        {Trace(0, 0, 1000, 0, kRound100), Trace(0, 500, 1000, 500, kRound100), 400},
        {Pad(0, 0, kRound1000), Trace(-2000, 900, 2000, 900, kRound200), 300},
        {Trace(0, 0, 0, 1000, kRound100), Trace(400, 1300, 900, 1300, kRound100), 400},  // end to end, both axes
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Closer(c.a, c.b, c.gap)) << c.gap;
        EXPECT_TRUE(Closer(c.a, c.b, c.gap + 1)) << c.gap;
        EXPECT_TRUE(Closer(c.b, c.a, c.gap + 1)) << c.gap;
        EXPECT_TRUE(Closer(c.a, c.b, c.gap + 1, kEdgeTouchMode)) << c.gap;
    }
}

TEST_F(EdgeSpacingTest, TouchingAndOverlapCountOnlyInTouchMode)
{
    struct Case {
        CPadRec a, b;
    } cases[] = {
        {Trace(0, 0, 1000, 0, kRound100), Trace(1000, 0, 1000, 1000, kRound100)},  // a shared end
        {Pad(0, 0, kRound1000), Pad(0, 0, kRound1000)},  // one centre
        {Pad(0, 0, kRound1000), Pad(600, 0, kRound1000)},  // overlap
        {Pad(0, 0, kRound1000), Trace(-2000, 0, 2000, 0, kRound100)},  // a trace over the pad
        {Trace(0, 0, 1000, 1000, kRound100), Trace(0, 1000, 1000, 0, kRound100)},  // crossing slants
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Closer(c.a, c.b, 50));
        EXPECT_TRUE(Closer(c.a, c.b, 50, kEdgeTouchMode));
    }
}

TEST_F(EdgeSpacingTest, SlantedTracesAreTurnedLevel)
{
    // Parallel 45 degree traces 353.6 apart (width 0), and a slanted trace against a level one.
    const CPadRec a = Trace(0, 0, 1000, 1000, kRound0), b = Trace(500, 0, 1500, 1000, kRound0);
    EXPECT_TRUE(Closer(a, b, 360));
    EXPECT_FALSE(Closer(a, b, 350));
    const CPadRec c = Trace(0, 0, 1000, 600, kRound0), d = Trace(0, 1000, 3000, 3000, kRound0);
    // Nearest: d's first end (0, 1000) to c, about 857.
    EXPECT_TRUE(Closer(c, d, 860));
    EXPECT_FALSE(Closer(c, d, 850));
    const CPadRec level = Trace(-1000, -300, 2000, -300, kRound0);
    EXPECT_TRUE(Closer(c, level, 301));
    EXPECT_FALSE(Closer(c, level, 300));
}

TEST_F(EdgeSpacingTest, ShapedPads)
{
    // Oblong 2000 x 1000 at the origin: its end cap reaches x = 1000.
    EXPECT_TRUE(Closer(Pad(0, 0, kOblong), Pad(1800, 0, kRound1000), 301));
    EXPECT_FALSE(Closer(Pad(0, 0, kOblong), Pad(1800, 0, kRound1000), 300));
    // Its flat side at y = 500.
    EXPECT_TRUE(Closer(Pad(0, 0, kOblong), Pad(0, 1300, kRound1000), 301));
    EXPECT_FALSE(Closer(Pad(0, 0, kOblong), Pad(0, 1300, kRound1000), 300));
    // A rectangle's edges against a round pad as a circle.
    EXPECT_TRUE(Closer(Pad(0, 0, kRect), Pad(0, 1200, kRound1000), 201));
    EXPECT_FALSE(Closer(Pad(0, 0, kRect), Pad(0, 1200, kRound1000), 200));
    // A diamond's corner at x = 500.
    EXPECT_TRUE(Closer(Pad(0, 0, kDiamond), Pad(1200, 0, kRound1000), 201));
    EXPECT_FALSE(Closer(Pad(0, 0, kDiamond), Pad(1200, 0, kRound1000), 200));
    // A square trace's swept outline against a round pad.
    EXPECT_TRUE(Closer(Pad(0, 1000, kRound1000), Trace(-2000, 0, 2000, 0, kSquareTrace), 401));
    EXPECT_FALSE(Closer(Pad(0, 1000, kRound1000), Trace(-2000, 0, 2000, 0, kSquareTrace), 400));
}

TEST_F(EdgeSpacingTest, CirclesTouchOrCloserKeepsTheMode)
{
    SetEdgeTestContext(table.data(), 0);
    EXPECT_TRUE(CirclesTouchOrCloser(0, 0, 1000, 500, 0, 1000, 10));
    EXPECT_FALSE(CircleCircleCloserThan(0, 0, 1000, 500, 0, 1000, 10));
    EXPECT_TRUE(CircleCircleCloserThan(0, 0, 1000, 1005, 0, 1000, 10));
    EXPECT_FALSE(CircleCircleCloserThan(0, 0, 1000, 1010, 0, 1000, 10));
}

TEST(EdgeGeometryTest, IntersectAndCross)
{
    const CEdgeSeg level{0, 0, 1000, 0}, upright{500, -500, 500, 500}, touching{1000, 0, 1000, 500};
    EXPECT_TRUE(SegmentsIntersect(level, upright));
    EXPECT_TRUE(SegmentsCross(level, upright));
    EXPECT_TRUE(SegmentsIntersect(level, touching));
    EXPECT_FALSE(SegmentsCross(level, touching));  // meets only at an end
    EXPECT_FALSE(SegmentsIntersect(level, CEdgeSeg{0, 10, 1000, 500}));
    CEdgeSeg slant{0, 0, 300, 400};
    const double angle = RotateSegmentFlat(slant, 0, 0);
    EXPECT_NEAR(angle, -0.927295, 1e-5);
    EXPECT_EQ(slant.y1, slant.y2);
    EXPECT_EQ(slant.x2 - slant.x1, 500);
    TPt<int64_t> p(10, 10);
    RotatePointAbout(p, 1.0, 10, 10);
    EXPECT_EQ(p, TPt<int64_t>(10, 10));
}

}  // namespace
