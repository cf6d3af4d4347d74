// The polygon arithmetic of the redundant-pad pass: whether one pad's copper lies inside another's.
#include <memory>

#include "apertures/Aperture.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/NcItem.h"
#include "netshared/SortedLayerItems.h"

namespace {

// The copper of a flash (its aperture's outline at its location) or a drill (a disc of its tool
// size); null for anything else or an item without a shape.
std::unique_ptr<CZandroPolyList> PadCopper(const CDbItem* item)
{
    const TPt<int> at = item->GetLocation();
    if (item->GetType() == ITEM_FLASH) {
        CAperture* ap = static_cast<const CDbGerber*>(item)->GetItemAperture();
        CZandroPolyList* outline = ap ? ap->GetOutline() : nullptr;
        if (!outline || outline->IsEmpty())
            return nullptr;
        return std::unique_ptr<CZandroPolyList>(outline->Copy(CZandroPt(at.x, at.y)));
    }
    if (item->GetType() == ITEM_DRILL) {
        const int radius = static_cast<const CDbNC*>(item)->GetToolSize() / 2;
        if (radius <= 0)
            return nullptr;
        auto list = std::make_unique<CZandroPolyList>();
        auto* disc = new CZandroPoly(CZandroPt(at.x, at.y), radius, 0);
        if (disc->IsDegenerate()) {
            delete disc;
            return nullptr;
        }
        list->Add(disc);
        return list;
    }
    return nullptr;
}

bool IsEmptyResult(CZandroPolyList* result)
{
    std::unique_ptr<CZandroPolyList> owned(result);
    return !owned || owned->IsEmpty();
}

}  // namespace

int ClassifyByPolygons(const CDbItem* first, const CDbItem* second)
{
    if (!first || !second)
        return PAIR_UNRELATED;
    const std::unique_ptr<CZandroPolyList> a = PadCopper(first), b = PadCopper(second);
    if (!a || !b)
        return PAIR_UNRELATED;
    constexpr int kMode = 3;
    if (IsEmptyResult(a->Intersection(b.get(), kMode)))
        return PAIR_UNRELATED;
    if (IsEmptyResult(a->Subtract(b.get(), kMode)))
        return PAIR_FIRST_INSIDE;
    if (IsEmptyResult(b->Subtract(a.get(), kMode)))
        return PAIR_SECOND_INSIDE;
    return PAIR_OVERLAP;
}
