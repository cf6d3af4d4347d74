// Add Arc 3 Pt and Add Arc Ctr through scripted view events on a Gerber layer: three points give
// an arc (on a line, a draw), key 9 (or its menu entry) a quarter circle, a centre arc runs
// counter-clockwise to the given direction; on an NC layer the mill path chain in arc mode takes
// over.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "appsvc/FakePorts.h"
#include "appsvc/HotKeys.h"
#include "appsvc/PromptLine.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "platform/Clock.h"
#include "shell/AddArcCommand.h"
#include "shell/AddChainCommand.h"
#include "shell/CommandKeys.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "view/ViewWindow.h"

namespace {

// Drives the three-point and centre arc commands with scripted view events and checks them by
// prompt, stored items, undo caption and message box. The fixture selects Gerber layer 0 with a
// drawable D-code, and each test then starts a command and feeds it points, mouse moves or keys.
// Stored results are read back from layer 0, so a test that switches to layer 1 checks prompts and
// chain state instead. The environment is shared with the commands, so its values must be set
// before a command starts.
class AddArcCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterAddArcCommands();
        SetClock(&clock);
        side.drawingWindow = true;
        GetDesignEnv().ActiveLayer = 0;
        GetDesignEnv().CurrentDcode = 10;
        // With this at 0 the arc routine can break an arc into draws, and the ITEM_ARC counts
        // below would no longer hold.
        GetDesignEnv().InterpolatedArcs = 1;
        ASSERT_TRUE(SetUndoEnabled(true));
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // Some tests leave their command running, so it is ended here while the clock and the base
        // fixture are still in place.
        if (IsCommandActive())
            EndActiveCommand();
        // The clock is a member of this fixture, so the global pointer must be dropped before the
        // object goes.
        SetClock(nullptr);
        ShellTest::TearDown();
    }
    void Type(int x, int y)
    {
        ShellTest::Type(x, y);
        clock.AdvanceMs(600);
    }
    int Count(int type) { return m_table->GetLayer(0)->CountItems(false, type); }
    // Gives null when the newest item on layer 0 is not an arc, for instance after a draw.
    CDbArc* LastArc() { return dynamic_cast<CDbArc*>(m_table->GetLayer(0)->GetLastItem()); }

    CFixedClock clock{CFixedClock::MakeTime(2026, 12, 17), 1000};
    apptest::FakeWindowSide side;
};

}  // namespace

TEST_F(AddArcCommandTest, ThreePointsGiveAnArcOrADraw)
{
    ASSERT_TRUE(RunCommandOperation(kCmdAddArc3Pt, 0));
    EXPECT_EQ("Add 3Pt Arc", GetPromptCommand());
    EXPECT_EQ("enter arc start point...", GetPrompt());
    Type(-10000, 0);
    EXPECT_EQ("enter arc end point...", GetPrompt());
    Type(10000, 0);
    EXPECT_EQ("enter third point on arc...(9 to enter 90 degree Arc)", GetPrompt());
    // All three points lie 10000 from the origin, hence the centre; going from left to right over
    // the top is clockwise.
    Type(0, 10000);
    ASSERT_EQ(1, Count(ITEM_ARC));
    ASSERT_NE(LastArc(), nullptr);
    EXPECT_EQ(TPt<int>(0, 0), LastArc()->GetCentre());
    EXPECT_TRUE(LastArc()->IsClockwise());
    EXPECT_EQ("enter arc start point...", GetPrompt());

    // The third point on the chord: a draw.
    Type(0, 0);
    Type(20000, 0);
    Type(10000, 0);
    EXPECT_EQ(1, Count(ITEM_DRAW));
    // The caption names the command, not the item: it stays the same although a draw was added.
    EXPECT_EQ("Add 3pt Arc", GetUndoCaption(GetUndoCount() - 1));
}

TEST_F(AddArcCommandTest, KeyNineGivesAQuarterCircleAndACentreArcRunsCounterClockwise)
{
    ASSERT_TRUE(StartAddArc(kCmdAddArc3Pt));
    Type(0, 0);
    Type(20000, 0);
    // The key event carries zero coordinates, so the pointer is first moved above the middle of
    // the chord.
    const CPoint above = WorldToPixel(TPt<int>(10000, 7000));
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgMouseMove, 0, 0, above.x, above.y, 1});
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, '9', 0, 0, 0, 1});
    ASSERT_EQ(1, Count(ITEM_ARC));
    EXPECT_EQ("Add 90 Degree Arc", GetUndoCaption(GetUndoCount() - 1));
    EXPECT_TRUE(LastArc()->IsClockwise());
    EndActiveCommand();

    ASSERT_TRUE(StartAddArc(kCmdAddArcCtr));
    EXPECT_EQ("enter arc center point...", GetPrompt());
    Type(0, 0);
    EXPECT_EQ("enter point on radius at start angle...", GetPrompt());
    Type(10000, 0);
    EXPECT_EQ("enter point at end angle...", GetPrompt());
    // Only the direction from the centre counts: (0, 3) points along +y, and the radius of 10000
    // from the second point puts the end at (0, 10000).
    Type(0, 3);
    ASSERT_EQ(2, Count(ITEM_ARC));
    EXPECT_EQ(TPt<int>(10000, 0), LastArc()->GetStart());
    EXPECT_EQ(TPt<int>(0, 10000), LastArc()->GetEnd());
    EXPECT_FALSE(LastArc()->IsClockwise());
    EXPECT_EQ("enter center point...", GetPrompt());
}

TEST_F(AddArcCommandTest, OnNcLayersTheMillPathChainInArcModeAndNoArcsWithADcodeThatCannotDraw)
{
    GetDesignEnv().ActiveLayer = 1;
    GetDesignEnv().CurrentTool = 1;
    ASSERT_TRUE(StartAddArc(kCmdAddArcCtr));
    EXPECT_EQ("Active layer is \"NC\" type.\nSwitching to Add Mill Path command.", Boxes().back().request.text);
    EXPECT_EQ(kChainMillPath, ChainKindOf());
    EXPECT_EQ("Add Mill Path", GetPromptCommand());
    // "(A)rc Off" is what the key would do next, so arc mode is already on.
    EXPECT_EQ("enter next point...(A)rc Off, (T)angential On", GetPrompt());
    EndActiveCommand();
    GetDesignEnv().ActiveLayer = 0;
    GetDesignEnv().CurrentDcode = 40;
    // The D-code is checked at the start, so the command is refused before any point is asked for.
    EXPECT_FALSE(StartAddArc(kCmdAddArc3Pt));
    EXPECT_EQ("D40 is not a valid D-Code for draws.\nUse only Round/Square/Rect.", Boxes().back().request.text);
}

TEST_F(AddArcCommandTest, TheNineDegreeKeyIsAlsoAMenuEntryOfAThreePointArc)
{
    const CHotKeys& keys = ProgramHotKeys();
    const std::size_t builtIn = keys.BuiltInCount();
    ASSERT_TRUE(StartAddArc(kCmdAddArc3Pt));
    ASSERT_EQ(builtIn + 1, keys.Entries().size());
    // Copied by value, because the entry leaves the list when the command ends.
    const CHotKeyMap key = keys.Entries().back();
    EXPECT_EQ("90 Degrees\t9", key.menuText.value_or(""));
    Type(0, 0);
    Type(20000, 0);
    const CPoint above = WorldToPixel(TPt<int>(10000, 7000));
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgMouseMove, 0, 0, above.x, above.y, 1});
    EXPECT_TRUE(RunCommandKey(key.commandId));
    ASSERT_EQ(1, Count(ITEM_ARC));
    EXPECT_EQ("Add 90 Degree Arc", GetUndoCaption(GetUndoCount() - 1));
    EndActiveCommand();
    EXPECT_EQ(builtIn, keys.Entries().size());
    // A centre arc has no such key.
    ASSERT_TRUE(StartAddArc(kCmdAddArcCtr));
    EXPECT_EQ(builtIn, keys.Entries().size());
}
