// The IMPORTHPGL block fills the design's HPGL import settings and hands its GO file to the
// shell; the recorded one-line form imports at once and leaves no block open.
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "MacroFixture.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "macro/MacroRecorder.h"
#include "macro/MacroShell.h"

namespace {

class CHpglShell : public IMacroShell {
public:
    std::string DesignPath() override { return {}; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    bool ImportFile(int kind, const std::string& path, int layer) override
    {
        files.emplace_back(kind, path, layer);
        return path != "bad.plt";
    }
    std::vector<std::tuple<int, std::string, int>> files;
};

class HpglImportBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        SetMacroShell(&shell);
    }
    void TearDown() override
    {
        SetMacroShell(nullptr);
        MacroTest::TearDown();
    }
    CHpglShell shell;
};

}  // namespace

TEST_F(HpglImportBodiesTest, TheBlockSetsThePensAndGoMerges)
{
    Run(Wrap("SETGLOBAL $s = -1\nIMPORTHPGL\nPLOTSIZE \"small\"\nROTATE $$YES\nPENSIZE 2, 0.02\nPENSIZE 8, 0.5\nPEN 3, 20\nGO "
             "\"a.plt\", 4\nEND\nSET $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const tagHPGLIN& set = GetDesignEnv().HpglIn;
    EXPECT_EQ(set.SmallPlotSize, 1);
    EXPECT_EQ(set.Rotate, 1);
    EXPECT_EQ(set.PenSizes[1], 50800);
    EXPECT_EQ(set.PenSizes[7], 1270000);
    EXPECT_EQ(set.PenSizes[0], 25400);
    EXPECT_EQ(set.PenDcodes[2], 20);
    EXPECT_EQ(set.PenDcodes[0], -1);
    EXPECT_EQ(Number("s"), 1);
    ASSERT_EQ(shell.files.size(), 1u);
    EXPECT_EQ(shell.files[0], std::make_tuple(kMacroImportHpgl, std::string("a.plt"), 4));

    // MERGEHPGL is the same block; PEN 0 gives the pen back to the import's free codes, and a GO
    // without a file leaves the choice to the user.
    Run(Wrap("SETGLOBAL $s = -1\nMERGEHPGL\nPLOTSIZE \"Large\"\nROTATE $$NO\nPEN 3, 0\nGO\nEND\nSET $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(set.SmallPlotSize, 0);
    EXPECT_EQ(set.Rotate, 0);
    EXPECT_EQ(set.PenDcodes[2], -1);
    ASSERT_EQ(shell.files.size(), 2u);
    EXPECT_EQ(shell.files[1], std::make_tuple(kMacroImportHpgl, std::string(), 0));
}

TEST_F(HpglImportBodiesTest, TheRecordedLineImportsAtOnceAndClosesItsBlock)
{
    Run(Wrap("SETGLOBAL $a = -1\nSETGLOBAL $b = -1\nIMPORTHPGL \"bad.plt\"\nSET $a = $$STATUS\nIMPORTHPGL \"b.plt\", 2\nSET $b = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Number("b"), 1);
    ASSERT_EQ(shell.files.size(), 2u);
    EXPECT_EQ(shell.files[1], std::make_tuple(kMacroImportHpgl, std::string("b.plt"), 2));
    // No block is left open: a pen line after it is no keyword of the macro level.
    Run(Wrap("IMPORTHPGL \"c.plt\"\nPEN 1, 20\n"));
    EXPECT_NE(LastMacroError(), 0);
    EXPECT_EQ(GetDesignEnv().HpglIn.PenDcodes[0], -1);
}

// The recorded line opens no block for the macro's nesting either: inside an IF that is not taken
// it is passed over with the IF, and the macro goes on after the IF's END.
TEST_F(HpglImportBodiesTest, TheRecordedLineNestsInsideABlockAsOneLine)
{
    for (const char* keyword : {"IMPORTHPGL", "MERGEHPGL"}) {
        for (int taken : {0, 1}) {
            SCOPED_TRACE(std::string(keyword) + (taken ? " taken" : " passed over"));
            shell.files.clear();
            ResetLogList();
            Run(Wrap("SETGLOBAL $after = -1\nIF " + std::to_string(taken) + " == 1\n" + keyword +
                     " \"a.plt\"\nEND\nSET $after = 1\n"));
            ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
            EXPECT_EQ(Number("after"), 1);
            EXPECT_EQ(shell.files.size(), static_cast<std::size_t>(taken));
            for (const auto& e : LogEntries())
                EXPECT_EQ(e.text.find("nesting error"), std::string::npos) << e.text;
        }
    }
}

TEST_F(HpglImportBodiesTest, TheRecordedBlockSetsTheSamePensAgain)
{
    tagHPGLIN& set = GetDesignEnv().HpglIn;
    set.SmallPlotSize = 1;
    set.Rotate = 1;
    set.PenSizes[1] = 50800;
    set.PenSizes[6] = 12345;
    set.PenDcodes[2] = 20;
    set.PenDcodes[7] = 9999;
    SetMacroRecording(true);
    // The command closes its recorded block with GO once it has imported.
    RecordMacroCommand(0xB02F);
    CloseMacroRecordCommand(true);
    const std::string recorded = MacroRecorderState().text;
    SetMacroRecording(false);
    for (const char* line : {"IMPORTHPGL", "\tPlotSize\t\"Small\"\n", "\tRotate\t\t$$YES\n", "\tPenSize\t\t2, 0.02\n",
                             "\tPen\t\t3, 20\n", "\tPen\t\t1, 0\n", "\tGO\n", "END\n"})
        EXPECT_NE(recorded.find(line), std::string::npos) << line << " in\n" << recorded;
    EXPECT_EQ(recorded.find("Unhandled"), std::string::npos) << recorded;

    const tagHPGLIN before = set;
    set = tagHPGLIN();
    set.PenDcodes[0] = 30;
    Run(Wrap(recorded));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage() << "\n" << recorded;
    EXPECT_EQ(set.SmallPlotSize, 1);
    EXPECT_EQ(set.Rotate, 1);
    EXPECT_EQ(set.PenSizes, before.PenSizes);
    EXPECT_EQ(set.PenDcodes, before.PenDcodes);
    ASSERT_EQ(shell.files.size(), 1u);
}

TEST_F(HpglImportBodiesTest, BadLinesStopWithTheirText)
{
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"PLOTSIZE \"Medium\"", "Invalid PLOTSIZE parameter"}, {"PLOTSIZE 1", "Invalid PLOTSIZE parameter"},
        {"PENSIZE 0, 0.01", "Invalid PENSIZE parameter"},      {"PENSIZE 9, 0.01", "Invalid PENSIZE parameter"},
        {"PENSIZE 1, 0", "Invalid PENSIZE parameter"},         {"PENSIZE 1, -0.01", "Invalid PENSIZE parameter"},
        {"PENSIZE 1", "parameters required"},            {"PEN 1, 9", "Invalid PEN parameter"},
        {"PEN 1, 10000", "Invalid PEN parameter"},             {"PEN 0, 10", "Invalid PEN parameter"},
    };
    for (const auto& c : cases) {
        const tagHPGLIN before = GetDesignEnv().HpglIn;
        Run(Wrap(std::string("IMPORTHPGL\n") + c.line + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax) << c.line;
        EXPECT_NE(LastMacroErrorMessage().find(c.message), std::string::npos) << c.line << ": "
                                                                            << LastMacroErrorMessage();
        EXPECT_EQ(GetDesignEnv().HpglIn.PenSizes, before.PenSizes) << c.line;
        EXPECT_EQ(GetDesignEnv().HpglIn.PenDcodes, before.PenDcodes) << c.line;
    }
    EXPECT_TRUE(shell.files.empty());
}
