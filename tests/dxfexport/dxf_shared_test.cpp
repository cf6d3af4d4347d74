// The names of DXF layers and blocks and the vertices of arcs (bulges and chords).
#include <gtest/gtest.h>

#include <cmath>

#include "io/dxf/write/DxfShared.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// An arc of radius 1 about the origin from one angle (degrees) to another.
tagDXFARCSPAN UnitArc(double fromDegrees, double toDegrees, bool clockwise)
{
    tagDXFARCSPAN a;
    a.startAngle = fromDegrees * kPi / 180;
    a.endAngle = toDegrees * kPi / 180;
    a.sx = std::cos(a.startAngle);
    a.sy = std::sin(a.startAngle);
    a.ex = std::cos(a.endAngle);
    a.ey = std::sin(a.endAngle);
    a.radius = 1;
    a.clockwise = clockwise;
    return a;
}

double AngleOf(const tagDXFARCVERTEX& v) { return std::atan2(v.y, v.x) * 180 / kPi; }

}  // namespace

TEST(DxfNames, Layers)
{
    const struct {
        int layer;
        const char* name;
        const char* exported;
    } cases[] = {
        {0, "Top Copper", "1_TOP_COPPER"},
        {5, "Drill (1)", "6_DRILL_"},
        {2, "Top.Copper 1", "3_TOP_COPPER_1"},
        {0, "<Unnamed>", "1_"},
        {9, "a%d", "10_A"},
        {0, "abcdefghijklmnopqrstuvwxyz0123", "1_ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LayerExportName(c.layer, c.name), c.exported) << c.name;
}

TEST(DxfNames, Blocks)
{
    EXPECT_EQ(ApertureBlockName(10, "Round", 0.01, 0.01), "D10ROUND0_01X0_01");
    EXPECT_EQ(ApertureBlockName(11, "Round", 0.05, 0.05), "D11ROUND0_05X0_05");
    // Cut to 29 characters before the dots are replaced, so the cut counts them.
    EXPECT_EQ(ApertureBlockName(1234, "MyLongCustomName", 0.123457, 0.654321), "D1234MYLONGCUSTOMNAME0_123457");
    EXPECT_EQ(ToolBlockName("board.tools", 3), "board_tools_T3");
    EXPECT_EQ(ToolBlockName("abcdefghijklmnopqrstuvwxyz0123", 12), "abcdefghijklmnopqrstuvwxyz0_T12");
    EXPECT_EQ(ToolBlockName("100%", 1), "100%_T1");
    // A one-digit tool leaves room for 28, yet the table's part stays at 27.
    EXPECT_EQ(ToolBlockName("abcdefghijklmnopqrstuvwxyz0123", 5), "abcdefghijklmnopqrstuvwxyz0_T5");
    // A tool number of three digits or more shortens the table's part: 31 characters in all.
    EXPECT_EQ(ToolBlockName("abcdefghijklmnopqrstuvwxyz0123", 1234), "abcdefghijklmnopqrstuvwxy_T1234");
    EXPECT_EQ(ToolBlockName("abcdefghijklmnopqrstuvwxyz0123", 123).size(), 31u);
}

TEST(DxfArcs, Bulges)
{
    // A quarter: two vertices, bulge tan(22.5 degrees); clockwise negated.
    auto v = DxfArcBulgeVertices(UnitArc(0, 90, false));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0].bulge, 0.41421356, 1e-8);
    EXPECT_EQ(v[1].bulge, 0);
    v = DxfArcBulgeVertices(UnitArc(90, 0, true));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0].bulge, -0.41421356, 1e-8);
    // 270 degrees: two halves of 135; a full circle: four quarters.
    v = DxfArcBulgeVertices(UnitArc(0, 270, false));
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[0].bulge, std::tan(135.0 / 4 * kPi / 180), 1e-12);
    EXPECT_NEAR(v[1].bulge, std::tan(135.0 / 4 * kPi / 180), 1e-12);
    EXPECT_NEAR(AngleOf(v[1]), 135, 1e-9);
    v = DxfArcBulgeVertices(UnitArc(30, 30, false));
    ASSERT_EQ(v.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(v[static_cast<size_t>(i)].bulge, std::tan(kPi / 8), 1e-12) << i;
    EXPECT_NEAR(v[4].x, v[0].x, 1e-12);
    // A clockwise half turn and more splits the same way, its bulges negated.
    v = DxfArcBulgeVertices(UnitArc(0, 90, true));
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[0].bulge, -std::tan(135.0 / 4 * kPi / 180), 1e-12);
    EXPECT_NEAR(AngleOf(v[1]), -135, 1e-9);
}

TEST(DxfArcs, Chords)
{
    // 25 degrees at a chord angle of 10: chords of 10 and 15 degrees.
    auto v = DxfArcChordVertices(UnitArc(0, 25, false), 10);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(AngleOf(v[1]), 10, 1e-9);
    EXPECT_NEAR(AngleOf(v[2]), 25, 1e-9);
    // Clockwise: the same points from the arc's start to its end.
    v = DxfArcChordVertices(UnitArc(25, 0, true), 10);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(AngleOf(v[0]), 25, 1e-9);
    EXPECT_NEAR(AngleOf(v[1]), 10, 1e-9);
    EXPECT_NEAR(AngleOf(v[2]), 0, 1e-9);
    // A chord angle of 0 acts as 1, 120 as 90; a full circle at 1 degree is 360 chords.
    EXPECT_EQ(DxfArcChordVertices(UnitArc(0, 10, false), 0).size(), 11u);
    EXPECT_EQ(DxfArcChordVertices(UnitArc(0, 180, false), 120).size(), 3u);
    // 179 degrees: one chord at the largest angle, 90, two at 89.
    EXPECT_EQ(DxfArcChordVertices(UnitArc(0, 179, false), 120).size(), 2u);
    EXPECT_EQ(DxfArcChordVertices(UnitArc(0, 179, false), 90).size(), 2u);
    EXPECT_EQ(DxfArcChordVertices(UnitArc(0, 179, false), 89).size(), 3u);
    EXPECT_EQ(DxfArcChordVertices(UnitArc(45, 45, false), 1).size(), 361u);
    // Shorter than two steps: one chord.
    EXPECT_EQ(DxfArcChordVertices(UnitArc(0, 15, false), 10).size(), 2u);
}
