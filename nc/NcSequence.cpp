/*
 * Answers questions about the sequence numbers of an NC layer by walking its items anew on each
 * call; nothing is cached. WalkSequenced supplies the items and each public function passes it a
 * visitor that compares GetNCGroup values. The number searches return false from the visitor to
 * see every item, while the lookup returns true to stop at its match.
 */
#include "nc/NcSequence.h"

#include <algorithm>
#include <climits>
#include <functional>

#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PartLinks.h"

namespace {

bool IsNcKind(int type)
{
    switch (type) {
    case ITEM_DRILL:
    case ITEM_SLOT:
    case ITEM_DRILLED_CIRCLE:
    case ITEM_DRILLED_TEXT:
    case ITEM_MILL_PATH:
    case ITEM_MILL_CIRCLE:
        return true;
    default:
        return false;
    }
}

// Calls `visit` with the layer's NC items, then with the instances whose block holds items of
// the layer, until it returns true; the item it stopped on, or null.
CDbItem* WalkSequenced(CLayer& layer, const std::function<bool(CDbItem&)>& visit)
{
    if (layer.extentsDirty)
        layer.RecalcExtents();
    for (int64_t i = 0, c = layer.GetSlotCount(); i < c; ++i) {
        CItemSlot* s = layer.GetSlot(i);
        if (s && s->HasLiveItem() && IsNcKind(s->item->GetType()) && visit(*s->item))
            return s->item;
    }
    // Instances are looked for in the work layer of the owning table, so a layer without an owner
    // yields only its own items.
    CLayerTable* owner = layer.GetOwner();
    CLayer* blocks = owner ? owner->GetWorkLayer() : nullptr;
    if (!blocks)
        return nullptr;
    for (int64_t i = 0, c = blocks->GetSlotCount(); i < c; ++i) {
        CItemSlot* s = blocks->GetSlot(i);
        if (!s || !s->HasLiveItem() || s->item->GetType() != ITEM_INSTANCE)
            continue;
        if (PartLinks().BlockHasItemsOnLayers(s->item, {layer.number}) && visit(*s->item))
            return s->item;
    }
    return nullptr;
}

}  // namespace

int FirstSequenceNumber(CLayer& layer)
{
    int best = INT_MAX;
    WalkSequenced(layer, [&](CDbItem& item) {
        best = std::min(best, item.GetNCGroup());
        return false;
    });
    return best;
}

int LastSequenceNumber(CLayer& layer)
{
    int best = INT_MIN;
    WalkSequenced(layer, [&](CDbItem& item) {
        best = std::max(best, item.GetNCGroup());
        return false;
    });
    return best;
}

// The first candidate is taken through `found`, because `best` starts at `number` and nothing
// above it could be smaller. With numbers 10, 30 and 20, asking from 10 takes 30, then 20, and
// returns 20. From 30 it returns 30, so a caller stepping through must stop when the number no
// longer changes. Items sharing a number count as one step.
int NextSequenceNumber(CLayer& layer, int number)
{
    bool found = false;
    int best = number;
    WalkSequenced(layer, [&](CDbItem& item) {
        int n = item.GetNCGroup();
        if (n > number && (!found || n < best)) {
            best = n;
            found = true;
        }
        return false;
    });
    return best;
}

int PreviousSequenceNumber(CLayer& layer, int number)
{
    bool found = false;
    int best = number;
    WalkSequenced(layer, [&](CDbItem& item) {
        int n = item.GetNCGroup();
        if (n < number && (!found || n > best)) {
            best = n;
            found = true;
        }
        return false;
    });
    return best;
}

CDbItem* FindBySequenceNumber(CLayer& layer, int number)
{
    return WalkSequenced(layer, [&](CDbItem& item) { return item.GetNCGroup() == number; });
}
