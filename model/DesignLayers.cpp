#include "model/DesignLayers.h"

#include <atomic>

#include "apertures/ApertureList.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace {

// Wiring: set by the composition root (or a test), never reset with the session. Atomic because
// the extents worker asks while the main thread runs.
std::atomic<IDesignLayers*>& Installed()
{
    static std::atomic<IDesignLayers*> layers{nullptr};
    return layers;
}

}  // namespace

IDesignLayers::~IDesignLayers() = default;

IDesignLayers& DesignLayers()
{
    if (IDesignLayers* layers = Installed().load(std::memory_order_acquire))
        return *layers;
    // Never destroyed: items and layers may still ask while the process ends.
    static CNullDesignLayers* const none = new CNullDesignLayers;
    return *none;
}

void SetDesignLayers(IDesignLayers* layers) { Installed().store(layers, std::memory_order_release); }

CApertureList* CNullDesignLayers::GetApertureList(CLayerTable*) { return GetDesignApertureList(); }

bool CNullDesignLayers::AddItemToLayer(CLayer* layer, CDbItem& item)
{
    CItemStore* store = GetStore(layer);
    if (!store)
        return false;
    const uint32_t state = SLOT_INDEXED | (item.GetFlags() & SLOT_STATE_MASK);
    CDbItem* stored = store->AddItem(item, layer, GetLayerNumber(layer), state, true);
    if (!stored)
        return false;
    stored->SetOwner(GetLayerOwner(layer));
    stored->OnStored();
    return true;
}
