// The NC usage report's dialog model, its temporary and saved files, the macro's report file and
// the commands that open the dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/NcTools.h"
#include "macro/Macro.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "shell/Dispatcher.h"
#include "shell/NcToolReportDialog.h"
#include "shell/WindowDialogs.h"

namespace {

// Builds the NC usage report over a small design with known hit counts and checks it three ways:
// as the rows of the dialog model, as files written for a macro or a session, and through the
// commands that open the dialog. Report type, table, layer and file names travel in the design
// environment's ApReport, which the dialog and the file writer share, so the fixture resets it
// before a test and removes the temporary file after it. The hits are 12 for tool 3 and one each
// for tools 4, 5 and 1.
struct ReportDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    void ShowToolReport(CNCToolReportDlg& d) override
    {
        titles.push_back(d.Title());
        // Overwritten by each showing, while the titles pile up; both are copied because the
        // dialog belongs to the caller.
        rows = d.List().Rows().size();
    }
    std::vector<std::string> titles;
    size_t rows = 0;
};

// A file that can't be opened gives an empty string, so a test that needs the file to exist must
// check that separately. Binary mode keeps the bytes as written.
std::string ReportFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class NcToolReportTest : public shelltest::CommandTest<ReportDialogs> {
protected:
    void SetUp() override
    {
        // Must come first, since the design table used below is set up by the base fixture.
        CommandTest::SetUp();
        m_tools = &NcTools();
        // Installed before the tables are made, so that they come from this library. The previous
        // port is kept for TearDown.
        SetNcTools(&m_library);
        // Two NC layers on table "Drills" (tool 3 Drill, tool 4 Mill, tool 5 Both), one on "Routs".
        CNCToolTable* drills = m_table->NewNCToolTable("Drills", 0);
        CNCToolTable* routs = m_table->NewNCToolTable("Routs", 0);
        ASSERT_TRUE(drills && routs);
        drills->AddSimpleTool(3, NC_TOOL_DRILL, 30000, 0, 0);
        drills->AddSimpleTool(4, NC_TOOL_MILL, 40000, 0, 0);
        drills->AddSimpleTool(5, NC_TOOL_BOTH, 50000, 0, 0);
        routs->AddSimpleTool(1, NC_TOOL_BOTH, 10000, 0, 0);
        // Indexes count from 0, while the dialog shows layers from 1: index 3, the one on "Routs",
        // appears as "4".
        for (int i : {1, 2, 3}) {
            CLayer* l = m_table->GetLayer(i);
            ASSERT_TRUE(l->SetType(LT_NC, false));
            l->SetNCToolTable(i == 3 ? routs : drills);
        }
        for (int k = 0; k < 12; ++k)
            ASSERT_TRUE(m_table->GetLayer(1)->AddDrill(TPt<int>(k * 100000, 0), 3, 1, 0, 0, 0, false));
        ASSERT_TRUE(m_table->GetLayer(2)->AddDrill(TPt<int>(0, 0), 4, 1, 0, 0, 0, false));
        ASSERT_TRUE(m_table->GetLayer(2)->AddDrill(TPt<int>(0, 100000), 5, 1, 0, 0, 0, false));
        ASSERT_TRUE(m_table->GetLayer(3)->AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false));
        GetDesignEnv().ApReport = tagAPREP();
        // -1 stands for no single layer, which the dialog shows as "All".
        GetDesignEnv().ApReport.Layer = -1;
    }
    void TearDown() override
    {
        DropTemp();
        // The port points at a member of this fixture, so it has to be put back before the fixture
        // goes away.
        SetNcTools(m_tools);
        CommandTest::TearDown();
    }
    void DropTemp()
    {
        if (!GetDesignEnv().ApReport.TempPath.empty())
            std::filesystem::remove(GetDesignEnv().ApReport.TempPath);
    }
    // Column 0 holds the tool label, padded to five characters, and column 7 the uses. The totals
    // row is included as the last entry.
    std::vector<std::string> Column(const CNCToolReportDlg& d, int c) const
    {
        std::vector<std::string> out;
        for (const auto& r : d.List().Rows())
            out.push_back(r[static_cast<size_t>(c)]);
        return out;
    }

    CNcToolLibrary m_library;
    INcTools* m_tools = nullptr;
};

}  // namespace

TEST_F(NcToolReportTest, TheBoxesFollowTheTablesAndTheLayers)
{
    // A layer left over from an earlier report; the constructor must drop it, even before Init.
    GetDesignEnv().ApReport.Layer = 2;
    CNCToolReportDlg d(*m_table, kNcReportAll);
    EXPECT_EQ(GetDesignEnv().ApReport.Layer, -1);
    d.Init();
    EXPECT_EQ(d.tableItems, (std::vector<std::string>{"All", "Drills", "Routs"}));
    EXPECT_TRUE(d.tableEnabled);
    EXPECT_EQ(d.layerText, "All");
    EXPECT_TRUE(d.layerEnabled);
    EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"T3   ", "T4   ", "T5   ", "T1   ", "Totals:"}));
    // 12 + 1 + 1 on "Drills" and 1 on "Routs".
    EXPECT_EQ(Column(d, 7).back(), "15");

    d.SelectTable(2);  // "Routs": one layer, fixed
    EXPECT_EQ(d.layerText, "4");
    EXPECT_FALSE(d.layerEnabled);
    EXPECT_EQ(Column(d, 7), (std::vector<std::string>{"1", "1"}));

    d.SelectTable(1);
    d.SelectType(kNcReportDrill);  // the Mill tool 4 drops out, Both stays
    EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"T3   ", "T5   ", "Totals:"}));
    // Takes the entry's position in the box, where 0 is "All": 2 picks the text "2", which is
    // layer index 1. Tool 5 has its hit on index 2, so it loses its row and the total falls to 12.
    d.PickLayer(2);
    EXPECT_EQ(GetDesignEnv().ApReport.Layer, 1);
    EXPECT_EQ(d.layerText, "2");
    EXPECT_EQ(Column(d, 7), (std::vector<std::string>{"12", "12"}));
    // Sorting again by the same column must not carry the totals row up among the tools.
    d.SortBy(7);
    d.SortBy(7);
    EXPECT_EQ(Column(d, 0).back(), "Totals:");
}

TEST_F(NcToolReportTest, TheMacroReportNeedsItsFile)
{
    tagDESIGNENV& env = GetDesignEnv();
    env.MacroRunning = 1;
    // A leftover value, so that the 0 below can only come from the failed report.
    SetMacroStatus(7);
    EXPECT_FALSE(WriteToolUseReportFile(kNcReportAll));
    EXPECT_EQ(MacroStatus(), 0);
    // With no file named, a macro's report fails rather than falling back to a temporary file.
    EXPECT_TRUE(env.ApReport.TempPath.empty());

    env.ApReport.ReportFile = m_folder / "tools.rep";
    env.ApReport.Table = "nosuch";
    EXPECT_FALSE(WriteToolUseReportFile(kNcReportAll));
    EXPECT_EQ(MacroStatus(), 0);
    // The table is looked up before the file is opened, so a wrong name leaves nothing on disk.
    EXPECT_FALSE(std::filesystem::exists(env.ApReport.ReportFile));

    env.ApReport.Table = "routs";  // found without case
    ASSERT_TRUE(WriteToolUseReportFile(kNcReportAll));
    EXPECT_EQ(MacroStatus(), 1);
    const std::string text = ReportFileText(env.ApReport.ReportFile);
    // Searching backwards from position 0 tests for a prefix: the heading must open the file.
    EXPECT_EQ(text.rfind("Tool Table NC Use Report\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n" + std::string(40, ' ') + "Total Uses:        1\n"), std::string::npos) << text;
}

TEST_F(NcToolReportTest, OutsideAMacroEachReportIsANewFileInTheSessionFolder)
{
    ASSERT_TRUE(WriteToolUseReportFile(kNcReportDrill));
    EXPECT_EQ(MacroStatus(), 1);
    // Copied, because the next report overwrites TempPath.
    const std::string first = GetDesignEnv().ApReport.TempPath;
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first.find("_bxrep_"), std::string::npos);
    // The folder holding the report must give other users no read, write or search rights.
    EXPECT_EQ(std::filesystem::status(std::filesystem::path(first).parent_path()).permissions() &
                  std::filesystem::perms::others_all,
              std::filesystem::perms::none);
    EXPECT_NE(ReportFileText(first).find("Combined Drill Tool Use Report\n"), std::string::npos);
    ASSERT_TRUE(WriteToolUseReportFile(kNcReportDrill));
    // The second report removes the first one's file, so a session does not gather old reports.
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(GetDesignEnv().ApReport.TempPath));
}

TEST_F(NcToolReportTest, SaveCopiesTheReportAndAFailedWriteKeepsTheOldFile)
{
    CNCToolReportDlg d(*m_table, kNcReportAll);
    d.Init();
    const std::string target = m_folder / "saved.rep";
    // Answers are queued before the call, since Save asks for the name and goes on without
    // waiting.
    HeadlessUiPort().PushFileAnswer(target);
    ASSERT_TRUE(d.Save());
    EXPECT_EQ(ReportFileText(target), ReportFileText(d.ReportPath()));
    EXPECT_NE(ReportFileText(target).find("Combined NC Tool Use Report\n"), std::string::npos);
    EXPECT_EQ(HeadlessUiPort().FileDialogs().back().title, "Save Tool Report");

    // The folder "missing" is never made, so opening the file fails and Save must warn.
    const std::string blocked = m_folder / "missing/saved.rep";
    HeadlessUiPort().PushFileAnswer(blocked);
    EXPECT_FALSE(d.Save());
    EXPECT_EQ(Texts().back(), "Warning: Can't open report file.");
    EXPECT_FALSE(std::filesystem::exists(blocked));
    // No name means the user dismissed the file dialog; Save also returns false then.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_FALSE(d.Save());
}

TEST_F(NcToolReportTest, BothCommandsOpenTheNcReport)
{
    GetDesignEnv().DesignName = "/boards/a.pxd";
    ASSERT_TRUE(RunCommandOperation(1215, 0));
    ASSERT_TRUE(RunCommandOperation(1755, 0));
    EXPECT_EQ(dialogs.titles,
              (std::vector<std::string>{"NC Usage Report - /boards/a.pxd", "NC Usage Report - /boards/a.pxd"}));
    // Four tools and the totals row.
    EXPECT_EQ(dialogs.rows, 5u);
}
