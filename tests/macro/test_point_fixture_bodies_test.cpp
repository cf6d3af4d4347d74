// The TESTPOINTS block: where its lines put the fixture settings, and its GO modes.
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "appsvc/DefaultRecords.h"
#include "layers/Layer.h"

namespace {

// Keeps what the GO lines hand to the shell, so a test can tell a GO that passes points on from
// one that does nothing.
class CFixtureShell : public CQuietMacroShell {
public:
    // One entry per call: the outer size counts the calls, the inner size the points of a call.
    void FeedInteractiveCommand(const std::vector<tagMACROCOORD>& entries) override { fed.push_back(entries); }
    void NoteWriteFailed() override { ++failedWrites; }
    std::vector<std::vector<tagMACROCOORD>> fed;
    int failedWrites = 0;
};

using TestPointFixtureTest = MacroShellTest<CFixtureShell>;

TEST_F(TestPointFixtureTest, TheLinesSetTheFixtureSettings)
{
    tagTESTPOINTSETTINGS& s = DefaultRecords().TestPoints;
    // Both bits start set, so ENDSONLY $$NO and ISOLATED $$YES each have to clear one. ISOLATED
    // works the other way round from its bit, which excludes.
    s.Options = kTestPointEnds | kTestPointExcludeIsolated;
    Run(Wrap("TESTPOINTS\nFIXTURE \"fix\"\nNETFILE \"board.net\"\nMAPFILE \"board.mp\"\nTOOLFILE \"test.tl\"\n"
             "PROBESIZE 0.035\nMAXDEFLECT 0.01\nGRIDSIZE 0.05\nTPLAYER 3\nENDSONLY $$NO\nISOLATED $$YES\n"
             "ADDBYNET $$YES\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(s.NetlistFile, "board.net");
    EXPECT_EQ(s.Top.MapFile, "board.mp");
    // The tool file goes to the design's own tool file list, not into the test point settings like
    // the other names.
    EXPECT_EQ(GetDesignEnv().ToolFiles[2], "test.tl");
    // 0.05 inch * 2540000 = 127000 database units.
    EXPECT_EQ(s.GridSize, 127000);
    EXPECT_EQ(s.Layer, 2);
    // Not ends only, isolated pads included.
    EXPECT_EQ(s.Options & (kTestPointEnds | kTestPointExcludeIsolated), 0u);
    Run(Wrap("TESTPOINTS\nTPLAYER 0\nENDSONLY $$YES\nISOLATED $$NO\nEND\n"));
    // Layer numbers are stored one lower, so TPLAYER 3 gives 2 and TPLAYER 0 gives -1. TPLAYER -1
    // is refused in the next test.
    EXPECT_EQ(s.Layer, -1);
    EXPECT_EQ(s.Options & (kTestPointEnds | kTestPointExcludeIsolated), kTestPointEnds | kTestPointExcludeIsolated);
}

TEST_F(TestPointFixtureTest, BadLinesStop)
{
    struct Case {
        const char* line;
        int code;
    };
    // Two kinds of stop are told apart: a GO mode that is missing or unknown is a syntax error,
    // while a number outside its setting's range is a data error.
    const Case cases[] = {
        {"GO 4", kMacroSyntax},        {"GO -1", kMacroSyntax},        {"GO", kMacroSyntax},
        {"GRIDSIZE 0", kMacroDataError}, {"PROBESIZE -0.1", kMacroDataError}, {"TPLAYER 1000", kMacroDataError},
        {"TPLAYER -1", kMacroDataError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Run(Wrap(std::string("TESTPOINTS\n") + c.line + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), c.code);
    }
    // A path of 261 characters is over the limit and counts as a syntax error, with a message that
    // names the line.
    Run(Wrap("TESTPOINTS\nNETFILE \"" + std::string(261, 'n') + "\"\nEND\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_NE(LastMacroErrorMessage().find("NETFILE: path too long"), std::string::npos) << LastMacroErrorMessage();
}

TEST_F(TestPointFixtureTest, TheGoModes)
{
    // 0 without a tool file and 3 without generated test points do nothing; 2 hands its points on.
    Run(Wrap("SETGLOBAL $a = -1\nSETGLOBAL $b = -1\nTESTPOINTS\nGO 0\nEND\nSET $a = $$STATUS\n"
             "TESTPOINTS\nGO 2, 1, 2, 3, 4\nGO 2\nGO 3\nEND\nSET $b = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Number("b"), 0);
    // One of the GO lines reports a failed write, yet the macro runs to its end without an error.
    EXPECT_EQ(shell.failedWrites, 1);
    // Only the GO 2 with coordinates reaches the shell. Its four values pair up into two points,
    // (1, 2) and (3, 4) in inches, and the second is checked below in database units.
    ASSERT_EQ(shell.fed.size(), 1u);
    ASSERT_EQ(shell.fed[0].size(), 2u);
    EXPECT_EQ(shell.fed[0][1].point, TPt<int>(3 * 2540000, 4 * 2540000));
}

}  // namespace
