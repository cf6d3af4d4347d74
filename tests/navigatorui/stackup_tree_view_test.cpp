// The Stackup tab offscreen: its rows follow the tree after the navigator's stack-up update, a
// right click runs the chosen menu entry, and an edit of the value column reaches the model.
#include <gtest/gtest.h>

#include <QTest>

#include "NavigatorUiApp.h"
#include "analysis/AnalysisResults.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Stackup.h"
#include "navigator/ui/NavigatorView.h"
#include "platform/UiPort.h"
#include "pxdb/stackup/StackupModel.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class StackupTreeViewTest : public NavigatorUiAppGuard, public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        auto* st = new pxdb::CStackup("BOARD", 0, 0, 0, pxdb::kMeasuredLaminate, nullptr);
        auto* g = new pxdb::CStackupGroup("G", 0, 0, 0, nullptr);
        g->layers.AddTail(new pxdb::CStackupLayer("L1", 0, 0, 0, 1, nullptr));
        st->groups.AddTail(g);
        SetDesignStackup(st);
        auto* spec = new pxdb::CReqSet(StringId("S"));
        spec->AddEntry(pxdb::kReqSetGeneral, StringId("OTHER"));
        DesignReqSets().AddTail(spec);
    }
    void TearDown() override
    {
        ResetDesignStackup();
        ResetSession();
    }
    pxtest::TempFolder m_folder{"stackuptreeview"};
    CAnalysisResults m_results;
};

TEST_F(StackupTreeViewTest, RowsMenusAndEditsGoThroughTheTree)
{
    CNavigatorWnd nav(m_results, nullptr);
    CNavigatorView view(nav);
    view.resize(400, 600);
    view.show();
    nav.UpdateStackup();
    CStackupTreeView& tree = view.StackupView();
    tree.Sync();
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "Specs");
    QTreeWidgetItem* stackup = tree.topLevelItem(1);
    EXPECT_EQ(stackup->text(0), "Stackup");
    EXPECT_EQ(stackup->text(1), "BOARD");
    EXPECT_TRUE(stackup->isExpanded());
    EXPECT_EQ(stackup->child(0)->text(0), "WhereMeasured");
    EXPECT_EQ(stackup->child(0)->text(1), "LAMINATE");

    // A right click on the Specs root, "Add Spec" chosen: the new set's row is being edited.
    CHeadlessUiPort& ui = HeadlessUiPort();
    ui.PushMenuAnswer(std::string("&Add Spec"));
    const QRect r = tree.visualItemRect(tree.topLevelItem(0));
    emit tree.customContextMenuRequested(r.center());
    ASSERT_EQ(DesignReqSets().GetCount(), 2);
    QTreeWidgetItem* added = tree.topLevelItem(0)->child(0);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->text(1), "NewSpec");
    EXPECT_TRUE(tree.IsEditing());
    added->setText(1, "Typed");  // what the editor commits
    QCoreApplication::processEvents();
    EXPECT_EQ(DesignReqSets().GetHead()->value->name, StringId("Typed"));
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(1), "Typed");

    // A row the tree does not let edit opens no editor.
    tree.Sync();
    EXPECT_FALSE(tree.StartEdit(tree.topLevelItem(1)->child(0)));
    EXPECT_TRUE(tree.StartEdit(tree.topLevelItem(1)->child(1)));  // Thickness
}

}  // namespace
