/*
 * Connects the design file's hole chart and note balloon sections, and the layers' events, to the
 * session's chart and balloon lists. The class declares no data of its own: reading a chart
 * section first empties the chart list, a design reset empties both lists, and the rest is passed
 * on to the chart and balloon functions. Calls that concern a layer act on the main layer table
 * alone.
 */
#include "docgraphics/DocGraphicsSections.h"

#include "docgraphics/HoleChart.h"
#include "docgraphics/HoleChartPicture.h"
#include "docgraphics/HoleChartSection.h"
#include "docgraphics/NoteBalloonSection.h"
#include "docgraphics/NoteBalloons.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"

void CDocGraphicsSections::ReadHoleCharts(CLayerTable& table, std::string_view body, std::string_view file,
                                          int firstLine)
{
    // The charts of the design read before are no longer the design's.
    DeleteAllHoleCharts();
    ReadHoleChartSection(table, body, file, firstLine);
}

void CDocGraphicsSections::ValidateHoleCharts(CLayerTable& table) { ::ValidateHoleCharts(table); }

std::string CDocGraphicsSections::WriteHoleCharts(const CLayerTable&) { return WriteHoleChartSection(); }

void CDocGraphicsSections::ReadNoteBalloons(CLayerTable& table, std::string_view body, std::string_view file,
                                            int firstLine)
{
    ReadDesignNoteBalloons(table, body, file, firstLine);
}

std::string CDocGraphicsSections::WriteNoteBalloons(const CLayerTable& table) { return WriteDesignNoteBalloons(table); }

void CDocGraphicsSections::RemoveHoleCharts(CLayer* layer)
{
    CLayerTable* table = layer ? layer->GetOwner() : nullptr;
    if (!table || table != GetMainLayerTable())
        return;
    // Repeatedly the first chart on the layer: deleting one never touches the others.
    for (int guard = 0; guard < 100000; ++guard) {
        CHoleChart* found = nullptr;
        bool drill = false;
        // A chart matches through its drawing layer only while its picture is still there,
        // otherwise through its drill layer. Only a drill match also deletes the chart's symbols.
        for (const auto& c : HoleChartList()) {
            if (c->DrawingLayer(*table) == layer && c->ImageItem(*table)) {
                found = c.get();
                break;
            }
            if (c->DrillLayer(*table) == layer) {
                found = c.get();
                drill = true;
                break;
            }
        }
        if (!found)
            return;
        // The picture and symbols go first because unlinking drops the list's hold on the chart,
        // after which found may point to a destroyed object.
        DeleteHoleChartImage(*table, *found, drill);
        if (drill)
            DeleteHoleChartSymbols(*table, *found);
        UnlinkHoleChart(found);
    }
}

bool CDocGraphicsSections::UsesLayer(uint32_t layerId) const
{
    CLayerTable* table = GetMainLayerTable();
    return table && IsLayerUsedByHoleChart(*table, layerId);
}

void CDocGraphicsSections::ItemUpdated(CLayer& layer, CDbItem& item)
{
    if (layer.GetOwner() != GetMainLayerTable())
        return;
    // A moved picture takes its chart's anchor along, and FindNearestHoleChart measures from that
    // anchor.
    if (CHoleChart* chart = FindHoleChartByImage(item))
        chart->anchor = item.GetLocation();
}

void CDocGraphicsSections::DesignDataReset()
{
    DeleteAllHoleCharts();
    ClearNoteBalloons();
}
