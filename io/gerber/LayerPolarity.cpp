#include "io/gerber/LayerPolarity.h"

#include "app/AbortCheck.h"
#include "app/Env.h"
#include "fab/ItemPolys.h"
#include "fab/PolyItemConvert.h"
#include "fab/PolyListItems.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

// The abort check runs every so many items.
constexpr int kAbortEvery = 400;

bool Meet(const TRct<int>& a, const TRct<int>& b)
{
    return !a.IsEmpty() && !b.IsEmpty() && a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// What the item covers: its extents may be its centre line only (unless true-size extents are
// on), which would let overlapping items seem apart.
TRct<int> CoveredBox(const CDbItem& item)
{
    TRct<int> box = item.GetExtents();
    std::unique_ptr<CZandroPolyList> polys = MakeItemPolyList(&item);
    if (!polys->IsEmpty()) {
        polys->RecomputeBBox();
        const CZandroRect& r = polys->BBox();
        box.Union(TRct<int>(r.minX, r.minY, r.maxX, r.maxY));
    }
    return box;
}

void Place(std::vector<tagPOLARITYLEVEL>& levels, int& highestDark, int& highestClear, std::unique_ptr<CDbItem> item)
{
    const TRct<int> box = CoveredBox(*item);
    const bool clear = item->IsClear();
    int target = clear ? 1 : 0;
    for (int i = clear ? highestDark : highestClear; clear ? i >= 0 : i > 0; i -= 2) {
        if (levels[i].Touches(*item, box)) {
            target = i + 1;
            break;
        }
    }
    if (target >= static_cast<int>(levels.size())) {
        levels.resize(target + 1);
        (clear ? highestClear : highestDark) = target;
    }
    levels[target].Add(std::move(item), box);
}

}  // namespace

bool tagPOLARITYLEVEL::Touches(const CDbItem& item, const TRct<int>& itemExtents) const
{
    if (!Meet(extents, itemExtents))
        return false;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!Meet(boxes[i], itemExtents))
            continue;
        // Both measured as material, whatever their polarity.
        if (ProgramItemPolygons().ItemDistance(items[i].get(), &item) == 0)
            return true;
    }
    return false;
}

void tagPOLARITYLEVEL::Add(std::unique_ptr<CDbItem> item, const TRct<int>& itemExtents)
{
    if (!itemExtents.IsEmpty())
        extents.Union(itemExtents);
    boxes.push_back(itemExtents);
    items.push_back(std::move(item));
}

std::vector<tagPOLARITYLEVEL> BuildPolarityLevels(const CLayer& layer)
{
    std::vector<tagPOLARITYLEVEL> levels(1);
    int highestDark = 0, highestClear = -1;
    const bool macro = GetDesignEnv().MacroRunning != 0;
    int walked = 0;
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        const CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem())
            continue;
        if (!macro && ++walked % kAbortEvery == 0)
            CheckAbort();
        const CDbItem* item = slot->item;
        if (item->GetType() == ITEM_POLY) {
            const auto& poly = static_cast<const CDbPoly&>(*item);
            if (poly.IsRaster() && poly.GetVoidCount() > 0) {
                ItemList pieces;
                if (ExposePolyVoids(poly, pieces, false, 0)) {
                    for (auto& piece : pieces) {
                        piece->SetOwner(item->GetOwner());
                        piece->SetLayerNumber(item->GetLayerNumber());
                        piece->SetPolarityFrom(item->GetFlags());
                        static_cast<CDbPoly&>(*piece).SetDCode(poly.GetDCode());
                        Place(levels, highestDark, highestClear, std::move(piece));
                    }
                    continue;
                }
            }
        }
        std::unique_ptr<CDbItem> clone(item->Clone());
        if (!clone)
            continue;
        clone->SetOwner(item->GetOwner());
        clone->SetLayerNumber(item->GetLayerNumber());
        Place(levels, highestDark, highestClear, std::move(clone));
    }
    return levels;
}

std::unique_ptr<CLayer> OptimizeLayerPolarity(const CLayer& layer)
{
    std::vector<tagPOLARITYLEVEL> levels = BuildPolarityLevels(layer);
    auto out = std::make_unique<CLayer>(LF_TEMPORARY, layer.GetOwner(), -1);
    if (!out->Init(false))
        return nullptr;
    for (tagPOLARITYLEVEL& level : levels)
        for (auto& item : level.items)
            if (!out->AddItem(item.get(), 2, false, true))
                return nullptr;
    return out;
}
