// Drawn-text character finding on generated silkscreens of 10^4 to 10^5 strokes: rows of E, L, P
// and T drawn with a round pen, a set that defines the four, and the preparation and
// identification of a whole-layer conversion. The layer is made again outside the timing for each
// run; Google Benchmark fits the growth.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Env.h"
#include "commands/edit/CustomExplode.h"
#include "core/Session.h"
#include "fab/drawn/CharData.h"
#include "fab/drawn/CharDefs.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"

namespace {

using Glyph = std::vector<std::array<int, 4>>;

// Each stroke is x1, y1, x2, y2 on a grid 4 wide and 6 high. The order E, L, P, T must match the
// "ELPT" string that names the definitions; the mask keeps any k within the four.
const Glyph& GlyphOf(int k)
{
    static const Glyph glyphs[4] = {
        {{0, 0, 0, 6}, {0, 0, 4, 0}, {0, 3, 3, 3}, {0, 6, 4, 6}},
        {{0, 0, 0, 6}, {0, 0, 4, 0}},
        {{0, 0, 0, 6}, {0, 6, 4, 6}, {4, 6, 4, 3}, {4, 3, 0, 3}},
        {{2, 0, 2, 6}, {0, 6, 4, 6}},
    };
    return glyphs[k & 3];
}

// Returns the strokes as items of the layer, in drawing order, because a character definition is
// made from them. Each is fetched right after its draw, while it is still the last item. The
// silkscreen loop ignores the result.
std::vector<CDbItem*> Draw(CLayer& layer, const Glyph& g, int x, int y, int pen)
{
    std::vector<CDbItem*> items;
    for (const auto& s : g) {
        layer.AddDraw(TPt<int>(x + s[0] * 1000, y + s[1] * 1000), TPt<int>(x + s[2] * 1000, y + s[3] * 1000), pen, 0, 0,
                      0, false);
        items.push_back(layer.GetLastItem());
    }
    return items;
}

// Layer 0 is the silkscreen, layer 1 holds the four characters the set learns from, and layer 2 is
// left empty as the destination.
struct SilkDesign {
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    std::unique_ptr<CCharDefs> set;
    explicit SilkDesign(int64_t strokes)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        table.Reset(0);
        table.InitAllLayers(false);
        const int pen = apertures.FindOrAddRound(1000, true);
        set = std::make_unique<CCharDefs>(table);
        CLayer& learn = *table.GetLayer(1);
        for (int k = 0; k < 4; ++k)
            set->AddCharDef("ELPT"[k], Draw(learn, GlyphOf(k), k * 10000, 0, pen), false, 0);
        CLayer& silk = *table.GetLayer(0);
        // The four glyphs have 4, 2, 4 and 2 strokes, 3 on average. This estimate only shapes the
        // rows; the loop below ends on the strokes really drawn.
        const int64_t chars = strokes / 3;
        const int64_t perRow = static_cast<int64_t>(std::sqrt(double(chars))) + 1;
        int64_t drawn = 0;
        for (int64_t c = 0; drawn < strokes; ++c) {
            // Multiplying by 7 steps through the glyphs backwards: c = 0, 1, 2, 3 gives 0, 3, 2,
            // 1, so E, T, P, L, each equally often.
            const Glyph& g = GlyphOf(static_cast<int>((c * 7) % 4));
            // A glyph is 4000 wide and 6000 high, plus the 1000 pen, so these steps leave 1000
            // clear between characters and 3000 between rows.
            Draw(silk, g, static_cast<int>((c % perRow) * 6000), static_cast<int>((c / perRow) * 10000), pen);
            drawn += static_cast<int64_t>(g.size());
        }
        silk.GetExtents(true);
    }
    ~SilkDesign()
    {
        // The set was made over the table, so it goes before the table and while the design layers
        // are still installed.
        set.reset();
        SetDesignLayers(nullptr);
    }
};

void BM_DrawnTextFinding(benchmark::State& state)
{
    ResetSession();
    // Installed before any design is made, and taken out again after the loop because it is
    // global. It places a custom graphic at the origin.
    SetCharGraphicExploder([](CLayer& layer, const CCustomAp& def) {
        return AddCustomGraphic(layer, def, TPt<int>(0, 0), 0, false, false);
    });
    size_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<SilkDesign>(state.range(0));
        CCharDefs& set = *d->set;
        CLayer& silk = *d->table.GetLayer(0);
        set.SetSourceLayer(&silk);
        set.SetDestinationLayer(d->table.GetLayer(2));
        state.ResumeTiming();
        // Only these three calls are timed. They run in this order on the source and destination
        // set above: prepare the layer, allocate the candidates, then identify.
        set.PrepareSourceLayer(silk.GetExtents(false));
        set.AllocateCandidates();
        set.IdentifyCharacters(set.GetSortedCharDefs(), true, false, "bench");
        state.PauseTiming();
        // Read before the design is freed, since the set belongs to it. Finding nothing fails the
        // run; any other count is only reported.
        found = set.Found().size();
        if (found == 0)
            state.SkipWithError("nothing found");
        d.reset();
        state.ResumeTiming();
    }
    state.counters["found"] = static_cast<double>(found);
    // The size is the number of strokes, not of characters: 30000 strokes make 10000 characters.
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    SetCharGraphicExploder(nullptr);
    ResetSession();
}

BENCHMARK(BM_DrawnTextFinding)
    ->Name("DrawnText/Finding")
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace

BENCHMARK_MAIN();
