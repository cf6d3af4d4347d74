// Stencil shapes applied to many pads: a home plate (drawn, custom definitions shared between
// pads of equal size, each new definition compared with those of its prefix) and a rectangle
// (one standard aperture per size), for 10^3 to 10^5 pads with 10 to 10^3 distinct pad sizes; an
// area-percentage dot array (a definition of its own per pad) and a resized original of a round
// pad (one standard aperture per size).
#include <benchmark/benchmark.h>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "stencil/StencilShape.h"

namespace {

void ApplyShape(benchmark::State& state, StencilShapeKind kind)
{
    const int pads = static_cast<int>(state.range(0));
    const int sizes = static_cast<int>(state.range(1));
    long long failed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetSession();
        // With the intrinsic macros, as a design's list has them (dots are flashes of a round).
        CApertureList list(true);
        SetDesignApertureList(&list);
        CStencilShape shape;
        shape.SetKindDefaults(kind, true, true, true);
        shape.useAreaPercentage = kind == kShapeArray;
        state.ResumeTiming();
        for (int i = 0; i < pads; ++i) {
            const int size = i % sizes;
            CStencilShape work(shape);
            work.id = shape.id;
            int error = 0;
            if (kind == kShapeArray || kind == kShapeOriginal) {
                CApRound pad(20000 + 100 * size, ApTypeSMT);
                int rotOut = 0;
                if (work.MakeDCodeForPad(pad, 0, false, 0, rotOut, 0, false, error) < 0) ++failed;
            } else if (!work.ResolveSizes(20000 + 100 * size, 40000, error) ||
                       work.MakeDCodeForKind(nullptr, 0, 0, false, error) < 0) {
                ++failed;
            }
        }
        state.PauseTiming();
        SetDesignApertureList(nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * pads);
    // Pads without an opening (none are expected).
    state.counters["failed"] = static_cast<double>(failed);
    state.SetComplexityN(pads);
}

void BM_HomePlatePads(benchmark::State& state) { ApplyShape(state, kShapeHomePlate); }
void BM_RectanglePads(benchmark::State& state) { ApplyShape(state, kShapeRectangle); }
void BM_AreaArrayPads(benchmark::State& state) { ApplyShape(state, kShapeArray); }
void BM_OriginalPads(benchmark::State& state) { ApplyShape(state, kShapeOriginal); }

void PadRanges(benchmark::internal::Benchmark* b)
{
    for (int pads : {1000, 10000, 100000})
        for (int sizes : {10, 100, 1000})
            if (sizes <= pads) b->Args({pads, sizes});
}

BENCHMARK(BM_HomePlatePads)->Apply(PadRanges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RectanglePads)->Apply(PadRanges)->Unit(benchmark::kMillisecond);
// Arrays are never shared: every pad adds a definition, and its name is the first free one.
BENCHMARK(BM_AreaArrayPads)->Args({1000, 10})->Args({4000, 10})->Args({16000, 10})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OriginalPads)->Apply(PadRanges)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
