// The select-group commands through the dispatcher, with typed points as the clicks: window add
// with its undo, the 500 ms between the corners, item add and remove, net mode, the user-data
// loop ended by Cancel as one undo step, invert with a hidden layer, and New's question.
#include "appsvc/AbortCheck.h"
#include "ShellFixture.h"

#include "appsvc/PromptLine.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/SelectGroup.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "platform/Clock.h"
#include "macro/CoordinateList.h"
#include "shell/Dispatcher.h"
#include "shell/MacroShellPort.h"
#include "shell/SelectFilterBar.h"
#include "shell/SelectGroupCommands.h"

namespace {

using shelltest::ShellTest;


// Fixture for the select-group tests. It leaves three flashes on layer 0 at x 0, 10000 and 20000
// with slot indices 0, 1 and 2, so a flash a test adds to that layer starts at index 3. Time comes
// from m_clock, which stands still until a test advances it, and clicks are events sent straight
// to the current view input handler.
class SelectGroupCommandsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_clock.Set(0, 10000);
        SetClock(&m_clock);
        CLayer* top = m_table->GetLayer(0);
        top->Visibility = 1;
        for (int x : {0, 10000, 20000})
            ASSERT_TRUE(top->AddFlash({x, 0}, 10, 0, 0, 0, false));
        ASSERT_TRUE(SetUndoEnabled(true));
    }
    // Order matters: a command left active is ended while the table and the fixed clock still
    // exist, and the clock is unhooked before m_clock dies with the fixture.
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        SetClock(nullptr);
        ShellTest::TearDown();
    }
    static int Send(int message, int key = 0)
    {
        return CurrentViewInputHandler()(tagVIEWEVENT{message, key, 0, 0, 0, 1});
    }
    // The point travels through the design environment's AbsCoords, not in the event, so both
    // coordinates have to be written before the event is sent.
    static void Typed(int x, int y)
    {
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        Send(kMsgTypedPoint);
    }
    CDbItem* Item(int layer, int index) const { return m_table->GetLayer(layer)->GetItem(index); }
    bool InGroup(int layer, int index) const
    {
        // Membership is a bit in the layer's slot, not in the item, so the tests read it from the
        // slot state.
        return (m_table->GetLayer(layer)->GetSlot(index)->state & SLOT_SELECTED) != 0;
    }
    // Puts an item into the group without running a command, by setting the slot flag through the
    // layer. The group count follows the flag, as the window test checks right after its first
    // call.
    void AddToGroup(int layer, int index)
    {
        m_table->GetLayer(layer)->SetItemFlag(Item(layer, index), true, SLOT_SELECTED, false);
    }
    void StartAdd(uint32_t mode)
    {
        GroupSelectFilter().mode = mode;
        CurrentNumber(1590);
    }
    static void CurrentNumber(int number) { SetCurrentCommand(number); }
    CFixedClock m_clock;
};

}  // namespace

// Pad 1 is a member beforehand and the window covers all three pads, so the count goes from 1 to
// 3. Undo has to bring it back to 1 with pad 1 still in, which works only if the step holds just
// pads 0 and 2.
TEST_F(SelectGroupCommandsTest, WindowAddRecordsOnlyTheNewMembersAndUndoTakesThemBack)
{
    AddToGroup(0, 1);
    ASSERT_EQ(GetEnvironment().SelectGroupCount, 1u);
    GroupSelectFilter().mode = kSelectWindow;
    ASSERT_EQ(DispatchCommand(1590), 1);
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ(GetPromptCommand(), "Select Group");
    EXPECT_EQ(GetPrompt(), "enter first point...");

    const int undoBefore = GetUndoCount();
    Typed(-5000, -5000);
    EXPECT_TRUE(SelectGroupWindowHasFirstCorner());
    EXPECT_EQ(RubberBandCount(), 1);
    EXPECT_EQ(GetPrompt(), "enter second point...");
    // A second corner within 500 ms is ignored, and so is one on the first corner.
    m_clock.AdvanceMs(499);
    // This corner would complete the window if it came later; at 499 ms it is dropped and the
    // first corner stays pending.
    Typed(25000, 5000);
    EXPECT_TRUE(SelectGroupWindowHasFirstCorner());
    // 499 + 1 makes exactly 500 ms since the first corner, so the limit itself already counts as
    // long enough.
    m_clock.AdvanceMs(1);
    // Sent once the wait is over, so it is the equal position that refuses this corner and not the
    // time.
    Typed(-5000, -5000);
    EXPECT_TRUE(SelectGroupWindowHasFirstCorner());
    // Accepted with no further advance of the clock: the refused corners did not restart the 500
    // ms, which run from the first corner.
    Typed(25000, 5000);
    EXPECT_FALSE(SelectGroupWindowHasFirstCorner());
    EXPECT_EQ(RubberBandCount(), 0);
    EXPECT_EQ(GetPrompt(), "enter first point...");

    EXPECT_EQ(GetEnvironment().SelectGroupCount, 3u);
    ASSERT_EQ(GetUndoCount(), undoBefore + 1);
    EXPECT_EQ(GetUndoCaption(0), "Select Group Window");
    UndoLast(false);
    EXPECT_FALSE(InGroup(0, 0));
    EXPECT_TRUE(InGroup(0, 1));
    EXPECT_FALSE(InGroup(0, 2));
    EXPECT_EQ(GetEnvironment().SelectGroupCount, 1u);

    // Escape with a first corner goes back to it; another ends the command.
    Typed(0, 0);
    Send(kMsgKeyDown, kKeyEscape);
    EXPECT_FALSE(SelectGroupWindowHasFirstCorner());
    EXPECT_TRUE(IsCommandActive());
    Send(kMsgKeyDown, kKeyEscape);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), -1);
}

TEST_F(SelectGroupCommandsTest, ItemModeAddsOnlyNonMembersAndRemovesOnlyMembers)
{
    GroupSelectFilter().mode = kSelectItem;
    ASSERT_EQ(DispatchCommand(1590), 1);
    EXPECT_EQ(GetPrompt(), "select item...");
    Typed(10000, 0);
    EXPECT_TRUE(InGroup(0, 1));
    EXPECT_EQ(GetUndoCaption(0), "Select Group Item");
    const int undo = GetUndoCount();
    // The member is not picked again: nothing is recorded.
    Typed(10000, 0);
    EXPECT_EQ(GetUndoCount(), undo);
    // A pick on nothing changes nothing.
    Typed(500000, 500000);
    EXPECT_EQ(GetUndoCount(), undo);
    EndActiveCommand();

    GroupSelectFilter().mode = kSelectItem;
    ASSERT_EQ(DispatchCommand(1630), 1);
    // Pad 0 lies under this click, but removal picks among members only, so no undo step appears.
    Typed(0, 0);  // not a member
    EXPECT_EQ(GetUndoCount(), undo);
    Typed(10000, 0);
    EXPECT_FALSE(InGroup(0, 1));
    EXPECT_EQ(GetEnvironment().SelectGroupCount, 0u);
}

// Pads 3 and 4 share net 7 and lie 90000 apart, so one click on pad 3 can bring in pad 4 only
// through the net. The fixture's pads carry net 0, which counts as no net.
TEST_F(SelectGroupCommandsTest, NetModeTakesTheWholeNetAndANetlessItemNothing)
{
    CLayer* top = m_table->GetLayer(0);
    ASSERT_TRUE(top->AddFlash({0, 50000}, 10, 0, 7, 0, false));
    ASSERT_TRUE(top->AddFlash({90000, 50000}, 10, 0, 7, 0, false));
    GroupSelectFilter().mode = kSelectNet;
    ASSERT_EQ(DispatchCommand(1590), 1);
    EXPECT_EQ(GetPrompt(), "select Net...");
    const int undo = GetUndoCount();
    Typed(0, 0);
    EXPECT_EQ(GetUndoCount(), undo);
    Typed(0, 50000);
    EXPECT_TRUE(InGroup(0, 3));
    EXPECT_TRUE(InGroup(0, 4));
    EXPECT_EQ(GetEnvironment().SelectGroupCount, 2u);
    EXPECT_EQ(GetUndoCaption(0), "Select Group Net");
}

TEST_F(SelectGroupCommandsTest, UserDataValuesThenCancelAreOneUndoStepAndItemModeFollows)
{
    CLayer* top = m_table->GetLayer(0);
    for (const char* ud : {"A", "B", "C", "AB"})
        ASSERT_TRUE(top->AddFlash({0, 90000}, 10, 0, 0, StringId(ud), false));
    for (const char* value : {"A", "B", "C"})
        HeadlessUiPort().PushStringAnswer(std::string(value));
    // The empty optional stands for Cancel, which ends the loop of questions; the three values
    // before it stay selected.
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    GroupSelectFilter().mode = kSelectUserData;
    // Read before the dispatch, so the later check for exactly one more step also shows that the
    // dispatched start recorded nothing.
    const int undo = GetUndoCount();
    ASSERT_EQ(DispatchCommand(1590), 1);
    // The dispatcher clears UserData before it shows the filter: its user-data mode is a macro's.
    // Started directly it asks.
    EndActiveCommand();
    GroupSelectFilter().mode = kSelectUserData;
    StartGroupAdd(0);
    EXPECT_EQ(GetEnvironment().SelectGroupCount, 3u);
    EXPECT_FALSE(InGroup(0, 6));  // "AB" is not "A"
    ASSERT_EQ(GetUndoCount(), undo + 1);
    EXPECT_EQ(GetUndoCaption(0), "Select Group UserData");
    // User-data mode does not last: after Cancel the filter is switched to item mode and the
    // command goes on waiting for picks.
    EXPECT_EQ(GroupSelectFilter().mode, static_cast<uint32_t>(kSelectItem));
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ(GetPrompt(), "select item...");
    const auto dialogs = HeadlessUiPort().StringDialogs();
    // Three values and the Cancel make four questions, so the dispatched start asked none. Each of
    // these is kept in order, and the fourth offers the previous answer, "C", as its initial text.
    ASSERT_EQ(dialogs.size(), 4u);
    EXPECT_EQ(dialogs[0].title, "Select UserData");
    EXPECT_EQ(dialogs[3].initial, "C");
    UndoLast(false);
    EXPECT_EQ(GetEnvironment().SelectGroupCount, 0u);
}

// No inverts the visible layers alone: pad 0 leaves, pads 1 and 2 join, the hidden pad stays out.
// Yes then flips everything, so pad 0 returns and the hidden pad joins. Cancel changes nothing.
TEST_F(SelectGroupCommandsTest, InvertAskedAboutAHiddenLayer)
{
    CLayer* hidden = m_table->GetLayer(2);
    hidden->Visibility = 0;
    ASSERT_TRUE(hidden->AddFlash({0, 0}, 10, 0, 0, 0, false));
    AddToGroup(0, 0);

    HeadlessUiPort().PushAnswer(IdNo);
    ASSERT_EQ(DispatchCommand(1600), 1);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().request.text, "Invert data items on non-visible layers?");
    EXPECT_FALSE(InGroup(0, 0));
    EXPECT_TRUE(InGroup(0, 1));
    EXPECT_TRUE(InGroup(0, 2));
    EXPECT_FALSE(InGroup(2, 0));
    EXPECT_FALSE(LogHas("Select group changes were made on non-visible layers."));
    EXPECT_EQ(GetUndoCaption(0), "Select Group Invert");

    HeadlessUiPort().PushAnswer(IdYes);
    ASSERT_EQ(DispatchCommand(1600), 1);
    EXPECT_TRUE(InGroup(0, 0));
    EXPECT_TRUE(InGroup(2, 0));
    EXPECT_TRUE(LogHas("Select group changes were made on non-visible layers."));

    const int undo = GetUndoCount();
    HeadlessUiPort().PushAnswer(IdCancel);
    // The dispatcher returns 1 even when the question is cancelled, so the unchanged undo count is
    // what shows that nothing happened.
    ASSERT_EQ(DispatchCommand(1600), 1);
    EXPECT_EQ(GetUndoCount(), undo);
    EXPECT_TRUE(InGroup(2, 0));
}

TEST_F(SelectGroupCommandsTest, NewAsksOnlyWhenTheGroupHoldsItemsAndClearTakesHiddenLayersToo)
{
    GroupSelectFilter().mode = kSelectItem;
    const size_t boxes = Boxes().size();
    ASSERT_EQ(DispatchCommand(1610), 1);
    // With an empty group there is no question and the command goes straight to waiting for picks.
    EXPECT_EQ(Boxes().size(), boxes);
    EXPECT_TRUE(IsCommandActive());
    EndActiveCommand();

    CLayer* hidden = m_table->GetLayer(2);
    ASSERT_TRUE(hidden->AddFlash({0, 0}, 10, 0, 0, 0, false));
    AddToGroup(2, 0);
    AddToGroup(0, 0);
    HeadlessUiPort().PushAnswer(IdNo);
    ASSERT_EQ(DispatchCommand(1610), 1);
    ASSERT_EQ(Boxes().size(), boxes + 1);
    EXPECT_EQ(Boxes().back().request.text, "Clear current select group?");
    EXPECT_EQ(GetEnvironment().SelectGroupCount, 2u);
    // Answering No keeps both members and also stops New from starting its picking.
    EXPECT_FALSE(IsCommandActive());

    HeadlessUiPort().PushAnswer(IdYes);
    ASSERT_EQ(DispatchCommand(1620), 1);
    EXPECT_EQ(GetEnvironment().SelectGroupCount, 0u);
    EXPECT_FALSE(InGroup(2, 0));
    EXPECT_EQ(GetUndoCaption(0), "Select Group Clear");
}

TEST_F(SelectGroupCommandsTest, ViewSelectionsTogglesTheFlagAndTheHighlightIsRegisteredOnce)
{
    GroupSelectFilter().mode = kSelectItem;
    ASSERT_EQ(DispatchCommand(1590), 1);
    const int slot = SelectGroupHighlightSlot();
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(Highlights().IsHighlightProcData(slot, SelectGroupHighlightData()));
    EXPECT_EQ(GetDesignEnv().Selections, 1);
    EndActiveCommand();
    ASSERT_EQ(DispatchCommand(1590), 1);
    // A second start reuses the slot of the first, which therefore outlives the end of the
    // command.
    EXPECT_EQ(SelectGroupHighlightSlot(), slot);
    EndActiveCommand();
    ASSERT_EQ(DispatchCommand(2970), 1);
    EXPECT_EQ(GetDesignEnv().Selections, 0);
}

TEST_F(SelectGroupCommandsTest, RecountRebuildsTheCountFromTheSlots)
{
    AddToGroup(0, 0);
    AddToGroup(0, 2);
    // A deliberately wrong count: 17 must give way to the 2 flagged slots, so the recount cannot
    // be building on the old number.
    SetSelectedItemCount(17);
    RecountSelectGroup(m_table.get());
    EXPECT_EQ(GetEnvironment().SelectGroupCount, 2u);
}

TEST_F(SelectGroupCommandsTest, TheBarRestartsTheWaitingCommandInItsNewModeAndRestsAtIdle)
{
    GroupSelectFilter().mode = kSelectWindow;
    ASSERT_EQ(DispatchCommand(1590), 1);
    CSelectFilterBarModel& bar = SelectFilterBar();
    EXPECT_EQ(bar.Caption(), "Select Filter(Group Add)");
    ASSERT_TRUE(bar.Enabled());
    // Item, Window, Window +Xing, Net and UserData.
    ASSERT_EQ(bar.Rows().modes.size(), 5u);
    EXPECT_EQ(bar.Rows().modes[0].text, "Item");
    ASSERT_TRUE(bar.ClickMode(0));
    // Applying the bar carries the clicked mode into the group's filter and restarts the waiting
    // command, hence the item prompt without a new dispatch.
    EXPECT_TRUE(ApplySelectFilterBar());
    EXPECT_EQ(GroupSelectFilter().mode, static_cast<uint32_t>(kSelectItem));
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ(GetPrompt(), "select item...");

    // A waiting command keeps the bar; once none waits it rests.
    IdleSelectFilterBar();
    EXPECT_TRUE(bar.Enabled());
    EndActiveCommand();
    // With no command waiting there is nothing to restart, and the call reports that with false.
    EXPECT_FALSE(ApplySelectFilterBar());
    IdleSelectFilterBar();
    EXPECT_FALSE(bar.Enabled());
    EXPECT_EQ(bar.Caption(), "Select Filter");
}

TEST_F(SelectGroupCommandsTest, SelectionFilterTogglesTheBarsFlag)
{
    // Set explicitly so that the two toggles run 0 to 1 to 0 whatever value the flag had before.
    GetDesignEnv().SelectionFilterBar = 0;
    ASSERT_EQ(DispatchCommand(501), 1);
    EXPECT_EQ(GetDesignEnv().SelectionFilterBar, 1);
    ASSERT_EQ(DispatchCommand(501), 1);
    EXPECT_EQ(GetDesignEnv().SelectionFilterBar, 0);
}

// The macro's SELECTGROUP GO through the program's macro shell: a window added with the line's
// corners, invert and clear at once.
TEST_F(SelectGroupCommandsTest, TheMacroShellRunsEachModeOfTheGroup)
{
    CProgramMacroShell shell;
    GroupSelectFilter().mode = kSelectWindow;
    GetDesignEnv().MacroRunning = 1;
    ASSERT_TRUE(shell.SelectGroupCommand(1));
    tagMACROCOORD first, second;
    first.point = TPt<int>(-5000, -5000);
    second.point = TPt<int>(15000, 5000);
    // Both corners arrive with the clock standing still, yet the window is completed: the 500 ms
    // wait does not hold back a macro's points. The command also ends by itself here, while typed
    // corners leave it waiting for the next window.
    shell.FeedInteractiveCommand({first, second});
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(GetEnvironment().SelectGroupCount, 2u);
    EXPECT_TRUE(InGroup(0, 0));
    EXPECT_TRUE(InGroup(0, 1));
    EXPECT_FALSE(InGroup(0, 2));

    // The window ended at x 15000, short of pad 2 at 20000, so inverting turns the group of pads 0
    // and 1 into pad 2 alone.
    EXPECT_TRUE(shell.SelectGroupCommand(3));
    EXPECT_EQ(GetEnvironment().SelectGroupCount, 1u);
    EXPECT_TRUE(InGroup(0, 2));
    EXPECT_TRUE(shell.SelectGroupCommand(0));
    EXPECT_EQ(GetEnvironment().SelectGroupCount, 0u);
    // Here 1 adds, 3 inverts and 0 clears; 4 is refused with false.
    EXPECT_FALSE(shell.SelectGroupCommand(4));
    GetDesignEnv().MacroRunning = 0;
}
