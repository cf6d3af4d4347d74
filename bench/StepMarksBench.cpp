// Step marks (pads inside step areas take the area's thickness, as the stepped export and the
// paste layer report set them) on generated top paste layers of 10^4 to 10^6 flashes under 10 to
// 10^3 square step areas that together cover a quarter of the board. The layer is made outside
// the timing; Google Benchmark fits the growth in flashes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/PolyItem.h"
#include "stencil/steps/StepMarks.h"

namespace {

constexpr int kPitch = 127000;  // 50 mil

struct SteppedBoard {
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    SteppedBoard(int64_t flashes, int areas)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        apertures.SetAperture(10, new CApRound(63500));
        table.Reset(0);
        table.InitAllLayers(false);
        SetCurrentLayerTable(&table);
        CLayer* paste = table.GetLayer(0);
        paste->Type = LT_PASTE_TOP;
        const int side = static_cast<int>(std::ceil(std::sqrt(double(flashes))));
        std::vector<tagRUNITEM> run;
        run.reserve(static_cast<size_t>(flashes));
        for (int64_t c = 0; c < flashes; ++c) {
            tagRUNITEM pad;
            pad.type = ITEM_FLASH;
            pad.start = pad.end = TPt<int>(static_cast<int>(c % side) * kPitch, static_cast<int>(c / side) * kPitch);
            pad.dcode = 10;
            run.push_back(pad);
        }
        paste->AddRun(run.data(), run.size());
        // Areas on a grid of cells, each half its cell's width and height; two thicknesses.
        table.stepThicknesses = {NewStepThickness(12700), NewStepThickness(15240)};
        const int cellsPerSide = static_cast<int>(std::ceil(std::sqrt(double(areas))));
        const int64_t width = int64_t(side) * kPitch;
        const int cell = static_cast<int>(width / cellsPerSide);
        for (int a = 0; a < areas; ++a) {
            const int x = (a % cellsPerSide) * cell + cell / 4, y = (a / cellsPerSide) * cell + cell / 4;
            CDbPoly poly(x, y, x + cell / 2, y + cell / 2);
            poly.SetRaster(true);
            poly.SetStepIndex(table.stepThicknesses[static_cast<size_t>(a % 2)].Id);
            paste->AddItem(&poly, 0, false, false);
        }
        paste->GetExtents(true);
    }
    ~SteppedBoard()
    {
        SetCurrentLayerTable(nullptr);
        SetDesignLayers(nullptr);
    }
};

void BM_StepMarks(benchmark::State& state)
{
    ResetSession();
    auto board = std::make_unique<SteppedBoard>(state.range(0), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        AssignStepThicknessToPads(board->table);
        state.PauseTiming();
        ClearPasteStepMarks(board->table);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    board.reset();
    ResetSession();
}

void Sizes(benchmark::internal::Benchmark* b, int areas)
{
    for (int64_t n : {10000, 100000, 1000000})
        b->Args({n, areas});
}

BENCHMARK(BM_StepMarks)
    ->Name("StepMarks/10Areas")
    ->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, 10); })
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_StepMarks)
    ->Name("StepMarks/100Areas")
    ->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, 100); })
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_StepMarks)
    ->Name("StepMarks/1000Areas")
    ->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, 1000); })
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace

BENCHMARK_MAIN();
