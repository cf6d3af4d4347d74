/*
 * Checks how user menu entries pass from text in registry export form into the option store and on
 * into the menu, and how the menu bar is adapted. ReadUserMenuFile turns the text into name and
 * command pairs, and RebuildUserMenu lets a site file replace the stored entries and numbers the
 * menu items from 55000. SetUpMenuBar edits a tree of menu models in place. Refused lines do not
 * stop the reading and show only in the log, so the tests search the log for file name and line.
 */
#include "AppFixture.h"
#include "appsvc/LogList.h"
#include "appsvc/UserMenu.h"

#include <fstream>

namespace {

class UserMenuTest : public AppTest {
protected:
    // Looks for the part anywhere in the text of any log entry. Entries stay until ResetLogList(),
    // so a test that expects the same text more than once has to reset the list in between.
    static bool Logged(const std::string& part)
    {
        for (const auto& e : LogEntries())
            if (e.text.find(part) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(UserMenuTest, ItemLinesOfTheUserMenuSection)
{
    // Items count only between the "User Menu" header, found here at the end of a longer key, and
    // the next header. They come in the order of the file, so "Item 5" is before "Item 1", and a
    // name that is not an item is passed over.
    const std::string text = "REGEDIT4\r\n"
                             "\"Item 9\"=\"Before,Section\"\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Quessel Software\\Pradelix 16.9\\User Menu]\r\n"
                             "\"Item 5\"=\"Panel,RunPanel\"\r\n"
                             "\"Other\"=\"x,y\"\r\n"
                             "\"Item 1\" = \"Two, words\"\r\n"
                             "[Next]\r\n"
                             "\"Item 2\"=\"After,Section\"\r\n";
    const auto items = ReadUserMenuFile(text, "User Menu.reg");
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0].name, "Panel");
    EXPECT_EQ((*items)[0].command, "RunPanel");
    EXPECT_EQ((*items)[1].name, "Two");
    // The text is split at the comma and nothing is trimmed, so the space after it belongs to the
    // command.
    EXPECT_EQ((*items)[1].command, " words");
    // A text without the section gives no result at all, which callers must tell from a section
    // without usable items, an empty list.
    EXPECT_FALSE(ReadUserMenuFile("\"Item 0\"=\"a,b\"\n", "x.reg"));
}

TEST_F(UserMenuTest, ItemsThatDoNotFitAreRefusedWithFileAndLine)
{
    // Each is one character longer than the most that fits, 31 for the text and 47 for the
    // command.
    const std::string longText(32, 't');
    const std::string longCommand(48, 'c');
    const std::pair<std::string, const char*> cases[] = {
        {"\"Item 0\"=\"" + longText + ",Cmd\"", "u.reg(2)"},
        {"\"Item 0\"=\"Text," + longCommand + "\"", "u.reg(2)"},
        {"\"Item 0\"=\"NoComma\"", "u.reg(2)"},
        {"\"Item 0\"=\"Unclosed,x", "u.reg(2)"},
        {"\"Item x\"=\"a,b\"", "u.reg(2)"},
        {"\"Item 0\"=\",b\"", "u.reg(2)"},
    };
    for (const auto& [line, where] : cases) {
        // The cases all expect the same "u.reg(2)", so an entry left by an earlier case would let
        // a later one pass.
        ResetLogList();
        const auto items = ReadUserMenuFile("[User Menu]\n" + line + "\n", "u.reg");
        ASSERT_TRUE(items) << line;
        EXPECT_TRUE(items->empty()) << line;
        EXPECT_TRUE(Logged(where)) << line;
    }
    // Exactly 31 and 47 characters fit.
    const auto fits = ReadUserMenuFile(
        "[User Menu]\n\"Item 0\"=\"" + std::string(31, 't') + "," + std::string(47, 'c') + "\"\n", "u.reg");
    ASSERT_EQ(fits->size(), 1u);

    std::string many = "[User Menu]\n";
    for (int i = 0; i < 70; ++i)
        many += "\"Item " + std::to_string(i) + "\"=\"M" + std::to_string(i) + ",C\"\n";
    ResetLogList();
    EXPECT_EQ(ReadUserMenuFile(many, "u.reg")->size(), kMaxUserMenu);
    EXPECT_TRUE(Logged("u.reg(66)"));
}

TEST_F(UserMenuTest, TheSiteFileReplacesTheEntries)
{
    Options().userMenu = {{"Mine", "MyMacro"}};
    auto menu = RebuildUserMenu();  // no site folder: the option store's entries
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].text, "Mine");
    EXPECT_EQ(menu[0].commandId, 55000);

    Options().folders.site = Folder();
    std::ofstream(Folder() + "/UserMenu.reg", std::ios::binary)
        << "[X\\User Menu]\r\n\"Item 0\"=\"A,RunA\"\r\n\"Item 1\"=\"B,RunB\"\r\n";
    menu = RebuildUserMenu();
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[1].text, "B");
    EXPECT_EQ(menu[1].commandId, 55001);
    // The entries of the file replace those in the option store too, not just the menu built from
    // them.
    EXPECT_EQ(Options().userMenu[1].command, "RunB");
    EXPECT_TRUE(Logged("Auto loaded user menu file \"" + Folder() + "/UserMenu.reg\"."));

    // "User Menu.reg" comes first; one without the section empties the menu.
    std::ofstream(Folder() + "/User Menu.reg", std::ios::binary) << "[Something Else]\r\n";
    // UserMenu.reg still exists but is not used as a fallback: the first file found decides, even
    // with no entries. An empty list shows as one disabled item, so the menu is never without a
    // line.
    menu = RebuildUserMenu();
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].text, "empty");
    EXPECT_EQ(menu[0].commandId, 32920);
    EXPECT_FALSE(menu[0].enabled);
    EXPECT_TRUE(Options().userMenu.empty());
}

TEST_F(UserMenuTest, TheMenuBarIsAdjustedOnce)
{
    using Item = CMenuModel::Item;
    auto cmd = [](const char* text, int id) { return Item{text, id, false, nullptr}; };
    // The sub menu is held by a shared pointer in its item, so it lives as long as a copy of that
    // item does.
    auto sub = [](const char* text, std::vector<Item> items) {
        auto m = std::make_shared<CMenuModel>();
        m->items = std::move(items);
        return Item{text, 0, false, m};
    };
    const Item sep{{}, 0, true, nullptr};
    CMenuModel bar;
    bar.items = {
        sub("&File", {cmd("&Open", 57601), sub("&Export", {cmd("Gerber", 1), cmd("Old Design", 33109)})}),
        sub("A&dd", {cmd("&Line", 2), cmd("Ro&ut", 33008)}),
        sub("&Setup", {cmd("&Layers...", 3)}),
        sub("Assem&bly",
            {sub("Analysis", {cmd("A", 4), sep, cmd("Component &Pin To Pad...", 33296), sep, cmd("B", 5), sep})}),
        sub("&Help", {cmd("&About", 57664), cmd("Check For &Updates...", 6), sep, sub("Links", {cmd("Home", 33269)})}),
    };
    SetUpMenuBar(bar);
    CMenuModel* analysis = bar.Sub("Assem&bly")->Sub("Analysis");
    // Taking out 33296 leaves two separators side by side and one at the end. The doubled one and
    // the last one have to go too.
    ASSERT_EQ(analysis->items.size(), 3u);  // A, one separator, B
    EXPECT_TRUE(analysis->items[1].separator);
    EXPECT_EQ(FindMenuItemPosition(*bar.Sub("&File")->Sub("&Export"), 33109), -1);
    EXPECT_EQ(FindMenuItemPosition(*bar.Sub("A&dd"), 33008), -1);
    EXPECT_EQ(FindMenuItemPosition(*bar.Sub("A&dd"), 2), 0);
    const CMenuModel& setup = *bar.Sub("&Setup");
    // The single item gets two more after it, a separator and the command 33289.
    ASSERT_EQ(setup.items.size(), 3u);
    EXPECT_TRUE(setup.items[1].separator);
    EXPECT_EQ(setup.items[2].id, 33289);
    CMenuModel& help = *bar.Sub("&Help");
    EXPECT_EQ(help.items.back().text, "&About Pradelix...");
    // The item 57664 was first in the menu; it keeps its id but moves to the end with a new text.
    EXPECT_EQ(FindMenuItemPosition(help, 57664), static_cast<int>(help.items.size()) - 1);
    EXPECT_EQ(help.Sub("Links")->items[0].text, "Pradelix Home Page");
}

}  // namespace
