// The smallest pad clearance of a ball grid of n balls (500 to 128,000; a square grid, 0.8 mm
// pitch, 0.4 mm balls) measured by the footprint's sweep, against every pair measured with the polygon library for
// the smaller grids, to show what the sweep saves and that it grows no faster than n log n.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroPt.h"

namespace {

constexpr int kPitch = 80000;
constexpr int kBall = 40000;

// A grid of about n balls in footprint coordinates, in the design's aperture list.
void MakeGrid(CFootPrint& fp, CApertureList& list, int n)
{
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    const int ball = list.FindOrAddHidden(CApRound(kBall, ApTypeSMT), true, false);
    std::vector<CPin> pins;
    pins.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        CPin pin;
        pin.location = TPt<int>((i % side) * kPitch, (i / side) * kPitch);
        pin.aperture = pin.placedAperture = ball;
        pins.push_back(pin);
    }
    fp.SetPins(std::move(pins));
}

void BM_BallGridClearance(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    ResetSession();
    CApertureList list(true);
    SetDesignApertureList(&list);
    CFootPrint fp(nullptr);
    MakeGrid(fp, list, n);
    int clearance = 0;
    for (auto _ : state) {
        fp.minPinClearance = INT32_MAX;  // measured again each time
        clearance = fp.GetMinPinClearance();
        benchmark::DoNotOptimize(clearance);
    }
    state.counters["clearance"] = clearance;
    state.SetComplexityN(n);
    SetDesignApertureList(nullptr);
}

// Every pair, as the measure reads without an index: the reference for the small grids.
void BM_BallGridClearanceEveryPair(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    ResetSession();
    CApertureList list(true);
    SetDesignApertureList(&list);
    CFootPrint fp(nullptr);
    MakeGrid(fp, list, n);
    std::unique_ptr<CZandroPolyList> shape(ApertureToPolyList(*list.GetAt(fp.pins[0].aperture)));
    std::vector<std::unique_ptr<CZandroPolyList>> placed;
    for (const CPin& pin : fp.pins)
        placed.emplace_back(shape->Copy(CZandroPt(pin.location.x, pin.location.y)));
    double best = 0;
    for (auto _ : state) {
        best = static_cast<double>(INT_MAX);
        for (size_t i = 0; i < placed.size(); ++i)
            for (size_t j = i + 1; j < placed.size(); ++j) {
                CZandroPt a, b;
                best = std::min(best, placed[i]->DDist(*placed[j], a, b));
            }
        benchmark::DoNotOptimize(best);
    }
    state.counters["clearance"] = std::lround(best);
    state.SetComplexityN(n);
    SetDesignApertureList(nullptr);
}

BENCHMARK(BM_BallGridClearance)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Arg(32000)
    ->Arg(128000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_BallGridClearanceEveryPair)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
