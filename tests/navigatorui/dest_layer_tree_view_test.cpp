// The DXF destination layer tree offscreen: rows of layers and their names, a name dropped on
// another layer's row and one dropped on the list.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>

#include <memory>

#include "NavigatorUiApp.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "appsvc/DxfLayerMap.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "navigator/ui/DestLayerTreeView.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Fixture in which two DXF names, OUTLINE and HOLES, both start on layer 1 of a freshly
// initialised table.
class DestLayerTreeViewTest : public NavigatorUiAppGuard, public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        m_map.names = {"OUTLINE", "HOLES"};
        m_map.ClearAssignments();
        // Assign takes a name's index from 0 and a layer number from 1, so both names end up under
        // the first top-level row of the view.
        m_map.Assign(0, 1);
        m_map.Assign(1, 1);
    }
    void TearDown() override
    {
        ResetSession();
        m_table.reset();
        SetDesignLayers(nullptr);
    }

    pxtest::TempFolder m_folder{"destlayertreeview"};
    // Declared ahead of m_table, which is built with a raw pointer to it; members are destroyed in
    // reverse order, so the table goes first.
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    tagDXFLAYERMAP m_map;
};

TEST_F(DestLayerTreeViewTest, NamesDroppedOnALayerMoveAndOnTheListGo)
{
    CDestLayerTree tree;
    tree.Fill(*m_table, &m_map);
    QWidget window;
    window.resize(600, 400);
    auto* view = new CDestLayerTreeView(tree, &window);
    view->setGeometry(0, 0, 300, 400);
    auto* list = new QListWidget(&window);
    // The view covers x 0 to 300 and the list x 320 to 520, so a global drop point falls on one of
    // them at most.
    list->setGeometry(320, 0, 200, 400);
    view->SetRemoveList(list);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    view->Rebuild();
    ASSERT_EQ(view->topLevelItem(0)->childCount(), 2);
    EXPECT_TRUE(view->topLevelItem(0)->isExpanded());
    const CDestLayerTree::tagPLACE outline = view->PlaceOf(view->topLevelItem(0)->child(0));
    const QPoint layer2 = view->viewport()->mapToGlobal(view->visualItemRect(view->topLevelItem(1)).center());
    ASSERT_TRUE(view->DropAt(outline, layer2));
    EXPECT_EQ(view->topLevelItem(1)->childCount(), 1);
    EXPECT_EQ(view->topLevelItem(1)->child(0)->text(0), "OUTLINE");
    // OUTLINE has left the first row, so HOLES has moved up to child 0; its place has to be read
    // again after the first drop.
    const CDestLayerTree::tagPLACE holes = view->PlaceOf(view->topLevelItem(0)->child(0));
    ASSERT_TRUE(view->DropAt(holes, list->mapToGlobal(QPoint(50, 50))));
    tree.StoreMapping(&m_map);
    // The layers entries are indexed by name: HOLES (1) lost its layer on the list, and OUTLINE
    // (0) now holds layer number 2.
    EXPECT_TRUE(m_map.layers[1].empty());
    EXPECT_EQ(m_map.layers[0], (std::vector<int>{2}));
}

}  // namespace
