// An HPGL plot file read and imported onto a layer of a design: every instruction through its
// handler, PJL and PCL framing skipped, parse failures shown and ended.
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "io/hpgl/HpglImport.h"
#include "layers/LayerTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string path = pxfuzz::InputFile("in.plt", pxfuzz::AsText(data, size));
    CApertureList apertures(true);
    SetDefaultLayerCount(kMinDefaultLayers);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    tagHPGLIN settings;
    settings.Rotate = size % 2;
    settings.SmallPlotSize = (size / 2) % 2;
    (void)ImportHpgl(path, design, *design.GetLayer(0), settings);
    return 0;
}
