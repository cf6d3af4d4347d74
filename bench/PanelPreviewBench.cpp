// The set-up's preview rebuild of an 18 x 24 inch panel with 10^2 to 10^4 placed copies of a
// 0.1 inch board (a grid of copies laid out by count), and a layer set on Top with a dot pattern
// and robber bars: the outline, the copies' outlines, the pattern around them (the Venting &&
// Thieving page current), the bars, the origin marks and the copies' numbers, then the information
// rows. Google Benchmark fits the growth over the copies.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/PanelBlock.h"
#include "panel/PanelData.h"
#include "panel/PanelLayerSet.h"
#include "panel/PanelPreview.h"
#include "panel/PanelSetupDlg.h"
#include "panel/TabDialog.h"
#include "panel/VTPattern.h"
#include "tests/support/FakeImageDesigns.h"

namespace {

// Times CPanelSetupDlg::UpdatePreview alone; the rest is untimed set-up held in one fixture. The
// fixture builds a one-item image design and a panel whose block holds it, stores a panel record
// on the panel and loads a working copy from that record. The many-copies layout is set in the
// working copy before the dialog is made over it, while the panel itself keeps one placed
// instance. The design-layer and image-design hooks are process globals, installed before the
// tables are filled and cleared after the blocks are gone.
constexpr int kInch = 2540000;

// Reports the venting page's kind and does nothing on update, so the dialog has that page without
// the cost of its controls.
class VentingPage final : public CTabDialog {
public:
    void UpdatePage() override {}
    int GetPageKind() const override { return kPageKindVentThiev; }
};

struct PreviewedPanel {
    CFakeImageDesigns designs;
    CApertureList imageApertures{true};
    CLayerTable image{&imageApertures};
    CApertureList panelApertures{true};
    CLayerTable panel{&panelApertures};
    CPanelData working;
    std::unique_ptr<CPanelSetupDlg> dialog;

    explicit PreviewedPanel(int copies)
    {
        SetDesignLayers(&LayerTableDesignLayers());
        SetImageDesigns(&designs);
        imageApertures.SetAperture(10, new CApRound(25400));
        image.Reset(0);
        image.InitAllLayers(false);
        panel.Reset(0);
        panel.InitAllLayers(false);
        image.GetLayer(0)->Type = LT_TOP;
        panel.GetLayer(0)->Type = LT_TOP;
        image.GetLayer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(kInch / 10, kInch / 10), 10, 0, 0, 0, false);
        auto* block = new CPanelBlock(&panel);
        CImageLyr top;
        top.number = 0;
        top.type = LT_TOP;
        top.extents = TRct<int>(0, 0, kInch / 10, kInch / 10);
        block->GetImage().FileName = "image.prdx";
        block->GetImage().LayerMap.Add(top);
        block->SetLayerMapping(0, 0);
        designs.LoadInto(*block, image);
        panel.RegisterBlock(block);
        block->GetImage().Layout.AddManualLocation(TPt<int>(kInch, kInch), 0, false);
        panel.AddInstance(block, CTransform(TPt<int>(kInch, kInch), 0), TPt<int>(kInch, kInch));
        auto record = std::make_unique<CPanelData>(&panel);
        CPanelLyrSet& set = record->layerSets->AppendNew();
        set.SetName("Top");
        set.AddLayer(0);
        set.SetPatternType(kPatternDot);
        set.dot.size = kInch / 50;
        set.dot.columnSpacing = set.dot.rowSpacing = kInch / 4;
        set.clearances.data = kInch / 50;
        set.robberBar = true;
        set.rbWidth = kInch / 4;
        set.rbClearance = kInch / 8;
        SetPanelData(panel, std::move(record));
        // The record has to be stored on the panel first, since the working copy is filled from
        // what GetPanelData returns.
        working.LoadFrom(*GetPanelData(panel), panel);
        working.layerSets->SetCurrent(working.layerSets->GetAt(0));
        CPanelImage& copy = *(*working.Images())[0];
        copy.Layout.Type = LAYOUT_NUM_COPIES;
        copy.Layout.CopiesX = 100;
        // Full rows of 100: 1000 copies give 100 by 10. A row of 0.1 inch boards with 0.05 inch
        // gaps spans 14.95 inch, 15.45 with the left margin, within the 18 inch width. Below 100
        // the division gives 0 rows, so the branch further down lays a single row instead.
        copy.Layout.CopiesY = copies / 100;
        copy.Layout.MinSpaceX = copy.Layout.MinSpaceY = kInch / 20;
        copy.Layout.LeftMargin = copy.Layout.BottomMargin = kInch / 2;
        if (copies < 100) {
            copy.Layout.CopiesX = copies;
            copy.Layout.CopiesY = 1;
        }
        dialog = std::make_unique<CPanelSetupDlg>(working, panel);
        std::vector<std::unique_ptr<CTabDialog>> pages;
        pages.push_back(std::make_unique<VentingPage>());
        dialog->OnInitDialog(std::move(pages));
        dialog->OnIdle();
    }
    ~PreviewedPanel()
    {
        // The dialog was built on working and panel, so it goes before the panel's blocks are
        // deleted.
        dialog.reset();
        panel.DeleteAllBlocks(0);
        SetImageDesigns(nullptr);
        SetDesignLayers(nullptr);
    }
};

void BM_PreviewRebuild(benchmark::State& state)
{
    PreviewedPanel p(static_cast<int>(state.range(0)));
    const CPanelImage& copy = *(*p.working.Images())[0];
    // Read before the loop, so the fixture's constructor must already have laid the copies out. A
    // count that is no multiple of 100, such as 250 (laid as 200), ends here; the timed loop then
    // runs no iteration.
    if (static_cast<int64_t>(copy.Layout.Locations.size()) != state.range(0))
        state.SkipWithError("the layout did not place every copy");
    for (auto _ : state) {
        p.dialog->UpdatePreview();
        benchmark::DoNotOptimize(p.dialog->Preview().DrawLayer());
    }
    // Taken once from the last rebuild, so it is the size of one preview, not a sum over the
    // iterations.
    state.counters["items"] =
        static_cast<double>(p.dialog->Preview().DrawLayer()->GetSlotCount() + p.dialog->Preview().MarksLayer()->GetSlotCount());
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_PreviewRebuild)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
