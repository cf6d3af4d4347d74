// The clean-up windows on the offscreen platform: fields from their models, the boxes that
// follow each other, OK handing the fields to the settings, and a refused layer keeping the
// window open.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "DesignWindowFixture.h"
#include "QtWidgetsApp.h"
#include "apertures/ApertureList.h"
#include "app/CleanupWindows.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "fab/FillClosedPolylines.h"
#include "fab/SnapToGolden.h"
#include "fab/VectorConsolidate.h"
#include "fab/silkscreen/FixSilkScreen.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Each test opens a model on the fixture's layer table, builds the window over it, edits the
// fields and calls accept(), then reads the settings that the model wrote. Open() comes before the
// window is built, because the window takes its first texts from the opened model. Layers are
// typed as numbers from 1 and stored as indexes from 0. Distances are typed in inches and stored
// in units of 2,540,000 to the inch.
class CleanupWindowsTest : public DesignWindowTest {
protected:
    CleanupWindowsTest() : DesignWindowTest("cleanup-windows") {}
};

}  // namespace

TEST_F(CleanupWindowsTest, ConsolidateWindowFixedLayersAndOk)
{
    {
        // This first window lives in its own block, so it and its model are gone before the
        // settings are read and the second pair is built.
        CConsolidateVectoredItemsDialog model(*m_table);
        model.Open();
        CConsolidateVectoredItemsWindow window(model, nullptr);
        EXPECT_EQ(window.windowTitle().toStdString(), "Consolidate Vectored Items");
        EXPECT_EQ(window.LayerField().text().toStdString(), "0 All With Data");
        EXPECT_EQ(window.ToleranceField().text().toStdString(), "0.0005");
        EXPECT_TRUE(window.CombineBox().isChecked());
        EXPECT_EQ(window.CombineBox().text().toStdString(), "Combine items with different D-Codes.");
        window.ToleranceField().setText(QStringLiteral("0.002"));
        window.CombineBox().setChecked(false);
        window.accept();
    }
    // 0.002 inch times 2,540,000 is 5080. The value is read from the shared settings, not from the
    // model, which no longer exists.
    EXPECT_EQ(ConsolidateSettings().tolerance, 5080);
    EXPECT_FALSE(ConsolidateSettings().combine);
    // A layer text passed to the constructor fixes the layer: the field and its button are both
    // disabled, so the user cannot choose another.
    CConsolidateVectoredItemsDialog fixed(*m_table, std::string("2"));
    fixed.Open();
    CConsolidateVectoredItemsWindow window(fixed, nullptr);
    EXPECT_FALSE(window.LayerField().isEnabled());
    EXPECT_FALSE(window.LayerButton().isEnabled());
}

TEST_F(CleanupWindowsTest, SnapWindowReadsBack)
{
    tagSNAPTOGOLDEN s;
    CSnapToGoldDialog model(s, *m_table);
    model.Open();
    CSnapToGoldWindow window(model, nullptr);
    EXPECT_EQ(window.GoldenField().text().toStdString(), "1");
    EXPECT_EQ(window.SnapField().text().toStdString(), "All");
    // Golden layer 3 is stored as index 2 and snap layer 2 as index 1, while 0.01 inch becomes
    // 25400. The two layers differ so that a mix-up of the fields would show.
    window.GoldenField().setText(QStringLiteral("3"));
    window.SnapField().setText(QStringLiteral("2"));
    window.ToleranceField().setText(QStringLiteral("0.01"));
    window.accept();
    EXPECT_EQ(s.Golden, 2);
    EXPECT_EQ(s.Layer, 1);
    EXPECT_EQ(s.Distance, 25400);
}

TEST_F(CleanupWindowsTest, FixSilkScreenWindowProposesLayersAndRefusesBadOnes)
{
    // The types must be set before Open(), which picks its proposals from them: the top layer at
    // index 1 is offered as "2" and the top silkscreen at index 4 as "5".
    m_table->GetLayer(1)->Type = LT_TOP;
    m_table->GetLayer(4)->Type = LT_SILK_TOP;
    tagSSFIX& s = GetDesignEnv().SilkscreenFix;
    CFixSilkScreenDialog model(s, *m_table);
    model.Open();
    CFixSilkScreenWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Fixup SilkScreen");
    EXPECT_EQ(window.PadLayerField().text().toStdString(), "2");
    EXPECT_EQ(window.SilkLayerField().text().toStdString(), "5");
    EXPECT_EQ(window.SpacingField().text().toStdString(), "0.0100");
    // The window has to be shown first, or isVisible() would be false whether accept() closed it
    // or not.
    window.show();
    // Layer numbers start at 1, so 0 names no layer. accept() then reports it through the port and
    // leaves the window open for another try.
    window.SilkLayerField().setText(QStringLiteral("0"));
    window.accept();
    EXPECT_TRUE(window.isVisible());
    const auto boxes = HeadlessUiPort().Messages();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().request.text, "SilkScreen layer specified not valid.");
    window.SilkLayerField().setText(QStringLiteral("5"));
    window.SpacingField().setText(QStringLiteral("0.005"));
    window.WindowBox().setChecked(true);
    window.accept();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(s.PadLayer, 1);
    EXPECT_EQ(s.SilkLayer, 4);
    EXPECT_EQ(s.Spacing, 12700);
    // Only the lowest bit of Window is checked, so other bits in that field do not matter to this
    // test.
    EXPECT_EQ(s.Window & 1, 1);
    EXPECT_EQ(s.Confirmed, 1);
}

TEST_F(CleanupWindowsTest, FillClosedPolylinesWindowBoxesFollow)
{
    CFillClosedPolylinesDialog model(*m_table);
    model.Open();
    CFillClosedPolylinesWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Fill Closed Polylines");
    EXPECT_FALSE(window.NestedItemsBox().isEnabled());
    EXPECT_EQ(window.OkButton().text().toStdString(), "OK");
    window.NestedPolysBox().click();
    EXPECT_TRUE(window.NestedItemsBox().isEnabled());
    // Nested items can be clicked only now, after nested polygons has enabled it. Consolidate is
    // what turns the OK button's text into "Next".
    window.NestedItemsBox().click();
    window.ConsolidateBox().click();
    EXPECT_EQ(window.OkButton().text().toStdString(), "Next");
    EXPECT_TRUE(window.NestedItemsBox().isChecked());
    // Switching nested polygons off must clear the nested items box as well as disable it.
    // Otherwise the hidden choice would still reach the options below as true.
    window.NestedPolysBox().click();
    EXPECT_FALSE(window.NestedItemsBox().isChecked());
    EXPECT_FALSE(window.NestedItemsBox().isEnabled());
    // The layer list is kept as the text typed, with its blank, rather than as parsed numbers.
    window.LayerField().setText(QStringLiteral("1, 3"));
    window.OutsetBox().setChecked(true);
    window.accept();
    const tagFILLCLOSEDPOLYLINES& o = FillClosedPolylinesOptions();
    EXPECT_EQ(o.layers, "1, 3");
    EXPECT_TRUE(o.outset);
    EXPECT_TRUE(o.consolidate);
    EXPECT_FALSE(o.nestedPolys);
    EXPECT_FALSE(o.nestedItems);
}
