// The add commands' windows over their models: the NC Circle choices, the tooling-hole fields
// refused and taken, the Add New Layer lists, and the V-Cut Properties fields and placement.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "QtWidgetsApp.h"
#include "apertures/ApertureList.h"
#include "app/AddLayerWindow.h"
#include "app/NcCircleWindow.h"
#include "app/ToolingHoleWindow.h"
#include "app/VCutPropertiesWindow.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "commands/add/AddLayerDialog.h"
#include "commands/add/VCutPropertiesDialog.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "nc/NcDialogs.h"
#include "panel/ToolingHoleDialog.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Tests build a model and its window, drive the window through its controls without showing it,
// and read the outcome back from the model, the session or the headless port's messages. SetUp
// therefore starts from a clean session and an empty message record, so values left by an earlier
// test cannot decide a check.
class AddWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs an application object before the first widget is built, and the test bodies
        // build widgets straight away.
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"add-windows"};
};

}  // namespace

TEST_F(AddWindowsTest, TheNcCircleWindowShowsWhatTheModelAllows)
{
    NCCircleSettings() = tagNCCIRCLESETTINGS();
    // Set before Open, so that the dialog starts out on the drilled choice.
    NCCircleSettings().drilled = true;
    CNCCircleDlg model;
    model.Open();
    CNcCircleWindow window(model, nullptr);
    EXPECT_EQ("NC Circle", window.windowTitle().toStdString());
    EXPECT_TRUE(window.Control(CNCCircleDlg::kDrilled).isChecked());
    // The direction belongs to the milled circle: disabled while drilled is chosen, enabled once
    // milled is.
    EXPECT_FALSE(window.Control(CNCCircleDlg::kClockwise).isEnabled());
    // click() emits the clicked signal as a user's press does; setChecked() would not.
    window.Control(CNCCircleDlg::kMilled).click();
    EXPECT_TRUE(window.Control(CNCCircleDlg::kMilled).isChecked());
    EXPECT_FALSE(window.Control(CNCCircleDlg::kDrilled).isChecked());
    EXPECT_TRUE(window.Control(CNCCircleDlg::kClockwise).isEnabled());
    EXPECT_EQ(model.IsChecked(CNCCircleDlg::kInside), window.Control(CNCCircleDlg::kInside).isChecked());
}

TEST_F(AddWindowsTest, TheToolingHoleWindowStaysOpenOnARefusedValue)
{
    // With these settings one typed unit is 100000 stored units: "3" becomes 300000 and "0.5"
    // becomes 50000.
    GetDesignEnv().Units = 3;
    GetDesignEnv().ViewMetric = 1;
    CToolingHoleDlg model(260000, 0, 0);
    CToolingHoleWindow window(model, nullptr);
    EXPECT_EQ("Add Panel Tooling Hole", window.windowTitle().toStdString());
    window.SizeField().setText(QStringLiteral("0"));
    window.accept();
    // A refused OK must leave the dialog's result untouched, because the same window is corrected
    // and accepted further down.
    EXPECT_NE(QDialog::Accepted, window.result());
    // ASSERT, since the next line indexes the first message.
    ASSERT_EQ(1u, HeadlessUiPort().Messages().size());
    EXPECT_EQ("Tooling Hole size must be greater than 0.", HeadlessUiPort().Messages()[0].request.text);
    window.SizeField().setText(QStringLiteral("3"));
    window.PlaneField().setText(QStringLiteral("0.5"));
    window.accept();
    EXPECT_EQ(QDialog::Accepted, window.result());
    EXPECT_EQ(300000, model.Size());
    EXPECT_EQ(50000, model.PlaneClearance());
}

TEST_F(AddWindowsTest, TheAddLayerWindowListsTheTypesAndRefusesAnEmptyName)
{
    // Declared ahead of the table that is given its address, so it is destroyed after the table.
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    CAddLayerDialog model(design);
    CAddLayerWindow window(model, nullptr);
    EXPECT_EQ("Add New Layer", window.windowTitle().toStdString());
    ASSERT_EQ(20, window.TypeList().count());
    EXPECT_EQ("Top", window.TypeList().itemText(0).toStdString());
    EXPECT_EQ("Other", window.TypeList().itemText(19).toStdString());
    EXPECT_FALSE(window.ToolTableList().isEnabled());
    // The row index doubles as the type code here: row 12 gives the model type 12.
    window.TypeList().setCurrentIndex(12);
    EXPECT_EQ(12, model.Type());
    // The name field is still empty at this point, so OK has to be refused although a type is
    // chosen.
    window.accept();
    EXPECT_NE(QDialog::Accepted, window.result());
    window.NameField().setText(QStringLiteral("rout"));
    window.accept();
    EXPECT_EQ(QDialog::Accepted, window.result());
    EXPECT_EQ("rout", model.Name());
}

TEST_F(AddWindowsTest, TheVCutWindowShowsTheFieldsAndKeepsItsPlace)
{
    GetDesignEnv().Units = 0;
    // Four decimals, which is why the web reads 0.0080 and not 0.008.
    GetDesignEnv().Precision = 4;
    GetDesignEnv().ViewMetric = 0;
    GetDesignEnv().VCut = tagVCUT_PROPERTIES();
    // Written before the window is built, which reads it as left, top, width and height.
    ProfilePutString("Settings", "VCutPropertiesDialogPos", "40 50 420 260");
    CVCutPropertiesDialog defaults;
    CVCutPropertiesWindow window(defaults, nullptr);
    EXPECT_EQ("V-Cut Properties", window.windowTitle().toStdString());
    EXPECT_EQ("Degrees: 30, +01.00, -01.00, Percent: NO", window.AngleField().text().toStdString());
    EXPECT_EQ("0.0080, +0.0020, -0.0020", window.WebField().text().toStdString());
    EXPECT_EQ("0.0000, +0.0020, -0.0020", window.OffsetField().text().toStdString());
    // "Apply to All" belongs to a V-cut's own properties.
    EXPECT_FALSE(window.ApplyToAllBox().isEnabled());
    EXPECT_EQ(QRect(40, 50, 420, 260), window.geometry());

    window.AngleField().setText(QStringLiteral("Degrees: 7.5, +01.00, -01.00, Percent: NO"));
    // Typed without the plus signs and the fourth decimal that the window itself shows. One typed
    // unit is 2540000 stored units, so -0.001 is kept as -2540; the angle is kept in thousandths,
    // so 7.5 is 7500.
    window.OffsetField().setText(QStringLiteral("-0.001, 0.002, 0.002"));
    window.accept();
    EXPECT_EQ(QDialog::Accepted, window.result());
    EXPECT_EQ(7500, GetDesignEnv().VCut.Angle);
    EXPECT_EQ(-2540, GetDesignEnv().VCut.Offset);
    EXPECT_EQ("40 50 420 260", ProfileGetString("Settings", "VCutPropertiesDialogPos"));

    tagVCUT_PROPERTIES own;
    // Given a V-cut's own properties the dialog edits those; built without an argument, as above,
    // it edits the environment's.
    CVCutPropertiesDialog item(&own);
    CVCutPropertiesWindow itemWindow(item, nullptr);
    ASSERT_TRUE(itemWindow.ApplyToAllBox().isEnabled());
    itemWindow.ApplyToAllBox().setChecked(true);
    itemWindow.accept();
    EXPECT_TRUE(item.ApplyToAll);
    // The untouched text for 30 degrees goes through OK and comes back as 30000.
    EXPECT_EQ(30000, own.Angle);
    EXPECT_EQ(7500, GetDesignEnv().VCut.Angle);  // the defaults are not this dialog's
}
