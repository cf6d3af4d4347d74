// The vertex editor on a filled polygon of 5,000 to 500,000 vertices: the fillet of one corner
// (the item cloned, the corner changed, the item replaced with undo) and the build of the markers
// on every vertex. Google Benchmark fits the growth over the sizes; undo frames are dropped
// outside the timing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "commands/edit/VertexEdit.h"
#include "commands/edit/VertexMarkers.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

// Both benchmarks keep one Design, with a single star polygon on layer 0, for all their
// iterations. Start hands that polygon to the shared vertex editor; the fillet benchmark does so
// in each iteration and then selects one corner, while the marker benchmark does it once before
// its loop. The constructor makes the Design's table and undo recorder current, so Start has to
// come after it.
struct Design {
    CUndoRecorder recorder;
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    explicit Design(int64_t n)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        SetUndoRecorder(&recorder);
        apertures.SetAperture(10, new CApRound(25400));
        table.Reset(0);
        table.InitAllLayers(false);
        table.GetLayer(0)->Type = LT_TOP;
        SetCurrentLayerTable(&table);
        // A star of n corners alternating between two radii: every corner turns.
        CPolygon p;
        // Even corners lie at radius 49000000 and odd ones at 50000000. The alternation also holds
        // where the star closes, provided n is even. At 500000 corners neighbours are still over
        // 600 units apart along the circle, so rounding does not merge them.
        for (int64_t i = 0; i < n; ++i) {
            const double a = 2.0 * std::acos(-1.0) * static_cast<double>(i) / static_cast<double>(n);
            const double r = i % 2 ? 50000000.0 : 49000000.0;
            p.AddCrn({static_cast<int>(std::lround(r * std::cos(a))), static_cast<int>(std::lround(r * std::sin(a)))});
        }
        p.Close(true);
        p.SetFlagBits(POLY_RASTER, true);
        CDbPoly poly(p);
        poly.SetDCode(10);
        table.GetLayer(0)->AddItem(&poly, SLOT_INDEXED, false, false);
    }
    ~Design()
    {
        // The markers and the editor are shared and outlive this struct, while the editor's items
        // name a layer and slot of its table. They are reset first, while the table is still
        // current.
        ClearVertexMarkers();
        VertexEditor() = CVertexEditor();
        SetCurrentLayerTable(nullptr);
        SetUndoRecorder(nullptr);
        SetDesignLayers(nullptr);
    }
    CDbItem* Item() { return table.GetLayer(0)->GetLastItem(); }
};

void Start(Design& d)
{
    CVertexEditor& ed = VertexEditor();
    // A fresh editor drops the selection and items of the iteration before.
    ed = CVertexEditor();
    ed.promptsDisabled = true;
    ed.items = {{d.table.GetLayer(0)->ID, d.Item()->GetStoreIndex()}};
}

void BM_FilletOneCorner(benchmark::State& state)
{
    ResetSession();
    Design d(state.range(0));
    tagDESIGNENV& env = GetDesignEnv();
    env.Undo = 1;
    env.DesignLoaded = 1;
    SetUndoEnabled(true);
    for (auto _ : state) {
        state.PauseTiming();
        ResetUndo();
        Start(d);
        CSelectedVertex v;
        v.layerId = d.table.GetLayer(0)->ID;
        // The command replaces the item, so its slot is asked for again in each iteration.
        v.slot = d.Item()->GetStoreIndex();
        v.corner = 1;
        VertexEditor().selection = {v};
        state.ResumeTiming();
        benchmark::DoNotOptimize(AddFilletsCommand());
        state.PauseTiming();
        VertexEditor().subPolyCheck.clear();
        // Start renews the editor but does not call this, so the markers are cleared here, off the
        // clock.
        ClearVertexMarkers();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void BM_AllVertexMarkers(benchmark::State& state)
{
    ResetSession();
    Design d(state.range(0));
    Start(d);
    for (auto _ : state)
        benchmark::DoNotOptimize(ShowAllVertexMarkers());
    state.SetComplexityN(state.range(0));
}

}  // namespace

// Between its ends the range takes the powers of ten, so the sizes are 5000, 10000, 100000 and
// 500000, all even as the star needs.
BENCHMARK(BM_FilletOneCorner)->RangeMultiplier(10)->Range(5000, 500000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_AllVertexMarkers)->RangeMultiplier(10)->Range(5000, 500000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
