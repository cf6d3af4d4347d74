#pragma once
// The pen every rubber-band drawer draws with: white XOR and no brush for one call, the port's own
// pen, brush and raster operation put back after it.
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
