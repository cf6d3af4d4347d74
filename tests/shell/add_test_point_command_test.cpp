// Add Test Point through scripted view events: refused without generated test points, then picks
// that add test points while the command is current, the end that clears it, and its recording.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/FakePorts.h"
#include "appsvc/PromptLine.h"
#include "commands/add/AddTestPoint.h"
#include "layers/Layer.h"
#include "layers/TestPointItems.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "netlist/testpoints/TestPointDialogs.h"
#include "shell/AddTestPointCommand.h"
#include "shell/Dispatcher.h"

namespace {

// Generates the test layer through the setup dialog's model, since the command works only on a
// layer set up that way. It then puts one flash at the origin for the tests to pick. The command's
// state and the test point settings are global, so both are prepared before each test.
class AddTestPointCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        side.drawingWindow = true;
        CTestSetupDialog setup(*m_table, CurrentTestPointSettings());
        setup.top = true;
        // Layer texts count from 1 and GetLayer from 0, so "6" is the layer the tests read as
        // GetLayer(5).
        setup.topLayerText = "6";
        setup.bottom = false;
        ASSERT_TRUE(setup.Ok()) << setup.Refusal();
        // Lets a pick find flashes, the only kind of item these tests put on the layer.
        CurrentTestPointSettings().Options |= kTestPointByFlash;
        AddTestPointState() = tagADDTESTPOINT{};
        ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        // Cleared after the command has ended, so that no count or signal is left for the next
        // test.
        AddTestPointState() = tagADDTESTPOINT{};
        ShellTest::TearDown();
    }
    apptest::FakeWindowSide side;
};

}  // namespace

TEST_F(AddTestPointCommandTest, RefusedWhileTheTestLayerIsEmpty)
{
    // The setup made the layer but no test points on it, and an empty layer is refused like a
    // missing one.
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
    // The same flash again: it is reported and not counted, so the count stays at 1.
    Type(0, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.text, "Flash at selected point has a test point.");
    EXPECT_EQ(AddTestPointState().count, 1);
    EndActiveCommand();
    EXPECT_EQ(CurrentCommand(), -1);
    EXPECT_EQ(AddTestPointState().count, 0);
    // The signal is cleared along with the count, so the state holds no pointer once the command
    // is over.
    EXPECT_EQ(AddTestPointState().signal, nullptr);
}

// A recorded run is one TESTPOINTADD block with a GO per pick; replayed, it adds the same test
// points without a dialog and leaves their count in $STATUS.
TEST_F(AddTestPointCommandTest, TheRecordedBlockReplaysToTheSameTestPoints)
{
    // A second flash at 254000 units, which is 0.1 inch and appears as 0.1 in the recorded GO.
    ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(254000, 0), 10, 0, 0, 0, false));
    CLayer* testLayer = m_table->GetLayer(5);
    SetMacroRecording(true);
    ASSERT_TRUE(StartAddTestPoints(0));
    Type(0, 0);
    Type(254000, 0);
    // The command ends while recording is still on, because the block is complete only with its
    // END line.
    EndActiveCommand();
    SetMacroRecording(false);
    // A copy, so the text to replay no longer depends on the recorder's state.
    const std::string recorded = MacroRecorderState().text;
    EXPECT_EQ(recorded, "TESTPOINTADD\n\tSide\t\t\"Top\"\n\tByFlash\t\t$$YES\n\tGO\t\t0, 0\n\tGO\t\t0.1, 0\nEND\n");
    ASSERT_EQ(testLayer->CountItems(false, ITEM_FLASH), 2);
    // Removes the picked test points, so that the two found after the replay can only come from
    // the macro.
    testLayer->DeleteTestPoints();
    ASSERT_EQ(testLayer->CountItems(false, ITEM_FLASH), 0);

    // The program's macro store, so that the run's count reaches $STATUS.
    SetMacroLibrary(macros.previous);
    // Turns the option off, so the replay finds the flashes only if the block's own ByFlash line
    // turns it on again.
    CurrentTestPointSettings().Options &= ~kTestPointByFlash;
    // The variable starts at -1, which no count can be, so a value that never arrived would show.
    // $$STATUS is copied within the macro, straight after the block.
    LoadMacroText("MACRO Main\nSETGLOBAL $status = -1\n" + recorded + "SET $status = $$STATUS\nENDMACRO\n",
                  "replay.mac");
    ASSERT_EQ(1, RunMacroByName("Main"));
    SetMacroLibrary(&macros);
    EXPECT_EQ(0, LastMacroError()) << LastMacroErrorMessage();
    EXPECT_FALSE(IsCommandActive());
    EXPECT_TRUE(Boxes().empty()) << "no dialog, no question";
    EXPECT_EQ(testLayer->CountItems(false, ITEM_FLASH), 2);
    EXPECT_TRUE(testLayer->HasTestPoint(m_table->GetLayer(0)->GetItem(1)));
    const int status = FindMacroVariable("status");
    // A negative index means the variable was not found, so it is checked before it is used to
    // fetch the value.
    ASSERT_GE(status, 0);
    const CMacroVariable& v = MacroVariableAt(status);
    // The value may be held as an integer or as a real, so both are compared as a double. It is 1
    // and not 2 because each GO sets the count for its own pick.
    EXPECT_EQ(v.type == kVarInteger ? static_cast<double>(v.integer) : v.real, 1.0) << "the last GO added one";
}
