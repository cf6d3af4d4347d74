// Board database shapes on the viewport's port: sizes follow the zoom, fills take the pen colour,
// and what the caller had in force is put back.
#include <gtest/gtest.h>

#include "core/Viewport.h"
#include "view/DbPainterDraw.h"
#include "view/RecordingDrawPort.h"

namespace {

class DbPainterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 64 pixels over 6400 units gives 100 units per pixel, so the pixel values expected below
        // are unit values divided by 100.
        m_viewport.SetWindowSize(64, 64);
        m_viewport.SetVisibleRect(TRct<int>(0, 0, 6400, 6400));
        m_viewport.SetUnitsPerPixel(100);
        m_viewport.SetViewportDC(&m_port);
        DrawPen pen;
        pen.color = 0x00FF00;
        m_port.SetPen(pen);
    }
    // Declared before the viewport, which is handed its address in SetUp, so the port is destroyed
    // after it.
    CRecordingDrawPort m_port{64, 64, 0};
    CViewport m_viewport;
    CViewDbPainter m_painter;
};

TEST_F(DbPainterTest, ShapesScaleWithTheViewAndKeepTheCallersState)
{
    const DrawBrush before = m_port.GetBrush();
    m_painter.Line(m_viewport, {1000, 1000}, {5000, 1000}, 500);
    const TPt<int> triangle[] = {{1000, 2000}, {3000, 2000}, {2000, 4000}};
    m_painter.Polygon(m_viewport, triangle, 3, true);
    m_painter.Circle(m_viewport, {3200, 3200}, 1000, false);
    m_painter.Circle(m_viewport, {3200, 3200}, 10, true);
    m_painter.Marker(m_viewport, {3200, 3200});

    const auto& calls = m_port.Calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].kind, DrawCallKind::Line);
    EXPECT_EQ(calls[0].state.pen.width, 5);
    // Unit y runs upward and pixel y downward: 1000 units is 10 pixels from the bottom, and 64 -
    // 10 = 54.
    EXPECT_EQ(calls[0].points[0], CPoint(10, 54));
    EXPECT_EQ(calls[0].points[1], CPoint(50, 54));
    EXPECT_EQ(calls[1].kind, DrawCallKind::Polygon);
    EXPECT_EQ(calls[1].state.brush.style, BrushSolid);
    EXPECT_EQ(calls[1].state.brush.color, 0x00FF00u);
    EXPECT_EQ(calls[2].kind, DrawCallKind::Ellipse);
    EXPECT_EQ(calls[2].state.brush.style, BrushHollow);
    // The radius is 1000 / 100 = 10 pixels round (32, 32); right and bottom are exclusive, hence
    // 32 + 10 + 1 = 43.
    EXPECT_EQ(calls[2].rect, CRect(22, 22, 43, 43));
    // A hole far below a pixel still shows.
    EXPECT_EQ(calls[3].rect, CRect(31, 31, 34, 34));
    // The one Marker call records two lines, which turns five painter calls into six port calls.
    EXPECT_EQ(calls[4].kind, DrawCallKind::Line);
    EXPECT_EQ(calls[5].kind, DrawCallKind::Line);
    EXPECT_EQ(m_port.GetPen().width, 1);
    EXPECT_EQ(m_port.GetBrush(), before);
    EXPECT_EQ(m_port.Pixel(20, 54), 0x00FF00u);
}

TEST_F(DbPainterTest, NothingIsDrawnWithoutAPortOrPoints)
{
    m_painter.Polygon(m_viewport, nullptr, 3, true);
    const TPt<int> one[] = {{0, 0}};
    m_painter.Polygon(m_viewport, one, 1, true);
    m_painter.Circle(m_viewport, {0, 0}, -5, true);
    EXPECT_TRUE(m_port.Calls().empty());
    // Checked apart from the shapes above, because those were refused while a port was in place.
    m_viewport.SetViewportDC(nullptr);
    m_painter.Line(m_viewport, {0, 0}, {100, 100}, 10);
    m_painter.Marker(m_viewport, {0, 0});
    EXPECT_TRUE(m_port.Calls().empty());
}

}  // namespace
