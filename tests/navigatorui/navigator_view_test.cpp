// The navigator bar offscreen: the tab strip's texts and tips, the right click on the Analysis tab,
// and the Analysis tree's rows following the tree's nodes as branches are opened.
#include <gtest/gtest.h>

#include <QTabBar>
#include <QTest>

#include "NavigatorUiApp.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "navigator/ui/NavigatorView.h"
#include "platform/UiPort.h"
#include "view/ItemQuery.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// An error whose highlight is its flag alone.
class FlagError : public CAnalysisError {
public:
    // Hands the base the same 32 that the other tests pass to CreateAnalysisError, so both ways
    // give errors of one type.
    FlagError() : CAnalysisError(32) { m_fixState = 1; }
    // The clone starts from the constructor's state: neither the id nor the highlight of this
    // object carries over.
    CAnalysisError* Clone() const override { return new FlagError(); }
    // Sets the flag and returns an empty rectangle, so a test can read the outcome from
    // IsHighlighted() without any design items to light up.
    TRct<int> Highlight() override
    {
        SetHighlighted(true);
        return TRct<int>::Empty();
    }
};

// The guard is the first base, so it is constructed before the test base and the members, and
// destroyed after them. Each test builds its own navigator and view on the stack, and both are
// gone before TearDown resets the session.
class NavigatorViewTest : public NavigatorUiAppGuard, public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }

    pxtest::TempFolder m_folder{"navigatorview"};
    // A fixture member, so it outlives the navigator that is constructed on it in each test body.
    CAnalysisResults m_results;
};

TEST_F(NavigatorViewTest, TabsShowTheirTextsAndTips)
{
    CNavigatorWnd nav(m_results, nullptr);
    CNavigatorView view(nav);
    // Asserted, not just expected, because the checks below index tabs 0 to 4.
    ASSERT_EQ(view.count(), 5);
    EXPECT_EQ(view.tabText(4), "BOM");
    EXPECT_EQ(view.tabToolTip(4), "Bom");
    EXPECT_TRUE(view.tabIcon(4).isNull());
    // The first four tabs show an icon and no text, so their name appears only in the tip; the
    // last tab is the reverse, text without an icon.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(view.tabText(i), "");
        EXPECT_FALSE(view.tabIcon(i).isNull());
    }
    EXPECT_EQ(view.tabToolTip(1), "Analysis");
    EXPECT_EQ(view.TreeOf(3)->headerItem()->text(0), "Property");
    EXPECT_EQ(view.TreeOf(3)->headerItem()->text(1), "Value");
    // Switching the tab in the widget must reach the navigator, which keeps its own current tab.
    view.setCurrentIndex(2);
    EXPECT_EQ(nav.CurrentTab(), 2);
}

TEST_F(NavigatorViewTest, RightClickOnTheAnalysisTabOpensItsBackgroundMenu)
{
    CNavigatorWnd nav(m_results, nullptr);
    CNavigatorView view(nav);
    view.resize(300, 400);
    view.show();
    QTabBar* bar = view.tabBar();
    // Tab 3 serves as the control: its right click opens nothing, so the single menu counted later
    // can only come from tab 1.
    QTest::mouseClick(bar, Qt::RightButton, {}, bar->tabRect(3).center());
    EXPECT_TRUE(HeadlessUiPort().PopupMenus().empty());
    QTest::mouseClick(bar, Qt::RightButton, {}, bar->tabRect(1).center());
    ASSERT_EQ(HeadlessUiPort().PopupMenus().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().PopupMenus()[0].entries.back().text, "Unhighlight All");
    // A right click leaves the current tab alone: the view still stands on tab 0 although tab 1
    // was clicked.
    EXPECT_EQ(view.currentIndex(), 0);
}

TEST_F(NavigatorViewTest, AnalysisRowsFollowTheTree)
{
    auto* list = new CAnalysisErrorList();
    list->name = StringId("Errors");
    CAnalysisError* e = CreateAnalysisError(32);
    e->AssignNewId();
    list->Append(e);
    m_results.lists.push_back(list);
    CNavigatorWnd nav(m_results, nullptr);
    CNavigatorView view(nav);
    // The update works on the navigator's tree; the widget's rows are checked only after Sync()
    // has brought them in line with it.
    nav.UpdateAnalysis();
    CAnalysisTreeView& tree = view.AnalysisView();
    tree.Sync();
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    // The number in parentheses is the list's error count; the one appended error gives "Errors
    // (1)".
    EXPECT_EQ(root->text(0), "Errors (1)");
    EXPECT_EQ(root->toolTip(0), "List (error count)");
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), "<placeholder>");
    root->setExpanded(true);
    // The rows are refreshed while events are processed, so the root is fetched again afterwards
    // instead of trusting the earlier pointer.
    QCoreApplication::processEvents();
    root = tree.topLevelItem(0);
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(root->child(0)->text(0), "Pad to Trace");
    // The expansion made in the widget must also be recorded for the matching node in the
    // navigator's tree.
    EXPECT_TRUE(nav.AnalysisTree().IsExpanded(CAnalysisTreeView::NodeOf(root)));
}

// Two double clicks on one label take the highlight from off to on and back to off, with the
// branch staying open throughout.
TEST_F(NavigatorViewTest, DoubleClickOnAnErrorLabelTogglesItsHighlightAndOpensNothing)
{
    auto* list = new CAnalysisErrorList();
    list->name = StringId("Errors");
    CAnalysisError* e = new FlagError();
    e->AssignNewId();
    list->Append(e);
    m_results.lists.push_back(list);
    CNavigatorWnd nav(m_results, nullptr);
    CNavigatorView view(nav);
    view.resize(300, 400);
    view.setCurrentIndex(1);
    view.show();
    nav.UpdateAnalysis();
    CAnalysisTreeView& tree = view.AnalysisView();
    tree.Sync();
    tree.topLevelItem(0)->setExpanded(true);
    QCoreApplication::processEvents();
    QTreeWidgetItem* item = tree.topLevelItem(0)->child(0);
    ASSERT_NE(item, nullptr);
    // Four pixels in from the row's corner lies on the label. The same point serves for the second
    // double click, which works because the row keeps its place.
    const QPoint label = tree.visualItemRect(item).topLeft() + QPoint(4, 4);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, label);
    QCoreApplication::processEvents();
    EXPECT_TRUE(e->IsHighlighted());
    // The child is looked up anew after the events have run; its state image is 2 while the error
    // is highlighted.
    const AnaNode node = CAnalysisTreeView::NodeOf(tree.topLevelItem(0)->child(0));
    EXPECT_EQ(nav.AnalysisTree().StateImageOf(node), 2);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, label);
    QCoreApplication::processEvents();
    EXPECT_FALSE(e->IsHighlighted());
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
}

// One sheet window serves lists and runs alike. The navigator's tree decides what it shows, and
// each SyncAnalysis() carries that over to the window.
TEST_F(NavigatorViewTest, PropertiesWindowFollowsTheSheetAndClosingOnlyHidesIt)
{
    auto* list = new CAnalysisErrorList();
    list->name = StringId("Errors");
    CAnalysisError* e = CreateAnalysisError(32);
    e->AssignNewId();
    list->Append(e);
    m_results.lists.push_back(list);
    auto* run = new CAnalysisErrorRun();
    auto* pass = new CAnalysisPass(false);
    run->AddPass(pass);
    m_results.runs.push_back(run);

    CNavigatorWnd nav(m_results, nullptr);
    CNavigatorView view(nav);
    view.SyncAnalysis();
    // The window is created on demand: a sync with no properties requested makes none.
    EXPECT_EQ(view.SheetView(), nullptr);

    // Naming an error along with its list adds the Error page and opens the sheet on it, hence
    // current index 1 below.
    nav.AnalysisTree().ShowListProperties(*list, e);
    view.SyncAnalysis();
    CAnalysisSheetView* sheet = view.SheetView();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowTitle(), "Analysis Properties");
    ASSERT_EQ(sheet->Tabs().count(), 2);
    EXPECT_EQ(sheet->Tabs().tabText(0), "List");
    EXPECT_EQ(sheet->Tabs().tabText(1), "Error");
    EXPECT_EQ(sheet->Tabs().currentIndex(), 1);

    // Closing must also mark the tree's property sheet as hidden. The window object survives, and
    // its pointer is compared again below.
    sheet->close();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(nav.AnalysisTree().PropertySheet()->IsVisible());

    // The null third argument leaves out an error, so the strip holds just Run and Pass, with the
    // given pass in front.
    nav.AnalysisTree().ShowRunProperties(*run, pass, nullptr);
    view.SyncAnalysis();
    EXPECT_EQ(view.SheetView(), sheet);
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_EQ(sheet->Tabs().count(), 2);
    EXPECT_EQ(sheet->Tabs().tabText(0), "Run");
    EXPECT_EQ(sheet->Tabs().tabText(1), "Pass");
    EXPECT_EQ(sheet->Tabs().currentWidget(), sheet->Page(kSheetPagePass));
    // The error page, taken off the strip, lives on for the next error.
    EXPECT_NE(sheet->Page(kSheetPageError), nullptr);

    // The reverse direction of close(): the navigator hides the sheet, and the window follows at
    // the next sync.
    nav.HideAnalysisProperties();
    view.SyncAnalysis();
    EXPECT_FALSE(sheet->isVisible());
}

}  // namespace

// With single click highlight on, a click toggles once (not again through the selection) and
// the arrow keys toggle the error they select; the information pane shows the selected error.
TEST_F(NavigatorViewTest, SingleClickHighlightByMouseAndByKeysTogglesOnce)
{
    auto* list = new CAnalysisErrorList();
    list->name = StringId("Errors");
    // Two errors are needed so that the Down key has a second row to move to.
    CAnalysisError* a = new FlagError();
    CAnalysisError* b = new FlagError();
    a->AssignNewId();
    b->AssignNewId();
    list->Append(a);
    list->Append(b);
    m_results.lists.push_back(list);
    CNavigatorWnd nav(m_results, nullptr);
    nav.AnalysisTree().singleClickHighlight = true;
    CNavigatorView view(nav);
    view.resize(300, 400);
    view.setCurrentIndex(1);
    view.show();
    nav.UpdateAnalysis();
    CAnalysisTreeView& tree = view.AnalysisView();
    tree.Sync();
    tree.topLevelItem(0)->setExpanded(true);
    QCoreApplication::processEvents();
    QTreeWidgetItem* first = tree.topLevelItem(0)->child(0);
    ASSERT_NE(first, nullptr);
    // The click also changes the selection. If both acted on the highlight, it would go on and off
    // again, and the check below would find it off.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(first).topLeft() + QPoint(4, 4));
    QCoreApplication::processEvents();
    EXPECT_TRUE(a->IsHighlighted());
    // Both errors are of the same class, so the id is what tells them apart in the pane.
    EXPECT_EQ(PropertiesBar().Value("Id"), std::optional<std::string>(std::to_string(a->GetId())));
    // No mouse is involved here: moving the selection from the first row to the second is what
    // highlights b.
    QTest::keyClick(tree.viewport(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_TRUE(b->IsHighlighted());
    EXPECT_EQ(PropertiesBar().Value("Id"), std::optional<std::string>(std::to_string(b->GetId())));
}
