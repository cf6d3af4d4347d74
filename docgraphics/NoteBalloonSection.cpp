/*
 * Loads and saves the note balloons of the current design. Reading empties the list, ties each
 * parsed record to a flash already in the design and builds a new aperture for it; writing formats
 * the list as it stands.
 */
#include "docgraphics/NoteBalloonSection.h"

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "docgraphics/NoteBalloons.h"
#include "layers/ApertureItems.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

int ReadDesignNoteBalloons(CLayerTable& table, std::string_view body, std::string_view file, int firstLine)
{
    ClearNoteBalloons();
    int dropped = 0;
    const NoteBalloonTake take = [&table, &dropped](tagNOTEBALLOON& record, tagNOTEBALLOONS& balloons) {
        CLayer* layer = TieRecordToItsFlash(table, record.dcode, "Note balloon", record.layerId, record.flashUid);
        // Returning false keeps the record out of the list.
        if (!layer) {
            ++dropped;
            return false;
        }
        // A failed build only warns: the record still enters the list and is not counted as
        // dropped.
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
    // Without any stroke font loaded, every record's flag is written as 1.
    return WriteNoteBalloonSection(NoteBalloons(), GetEnvironment().GetStrokeFontNames().empty());
}
