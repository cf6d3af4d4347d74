// Consolidate Vectored Items on generated layers of 10^3 to 10^6 draws: chains of 40 touching draws
// on a grid, in four kinds (see kKinds). The layer is made again outside the timing for each run;
// Google Benchmark fits the growth.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "fab/VectorConsolidate.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"

namespace {

constexpr int kChain = 40;  // draws per chain
constexpr int kStep = 5000;  // draw length, 50 micrometres
constexpr int kTolerance = 1270;  // the command's default

struct tagCHAINKIND {
    const char* name;
    bool gaps;  // every fourth joint a gap within the tolerance
    int dcodes;  // D-codes, one per chain in turn
    bool mixed;  // every third chain clear, stored in eight blocks of chains, each dark then clear
    bool shuffled;  // draws stored in random order (and direction) instead of along their chains
    bool combine;  // join across D-codes
};

constexpr tagCHAINKIND kKinds[] = {
    {"Touching/OneDCode/Dark/InOrder", false, 1, false, false, true},
    {"Touching/OneDCode/Dark/Shuffled", false, 1, false, true, true},
    {"Gaps/FourDCodes/Dark/Shuffled", true, 4, false, true, false},
    {"Gaps/FourDCodes/Mixed/Shuffled", true, 4, true, true, true},
};

struct ChainDesign {
    CUndoRecorder recorder;
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    ChainDesign(int64_t items, const tagCHAINKIND& kind)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        SetUndoRecorder(&recorder);
        for (int d = 0; d < 4; ++d)
            apertures.SetAperture(10 + d, new CApRound(2000 + 500 * d));
        table.Reset(0);
        table.InitAllLayers(false);
        CLayer& l = *table.GetLayer(0);
        l.Type = LT_TOP;
        l.Visibility = 1;
        SetCurrentLayerTable(&table);
        struct Draw {
            TPt<int> a, b;
            int dcode;
            uint32_t flags;
            int64_t run;  // stored run: mixed layers are eight blocks of chains, dark then clear
        };
        std::vector<Draw> draws;
        draws.reserve(static_cast<size_t>(items));
        const int64_t chains = (items + kChain - 1) / kChain;
        const int64_t side = static_cast<int64_t>(std::sqrt(double(chains))) + 1;
        for (int64_t c = 0; c < chains; ++c) {
            // A zigzag along x, one chain per grid row cell.
            const int x0 = static_cast<int>((c % side) * (kChain + 2) * kStep);
            const int y0 = static_cast<int>((c / side) * 4 * kStep);
            const int dcode = 10 + static_cast<int>(c % kind.dcodes);
            const uint32_t flags = kind.mixed && c % 3 == 2 ? static_cast<uint32_t>(IF_CLEAR) : 0u;
            TPt<int> p(x0, y0);
            for (int k = 0; k < kChain && static_cast<int64_t>(draws.size()) < items; ++k) {
                TPt<int> q(p.x + kStep, y0 + (k % 2 ? 0 : kStep));
                draws.push_back({p, q, dcode, flags, kind.mixed ? (c * 8 / chains) * 2 + (flags ? 1 : 0) : 0});
                p = q;
                if (kind.gaps && k % 4 == 3)
                    p = TPt<int>(p.x + kTolerance / 2, p.y);
            }
        }
        if (kind.shuffled) {
            std::mt19937 random(12345);
            std::shuffle(draws.begin(), draws.end(), random);
            for (Draw& d : draws)
                if (random() % 2)
                    std::swap(d.a, d.b);
        }
        std::stable_sort(draws.begin(), draws.end(), [](const Draw& a, const Draw& b) { return a.run < b.run; });
        for (const Draw& d : draws)
            l.AddDraw(d.a, d.b, d.dcode, d.flags, 0, 0, false);
        l.GetExtents(true);
    }
    ~ChainDesign()
    {
        SetCurrentLayerTable(nullptr);
        SetUndoRecorder(nullptr);
        SetDesignLayers(nullptr);
    }
};

void BM_Consolidate(benchmark::State& state)
{
    ResetSession();
    const tagCHAINKIND& kind = kKinds[state.range(1)];
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<ChainDesign>(state.range(0), kind);
        GetDesignEnv().Undo = 0;
        SetUndoEnabled(false);
        const int before = d->table.GetLayer(0)->CountItems(false, ITEM_LIST_END);
        state.ResumeTiming();
        ConsolidateLayerVectors(d->table, 0, kTolerance, kind.combine);
        state.PauseTiming();
        const int after = d->table.GetLayer(0)->CountItems(false, ITEM_LIST_END);
        state.counters["items after"] = after;
        d.reset();
        state.ResumeTiming();
        if (after * 10 > before) {
            state.SkipWithError("the layer was not consolidated");
            break;
        }
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ResetSession();
}

void ConsolidateSizes(benchmark::internal::Benchmark* b, int kind)
{
    for (int64_t n : {1000, 10000, 100000, 1000000})
        b->Args({n, kind});
}

#define PX_CONSOLIDATE_KIND(k)                                                             \
    BENCHMARK(BM_Consolidate)                                                              \
        ->Name(std::string("Consolidate/") + kKinds[k].name)                               \
        ->Apply([](benchmark::internal::Benchmark* b) { ConsolidateSizes(b, k); })         \
        ->Unit(benchmark::kMillisecond)                                                    \
        ->Complexity(benchmark::oNLogN)
PX_CONSOLIDATE_KIND(0);
PX_CONSOLIDATE_KIND(1);
PX_CONSOLIDATE_KIND(2);
PX_CONSOLIDATE_KIND(3);

}  // namespace

BENCHMARK_MAIN();
