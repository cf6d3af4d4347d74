// The netlist compare on generated boards of 10^4 to 10^6 pads at constant density, half on Top and
// half on Bottom, each with an external point on it: the assignment of internal nets (the
// compare's bitmap at 1000 dpi) and then the five searches. Every second external net joins two
// pads of different internal nets (an open); every tenth internal net carries two external nets
// (a short); a pad in fifty has no point (no external net), a point in fifty no pad (no copper).
// Also test-point generation (below). Google Benchmark fits the growth (BigO); the peak resident
// memory is reported beside each run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "analysis/AnalysisError.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "bench/PeakRss.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/external/NlcErrors.h"
#include "netlist/testpoints/TestPointGeneration.h"
#include "appsvc/DefaultRecords.h"
#include "platform/Settings.h"
#include "view/NetlistBitmapDraw.h"

namespace {

struct Board {
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    std::unique_ptr<CExternalNets> nets;
};

// Three layers or more, the first one Top, with round apertures of these (D code, diameter); no
// questions asked.
std::unique_ptr<Board> EmptyBoard(std::initializer_list<std::pair<int, int>> rounds)
{
    SetDesignLayers(&LayerTableDesignLayers());
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    auto b = std::make_unique<Board>();
    for (const auto& [dcode, diameter] : rounds)
        b->apertures.SetAperture(dcode, new CApRound(diameter));
    b->table.Reset(0);
    while (b->table.GetCount() < 3)
        b->table.InsertLayer(b->table.GetCount(), true);
    b->table.InitAllLayers(false);
    b->table.GetLayer(0)->Type = LT_TOP;
    GetDesignEnv().MacroRunning = 1;
    return b;
}

std::unique_ptr<Board> Generated(int64_t n)
{
    auto b = EmptyBoard({{11, 60000}});
    b->table.GetLayer(1)->Type = LT_BOTTOM;
    b->nets = std::make_unique<CExternalNets>(&b->table);
    // 1 mm^2 of board per pad, on a grid of 1 mm.
    const int64_t columns = static_cast<int64_t>(std::sqrt(double(n))) + 1;
    for (int64_t i = 0; i < n; ++i) {
        const TPt<int> at(static_cast<int>(i % columns) * 100000, static_cast<int>(i / columns) * 100000);
        CLayer* layer = b->table.GetLayer(static_cast<int>(i % 2));
        const int64_t internal = i % 10 == 1 ? i - 1 : i;  // every tenth net holds two pads
        if (i % 50 != 7)
            layer->AddFlash(at, 11, 0, StringId("P" + std::to_string(internal)), 0, false);
        if (i % 50 == 13)
            continue;
        auto pt = std::make_unique<CExternalNetPt>();
        pt->location = at;
        pt->side = i % 2 == 0 ? ExNetTop : ExNetBottom;
        pt->padWidth = 50000;
        b->nets->AddPt(std::move(pt), StringId("E" + std::to_string(i / 2)));
    }
    return b;
}

void Compare(benchmark::State& state)
{
    static const bool settingsSet = [] {
        SetSettingsPath((std::filesystem::temp_directory_path() / "pradelix-compare-bench.ini").string());
        return true;
    }();
    (void)settingsSet;
    SetNetlistBitmapDraw(&ViewNetlistBitmapDraw());
    AppSettings().PutInt("Netlist", "DPI", 1000);
    const int64_t n = state.range(0);
    std::unique_ptr<Board> board = Generated(n);
    int errors = 0;
    for (auto _ : state) {
        CAnalysisErrorList list;
        board->nets->AssignInternalNets();
        board->nets->CheckShorts(list);
        board->nets->CheckOpens(list);
        board->nets->CheckNoCopper(list);
        board->nets->CheckNoExternal(list);
        board->nets->CheckPadSizes(list);
        errors = list.GetCount();
    }
    state.SetComplexityN(n);
    state.counters["pads"] = double(n);
    state.counters["errors"] = double(errors);
    state.counters["peak_MB"] = double(BenchPeakRssKb()) / 1024.0;
}

BENCHMARK(Compare)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

// Test-point generation on the same kind of board, Top only: pads in pairs joined by a trace
// (two ends each), every fifth pair touching a third pad of its net (a middle and a pair of
// touching pads); Ends Only on a test layer, nets given by the pads (no netlist run).
std::unique_ptr<Board> TestPointBoard(int64_t n)
{
    auto b = EmptyBoard({{10, 10000}, {11, 60000}});
    CLayer* top = b->table.GetLayer(0);
    const int64_t columns = static_cast<int64_t>(std::sqrt(double(n))) + 1;
    for (int64_t i = 0; i < n; ++i) {
        const TPt<int> at(static_cast<int>(i % columns) * 100000, static_cast<int>(i / columns) * 100000);
        const uint64_t net = StringId("P" + std::to_string(i / 2));
        top->AddFlash(at, 11, 0, net, 0, false);
        if (i % 2 == 1 && i % columns != 0)
            top->AddDraw(TPt<int>(at.x - 100000, at.y), at, 10, 0, net, 0, false);
        if (i % 10 == 1)
            top->AddFlash(TPt<int>(at.x + 50000, at.y), 11, 0, net, 0, false);
    }
    return b;
}

void TestPoints(benchmark::State& state)
{
    const int64_t n = state.range(0);
    std::unique_ptr<Board> board = TestPointBoard(n);
    TestSideSettings side(1);
    side.SetTargetLayer(2);
    DefaultRecords().TestPoints.Options = kTestPointEnds | kTestPointExcludeIsolated;
    int placed = 0;
    for (auto _ : state) {
        // The last iteration's test points go untimed (deleting them one by one looks up each pad).
        state.PauseTiming();
        board->table.GetLayer(2)->Clear(false);
        state.ResumeTiming();
        TestPtList candidates;
        FindCandidates(board->table, side, candidates);
        placed = GenerateOnLayer(board->table, side, *board->table.GetLayer(2), candidates);
    }
    state.SetComplexityN(n);
    state.counters["pads"] = double(n);
    state.counters["test_points"] = double(placed);
    state.counters["peak_MB"] = double(BenchPeakRssKb()) / 1024.0;
}

BENCHMARK(TestPoints)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
