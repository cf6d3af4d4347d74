// Rotate, move and mirror on generated layers of 10^4 to 10^6 flashes and draws (rotated by 90 degrees about the
// origin, D-codes turned), with undo recording on and off. Google Benchmark fits the growth (BigO)
// over the sizes; the undo frames are dropped outside the timing after each run.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/DefaultRecords.h"
#include "commands/add/Mirror.h"
#include "commands/add/MoveItems.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/Rotate.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"

namespace {

// One generated layer, with the design, undo recorder and D-codes it needs registered as the
// program's current ones for as long as the object lives. The table holds a pointer to the
// apertures, so they are declared before it and destroyed after it.
struct Design {
    CUndoRecorder recorder;
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    std::vector<CDbItem*> items;
    // The seed is fixed, so undo on and undo off work on the same layer at each size. Even items
    // are flashes and odd ones draws, half and half for the sizes used here.
    explicit Design(int64_t n)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        SetUndoRecorder(&recorder);
        apertures.SetAperture(10, new CApRound(25400));
        apertures.SetAperture(11, new CApRectangle(30000, 10000));
        table.Reset(0);
        table.InitAllLayers(false);
        table.GetLayer(0)->Type = LT_TOP;
        SetCurrentLayerTable(&table);
        std::mt19937 rng(71);
        // A draw ends at most 200000 from its start in x and in y, so its end may lie outside the
        // 0 to 10000000 square of the starts, as low as -200000 or as high as 10200000.
        std::uniform_int_distribution<int> pos(0, 10000000), step(-200000, 200000);
        std::vector<tagRUNITEM> run(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) {
            tagRUNITEM& r = run[static_cast<size_t>(i)];
            r.start = TPt<int>(pos(rng), pos(rng));
            if (i % 2 == 0) {
                r.type = ITEM_FLASH;
                r.end = r.start;
                // The flashes take the 30000 by 10000 rectangle because a turn of 90 degrees
                // changes it to 10000 by 30000, which needs another D-code; the round D-code 10 of
                // the draws looks the same after any turn.
                r.dcode = 11;
            } else {
                r.type = ITEM_DRAW;
                r.end = TPt<int>(r.start.x + step(rng), r.start.y + step(rng));
                r.dcode = 10;
            }
        }
        table.GetLayer(0)->AddRun(run.data(), run.size());
        // Collected only after AddRun, once the layer holds the items these pointers refer to.
        items = LiveItemsOf(*table.GetLayer(0));
    }
    // The globals point at members of this object, so they are cleared here, before the members
    // themselves are destroyed.
    ~Design()
    {
        SetCurrentLayerTable(nullptr);
        SetUndoRecorder(nullptr);
        SetDesignLayers(nullptr);
    }
};

void Rotate(benchmark::State& state, bool undo)
{
    // The session is reset before the Design is built, so that what the Design registers and the
    // settings below come after the reset.
    ResetSession();
    Design d(state.range(0));
    tagDESIGNENV& env = GetDesignEnv();
    env.Undo = undo ? 1 : 0;
    env.DesignLoaded = 1;
    // Recording has a setting in the environment and a switch of its own; both get the same value.
    SetUndoEnabled(undo);
    env.Rotate.Degrees = 90;
    env.Rotate.Pivot = 1;
    env.Rotate.Value = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RotateList(d.table, d.items, TPt<int>(0, 0), false, false));
        state.PauseTiming();
        // Drops the frames so that they don't pile up from pass to pass. It doesn't turn the items
        // back: each pass starts from the layer the last one left.
        ResetUndo();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ResetSession();
}

void BM_RotateUndoOn(benchmark::State& state) { Rotate(state, true); }
void BM_RotateUndoOff(benchmark::State& state) { Rotate(state, false); }

BENCHMARK(BM_RotateUndoOn)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_RotateUndoOff)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

// ---- move and mirror of the same layers ----------------------------------------------------------

void Transfer(benchmark::State& state, bool undo, bool mirror)
{
    ResetSession();
    Design d(state.range(0));
    tagDESIGNENV& env = GetDesignEnv();
    env.Undo = undo ? 1 : 0;
    env.DesignLoaded = 1;
    SetUndoEnabled(undo);
    // These settings are shared by the whole process and not part of Design, so they start from
    // their defaults in each run, whatever an earlier run set.
    MirrorSettings() = tagMIRRORSETTINGS();
    MirrorSettings().Pivot = 1;
    for (auto _ : state) {
        // The mirror point has x 5000000, the middle of the range the starts are drawn from, so an
        // x mirrored about it stays in that range: 2000000 becomes 8000000.
        if (mirror)
            benchmark::DoNotOptimize(MirrorList(d.table, d.items, TPt<int>(5000000, 0), false, false));
        else
            benchmark::DoNotOptimize(MoveSelectedItems(d.items, TPt<int>(1000, -1000), -1, false, false));
        state.PauseTiming();
        ResetUndo();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    // Items handled over all passes, from which Google Benchmark reports a rate in items per
    // second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ResetSession();
}

void BM_MoveUndoOn(benchmark::State& state) { Transfer(state, true, false); }
void BM_MoveUndoOff(benchmark::State& state) { Transfer(state, false, false); }
void BM_MirrorUndoOn(benchmark::State& state) { Transfer(state, true, true); }
void BM_MirrorUndoOff(benchmark::State& state) { Transfer(state, false, true); }

// Each of these runs 10^4, 10^5 and 10^6 items; Complexity without an argument lets the library
// choose the curve that fits best.
BENCHMARK(BM_MoveUndoOn)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_MoveUndoOff)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_MirrorUndoOn)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_MirrorUndoOff)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
