// The windows of the mirror, copy, move and tool commands over their models, offscreen: what they
// show from the settings and what OK stores.
#include <gtest/gtest.h>

#include <memory>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "QtWidgetsApp.h"
#include "app/TransferWindows.h"
#include "apertures/ApertureList.h"
#include "commands/add/ChangeNCTool.h"
#include "commands/add/Copy.h"
#include "commands/add/Mirror.h"
#include "commands/add/MoveItems.h"
#include "layers/LayerTable.h"
#include "core/Session.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Each test starts from a fresh session on its own temporary folder, so the windows show default
// settings and nothing stored carries over to the next test.
class TransferWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Widgets cannot be created before the application object exists.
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
    // Open loads the stored settings into the model. The window is built from the model, so this
    // comes first.
    model.Open();
    CMirrorWindow window(model, nullptr);
    EXPECT_EQ("Mirror", window.windowTitle().toStdString());
    EXPECT_TRUE(window.CenterButton().isChecked());
    EXPECT_TRUE(window.HorizontalButton().isChecked());
    EXPECT_TRUE(window.MirrorDcodesBox().isChecked());
    EXPECT_EQ("Mirror D-Codes", window.MirrorDcodesBox().text().toStdString());
    // Checking one radio button unchecks the others of its group, so Center and Horizontal need no
    // call of their own.
    window.InteractiveButton().setChecked(true);
    window.VerticalButton().setChecked(true);
    window.MirrorDcodesBox().setChecked(false);
    window.accept();
    EXPECT_EQ(QDialog::Accepted, window.result());
    // A second model reads the settings afresh, which proves that accept stored them and did not
    // just change the first model. Pivot 1 is the interactive choice and direction 2 the vertical
    // one.
    CMirrorDialog again;
    again.Open();
    EXPECT_EQ(1, again.pivot);
    EXPECT_EQ(2, again.direction);
    EXPECT_FALSE(again.mirrorDcodes);
    EXPECT_TRUE(MirrorPivotInteractive());
}

namespace {

// Adds a layer table for the windows that list or name layers. The tests that need no layers use
// the base fixture alone.
class TransferDesignWindowsTest : public TransferWindowsTest {
protected:
    void SetUp() override
    {
        // The clean session comes first, so that it cannot undo the table installed below.
        TransferWindowsTest::SetUp();
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        // The destination layers are kept outside the fixture, so each test empties them before
        // adding its own.
        ClearDestinationLayers();
    }
    void TearDown() override
    {
        // The current table is a plain pointer to m_table. It is cleared here, before the
        // fixture's members are destroyed, so it never dangles.
        SetCurrentLayerTable(nullptr);
        TransferWindowsTest::TearDown();
    }
    // Declared before m_table, which holds its address: members are destroyed in reverse order, so
    // the table goes first.
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
};

}  // namespace

TEST_F(TransferDesignWindowsTest, TheCopyDestinationWindowTogglesRowsAndOkStoresTheChecks)
{
    // Must come before Open, which turns the stored destinations into checked rows. Layer 2
    // appears at row 2, so rows count from 0.
    AddDestinationLayer(2);
    CCopyDialog model;
    model.Open();
    CCopyDestinationWindow window(model, nullptr);
    EXPECT_EQ("Copy Destination Layers", window.windowTitle().toStdString());
    ASSERT_EQ(m_table->GetCount(), window.List().count());
    EXPECT_EQ(Qt::Checked, window.List().item(2)->checkState());
    EXPECT_EQ(model.rows[0].text, window.List().item(0)->text().toStdString());
    // The signal is emitted by hand in place of a mouse click. Row 0 starts unchecked, as only
    // layer 2 was added, and one click checks it.
    emit window.List().itemClicked(window.List().item(0));
    EXPECT_EQ(Qt::Checked, window.List().item(0)->checkState());
    // Clearing all rows first means the full count at the end can come only from Select All.
    window.UnselectAllButton().click();
    EXPECT_EQ(Qt::Unchecked, window.List().item(2)->checkState());
    window.SelectAllButton().click();
    window.accept();
    EXPECT_EQ(static_cast<size_t>(m_table->GetCount()), GetDestinationLayers().size());
}

TEST_F(TransferDesignWindowsTest, TheMoveWindowShowsSameAndOkStoresTheLayer)
{
    // -1 stands for keeping each item on its own layer, which the field shows as "Same".
    MoveDestination() = -1;
    CMoveDialog model;
    model.Open();
    CMoveDestinationWindow window(model, nullptr);
    EXPECT_EQ("Move", window.windowTitle().toStdString());
    EXPECT_EQ("Same", window.LayerField().text().toStdString());
    window.LayerField().setText(QStringLiteral("3"));
    window.accept();
    // The field counts layers from 1 and the stored index from 0, so "3" is stored as 2.
    EXPECT_EQ(2, MoveDestination());
    // The destination is a global, so it is put back for the tests that follow.
    MoveDestination() = -1;
}

TEST_F(TransferWindowsTest, TheChangeNCToolWindowKeepsAWrongNumberOpenAndStoresAGoodOne)
{
    // Puts the global settings back to their defaults, from which the field's "1" comes.
    ChangeNCToolSettings() = tagCHANGENCTOOL();
    CChangeDrillToolsDialog model(nullptr, 0, true);
    model.Open();
    CChangeNCToolWindow window(model, nullptr);
    EXPECT_EQ("Change NC Tool", window.windowTitle().toStdString());
    EXPECT_EQ("1", window.ToolField().text().toStdString());
    EXPECT_EQ("Don't prompt after each selection", window.DontPromptBox().text().toStdString());
    // 1000 is out of range, so accept must return with the window still open. The same window then
    // takes 12.
    window.ToolField().setText(QStringLiteral("1000"));
    window.accept();
    EXPECT_NE(QDialog::Accepted, window.result());
    window.ToolField().setText(QStringLiteral("12"));
    window.DontPromptBox().setChecked(true);
    window.accept();
    EXPECT_EQ(QDialog::Accepted, window.result());
    EXPECT_EQ(12, ChangeNCToolSettings().tool);
    EXPECT_TRUE(ChangeNCToolSettings().dontPrompt);
}
