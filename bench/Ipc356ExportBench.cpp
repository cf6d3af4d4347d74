// The IPC-D-356A export on generated boards at constant density: n pads from 10^4 to 10^6 on
// Top and Bottom, every pad with a trace to its neighbour of the same net (conductor records),
// every tenth pad a plated via, nets of four pads, without and with adjacency at 0.025 inch.
// Google Benchmark fits the growth (BigO); the peak resident memory of the process is reported
// beside each run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "bench/PeakRss.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/DesignLayers.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "netlist/ipc356/IpcExport.h"
#include "netshared/NetList.h"

namespace {

struct ExportBoard {
    CApertureList apertures{true};
    CLayerTable table{&apertures};
};

std::unique_ptr<ExportBoard> GeneratedExportBoard(int64_t n)
{
    SetDesignLayers(&LayerTableDesignLayers());
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    static CNcToolLibrary tools;
    SetNcTools(&tools);
    auto b = std::make_unique<ExportBoard>();
    b->apertures.SetAperture(10, new CApRound(15000));
    b->apertures.SetAperture(11, new CApRound(60000));
    b->table.Reset(0);
    b->table.InitAllLayers(false);
    CLayer* top = b->table.GetLayer(0);
    CLayer* bottom = b->table.GetLayer(1);
    CLayer* nc = b->table.GetLayer(2);
    top->Type = LT_TOP;
    bottom->Type = LT_BOTTOM;
    nc->Type = LT_NC;
    nc->GetNCTool(1);
    nc->GetNCToolTable()->FindTool(1)->size = 30000;
    SetCurrentLayerTable(&b->table);
    GetDesignEnv().MacroRunning = 1;
    // A grid of 0.04 inch pitch; the board's side grows with the square root of n.
    const int pitch = 101600;
    const int columns = static_cast<int>(std::ceil(std::sqrt(double(n) / 2)));
    for (int64_t i = 0; i < n / 2; ++i) {
        const int x = static_cast<int>(i % columns) * pitch, y = static_cast<int>(i / columns) * pitch;
        const STRID net = StringId("NET" + std::to_string(i / 2));
        for (CLayer* layer : {top, bottom}) {
            layer->AddFlash({x, y}, 11, 0, net, 0, false);
            if (i % 2 == 0)
                layer->AddDraw({x, y}, {x + pitch, y}, 10, 0, net, 0, false);
        }
        if (i % 10 == 0)
            nc->AddDrill({x, y}, 1, 1, 0, 0, 0, false);
    }
    return b;
}

void BM_Ipc356AExport(benchmark::State& state)
{
    auto b = GeneratedExportBoard(state.range(0));
    tagNETLIST_SETTINGS settings;
    settings.DrillLayer = 2;
    settings.Ipc.IncludeComponentInfo = 0;
    settings.Ipc.IncludeSoldermaskInfo = 0;
    settings.Ipc.IncludeAdjacencyInfo = static_cast<int>(state.range(1));
    settings.OutFile = "/tmp/ipc356_export_bench.ipc";
    std::size_t bytes = 0;
    for (auto _ : state) {
        ReleaseNets(b->table);
        auto exporter = MakeIpc356Exporter(b->table, settings);
        if (!exporter->Run())
            state.SkipWithError("export failed");
        bytes = exporter->Text().size();
    }
    state.SetComplexityN(state.range(0));
    state.counters["MB written"] = double(bytes) / 1e6;
    state.counters["peak MB"] = double(BenchPeakRssKb()) / 1024.0;
    SetCurrentLayerTable(nullptr);
}

}  // namespace

// Second argument: adjacency on (1) or off (0).
BENCHMARK(BM_Ipc356AExport)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_Ipc356AExport)
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oNLogN);

BENCHMARK_MAIN();
