// The EXPORTGERBER and EXPORTDPF blocks against a shell that notes the layer and file it is asked
// to write.
#include <string>
#include <utility>
#include <vector>

#include "MacroFixture.h"
#include "appsvc/Env.h"
#include "macro/MacroShell.h"

namespace {

// Notes each path and layer number just as the exporter would receive them, with Gerber and DPF in
// separate lists so that a call to the wrong one is noticed.
class CGerberExportShell : public IMacroShell {
public:
    std::string DesignPath() override { return {}; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    bool ExportGerberLayer(const std::string& path, int layer) override
    {
        written.emplace_back(path, layer);
        return true;
    }
    bool ExportDpfLayer(const std::string& path, int layer) override
    {
        dpf.emplace_back(path, layer);
        return dpfResult;
    }
    std::vector<std::pair<std::string, int>> written;
    std::vector<std::pair<std::string, int>> dpf;
    // Set to false by a test to see how a failed DPF export reaches the macro.
    bool dpfResult = true;
};

// Each test gets a design, since layer numbers are checked against it, and a shell of its own.
class GerberExportBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        SetMacroShell(&shell);
    }
    void TearDown() override
    {
        // Cleared while the shell member still exists, so the global pointer never outlives it.
        SetMacroShell(nullptr);
        MacroTest::TearDown();
    }
    CGerberExportShell shell;
};

}  // namespace

TEST_F(GerberExportBodiesTest, GoWritesTheLayerOfOutFileUnderItsNameAsWritten)
{
    // Macros count layers from 1 and the shell from 0, so OUTFILE's 2 arrives as 1. The mixed case
    // of the path must come through unchanged.
    Run(Wrap("SETGLOBAL $st = -1\nEXPORTGERBER\nOUTFILE \"Out/Top.GBR\", 2\nGO\nEND\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_EQ(shell.written.size(), 1u);
    EXPECT_EQ(shell.written[0].first, "Out/Top.GBR");
    EXPECT_EQ(shell.written[0].second, 1);
    EXPECT_EQ(Number("st"), 1);

    // Without a layer number the active layer; two GO lines write twice.
    GetDesignEnv().ActiveLayer = 2;
    shell.written.clear();
    // ActiveLayer already counts from 0, so its 2 reaches the shell as 2, without the step down
    // that a number in OUTFILE gets. The file name stays set after a GO, which is why the second
    // GO can write again.
    Run(Wrap("EXPORTGERBER\nOUTFILE \"a.gbr\"\nGO\nGO\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(shell.written, (std::vector<std::pair<std::string, int>>{{"a.gbr", 2}, {"a.gbr", 2}}));

    // Layer 0 is the active layer too: the recorder writes the active layer so.
    shell.written.clear();
    Run(Wrap("EXPORTGERBER\nOUTFILE \"b.gbr\", 0\nGO\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(shell.written, (std::vector<std::pair<std::string, int>>{{"b.gbr", 2}}));
}

TEST_F(GerberExportBodiesTest, BadLinesStopWithTheirTextAndWriteNothing)
{
    struct Case {
        const char* lines;
        const char* stop;
    };
    // Layer numbers are tried on both sides of the valid range, 99 and -1; 0 is not among them
    // because it means the active layer. The last case has GO without any OUTFILE.
    for (const Case& c : {Case{"OUTFILE \"a.gbr\", 99\nGO", "Invalid layer specified."},
                          Case{"OUTFILE \"a.gbr\", -1\nGO", "Invalid layer specified."},
                          Case{"OUTFILE \"\"\nGO", "Invalid OUTFILE parameter"},
                          Case{"OUTFILE \"a.gbr\", 1, 2\nGO", "Invalid OUTFILE parameter"},
                          Case{"GO", "Output file not specified"}}) {
        SCOPED_TRACE(c.lines);
        // Each case starts afresh, so the lone GO cannot pick up a file named by an earlier case,
        // and the design is then set up again.
        Restart();
        UseDesign();
        shell.written.clear();
        Run(Wrap(std::string("EXPORTGERBER\n") + c.lines + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_NE(LastMacroErrorMessage().find(c.stop), std::string::npos) << LastMacroErrorMessage();
        EXPECT_TRUE(shell.written.empty());
    }
}

TEST_F(GerberExportBodiesTest, DpfGoWritesTheLayerAndSetsTheStatus)
{
    Run(Wrap("SETGLOBAL $st = -1\nEXPORTDPF\nOUTFILE \"Out/top.dpf\", 3\nGO\nEND\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // Layer 3 arrives as 2, the same shift as for Gerber, and the Gerber list stays empty.
    EXPECT_EQ(shell.dpf, (std::vector<std::pair<std::string, int>>{{"Out/top.dpf", 2}}));
    EXPECT_TRUE(shell.written.empty());
    EXPECT_EQ(Number("st"), 1);

    shell.dpfResult = false;
    Run(Wrap("SETGLOBAL $st = -1\nEXPORTDPF\nOUTFILE \"b.dpf\", 1\nGO\nEND\nSET $st = $$STATUS\n"));
    // A failed export is not a macro error: the run goes on to its end, and only $$STATUS tells of
    // the failure.
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);

    Restart();
    UseDesign();
    // With no OUTFILE in the block, GO stops the macro instead of giving status 0.
    Run(Wrap("EXPORTDPF\nGO\nEND\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
}
