// The Data tab offscreen: rows following the Data tree, the tip over an item's icon only, the part
// of a label drawn in the text colour, and a lazy branch loaded when its row is opened.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include "NavigatorUiApp.h"
#include "analysis/AnalysisResults.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "navigator/AnalysisTree.h"
#include "navigator/ui/NavigatorView.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class DataTreeViewTest : public NavigatorUiAppGuard, public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        // Both flashes below are drawn with aperture 10, so it is defined before any layer holds
        // them.
        m_apertures->SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        // Layers count from 0 here but from 1 in the labels, so this one shows as "L1".
        CLayer* top = m_table->GetLayer(0);
        top->LyrName = "TOP";
        top->Type = LT_TOP;
        top->NetID = 1;
        // Two flashes on net GND: the first at (0, 0) is normal, the second at (1000, 0) is clear.
        // One of each kind gives the layer its "[Mixed]" and the count "(2)".
        for (int i = 0; i < 2; ++i) {
            CDbFlash flash(TPt<int>(i * 1000, 0), 10, i ? IF_CLEAR : 0u);
            flash.SetNet(StringId("GND"));
            EXPECT_TRUE(top->AddItem(&flash, SLOT_INDEXED | (i ? SLOT_CLEAR : 0u), false, false));
        }
    }
    void TearDown() override
    {
        ResetSession();
        // The table is withdrawn as the current one before it is deleted, so no global pointer to
        // it is left. The apertures it points to are still alive then.
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignLayers(nullptr);
    }
    // Root labels carry counts, as in "Nets (1)", so a root is found by the start of its text. The
    // first match wins, and null means there is none.
    QTreeWidgetItem* Root(CDataTreeView& view, const QString& prefix)
    {
        for (int i = 0; i < view.topLevelItemCount(); ++i)
            if (view.topLevelItem(i)->text(0).startsWith(prefix))
                return view.topLevelItem(i);
        return nullptr;
    }

    pxtest::TempFolder m_folder{"datatreeview"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    CAnalysisResults m_results;
};

TEST_F(DataTreeViewTest, RowsFollowTheReloadAndTipsComeOnlyOverTheIcon)
{
    CNavigatorWnd nav(m_results, nullptr);
    CNavigatorView view(nav);
    view.resize(400, 600);
    view.show();
    nav.Reload();
    CDataTreeView& tree = view.DataView();
    // Reload fills the navigator's tree; the widget's rows follow only in Sync.
    tree.Sync();
    ASSERT_EQ(tree.topLevelItemCount(), 10);
    QTreeWidgetItem* layers = tree.topLevelItem(0);
    // The pair is the number of layers with data, then of named ones, as the tip below says. Only
    // TOP has either, hence 1/1.
    EXPECT_EQ(layers->text(0), "Layers (1/1)");
    const QRect row = tree.visualItemRect(layers);
    // The icon takes a square as high as the row at its left end, so half the height in both
    // directions hits its middle. With a row of 20 that is (10, 10), and the label point below
    // lies at x = 40.
    const TreeHit onIcon = tree.HitTest(row.topLeft() + QPoint(row.height() / 2, row.height() / 2));
    ASSERT_EQ(onIcon.flags, unsigned(kTreeHitOnIcon));
    EXPECT_EQ(tree.TipAt(row.topLeft() + QPoint(row.height() / 2, row.height() / 2)), "Layers (data/named)");
    const QPoint onLabel = row.topLeft() + QPoint(row.height() + 20, row.height() / 2);
    EXPECT_EQ(tree.HitTest(onLabel).flags, unsigned(kTreeHitOnLabel));
    EXPECT_TRUE(tree.TipAt(onLabel).isEmpty());

    layers->setExpanded(true);
    QCoreApplication::processEvents();
    // Opening a row can rebuild the rows, so after the events have run the item is looked up again
    // and the old pointer is not used.
    layers = tree.topLevelItem(0);
    ASSERT_EQ(layers->childCount(), 1);
    QTreeWidgetItem* top = layers->child(0);
    EXPECT_EQ(top->text(0), "L1: TOP [Mixed] (2)");
    // The normal part ends before the bracket. With true as second argument the whole label counts
    // as normal, and a label without a bracket is returned whole either way.
    EXPECT_EQ(tree.NormalPart(top, false), "L1: TOP");
    EXPECT_EQ(tree.NormalPart(top, true), "L1: TOP [Mixed] (2)");
    EXPECT_EQ(tree.NormalPart(top->child(0), false), "TOP");
}

TEST_F(DataTreeViewTest, OpeningTheNetsRowLoadsItsPlaceholderOnce)
{
    CNavigatorWnd nav(m_results, nullptr);
    CNavigatorView view(nav);
    view.resize(400, 600);
    view.show();
    nav.Reload();
    CDataTreeView& tree = view.DataView();
    tree.Sync();
    QTreeWidgetItem* nets = Root(tree, "Nets");
    ASSERT_TRUE(nets);
    EXPECT_EQ(nets->text(0), "Nets (1)");
    // The root already says one net, yet its only child is the placeholder: the count is known
    // before the branch is loaded.
    ASSERT_EQ(nets->childCount(), 1);
    EXPECT_EQ(nets->child(0)->text(0), "<placeholder>");
    EXPECT_TRUE(tree.TipAt(tree.visualItemRect(nets->child(0)).center()).isEmpty());
    nets->setExpanded(true);
    QCoreApplication::processEvents();
    nets = Root(tree, "Nets");
    ASSERT_TRUE(nets);
    // The load replaces the children while the row is being opened, and the row must still be open
    // afterwards.
    EXPECT_TRUE(nets->isExpanded());
    // Still one child, so the net took the placeholder's place and was not added beside it.
    ASSERT_EQ(nets->childCount(), 1);
    EXPECT_EQ(nets->child(0)->text(0), "GND ");
}

}  // namespace

namespace {

// Only the commands started by a drop are kept; a plain RunCommand is ignored, so it could not be
// mistaken for one.
class DragHost : public IAnalysisTreeHost {
public:
    void RunCommand(int) override {}
    bool IsDesignOpen() override { return true; }
    void RunDropCommand(int command) override { drops.push_back(command); }
    std::vector<int> drops;
};

TEST_F(DataTreeViewTest, ADCodeDraggedOverTheViewStartsAddFlashAndARootIsNeverDragged)
{
    DragHost host;
    CNavigatorWnd nav(m_results, &host);
    QWidget window;
    window.resize(800, 600);
    // The window owns the view and deletes it. The navigator is declared before the window, so it
    // outlives the view that refers to it.
    auto* view = new CNavigatorView(nav, &window);
    view->setGeometry(0, 0, 300, 600);
    auto* drawing = new QWidget(&window);
    // The tree ends at x = 300 and the drawing starts at 400, so a point in the drawing can never
    // also lie over the tree.
    drawing->setGeometry(400, 0, 400, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    nav.Reload();
    CDataTreeView& tree = view->DataView();
    // The tree has to know which widget is the drawing, since DragMove decides by the position
    // alone.
    tree.SetDrawingView(drawing);
    tree.Sync();
    QTreeWidgetItem* aps = Root(tree, "Apertures");
    ASSERT_TRUE(aps);
    EXPECT_FALSE(tree.BeginDrag(aps));
    aps->setExpanded(true);
    QCoreApplication::processEvents();
    // Looked up again for the same reason as above: opening the branch loads it and may replace
    // its rows.
    aps = Root(tree, "Apertures");
    ASSERT_EQ(aps->childCount(), 1);
    EXPECT_FALSE(tree.BeginDrag(aps->child(0)->child(0)));  // the shape row
    ASSERT_TRUE(tree.BeginDrag(aps->child(0)));
    EXPECT_TRUE(tree.IsDragging());
    // The point (200, 300) in the drawing is (600, 300) in the window. Reaching it ends the tree's
    // own drag at once, with no release, and hands over to the command.
    tree.DragMove(drawing->mapToGlobal(QPoint(200, 300)));
    EXPECT_FALSE(tree.IsDragging());
    // Exactly one command was started, so the refused drags before it sent nothing.
    EXPECT_EQ(host.drops, (std::vector<int>{1310}));
}

}  // namespace

namespace {

TEST_F(DataTreeViewTest, RenamingALayerInPlaceShowsTheShortLabel)
{
    CNavigatorWnd nav(m_results, nullptr);
    CNavigatorView view(nav);
    view.resize(400, 600);
    view.show();
    nav.Reload();
    CDataTreeView& tree = view.DataView();
    tree.Sync();
    QTreeWidgetItem* layers = tree.topLevelItem(0);
    layers->setExpanded(true);
    QCoreApplication::processEvents();
    QTreeWidgetItem* top = tree.topLevelItem(0)->child(0);
    EXPECT_FALSE(tree.StartLabelEdit(top));  // a layer's own label is not edited
    // The layer's first child holds its name, and that is the row to edit.
    QTreeWidgetItem* name = top->child(0);
    ASSERT_TRUE(tree.StartLabelEdit(name));
    name->setText(0, "SIGNAL");  // what the editor commits
    QCoreApplication::processEvents();
    // The new name has reached the layer itself and not just the row.
    EXPECT_EQ(m_table->GetLayer(0)->LyrName, "SIGNAL");
    top = tree.topLevelItem(0)->child(0);
    // After a rename the label is only number and name; "[Mixed] (2)" from the loaded label is
    // gone although the layer still has its items.
    EXPECT_EQ(top->text(0), "L1: SIGNAL");
    EXPECT_EQ(top->child(0)->text(0), "SIGNAL");
}

}  // namespace

namespace {

// Shift held while it is set.
class ShiftKeys final : public IUserInput {
public:
    bool EscapeDown() override { return false; }
    bool FocusInMainWindow() override { return true; }
    void PumpOnce() override {}
    bool PeekNext(tagINPUTMSG&) override { return false; }
    bool PeekDrawingWindowKey(tagINPUTMSG&) override { return false; }
    void RemoveDrawingWindowKey() override {}
    // The lowest bit stands for Shift; no other modifier is ever reported.
    unsigned ModifierKeys() override { return held ? 1u : 0u; }
    bool held = false;
};

TEST_F(DataTreeViewTest, ALayerDroppedOnAnotherMovesThereAndWithShiftCopiesItsItems)
{
    CLayer* bot = m_table->GetLayer(1);
    bot->LyrName = "BOT";
    bot->Type = LT_BOTTOM;
    // One normal flash only, so this layer's label shows "(1)" and no "[Mixed]".
    CDbFlash flash(TPt<int>(0, 5000), 10, 0u);
    ASSERT_TRUE(bot->AddItem(&flash, SLOT_INDEXED, false, false));
    ShiftKeys keys;
    // A plain pointer to a local object, so it is taken back below before keys goes out of scope.
    SetUserInput(&keys);
    CNavigatorWnd nav(m_results, nullptr);
    QWidget window;
    window.resize(400, 600);
    auto* view = new CNavigatorView(nav, &window);
    view->setGeometry(0, 0, 400, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    nav.Reload();
    CDataTreeView& tree = view->DataView();
    tree.Sync();
    // Drags one layer row onto another; from and to are row positions under "Layers". They match
    // the layer numbers here because both layers have a row.
    auto drop = [&](int from, int to) {
        QTreeWidgetItem* layers = tree.topLevelItem(0);
        layers->setExpanded(true);
        QCoreApplication::processEvents();
        layers = tree.topLevelItem(0);
        ASSERT_GT(layers->childCount(), std::max(from, to));
        QTreeWidgetItem* target = layers->child(to);
        // The target must be scrolled into the viewport first, or its rectangle would not give a
        // point that lies over it.
        tree.scrollToItem(target);
        const QPoint at = tree.viewport()->mapToGlobal(tree.visualItemRect(target).center());
        ASSERT_TRUE(tree.BeginDrag(layers->child(from)));
        // The move finds the row under the pointer and the release at the same point drops on it,
        // so both are needed and in this order.
        tree.DragMove(at);
        tree.DragRelease(at);
        QCoreApplication::processEvents();
    };
    drop(0, 1);
    EXPECT_EQ(m_table->GetLayer(0)->LyrName, "BOT");
    EXPECT_EQ(m_table->GetLayer(1)->LyrName, "TOP");
    ASSERT_GE(tree.topLevelItem(0)->childCount(), 2);
    // The items travel with their layer: BOT keeps its one flash at L1, and TOP its two at L2.
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0), "L1: BOT (1)");
    EXPECT_EQ(tree.topLevelItem(0)->child(1)->text(0), "L2: TOP [Mixed] (2)");

    // Shift is held only around this drop, so the first one counted as a move.
    keys.held = true;
    // After the move TOP is row 1 and BOT row 0, so this copies TOP's items onto BOT.
    drop(1, 0);
    keys.held = false;
    SetUserInput(nullptr);
    EXPECT_EQ(m_table->GetLayer(0)->LyrName, "BOT");
    // BOT's own flash and the two from TOP: 1 + 2 = 3. The name stays BOT, since only items are
    // copied.
    EXPECT_EQ(m_table->GetLayer(0)->CountItems(false, ITEM_LIST_END), 3);
    // TOP's clear flash came along, so BOT now holds both kinds and its label gains "[Mixed]".
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0), "L1: BOT [Mixed] (3)");
}

}  // namespace
