// The EXPORTDRILL, EXPORTNC and MILL blocks: their settings lines and the NC program GO writes.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "MacroFixture.h"
#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "io/gerber/FileFormat.h"
#include "io/nc/NcExport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/NcOptimize.h"
#include "nc/tools/NCToolTable.h"

namespace fs = std::filesystem;

namespace {

// Runs short macros against a prepared design and checks what the export blocks store and write.
// Each test hands block lines to Body, which wraps them into a macro, runs it and returns the
// macro error; the outcome of GO is then read from the macro variable $st, from the design's
// settings, or from files in the fixture's folder. SetUp must register the tool library and item
// kinds before a run, and TearDown takes them back. Settings outlast a single Body call, so a
// later run in the same test can build on an earlier one.
class NcExportBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        GetDesignEnv().DesignLoaded = 1;
        SetNcTools(&m_tools);
        SetNcItems(&ProgramNcItemKinds());
        // Dialect and digits are fixed here so that the program text GO writes does not depend on
        // the default output format.
        tagFILEFORMAT& out = EnvFormats().Output(kFormatKindDrill);
        out.dialect = kNcExcellon2;
        out.integerDigits = 2;
        out.decimalDigits = 4;
    }
    // The registered pointers are cleared while m_tools still exists; it is destroyed only with
    // the fixture object, after this has run.
    void TearDown() override
    {
        MacroTest::TearDown();
        SetNcItems(nullptr);
        SetNcTools(nullptr);
    }
    // Layer 4 (index 3) an NC layer with two hits of tool 1.
    static CLayer& NcLayer()
    {
        CLayer* layer = GetLayerTable()->GetLayer(3);
        layer->SetType(LT_NC, false);
        layer->File = "board.drl";
        CNCToolTable& tools = *layer->GetNCToolTable();
        // Tool 1 is added only when the table lacks it, and before the hits that name it.
        if (!tools.FindTool(1))
            tools.AddDefaultTool(1);
        layer->AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false);
        // Lengths are stored at 2540000 units to the inch, so this hit lies one inch from the
        // first.
        layer->AddDrill(TPt<int>(2540000, 0), 1, 1, 0, 0, 0, false);
        return *layer;
    }
    // $st starts at -1, which is neither 0 (nothing written or read) nor 1 (done). A macro that
    // stops early never reaches the closing SET, so it cannot be mistaken for either result.
    int Body(const std::string& body)
    {
        Run(Wrap("SETGLOBAL $st = -1\n" + body + "SET $st = $$STATUS\n"));
        return LastMacroError();
    }
    // A file that cannot be opened gives an empty string, so the searches for text in it fail
    // rather than throw.
    static std::string Slurp(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Folder() const { return m_folder.Path(); }
    CNcToolLibrary m_tools;
};

}  // namespace

TEST_F(NcExportBodiesTest, GoWritesTheLayerUnderOutFileAsWritten)
{
    NcLayer();
    const std::string out = Folder() + "/Out.DRL";
    for (const char* block : {"EXPORTDRILL", "DRILL", "EXPORTNC"}) {
        SCOPED_TRACE(block);
        // Without this, the file left by the previous keyword would satisfy the checks for the
        // next one. Removing a file that is not there is no error.
        fs::remove(out);
        ASSERT_EQ(Body(std::string(block) + "\nOUTFILE \"" + out + "\"\nLAYER 4\nMETHOD 1\nGO\nEND\n"), 0)
            << LastMacroErrorMessage();
        EXPECT_EQ(Number("st"), 1);
        const std::string text = Slurp(out);
        EXPECT_NE(text.find("T01"), std::string::npos) << text;
        EXPECT_NE(text.find("M30"), std::string::npos) << text;
        // The layer keeps its own name; nothing else is written.
        EXPECT_EQ(GetLayerTable()->GetLayer(3)->File, "board.drl");
        // This lower-case name would appear if the path had been folded on its way from OUTFILE to
        // the disk.
        EXPECT_FALSE(fs::exists(Folder() + "/out.drl"));
        EXPECT_FALSE(fs::exists(Folder() + "/board.drl"));
    }
    // Macro lines count layers from 1 and the settings from 0: LAYER 4 is stored as 3.
    EXPECT_EQ(GetDesignEnv().NcInfo.Layer, 3);
    EXPECT_EQ(GetDesignEnv().NcInfo.SortType, kNcSortY);

    // MILL GO 3 writes the same way.
    fs::remove(out);
    // No OUTFILE or LAYER is given here; the file comes back under the same path because both are
    // still set from the loop above.
    ASSERT_EQ(Body("MILL\nGO 3\nEND\n"), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_TRUE(fs::exists(out));
}

TEST_F(NcExportBodiesTest, SettingsLinesStoreTheirValues)
{
    // The block has no GO, so its lines only store. Yes/no settings also take numbers: 1 reads as
    // yes, while 0.0000001 is close enough to zero to read as no.
    ASSERT_EQ(Body("EXPORTDRILL\nDRILLDATA $$NO\nMILLDATA 0.0000001\nUSESTEPREPEAT $$YES\nOVERRIDETOOLPAGE 1\n"
                   "SEGMENTMILLARCS 1\nEXPORTUNUSEDTOOLS 1\nRENUMBERTOOLS 1\nSTARTTOOL 5\nSWATH 0.2\n"
                   "WINDOWMODE 0\nPREDRILL 0.5\nREPFILE \"Rep/Drill.TXT\"\nSORT 7\nEND\n"),
              0)
        << LastMacroErrorMessage();
    const tagNCEXPORTOPTIONS& o = NcExportSettings().macroOptions;
    EXPECT_FALSE(o.drillData);
    EXPECT_FALSE(o.millData);
    EXPECT_TRUE(o.stepAndRepeat);
    EXPECT_TRUE(o.overrideToolDiameter);
    EXPECT_TRUE(o.segmentArcs);
    EXPECT_TRUE(o.exportUnusedTools);
    EXPECT_TRUE(o.renumberTools);
    EXPECT_EQ(o.startNumber, 5);
    const tagNC_INFO& d = GetDesignEnv().NcInfo;
    // 0.2 inch times 2540000 is 508000, whereas PREDRILL below is kept as the plain number typed.
    EXPECT_EQ(d.SwathWidth, 508000);
    EXPECT_EQ(d.Window, 0);
    EXPECT_DOUBLE_EQ(d.PreDrill, 0.5);
    EXPECT_EQ(d.ReportFile, "Rep/Drill.TXT");
    EXPECT_EQ(d.SortType, kNcSortNone);  // a method outside 0-3 orders nothing
}

TEST_F(NcExportBodiesTest, BadLinesStopWithTheirTextAndKeepEarlierSettings)
{
    struct Case {
        const char* lines;
        const char* stop;
    };
    for (const Case& c : {Case{"LAYER 0", "Invalid layer specified."}, Case{"LAYER 999", "Invalid layer specified."},
                          Case{"MERGELAYER -2", "Invalid layer specified."}, Case{"STARTTOOL 0", "Invalid value"},
                          Case{"SWATH -1", "Invalid value"}, Case{"PREDRILL -0.1", "Invalid value"}}) {
        SCOPED_TRACE(c.lines);
        Restart();
        UseDesign();
        // STARTTOOL 9 comes before the bad line, so 9 must survive the stop. In the STARTTOOL 0
        // case this also shows that a refused value does not overwrite the stored one.
        EXPECT_EQ(Body(std::string("EXPORTDRILL\nSTARTTOOL 9\n") + c.lines + "\nGO\nEND\n"), kMacroSyntax);
        EXPECT_NE(LastMacroErrorMessage().find(c.stop), std::string::npos) << LastMacroErrorMessage();
        EXPECT_EQ(NcExportSettings().macroOptions.startNumber, 9);
    }
}

TEST_F(NcExportBodiesTest, NoNcLayerWritesNothingAndSaysSo)
{
    // Layer 1 is not an NC layer.
    const std::string out = Folder() + "/none.drl";
    // A layer of the wrong type is not a macro error: the run ends with error 0 and only the
    // status tells that nothing was written.
    ASSERT_EQ(Body("EXPORTNC\nOUTFILE \"" + out + "\"\nLAYER 1\nGO\nEND\n"), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
    EXPECT_FALSE(fs::exists(out));

    // A folder that is not there: the export fails, the macro goes on.
    NcLayer();
    const std::string lost = Folder() + "/missing/board.drl";
    // $after becomes 1 only if the lines following the failed GO still run.
    ASSERT_EQ(Body("SETGLOBAL $after = 0\nEXPORTDRILL\nOUTFILE \"" + lost + "\"\nLAYER 4\nGO\nEND\nSET $after = 1\n"), 0)
        << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
    EXPECT_EQ(Number("after"), 1);
    EXPECT_FALSE(fs::exists(lost));
}

TEST_F(NcExportBodiesTest, MillGoZeroReadsTheToolFileIntoMillTools)
{
    // No tool file named: nothing read.
    ASSERT_EQ(Body("MILL\nGO 0\nEND\n"), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);

    CNCToolTable* drills = GetLayerTable()->GetDrillTools();
    ASSERT_NE(drills, nullptr);
    // Tool 7 is put into the drill table and written out from there, so finding it under MillTools
    // below shows that GO 0 read the file into the other table.
    drills->AddDefaultTool(7);
    const std::string file = Folder() + "/Mill.TLS";
    ASSERT_TRUE(drills->WriteToolFile(file, true));
    ASSERT_EQ(Body("MILL\nTOOLFILE \"" + file + "\"\nGO 0\nEND\n"), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(GetDesignEnv().ToolFiles[1], file);
    CNCToolTable* mills = GetLayerTable()->FindNCToolTable("MillTools");
    ASSERT_NE(mills, nullptr);
    EXPECT_NE(mills->FindTool(7), nullptr);
}

// MILL's own lines set the mill settings its GO 1 runs the mill path command with; LAYER is the
// mill path's layer there, the NC export's layer stays.
TEST_F(NcExportBodiesTest, MillLinesSetTheMillSettings)
{
    // Set beforehand to a value other than the one MILL's LAYER 2 stores (1), so that an overwrite
    // would show at the end.
    GetDesignEnv().NcInfo.Layer = 3;
    ASSERT_EQ(Body("MILL\nLAYER 2\nTOOL 999\nMODE 2\nCOMPENSATE $$YES\nCONVARCS $$NO\nSKIPSLOTS $$YES\n"
                   "DBLPATH $$YES\nOVERSHOOT 0.005\nMAXGAP 0.001\nEND\n"),
              0)
        << LastMacroErrorMessage();
    const CreateMillingTag& m = GetDesignEnv().Milling;
    EXPECT_EQ(m.Layer, 1);
    EXPECT_EQ(m.Tool, 999);
    EXPECT_EQ(m.Mode, 2);
    EXPECT_EQ(m.Compensate, 1);
    EXPECT_EQ(m.ConvArcs, 0);
    EXPECT_EQ(m.SkipSlots, 1);
    EXPECT_EQ(m.DblPath, 1);
    EXPECT_EQ(m.OverShoot, 12700);
    // MAXGAP lands in Length: 0.001 inch is 2540 units.
    EXPECT_EQ(m.Length, 2540);
    EXPECT_EQ(GetDesignEnv().NcInfo.Layer, 3);
}

TEST_F(NcExportBodiesTest, MillLinesOutsideTheirRangeStop)
{
    struct Case {
        const char* line;
        const char* message;
    };
    // TOOL takes -1 to 999 and MODE 0 to 2, so these cases lie just outside. The OVERSHOOT case is
    // about size: 1e12 inches would be 2.54e18 units, far more than a 32-bit integer holds.
    const Case cases[] = {
        {"LAYER 0", "MILL: Invalid 'LAYER' value"},     {"TOOL 1000", "MILL: Invalid 'TOOL' value"},
        {"TOOL -2", "MILL: Invalid 'TOOL' value"},       {"MODE 3", "MILL: Invalid 'MODE' value"},
        {"MODE -1", "MILL: Invalid 'MODE' value"},       {"MAXGAP -0.001", "MILL: Invalid 'MAXGAP' value"},
        {"OVERSHOOT 1e12", "MILL: Invalid 'OVERSHOOT' value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Reset for each case, since a 6 left by the previous one would hide a TOOL 6 line that
        // was not stored. For TOOL 1000 and TOOL -2 the 6 must also outlive the refused second
        // TOOL line.
        GetDesignEnv().Milling.Tool = 5;
        Body(std::string("MILL\nTOOL 6\n") + c.line + "\nEND\n");
        EXPECT_NE(LastMacroErrorMessage().find(c.message), std::string::npos) << LastMacroErrorMessage();
        EXPECT_EQ(GetDesignEnv().Milling.Tool, 6) << "the earlier line stays stored";
    }
    // The ends of the ranges are taken.
    ASSERT_EQ(Body("MILL\nTOOL -1\nMODE 0\nMAXGAP 0\nEND\n"), 0) << LastMacroErrorMessage();
    EXPECT_EQ(GetDesignEnv().Milling.Tool, -1);
    EXPECT_EQ(GetDesignEnv().Milling.Mode, 0);
}
