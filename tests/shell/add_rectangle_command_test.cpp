// Add > Rectangle through the dispatcher with scripted view events: two points give the
// rectangle (click-click and press-drag-release; a double click gives one point), the recorder
// gets its five corners, undo takes it back, and an NC layer gets a clockwise mill path.
#include <gtest/gtest.h>

#include "support/Units.h"

#include "ShellFixture.h"
#include "appsvc/FakePorts.h"
#include "appsvc/PromptLine.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "macro/MacroRecorder.h"
#include "model/DbItem.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "platform/Clock.h"
#include "shell/AddRectangleCommand.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "view/ViewWindow.h"

namespace {

// Runs the command on a fixed clock, because a second corner counts only after some time has
// passed and at another place. The tests move the clock themselves, so nothing depends on real
// time. TearDown ends the command before it takes the clock away.
class AddRectangleCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterAddRectangleCommand();
        SetClock(&clock);
        side.drawingWindow = true;
        GetDesignEnv().ActiveLayer = 0;
        GetDesignEnv().CurrentDcode = 10;
        GetDesignEnv().Undo = 1;
        ASSERT_TRUE(ResetUndo());
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        // Recording is global state, so it is switched off here even if a test left it on.
        SetMacroRecording(false);
        SetClock(nullptr);
        ShellTest::TearDown();
    }
    void Escape() { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 27, 0, 0, 0, 1}); }
    int Count(int layer, int type) { return m_table->GetLayer(layer)->CountItems(false, type); }

    CFixedClock clock{CFixedClock::MakeTime(2026, 12, 17), 1000};
    apptest::FakeWindowSide side;
};

}  // namespace

TEST_F(AddRectangleCommandTest, TwoPointsGiveARectangleAndUndoTakesItBack)
{
    // Recording is on before the command starts, so that the finished rectangle reaches the
    // recorder's text.
    SetMacroRecording(true);
    ASSERT_TRUE(RunCommandOperation(kCmdAddRectangle, 0));
    ASSERT_TRUE(IsCommandActive());
    EXPECT_TRUE(IsPointEntryEnabled());
    EXPECT_EQ(kCmdAddRectangle, CurrentCommand());
    EXPECT_EQ("enter first point...", GetPrompt());

    // The first corner is the upper right one, so the recorded corner order below cannot simply be
    // the order of the clicks.
    Type(2 * kInch, kInch);
    EXPECT_EQ("enter second point...", GetPrompt());
    // Too soon, then at the same point: neither is the second corner.
    clock.AdvanceMs(100);
    Type(0, 0);
    clock.AdvanceMs(600);
    Type(2 * kInch, kInch);
    EXPECT_EQ(0, Count(0, ITEM_POLY));
    // Accepted without moving the clock again: 700 ms have passed since the first corner, and the
    // refused click at the same point did not restart the wait.
    Type(0, 0);
    EXPECT_EQ(1, Count(0, ITEM_POLY));
    EXPECT_EQ("enter first point...", GetPrompt());
    EXPECT_EQ(TPt<int>(0, 0), TPt<int>(GetDesignEnv().AbsCoords.x, GetDesignEnv().AbsCoords.y));
    // The corners are in inches and run (0,0), (0,1), (2,1), (2,0) and back to (0,0). They start
    // at the lower left whichever corner was clicked first, and the fifth closes the outline.
    EXPECT_NE(std::string::npos, MacroRecorderState().text.find("ADDDRAW\t\t0, 0, 0, 1, 2, 1, 2, 0, 0, 0\n"))
        << MacroRecorderState().text;
    ASSERT_EQ(1, GetUndoCount());
    EXPECT_EQ("Add Rectangle", GetUndoCaption(0));

    // The command stays; Escape drops a first point, then ends it, and the radius goes back to 0.
    SetRectangleCornerRadius(1000);
    Type(kInch, kInch);
    Escape();
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ("enter first point...", GetPrompt());
    Escape();
    EXPECT_FALSE(IsCommandActive());
    EXPECT_FALSE(IsPointEntryEnabled());
    // The radius was set to 1000 above, so a 0 here shows that ending the command reset it.
    EXPECT_EQ(0, GetRectangleCornerRadius());
    EXPECT_EQ(-1, CurrentCommand());

    // The undo frame outlives the command, so the rectangle can still be taken back.
    UndoLast(false);
    EXPECT_EQ(0, Count(0, ITEM_POLY));
}

TEST_F(AddRectangleCommandTest, PressDragReleaseAndTheDcodeCheck)
{
    // An undefined D-code does not start the command.
    GetDesignEnv().CurrentDcode = 30;
    EXPECT_FALSE(StartAddRectangle());
    EXPECT_FALSE(IsCommandActive());
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ("D30 is not a valid D-Code for draws.\nUse only Round/Square/Rect.", Boxes().back().request.text);

    // A code other than the fixture's 10, so that the check on the polygon below shows the current
    // D-code was used.
    GetDesignEnv().CurrentDcode = 11;
    ASSERT_TRUE(StartAddRectangle());
    // The press is placed by converting world (0,0) to pixels, so it does not depend on the view's
    // scale.
    const CPoint a = WorldToPixel(TPt<int>(0, 0));
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgLButtonDown, 0, 0, a.x, a.y, 1});
    clock.AdvanceMs(700);
    // The release counts as the second corner because it comes 700 ms later and 40 pixels across
    // and 30 up from the press. Pixel y grows downwards, hence the minus.
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgLButtonUp, 0, 0, a.x + 40, a.y - 30, 1});
    EXPECT_EQ(1, Count(0, ITEM_POLY));
    auto* poly = dynamic_cast<CDbPoly*>(m_table->GetLayer(0)->GetLastItem());
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(11, poly->GetDCodeValue());
}

TEST_F(AddRectangleCommandTest, OnAnNcLayerAClockwiseMillPath)
{
    GetDesignEnv().ActiveLayer = 1;
    // Tool 0 means that no tool is active, so the start is refused before any point is asked for.
    GetDesignEnv().CurrentTool = 0;
    EXPECT_FALSE(StartAddRectangle());
    EXPECT_EQ("Active tool is 0!\nPlease change before adding drill/mill data.", Boxes().back().request.text);
    GetDesignEnv().CurrentTool = 1;
    SetMacroRecording(true);
    ASSERT_TRUE(StartAddRectangle());
    EXPECT_EQ("Adding Rectanglular Mill Path", GetPromptCommand());
    Type(0, 0);
    // The mill path goes through the same wait between corners as the polygon does.
    clock.AdvanceMs(600);
    Type(kInch, kInch);
    ASSERT_EQ(1, Count(1, ITEM_MILL_PATH));
    // Up the left side, across the top, down the right side and back: clockwise with y pointing
    // up. It is recorded as ADDROUT where a Gerber layer gives ADDDRAW.
    EXPECT_NE(std::string::npos, MacroRecorderState().text.find("ADDROUT\t\t0, 0, 0, 1, 1, 1, 1, 0, 0, 0\n"))
        << MacroRecorderState().text;
}
