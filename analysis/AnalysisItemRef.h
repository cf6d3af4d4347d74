// How an analysis error names a layer and a design item: by the layer's unique id and the item's
// "$$UID", never by pointer or bare index. The layer index and item position beside them are
// caches, worked out again from the ids at every use, so a reference survives layer reordering,
// deleting, undo and a save and reload of the design.
#pragma once

#include <cstdint>

class CDbItem;
class CLayer;

// {layer index, layer id}; {-1, 0} names no layer.
struct CAnalysisLayerRef {
    int32_t index = -1;
    int32_t id = 0;

    // Stores the index and that layer's id; an index that names no layer is reported and keeps
    // id 0.
    void SetIndex(int layerIndex);
    // Stores the id and looks up the index (-1 and id 0 when no layer has that id).
    void SetId(uint32_t layerId);
    // The current index from the id (stored; -1 when the layer is gone).
    int Refresh();
    // The layer now, or null.
    CLayer* GetLayer();
    bool IsEmpty() const { return id == 0; }
    bool SameLayer(const CAnalysisLayerRef& o) const { return id == o.id; }
};

// {layer index, layer id, item position, item $$UID}; {-1, 0, -1, 0} names nothing.
struct CAnalysisItemRef {
    int32_t layerIndex = -1;
    int32_t layerId = 0;
    int32_t itemIndex = -1;
    int32_t itemId = 0;

    void Clear() { *this = CAnalysisItemRef(); }
    bool IsEmpty() const { return layerId == 0 && itemId == 0; }
    // The same item: equal layer ids and item ids (the caches play no part).
    bool SameItem(const CAnalysisItemRef& o) const { return layerId == o.layerId && itemId == o.itemId; }
};

// The item the reference denotes now: the layer index is refreshed from the id and the layer is
// searched for the $$UID every time. Null when the layer is gone, the item id is 0, no live item
// carries it or the item was deleted.
CDbItem* ResolveItemReference(CAnalysisItemRef& ref);
// Fills the reference from an item of the current design (its layer number, position and $$UID,
// which the item receives from the design's id counter when it has none); returns the item id.
// No item, or one whose layer is not in the current design, leaves the reference empty and gives 0.
uint32_t SetAnalysisItemRefFromItem(CAnalysisItemRef& ref, CDbItem* item);
// Restores a reference from stored ids. Without a layer of that id the layer fields keep their
// values and the item fields become -1 and 0; otherwise the ids are stored, the index refreshed
// and the item position looked up (-1 while no live item carries the id; the id is kept).
void ResolveItemRef(CAnalysisItemRef& ref, uint32_t layerId, uint32_t itemId);
// The item's current position on its layer (-1 when the layer or the item is gone); refreshes the
// layer index, leaves the cached position alone.
int GetAnalysisItemIndex(CAnalysisItemRef& ref);
// Fills a reference from a layer number and a position on that layer (the item gets a $$UID when
// it has none); an invalid layer or position leaves item position -1 and item id 0.
void SetAnalysisItemRef(CAnalysisItemRef& ref, int layerNumber, int itemIndex);
// Stores a layer number with that layer's id (-1 gives id 0).
void SetAnalysisItemRefLayer(CAnalysisItemRef& ref, int layerNumber);
// True when the pairs name the same two items in either order (by layer id and item id).
bool SameItemPair(const CAnalysisItemRef& a1, const CAnalysisItemRef& a2, const CAnalysisItemRef& b1,
                  const CAnalysisItemRef& b2);
