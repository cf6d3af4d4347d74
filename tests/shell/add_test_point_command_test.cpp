// Add Test Point through scripted view events: refused without generated test points, then picks
// that add test points while the command is current, and the end that clears it.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "appsvc/FakePorts.h"
#include "appsvc/PromptLine.h"
#include "commands/add/AddTestPoint.h"
#include "layers/Layer.h"
#include "layers/TestPointItems.h"
#include "netlist/testpoints/TestPointDialogs.h"
#include "shell/AddTestPointCommand.h"
#include "shell/Dispatcher.h"

namespace {

class AddTestPointCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        side.drawingWindow = true;
        CTestSetupDialog setup(*m_table, CurrentTestPointSettings());
        setup.top = true;
        setup.topLayerText = "6";
        setup.bottom = false;
        ASSERT_TRUE(setup.Ok()) << setup.Refusal();
        AddTestPointState() = tagADDTESTPOINT{};
        ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        AddTestPointState() = tagADDTESTPOINT{};
        ShellTest::TearDown();
    }
    apptest::FakeWindowSide side;
};

}  // namespace

TEST_F(AddTestPointCommandTest, RefusedWhileTheTestLayerIsEmpty)
{
    ShowAddTestPointDialog();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.text, "Test Point layer not previously generated or is empty.");
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(AddTestPointCommandTest, PicksAddTestPointsUntilTheCommandEnds)
{
    ASSERT_TRUE(StartAddTestPoints(0));
    EXPECT_EQ(CurrentCommand(), kCmdToolsTestPointAdd);
    EXPECT_EQ("select item...", GetPrompt());
    Type(0, 0);
    CLayer* testLayer = m_table->GetLayer(5);
    EXPECT_TRUE(testLayer->HasTestPoint(m_table->GetLayer(0)->GetItem(0)));
    Type(0, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.text, "Flash at selected point has a test point.");
    EXPECT_EQ(AddTestPointState().count, 1);
    EndActiveCommand();
    EXPECT_EQ(CurrentCommand(), -1);
    EXPECT_EQ(AddTestPointState().count, 0);
    EXPECT_EQ(AddTestPointState().signal, nullptr);
}
