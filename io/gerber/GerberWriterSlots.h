// The writer's walks over a layer's slots: a run of side-by-side slots at a time rather than a
// store call per slot.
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
    for (int64_t k = std::max<int64_t>(begin, 0); k < end;) {
        int64_t n = 0;
        const CItemSlot* slot = store->SlotRun(k, n);
        if (!slot)
            break;
        n = std::min(n, end - k);
        for (const CItemSlot* last = slot + n; slot < last; ++slot)
            if (slot->item && slot->IsLive())
                f(*slot->item);
        k += n;
    }
}
