// The custom apertures of a CAM350 database: each "*CAP" block is a named chain of lines, arcs,
// circles and polygons about its anchor, kept as a custom aperture definition.
#include <cmath>
#include <cstdlib>

#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "io/cam350/Cam350Read.h"
#include "layers/LayerTable.h"

namespace cam350 {

// Turns custom aperture blocks into graphics whose points are all relative to the block's anchor.
// ReadCustomAperture registers the definition, then appends primitives record by record, taking
// stroke width and fill from the reader's modal state. DirectionAngle serves the arcs: it measures
// the angle within one quadrant from absolute differences and lets the signs pick the quadrant,
// giving thousandths of a degree counterclockwise from +x, so dx = -5, dy = 0 gives 180000.
// FinishCustomLibrary updates the sizes of all definitions again.
int DirectionAngle(const TPt<int>& centre, const TPt<int>& to)
{
    const double dx = static_cast<double>(to.x) - centre.x;
    const double dy = static_cast<double>(to.y) - centre.y;
    const int first = static_cast<int>(std::atan2(std::fabs(dy), std::fabs(dx)) * 180000.0 / M_PI);
    if (dx < 0 && dy >= 0)
        return 180000 - first;
    if (dx < 0 && dy < 0)
        return 180000 + first;
    if (dx >= 0 && dy < 0)
        return 360000 - first;
    return first;
}

namespace {

// Clears all bits of codeWord but the highest before the graphic is handed the primitive.
tagADPRIM* AddPrimitive(CGraphic& graphic, tagADPRIM* prim)
{
    prim->codeWord &= 0x80000000u;
    graphic.Append(prim);
    return prim;
}

ADPoint Ad(const TPt<int>& p) { return {p.x, p.y}; }

}  // namespace

int CCam350Reader::ReadCustomAperture()
{
    std::string name;
    int r = ReadWord(name, 64);
    if (r != kDone)
        return r;
    // Without an aperture list the block is still read to its end keyword, so the next record
    // starts at the right place.
    CApertureList* list = m_design.GetApertureList();
    if (!list)
        return SeekEndKeyword("*END_CAP");
    // The definition joins the list before its shapes are read, so an error further on leaves it
    // there with the shapes read so far.
    CCustomAp* def = list->NewCustomAp();
    def->name = name;
    def->SetGraphic(new CGraphic);
    CGraphic& g = *def->graphic;
    TPt<int> anchor(0, 0);
    // Captures anchor by reference, so a shape uses the anchor read before it, or the origin if
    // none was. With anchor (100, 50), point (130, 40) becomes (30, -10).
    const auto rel = [&](const TPt<int>& p) { return TPt<int>(p.x - anchor.x, p.y - anchor.y); };
    return ReadBlockRecords(6, [&](Kw id) -> RecordStep {
        if (id == Kw::kUnknown)
            return kFormatError;
        int h = kDone;
        // Modal records are taken before the switch, so width and fill are up to date when a shape
        // is reached.
        if (ReadModalRecord(id, h))
            return h;
        const int width = m_width < 0 ? 0 : m_width;
        switch (id) {
        case Kw::kANCHOR: return ReadPoint(anchor);
        case Kw::kLINE: {
            std::vector<TPt<int>> points;
            int value = 0;
            if ((r = ReadVertexList(points, value)) != kDone)
                return r;
            // Each vertex after the first adds a stroke from the one before; with m_outline set,
            // every vertex also gets a circle as wide as the stroke. A single vertex without
            // m_outline draws nothing.
            for (std::size_t i = 0; i < points.size(); ++i) {
                const TPt<int> p = rel(points[i]);
                if (i > 0)
                    AddLinePrimitive(g, width, Ad(rel(points[i - 1])), Ad(p), m_filled);
                if (m_outline)
                    AddCirclePrimitive(g, width, Ad(p), m_filled);
            }
            break;
        }
        case Kw::kPOLYGON: {
            std::vector<TPt<int>> points;
            int value = 0;
            if ((r = ReadVertexList(points, value)) != kDone)
                return r;
            auto* poly = new tagADPOLYGON;
            poly->exposure = m_filled ? 1 : 0;
            // One less than the number of stored points: five points give n = 4.
            poly->n = static_cast<int>(points.size()) - 1;
            for (const TPt<int>& p : points) {
                const TPt<int> q = rel(p);
                poly->pts.push_back(ADPoint{q.x, q.y});
            }
            AddPrimitive(g, poly);
            break;
        }
        case Kw::kARC: {
            TPt<int> c, s, t;
            int size = 0, value = 0;
            if ((r = ReadArcFields(c, s, t, size, value)) != kDone)
                return r;
            c = rel(c);
            s = rel(s);
            t = rel(t);
            auto* arc = new tagADARC;
            arc->exposure = m_filled ? 1 : 0;
            const int start = DirectionAngle(c, s);
            // The arc record keeps tenths of a degree.
            arc->startAngle = start / 100;
            // Subtracted in thousandths of a degree, then cut to tenths: directions 90000 and
            // 180000 give a start of 900 and a sweep of 900.
            arc->sweep = (DirectionAngle(c, t) - start) / 100;
            arc->radius = size;
            arc->width = width;
            arc->cx = c.x;
            arc->cy = c.y;
            arc->sx = s.x;
            arc->sy = s.y;
            arc->ex = t.x;
            arc->ey = t.y;
            AddPrimitive(g, arc);
            break;
        }
        case Kw::kCIRC: {
            TPt<int> c;
            int radius = 0, value = 0;
            if ((r = ReadCircleFields(c, radius, value)) != kDone)
                return r;
            // Doubled in 64 bits, because the primitive takes a diameter. A radius of 1100000000
            // would give 2200000000, beyond int, and becomes 0.
            const long long d = 2LL * radius;
            AddCirclePrimitive(g, d > 2147483647LL || d < -2147483647LL ? 0 : static_cast<int>(d), Ad(rel(c)),
                               m_filled);
            break;
        }
        case Kw::ks_END_CAP:
            // The size depends on all primitives, so it is worked out once the block is complete.
            g.UpdateSize();
            return EndBlockLine();
        case Kw::ks_GRAPHIC:
        case Kw::ks_END_GRAPHIC:
        case Kw::kPOLYTYPE: return SkipLine();
        default: return RecordStep::Other();
        }
        return kDone;
    });
}

void CCam350Reader::FinishCustomLibrary()
{
    if (CApertureList* list = m_design.GetApertureList())
        for (CCustomAp* def : list->Definitions())
            if (def && def->graphic)
                def->graphic->UpdateSize();
}

}  // namespace cam350
