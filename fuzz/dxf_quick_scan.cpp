// The import dialog's quick scan of a DXF file: layers, colours and extents, then the scale and
// origin proposed from them. A listed layer has its colour; the scale is a positive finite number.
#include <cmath>

#include "FuzzSupport.h"
#include "io/dxf/read/DxfQuickScan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string path = pxfuzz::InputFile("in.dxf", pxfuzz::AsText(data, size));
    tagDXFLAYERMAP map;
    DxfExtents e;
    const bool ok = ScanDXFLayers(path, map, false, &e);
    pxfuzz::Require(!ok || map.colours.size() == map.names.size(), "a layer without its colour");
    pxfuzz::Require(map.layers.size() == map.names.size(), "a layer without its target list");
    for (int c : map.colours)
        pxfuzz::Require(c >= 0, "a negative layer colour");
    for (bool metric : {false, true}) {
        const double s = DxfAutoScale(e.Largest(), metric);
        pxfuzz::Require(std::isfinite(s) && s > 0, "the proposed scale is not a positive number");
        const auto [x, y] = DxfOriginOffsets(true, s, e, 0, 0);
        pxfuzz::Require(!std::isnan(x) && !std::isnan(y), "an origin offset is not a number");
    }
    map.MapSequentially(1, size % 2 == 0, 4);
    for (const auto& list : map.layers)
        for (int t : list)
            pxfuzz::Require(t >= 1 && t <= 4, "a sequential target outside the layer table");
    return 0;
}
