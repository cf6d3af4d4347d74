// The Hot Keys page without its window: the rows it lists, the Enable All button, moving rows,
// choosing another scheme, and what OK and Cancel leave in the program's key table.
#include <gtest/gtest.h>

#include <set>

#include "AppFixture.h"
#include "appsvc/Env.h"
#include "appsvc/HotKeysPage.h"
#include "platform/Settings.h"

namespace {

class HotKeysPageTest : public AppTest {};

TEST_F(HotKeysPageTest, RowsShowTheCommandAndItsKey)
{
    CHotKeys keys;
    CHotKeysPageModel page(keys, GetDesignEnv());
    ASSERT_FALSE(page.Rows().empty());
    for (const auto& row : page.Rows()) {
        const CHotKeyMap& entry = keys.Entries()[row.entry];
        EXPECT_EQ(row.command.find('\t'), std::string::npos);
        EXPECT_EQ(row.key, GetHotKeyText(entry));
        EXPECT_EQ(row.checked, entry.enabled);
        EXPECT_EQ(row.offered, entry.commandId != -1);
    }
    EXPECT_EQ(CHotKeysPageModel::SchemeNames(), (std::vector<std::string>{"Pradelix", "CAM350", "View Master"}));
}

TEST_F(HotKeysPageTest, TheButtonPressedTwiceUnchecksEveryRow)
{
    CHotKeys keys;
    CHotKeysPageModel page(keys, GetDesignEnv());
    EXPECT_EQ(page.ToggleAllText(), "Enable All");
    page.ToggleAll();
    EXPECT_EQ(page.ToggleAllText(), "Disable All");
    for (const auto& row : page.Rows())
        EXPECT_TRUE(row.checked);
    page.ToggleAll();
    EXPECT_EQ(page.ToggleAllText(), "Enable All");
    for (const auto& row : page.Rows())
        EXPECT_FALSE(row.checked);
    // With the menu switched off the button and the marks do nothing.
    page.popupMenu = false;
    page.ToggleAll();
    EXPECT_EQ(page.ToggleAllText(), "Enable All");
    EXPECT_FALSE(page.ToggleRow(0));
    EXPECT_FALSE(page.MoveDown(0));
}

TEST_F(HotKeysPageTest, OkKeepsTheOrderAndMarksAndSavesThem)
{
    CHotKeys keys;
    tagDESIGNENV& env = GetDesignEnv();
    env.ContextMenuDisabled = 0;
    CHotKeysPageModel page(keys, env);
    const std::size_t count = keys.Entries().size();
    // The first offered row moved one down and checked.
    std::size_t first = 0;
    while (first < page.Rows().size() && !page.Rows()[first].offered)
        ++first;
    ASSERT_LT(first + 1, page.Rows().size());
    const int action = keys.Entries()[page.Rows()[first].entry].action;
    const bool wasChecked = page.Rows()[first].checked;
    EXPECT_FALSE(page.MoveUp(0));
    EXPECT_FALSE(page.MoveDown(page.Rows().size() - 1));
    ASSERT_TRUE(page.MoveDown(first));
    ASSERT_TRUE(page.ToggleRow(first + 1));
    page.popupMenu = false;
    page.Ok(env);

    EXPECT_EQ(keys.Entries().size(), count);
    EXPECT_EQ(env.ContextMenuDisabled, 1);
    EXPECT_EQ(AppSettings().GetInt("Context Menu", "Disable", 0), 1);
    // The saved list follows the rows: the moved entry is second of the offered ones.
    EXPECT_EQ(AppSettings().GetString("Context Menu", "Item 2"), std::to_string(action) + (wasChecked ? " 0" : " 1"));
    const CHotKeyMap* moved = FindHotKeyByAction(keys, action);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved->enabled, wasChecked);
}

TEST_F(HotKeysPageTest, CancelAfterChoosingAnotherSchemeKeepsTheOwn)
{
    CHotKeys keys;
    const std::vector<CHotKeyMap> before = keys.Entries();
    CHotKeysPageModel page(keys, GetDesignEnv());
    page.ToggleAll();
    std::set<int> listed;
    for (const auto& row : page.Rows())
        listed.insert(keys.Entries()[row.entry].action);
    page.ChooseScheme(kSchemeCam350);
    EXPECT_EQ(page.Scheme(), kSchemeCam350);
    EXPECT_EQ(keys.Scheme(), kSchemeCam350);
    // The listed marks carry over to the new scheme's first entry of each action.
    int carried = 0;
    for (int action : listed) {
        if (const CHotKeyMap* entry = FindHotKeyByAction(keys, action)) {
            EXPECT_TRUE(entry->enabled) << action;
            ++carried;
        }
    }
    EXPECT_GT(carried, 0);
    page.Cancel();
    EXPECT_EQ(keys.Scheme(), kSchemeOwn);
    ASSERT_EQ(keys.Entries().size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(keys.Entries()[i].action, before[i].action);
        EXPECT_EQ(keys.Entries()[i].enabled, before[i].enabled);
    }
}

}  // namespace
