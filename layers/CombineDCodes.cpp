/*
 * Moves Gerber items from duplicate apertures to the one D-code that stands for their group. A
 * merge map built from the aperture list drives one pass over the layers' live items, and the
 * list's usage and the navigator are refreshed once at the end.
 */
#include "layers/CombineDCodes.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "apertures/ApertureList.h"
#include "apertures/ApertureMatch.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"

int CombineDCodes(CLayerTable& table, int tolerance)
{
    CApertureList* list = table.GetApertureList() ? table.GetApertureList() : GetDesignApertureList();
    if (!list)
        return 0;
    std::vector<int> map;
    const int count = BuildDCodeMergeMap(*list, tolerance, map);
    // Leaves before the undo frame opens, so a run that finds no equal apertures adds no undo
    // step.
    if (count == 0)
        return 0;
    UndoRecorder().BeginUndoFrame();
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        if (!layer)
            continue;
        for (std::int64_t i = 0; i < layer->GetSlotCount(); ++i) {
            CItemSlot* slot = layer->GetSlot(i);
            auto* item = slot && slot->HasLiveItem() ? dynamic_cast<CDbGerber*>(slot->item) : nullptr;
            if (!item)
                continue;
            const int d = item->GetDCode();
            // The range test must precede the map lookup, which is indexed by D-code. A map entry
            // of 0 means that the D-code keeps its aperture.
            if (!list->IsDefined(d) || d < 0 || d > kDCodeCount || map[static_cast<size_t>(d)] == 0)
                continue;
            // The change is made on a clone and handed to UpdateItem with the original, rather
            // than written into the stored item.
            std::unique_ptr<CDbItem> copy(item->Clone());
            static_cast<CDbGerber*>(copy.get())->SetDCode(map[static_cast<size_t>(d)]);
            layer->UpdateItem(item, copy.get(), true, false, true);
        }
    }
    list->CountUsage();
    list->UpdateLastDCode();
    UpdateNavigatorApertures();
    UpdateNavigatorCustomApertures();
    UndoRecorder().EndUndoFrame("CombineDCodes");
    return count;
}
