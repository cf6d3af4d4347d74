// The "User Menu" page's model: its command choices, selecting, Add and its bounds, Remove and the
// moves, renaming, and the menu OK rebuilds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appsvc/Options.h"
#include "appsvc/UserMenu.h"
#include "core/Session.h"
#include "macro/Macro.h"
#include "shell/Ports.h"
#include "shell/UserMenuPage.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Drives CUserMenuPageModel directly, with no window: a test sets the page's label and choice,
// calls its operations and reads back the rows. Commands are picked by index into Choices(), so
// ChoiceOf turns a name into that index first. The menu that Ok() builds also lands in the global
// options, which the fixture empties before and after each test. Tests that need macros load them
// before they create the page.
class UserMenuPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        Options().userMenu.clear();
        Options().folders.site.clear();
    }
    void TearDown() override
    {
        Options().userMenu.clear();
        ResetSession();
    }
    // Returns the first exact match, or -1 if the name is not offered; tests check the index
    // before they build on it.
    static int ChoiceOf(const CUserMenuPageModel& page, const std::string& name)
    {
        for (size_t i = 0; i < page.Choices().size(); ++i)
            if (page.Choices()[i] == name)
                return static_cast<int>(i);
        return -1;
    }
    pxtest::TempFolder m_folder{"user-menu-page"};
};

TEST_F(UserMenuPageTest, ChoicesAreTheLoadedMacrosThenTheNamedCommands)
{
    // Zeta comes first in the text though it sorts after MacroDeveloper, so indices 0 and 1 prove
    // load order, not alphabetical order.
    LoadMacroText("MACRO Zeta\nENDMACRO\nMACRO MacroDeveloper\nENDMACRO\n", m_folder / "m.mac");
    CUserMenuPageModel page;
    ASSERT_GE(page.Choices().size(), 3u);
    EXPECT_EQ(page.Choices()[0], "Zeta");
    EXPECT_EQ(page.Choices()[1], "MacroDeveloper");
    // The named command of the same name is not listed twice.
    int count = 0;
    for (const std::string& c : page.Choices())
        count += c == "MacroDeveloper";
    EXPECT_EQ(count, 1);
    // Index 2 is the first place after the two macros; a missing command would give -1 and fail as
    // well.
    EXPECT_GE(ChoiceOf(page, "MacroRun"), 2);
}

TEST_F(UserMenuPageTest, AddSelectMoveAndRemove)
{
    LoadMacroText("MACRO ShowIt\nENDMACRO\n", m_folder / "m.mac");
    CUserMenuPageModel page;
    EXPECT_EQ(page.Selected(), -1);
    // No command chosen.
    page.label = "Run";
    // Add returns the message to show, or nullopt once the row is in.
    EXPECT_EQ(page.Add(), "Please select a command.");
    EXPECT_TRUE(page.Rows().empty());
    // Nothing to move or remove: the page beeps.
    EXPECT_FALSE(page.Remove());
    EXPECT_FALSE(page.MoveUp());
    EXPECT_FALSE(page.MoveDown());

    page.choice = ChoiceOf(page, "MacroRun");
    ASSERT_GE(page.choice, 0);
    EXPECT_EQ(page.Add(), std::nullopt);
    page.label = "Developer";
    page.choice = ChoiceOf(page, "ShowIt");
    EXPECT_EQ(page.Add(), std::nullopt);
    ASSERT_EQ(page.Rows().size(), 2u);

    // The rows are Run, Developer. MoveDown makes them Developer, Run and the selection follows
    // Run to index 1; MoveUp restores the order.
    page.Select(0);
    EXPECT_FALSE(page.MoveUp()) << "the first row";
    EXPECT_TRUE(page.MoveDown());
    EXPECT_EQ(page.Selected(), 1);
    EXPECT_EQ(page.Rows()[1].name, "Run");
    EXPECT_FALSE(page.MoveDown()) << "the last row";
    EXPECT_TRUE(page.MoveUp());
    EXPECT_EQ(page.Rows()[0].name, "Run");
    // Selecting takes the row's label and the first choice beginning with its command.
    page.Select(9);
    // Index 9 is past the two rows, so the selection lands on the last one.
    EXPECT_EQ(page.Selected(), 1);
    EXPECT_EQ(page.label, "Developer");
    EXPECT_EQ(page.Choices()[static_cast<size_t>(page.choice)], "ShowIt");

    page.Rename(0, "");
    EXPECT_EQ(page.Rows()[0].name, "Run") << "a cancelled edit";
    page.Rename(0, "Run it");
    EXPECT_EQ(page.Rows()[0].name, "Run it");

    // Removing row 1 moves the selection to row 0; removing that one leaves nothing selected,
    // which is -1.
    EXPECT_TRUE(page.Remove());
    EXPECT_EQ(page.Selected(), 0);
    EXPECT_TRUE(page.Remove()) << "the last remaining row goes without a beep";
    EXPECT_TRUE(page.Rows().empty());
    EXPECT_EQ(page.Selected(), -1);
}

TEST_F(UserMenuPageTest, BoundsOfRowsAndLabels)
{
    CUserMenuPageModel page;
    page.choice = ChoiceOf(page, "MacroRun");
    ASSERT_GE(page.choice, 0);
    // A label of 31 characters is kept whole. One of 32 is cut to 31 without a message, and Rename
    // applies the same limit.
    page.label = std::string(31, 'a');
    ASSERT_EQ(page.Add(), std::nullopt);
    EXPECT_EQ(page.Rows()[0].name.size(), 31u);
    page.label = std::string(32, 'b');
    ASSERT_EQ(page.Add(), std::nullopt);
    EXPECT_EQ(page.Rows()[1].name, std::string(31, 'b'));
    page.Rename(1, std::string(40, 'c'));
    EXPECT_EQ(page.Rows()[1].name, std::string(31, 'c'));
    // Two rows exist, so 62 more are added with the same choice: duplicates are accepted. A
    // failing Add leaves the test, so the loop cannot hang.
    while (page.Rows().size() < CUserMenuPageModel::kMaxRows)
        ASSERT_EQ(page.Add(), std::nullopt);
    EXPECT_EQ(page.Add(), "The User menu holds at most 64 items.");
    EXPECT_EQ(page.Rows().size(), 64u);
}

TEST_F(UserMenuPageTest, OkRebuildsTheMenu)
{
    {
        CUserMenuPageModel page;
        // With no rows the menu still gets one placeholder item, with an id of its own outside the
        // range used for real rows.
        const std::vector<tagUSERMENUITEM> empty = page.Ok();
        ASSERT_EQ(empty.size(), 1u);
        EXPECT_EQ(empty[0].text, "empty");
        EXPECT_EQ(empty[0].commandId, 32920);
    }
    CUserMenuPageModel page;
    page.choice = ChoiceOf(page, "MacroRun");
    while (page.Rows().size() < CUserMenuPageModel::kMaxRows)
        ASSERT_EQ(page.Add(), std::nullopt);
    const std::vector<tagUSERMENUITEM> menu = page.Ok();
    ASSERT_EQ(menu.size(), 64u);
    EXPECT_EQ(menu.front().commandId, 55000);
    // Ids follow the row order from 55000, so the 64th row gets 55000 + 63.
    EXPECT_EQ(menu.back().commandId, 55063);
    EXPECT_EQ(Options().userMenu.size(), 64u);
}

}  // namespace
