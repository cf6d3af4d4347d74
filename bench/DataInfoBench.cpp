// The data-information sweeps over generated top layers of 10^4, 10^5 and 10^6 round pads, each
// with a short trace, at constant density (a square grid of 0.1 inch pitch, every pad its own
// net): Min Pad/Pad, Min Pad/Trace and Min Trace/Trace one at a time, and Min Air Gap (all three
// measured once). Google Benchmark fits the growth over the sizes; peak memory is the process's
// maximum resident size, reported as a counter.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/drc/DataRun.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "bench/PadGridBoard.h"
#include "bench/PeakRss.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"

namespace {

// Every pad its own net; the one check of the type.
struct DataBoard : PadGridBoard {
    DataBoard(int64_t pads, int checkType) : PadGridBoard(pads, false, true)
    {
        RegisterDataCheckRuns();
        for (CAnalysisCheck* c : Pass().Checks())
            c->selected = c->checkType == checkType;
    }
};

void BM_DataSweep(benchmark::State& state, int checkType)
{
    DataBoard board(state.range(0), checkType);
    bool ok = true;
    for (auto _ : state) {
        board.setup.ClearErrors();
        ok = RunDataChecks(board.setup) && ok;
    }
    if (!ok)
        state.SkipWithError("the run failed");
    state.SetComplexityN(state.range(0));
    state.counters["peak_MB"] = double(BenchPeakRssKb()) / 1024.0;
}

}  // namespace

BENCHMARK_CAPTURE(BM_DataSweep, pad_pad, 16)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK_CAPTURE(BM_DataSweep, pad_trace, 17)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK_CAPTURE(BM_DataSweep, trace_trace, 18)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK_CAPTURE(BM_DataSweep, air_gap, 3)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

BENCHMARK_MAIN();
