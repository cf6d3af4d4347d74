// Netlist generation on generated boards at constant density: n items (pads, traces and plated
// vias) spread over 2 layers from 10^4 to 10^6 items, and over 6 and 12 layers at 10^5. The
// board's side grows with the square root of n, so every size has the same copper per area.
// Google Benchmark fits the growth (BigO) over the two-layer sizes; the peak resident memory of
// the process is reported beside each run. The copper is labelled in the netlist bitmap at 2000
// dpi (bands as the band memory and the half-inch rule give them, or at least 64 forced bands;
// labels as wide as the item count asks, or 32 bits at every size) or numbered by polygons.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "bench/PeakRss.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "netlist/extract/NetlistBitmap.h"
#include "netlist/extract/NetlistGeneration.h"
#include "netshared/NetList.h"
#include "platform/Settings.h"
#include "view/NetlistBitmapDraw.h"

namespace {

struct Board {
    CApertureList apertures{true};
    CLayerTable table{&apertures};
};

// n items over the copper layers: a third pads, a third traces from a pad, a third vias (a pad on
// every layer and a drill).
std::unique_ptr<Board> Generated(int64_t n, int layers)
{
    SetDesignLayers(&LayerTableDesignLayers());
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    static CNcToolLibrary tools;
    SetNcTools(&tools);
    auto b = std::make_unique<Board>();
    b->apertures.SetAperture(10, new CApRound(15000));
    b->apertures.SetAperture(11, new CApRound(60000));
    b->table.Reset(0);
    while (b->table.GetCount() < layers + 1)
        b->table.InsertLayer(b->table.GetCount(), true);
    b->table.InitAllLayers(false);
    for (int i = 0; i < layers; ++i)
        b->table.GetLayer(i)->Type = i == 0 ? LT_TOP : i == layers - 1 ? LT_BOTTOM : LT_INNER;
    CLayer* nc = b->table.GetLayer(layers);
    nc->Type = LT_NC;
    nc->GetNCTool(1);
    nc->GetNCToolTable()->FindTool(1)->size = 30000;
    GetDesignEnv().Netlists[0].DrillLayer = layers;
    GetDesignEnv().Netlists[0].Flags = 0x4000;
    GetDesignEnv().MacroRunning = 1;
    // 1 mm^2 of board per item.
    const int side = static_cast<int>(std::sqrt(double(n)) * 100000.0);
    std::mt19937 rng(71);
    std::uniform_int_distribution<int> pos(0, side), step(-150000, 150000), layer(0, layers - 1);
    std::vector<std::vector<tagRUNITEM>> runs(static_cast<size_t>(layers));
    for (int64_t i = 0; i < n; ++i) {
        tagRUNITEM r;
        r.start = TPt<int>(pos(rng), pos(rng));
        r.end = r.start;
        r.dcode = 11;
        r.type = ITEM_FLASH;
        switch (i % 3) {
        case 0:
            runs[static_cast<size_t>(layer(rng))].push_back(r);
            break;
        case 1: {
            const int l = layer(rng);
            runs[static_cast<size_t>(l)].push_back(r);
            r.type = ITEM_DRAW;
            r.dcode = 10;
            r.end = r.start + TPt<int>(step(rng), step(rng));
            runs[static_cast<size_t>(l)].push_back(r);
            break;
        }
        default:
            for (auto& run : runs)
                run.push_back(r);
            nc->AddDrill(r.start, 1, 1, 0, 0, 0, false);
        }
    }
    for (int i = 0; i < layers; ++i)
        b->table.GetLayer(i)->AddRun(runs[static_cast<size_t>(i)].data(), runs[static_cast<size_t>(i)].size());
    return b;
}

double PeakMegabytes() { return double(BenchPeakRssKb()) / 1024.0; }

enum class Path { Bitmap, BitmapWideLabels, BitmapForcedBands, Polygons };

void Generate(benchmark::State& state, int layers, Path path)
{
    // The run's settings go to a file of its own, not the user's.
    static const bool settingsSet = [] {
        SetSettingsPath((std::filesystem::temp_directory_path() / "pradelix-netlist-bench.ini").string());
        return true;
    }();
    (void)settingsSet;
    SetNetlistBitmapDraw(&ViewNetlistBitmapDraw());
    AppSettings().PutInt("Netlist", "DPI", 2000);
    AppSettings().PutInt("Netlist", "Zandro", path == Path::Polygons ? 1 : 0);
    AppSettings().PutInt("Netlist", "Bands", path == Path::BitmapForcedBands ? 64 : 0);
    // Boards past 55,000 items take 32-bit labels, twice the pixel memory of the smaller ones:
    // the wide run keeps one label width over every size, so that its growth is the method's.
    AppSettings().PutInt("Netlist", "Color32", path == Path::BitmapWideLabels ? 1 : 0);
    const int64_t n = state.range(0);
    std::unique_ptr<Board> board = Generated(n, layers);
    for (auto _ : state) {
        const bool ok = RunNetlistGeneration(board->table, 2540);
        benchmark::DoNotOptimize(ok);
    }
    state.SetComplexityN(n);
    state.counters["items"] = double(n);
    state.counters["nets"] = double(GetNets(board->table).GetCount());
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_TwoLayers(benchmark::State& state) { Generate(state, 2, Path::Bitmap); }
void BM_TwoLayersWideLabels(benchmark::State& state) { Generate(state, 2, Path::BitmapWideLabels); }
void BM_TwoLayersPolygons(benchmark::State& state) { Generate(state, 2, Path::Polygons); }
void BM_TwoLayersForcedBands(benchmark::State& state) { Generate(state, 2, Path::BitmapForcedBands); }
void BM_SixLayers(benchmark::State& state) { Generate(state, 6, Path::Bitmap); }
void BM_TwelveLayers(benchmark::State& state) { Generate(state, 12, Path::Bitmap); }
void BM_SixLayersPolygons(benchmark::State& state) { Generate(state, 6, Path::Polygons); }
void BM_TwelveLayersPolygons(benchmark::State& state) { Generate(state, 12, Path::Polygons); }

BENCHMARK(BM_TwoLayers)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_TwoLayersWideLabels)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_TwoLayersPolygons)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_TwoLayersForcedBands)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SixLayers)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwelveLayers)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SixLayersPolygons)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwelveLayersPolygons)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
