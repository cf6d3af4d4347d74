// The APREPORT block's settings and GO against a shell that notes the settings it writes with.
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "appsvc/Env.h"
#include "macro/MacroShell.h"

namespace {

// Notes the settings found in the design environment at each report call, as one text with the
// fields split by "|", and reports success only when a file name is set. That gives the tests both
// statuses without writing a file.
class CReportShell : public IMacroShell {
public:
    std::string DesignPath() override { return {}; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    bool WriteApertureReport() override
    {
        const tagAPREP& r = GetDesignEnv().ApReport;
        seen.push_back(r.ReportFile + "|" + std::to_string(r.Layer) + "|" + std::to_string(r.Sort));
        return !r.ReportFile.empty();
    }
    bool WriteToolUseReport(int type) override
    {
        const tagAPREP& r = GetDesignEnv().ApReport;
        // The type leads here and the table closes the text, so a tool use entry has four fields
        // where an aperture entry has three.
        seen.push_back(std::to_string(type) + "|" + r.ReportFile + "|" + std::to_string(r.Layer) + "|" + r.Table);
        return !r.ReportFile.empty();
    }
    std::vector<std::string> seen;
};

// Needs a design in use, since the report settings are kept in the design's environment.
class ReportBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        SetMacroShell(&shell);
    }
    void TearDown() override
    {
        SetMacroShell(nullptr);
        MacroTest::TearDown();
    }
    CReportShell shell;
};

}  // namespace

TEST_F(ReportBodiesTest, GoWritesWithTheBlocksSettings)
{
    Run(Wrap("SETGLOBAL $a = -1\nSETGLOBAL $b = -1\nAPREPORT\nREPFILE \"Reports/Ap Use.TXT\"\nLAYER 3\nSORTBY 2\n"
             "GO\nEND\nSET $a = $$STATUS\nAPREPORT\nLAYER 0\nREPFILE \"\"\nGO\nEND\nSET $b = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // Layers are stored zero-based: LAYER 3 becomes 2 and LAYER 0 becomes -1. The second block has
    // no SORTBY and still sorts by 2, so unlike PRINT this opener does not reset the settings.
    EXPECT_EQ(shell.seen, (std::vector<std::string>{"Reports/Ap Use.TXT|2|2", "|-1|2"}));
    EXPECT_EQ(Number("a"), 1);
    EXPECT_EQ(Number("b"), 0);
}

TEST_F(ReportBodiesTest, BadLinesStopAndKeepTheSettings)
{
    struct Case {
        const char* line;
        const char* stop;
    };
    for (const Case& c : {Case{"LAYER -1", "Invalid layer specified."}, Case{"LAYER 100000", "Invalid layer specified."},
                          Case{"SORTBY -1", "APREPORT: Invalid 'SORTBY' value"},
                          Case{"REPFILE 3", "parameter 1 is not of the required type"}}) {
        SCOPED_TRACE(c.line);
        Restart();
        UseDesign();
        // Planted values that no case line contains; finding them unchanged after the stop shows
        // that the bad line stored nothing.
        GetDesignEnv().ApReport.Layer = 4;
        GetDesignEnv().ApReport.ReportFile = "kept";
        Run(Wrap(std::string("APREPORT\n") + c.line + "\nGO\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_NE(LastMacroErrorMessage().find(c.stop), std::string::npos) << LastMacroErrorMessage();
        EXPECT_EQ(GetDesignEnv().ApReport.Layer, 4);
        EXPECT_EQ(GetDesignEnv().ApReport.ReportFile, "kept");
        // The stop comes before GO, so the shell is never asked to write.
        EXPECT_TRUE(shell.seen.empty());
    }
}

TEST_F(ReportBodiesTest, TheNcReportBlocksWriteTheirTypeWithTheTable)
{
    Run(Wrap("SETGLOBAL $a = -1\nSETGLOBAL $b = -1\nNCREPORT\nREPFILE \"tools.rep\"\nLAYER 2\nTABLE \"Drills\"\nGO\n"
             "END\nSET $a = $$STATUS\nDRILLREPORT\nGO\nEND\nMILLREPORT\nREPFILE \"\"\nTABLE \"\"\nGO\nEND\n"
             "SET $b = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // NCREPORT, DRILLREPORT and MILLREPORT pass types 0, 1 and 2 and share one set of settings.
    // DRILLREPORT gives none and writes with those of the block before; MILLREPORT empties file
    // and table but keeps layer 1, which is LAYER 2 counted from zero.
    EXPECT_EQ(shell.seen, (std::vector<std::string>{"0|tools.rep|1|Drills", "1|tools.rep|1|Drills", "2||1|"}));
    EXPECT_EQ(Number("a"), 1);
    // The empty file name makes the shell return false, and that becomes status 0.
    EXPECT_EQ(Number("b"), 0);
}
