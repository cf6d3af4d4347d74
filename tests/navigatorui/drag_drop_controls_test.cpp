// The drag-and-drop list and tree and the file drop field: copies and moves between trees, drops
// on a list, each control's own scroll timer, and the names a dropped file leaves in the field.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "NavigatorUiApp.h"
#include "navigator/ui/DragDropControls.h"
#include "navigator/ui/DropEditCtrl.h"
#include "support/TempFolder.h"

namespace {

// Stands in for a list that takes tree items: it keeps the text of each accepted item and also
// adds a row, so a test can check the hook call and the visible result separately.
class RecordingList : public CDragDropListCtrl {
public:
    // The source tree is left alone here, so an item that disappears after a drop was removed by
    // the drag code and not by this override.
    void AcceptTreeItem(const DraggedTreeItem& item, QTreeWidget&) override
    {
        accepted.push_back(item.text);
        addItem(item.text);
    }
    std::vector<QString> accepted;
};

// Puts a source tree, a target tree and a list side by side in one shown window, because drops are
// resolved from global screen points. The window owns all three through its layout, so the raw
// pointers are never deleted here.
class DragDropTest : public NavigatorUiAppGuard, public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureNavigatorUiApplication();
        auto* layout = new QHBoxLayout(&window);
        source = new CDragDropTreeCtrl;
        target = new CDragDropTreeCtrl;
        list = new RecordingList;
        layout->addWidget(source);
        layout->addWidget(target);
        layout->addWidget(list);
        window.resize(600, 240);
        sourceRoot = new QTreeWidgetItem(source, QStringList{QStringLiteral("1 Top")});
        dragged = new QTreeWidgetItem(sourceRoot, QStringList{QStringLiteral("copper")});
        targetRoot = new QTreeWidgetItem(target, QStringList{QStringLiteral("2 Bottom")});
        new QTreeWidgetItem(targetRoot, QStringList{QStringLiteral("first")});
        // Adds roots "3" to "42", far more rows than a window 240 pixels high can show, which
        // gives the target a scroll range.
        for (int i = 0; i < 40; ++i)
            new QTreeWidgetItem(target, QStringList{QString::number(i + 3)});
        // Children must be expanded before At is used on them, since visualItemRect gives an empty
        // rectangle for an item under a collapsed parent.
        source->expandAll();
        target->expandAll();
        list->addItem(QStringLiteral("row"));
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    QPoint At(QTreeWidget* tree, QTreeWidgetItem* item)
    {
        return tree->viewport()->mapToGlobal(tree->visualItemRect(item).center());
    }
    // Runs a whole drag with the move and the release at the same point. A failed ASSERT_TRUE
    // leaves just this helper, so the calling test still goes on to its own checks.
    void DragTo(const QPoint& global)
    {
        ASSERT_TRUE(source->BeginItemDrag(dragged));
        source->DragMove(global);
        source->DragRelease(global);
    }

    QWidget window;
    CDragDropTreeCtrl* source = nullptr;
    CDragDropTreeCtrl* target = nullptr;
    RecordingList* list = nullptr;
    QTreeWidgetItem* sourceRoot = nullptr;
    QTreeWidgetItem* dragged = nullptr;
    QTreeWidgetItem* targetRoot = nullptr;
};

TEST_F(DragDropTest, ARootItemIsNeverDragged)
{
    EXPECT_FALSE(source->BeginItemDrag(sourceRoot));
    EXPECT_FALSE(source->IsDragging());
}

TEST_F(DragDropTest, ACopyLandsUnderTheHighlightedRootAsItsLastChildAndTheSourceStays)
{
    source->dropOntoOthers = true;
    ASSERT_TRUE(source->BeginItemDrag(dragged));
    source->DragMove(At(target, targetRoot));
    // The highlight is set by the move, before any release, and it marks the item that the drop
    // will use.
    EXPECT_EQ(source->HighlightedTreeItem(), targetRoot);
    source->DragRelease(At(target, targetRoot));
    // The target root already held "first", so the copy makes two children and sits at index 1.
    ASSERT_EQ(targetRoot->childCount(), 2);
    EXPECT_EQ(targetRoot->child(1)->text(0), QStringLiteral("copper"));
    EXPECT_EQ(target->currentItem(), targetRoot->child(1));
    ASSERT_EQ(sourceRoot->childCount(), 1);
    EXPECT_EQ(sourceRoot->child(0)->text(0), QStringLiteral("copper"));
}

TEST_F(DragDropTest, ADropOnAChildGoesBeforeIt)
{
    source->dropOntoOthers = true;
    source->move = true;
    // Dropping on "first" at index 0 inserts the item there and pushes "first" to index 1; with
    // move set, the source root is left empty.
    DragTo(At(target, targetRoot->child(0)));
    ASSERT_EQ(targetRoot->childCount(), 2);
    EXPECT_EQ(targetRoot->child(0)->text(0), QStringLiteral("copper"));
    EXPECT_EQ(sourceRoot->childCount(), 0);
}

TEST_F(DragDropTest, AMoveWithoutDropsOntoOthersRemovesTheSourceOnce)
{
    source->move = true;
    DragTo(At(target, targetRoot));
    EXPECT_EQ(sourceRoot->childCount(), 0);
    // The target root keeps just "first": without dropOntoOthers nothing is inserted, yet move
    // still takes the item out of the source.
    EXPECT_EQ(targetRoot->childCount(), 1);
    EXPECT_EQ(source->DraggedItem(), nullptr);
}

TEST_F(DragDropTest, AMoveOutOfTheTreeOverAHighlightedTargetDeletesTheSourceOnceAndCopiesNothing)
{
    source->move = true;
    source->dropOntoOthers = true;
    ASSERT_TRUE(source->BeginItemDrag(dragged));
    source->DragMove(At(target, targetRoot));
    ASSERT_EQ(source->HighlightedTreeItem(), targetRoot);
    // Clearing the flag between the move and the release leaves a highlighted target that may no
    // longer receive the drop. The release has to go by the flag as it stands now, not by the
    // highlight alone.
    source->dropOntoOthers = false;
    source->DragRelease(At(target, targetRoot));
    EXPECT_EQ(sourceRoot->childCount(), 0);
    EXPECT_EQ(targetRoot->childCount(), 1);
}

TEST_F(DragDropTest, ADropOnTheSameTreeChangesNothing)
{
    source->dropWithin = true;
    source->move = true;
    DragTo(At(source, sourceRoot));
    EXPECT_EQ(sourceRoot->childCount(), 1);
}

// The move flag is not set in this test, so the removal from the source comes from the list drop
// itself.
TEST_F(DragDropTest, ADropOnAListAlwaysRemoves)
{
    DragTo(list->viewport()->mapToGlobal(list->visualItemRect(list->item(0)).center()));
    EXPECT_EQ(list->accepted, (std::vector<QString>{"copper"}));
    EXPECT_EQ(sourceRoot->childCount(), 0);
    EXPECT_EQ(list->count(), 2);
}

TEST_F(DragDropTest, EachControlScrollsWithItsOwnTimer)
{
    // An idle second control: if scroll state were shared between controls, it would report
    // scrolling too.
    RecordingList other;
    target->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Scrolls well down first, because a step up from the top of the range could not change the
    // scroll bar's value.
    target->scrollToItem(target->topLevelItem(20), QAbstractItemView::PositionAtTop);
    const int before = target->verticalScrollBar()->value();
    ASSERT_TRUE(list->BeginRowDrag(0));
    // The list is the drag source, but the point lies 10 pixels below the top of the target's
    // viewport: the source's scroller moves the tree under the cursor.
    list->DragMove(target->viewport()->mapToGlobal(QPoint(20, 10)));
    EXPECT_TRUE(list->Scroller().Scrolling());
    EXPECT_EQ(list->Scroller().Direction(), -1);
    EXPECT_TRUE(list->Scroller().Timer().isActive());
    EXPECT_EQ(list->Scroller().Timer().interval(), 150);
    EXPECT_FALSE(other.Scroller().Scrolling());
    // Called directly, so the check does not have to wait for the 150 ms timer. In per-item mode
    // one step is one row, hence before - 1.
    list->Scroller().Step();
    EXPECT_EQ(target->verticalScrollBar()->value(), before - 1);
    list->DragMove(target->viewport()->mapToGlobal(QPoint(20, 100)));
    EXPECT_FALSE(list->Scroller().Scrolling());
    list->DragRelease(target->viewport()->mapToGlobal(QPoint(20, 100)));
    EXPECT_FALSE(list->IsDragging());
}

TEST(DropEditCtrlTest, AFileFromTheCurrentFolderLeavesItsNameAlone)
{
    EnsureNavigatorUiApplication();
    pxtest::TempFolder folder("drop-edit");
    const std::filesystem::path here = folder / "here";
    const std::filesystem::path there = folder / "there";
    std::filesystem::create_directories(here);
    std::filesystem::create_directories(there);
    for (const char* name : {"a.dxf", "b.dxf", "c.dxf"})
        std::ofstream(here / name) << "0\n";
    std::ofstream(there / "far.dxf") << "0\n";
    // The current folder belongs to the whole process, so it is saved here and put back at the
    // end. The checks in between are EXPECTs, which do not return early, so a failed one still
    // reaches the restoring line.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(here);

    CDropEditCtrl field;
    field.DropFiles({(here / "a.dxf").string()});
    EXPECT_EQ(field.text(), QStringLiteral("a.dxf"));
    EXPECT_EQ(field.selectedText(), QStringLiteral("a.dxf"));
    field.DropFiles({(there / "far.dxf").string()});
    // The file lies outside the current folder, so the field keeps its full path and not just the
    // name.
    EXPECT_EQ(field.text(), QString::fromStdString((there / "far.dxf").string()));

    // With several files dropped, the last one decides the text: c.dxf is in the current folder,
    // so its bare name is left and neither a.dxf nor the far path remains.
    field.DropFiles({(here / "a.dxf").string(), (there / "far.dxf").string(), (here / "c.dxf").string()});
    EXPECT_EQ(field.text(), QStringLiteral("c.dxf"));
    std::filesystem::current_path(previous);
}

}  // namespace
