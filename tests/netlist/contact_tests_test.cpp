// Point-in-pad, segment classification and the outline edges of pads and strokes.
#include <gtest/gtest.h>

#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "netshared/ContactTests.h"
#include "netshared/SortedLayerItems.h"

namespace {

TEST(PointInPadTest, RoundSquareAndAxisCases)
{
    struct Case {
        int dx, dy, w, h, shape;
        bool in;
    } cases[] = {
        {40, 30, 100, 100, ApShapeRound, true},  // distance 50
        {40, 31, 100, 100, ApShapeRound, false},  // 50.6 rounds to 51
        {0, 50, 100, 100, ApShapeRound, true},  // straight up: the height alone
        {0, 51, 100, 100, ApShapeRound, false},     {50, 0, 101, 101, ApShapeRound, true},  // odd width: half 50
        {51, 0, 101, 101, ApShapeRound, false},     {50, 20, 100, 40, ApShapeRectangle, true},
        {50, 21, 100, 40, ApShapeRectangle, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInPad(1000 + c.dx, 2000 + c.dy, 1000, 2000, c.w, c.h, c.shape), c.in) << c.dx << "," << c.dy;
}

class ClassifySegmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_info.resize(kDCodeCount);
        m_info[10] = {0, ApShapeRound, 0, 1000, 1000};  // the pad
        m_info[11] = {0, ApShapeRound, 0, 100, 100};  // the track
        m_info[12] = {0, ApShapeRound, 0, 2000, 2000};  // wider than the pad
        m_pad.x = 0;
        m_pad.y = 0;
        m_pad.kind = PADREC_FLASH;
        m_pad.code = 10;
    }
    CPadRec Segment(int x1, int y1, int x2, int y2, int code = 11) const
    {
        CPadRec s;
        s.x = x1;
        s.y = y1;
        s.layer = x2;
        s.tool = y2;
        s.kind = PADREC_SEGMENT;
        s.code = code;
        return s;
    }
    std::vector<tagAPINFO> m_info;
    CPadRec m_pad;
};

TEST_F(ClassifySegmentTest, CoveredTouchingAndCrossing)
{
    CPadRec halves[2];
    // Both ends on the core.
    EXPECT_EQ(m_pad.ClassifySegment(Segment(-100, 0, 100, 0), halves, m_info.data()), 0);
    // The start on the reach, the end far away; then the end on the reach.
    EXPECT_EQ(m_pad.ClassifySegment(Segment(500, 0, 5000, 0), halves, m_info.data()), 1);
    EXPECT_EQ(halves[0].kind, 0);
    EXPECT_EQ(m_pad.ClassifySegment(Segment(5000, 0, 500, 0), halves, m_info.data()), 1);
    EXPECT_EQ(halves[0].kind, 1);
    // A crossing, split at the first 100-unit step inside the reach (radius 550).
    EXPECT_EQ(m_pad.ClassifySegment(Segment(-2000, 0, 2000, 0), halves, m_info.data()), 2);
    EXPECT_EQ(halves[0].x, -2000);
    EXPECT_EQ(halves[0].layer, -500);
    EXPECT_EQ(halves[1].x, -500);
    EXPECT_EQ(halves[1].layer, 2000);
    // Right to left: each part stored lower point first.
    EXPECT_EQ(m_pad.ClassifySegment(Segment(2000, 0, -2000, 0), halves, m_info.data()), 2);
    EXPECT_EQ(halves[0].x, 500);
    EXPECT_EQ(halves[0].layer, 2000);
    EXPECT_EQ(halves[0].kind, 0);
    // A stroke wider than the pad is never covered.
    EXPECT_EQ(m_pad.ClassifySegment(Segment(-10, 0, 10, 0, 12), nullptr, m_info.data()), 2);
}

TEST(OutlineEdgesTest, DiagonalStrokeLoops)
{
    struct Case {
        TPt<int> s, e;
        std::vector<TPt<int>> corners;
    } cases[] = {
        {{0, 0}, {100, 100}, {{-10, -10}, {-10, 10}, {90, 110}, {110, 110}, {110, 90}, {10, -10}}},
        {{0, 100}, {100, 0}, {{-10, 90}, {-10, 110}, {10, 110}, {110, 10}, {110, -10}, {90, -10}}},
        // Right to left: the same segment.
        {{100, 100}, {0, 0}, {{-10, -10}, {-10, 10}, {90, 110}, {110, 110}, {110, 90}, {10, -10}}},
    };
    for (const Case& c : cases) {
        CPadRec start;
        start.x = c.s.x;
        start.y = c.s.y;
        TPt<int> end = c.e;
        TPt<int> starts[6], ends[6];
        ASSERT_EQ(StrokeOutlineEdges(start, end, 20, 20, starts, ends, false), 6);
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(starts[k], c.corners[k]) << k;
            EXPECT_EQ(ends[k], c.corners[(k + 1) % 6]) << k;
        }
        EXPECT_LE(start.x, end.x);
        // Normalised: every edge left to right or vertical.
        ASSERT_EQ(StrokeOutlineEdges(start, end, 20, 20, starts, ends, true), 6);
        for (int k = 0; k < 6; ++k)
            EXPECT_LE(starts[k].x, ends[k].x);
    }
}

TEST(OutlineEdgesTest, PadsAndStraightStrokes)
{
    CPadRec pad;
    pad.x = 100;
    pad.y = 100;
    TPt<int> starts[6], ends[6];
    EXPECT_EQ(PadOutlineEdges(ApShapeRound, pad, 50, 50, starts, ends), 0);
    ASSERT_EQ(PadOutlineEdges(ApShapeDiamond, pad, 50, 30, starts, ends), 4);
    EXPECT_EQ(starts[0], TPt<int>(75, 100));
    EXPECT_EQ(ends[0], TPt<int>(100, 115));
    ASSERT_EQ(PadOutlineEdges(ApShapeRectangle, pad, 50, 30, starts, ends), 4);
    EXPECT_EQ(starts[2], TPt<int>(125, 85));
    EXPECT_EQ(ends[2], TPt<int>(125, 115));
    CPadRec s;
    s.x = 0;
    s.y = 0;
    TPt<int> e(0, 100);
    ASSERT_EQ(StrokeOutlineEdges(s, e, 20, 20, starts, ends, true), 4);
    EXPECT_EQ(starts[0], TPt<int>(-10, -10));
    EXPECT_EQ(ends[0], TPt<int>(-10, 110));
}

}  // namespace
