// "Composite To Layer" on the offscreen platform: the model's fields shown, the picks through the
// layer list, the method radio read back and OK refused until the destination is a layer.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "QtWidgetsApp.h"
#include "app/DePolarizeWindow.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "fab/DePolarize.h"
#include "fab/DePolarizeDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// A design in which only layers 0 and 3 hold data, so the tests know which layers can be offered
// as a source.
class DePolarizeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        m_design.Reset(0);
        m_design.InitAllLayers(false);
        const int dot = m_apertures.FindOrAddShape(ApShapeRound, 50000, 0, 0, 0, true);
        // Each of the two layers gets the same dot twice at the origin, first plain and then with
        // IF_CLEAR, so both kinds of data are present.
        for (int n : {0, 3}) {
            CLayer& l = *m_design.GetLayer(n);
            l.AddFlash(TPt<int>(0, 0), dot, 0, 0, 0, false);
            l.AddFlash(TPt<int>(0, 0), dot, IF_CLEAR, 0, 0, false);
        }
        // Index 3 is shown with the number 4, hence "4:inner" in the source field.
        m_design.GetLayer(3)->SetLyrName("inner");
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"depolarizewindow"};
    CApertureList m_apertures{false};
    // Takes the address of m_apertures and so must be declared after it.
    CLayerTable m_design{&m_apertures};
};

}  // namespace

TEST_F(DePolarizeWindowTest, ShowsPicksAndChecksOk)
{
    // Set before the model is built, which starts from the remembered method; radio 2 below proves
    // it.
    RememberedCompositeMethod() = 2;
    CDePolarizeDlg model(m_design);
    CDePolarizeWindow window(model, m_design, nullptr);
    EXPECT_EQ(window.windowTitle(), "Composite To Layer");
    EXPECT_EQ(window.SourceEdit().text().toStdString(), model.sourceText);
    EXPECT_EQ(window.DestinationEdit().text(), "2");
    EXPECT_TRUE(window.Radio(2).isChecked());
    EXPECT_FALSE(window.AnalyzeButton().isVisible());

    std::vector<int> offered;
    // Stands in for the modal layer list: it records what was offered and picks the last layer, or
    // -1 when there is none.
    window.chooser = [&](const std::vector<int>& layers, int, const char*) {
        offered = layers;
        return layers.empty() ? -1 : layers.back();
    };
    window.SourcePick().click();
    EXPECT_EQ(offered, (std::vector<int>{0, 3}));
    EXPECT_EQ(window.SourceEdit().text(), "4:inner");
    window.DestinationPick().click();
    // The second pick has overwritten the recorded list, so this compares with the layers offered
    // as destinations.
    EXPECT_EQ(model.destinationLayer, offered.back());

    // the hidden Analyze checks the method the analysis picks: two runs, no paint test passes
    window.AnalyzeButton().click();
    EXPECT_TRUE(window.Radio(model.method).isChecked());

    // Drops earlier messages, so the count of one below belongs to the refused OK alone.
    HeadlessUiPort().Clear();
    // Numbers in the field start at 1, so "0" names no layer, while "3" further down is stored as
    // index 2.
    window.DestinationEdit().setText("0");
    window.Radio(4).setChecked(true);
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Rejected);
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Destination layer not specified or invalid!");
    window.DestinationEdit().setText("3");
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(model.method, 4);
    EXPECT_EQ(model.destinationLayer, 2);
    // The accepted method becomes the remembered one, 4 in place of the 2 set at the start.
    EXPECT_EQ(RememberedCompositeMethod(), 4);
}
