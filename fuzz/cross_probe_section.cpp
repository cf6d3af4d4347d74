// The design file's "$CrossProbe" section body: read into a layer map, written against a design of
// three layers with the ids 1, 2 and 10, and read again; the entries of those layers must come
// back the same.
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "assembly/parts/CrossProbeLayerMap.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    const int ids[] = {1, 2, 10};
    for (int n = 0; n < 3 && n < table.GetCount(); ++n)
        table.GetLayer(n)->ID = ids[n];
    const CrossProbeLayerMap map = ReadCrossProbeLayerMap(pxfuzz::AsText(data, size));
    CrossProbeLayerMap kept;
    for (const tagCROSSPROBEMAPENTRY& e : map)
        if (e.layerId != 0 && table.FindLayerById(e.layerId))
            kept.push_back(e);
    const std::string written = WriteCrossProbeLayerMap(map, table);
    const CrossProbeLayerMap back = ReadCrossProbeLayerMap(written + "$End\n");
    pxfuzz::Require(back == kept, "the layer map reads back the same", written);
    return 0;
}
