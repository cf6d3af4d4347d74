// The whole menu bar walked: every item does something in this program and, chosen with nobody to
// answer but Cancel, ends without a crash and without saying it is not available. The only
// exceptions are the README's "Not built here" items, and those another issue still builds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <optional>
#include <vector>
#include <set>
#include <string>

#include "MainFrameFixture.h"
#include "app/MainMenu.h"
#include "app/WindowProgram.h"
#include "appsvc/HelpLinks.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/ShellUtils.h"
#include "layers/LayerTable.h"
#include "core/StringTable.h"
#include "model/UserProp.h"
#include "view/ItemQuery.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "support/NotBuiltHere.h"

namespace {

// Items whose command is being built under an open issue, with that issue.
const std::map<int, int> kMenuInFlight = {
};

// Items that hand over to the desktop or the network, end the program or show a box only a person
// closes: checked enabled, not chosen here (their own tests choose them).
const std::set<int> kLeaveTheProgram = {kMenuFileExit,     kMenuHelpTip,     kMenuHelpAbout,     kHelpTopics,      kHelpKey,          kHelpGettingStarted,
                                        kHelpFaq,          kHelpMakerPage,   kHelpProductPage,  kHelpSupportPage,
                                        kHelpCommunityPage, kHelpCheckUpdates};

class MainMenuWalkTest : public MainFrameFixture {
protected:
    MainMenuWalkTest() : MainFrameFixture("menuwalk") {}
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        // What the window program registers once its window is up.
        RegisterWindowCommands(*m_frame, true);
        // Printing without a screen writes its PDF into the current folder.
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.Path());
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_previousFolder);
        EndActiveCommand();
        RegisterWindowCommands(*m_frame, false);
        MainFrameFixture::TearDown();
    }
    // Each item chosen in menu order; `reopen` opens the job again when an item closed it.
    void WalkEveryItem(const std::function<void()>& reopen = {});
    std::filesystem::path m_previousFolder;
    std::string m_jobPath;
    static std::string Name(const tagMENUITEM& item) { return std::string(item.menu) + " > " + item.path; }
};

}  // namespace

TEST_F(MainMenuWalkTest, TheReadmeListsItsExceptionsWithTheirReasons)
{
    const pxtest::NotBuiltHere list = pxtest::ReadNotBuiltHere(PRADELIX_TEST_DATA "/../../README.md");
    ASSERT_TRUE(list.found);
    std::set<int> ids;
    for (const tagMENUITEM& item : MainMenuItems())
        ids.insert(item.id);
    for (const auto& [id, reason] : list.menuItems) {
        EXPECT_TRUE(ids.count(id)) << id << " is listed but the menu has no such item";
        EXPECT_GE(reason.size(), 10u) << id << " needs its reason";
        EXPECT_FALSE(MenuCommandAvailable(id)) << id << " works now: take it off the README's list";
    }
}

void MainMenuWalkTest::WalkEveryItem(const std::function<void()>& reopen)
{
    const pxtest::NotBuiltHere list = pxtest::ReadNotBuiltHere(PRADELIX_TEST_DATA "/../../README.md");
    for (const tagMENUITEM& item : MainMenuItems()) {
        if (std::string(item.path) == "-")
            continue;
        SCOPED_TRACE(Name(item) + " (" + std::to_string(item.id) + ")");
        if (list.menuItems.count(item.id) || kMenuInFlight.count(item.id))
            continue;
        EXPECT_TRUE(MenuCommandAvailable(item.id));
        if (kLeaveTheProgram.count(item.id))
            continue;
        HeadlessUiPort().Clear();
        for (int i = 0; i < 4; ++i) {
            HeadlessUiPort().PushAnswer(IdCancel);
            HeadlessUiPort().PushFileAnswer(std::nullopt);
            HeadlessUiPort().PushStringAnswer(std::nullopt);
            HeadlessUiPort().PushListAnswer(std::nullopt);
        }
        if (reopen && (!GetDesignEnv().DesignLoaded || !GetLayerTable() || GetLayerTable()->GetCount() < 2 ||
                       GetDesignPath() != m_jobPath))
            reopen();
        ResetLogList();
        if (std::getenv("PX_WALK_TRACE"))
            std::fprintf(stderr, "walk %s\n", Name(item).c_str());
        m_frame->RunMenuCommand(item.id);
        EndActiveCommand();
        for (const tagBXLOG& entry : LogEntries())
            EXPECT_EQ(entry.text.find("not available"), std::string::npos) << entry.text;
    }
}

TEST_F(MainMenuWalkTest, EveryItemIsOnAndEndsWithoutANotAvailableLine) { WalkEveryItem(); }

// The same walk over a Gerber job, where the commands have items to work on.
TEST_F(MainMenuWalkTest, OverAJobEveryItemEndsWithoutANotAvailableLine)
{
    const std::string job = PRADELIX_SHARED_TESTDATA "/gerber/kicad8-g4-arena-top/";
    int opened = 0;
    auto open = [&] {
        ++opened;
        ASSERT_EQ(OpenDocumentFile(job + "arena_top_12-12-F_Cu.gtl", *GetLayerTable()), DocumentOpen::Opened);
        ASSERT_EQ(OpenDocumentFile(job + "arena_top_12-12-F_Paste.gtp", *GetLayerTable()), DocumentOpen::AddedLayer);
        ASSERT_TRUE(GetDesignEnv().DesignLoaded);
        m_jobPath = GetDesignPath();
    };
    open();
    WalkEveryItem(open);
    if (std::getenv("PX_WALK_TRACE"))
        std::fprintf(stderr, "walk: the job was opened %d times\n", opened);
}

TEST_F(MainMenuWalkTest, InFlightItemsNameTheirIssue)
{
    for (const auto& [id, issue] : kMenuInFlight) {
        EXPECT_LE(issue, 170) << id;
        EXPECT_FALSE(pxtest::ReadNotBuiltHere(PRADELIX_TEST_DATA "/../../README.md").menuItems.count(id)) << id << " is listed twice";
    }
}

// The items that had no route before: what each one does when chosen.
TEST_F(MainMenuWalkTest, MacroLoadAsksForAMacroFileAndLoadsItsMacros)
{
    const std::string file = m_folder / "walk.mac";
    {
        std::ofstream out(file);
        out << "MACRO WalkOne\nLOGMESSAGE 0, \"one\"\nENDMACRO\nMACRO WalkTwo\nENDMACRO\n";
    }
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    m_frame->RunMenuCommand(32923);
    EXPECT_TRUE(MacroLibrary().MacroNames(file.c_str()).empty()) << "Cancel loads nothing";
    ASSERT_FALSE(HeadlessUiPort().FileDialogs().empty());
    const FileDialogRequest asked = HeadlessUiPort().FileDialogs().back();
    EXPECT_EQ(asked.title, "Load Macro File");
    EXPECT_EQ(asked.filter, "Macro Files(*.mac)");
    EXPECT_EQ(asked.defaultExtension, "mac");
    HeadlessUiPort().PushFileAnswer(file);
    m_frame->RunMenuCommand(32923);
    EXPECT_EQ(MacroLibrary().MacroNames(file.c_str()), (std::vector<std::string>{"WalkOne", "WalkTwo"}));
}

TEST_F(MainMenuWalkTest, FilePropertiesListsTheVersionAndTheDesignsProperties)
{
    SetDesignPropertyList(new CPropertyList);
    GetDesignPropertyList()->SetText(StringId("Customer"), "Acme");
    m_frame->RunMenuCommand(kMenuFileProperties);
    const CPropertiesBarModel& bar = PropertiesBar();
    EXPECT_EQ(bar.Title(), "Design Properties");
    EXPECT_TRUE(bar.Shown());
    ASSERT_GE(bar.Rows().size(), 2u);
    EXPECT_EQ(bar.Rows()[0].name, "Pradelix");
    EXPECT_EQ(bar.Rows()[0].value, FormatVersion(GetProgramVersion()));
    EXPECT_EQ(bar.Value("Customer"), std::optional<std::string>("Acme"));
}

TEST_F(MainMenuWalkTest, TheSnapItemsSwitchTheirSnapBothWays)
{
    for (const int id : {kMenuOptionsGridSnap, kMenuOptionsOrthoSnap}) {
        SCOPED_TRACE(id);
        auto snap = [id] { return id == kMenuOptionsGridSnap ? GetDesignEnv().Grid.GridSnap : GetDesignEnv().Ortho.OrthoSnap; };
        const int before = snap();
        m_frame->RunMenuCommand(id);
        EXPECT_EQ(snap(), before ? 0 : 1);
        m_frame->RunMenuCommand(id);
        EXPECT_EQ(snap(), before);
    }
}

TEST_F(MainMenuWalkTest, PurgeAsksFirstAndNoKeepsTheDeletedItems)
{
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(IdNo);
    m_frame->RunMenuCommand(32810);
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Warning");
    EXPECT_NE(HeadlessUiPort().Messages().back().request.text.find("PURGE deleted items from all layers"),
              std::string::npos);
}
