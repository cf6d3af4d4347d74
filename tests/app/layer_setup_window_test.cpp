// The Layer Setup window on the offscreen platform: its rows, Cut and the paste buttons, a
// visibility click, OK committing with its layout saved, Cancel restoring the table.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "QtWidgetsApp.h"
#include "app/LayerSetupWindow.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "shell/LayerSetup.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class LayerSetupWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        ASSERT_TRUE(InitializeProgram());
        for (int i = 0; i < 4; ++i)
            GetLayerTable()->GetLayer(i)->SetLyrName(("L" + std::to_string(i + 1)).c_str());
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"layer-setup-window"};
};

}  // namespace

TEST_F(LayerSetupWindowTest, CutPasteAndOkCommit)
{
    CLayerSetupModel model(*GetLayerTable());
    CLayerSetupWindow window(model, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTableWidget& table = window.Table();
    ASSERT_EQ(table.rowCount(), GetLayerTable()->GetCount());
    EXPECT_EQ(table.item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(table.item(1, 1)->text(), QStringLiteral("L2"));
    EXPECT_EQ(table.horizontalHeaderItem(4)->text(), QStringLiteral("Draw"));
    EXPECT_FALSE(window.PasteAboveButton().isEnabled());

    window.SelectRow(0);
    window.CutButton().click();
    EXPECT_EQ(table.item(0, 1)->text(), QStringLiteral("L2"));
    EXPECT_TRUE(window.PasteAboveButton().isEnabled());
    window.SelectRow(table.rowCount() - 1);
    EXPECT_FALSE(window.PasteBelowButton().isEnabled());
    window.SelectRow(1);
    window.PasteBelowButton().click();
    EXPECT_EQ(table.item(2, 1)->text(), QStringLiteral("L1"));
    EXPECT_FALSE(window.PasteAboveButton().isEnabled());

    // A click on the check box of the first column toggles the layer's visibility.
    const bool before = model.IsVisible(0);
    table.item(0, 0)->setCheckState(before ? Qt::Unchecked : Qt::Checked);
    emit table.cellClicked(0, 0);
    EXPECT_NE(model.IsVisible(0), before);

    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(GetLayerTable()->InLayerEdit());
    EXPECT_STREQ(GetLayerTable()->GetLayer(2)->GetName(), "L1");
    EXPECT_FALSE(ProfileGetString("Settings", "LayerSetupDialogPos").empty());
    EXPECT_FALSE(ProfileGetString("Settings", "LayerTable Columns").empty());
}

TEST_F(LayerSetupWindowTest, CancelRestores)
{
    {
        CLayerSetupModel model(*GetLayerTable());
        CLayerSetupWindow window(model, nullptr);
        window.SelectRow(0);
        window.CutButton().click();
        window.reject();
        EXPECT_EQ(window.result(), QDialog::Rejected);
    }
    EXPECT_FALSE(GetLayerTable()->InLayerEdit());
    EXPECT_STREQ(GetLayerTable()->GetLayer(0)->GetName(), "L1");
}
