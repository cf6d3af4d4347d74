// The UNSEGMENTARCS block's settings and GO against a shell that notes the settings it runs with.
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "appsvc/Env.h"
#include "macro/MacroShell.h"

namespace {

// Stands in for the application: each GO of the block arrives as one UnsegmentArcs call, which is
// counted and reported as a success.
class CUnsegmentShell : public IMacroShell {
public:
    std::string DesignPath() override { return {}; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    bool UnsegmentArcs() override
    {
        ++runs;
        return true;
    }
    int runs = 0;
};

class UnsegmentBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        SetMacroShell(&shell);
    }
    void TearDown() override
    {
        // The shell is a member of this fixture and dies with it, so the pointer to it is taken
        // back before the base class tears down.
        SetMacroShell(nullptr);
        MacroTest::TearDown();
    }
    CUnsegmentShell shell;
};

}  // namespace

TEST_F(UnsegmentBodiesTest, LinesFillTheSettingsAndGoRuns)
{
    Run(Wrap("SETGLOBAL $s = -1\nUNSEGMENTARCS\nREPFILE \"Out/Unseg Report.txt\"\nLAYER 2\nMINSEGS 6\nSHORTSEG 0.001\n"
             "LONGSEG 0.05\nLENTOLERANCE 0.002\nANGTOLERANCE 10\nATTACHSHORTSEGS $$NO\nGO\nGO\nEND\nSET $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const tagUNSEGMENT_ARCS& u = GetDesignEnv().UnsegmentArcs;
    EXPECT_EQ(u.ReportFile, "Out/Unseg Report.txt");
    // LAYER counts from 1 and the setting from 0; LAYER 0 at the end of the test is stored as -1.
    EXPECT_EQ(u.Layer, 1);
    EXPECT_EQ(u.MinimumSegments, 6);
    // Lengths stay as the inches written, as doubles, with no change to database units.
    EXPECT_DOUBLE_EQ(u.ShortSegmentLength, 0.001);
    EXPECT_DOUBLE_EQ(u.MaximumLength, 0.05);
    EXPECT_DOUBLE_EQ(u.LengthTolerance, 0.002);
    EXPECT_DOUBLE_EQ(u.AngleTolerance, 10);
    EXPECT_EQ(u.AttachShortSegments, 0);
    // A block may hold several GO lines, and each runs the command again.
    EXPECT_EQ(shell.runs, 2);
    // The shell's true comes back as $$STATUS 1; the starting -1 shows that the status was really
    // read.
    EXPECT_EQ(Number("s"), 1);
    Run(Wrap("UNSEGMENTARCS\nLAYER 0\nEND\n"));
    EXPECT_EQ(GetDesignEnv().UnsegmentArcs.Layer, -1);
}

TEST_F(UnsegmentBodiesTest, ValuesOutOfRangeStop)
{
    // Every line here must stop the macro before the GO below it, so the run count stays 0.
    for (const char* line : {"MINSEGS 1", "SHORTSEG -0.1", "LONGSEG 1000", "ANGTOLERANCE 181", "LAYER 100000",
                             "LENTOLERANCE \"x\""}) {
        SCOPED_TRACE(line);
        Restart();
        UseDesign();
        Run(Wrap(std::string("UNSEGMENTARCS\n") + line + "\nGO\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_EQ(shell.runs, 0);
        // 4 is the value a restarted session begins with, so the refused MINSEGS 1 has not been
        // stored.
        EXPECT_EQ(GetDesignEnv().UnsegmentArcs.MinimumSegments, 4);
    }
}
