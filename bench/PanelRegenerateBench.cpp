// The regeneration a confirmed Advanced Panelization runs, over an image of 10^4 to 10^6 items
// (half flashes, half draws) placed four times on an 18 x 24 inch panel whose Top layer also holds
// an earlier generation of as many items: the working copy loaded from the design, the generated
// items deleted, the images handed back to their block, the border and a robber-bar set laid.
// Google Benchmark fits the growth over the items.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/PanelBlock.h"
#include "model/UndoRecorder.h"
#include "panel/PanelData.h"
#include "panel/PanelGenerate.h"
#include "panel/PanelLayerSet.h"
#include "panel/VTPattern.h"
#include "tests/support/FakeImageDesigns.h"

namespace {

constexpr int kInch = 2540000;

struct RegeneratedPanel {
    CUndoRecorder recorder;
    CFakeImageDesigns designs;
    CApertureList imageApertures{true};
    CLayerTable image{&imageApertures};
    CApertureList panelApertures{true};
    CLayerTable panel{&panelApertures};
    CPanelBlock* block = nullptr;
    int64_t items = 0;

    explicit RegeneratedPanel(int64_t n) : items(n)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        SetUndoRecorder(&recorder);
        SetImageDesigns(&designs);
        imageApertures.SetAperture(10, new CApRound(25400));
        panelApertures.SetAperture(10, new CApRound(25400));
        image.Reset(0);
        image.InitAllLayers(false);
        panel.Reset(0);
        panel.InitAllLayers(false);
        SetCurrentLayerTable(&panel);
        image.GetLayer(0)->Type = LT_TOP;
        panel.GetLayer(0)->Type = LT_TOP;
        std::mt19937 rng(23);
        std::uniform_int_distribution<int> pos(0, 4 * kInch);
        for (int64_t i = 0; i < n; ++i) {
            const TPt<int> a(pos(rng), pos(rng));
            if (i % 2 == 0)
                image.GetLayer(0)->AddFlash(a, 10, 0, 0, 0, false);
            else
                image.GetLayer(0)->AddDraw(a, TPt<int>(pos(rng), pos(rng)), 10, 0, 0, 0, false);
        }
        block = new CPanelBlock(&panel);
        CImageLyr top;
        top.number = 0;
        top.type = LT_TOP;
        top.extents = TRct<int>(0, 0, 4 * kInch, 4 * kInch);
        block->GetImage().FileName = "image.prdx";
        block->GetImage().LayerMap.Add(top);
        block->SetLayerMapping(0, 0);
        designs.LoadInto(*block, image);
        block->SetAnchorOffset(ANCHOR_LOWER_LEFT);
        panel.RegisterBlock(block);
        block->GetImage().Layout.Type = LAYOUT_MANUAL;
        for (const TPt<int>& p : {TPt<int>(2 * kInch, 2 * kInch), TPt<int>(10 * kInch, 2 * kInch),
                                  TPt<int>(2 * kInch, 12 * kInch), TPt<int>(10 * kInch, 12 * kInch)}) {
            block->GetImage().Layout.AddManualLocation(p, 0, false);
            panel.AddInstance(block, CTransform(p, 0), p);
        }
        auto record = std::make_unique<CPanelData>(&panel);
        CPanelLyrSet& set = record->layerSets->AppendNew();
        set.AddLayer(0);
        set.robberBar = true;
        set.rbWidth = kInch / 4;
        set.rbClearance = kInch / 8;
        SetPanelData(panel, std::move(record));
    }
    // An earlier generation on Top, as many items as the image holds, spread over the panel.
    void Earlier()
    {
        std::mt19937 rng(29);
        std::uniform_int_distribution<int> x(0, 18 * kInch), y(0, 24 * kInch);
        CLayer* top = panel.GetLayer(0);
        // The slots the last run unhooked go first, so that every run starts from the same store.
        top->PurgeDeletedItems();
        for (int64_t i = 0; i < items; ++i)
            top->AddFlash(TPt<int>(x(rng), y(rng)), 10, kPanelGeneratedFlag, 0, 0, false);
    }
    ~RegeneratedPanel()
    {
        panel.DeleteAllBlocks(0);
        SetImageDesigns(nullptr);
        SetCurrentLayerTable(nullptr);
        SetUndoRecorder(nullptr);
        SetDesignLayers(nullptr);
    }
};

void BM_Regenerate(benchmark::State& state)
{
    RegeneratedPanel p(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        p.Earlier();
        state.ResumeTiming();
        CPanelData working;
        working.LoadFrom(*GetPanelData(p.panel), p.panel);
        benchmark::DoNotOptimize(RegeneratePanel(working, p.panel));
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_Regenerate)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
