// The Select Layers window on the offscreen platform: its rows, a check reaching the model,
// "Select All" and single-select mode's one checked row.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "QtWidgetsApp.h"
#include "app/LayerSelectWindow.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerSelect.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Opens the layer selection window on two visible layers and a layer set named "both" that
// contains them, giving three rows: the layers first, then the set. The model takes the initial
// selection, the visibility filter and the single-select flag; the window turns row checks into
// changes of the model's result. One test covers free checking and the Select All button, the
// other the mode where the check follows the current row.
class LayerSelectWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        ASSERT_TRUE(InitializeProgram());
        GetLayerTable()->GetLayer(0)->Visibility = 1;
        GetLayerTable()->GetLayer(1)->Visibility = 1;
        CLayerSet* set = GetLayerTable()->GetLayerSets()->Create(LSK_NORMAL, "both");
        set->AddLayer(0);
        set->AddLayer(1);
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"layer-select-window"};
};

constexpr uint32_t kVisible = LFM_VISIBLE;

}  // namespace

TEST_F(LayerSelectWindowTest, ChecksAndSelectAll)
{
    CLayerSelectModel model(*GetLayerTable(), {1}, kVisible, 1, false);
    CLayerSelectWindow window(model, nullptr);
    // The window has to be shown and laid out first, because the column shares are worked out from
    // the real width of the viewport.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTreeWidget& tree = window.Tree();
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    EXPECT_EQ(tree.topLevelItem(2)->text(0), QStringLiteral("both"));
    EXPECT_EQ(tree.topLevelItem(2)->childCount(), 2);
    EXPECT_EQ(tree.topLevelItem(1)->checkState(0), Qt::Checked);
    // Columns take 46, 20, 17 and 16 percent of the tree's width.
    const int width = tree.viewport()->width();
    ASSERT_GT(width, 200);
    const int shares[] = {46, 20, 17, 16};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(tree.columnWidth(c), width * shares[c] / 100) << c;
    // A check set in code emits itemChanged just as a user's click does, and so reaches the model.
    tree.topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(model.Result(), (std::vector<int>{0, 1}));
    EXPECT_EQ(window.SelectAllButton().text(), QStringLiteral("Select All"));
    window.SelectAllButton().click();
    EXPECT_EQ(window.SelectAllButton().text(), QStringLiteral("Un-Select All"));
    // Duplicates are kept: the two layer rows give 0 and 1, and the checked set adds its members 0
    // and 1 again.
    EXPECT_EQ(model.Result(), (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(LayerSelectWindowTest, SingleSelectFollowsTheCurrentRow)
{
    CLayerSelectModel model(*GetLayerTable(), {}, kVisible, 1, true);
    CLayerSelectWindow window(model, nullptr);
    QTreeWidget& tree = window.Tree();
    EXPECT_FALSE(window.SelectAllButton().isEnabled());
    // With nothing preselected, the first row is the one checked.
    EXPECT_EQ(tree.topLevelItem(0)->checkState(0), Qt::Checked);
    tree.setCurrentItem(tree.topLevelItem(2));
    EXPECT_EQ(tree.topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(tree.topLevelItem(2)->checkState(0), Qt::Checked);
    // One checked row can still mean several layers, since the set row yields both its members.
    EXPECT_EQ(model.Result(), (std::vector<int>{0, 1}));
}
