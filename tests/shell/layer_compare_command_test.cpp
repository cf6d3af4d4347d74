// Analysis > Layer Compare through the dispatcher: what the list dialog hands to the compare run,
// at once or after the window's two points, and the macro's run without the dialog.
#include <gtest/gtest.h>

#include <functional>

#include "ShellFixture.h"
#include "analysis/LayerCompareDialogs.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "shell/CommandState.h"
#include "shell/LayerCompareCommand.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

// The list dialog as the user works it: the test's steps, then Run (true) or not.
struct LayerCompareDialogs : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowLayerCompare(CCompareMultipleLayersDialog& dialog) override
    {
        ++shown;
        if (steps)
            steps(dialog);
        if (run)
            dialog.Run();
        return run;
    }
    std::function<void(CCompareMultipleLayersDialog&)> steps;
    bool run = true;
    int shown = 0;
};

class LayerCompareCommandTest : public shelltest::CommandTest<LayerCompareDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        for (int n : {0, 2, 3})
            ASSERT_TRUE(m_table->GetLayer(n)->AddFlash({0, 0}, 10, 0, 0, 0, false));
    }
    // The compare runs begun.
    size_t CompareRuns() const
    {
        size_t n = 0;
        for (const auto& e : LogEntries())
            n += e.text.rfind("Begin Layer Compare - (", 0) == 0 ? 1 : 0;
        return n;
    }
};

TEST_F(LayerCompareCommandTest, RunHandsTheShownPairsOverAtOnce)
{
    dialogs.steps = [](CCompareMultipleLayersDialog& d) { d.Entries() = {{0, 2, 10, 5}, {-1, 3, 0, 0}}; };
    ASSERT_TRUE(RunCommandOperation(2260, 0));
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(CompareRuns(), 1u);
    EXPECT_FALSE(IsCommandActive());
    // The entries were kept, the one that names no layer among them.
    CLayerComparisonEntries kept;
    LoadLayerComparisonEntries(kept);
    EXPECT_EQ(kept.size(), 2u);

    dialogs.run = false;  // Close or Cancel: nothing runs
    ASSERT_TRUE(RunCommandOperation(2260, 0));
    EXPECT_EQ(CompareRuns(), 1u);
}

TEST_F(LayerCompareCommandTest, WindowOptionRunsAfterTheTwoPoints)
{
    dialogs.steps = [](CCompareMultipleLayersDialog& d) {
        d.Entries() = {{0, 2, 10, 5}, {0, 99, 0, 0}, {3, 2, 0, 1}};
        d.SetWindow(true);
    };
    ASSERT_TRUE(RunCommandOperation(2260, 0));
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ(CompareRuns(), 0u);
    const tagLAYERCOMPAREWINDOWRUN& run = LayerCompareWindowRun();
    EXPECT_EQ(run.entries, (CLayerComparisonEntries{{0, 2, 10, 5}, {3, 2, 0, 1}}));
    EXPECT_TRUE(run.window);
    EXPECT_FALSE(run.selectGroup);
    Type(1000, 1000);
    Type(0, 2000);
    EXPECT_EQ(CompareRuns(), 1u);
    EXPECT_TRUE(LayerCompareOptions().window);
}

TEST_F(LayerCompareCommandTest, MacroRunComparesTheSettingsPairWithoutTheDialog)
{
    GetDesignEnv().MacroRunning = 1;
    GetDesignEnv().LayerCompare.Layer1 = 0;
    GetDesignEnv().LayerCompare.Layer2 = 3;
    ASSERT_TRUE(RunCommandOperation(2260, 0));
    EXPECT_EQ(dialogs.shown, 0);
    EXPECT_EQ(CompareRuns(), 1u);
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
