// The BOM tab offscreen: the bill's rows in two columns after the navigator's update, the "Bom"
// row open one level, a part's populate change shown without closing what was open, the menu's
// Find selecting the row and Expand opening every row.
#include <gtest/gtest.h>

#include <memory>

#include "NavigatorUiApp.h"
#include "analysis/AnalysisResults.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "navigator/ui/NavigatorView.h"
#include "platform/UiPort.h"
#include "pxdb/Bom.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

STRID S(const char* text) { return StringId(text); }

class BomTreeViewTest : public NavigatorUiAppGuard, public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_table.Reset(0);
        SetCurrentLayerTable(&m_table);
        auto bom = std::make_unique<pxdb::CBom>(S("Board"));
        bom->SetAssembly(S("A1"));
        auto* item = new pxdb::CBomItem(S("OEM1"), S("2"), 2, S("ELECTRICAL"), S("IPN-1"), S("Resistor"), 0);
        item->AddRefDes(new pxdb::CBomItemInstance(S("R1"), S("R0805"), true, S("TOP")));
        item->AddRefDes(new pxdb::CBomItemInstance(S("R2"), S("R0805"), true, S("TOP")));
        bom->AddItem(item);
        m_table.SetBom(std::move(bom));
    }
    void TearDown() override
    {
        SetCurrentLayerTable(nullptr);
        ResetSession();
    }
    pxtest::TempFolder m_folder{"bomtreeview"};
    CApertureList m_apertures{false};
    CLayerTable m_table{&m_apertures};
    CAnalysisResults m_results;
};

TEST_F(BomTreeViewTest, RowsFollowTheBillAndTheMenu)
{
    CNavigatorWnd nav(m_results, nullptr);
    CNavigatorView view(nav);
    view.resize(400, 600);
    view.show();
    CBomTreeView& tree = view.BomView();
    EXPECT_EQ(view.TreeOf(CNavigatorWnd::kTabBom), &tree);
    EXPECT_EQ(tree.topLevelItemCount(), 0);  // nothing until the navigator is loaded
    EXPECT_EQ(tree.headerItem()->text(0), "Property");
    EXPECT_EQ(tree.headerItem()->text(1), "Value");
    nav.UpdateBom();
    tree.Sync();
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* bom = tree.topLevelItem(0);
    EXPECT_EQ(bom->text(0), "Bom");
    EXPECT_EQ(bom->text(1), "Board");
    EXPECT_TRUE(bom->isExpanded());
    EXPECT_EQ(bom->child(0)->text(0), "assembly");
    EXPECT_EQ(bom->child(0)->text(1), "A1");
    QTreeWidgetItem* item = bom->child(3);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0), "BomItem");
    EXPECT_FALSE(item->isExpanded());
    EXPECT_EQ(item->flags() & Qt::ItemIsEditable, Qt::ItemFlags());

    // Opened by the user, the item stays open when a populate row changes.
    item->setExpanded(true);
    ASSERT_TRUE(nav.SetBomPopulate("R2", false));
    tree.Sync();
    item = tree.ItemAt({3});
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isExpanded());
    EXPECT_EQ(tree.ItemAt({3, 7, 1})->text(0), "populate");
    EXPECT_EQ(tree.ItemAt({3, 7, 1})->text(1), "false");

    // Find RefDes selects the row; a right click anywhere gives the menu.
    CHeadlessUiPort& ui = HeadlessUiPort();
    item->setExpanded(false);
    ui.PushMenuAnswer(std::string("&Find RefDes..."));
    ui.PushStringAnswer(std::string("R2"));
    emit tree.customContextMenuRequested(QPoint(5, 5));
    ASSERT_NE(tree.currentItem(), nullptr);
    EXPECT_EQ(tree.currentItem(), tree.ItemAt({3, 7}));
    EXPECT_EQ(tree.currentItem()->text(1), "R2");
    EXPECT_TRUE(tree.ItemAt({3})->isExpanded());

    // Expand opens every row that has children.
    ui.PushMenuAnswer(std::string("&Expand"));
    emit tree.customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(tree.ItemAt({3, 6})->isExpanded());
    EXPECT_TRUE(tree.ItemAt({3, 7})->isExpanded());

    // The design's bill gone, the tab is empty.
    m_table.SetBom(nullptr);
    nav.UpdateBom();
    tree.Sync();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

}  // namespace
