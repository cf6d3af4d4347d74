#include "shell/ConstructionLineSection.h"

#include <string>

#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "commands/add/ConstructionLines.h"
#include "layers/ApertureItems.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"

void CConstructionLineSection::DesignDataReset() { ClearConstructionLines(); }

void CConstructionLineSection::Read(CLayerTable& table, std::string_view body, std::string_view file, int firstLine)
{
    ClearConstructionLines();
    const std::string where = "the $ConstructionLines section" + (file.empty() ? std::string() : " of " + std::string(file));
    const ConstructionLineTake take = [&table](tagCONSTRUCTIONLINE& record, tagCONSTRUCTIONLINES& lines) {
        CLayer* layer = nullptr;
        CDbItem* flash = FindFirstFlashOfDCode(table, record.dcode, layer);
        if (!flash) {
            AddLogLine("Construction line of D" + std::to_string(record.dcode) + " dropped: no flash of its D-code.",
                       LOG_WARNING);
            return false;
        }
        // Files before version 16 hold the old aperture beside the one rebuilt below: it goes with its
        // definition.
        if (table.versionMajor < 16)
            if (CApertureList* list = table.GetApertureList())
                list->DeleteDCode(record.dcode, true);
        record.layerId = static_cast<int>(layer->ID);
        record.flashUid = static_cast<int>(flash->GetUniqueId());
        // A fresh aperture of the line's dashes under the next name; the flash takes it.
        RaiseConstructionLineCounter(lines);
        if (!BuildConstructionLine(table, record, *layer, "ConstructionLine" + std::to_string(lines.nameCounter)))
            AddLogLine("Construction line of D" + std::to_string(record.dcode) + ": its aperture could not be made again.",
                       LOG_WARNING);
        return true;
    };
    ReadConstructionLineSection(body, ConstructionLines(), take, where, firstLine < 1 ? 1 : firstLine);
}

std::string CConstructionLineSection::Write(const CLayerTable&) { return WriteConstructionLineSection(ConstructionLines()); }
