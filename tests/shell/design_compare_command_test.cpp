// Analysis > Design Compare: the other design read apart, each pair's differences, the summary,
// and the differences handed over on the clipboard to a second instance.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisError.h"
#include "analysis/LayerCompare.h"
#include "analysis/LayerCompareDialogs.h"
#include "appsvc/Env.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "netlist/external/ExternalNets.h"
#include "shell/DesignCompareCommand.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

// Stands in for the user: it fills in the pairs and runs the compare, or with run = false cancels
// without running. It also records how often it was shown and whether it was in design mode.
struct DesignCompareDialogs : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowLayerCompare(CCompareMultipleLayersDialog& dialog) override
    {
        ++shown;
        designMode = dialog.IsDesignCompare();
        // The pairs must be in the dialog before Run, which works on them.
        dialog.Entries() = entries;
        if (run)
            dialog.Run();
        return run;
    }
    CLayerComparisonEntries entries;
    bool run = true;
    bool designMode = false;
    int shown = 0;
};

// Records each attempt before it answers, so a refused start is counted as well. Its error text
// ends up in the log message.
struct FakeInstanceStart : IInstanceStart {
    bool Start(const std::vector<std::string>& argv, std::string& error) override
    {
        starts.push_back(argv);
        if (!works)
            error = "refused";
        return works;
    }
    std::vector<std::vector<std::string>> starts;
    bool works = true;
};

// SetUp saves the open design as the other one, so the two start equal on their layers and each
// pad a test adds later is one difference.
class DesignCompareCommandTest : public shelltest::CommandTest<DesignCompareDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        SetInstanceStart(&start);
        // The other design is this one as it was: two pads on the top layer, one on layer 3,
        // and an external net of its own.
        Pad(0, 0, 0);
        Pad(0, 5000, 0);
        Pad(2, 0, 0);
        CExternalNets* nets = CreateExternalNets();
        auto pt = std::make_unique<CExternalNetPt>();
        pt->location = TPt<int>(1000, 2000);
        pt->side = ExNetTop;
        pt->padWidth = 5000;
        nets->AddPt(std::move(pt), StringId("B1"));
        m_other = m_folder.Path() + "/rev-a.prdx";
        CDesignFileContext ctx(m_table.get());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test reads it.
        std::ofstream(m_other, std::ios::binary) << DesignFileText(ctx);
        // The net B1 was needed only in the saved file. The open design now gets a different net,
        // so a test can tell whether reading the other design replaced it.
        DeleteExternalNets();
        CreateExternalNets()->AppendNet(StringId("MINE"));
        // With a macro running, results go to the log and no box appears; the test of the boxes
        // sets this back to 0.
        GetDesignEnv().MacroRunning = 1;
    }
    void TearDown() override
    {
        DeleteExternalNets();
        // The fake starter is a member of the fixture, so the program's own one is put back before
        // it is destroyed.
        SetInstanceStart(&ProgramInstanceStart());
        CommandTest::TearDown();
    }
    // Layers are counted from 0 here but from 1 in the messages: index 2 is logged as "Layer 3". A
    // failed ASSERT leaves only this helper, not the test that called it.
    void Pad(int layer, int x, int y) { ASSERT_TRUE(m_table->GetLayer(layer)->AddFlash({x, y}, 10, 0, 0, 0, false)); }
    // Giving the pairs directly skips the dialog; a null second argument brings it up.
    bool Compare(const CLayerComparisonEntries& entries) { return RunDesignCompare(&m_other, &entries); }
    // Compares whole entries, so a text that is just part of a longer message does not count.
    bool Logged(const std::string& text) const
    {
        for (const auto& e : LogEntries())
            if (e.text == text)
                return true;
        return false;
    }

    FakeInstanceStart start;
    std::string m_other;
};

TEST_F(DesignCompareCommandTest, NoDifferencesStartsNothing)
{
    // Each pair starts with the two layer indices and ends with the most differences to look for,
    // here 10.
    EXPECT_TRUE(Compare({{0, 0, 0, 10}, {2, 2, 0, 10}}));
    EXPECT_TRUE(Logged("No differences found."));
    EXPECT_TRUE(start.starts.empty());
    EXPECT_TRUE(side.clipboard.empty());
    EXPECT_TRUE(AnalysisResults().lists.empty());
    EXPECT_TRUE(LogHas("Begin Design Compare: " + m_other));
    EXPECT_TRUE(LogHas("End Design Compare"));
    // A macro's compare shows no box.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DesignCompareCommandTest, DifferencesGoToTheClipboardAndASecondInstance)
{
    Pad(0, 10000, 0);
    EXPECT_TRUE(Compare({{0, 0, 0, 10}, {2, 2, 0, 10}}));
    EXPECT_TRUE(Logged("Layer 1 vs. 1 - 1 differences found."));
    EXPECT_TRUE(Logged("1 total differences found. Use Navigator to View differences."));
    // Two pairs were compared, but the one on layer 3 found nothing and adds no list.
    ASSERT_EQ(AnalysisResults().lists.size(), 1u);
    EXPECT_STREQ(AnalysisResults().lists[0]->GetName(), "Design Compare - rev-a.prdx: Layer 1 vs. 1");
    // rfind with position 0 can match only at the start, so this checks that the text begins with
    // "$Analysis".
    EXPECT_EQ(side.clipboard.rfind("$Analysis", 0), 0u);
    EXPECT_NE(side.clipboard.find("Design Compare - rev-a.prdx"), std::string::npos);
    ASSERT_EQ(start.starts.size(), 1u);
    // The second instance is the running program itself, whose path Linux gives through
    // /proc/self/exe.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(start.starts[0], (std::vector<std::string>{program, m_other, "-IDCANALYSIS"}));
    // The other design's external nets stayed with it.
    ASSERT_NE(GetExternalNets(), nullptr);
    // Both designs have external nets, so reading the other one must leave MINE in place and not
    // bring in B1.
    EXPECT_NE(GetExternalNets()->FindNet(StringId("MINE")), nullptr);
    EXPECT_EQ(GetExternalNets()->FindNet(StringId("B1")), nullptr);
}

TEST_F(DesignCompareCommandTest, SummaryTextsAndBoxes)
{
    GetDesignEnv().MacroRunning = 0;
    struct Case {
        int extraPads;
        int maximum;
        std::string log, box;
    } cases[] = {
        {0, 10, "No differences found.", "Design Compare: No differences found."},
        {2, 10, "2 total differences found. Use Navigator to View differences.",
         "Design Compare: 2 total differences found.\n\nUse Navigator to View differences."},
        {3, 2, "Specifed maximum differences reached for at least one layer pair.",
         "Design Compare: 3 total differences found.\nSpecifed maximum errors reached for at least one layer "
         "pair.\n\nUse Navigator to View errors."},
    };
    // Kept across the cases, since pads are never removed: the cases add 0, 2 and 1 pads, for
    // totals of 0, 2 and 3.
    int placed = 0;
    for (const Case& c : cases) {
        for (; placed < c.extraPads; ++placed)
            Pad(0, 10000 + placed * 5000, 0);
        // Leaves only this case's box for the check below. The log is not cleared, but each case
        // expects a different text, so an earlier entry cannot match.
        HeadlessUiPort().Clear();
        EXPECT_TRUE(Compare({{0, 0, 0, c.maximum}}));
        EXPECT_TRUE(Logged(c.log)) << c.log;
        ASSERT_FALSE(Texts().empty()) << c.log;
        EXPECT_EQ(Texts().back(), c.box);
    }
}

TEST_F(DesignCompareCommandTest, AllDifferencesIgnoredLeaveTheClipboardAlone)
{
    Pad(0, 10000, 0);
    ASSERT_TRUE(Compare({{0, 0, 0, 10}}));
    ASSERT_EQ(AnalysisResults().lists.size(), 1u);
    for (CAnalysisError* e : AnalysisResults().lists[0]->Errors())
        AnalysisResults().ignored.Append(e->Clone());
    // The first compare filled both, so they are emptied to show that the second adds nothing.
    side.clipboard.clear();
    start.starts.clear();
    EXPECT_TRUE(Compare({{0, 0, 0, 10}}));
    // The difference is still found and counted, but as ignored, so there is nothing to hand over.
    EXPECT_TRUE(Logged("Layer 1 vs. 1 - 1 differences ignored."));
    EXPECT_TRUE(Logged("1 total differences ignored."));
    EXPECT_TRUE(side.clipboard.empty());
    EXPECT_TRUE(start.starts.empty());
}

// Handing over is best effort, but a failure is logged and the compare still succeeds.
TEST_F(DesignCompareCommandTest, ClipboardAndStartFailuresAreLogged)
{
    Pad(0, 10000, 0);
    side.clipboardRefuses = true;
    EXPECT_TRUE(Compare({{0, 0, 0, 10}}));
    EXPECT_TRUE(Logged("Design Compare: the differences could not be put on the clipboard."));
    // The clipboard comes first: if it refuses, the second instance would have nothing to pick up
    // and is not started.
    EXPECT_TRUE(start.starts.empty());
    side.clipboardRefuses = false;
    start.works = false;
    EXPECT_TRUE(Compare({{0, 0, 0, 10}}));
    // This one attempt comes from the second compare; the first never got as far as a start.
    EXPECT_EQ(start.starts.size(), 1u);
    EXPECT_TRUE(Logged("Design Compare: the second instance could not be started: refused."));
}

TEST_F(DesignCompareCommandTest, TheDialogGivesThePairsAndCancelReadsNothingMore)
{
    Pad(2, 10000, 0);
    dialogs.entries = {{2, 2, 0, 10}};
    EXPECT_TRUE(RunDesignCompare(&m_other, nullptr));
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_TRUE(dialogs.designMode);
    EXPECT_TRUE(Logged("Layer 3 vs. 3 - 1 differences found."));

    dialogs.run = false;
    // Counted before the cancelled run, to show that it leaves the earlier results as they were.
    const size_t lists = AnalysisResults().lists.size();
    EXPECT_FALSE(RunDesignCompare(&m_other, nullptr));
    EXPECT_TRUE(Logged("User aborted."));
    EXPECT_EQ(AnalysisResults().lists.size(), lists);
}

TEST_F(DesignCompareCommandTest, AFileThatCannotBeReadEndsTheRun)
{
    const std::string missing = m_folder.Path() + "/none.prdx";
    EXPECT_FALSE(RunDesignCompare(&missing, nullptr));
    EXPECT_TRUE(Logged("Can't open " + missing));
    // The file is read before the pairs are asked for, so a failed read never shows the dialog.
    EXPECT_EQ(dialogs.shown, 0);
    // A pair naming no layer of its design compares nothing.
    EXPECT_TRUE(Compare({{0, 400, 0, 10}, {-3, 0, 0, 10}}));
    EXPECT_TRUE(Logged("No differences found."));
}

TEST_F(DesignCompareCommandTest, TheMenuCommandAsksForTheFile)
{
    // No file chosen: nothing is read.
    ASSERT_TRUE(RunCommandOperation(1005, 0));
    EXPECT_FALSE(LogHas("Begin Design Compare"));
}

}  // namespace
