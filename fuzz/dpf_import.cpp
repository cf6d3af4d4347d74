// A BARCO DPF file scanned and translated onto a layer of a design: every record kind, definitions
// with their variants, nested blocks, vector groups and contours; bad files end with a message.
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "io/dpf/read/DpfImport.h"
#include "layers/LayerTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    CApertureList apertures(true);
    SetDefaultLayerCount(kMinDefaultLayers);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    DpfSettings settings;
    settings.unitsGlobal = size % 2 == 0;
    settings.createCustoms = (size / 2) % 2 == 0;
    CDpfImport run(design, *design.GetLayer(0), settings);
    (void)run.Read(std::string(pxfuzz::AsText(data, size)));
    return 0;
}
