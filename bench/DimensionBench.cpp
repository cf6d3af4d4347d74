// The "$Dimensions" section read: a design of 10^5 flashes with 10^2 to 10^3 dimensions between
// them is written once and read back as File > Open reads it (every dimension found by its items
// and graphic and generated again), beside the same design read without its dimensions.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/StrokeFont.h"
#include "commands/edit/Dimension.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "platform/Paths.h"

namespace {

constexpr int kItems = 100000;
constexpr int kPitch = 100000;  // 1 mm

CDimensionModel& Model()
{
    // The setup runs once, on the first call, as the initializer of a static; later calls only
    // return the model. They don't install it again, so code that sets another model must put this
    // one back itself.
    static CDimensionModel model;
    static const bool once = [] {
        SetDesignLayers(&LayerTableDesignLayers());
        SetDimensions(&model);
        RegisterDimensionUndoKinds();
        LoadStrokeFonts(ApplicationFolder());
        return true;
    }();
    (void)once;
    return model;
}

// The design file of kItems flashes on a 1 mm grid and `dimensions` horizontal dimensions, each
// between two neighbouring flashes, on a "Drawing" layer.
std::string DesignText(int dimensions)
{
    Model();
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    // A layer may be null, and only those whose ID is still 0 get a new one, so an ID already
    // given is kept.
    for (int n = 0; n < table.GetCount(); ++n)
        if (CLayer* l = table.GetLayer(n); l && l->ID == 0)
            l->ID = GetEnvironment().NextUniqueId(false);
    apertures.SetAperture(10, apertures.CreateAperture(ApShapeRound, 50000, 50000, 0, -1));
    CLayer& top = *table.GetLayer(0);
    top.Type = LT_TOP;
    table.GetLayer(1)->Type = LT_DRAWING;
    // Rows of 1000 flashes, 100 rows: i = 1234 lands in column 234 of row 1, at (23400000,
    // 100000).
    for (int i = 0; i < kItems; ++i)
        top.AddFlash({(i % 1000) * kPitch, (i / 1000) * kPitch}, 10, 0, 0, 0, false);
    for (int k = 0; k < dimensions; ++k) {
        // Spreads the dimensions over the whole layer. For 1000 of them the step is 100, and the
        // last takes flashes 99900 and 99901, still inside the 100000. Slot i is taken to be the
        // i-th flash added, so nothing else may be added to this layer before.
        const int i = k * (kItems / dimensions);
        CDimension d;
        d.HasText = true;
        d.Text = "<>";
        GetItemRefPoints(*top.GetSlot(i)->item, top.GetSlot(i)->item->GetLocation(), d, d.First);
        GetItemRefPoints(*top.GetSlot(i + 1)->item, top.GetSlot(i + 1)->item->GetLocation(), d, d.Second);
        DimensionPolyline(d, {d.First.Ax + kPitch / 2, d.First.Ay + kPitch / 2});
        GenerateDimension(table, d, *table.GetLayer(1));
        AddDimensionToList(table, d);
    }
    table.RefreshAllLayers(true);
    CDesignFileContext ctx(&table);
    return DesignFileText(ctx);
}

// Both variants read the same text, dimensions included; only the installed model differs, so the
// gap between their times is the cost of the dimensions. The text is made once, before the timed
// loop.
void ReadBack(benchmark::State& state, bool withDimensions)
{
    const int dimensions = static_cast<int>(state.range(0));
    const std::string text = DesignText(dimensions);
    for (auto _ : state) {
        SetDimensions(withDimensions ? &Model() : nullptr);
        CApertureList apertures(false);
        auto table = std::make_unique<CLayerTable>(&apertures);
        table->Reset(0);
        table->InitAllLayers(false);
        CDesignFileContext ctx(table.get());
        if (ReadDesignText(ctx, text) != 1)
            state.SkipWithError("not read");
        // A read that dropped dimensions would look fast, so the count is checked against the
        // number written.
        if (withDimensions && CountDimensions(*table) != dimensions)
            state.SkipWithError("dimensions lost");
        // Clearing needs the table, so it comes before the reset. It is timed, while freeing the
        // table is not.
        ClearDimensions(*table);
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    // The variant without dimensions leaves a null model behind, and the next benchmark's
    // DesignText would not install it again.
    SetDimensions(&Model());
    // The growth is fitted over the dimensions, as the item count is the same for each size.
    state.SetComplexityN(dimensions);
    state.counters["items"] = kItems;
}

void BM_ReadWithDimensions(benchmark::State& state) { ReadBack(state, true); }
void BM_ReadDimensionsKept(benchmark::State& state) { ReadBack(state, false); }

}  // namespace

BENCHMARK(BM_ReadWithDimensions)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ReadDimensionsKept)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
