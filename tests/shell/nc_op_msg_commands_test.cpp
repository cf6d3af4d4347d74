// Operator messages and optional stops through their command numbers, typed points and scripted
// answers: the before/after questions, replacing a side's text, group counts and the pop-up entry.
#include "ShellFixture.h"

#include "appsvc/PromptLine.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/SelectGroup.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "macro/Macro.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "nc/tools/NCToolTable.h"
#include "shell/Dispatcher.h"
#include "shell/NcOpMsgCommands.h"
#include "shell/ViewContextMenu.h"
#include "shell/WindowDialogs.h"
#include "view/ViewWindow.h"

namespace {

// Scripted answers to the before/after questions. What kThird means depends on the question:
// "Both" when deleting from an item with two messages, Cancel when adding a stop.
constexpr int kBefore = 6, kAfter = 7, kThird = 2;

struct OpDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
};

// Prepares layer 1 with tool 1, which the drills use, and hides layer 0. The answers come from
// HeadlessUiPort(), so the window dialogs have nothing to script.
class NcOpMsgCommandsTest : public shelltest::CommandTest<OpDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        m_nc = m_table->GetLayer(1);
        m_nc->GetNCToolTable()->AddSimpleTool(1, NC_TOOL_BOTH, 100000, NC_USAGE_BOTH, 0);
        m_table->GetLayer(0)->Visibility = 0;
        GetDesignEnv().ActiveLayer = 1;
        SetViewWindowRect(TRct<int>(-5000000, -5000000, 5000000, 5000000));
    }
    CDbNC* Drill(int x)
    {
        EXPECT_TRUE(m_nc->AddDrill(TPt<int>(x, 0), 1, 0, 0, 0, 0, false));
        return static_cast<CDbNC*>(m_nc->GetLastItem());
    }
    // Looks the drill up afresh by its x; after a command the tests ask here instead of using the
    // pointer from Drill(). It gives null if no drill is there, so a caller that uses the result
    // directly must pass an x that has one.
    CDbNC* At(int x) const
    {
        for (CDbItem* item : LiveItemsOf(*m_nc))
            if (item->GetLocation().x == x)
                return static_cast<CDbNC*>(item);
        return nullptr;
    }
    // Sets the mode before the command starts, by default to single items.
    void Run(int command, uint32_t mode = kSelectItem)
    {
        CurrentSelectFilter().mode = mode;
        ASSERT_TRUE(RunCommandOperation(command, 0));
    }
    CLayer* m_nc = nullptr;
};

}  // namespace

TEST_F(NcOpMsgCommandsTest, ASecondAfterMessageReplacesTheFirst)
{
    Drill(0);
    Run(1375);
    EXPECT_EQ(GetPrompt(), "Select NC item...");
    // Each round queues a text and the side "After", then clicks the same drill. The second text
    // is longer than the 20 characters allowed.
    for (const char* text : {"first", "second message that is too long"}) {
        HeadlessUiPort().PushStringAnswer(std::string(text));
        HeadlessUiPort().PushAnswer(kAfter);
        Type(0, 0);
    }
    CDbNC* d = At(0);
    ASSERT_NE(d, nullptr);
    // Still 1 after two rounds, so the second message took the place of the first. Its text is cut
    // after 20 characters, which leaves the blank behind "that" at the end.
    EXPECT_EQ(d->messageAfter, 1);
    EXPECT_EQ(d->messageBefore, 0);
    EXPECT_EQ(GetOperatorMessage(*d, false), "second message that ");
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Add NC Operator Message");
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ(HeadlessUiPort().StringDialogs().back().prompt, "NC Operator Message (20 Character Max)");
}

TEST_F(NcOpMsgCommandsTest, BothMessagesSetChangeAsksWhichAndDeleteOffersBoth)
{
    CDbNC* d = Drill(0);
    // Both sides are set directly, without a command. With only one message there would be nothing
    // to choose between, and the point here is the question itself.
    SetOperatorMessage(*d, true, "one");
    SetOperatorMessage(*d, false, "two");
    Run(1379);
    HeadlessUiPort().PushAnswer(kBefore);
    HeadlessUiPort().PushStringAnswer(std::string("uno"));
    Type(0, 0);
    EXPECT_EQ(Texts().back(), "Change NC Operator Message: Which operator message should be changed?");
    // The text box opens with the message of the chosen side, "one", and not with the other side's
    // "two".
    EXPECT_EQ(HeadlessUiPort().StringDialogs().back().initial, "one");
    EXPECT_EQ(GetOperatorMessage(*At(0), true), "uno");
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Change NC Operator Message");
    EndActiveCommand();

    Run(1377);
    HeadlessUiPort().PushAnswer(kThird);  // "Both"
    Type(0, 0);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().request.customButtons, (std::vector<std::string>{"Before", "After", "Both", "Cancel"}));
    // Deleting clears the marks for both sides but not the text. Whether an item has a message
    // must therefore be read from messageBefore and messageAfter, not from GetOperatorMessage().
    EXPECT_EQ(At(0)->messageBefore, 0);
    EXPECT_EQ(At(0)->messageAfter, 0);
    EXPECT_EQ(GetOperatorMessage(*At(0), false), "two");  // the text stays on the item
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Delete Operator Message");
}

// The drills hold two messages, one and none. That makes three messages on two items, and the
// status must be 2.
TEST_F(NcOpMsgCommandsTest, GroupDeletionCountsItemsNotMessages)
{
    CDbNC* a = Drill(0);
    SetOperatorMessage(*a, true, "a");
    SetOperatorMessage(*a, false, "b");
    CDbNC* b = Drill(1000000);
    SetOperatorMessage(*b, false, "c");
    Drill(2000000);
    for (int64_t i = 0; i < m_nc->GetSlotCount(); ++i)
        m_nc->GetSlot(i)->state |= SLOT_SELECTED;
    RecountSelectGroup(m_table.get());
    Run(1377, kSelectGroup);
    EXPECT_EQ(GetPrompt(), "Click to delete from group");
    // The click at (0, 0) only sets the deletion off; the drill at 1000000 loses its message as
    // well.
    Type(0, 0);
    EXPECT_EQ(MacroStatus(), 2);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Delete Operator Messages Group");
    for (int x : {0, 1000000})
        EXPECT_EQ(At(x)->messageBefore + At(x)->messageAfter, 0) << x;
}

TEST_F(NcOpMsgCommandsTest, ThePopUpEntryDeletesTheStopAtOnce)
{
    CDbNC* d = Drill(0);
    d->stopBefore = 1;
    // The menu answer is queued first, because the call below shows the menu and acts on the
    // choice. That call takes pixels, so the drill's world position is converted.
    HeadlessUiPort().PushMenuAnswer(std::string("Delete Optional Stop..."));
    ShowViewContextMenu(WorldToPixel(TPt<int>(0, 0)));
    EXPECT_EQ(At(0)->stopBefore, 0);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Delete Optional Stop");
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(NcOpMsgCommandsTest, CancelInTheQuestionChangesNothingAndTheTickedAnswerIsReused)
{
    Drill(0);
    Run(1376);
    // Counted once the command is running; Cancel must leave both this number and the two stop
    // marks alone.
    const int before = GetUndoCount();
    HeadlessUiPort().PushAnswer(kThird);  // Cancel
    Type(0, 0);
    EXPECT_EQ(GetUndoCount(), before);
    EXPECT_EQ(At(0)->stopBefore + At(0)->stopAfter, 0);
    // The second argument ticks the box that keeps this answer for later items.
    HeadlessUiPort().PushAnswer(kBefore, true);
    Type(0, 0);
    EXPECT_EQ(At(0)->stopBefore, 1);
    const size_t asked = Boxes().size();
    // Ticked: the next item takes "Before" without the box.
    Drill(1000000);
    // No answer is queued for this drill, and the number of boxes must stay as it was.
    Type(1000000, 0);
    EXPECT_EQ(Boxes().size(), asked);
    EXPECT_EQ(At(1000000)->stopBefore, 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Add NC Optional Stop");
}
