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

TEST(ProgramEndTest, AJobWithoutAWindowLeavesItsDesignToTheSystem)
{
    // The design is no longer held but still whole: the process-wide table asked for after the end
    // is a new, empty one, and the exit finds nothing of the old one to release.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CLayerTable* design = GetMainLayerTable();
            design->Reset(0);
            design->InitAllLayers(false);
            CLayer* layer = design->GetLayer(0);
            for (int i = 0; i < 1000; ++i)
                if (!layer || !layer->AddDraw(TPt<int>(i, 0), TPt<int>(i, 100), 0, 0, 0, 0, false))
                    std::exit(2);
            GetNets(*design);
            EndProgramRun(true);
            if (layer->GetSlotCount() != 1000)
                std::exit(3);
            const CLayerTable* after = GetMainLayerTable();
            const CLayer* first = after->GetLayer(0);
            std::exit(after != design && (!first || first->GetSlotCount() == 0) ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}
