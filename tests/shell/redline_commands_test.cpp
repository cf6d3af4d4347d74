// The redline commands through scripted view events and macro lines: an arrow or line needs its
// second point after the click delay and away from the first, the sketch strokes while the button
// is down, the balloon adds its text, box and leader, View Redlining keeps the running command,
// Delete Redlining titles the erase, and the properties store the layer's D-code and colours.
#include <gtest/gtest.h>

#include <string>

#include "ShellFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/FakePorts.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StrokeFont.h"
#include "commands/edit/DimensionDialogs.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/TextFile.h"
#include "layers/Layer.h"
#include "macro/CoordinateList.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "netshared/Redline.h"
#include "netshared/RedlineProperties.h"
#include "platform/Clock.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/RedlineCommands.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"
#include "support/Units.h"
#include "view/ViewWindow.h"

namespace {

// Answers the window dialogs without a user: the NC export is declined, and the balloon dialog is
// accepted with a fixed text, so the balloon test can go straight on to its two points.
struct RedlineWindows final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool OpenRedlineBalloonDialog(CRedlineBalloonTextDlg& dialog) override
    {
        // The text goes into the caller's dialog through the reference, so it has to be set before
        // true reports the dialog as accepted.
        dialog.Text = "Check";
        return true;
    }
};

// Shared ground of the tests: a clock that moves only when a test advances it, scripted dialogs,
// and layer 0 as the layer whose redline items are counted.
class RedlineCommandsTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The clock and the dialogs are handed over by address and belong to this fixture, so
        // TearDown has to take both out again before the members are destroyed.
        SetClock(&clock);
        SetWindowDialogs(&windows);
        side.drawingWindow = true;
        CurrentSelectFilter().Reset();
        // The path is joined by literal concatenation, so PRADELIX_TEST_DATA must be a string
        // literal; the resources folder lies two levels above it.
        LoadStrokeFonts(PRADELIX_TEST_DATA "/../../resources");
        GetDesignEnv().ActiveLayer = 0;
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // A command that a test left running is ended first, while the clock and the dialogs it
        // may still use are in place.
        if (IsCommandActive())
            EndActiveCommand();
        CloseRedlineBalloonDialog();
        // Two tests switch macro running on and do not switch it off; left at 1 it would lift the
        // click delay that the arrow test relies on.
        GetDesignEnv().MacroRunning = 0;
        SetWindowDialogs(nullptr);
        SetClock(nullptr);
        ShellTest::TearDown();
    }
    // Sends one mouse event at a world point, converted to the pixel position that the view's
    // handler takes. A move is sent as a drag, with the left button flag set; a move with the
    // button up has to be built by hand, as the sketch test does.
    void Send(int message, const TPt<int>& at)
    {
        const CPoint p = WorldToPixel(at);
        CurrentViewInputHandler()(tagVIEWEVENT{message, 0, message == kMsgMouseMove ? kModLButton : 0u, p.x, p.y, 1});
    }
    // Counts the items of one type on the redline layer that belongs to layer 0. A layer or store
    // that does not exist yet counts as 0, so a test may ask before anything was drawn.
    int Items(int type)
    {
        CLayer* shadow = m_table->GetLayer(0)->GetRedlineLayer();
        return shadow && shadow->GetStore() ? shadow->CountItems(true, type) : 0;
    }

    CFixedClock clock{CFixedClock::MakeTime(2026, 12, 17), 1000};
    apptest::FakeWindowSide side;
    RedlineWindows windows;
};

TEST_F(RedlineCommandsTest, AReleaseWithinTheClickDelayAddsNoArrowAndTheNextClickCompletesIt)
{
    ASSERT_EQ(AddRedlineArrowCommand(), 1);
    EXPECT_EQ(GetPromptCommand(), "Add Redlining Arrow");
    EXPECT_EQ(GetPrompt(), "enter arrow tip point...");
    EXPECT_TRUE(GetEnvironment().RedlineMode);
    Send(kMsgLButtonDown, {0, 0});
    EXPECT_EQ(GetPrompt(), "enter arrow tail point...");
    clock.AdvanceMs(200);
    // The release is an inch away from the tip in both directions, so the distance rule is met and
    // only the time, 200 ms after the press, can refuse the point.
    Send(kMsgLButtonUp, {kInch, kInch});
    EXPECT_EQ(Items(ITEM_POLY), 0);
    // Now 800 ms have passed since the first press, and the same position is accepted as the tail.
    clock.AdvanceMs(600);
    Send(kMsgLButtonDown, {kInch, kInch});
    EXPECT_EQ(Items(ITEM_POLY), 1);
    // The finished arrow leaves the command running and waiting for the next tip; redline mode
    // lasts until the command is ended.
    EXPECT_EQ(GetPrompt(), "enter arrow tip point...");
    EXPECT_TRUE(IsCommandActive());
    EndActiveCommand();
    EXPECT_FALSE(GetEnvironment().RedlineMode);
}

TEST_F(RedlineCommandsTest, AMacroLineAddsLinesWithoutTheDelay)
{
    // The fixed clock is not advanced in this test, so the second points are accepted only because
    // a running macro lifts the delay.
    GetDesignEnv().MacroRunning = 1;
    // Eight numbers make four points, taken in pairs: (0, 0) to (1, 0) and (1, 1) to (2, 1). That
    // gives two lines; a connected run through all four points would give three.
    RunInteractiveFromMacro(kCmdRedlineLine, "0, 0, 1, 0, 1, 1, 2, 1", false);
    EXPECT_EQ(Items(ITEM_DRAW), 2);
}

TEST_F(RedlineCommandsTest, TheSketchStrokesWhileTheButtonIsDown)
{
    ASSERT_EQ(RedlineSketchCommand(), 1);
    EXPECT_EQ(GetPromptCommand(), "Redlining Sketch");
    Send(kMsgLButtonDown, {0, 0});
    // Each drag draws from the last position: (0, 0) to (1, 0) inch, then on to (1, 1). The
    // release at that same point adds nothing, so the count stays at two.
    Send(kMsgMouseMove, {kInch, 0});
    Send(kMsgMouseMove, {kInch, kInch});
    Send(kMsgLButtonUp, {kInch, kInch});
    // Built without Send, which would set the button flag on the move and so draw a third stroke.
    const CPoint p = WorldToPixel(TPt<int>(2 * kInch, kInch));
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgMouseMove, 0, 0, p.x, p.y, 1});  // button up: no stroke
    EXPECT_EQ(Items(ITEM_DRAW), 2);
}

TEST_F(RedlineCommandsTest, ViewRedliningKeepsTheRunningCommand)
{
    ASSERT_EQ(AddRedlineLineCommand(), 1);
    EXPECT_TRUE(RedlineDisplayed());
    RunCommandOperation(kCmdViewRedlining, 0);
    EXPECT_FALSE(RedlineDisplayed());
    EXPECT_TRUE(IsCommandActive());
    // The second toggle shows that the command switches the display both ways, and it leaves the
    // display on, as the test found it.
    RunCommandOperation(kCmdViewRedlining, 0);
    EXPECT_TRUE(RedlineDisplayed());
}

TEST_F(RedlineCommandsTest, ABalloonAddsItsTextBoxAndLeader)
{
    ASSERT_EQ(AddRedlineBalloonCommand(0), 1);
    ASSERT_NE(RedlineBalloonDialog(), nullptr);
    EXPECT_EQ(RedlineBalloonDialog()->Caption(), "Add Redlining Balloon");
    EXPECT_EQ(GetPrompt(), "enter arrow point...");
    GetEnvironment().Design().MacroRunning = 1;  // no click delay
    // A typed point is read from AbsCoords, not from the event, whose pixel fields stay 0; the
    // coordinates therefore have to be set before each event is sent.
    GetDesignEnv().AbsCoords.x = 0;
    GetDesignEnv().AbsCoords.y = 0;
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
    GetDesignEnv().AbsCoords.x = kInch;
    GetDesignEnv().AbsCoords.y = kInch;
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
    EXPECT_EQ(Items(ITEM_TEXT), 1);
    EXPECT_EQ(Items(ITEM_DRAW), 5);  // four box sides and the leader
    EXPECT_EQ(Items(ITEM_POLY), 1);  // the arrowhead
}

TEST_F(RedlineCommandsTest, DeleteRedliningTitlesTheEraseAndEndsTheRedlineStep)
{
    ASSERT_EQ(DeleteRedliningCommand(0), 1);
    EXPECT_EQ(GetPromptCommand(), "Delete Redlining");
    EXPECT_TRUE(GetEnvironment().RedlineMode);
    EndActiveCommand();
    EXPECT_FALSE(GetEnvironment().RedlineMode);
}

TEST_F(RedlineCommandsTest, ThePropertiesStoreTheLayersDcodeAndColoursAndTheDefaults)
{
    CRedlinePropertiesDialog dialog(*m_table, 0);
    EXPECT_EQ(dialog.DefaultColor, ProgramColors().IndexFromName("yellow"));
    EXPECT_EQ(dialog.LayerColor, dialog.DefaultColor);
    std::string error;
    // 7 lies below the lowest D-code, 10, so Ok refuses it and quotes the typed text in the error.
    // The same dialog is then corrected and accepted, so a refusal must leave it usable.
    dialog.DCode = "7";
    EXPECT_FALSE(dialog.Ok(error));
    EXPECT_EQ(error, "D-Code: \"7\" is not a D-code (10 - 29999).");
    dialog.DCode = "20";
    dialog.LayerColor = 3;
    dialog.DefaultColor = ProgramColors().IndexFromName("red");
    // 0.01 is stored as 25400, a factor of 2,540,000 between the typed size and the stored one.
    dialog.LineSize = "0.01";
    ASSERT_TRUE(dialog.Ok(error)) << error;
    EXPECT_EQ(GetRedlineDCode(*m_table, 0), 20);
    // The layer colour goes to both the draw and the flash colour of the redline layer, while the
    // default colour goes to the options, by name. Different values, 3 and red, keep the two
    // apart.
    EXPECT_EQ(static_cast<int>(m_table->GetLayer(0)->GetRedlineLayer()->DrawColor), 3);
    EXPECT_EQ(static_cast<int>(m_table->GetLayer(0)->GetRedlineLayer()->FlashColor), 3);
    EXPECT_EQ(Options().display.Text("Redline Color"), ColorName(ProgramColors().IndexFromName("red")));
    EXPECT_EQ(Options().display.Int("Redline Size"), 25400);
}

// Opening the same file again reads a new design into the same table with the same design id:
// the redline D-code made for the old design is not taken for the new one, whose apertures lack it.
TEST_F(RedlineCommandsTest, ADesignReadAgainIntoTheSameTableMakesItsRedlineDcodeAgain)
{
    CApertureList& list = *m_table->GetApertureList();
    const int first = GetRedlineDCode(*m_table, 0);
    ASSERT_GE(first, 10);
    ASSERT_NE(list.GetAt(first), nullptr);
    // Asking again for an unchanged design must return the same D-code and not define another.
    ASSERT_EQ(GetRedlineDCode(*m_table, 0), first);

    m_table->Reset(0);
    m_table->InitAllLayers(false);
    // The reset does the table's part of a new read; the aperture is deleted by hand so that the
    // list lacks it, as a newly read design's list would.
    list.DeleteDCode(first, true);
    ASSERT_EQ(list.GetAt(first), nullptr);
    const int again = GetRedlineDCode(*m_table, 0);
    ASSERT_GE(again, 10);
    // The new D-code may have the same number as the old one, so the test looks at the aperture
    // behind it: round, and as wide as the redline size option.
    const CAperture* ap = list.GetAt(again);
    ASSERT_NE(ap, nullptr) << "D" << again << " is not defined";
    EXPECT_EQ(ap->GetShapeType(), ApShapeRound);
    EXPECT_EQ(ap->GetWidth(), Options().display.Int("Redline Size"));
}

}  // namespace
