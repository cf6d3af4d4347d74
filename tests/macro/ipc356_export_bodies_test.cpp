// The IPC-D-356 export keywords: the block lines change the current export settings, GO hands
// them to the shell with the command number and forgets them.
#include "MacroFixture.h"

#include "appsvc/Env.h"
#include "macro/MacroShell.h"
#include "netlist/ipc356/IpcExportOptions.h"

namespace {

// Captures what the IPC-D-356 export keywords hand over, without writing a netlist file. The
// block's lines edit one of the design's netlist records, GO passes that record and a command
// number to ExportIpc356, and the tests check both which record it was and what it held at that
// moment.
class CIpc356ExportShell : public IMacroShell {
public:
    std::string DesignPath() override { return {}; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    bool ExportIpc356(tagNETLIST_SETTINGS& settings, int command) override
    {
        runs.push_back({&settings, command, settings});
        return true;
    }
    // The address tells which of the design's records was passed, while the copy keeps its values
    // as they were during the call, whatever happens to the record afterwards.
    struct Run {
        tagNETLIST_SETTINGS* record;
        int command;
        tagNETLIST_SETTINGS copy;
    };
    std::vector<Run> runs;
};

class Ipc356ExportBodiesTest : public MacroTest {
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
    CIpc356ExportShell shell;
};

TEST_F(Ipc356ExportBodiesTest, FileExportBlockSetsTheRecordAndGoExports)
{
    // Set beforehand to show that the file export turns probe points off: the copy holds 0
    // although both this value and the PROBEPOINTS line say yes.
    GetDesignEnv().Netlists[0].Ipc.IncludeProbePoints = 1;
    Run(Wrap("EXPORTIPCD356A\nFORMAT 5\nOUTFILE \"/tmp/Board OUT.IPC\"\nDRILLLYR 4\nUNCONNECTEDPADS $$NO\n"
             "CONDUCTORDATA $$NO\nNETADJACENCYDIST 0.05\nCOINCIDENCETOLERANCE 0.001\nPROBEPOINTS $$YES\nGO\nEND\n"
             "SET $status = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_EQ(shell.runs.size(), 1u);
    const auto& run = shell.runs[0];
    EXPECT_EQ(run.record, &GetDesignEnv().Netlists[0]);
    EXPECT_EQ(run.command, 1745);
    EXPECT_EQ(run.copy.Ipc.Format, 1);
    EXPECT_EQ(run.copy.OutFile, "/tmp/Board OUT.IPC");  // the case kept
    // Macro layers count from 1 and the record from 0, so layer 4 is stored as 3.
    EXPECT_EQ(run.copy.DrillLayer, 3);
    EXPECT_EQ(run.copy.Ipc.IncludeIsolatedPads, 0);
    EXPECT_EQ(run.copy.Ipc.IncludeConductorInfo, 0);
    // Inches become database units at 2540000 to the inch: 0.05 gives 127000, and 0.001 gives 2540
    // for the tolerance below.
    EXPECT_EQ(run.copy.Ipc.MaximumAdjacencyDistance, 127000);
    EXPECT_EQ(run.copy.Ipc.PadstackTolerance, 2540);
    EXPECT_EQ(run.copy.Ipc.IncludeProbePoints, 0);
    // Once GO has exported, no record is current any more, even though END comes later.
    EXPECT_FALSE(HasCurrentExportSettings());
}

TEST_F(Ipc356ExportBodiesTest, TestPointBlockTakesTheProbeLines)
{
    // The second keyword has no lines and no GO of its own, yet it exports as well, so one macro
    // gives two runs.
    Run(Wrap("EXPORTIPCD356TESTPOINTS\nFORMAT 2\nPROBEPOINTS $$YES\nPROBETOPLYR $$YES\nGO\nEND\nEXPORTIPCD356\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_EQ(shell.runs.size(), 2u);
    // The test-point block works on the second netlist record, so its settings stay apart from
    // those of the file export.
    EXPECT_EQ(shell.runs[0].record, &GetDesignEnv().Netlists[1]);
    EXPECT_EQ(shell.runs[0].command, 2665);
    EXPECT_EQ(shell.runs[0].copy.Ipc.Format, 2);
    EXPECT_EQ(shell.runs[0].copy.Ipc.IncludeProbePoints, 1);
    EXPECT_EQ(shell.runs[0].copy.Ipc.TopLayerProbePoints, 1);
    // EXPORTIPCD356 alone: the file-export record, command 1745.
    EXPECT_EQ(shell.runs[1].record, &GetDesignEnv().Netlists[0]);
    EXPECT_EQ(shell.runs[1].command, 1745);
}

}  // namespace
