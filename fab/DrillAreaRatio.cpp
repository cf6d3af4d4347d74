/*
 * Measures how much of an item's polygon area the drill hits on or near it remove, by subtracting
 * the hits' discs and comparing areas. Parts of a disc outside the item and overlaps between discs
 * therefore do not inflate the figure.
 */
#include "fab/DrillAreaRatio.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/TRct.h"
#include "fab/ItemPolys.h"
#include "layers/Layer.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace {
constexpr int kDrillRatioDepth = 6;
}  // namespace

tagDRILLAREARATIO MeasureDrillAreaRatio(const CDbItem& item, CLayer& drillLayer)
{
    tagDRILLAREARATIO result;
    std::unique_ptr<CZandroPolyList> polys = MakeItemPolyList(&item);
    if (!polys || polys->IsEmpty())
        return result;
    result.polygons = true;
    result.area = polys->Area();
    const TRct<int> box = item.GetExtents();
    // The hits by their diameter, as the discs are made per size.
    std::map<int, std::vector<TPt<int>>> hits;
    for (std::int64_t i = 0, n = drillLayer.GetSlotCount(); i < n; ++i) {
        CItemSlot* s = drillLayer.GetSlot(i);
        if (!s || !s->HasLiveItem() || s->item->GetType() != ITEM_DRILL)
            continue;
        const TPt<int> at = s->item->GetLocation();
        const int diameter = drillLayer.GetNCToolSize(s->item->GetTool());
        const int radius = diameter / 2;
        // Cheap box test ahead of the polygon distance; min and max allow for extents whose
        // corners come in either order.
        if (at.x < std::min(box.x1, box.x2) - radius || at.x > std::max(box.x1, box.x2) + radius ||
            at.y < std::min(box.y1, box.y2) - radius || at.y > std::max(box.y1, box.y2) + radius)
            continue;
        if (!polys->WithinDistance(CZandroPt(at.x, at.y), radius))
            continue;
        hits[diameter].push_back(at);
        ++result.hits;
    }
    // The area is already set here, while drilled and ratio stay 0.
    if (result.hits == 0)
        return result;
    CZandroPolyList discs;
    for (const auto& [diameter, points] : hits)
        AddHitCircles(points, diameter, discs);
    std::unique_ptr<CZandroPolyList> left(polys->Subtract(&discs, kDrillRatioDepth));
    // Nothing left means remaining 0 and a ratio of 1. With area 1000 and 750 left, drilled is 250
    // and the ratio 0.25.
    const double remaining = left && !left->IsEmpty() ? left->Area() : 0.0;
    result.drilled = result.area - remaining;
    result.ratio = result.area > 0 ? result.drilled / result.area : 0.0;
    return result;
}
