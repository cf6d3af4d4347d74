// The NC edit commands through their command numbers and scripted view events, and the pop-up
// menu's NC entries on the clicked item: compensation side by window and group with the window
// click delay, reverse of a window without mill items, convert with its confirmation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Units.h"

#include "NcCommandFixture.h"
#include "ShellFixture.h"
#include "appsvc/FakePorts.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/SelectGroup.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "layers/NcTools.h"
#include "macro/Macro.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/millpath/MillCompDialog.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/NcEditCommands.h"
#include "shell/ViewContextMenu.h"
#include "shell/WindowDialogs.h"
#include "view/ViewWindow.h"

namespace {

// Plays the user in the compensation dialog: it notes the text shown on opening, picks the side
// the test has set and presses OK, so the command gets its answer at once.
struct NcEditDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowMillCompensation(CNCMillCompDlg& d) override
    {
        // Read before Select() changes the choice, so this is the default the dialog came up with
        // and not the answer given.
        opened = d.SelectedText();
        d.Select(side);
        d.OnOK();
        return true;
    }
    std::string opened;
    // 2 is the side that DIRECTION "right" gives in the macro test below; "Left" gives 1 and none
    // is 0.
    int side = 2;
};

class NcEditCommandsTest : public shelltest::NcCommandTest<NcEditDialogs> {
};

}  // namespace

// The stored default of 7 is none of the sides 0 to 2, and the dialog then opens on "None"; its OK
// makes the picked side 2 the new default. The path that already has side 2 counts as selected but
// not as changed, hence "1 of 2".
TEST_F(NcEditCommandsTest, AWindowSetsTheSideAfterTheClickDelayAndCountsTheChangedPaths)
{
    AppSettings().PutInt("Settings", "DefaultMillCompensation", 7);
    AddPath(kInch / 10, 2);
    AddPath(kInch / 5, 0);
    CurrentSelectFilter().mode = kSelectWindowXing;
    ASSERT_TRUE(RunCommandOperation(1381, 0));
    EXPECT_EQ(dialogs.opened, "None");
    EXPECT_EQ(GetDefaultMillCompensation(), 2);
    EXPECT_EQ(GetPrompt(), "enter first point...");

    // The first corner is given at 0 ms. The press at 300 ms comes too soon to be the second
    // corner, so nothing is reported yet; the release at 600 ms closes the window and runs the
    // change.
    Mouse(kMsgLButtonDown, -kInch / 10, 0);
    clock.AdvanceMs(300);
    Mouse(kMsgLButtonDown, kInch, kInch / 2);
    EXPECT_TRUE(Texts().empty());
    clock.AdvanceMs(300);
    Mouse(kMsgLButtonUp, kInch, kInch / 2);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Note: Compensation changed on 1 of 2 selected mill paths."}));
    EXPECT_EQ(Sides(), (std::vector<int>{2, 2}));
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Change Mill Path Compensation");
    // Undo puts 0 back on the one changed path; the other keeps the 2 it started with.
    UndoLast(false);
    EXPECT_EQ(Sides(), (std::vector<int>{2, 0}));
}

// In group mode the change runs as soon as the command starts, without a click. Sides 1, 1, 0
// become 1, 1, 1, so one path has changed, and the total of 3 leaves out the drill although it is
// selected too.
TEST_F(NcEditCommandsTest, AGroupOfThreePathsAndADrillChangesOnlyTheOtherSide)
{
    AddPath(0, 1);
    AddPath(kInch / 10, 1);
    AddPath(kInch / 5, 0);
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(kInch, kInch), 1, 0, 0, 0, 0, false));
    // The flags are written straight into the slots, so RecountSelectGroup() has to follow to
    // bring the group's count in line with them.
    for (int64_t i = 0; i < m_nc->GetSlotCount(); ++i)
        m_nc->GetSlot(i)->state |= SLOT_SELECTED;
    RecountSelectGroup(m_table.get());
    dialogs.side = 1;
    CurrentSelectFilter().mode = kSelectGroup;
    ASSERT_TRUE(RunCommandOperation(1381, 0));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Note: Changed compensation on 1 of 3 mill paths."}));
    EXPECT_EQ(Sides(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(Count(ITEM_DRILL), 1);
    // The mode is a set of bits, so it is tested with & instead of being compared as a whole. The
    // test set group mode; the window bit comes from the command.
    EXPECT_TRUE(CurrentSelectFilter().mode & kSelectWindow);
}

TEST_F(NcEditCommandsTest, ReverseOfAWindowOfDrillsAddsNoUndoStep)
{
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(0, 0), 1, 0, 0, 0, 0, false));
    CurrentSelectFilter().mode = kSelectWindow;
    ASSERT_TRUE(RunCommandOperation(2490, 0));
    // Taken after the command has started, so the comparison covers only what the two corners do.
    const int before = GetUndoCount();
    Type(-kInch / 10, -kInch / 10);
    Type(kInch / 10, kInch / 10);
    EXPECT_EQ(GetUndoCount(), before);
    // The status tells how many items were reversed: 0 here, 2 for the group of two paths further
    // down.
    EXPECT_EQ(MacroStatus(), 0);
}

TEST_F(NcEditCommandsTest, ConvertToDrillAsksFirstAndTheButtonSkipsTheQuestion)
{
    AddPath(0, 0);
    CurrentSelectFilter().mode = kSelectItem;
    ASSERT_TRUE(RunCommandOperation(2295, 0));
    EXPECT_EQ(StatusButtonText(), "Disable Prompts");
    // The answer has to be queued before the click that raises the question. After No the path is
    // still a path, and the question is the one text recorded.
    HeadlessUiPort().PushAnswer(IdNo);
    Type(kInch / 4, 0);
    EXPECT_EQ(Count(ITEM_MILL_PATH), 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Confirm: Convert selected item(s) to drills?"}));

    PressStatusButton();
    // The caption names what the next press would do, so "Enable Prompts" means the questions are
    // off now.
    EXPECT_EQ(StatusButtonText(), "Enable Prompts");
    Type(kInch / 4, 0);
    EXPECT_EQ(Count(ITEM_MILL_PATH), 0);
    EXPECT_EQ(Count(ITEM_SLOT), 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Convert to Drill Item");
    // Still the question from the first click: the second click converted without adding another.
    EXPECT_EQ(Texts().size(), 1u);
}

TEST_F(NcEditCommandsTest, ThePopUpEntriesActOnTheClickedItem)
{
    // The rows build on each other and must keep this order: the path is reversed, becomes a slot,
    // becomes a path again and is then exploded. "Convert to Mill..." needs the slot that the row
    // before it leaves behind.
    const struct {
        const char* entry;
        int made;
        const char* caption;
    } cases[] = {
        {"Reverse Direction...", ITEM_MILL_PATH, "Reverse Mill Path"},
        {"Convert to Drill...", ITEM_SLOT, "Convert to drill"},
        {"Convert to Mill...", ITEM_MILL_PATH, "Convert to mill"},
        {"Explode...", ITEM_MILL_PATH, "Explode NC"},
    };
    AddPath(0, 0);
    for (const auto& c : cases) {
        RightClickChoose(TPt<int>(kInch / 4, 0), c.entry);
        EXPECT_EQ(Count(c.made), 1) << c.entry;
        // Ends the test before the index below could become -1. The four captions differ, so a row
        // that added no undo step would show the caption of the row before and fail.
        ASSERT_GT(GetUndoCount(), 0);
        EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), c.caption) << c.entry;
        EXPECT_FALSE(IsCommandActive()) << c.entry;
    }
}

TEST_F(NcEditCommandsTest, AGroupIsReversedOnAClickAndStaysTheGroup)
{
    AddPath(0, 0);
    AddPath(kInch / 10, 0);
    for (int64_t i = 0; i < m_nc->GetSlotCount(); ++i)
        m_nc->GetSlot(i)->state |= SLOT_SELECTED;
    RecountSelectGroup(m_table.get());
    CurrentSelectFilter().mode = kSelectGroup;
    ASSERT_TRUE(RunCommandOperation(2490, 0));
    EXPECT_EQ(GetPrompt(), "Click to reverse group");
    // In group mode the click only sets the change off: both paths are reversed, including the one
    // that does not lie at the clicked point.
    Type(0, 0);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Reverse Mill Group");
    EXPECT_EQ(MacroStatus(), 2);
    EXPECT_EQ(GetEnvironment().SelectGroupCount, 2u);
    // The layer holds nothing but mill paths here, which is what makes the cast valid. Reversed,
    // each path starts at x = kInch / 2, where it ended before.
    for (CDbItem* item : LiveItemsOf(*m_nc))
        EXPECT_EQ(static_cast<CDbMillPath*>(item)->GetPathStartPoint().x, kInch / 2);

    // The group is emptied while the command is still waiting for clicks; the next click then
    // finds nothing to reverse, says so and ends the command.
    ClearSelectGroup(m_table.get());
    Type(0, 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Note: No select group!"}));
    EXPECT_FALSE(IsCommandActive());
}

// Drill to Mill converts the slots and drilled circles it selects (the per-item step of Mill to
// Drill would leave them as they are).
TEST_F(NcEditCommandsTest, DrillToMillConvertsTheSlotsAndDrilledCirclesOfAWindow)
{
    ASSERT_TRUE(m_nc->AddSlot(TPt<int>(0, 0), TPt<int>(kInch / 2, 0), 1, 1, 0, 0, 0, false));
    ASSERT_TRUE(m_nc->AddDrilledCircle(TPt<int>(kInch, kInch / 2), kInch / 10, 1, 1, 0, 0, 0, false));
    // With the prompts off no answer needs to be queued for the window below.
    NcEditPromptsOff() = true;
    CurrentSelectFilter().mode = kSelectWindow;
    ASSERT_TRUE(RunCommandOperation(2297, 0));
    Type(-kInch / 10, -kInch / 10);
    // The window reaches 1.2 inches across and 1 inch up, so it takes in the slot on the x axis
    // and the circle about (1, 0.5).
    Type(kInch + kInch / 5, kInch);
    EXPECT_EQ(Count(ITEM_SLOT), 0);
    EXPECT_EQ(Count(ITEM_DRILLED_CIRCLE), 0);
    EXPECT_EQ(Count(ITEM_MILL_PATH), 1);
    EXPECT_EQ(Count(ITEM_MILL_CIRCLE), 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Convert to Mill Window");
    // One slot and one drilled circle make 2 converted items, recorded under a single window
    // caption.
    EXPECT_EQ(MacroStatus(), 2);
}

namespace {

// Builds the path in a local and returns the layer's last item, never the address of the local,
// which ends with the call. The check is an EXPECT because an ASSERT cannot be used in a function
// that returns a value.
CDbMillPath* AddLinePath(CLayer& layer, TPt<int> from, TPt<int> to, int tool = 1)
{
    CDbMillPath p(tool, 0, 0);
    p.AddLine(from, to, false);
    EXPECT_TRUE(layer.AddItem(&p, SLOT_INDEXED, false, false));
    return static_cast<CDbMillPath*>(layer.GetLastItem());
}

// Lists the start and end of each mill path in the order LiveItemsOf() gives them. Other items are
// skipped, so the size of the list is the number of paths even with a drill on the layer.
std::vector<std::pair<TPt<int>, TPt<int>>> PathEnds(CLayer& layer)
{
    std::vector<std::pair<TPt<int>, TPt<int>>> out;
    for (CDbItem* item : LiveItemsOf(layer))
        if (item->GetType() == ITEM_MILL_PATH) {
            auto* p = static_cast<CDbMillPath*>(item);
            out.emplace_back(p->GetPathStartPoint(), p->GetPathEndPoint());
        }
    return out;
}

}  // namespace

// A (0,0)-(1000,0), B (5000,0)-(1050,0), C (-3000,0)-(-10,0): one path from the far left to the
// far right, asked for once, in one undo step; a press 300 ms after the first corner is its double.
TEST_F(NcEditCommandsTest, CombineAWindowAsksOnceAndJoinsNearestEndToNearestEnd)
{
    // The gaps to close are 50 between the ends of A and B (1000 and 1050) and 10 between the end
    // of C and the start of A (-10 and 0). B runs towards A, so it has to be turned round for the
    // result to end at 5000.
    AddLinePath(*m_nc, {0, 0}, {1000, 0});
    AddLinePath(*m_nc, {5000, 0}, {1050, 0});
    AddLinePath(*m_nc, {-3000, 0}, {-10, 0});
    CurrentSelectFilter().mode = kSelectWindowXing;
    ASSERT_TRUE(RunCommandOperation(1649, 0));
    EXPECT_EQ(GetPrompt(), "enter first point...");
    EXPECT_EQ(StatusButtonText(), "Disable Prompts");
    const int before = GetUndoCount();

    HeadlessUiPort().PushAnswer(IdNo);
    Mouse(kMsgLButtonDown, -kInch / 10, -kInch / 10);
    clock.AdvanceMs(300);
    Mouse(kMsgLButtonDown, kInch / 10, kInch / 10);
    EXPECT_TRUE(Texts().empty());
    clock.AdvanceMs(300);
    Mouse(kMsgLButtonUp, kInch / 10, kInch / 10);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Confirm: Combine selected items?"}));
    EXPECT_EQ(PathEnds(*m_nc).size(), 3u);
    // After No the three paths stand and no undo step has been added, so the count can serve again
    // as the base for the Yes below.
    EXPECT_EQ(GetUndoCount(), before);

    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(IdYes);
    Type(-kInch / 10, -kInch / 10);
    Type(kInch / 10, kInch / 10);
    using Ends = std::vector<std::pair<TPt<int>, TPt<int>>>;
    EXPECT_EQ(PathEnds(*m_nc), (Ends{{{-3000, 0}, {5000, 0}}}));
    EXPECT_EQ(GetUndoCount(), before + 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Combine Path Window");
    // The status is 1 although three paths went in. The command stays active and asks for a first
    // corner again.
    EXPECT_EQ(MacroStatus(), 1);
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ(GetPrompt(), "enter first point...");
    UndoLast(false);
    EXPECT_EQ(PathEnds(*m_nc).size(), 3u);
}

// The button and the select group: no question with the prompts off, a group without paths says
// so, and the command goes on in window mode.
TEST_F(NcEditCommandsTest, CombineAGroupWithThePromptsOff)
{
    // The first row has a drill only and must report that there are no paths; the second has two
    // lines meeting at (1000, 0), which become one path without a question.
    const struct {
        bool paths;
        std::vector<std::string> texts;
        size_t left;
    } cases[] = {
        {false, {"Note: No Paths in select group!"}, 0},
        {true, {}, 1},
    };
    for (const auto& c : cases) {
        // Clears what the row before left on the layer, so the number of paths depends on this row
        // alone.
        for (CDbItem* item : LiveItemsOf(*m_nc))
            m_nc->DeleteItem(item, false, false, false);
        if (c.paths) {
            AddLinePath(*m_nc, {0, 0}, {1000, 0});
            AddLinePath(*m_nc, {1000, 0}, {1000, 2000});
        }
        // Both rows get a drill, so the group is never empty: the note in the first row is about
        // missing paths, not about a missing group.
        ASSERT_TRUE(m_nc->AddDrill(TPt<int>(kInch, kInch), 1, 0, 0, 0, 0, false));
        for (int64_t i = 0; i < m_nc->GetSlotCount(); ++i)
            m_nc->GetSlot(i)->state |= SLOT_SELECTED;
        RecountSelectGroup(m_table.get());
        NcEditPromptsOff() = true;
        HeadlessUiPort().Clear();
        CurrentSelectFilter().mode = kSelectGroup;
        ASSERT_TRUE(RunCommandOperation(1649, 0));
        EXPECT_EQ(Texts(), c.texts);
        EXPECT_EQ(PathEnds(*m_nc).size(), c.left);
        // The caption is checked only where something was combined; the first row has no such step
        // to look for.
        if (c.paths) {
            EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Combine Path Group");
        }
        EXPECT_TRUE(CurrentSelectFilter().mode & kSelectWindowXing);
        EXPECT_FALSE(CurrentSelectFilter().mode & kSelectGroup);
        EXPECT_TRUE(IsCommandActive());
        EXPECT_EQ(GetPrompt(), "enter first point...");
        // The command would otherwise still be active, and the group still set, when the next row
        // starts.
        EndActiveCommand();
        ClearSelectGroup(m_table.get());
    }
}

// Without undo recording every change is asked for and the button is not offered, whatever the
// button said before; the button's choice comes back with undo.
TEST_F(NcEditCommandsTest, WithoutUndoTheButtonIsNotOfferedAndTheQuestionComes)
{
    AddPath(0, 0);
    // Set before the command starts, to show that a choice made earlier does not silence the
    // question while undo is off.
    NcEditPromptsOff() = true;
    GetDesignEnv().Undo = 0;
    CurrentSelectFilter().mode = kSelectItem;
    ASSERT_TRUE(RunCommandOperation(2295, 0));
    EXPECT_EQ(StatusButtonText(), "");
    HeadlessUiPort().PushAnswer(IdNo);
    Type(kInch / 4, 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Confirm: Convert selected item(s) to drills?"}));
    EXPECT_EQ(Count(ITEM_MILL_PATH), 1);
    EndActiveCommand();

    GetDesignEnv().Undo = 1;
    // Drops the question recorded by the first run, so the empty check below speaks for the second
    // run alone.
    HeadlessUiPort().Clear();
    ASSERT_TRUE(RunCommandOperation(2295, 0));
    // The earlier choice was kept, not reset: the prompts are still off, and the same click now
    // converts the path with no question.
    EXPECT_EQ(StatusButtonText(), "Enable Prompts");
    Type(kInch / 4, 0);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Count(ITEM_SLOT), 1);
}

// The blocks' GO runs the commands on the line's window without asking; DIRECTION picks the side.
TEST_F(NcEditCommandsTest, MacroBlocksCombineExplodeAndSetTheSide)
{
    // The two lines form an L with its corner at (0.5, 0) inch. Sharing that point is what lets
    // the first block join them into one path.
    AddLinePath(*m_nc, {0, 0}, {kInch / 2, 0});
    AddLinePath(*m_nc, {kInch / 2, 0}, {kInch / 2, kInch / 2});
    // Switches every layer of the filter off except the one at index 1.
    CurrentSelectFilter().layers.assign(CurrentSelectFilter().layers.size(), 0);
    CurrentSelectFilter().layers[1] = 1;
    // The rows run in order on the same items: combining leaves one path, three blocks take its
    // side from 0 to 1, 2 and back to 0, and the last splits it into two paths that both have side
    // 0. "Left" and "right" are written with different capitals, and both are understood.
    const struct {
        const char* body;
        size_t paths;
        std::vector<int> sides;
    } cases[] = {
        {"COMBINEMILLPATHS\nBY 1\nGO -0.1, -0.1, 0.6, 0.6\nEND\n", 1, {0}},
        {"MILLPATHCOMPENSATION\nDIRECTION \"Left\"\nBY 1\nGO -0.1, -0.1, 0.6, 0.6\nEND\n", 1, {1}},
        {"MILLPATHCOMPENSATION\nDIRECTION \"right\"\nBY 3\nGO\nEND\n", 1, {2}},
        {"MILLPATHCOMPENSATION\nDIRECTION $$COMPENSATION_NONE\nBY 1\nGO -0.1, -0.1, 0.6, 0.6\nEND\n", 1, {0}},
        {"EXPLODENCDATA\nBY 1\nGO -0.1, -0.1, 0.6, 0.6\nEND\n", 2, {0, 0}},
    };
    for (const auto& c : cases) {
        HeadlessUiPort().Clear();
        LoadMacroText(std::string("MACRO Main\n") + c.body + "ENDMACRO\n", "nc.mac");
        ASSERT_EQ(1, RunMacroByName("Main")) << c.body;
        EXPECT_EQ(0, LastMacroError()) << LastMacroErrorMessage();
        // The blocks ran without a question although this test never turns the prompts off.
        EXPECT_TRUE(Texts().empty()) << c.body;
        EXPECT_EQ(PathEnds(*m_nc).size(), c.paths) << c.body;
        EXPECT_EQ(Sides(), c.sides) << c.body;
        EXPECT_FALSE(IsCommandActive()) << c.body;
    }
}
