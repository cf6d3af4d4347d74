// Analysis > DRC / MRC... (2330) through the dispatcher with a scripted "Analysis Setup" window:
// Run starts the analysis over the whole design, or in window mode over the drawn rectangle;
// Cancel and a missing window leave the passes as they were.
#include <functional>

#include "ShellFixture.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/DrcDialog.h"
#include "appsvc/PromptLine.h"
#include "commands/add/PointEntry.h"
#include "layers/Layer.h"
#include "macro/MacroRecorder.h"
#include "platform/Clock.h"
#include "shell/Dispatcher.h"
#include "shell/DrcCommand.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"
#include "support/Units.h"

namespace {

// Answers the dialog the way a user would: the script edits the model first, then press picks
// which of the model's endings is called. The return value tells the command whether to go on, so
// it is true only when Run was pressed and the model itself ended with Run.
struct DrcWindow final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowDrcDialog(CDrcDialogModel& dialog) override
    {
        ++shown;
        if (script)
            script(dialog);
        switch (press) {
        case CDrcDialogModel::End::Run:
            // Run can end in something other than Run, so the model's answer is compared instead
            // of returning true outright.
            return dialog.Run() == CDrcDialogModel::End::Run;
        case CDrcDialogModel::End::Close:
            dialog.Close();
            return false;
        case CDrcDialogModel::End::Cancel:
            dialog.Cancel();
            return false;
        case CDrcDialogModel::End::Stay:
            // Neither Cancel nor Close reaches the model here, so whatever the script changed is
            // still in it when the command gets its false.
            return false;  // the window went without an answer
        }
        return false;
    }
    int shown = 0;
    std::function<void(CDrcDialogModel&)> script;
    CDrcDialogModel::End press = CDrcDialogModel::End::Run;
};

class DrcCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterDrcCommand();
        SetClock(&clock);
        SetWindowDialogs(&window);
        HeadlessUiPort().Clear();
        m_table->GetLayer(2)->Type = LT_BOTTOM;
        AnalysisSetup().Reset();
        // Pass 0 gets two layers by index, the second being the one made a bottom layer above, so
        // that Run has something to analyse.
        AnalysisSetup().GetPass(0)->layers = {0, 2};
    }
    void TearDown() override
    {
        // Window mode leaves a command waiting for points. It is ended while the dialogs and the
        // clock are still installed; both are members of this fixture, so the globals pointing at
        // them are cleared afterwards.
        if (IsCommandActive())
            EndActiveCommand();
        SetWindowDialogs(nullptr);
        SetClock(nullptr);
        ShellTest::TearDown();
    }
    size_t Runs() const { return AnalysisResults().runs.size(); }

    // Time stands still unless a test advances it, which makes the delay between two typed corners
    // exact.
    CFixedClock clock{CFixedClock::MakeTime(2027, 1, 2), 1000};
    DrcWindow window;
};

TEST_F(DrcCommandTest, RunStartsTheAnalysisOverTheWholeDesign)
{
    window.script = [](CDrcDialogModel& d) { d.runName = "First"; };
    DispatchCommand(kCmdAnalysisDrc);
    EXPECT_EQ(window.shown, 1);
    ASSERT_EQ(Runs(), 1u);
    EXPECT_STREQ(AnalysisResults().runs.back()->GetName(), "First");
    EXPECT_STREQ(AnalysisSetup().GetName(), "First");
    EXPECT_FALSE(AnalysisSetup().HasSavedPasses());
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(DrcCommandTest, RunIsRecordedForTheMacroRecorder)
{
    SetMacroRecording(true);
    DispatchCommand(kCmdAnalysisDrc);
    const std::string recorded = MacroRecorderState().text;
    SetMacroRecording(false);
    ASSERT_EQ(Runs(), 1u);
    // With a start position of 0, rfind can match only at the beginning, so this checks that the
    // recorded text starts with DRC, not merely that it contains it.
    EXPECT_EQ(recorded.rfind("DRC", 0), 0u) << recorded;
    // Cancel records nothing.
    MacroRecorderState().text.clear();
    SetMacroRecording(true);
    window.press = CDrcDialogModel::End::Cancel;
    DispatchCommand(kCmdAnalysisDrc);
    EXPECT_EQ(MacroRecorderState().text, "");
    SetMacroRecording(false);
}

TEST_F(DrcCommandTest, WindowModeRunsOverTheDrawnRectangle)
{
    window.script = [](CDrcDialogModel& d) { d.windowMode = true; };
    DispatchCommand(kCmdAnalysisDrc);
    // In window mode the accepted dialog only starts the point entry. The run comes with the
    // second corner, which is typed 600 ms after the first so that it counts as a corner of its
    // own.
    EXPECT_EQ(Runs(), 0u);
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ(GetPromptCommand(), "Analysis");
    Type(0, 0);
    clock.AdvanceMs(600);
    Type(2 * kInch, kInch);
    ASSERT_EQ(Runs(), 1u);
    EXPECT_EQ(AnalysisSetup().window, TRct<int>(0, 0, 2 * kInch, kInch));
}

TEST_F(DrcCommandTest, CancelCloseAndNoWindowRunNothing)
{
    struct Case {
        const char* what;
        CDrcDialogModel::End press;
        bool installed;
        const char* passName;  // after the command
    };
    // The script renames the pass in each row that shows a window, and only Close keeps the new
    // name. In the last row no window is installed, so the script does not run and the name is
    // untouched.
    const Case cases[] = {
        {"cancel", CDrcDialogModel::End::Cancel, true, "DEFAULT"},
        {"close", CDrcDialogModel::End::Close, true, "RENAMED"},
        {"the window went", CDrcDialogModel::End::Stay, true, "DEFAULT"},
        {"no window", CDrcDialogModel::End::Run, false, "DEFAULT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The close row leaves RENAMED behind, so each row has to start from fresh passes.
        AnalysisSetup().Reset();
        window.shown = 0;
        window.press = c.press;
        window.script = [](CDrcDialogModel& d) { d.RenamePass(0, "RENAMED"); };
        SetWindowDialogs(c.installed ? &window : nullptr);
        DispatchCommand(kCmdAnalysisDrc);
        EXPECT_EQ(window.shown, c.installed ? 1 : 0);
        EXPECT_EQ(Runs(), 0u);
        // Guards the GetPass(0) call below, which needs a pass to exist.
        ASSERT_EQ(AnalysisSetup().GetPassCount(), 1);
        EXPECT_STREQ(AnalysisSetup().GetPass(0)->GetName(), c.passName);
        EXPECT_FALSE(AnalysisSetup().HasSavedPasses());
    }
}

TEST_F(DrcCommandTest, WithoutADesignTheDialogIsNotShown)
{
    GetDesignEnv().DesignLoaded = 0;
    // Called directly and not through the dispatcher, so that the command's own refusal is seen as
    // its return value.
    EXPECT_FALSE(RunDrcCommand());
    EXPECT_EQ(window.shown, 0);
}

}  // namespace
