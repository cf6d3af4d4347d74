// The end of a run as main has it: a design with a net list built, then the program's last step
// and the exit, whose static destructors must find nothing of the design left to release.
#include <gtest/gtest.h>

#include <cstdlib>

#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "netshared/NetList.h"
#include "shell/ProgramRun.h"

TEST(ProgramEndTest, ANetListRunThenTheEndOfTheProgramLeavesCleanly)
{
    // A fresh process: the design table first, the net lists after it, as a run makes them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CLayerTable* design = GetMainLayerTable();
            design->Reset(0);
            design->InitAllLayers(false);
            GetNets(*design);
            EndProgramRun();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
