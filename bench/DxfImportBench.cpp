// The DXF import on one file: `run <file> [scale]` reads the drawing and converts every entity
// onto the first layer of an empty design (as the batch import does), then prints one JSON line
// with the items made, the time of the import and the peak resident size before and after.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "fab/PolyItemConvert.h"
#include "io/dxf/read/ImportDxf.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "platform/Heap.h"

#include "PeakRss.h"

namespace {

int Run(const char* path, double scale)
{
    SetDesignLayers(&LayerTableDesignLayers());
    SetItemPolygons(&ProgramItemPolygons());
    CApertureList apertures(true);
    SetDefaultLayerCount(kMinDefaultLayers);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    tagDXFIMPORT settings;
    settings.Scale = scale;
    settings.PlaceAtOrigin = 0;
    const long before = BenchPeakRssKb();
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = ImportDxfFile(design, 0, path, settings);
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("{\"ok\": %s, \"items\": %lld, \"ms\": %.1f, \"peak_kb_before\": %ld, \"peak_kb\": %ld}\n",
                ok ? "true" : "false", static_cast<long long>(design.GetLayer(0)->CountItems(false, ITEM_LIST_END)),
                std::chrono::duration<double, std::milli>(t1 - t0).count(), before, BenchPeakRssKb());
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    KeepHeapsGrown();  // as the program does
    if (argc >= 3 && std::string(argv[1]) == "run")
        return Run(argv[2], argc >= 4 ? std::atof(argv[3]) : 1.0);
    std::fprintf(stderr, "usage: %s run <file.dxf> [scale]\n", argv[0]);
    return 2;
}
