#include "docgraphics/NoteBalloonSection.h"

#include <cstdint>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "docgraphics/NoteBalloons.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

// The first flash of the D-code, the hidden ones included, in layer and item order.
CDbItem* FindBalloonFlash(const CLayerTable& table, int dcode, CLayer*& layer)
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

}  // namespace

int ReadDesignNoteBalloons(CLayerTable& table, std::string_view body, std::string_view file, int firstLine)
{
    ClearNoteBalloons();
    int dropped = 0;
    const NoteBalloonTake take = [&table, &dropped](tagNOTEBALLOON& record, tagNOTEBALLOONS& balloons) {
        CLayer* layer = nullptr;
        CDbItem* flash = FindBalloonFlash(table, record.dcode, layer);
        if (!flash) {
            ++dropped;
            AddLogLine("Note balloon of D" + std::to_string(record.dcode) + " dropped: no flash of its D-code.",
                       LOG_WARNING);
            return false;
        }
        // Files before version 16 hold the old aperture beside the one made below: it goes with
        // its definition.
        if (table.versionMajor < 16)
            if (CApertureList* list = table.GetApertureList())
                list->DeleteDCode(record.dcode, true);
        record.layerId = static_cast<int>(layer->ID);
        record.flashUid = static_cast<int>(flash->GetUniqueId());
        if (!BuildNoteBalloon(table, record, *layer, NextNoteBalloonName(balloons), nullptr, -1, false))
            AddLogLine("Note balloon of D" + std::to_string(record.dcode) + ": its aperture could not be made again.",
                       LOG_WARNING);
        return true;
    };
    const std::string where = "the $NoteBalloons section" + (file.empty() ? std::string() : " of " + std::string(file));
    // The section is read before the drops are counted: the take above counts them as it goes.
    const int refused = ReadNoteBalloonSection(body, NoteBalloons(), take, where, firstLine < 1 ? 1 : firstLine);
    return refused + dropped;
}

std::string WriteDesignNoteBalloons(const CLayerTable&)
{
    return WriteNoteBalloonSection(NoteBalloons(), GetEnvironment().GetStrokeFontNames().empty());
}
