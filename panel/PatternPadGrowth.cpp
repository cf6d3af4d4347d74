/*
 * Builds a temporary layer holding enlarged round copies of the tooling-marked flashes on the Top
 * and Bottom layers of the target's design. The target supplies its type, which decides whether
 * anything is done, and its owner, whose layers are searched and whose aperture list supplies the
 * round apertures. The list may gain apertures along the way.
 */
#include "panel/PatternPadGrowth.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

std::unique_ptr<CLayer> GrownToolingPads(CLayer& target, int padGrowth)
{
    if (target.Type != LT_INNER && target.Type != LT_PLANE_NEG && target.Type != LT_PLANE_POS)
        return nullptr;
    CLayerTable* table = target.GetOwner();
    CApertureList* apertures = table ? table->GetApertureList() : nullptr;
    if (!apertures)
        return nullptr;
    // Created at the first usable flash, so a null result also covers marked flashes whose
    // aperture or grown size could not be used.
    std::unique_ptr<CLayer> pads;
    for (int i = 0; i < table->GetCount(); ++i) {
        CLayer* side = table->GetLayer(i);
        if (!side || (side->Type != LT_TOP && side->Type != LT_BOTTOM))
            continue;
        for (int64_t k = 0, n = side->GetSlotCount(); k < n; ++k) {
            const CItemSlot* s = side->GetSlot(k);
            if (!s || !s->HasLiveItem() || s->item->GetType() != ITEM_FLASH)
                continue;
            const auto* flash = static_cast<const CDbFlash*>(s->item);
            if (flash->GetMark() != CDbFlash::kMarkPanelTooling)
                continue;
            const CAperture* ap = apertures->GetAperture(flash->GetDCode());
            if (!ap)
                continue;
            // The growth is added once to the diameter: 40 by 60 with growth 10 gives 70, so the
            // edge moves out by 5. The 64-bit sum lets the range test below see an overflow.
            const long long diameter = static_cast<long long>(std::max(ap->GetWidth(), ap->GetHeight())) + padGrowth;
            if (diameter <= 0 || diameter > INT32_MAX)
                continue;
            const int dcode = apertures->FindOrAddRound(static_cast<int>(diameter), true);
            if (dcode < 0)
                continue;
            if (!pads)
                pads = std::make_unique<CLayer>(LF_TEMPORARY, table, -1);
            // Changing the D-code on a copy leaves the outer layer's own flash as it was.
            CDbFlash grown(*flash);
            grown.SetDCode(dcode);
            pads->AddItem(&grown, SLOT_INDEXED, false, false);
        }
    }
    return pads;
}
