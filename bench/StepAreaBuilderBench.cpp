// One step area around about n selected pads (10^2 to 10^4) among n unselected ones: the
// unselected pads in a slot of the selection are notched away, the others lie outside the
// clearances. Google Benchmark fits the growth in n.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "stencil/steps/StepAreaBuilder.h"

namespace {

constexpr std::int64_t kPitch = 100000, kPad = 50000;

StepRect PadAt(std::int64_t x, std::int64_t y) { return {x, y, x + kPad, y + kPad}; }

struct Board {
    std::vector<StepRect> selected, unselected;
};

// A square block of about n selected pads with a slot cut in from the top (half the width, half the
// depth) that holds unselected pads one pitch clear of the walls, and further unselected pads in
// rings well outside the clearances, n unselected in all.
Board MakeBoard(std::int64_t n)
{
    Board b;
    const std::int64_t side = std::max<std::int64_t>(8, static_cast<std::int64_t>(std::sqrt(n * 4.0 / 3.0)));
    const std::int64_t slotL = side / 4, slotR = side - side / 4, slotB = side / 2;
    for (std::int64_t j = 0; j < side; ++j)
        for (std::int64_t i = 0; i < side; ++i) {
            const bool inSlot = i >= slotL && i < slotR && j >= slotB;
            if (!inSlot)
                b.selected.push_back(PadAt(i * kPitch, j * kPitch));
            else if (i > slotL && i + 1 < slotR && j > slotB && static_cast<std::int64_t>(b.unselected.size()) < n)
                b.unselected.push_back(PadAt(i * kPitch, j * kPitch));
        }
    // The rest two pitches beyond the block and outward.
    const std::int64_t lo = -2 * kPitch, hi = (side + 1) * kPitch;
    for (std::int64_t k = 0; static_cast<std::int64_t>(b.unselected.size()) < n; ++k) {
        const std::int64_t a = lo - k * kPitch, z = hi + k * kPitch;
        for (std::int64_t x = a; x <= z && static_cast<std::int64_t>(b.unselected.size()) < n; x += kPitch) {
            b.unselected.push_back(PadAt(x, a));
            b.unselected.push_back(PadAt(x, z));
        }
        for (std::int64_t y = a + kPitch; y < z && static_cast<std::int64_t>(b.unselected.size()) < n; y += kPitch) {
            b.unselected.push_back(PadAt(a, y));
            b.unselected.push_back(PadAt(z, y));
        }
    }
    return b;
}

void BM_StepAreaAroundBlock(benchmark::State& state)
{
    const Board b = MakeBoard(state.range(0));
    const StepClearances c;
    std::size_t corners = 0;
    for (auto _ : state) {
        const StepBoundary r = BuildStepBoundary(b.selected, b.unselected, c);
        if (r.code != StepAreaCode::Ok)
            state.SkipWithError(("the build failed: " + StepAreaCodeText(r.code) + " " + std::to_string(static_cast<int>(r.code))).c_str());
        corners = r.corners.size();
        benchmark::DoNotOptimize(corners);
    }
    state.counters["corners"] = static_cast<double>(corners);
    state.counters["selected"] = static_cast<double>(b.selected.size());
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_StepAreaAroundBlock)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
