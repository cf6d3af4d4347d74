// The ADVANCEDSORT block sets the annealing parameters and refuses values outside the dialog's
// ranges with a macro error, leaving the parameters as they were.
#include "MacroFixture.h"
#include "appsvc/Env.h"

namespace {

// Runs an ADVANCEDSORT block through the macro fixture and reads the outcome from the design's
// NcInfo.Anneal record and the fixture's last error code and message. One test checks that
// accepted values arrive in the record unscaled, the other that a refused line leaves the defaults
// there. Both share the one global design environment.
class AnnealBodiesTest : public MacroTest {};

TEST_F(AnnealBodiesTest, TheBlockSetsTheParameters)
{
    Run(Wrap("ADVANCEDSORT\nSTARTLEVEL 40\nCHANGERATE 0.9\nLEVELDURATION 1200\nXCOMPENSATION 2.5\n"
             "YCOMPENSATION 0.5\nEND\n"));
    EXPECT_EQ(LastMacroError(), 0);
    const tagANNEALPARAMS& p = GetDesignEnv().NcInfo.Anneal;
    EXPECT_EQ(p.StartLevel, 40);
    EXPECT_EQ(p.ChangeRate, 0.9);
    EXPECT_EQ(p.LevelDuration, 1200);
    EXPECT_EQ(p.XCompensation, 2.5);
    EXPECT_EQ(p.YCompensation, 0.5);
}

TEST_F(AnnealBodiesTest, ValuesOutsideTheRangesStopTheMacro)
{
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"CHANGERATE 1\n", "Please enter a cooling rate of between 0 and 0.999"},
        {"CHANGERATE -0.5\n", "Please enter a cooling rate of between 0 and 0.999"},
        {"LEVELDURATION 10001\n", "Please enter a duration of between 0 and 10000"},
        {"LEVELDURATION -1\n", "Please enter a duration of between 0 and 10000"},
        {"XCOMPENSATION 0\n", "Please enter a number between 0.001 and 1000."},
        {"YCOMPENSATION 1001\n", "Please enter a number between 0.001 and 1000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The cases share that record, so it goes back to its defaults before each run. The 0.8,
        // 500, 1.0 and 1.0 expected below are those defaults; without the reset a value left by an
        // earlier case would blur the check.
        GetDesignEnv().NcInfo.Anneal = tagANNEALPARAMS();
        Run(Wrap(std::string("ADVANCEDSORT\n") + c.line + "END\n"));
        EXPECT_EQ(LastMacroError(), kMacroMessage);
        EXPECT_NE(LastMacroErrorMessage().find(c.message), std::string::npos) << LastMacroErrorMessage();
        const tagANNEALPARAMS& p = GetDesignEnv().NcInfo.Anneal;
        EXPECT_EQ(p.ChangeRate, 0.8);
        EXPECT_EQ(p.LevelDuration, 500);
        EXPECT_EQ(p.XCompensation, 1.0);
        EXPECT_EQ(p.YCompensation, 1.0);
    }
}

}  // namespace
