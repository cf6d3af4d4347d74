/*
 * Works out which single aperture would paint the same shape as one straight draw. The rectangle
 * rule needs only the pen and the two end points, while the oblong rule also browses the layer and
 * gives up when another item of the same D-code touches the draw. Both pass the size to
 * FindOrAddAutoDrawShape, which reuses a matching D-code or makes one. A result of -1 means that
 * no single aperture was chosen.
 */
#include "fab/drawn/AutoDrawDcode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "layers/Layer.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"

namespace {

// Squared distance from p to the segment a-b, in 64-bit doubles.
double AddcPointSegment2(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b)
{
    // Converting before subtracting keeps far apart coordinates from overflowing int.
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    const double px = static_cast<double>(p.x) - a.x, py = static_cast<double>(p.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    // t is the foot of the perpendicular as a fraction of the segment, clamped to its ends. For a
    // (0,0), b (10,0) and p (13,4) it is 1.3, cut to 1, so the result is 3*3 + 4*4 = 25. A segment
    // of no length uses a itself.
    double t = len2 > 0 ? (px * dx + py * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = px - t * dx, ey = py - t * dy;
    return ex * ex + ey * ey;
}

// Gives the true distance, not the squared one that AddcPointSegment2 returns.
double AddcSegmentSegment(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c, const TPt<int>& d)
{
    // both axis-parallel or not, the closest pair lies at an end point unless they cross
    const auto cross = [](const TPt<int>& o, const TPt<int>& p, const TPt<int>& q) {
        return (static_cast<double>(p.x) - o.x) * (static_cast<double>(q.y) - o.y) -
               (static_cast<double>(p.y) - o.y) * (static_cast<double>(q.x) - o.x);
    };
    // Each sign tells on which side of one segment an end of the other lies. Segments that only
    // touch or lie in line give a zero here and fail the strict test, but the end-point distances
    // below then yield 0.
    const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return 0.0;
    const double m = std::min({AddcPointSegment2(a, c, d), AddcPointSegment2(b, c, d), AddcPointSegment2(c, a, b),
                               AddcPointSegment2(d, a, b)});
    return std::sqrt(m);
}

bool AddcHorizontalOrVertical(const CBaseLine& line)
{
    return line.GetStart().x == line.GetEnd().x || line.GetStart().y == line.GetEnd().y;
}

// Whether the other item of the round pen reaches the draw: their centrelines no farther apart
// than the pen. Arcs and polygons count as touching when their painted extents meet the draw's.
bool AddcTouches(const CDbItem& draw, const CBaseLine& line, const CDbItem& other, int diameter)
{
    // The caller passes only items of the draw's own D-code, so both reach half a diameter from
    // their centreline and meet when the centrelines are one diameter apart.
    const int type = other.GetType();
    if (type == ITEM_FLASH)
        return std::sqrt(AddcPointSegment2(other.GetLocation(), line.GetStart(), line.GetEnd())) <= diameter;
    if (type == ITEM_DRAW) {
        const CBaseLine* o = GetBaseLine(&other);
        return o && AddcSegmentSegment(line.GetStart(), line.GetEnd(), o->GetStart(), o->GetEnd()) <= diameter;
    }
    // The extents mode is a global switch, so it is put back at once for other users.
    const bool was = GetTrueSizeExtents();
    SetTrueSizeExtents(true);
    const TRct<int> a = draw.GetExtents(), b = other.GetExtents();
    SetTrueSizeExtents(was);
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

}  // namespace

int FindOrAddAutoDrawShape(CApertureList& list, int shape, int width, int height)
{
    const bool smt = shape == ApShapeSquare || shape == ApShapeRectangle || shape == ApShapeOblong;
    const int first = smt ? ApTypeSMT : ApTypeThruHole;
    const int second = smt ? ApTypeThruHole : ApTypeSMT;
    // A D-code found under the wrong kind is not accepted; the other kind is tried next, and a new
    // aperture is made only after both fail.
    for (int kind : {first, second}) {
        const int d = list.FindOrAddShape(shape, width, height, kind, -1, false);
        if (d >= 0)
            if (const CAperture* ap = list.GetAt(d); ap && ap->GetType() == kind)
                return d;
    }
    return list.NewAperture(shape, width, height, first, -1);
}

int AutoDrawRectangleDcode(CApertureList& list, const CDbItem& draw)
{
    const CBaseLine* line = GetBaseLine(&draw);
    const auto* gerber = dynamic_cast<const CDbGerber*>(&draw);
    if (!line || !gerber || draw.GetType() != ITEM_DRAW)
        return -1;
    const int length = TruncDistance(line->GetStart(), line->GetEnd());
    // Must come before the direction tests, as a draw of no length passes both.
    if (length == 0)
        return gerber->GetDCode();
    const CAperture* pen = list.GetAt(gerber->GetDCode());
    if (!pen || (pen->GetShapeType() != ApShapeSquare && pen->GetShapeType() != ApShapeRectangle))
        return -1;
    const int w = pen->GetWidth(), h = pen->GetHeight();
    // The pen overhangs each end by half its width: a 10 by 20 pen drawn 100 sideways paints 110
    // by 20, and drawn 100 upwards 10 by 120.
    if (line->GetStart().y == line->GetEnd().y)
        return FindOrAddAutoDrawShape(list, ApShapeRectangle, length + w, h);
    if (line->GetStart().x == line->GetEnd().x)
        return FindOrAddAutoDrawShape(list, ApShapeRectangle, w, length + h);
    return -1;
}

int AutoDrawOblongDcode(CApertureList& list, CLayer& layer, const CDbItem& draw, int tolerance)
{
    const CBaseLine* line = GetBaseLine(&draw);
    const auto* gerber = dynamic_cast<const CDbGerber*>(&draw);
    if (!line || !gerber || draw.GetType() != ITEM_DRAW || !AddcHorizontalOrVertical(*line))
        return -1;
    const CAperture* pen = list.GetAt(gerber->GetDCode());
    if (!pen)
        return -1;
    const bool was = GetTrueSizeExtents();
    SetTrueSizeExtents(true);
    const TRct<int> box = draw.GetExtents();
    SetTrueSizeExtents(was);
    // A cheap box test against this grown rectangle spares most items the distance calculation.
    // The tolerance widens only this search, not the touch test itself.
    const TRct<int> near(box.x1 - tolerance, box.y1 - tolerance, box.x2 + tolerance, box.y2 + tolerance);
    layer.ResetBrowser(false);
    for (CDbItem* other = layer.BrowseNext(); other; other = layer.BrowseNext()) {
        if (other == &draw || other->GetDCodeValue() != gerber->GetDCode())
            continue;
        const int type = other->GetType();
        if (type != ITEM_FLASH && type != ITEM_DRAW && type != ITEM_ARC && type != ITEM_POLY)
            continue;
        const bool wasTrue = GetTrueSizeExtents();
        SetTrueSizeExtents(true);
        const TRct<int> r = other->GetExtents();
        SetTrueSizeExtents(wasTrue);
        if (r.x2 < near.x1 || r.x1 > near.x2 || r.y2 < near.y1 || r.y1 > near.y2)
            continue;
        // A touching neighbour means the draw is only part of a larger shape, so an oblong of this
        // draw alone would be wrong.
        if (AddcTouches(draw, *line, *other, pen->GetWidth()))
            return -1;
    }
    // The box already includes the pen, so nothing is added: a draw of 100 with a round pen of 20
    // gives 120 by 20.
    const int w = box.x2 - box.x1, h = box.y2 - box.y1;
    return FindOrAddAutoDrawShape(list, ApShapeOblong, w, h);
}
