// Delete through scripted view events: an item per pick with its question and frame, a window in
// one frame, the select group at once, the prompt switch and its button under undo, without undo
// and under a macro, and the part-pin question asked before anything is deleted.
#include <gtest/gtest.h>

#include "support/KeptPorts.h"
#include "support/Units.h"

#include "ShellFixture.h"
#include "appsvc/FakePorts.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/edit/Erase.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "macro/Macro.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PartLinks.h"
#include "platform/Clock.h"
#include "shell/Dispatcher.h"
#include "shell/EraseCommands.h"

namespace {

// Every flash belongs to a part pin.
struct PinnedParts final : CNullPartLinks {
    // Only the item's type decides, so the fixture's flashes count as pinned without a part being
    // built.
    bool PartAffected(CLayerTable*, CDbItem* flash) override { return flash->GetType() == ITEM_FLASH; }
};

// Three flashes lie on the first layer at 0, 1 and 2 inches, so Flashes() tells how many a delete
// took: 3 less the number left. The clock, select filter and part links are reached through free
// functions and outlive a test, so SetUp gives each test its own start.
class EraseCommandsTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Kept before a test can install its own part links, so that Restore has the earlier port
        // to put back.
        m_kept.Keep(PartLinks, SetPartLinks);
        SetClock(&clock);
        side.drawingWindow = true;
        CurrentSelectFilter().Reset();
        ASSERT_TRUE(SetUndoEnabled(true));
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(k * kInch, 0), 10, 0, 0, 0, false));
        // Drops the boxes shown so far, so Questions() holds only what the test itself brings up.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // A command left open by a failed test ends while the table, the clock and the ports it
        // may use are still in place.
        if (IsCommandActive())
            EndActiveCommand();
        m_kept.Restore();
        // The clock is a member of the fixture and goes with it, so the pointer to it must be let
        // go here.
        SetClock(nullptr);
        ShellTest::TearDown();
    }
    void SetMode(std::uint32_t mode) { CurrentSelectFilter().mode = mode; }
    int Flashes() { return m_table->GetLayer(0)->CountItems(false, ITEM_FLASH); }
    // Gives "caption: text" for each box shown since the last Clear, so one comparison checks both
    // the wording and the number of questions.
    std::vector<std::string> Questions()
    {
        std::vector<std::string> out;
        for (const auto& m : Boxes())
            out.push_back(m.request.caption + ": " + m.request.text);
        return out;
    }

    // Time stands still until a test calls AdvanceMs, which makes the wait between two window
    // points exact.
    CFixedClock clock{CFixedClock::MakeTime(2026, 12, 17), 1000};
    apptest::FakeWindowSide side;
    pxtest::CKeptPorts m_kept;
};

}  // namespace

TEST_F(EraseCommandsTest, DeleteItemAsksAndTakesOneFramePerItem)
{
    SetMode(kSelectItem);
    ASSERT_TRUE(StartDelete(0));
    EXPECT_EQ("Delete Item", GetPromptCommand());
    EXPECT_EQ("select item...", GetPrompt());
    EXPECT_EQ("Disable Prompts", StatusButtonText());
    // Counted after the setup and the command's start, so the later difference is made by the
    // picks alone.
    const int frames = GetUndoCount();
    // The answer has to be queued before the point is typed, because the question comes up inside
    // Type.
    HeadlessUiPort().PushAnswer(IdNo);
    Type(0, 0);
    EXPECT_EQ(3, Flashes());
    HeadlessUiPort().PushAnswer(IdYes);
    Type(0, 0);
    HeadlessUiPort().PushAnswer(IdYes);
    Type(kInch, 0);
    EXPECT_EQ(1, Flashes());
    EXPECT_EQ((std::vector<std::string>(3, "Confirm: Delete selected item?")), Questions());
    // Three picks but two frames: the refused one leaves no frame behind.
    EXPECT_EQ(frames + 2, GetUndoCount());
    EXPECT_EQ("Delete Item", GetUndoCaption(GetUndoCount() - 1));

    // The button flips the switch: no more questions.
    PressStatusButton();
    // The label names what the next press will do, not the present state.
    EXPECT_EQ("Enable Prompts", StatusButtonText());
    Type(2 * kInch, 0);
    EXPECT_EQ(0, Flashes());
    EXPECT_EQ(3u, Questions().size());
    EndActiveCommand();
    // The status counts the items deleted over the whole command: two after a Yes and one without
    // a question; the refused pick is not counted.
    EXPECT_EQ(3, MacroStatus());
    EXPECT_TRUE(StatusButtonText().empty());
}

TEST_F(EraseCommandsTest, DeleteWindowTakesTheWindowInOneFrame)
{
    SetMode(kSelectWindow);
    ErasePrompts().prompts = false;
    ASSERT_TRUE(StartDelete(0));
    EXPECT_EQ("Delete Window", GetPromptCommand());
    EXPECT_EQ("enter first point...", GetPrompt());
    const int frames = GetUndoCount();
    // With the second point below, the window runs from -0.5 to 1.5 inches in x, so it holds the
    // flashes at 0 and 1 inch and leaves the one at 2.
    Type(-kInch / 2, -kInch / 2);
    EXPECT_EQ("enter second point...", GetPrompt());
    // Too soon: no window.
    Type(kInch + kInch / 2, kInch / 2);
    EXPECT_EQ(3, Flashes());
    // The early point was dropped without ending the window, so the same point typed again after
    // the wait completes it from the first corner already given.
    clock.AdvanceMs(600);
    Type(kInch + kInch / 2, kInch / 2);
    EXPECT_EQ(1, Flashes());
    EXPECT_EQ(frames + 1, GetUndoCount());
    EXPECT_EQ("Delete Window", GetUndoCaption(GetUndoCount() - 1));
    EXPECT_EQ("enter first point...", GetPrompt());
    // One call brings both flashes back because they share a frame.
    UndoLast(false);
    EXPECT_EQ(3, Flashes());
}

TEST_F(EraseCommandsTest, DeleteWindowTakesWhatTheModeSays)
{
    // Flashes at 0 and 1 inch lie inside the window; the draw crosses its right edge.
    ASSERT_TRUE(m_table->GetLayer(0)->AddDraw(TPt<int>(kInch, kInch / 4), TPt<int>(3 * kInch, kInch / 4), 10, 0, 0, 0,
                                              false));
    ErasePrompts().prompts = false;
    // The last column is the number of draws left on the layer, not the number deleted. The draw
    // runs from 1 to 3 inches and the window ends at 1.5, so only the crossing mode takes it.
    const struct {
        const char* what;
        std::uint32_t mode;
        int draws;
    } cases[] = {
        {"Window leaves the crossing draw", kSelectWindow, 1},
        {"Window +Xing takes it too", kSelectWindowXing, 0},
    };
    for (const auto& c : cases) {
        SetMode(c.mode);
        ASSERT_TRUE(StartDelete(0));
        Type(-kInch / 2, -kInch / 2);
        clock.AdvanceMs(600);
        Type(kInch + kInch / 2, kInch / 2);
        EXPECT_EQ(1, Flashes()) << c.what;
        EXPECT_EQ(c.draws, m_table->GetLayer(0)->CountItems(false, ITEM_DRAW)) << c.what;
        // Ending the command and undoing its one frame gives the next row all three flashes and
        // the draw again.
        EndActiveCommand();
        UndoLast(false);
    }
}

TEST_F(EraseCommandsTest, DeleteGroupAndTheEmptyGroup)
{
    SetMode(kSelectGroup);
    // An empty group deletes nothing and the mode goes on as Window +Xing.
    HeadlessUiPort().PushAnswer(IdYes);
    StartDelete(0);
    EXPECT_EQ(3, Flashes());
    // Both bits are masked in, so the check also fails if the group bit is still set beside the
    // crossing one.
    EXPECT_EQ(kSelectWindowXing, CurrentSelectFilter().mode & (kSelectGroup | kSelectWindowXing));
    EndActiveCommand();

    CLayer* layer = m_table->GetLayer(0);
    for (int k = 0; k < 2; ++k)
        layer->SetItemFlag(layer->GetItem(k), true, SLOT_SELECTED, false);
    // Set again because the empty group above has changed the mode.
    SetMode(kSelectGroup);
    const int frames = GetUndoCount();
    HeadlessUiPort().PushAnswer(IdYes);
    // The whole group goes inside this call: no point is typed, and one answer covers both items.
    StartDelete(0);
    EXPECT_EQ(1, Flashes());
    EXPECT_EQ(frames + 1, GetUndoCount());
    EXPECT_EQ("Delete Group", GetUndoCaption(GetUndoCount() - 1));
    EXPECT_EQ("Confirm: Delete select group?", Questions().back());
    EXPECT_EQ(2, MacroStatus());
}

TEST_F(EraseCommandsTest, UnderAMacroNoQuestionAndTheSwitchComesBack)
{
    // Set on explicitly, so that the missing question can only come from the running macro and not
    // from a switch another test left off.
    ErasePrompts().prompts = true;
    SetMode(kSelectItem);
    GetDesignEnv().MacroRunning = 1;
    ASSERT_TRUE(StartDelete(0));
    EXPECT_TRUE(StatusButtonText().empty());
    Type(0, 0);
    EXPECT_EQ(2, Flashes());
    EXPECT_TRUE(Questions().empty());
    EndActiveCommand();
    GetDesignEnv().MacroRunning = 0;
    // The command works without questions under the macro, yet the user's own setting is as it was
    // once the command has ended.
    EXPECT_TRUE(ErasePrompts().prompts);
    EXPECT_EQ(1, MacroStatus());
}

TEST_F(EraseCommandsTest, WithoutUndoEveryDeletionAsks)
{
    GetDesignEnv().Undo = 0;
    ErasePrompts().prompts = false;
    SetMode(kSelectItem);
    ASSERT_TRUE(StartDelete(0));
    EXPECT_TRUE(StatusButtonText().empty());
    // Starting the delete with undo off turns the switch back on, and the empty button text above
    // means the user gets no button to turn it off.
    EXPECT_TRUE(ErasePrompts().prompts);
    HeadlessUiPort().PushAnswer(IdYes);
    Type(0, 0);
    EXPECT_EQ(1u, Questions().size());
    EXPECT_EQ(2, Flashes());
}

TEST_F(EraseCommandsTest, ARefusedPartPinQuestionDeletesNothing)
{
    PinnedParts parts;
    // The object lives only as long as the test body; TearDown puts the kept port back before the
    // base fixture is torn down.
    SetPartLinks(&parts);
    // The items are gathered before the delete, so the browse is over when the layer changes.
    std::vector<CDbItem*> items;
    CLayer* layer = m_table->GetLayer(0);
    layer->ResetBrowser(false);
    for (CDbItem* item = layer->BrowseNext(); item; item = layer->BrowseNext())
        items.push_back(item);
    const int frames = GetUndoCount();
    HeadlessUiPort().PushAnswer(IdNo);
    // A refusal gives -1, which a caller can tell from a count of deleted items.
    EXPECT_EQ(-1, DeleteWorkList(*m_table, items, false));
    EXPECT_EQ(3, Flashes());
    EXPECT_EQ(frames, GetUndoCount());
    EXPECT_EQ(std::string("Confirm: ") + kPartPinQuestion, Questions().back());
    HeadlessUiPort().PushAnswer(IdYes);
    // The refusal left the items alone, so the same pointers serve again; now the result is the
    // number deleted, and all three share one frame.
    EXPECT_EQ(3, DeleteWorkList(*m_table, items, false));
    EXPECT_EQ(0, Flashes());
    EXPECT_EQ(frames + 1, GetUndoCount());
}
