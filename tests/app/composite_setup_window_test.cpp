// The Composite Setup window on the offscreen platform: a new composite, a layer dragged from the
// list onto it and back, its polarity from the menu, and the Delete button only for a composite.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "QtWidgetsApp.h"
#include "app/CompositeSetupWindow.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "navigator/ui/DragDropControls.h"
#include "shell/CompositeSetup.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Runs one layer through a full round trip: out of the list, into a new composite, through a
// change of polarity and back. The window keeps the tree, the list and the model in step, so the
// test acts on the controls and checks all of them. Drags go through the controls' own begin, move
// and release calls, in that order, instead of real mouse events. The program ports and the
// program's start-up come before the window, which needs the layer table.
class CompositeSetupWindowTest : public ::testing::Test {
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
    pxtest::TempFolder m_folder{"composite-setup-window"};
};

TEST_F(CompositeSetupWindowTest, LayersAreDraggedOntoACompositeAndBack)
{
    CCompositeSetupModel model(*GetLayerTable());
    CCompositeSetupWindow window(model, *GetLayerTable(), nullptr);
    window.resize(500, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CDragDropTreeCtrl& tree = window.Tree();
    CDragDropListCtrl& list = window.List();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    // The count is remembered instead of fixed, so the later checks, one less after the drag and
    // the same after the return, hold for any table size above two.
    const int rows = list.count();
    ASSERT_GT(rows, 2);

    window.NewButton().click();
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("Composite_1"));
    EXPECT_TRUE(window.DeleteButton().isEnabled());

    // The list's second row onto the composite.
    CDragDropListCtrl& dragList = list;
    // Drag positions are global, so the row's centre is mapped from the viewport. It can be
    // computed only now that the composite exists.
    const QPoint root = tree.viewport()->mapToGlobal(tree.visualItemRect(tree.topLevelItem(0)).center());
    // Row 1 holds the layer at index 1, shown with its number as "2 L2". A dropped layer starts as
    // Dark and becomes the current item, and Delete goes off because a member is not a composite.
    ASSERT_TRUE(dragList.BeginRowDrag(1));
    dragList.DragMove(root);
    dragList.DragRelease(root);
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 1);
    QTreeWidgetItem* member = tree.topLevelItem(0)->child(0);
    EXPECT_EQ(member->text(0), QStringLiteral("2 L2 (Dark)"));
    EXPECT_EQ(tree.currentItem(), member);
    EXPECT_FALSE(window.DeleteButton().isEnabled());
    EXPECT_EQ(list.count(), rows - 1);

    window.SetPolarityOf(member, false);
    // The member is fetched from the tree again, so the test does not depend on the old item
    // surviving the change of polarity.
    member = tree.topLevelItem(0)->child(0);
    EXPECT_EQ(member->text(0), QStringLiteral("2 L2 (Clear)"));
    // The model is asked by layer index, so 1 here is the layer whose text begins with 2.
    EXPECT_EQ(model.Polarity(1), CCompositeSetupModel::kClear);

    // Back to the list, at its layer-number place.
    CDragDropTreeCtrl& dragTree = tree;
    // The drop point is near the top of the list, yet the layer must land in row 1: its number
    // decides the place, not the point.
    const QPoint into = list.viewport()->mapToGlobal(QPoint(10, 10));
    ASSERT_TRUE(dragTree.BeginItemDrag(member));
    dragTree.DragMove(into);
    dragTree.DragRelease(into);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);
    ASSERT_EQ(list.count(), rows);
    EXPECT_EQ(list.item(1)->text(), QStringLiteral("2 L2"));

    // Delete works on the current item, so the composite is selected first. It is empty by now,
    // and removing it must clear both the tree and the model.
    tree.setCurrentItem(tree.topLevelItem(0));
    window.DeleteButton().click();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_TRUE(model.Composites().empty());
}

}  // namespace
