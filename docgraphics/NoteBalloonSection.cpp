#include "docgraphics/NoteBalloonSection.h"

#include <cstdint>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "docgraphics/NoteBalloons.h"
#include "layers/ApertureItems.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"

int ReadDesignNoteBalloons(CLayerTable& table, std::string_view body, std::string_view file, int firstLine)
{
    ClearNoteBalloons();
    int dropped = 0;
    const NoteBalloonTake take = [&table, &dropped](tagNOTEBALLOON& record, tagNOTEBALLOONS& balloons) {
        CLayer* layer = nullptr;
        CDbItem* flash = FindFirstFlashOfDCode(table, record.dcode, layer);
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
    return dropped + ReadNoteBalloonSection(body, NoteBalloons(), take, where, firstLine < 1 ? 1 : firstLine);
}

std::string WriteDesignNoteBalloons(const CLayerTable&)
{
    return WriteNoteBalloonSection(NoteBalloons(), GetEnvironment().GetStrokeFontNames().empty());
}
