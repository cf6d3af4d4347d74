/*
 * Converts database shapes to pixels through the viewport and draws them on its port. Every method
 * does nothing when the viewport has no port, and puts back the pen or brush it changed, so the
 * caller's pen colour governs both outlines and fills.
 */
#include "view/DbPainterDraw.h"

#include <algorithm>
#include <vector>

#include "core/Viewport.h"

namespace {

// Fills in the pen colour, or leaves the inside alone; gives back what was in force.
DrawBrush UseFill(CDrawPort& dc, bool filled)
{
    // The old brush is returned because the caller has to put it back once the shape is drawn.
    const DrawBrush old = dc.GetBrush();
    DrawBrush brush;
    brush.color = dc.GetPen().color;
    brush.style = filled ? BrushSolid : BrushHollow;
    dc.SetBrush(brush);
    return old;
}

}  // namespace

void CViewDbPainter::Line(CViewport& viewport, const TPt<int>& from, const TPt<int>& to, int width)
{
    CDrawPort* dc = viewport.GetViewportDC();
    if (!dc)
        return;
    const DrawPen old = dc->GetPen();
    DrawPen pen = old;
    // A negative width counts as 0, and anything thinner than a pixel is drawn one pixel wide.
    pen.width = std::max(1, viewport.Screen(std::max(0, width)));
    pen.roundEnds = pen.width > 1;
    dc->SetPen(pen);
    dc->Line(viewport.Screen(from), viewport.Screen(to));
    dc->SetPen(old);
}

void CViewDbPainter::Polygon(CViewport& viewport, const TPt<int>* points, int count, bool filled)
{
    CDrawPort* dc = viewport.GetViewportDC();
    if (!dc || !points || count < 2)
        return;
    std::vector<CPoint> screen;
    screen.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        screen.push_back(viewport.Screen(points[i]));
    const DrawBrush old = UseFill(*dc, filled);
    dc->Polygon(screen.data(), count);
    dc->SetBrush(old);
}

void CViewDbPainter::Circle(CViewport& viewport, const TPt<int>& center, int radius, bool filled)
{
    CDrawPort* dc = viewport.GetViewportDC();
    if (!dc || radius < 0)
        return;
    const CPoint c = viewport.Screen(center);
    // Never smaller than a pixel, so a small hole stays visible when zoomed out.
    const int r = std::max(1, viewport.Screen(radius));
    const DrawBrush old = UseFill(*dc, filled);
    // The extra 1 on the right and bottom makes the box odd-sized about the centre: r = 3 spans
    // c.x - 3 to c.x + 4, seven wide.
    dc->Ellipse(CRect(c.x - r, c.y - r, c.x + r + 1, c.y + r + 1));
    dc->SetBrush(old);
}

void CViewDbPainter::Marker(CViewport& viewport, const TPt<int>& at)
{
    CDrawPort* dc = viewport.GetViewportDC();
    if (!dc)
        return;
    const CPoint c = viewport.Screen(at);
    // The arms are fixed in pixels, so the marker keeps its size at any zoom. The far end is one
    // further out, which keeps the arms equal when a line leaves out its end point.
    dc->Line(CPoint(c.x - kMarkerHalf, c.y), CPoint(c.x + kMarkerHalf + 1, c.y));
    dc->Line(CPoint(c.x, c.y - kMarkerHalf), CPoint(c.x, c.y + kMarkerHalf + 1));
}

CViewDbPainter& ProgramDbPainter()
{
    static CViewDbPainter painter;
    return painter;
}
