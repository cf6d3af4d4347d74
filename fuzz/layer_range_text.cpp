// Layer range text: the layers it names lie in the table, ascending and once each, and written
// back as range text they read the same.
#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "layers/LayerRanges.h"
#include "layers/LayerTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    const std::vector<int> layers = LayerListFromText(pxfuzz::AsText(data, size), table, true, 0);
    for (std::size_t k = 0; k < layers.size(); ++k) {
        pxfuzz::Require(layers[k] >= 0 && layers[k] < table.GetCount(), "a named layer lies in the table");
        pxfuzz::Require(k == 0 || layers[k - 1] < layers[k], "the layers ascend, once each");
    }
    const std::string text = LayerIndexListToText(layers, table.GetCount());
    pxfuzz::Require(LayerListFromText(text, table, true, 0) == layers, "the range text reads back the same", text);
    return 0;
}
