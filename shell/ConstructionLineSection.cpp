/*
 * Carries the construction-line records between the design's list and the text of its file
 * section, and ties each record read back to its flash.
 */
#include "shell/ConstructionLineSection.h"

#include <string>

#include "appsvc/LogList.h"
#include "commands/add/ConstructionLines.h"
#include "layers/ApertureItems.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

void CConstructionLineSection::DesignDataReset() { ClearConstructionLines(); }

void CConstructionLineSection::Read(CLayerTable& table, std::string_view body, std::string_view file, int firstLine)
{
    // Emptied first, so that records of an earlier read do not mix with this file's.
    ClearConstructionLines();
    const std::string where = "the $ConstructionLines section" + (file.empty() ? std::string() : " of " + std::string(file));
    // Run for a record as it is read: false refuses one that has no flash to tie to. A failed
    // aperture is only logged and the record is kept.
    const ConstructionLineTake take = [&table](tagCONSTRUCTIONLINE& record, tagCONSTRUCTIONLINES& lines) {
        CLayer* layer = TieRecordToItsFlash(table, record.dcode, "Construction line", record.layerId, record.flashUid);
        if (!layer)
            return false;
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
