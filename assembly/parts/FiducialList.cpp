/*
 * Walks the two outer layers once for board marks and once for part marks, appending every group's
 * flashes to one vector. A group is sorted as soon as it is collected, so the order of the calls
 * fixes the order of the groups and names compare only within their own. The entries point at the
 * layers' own items, so they hold only as long as those items do.
 */
#include "assembly/parts/FiducialList.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "appsvc/Messages.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

std::string NameOf(const CDbFlash& flash)
{
    const char* name = flash.GetFiducialName();
    return name ? name : "";
}

void AddSide(CLayer* layer, bool board, bool top, std::vector<tagFiducialEntry>& out)
{
    if (!layer)
        return;
    // The group starts here; sorting from this index leaves the earlier groups in place.
    const std::size_t first = out.size();
    for (int64_t i = 0, n = layer->GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = layer->GetSlot(i);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
            continue;
        auto* flash = static_cast<CDbFlash*>(slot->item);
        const int mark = board ? CDbFlash::kBoardFiducial : CDbFlash::kPartFiducial;
        if (flash->GetPartId() == mark)
            out.push_back({flash, board, top});
    }
    // Stable, so that equal names keep the layer's order.
    std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                     [](const tagFiducialEntry& a, const tagFiducialEntry& b) {
                         return CompareNatural(NameOf(*a.flash), NameOf(*b.flash)) < 0;
                     });
}

}  // namespace

std::vector<tagFiducialEntry> DesignFiducials(const CLayerTable& design)
{
    std::vector<tagFiducialEntry> out;
    for (bool board : {true, false}) {
        AddSide(design.GetTopLayer(), board, true, out);
        AddSide(design.GetBottomLayer(), board, false, out);
    }
    return out;
}
