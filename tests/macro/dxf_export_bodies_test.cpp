// The EXPORTDXF block: its lines fill the DXF export settings, GO exports through the shell, and a
// recorded block reads back the same settings.
#include <string>

#include "MacroFixture.h"
#include "appsvc/Env.h"
#include "macro/MacroRecorder.h"
#include "macro/MacroShell.h"

namespace {

// A counting shell stands in for the real export: a block's lines write to
// GetDesignEnv().DxfExport, GO calls ExportDxf, and its result becomes $$STATUS. The settings
// outlast a block, so a later block in the same test can rely on an earlier OUTFILE. The recorder
// works the other way, turning the settings into macro text that Run can take in again.
class CDxfExportShell : public CQuietMacroShell {
public:
    bool ExportDxf() override
    {
        ++runs;
        return succeeds;
    }
    int runs = 0;
    bool succeeds = true;
};

class DxfExportBodiesTest : public MacroShellTest<CDxfExportShell> {};

}  // namespace

TEST_F(DxfExportBodiesTest, LinesFillTheSettingsAndGoExports)
{
    Run(Wrap("SETGLOBAL $s = -1\nEXPORTDXF\nOUTFILE \"Out/Board.DXF\"\nREPFILE \"out/dxf report.txt\"\n"
             "BATCHMODE $$YES\nMETRIC $$YES\nENDCAPS $$NO\nCUSTOMENDCAPS $$NO\nCIRCLES $$YES\n"
             "VISIBLELAYERS $$YES\nGO\nEND\nSET $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const tagDXF_EXPORT& d = GetDesignEnv().DxfExport;
    EXPECT_EQ(d.OutputFile, "Out/Board.DXF");
    EXPECT_EQ(d.ReportFile, "out/dxf report.txt");
    EXPECT_EQ(d.OneFilePerLayer, 1);
    EXPECT_EQ(d.Metric, 1);
    EXPECT_EQ(d.EndCaps, 0);
    EXPECT_EQ(d.EndCapsInCustoms, 0);
    EXPECT_EQ(d.RoundPadsAsCircles, 1);
    EXPECT_EQ(d.VisibleLayersOnly, 1);
    EXPECT_EQ(shell.runs, 1);
    EXPECT_EQ(Number("s"), 1);
    // A failed export: $STATUS 0.
    shell.succeeds = false;
    // No OUTFILE here: the name from the first run still stands, which is why GO gets as far as
    // the shell.
    Run(Wrap("SETGLOBAL $s = -1\nEXPORTDXF\nGO\nEND\nSET $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("s"), 0);
}

TEST_F(DxfExportBodiesTest, GoWithoutAnOutputFileStops)
{
    Run(Wrap("EXPORTDXF\nGO\nEND\n"));
    EXPECT_NE(LastMacroErrorMessage().find("Output file not specified"), std::string::npos);
    // The missing name is found before the shell is called.
    EXPECT_EQ(shell.runs, 0);
}

TEST_F(DxfExportBodiesTest, ARecordedExportReadsBackTheSameSettings)
{
    // A reference to the live settings: the recorder reads them and the replay fills them through
    // the same object.
    tagDXF_EXPORT& d = GetDesignEnv().DxfExport;
    // The quotes inside the name have to survive being written as a quoted macro string and read
    // back.
    d.OutputFile = "out/\"fab\" board.dxf";
    d.ReportFile = "dxf report.txt";
    d.Metric = 1;
    d.OneFilePerLayer = 1;
    d.EndCaps = 0;
    d.EndCapsInCustoms = 1;
    d.RoundPadsAsCircles = 1;
    d.VisibleLayersOnly = 1;
    SetMacroRecording(true);
    RecordMacroCommand(kKeywordExportDxf);
    EndMacroRecordCommand();
    // Copied while recording is still on; the text is replayed further down.
    const std::string recorded = MacroRecorderState().text;
    SetMacroRecording(false);
    EXPECT_NE(recorded.find("EXPORTDXF"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tBatchMode\t$$YES\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tGO\n"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("Unhandled"), std::string::npos) << recorded;

    const tagDXF_EXPORT before = d;
    // Reset, so that the values checked below have to come from the replayed text; before keeps
    // the expected names.
    d = tagDXF_EXPORT();
    Run(Wrap(recorded));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage() << "\n" << recorded;
    EXPECT_EQ(d.OutputFile, before.OutputFile);
    EXPECT_EQ(d.ReportFile, before.ReportFile);
    EXPECT_EQ(d.Metric, 1);
    EXPECT_EQ(d.OneFilePerLayer, 1);
    EXPECT_EQ(d.EndCaps, 0);
    EXPECT_EQ(d.EndCapsInCustoms, 1);
    EXPECT_EQ(d.RoundPadsAsCircles, 1);
    EXPECT_EQ(d.VisibleLayersOnly, 1);
    EXPECT_EQ(shell.runs, 1);
}
