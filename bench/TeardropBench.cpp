// Teardrops: the layer pass (candidates, the check between them, fill lines, the draws) on
// generated layers of 10^3 to 10^5 pads, each with a trace leaving it and another net's trace
// passing near, with a growth fit; and the whole command on the minnowboard's inner layer 3 after
// its netlist. The teardrops of a run are deleted again outside the timing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "bench/PeakRss.h"
#include "core/Session.h"
#include "fab/tools/Teardrop.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "netlist/extract/NetlistGeneration.h"
#include "platform/Settings.h"

namespace {

// Times teardrop making at two levels: TeardropLayer called directly on a synthetic layer, and
// RunTeardrops on a table whose layer 0 is first read from a Gerber file and put through netlist
// generation. Both loops pause the clock to remove the new teardrops, so that the next iteration
// does not start from a layer that already has them. The teardrop counters hold the result of the
// last iteration.
constexpr int kPitch = 254000;  // 0.1 inch between pads

// The grid's side is the smallest whose square holds the pads: 1000 pads give 32, as 31 * 31 = 961
// is too few, and the last row may stay part empty. Pad k sits at column k % side and row k /
// side. Nets are numbered from 1, one to a pad, so a trace shares its net with its own pad and no
// other.
void GeneratedLayer(CLayer& layer, int64_t pads)
{
    int64_t side = 1;
    while (side * side < pads)
        ++side;
    for (int64_t k = 0; k < pads; ++k) {
        const TPt<int> p(static_cast<int>((k % side) * kPitch), static_cast<int>((k / side) * kPitch));
        const uint64_t net = static_cast<uint64_t>(k + 1);
        layer.AddFlash(p, 11, 0, net, 0, false);
        // The trace leaves the pad's centre by (127000, 84666): half a pitch towards the next
        // column, a third towards the next row.
        layer.AddDraw(p, TPt<int>(p.x + kPitch / 2, p.y + kPitch / 3), 10, 0, net, 0, false);
    }
}

void BM_TeardropLayer(benchmark::State& state)
{
    ResetSession();
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(true);
    // Codes 10 and 11 are the ones GeneratedLayer draws and flashes with, so they must change
    // together with it.
    apertures.SetAperture(10, new CApRound(25400));
    apertures.SetAperture(11, new CApRound(152400));
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    CLayer& layer = *table.GetLayer(0);
    layer.Type = LT_TOP;
    layer.Visibility = 1;
    GeneratedLayer(layer, state.range(0));
    tagTEARDROP settings;
    settings.Reset();
    int teardrops = 0;
    for (auto _ : state) {
        const TeardropLayerResult r = TeardropLayer(layer, settings, apertures.GetInfoTable(), nullptr, nullptr);
        teardrops = r.teardrops;
        state.PauseTiming();
        RemoveTeardrops(table, settings, nullptr);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.counters["teardrops"] = teardrops;
    state.counters["peak_MB"] = double(BenchPeakRssKb()) / 1024.0;
    SetDesignLayers(nullptr);
}

void BM_TeardropsMinnowboardLayer3(benchmark::State& state)
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    // An unset or empty variable falls back to the path built in; env is tested for null before
    // its first character is read.
    const std::filesystem::path root(env && *env ? env : PRADELIX_SHARED_TESTDATA);
    const std::string path = (root / "gerber" / "allegro-minnowboard-max" / "MinnowMax_lyr3.art").string();
    // Tested before the session is changed, so this return has nothing to put back.
    if (!std::filesystem::is_regular_file(path)) {
        state.SkipWithError("no shared test data");
        return;
    }
    ResetSession();
    SetDesignLayers(&LayerTableDesignLayers());
    AppSettings().PutInt("Netlist", "Zandro", 1);
    CApertureList apertures(true);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    SetCurrentLayerTable(&table);
    CLayer* inner = table.GetLayer(0);
    inner->Type = LT_INNER;
    inner->Visibility = 1;
    inner->importFormat = CloneReaderFormat(EnvFormats().Input(kFormatKindGerber));
    inner->SetFile(path.c_str());
    std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
    CGerberReader reader;
    // The tests run in order: a null source is never read, and nets are generated only after a
    // read that returned 1. All of it comes before the loop and is not timed.
    if (!source || reader.Read(*source, inner, nullptr, false, 0, path) != 1 || !RunNetlistGeneration(table, 2540)) {
        state.SkipWithError("the board could not be read");
        SetCurrentLayerTable(nullptr);
        return;
    }
    tagTEARDROP settings;
    settings.Reset();
    settings.Filter.Layers = {0};
    GetDesignEnv().MacroRunning = 1;
    int teardrops = 0, failures = 0;
    for (auto _ : state) {
        const TeardropRunResult r = RunTeardrops(table, settings, nullptr);
        teardrops = r.teardrops;
        failures = r.failures;
        state.PauseTiming();
        RemoveTeardrops(table, settings, nullptr);
        state.ResumeTiming();
    }
    GetDesignEnv().MacroRunning = 0;
    state.counters["items"] = double(inner->GetSlotCount());
    state.counters["teardrops"] = teardrops;
    state.counters["failures"] = failures;
    state.counters["peak_MB"] = double(BenchPeakRssKb()) / 1024.0;
    AppSettings().DeleteEntry("Netlist", "Zandro");
    SetCurrentLayerTable(nullptr);
    SetDesignLayers(nullptr);
}

}  // namespace

BENCHMARK(BM_TeardropLayer)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_TeardropsMinnowboardLayer3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
