// Layer spread: the auto grid, the cells by row and by column, the spacings that stay as typed,
// refused grids, the macro's leaving out of extra layers, and the one undo frame of the copies.
#include <gtest/gtest.h>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "io/export/LayerSpread.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support/Units.h"

namespace {

// Counts the frames opened and keeps the label of each one closed, so a test can tell one frame
// around all copies from a frame per copy. A null label is stored as an empty string.
class CSpreadUndoLog : public CNullUndoRecorder {
public:
    void BeginUndoFrame() override { ++begun; }
    void EndUndoFrame(const char* label) override { labels.emplace_back(label ? label : ""); }
    int begun = 0;
    std::vector<std::string> labels;
};

class LayerSpreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(true);
        m_apertures->SetShape(10, ApShapeRound, kInch / 100, kInch / 100, ApTypeThruHole, -1);
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        GetDesignEnv().FilmBox.Width = 18 * kInch;
        GetDesignEnv().FilmBox.Height = 14 * kInch;
        SetUndoRecorder(&m_undo);
    }
    void TearDown() override
    {
        // The recorder pointer refers to m_undo, which dies with the fixture, so it is taken back
        // first. The design goes next: m_apertures is declared after it and would otherwise be
        // destroyed while the design still points to it.
        SetUndoRecorder(nullptr);
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    tagLYRSPREAD& settings() { return GetDesignEnv().LayerSpread; }
    CLayer* Layer(int n) { return m_design->GetLayer(n); }
    // A 2 x 1 inch board outline on each of the first n layers.
    void Boards(int n)
    {
        for (int i = 0; i < n; ++i) {
            // Two flashes at opposite corners are enough to set the extents. Each board thus
            // counts as two items, which the copy tests multiply by the number of layers spread.
            ASSERT_TRUE(Layer(i)->AddFlash(TPt<int>(kInch, kInch), 10, 0, 0, 0, false));
            ASSERT_TRUE(Layer(i)->AddFlash(TPt<int>(3 * kInch, 2 * kInch), 10, 0, 0, 0, false));
            Layer(i)->Visibility = 1;
        }
    }
    // The order is indexed by layer number and holds the layer's position in the spread;
    // kSpreadNoPosition leaves a layer out. The extents depend on the chosen layers, so they are
    // read last.
    tagSPREADRUN Run(int n)
    {
        tagSPREADRUN run;
        run.order.assign(static_cast<size_t>(m_design->GetCount()), kSpreadNoPosition);
        for (int i = 0; i < n; ++i)
            run.order[static_cast<size_t>(i)] = i;
        run.count = n;
        GetSpreadDataExtents(*m_design, run);
        return run;
    }

    std::unique_ptr<CLayerTable> m_design;
    CSpreadUndoLog m_undo;

private:
    pxtest::TempFolder m_folder{"spread"};
    std::unique_ptr<CApertureList> m_apertures;
};

}  // namespace

TEST_F(LayerSpreadTest, FiveLayersAutoGridRowMajor)
{
    Boards(5);
    // Auto mode picks the grid itself and takes TabX and TabY as gaps between the data's edges.
    // Five layers get 3 x 2, although the film has room for more than three steps of about 2.5
    // inches side by side.
    settings().Options = kSpreadAutoMode | kSpreadRowMajor;
    settings().TabX = kInch / 2;
    settings().TabY = kInch / 2;
    tagSPREADRUN run = Run(5);
    EXPECT_TRUE(FitSpreadGrid(run, settings(), 18 * kInch, 14 * kInch));
    EXPECT_EQ(settings().Columns, 3);
    EXPECT_EQ(settings().Rows, 2);
    // The typed gaps stay; the steps add the data size (2.02 x 1.01 inches with the pads).
    EXPECT_EQ(settings().TabX, kInch / 2);
    EXPECT_EQ(run.stepX, kInch / 2 + run.extents.x2 - run.extents.x1);
    ASSERT_TRUE(LayoutSpreadCells(run, settings(), 18 * kInch, 14 * kInch, 0, 0));
    ASSERT_EQ(run.cells.size(), 5u);
    // 3 in the first row, 2 in the second.
    EXPECT_EQ(run.cells[1].y1, run.cells[0].y1);
    EXPECT_EQ(run.cells[2].y1, run.cells[0].y1);
    EXPECT_EQ(run.cells[3].y1, run.cells[0].y1 + run.stepY);
    EXPECT_EQ(run.cells[3].x1, run.cells[0].x1);
    EXPECT_EQ(run.cells[4].x1, run.cells[1].x1);
    // Moved by half of what the far edges leave of the film, not centred about the data.
    const TRct<int>& e = run.extents;
    // In round numbers the far edge of the third column is at 3 + 2 x 2.5 = 8 inches. That leaves
    // 10 of the film's 18, so the cells move right by 5.
    EXPECT_EQ(run.cells[0].x1, e.x1 + (18 * kInch - (e.x2 + 2 * run.stepX)) / 2);
    EXPECT_EQ(run.cells[0].y1, e.y1 + (14 * kInch - (e.y2 + run.stepY)) / 2);

    // A second run gives the same layout.
    tagSPREADRUN again = Run(5);
    // If the first run had stored the step in TabX, this one would add the data size a second time
    // and the cells would move apart.
    FitSpreadGrid(again, settings(), 18 * kInch, 14 * kInch);
    ASSERT_TRUE(LayoutSpreadCells(again, settings(), 18 * kInch, 14 * kInch, 0, 0));
    EXPECT_EQ(again.cells, run.cells);
}

TEST_F(LayerSpreadTest, ColumnMajorStacksUpwards)
{
    Boards(3);
    // With auto mode off the grid is taken as given, and TabX and TabY are whole steps from cell
    // to cell. With two rows, the third layer starts a new column at the height of the first.
    settings().Options = 0;
    settings().Rows = 2;
    settings().Columns = 2;
    settings().TabX = 5 * kInch;
    settings().TabY = 3 * kInch;
    tagSPREADRUN run = Run(3);
    EXPECT_TRUE(FitSpreadGrid(run, settings(), 18 * kInch, 14 * kInch));
    ASSERT_TRUE(LayoutSpreadCells(run, settings(), 18 * kInch, 14 * kInch, kInch, 0));
    ASSERT_EQ(run.cells.size(), 3u);
    EXPECT_EQ(run.cells[1].x1, run.cells[0].x1);
    EXPECT_EQ(run.cells[1].y1, run.cells[0].y1 + 3 * kInch);
    EXPECT_EQ(run.cells[2].x1, run.cells[0].x1 + 5 * kInch);
    EXPECT_EQ(run.cells[2].y1, run.cells[0].y1);
}

TEST_F(LayerSpreadTest, FilmNarrowerThanOneStep)
{
    Boards(4);
    settings().Options = kSpreadAutoMode;
    tagSPREADRUN run = Run(4);
    // A step takes in the 2 inches of data, so a film 1 inch wide can't hold it. The result is
    // false, but the 2 x 2 grid for four layers is still stored.
    EXPECT_FALSE(FitSpreadGrid(run, settings(), kInch, 14 * kInch));
    EXPECT_EQ(settings().Columns, 2);
    EXPECT_EQ(settings().Rows, 2);
}

TEST_F(LayerSpreadTest, RefusedGrids)
{
    Boards(2);
    tagSPREADRUN run = Run(2);
    settings().Rows = 0;
    settings().Columns = 3;
    EXPECT_FALSE(LayoutSpreadCells(run, settings(), 18 * kInch, 14 * kInch, 0, 0));
    // 65536 x 65536 is 2 to the power 32, which leaves 0 in 32 bits. The grid has to be refused
    // with no cells laid out.
    settings().Rows = 1 << 16;
    settings().Columns = 1 << 16;  // the product overflows 32 bits
    EXPECT_FALSE(LayoutSpreadCells(run, settings(), 18 * kInch, 14 * kInch, 0, 0));
    EXPECT_TRUE(run.cells.empty());
}

TEST_F(LayerSpreadTest, CopiesInOneUndoFrame)
{
    Boards(2);
    settings().Options = kSpreadAutoMode | kSpreadRowMajor;
    settings().Layer = 5;
    ASSERT_TRUE(SpreadVisibleLayers(*m_design));
    EXPECT_EQ(Layer(5)->CountItems(false, ITEM_FLASH), 4);
    EXPECT_EQ(m_undo.begun, 1);
    EXPECT_EQ(m_undo.labels, std::vector<std::string>{"Layer Spread"});
    EXPECT_EQ(Layer(0)->CountItems(false, ITEM_FLASH), 2) << "sources unchanged";
}

TEST_F(LayerSpreadTest, TooFewCellsInteractiveAndInMacro)
{
    Boards(3);
    settings().Options = kSpreadRowMajor;
    settings().Rows = 1;
    settings().Columns = 2;
    settings().TabX = 4 * kInch;
    settings().Layer = 6;
    // One row of two columns has no cell for the third layer. The chosen layers stop with a
    // message and nothing is copied, while the macro below spreads the first two layers, 2 x 2
    // flashes.
    EXPECT_FALSE(SpreadChosenLayers(*m_design, {"1 L1", "2 L2", "3 L3"}, false));
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text,
              "Must specify enough rows and/or columns for layer spread.");
    EXPECT_EQ(Layer(6)->CountItems(false, ITEM_FLASH), 0);
    // The macro leaves the third layer out without a question.
    HeadlessUiPort().Clear();
    EXPECT_TRUE(SpreadVisibleLayers(*m_design));
    EXPECT_EQ(Layer(6)->CountItems(false, ITEM_FLASH), 4);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(LayerSpreadTest, NoToContinueChangesNothing)
{
    Boards(2);
    settings().Options = kSpreadAutoMode;
    settings().Layer = 6;
    // The question comes before any copying, so No leaves the target layer without items.
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(SpreadChosenLayers(*m_design, SpreadChooserTexts(*m_design), false));
    EXPECT_EQ(Layer(6)->CountItems(false, ITEM_FLASH), 0);
    EXPECT_EQ(Layer(6)->Visibility, 1);
    EXPECT_EQ(SpreadChooserTexts(*m_design).size(), 2u);
}

TEST_F(LayerSpreadTest, SettingsDialogShowsAndStoresTheFields)
{
    GetDesignEnv().Units = 0;
    GetDesignEnv().ViewMetric = 0;
    GetDesignEnv().Precision = 3;
    GetDesignEnv().ActiveLayer = 2;
    settings().Layer = -1;
    settings().TabX = kInch / 2;
    settings().Options = kSpreadAutoMode;
    // The dialog shows layers counted from 1 and the settings store them counted from 0: active
    // layer 2 shows as "3", and "4" is stored as 3.
    CLayerSpreadDialogModel model(*m_design, settings());
    // No valid stored target: the active layer; "Row Major" whatever was stored.
    EXPECT_EQ(model.targetLayer, "3");
    EXPECT_EQ(model.spacingX, "0.500");
    EXPECT_TRUE(model.rowMajor);
    EXPECT_STREQ(model.SpacingTitle(), "Edge to Edge Spacing");
    EXPECT_FALSE(model.GridEnabled());
    // The spacing title follows the mode, since the same numbers are gaps in auto mode and steps
    // without it. Rows and columns can be typed only when auto mode is off.
    model.autoMode = false;
    EXPECT_STREQ(model.SpacingTitle(), "Point to Point Spacing");
    EXPECT_TRUE(model.GridEnabled());

    std::string typed = "1.23456";
    model.LeaveSpacing(typed);
    EXPECT_EQ(typed, "1.235");
    // A number past the last layer becomes the next valid one, counting round to the first.
    model.targetLayer = std::to_string(m_design->GetCount() + 5);
    model.LeaveTargetLayer();
    EXPECT_EQ(model.targetLayer, "1");
    model.targetLayer = "2";
    model.LeaveTargetLayer();
    EXPECT_EQ(model.targetLayer, "2");
    model.targetLayer = "0";
    model.LeaveTargetLayer();
    EXPECT_EQ(model.targetLayer, "1");

    model.targetLayer = "4";
    model.columns = "3";
    model.rows = "2";
    model.spacingY = "0.25";
    model.rowMajor = false;
    // Auto mode and row major are both off by now, so no option bit remains. The untouched "0.500"
    // reads back as half an inch.
    model.Apply();
    EXPECT_EQ(settings().Layer, 3);
    EXPECT_EQ(settings().Columns, 3);
    EXPECT_EQ(settings().Rows, 2);
    EXPECT_EQ(settings().TabX, kInch / 2);
    EXPECT_EQ(settings().TabY, kInch / 4);
    EXPECT_EQ(settings().Options, 0u);
}

namespace {

class CSpreadPreviewLog final : public ISpreadPreview {
public:
    void ShowSpreadCells(const std::vector<TRct<int>>& cells) override
    {
        shown = cells;
        asked = HeadlessUiPort().Messages().size();
    }
    std::vector<TRct<int>> shown;
    // The start value differs from the message count expected here, so a preview that was not
    // called fails the comparison.
    size_t asked = 99;
};

}  // namespace

TEST_F(LayerSpreadTest, CellsAreShownBeforeTheQuestion)
{
    Boards(2);
    settings().Layer = 5;
    settings().Rows = 1;
    settings().Columns = 2;
    settings().TabX = 3 * kInch;
    settings().TabY = 2 * kInch;
    settings().Options = kSpreadRowMajor;
    CSpreadPreviewLog preview;
    SetSpreadPreview(&preview);
    HeadlessUiPort().PushAnswer(IdYes);
    std::vector<int> order(static_cast<size_t>(m_design->GetCount()), kSpreadNoPosition);
    order[0] = 0;
    order[1] = 1;
    const size_t before = HeadlessUiPort().Messages().size();
    EXPECT_TRUE(SpreadLayers(*m_design, order, false));
    // Taken back before the checks: a failing ASSERT leaves the test at once, and the pointer
    // would outlive the local preview.
    SetSpreadPreview(nullptr);
    ASSERT_EQ(preview.shown.size(), 2u);
    EXPECT_EQ(preview.asked, before) << "shown before \"Continue?\"";
    EXPECT_EQ(preview.shown[1].x1 - preview.shown[0].x1, 3 * kInch);
}
