// The multi-selection tree with synthetic clicks: Ctrl on the only selected item, Shift without an
// anchor, ranges past collapsed branches, collapsing, and the header's cut text.
#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "NavigatorUiApp.h"
#include "navigator/ui/HeaderCtrlEx.h"
#include "navigator/ui/TreeCtrlEx.h"

namespace {

// A handler is attached to each row and counts selection changes, whichever row reports them.
class SelectionCounter : public CTreeItemEventHandler {
public:
    explicit SelectionCounter(int& count) : CTreeItemEventHandler(kHandlerAnalysis), m_count(count) {}
    int OnSelChanged(const TreeViewRecord&, INavTree&) override
    {
        ++m_count;
        return 0;
    }

private:
    // Refers to the fixture's counter, so the handlers of all rows add to one total.
    int& m_count;
};

class TreeCtrlExTest : public NavigatorUiAppGuard, public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureNavigatorUiApplication();
        // Clicks are aimed at row rectangles inside the viewport, so the widget needs a size that
        // shows the rows, and it must be shown before the tests start.
        tree.resize(240, 300);
        tree.SetLabelEditing(false);
        for (const char* name : {"A", "B", "C", "D", "E"})
            roots.push_back(
                static_cast<QTreeWidgetItem*>(tree.InsertItem(nullptr, name, new SelectionCounter(changes))));
        // Despite their names, a1 and a2 hang below B (roots[1]), and that branch starts
        // collapsed.
        for (const char* name : {"a1", "a2"})
            inner.push_back(
                static_cast<QTreeWidgetItem*>(tree.InsertItem(roots[1], name, new SelectionCounter(changes))));
        tree.show();
        (void)QTest::qWaitForWindowExposed(&tree);
    }
    // Aims four pixels inside the item's rectangle, at mid height, to hit the label and not the
    // branch arrow. The item must be visible: a row below a collapsed branch has no rectangle to
    // aim at.
    void Click(QTreeWidgetItem* item, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        const QRect rect = tree.visualItemRect(item);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, keys, QPoint(rect.left() + 4, rect.center().y()));
    }
    // The walk gives the rows in tree order, not click order: clicking E and then Shift+A still
    // lists A to E.
    std::vector<QString> Selected()
    {
        std::vector<QString> out;
        for (QTreeWidgetItem* item = tree.GetFirstSelectedItem(); item; item = tree.GetNextSelectedItem(item))
            out.push_back(item->text(0));
        return out;
    }

    CTreeCtrlEx tree;
    int changes = 0;
    // A to E at indices 0 to 4; the rows belong to the tree.
    std::vector<QTreeWidgetItem*> roots;
    std::vector<QTreeWidgetItem*> inner;
};

TEST_F(TreeCtrlExTest, APlainClickSelectsOneAndCtrlAddsAndRemoves)
{
    Click(roots[0]);
    EXPECT_EQ(Selected(), (std::vector<QString>{"A"}));
    // One plain click on an empty selection reports exactly one change.
    EXPECT_EQ(changes, 1);
    Click(roots[2], Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<QString>{"A", "C"}));
    // A Ctrl click moves the current item as well as adding to the selection.
    EXPECT_EQ(tree.currentItem(), roots[2]);
    Click(roots[0], Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<QString>{"C"}));
    Click(roots[3]);
    EXPECT_EQ(Selected(), (std::vector<QString>{"D"}));
    EXPECT_EQ(tree.GetSelectedCount(), 1);
}

// Ctrl would normally take a selected item out; the last one left is exempt, so the selection does
// not become empty this way.
TEST_F(TreeCtrlExTest, CtrlClickOnTheOnlySelectedItemKeepsIt)
{
    Click(roots[2]);
    Click(roots[2], Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<QString>{"C"}));
}

TEST_F(TreeCtrlExTest, ShiftClickWithoutAnchorSelectsFromTheCaret)
{
    // NoUpdate moves the current item to B without selecting it or setting an anchor. The Shift
    // click on D then has only the caret to start from, giving B, C, D.
    tree.setCurrentItem(roots[1], 0, QItemSelectionModel::NoUpdate);
    ASSERT_EQ(tree.Anchor(), nullptr);
    Click(roots[3], Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<QString>{"B", "C", "D"}));
    EXPECT_EQ(tree.currentItem(), roots[3]);
}

TEST_F(TreeCtrlExTest, CollapsedItemsInARangeStayUnselected)
{
    Click(roots[4]);
    // The range runs upwards from E to A. The rows a1 and a2 lie between B and C, but their branch
    // is closed, so the range passes over them.
    Click(roots[0], Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<QString>{"A", "B", "C", "D", "E"}));
    EXPECT_FALSE(inner[0]->isSelected());
    EXPECT_FALSE(inner[1]->isSelected());
}

TEST_F(TreeCtrlExTest, CollapsingClearsTheSelectionBelow)
{
    // Opened first, because a1 and a2 can be clicked only while they are visible.
    roots[1]->setExpanded(true);
    Click(inner[0]);
    Click(inner[1], Qt::ControlModifier);
    Click(roots[0], Qt::ControlModifier);
    EXPECT_EQ(tree.GetSelectedCount(), 3);
    // Of the three selected rows, a1 and a2 vanish with the branch and lose their selection; A
    // lies outside it and keeps its own.
    roots[1]->setExpanded(false);
    EXPECT_FALSE(inner[0]->isSelected());
    EXPECT_FALSE(inner[1]->isSelected());
    EXPECT_TRUE(roots[0]->isSelected());
}

TEST_F(TreeCtrlExTest, ShiftDownGrowsTheRangeAndBackShrinksIt)
{
    Click(roots[0]);
    // The anchor stays on A while the caret goes to B, then C, then back to B. The plain Down at
    // the end starts from that caret, so it selects C alone.
    QTest::keyClick(tree.viewport(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&tree, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<QString>{"A", "B", "C"}));
    QTest::keyClick(&tree, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<QString>{"A", "B"}));
    QTest::keyClick(&tree, Qt::Key_Down);
    EXPECT_EQ(Selected(), (std::vector<QString>{"C"}));
}

TEST(HeaderCtrlExTest, ALongTextIsCutTo255Characters)
{
    EnsureNavigatorUiApplication();
    QStandardItemModel model(1, 2);
    model.setHeaderData(0, Qt::Horizontal, QString(300, QChar('x')));
    model.setHeaderData(1, Qt::Horizontal, QStringLiteral("Name"));
    QTableView view;
    auto* header = new CHeaderCtrlEx(&view);
    view.setHorizontalHeader(header);
    view.setModel(&model);
    // 300 characters go in and 255 come out; the short text of the second column passes unchanged.
    EXPECT_EQ(header->SectionText(0).size(), 255);
    EXPECT_EQ(header->SectionText(1), QStringLiteral("Name"));
    EXPECT_EQ(header->PressedColumn(), 0);
    view.resize(300, 100);
    header->SetPressedColumn(5);  // beyond the last: every button raised
    QPixmap picture(view.size());
    // Rendering makes the header paint itself while the pressed column, 5, matches neither of its
    // two sections.
    view.render(&picture);
    EXPECT_FALSE(picture.isNull());
}

}  // namespace
