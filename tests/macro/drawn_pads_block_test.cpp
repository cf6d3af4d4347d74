// The DRAWNPADS block's lines set the design's drawn-pad settings; values out of range stop the
// macro and keep what was set.
#include <gtest/gtest.h>

#include <string>

#include "MacroFixture.h"
#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "macro/Macro.h"

namespace {

// Both tests run a DRAWNPADS block and compare GetDesignEnv().DrawToFlash afterwards. A design is
// set up with UseDesign before the settings are touched, and lengths in the macro are inches,
// stored at 2540000 units per inch.
class DrawnPadsBlockTest : public MacroTest {};

TEST_F(DrawnPadsBlockTest, LinesSetTheSettings)
{
    UseDesign();
    // Starts from the defaults, so what is read below comes from the block.
    GetDesignEnv().DrawToFlash = tagDPC();
    Run(Wrap("DRAWNPADS\nNEWDCODE 12\nTOLERANCE 0.001\nMETHOD 2\nAPERTURESHAPE $$OBLONG\nNEWPADSIZEX 0.05\n"
             "NEWPADSIZEY 0.02\nCUSTOMSONLY 1\nREPLACEROTATED 0\nUSENETS 1\nINCLUDEISOLATEDITEMS 1\nCREATEDCODES\n"
             "BY 1\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const tagDPC& s = GetDesignEnv().DrawToFlash;
    EXPECT_EQ(s.SpecifiedDcode, 12);
    EXPECT_EQ(s.Tolerance, 2540);
    EXPECT_EQ(s.Method, 2);
    EXPECT_EQ(s.ApertureShape, ApShapeOblong);
    EXPECT_EQ(s.NewPadSizeX, 127000);
    EXPECT_EQ(s.NewPadSizeY, 50800);
    EXPECT_EQ(s.CustomsOnly, 1);
    EXPECT_EQ(s.ReplaceRotated, 0);
    EXPECT_EQ(s.UseNets, 1);
    EXPECT_EQ(s.IncludeIsolated, 1);
    EXPECT_FALSE(Logged("The keyword DRAWNPADS is not available in this version"));
}

TEST_F(DrawnPadsBlockTest, MethodOutOfRangeStops)
{
    UseDesign();
    GetDesignEnv().DrawToFlash = tagDPC();
    for (const char* line : {"METHOD 3", "METHOD -1", "APERTURESHAPE 15", "TOLERANCE -1"}) {
        SCOPED_TRACE(line);
        // A fresh start per case, so that an error or setting of one line does not reach the next.
        Restart();
        UseDesign();
        Run(Wrap(std::string("DRAWNPADS\n") + line + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
    }
    // Read once after the loop: the refused TOLERANCE -1 left 1270 units, which is 0.0005 inch.
    EXPECT_EQ(GetDesignEnv().DrawToFlash.Method, 1);
    EXPECT_EQ(GetDesignEnv().DrawToFlash.Tolerance, 1270);
}

}  // namespace
