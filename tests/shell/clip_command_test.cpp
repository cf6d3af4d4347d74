// The Clip command through its command number and scripted view events: two points or one at the
// set size, the click interval, the Inside/Outside button, the question without undo, the group
// check, and the points a macro feeds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Units.h"

#include "ShellFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/add/Clip.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "macro/CoordinateList.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "platform/Clock.h"
#include "shell/ClipCommand.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"

namespace {

// Drives the Clip command on a single draw that runs along y = 0 from 0 to 3 inches, and reads the
// remaining segments back from the layer. Points and keys go straight to the current view input
// handler, as they would from a view, while a fixed clock moves only when a test advances it.
// Prompts, the status button, undo frames and question boxes show what state the command is in
// between two points.
constexpr int kCmdClip = 1390;

class ClipCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetClock(&clock);
        CurrentSelectFilter().Reset();
        // The window used here lies in the middle of the draw, with both ends outside, so the
        // filter has to accept items that merely cross it.
        CurrentSelectFilter().mode = kSelectWindowXing;
        // The clip settings are shared by the whole process, so a shape or radius chosen in one
        // test would otherwise carry over to the next.
        ClipSettings() = tagCLIPSETTINGS();
        for (int i = 0; i < 2; ++i)
            m_table->GetLayer(i)->Visibility = 1;
        ASSERT_TRUE(SetUndoEnabled(true));
        HeadlessUiPort().Clear();
        // With a round aperture of size 0 the cut ends fall exactly on the window edge, so
        // segments can be compared with whole inches.
        m_table->GetApertureList()->SetAperture(12, new CApRound(0));
        // A draw of no stroke from (0, 0) to (3, 0) inches.
        ASSERT_TRUE(L0().AddDraw(TPt<int>(0, 0), TPt<int>(3 * kInch, 0), 12, 0, 0, 0, false));
    }
    void TearDown() override
    {
        // A command still waiting for points is ended while the clock and the layers it may use
        // are still in place.
        if (IsCommandActive())
            EndActiveCommand();
        GetDesignEnv().MacroRunning = 0;
        // The clock is a member of the fixture, so the global pointer to it must be dropped before
        // the fixture is destroyed.
        SetClock(nullptr);
        ShellTest::TearDown();
    }
    // The event carries no coordinates that matter: the point is placed in AbsCoords first. Time
    // passes after the event, so waitMs is the gap before the next point, and the default of 600
    // is long enough for that point to count.
    void Type(int x, int y, int waitMs = 600)
    {
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
        clock.AdvanceMs(waitMs);
    }
    void Key(int key, unsigned modifiers = kModShift)
    {
        CurrentViewInputHandler()(tagVIEWEVENT{0x100, key, modifiers, 0, 0, 1});
    }
    CLayer& L0() { return *m_table->GetLayer(0); }
    std::vector<TLine<int>> Draws()
    {
        std::vector<TLine<int>> out;
        for (CDbItem* item : LiveItemsOf(L0()))
            out.push_back(item->GetSegment());
        return out;
    }
    // The list of boxes keeps growing during a test, so the result is a running total.
    int Questions()
    {
        int n = 0;
        for (const auto& m : Boxes())
            n += m.request.text == "Clip items?";
        return n;
    }

    CFixedClock clock{CFixedClock::MakeTime(2027, 1, 1), 1000};
};

}  // namespace

TEST_F(ClipCommandTest, TwoPointsClipInsideInOneUndoFrame)
{
    ASSERT_TRUE(RunCommandOperation(kCmdClip, 0));
    EXPECT_EQ("Clip Window (Inside/Rect)", GetPromptCommand());
    EXPECT_EQ("enter first point...(Shift+C)enter, (Shift+D)iameter, (Shift+S)ize", GetPrompt());
    EXPECT_EQ("Enable Outside", StatusButtonText());
    // The undo count is compared with its value before the clip, so frames made earlier do not
    // matter.
    const int frames = GetUndoCount();
    Type(kInch, -kInch);
    EXPECT_EQ("enter next point...(Shift+C)enter, (Shift+D)iameter, (Shift+S)ize", GetPrompt());
    Type(2 * kInch, kInch);
    EXPECT_EQ(frames + 1, GetUndoCount());
    EXPECT_EQ("Clip Window", GetUndoCaption(GetUndoCount() - 1));
    // The window covers x from 1 to 2 inches and y from -1 to 1, so clipping Inside removes the
    // middle inch and leaves one piece at each end.
    EXPECT_EQ(Draws(), (std::vector<TLine<int>>{{{0, 0}, {kInch, 0}}, {{2 * kInch, 0}, {3 * kInch, 0}}}));
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ(0, Questions());
}

TEST_F(ClipCommandTest, ASecondClickTooSoonOrAtTheFirstPointIsIgnored)
{
    ASSERT_TRUE(RunCommandOperation(kCmdClip, 0));
    Type(kInch, -kInch, 100);
    // Comes too early and is dropped, but the first point stays set.
    Type(2 * kInch, kInch, 100);  // 100 ms after the first
    EXPECT_EQ(1u, Draws().size());
    // Together with the 100 ms of the last call this makes 600 ms since the dropped point.
    clock.AdvanceMs(500);
    Type(kInch, -kInch);  // the first point again
    EXPECT_EQ(1u, Draws().size());
    // Completes the window begun with the very first point. Had the repeated point restarted the
    // command, this one would be a first point and the draw would still be whole.
    Type(2 * kInch, kInch);
    EXPECT_EQ(2u, Draws().size());
}

TEST_F(ClipCommandTest, TheButtonTurnsInsideToOutside)
{
    ASSERT_TRUE(RunCommandOperation(kCmdClip, 0));
    PressStatusButton();
    // The button names the side it would switch to, while the prompt names the side in force.
    EXPECT_EQ("Enable Inside", StatusButtonText());
    EXPECT_EQ("Clip Window (Outside/Rect)", GetPromptCommand());
    Type(kInch, -kInch);
    Type(2 * kInch, kInch);
    // Outside is the reverse case: the middle inch from 1 to 2 is all that stays.
    EXPECT_EQ(Draws(), (std::vector<TLine<int>>{{{kInch, 0}, {2 * kInch, 0}}}));
    EndActiveCommand();
    EXPECT_EQ("", StatusButtonText());
    EXPECT_EQ(-1, CurrentCommand());
}

TEST_F(ClipCommandTest, ShiftKeysSwitchTheShapeAndSizeClipsAtOneClick)
{
    ASSERT_TRUE(RunCommandOperation(kCmdClip, 0));
    Key('c');
    EXPECT_EQ("Clip Window (Inside/Center)", GetPromptCommand());
    Key('D', kModShift | kModCtrl);  // Ctrl held: no switch
    EXPECT_EQ("Clip Window (Inside/Center)", GetPromptCommand());
    // Shift+S asks the diameter; a cancel changes nothing.
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    Key('S');
    EXPECT_EQ(kClipCenter, ClipSettings().mode);
    HeadlessUiPort().PushStringAnswer(std::string("1"));
    Key('S');
    EXPECT_EQ(kClipSize, ClipSettings().mode);
    // The question asks for a diameter but the setting holds a radius, so an answer of 1 inch is
    // stored as half an inch.
    EXPECT_EQ(kInch / 2, ClipSettings().radius);
    // One click is enough in this mode. A radius of 0.5 around x = 1.5 reaches from 1 to 2 inches,
    // the same cut as the two-point window.
    Type(kInch + kInch / 2, 0);
    EXPECT_EQ(Draws(), (std::vector<TLine<int>>{{{0, 0}, {kInch, 0}}, {{2 * kInch, 0}, {3 * kInch, 0}}}));
}

TEST_F(ClipCommandTest, WithUndoOffTheClipIsAskedAndNoLeavesTheItems)
{
    GetDesignEnv().Undo = 0;
    ASSERT_TRUE(RunCommandOperation(kCmdClip, 0));
    // Answers are queued before the second point, since that point starts the clip and with it the
    // question.
    HeadlessUiPort().PushAnswer(IdNo);
    Type(kInch, -kInch);
    Type(2 * kInch, kInch);
    EXPECT_EQ(1, Questions());
    EXPECT_EQ(1u, Draws().size());
    HeadlessUiPort().PushAnswer(IdYes);
    // After a No the command is still active but the window is used up, so both points have to be
    // given again.
    Type(kInch, -kInch);
    Type(2 * kInch, kInch);
    EXPECT_EQ(2, Questions());
    EXPECT_EQ(2u, Draws().size());
    GetDesignEnv().Undo = 1;
}

TEST_F(ClipCommandTest, GroupModeWithoutAGroupDoesNotStart)
{
    CurrentSelectFilter().mode = kSelectGroup;
    EXPECT_EQ(0, BeginClip(0));
    EXPECT_FALSE(IsCommandActive());
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ("No select group!", Boxes().back().request.text);
    // Only the group's items are clipped.
    L0().GetSlot(0)->state |= SLOT_SELECTED;
    GetEnvironment().SelectGroupCount = 1;
    ASSERT_TRUE(L0().AddDraw(TPt<int>(0, kInch / 2), TPt<int>(3 * kInch, kInch / 2), 12, 0, 0, 0, false));
    ASSERT_EQ(1, BeginClip(0));
    EXPECT_EQ("Clip Group (Inside/Rect)", GetPromptCommand());
    Type(kInch, -kInch);
    Type(2 * kInch, kInch);
    // The second draw also crosses the window but is not in the group. The first gives two pieces
    // and the second stays whole, so three; clipping both would give four.
    EXPECT_EQ(3u, Draws().size());
}

TEST_F(ClipCommandTest, AMacroFeedsThePointsWithoutInterval)
{
    GetDesignEnv().MacroRunning = 1;
    // The text holds two x, y pairs in inches. The clock stands still between them, so the click
    // interval would drop the second point if it applied to macros.
    RunInteractiveFromMacro(kCmdClip, "1, -1, 2, 1", false);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(Draws(), (std::vector<TLine<int>>{{{0, 0}, {kInch, 0}}, {{2 * kInch, 0}, {3 * kInch, 0}}}));
    // An unknown mode name gives a negative code, while a known one gives 0 and is put in force.
    EXPECT_EQ(-3, SetClipMode("Round"));
    EXPECT_EQ(0, SetClipMode("SizeCenter"));
    SetClipSize(2 * kInch);
    EXPECT_EQ(2 * kInch, GetClipSize());
    ResetClipMacroSettings();
    EXPECT_EQ(kClipRect, GetClipMode());
    EXPECT_TRUE(GetClipInside());
}
