// A DXF drawing imported onto a design: read, every entity converted with its inserts expanded,
// every layer mapped to the current one; the block names of the import dialog read too. Nesting,
// arrays and self-inserting blocks must end with a log line.
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "io/dxf/read/ImportDxf.h"
#include "io/dxf/read/ImportDxfDialog.h"
#include "layers/LayerTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string path = pxfuzz::InputFile("in.dxf", pxfuzz::AsText(data, size));
    (void)DxfBlockNames(path);
    CApertureList apertures(true);
    SetDefaultLayerCount(kMinDefaultLayers);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    tagDXFIMPORT settings;
    settings.FileName = path;
    settings.MapAllToCurrent = 1;
    settings.Scale = 0.001;
    CImportDXF run(design);
    pxfuzz::Require(run.Run(settings), "the run reported false");
    return 0;
}
