/*
 * Walks the items that carry D-codes, to renumber or move them, and finds the flash a record
 * belongs to. Both methods of CDesignApertureItems go through Walk, which announces a layer before
 * handing over its items. The flash search has its own loop over the table, because it stops at
 * the first match and leaves out the redline companions that Walk adds.
 */
#include "layers/ApertureItems.h"

#include <cstdint>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

// Every flash, draw, arc, polygon and text of each non-empty layer and of its redline companion.
template <class OnLayer, class OnItem>
void Walk(CLayerTable* table, OnLayer onLayer, OnItem onItem)
{
    CLayerIterator it(table ? table : GetLayerTable(), true);
    for (CLayer* layer = it.Current(); layer; layer = it.Advance()) {
        // The companion is visited straight after its layer, and each is tested on its own: an
        // empty layer does not hide a filled companion.
        CLayer* pair[2] = {layer, layer->GetRedlineLayer()};
        for (CLayer* l : pair) {
            if (!l || l->IsEmpty(true))
                continue;
            CItemStore* store = l->GetStore();
            if (!store)
                continue;
            // Called before the layer's first item, which OffsetApertureItems needs to know whose
            // item it moves. It also runs when no item passes the filters below.
            onLayer(l);
            // The count is taken once, so items a callback appended to the store would not be
            // visited.
            const int64_t n = store->GetCount();
            for (int64_t i = 0; i < n; ++i) {
                CItemSlot* slot = store->SlotAt(i);
                if (!slot || !slot->item || !slot->IsLive())
                    continue;
                int t = slot->item->GetType();
                // A range test: it relies on the wanted types being numbered without a gap from
                // ITEM_FLASH to ITEM_TEXT.
                if (t < ITEM_FLASH || t > ITEM_TEXT)
                    continue;
                onItem(slot->item);
            }
        }
    }
}

// Layer numbers start at 0, the names at 1: number 0 gives "L1".
std::string LayerName(const CLayer* layer) { return "L" + std::to_string(layer->number + 1); }

}  // namespace

void CDesignApertureItems::VisitApertureItems(const std::function<void(const std::string&)>& onLayer,
                                              const std::function<bool(apsvc::ApItem&)>& fn)
{
    Walk(
        m_table, [&](CLayer* layer) { onLayer(LayerName(layer)); },
        [&](CDbItem* item) {
            auto* g = dynamic_cast<CDbGerber*>(item);
            if (!g)
                return;
            // The callback edits a copy; its D-code reaches the item only when the callback
            // returns true.
            apsvc::ApItem a{g->GetDCode(), item->IsRasterPoly()};
            if (fn(a))
                g->SetDCode(a.dcode);
        });
}

void CDesignApertureItems::OffsetApertureItems(const std::function<bool(int, int&, int&)>& offsetOf)
{
    // A layer whose items moved has extents of its own again (they are written with the design).
    std::vector<CLayer*> moved;
    CLayer* current = nullptr;
    Walk(
        m_table, [&](CLayer* layer) { current = layer; },
        [&](CDbItem* item) {
            if (item->IsRasterPoly())
                return;
            int d = item->GetDCodeValue();
            int dx = 0, dy = 0;
            // Negative D-codes are never offered to offsetOf, and a false answer leaves the item
            // where it is.
            if (d < 0 || !offsetOf(d, dx, dy))
                return;
            item->Offset(TPt<int>(dx, dy));
            // Comparing with the last entry is enough to keep each layer once, since Walk finishes
            // one layer before the next begins.
            if (moved.empty() || moved.back() != current)
                moved.push_back(current);
        });
    // Done after the walk, so a layer with many moved items is recalculated once.
    for (CLayer* layer : moved)
        layer->RecalcExtents();
}

CDbItem* FindFirstFlashOfDCode(const CLayerTable& table, int dcode, CLayer*& layer)
{
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* l = table.GetLayer(n);
        if (!l || !l->HasStorage())
            continue;
        for (int64_t i = 0, c = l->GetSlotCount(); i < c; ++i) {
            const CItemSlot* s = l->GetSlot(i);
            if (s && s->HasLiveItem() && s->item->GetType() == ITEM_FLASH &&
                static_cast<const CDbFlash*>(s->item)->GetDCode() == dcode) {
                layer = l;
                return s->item;
            }
        }
    }
    return nullptr;
}

// On null, layerId and flashUid keep the values the caller gave them.
CLayer* TieRecordToItsFlash(CLayerTable& table, int dcode, std::string_view what, int& layerId, int& flashUid)
{
    CLayer* layer = nullptr;
    CDbItem* flash = FindFirstFlashOfDCode(table, dcode, layer);
    if (!flash) {
        AddLogLine(std::string(what) + " of D" + std::to_string(dcode) + " dropped: no flash of its D-code.",
                   LOG_WARNING);
        return nullptr;
    }
    // Version 15 loses the aperture, version 16 keeps it. The deletion comes after the flash
    // search, so a record without a flash leaves the aperture list alone.
    if (table.versionMajor < 16)
        if (CApertureList* list = table.GetApertureList())
            list->DeleteDCode(dcode, true);
    layerId = static_cast<int>(layer->ID);
    flashUid = static_cast<int>(flash->GetUniqueId());
    return layer;
}
