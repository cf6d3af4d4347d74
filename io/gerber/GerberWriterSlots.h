// The writer's walks over a layer's slots: a block of slots at a time rather than a store call per
// slot (the slots of one block of the store lie side by side).
#pragma once

#include <algorithm>
#include <cstdint>

#include "layers/Layer.h"
#include "model/ItemStore.h"

// Calls f(item) for the live items of slots [begin, end) of the layer, in slot order.
template <class F>
void ForEachLiveItem(const CLayer& layer, int64_t begin, int64_t end, F&& f)
{
    const CItemStore* store = layer.GetStore();
    if (!store)
        return;
    end = std::min(end, store->GetCount());
    constexpr int64_t kBlock = CItemStore::kBlockSlots;
    static_assert((kBlock & (kBlock - 1)) == 0, "blocks of a power of two slots");
    for (int64_t k = std::max<int64_t>(begin, 0); k < end;) {
        const CItemSlot* slot = store->SlotAt(k);
        const int64_t blockEnd = std::min(end, (k | (kBlock - 1)) + 1);
        for (; k < blockEnd; ++k, ++slot)
            if (slot->item && slot->IsLive())
                f(*slot->item);
    }
}
