// The navigator without the toolkit: its tabs and tips, the right click on the Analysis tab, the
// order of a reload and the site's single-error-highlight setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Session.h"
#include "navigator/NavigatorWindow.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Drives the navigator through a headless UI port, so its tabs, menus and property sheet can be
// checked without a real window. The tab tests read a static table and send clicks, a recording
// subclass logs the order in which Reload calls the virtual updates, and the site test runs the
// real UpdateAnalysis against files it writes. A navigator works on the results object handed to
// its constructor, which must therefore outlive it.
class NavigatorWindowTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }

    pxtest::TempFolder m_folder{"navigatorwnd"};
    CAnalysisResults m_results;
};

TEST_F(NavigatorWindowTest, TabsShowImagesButTheBomTabShowsTextAndTipsNameEveryTab)
{
    // The arrays run in tab order and need an entry for every index below kTabCount. Control ids
    // do not follow that order: tab 1 has 103 and tab 2 has 102.
    const char* tips[] = {"Data", "Analysis", "Commands", "Stackup", "Bom"};
    const int ids[] = {101, 103, 102, 104, 105};
    for (int i = 0; i < CNavigatorWnd::kTabCount; ++i) {
        EXPECT_EQ(CNavigatorWnd::TabTip(i), std::string(tips[i]));
        EXPECT_EQ(CNavigatorWnd::Tab(i).controlId, ids[i]);
        EXPECT_EQ(CNavigatorWnd::Tab(i).image, i < 4 ? i : -1);
        EXPECT_STREQ(CNavigatorWnd::Tab(i).text, i < 4 ? "" : "BOM");
    }
    // An index on either side of 0 to 4 gives a null tip.
    EXPECT_FALSE(CNavigatorWnd::TabTip(5));
    EXPECT_FALSE(CNavigatorWnd::TabTip(-1));
}

TEST_F(NavigatorWindowTest, OnlyTheAnalysisTabOpensTheBackgroundMenuOnARightClick)
{
    CNavigatorWnd nav(m_results, nullptr);
    EXPECT_EQ(nav.CurrentTab(), 0);
    EXPECT_EQ(nav.OnTabRightClick(0), 0);
    EXPECT_EQ(nav.OnTabRightClick(4), 0);
    // The headless port keeps the menus that were opened, so an empty list shows that the clicks
    // on tabs 0 and 4 opened none.
    EXPECT_TRUE(HeadlessUiPort().PopupMenus().empty());
    EXPECT_EQ(nav.OnTabRightClick(1), 1);
    ASSERT_EQ(HeadlessUiPort().PopupMenus().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().PopupMenus()[0].entries.front().text, "Show Fixed");
    // There is no tab 7, and the request ends with tab 0 current.
    nav.SelectTab(7);
    EXPECT_EQ(nav.CurrentTab(), 0);
    nav.SelectTab(3);
    EXPECT_EQ(nav.CurrentTab(), 3);
}

// Replaces the update methods with ones that log a name, so the order of a reload can be compared
// as one list. This relies on Reload calling them virtually.
class RecordingNavigator : public CNavigatorWnd {
public:
    using CNavigatorWnd::CNavigatorWnd;
    // Layers is the first update of a reload, so the prompt and the busy state are sampled here,
    // while the reload is still under way.
    void UpdateLayers() override
    {
        calls.push_back("Layers");
        promptMeanwhile = GetPrompt();
        busyMeanwhile = IsBusy();
    }
    void UpdateApertures() override { calls.push_back("Apertures"); }
    void UpdateCustomApertures() override { calls.push_back("CustomApertures"); }
    // A null name logs the plural. The expected list has ToolTables, so Reload must pass null.
    void UpdateToolTables(const char* name) override { calls.push_back(name ? "ToolTable" : "ToolTables"); }
    void UpdateNets() override { calls.push_back("Nets"); }
    void UpdateExternalNets() override { calls.push_back("ExternalNets"); }
    void UpdateComposites() override { calls.push_back("Composites"); }
    void UpdateLayerSets() override { calls.push_back("LayerSets"); }
    void UpdateAssembly() override { calls.push_back("Assembly"); }
    void UpdateEmbeddedPassives() override { calls.push_back("EmbeddedPassives"); }
    void UpdateStackup() override { calls.push_back("Stackup"); }
    // Calls the base as well, so the analysis tree is really filled and the test can count its
    // roots.
    void UpdateAnalysis() override
    {
        calls.push_back("Analysis");
        CNavigatorWnd::UpdateAnalysis();
    }
    void UpdateBom() override { calls.push_back("Bom"); }
    std::vector<std::string> calls;
    std::string promptMeanwhile;
    bool busyMeanwhile = false;
};

TEST_F(NavigatorWindowTest, ReloadRunsTheThirteenUpdatesInOrderAndEmptiesThePrompt)
{
    RecordingNavigator nav(m_results, nullptr);
    // Appended after the navigator was built and still shown: the one ignored error becomes the
    // one root counted below.
    m_results.ignored.Append(CreateAnalysisError(32));
    nav.Reload();
    EXPECT_EQ(nav.calls, (std::vector<std::string>{"Layers", "Apertures", "CustomApertures", "ToolTables", "Nets",
                                                   "ExternalNets", "Composites", "LayerSets", "Assembly",
                                                   "EmbeddedPassives", "Stackup", "Analysis", "Bom"}));
    EXPECT_EQ(nav.AnalysisTree().Roots().size(), 1u);
    EXPECT_EQ(nav.promptMeanwhile, "loading navigator...");
    EXPECT_TRUE(nav.busyMeanwhile);
    EXPECT_EQ(GetPrompt(), "");
    EXPECT_FALSE(IsBusy());
    nav.ClearTrees();
    EXPECT_TRUE(nav.AnalysisTree().Roots().empty());
}

TEST_F(NavigatorWindowTest, SiteSettingTurnsSingleErrorHighlightOnOnlyForTrue)
{
    pxtest::TempFolder site{"navsite"};
    Options().folders.site = site.Path();
    // For "true", "TRUE" and "yes" the flag starts opposite to the expected result, so the change
    // has to come from the file. Case does not matter for true, and "yes" switches the flag off.
    // Without a file the flag keeps its earlier value.
    struct Case {
        const char* entry;  // null: no file
        bool before;
        bool after;
    } cases[] = {{"true", false, true}, {"TRUE", false, true}, {"yes", true, false}, {"", true, true},
                 {"", false, false}, {nullptr, true, true}};
    for (const Case& c : cases) {
        const std::string path = JoinPath(site.Path(), "site.ini");
        // The cases share one path, so the previous file is removed first; otherwise the case
        // without a file would read a leftover entry.
        std::remove(path.c_str());
        // The stream is a temporary that closes at the end of its statement, so the entry is
        // written out before UpdateAnalysis reads it.
        if (c.entry)
            std::ofstream(path) << "[Analysis]\nSingle Error Highlight=" << c.entry << "\n";
        CNavigatorWnd nav(m_results, nullptr);
        nav.AnalysisTree().singleErrorHighlight = c.before;
        nav.UpdateAnalysis();
        EXPECT_EQ(nav.AnalysisTree().singleErrorHighlight, c.after) << (c.entry ? c.entry : "(no file)");
    }
}

}  // namespace

namespace {

TEST(NavigatorSheetTest, ClearingTheDesignHidesThePropertySheet)
{
    pxtest::TempFolder folder{"navigatorsheet"};
    pxtest::StartCleanSession(folder);
    {
        // The inner block destroys the navigator, then the results, before ResetSession runs.
        CAnalysisResults results;
        CNavigatorWnd nav(results, nullptr);
        nav.HideAnalysisProperties();  // no sheet yet: nothing to do
        EXPECT_EQ(nav.AnalysisTree().PropertySheet(), nullptr);
        CAnalysisErrorList list;
        // Showing a list's properties creates the sheet, even when the list is empty.
        nav.AnalysisTree().ShowListProperties(list, nullptr);
        ASSERT_NE(nav.AnalysisTree().PropertySheet(), nullptr);
        EXPECT_TRUE(nav.AnalysisTree().PropertySheet()->IsVisible());
        // Hiding keeps the sheet object; the next line still reaches it and finds it invisible.
        nav.HideAnalysisProperties();
        EXPECT_FALSE(nav.AnalysisTree().PropertySheet()->IsVisible());
    }
    ResetSession();
}

}  // namespace
