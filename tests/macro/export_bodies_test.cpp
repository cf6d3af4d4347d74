// EXPORTIPCD350 hands its file to the shell; the EXPORTBITMAP block's parameters write the
// settings of section "Export Bitmap" (an empty argument keeps the stored one) and GO runs the
// bitmap export through the shell.
#include "MacroFixture.h"
#include "appsvc/Options.h"
#include "macro/MacroShell.h"

namespace {

class CExportShell : public IMacroShell {
public:
    std::string DesignPath() override { return {}; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    bool ExportIpcD350(const std::string& path) override
    {
        ipcFiles.push_back(path);
        return true;
    }
    bool ExportBitmap() override
    {
        ++bitmaps;
        return exports;
    }
    std::vector<std::string> ipcFiles;
    int bitmaps = 0;
    bool exports = true;
};

class ExportBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        SetMacroShell(&shell);
    }
    void TearDown() override
    {
        SetMacroShell(nullptr);
        MacroTest::TearDown();
    }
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

    // The file name is not optional.
    Run(Wrap("EXPORTIPCD350\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_EQ(shell.ipcFiles.size(), 1u);
}

TEST_F(ExportBodiesTest, BitmapParametersAreStoredAndGoExports)
{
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
    Run(Wrap("SETGLOBAL $status = -1\nEXPORTBITMAP\nDPI\nOUTFILE \"\"\nGO\nEND\nSET $status = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(shell.bitmaps, 2);
    EXPECT_EQ(Number("status"), 0);
    EXPECT_EQ(ProfileGetInt("Export Bitmap", "DPI", -1), 300);
    EXPECT_EQ(Stored("Filename"), "/out/board.png");
}
