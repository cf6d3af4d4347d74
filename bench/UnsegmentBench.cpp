// Unsegment Arcs on generated layers of 10^4 to 10^6 chords: quarter circles of 10 chords each,
// laid out on a grid, every run becoming one arc. The layer is made again outside the timing for
// each run; Google Benchmark fits the growth (BigO) over the sizes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "fab/Unsegment.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"

namespace {

// Each iteration builds a Design with the clock paused, times UnsegmentArcs on its table, checks
// the number of arcs and frees the Design with the clock paused again. The constructor makes its
// table, undo recorder and design layers the session's current ones and the destructor clears
// them, so only one Design may live at a time.
struct Design {
    CUndoRecorder recorder;
    CApertureList apertures{true};
    // Declared after the apertures because it takes their address; it is therefore also destroyed
    // before them.
    CLayerTable table{&apertures};
    explicit Design(int64_t chords)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        SetUndoRecorder(&recorder);
        apertures.SetAperture(10, new CApRound(25400));
        table.Reset(0);
        table.InitAllLayers(false);
        table.GetLayer(0)->Type = LT_TOP;
        table.GetLayer(0)->Visibility = 1;
        SetCurrentLayerTable(&table);
        const double r = 127000, pi = 3.14159265358979323846;
        std::vector<tagRUNITEM> run(static_cast<size_t>(chords));
        // Arcs per row. 10000 chords are 1000 arcs with a root of 31.6, cut to 31; the added 1
        // gives 32, and 32 * 32 = 1024 cells hold them all.
        const int64_t side = static_cast<int64_t>(std::sqrt(double(chords) / 10)) + 1;
        for (int64_t i = 0; i < chords; ++i) {
            // Chord 27 is number 7 of arc 2, both counted from 0.
            const int64_t arc = i / 10, k = i % 10;
            const int cx = static_cast<int>((arc % side) * 400000), cy = static_cast<int>((arc / side) * 400000);
            // Ten steps of pi / 20 make the quarter circle. The end of one chord and the start of
            // the next come from the same expression and round to the same point, so a run has no
            // gaps.
            const double a = k * pi / 20, b = (k + 1) * pi / 20;
            tagRUNITEM& item = run[static_cast<size_t>(i)];
            item.type = ITEM_DRAW;
            item.dcode = 10;
            item.start = TPt<int>(cx + int(std::lround(r * std::cos(a))), cy + int(std::lround(r * std::sin(a))));
            item.end = TPt<int>(cx + int(std::lround(r * std::cos(b))), cy + int(std::lround(r * std::sin(b))));
        }
        table.GetLayer(0)->AddRun(run.data(), run.size());
    }
    ~Design()
    {
        SetCurrentLayerTable(nullptr);
        SetUndoRecorder(nullptr);
        SetDesignLayers(nullptr);
    }
};

void BM_UnsegmentArcs(benchmark::State& state)
{
    ResetSession();
    tagUNSEGMENT_ARCS settings;
    settings.Layer = 0;
    settings.AttachShortSegments = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<Design>(state.range(0));
        GetDesignEnv().Undo = 0;
        SetUndoEnabled(false);
        state.ResumeTiming();
        const UnsegmentResult r = UnsegmentArcs(d->table, settings, false);
        benchmark::DoNotOptimize(r.arcs);
        state.PauseTiming();
        // The sizes are multiples of ten, so the division is exact: 10000 chords must give 1000
        // arcs.
        if (r.arcs != state.range(0) / 10)
            state.SkipWithError("not every run became an arc");
        d.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ResetSession();
}

BENCHMARK(BM_UnsegmentArcs)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
