// The vertex editor's corner window over its model, offscreen: what it shows, what Yes stores,
// and a refused size keeping it open.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "QtWidgetsApp.h"
#include "app/VertexWindows.h"
#include "appsvc/Options.h"
#include "commands/edit/AddSlot.h"
#include "commands/edit/VertexEdit.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// These windows report refused input through the headless port, so the fixture clears it along
// with the session.
class VertexWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        // The tests expect exactly one message, so any left by earlier tests must go first.
        HeadlessUiPort().Clear();
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"vertex-windows"};
};

TEST_F(VertexWindowsTest, TheCornerWindowShowsTheModeAndStoresOnYes)
{
    // Stored before the window is built, because the window takes its geometry from it. The third
    // number is the width, 320.
    ProfilePutString("Settings", kCornerDialogPosKey, "40 50 320 160");
    // The tolerance of 1000 shows as "1.000", so the field is in thousandths of the stored unit's
    // scale: "2" comes back as 2000.
    CEditPolyLineCornerDlg model(1, 25400, 1000);
    model.Open();
    CEditPolyLineCornerWindow w(model, nullptr);
    EXPECT_EQ("Edit Polyline: Add Fillet", w.windowTitle().toStdString());
    EXPECT_EQ("Fillet Radius:", w.SizeLabel().text().toStdString());
    EXPECT_EQ("Fillet the selected vertices?", w.Question().text().toStdString());
    EXPECT_EQ("1.000", w.ToleranceField().text().toStdString());
    EXPECT_EQ(320, w.geometry().width());

    w.SizeField().setText("0");
    w.accept();
    // Rejected is also the result of a dialog that has not finished, so the message checked next
    // is what proves the refusal.
    EXPECT_EQ(QDialog::Rejected, w.result());
    ASSERT_EQ(1u, HeadlessUiPort().Messages().size());
    EXPECT_EQ("Fillet radius must be greater than zero.", HeadlessUiPort().Messages()[0].request.text);

    w.SizeField().setText("0.02");
    w.ToleranceField().setText("2");
    w.accept();
    EXPECT_EQ(QDialog::Accepted, w.result());
    // 0.02 times 2540000 units gives 50800.
    EXPECT_EQ(50800, model.size);
    EXPECT_EQ(2000, model.tolerance);
}

TEST_F(VertexWindowsTest, TheSlotWindowEnablesTheRadiusWithRoundCornersAndChecksOnOk)
{
    ProfilePutString("Settings", kSlotDialogPosKey, "30 40 300 180");
    CEditPolyLineAddSlotDlg model;
    model.Open();
    CEditPolyLineAddSlotWindow w(model, nullptr);
    EXPECT_EQ("Edit Polyline Add Slot", w.windowTitle().toStdString());
    EXPECT_EQ(300, w.geometry().width());
    // The radius matters only for round corners, so its field stays disabled until the box is
    // checked.
    EXPECT_FALSE(w.RadiusField().isEnabled());
    w.RoundBox().setChecked(true);
    EXPECT_TRUE(w.RadiusField().isEnabled());
    // A radius of 0.1 needs a width of at least 0.2, so 0.1 is refused.
    w.WidthField().setText("0.1");
    w.RadiusField().setText("0.1");
    w.accept();
    EXPECT_EQ(QDialog::Rejected, w.result());
    ASSERT_EQ(1u, HeadlessUiPort().Messages().size());
    EXPECT_EQ("Slot width must be at least twice the corner radius.", HeadlessUiPort().Messages()[0].request.text);
    // Exactly twice the radius is the smallest width that passes. It is stored as 0.2 times
    // 2540000 = 508000.
    w.WidthField().setText("0.2");
    w.accept();
    EXPECT_EQ(QDialog::Accepted, w.result());
    EXPECT_EQ(508000, model.settings.width);
    // Read back from the stored settings, not from the model, to show that OK saved them.
    EXPECT_TRUE(ReadSlotSettings().round);
}

}  // namespace
