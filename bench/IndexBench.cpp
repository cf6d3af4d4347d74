// The layer connectivity index: built over 10^4, 10^5 and 10^6 generated pads and draws (half
// flashes, half draws in all directions, a tenth of them copies), with and without both redundant
// passes, and over the top copper of a real board from the shared test data when it is there.
// Google Benchmark fits the growth (BigO) over the generated sizes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "netshared/SortedLayerItems.h"

namespace {

struct Design {
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    Design()
    {
        SetDesignLayers(&LayerTableDesignLayers());
        apertures.SetAperture(10, new CApRound(25400));
        apertures.SetAperture(11, new CApRound(7620));
        table.Reset(0);
        table.InitAllLayers(false);
        table.GetLayer(0)->Type = LT_TOP;
    }
};

// n records' worth of items on a 100 x 100 mm field.
std::unique_ptr<Design> Generated(int64_t n)
{
    auto d = std::make_unique<Design>();
    std::mt19937 rng(67);
    std::uniform_int_distribution<int> pos(0, 10000000), step(-200000, 200000);
    std::vector<tagRUNITEM> run;
    run.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        tagRUNITEM r;
        if (i % 10 == 9 && !run.empty()) {
            run.push_back(run.back());  // a redundant copy
            continue;
        }
        r.start = TPt<int>(pos(rng), pos(rng));
        if (i % 2 == 0) {
            r.type = ITEM_FLASH;
            r.end = r.start;
            r.dcode = 10;
        } else {
            r.type = ITEM_DRAW;
            r.end = r.start + TPt<int>(step(rng), i % 4 == 1 ? 0 : step(rng));
            r.dcode = 11;
        }
        run.push_back(r);
    }
    d->table.GetLayer(0)->AddRun(run.data(), run.size());
    return d;
}

void BM_Index(benchmark::State& state, uint32_t options)
{
    const int64_t n = state.range(0);
    std::unique_ptr<Design> d = Generated(n);
    CLayer* layer = d->table.GetLayer(0);
    for (auto _ : state) {
        CSortedLayerItems index(layer, options);
        benchmark::DoNotOptimize(index.padCount + index.drawCount);
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_IndexDefault(benchmark::State& state) { BM_Index(state, 0); }
void BM_IndexRedundant(benchmark::State& state) { BM_Index(state, SLI_DROP_REDUNDANT_PADS | SLI_DROP_REDUNDANT_DRAWS); }

BENCHMARK(BM_IndexDefault)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_IndexRedundant)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

// The top copper of the KiCad arena board, read once.
void BM_IndexRealLayer(benchmark::State& state)
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::filesystem::path file = std::filesystem::path(env && *env ? env : "../shared/testdata") / "gerber" /
        "kicad8-g4-arena-top" / "arena_top_12-12-F_Cu.gtl";
    if (!std::filesystem::exists(file)) {
        state.SkipWithError("no shared test data (set PRADELIX_SHARED_TESTDATA)");
        return;
    }
    Design d;
    CLayer* layer = d.table.GetLayer(0);
    auto format = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
    format->formatFlags |= kFmtOwnCopy;
    layer->importFormat = format;
    layer->SetFile(file.c_str());
    std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(file.string());
    CGerberReader reader;
    if (!source || reader.Read(*source, layer, nullptr, false, 0, file.string()) != 1) {
        state.SkipWithError("the layer could not be read");
        return;
    }
    const uint32_t options = state.range(0) ? SLI_DROP_REDUNDANT_PADS | SLI_DROP_REDUNDANT_DRAWS : 0;
    int64_t records = 0;
    for (auto _ : state) {
        CSortedLayerItems index(layer, options);
        records = index.padCount + index.drawCount;
        benchmark::DoNotOptimize(records);
    }
    state.counters["records"] = static_cast<double>(records);
}

BENCHMARK(BM_IndexRealLayer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
