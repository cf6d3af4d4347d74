/*
 * Gives the program one access point to the installed polygon operations, and supplies the
 * fallback's box-gap distance and its outline, which is null for any input.
 */
#include "model/ItemPolygons.h"

#include <algorithm>
#include <cmath>

#include "core/Port.h"
#include "model/DbItem.h"
#include "geom/Polygon.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<IItemPolygons, CNullItemPolygons> itemPolygonsPort;

}  // namespace

IItemPolygons::~IItemPolygons() = default;

IItemPolygons& ItemPolygons() { return itemPolygonsPort.Get(); }

void SetItemPolygons(IItemPolygons* polygons) { itemPolygonsPort.Install(polygons); }

int CNullItemPolygons::ItemDistance(const CDbItem* a, const CDbItem* b)
{
    if (!a || !b)
        return -1;
    const TRct<int> ra = a->GetExtents(), rb = b->GetExtents();
    if (ra.IsEmpty() || rb.IsEmpty())
        return -1;
    // A positive difference is the gap on that axis; spans that touch or overlap give 0. Gaps of 3
    // and 4 give a distance of 5. Subtracting as double keeps far-apart int coordinates from
    // overflowing.
    const double dx = std::max({0.0, static_cast<double>(rb.x1) - ra.x2, static_cast<double>(ra.x1) - rb.x2});
    const double dy = std::max({0.0, static_cast<double>(rb.y1) - ra.y2, static_cast<double>(ra.y1) - rb.y2});
    return RoundHalfAway(std::sqrt(dx * dx + dy * dy));
}

std::unique_ptr<CPolygon> CNullItemPolygons::OutlineFromItems(const std::vector<CDbItem*>&, bool, int)
{
    return nullptr;
}
