#include "netlist/DesignNets.h"

#include <unordered_set>

#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

std::vector<uint64_t> DesignNetList(const CLayerTable& table)
{
    std::vector<uint64_t> nets;
    std::unordered_set<uint64_t> seen;
    for (int n = 0; n < table.GetCount(); ++n) {
        const CLayer* layer = table.GetLayerAt(n);
        // Only copper and NC layers carry nets in the file; a net left on another layer's items
        // would be numbered and never named by a record.
        if (!layer || !(layer->IsCopperLayer() || layer->IsNCLayer()))
            continue;
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
            const CItemSlot* slot = layer->GetSlot(i);
            if (!slot || !slot->HasLiveItem())
                continue;
            const uint64_t net = slot->item->GetNet();
            if (net != 0 && seen.insert(net).second)
                nets.push_back(net);
        }
    }
    return nets;
}
