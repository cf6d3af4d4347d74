// The navigator tree on the offscreen platform, driven by synthetic mouse events: which drags
// start, the auto-scroll near the top edge, removals that send no selection change, the lazy
// branch, label edits and the right click on empty space.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include "NavigatorUiApp.h"
#include "navigator/ui/NavTreeCtrl.h"

namespace {

// Tallies shared by every handler of a test through a reference, so a count covers the whole tree
// and not one item.
struct Counts {
    int selChanged = 0;
    int beginDrag = 0;
    int loads = 0;
    int edits = 0;
};

// Handler that counts the calls the tree makes to it and answers in a fixed way, so a test can
// tell whether the handler was asked from what the tree then did.
class CountingHandler : public CDataEventHandler {
public:
    CountingHandler(Counts& counts, int nodeKind, bool dragOk = true)
        : CDataEventHandler(kHandlerLayers, nodeKind, 0), m_counts(counts), m_dragOk(dragOk)
    {}
    int OnBeginDrag(const TreeViewRecord&, INavTree&) override
    {
        // Counted before the answer is given, so a refused drag still shows as one call.
        ++m_counts.beginDrag;
        return m_dragOk ? 1 : 0;
    }
    int OnSelChanged(const TreeViewRecord&, INavTree&) override
    {
        ++m_counts.selChanged;
        return 0;
    }
    // Returning 0 lets the edit start; the label test relies on this for its layer rows.
    int OnBeginLabelEdit(const TreeLabelRecord&, INavTree&) override { return 0; }
    int OnEndLabelEdit(const TreeLabelRecord& record, INavTree&) override
    {
        ++m_counts.edits;
        // Accepts the edit with 1 when the record carries a text and refuses it with 0 when the
        // text is null.
        return record.text ? 1 : 0;
    }
    int OnItemExpanding(const TreeViewRecord& record, INavTree& tree) override
    {
        // ExpandLazyBranch decides whether the loader runs at all, so loads counts real loads and
        // not expansions.
        return TreeRules::ExpandLazyBranch(record, tree, NodeKind(), [&] {
            ++m_counts.loads;
            // Passing false clears the children but keeps the node itself, which the two inserts
            // below need as their parent.
            tree.RemoveBranch(record.newItem, false);
            tree.InsertItem(record.newItem, "GND", nullptr);
            tree.InsertItem(record.newItem, "VCC", nullptr);
            return true;
        });
    }

private:
    Counts& m_counts;
    bool m_dragOk;
};

// Records right clicks that hit no item, with the hit flags of the latest one.
class NowhereTree : public CNavTreeCtrl {
public:
    int OnRClickNowhere(const TreeHit& hit) override
    {
        ++nowhere;
        lastFlags = hit.flags;
        return 0;
    }
    int nowhere = 0;
    unsigned lastFlags = 0;
};

// Delivers one mouse event synchronously, so its effects can be checked on the next line. A move
// passes NoButton as the button that changed and the left button in the set still held, as a real
// drag does.
void Send(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

class NavTreeCtrlTest : public NavigatorUiAppGuard, public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureNavigatorUiApplication();
        tree.resize(220, 200);
        tree.show();
        root = static_cast<QTreeWidgetItem*>(tree.InsertItem(nullptr, "Layers", new CountingHandler(counts, 0)));
        // Sixty rows overflow the 200 pixel high tree, so it can scroll. The test i != 1 makes
        // children[1], the row "L2", the one whose handler refuses a drag.
        for (int i = 0; i < 60; ++i)
            children.push_back(static_cast<QTreeWidgetItem*>(
                tree.InsertItem(root, "L" + std::to_string(i + 1), new CountingHandler(counts, 1, i != 1))));
        root->setExpanded(true);
        (void)QTest::qWaitForWindowExposed(&tree);
    }
    QPoint Centre(QTreeWidgetItem* item) { return tree.visualItemRect(item).center(); }
    // Press on the item and move the cursor far enough to start a drag.
    void PressAndMove(QTreeWidgetItem* item)
    {
        const QPoint at = Centre(item);
        Send(tree.viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        // A move of 12 pixels exceeds Qt's default drag start distance of 10.
        Send(tree.viewport(), QEvent::MouseMove, at + QPoint(0, 12), Qt::NoButton, Qt::LeftButton);
    }

    NowhereTree tree;
    Counts counts;
    QTreeWidgetItem* root = nullptr;
    std::vector<QTreeWidgetItem*> children;
};

TEST_F(NavTreeCtrlTest, DraggingARootStartsNothing)
{
    PressAndMove(root);
    // The root's handler is asked and agrees, so it is the tree that turns the drag down, and it
    // must not keep the mouse grabbed.
    EXPECT_EQ(counts.beginDrag, 1);
    EXPECT_FALSE(tree.IsDragging());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(NavTreeCtrlTest, AHandlerRefusingTheDragLeavesNoDrag)
{
    PressAndMove(children[1]);
    EXPECT_EQ(counts.beginDrag, 1);
    EXPECT_FALSE(tree.IsDragging());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(NavTreeCtrlTest, TheCursorInTheTopZoneScrollsOneLineATick)
{
    tree.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Leaves room to scroll both ways, and puts children[32] two rows below the top, where it can
    // be pressed.
    tree.scrollToItem(children[30], QAbstractItemView::PositionAtTop);
    PressAndMove(children[32]);
    ASSERT_TRUE(tree.IsDragging());
    EXPECT_EQ(tree.DraggedItem(), children[32]);

    Send(tree.viewport(), QEvent::MouseMove, QPoint(30, 10), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(tree.AutoScrolling());
    EXPECT_EQ(tree.AutoScrollDirection(), -1);
    EXPECT_TRUE(tree.AutoScrollTimer().isActive());
    EXPECT_EQ(tree.AutoScrollTimer().interval(), 150);
    const int before = tree.verticalScrollBar()->value();
    // Steps by hand instead of waiting for the 150 ms timer; with per-item scrolling each step
    // changes the scroll bar by exactly one.
    tree.AutoScrollStep();
    EXPECT_EQ(tree.verticalScrollBar()->value(), before - 1);
    tree.AutoScrollStep();
    EXPECT_EQ(tree.verticalScrollBar()->value(), before - 2);

    // The middle of the tree stops it; the bottom zone scrolls down.
    Send(tree.viewport(), QEvent::MouseMove, QPoint(30, 100), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(tree.AutoScrolling());
    EXPECT_FALSE(tree.AutoScrollTimer().isActive());
    Send(tree.viewport(), QEvent::MouseMove, QPoint(30, tree.viewport()->height() - 5), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(tree.AutoScrollDirection(), 1);
    const int down = tree.verticalScrollBar()->value();
    tree.AutoScrollStep();
    EXPECT_EQ(tree.verticalScrollBar()->value(), down + 1);

    // The release has to end all three together: the drag, the scroll timer and the mouse grab. It
    // happens away from the edges, at y 100.
    Send(tree.viewport(), QEvent::MouseButtonRelease, QPoint(30, 100), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(tree.IsDragging());
    EXPECT_FALSE(tree.AutoScrollTimer().isActive());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(NavTreeCtrlTest, RemovingABranchThatHoldsTheSelectionSendsNoSelectionChange)
{
    QTreeWidgetItem* sub = children[5];
    QTreeWidgetItem* deep = static_cast<QTreeWidgetItem*>(tree.InsertItem(sub, "deep", new CountingHandler(counts, 2)));
    QTreeWidgetItem* deeper =
        static_cast<QTreeWidgetItem*>(tree.InsertItem(deep, "deeper", new CountingHandler(counts, 3)));
    tree.expandAll();
    const int before = counts.selChanged;
    tree.setCurrentItem(deeper);
    const int selected = counts.selChanged;
    EXPECT_EQ(selected, before + 1);
    // The selected item is two levels below the removed one. Qt picks a new current item when the
    // old one goes, and that change must not reach the handlers.
    tree.RemoveBranch(sub, true);
    EXPECT_EQ(counts.selChanged, selected);
    tree.setCurrentItem(children[7]);
    tree.RemoveBranch(root, true);
    // The one extra call comes from selecting children[7]; removing the root with that selection
    // inside adds none.
    EXPECT_EQ(counts.selChanged, selected + 1);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    // The suppression must end with the removal, or later selections by the user would go
    // unreported.
    EXPECT_FALSE(tree.SelectionEventsSuppressed());
}

TEST_F(NavTreeCtrlTest, APlaceholderBranchLoadsOnce)
{
    auto* nets = static_cast<QTreeWidgetItem*>(tree.InsertItem(nullptr, "Nets", new CountingHandler(counts, 0)));
    // The placeholder child gives the branch something to expand and marks it as not loaded yet.
    tree.InsertItem(nets, kPlaceholderText, nullptr);
    nets->setExpanded(true);
    EXPECT_EQ(counts.loads, 1);
    // The count is 2 and not 3 because the loader removed the placeholder before adding GND and
    // VCC.
    ASSERT_EQ(nets->childCount(), 2);
    EXPECT_EQ(nets->child(0)->text(0), QStringLiteral("GND"));
    nets->setExpanded(false);
    // The second expansion finds real children and no placeholder, so the loader is not run again.
    nets->setExpanded(true);
    EXPECT_EQ(counts.loads, 1);
    EXPECT_EQ(nets->childCount(), 2);
}

TEST_F(NavTreeCtrlTest, ALabelEditOnAnItemWithoutHandlerIsRefused)
{
    auto* plain = static_cast<QTreeWidgetItem*>(tree.InsertItem(nullptr, "plain row", nullptr));
    tree.StartLabelEdit(plain);
    EXPECT_FALSE(tree.IsEditingLabel());

    tree.StartLabelEdit(children[3]);
    ASSERT_TRUE(tree.IsEditingLabel());
    // The editor is a child of the viewport, as usual for Qt item views, so it is searched for
    // there.
    auto* editor = tree.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("renamed"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor commits through a queued call
    EXPECT_EQ(counts.edits, 1);
    EXPECT_EQ(children[3]->text(0), QStringLiteral("renamed"));
}

TEST_F(NavTreeCtrlTest, ARightClickOnEmptySpaceReachesTheTree)
{
    // Collapsing the root leaves a single row, so the point 10 pixels above the bottom edge lies
    // on no item.
    tree.collapseItem(root);
    Send(tree.viewport(), QEvent::MouseButtonPress, QPoint(40, tree.viewport()->height() - 10), Qt::RightButton,
         Qt::RightButton);
    EXPECT_EQ(tree.nowhere, 1);
    EXPECT_EQ(tree.lastFlags, static_cast<unsigned>(kTreeHitNowhere));
    Send(tree.viewport(), QEvent::MouseButtonPress, Centre(root), Qt::RightButton, Qt::RightButton);
    // Still 1: a right click on an item does not go through OnRClickNowhere.
    EXPECT_EQ(tree.nowhere, 1);
}

}  // namespace
