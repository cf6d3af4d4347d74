// The panel optimiser on 1 to 4 instances of a 2 x 1 inch board in an 18 x 24 inch panel: as an
// extents rectangle (kind 4: 2^n rotation combinations clustered for n > 1) and as a recognised
// rectangle outline (kind 0: 4^n). One run each: shapes, blocks, cluster searches, arrangements
// and ranking.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/Session.h"
#include "geom/Polygon.h"
#include "model/PanelBlock.h"
#include "panel/PanelData.h"
#include "panel/optimize/PanelOptimizer.h"

namespace {

constexpr int kBenchInch = 2540000;

void Optimize(benchmark::State& state, bool outline)
{
    ResetSession();
    const int instances = static_cast<int>(state.range(0));
    CPanelImageList images;
    auto image = std::make_unique<CPanelImage>();
    image->Extents = TRct<int>(-kBenchInch, -kBenchInch / 2, kBenchInch, kBenchInch / 2);
    image->Optimize = true;
    image->Ratio = instances;
    images.push_back(std::move(image));
    tagPANELOPTPARMS parms;
    parms.imageSpacing = kBenchInch / 2;
    const TPt<int> corners[4] = {{0, 0}, {2 * kBenchInch, 0}, {2 * kBenchInch, kBenchInch}, {0, kBenchInch}};
    int results = 0;
    int64_t combinations = 0;
    for (auto _ : state) {
        CPanelOptimizer optimizer(&parms, &images, 18 * kBenchInch, 24 * kBenchInch, kPanelLowerLeft);
        if (outline)
            optimizer.SetOutlineSource([&](const CPanelImage&) { return std::make_unique<CPolygon>(corners, 4u); });
        results = optimizer.Run();
        combinations = optimizer.GetCombinationCount();
        benchmark::DoNotOptimize(results);
    }
    state.counters["results"] = results;
    state.counters["combinations"] = static_cast<double>(combinations);
}

void BM_OptimizeExtents(benchmark::State& state) { Optimize(state, false); }
void BM_OptimizeRectangles(benchmark::State& state) { Optimize(state, true); }

}  // namespace

BENCHMARK(BM_OptimizeExtents)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimizeRectangles)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
