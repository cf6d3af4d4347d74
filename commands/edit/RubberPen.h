#pragma once
// The pen every rubber-band drawer draws with: white XOR and no brush for one call, the port's own
// pen, brush and raster operation put back after it.
#include <cmath>

#include "appsvc/ViewCoords.h"
#include "commands/edit/RubberBands.h"
#include "core/Viewport.h"

class CRubberPen {
public:
    explicit CRubberPen(CDrawPort* port) : m_port(port)
    {
        if (!m_port)
            return;
        m_pen = port->GetPen();
        m_brush = port->GetBrush();
        m_rop = port->SetRop(RopXorPen);
        port->SetPen(DrawPen{MakeRGB(255, 255, 255), 1, false});
        port->SetBrush(DrawBrush{0, BrushHollow, HatchCross});
    }
    ~CRubberPen()
    {
        if (!m_port)
            return;
        m_port->SetRop(m_rop);
        m_port->SetPen(m_pen);
        m_port->SetBrush(m_brush);
    }
    CRubberPen(const CRubberPen&) = delete;
    CRubberPen& operator=(const CRubberPen&) = delete;

private:
    CDrawPort* m_port;
    DrawPen m_pen;
    DrawBrush m_brush;
    int m_rop = RopCopyPen;
};

// Takes a line drawer's line off the screen when it is drawn (the XOR pen draws it again).
inline void EraseRubberLine(CDrawPort* port, tagRUBBERBAND& b)
{
    if (!b.drawn)
        return;
    if (port)
        port->Line(b.firstPx, b.last);
    b.drawn = 0;
    b.last = CPoint(-1, -1);
}

// The drawers' shared screen arithmetic.
namespace rubber {

constexpr double kPi = 3.1415927;
constexpr int kMaxArcRadius = 90000;

// A design point on the rubber bands' view (the origin without one).
inline CPoint ToScreen(const TPt<int>& p)
{
    const tagVIEWCOORDS* view = RubberBandView();
    int sx = 0, sy = 0;
    if (view)
        DbToScreen(*view, p.x, p.y, sx, sy, true, false);
    return CPoint(sx, sy);
}

inline bool SameRect(const CRect& a, const CRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Tenths of a degree, 0 to 3599, of p around c (screen y grows downwards).
inline int ScreenAngle(double cx, double cy, double px, double py)
{
    double a = std::atan2(cy - py, px - cx) * 1800.0 / kPi;
    if (a < 0)
        a += 3600;
    const int t = static_cast<int>(std::lround(a));
    return t >= 3600 ? t - 3600 : t;
}

inline void OutlineRect(CDrawPort& port, const CRect& r)
{
    const CPoint corners[5] = {CPoint(r.left, r.top), CPoint(r.right, r.top), CPoint(r.right, r.bottom),
                               CPoint(r.left, r.bottom), CPoint(r.left, r.top)};
    port.Polyline(corners, 5);
    // The end point of a polyline is left out: a box of one point would draw nothing.
    if (r.left == r.right && r.top == r.bottom)
        port.Line(CPoint(r.left, r.top), CPoint(r.left + 1, r.top));
}

}  // namespace rubber
