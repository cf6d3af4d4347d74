// The NETLIST block's parameters set the design's netlist settings and GO takes 0 or 1 only; the
// PLOTHPGL block's parameters set the HPGL plot settings, and PLOT and GO plot through the shell
// and set the status by its answer.
#include "MacroFixture.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "macro/MacroShell.h"

namespace {

// Runs macro texts with NETLIST, PLOTHPGL, NETLISTCOMPARE and test-point blocks and compares the
// settings records they leave behind. A test takes a reference to a record, runs the wrapped
// macro, checks the last macro error and then reads the record through that reference. The shell
// stands in for the real plotter: it counts the plots and answers with a preset result, which the
// macro hands back through $$STATUS. The compare and test-point tests copy the shared records
// first and assign them back as their last step.
class CPlotShell : public CQuietMacroShell {
public:
    bool PlotHpgl() override
    {
        ++plots;
        return plotted;
    }
    int plots = 0;
    bool plotted = true;
};

class NetlistPlotBodiesTest : public MacroShellTest<CPlotShell> {};

constexpr int kPlotInch = 2540000;  // database units

}  // namespace

TEST_F(NetlistPlotBodiesTest, NetlistParametersSetTheNetlistSettings)
{
    tagNETLIST_SETTINGS& s = GetDesignEnv().Netlists[0];
    // Presetting 0x4000 lets the exact compare of Flags below show that the run clears it;
    // SINGLEPOINTNETS is the block's one $$NO line.
    s.Flags = 0x4000u;
    Run(Wrap("NETLIST\nM.N 3, 4\nMETRIC $$YES\nOUTFILE \"/out/Board.NET\"\nWELLBEHAVED $$YES\nTHRUHOLELAYER 2\n"
             "SINGLEPOINTNETS $$NO\nIGNORESELECTGROUP $$YES\nPRESERVENETS $$YES\nPRESERVETYPES $$YES\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(s.IntDigits, 3);
    EXPECT_EQ(s.DecDigits, 4);
    EXPECT_EQ(s.Metric, 1);
    EXPECT_EQ(s.OutFile, "/out/Board.NET");
    // Macro layer numbers count from 1 and the record from 0, so THRUHOLELAYER 2 is stored as 1.
    EXPECT_EQ(s.DrillLayer, 1);
    EXPECT_EQ(s.Flags, 0x2u | 0x4u | 0x8000u | 0x10000u);
    // The dialog's m.n form and no drill layer.
    Run(Wrap("NETLIST\nM.N \"2.5\"\nTHRUHOLELAYER 0\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The quoted "2.5" is split at its dot into 2 integer and 5 decimal digits; it isn't read as a
    // number.
    EXPECT_EQ(s.IntDigits, 2);
    EXPECT_EQ(s.DecDigits, 5);
    // Layer 0 goes through the same shift by one, and the -1 it gives means no drill layer.
    EXPECT_EQ(s.DrillLayer, -1);
}

TEST_F(NetlistPlotBodiesTest, BadNetlistAndPlotLinesStopTheMacro)
{
    // A wrong count of values, or a GO value other than 0 or 1, is a syntax error; a well-formed
    // line whose value is out of range is a data error.
    const struct {
        const char* lines;
        int code;
    } cases[] = {
        {"NETLIST\nGO 2\nEND\n", kMacroSyntax},
        {"NETLIST\nGO\nEND\n", kMacroSyntax},
        {"NETLIST\nM.N 0, 3\nEND\n", kMacroDataError},
        {"NETLIST\nM.N 2, 10\nEND\n", kMacroDataError},
        {"NETLIST\nTHRUHOLELAYER 999\nEND\n", kMacroDataError},
        {"PLOTHPGL\nSCALE 0\nEND\n", kMacroDataError},
        {"PLOTHPGL\nMODE \"Dots\"\nEND\n", kMacroDataError},
        {"PLOTHPGL\nMODE 3\nEND\n", kMacroDataError},
        {"PLOTHPGL\nOFFSET 1\nEND\n", kMacroSyntax},
        {"PLOTHPGL\nFLASHPEN 999, 2\nEND\n", kMacroDataError},
        {"PLOTHPGL\nGO 0, 0, 1\nEND\n", kMacroSyntax},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        Run(Wrap(c.lines));
        EXPECT_EQ(LastMacroError(), c.code) << LastMacroErrorMessage();
    }
    EXPECT_EQ(shell.plots, 0);
}

TEST_F(NetlistPlotBodiesTest, PlotParametersSetTheHpglSettingsAndGoPlots)
{
    tagPLOT& p = GetDesignEnv().Plots[kPlotHpgl];
    // FLASHPEN and DRAWPEN write into a table with an entry for each layer, so it is sized to the
    // layer count before the run.
    p.Pens.assign(static_cast<size_t>(GetLayerTable()->GetCount()), tagPLOTPEN{});
    p.Border = 0;
    // $status starts at -1, a value no answer of the shell gives, so the 1 read later must come
    // from the SET after END.
    Run(Wrap("SETGLOBAL $status = -1\nPLOTHPGL\nOUTFILE \"/out/board.plt\"\nMEDIASIZE 17, 11\nOFFSET 0.5, 0.25\n"
             "SCALE 2.5\nPADSONLY $$YES\nBORDER $$YES\nBORDERPEN 3\nBORDERTEXT \"$DESIGN\"\nPENWIDTH 0.01\n"
             "PENSPEED 20\nFLASHPEN 2, 5\nDRAWPEN 0, 6\nMODE \"Outline\"\nROTATE $$YES\nGO\nEND\n"
             "SET $status = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(p.OutFile, "/out/board.plt");
    EXPECT_EQ(p.MediaWidth, 17 * kPlotInch);
    EXPECT_EQ(p.MediaHeight, 11 * kPlotInch);
    EXPECT_EQ(p.OffsetX, kPlotInch / 2);
    EXPECT_EQ(p.OffsetY, kPlotInch / 4);
    EXPECT_EQ(p.Scale, 2.5);
    EXPECT_EQ(p.PadsOnly, 1);
    // Bit 0 switches the border on and the pen number sits above it: pen 3 gives 1 | 6 = 7.
    EXPECT_EQ(p.Border, 1 | (3 << 1));
    // The border text goes to the page setup record, not the plot record, and $DESIGN is kept as
    // written.
    EXPECT_EQ(CommandSettingsRecords().PageSetup.BorderText, "$DESIGN");
    EXPECT_EQ(p.PenWidth, kPlotInch / 100);
    EXPECT_EQ(p.PenSpeed, 20);
    // FLASHPEN 2, 5 gives pen 5 to layer 2, which is entry 1; entry 0 still reads 1.
    EXPECT_EQ(p.Pens[1].Pen, 5);
    EXPECT_EQ(p.Pens[0].Pen, 1);
    // Layer 0 in DRAWPEN 0, 6 stands for all layers, and the draw pen lands in the field called
    // Speed.
    for (const tagPLOTPEN& pen : p.Pens)
        EXPECT_EQ(pen.Speed, 6);
    // The low two bits of Options hold the mode: Outline is 1 here, and MODE 0 gives 0 in the
    // second run.
    EXPECT_EQ(p.Options & 0x3u, 1u);
    EXPECT_EQ(p.Rotate, 1);
    EXPECT_EQ(shell.plots, 1);
    EXPECT_EQ(Number("status"), 1);

    // PLOT plots too, once per line; a window is read and the layers are plotted whole.
    shell.plotted = false;
    Run(Wrap("SETGLOBAL $status = -1\nPLOTHPGL\nMODE 0\nPLOT\nPLOT 0, 0, 1, 1\nEND\nSET $status = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // One plot from the first run and one for each of the two PLOT lines make 3.
    EXPECT_EQ(shell.plots, 3);
    EXPECT_EQ(Number("status"), 0);
    EXPECT_EQ(p.Options & 0x3u, 0u);
    EXPECT_TRUE(Logged("PLOTHPGL: the HP-GL plot takes no window; the visible layers are plotted whole."))
        << ::testing::PrintToString(LogTexts());
}

TEST_F(NetlistPlotBodiesTest, NetlistCompareLinesSetTheCompareOptionsAndGoRuns)
{
    tagNLCSETTINGS& s = CommandSettingsRecords().NetlistCompare;
    // The record is held outside this fixture, so a copy is kept to undo the changes at the end.
    const tagNLCSETTINGS saved = s;
    Run(Wrap("NETLISTCOMPARE\nSHORTS $$NO\nOPENS $$NO\nNOCOPPER $$NO\nNOEXTERNALNET $$NO\nPADSIZEDIFF $$NO\n"
             "ASSIGNNETNAMES $$NO\nASSIGNUSERDATA $$NO\nADDTP $$YES\nTOPLAYER 1\nBOTLAYER 2\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_FALSE(s.Shorts || s.Opens || s.NoCopper || s.NoExternalNets || s.PadSizeDifference);
    EXPECT_FALSE(s.AssignNetNames || s.AssignUserData);
    EXPECT_TRUE(s.AddTestPoints);
    EXPECT_EQ(s.TopLayer, 0);
    EXPECT_EQ(s.BottomLayer, 1);
    Run(Wrap("NETLISTCOMPARE\nTOPLAYER 0\nEND\n"));
    // A block with one line changes that setting; 0 for the layer is stored as -1, meaning none.
    EXPECT_EQ(s.TopLayer, -1);
    Run(Wrap("NETLISTCOMPARE\nBOTLAYER 999\nEND\n"));
    EXPECT_EQ(LastMacroError(), kMacroDataError);
    // Without external nets GO runs nothing: status 0, one warning line.
    Run(Wrap("SETGLOBAL $status = -1\nNETLISTCOMPARE\nGO\nEND\nSET $status = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("status"), 0);
    EXPECT_TRUE(Logged("No External Net data; cannot perform netlist compare. Import IPC-D-356(A) data first."))
        << ::testing::PrintToString(LogTexts());
    s = saved;
}

TEST_F(NetlistPlotBodiesTest, TestPointBlocksSetTheirOptionsAndGoRuns)
{
    tagNLCSETTINGS& s = CommandSettingsRecords().NetlistCompare;
    const tagNLCSETTINGS saved = s;
    tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
    const tagTESTPOINTSETTINGS savedTp = tp;
    Run(Wrap("TESTPOINTSFROMEXTNET\nTOPTESTPOINTLYR 3\nBOTTESTPOINTLYR 0\nUSE099RECORDS $$YES\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // TESTPOINTSFROMEXTNET writes its layers into the same record as NETLISTCOMPARE, with the same
    // shift: 3 becomes 2 and 0 becomes -1.
    EXPECT_EQ(s.TopLayer, 2);
    EXPECT_EQ(s.BottomLayer, -1);
    EXPECT_TRUE(s.Use099);
    Run(Wrap("TESTPOINTGENERATION\nENDPOINTSONLY $$NO\nINCLUDEISOLATED $$YES\nDOUBLESIDED $$YES\nTHRUBARREL $$YES\n"
             "OFFSETFORDRILL $$YES\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The compare is exact: the three $$YES lines from DOUBLESIDED on each add a flag, while
    // INCLUDEISOLATED $$YES and ENDPOINTSONLY $$NO leave no bit set.
    EXPECT_EQ(tp.Options, kTestPointDoubleSided | kTestPointThroughBarrel | kTestPointDrillOffset);
    // Without test layers GO refuses: status 0.
    tp.Top.SetTargetLayer(-1);
    Run(Wrap("SETGLOBAL $status = -1\nTESTPOINTGENERATION\nGO\nEND\nSET $status = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("status"), 0);
    tp = savedTp;
    s = saved;
}
