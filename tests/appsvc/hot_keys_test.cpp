/*
 * Checks the hot key tables from scheme choice to lookup, texts, check marks and the stored
 * context menu. Most tests build a CHotKeys of their own, so schemes and temporary keys stay local
 * to the test. The settings, the design environment, the options, the keyboard port and the table
 * behind ProgramHotKeys are shared by the whole program and are reached through accessor
 * functions. An emulated scheme is filled up from the own scheme when the table is built, so
 * lookups on it return actions from both. The context menu tests use the same entries: saving
 * writes them in table order, and loading moves the stored ones to the front.
 */
#include "AppFixture.h"
#include "FakePorts.h"
#include "appsvc/HotKeys.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "core/Log.h"

#include <set>
#include <utility>
#include <vector>

namespace {

// These are single modifier bits that the cases combine with |, so C | A stands for Ctrl+Alt; 0
// means that no modifier is held.
constexpr std::uint8_t S = kHotKeyShift;
constexpr std::uint8_t C = kHotKeyCtrl;
constexpr std::uint8_t A = kHotKeyAlt;

class HotKeysTest : public AppTest {};

struct Lookup {
    int scheme;
    int key;
    std::uint8_t modifiers;
    int action;
};

// The key and all modifiers must match together: in the own scheme plain Q gives 2140, while
// Ctrl+Alt+Q gives 29. F1 (112) and F12 (123) give 12 and 23, so a slip at either end of the
// function keys shows up.
TEST_F(HotKeysTest, KeysRunTheirSchemesActions)
{
    const Lookup cases[] = {
        {kSchemeOwn, 'Q', 0, 2140},
        {kSchemeOwn, 27, 0, 1},
        {kSchemeOwn, 124, 0, kHotKeyNone},  // F13 is no hot key
        {kSchemeOwn, 91, 0, kHotKeyNone},  // the Windows key
        {kSchemeOwn, 'Q', C | A, 29},
        {kSchemeOwn, 'H', C | S, 43},
        {kSchemeOwn, '0', 0, 64},
        {kSchemeOwn, '9', C, 73},
        {kSchemeOwn, 112, 0, 12},
        {kSchemeOwn, 123, 0, 23},
        {kSchemeOwn, 'Z', 0, kHotKeyNone},
        // The emulated scheme's own A takes action 37, so the program's Shift+A is not added.
        {kSchemeCam350, 'A', S, kHotKeyNone},
        {kSchemeCam350, 'A', 0, 37},
        {kSchemeCam350, 'D', 0, 33},
        // Keys the CAM350 table leaves free come from the program's own scheme.
        {kSchemeCam350, 'M', C, 4},
        {kSchemeCam350, 'B', C, 92},
        // Completion never takes a key the emulated scheme binds, even for another action.
        {kSchemeCam350, 'Q', 0, 2140},
        {kSchemeCam350, 36, 0, 46},
        // The first match wins: Enter is action 6, not the later Query Item.
        {kSchemeViewMaster, 13, 0, 6},
        {kSchemeViewMaster, 3, 0, 1},
        {kSchemeViewMaster, 61, 0, 25},
        {kSchemeViewMaster, 'A', S, 2140},
        {kSchemeViewMaster, 'Q', 0, kHotKeyNone},  // Query Item has Shift+A there: Q is not added
        {kSchemeViewMaster, 'M', C, 4},  // the own scheme's Units key is
        {kSchemeViewMaster, 'D', 0, 2170},
    };
    for (const auto& c : cases) {
        // A new table for each case makes the constructor select and complete the scheme every
        // time, so no case depends on the one before it.
        CHotKeys keys(c.scheme);
        // The modifiers are passed in here; LookUpHotKey takes them from the keyboard port
        // instead, which this test never installs.
        EXPECT_EQ(LookUpHotKeyWith(keys, c.key, c.modifiers), c.action)
            << "scheme " << c.scheme << " key " << c.key << " modifiers " << int(c.modifiers);
    }
}

// An unknown name is no failure: the call still returns true and the table gets the own scheme,
// number 1. Only case is forgiven, not spacing, so "VIEW master" gives 3 but "ViewMaster" falls
// back to 1.
TEST_F(HotKeysTest, SchemeNamesAreMatchedWithoutCase)
{
    const std::pair<const char*, int> cases[] = {{"CAM350", 2}, {"cam350", 2},   {"View Master", 3}, {"VIEW master", 3},
                                                 {"", 1},       {"Pradelix", 1}, {"Emacs", 1},       {"ViewMaster", 1}};
    for (const auto& [name, scheme] : cases) {
        CHotKeys keys;
        EXPECT_TRUE(SelectHotKeyScheme(keys, name));
        EXPECT_EQ(keys.Scheme(), scheme) << name;
        // Directly after a scheme is selected the table holds built-in entries only; temporary
        // ones would make Entries() longer than BuiltInCount().
        EXPECT_EQ(keys.BuiltInCount(), keys.Entries().size());
    }
    CHotKeys keys(kSchemeCam350);
    // Without a number the name is that of the table's current scheme; with one it is the name of
    // that scheme, whatever the table holds.
    EXPECT_EQ(GetHotKeySchemeName(keys), "CAM350");
    EXPECT_EQ(GetHotKeySchemeName(keys, 3), "View Master");
    EXPECT_EQ(GetHotKeySchemeName(keys, 1), "Pradelix");

    // The count is compared with its value just before the call, so reports made earlier do not
    // matter. A null name must add exactly one report, return false and leave the CAM350 scheme
    // selected.
    const long reports = GetLogAssumeCount();
    EXPECT_FALSE(SelectHotKeyScheme(keys, nullptr));
    EXPECT_EQ(GetLogAssumeCount(), reports + 1);
    EXPECT_EQ(keys.Scheme(), kSchemeCam350);
}

// The modifier names come first, each followed by a plus sign, then the key's name. A key without
// a name adds nothing, so code 200 with Ctrl leaves just "Ctrl+". Shift does not change the key's
// own text: 189 stays "-" and gives "Shift+-".
TEST_F(HotKeysTest, KeyTexts)
{
    const std::tuple<int, std::uint8_t, const char*> cases[] = {{36, C | S, "Ctrl+Shift+Home"},
                                                                {33, 0, "PgUp"},
                                                                {'Q', C | A, "Ctrl+Alt+Q"},
                                                                {107, 0, "Num +"},
                                                                {189, S, "Shift+-"},
                                                                {123, 0, "F12"},
                                                                {112, A, "Alt+F1"},
                                                                {'/', 0, "/"},
                                                                {'0', 0, "0"},
                                                                {3, 0, "Cancel"},
                                                                {200, C, "Ctrl+"},
                                                                {46, 0, "Del"}};
    for (const auto& [key, modifiers, text] : cases)
        EXPECT_EQ(GetHotKeyText(key, modifiers), text) << key;
}

TEST_F(HotKeysTest, MenuTextsAndIdentifiersOfTheSchemes)
{
    // The own scheme: enabled entries without a menu command get generated identifiers in order.
    CHotKeys own(kSchemeOwn);
    const CHotKeyMap* esc = FindHotKeyByKey(own, 1, 27, 0);
    // The pointer is dereferenced next, so a missing entry has to end the test here.
    ASSERT_NE(esc, nullptr);
    EXPECT_EQ(esc->commandId, 40000);
    // Generated numbers follow table order: Esc takes 40000 and Ctrl+F is the next entry that
    // needs one, so it gets 40001. Ctrl+M has a menu command and keeps its fixed 32778 without
    // using up a number.
    EXPECT_EQ(FindHotKeyByKey(own, 1, 'F', C)->commandId, 40001);
    EXPECT_EQ(FindHotKeyByKey(own, 1, 'M', C)->commandId, 32778);
    EXPECT_EQ(FindHotKeyByKey(own, 1, 13, 0)->commandId, -1);  // disabled: none
    EXPECT_EQ(FindHotKeyByKey(own, 1, 112, 0)->menuText, std::string());  // empty, not none
    // The tab separates the command from the key text, which menus show in a column of its own.
    // Here that text is the layer number 10, not the key 0.
    EXPECT_EQ(FindHotKeyByKey(own, 1, '0', 0)->menuText, "View Layer 10\t10");
    EXPECT_EQ(FindHotKeyByKey(own, 1, '1', C)->menuText, "View Layer 11\tCtrl+1");
    std::set<int> generated;
    for (const auto& e : own.Entries()) {
        // The -1 of a disabled entry has to count as fixed; otherwise it would enter the set and
        // make the total below one too high.
        if (!IsFixedCommandId(e.commandId)) {
            EXPECT_TRUE(generated.insert(e.commandId).second) << e.commandId;
        }
    }
    // Together with the uniqueness check this shows that the generated numbers have no gaps: after
    // n of them the next one is 40000 + n.
    EXPECT_EQ(own.NextCommandId(), 40000 + static_cast<int>(generated.size()));

    // The emulated schemes take texts and fixed identifiers of the own scheme's entry with the
    // same action; the entries they had keep theirs.
    CHotKeys cam(kSchemeCam350);
    const CHotKeyMap* q = FindHotKeyByKey(cam, 2, 'Q', 0);
    EXPECT_EQ(q->menuText, "Query Item\tQ");
    EXPECT_EQ(q->commandId, 32861);
    const CHotKeyMap* a = FindHotKeyByKey(cam, 2, 'A', 0);
    // The text is taken over whole, key part included, so the entry for plain A reads Shift+A
    // here.
    EXPECT_EQ(a->menuText, "Setup Apertures...\tShift+A");
    EXPECT_EQ(a->commandId, 32860);
    // Esc has the generated number 40000 in the own scheme. Such numbers belong to one table, so
    // this table gives Esc one of its own while still taking the text.
    const CHotKeyMap* esc2 = FindHotKeyByKey(cam, 2, 27, 0);
    EXPECT_EQ(esc2->menuText, "Cancel\tEsc");
    EXPECT_FALSE(IsFixedCommandId(esc2->commandId));  // generated, not the own scheme's
    EXPECT_EQ(FindHotKeyByKey(cam, 2, 'O', 0)->menuText, "Toggle Ortho\tO");
    EXPECT_EQ(FindHotKeyByKey(cam, 2, '1', 0)->menuText, "View Layer 1\t1");
    // Every entry the completion appended is an own-scheme entry, in the own scheme's order.
    CHotKeys vm(kSchemeViewMaster);
    const CHotKeyMap* tail = FindHotKeyByKey(vm, 3, 'M', C);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->action, 4);
    // Query Item is found on A, the scheme's own binding, which confirms that completion put no Q
    // entry ahead of it.
    EXPECT_EQ(FindHotKeyByAction(vm, 2140)->key, 'A');
}

// A temporary entry carries no action; its number is kept in value2, so 8 comes back for "Previous
// Item". Removal drops all temporary entries in one call and leaves the built-in ones.
TEST_F(HotKeysTest, TemporaryKeysComeAndGoTogether)
{
    CHotKeys keys(kSchemeCam350);
    const std::size_t builtIn = keys.BuiltInCount();
    const int next = keys.NextCommandId();
    AddTemporaryHotKey(keys, "Next Item\tN", 7, 'N', 0);
    AddTemporaryHotKey(keys, "Previous Item\tP", 8, 'P', 0);
    ASSERT_EQ(keys.Entries().size(), builtIn + 2);
    const CHotKeyMap& added = keys.Entries().back();
    EXPECT_EQ(added.action, kHotKeyNone);
    // The first temporary key took the number next, so the second one has next + 1.
    EXPECT_EQ(added.commandId, next + 1);
    EXPECT_EQ(added.value2, 8);
    EXPECT_TRUE(added.enabled);

    CHotKeys copy(keys);  // the configuration pages work on a copy
    RemoveTemporaryHotKeys(keys);
    EXPECT_EQ(keys.Entries().size(), builtIn);
    // The counter goes back as well, so the next temporary keys get the same identifiers again
    // instead of using up new ones.
    EXPECT_EQ(keys.NextCommandId(), next);
    // The copy holds its own entries, so clearing the original must not shorten it.
    EXPECT_EQ(copy.Entries().size(), builtIn + 2);
    EXPECT_EQ(copy.Scheme(), kSchemeCam350);
}

struct FakeKeyboard final : IUserInput {
    // The object installs itself as the input port and the destructor clears the port again, so no
    // pointer to it is left behind once the test ends. Only ModifierKeys returns something a test
    // can set; the other methods report no input.
    FakeKeyboard() { SetUserInput(this); }
    ~FakeKeyboard() override { SetUserInput(nullptr); }
    unsigned held = 0;
    bool EscapeDown() override { return false; }
    bool FocusInMainWindow() override { return true; }
    void PumpOnce() override {}
    bool PeekNext(tagINPUTMSG&) override { return false; }
    bool PeekDrawingWindowKey(tagINPUTMSG&) override { return false; }
    void RemoveDrawingWindowKey() override {}
    unsigned ModifierKeys() override { return held; }
};

TEST_F(HotKeysTest, LookUpReadsTheHeldModifiers)
{
    CHotKeys keys;
    EXPECT_EQ(LookUpHotKey(keys, 'Q'), 2140);  // no keyboard: nothing held
    FakeKeyboard keyboard;
    keyboard.held = kHotKeyCtrl;
    EXPECT_TRUE(IsModifierKeyDown());
    EXPECT_EQ(LookUpHotKey(keys, 'Q'), 3170);
    // The extra 0x80 bit changes nothing: the result is still the 29 that Ctrl+Alt+Q gives.
    keyboard.held = kHotKeyCtrl | kHotKeyAlt | 0x80;
    EXPECT_EQ(LookUpHotKey(keys, 'Q'), 29);
}

TEST_F(HotKeysTest, CheckMarksFollowTheEnvironment)
{
    CHotKeys keys;
    // This is a reference to the shared environment, so the lambdas change what IsHotKeyChecked
    // reads. The table entries themselves are not touched.
    tagDESIGNENV& d = GetDesignEnv();
    const std::pair<int, std::function<void()>> toggles[] = {
        {'S', [&] { d.Grid.GridSnap = 1; }},      {'G', [&] { d.Grid.GridVisible = 1; }},
        {'H', [&] { d.Highlights = 1; }},         {'V', [&] { d.ViewComposites = 1; }},
        {'F', [&] { d.SelectionFilterBar = 1; }}, {'X', [&] { d.CrossProbe.Enabled = true; }}};
    // Each mark is tested before and after its own switch is set, and earlier switches stay on. A
    // mark tied to the wrong field therefore fails the first of the two checks.
    for (const auto& [key, set] : toggles) {
        const CHotKeyMap* e = FindHotKeyByKey(keys, 1, key, 0);
        ASSERT_NE(e, nullptr);
        EXPECT_FALSE(IsHotKeyChecked(*e)) << char(key);
        set();
        EXPECT_TRUE(IsHotKeyChecked(*e)) << char(key);
    }
    // Query Item is no toggle, so it has no mark even now that all six switches are on.
    EXPECT_FALSE(IsHotKeyChecked(*FindHotKeyByKey(keys, 1, 'Q', 0)));
}

TEST_F(HotKeysTest, FunctionKeyPageKeepsHelpMenuAndViewCommands)
{
    apptest::FakeShellCommands shell;
    shell.commands = {{3010, "ViewZoomIn"}, {2140, "QueryItem"}};
    Options().functionKeys[1] = "QueryItem";
    Options().functionKeys[2] = "Gone";
    CKeyCommandsPage page;
    page.Open();
    // The first key is locked to Help, so its box cannot be edited and Accept writes "Help" back
    // to the options.
    EXPECT_FALSE(page.keyEnabled[0]);
    EXPECT_EQ(page.keys[0], "Help");
    EXPECT_EQ(page.keys[9], "Menu");
    EXPECT_EQ(page.keys[1], "QueryItem");
    EXPECT_EQ(page.keys[2], "");  // not in the list: nothing selected
    EXPECT_EQ(page.mouseChoices.size(), 9u);
    // Mouse commands are checked against the choices without regard to case, and "viewpan" is
    // stored as typed. An unknown name becomes "None", even an overlong one, which is not cut to
    // length.
    page.mouse = {"viewpan", "Nonsense", std::string(40, 'x')};
    page.keys[3] = std::string(40, 'k');
    page.Accept();
    EXPECT_EQ(Options().functionKeys[0], "Help");
    // Function keys are treated differently on Accept: this name is not in the shell's list
    // either, yet it is kept, limited to kKeyCommandMax characters.
    EXPECT_EQ(Options().functionKeys[3].size(), kKeyCommandMax);
    EXPECT_EQ(Options().mouseButtons[0], "viewpan");
    EXPECT_EQ(Options().mouseButtons[1], "None");
    EXPECT_EQ(Options().mouseButtons[2], "None");
}

// Both changes must be gone after the reset: the scheme is the own one again and the temporary key
// has been dropped.
TEST_F(HotKeysTest, TheProgramsTableIsASessionValue)
{
    SelectHotKeyScheme(ProgramHotKeys(), "View Master");
    AddTemporaryHotKey(ProgramHotKeys(), "x", 0, 'X', 0);
    ResetSession();
    EXPECT_EQ(ProgramHotKeys().Scheme(), kSchemeOwn);
    EXPECT_EQ(ProgramHotKeys().Entries().size(), ProgramHotKeys().BuiltInCount());
}

// The action numbers of the offered entries, in order, with their shown marks.
std::vector<std::pair<int, bool>> Offered(const CHotKeys& keys)
{
    std::vector<std::pair<int, bool>> out;
    // The identifier decides here, not enabled, so an entry that is switched off but has an
    // identifier still counts; its mark goes out as the second value.
    for (const CHotKeyMap& e : keys.Entries())
        if (e.commandId != -1)
            out.emplace_back(e.action, e.enabled);
    return out;
}

TEST_F(HotKeysTest, TheContextMenuIsSavedInOrderAndAShorterListDeletesTheRest)
{
    CHotKeys keys;
    const auto offered = Offered(keys);
    ASSERT_GE(offered.size(), 3u);
    // This works as long as fewer than 897 entries are on offer; with more, the items written
    // below would reach 899 and leave no gap before 900.
    AppSettings().PutString("Context Menu", "Item 900", "untouched");  // beyond the first gap
    // Two items more than the menu needs are stored first. With 100 entries on offer, 101 and 102
    // are left over and saving has to delete both.
    for (std::size_t n = 1; n <= offered.size() + 2; ++n)
        AppSettings().PutString("Context Menu", "Item " + std::to_string(n), "1 1");
    GetDesignEnv().ContextMenuDisabled = 1;
    SaveContextMenuSettings(keys);

    EXPECT_EQ(AppSettings().GetInt("Context Menu", "Disable", 0), 1);
    for (std::size_t n = 1; n <= offered.size(); ++n)
        EXPECT_EQ(AppSettings().GetString("Context Menu", "Item " + std::to_string(n)),
                  std::to_string(offered[n - 1].first) + (offered[n - 1].second ? " 1" : " 0"));
    EXPECT_EQ(AppSettings().GetString("Context Menu", "Item " + std::to_string(offered.size() + 1)), "");
    EXPECT_EQ(AppSettings().GetString("Context Menu", "Item " + std::to_string(offered.size() + 2)), "");
    EXPECT_EQ(AppSettings().GetString("Context Menu", "Item 900"), "untouched");
}

// Items 1 and 5 are the only ones that take effect, and they land in positions 0 and 1: an item
// that is passed over leaves no hole.
TEST_F(HotKeysTest, LoadingPutsTheStoredEntriesFirstWithTheirMarks)
{
    CHotKeys keys;
    const std::size_t before = keys.Entries().size();
    AppSettings().PutInt("Context Menu", "Disable", 1);
    AppSettings().PutString("Context Menu", "Item 1", "46 1");  // View All
    AppSettings().PutString("Context Menu", "Item 2", "not numbers");  // passed over
    AppSettings().PutString("Context Menu", "Item 3", "99999 1");  // no such action
    // The first mention wins, so View All keeps the mark 1 from Item 1.
    AppSettings().PutString("Context Menu", "Item 4", "46 0");  // View All is taken already
    AppSettings().PutString("Context Menu", "Item 5", "1 0");
    AppSettings().PutString("Context Menu", "Item 7", "2140 1");  // after the gap: not read
    LoadContextMenuSettings(keys);

    EXPECT_EQ(GetDesignEnv().ContextMenuDisabled, 1);
    // Loading only rearranges and marks entries; it must neither add nor lose one.
    ASSERT_EQ(keys.Entries().size(), before);
    EXPECT_EQ(keys.Entries()[0].action, 46);
    EXPECT_TRUE(keys.Entries()[0].enabled);
    EXPECT_EQ(keys.Entries()[1].action, 1);
    EXPECT_FALSE(keys.Entries()[1].enabled);
    // Every entry is still there exactly once.
    std::multiset<int> was, now;
    // The action numbers are compared as multisets because a plain set would merge entries with
    // the same action and hide the loss of one.
    const CHotKeys fresh;
    for (const CHotKeyMap& e : fresh.Entries())
        was.insert(e.action);
    for (const CHotKeyMap& e : keys.Entries())
        now.insert(e.action);
    EXPECT_EQ(was, now);

    // What is saved reads back as the same menu.
    SaveContextMenuSettings(keys);
    // Saving wrote every entry on offer, so this load reads a complete list without the gap, and
    // both order and marks must come back.
    CHotKeys again;
    LoadContextMenuSettings(again);
    EXPECT_EQ(Offered(again), Offered(keys));
}

TEST_F(HotKeysTest, TheOptionsLoadArrangesTheContextMenu)
{
    AppSettings().PutString("Context Menu", "Item 1", "46 1");
    // LoadContextMenuSettings is not called here; loading the options has to apply the stored menu
    // to the program's table by itself.
    LoadOptions(false);
    EXPECT_EQ(ProgramHotKeys().Entries().front().action, 46);
}

}  // namespace
