// The design-rule run (Pad/Pad, Pad/Trace and Trace/Trace) over generated boards of 10^4, 10^5 and
// 10^6 round pads, each with a short trace, at constant density (a square grid of 0.1 inch pitch),
// with no violation; and once over 10^5 pads that each stand too close to their right neighbour
// (about 10^5 errors, the error cap above that). Google Benchmark fits the growth over the sizes;
// peak memory is the process's maximum resident size, reported as a counter. A routed board of
// 10^4 to 10^6 items adds long slanted traces, which no band of the sweep bounds; its
// "routed_plain" runs take the layer's checks through the run's context as the sweeps were before
// they searched those traces by their boxes (each offered to every window). Then the largest board
// of the shared test data that the DRC tests take (its top copper, 12,700 units of spacing; skipped
// when the data is absent).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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
#include "core/TPt.h"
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

// The routed board: rows of 50 mil pads (D10) at 0.1 inch along x and 0.2 inch apart, each pad with
// its 8 mil trace (D11) 40 mil up; in the channel above each row a zigzag of 8 mil segments 0.5 inch
// along x and 0.02 inch up or down, end to end; down every fourth gap between columns a zigzag of
// segments 1.5 inch long and 0.014 inch aside. Pad/Pad, Pad/Trace and Trace/Trace at 10 mil: only
// where a zigzag crosses the other kind near a corner does a segment come too close (about one
// error in 230 items). Items: pads, traces and segments, about the count asked.
struct RoutedBoard {
    static constexpr int kPitch = 254000;  // 0.1 inch
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    CAnalysisSetup setup;

    explicit RoutedBoard(int64_t items)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        apertures.SetAperture(10, new CApRound(127000));
        apertures.SetAperture(11, new CApRound(20320));
        table.Reset(0);
        table.InitAllLayers(false);
        SetCurrentLayerTable(&table);
        CLayer* top = table.GetLayer(0);
        top->Type = LT_TOP;
        // About 2.3 items a pad; the board as wide as it is high (rows twice the pitch apart).
        const int64_t pads = std::max<int64_t>(items * 10 / 23, 16);
        const int cols = std::max(4, static_cast<int>(std::lround(std::sqrt(double(pads) * 2))));
        const int rows = std::max(2, static_cast<int>(pads / cols));
        const int x0 = -(cols / 2) * kPitch, y0 = -(rows / 2) * 2 * kPitch;
        std::vector<tagRUNITEM> run;
        auto add = [&](int type, TPt<int> a, TPt<int> b, int dcode) {
            tagRUNITEM r;
            r.type = type;
            r.start = a;
            r.end = b;
            r.dcode = dcode;
            run.push_back(r);
        };
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < cols; ++col) {
                const int x = x0 + col * kPitch, y = y0 + row * 2 * kPitch;
                add(ITEM_FLASH, TPt<int>(x, y), TPt<int>(x, y), 10);
                add(ITEM_DRAW, TPt<int>(x, y), TPt<int>(x, y + 101600), 11);
            }
        const int width = cols * kPitch, height = rows * 2 * kPitch;
        constexpr int kAlong = 5 * kPitch, kRise = 25400, kDown = 15 * kPitch, kAside = 35560;
        for (int row = 0; row < rows; ++row) {
            const int yc = y0 + row * 2 * kPitch + 279400;  // 0.11 inch above the row
            for (int k = 0; (k + 1) * kAlong <= width; ++k) {
                const int up = k % 2 ? -1 : 1;
                add(ITEM_DRAW, TPt<int>(x0 + k * kAlong, yc - up * kRise / 2),
                    TPt<int>(x0 + (k + 1) * kAlong, yc + up * kRise / 2), 11);
            }
        }
        for (int col = 0; col + 1 < cols; col += 4) {
            const int xc = x0 + col * kPitch + 132080;  // 0.052 inch right of the column
            for (int k = 0; (k + 1) * kDown <= height; ++k) {
                const int side = k % 2 ? -1 : 1;
                add(ITEM_DRAW, TPt<int>(xc - side * kAside / 2, y0 + k * kDown),
                    TPt<int>(xc + side * kAside / 2, y0 + (k + 1) * kDown), 11);
            }
        }
        top->AddRun(run.data(), run.size());
        setup.AddPass("ROUTED");
        setup.currentPass = 0;
        CAnalysisPass& pass = *setup.GetPass(0);
        pass.layers = {0};
        for (int type : {32, 33, 34}) {
            auto* c = dynamic_cast<CDrcCheck*>(pass.FindCheck(type));
            c->selected = 1;
            c->spacing = 25400;  // 10 mil
        }
        setup.maxErrors = 10000000;
        GetDesignEnv().MacroRunning = 1;
    }
    ~RoutedBoard()
    {
        GetDesignEnv().MacroRunning = 0;
        SetCurrentLayerTable(nullptr);
    }
    RoutedBoard(const RoutedBoard&) = delete;
    RoutedBoard& operator=(const RoutedBoard&) = delete;
};

// The whole run; plain: the layer's checks through the run's context with the sweeps as they were
// (every segment no band bounds offered to every window, near pairs of segments measured each).
void BM_DrcRouted(benchmark::State& state, bool plain)
{
    RoutedBoard board(state.range(0));
    CLayer* top = board.table.GetLayer(0);
    int errors = 0;
    for (auto _ : state) {
        board.setup.ClearErrors();
        if (plain) {
            const CAnalysisPolyCacheScope cache;
            CDrcContext context(board.setup);
            context.plainSweep = true;
            context.CheckLayer(0);
        } else {
            RunDesignRuleChecks(board.setup);
        }
        errors = board.setup.CountErrors();
    }
    state.SetComplexityN(top->GetSlotCount());
    state.counters["items"] = double(top->GetSlotCount());
    state.counters["errors"] = errors;
    state.counters["peak_MB"] = PeakResidentMb();
}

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
BENCHMARK_CAPTURE(BM_DrcRouted, routed, false)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK_CAPTURE(BM_DrcRouted, routed_plain, true)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
