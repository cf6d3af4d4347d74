// Copper area of a real Gerber layer at a resolution, beside gerbv's picture of the same window
// (bench/copper_area.py). One JSON line:
//   copper_area_bench <file> <dpi>
// the window (the layer's extents grown by a quarter inch, in whole pixels, inches), the area in
// square inches, the read and measuring times in milliseconds and the peak resident size.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "PeakRss.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "fab/CopperArea.h"
#include "io/FormatRegistry.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "model/DesignLayers.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Heap.h"
#include "view/CopperAreaDraw.h"

namespace {

constexpr double kCopperBenchInch = 2540000.0;

double MsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <gerber file> <dpi>\n", argv[0]);
        return 2;
    }
    KeepHeapsGrown();  // as the program does
    const char* path = argv[1];
    const int dpi = CopperAreaResolution(std::atoi(argv[2]));
    CNcToolLibrary library;
    SetNcTools(&library);
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    SetDesignLayers(&LayerTableDesignLayers());
    SetCopperAreaDraw(&ViewCopperAreaDraw());
    CApertureList apertures(true);  // with the intrinsic macros, as a design has them
    auto table = std::make_unique<CLayerTable>(&apertures);
    table->Reset(0);
    table->InitAllLayers(false);
    SetCurrentLayerTable(table.get());
    GetDesignEnv().DesignLoaded = 1;

    const auto t0 = std::chrono::steady_clock::now();
    CLayer* layer = table->GetLayer(0);
    // As File > Open reads it: the format sniffed from the file, the layer's own copy of it.
    FileProbe probe;
    if (!CFormatRegistry::Probe(path, probe))
        return 1;
    MakeGerberFormatReader()->Sniff(probe);
    auto format = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
    format->formatFlags |= kFmtOwnCopy;
    layer->importFormat = format;
    layer->SetFile(path);
    std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
    if (!source)
        return 1;
    CGerberReader reader;
    if (reader.Read(*source, layer, nullptr, false, 0, path) != 1)
        return 1;
    const TRct<int> e = layer->GetExtents(true);
    const double readMs = MsSince(t0);
    if (e.IsEmpty())
        return 1;
    // The extents grown by a quarter inch, so that no aperture reaches past the window; its size
    // in whole pixels, so that gerbv's picture covers exactly the same.
    const double margin = 0.25;
    const double x = e.x1 / kCopperBenchInch - margin, y = e.y1 / kCopperBenchInch - margin;
    const double w = std::round(((e.x2 - e.x1) / kCopperBenchInch + 2 * margin) * dpi) / dpi;
    const double h = std::round(((e.y2 - e.y1) / kCopperBenchInch + 2 * margin) * dpi) / dpi;
    auto db = [](double inches) { return static_cast<int>(std::lround(inches * kCopperBenchInch)); };
    const TRct<int> window(db(x), db(y), db(x + w), db(y + h));

    const auto t1 = std::chrono::steady_clock::now();
    CCopperArea area(*layer, dpi);
    const double a = area.CopperAreaOfLayer(&window);
    const double areaMs = MsSince(t1);
    std::printf("{\"x\": %.6f, \"y\": %.6f, \"w\": %.6f, \"h\": %.6f, \"dpi\": %d, \"area\": %.9f, \"read_ms\": %.1f, "
                "\"area_ms\": %.1f, \"peak_kb\": %ld}\n",
                x, y, w, h, dpi, a, readMs, areaMs, BenchPeakRssKb());
    SetCurrentLayerTable(nullptr);
    table.reset();
    SetCopperAreaDraw(nullptr);
    return 0;
}
