// Query > Measure through the dispatcher with typed points as the clicks: edge to edge and
// center to center between picked items, point to point with its rubber bands, the steps back on
// cancel, and that nothing in the design changes.
#include "ShellFixture.h"

#include "appsvc/PromptLine.h"
#include "appsvc/Units.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "shell/Dispatcher.h"
#include "shell/MeasureCommands.h"

namespace {

using shelltest::ShellTest;

constexpr int kMeasureEsc = 27;
constexpr int kBig = 30;  // round, 10,000 units across

class MeasureCommandsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_apertures->SetShape(kBig, ApShapeRound, 10000, 10000, 0, -1);
        CLayer* top = m_table->GetLayer(0);
        // Only shown layers are picked on.
        top->Visibility = 1;
        top->AddFlash({0, 0}, kBig, 0, 0, 0, false);
        top->AddFlash({30000, 0}, kBig, 0, 0, 0, false);
        top->AddDraw({0, 50000}, {40000, 50000}, kBig, 0, 0, 0, false);
        ASSERT_TRUE(SetUndoEnabled(true));
        ClearDesignChanged();
        m_undoBefore = GetUndoCount();
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        ShellTest::TearDown();
    }
    static int Send(int message, int key = 0)
    {
        return CurrentViewInputHandler()(tagVIEWEVENT{message, key, 0, 0, 0, 1});
    }
    static void Typed(int x, int y, int message = kMsgTypedPoint)
    {
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        Send(message);
    }
    static std::string Result(int dx, int dy, int distance)
    {
        return " DX:" + FormatCoord(dx) + "  DY:" + FormatCoord(dy) + "  Distance:" + FormatCoord(distance);
    }
    void ExpectNothingChanged() const
    {
        EXPECT_FALSE(IsDesignChanged());
        EXPECT_EQ(GetUndoCount(), m_undoBefore);
    }
    int m_undoBefore = 0;
};

}  // namespace

TEST_F(MeasureCommandsTest, TheMenuItemsAndButtonsAreAvailable)
{
    for (int number : {2150, 2160, 2170})
        EXPECT_TRUE(CanDispatchCommand(number)) << number;
}

TEST_F(MeasureCommandsTest, EdgeToEdgeMeasuresEachSecondPickAndStepsBackOnCancel)
{
    ASSERT_EQ(DispatchCommand(2160), 1);
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), 2160);
    EXPECT_EQ(GetPromptCommand(), "Measure Edge to Edge");
    EXPECT_EQ(GetPrompt(), "Select first item...");
    EXPECT_TRUE(IsPointEntryEnabled());
    EXPECT_TRUE(GetEnvironment().PickBoxShown);

    Typed(0, 0);
    EXPECT_EQ(MeasurePickCount(), 1);
    EXPECT_EQ(MeasureHighlightItems().size(), 1u);
    EXPECT_EQ(GetPrompt(), "Select second item...");

    // Diameters 10,000 with centres 30,000 apart on a line: a gap of 20,000 along x.
    Typed(30000, 0);
    EXPECT_EQ(MeasurePickCount(), 2);
    EXPECT_EQ(MeasureHighlightItems().size(), 2u);
    EXPECT_EQ(GetPrompt(), Result(20000, 0, 20000));

    // A further pick replaces the second item: the draw along y = 50,000 (half width 5,000).
    Typed(20000, 50000);
    EXPECT_EQ(GetPrompt(), Result(0, 40000, 40000));

    // A click on nothing drops the second item.
    Typed(500000, 500000);
    EXPECT_EQ(MeasurePickCount(), 1);
    EXPECT_EQ(MeasureHighlightItems().size(), 1u);
    EXPECT_EQ(GetPrompt(), "Select second item...");

    Typed(30000, 0);
    Send(kMsgKeyDown, kMeasureEsc);  // drops the second
    EXPECT_EQ(MeasurePickCount(), 1);
    Send(kMsgKeyDown, kMeasureEsc);  // forgets the first
    EXPECT_EQ(MeasurePickCount(), 0);
    EXPECT_TRUE(MeasureHighlightItems().empty());
    EXPECT_EQ(GetPrompt(), "Select first item...");
    EXPECT_TRUE(IsCommandActive());
    Send(kMsgKeyDown, kMeasureEsc);  // ends the command
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(GetPromptCommand(), "");
    EXPECT_EQ(GetPrompt(), "");
    EXPECT_FALSE(IsPointEntryEnabled());
    EXPECT_FALSE(GetEnvironment().PickBoxShown);
    EXPECT_EQ(CurrentCommand(), -1);
    ExpectNothingChanged();
}

TEST_F(MeasureCommandsTest, CenterToCenterMeasuresBetweenThePickReferencePoints)
{
    ASSERT_EQ(DispatchCommand(2150), 1);
    EXPECT_EQ(GetPromptCommand(), "Measure Center to Center");
    EXPECT_EQ(GetPrompt(), "select first item...");

    // The picks lie on the items' locations and centre lines: a flash is found at its centre while
    // its extents are not the aperture's. The flash counts from its centre, the draw from its
    // nearest end.
    Typed(0, 0);
    Typed(36000, 50000);
    EXPECT_EQ(GetPrompt(), Result(40000, 50000, 64031));
    // Its middle when that is nearer.
    Typed(21000, 50000);
    EXPECT_EQ(GetPrompt(), Result(20000, 50000, 53852));
    Typed(30000, 0);
    EXPECT_EQ(GetPrompt(), Result(30000, 0, 30000));

    // Another command ends it; its end step puts the drawing window back.
    ASSERT_EQ(DispatchCommand(2170), 1);
    EXPECT_EQ(MeasurePickCount(), 0);
    EXPECT_TRUE(MeasureHighlightItems().empty());
    EXPECT_EQ(GetPromptCommand(), "Measure");
    ExpectNothingChanged();
}

TEST_F(MeasureCommandsTest, PointToPointShowsBaseMinusEndAndTheAngle)
{
    ASSERT_EQ(DispatchCommand(2170), 1);
    EXPECT_EQ(GetPromptCommand(), "Measure");
    EXPECT_EQ(GetPrompt(), "enter base point...");
    EXPECT_EQ(MeasurePointState(), 0);

    Typed(0, 0);
    EXPECT_EQ(MeasurePointState(), 1);
    EXPECT_EQ(RubberBandCount(), 1);
    // A typed point without a click moves the live line's end.
    Typed(30000, -40000, 1109);
    EXPECT_EQ(GetPrompt(), Result(-30000, 40000, 50000) + "  Angle:306.87");

    // Straight below the base: 270 degrees; the line is fixed there.
    Typed(0, -50000);
    EXPECT_EQ(MeasurePointState(), 2);
    EXPECT_EQ(RubberBandCount(), 1);
    EXPECT_EQ(GetPrompt(), Result(0, 50000, 50000) + "  Angle:270.00");
    // Further clicks move the fixed end; to the right of the base DX is negative.
    Typed(10000, 0);
    EXPECT_EQ(MeasurePointState(), 2);
    EXPECT_EQ(GetPrompt(), Result(-10000, 0, 10000) + "  Angle:0.00");

    // Cancel: back to the live line, then to no base, then the end.
    Send(kMsgKeyDown, kMeasureEsc);
    EXPECT_EQ(MeasurePointState(), 1);
    EXPECT_EQ(RubberBandCount(), 1);
    Send(kMsgKeyDown, kMeasureEsc);
    EXPECT_EQ(MeasurePointState(), 0);
    EXPECT_EQ(RubberBandCount(), 0);
    EXPECT_EQ(GetPrompt(), "enter base point...");
    Send(kMsgKeyDown, kMeasureEsc);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(GetPrompt(), "");
    EXPECT_FALSE(IsPointEntryEnabled());

    // Ended by another command with a base held, its rubber band goes too.
    ASSERT_EQ(DispatchCommand(2170), 1);
    Typed(0, 0);
    ASSERT_EQ(DispatchCommand(2160), 1);
    EXPECT_EQ(RubberBandCount(), 0);
    ExpectNothingChanged();
}
