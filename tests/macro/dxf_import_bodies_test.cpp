// The IMPORTDXF block: its lines fill the DXF import settings and their layer and block maps, GO
// imports through the shell, and a recorded block reads back the same settings.
#include <string>

#include "MacroFixture.h"
#include "appsvc/Env.h"
#include "macro/MacroRecorder.h"
#include "macro/MacroShell.h"

namespace {

// Import lines write to GetDesignEnv().DxfImport, and GO passes control to ImportDxf of a shell
// that counts the call and answers as the test tells it to. Settings and maps carry over from one
// block to the next unless a line clears them, while Restart and UseDesign give the refusal cases
// a new start. A recorded block has to replace the layer map, not add to it, which is why it is
// replayed over a foreign entry.
class CDxfShell : public CQuietMacroShell {
public:
    bool ImportDxf() override
    {
        ++runs;
        return succeeds;
    }
    int runs = 0;
    bool succeeds = true;
};

class DxfImportBodiesTest : public MacroShellTest<CDxfShell> {};

}  // namespace

TEST_F(DxfImportBodiesTest, LinesFillTheSettingsAndGoImports)
{
    // OUTLINE is mapped twice, to 3 and then 5, which makes one entry with two layers; DIM adds
    // the second entry. Scale and widths are stored as the plain numbers given, not as database
    // units.
    Run(Wrap("SETGLOBAL $s = -1\nIMPORTDXF\nFILE \"In/Board Outline.DXF\"\nREPFILE \"out/report.txt\"\n"
             "FONTDIR \"Fonts\"\nMAPLAYERTO \"OUTLINE\", 3\nMAPLAYERTO \"OUTLINE\", 5\nMAPLAYERTO \"DIM\", 4\n"
             "INCLAYERZERO $$YES\nFIRSTSEQLAYER 2\nMAPLAYERSBY 1\nSCALE 0.001\nLINEWIDTH 0.005\n"
             "PLACEATORIGIN $$NO\nCLEARMERGELAYERS $$YES\nCREATEAPS $$NO\nFILLPOLYGONS $$NO\nCIRCLE2APLIMIT 0.25\n"
             "MAPBLOCKTO \"D12X20R\", 12\nAUTOBLOCKMAP $$YES\nMETRIC $$YES\nTEXTWIDTH 0.002\nPOLYLINESTODRAWS 0.05\n"
             "GO\nEND\nSET $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const tagDXFIMPORT& d = GetDesignEnv().DxfImport;
    EXPECT_EQ(d.FileName, "In/Board Outline.DXF");
    EXPECT_EQ(d.ReportFile, "out/report.txt");
    EXPECT_EQ(d.FontFolder, "Fonts");
    ASSERT_EQ(d.LayerMap.Count(), 2);
    EXPECT_EQ(d.LayerMap.names[0], "OUTLINE");
    EXPECT_EQ(d.LayerMap.layers[0], (std::vector<int>{3, 5}));
    EXPECT_EQ(d.LayerMap.layers[1], (std::vector<int>{4}));
    EXPECT_EQ(d.IncludeLayer0, 1);
    EXPECT_EQ(d.FirstLayer, 2);
    EXPECT_EQ(d.LayerMappingMode, kDxfMapSequentially);
    EXPECT_DOUBLE_EQ(d.Scale, 0.001);
    EXPECT_DOUBLE_EQ(d.LineWidth, 0.005);
    EXPECT_EQ(d.PlaceAtOrigin, 0);
    EXPECT_EQ(d.ClearMergeLayers, 1);
    EXPECT_EQ(d.CreateApertures, 0);
    EXPECT_EQ(d.FillPolygons, 0);
    EXPECT_DOUBLE_EQ(d.FlashCircleLimit, 0.25);
    EXPECT_EQ(d.BlockMap.FirstTarget("D12X20R"), 12);
    EXPECT_EQ(d.MacroValue3, 1);
    EXPECT_EQ(d.Metric, 1);
    EXPECT_DOUBLE_EQ(d.TextLineWidth, 0.002);
    EXPECT_DOUBLE_EQ(d.PolylineWidthLimit, 0.05);
    EXPECT_EQ(shell.runs, 1);
    EXPECT_EQ(Number("s"), 1);

    // The maps are dropped only when asked; a failed import gives $STATUS 0.
    shell.succeeds = false;
    // MERGEDXF fills the same settings. It names no file, so the one from the first block is used
    // again, and its clear lines come before the new mapping, leaving one layer entry and no block
    // entry.
    Run(Wrap("SETGLOBAL $s = -1\nMERGEDXF\nCLEARLAYERMAP $$YES\nCLEARBLOCKMAP $$YES\nMAPLAYERTO \"0\", 1\n"
             "POLYLINESTODRAWS -5\nGO\nEND\nSET $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_EQ(d.LayerMap.Count(), 1);
    EXPECT_EQ(d.LayerMap.names[0], "0");
    EXPECT_EQ(d.BlockMap.Count(), 0);
    // A negative limit is accepted and stored as -1, here from -5.
    EXPECT_DOUBLE_EQ(d.PolylineWidthLimit, -1.0);
    EXPECT_EQ(Number("s"), 0);
}

TEST_F(DxfImportBodiesTest, BadValuesStop)
{
    // Out-of-range numbers, missing arguments and a string where a number belongs. Layer and block
    // targets of 0 are refused.
    for (const char* line :
         {"SCALE 0", "SCALE -1", "SCALE \"x\"", "LINEWIDTH 0", "TEXTWIDTH 101", "CIRCLE2APLIMIT -0.1",
          "FIRSTSEQLAYER 0", "MAPLAYERSBY 3", "MAPLAYERTO \"A\", 0", "MAPLAYERTO \"A\"", "MAPBLOCKTO \"B\", 0",
          "FILE", "POLYLINESTODRAWS 1000"}) {
        SCOPED_TRACE(line);
        Restart();
        UseDesign();
        // FILE is given first so that a missing name cannot be the reason for the stop.
        Run(Wrap(std::string("IMPORTDXF\nFILE \"a.dxf\"\n") + line + "\nGO\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_EQ(shell.runs, 0);
    }
    Restart();
    UseDesign();
    // Emptied by hand, so GO finds no name left from elsewhere.
    GetDesignEnv().DxfImport.FileName.clear();
    Run(Wrap("IMPORTDXF\nGO\nEND\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_NE(LastMacroErrorMessage().find("DXF file not specified"), std::string::npos);
    EXPECT_EQ(shell.runs, 0);
}

TEST_F(DxfImportBodiesTest, ARecordedImportReadsBackTheSameSettings)
{
    tagDXFIMPORT& d = GetDesignEnv().DxfImport;
    d.FileName = "drawings/\"fab\" outline.dxf";
    d.ReportFile = "dxf report.txt";
    d.Scale = 0.0254;
    // Seven decimals: the recorded number must carry enough digits to satisfy EXPECT_DOUBLE_EQ
    // after the replay.
    d.LineWidth = 0.0123456;
    d.TextLineWidth = 0.007;
    d.FlashCircleLimit = 0.3;
    d.PolylineWidthLimit = 0.02;
    d.Metric = 1;
    d.FillPolygons = 0;
    d.MapByColour = 1;
    // names, colours and layers run in parallel, one entry per layer name: BOARD has colour 1 and
    // goes to layers 2 and 6.
    d.LayerMap.names = {"BOARD", "0"};
    d.LayerMap.colours = {1, 7};
    d.LayerMap.layers = {{2, 6}, {1}};
    d.BlockMap.names = {"PAD1", "NOTMAPPED"};
    // NOTMAPPED has an empty target list, so the recorder writes no line for it and the replay
    // cannot bring it back.
    d.BlockMap.targets = {{15, 16}, {}};
    SetMacroRecording(true);
    RecordMacroCommand(kKeywordImportDxf);
    EndMacroRecordCommand();
    const std::string recorded = MacroRecorderState().text;
    SetMacroRecording(false);
    EXPECT_NE(recorded.find("IMPORTDXF"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tMapLayerTo\t\t\"BOARD\",6\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tMapBlockTo\t\t\"PAD1\",15\n"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("NOTMAPPED"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tGO\n"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("Unhandled"), std::string::npos) << recorded;

    const tagDXFIMPORT before = d;
    d = tagDXFIMPORT();
    // A leftover that the recorded text must remove; if it only added its mappings, the names
    // compared below would have three entries.
    d.LayerMap.names = {"LEFT OVER"};
    d.LayerMap.colours = {0};
    d.LayerMap.layers = {{9}};
    Run(Wrap(recorded));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage() << "\n" << recorded;
    EXPECT_EQ(shell.runs, 1);
    EXPECT_EQ(d.FileName, before.FileName);
    EXPECT_EQ(d.ReportFile, before.ReportFile);
    EXPECT_DOUBLE_EQ(d.Scale, before.Scale);
    EXPECT_DOUBLE_EQ(d.LineWidth, before.LineWidth);
    EXPECT_DOUBLE_EQ(d.TextLineWidth, before.TextLineWidth);
    EXPECT_DOUBLE_EQ(d.FlashCircleLimit, before.FlashCircleLimit);
    EXPECT_DOUBLE_EQ(d.PolylineWidthLimit, before.PolylineWidthLimit);
    EXPECT_EQ(d.Metric, 1);
    EXPECT_EQ(d.FillPolygons, 0);
    // Recorded from MapByColour = 1 and read back through the mapping mode.
    EXPECT_EQ(d.LayerMappingMode, kDxfMapByColour);
    EXPECT_EQ(d.LayerMap.names, before.LayerMap.names);
    EXPECT_EQ(d.LayerMap.layers, before.LayerMap.layers);
    EXPECT_EQ(d.BlockMap.FirstTarget("PAD1"), 15);
    EXPECT_EQ(d.BlockMap.Find("NOTMAPPED"), -1);
}
