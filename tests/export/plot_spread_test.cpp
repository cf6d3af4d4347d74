// The plot spread: the default arrangement on the media, dragging and typing a layer's place,
// "Reset" back to the kept arrangement and "I" to the default, snapping, and the spread plot
// placing only the layers that were placed.
#include <gtest/gtest.h>

#include <filesystem>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "io/export/plot/HpglPlot.h"
#include "io/export/plot/HpglWriter.h"
#include "io/export/plot/PlotDialogs.h"
#include "io/export/plot/PlotSpread.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support/Units.h"

namespace {

class PlotSpreadTest : public ::testing::Test {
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
        GetDesignEnv().ResizePlotLayerTables(kPlotHpgl, m_design->GetCount(), 0);
        settings().ResetHpgl();
        // Layer 1: 1-3 by 1-2 inches; layer 2: 2-4 by 1.5-2.5 inches.
        Board(0, TPt<int>(kInch, kInch), TPt<int>(3 * kInch, 2 * kInch));
        Board(1, TPt<int>(2 * kInch, 3 * kInch / 2), TPt<int>(4 * kInch, 5 * kInch / 2));
    }
    void TearDown() override
    {
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    void Board(int n, TPt<int> a, TPt<int> b)
    {
        CLayer* l = m_design->GetLayer(n);
        ASSERT_TRUE(l->AddFlash(a, 10, 0, 0, 0, false));
        ASSERT_TRUE(l->AddFlash(b, 10, 0, 0, 0, false));
        l->Visibility = 1;
        l->GetExtents(true);
    }
    tagPLOT& settings() { return GetDesignEnv().Plots[kPlotHpgl]; }
    std::string Folder() const { return m_folder.Path(); }

    std::unique_ptr<CLayerTable> m_design;

private:
    pxtest::TempFolder m_folder{"plotspread"};
    std::unique_ptr<CApertureList> m_apertures;
};

}  // namespace

TEST_F(PlotSpreadTest, DefaultArrangementKeepsTheDesignOffsets)
{
    CPlotSpreadModel model(*m_design, settings());
    model.FitLayout(680, 440);
    model.LayoutLayers(true);
    const auto& layout = model.Layout();
    ASSERT_TRUE(layout[0].placed);
    ASSERT_TRUE(layout[1].placed);
    EXPECT_FALSE(layout[2].placed) << "empty layer";
    // The reference is layer 1's corner; "A / B" media: origin at the lower left (0, 22 inches).
    EXPECT_EQ(layout[0].x, 0);
    EXPECT_EQ(layout[0].y, 22 * kInch);
    EXPECT_EQ(layout[1].x, kInch);
    EXPECT_EQ(layout[1].y, 22 * kInch - kInch / 2);
    EXPECT_EQ(layout[1].width, 2 * kInch);
    // 0.9 of the client over 34 x 22 inches: the factor that fits the height and width.
    EXPECT_NEAR(model.Factor(), std::min(0.9 * 680 / (34.0 * kInch), 0.9 * 440 / (22.0 * kInch)), 1e-12);
    EXPECT_EQ(model.DrawLayout().size(), 2u);
}

TEST_F(PlotSpreadTest, ResetGivesTheKeptLayoutAndIGivesTheDefault)
{
    CPlotSpreadModel model(*m_design, settings());
    model.FitLayout(680, 440);
    model.LayoutLayers(false);
    const int x0 = model.Layout()[1].x;
    // Select layer 2 by a click inside its box, then drop it five inches to the right by typing.
    const auto boxes = model.DrawLayout();
    const tagSPREADBOX& b = boxes[0].layer == 1 ? boxes[0] : boxes[1];
    model.Button(true, (b.left + b.right) / 2, (b.top + b.bottom) / 2, 1000);
    ASSERT_EQ(model.Selected(), 1);
    model.Button(false, (b.left + b.right) / 2, (b.top + b.bottom) / 2, 1100);  // quick release: kept selected
    ASSERT_EQ(model.Selected(), 1);
    model.MoveTyped(x0 + 5 * kInch, settings().MediaHeight - model.Layout()[1].y, TPt<int>(0, 0));
    EXPECT_EQ(model.Selected(), -1);
    EXPECT_EQ(model.Layout()[1].x, x0 + 5 * kInch);
    model.KeepLayout();
    EXPECT_EQ(settings().Spreads[1].Used, 1);

    model.LayoutLayers(false);  // "Reset"
    EXPECT_EQ(model.Layout()[1].x, x0 + 5 * kInch);
    model.LayoutLayers(true);  // "I"
    EXPECT_EQ(model.Layout()[1].x, x0);
}

TEST_F(PlotSpreadTest, SnapPutsTheDesignOffsetBack)
{
    CPlotSpreadModel model(*m_design, settings());
    model.FitLayout(680, 440);
    model.LayoutLayers(true);
    const tagSPREADENTRY first = model.Layout()[1];
    const auto boxes = model.DrawLayout();
    const tagSPREADBOX& b1 = boxes[0].layer == 1 ? boxes[0] : boxes[1];
    model.SnapLayer((b1.left + b1.right) / 2, (b1.top + b1.bottom) / 2);  // selects layer 2
    ASSERT_EQ(model.Selected(), 1);
    model.SelectNextLayer(true);
    EXPECT_EQ(model.Selected(), 0);
    model.SelectNextLayer(false);
    EXPECT_EQ(model.Selected(), 1);
    model.MoveTyped(10 * kInch, 5 * kInch, TPt<int>(0, 0));
    // Select it again where it is now and snap it to layer 1.
    const auto moved = model.DrawLayout();
    const tagSPREADBOX& m1 = moved[0].layer == 1 ? moved[0] : moved[1];
    const tagSPREADBOX& m0 = moved[0].layer == 0 ? moved[0] : moved[1];
    model.SnapLayer((m1.left + m1.right) / 2, (m1.top + m1.bottom) / 2);
    ASSERT_EQ(model.Selected(), 1);
    model.SnapLayer((m0.left + m0.right) / 2, (m0.top + m0.bottom) / 2);
    EXPECT_EQ(model.Layout()[1].x, first.x);
    EXPECT_EQ(model.Layout()[1].y, first.y);
    // Next Layer without a selection does nothing.
    model.SelectNextLayer(true);
    EXPECT_EQ(model.Selected(), -1);
}

TEST_F(PlotSpreadTest, SpreadPlotSkipsUnplacedLayers)
{
    CPlotSpreadModel model(*m_design, settings());
    model.FitLayout(680, 440);
    model.LayoutLayers(true);
    model.KeepLayout();
    settings().Spreads[0].Used = 0;
    settings().Options |= kPlotSpread;
    CStringPlotSink sink;
    CHpglPlot plot(*m_design, settings());
    plot.Write(sink, "x.plt");
    int pens = 0;
    for (size_t at = sink.Text().find("SP1;"); at != std::string::npos; at = sink.Text().find("SP1;", at + 1))
        ++pens;
    EXPECT_EQ(pens, 1);
}

TEST_F(PlotSpreadTest, InteractiveExportOpensTheSpreadWindow)
{
    settings().OutFile = (std::filesystem::path(Folder()) / "spread.plt").string();
    const auto dialog = [](CPlotDialogModel& model) {
        model.SetSpread(true);
        return model.Apply();
    };
    // Without a window the export is cancelled; Cancel keeps the old arrangement.
    EXPECT_FALSE(ExportHpglCommand(*m_design, dialog, false));
    int shown = 0;
    EXPECT_FALSE(ExportHpglCommand(*m_design, dialog, false, [&](CPlotSpreadModel& layout) {
        ++shown;
        EXPECT_TRUE(layout.Layout()[0].placed);
        return PlotSpreadEnd::Cancel;
    }));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(settings().Spreads.empty() || !settings().Spreads[0].Used);
    EXPECT_FALSE(std::filesystem::exists(settings().OutFile));

    // OK keeps the arrangement without plotting; Plot keeps it and plots.
    EXPECT_FALSE(ExportHpglCommand(*m_design, dialog, false, [](CPlotSpreadModel&) { return PlotSpreadEnd::Keep; }));
    ASSERT_GE(settings().Spreads.size(), 2u);
    EXPECT_EQ(settings().Spreads[0].Used, 1);
    EXPECT_FALSE(std::filesystem::exists(settings().OutFile));
    EXPECT_TRUE(ExportHpglCommand(*m_design, dialog, false, [](CPlotSpreadModel&) { return PlotSpreadEnd::Plot; }));
    EXPECT_TRUE(std::filesystem::exists(settings().OutFile));
}
