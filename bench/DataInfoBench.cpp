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
#include "bench/PeakRss.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"

namespace {

constexpr int kDataPitch = 254000;  // 0.1 inch

struct DataBoard {
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    CAnalysisSetup setup;

    explicit DataBoard(int64_t pads, int checkType)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        RegisterDataCheckRuns();
        apertures.SetAperture(10, new CApRound(127000));  // 50 mil pads
        apertures.SetAperture(11, new CApRound(20320));  // 8 mil traces
        table.Reset(0);
        table.InitAllLayers(false);
        SetCurrentLayerTable(&table);
        CLayer* top = table.GetLayer(0);
        top->Type = LT_TOP;
        const int side = static_cast<int>(std::ceil(std::sqrt(double(pads))));
        const int half = side / 2;
        std::vector<tagRUNITEM> run;
        run.reserve(static_cast<size_t>(pads) * 2);
        for (int64_t i = 0; i < pads; ++i) {
            const int col = static_cast<int>(i % side), row = static_cast<int>(i / side);
            // Centred on the origin: the index's cells reach 64 inches each way.
            const int x = (col - half) * kDataPitch, y = (row - half) * kDataPitch;
            const uint64_t net = StringId(("N" + std::to_string(i)).c_str());
            tagRUNITEM pad;
            pad.type = ITEM_FLASH;
            pad.start = pad.end = TPt<int>(x, y);
            pad.dcode = 10;
            pad.net = net;
            run.push_back(pad);
            tagRUNITEM trace;
            trace.type = ITEM_DRAW;
            trace.start = TPt<int>(x, y);
            trace.end = TPt<int>(x, y + 101600);  // 40 mil up, inside the pitch
            trace.dcode = 11;
            trace.net = net;
            run.push_back(trace);
        }
        top->AddRun(run.data(), run.size());
        setup.AddPass("BENCH");
        setup.currentPass = 0;
        CAnalysisPass* pass = setup.GetPass(0);
        pass->layers = {0};
        for (CAnalysisCheck* c : pass->Checks())
            c->selected = c->checkType == checkType;
        GetDesignEnv().MacroRunning = 1;  // no questions, no boxes
    }
    ~DataBoard() { SetCurrentLayerTable(nullptr); }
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
