// The advanced panel on a generated image of 10^3 flashes and draws in one square inch, stepped by
// 10^2 to 10^4 instances in a grid about as wide as high: the image layout (MinimumSpace over a panel sized for the
// copies), the placing of the instances from the computed locations, the grouping of the instances
// into step-and-repeat patterns, and the Gerber export of the panel layer by its patterns beside
// the export of the same panel flattened (every copy written out); and the removal of a placed
// block of up to 10^5 instances; and the deletion of all part blocks or all blocks of a design of
// up to 10^5 parts. Google Benchmark fits the growth over the instances.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchGerber.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/PanelBlock.h"
#include "model/PartBlock.h"
#include "panel/ImageLayerMap.h"
#include "panel/PanelFlatten.h"
#include "panel/RegPatterns.h"
#include "tests/support/FakeImageDesigns.h"

namespace {

constexpr int kImageItems = 1000;
constexpr int kImageSize = 2540000;  // one inch square
constexpr int kGap = 254000;         // 0.1 inch between copies

// Columns of a grid of n copies as square as it divides (10 x 10, 40 x 25, 100 x 100): a panel of
// one column would pass the coordinate range.
int64_t GridColumns(int64_t n)
{
    int64_t c = 1;
    while (c * c < n)
        ++c;
    while (n % c != 0)
        ++c;
    return c;
}

// The image design and the panel design with one block of the image, its top layer mapped onto
// the panel's layer 0; the panel is sized for a grid of n copies.
struct AdvancedPanel {
    CUndoRecorder recorder;
    CFakeImageDesigns designs;
    CApertureList imageApertures{true};
    CLayerTable image{&imageApertures};
    CApertureList panelApertures{true};
    // Made after the image, so that its block goes before the block's design.
    CLayerTable panel{&panelApertures};
    CPanelBlock* block = nullptr;
    TRct<int> area;

    explicit AdvancedPanel(int64_t copies)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        SetUndoRecorder(&recorder);
        imageApertures.SetAperture(10, new CApRound(25400));
        image.Reset(0);
        image.InitAllLayers(false);
        panel.Reset(0);
        panel.InitAllLayers(false);
        SetCurrentLayerTable(&panel);
        CLayer* layer = image.GetLayer(0);
        layer->Type = LT_TOP;
        std::mt19937 rng(19);
        std::uniform_int_distribution<int> pos(0, kImageSize);
        for (int i = 0; i < kImageItems; ++i) {
            const TPt<int> a(pos(rng), pos(rng));
            if (i % 2 == 0)
                layer->AddFlash(a, 10, 0, 0, 0, false);
            else
                layer->AddDraw(a, TPt<int>(pos(rng), pos(rng)), 10, 0, 0, 0, false);
        }
        panel.GetLayer(0)->Type = LT_TOP;
        block = NewBlock();
        const int64_t columns = GridColumns(copies), rows = copies / columns;
        area = TRct<int>(0, 0, static_cast<int>(columns * (kImageSize + kGap) + kGap),
                         static_cast<int>(rows * (kImageSize + kGap) + kGap));
    }
    // A block of the image, its top layer mapped onto the panel's layer 0, registered with the panel.
    CPanelBlock* NewBlock()
    {
        auto* block = new CPanelBlock(&panel);
        CImageLyr top;
        top.number = 0;
        top.type = LT_TOP;
        top.extents = TRct<int>(0, 0, kImageSize, kImageSize);
        block->GetImage().FileName = "image.prdx";
        block->GetImage().LayerMap.Add(top);
        block->SetLayerMapping(0, 0);
        SetImageDesigns(&designs);
        designs.LoadInto(*block, image);
        block->SetAnchorOffset(ANCHOR_LOWER_LEFT);
        panel.RegisterBlock(block);
        CPanelImage& own = block->GetImage();
        own.Extents = TRct<int>(0, 0, kImageSize, kImageSize);
        own.Anchor = ANCHOR_LOWER_LEFT;
        CImageLayout& layout = own.Layout;
        layout.Type = LAYOUT_MINIMUM_SPACE;
        layout.MinSpaceX = layout.MinSpaceY = kGap;
        layout.MarginEdge = true;
        layout.LeftMargin = layout.RightMargin = layout.TopMargin = layout.BottomMargin = 0;
        return block;
    }
    ~AdvancedPanel()
    {
        SetImageDesigns(nullptr);
        SetCurrentLayerTable(nullptr);
        SetUndoRecorder(nullptr);
        SetDesignLayers(nullptr);
    }
    int Layout() { return block->GetImage().LayoutCopies(area, LAYOUT_KEEP_MIRROR); }
    void Place() { PlaceImageInstances(*block, block->GetImage(), &panel); }
};

void BM_ImageLayout(benchmark::State& state)
{
    ResetSession();
    AdvancedPanel p(state.range(0));
    int copies = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(copies = p.Layout());
    state.counters["copies"] = copies;
    state.SetComplexityN(state.range(0));
    ResetSession();
}

void BM_PlaceInstances(benchmark::State& state)
{
    ResetSession();
    AdvancedPanel p(state.range(0));
    p.Layout();
    for (auto _ : state) {
        p.Place();
        state.PauseTiming();
        ResetUndo();
        state.ResumeTiming();
    }
    state.counters["instances"] = static_cast<double>(p.block->GetInstances().size());
    state.SetComplexityN(state.range(0));
    ResetSession();
}

// A second block of the image laid out and placed beside the first (untimed), then removed with
// every instance it has.
void BM_RemoveBlock(benchmark::State& state)
{
    ResetSession();
    AdvancedPanel p(state.range(0));
    size_t removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CPanelBlock* extra = p.NewBlock();
        extra->GetImage().LayoutCopies(p.area, LAYOUT_KEEP_MIRROR);
        PlaceImageInstances(*extra, extra->GetImage(), &p.panel);
        ResetUndo();
        removed = extra->GetInstances().size();
        state.ResumeTiming();
        p.panel.RemoveBlock(extra);
    }
    state.counters["instances"] = static_cast<double>(removed);
    state.SetComplexityN(state.range(0));
    ResetSession();
}

// A design of n part blocks, one instance each on its work layer (made outside the timing), then
// every part block deleted at once (as a re-import does) or every block (as closing the design does).
template <bool kAllBlocks>
void BM_DeleteAllParts(benchmark::State& state)
{
    ResetSession();
    CUndoRecorder recorder;
    SetUndoRecorder(&recorder);
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures{true};
    CLayerTable design{&apertures};
    design.Reset(0);
    design.InitAllLayers(false);
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        design.Reset(0);
        design.InitAllLayers(false);
        for (int i = 0; i < n; ++i) {
            auto* part = new CPartBlock();
            part->Id = i + 1;
            design.AddInstance(part, CTransform(), TPt<int>(i * 1000, 0));
        }
        ResetUndo();
        state.ResumeTiming();
        if constexpr (kAllBlocks)
            design.DeleteAllBlocks(0);
        else
            design.DeleteAllPartBlocks();
    }
    state.counters["blocks"] = static_cast<double>(n);
    state.SetComplexityN(state.range(0));
    design.Reset(0);
    SetDesignLayers(nullptr);
    SetUndoRecorder(nullptr);
    ResetSession();
}
void BM_DeleteAllPartBlocks(benchmark::State& state) { BM_DeleteAllParts<false>(state); }
void BM_DeleteAllBlocks(benchmark::State& state) { BM_DeleteAllParts<true>(state); }

void BM_FindRegPatterns(benchmark::State& state)
{
    ResetSession();
    AdvancedPanel p(state.range(0));
    p.Layout();
    p.Place();
    std::vector<CRegPattern> patterns;
    for (auto _ : state) {
        patterns.clear();
        benchmark::DoNotOptimize(FindRegPatterns(&p.panel, patterns));
    }
    state.counters["patterns"] = static_cast<double>(patterns.size());
    state.SetComplexityN(state.range(0));
    ResetSession();
}

// The panel layer written with the image once inside a step-and-repeat statement.
void BM_GerberExportPatterns(benchmark::State& state)
{
    ResetSession();
    AdvancedPanel p(state.range(0));
    p.Layout();
    p.Place();
    BenchFolder folder("advanced_panel_bench");
    const std::string path = folder.path + "/patterns.gbr";
    tagFILEFORMAT out = BenchGerberFormat();
    for (auto _ : state) {
        CGerberWriter writer(out);
        benchmark::DoNotOptimize(writer.WriteGerberLayer(p.panel, 0, path));
    }
    std::error_code ec;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, ec));
    state.SetComplexityN(state.range(0));
    ResetSession();
}

// The same panel flattened by its block: every copy on the panel layer, written out.
void BM_GerberExportFlattened(benchmark::State& state)
{
    ResetSession();
    AdvancedPanel p(state.range(0));
    p.Layout();
    p.Place();
    if (!FlattenPanelBlock(*p.block, &p.panel)) {
        state.SkipWithError("flatten failed");
        return;
    }
    ResetUndo();
    BenchFolder folder("advanced_panel_bench");
    const std::string path = folder.path + "/flattened.gbr";
    tagFILEFORMAT out = BenchGerberFormat();
    for (auto _ : state) {
        CGerberWriter writer(out);
        benchmark::DoNotOptimize(writer.WriteGerberLayer(p.panel, 0, path));
    }
    std::error_code ec;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, ec));
    state.SetComplexityN(state.range(0) * kImageItems);
    state.SetItemsProcessed(state.iterations() * state.range(0) * kImageItems);
    ResetSession();
}

}  // namespace

BENCHMARK(BM_ImageLayout)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_PlaceInstances)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_RemoveBlock)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_DeleteAllPartBlocks)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_DeleteAllBlocks)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_FindRegPatterns)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_GerberExportPatterns)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_GerberExportFlattened)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
