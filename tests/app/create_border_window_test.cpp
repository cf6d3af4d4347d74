// The "Create Border" window over its model: the fields it shows, the outline switches clearing
// each other, and OK staying open on a refused D-code.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <memory>

#include "QtWidgetsApp.h"
#include "apertures/ApertureList.h"
#include "app/CreateBorderWindow.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PolyItem.h"
#include "panel/tooling/CreateBorder.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Sets up a design whose only typed layer is the top one, holding a rectangular polyline drawn
// with D-code 10. That polyline is the outline the window proposes, and D-code 10 is the current
// one it opens with.
class CreateBorderWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        // The test counts messages, so any from earlier tests must be gone.
        HeadlessUiPort().Clear();
        m_apertures = std::make_unique<CApertureList>(true);
        // The layer table is given a bare pointer to the aperture list, so the list has to be
        // created first and outlive it.
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        SetCurrentLayerTable(m_design.get());
        ASSERT_EQ(10, m_apertures->DefineGerberAperture("ADD10C,0.25", true, true));
        // D-code 11 is an obround, a shape the border does not accept; 10 above is a circle, which
        // it does.
        ASSERT_EQ(11, m_apertures->DefineGerberAperture("ADD11O,0.5X0.3", true, true));
        for (int i = 0; i < m_design->GetCount(); ++i)
            m_design->GetLayer(i)->Type = i == 0 ? LT_TOP : LT_UNDEFINED;
        CDbPoly poly(0, 0, 10000000, 8000000);  // the layer adds a copy
        poly.SetDCode(10);
        poly.SetRaster(false);
        ASSERT_TRUE(m_design->GetLayer(0)->AddItem(&poly, 0, false, false));
        m_design->GetLayer(0)->GetExtents(true);
        GetDesignEnv().CurrentDcode = 10;
    }
    void TearDown() override
    {
        // The current-table pointer is cleared before the table is destroyed, so nothing can reach
        // it through that pointer afterwards.
        SetCurrentLayerTable(nullptr);
        m_design.reset();
        ResetSession();
    }
    pxtest::TempFolder m_folder{"create-border-window"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
};

}  // namespace

TEST_F(CreateBorderWindowTest, TheSwitchesClearEachOtherAndOKStaysOpenOnARefusedDcode)
{
    CCreateBorderDlg model(*m_design);
    CCreateBorderWindow window(model, nullptr);
    EXPECT_EQ("Create Border", window.windowTitle().toStdString());
    // Layers are shown counting from one, so layer index 0 reads "1".
    EXPECT_EQ("1", window.SourceField().text().toStdString());
    EXPECT_EQ("New", window.DestinationField().text().toStdString());
    EXPECT_EQ("10", window.DcodeField().text().toStdString());
    // The layer's polyline is proposed.
    EXPECT_TRUE(window.UseSelectedBox().isEnabled());
    EXPECT_TRUE(window.UseSelectedBox().isChecked());
    // click() acts as the user would, so the window's own handlers have to clear the other box and
    // update the model.
    window.SelectExistingBox().click();
    EXPECT_TRUE(window.SelectExistingBox().isChecked());
    EXPECT_FALSE(window.UseSelectedBox().isChecked());
    EXPECT_TRUE(model.SelectExistingOutline);
    window.UseSelectedBox().click();
    EXPECT_FALSE(window.SelectExistingBox().isChecked());
    EXPECT_TRUE(model.UseSelectedOutline);

    window.DcodeField().setText(QStringLiteral("11"));
    // D-code 11 is defined, so it is refused for its shape and not for being unknown. The message
    // lands in the headless port, where the test can read it.
    window.accept();
    EXPECT_NE(QDialog::Accepted, window.result());
    ASSERT_EQ(1u, HeadlessUiPort().Messages().size());
    EXPECT_EQ("The border DCode (11) is not valid, it must a round, square, or rectangle.",
              HeadlessUiPort().Messages()[0].request.text);
    window.DcodeField().setText(QStringLiteral("10"));
    // The same window takes the corrected D-code, so the refusal has left it usable.
    window.accept();
    EXPECT_EQ(QDialog::Accepted, window.result());
    EXPECT_EQ(10, model.Dcode());
    // The "New" shown in the destination field comes back as -1, not as a layer index.
    EXPECT_EQ(-1, model.Destination());
}
