// The analysis section: the text is read into a setup and results of the target's own (layers
// named against a small table), written with its results, read again into fresh objects and
// written again; the two texts must agree.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSection.h"
#include "analysis/AnalysisSetup.h"
#include "apertures/ApertureList.h"
#include "io/native/AnalysisFiles.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

std::string ReadAndWrite(const std::string& text, const CLayerTable& table)
{
    // As a design's: its "DEFAULT" pass before anything is read.
    CAnalysisSetup setup;
    setup.Reset();
    CAnalysisResults results;
    ReadAnalysisText(text, table, setup, results);
    return WriteAnalysisSection(setup, &results, &table, false, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    const int types[] = {LT_TOP, LT_INNER, LT_PLANE_NEG, LT_PLANE_POS, LT_BOTTOM, LT_SILK_TOP, LT_NC, LT_PASSIVE_ADD};
    for (int n = 0; n < static_cast<int>(std::size(types)) && n < table.GetCount(); ++n)
        if (CLayer* l = table.GetLayer(n))
            l->Type = types[n];
    const std::string first = ReadAndWrite(std::string(pxfuzz::AsText(data, size)), table);
    const std::string second = ReadAndWrite(first, table);
    pxfuzz::Require(first == second, "analysis section differs after a rewrite", first, second);
    return 0;
}
