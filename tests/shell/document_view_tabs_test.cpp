// A design's view tabs over its life under the program's wiring: closing a named design writes its
// tabs and drops them, so the next design does not inherit them; File New takes the defaults; the
// untitled design keeps no file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "view/ViewTabs.h"

namespace {

// Flashes at (0,0) and (1,1) inch, as 10000 units make an inch in the 2.4 format. They give layer
// 1 content, which the checks on saved layer ids rely on.
const char* const kTabsGerber = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D03*\nX10000Y10000D03*\nM02*\n";

// Stands in for the window: tabs it makes carry a window id, and closing the extras drops them.
class FakeTabFrame final : public IViewTabFrame {
public:
    // The id is raised before use, so the first tab gets window 101 and cannot clash with window
    // 1, which SetUp gives to the main tab.
    int CreateTab(const std::string&) override { return CreateViewTab(++m_window); }
    void RemoveExtraTabs() override
    {
        ++removes;
        // The ids are collected first and the tabs destroyed afterwards, so that no tab disappears
        // while the list is being walked.
        std::vector<int> ids;
        for (const tagTABVIEWINFO& t : ViewTabs())
            if (t.name != kMainViewTabName)
                ids.push_back(t.id);
        for (int id : ids)
            DestroyViewTab(id);
    }
    int removes = 0;

private:
    ViewWindowId m_window = 100;
};

class DocumentViewTabsTest : public shelltest::ProgramTest {
protected:
    DocumentViewTabsTest() : shelltest::ProgramTest("doctabs") {}
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the set-up here would go on with a program that did not start.
        if (HasFatalFailure())
            return;
        // Sends the tab files into the test's own folder. The site folder is cleared so that no
        // default tabs come from there unless a test names one.
        Options().folders.appData = m_folder / "appdata";
        Options().folders.site.clear();
        SetViewTabFrame(&m_frame);
        // The main tab has to carry this exact name, as RemoveExtraTabs tells it from the extras
        // by name alone.
        RenameViewTab(CreateViewTab(1), kMainViewTabName);
    }
    void TearDown() override
    {
        // The frame is a member of the fixture and dies with it, so the program must let go of the
        // pointer first. It is done before the base class tears down, so nothing there calls the
        // frame.
        SetViewTabFrame(nullptr);
        ProgramTest::TearDown();
    }
    // A design file of its own (the design before it closed) with layer 1 visible, open; its id
    // is set, as two designs made within one tick of the clock would share one.
    std::string OpenSavedDesign(const std::string& name, std::uint32_t id)
    {
        // Closing here is what writes the earlier design's tabs and drops them. The checks in this
        // helper are expects because gtest's fatal asserts cannot be used in a function that
        // returns a value.
        if (IsDesignOpen()) {
            EXPECT_TRUE(CloseDocument(Design()));
        }
        const std::string gerber = Path(name + ".gbr");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is opened below.
        std::ofstream(gerber) << kTabsGerber;
        EXPECT_EQ(OpenDocumentFile(gerber, Design()), DocumentOpen::Opened);
        // Has to come before the save, so that the design file opened next carries this id. The
        // tests then find the tab file through the same number.
        GetEnvironment().SetDesignId(id);
        const std::string path = Path(name + ".prdx");
        EXPECT_EQ(SaveDesignAs(Design(), path), DocumentSave::Saved);
        EXPECT_EQ(OpenDocumentFile(path, Design()), DocumentOpen::Opened);
        // Leaves the design unchanged, so a later close or open has no reason to ask about saving.
        ClearDesignChanged();
        return path;
    }
    static CLayerTable& Design() { return *GetLayerTable(); }
    static std::vector<std::string> TabNames()
    {
        std::vector<std::string> names;
        for (const tagTABVIEWINFO& t : ViewTabs())
            names.push_back(t.name);
        return names;
    }
    static int AddTab(const std::string& name)
    {
        // Makes the record directly with window id 0, without going through the frame.
        const int id = CreateViewTab(0);
        RenameViewTab(id, name);
        return id;
    }

    FakeTabFrame m_frame;
};

}  // namespace

TEST_F(DocumentViewTabsTest, ClosingANamedDesignWritesItsTabsAndDropsThem)
{
    OpenSavedDesign("first", 0x1f1);
    AddTab("Top");
    // Taken as a baseline because opening the design may already have called the frame. Only the
    // one call made by the close is checked.
    const int removes = m_frame.removes;
    ASSERT_TRUE(CloseDocument(Design()));
    EXPECT_EQ(m_frame.removes, removes + 1);
    EXPECT_EQ(TabNames(), std::vector<std::string>{"Main"});
    const std::string text = Read(ViewTabFilePath(0x1f1));
    EXPECT_NE(text.find("[ViewTab-Top]"), std::string::npos) << text;
    // The layers were still there when the tab was written.
    EXPECT_NE(text.find("LayerIds="), std::string::npos);
    // A key followed straight by a line end would mean an empty list, which is what writing after
    // the layers were gone would leave.
    EXPECT_EQ(text.find("LayerIds=\n"), std::string::npos) << text;
}

TEST_F(DocumentViewTabsTest, OpeningASecondDesignDoesNotAddItsTabsToTheFirstsOnes)
{
    const std::string first = OpenSavedDesign("first", 0x1f1);
    AddTab("FirstOnly");
    // The helper closes the first design before it opens this one, so FirstOnly goes to the file
    // for 0x1f1 and only Main is left.
    OpenSavedDesign("second", 0x2f2);
    EXPECT_EQ(TabNames(), std::vector<std::string>{"Main"});
    AddTab("SecondOnly");
    // Back to the first: its own tab returns, the second's went to the second's file.
    ASSERT_EQ(OpenDocumentFile(first, Design()), DocumentOpen::Opened);
    // No explicit close came before this open. Opening a design file over a loaded one must itself
    // write the second design's tabs, drop them and then read the first's.
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"Main", "FirstOnly"}));
    EXPECT_NE(Read(ViewTabFilePath(0x2f2)).find("[ViewTab-SecondOnly]"), std::string::npos);
    EXPECT_EQ(Read(ViewTabFilePath(0x2f2)).find("FirstOnly"), std::string::npos);
}

TEST_F(DocumentViewTabsTest, AnUntitledDesignWritesNoTabFile)
{
    ASSERT_TRUE(NewDocument(Design()));
    ASSERT_TRUE(IsUntitledDesign());
    AddTab("Scratch");
    EXPECT_FALSE(SaveDesignViewTabs(Design()));
    ASSERT_TRUE(CloseDocument(Design()));
    // Checks the folder rather than a file, so a tab file under any id would be noticed.
    EXPECT_FALSE(FolderExists(JoinPath(m_folder / "appdata", "view tabs")));
    EXPECT_EQ(TabNames(), std::vector<std::string>{"Main"});
}

TEST_F(DocumentViewTabsTest, TheEndOfTheRunSavesTheCurrentViewOfANamedDesign)
{
    OpenSavedDesign("kept", 0x3f3);
    const int tab = AddTab("Bottom");
    FindViewTab(tab)->limits = TRct<int>(0, 0, 100000, 200000);
    EXPECT_TRUE(SaveDesignViewTabs(Design()));
    const std::string text = Read(ViewTabFilePath(GetEnvironment().DesignID));
    // The limits are written divided by 100000: the rectangle 0, 0, 100000, 200000 becomes 0 0 1
    // 2.
    EXPECT_NE(text.find("Limits=0 0 1 2"), std::string::npos) << text;
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"Main", "Bottom"})) << "the tabs stay until the design closes";
}

TEST_F(DocumentViewTabsTest, ShuttingDownWritesTabsRemovesTemporaryFilesAndSavesTheRunsOptions)
{
    OpenSavedDesign("last", 0x5f5);
    AddTab("Left");
    const std::string temp = Path("_bxtext_.tmp");
    std::ofstream(temp) << "x";
    GetDesignEnv().Text.TempFilePath = temp;
    GetDesignEnv().Grid.GridSnap = 1;
    // Makes sure that the 1 read back after the shutdown was written by it and was not there
    // before. The read's default of 0 likewise makes a missing entry fail.
    ASSERT_FALSE(AppSettings().HasEntry("General", "Grid Snap"));
    ShutdownDesign();
    EXPECT_NE(Read(ViewTabFilePath(0x5f5)).find("[ViewTab-Left]"), std::string::npos);
    EXPECT_FALSE(FileExists(temp));
    EXPECT_EQ(ProfileGetInt("General", "Grid Snap", 0), 1);
    EXPECT_FALSE(ProfileGetString("Paths", "Last").empty());
}

TEST_F(DocumentViewTabsTest, WithoutAnOptionsFolderTabsGoToThePlatformsDataFolder)
{
    Options().folders.appData.clear();
    // The file name is the design id in lower-case hexadecimal without a prefix, so 0x6f6 gives
    // 6f6.ini.
    EXPECT_EQ(ViewTabFilePath(0x6f6), JoinPath(JoinPath(ApplicationDataFolder(), "view tabs"), "6f6.ini"));
}

TEST_F(DocumentViewTabsTest, FileNewLoadsTheDefaultTabsWhenTheSettingIsOn)
{
    const std::string site = m_folder / "site";
    const std::string appData = m_folder / "appdata";
    MakeFolders(JoinPath(site, "view tabs"));
    MakeFolders(JoinPath(appData, "view tabs"));
    // This file is present for every row. The first row therefore shows that the setting is
    // obeyed, and the last that the site file is used in place of this one rather than added to
    // it.
    std::ofstream(JoinPath(JoinPath(appData, "view tabs"), "defaults.ini")) << "[ViewTab-FromAppData]\nLayers=1\n";
    struct Case {
        const char* what;
        bool setting;
        bool siteFile;
        std::vector<std::string> tabs;
    } cases[] = {
        {"setting off", false, true, {"Main"}},
        {"application data folder", true, false, {"Main", "FromAppData"}},
        {"site folder first", true, true, {"Main", "FromSite"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string siteFile = JoinPath(JoinPath(site, "view tabs"), "defaults.ini");
        if (c.siteFile)
            std::ofstream(siteFile) << "[ViewTab-FromSite]\nLayers=All\n";
        else
            std::remove(siteFile.c_str());
        Options().folders.site = site;
        GetEnvironment().LoadDefaultViewTabs = c.setting;
        // Goes through the dispatcher, so the routing of the command number is tested together
        // with its handler.
        ASSERT_EQ(DispatchCommand(1870), 1);
        EXPECT_TRUE(IsUntitledDesign());
        EXPECT_EQ(TabNames(), c.tabs);
        // Drops this row's tabs, which would otherwise still be in the list when the next row
        // compares it.
        ASSERT_TRUE(CloseDocument(Design()));
    }
}

TEST_F(DocumentViewTabsTest, ACancelledFileNewLoadsNoTabs)
{
    OpenSavedDesign("busy", 0x4f4);
    // Makes File New ask about saving, which uses up the queued Cancel. The defaults file and the
    // setting are both in place, so only the cancel keeps the extra tab from appearing.
    GetDesignEnv().Modified = 1;
    MakeFolders(JoinPath(m_folder / "appdata", "view tabs"));
    std::ofstream(JoinPath(JoinPath(m_folder / "appdata", "view tabs"), "defaults.ini")) << "[ViewTab-Extra]\n";
    GetEnvironment().LoadDefaultViewTabs = true;
    HeadlessUiPort().PushAnswer(IdCancel);
    EXPECT_FALSE(FileNewCommand(Design()));
    EXPECT_EQ(TabNames(), std::vector<std::string>{"Main"});
}

// The view tab keywords through the program's macro shell: a tab added by ADDVIEWTAB is a record
// with the block's layers and window, the same name in another case replaces it, and the tabs are
// counted, selected and removed by name.
TEST_F(DocumentViewTabsTest, MacroViewTabKeywordsWorkOnTheTabRecords)
{
    OpenSavedDesign("macro", 0x1f7);
    // The globals start at -1, a value none of the checks expect, so each 1 must have come from a
    // keyword's status.
    LoadMacroText("MACRO Main\nSETGLOBAL $n = -1\nSETGLOBAL $log = -1\nSETGLOBAL $gone = -1\n"
                  "ADDVIEWTAB\nTABNAME \"Top\"\nLAYER 1\nGO 0, 0, 1, 0.5\nEND\n"
                  "ADDVIEWTAB\nTABNAME \"TOP\"\nLAYER 1\nGO 0, 0, 2, 1\nEND\n"
                  "GETVIEWTABS\nSET $n = $$STATUS\nSELECTVIEWTAB \"log\"\nSET $log = $$STATUS\n"
                  "DELETEVIEWTABS \"top\"\nSET $gone = $$STATUS\nENDMACRO\n",
                  Path("tabs.mac"));
    ASSERT_EQ(RunMacroByName("Main"), 1);
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    auto number = [](const char* name) { return MacroVariableAt(FindMacroVariable(name)).real; };
    // Two blocks ran but the count is 1: TOP replaced Top, and the main tab is not counted.
    EXPECT_EQ(number("n"), 1);
    EXPECT_EQ(number("log"), 1);
    EXPECT_EQ(number("gone"), 1);
    // The macro deleted "top" while the record was last written as TOP, so removal ignores case as
    // well.
    EXPECT_EQ(TabNames(), (std::vector<std::string>{kMainViewTabName}));
}
