// The body of a design's "$HoleCharts" section, either form: what reads writes back, reads
// again to the same charts and writes back the same.
#include "FuzzSupport.h"
#include "docgraphics/HoleChart.h"
#include "docgraphics/HoleChartSection.h"
#include "layers/LayerTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    CLayerTable& table = *GetMainLayerTable();
    if (table.GetCount() == 0)
        table.InitAllLayers(false);
    DeleteAllHoleCharts();
    ReadHoleChartSection(table, pxfuzz::AsText(data, size), "(fuzz)", 1);
    const std::string text = WriteHoleChartSection();
    const std::size_t charts = HoleChartList().size();
    DeleteAllHoleCharts();
    ReadHoleChartSection(table, text, "(fuzz)", 1);
    pxfuzz::Require(HoleChartList().size() == charts, "a written section reads back every chart", text);
    // Read back, the charts stand in reverse order; written again, they reverse once more.
    const std::string twice = WriteHoleChartSection();
    DeleteAllHoleCharts();
    ReadHoleChartSection(table, twice, "(fuzz)", 1);
    pxfuzz::Require(WriteHoleChartSection() == text, "the section writes back the same", text);
    DeleteAllHoleCharts();
    return 0;
}
