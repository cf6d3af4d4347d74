// The macro interpreter: a REPEAT loop of n passes (three lines each: the loop line, an
// assignment and its END, so 10^6 passes run 3 x 10^6 lines), and an item walk (GETFIRSTITEM,
// then GETNEXTITEM until the end) over a layer of n flashes and draws, for n from 10^4 to 10^6.
// Google Benchmark fits the growth over the sizes (the goal is linear).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"

namespace {

// Loads and runs on every call, so a caller that times it also times the loading of the text. A
// macro error or a missing variable gives -1, which cannot equal the positive counts the
// benchmarks compare it with, so both failures end in SkipWithError there.
double RunAndRead(const std::string& text, const char* variable)
{
    LoadMacroText(text, "bench.mac");
    RunMacroByName("Main");
    if (LastMacroError() != 0)
        return -1;
    const int i = FindMacroVariable(variable);
    return i < 0 ? -1 : MacroVariableAt(i).real;
}

void BM_RepeatLoop(benchmark::State& state)
{
    const int64_t n = state.range(0);
    const std::string text = "MACRO Main\nSETGLOBAL $sum = 0\nREPEAT $sum < " + std::to_string(n) +
        "\n  SET $sum = $sum + 1\nEND\nENDMACRO\n";
    for (auto _ : state) {
        const double sum = RunAndRead(text, "sum");
        // The sum grows by one per pass up to 1,000,000, and a double holds such whole numbers
        // exactly, so a plain comparison is enough.
        if (sum != static_cast<double>(n))
            state.SkipWithError("the loop did not run its passes");
    }
    state.SetComplexityN(n);
    // The rate kind multiplies by the iterations and divides by the time, giving lines per second:
    // n = 10,000 counts 30,000 lines per iteration.
    state.counters["lines"] = benchmark::Counter(static_cast<double>(3 * n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RepeatLoop)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();

// The table holds the address of the aperture list, so apertures must be declared first: it is
// then built before the table and destroyed after it.
struct WalkBoard {
    CApertureList apertures{true};
    CLayerTable table{&apertures};

    explicit WalkBoard(int64_t items)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        apertures.SetAperture(10, new CApRound(127000));
        table.Reset(0);
        table.InitAllLayers(false);
        SetCurrentLayerTable(&table);
        std::vector<tagRUNITEM> run(static_cast<size_t>(items));
        for (int64_t i = 0; i < items; ++i) {
            tagRUNITEM& r = run[static_cast<size_t>(i)];
            // Lays the items on a grid 1000 wide: item 1234 lands at x = 234 * 254000 and y = 1 *
            // 254000. At a million items the largest coordinate is 999 * 254000 = 253,746,000,
            // which fits an int.
            const int x = static_cast<int>(i % 1000) * 254000, y = static_cast<int>(i / 1000) * 254000;
            r.type = i % 2 ? ITEM_DRAW : ITEM_FLASH;
            r.start = TPt<int>(x, y);
            r.end = TPt<int>(x, y + 101600);
            r.dcode = 10;
        }
        table.GetLayer(0)->AddRun(run.data(), run.size());
    }
    // The installed pointer refers to a member, so it is cleared here, before the table itself is
    // destroyed.
    ~WalkBoard()
    {
        SetCurrentLayerTable(nullptr);
        SetDesignLayers(nullptr);
    }
};

void BM_ItemWalk(benchmark::State& state)
{
    const int64_t n = state.range(0);
    // Built before the timing loop, so filling the layer is not measured.
    WalkBoard board(n);
    // The board's items sit in table layer 0, while the macro asks for layer 1. GETNEXTITEM is the
    // last step of each pass, so the loop condition sees the outcome of the newest fetch and the
    // count covers the first item too.
    const std::string text = "MACRO Main\nSETGLOBAL $count = 0\nSET $l = 1\nSET $s = 0\n"
                             "GETFIRSTITEM $l, $s, $net, $dc, $t, $x, $y, $x2, $y2, $d, $dir, $f\n"
                             "REPEAT $$STATUS\n  SET $count = $count + 1\n  GETNEXTITEM\nEND\nENDMACRO\n";
    for (auto _ : state) {
        const double count = RunAndRead(text, "count");
        if (count != static_cast<double>(n))
            state.SkipWithError("the walk did not visit every item");
    }
    state.SetComplexityN(n);
    state.counters["items"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ItemWalk)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

int main(int argc, char** argv)
{
    GetDesignEnv().MacroRunning = 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ResetSession();
    return 0;
}
