/*
 * Walks a layer's shapes once and turns its draws and polygon items into a linked chain of line
 * and polygon primitives. AddDraw and AddContour build primitives with coordinates relative to the
 * origin and hand them to a CPrimitiveChain, which owns them and tracks their overall size until
 * Release moves both into a new CGraphic. Chain order follows layer order and matters, because a
 * clear primitive cuts only what comes before it.
 */
#include "apertures/GraphicFromLayer.h"

#include <cmath>
#include <memory>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomFromLayer.h"
#include "apertures/Graphic.h"
#include "core/TPoly.h"
#include "geom/Polygon.h"

namespace {

// Arcs of polygon outlines become points every 5 degrees.
constexpr int kLayerArcStep = 5000;

// Owns the primitives until Release, so an early exit frees them. A primitive passed to Add must
// have a null next, since it becomes the tail.
class CPrimitiveChain {
public:
    ~CPrimitiveChain() { FreePrimitiveList(m_head); }
    void Add(tagADPRIM* p)
    {
        if (m_tail)
            m_tail->next = p;
        else
            m_head = p;
        m_tail = p;
        p->GrowSize(m_width, m_height);
    }
    bool IsEmpty() const { return m_head == nullptr; }
    CGraphic* Release()
    {
        auto* g = new CGraphic();
        g->SetPrimitives(m_head, true);
        g->width = m_width;
        g->height = m_height;
        // Ownership has passed to the graphic; without this reset the destructor would free the
        // same primitives again.
        m_head = m_tail = nullptr;
        return g;
    }

private:
    tagADPRIM* m_head = nullptr;
    tagADPRIM* m_tail = nullptr;
    int m_width = 0, m_height = 0;
};

// The subtraction is done in 64 bits, but the result must fit an int.
ADPoint Rel(long long x, long long y, const TPt<int>& o)
{
    return ADPoint{static_cast<int>(x - o.x), static_cast<int>(y - o.y)};
}

void AddDraw(CPrimitiveChain& chain, const tagLAYERSHAPE& s, CAperture* ap, const TPt<int>& o)
{
    const int e = s.clear ? 0 : 1;
    // A missing aperture gives a round-ended line of width 0.
    const int w = ap ? ap->GetWidth() : 0, h = ap ? ap->GetHeight() : 0;
    const int shape = ap ? ap->GetShapeType() : ApShapeRound;
    TPt<int> a = s.start, b = s.end;
    if (shape != ApShapeSquare && shape != ApShapeRectangle) {
        auto* line = new tagADLINE();
        line->SetCode(ADM_ROUND_ENDS);
        line->exposure = e;
        line->width = w;
        const ADPoint p = Rel(a.x, a.y, o), q = Rel(b.x, b.y, o);
        line->x1 = p.x, line->y1 = p.y, line->x2 = q.x, line->y2 = q.y;
        chain.Add(line);
        return;
    }
    // Also taken when start and end coincide. With a 20 x 10 aperture, a draw from (0,0) to
    // (100,0) gives the box -10..110 by -5..5, so a line from (-10,0) to (110,0) of width 10.
    if (a.x == b.x || a.y == b.y) {
        // The extents box (aperture included) as one square-ended line along its longer side.
        const long long x1 = std::min(a.x, b.x) - w / 2, x2 = std::max(a.x, b.x) + w / 2;
        const long long y1 = std::min(a.y, b.y) - h / 2, y2 = std::max(a.y, b.y) + h / 2;
        auto* line = new tagADLINE();
        line->SetCode(ADM_PLAIN);
        line->exposure = e;
        ADPoint p, q;
        if (x2 - x1 > y2 - y1) {
            const long long my = (y1 + y2) / 2;
            p = Rel(x1, my, o), q = Rel(x2, my, o);
            line->width = static_cast<int>(y2 - y1);
        } else {
            const long long mx = (x1 + x2) / 2;
            p = Rel(mx, y1, o), q = Rel(mx, y2, o);
            line->width = static_cast<int>(x2 - x1);
        }
        line->x1 = p.x, line->y1 = p.y, line->x2 = q.x, line->y2 = q.y;
        chain.Add(line);
        return;
    }
    // The area a rectangle sweeps along a slanted draw: six sides.
    long long p[7][2];
    SweptRectangleCorners(a, b, w, h, p);
    auto* poly = new tagADPOLYGON();
    poly->exposure = e;
    for (auto& q : p)
        poly->pts.push_back(Rel(q[0], q[1], o));
    // n is the point count minus one: seven points for six sides.
    poly->n = 6;
    chain.Add(poly);
}

void AddContour(CPrimitiveChain& chain, const CPolygon* contour, int exposure, const TPt<int>& o)
{
    TPoly<int> pts;
    if (!contour || !MakeCorePoly(contour, pts, kLayerArcStep) || pts.GetCount() < 3)
        return;
    auto* poly = new tagADPOLYGON();
    poly->exposure = exposure;
    for (int i = 0; i < pts.GetCount(); ++i)
        poly->pts.push_back(Rel(pts[i].x, pts[i].y, o));
    // The point list must end on its first point, so four distinct corners are stored as five
    // points with n = 4.
    if (!(poly->pts.front() == poly->pts.back()))
        poly->pts.push_back(poly->pts.front());
    poly->n = static_cast<int>(poly->pts.size()) - 1;
    chain.Add(poly);
}

}  // namespace

CGraphic* GraphicFromLayer(ILayerShapes& layer, CApertureList& list, TPt<int>& origin, bool centre)
{
    if (centre) {
        // Empty extents leave the caller's origin in use. The sum is taken in double so it cannot
        // overflow, and halves round away from zero: 0 and 5 give 3.
        const TRct<int> ext = layer.Extents();
        if (!ext.IsEmpty())
            origin = TPt<int>(static_cast<int>(std::llround((static_cast<double>(ext.x1) + ext.x2) / 2)),
                              static_cast<int>(std::llround((static_cast<double>(ext.y1) + ext.y2) / 2)));
    }
    CPrimitiveChain chain;
    const TPt<int> o = origin;
    layer.ForEachShape([&](const tagLAYERSHAPE& s) {
        switch (s.kind) {
        case tagLAYERSHAPE::Draw:
            AddDraw(chain, s, list.GetAt(s.dcode), o);
            break;
        case tagLAYERSHAPE::Polygon: {
            const int e = s.clear ? 0 : 1;
            AddContour(chain, s.outline, e, o);
            // Voids take the opposite polarity and must follow their outline to cut it.
            for (const CPolygon* v : s.voids)
                AddContour(chain, v, 1 - e, o);
            break;
        }
        default:
            break;  // flashes and arcs do not take this route
        }
    });
    if (chain.IsEmpty())
        return nullptr;
    return chain.Release();
}
