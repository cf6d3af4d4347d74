#include "commands/edit/SelectionPick.h"

#include "apertures/Aperture.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/GerberItems.h"
#include "model/NcItem.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"

namespace {

std::string Properties(const CDbItem& item, const CLayer* layer)
{
    if (item.GetType() == ITEM_POLY && static_cast<const CDbPoly&>(item).IsRaster())
        return "Raster";
    if (layer && layer->Type == LT_EXTERNAL_NET)
        return "External Net Point";
    if (item.IsGerber()) {
        const auto& g = static_cast<const CDbGerber&>(item);
        const CAperture* ap = g.GetItemAperture();
        return "D" + std::to_string(g.GetDCode()) + ": " + (ap ? ap->GetSizeText(true, true) : std::string());
    }
    if (item.IsNC()) {
        const auto& nc = static_cast<const CDbNC&>(item);
        return "T" + std::to_string(nc.GetTool()) + ": " + FormatCoord(nc.GetToolSize());
    }
    return {};
}

std::string TypeText(const CDbItem& item)
{
    if (item.GetType() == ITEM_POLY) {
        const auto& poly = static_cast<const CDbPoly&>(item);
        if (poly.IsRaster())
            return "Polygon";
        return poly.GetOutline() && poly.GetOutline()->IsClosed() ? "Polyline (Closed)" : "Polyline";
    }
    return GetItemTypeName(item.GetType());
}

}  // namespace

std::vector<tagPICKROW> SelectionPickRows(const CDbSelectedList& candidates)
{
    std::vector<tagPICKROW> rows;
    for (const CDbSelectedItem& sel : candidates) {
        const CDbItem* item = sel.GetItem();
        if (!item) {
            rows.push_back(tagPICKROW{});
            continue;
        }
        const CLayer* layer = item->GetLayer();
        rows.push_back(
            tagPICKROW{Properties(*item, layer), TypeText(*item), std::to_string(item->GetLayerNumber() + 1)});
    }
    return rows;
}

CSelectionPickModel::CSelectionPickModel(const CDbSelectedList& candidates) : m_rows(SelectionPickRows(candidates))
{
    if (!m_rows.empty())
        m_picked = 0;
}

void CSelectionPickModel::Select(int row) { m_picked = row >= 0 && row < static_cast<int>(m_rows.size()) ? row : -1; }

bool CSelectionPickModel::Ok()
{
    if (m_picked < 0) {
        ShowMessage(MsgOk | MsgIconInformation, "Note", "Please select an item first.");
        return false;
    }
    return true;
}
