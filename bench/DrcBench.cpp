// The design-rule run (Pad/Pad, Pad/Trace and Trace/Trace) over generated boards of 10^4, 10^5 and
// 10^6 round pads, each with a short trace, at constant density (a square grid of 0.1 inch pitch),
// with no violation; and once over 10^5 pads that each stand too close to their right neighbour
// (about 10^5 errors, the error cap above that). Google Benchmark fits the growth over the sizes;
// peak memory is the process's maximum resident size, reported as a counter. Then the largest board
// of the shared test data that the DRC tests take (its top copper, 12,700 units of spacing; skipped
// when the data is absent).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/drc/DrcRun.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "bench/PadGridBoard.h"
#include "bench/PeakRss.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"

namespace {

// Pad/Pad, Pad/Trace and Trace/Trace at 10 mil.
struct DrcBoard : PadGridBoard {
    DrcBoard(int64_t pads, bool crowded) : PadGridBoard(pads, crowded, false)
    {
        for (int type : {32, 33, 34}) {
            auto* c = dynamic_cast<CDrcCheck*>(Pass().FindCheck(type));
            c->selected = 1;
            c->spacing = 25400;  // 10 mil
        }
        setup.maxErrors = 10000000;
    }
};

double PeakResidentMb() { return double(BenchPeakRssKb()) / 1024.0; }

void BM_Drc(benchmark::State& state, bool crowded)
{
    DrcBoard board(state.range(0), crowded);
    int errors = 0;
    for (auto _ : state) {
        board.setup.ClearErrors();
        RunDesignRuleChecks(board.setup);
        errors = board.setup.CountErrors();
    }
    state.SetComplexityN(state.range(0));
    state.counters["errors"] = errors;
    state.counters["peak_MB"] = PeakResidentMb();
}

std::string SharedBoardCopper()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::filesystem::path root(env && *env ? env : PRADELIX_SHARED_TESTDATA);
    return (root / "gerber" / "allegro-minnowboard-max" / "MinnowMax_lyr1_GAF.art").string();
}

// Pad/Pad, Pad/Trace and Trace/Trace over the board's top copper as the Gerber reader makes it
// (pads, traces and poured regions), no nets: every pair nearer than the rule is compared.
void BM_DrcSharedBoard(benchmark::State& state)
{
    const std::string path = SharedBoardCopper();
    if (!std::filesystem::is_regular_file(path)) {
        state.SkipWithError("no shared test data");
        return;
    }
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(true);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    SetCurrentLayerTable(&table);
    CLayer* top = table.GetLayer(0);
    top->Type = LT_TOP;
    top->importFormat = CloneReaderFormat(EnvFormats().Input(kFormatKindGerber));
    top->SetFile(path.c_str());
    std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
    CGerberReader reader;
    if (!source || reader.Read(*source, top, nullptr, false, 0, path) != 1) {
        state.SkipWithError("the board could not be read");
        SetCurrentLayerTable(nullptr);
        return;
    }
    CAnalysisSetup setup;
    setup.AddPass("BOARD");
    setup.currentPass = 0;
    CAnalysisPass* pass = setup.GetPass(0);
    pass->layers = {0};
    for (int type : {32, 33, 34}) {
        auto* c = dynamic_cast<CDrcCheck*>(pass->FindCheck(type));
        c->selected = 1;
        c->spacing = 12700;  // 5 mil
    }
    setup.maxErrors = 10000000;
    GetDesignEnv().MacroRunning = 1;
    int errors = 0;
    for (auto _ : state) {
        setup.ClearErrors();
        RunDesignRuleChecks(setup);
        errors = setup.CountErrors();
    }
    state.counters["items"] = double(top->GetSlotCount());
    state.counters["errors"] = errors;
    state.counters["peak_MB"] = PeakResidentMb();
    GetDesignEnv().MacroRunning = 0;
    SetCurrentLayerTable(nullptr);
}

}  // namespace

BENCHMARK(BM_DrcSharedBoard)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Drc, clean, false)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK_CAPTURE(BM_Drc, crowded, true)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
