// The "Copper Area" window over its model: the drill fields follow "Use Drill Information", OK
// hands the fields to the settings; the report window shows the lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "DesignWindowFixture.h"
#include "QtWidgetsApp.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "app/CopperAreaWindow.h"
#include "app/LayerToPolygonsWindow.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "fab/CopperArea.h"
#include "fab/LayerToPolygons.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Runs the "Copper Area", report and "Layer to Polygons" windows over a design's layer table. The
// tests change layer types, visibility and data in the table, open a model on it, build the window
// and then work its fields and buttons. The copper settings live in the design environment and are
// changed by OK. Layers count from 0 in the table and from 1 in the fields, so layer index 2 is
// shown as "3".
class CopperAreaWindowTest : public DesignWindowTest {
protected:
    CopperAreaWindowTest() : DesignWindowTest("copper-window") {}
};

}  // namespace

TEST_F(CopperAreaWindowTest, DrillFieldsFollowTheCheckAndOkStoresTheFields)
{
    tagCOPPERAREA& settings = GetDesignEnv().CopperArea;
    {
        // No NC layer: "None", the drill check off and disabled.
        CCopperDialog model(settings, *m_table);
        model.Open();
        CCopperAreaWindow window(model, nullptr);
        EXPECT_EQ(window.windowTitle().toStdString(), "Copper Area");
        EXPECT_EQ(window.NcLayerField().text().toStdString(), "None");
        EXPECT_FALSE(window.UseDrillBox().isEnabled());
        EXPECT_FALSE(window.ThicknessField().isEnabled());
        EXPECT_EQ(window.LayersField().text().toStdString(), "<All Visible>");
    }
    // The type is changed before the second model is opened, so this model finds an NC layer where
    // the first found none. Index 2 appears in the field as "3".
    m_table->GetLayer(2)->Type = LT_NC;
    CCopperDialog model(settings, *m_table);
    model.Open();
    CCopperAreaWindow window(model, nullptr);
    EXPECT_EQ(window.NcLayerField().text().toStdString(), "3");
    EXPECT_EQ(window.ThicknessField().text().toStdString(), "0.0500");
    // Checking the box is what enables the drill fields; until then the NC layer in the field is
    // not put to use.
    window.UseDrillBox().setChecked(true);
    EXPECT_TRUE(window.NcLayerField().isEnabled());
    window.LayersField().setText(QStringLiteral("1-2"));
    window.ThicknessField().setText(QStringLiteral("0.0625"));
    window.ByWindowBox().setChecked(true);
    window.accept();
    EXPECT_EQ(settings.Layers, "1-2");
    EXPECT_EQ(settings.UseDrill, 1);
    // The field's "3" is stored as table index 2.
    EXPECT_EQ(settings.NcLayer, 2);
    // 0.0625 inch at 2540000 units to the inch is 158750.
    EXPECT_EQ(settings.BoardThickness, 158750);
    EXPECT_EQ(settings.Window, 1);
}

TEST_F(CopperAreaWindowTest, TheReportWindowShowsTheLines)
{
    CTextReportWindow window("Copper Area", {"a", "L1   : x"}, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Copper Area");
    // A line break follows every line, the last one included.
    EXPECT_EQ(window.Text(), "a\nL1   : x\n");
}

TEST_F(CopperAreaWindowTest, TheLayerToPolygonsWindowKeepsRefusedLayers)
{
    CCompo2LyrDlg model(*m_table);
    model.Open();
    CLayerToPolygonsWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Layer to Polygons");
    EXPECT_EQ(window.SourceField().text().toStdString(), "1");
    EXPECT_EQ(window.DestinationField().text().toStdString(), "1");
    // Layers are numbered from 1 here, so 0 names no layer and the window stays open. The same
    // window then takes 2 and 3, which the model keeps as indexes 1 and 2.
    window.SourceField().setText(QStringLiteral("0"));
    window.accept();
    EXPECT_NE(window.result(), QDialog::Accepted);
    window.SourceField().setText(QStringLiteral("2"));
    window.DestinationField().setText(QStringLiteral("3"));
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(model.sourceLayer, 1);
    EXPECT_EQ(model.destinationLayer, 2);
}

TEST_F(CopperAreaWindowTest, ThePickButtonsFillTheLayersAndTheNcLayer)
{
    // The flashes below use aperture 10, so it is given a shape first.
    ASSERT_TRUE(m_apertures->SetShape(10, ApShapeSquare, 1000, 1000, 0, 0));
    // Indexes 0, 1 and 3 get data, but 3 is hidden. The visible layers with data are therefore 0
    // and 1, which the pick writes as "1-2".
    for (int n : {0, 1, 3}) {
        CLayer* l = m_table->GetLayer(n);
        l->Visibility = n != 3;
        ASSERT_TRUE(l->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    }
    // Two NC layers, indexes 2 and 4, give the pick list two rows, numbered 3 and 5.
    m_table->GetLayer(2)->Type = LT_NC;
    m_table->GetLayer(4)->Type = LT_NC;
    tagCOPPERAREA& settings = GetDesignEnv().CopperArea;
    CCopperDialog model(settings, *m_table);
    model.Open();
    CCopperAreaWindow window(model, nullptr);
    // The NC pick follows the drill check with the other drill fields.
    EXPECT_FALSE(window.NcLayerPickButton().isEnabled());
    window.UseDrillBox().setChecked(true);
    EXPECT_TRUE(window.NcLayerPickButton().isEnabled());
    // The selection opens on the visible layers with data; OK writes them as range text.
    pxtest::WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    window.LayersPickButton().click();
    EXPECT_EQ(window.LayersField().text().toStdString(), "1-2");
    window.LayersField().setText(QStringLiteral("1,4"));
    // Set up before the click, because click() does not return until the modal dialog has been
    // closed.
    pxtest::WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    window.LayersPickButton().click();
    // The typed layers come back unchanged, so the selection opened on the field's text this time:
    // layer 4 is hidden and would not be picked by default.
    EXPECT_EQ(window.LayersField().text().toStdString(), "1,4");
    // The NC list holds the NC layers; the chosen row's number, a layer of another type "Invalid".
    const std::vector<std::string> rows = model.NcLayerRows();
    // Ends the test here if a row is missing, as rows[1] would then be out of range.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].substr(0, 2), "5 ");
    // The menu runs its own event loop inside click(), so the answer has to come from a timer
    // started beforehand. The timer finds the open popup, makes its second row active and presses
    // Return, which chooses layer 5.
    QTimer::singleShot(50, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        // value(1) gives a null action when there is no second row, where at(1) would be out of
        // range.
        menu->setActiveAction(menu->actions().value(1));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    window.NcLayerPickButton().click();
    EXPECT_EQ(window.NcLayerField().text().toStdString(), "5");
    // The argument is a table index: 1 is not an NC layer and gives "Invalid", while 2 is one and
    // gives "3".
    window.NcLayerPicked(1);
    EXPECT_EQ(window.NcLayerField().text().toStdString(), "Invalid");
    window.NcLayerPicked(2);
    EXPECT_EQ(window.NcLayerField().text().toStdString(), "3");
}
