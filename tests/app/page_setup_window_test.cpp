// The Page Setup window over its model: the fields and check boxes as the settings hold them,
// Window and Screen clearing each other, OK and Set As Default, a refused scale keeping it open.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "QtWidgetsApp.h"
#include "appsvc/Options.h"
#include "appsvc/PageSetup.h"
#include "appsvc/PrintSettings.h"
#include "app/MainMenu.h"
#include "app/PageSetupWindow.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Checks that the Page Setup window and the print settings in force agree in both directions. Each
// test builds a CPageSetup model, then the window over it, works the controls through their
// numeric ids and reads PrintSettingsInForce afterwards. Those settings live outside the window,
// so the fixture starts a clean session in a temporary folder before each test and resets it
// afterwards.
class PageSetupWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"pagesetup"};
};

}  // namespace

TEST_F(PageSetupWindowTest, TheWindowShowsTheSettingsAndOkPutsItsFieldsInForce)
{
    // Set before the model and window are built, because the boxes are read straight after
    // construction.
    PrintSettingsInForce().flags = kPrintColor | kPrintScreen;
    PrintSettingsInForce().addBorder = true;
    CPageSetup model;
    CPageSetupWindow window(model);
    EXPECT_EQ(window.windowTitle(), "Page Setup");
    ASSERT_NE(window.Box(101), nullptr);
    EXPECT_TRUE(window.Box(101)->isChecked());
    EXPECT_TRUE(window.Box(1396)->isChecked());
    EXPECT_TRUE(window.Box(109)->isChecked()) << "Add Border";
    EXPECT_FALSE(window.Box(112)->isChecked());
    EXPECT_EQ(window.Scale().text(), "1.0000");
    EXPECT_EQ(window.BorderText().text().toStdString(), kDefaultBorderText);

    window.Box(107)->setChecked(true);
    EXPECT_FALSE(window.Box(1396)->isChecked()) << "Window clears Screen";
    window.Box(1396)->setChecked(true);
    EXPECT_FALSE(window.Box(107)->isChecked()) << "and Screen clears Window";
    window.Box(112)->setChecked(true);
    window.Box(109)->setChecked(false);
    window.Scale().setText("0");
    window.BorderText().setText("$PROG");
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    const tagPRINTSETTINGS& s = PrintSettingsInForce();
    // Box 112 added kPrintBatch. Box 107 was cleared again by 1396, so it leaves no flag behind.
    EXPECT_EQ(s.flags, kPrintColor | kPrintScreen | kPrintBatch);
    EXPECT_FALSE(s.addBorder);
    EXPECT_EQ(s.borderText, "$PROG");
    EXPECT_DOUBLE_EQ(s.scale, 1.0) << "a scale of 0 is stored as 1";
}

TEST_F(PageSetupWindowTest, ARefusedScaleKeepsTheWindowOpenAndSetAsDefaultWrites)
{
    CPageSetup model;
    CPageSetupWindow window(model);
    window.Scale().setText("many");
    window.accept();
    // A dialog that was never closed does not have the result Accepted either, so this shows that
    // accept() did not go through.
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_FALSE(HeadlessUiPort().Messages().empty());
    window.Scale().setText("2");
    window.Box(113)->setChecked(true);
    // The button's object name is its id as text. One click both puts the fields in force and
    // writes the profile entry.
    window.findChild<QPushButton*>(QStringLiteral("2057"))->click();
    EXPECT_TRUE(PrintSettingsInForce().Has(kPrintCenter));
    EXPECT_DOUBLE_EQ(PrintSettingsInForce().scale, 2.0);
    EXPECT_EQ(ProfileGetString("Page Setup", "Center"), "Yes");
    EXPECT_NE(window.result(), QDialog::Accepted) << "the window stays";
}

TEST_F(PageSetupWindowTest, TheFileMenusPageSetupGoesToItsCommand) { EXPECT_EQ(MenuCommandNumber(57605), 1890); }
