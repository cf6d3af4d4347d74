// Snowman heads, timed. One JSON line:
//   davazi_bench <gerber file>   a real layer: read, netlist made, one default run
//   davazi_bench --grid <n>      n round pads in a square grid, each with a trace of its own net
// the pads and heads counted, the read, netlist and run times in milliseconds and the peak
// resident size. The grid shows how the run grows with the pad count.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "PeakRss.h"
#include "analysis/AnalysisError.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/StringTable.h"
#include "fab/tools/Davazi.h"
#include "io/FormatRegistry.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "netlist/extract/NetlistGeneration.h"
#include "platform/Heap.h"
#include "platform/Paths.h"

namespace {

double DavaziMsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

bool DavaziReadGerber(const char* path, CLayer* layer)
{
    FileProbe probe;
    if (!CFormatRegistry::Probe(path, probe))
        return false;
    MakeGerberFormatReader()->Sniff(probe);
    auto format = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
    format->formatFlags |= kFmtOwnCopy;
    layer->importFormat = format;
    layer->SetFile(path);
    std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
    if (!source)
        return false;
    CGerberReader reader;
    return reader.Read(*source, layer, nullptr, false, 0, path) == 1;
}

// n pads 0.060 in on a 0.150 in pitch, each with a 0.010 in trace of its net to the right; the
// pads' neighbours are other nets, so that every head shrinks against some of them.
void DavaziGrid(CLayer& layer, CApertureList& apertures, int n)
{
    apertures.SetAperture(10, new CApRound(152400));
    apertures.SetAperture(11, new CApRound(25400));
    apertures.SetAperture(12, new CApRound(121920));
    const int side = static_cast<int>(std::ceil(std::sqrt(double(n))));
    const int pitch = 381000;
    for (int i = 0; i < n; ++i) {
        const int x = (i % side) * pitch, y = (i / side) * pitch;
        const uint64_t net = StringId(("N" + std::to_string(i)).c_str());
        layer.AddFlash(TPt<int>(x, y), 10, 0, net, 0, false);
        layer.AddDraw(TPt<int>(x, y), TPt<int>(x + 200000, y + 60000), 11, 0, net, 0, false);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || (std::strcmp(argv[1], "--grid") == 0 && argc < 3)) {
        std::fprintf(stderr, "usage: %s <gerber file> | --grid <pads>\n", argv[0]);
        return 2;
    }
    KeepHeapsGrown();
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(true);
    auto table = std::make_unique<CLayerTable>(&apertures);
    table->Reset(0);
    table->InitAllLayers(false);
    SetCurrentLayerTable(table.get());
    GetDesignEnv().DesignLoaded = 1;
    CLayer& layer = *table->GetLayer(0);
    layer.Type = LT_INNER;
    layer.Visibility = 1;

    const bool grid = std::strcmp(argv[1], "--grid") == 0;
    const auto t0 = std::chrono::steady_clock::now();
    double netlistMs = 0;
    if (grid) {
        DavaziGrid(layer, apertures, std::max(1, std::atoi(argv[2])));
    } else {
        if (!DavaziReadGerber(argv[1], &layer))
            return 1;
    }
    layer.GetExtents(true);
    const double readMs = DavaziMsSince(t0);
    if (!grid) {
        const auto tn = std::chrono::steady_clock::now();
        if (!RunNetlistGeneration(*table, 2540))
            return 1;
        netlistMs = DavaziMsSince(tn);
    }
    tagDAVAZI settings;
    settings.Reset();
    const std::string report = SessionTempPath("davazi_bench.rep");
    settings.ReportFile = report;
    tagDAVAZIRUN how;
    how.macroRunning = true;
    how.reportConfirmed = true;
    const auto t1 = std::chrono::steady_clock::now();
    tagDAVAZIRESULT r = RunDavazi(*table, settings, how);
    const double runMs = DavaziMsSince(t1);
    delete r.errors;
    std::remove(report.c_str());
    std::printf("{\"source\": \"%s\", \"items\": %lld, \"heads\": %d, \"added\": %d, \"failures\": %d, "
                "\"read_ms\": %.1f, \"netlist_ms\": %.1f, \"davazi_ms\": %.1f, \"peak_kb\": %ld}\n",
                grid ? "grid" : argv[1], static_cast<long long>(layer.GetSlotCount()), r.heads, r.added, r.failures,
                readMs, netlistMs, runMs, BenchPeakRssKb());
    SetCurrentLayerTable(nullptr);
    table.reset();
    return r.ran && !r.aborted ? 0 : 1;
}
