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
#include "bench/SteppedPasteBoard.h"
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

using benchboard::SteppedBoard;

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
