/*
 * Chooses which custom definitions to convert and passes them to ConvertCustomDCodesOfList. For a
 * valid layer it gathers the definitions that the layer's live items draw with; otherwise it
 * passes no selection and leaves the choice to usedOnly.
 */
#include "layers/ConvertCustoms.h"

#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/IntrinsicMatcher.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

int ConvertCustomDCodes(double tolerance, int layer, bool usedOnly)
{
    CLayerTable* table = GetLayerTable();
    CApertureList* list = GetDesignApertureList();
    if (!list)
        return 0;
    std::vector<int> used;
    const bool byLayer = table && layer >= 0 && table->IsValidLayer(layer, true);
    if (byLayer) {
        CLayer* l = table->GetLayer(layer);
        CItemStore* store = l ? l->GetStore() : nullptr;
        const int64_t n = store ? store->GetCount() : 0;
        // Hidden items count too; filled polygons draw no aperture.
        for (int64_t i = 0; i < n; ++i) {
            CItemSlot* slot = store->SlotAt(i);
            if (!slot || !slot->item || !slot->IsLive())
                continue;
            CDbItem* item = slot->item;
            const int t = item->GetType();
            // The range test relies on the order of the item type constants from ITEM_FLASH to
            // ITEM_TEXT.
            if (t < ITEM_FLASH || t > ITEM_TEXT || item->IsRasterPoly())
                continue;
            auto* c = dynamic_cast<CApCustom*>(list->GetAt(item->GetDCodeValue()));
            // A definition is added once per item using it, so the list can hold duplicates.
            if (c && c->GetDefinitionIndex() >= 0)
                used.push_back(c->GetDefinitionIndex());
        }
    }
    // An empty selection differs from a null one: a valid layer without customs passes an empty
    // list, not "no layer given".
    return ConvertCustomDCodesOfList(*list, tolerance, byLayer ? &used : nullptr, usedOnly, UpdateNavigatorApertures);
}
