// The mill path check of one NC layer over generated panels of 10^3, 10^4 and 10^5 routs (closed
// squares of 0.4 inch on a 0.5 inch pitch, a 0.1 inch tool, every tenth one crossing its right
// neighbour), the indexed pair search beside the walk over every later item, in one run. Google
// Benchmark fits the growth of each over the sizes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/drc/DrcRun.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"

namespace {

constexpr int kRoutPitch = 1270000;  // 0.5 inch
constexpr int kRoutSide = 1016000;  // 0.4 inch
constexpr int kRoutTool = 254000;  // 0.1 inch

struct MillPanel {
    CNcToolLibrary library;
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    CAnalysisSetup setup;
    std::unique_ptr<CDrcContext> context;

    explicit MillPanel(int64_t routs)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        SetNcTools(&library);
        SetNcItems(&ProgramNcItemKinds());
        SetMillRouts(&ProgramMillRouts());
        table.Reset(0);
        table.InitAllLayers(false);
        SetCurrentLayerTable(&table);
        CLayer* nc = table.GetLayer(5);
        nc->Type = LT_NC;
        nc->GetNCToolTable()->AddSimpleTool(1, NC_TOOL_MILL, kRoutTool, NC_USAGE_BOTH, 0);
        const int side = static_cast<int>(std::ceil(std::sqrt(double(routs))));
        for (int64_t i = 0; i < routs; ++i) {
            const int x = static_cast<int>(i % side - side / 2) * kRoutPitch;
            const int y = static_cast<int>(i / side - side / 2) * kRoutPitch;
            // Every tenth square reaches into its neighbour's cut.
            const int w = i % 10 == 0 ? kRoutSide + kRoutPitch / 2 : kRoutSide;
            CDbMillPath p(1, 0, 0);
            const TPt<int> c[] = {{x, y}, {x + w, y}, {x + w, y + kRoutSide}, {x, y + kRoutSide}, {x, y}};
            for (int k = 1; k < 5; ++k)
                p.AddLine(c[k - 1], c[k], false);
            nc->AddItem(&p, 0, false, false);
        }
        setup.AddPass("BENCH");
        setup.currentPass = 0;
        setup.maxErrors = 10000000;
        GetDesignEnv().MacroRunning = 1;
        context = std::make_unique<CDrcContext>(setup);
    }
    ~MillPanel()
    {
        context.reset();
        SetCurrentLayerTable(nullptr);
        SetMillRouts(nullptr);
        SetNcItems(nullptr);
        SetNcTools(nullptr);
    }
};

void BM_MillCheck(benchmark::State& state, bool indexed)
{
    MillPanel panel(state.range(0));
    int errors = 0;
    for (auto _ : state) {
        panel.setup.ClearErrors();
        panel.context->CheckMillPaths(5, indexed);
        errors = panel.setup.GetPass(0)->Errors().GetCount();
    }
    state.SetComplexityN(state.range(0));
    state.counters["errors"] = errors;
}

}  // namespace

BENCHMARK_CAPTURE(BM_MillCheck, indexed, true)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oNLogN);
BENCHMARK_CAPTURE(BM_MillCheck, quadratic, false)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity();
BENCHMARK_MAIN();
