// The NC marker symbols and the open arrow head, as drawing-port calls.
#include <vector>

#include "ViewFixture.h"
#include "view/NcDraw.h"

using namespace viewtest;

namespace {

std::vector<DrawCall> CallsOf(const CRecordingDrawPort& port, DrawCallKind kind)
{
    std::vector<DrawCall> out;
    for (const DrawCall& c : port.Calls())
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

}  // namespace

TEST_F(ViewTest, ArrowHeadsAreTwiceTheSizeOrHalfAShortSegment)
{
    struct Case {
        CPoint from, to;
        int size;
        CPoint base1, base2;
    } cases[] = {
        {CPoint(0, 32), CPoint(40, 32), 5, CPoint(30, 35), CPoint(30, 30)},  // 2 x 5 back, a quarter wide
        {CPoint(0, 20), CPoint(8, 20), 5, CPoint(4, 21), CPoint(4, 19)},  // shorter than 3 sizes: half of it
    };
    for (const Case& c : cases) {
        Port().ClearCalls();
        DrawArrowHead(Port(), c.from, c.to, c.size, kIndexRed);
        const std::vector<DrawCall> lines = CallsOf(Port(), DrawCallKind::Line);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].points[0], c.to);
        EXPECT_EQ(lines[0].points[1], c.base1);
        EXPECT_EQ(lines[1].points[1], c.base2);
        EXPECT_EQ(lines[2].points[1], c.to);
        EXPECT_EQ(lines[0].state.pen.color, kWhite);
        EXPECT_EQ(lines[0].state.pen.width, 1);
    }
    // In the background colour the head is drawn in it.
    Port().ClearCalls();
    DrawArrowHead(Port(), CPoint(0, 0), CPoint(40, 0), 5, kIndexBlack);
    EXPECT_EQ(CallsOf(Port(), DrawCallKind::Line)[0].state.pen.color, kBlack);
}

TEST_F(ViewTest, NcMarkerSymbols)
{
    struct Case {
        const char* name;
        bool octagon;
        int toolSize;
        TPt<int> centre;
        int colour;
        size_t corners;  // 0: nothing drawn
        COLORREF fill, edge;
    } cases[] = {
        {"octagon", true, 20000, TPt<int>(32000, 40000), kIndexGreen, 8, kRed, kWhite},
        {"square", false, 20000, TPt<int>(32000, 40000), kIndexGreen, 4, kBlue, kWhite},
        {"in the background colour", true, 20000, TPt<int>(32000, 40000), kIndexBlack, 8, kBlack, kBlack},
        {"below 3 pixels", true, 2000, TPt<int>(32000, 40000), kIndexGreen, 0, 0, 0},
        {"outside the view", false, 20000, TPt<int>(500000, 40000), kIndexGreen, 0, 0, 0},
    };
    const TPt<int> item(32000, 10000);
    for (const Case& c : cases) {
        Port().ClearCalls();
        if (c.octagon)
            DrawOctagonMarker(Port(), c.toolSize, c.centre, item, true, TPt<int>(0, 0), nullptr, c.colour);
        else
            DrawSquareMarker(Port(), c.toolSize, c.centre, item, true, TPt<int>(0, 0), nullptr, c.colour);
        const std::vector<DrawCall> polygons = CallsOf(Port(), DrawCallKind::Polygon);
        if (c.corners == 0) {
            EXPECT_TRUE(Port().Calls().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(polygons.size(), 1u) << c.name;
        EXPECT_EQ(polygons[0].points.size(), c.corners) << c.name;
        EXPECT_EQ(polygons[0].state.brush.color, c.fill) << c.name;
        EXPECT_EQ(polygons[0].state.pen.color, c.edge) << c.name;
        // The leader runs from the symbol's lower edge to the item, the arrow head at the item.
        const std::vector<DrawCall> lines = CallsOf(Port(), DrawCallKind::Line);
        ASSERT_EQ(lines.size(), 4u) << c.name;
        const CPoint itemPixel = WorldToPixel(item);
        EXPECT_EQ(lines[0].points[1], itemPixel) << c.name;
        const CPoint centrePixel = WorldToPixel(c.centre);
        EXPECT_EQ(lines[0].points[0].x, centrePixel.x) << c.name;
        EXPECT_EQ(lines[0].points[0].y, centrePixel.y + 10) << c.name;  // half the 20-pixel size below
        EXPECT_EQ(lines[1].points[0], itemPixel) << c.name;
    }
    // The other direction puts the head on the symbol's edge.
    Port().ClearCalls();
    DrawSquareMarker(Port(), 20000, TPt<int>(32000, 40000), item, false, TPt<int>(0, 0), nullptr, kIndexGreen);
    const std::vector<DrawCall> lines = CallsOf(Port(), DrawCallKind::Line);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].points[0], lines[0].points[0]);
    // A large tool draws a wider outline: a twelfth of its pixels.
    Port().ClearCalls();
    DrawOctagonMarker(Port(), 40000, TPt<int>(32000, 40000), item, true, TPt<int>(0, 0), nullptr, kIndexGreen);
    EXPECT_EQ(CallsOf(Port(), DrawCallKind::Polygon)[0].state.pen.width, 3);
}
