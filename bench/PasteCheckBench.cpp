// Paste to paste on generated paste layers of 10^4 to 10^6 flashes with a growth fit: 0.050 x
// 0.030 in pads in rows of pairs, each pair 0.002 in apart (one error), the pairs 0.1 in apart.
// The errors of a run are deleted outside the timing.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <memory>

#include "analysis/AnalysisError.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "bench/PeakRss.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "stencil/paste/PasteChecks.h"

namespace {

constexpr int kPadWidth = 127000, kPadHeight = 76200;
// Below the 10160 passed to the check, so the two pads of a pair are too close.
constexpr int kPairGap = 5080;
constexpr int kPitch = 254000;

// A pair is 259080 wide on a 508000 step, which leaves 248920 to the next pair in x and 177800
// between rows. Both are far above the limit, so only the gap inside a pair is reported: 10000
// flashes give 5000 errors.
void PastePairs(CLayer& layer, int64_t flashes)
{
    const int64_t pairs = flashes / 2;
    int64_t side = 1;
    while (side * side < pairs)
        ++side;
    for (int64_t k = 0; k < pairs; ++k) {
        // At 10^6 flashes side is 708 and x stays below 360 million, well within int.
        const int x = static_cast<int>((k % side) * 2 * kPitch), y = static_cast<int>((k / side) * kPitch);
        layer.AddFlash(TPt<int>(x, y), 10, 0, 0, 0, false);
        layer.AddFlash(TPt<int>(x + kPadWidth + kPairGap, y), 10, 0, 0, 0, false);
    }
}

void BM_PasteToPaste(benchmark::State& state)
{
    ResetSession();
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(true);
    apertures.SetAperture(10, new CApRectangle(kPadWidth, kPadHeight));
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    SetCurrentLayerTable(&table);
    GetDesignEnv().MacroRunning = 1;
    CLayer& layer = *table.GetLayer(0);
    layer.Type = LT_PASTE_TOP;
    layer.Visibility = 1;
    PastePairs(layer, state.range(0));
    // Done ahead of the loop, so that the cost of this call stays out of the timing.
    layer.GetExtents(true);
    int errors = 0;
    for (auto _ : state) {
        CAnalysisErrorList list;
        tagPASTETOPASTE p = MacroPasteToPaste(10160, 10160, 0);
        p.list = &list;
        CheckPasteToPasteLayer(layer, p);
        // Counted before DeleteErrors empties the list.
        errors = list.GetCount();
        state.PauseTiming();
        list.DeleteErrors();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.counters["errors"] = errors;
    // A high-water mark of the whole process, so it cannot fall from one size to the next.
    state.counters["peak_MB"] = double(BenchPeakRssKb()) / 1024.0;
    GetDesignEnv().MacroRunning = 0;
    // The table is a local, so the program-wide pointer to it must be cleared before it goes out
    // of scope.
    SetCurrentLayerTable(nullptr);
    SetDesignLayers(nullptr);
}

}  // namespace

BENCHMARK(BM_PasteToPaste)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

BENCHMARK_MAIN();
