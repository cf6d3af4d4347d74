// The windows of the mirror, copy, move and tool commands over their models, offscreen: what they
// show from the settings and what OK stores.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>

#include "QtWidgetsApp.h"
#include "app/TransferWindows.h"
#include "commands/add/Mirror.h"
#include "core/Session.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class TransferWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"transfer-windows"};
};

}  // namespace

TEST_F(TransferWindowsTest, TheMirrorWindowShowsAndStoresTheSettings)
{
    CMirrorDialog model;
    model.Open();
    CMirrorWindow window(model, nullptr);
    EXPECT_EQ("Mirror", window.windowTitle().toStdString());
    EXPECT_TRUE(window.CenterButton().isChecked());
    EXPECT_TRUE(window.HorizontalButton().isChecked());
    EXPECT_TRUE(window.MirrorDcodesBox().isChecked());
    EXPECT_EQ("Mirror D-Codes", window.MirrorDcodesBox().text().toStdString());
    window.InteractiveButton().setChecked(true);
    window.VerticalButton().setChecked(true);
    window.MirrorDcodesBox().setChecked(false);
    window.accept();
    EXPECT_EQ(QDialog::Accepted, window.result());
    CMirrorDialog again;
    again.Open();
    EXPECT_EQ(1, again.pivot);
    EXPECT_EQ(2, again.direction);
    EXPECT_FALSE(again.mirrorDcodes);
    EXPECT_TRUE(MirrorPivotInteractive());
}
