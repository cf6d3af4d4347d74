// The whole menu bar walked: every item does something in this program and, chosen with nobody to
// answer but Cancel, ends without a crash and without saying it is not available. The only
// exceptions are the README's "Not built here" items, and those another issue still builds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "MainFrameFixture.h"
#include "app/MainMenu.h"
#include "app/ViewPrint.h"
#include "appsvc/HelpLinks.h"
#include "appsvc/LogList.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "support/NotBuiltHere.h"

namespace {

// Items whose command is being built under an open issue, with that issue.
const std::map<int, int> kMenuInFlight = {
    {25500, 170},  // Macro > Record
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
        RegisterViewPrintCommands(m_frame.get());
        m_frame->RegisterCommands(true);
        // Printing without a screen writes its PDF into the current folder.
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.Path());
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_previousFolder);
        EndActiveCommand();
        m_frame->RegisterCommands(false);
        RegisterViewPrintCommands(nullptr);
        MainFrameFixture::TearDown();
    }
    std::filesystem::path m_previousFolder;
    static std::string Name(const tagMENUITEM& item) { return std::string(item.menu) + " > " + item.path; }
};

}  // namespace

TEST_F(MainMenuWalkTest, TheReadmeListsItsExceptionsWithTheirReasons)
{
    const pxtest::NotBuiltHere list = pxtest::ReadNotBuiltHere();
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

TEST_F(MainMenuWalkTest, EveryItemIsOnAndEndsWithoutANotAvailableLine)
{
    const pxtest::NotBuiltHere list = pxtest::ReadNotBuiltHere();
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
        ResetLogList();
        if (std::getenv("PX_WALK_TRACE"))
            std::fprintf(stderr, "walk %s\n", Name(item).c_str());
        m_frame->RunMenuCommand(item.id);
        EndActiveCommand();
        for (const tagBXLOG& entry : LogEntries())
            EXPECT_EQ(entry.text.find("not available"), std::string::npos) << entry.text;
    }
}

TEST_F(MainMenuWalkTest, InFlightItemsNameTheirIssue)
{
    for (const auto& [id, issue] : kMenuInFlight) {
        EXPECT_LE(issue, 170) << id;
        EXPECT_FALSE(pxtest::ReadNotBuiltHere().menuItems.count(id)) << id << " is listed twice";
    }
}
