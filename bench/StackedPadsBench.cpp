// Stacked pad search (Find and Remove as a macro runs them, no questions) on generated top
// layers of 10^4 to 10^6 flashes: a square grid of 0.1 inch pitch of 50 mil round pads, where
// every fourth cell holds a second pad, a 30 mil round, 1 mil off the first one (a buried pad)
// and every eighth one a duplicate. The layer is made again outside the timing; Google
// Benchmark fits the growth.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/AnalysisResults.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/UndoRecorder.h"
#include "stencil/pads/StackedPads.h"

namespace {

constexpr int kStackedPitch = 254000;

struct StackedBoard {
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    explicit StackedBoard(int64_t flashes)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        apertures.SetAperture(10, new CApRound(127000));
        apertures.SetAperture(11, new CApRound(76200));
        table.Reset(0);
        table.InitAllLayers(false);
        SetCurrentLayerTable(&table);
        CLayer* top = table.GetLayer(0);
        top->Type = LT_TOP;
        // Of every eight cells: six single pads, one with a buried pad, one with a duplicate.
        const int64_t cells = flashes * 8 / 10;
        const int side = static_cast<int>(std::ceil(std::sqrt(double(cells))));
        std::vector<tagRUNITEM> run;
        run.reserve(static_cast<size_t>(flashes));
        auto add = [&](int x, int y, int dcode) {
            tagRUNITEM pad;
            pad.type = ITEM_FLASH;
            pad.start = pad.end = TPt<int>(x, y);
            pad.dcode = dcode;
            run.push_back(pad);
        };
        for (int64_t c = 0; c < cells && static_cast<int64_t>(run.size()) < flashes; ++c) {
            const int x = static_cast<int>(c % side) * kStackedPitch, y = static_cast<int>(c / side) * kStackedPitch;
            add(x, y, 10);
            if (c % 8 == 3)
                add(x + 2540 / 2, y, 11);
            else if (c % 8 == 7)
                add(x, y, 10);
        }
        top->AddRun(run.data(), run.size());
        top->GetExtents(true);
    }
    ~StackedBoard()
    {
        SetCurrentLayerTable(nullptr);
        SetDesignLayers(nullptr);
    }
};

// find 1: Find Stacked Pads; 0: Stacked Pad Removal.
void BM_StackedPads(benchmark::State& state)
{
    ResetSession();
    const bool find = state.range(1) != 0;
    tagPADREMV settings;
    settings.Tolerance = 2540;
    for (auto _ : state) {
        state.PauseTiming();
        auto board = std::make_unique<StackedBoard>(state.range(0));
        GetDesignEnv().MacroRunning = 1;
        GetDesignEnv().Undo = 0;
        state.ResumeTiming();
        const tagSTACKEDRUN run = StackedPadRemoval(board->table, settings, nullptr, find);
        state.PauseTiming();
        if ((find ? run.found : run.removed) == 0)
            state.SkipWithError("no stacked pads found");
        ClearResults(AnalysisResults());
        board.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ResetSession();
}

void StackedSizes(benchmark::internal::Benchmark* b, int find)
{
    for (int64_t n : {10000, 100000, 1000000})
        b->Args({n, find});
}

BENCHMARK(BM_StackedPads)
    ->Name("StackedPads/Find")
    ->Apply([](benchmark::internal::Benchmark* b) { StackedSizes(b, 1); })
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_StackedPads)
    ->Name("StackedPads/Remove")
    ->Apply([](benchmark::internal::Benchmark* b) { StackedSizes(b, 0); })
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace

BENCHMARK_MAIN();
