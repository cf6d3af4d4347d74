// Add > Polygon through its view handlers: the Draw mode's points close into a polygon (End
// closes from the last point), Escape drops the points and then ends; the Select mode picks a
// border of draws and offers the outset button; the dialog's Cancel starts nothing.
#include <gtest/gtest.h>

#include "support/Units.h"

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/add/AddPolygon.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "shell/AddPolygonCommand.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"

namespace {

// Starts the command past its dialog with StartAddPolygonPoints and feeds points and keys to the
// view's input handler. The pour settings in the design environment choose the mode, so a test
// sets them before the start.
class AddPolygonCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        GetDesignEnv().ActiveLayer = 0;
        GetDesignEnv().CurrentDcode = 10;
        GetDesignEnv().Undo = 1;
        // The pour record is global. A fresh one keeps a BorderSource or DestLayer set by one test
        // out of the next.
        GetDesignEnv().ApPour = tagAP_POUR();
        GetDesignEnv().ApPour.FillMethod = 0;
        ASSERT_TRUE(ResetUndo());
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        ShellTest::TearDown();
    }
    void Escape() { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 27, 0, 0, 0, 1}); }
    // End is sent as a key release, unlike Escape, which is sent as a key press.
    void End() { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyUp, 0x23, 0, 0, 0, 1}); }
    int Count(int type) { return m_table->GetLayer(0)->CountItems(false, type); }
};

}  // namespace

TEST_F(AddPolygonCommandTest, DrawnPointsCloseIntoAPolygonAndEscapeEnds)
{
    ASSERT_TRUE(StartAddPolygonPoints());
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ("enter first point...", GetPrompt());
    Type(0, 0);
    EXPECT_EQ("enter next point...[End] to close", GetPrompt());
    Type(kInch, 0);
    Type(kInch, kInch);
    Type(0, kInch);
    // The first corner is not repeated: four points are held, and End supplies the side from the
    // last back to the first.
    EXPECT_EQ(AddPolygonDrawState().corners.size(), 4u);
    End();
    EXPECT_EQ(1, Count(ITEM_POLY)) << GetPrompt();
    EXPECT_EQ("enter first point...", GetPrompt());
    // The points made no undo frames of their own; only the closed polygon did.
    ASSERT_EQ(1, GetUndoCount());
    EXPECT_EQ("Add Polygon", GetUndoCaption(0));

    // Starts a second outline to show the two stages of Escape: the first press drops both points
    // but keeps the command, the second ends it. The finished polygon stays.
    Type(0, 0);
    Type(kInch, 0);
    Escape();
    EXPECT_TRUE(IsCommandActive());
    EXPECT_TRUE(AddPolygonDrawState().corners.empty());
    Escape();
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(1, Count(ITEM_POLY));
}

TEST_F(AddPolygonCommandTest, SelectModePicksABorderAndOffersTheOutsetButton)
{
    CLayer* layer = m_table->GetLayer(0);
    // Four draws with the same D-code, joined end to end into a closed one-inch square.
    ASSERT_TRUE(layer->AddDraw({0, 0}, {kInch, 0}, 10, 0, 0, 0, false));
    ASSERT_TRUE(layer->AddDraw({kInch, 0}, {kInch, kInch}, 10, 0, 0, 0, false));
    ASSERT_TRUE(layer->AddDraw({kInch, kInch}, {0, kInch}, 10, 0, 0, 0, false));
    ASSERT_TRUE(layer->AddDraw({0, kInch}, {0, 0}, 10, 0, 0, 0, false));
    GetDesignEnv().ApPour.BorderSource = 1;
    ASSERT_TRUE(StartAddPolygonPoints());
    EXPECT_EQ("select polygon border...", GetPrompt());
    EXPECT_EQ("Enable Outset", StatusButtonText());
    PressStatusButton();
    EXPECT_EQ("Disable Outset", StatusButtonText());
    // The second press turns the outset off again, so the pick below makes a polygon without it.
    PressStatusButton();
    // Half way along the bottom side. One pick there follows the whole border, and the polygon
    // replaces all four draws.
    Type(kInch / 2, 0);
    EXPECT_EQ(1, Count(ITEM_POLY));
    EXPECT_EQ(0, Count(ITEM_DRAW));
    EndActiveCommand();
    EXPECT_EQ("", StatusButtonText());
}

TEST_F(AddPolygonCommandTest, DestinationOnAnNCLayerIsRefused)
{
    m_table->GetLayer(1)->Type = LT_NC;
    // The active layer is still 0, so it is the destination that causes the refusal.
    GetDesignEnv().ApPour.DestLayer = 1;
    EXPECT_FALSE(StartAddPolygonPoints());
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(AddPolygonCommandTest, TheDialogWithoutAWindowStartsNothing)
{
    EXPECT_FALSE(AddPolygonCommand());
    EXPECT_FALSE(IsCommandActive());
}
