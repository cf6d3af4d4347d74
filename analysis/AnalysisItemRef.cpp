/*
 * Turns references to layers and items into live objects and back, with the ids as the authority
 * and the indexes as caches. Lookups start from the layer id, go through IndexOfId to a current
 * index, then through LayerAt to the layer, which is searched for the item id. The setters run the
 * other way, from an index or item to the ids. Everything reads the global layer table, so results
 * hold only for the design loaded at that moment.
 */
#include "analysis/AnalysisItemRef.h"

#include "core/Log.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace {

// Null covers a missing table and any index outside the table, so callers may pass -1 or a stale
// number: with 5 layers only 0 to 4 reach GetLayer.
CLayer* LayerAt(int index)
{
    CLayerTable* table = GetLayerTable();
    if (!table || index < 0 || index >= table->GetCount())
        return nullptr;
    return table->GetLayer(index);
}

// Id 0 means no layer and is never looked up; it gives -1, as a missing table does.
int IndexOfId(uint32_t id)
{
    CLayerTable* table = GetLayerTable();
    return table && id != 0 ? table->LayerNumberFromId(id) : -1;
}

}  // namespace

void CAnalysisLayerRef::SetIndex(int layerIndex)
{
    index = layerIndex;
    // Cleared before the lookup, so a bad index ends with id 0: with 5 layers, SetIndex(7) keeps
    // index 7 until the next Refresh turns it into -1.
    id = 0;
    if (layerIndex == -1)
        return;
    if (CLayer* layer = LayerAt(layerIndex))
        id = static_cast<int32_t>(layer->ID);
    else
        LogAssume("Analysis", 1045);
}

void CAnalysisLayerRef::SetId(uint32_t layerId)
{
    index = IndexOfId(layerId);
    id = index >= 0 ? static_cast<int32_t>(layerId) : 0;
}

int CAnalysisLayerRef::Refresh()
{
    // Only the index is rewritten. The id stays when the layer is gone, so a later call finds the
    // layer again if it returns.
    index = IndexOfId(static_cast<uint32_t>(id));
    return index;
}

CLayer* CAnalysisLayerRef::GetLayer() { return Refresh() >= 0 ? LayerAt(index) : nullptr; }

CDbItem* ResolveItemReference(CAnalysisItemRef& ref)
{
    ref.layerIndex = IndexOfId(static_cast<uint32_t>(ref.layerId));
    if (ref.layerIndex < 0)
        return nullptr;
    CLayer* layer = LayerAt(ref.layerIndex);
    if (!layer || !layer->HasStorage() || ref.itemId == 0)
        return nullptr;
    const int position = layer->FindItemByUID(ref.itemId);
    if (position < 0)
        return nullptr;
    CItemSlot* slot = layer->GetSlot(position);
    if (!slot) {
        // The position came from this layer's own search, so a missing slot is logged, while the
        // ordinary misses above return null silently.
        LogAssume("Analysis", 1136);
        return nullptr;
    }
    return slot->IsDeleted() ? nullptr : slot->item;
}

uint32_t SetAnalysisItemRefFromItem(CAnalysisItemRef& ref, CDbItem* item)
{
    ref.Clear();
    if (!item)
        return 0;
    CLayer* layer = LayerAt(item->GetLayerNumber());
    // The item must be the one stored at its position on that layer of the current design.
    if (!layer || layer->GetItem(item->GetStoreIndex()) != item)
        return 0;
    SetAnalysisItemRefLayer(ref, item->GetLayerNumber());
    ref.itemIndex = item->GetStoreIndex();
    // Read only after the membership test, because this call may assign a new id to an item that
    // has none.
    ref.itemId = static_cast<int32_t>(item->GetUniqueId());
    return static_cast<uint32_t>(ref.itemId);
}

void ResolveItemRef(CAnalysisItemRef& ref, uint32_t layerId, uint32_t itemId)
{
    ref.itemIndex = -1;
    ref.itemId = 0;
    const int index = IndexOfId(layerId);
    if (index < 0)
        return;
    ref.itemId = static_cast<int32_t>(itemId);
    ref.layerId = static_cast<int32_t>(layerId);
    ref.layerIndex = index;
    CLayer* layer = LayerAt(index);
    if (layer && layer->HasStorage() && itemId != 0)
        ref.itemIndex = layer->FindItemByUID(static_cast<int>(itemId));
}

int GetAnalysisItemIndex(CAnalysisItemRef& ref)
{
    ref.layerIndex = IndexOfId(static_cast<uint32_t>(ref.layerId));
    if (ref.layerIndex < 0)
        return -1;
    CLayer* layer = LayerAt(ref.layerIndex);
    if (!layer || !layer->HasStorage() || ref.itemId == 0)
        return -1;
    return layer->FindItemByUID(ref.itemId);
}

void SetAnalysisItemRef(CAnalysisItemRef& ref, int layerNumber, int itemIndex)
{
    // The layer part is kept even when the position is refused: layer 2 with position -1 names
    // layer 2 and no item.
    SetAnalysisItemRefLayer(ref, layerNumber);
    ref.itemIndex = -1;
    ref.itemId = 0;
    CLayer* layer = LayerAt(layerNumber);
    CItemSlot* slot = layer && itemIndex >= 0 ? layer->GetSlot(itemIndex) : nullptr;
    if (!slot || !slot->item || slot->IsDeleted())
        return;
    ref.itemIndex = itemIndex;
    ref.itemId = static_cast<int32_t>(slot->item->GetUniqueId());
}

void SetAnalysisItemRefLayer(CAnalysisItemRef& ref, int layerNumber)
{
    CLayer* layer = layerNumber == -1 ? nullptr : LayerAt(layerNumber);
    // An unusable number is not stored, unlike in CAnalysisLayerRef::SetIndex.
    ref.layerIndex = layer ? layerNumber : -1;
    ref.layerId = layer ? static_cast<int32_t>(layer->ID) : 0;
}

bool SameItemPair(const CAnalysisItemRef& a1, const CAnalysisItemRef& a2, const CAnalysisItemRef& b1,
                  const CAnalysisItemRef& b2)
{
    // Each item needs its own partner: (A, B) matches (B, A), but (A, A) does not match (A, B).
    return (a1.SameItem(b1) && a2.SameItem(b2)) || (a1.SameItem(b2) && a2.SameItem(b1));
}
