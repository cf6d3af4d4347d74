// The main window's state record as the shell reads it from the environment and the services.
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "analysis/AnalysisResults.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/FrameRules.h"
#include "appsvc/StatusServices.h"
#include "shell/FrameState.h"

namespace {

class FrameStateTest : public shelltest::ProgramPortsTest {
protected:
    FrameStateTest() : ProgramPortsTest("framestate") {}
};

}  // namespace

TEST_F(FrameStateTest, NestedLoopsSlotsOptionsAndCountsReachTheRules)
{
    GetDesignEnv().DesignLoaded = 1;
    EXPECT_FALSE(CurrentFrameState().nestedLoop);
    EXPECT_TRUE(CommandUpdate(57601, CurrentFrameState()).enabled);
    // Raises one flag at a time and lowers it before the next pass, so each flag alone must be
    // enough to set nestedLoop.
    for (bool* flag : {&GetEnvironment().PumpingMessages, &GetEnvironment().WaitingForInput}) {
        *flag = true;
        // Taken while the flag is up; both commands below are judged against this one record.
        const tagFRAMESTATE s = CurrentFrameState();
        EXPECT_TRUE(s.nestedLoop);
        EXPECT_FALSE(CommandUpdate(57601, s).enabled) << "Open waits for the loop";
        EXPECT_TRUE(CommandUpdate(32822, s).enabled) << "Zoom In does not";
        *flag = false;
    }

    EXPECT_FALSE(CommandUpdate(32842, CurrentFrameState()).enabled) << "Recall 3 without a saved window";
    // Slots count from zero, so Recall 3 reads SavedViews[2]. Writing 0 to x1 alone turns the slot
    // into a saved window, so zero is a valid coordinate here and not the mark of an empty slot.
    GetDesignEnv().SavedViews[2].x1 = 0;
    EXPECT_TRUE(CurrentFrameState().recallSlots[2]);
    EXPECT_TRUE(CommandUpdate(32842, CurrentFrameState()).enabled);

    GetEnvironment().LoadDefaultViewTabs = true;
    EXPECT_EQ(CommandUpdate(33337, CurrentFrameState()).check, 1);
    // View Redlining is checked while redlining is shown, whatever command runs.
    Options().redlining.SetInt("Show Redlining", 0);
    // The mode is set opposite to the option in both halves, so a check mark that followed
    // RedlineMode would fail each time.
    GetEnvironment().RedlineMode = true;
    EXPECT_EQ(CommandUpdate(32981, CurrentFrameState()).check, 0);
    Options().redlining.SetInt("Show Redlining", 1);
    GetEnvironment().RedlineMode = false;
    EXPECT_EQ(CommandUpdate(32981, CurrentFrameState()).check, 1);
    GetDesignEnv().CrossProbe.Enabled = true;
    EXPECT_EQ(CommandUpdate(33299, CurrentFrameState()).check, 1);

    // The pane shows the errors the design's analysis results hold.
    AnalysisResults().total = 7;
    EXPECT_EQ(StatusPaneTexts(CurrentFrameState())[6], "Drc 7");
    // The handle has to be kept for EndProgress: the depth goes from 1 back to 0 only when this
    // bar is ended.
    const ProgressHandle bar = BeginProgress("Reading");
    EXPECT_EQ(CurrentFrameState().progressDepth, 1);
    EndProgress(bar);
    EXPECT_EQ(CurrentFrameState().progressDepth, 0);
}
