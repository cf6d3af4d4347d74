// Custom apertures on generated designs of n customs, each flashed once: ConvertCustomDCodes on
// rounds and squares of distinct sizes (every one converts), and ConsolidateCustoms on pairs of
// equal rectangles, the second of each pair turned by 30 degrees (half merge; the comparison is
// over pairs, n^2). Google Benchmark fits the growth; the design is made outside the timing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "apertures/ApPorts.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "apertures/IntrinsicMatcher.h"
#include "appsvc/Env.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "fab/CustomConsolidate.h"
#include "layers/ConvertCustoms.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "platform/Paths.h"

namespace {

// Builds designs full of custom apertures and times two commands that reduce them. Rect and Disc
// make the outlines, and Design turns each into a custom definition, a D-code and one flash on
// layer 0, then publishes the table and the aperture list through process-wide pointers. Each
// benchmark builds its design and frees it with the timer paused, and reports a count as a counter
// so that the effect of the command can be checked beside its time.
tagADPRIM* Rect(int w, int h, double degrees)
{
    auto* p = new tagADPOLYGON;
    const double a = degrees * std::acos(-1.0) / 180.0;
    const double c[4][2] = {{-w / 2.0, -h / 2.0}, {w / 2.0, -h / 2.0}, {w / 2.0, h / 2.0}, {-w / 2.0, h / 2.0}};
    // Each corner is turned about the origin and rounded to whole units. For 100000 by 50000 at 30
    // degrees, the corner (50000, 25000) becomes (30801, 46651), so a turned rectangle matches its
    // twin only within rounding.
    for (const auto& q : c)
        p->pts.push_back({static_cast<int>(std::lround(q[0] * std::cos(a) - q[1] * std::sin(a))),
                          static_cast<int>(std::lround(q[0] * std::sin(a) + q[1] * std::cos(a)))});
    // The outline is closed by repeating its first point, so pts holds five entries while n counts
    // the four corners.
    p->pts.push_back(p->pts.front());
    p->n = 4;
    return p;
}

tagADPRIM* Disc(int d)
{
    auto* c = new tagADCIRCLE;
    c->diameter = d;
    return c;
}

// Replaces shared pointers, so a design must be destroyed before the next is made.
struct Design {
    CUndoRecorder recorder;
    CIntrinsicRecogniser recogniser;
    std::unique_ptr<CApertureList> apertures;
    std::unique_ptr<CLayerTable> table;
    // kind 0: rounds and squares; kind 1: pairs of rectangles, the second turned.
    Design(int64_t n, int kind)
    {
        ResetSession();
        SetApplicationDataFolder(PRADELIX_RESOURCE_DIR);
        SetDesignLayers(&LayerTableDesignLayers());
        SetUndoRecorder(&recorder);
        SetShapeRecogniser(&recogniser);
        apertures = std::make_unique<CApertureList>(true);
        table = std::make_unique<CLayerTable>(apertures.get());
        table->Reset(0);
        table->InitAllLayers(false);
        table->GetLayer(0)->Type = LT_TOP;
        SetCurrentLayerTable(table.get());
        SetDesignApertureList(apertures.get());
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().Undo = 1;
        for (int64_t i = 0; i < n; ++i) {
            // Kind 1 halves the index so that neighbours share a size: 4 and 5 both get step 2, a
            // rectangle of 102000 by 50000, upright and then turned. Kind 0 uses the index itself,
            // giving a disc of 20000, a square of 20500, a disc of 21000 and so on, with no size
            // repeated.
            const int step = static_cast<int>(kind == 0 ? i : i / 2);
            tagADPRIM* prim = kind == 0 ? (i % 2 ? Rect(20000 + 500 * step, 20000 + 500 * step, 0)
                                                 : Disc(20000 + 500 * step))
                                        : Rect(100000 + 1000 * step, 50000, i % 2 ? 30.0 : 0.0);
            // The definition comes first because the D-code's aperture refers to it by the
            // returned number.
            const int def = apertures->AddCustomAp("C" + std::to_string(i), CGraphic(prim), -1);
            const int d = kFirstUserDCode + static_cast<int>(i);
            apertures->SetAperture(d, new CApCustom(def, 0, apertures.get()));
            table->GetLayer(0)->AddFlash(TPt<int>(static_cast<int>(i) * 300000, 0), d, 0, 0, 0, false);
        }
    }
    // The shared pointers to the table and list are cleared before either is freed, and the table
    // goes before the list it was built on. The recogniser and recorder are members that outlive
    // this body, so clearing their pointers here is early enough.
    ~Design()
    {
        SetCurrentLayerTable(nullptr);
        SetDesignApertureList(nullptr);
        table.reset();
        apertures.reset();
        SetShapeRecogniser(nullptr);
        SetUndoRecorder(nullptr);
        SetDesignLayers(nullptr);
        ResetSession();
    }
};

void BM_ConvertCustomDCodes(benchmark::State& state)
{
    int converted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<Design>(state.range(0), 0);
        state.ResumeTiming();
        // Takes no table or list, so it depends on the pointers set by the Design constructor.
        converted = ConvertCustomDCodes(1.0, -1, false);
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
    }
    state.counters["converted"] = converted;
    state.SetComplexityN(state.range(0));
}

void BM_ConsolidateCustoms(benchmark::State& state)
{
    int remaining = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<Design>(state.range(0), 1);
        state.ResumeTiming();
        ConsolidateCustoms(*d->table, kConsolidateTolerance, kConsolidateAngleTolerance);
        state.PauseTiming();
        // Counted before the reset, which frees the aperture list. If every pair merges, 1000
        // customs leave 500.
        remaining = CountCustoms(*d->apertures);
        d.reset();
        state.ResumeTiming();
    }
    state.counters["remaining"] = remaining;
    state.SetComplexityN(state.range(0));
}

}  // namespace

// D-codes 10 to 9999 hold at most 9,990 customs; one run of each size (10^4 takes minutes).
BENCHMARK(BM_ConvertCustomDCodes)->Arg(100)->Arg(1000)->Arg(9900)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity();
// Fitted to the square because the possible pairs grow that way: 4950 for 100 customs, about 49
// million for 9900.
BENCHMARK(BM_ConsolidateCustoms)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(9900)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNSquared);

BENCHMARK_MAIN();
