// EXPORTIPCD350 hands its file to the shell; the EXPORTBITMAP block's parameters write the
// settings of section "Export Bitmap" (an empty argument keeps the stored one) and GO runs the
// bitmap export through the shell; the SPREAD block sets the layer spread settings, records them
// as it reads them, and GO spreads through the shell.
#include "MacroFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "macro/MacroRecorder.h"
#include "macro/MacroShell.h"

namespace {

// Takes the place of the real shell: it notes or counts each export and spread request and answers
// from its own fields, so a test can check both that the request arrived and how the answer
// reaches $$STATUS.
class CExportShell : public IMacroShell {
public:
    std::string DesignPath() override { return {}; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    bool ExportIpcD350(const std::string& path) override
    {
        // Noted before the result is chosen, so a refused file is counted in ipcFiles as well.
        ipcFiles.push_back(path);
        // The path itself picks the answer: one containing "/missing/" fails and the others
        // succeed, so one shell gives both results without touching the disk.
        return path.find("/missing/") == std::string::npos;
    }
    bool ExportBitmap() override
    {
        ++bitmaps;
        return exports;
    }
    bool SpreadVisibleLayers() override
    {
        ++spreads;
        return true;
    }
    std::vector<std::string> ipcFiles;
    int bitmaps = 0;
    int spreads = 0;
    bool exports = true;
};

// Puts the recording shell in place around each test. The shell is a member, so a fresh one with
// zero counts comes with each test.
class ExportBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        SetMacroShell(&shell);
    }
    void TearDown() override
    {
        // The global pointer refers to a member of this fixture, so it has to be cleared before
        // the fixture is destroyed.
        SetMacroShell(nullptr);
        MacroTest::TearDown();
    }
    // The default "-" tells a key that was never written from one that holds empty text.
    static std::string Stored(const char* key) { return ProfileGetString("Export Bitmap", key, "-"); }
    CExportShell shell;
};

}  // namespace

TEST_F(ExportBodiesTest, ExportIpcD350TakesItsFile)
{
    Run(Wrap("EXPORTIPCD350 \"/out/board.350\"\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_EQ(shell.ipcFiles.size(), 1u);
    EXPECT_EQ(shell.ipcFiles[0], "/out/board.350");

    // A job tells a failed export from a good one by the status.
    for (const auto& [file, status] : {std::pair{"/missing/board.350", 0}, std::pair{"/out/board.350", 1}}) {
        // $status starts at -1, a value neither outcome gives, so the 0 or 1 read afterwards must
        // have come from $$STATUS after the export.
        Run(Wrap(std::string("SETGLOBAL $status = -1\nEXPORTIPCD350 \"") + file + "\"\nSET $status = $$STATUS\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(Number("status"), status) << file;
    }
    // One file from the first run and two from the loop; the refused one counts too.
    ASSERT_EQ(shell.ipcFiles.size(), 3u);

    // The file name is not optional.
    Run(Wrap("EXPORTIPCD350\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_EQ(shell.ipcFiles.size(), 3u);
}

TEST_F(ExportBodiesTest, BitmapParametersAreStoredAndGoExports)
{
    // The keyword and the stored key can differ: BWBKCOLOR is kept as "Bg Color" and
    // BASEPROPORTIONSON as "UseExtentsFrom". DPI is kept as a whole number, so 300.4 is stored as
    // 300.
    Run(Wrap("SETGLOBAL $status = -1\nEXPORTBITMAP\nOUTFILE \"/out/board.png\"\nFORMAT \"PNG\"\nDPI 300.4\n"
             "BW $$NO\nBWBKCOLOR 0\nBASEPROPORTIONSON 1\nBATCHMODE $$YES\nGO\nEND\nSET $status = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(shell.bitmaps, 1);
    EXPECT_EQ(Number("status"), 1);
    EXPECT_EQ(Stored("Filename"), "/out/board.png");
    EXPECT_EQ(Stored("Format"), "PNG");
    EXPECT_EQ(ProfileGetInt("Export Bitmap", "DPI", -1), 300);
    EXPECT_EQ(ProfileGetInt("Export Bitmap", "BW", -1), 0);
    EXPECT_EQ(ProfileGetInt("Export Bitmap", "Bg Color", -1), 0);
    EXPECT_EQ(ProfileGetInt("Export Bitmap", "UseExtentsFrom", -1), 1);
    EXPECT_EQ(ProfileGetInt("Export Bitmap", "BatchMode", -1), 1);

    // Empty arguments leave the stored values; a failed export is the status.
    shell.exports = false;
    // Both forms of an empty argument are tried: DPI with nothing after it and OUTFILE with an
    // empty string. GO still runs the export with the values from the run before.
    Run(Wrap("SETGLOBAL $status = -1\nEXPORTBITMAP\nDPI\nOUTFILE \"\"\nGO\nEND\nSET $status = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(shell.bitmaps, 2);
    EXPECT_EQ(Number("status"), 0);
    EXPECT_EQ(ProfileGetInt("Export Bitmap", "DPI", -1), 300);
    EXPECT_EQ(Stored("Filename"), "/out/board.png");
}

TEST_F(ExportBodiesTest, SpreadSetsTheLayerSpreadAndGoSpreads)
{
    // A reference to the live settings, so the checks below see what each run writes without
    // fetching them again.
    tagLYRSPREAD& spread = GetDesignEnv().LayerSpread;
    Run(Wrap("SETGLOBAL $status = -1\nSPREAD\nROWS 2\nCOLS 3\nTABSIZE 0.5, 0.25\nLAYER 4\nAUTOSPREAD $$YES\n"
             "SORTTYPE 1\nGO\nEND\nSET $status = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(shell.spreads, 1);
    // The shell answered true, yet the status is 0: unlike the two exports, SPREAD does not report
    // success as 1.
    EXPECT_EQ(Number("status"), 0);
    EXPECT_EQ(spread.Rows, 2);
    EXPECT_EQ(spread.Columns, 3);
    // TABSIZE is in inches and the settings are in units of 1/2540000 inch: 0.5 gives 1270000 and
    // 0.25 gives 635000.
    EXPECT_EQ(spread.TabX, 1270000);
    EXPECT_EQ(spread.TabY, 635000);
    // Macros number layers from 1 and the setting from 0, so LAYER 4 is stored as 3, and LAYER 0
    // further down as -1.
    EXPECT_EQ(spread.Layer, 3);
    // Options is a set of bits: AUTOSPREAD contributes 1 and SORTTYPE 1 contributes 2, together 3.
    EXPECT_EQ(spread.Options, 3u);

    // Off again; a layer number of no layer is none; the spacing takes two values.
    Run(Wrap("SPREAD\nAUTOSPREAD $$NO\nSORTTYPE 0\nLAYER 0\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(spread.Options, 0u);
    EXPECT_EQ(spread.Layer, -1);
    // The second block has no GO, so it changes the settings but the count stays at the one spread
    // of the first run.
    EXPECT_EQ(shell.spreads, 1);
    Run(Wrap("SPREAD\nTABSIZE 0.5\nEND\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
}

TEST_F(ExportBodiesTest, ARecordedSpreadReadsBackTheSameSettings)
{
    tagLYRSPREAD& spread = GetDesignEnv().LayerSpread;
    spread.Rows = 4;
    spread.Columns = 5;
    // 123457 / 2540000 is about 0.0486051 inches, so the recorded text needs enough digits to come
    // back as the same integer.
    spread.TabX = 123457;  // not a round number of inches
    spread.TabY = 2540000;
    spread.Layer = 6;
    // Only the sort bit is set, so the recorder has to write AutoSpread as $$NO and SortType as 1.
    spread.Options = 2;
    SetMacroRecording(true);
    RecordMacroCommand(0xB037);
    EndMacroRecordCommand();
    // Copied while recording is still on, so the checks do not depend on what switching it off
    // does to the recorder's state.
    const std::string recorded = MacroRecorderState().text;
    SetMacroRecording(false);
    EXPECT_NE(recorded.find("SPREAD"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tRows\t\t4\n"), std::string::npos) << recorded;
    // The stored 6 is written as 7, the number a macro uses for that layer; reading it back takes
    // the 1 off again.
    EXPECT_NE(recorded.find("\tLayer\t\t7\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tAutoSpread\t$$NO\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tSortType\t1\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tGO\n"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("Unhandled"), std::string::npos) << recorded;

    const tagLYRSPREAD before = spread;
    // Cleared first, so that values equal to the old ones can only come from running the recorded
    // text.
    spread = tagLYRSPREAD();
    Run(Wrap(recorded));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage() << "\n" << recorded;
    // Recording by itself spreads nothing; the one call comes from the GO in the replayed text.
    EXPECT_EQ(shell.spreads, 1);
    EXPECT_EQ(spread.Rows, before.Rows);
    EXPECT_EQ(spread.Columns, before.Columns);
    EXPECT_EQ(spread.TabX, before.TabX);
    EXPECT_EQ(spread.TabY, before.TabY);
    EXPECT_EQ(spread.Layer, before.Layer);
    EXPECT_EQ(spread.Options, before.Options);
}
