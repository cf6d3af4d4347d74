// Stencil shapes applied to many pads: a home plate (drawn, custom definitions shared between
// pads of equal size, each new definition compared with those of its prefix) and a rectangle
// (one standard aperture per size), for 10^3 to 10^5 pads with 10 to 10^3 distinct pad sizes.
#include <benchmark/benchmark.h>

#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "stencil/StencilShape.h"

namespace {

void ApplyShape(benchmark::State& state, StencilShapeKind kind)
{
    const int pads = static_cast<int>(state.range(0));
    const int sizes = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        ResetSession();
        CApertureList list(false);
        SetDesignApertureList(&list);
        CStencilShape shape;
        shape.SetKindDefaults(kind, true, true, true);
        state.ResumeTiming();
        for (int i = 0; i < pads; ++i) {
            const int size = i % sizes;
            CStencilShape work(shape);
            work.id = shape.id;
            int error = 0;
            if (work.ResolveSizes(20000 + 100 * size, 40000, error))
                benchmark::DoNotOptimize(work.MakeDCodeForKind(nullptr, 0, 0, false, error));
        }
        state.PauseTiming();
        SetDesignApertureList(nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * pads);
    state.SetComplexityN(pads);
}

void BM_HomePlatePads(benchmark::State& state) { ApplyShape(state, kShapeHomePlate); }
void BM_RectanglePads(benchmark::State& state) { ApplyShape(state, kShapeRectangle); }

void PadRanges(benchmark::internal::Benchmark* b)
{
    for (int pads : {1000, 10000, 100000})
        for (int sizes : {10, 100, 1000})
            if (sizes <= pads) b->Args({pads, sizes});
}

BENCHMARK(BM_HomePlatePads)->Apply(PadRanges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RectanglePads)->Apply(PadRanges)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
