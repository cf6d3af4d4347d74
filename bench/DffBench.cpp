// The fabrication (DFF) checks over generated boards of 10^4, 10^5 and 10^6 items at constant
// density (a square grid of 0.1 inch pitch): SMT pads in pairs 6 mil apart, each pair in one mask
// opening (a bridge each), with a trace; a negative plane of thermals, every tenth with a trace's
// clearance over one spoke (starved); the registration of a pad layer against its drills apart
// (quadratic at worst, 10^3 and 10^4 points). Each check runs once per size, in a process of its
// own when run through --benchmark_filter; peak memory is the process's maximum resident size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/dff/DffChecks.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "bench/PeakRss.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/PolyItem.h"
#include "nc/NcItemKinds.h"
#include "nc/tools/NCToolTable.h"
#include "model/NcItems.h"

namespace {

constexpr int kPitch = 254000;  // 0.1 inch

struct DffBoard {
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    CAnalysisSetup setup;
    CNcToolLibrary tools;

    explicit DffBoard(int64_t items)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        SetNcTools(&tools);
        SetNcItems(&ProgramNcItemKinds());
        apertures.SetAperture(10, new CApSquare(50800, ApTypeSMT));  // 20 mil SMT pads
        apertures.SetAperture(11, new CApRound(10160));  // 4 mil traces
        apertures.SetAperture(12, new CApThermal(127000, 76200, false, ApShapeRound, ApTypeThruHole, 0));
        apertures.SetAperture(13, new CApRound(50800));  // a via's clearance
        table.Reset(0);
        table.InitAllLayers(false);
        SetCurrentLayerTable(&table);
        CLayer* top = table.GetLayer(0);
        top->Type = LT_TOP;
        CLayer* mask = table.GetLayer(1);
        mask->Type = LT_MASK_TOP;
        CLayer* plane = table.GetLayer(2);
        plane->Type = LT_PLANE_NEG;
        CLayer* drills = table.GetLayer(3);
        drills->Type = LT_NC;
        drills->GetNCToolTable()->AddSimpleTool(1, NC_TOOL_DRILL, 25400, NC_USAGE_BOTH, 0);
        // An item of the top layer is a pad or a trace: n / 3 cells of two pads and a trace.
        const int64_t cells = std::max<int64_t>(1, items / 3);
        const int side = static_cast<int>(std::ceil(std::sqrt(double(cells))));
        const int half = side / 2;
        std::vector<tagRUNITEM> run, planeRun;
        for (int64_t i = 0; i < cells; ++i) {
            const int x = (static_cast<int>(i % side) - half) * kPitch;
            const int y = (static_cast<int>(i / side) - half) * kPitch;
            for (int k = 0; k < 2; ++k) {
                tagRUNITEM pad;
                pad.type = ITEM_FLASH;
                pad.start = pad.end = TPt<int>(x + k * 66040, y);  // 6 mil apart
                pad.dcode = 10;
                run.push_back(pad);
            }
            tagRUNITEM trace;
            trace.type = ITEM_DRAW;
            trace.start = TPt<int>(x, y + 101600);
            trace.end = TPt<int>(x + 66040, y + 101600);
            trace.dcode = 11;
            run.push_back(trace);
            // One opening over both pads.
            mask->AddItem(new CDbPoly(x - 38100, y - 38100, x + 66040 + 38100, y + 38100), 0, false, false);
            tagRUNITEM thermal;
            thermal.type = ITEM_FLASH;
            thermal.start = thermal.end = TPt<int>(x, y);
            thermal.dcode = 12;
            planeRun.push_back(thermal);
            if (i % 10 == 0) {
                tagRUNITEM over;
                over.type = ITEM_FLASH;
                over.start = over.end = TPt<int>(x + 50000, y);
                over.dcode = 13;
                planeRun.push_back(over);
            }
        }
        top->AddRun(run.data(), run.size());
        plane->AddRun(planeRun.data(), planeRun.size());
        setup.AddPass("BENCH");
        setup.currentPass = 0;
        setup.maxErrors = 100000000;
        GetDesignEnv().MacroRunning = 1;  // no questions, no boxes
    }
    ~DffBoard()
    {
        ClearLayerPolyCache();
        SetCurrentLayerTable(nullptr);
        SetNcItems(nullptr);
        SetNcTools(nullptr);
        GetDesignEnv().MacroRunning = 0;
    }
    CAnalysisCheck& Check(int type)
    {
        CAnalysisCheck* c = setup.GetPass(0)->FindCheck(type);
        c->selected = 1;
        return *c;
    }
};

double PeakResidentMb() { return double(BenchPeakRssKb()) / 1024.0; }

// One check on its layer (-1 for the mask slivers): each iteration starts with an empty cache.
void BM_DffCheck(benchmark::State& state, int checkType, int layer)
{
    DffBoard board(state.range(0));
    CAnalysisCheck& check = board.Check(checkType);
    // A 2 mil over-etch leaves the thermals' ties (the default 8 mil would cut every one off).
    if (checkType == 86)
        dynamic_cast<CDFFCheck&>(check).size = 5080;
    int errors = 0;
    for (auto _ : state) {
        board.setup.ClearErrors();
        ClearLayerPolyCache();
        RunDffCheck(board.setup, check, layer);
        errors = board.setup.CountErrors();
    }
    state.SetComplexityN(state.range(0));
    state.counters["errors"] = errors;
    state.counters["peak_MB"] = PeakResidentMb();
}

// The registration of a layer of n flashes against n drills at the same places, the layer shifted
// by 5 mil (one error); the search ends at the first offset of 100 %.
void BM_DffRegistration(benchmark::State& state)
{
    DffBoard board(3);
    CLayer* top = board.table.GetLayer(4);
    top->Type = LT_TOP;
    CLayer* drills = board.table.GetLayer(3);
    const int64_t n = state.range(0);
    const int side = static_cast<int>(std::ceil(std::sqrt(double(n))));
    uint32_t seed = 12345;
    std::vector<tagRUNITEM> run;
    for (int64_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Irregular: a grid cell each, moved within it.
        const int x = static_cast<int>(i % side) * kPitch + static_cast<int>((seed >> 8) % 100000);
        const int y = static_cast<int>(i / side) * kPitch + static_cast<int>((seed >> 3) % 100000);
        drills->AddDrill(TPt<int>(x, y), 1, 1, 0, 0, 0, false);
        tagRUNITEM pad;
        pad.type = ITEM_FLASH;
        pad.start = pad.end = TPt<int>(x + 12700, y);
        pad.dcode = 10;
        run.push_back(pad);
    }
    top->AddRun(run.data(), run.size());
    board.setup.GetPass(0)->drillLayer = 3;
    int errors = 0;
    for (auto _ : state) {
        board.setup.ClearErrors();
        bool aborted = false;
        CheckLayerRegistration(board.setup, 4, 2540, aborted);
        errors = board.setup.CountErrors();
    }
    state.SetComplexityN(n);
    state.counters["errors"] = errors;
    state.counters["peak_MB"] = PeakResidentMb();
}

}  // namespace

#define PX_DFF_BENCH(name, type, layer)                                                                                \
    BENCHMARK_CAPTURE(BM_DffCheck, name, type, layer)                                                                  \
        ->RangeMultiplier(10)                                                                                          \
        ->Range(10000, 1000000)                                                                                        \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->Iterations(1)                                                                                                \
        ->Complexity(benchmark::oNLogN);
PX_DFF_BENCH(bridges, 83, 0)
PX_DFF_BENCH(smd_pitch, 88, 0)
PX_DFF_BENCH(smd_spacing, 89, 0)
PX_DFF_BENCH(starved_thermals, 85, 2)
PX_DFF_BENCH(isolated_thermals, 86, 2)
PX_DFF_BENCH(copper_slivers, 79, 0)
PX_DFF_BENCH(acid_traps, 78, 0)
PX_DFF_BENCH(resist_slivers, 80, 0)
PX_DFF_BENCH(pin_holes, 87, 2)
PX_DFF_BENCH(mask_slivers, 81, -1)
#undef PX_DFF_BENCH
BENCHMARK(BM_DffRegistration)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
