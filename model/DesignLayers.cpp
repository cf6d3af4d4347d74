#include "model/DesignLayers.h"

#include "apertures/ApertureList.h"
#include "core/Port.h"
#include "geom/Polygon.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace {

// Wiring: set by the composition root (or a test), never reset with the session. Atomic because
// the extents worker asks while the main thread runs.
constinit TPort<IDesignLayers, CNullDesignLayers> port;

}  // namespace

IDesignLayers::~IDesignLayers() = default;

IDesignLayers& DesignLayers() { return port.Get(); }

void SetDesignLayers(IDesignLayers* layers) { port.Install(layers); }

CApertureList* CNullDesignLayers::GetApertureList(CLayerTable*) { return GetDesignApertureList(); }

std::unique_ptr<CPolygon> CNullDesignLayers::GetBorderOutline(const CLayerTable*, bool) { return nullptr; }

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
