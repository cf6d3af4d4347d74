// Customised tool bars: their buttons kept with the bar layout, the stale ones taken off after an
// import, and the Customize Toolbar sheet's model.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "appsvc/ToolbarCustomize.h"
#include "appsvc/ToolbarLayout.h"
#include "platform/Settings.h"

namespace {

using ToolbarButtonsTest = AppTest;

TEST_F(ToolbarButtonsTest, CustomisedButtonsComeBackWithTheLayout)
{
    CSettingsFile settings(Folder() + "/bars.ini");
    // The three bars are one with its own buttons, one left at the defaults and one customised
    // down to no buttons at all. The last must come back as customised and empty, not as a bar
    // with default buttons.
    std::vector<tagBARSTATE> bars = {
        {59392, true, 4, false, true, {57600, 0, 57601}},
        {59397, false, 8, true, false, {}},
        {59407, true, 4, false, true, {}},
    };
    ASSERT_TRUE(SaveBarState(settings, bars));
    EXPECT_EQ(settings.GetString("Toolbar-Bar0", "Buttons"), "57600,0,57601");
    // A bar that is not customised writes no "Buttons" entry; this absence is what tells it from a
    // customised bar with an empty list.
    EXPECT_FALSE(settings.HasEntry("Toolbar-Bar1", "Buttons"));
    EXPECT_EQ(LoadBarState(settings), bars);
}

TEST_F(ToolbarButtonsTest, AButtonListThatCannotBeReadLeavesTheDefaults)
{
    // One id more than a bar may hold: the first "1" and then kMaxBarButtons times ",1".
    const std::string tooMany = [] {
        std::string t = "1";
        for (int i = 1; i < kMaxBarButtons + 1; ++i)
            t += ",1";
        return t;
    }();
    // Each text fails for a reason of its own: an empty element, letters, a wrong separator, a
    // negative id, an id above 65535, a comma at the end, a number too large for the integer
    // types, and too many ids.
    for (const std::string& text : std::vector<std::string>{"57600,,1", "abc", "1;2", "-5", "70000", "1,", "99999999999999999999", tooMany}) {
        CSettingsFile settings(Folder() + "/bad.ini");
        settings.PutInt("Toolbar-Summary", "Bars", 1);
        settings.PutInt("Toolbar-Bar0", "BarID", 59392);
        settings.PutInt("Toolbar-Bar0", "Area", 4);
        settings.PutString("Toolbar-Bar0", "Buttons", text);
        const std::vector<tagBARSTATE> bars = LoadBarState(settings);
        // Only the button list is given up; the bar itself is still loaded.
        ASSERT_EQ(bars.size(), 1u) << text;
        EXPECT_FALSE(bars[0].customButtons) << text;
        EXPECT_TRUE(bars[0].buttons.empty()) << text;
    }
    std::vector<int> ids;
    // Both ends of the id range are valid: 0, the separator, and 65535.
    EXPECT_TRUE(ParseBarButtons("0,65535", ids));
    EXPECT_EQ(ids, (std::vector<int>{0, 65535}));
}

TEST_F(ToolbarButtonsTest, PurgeTakesOffOnlyButtonsWithoutAnImage)
{
    const std::set<int> images = {57600, 57601};
    std::vector<tagBARSTATE> bars = {
        {59392, true, 4, false, true, {57600, 40000, 0, 40001, 0, 57601, 40002}},
        // Not customised: its (default) list is not touched.
        {59397, true, 4, false, false, {40003}},
    };
    // The ids 40000, 40001 and 40002 have no image and go, which makes 3. Separators (0) are kept
    // without asking for an image, even where two of them now stand side by side.
    EXPECT_EQ(PurgeStaleButtons(bars, [&](int id) { return images.count(id) > 0; }), 3);
    EXPECT_EQ(bars[0].buttons, (std::vector<int>{57600, 0, 0, 57601}));
    EXPECT_EQ(bars[1].buttons, (std::vector<int>{40003}));
}

// Two bars whose current and default button lists start out equal, so neither counts as customised
// until a test edits it, and the groups from which buttons are taken.
CToolbarCustomize Sheet()
{
    return CToolbarCustomize({{59397, "View Buttons", true, {1, 2, 3}, {1, 2, 3}}, {59392, "Main", false, {4}, {4}}},
                             {{"View", {1, 2, 3}}, {"Main", {4}}});
}

TEST(ToolbarCustomizeTest, ButtonsArePutOnTakenOffAndMoved)
{
    CToolbarCustomize sheet = Sheet();
    // Button 4 is also on the other bar; a duplicate is refused only within one bar. It goes in
    // before index 1, giving 1, 4, 2, 3, and the separator is then added at index 4, the end.
    EXPECT_TRUE(sheet.AddButton(0, 4, 1));
    EXPECT_TRUE(sheet.AddSeparator(0, 4));
    EXPECT_EQ(sheet.Bars()[0].buttons, (std::vector<int>{1, 4, 2, 3, 0}));
    // The target index counts after the button has been taken out: 1 leaves 4, 2, 3, 0 and goes in
    // at index 3, before the separator.
    EXPECT_TRUE(sheet.MoveButton(0, 0, 3));
    EXPECT_EQ(sheet.Bars()[0].buttons, (std::vector<int>{4, 2, 3, 1, 0}));
    EXPECT_TRUE(sheet.RemoveButton(0, 0));
    EXPECT_EQ(sheet.Bars()[0].buttons, (std::vector<int>{2, 3, 1, 0}));
    EXPECT_TRUE(sheet.IsCustomised(0));
    EXPECT_FALSE(sheet.IsCustomised(1));
    EXPECT_TRUE(sheet.ResetBar(0));
    EXPECT_EQ(sheet.Bars()[0].buttons, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(sheet.IsCustomised(0));
    EXPECT_TRUE(sheet.SetVisible(1, true));
    EXPECT_TRUE(sheet.Bars()[1].visible);
}

TEST(ToolbarCustomizeTest, OutOfRangeAndDuplicatesAreRefusedAndChangeNothing)
{
    CToolbarCustomize sheet = Sheet();
    EXPECT_FALSE(sheet.AddButton(0, 2, 0));  // already on the bar
    EXPECT_FALSE(sheet.AddButton(0, 0, 0));  // a separator is not a button
    // With three buttons, 3 would still be a valid place to add at (the end), but 4 is not.
    EXPECT_FALSE(sheet.AddButton(0, 4, 4));
    EXPECT_FALSE(sheet.AddButton(2, 4, 0));
    EXPECT_FALSE(sheet.AddSeparator(0, -1));
    EXPECT_FALSE(sheet.RemoveButton(0, 3));
    // A move needs an existing index as its target, so 3 is refused here although adding at 3
    // would be allowed.
    EXPECT_FALSE(sheet.MoveButton(0, 0, 3));
    EXPECT_FALSE(sheet.MoveButton(-1, 0, 0));
    EXPECT_FALSE(sheet.SetVisible(5, true));
    EXPECT_FALSE(sheet.ResetBar(-1));
    EXPECT_EQ(sheet.Bars()[0].buttons, (std::vector<int>{1, 2, 3}));
}

TEST(ToolbarCustomizeTest, GroupsInTheSheetsOrder)
{
    // The names are in alphabetical order except "Parts", which stands last.
    const std::vector<std::string> expected = {"Add",   "Analysis", "Conversion",   "Drawing",  "Drilling", "Edit",
                                               "Main",  "Menu",     "Query",        "Redline",  "Select Group",
                                               "Settings", "Stencil", "Tools", "View", "Parts"};
    EXPECT_EQ(CustomizeGroupNames(), expected);
}

}  // namespace
