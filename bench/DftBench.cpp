// The test-point run (DFT) over generated top layers of 10^3 to 10^5 round pads, each with a short
// trace, at constant density (PadGridBoard: 0.1 inch pitch, every pad its own net), with an exposed
// test point on every pad and two points per external net: TP/TP, TP/Exposed Copper and TP Missing
// one at a time. Google Benchmark fits the growth over the sizes; the errors made and the peak
// resident size are counters.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/drc/DftRun.h"
#include "apertures/ApShapes.h"
#include "bench/PadGridBoard.h"
#include "bench/PeakRss.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "netlist/external/ExternalNets.h"

namespace {

struct DftBoard : PadGridBoard {
    DftBoard(int64_t pads, int checkType, int rule) : PadGridBoard(pads, false, true)
    {
        table.GetLayer(0)->Side = 1;
        auto nets = std::make_unique<CExternalNets>(&table);
        CLayer* top = table.GetLayer(0);
        int64_t i = 0;
        top->ResetBrowser(true);
        while (CDbItem* item = top->BrowseNext()) {
            if (item->GetType() != ITEM_FLASH)
                continue;
            auto pt = std::make_unique<CExternalNetPt>();
            pt->location = item->GetLocation();
            pt->side = ExNetTop;
            pt->padShape = ApShapeRound;
            pt->padWidth = 127000;
            pt->numberA = 1;  // exposed
            nets->AddPt(std::move(pt), StringId(("E" + std::to_string(i++ / 2)).c_str()));
        }
        InstallExternalNets(std::move(nets));
        for (CAnalysisCheck* c : Pass().Checks()) {
            c->selected = c->checkType == checkType;
            if (auto* drc = dynamic_cast<CDrcCheck*>(c); drc && c->checkType == checkType)
                drc->spacing = rule;
        }
        setup.maxErrors = 100000000;
    }
    ~DftBoard() { DeleteExternalNets(); }
};

void BM_Dft(benchmark::State& state, int checkType, int rule)
{
    DftBoard board(state.range(0), checkType, rule);
    bool ok = true;
    int errors = 0;
    for (auto _ : state) {
        board.setup.ClearErrors();
        ok = RunDft(board.setup) && ok;
        errors = board.Pass().Errors().GetCount();
    }
    if (!ok)
        state.SkipWithError("the run failed");
    state.SetComplexityN(state.range(0));
    state.counters["errors"] = double(errors);
    state.counters["peak_MB"] = double(BenchPeakRssKb()) / 1024.0;
}

}  // namespace

// A rule of 0.04 inch: the points, 0.05 inch apart at their edges, pass.
BENCHMARK_CAPTURE(BM_Dft, tp_tp, 95, 101600)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
// A rule of 0.06 inch: every neighbouring pair along x and y is reported.
BENCHMARK_CAPTURE(BM_Dft, tp_tp_reported, 95, 152400)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK_CAPTURE(BM_Dft, tp_exposed_copper, 100, 0)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK_CAPTURE(BM_Dft, tp_missing, 101, 0)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

BENCHMARK_MAIN();
