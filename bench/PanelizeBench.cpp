// Panelize on a generated board of 10^3 flashes and draws: the standard panel copying it into
// 10^2 to 10^4 images beside the virtual panel of the same grid (which copies nothing), the Gerber
// export of both panels, and vent and dot patterns of 10^4 to 10^6 flashes. Google Benchmark fits the
// growth over the images placed; the copies and their undo frames are dropped outside the timing
// after each run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <random>
#include <vector>

#include "BenchGerber.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "libs/polygon/ZandroPoly.h"
#include "panel/PanelGrid.h"
#include "panel/PanelizeRun.h"
#include "panel/VTPattern.h"
#include "panel/VirtualPanels.h"

namespace {

// Compares copying a board into a panel with describing the same grid as a virtual panel, both
// when the panel is made and when it is exported, and times two pattern fills on a second layer.
// Every benchmark resets the session, builds a PanelBoard, and then sets up its grid or pattern,
// because the design environment is shared by the whole process. Runs that add items to a layer
// restore it with the timer paused; the virtual panel and export runs repeat on unchanged input.
// The board sits on layer 0 and the patterns go to layer 1.
constexpr int kBoardItems = 1000;
constexpr int kBoardSize = 2540000;  // one inch square

// Owns the table, apertures and undo recorder and publishes the table and recorder through process
// globals, so only one board should live at a time: a second one would replace the first's
// pointers, and its destructor would clear them.
struct PanelBoard {
    CUndoRecorder recorder;
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    PanelBoard()
    {
        SetDesignLayers(&LayerTableDesignLayers());
        SetUndoRecorder(&recorder);
        apertures.SetAperture(10, new CApRound(25400));
        table.Reset(0);
        table.InitAllLayers(false);
        SetCurrentLayerTable(&table);
        Fill();
    }
    // Called again after the layer is cleared, hence the storage check and the type and visibility
    // set each time. The generator restarts from the same seed, so every refill gives the same 500
    // flashes and 500 draws and the iterations stay comparable.
    void Fill()
    {
        CLayer* layer = table.GetLayer(0);
        if (!layer->HasStorage())
            layer->Init(false);
        layer->Type = LT_TOP;
        layer->Visibility = 1;
        std::mt19937 rng(19);
        std::uniform_int_distribution<int> pos(0, kBoardSize);
        for (int i = 0; i < kBoardItems; ++i) {
            const TPt<int> a(pos(rng), pos(rng));
            if (i % 2 == 0)
                layer->AddFlash(a, 10, 0, 0, 0, false);
            else
                layer->AddDraw(a, TPt<int>(pos(rng), pos(rng)), 10, 0, 0, 0, false);
        }
    }
    ~PanelBoard()
    {
        // The globals point at members of this object and would dangle once it is gone.
        SetCurrentLayerTable(nullptr);
        SetUndoRecorder(nullptr);
        SetDesignLayers(nullptr);
    }
};

// A grid of about n images: 10 columns and n / 10 rows.
void SetGrid(tagPANEL& p, int64_t images)
{
    // 100 images give 10 rows, 1000 give 100; a count that is no multiple of 10 is rounded down.
    // The offset is the pitch, not the gap: 2540000 + 254000 leaves 0.1 inch between boards.
    p.Columns = 10;
    p.Rows = static_cast<int>(images / 10);
    p.ImageOffsetX = p.ImageOffsetY = kBoardSize + 254000;
    p.Options = 0;
}

void BM_PanelizeStandard(benchmark::State& state)
{
    ResetSession();
    PanelBoard b;
    tagDESIGNENV& env = GetDesignEnv();
    env.DesignLoaded = 1;
    SetGrid(env.Panels[0], state.range(0));
    env.CurrentPanel = 0;
    // One unit wider than the board on each side, so that item points at 0 or at kBoardSize, both
    // of which the generator can draw, lie strictly inside.
    const TRct<int> window(-1, -1, kBoardSize + 1, kBoardSize + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PanelizeWindow(b.table, window));
        state.PauseTiming();
        // The copies land on the board's own layer, so without the clear and refill the next
        // iteration would start from a finished panel instead of 1000 items.
        ResetUndo();
        b.table.GetLayer(0)->Clear(false);
        b.Fill();
        state.ResumeTiming();
    }
    // The fit is over items, not images: 100 images count as 100000. The virtual runs use the
    // image count itself, so the fitted coefficients of the two are not in the same unit.
    state.SetComplexityN(state.range(0) * kBoardItems);
    state.SetItemsProcessed(state.iterations() * state.range(0) * kBoardItems);
    ResetSession();
}

void BM_PanelizeVirtual(benchmark::State& state)
{
    ResetSession();
    PanelBoard b;
    tagDESIGNENV& env = GetDesignEnv();
    env.DesignLoaded = 1;
    const int n = FindOrAddVirtualPanel(b.table, 10, static_cast<int>(state.range(0) / 10), kBoardSize + 254000,
                                        kBoardSize + 254000, true);
    // The panel's number comes from the call above, so the panel must exist before the layer is
    // added to it and marked with that number.
    AddLayerToVirtualPanel(b.table, n, 0);
    b.table.GetLayer(0)->Virtual = n;
    // No paused restore is needed here, as the board is not copied and the layer keeps its 1000
    // items.
    for (auto _ : state)
        benchmark::DoNotOptimize(PanelizeFilmBox(b.table, n));
    state.SetComplexityN(state.range(0));
    ResetSession();
}

// The Gerber export of the panel the standard Panelize made: every copy written out.
void BM_GerberExportStandard(benchmark::State& state)
{
    ResetSession();
    PanelBoard b;
    BenchFolder folder("panelize_bench");
    tagDESIGNENV& env = GetDesignEnv();
    env.DesignLoaded = 1;
    SetGrid(env.Panels[0], state.range(0));
    env.CurrentPanel = 0;
    const TRct<int> window(-1, -1, kBoardSize + 1, kBoardSize + 1);
    PanelizeWindow(b.table, window);
    // The panel is made once, before the timing; its undo frames are dropped so that they are not
    // held through the export.
    ResetUndo();
    const std::string path = folder.path + "/standard.gbr";
    tagFILEFORMAT out = BenchGerberFormat();
    for (auto _ : state) {
        CGerberWriter writer(out);
        benchmark::DoNotOptimize(writer.WriteGerberLayer(b.table, 0, path));
    }
    std::error_code ec;
    // With an error_code a missing file does not throw; file_size then returns the largest
    // uintmax_t, so a counter near 1.8e19 means that no file was written.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, ec));
    state.SetComplexityN(state.range(0) * kBoardItems);
    state.SetItemsProcessed(state.iterations() * state.range(0) * kBoardItems);
    ResetSession();
}

// The same grid as a virtual panel: the board once inside a step-and-repeat statement.
void BM_GerberExportVirtual(benchmark::State& state)
{
    ResetSession();
    PanelBoard b;
    BenchFolder folder("panelize_bench");
    tagDESIGNENV& env = GetDesignEnv();
    env.DesignLoaded = 1;
    const int n = FindOrAddVirtualPanel(b.table, 10, static_cast<int>(state.range(0) / 10), kBoardSize + 254000,
                                        kBoardSize + 254000, true);
    AddLayerToVirtualPanel(b.table, n, 0);
    b.table.GetLayer(0)->Virtual = n;
    // Run once before the timing, so that the loop measures the writing alone, as in the standard
    // export.
    PanelizeFilmBox(b.table, n);
    const std::string path = folder.path + "/virtual.gbr";
    tagFILEFORMAT out = BenchGerberFormat();
    for (auto _ : state) {
        CGerberWriter writer(out);
        benchmark::DoNotOptimize(writer.WriteGerberLayer(b.table, 0, path));
    }
    std::error_code ec;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, ec));
    state.SetComplexityN(state.range(0));
    ResetSession();
}

void BM_VentPattern(benchmark::State& state)
{
    ResetSession();
    PanelBoard b;
    tagPANEL p;
    p.VentDcode = 10;
    p.VentLayer = 1;
    // A square film box of n flashes at a 0.05 inch pitch.
    const int side = static_cast<int>(std::sqrt(static_cast<double>(state.range(0))));
    // The side is cut to a whole number: 10000 gives 100 by 100 and a film of 12700000 units (5
    // inch), but 100000 gives 316 by 316, or 99856 places, while the fit still uses 100000.
    p.VentSpacingX = p.VentSpacingY = 127000;
    const int film = side * 127000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(VentPanel(b.table, p, {}, false, TPt<int>(0, 0), film, film));
        state.PauseTiming();
        ResetUndo();
        // Only layer 1 is emptied and given storage again; the board on layer 0 is not touched, so
        // Fill is not needed.
        b.table.GetLayer(1)->Clear(false);
        b.table.GetLayer(1)->Init(false);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ResetSession();
}

// A dot pattern of n flashes at a 0.05 inch pitch over an empty square area: the free area, the
// fill rows, the D-code and the placing with the panel-generated flag.
void BM_DotPattern(benchmark::State& state)
{
    ResetSession();
    PanelBoard b;
    CVTPatternDot dot;
    dot.size = 50800;
    dot.rowSpacing = dot.columnSpacing = 127000;
    // Half the column spacing, so the offset rows sit midway between the dots of their neighbours.
    dot.row2Offset = 63500;
    const int side = static_cast<int>(std::sqrt(static_cast<double>(state.range(0)))) * 127000;
    // Built once outside the loop and passed as const, so its construction is not in the measured
    // time.
    const CZandroPolyList area(CZandroRect(0, 0, side, side));
    CLayer* layer = b.table.GetLayer(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(dot.Generate(nullptr, layer, &area, tagPATTERNCLEARANCES{}, false, false));
        state.PauseTiming();
        // Has to be read before the layer is cleared. It shows the number really placed, which can
        // differ from the requested one through the rounded side and the row offset.
        state.counters["flashes"] = static_cast<double>(layer->GetSlotCount());
        ResetUndo();
        layer->Clear(false);
        layer->Init(false);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ResetSession();
}

BENCHMARK(BM_PanelizeStandard)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond)->Complexity();
// Reported in microseconds, unlike the others, as this run copies no items.
BENCHMARK(BM_PanelizeVirtual)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_GerberExportStandard)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_GerberExportVirtual)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_VentPattern)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_DotPattern)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
