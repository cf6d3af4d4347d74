// Composite To Layer (Paint & Scratch and Minimum Modification) and Layer To Polygons on generated
// mixed-polarity layers of 10^4 to 10^6 items: a grid of cells, each a wide dark draw, a clear
// clearance flash over its middle and a small dark pad inside it (three runs: dark, clear, dark).
// The layer is made again outside the timing for each run; Google Benchmark fits the growth.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "fab/DePolarize.h"
#include "fab/LayerToPolygons.h"
#include "fab/PolyItemConvert.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"

namespace {

// Times the conversion of one mixed-polarity layer into another layer of the same table.
// MixedDesign builds the table, fills layer 0 and registers its parts in process-wide pointers,
// which its destructor clears again. BM_CleanupMixedLayer makes a fresh design for each iteration,
// converts layer 0 into layer 1 and frees the design, with only the conversion inside the timing.
// The registrations at the end pass the item count and the method number through CleanupSizes.
constexpr int kCellPitch = 100000;  // 1 mm

// Members are destroyed in reverse order, so the table goes before the aperture list it was given
// a pointer to. One design may exist at a time, because the constructor overwrites shared
// pointers.
struct MixedDesign {
    CUndoRecorder recorder;
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    explicit MixedDesign(int64_t items)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        SetUndoRecorder(&recorder);
        SetItemPolygons(&ProgramItemPolygons());
        apertures.SetAperture(10, new CApRound(80000));
        apertures.SetAperture(11, new CApRound(50000));
        apertures.SetAperture(12, new CApRound(20000));
        table.Reset(0);
        table.InitAllLayers(false);
        CLayer& l = *table.GetLayer(0);
        l.Type = LT_TOP;
        l.Visibility = 1;
        SetCurrentLayerTable(&table);
        const int64_t cells = items / 3;
        // One more than the whole root, so the square grid holds every cell. 10000 items give 3333
        // cells and a side of 58, and the last cell, 3332, lands in column 26 of row 57.
        const int64_t side = static_cast<int64_t>(std::sqrt(double(cells))) + 1;
        auto centre = [&](int64_t c) {
            return TPt<int>(static_cast<int>((c % side) * kCellPitch), static_cast<int>((c / side) * kCellPitch));
        };
        for (int64_t c = 0; c < cells; ++c) {
            const TPt<int> p = centre(c);
            l.AddDraw(TPt<int>(p.x - 30000, p.y), TPt<int>(p.x + 30000, p.y), 10, 0, 0, 0, false);
        }
        // A loop of its own, so that all clear flashes follow all draws. Adding the three items
        // cell by cell would change polarity within every cell instead of twice in the layer.
        for (int64_t c = 0; c < cells; ++c)
            l.AddFlash(centre(c), 11, IF_CLEAR, 0, 0, false);
        for (int64_t c = 0; c < cells; ++c)
            l.AddFlash(centre(c), 12, 0, 0, 0, false);
        l.GetExtents(true);
    }
    // Clears the shared pointers before the members they refer to are destroyed.
    ~MixedDesign()
    {
        SetCurrentLayerTable(nullptr);
        SetItemPolygons(nullptr);
        SetUndoRecorder(nullptr);
        SetDesignLayers(nullptr);
    }
};

// method 0: Layer To Polygons; else a Composite To Layer scheme.
void BM_CleanupMixedLayer(benchmark::State& state)
{
    ResetSession();
    const int method = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<MixedDesign>(state.range(0));
        GetDesignEnv().Undo = 0;
        SetUndoEnabled(false);
        state.ResumeTiming();
        bool done = false;
        // Method 0 is taken for polygons, so a scheme constant must not be 0.
        if (method == 0) {
            done = LayerToPolygons(d->table, 0, 1).converted;
        } else {
            CDePolarize converter(d->table);
            done = converter.ConvertLayer(0, 1, method);
        }
        state.PauseTiming();
        // An untouched destination layer counts as failure, even if the call reported success.
        if (!done || d->table.GetLayer(1)->IsEmpty(true))
            state.SkipWithError("the conversion failed");
        d.reset();
        state.ResumeTiming();
    }
    // The requested size, though the division by three can leave the layer up to two items short.
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ResetSession();
}

void CleanupSizes(benchmark::internal::Benchmark* b, int method)
{
    for (int64_t n : {10000, 100000, 1000000})
        b->Args({n, method});
}

BENCHMARK(BM_CleanupMixedLayer)
    ->Name("CompositeToLayer/PaintScratch")
    ->Apply([](benchmark::internal::Benchmark* b) { CleanupSizes(b, kDePolarizePaintScratch); })
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_CleanupMixedLayer)
    ->Name("CompositeToLayer/MinimumModification")
    ->Apply([](benchmark::internal::Benchmark* b) { CleanupSizes(b, kDePolarizeMinimal); })
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_CleanupMixedLayer)
    ->Name("LayerToPolygons")
    ->Apply([](benchmark::internal::Benchmark* b) { CleanupSizes(b, 0); })
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace

BENCHMARK_MAIN();
