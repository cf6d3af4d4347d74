/*
 * Takes one properties sheet through lists, runs, passes and errors, and checks its tabs, the
 * active tab and the objects it reports as shown. The fixture puts one list and one run with two
 * passes into the shared results, and the tests hand these to the constructors, ShowList and
 * ShowRun. The pages stand in a fixed order, list or run first, then pass, then error, and the
 * last one becomes active after a selection. The Shown calls are given the results and answer null
 * for an object that is gone or does not belong to the current mode.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnalysisFixture.h"
#include "analysis/AnalysisPropertySheet.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"

namespace {

// The members are plain pointers to objects handed to the results. The fixture does not delete
// them itself, and a test that resets the results must not use them afterwards.
class PropertySheetTest : public AnalysisTest {
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        CAnalysisResults& r = AnalysisResults();
        m_list = new CAnalysisErrorList;
        // Entry 0 opens a tab called "Error" and entry 1 one called "Information". The tests rely
        // on this order.
        m_list->Append(CreateAnalysisError(80));
        m_list->Append(CreateAnalysisError(15));  // a data-information result
        AddAnalysisErrorList(r, m_list);

        m_run = new CAnalysisErrorRun;
        m_run->stopTime = 1;
        // Two passes with two errors each let a test change the pass, the error or both while
        // staying in the same run.
        for (int p = 0; p < 2; ++p) {
            auto* pass = new CAnalysisPass;
            pass->Errors().Append(CreateAnalysisError(80));
            pass->Errors().Append(CreateAnalysisError(81));
            m_run->AddPass(pass);
        }
        AddRunRecord(r, m_run);
    }
    // Valid indexes are 0 and 1, the two passes made in SetUp; there is no range check.
    CAnalysisPass* Pass(int i) const { return m_run->Passes()[static_cast<size_t>(i)]; }
    CAnalysisError* PassError(int pass, int i) const { return Pass(pass)->Errors().GetAt(i); }

    // Collects the titles from left to right, so one comparison covers the number of pages, their
    // names and their order.
    static std::vector<std::string> TabsOf(const CAnalysisPropertySheet& s)
    {
        std::vector<std::string> tabs;
        for (int i = 0; i < s.PageCount(); ++i)
            tabs.push_back(s.TabTitle(i));
        return tabs;
    }
    static std::string ActiveTab(const CAnalysisPropertySheet& s) { return s.TabTitle(s.ActiveIndex()); }

    CAnalysisErrorList* m_list = nullptr;
    CAnalysisErrorRun* m_run = nullptr;
};

using Tabs = std::vector<std::string>;

TEST_F(PropertySheetTest, ConstructorsShowWhatTheyAreGiven)
{
    struct Case {
        bool list;
        int pass;   // -1 none
        int error;  // -1 none
        Tabs tabs;
        std::string active;
    };
    // In each case the active tab is the last one. The final case gives an error without its pass:
    // the pass page is left out and the error page follows the run directly.
    const Case cases[] = {
        {true, -1, -1, {"List"}, "List"},
        {true, -1, 0, {"List", "Error"}, "Error"},
        {true, -1, 1, {"List", "Information"}, "Information"},
        {false, -1, -1, {"Run"}, "Run"},
        {false, 0, -1, {"Run", "Pass"}, "Pass"},
        {false, 0, 1, {"Run", "Pass", "Error"}, "Error"},
        {false, -1, 0, {"Run", "Error"}, "Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list << " " << c.pass << " " << c.error);
        // Both branches create a temporary of the sheet type, so from C++17 on the chosen one is
        // built straight into the variable, with no copy or move.
        CAnalysisPropertySheet sheet = c.list
            ? CAnalysisPropertySheet("Analysis Properties", *m_list, c.error < 0 ? nullptr : m_list->GetAt(c.error))
            : CAnalysisPropertySheet("Analysis Properties", *m_run, c.pass < 0 ? nullptr : Pass(c.pass),
                                     c.error < 0 ? nullptr : PassError(0, c.error));
        EXPECT_EQ(sheet.Title(), "Analysis Properties");
        EXPECT_EQ(sheet.IsListMode(), c.list);
        EXPECT_EQ(TabsOf(sheet), c.tabs);
        EXPECT_EQ(ActiveTab(sheet), c.active);
        EXPECT_TRUE(sheet.IsVisible());
    }
}

TEST_F(PropertySheetTest, ListThenItsErrorShowsTwoPagesTheSecondActive)
{
    CAnalysisPropertySheet sheet("Analysis Properties", *m_list, nullptr);
    sheet.ShowList(*m_list, m_list->GetAt(0));
    EXPECT_EQ(TabsOf(sheet), (Tabs{"List", "Error"}));
    EXPECT_EQ(sheet.ActiveIndex(), 1);
    EXPECT_EQ(sheet.ShownError(AnalysisResults()), m_list->GetAt(0));

    // Another error in the same list reuses the second position: the tab is renamed and the page
    // count stays at two.
    sheet.ShowList(*m_list, m_list->GetAt(1));
    EXPECT_EQ(TabsOf(sheet), (Tabs{"List", "Information"}));
    EXPECT_TRUE(sheet.IsInformation());
    EXPECT_EQ(sheet.ActiveIndex(), 1);

    // Without an error the second page goes, and the active index has to fall back from 1 to 0 to
    // stay within the pages.
    sheet.ShowList(*m_list, nullptr);
    EXPECT_EQ(TabsOf(sheet), (Tabs{"List"}));
    EXPECT_EQ(sheet.ActiveIndex(), 0);
    EXPECT_EQ(sheet.ShownList(AnalysisResults()), m_list);
    EXPECT_EQ(sheet.ShownError(AnalysisResults()), nullptr);
}

TEST_F(PropertySheetTest, RunAfterListRetitlesAndAddsThePass)
{
    CAnalysisPropertySheet sheet("Analysis Properties", *m_list, m_list->GetAt(1));
    // The information page of the list must not survive the change to a run that comes without an
    // error.
    sheet.ShowRun(*m_run, Pass(1), nullptr);
    EXPECT_FALSE(sheet.IsListMode());
    EXPECT_EQ(TabsOf(sheet), (Tabs{"Run", "Pass"}));
    EXPECT_EQ(ActiveTab(sheet), "Pass");
    EXPECT_EQ(sheet.ShownRun(AnalysisResults()), m_run);
    EXPECT_EQ(sheet.ShownPass(AnalysisResults()), Pass(1));
    // In run mode the list is no longer reported, although it still exists in the results.
    EXPECT_EQ(sheet.ShownList(AnalysisResults()), nullptr);

    // And back: the pass page goes, the first tab reads "List" again.
    sheet.ShowList(*m_list, m_list->GetAt(0));
    EXPECT_EQ(TabsOf(sheet), (Tabs{"List", "Error"}));
    EXPECT_EQ(sheet.ShownPass(AnalysisResults()), nullptr);
}

TEST_F(PropertySheetTest, PassWithoutErrorLeavesTwoPagesAndActivatesThePass)
{
    CAnalysisPropertySheet sheet("Analysis Properties", *m_run, Pass(0), PassError(0, 0));
    ASSERT_EQ(sheet.PageCount(), 3);
    // The error page at index 2 was active. With only two pages left that index would lie past the
    // end, so the pass at index 1 becomes active.
    sheet.ShowRun(*m_run, Pass(1), nullptr);
    EXPECT_EQ(TabsOf(sheet), (Tabs{"Run", "Pass"}));
    EXPECT_EQ(ActiveTab(sheet), "Pass");
    EXPECT_EQ(sheet.ShownPass(AnalysisResults()), Pass(1));

    sheet.ShowRun(*m_run, nullptr, nullptr);
    EXPECT_EQ(TabsOf(sheet), (Tabs{"Run"}));
    EXPECT_EQ(sheet.ActiveIndex(), 0);
}

TEST_F(PropertySheetTest, PagesKeepTheirOrderInEverySequence)
{
    CAnalysisPropertySheet sheet("Analysis Properties", *m_run, nullptr, PassError(1, 1));
    EXPECT_EQ(TabsOf(sheet), (Tabs{"Run", "Error"}));
    // A pass now: the pass page goes between, never after the error page.
    sheet.ShowRun(*m_run, Pass(1), PassError(1, 0));
    EXPECT_EQ(TabsOf(sheet), (Tabs{"Run", "Pass", "Error"}));
    // The pass page pushes the error page from index 1 to 2, and the active index must move with
    // it.
    EXPECT_EQ(sheet.ActiveIndex(), 2);
    EXPECT_EQ(sheet.ShownError(AnalysisResults()), PassError(1, 0));

    // Here the page in the middle is taken out, while the error page stays and shows another
    // error.
    sheet.ShowRun(*m_run, nullptr, PassError(0, 1));
    EXPECT_EQ(TabsOf(sheet), (Tabs{"Run", "Error"}));
    sheet.ShowRun(*m_run, Pass(0), nullptr);
    EXPECT_EQ(TabsOf(sheet), (Tabs{"Run", "Pass"}));
    EXPECT_EQ(ActiveTab(sheet), "Pass");
    // Going through list mode checks that no pass page from the earlier run comes back with the
    // next one.
    sheet.ShowList(*m_list, nullptr);
    sheet.ShowRun(*m_run, nullptr, PassError(0, 0));
    EXPECT_EQ(TabsOf(sheet), (Tabs{"Run", "Error"}));
    EXPECT_EQ(ActiveTab(sheet), "Error");
}

TEST_F(PropertySheetTest, ClosedSheetShowsAgainWithTheNewContents)
{
    CAnalysisPropertySheet sheet("Analysis Properties", *m_list, nullptr);
    sheet.Close();
    EXPECT_FALSE(sheet.IsVisible());
    // The revision is read while the sheet is closed. A higher number afterwards shows that the
    // run page was filled again and not just made visible.
    const uint64_t before = sheet.PageState(kSheetPageRun).revision;
    sheet.ShowRun(*m_run, Pass(0), PassError(0, 1));
    EXPECT_TRUE(sheet.IsVisible());
    EXPECT_GT(sheet.PageState(kSheetPageRun).revision, before);
    EXPECT_EQ(sheet.ShownError(AnalysisResults()), PassError(0, 1));
}

TEST_F(PropertySheetTest, DeletedObjectsReadAsGone)
{
    CAnalysisPropertySheet sheet("Analysis Properties", *m_list, m_list->GetAt(0));
    CAnalysisError* e = m_list->GetAt(0);
    // RemoveError takes the error out of the list without freeing it, so the test deletes it on
    // the next line.
    ASSERT_TRUE(m_list->RemoveError(e, false));
    delete e;
    // The error reads as gone while its list is still found, so each object is looked up by
    // itself.
    EXPECT_EQ(sheet.ShownError(AnalysisResults()), nullptr);
    EXPECT_EQ(sheet.ShownList(AnalysisResults()), m_list);

    sheet.ShowRun(*m_run, Pass(0), PassError(0, 0));
    // Resetting the results removes the run with its passes and errors. From here on the test asks
    // only the sheet and no longer touches m_run.
    ResetResults(AnalysisResults());
    EXPECT_EQ(sheet.ShownRun(AnalysisResults()), nullptr);
    EXPECT_EQ(sheet.ShownPass(AnalysisResults()), nullptr);
    EXPECT_EQ(sheet.ShownError(AnalysisResults()), nullptr);
    // The pages stay as they were until the next selection.
    EXPECT_EQ(sheet.PageCount(), 3);
}

TEST_F(PropertySheetTest, EmptySheetShowsTheRunPageWithNothing)
{
    CAnalysisPropertySheet sheet("Analysis Properties", *m_list, m_list->GetAt(0));
    sheet.Close();
    // The sheet was closed in list mode. ShowEmpty makes it visible again and switches to a single
    // "Run" tab with no object behind it.
    sheet.ShowEmpty();
    EXPECT_TRUE(sheet.IsVisible());
    EXPECT_EQ(TabsOf(sheet), (Tabs{"Run"}));
    EXPECT_EQ(sheet.ShownRun(AnalysisResults()), nullptr);
    EXPECT_EQ(sheet.ShownList(AnalysisResults()), nullptr);
    // An empty sheet accepts the next selection like any other, with the pass page added.
    sheet.ShowRun(*m_run, Pass(0), nullptr);
    EXPECT_EQ(TabsOf(sheet), (Tabs{"Run", "Pass"}));
    EXPECT_EQ(sheet.ShownRun(AnalysisResults()), m_run);
}

}  // namespace
