#include "shell/ConstructionLineSection.h"

#include <string>

#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "commands/add/ConstructionLines.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

// The first flash of the D-code, hidden ones included, in layer and item order.
CDbItem* FindLineFlash(const CLayerTable& table, int dcode, CLayer*& layer)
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

void CConstructionLineSection::DesignDataReset() { ClearConstructionLines(); }

void CConstructionLineSection::Read(CLayerTable& table, std::string_view body, std::string_view file, int firstLine)
{
    ClearConstructionLines();
    const std::string where = "the $ConstructionLines section" + (file.empty() ? std::string() : " of " + std::string(file));
    const ConstructionLineTake take = [&table](tagCONSTRUCTIONLINE& record, tagCONSTRUCTIONLINES& lines) {
        CLayer* layer = nullptr;
        CDbItem* flash = FindLineFlash(table, record.dcode, layer);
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
