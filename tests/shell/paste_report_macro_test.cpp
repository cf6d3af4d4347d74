// SAVEPASTELAYERREPORT and PRINTPASTELAYERREPORT in a macro: the opener resets the shared settings,
// the parameter lines fill them (refused values stop the macro with their message), the save's GO
// writes the report file and sets the status, and the print's GO without a window reports failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "macro/Macro.h"
#include "stencil/report/PasteLayerReport.h"

namespace {

// Runs short macros from text and checks what they leave in the shared report settings, the macro
// status and the last error. A block's opener resets the settings, its parameter lines fill them,
// and GO acts on what has been gathered so far, so parameters have to come before it. The settings
// stay readable after the macro ends, which is how the tests inspect them. Layer and column
// numbers count from 1 in macro text and from 0 in the settings.
class PasteReportMacroBlockTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        PasteReportSession() = PasteReportState{};
        m_table->GetLayer(2)->Type = LT_PASTE_TOP;
        m_table->GetLayer(3)->Type = LT_PASTE_BOT;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(m_table->GetLayer(2)->AddFlash(TPt<int>(i * 50000, 0), 10, 0, 0, 0, false));
        HeadlessUiPort().Clear();
    }
    // Wraps the body in a macro named Main, so each body line needs its own line break. The result
    // of the run is not returned; callers read LastMacroError and MacroStatus. MacroRunning is set
    // back by hand so that the next call starts outside a macro.
    void Run(const std::string& body)
    {
        LoadMacroText("MACRO Main\n" + body + "ENDMACRO\n", m_folder / "paste.mac");
        RunMacroByName("Main");
        GetDesignEnv().MacroRunning = 0;
    }
};

}  // namespace

TEST_F(PasteReportMacroBlockTest, SaveWritesTheFileWithTheHiddenColumnLeftOut)
{
    const std::string path = m_folder / "paste.rtf";
    // A name left over from earlier use must not decide where the report goes.
    PasteReportMacro().FileName = "stale";
    Run("SAVEPASTELAYERREPORT\nFILENAME \"" + path + "\"\nLAYER 3\nHIDECOLUMN 2\nGO\nEND\n");
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(MacroStatus(), 1);
    ASSERT_TRUE(std::filesystem::exists(path));
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\\ul DCode\\ulnone"), std::string::npos);
    // Column 2 is Shape, so its heading is missing while DCode, column 1, is still written.
    EXPECT_EQ(text.str().find("\\ul Shape\\ulnone"), std::string::npos);
    // Fifteen columns give the mask 0x7fff. Hiding column 2 clears bit 1, which leaves 0x7ffd.
    EXPECT_EQ(PasteReportMacro().ColumnMask, 0x7fffu & ~2u);
    EXPECT_EQ(PasteReportMacro().Layer, 2);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(PasteReportMacroBlockTest, RefusedValuesStopTheMacroWithTheirMessage)
{
    struct Case {
        std::string body;
        std::string message;
    };
    // Valid columns run from 1 to 15, so 0 and 16 lie just outside. The long order has sixteen
    // values, each valid by itself, so it is refused for its count. None of the blocks has a GO:
    // the parameter line alone must stop the macro.
    const Case cases[] = {
        {"SAVEPASTELAYERREPORT\nHIDECOLUMN 16\nEND\n", "Invalid hide column specified."},
        {"SAVEPASTELAYERREPORT\nHIDECOLUMN 0\nEND\n", "Invalid hide column specified."},
        {"SAVEPASTELAYERREPORT\nCOLUMNORDER 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,1\nEND\n",
         "Too many column order values specified."},
        {"PRINTPASTELAYERREPORT\nCOLUMNORDER 1,16\nEND\n", "Invalid column specified in column order."},
        {"PRINTPASTELAYERREPORT\nPRINTLAYER 999\nEND\n", "Invalid layer specified."},
        {"SAVEPASTELAYERREPORT\nLAYER 999\nEND\n", "Invalid layer specified."},
    };
    for (const Case& c : cases) {
        Run(c.body);
        EXPECT_EQ(LastMacroError(), kMacroSyntax) << c.body;
        EXPECT_NE(LastMacroErrorMessage().find(c.message), std::string::npos) << LastMacroErrorMessage();
    }
    // At the edges: column 15 and fifteen values are taken.
    Run("SAVEPASTELAYERREPORT\nHIDECOLUMN 15\nCOLUMNORDER 15,14,13,12,11,10,9,8,7,6,5,4,3,2,1\nEND\n");
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The first value, column 15, is stored as index 14, and the order is found in the session
    // settings.
    EXPECT_EQ(PasteReportSession().ColumnOrder[0], 14);
}

TEST_F(PasteReportMacroBlockTest, PrintSettingsFillTheRecordAndGoWithoutAWindowFails)
{
    // Starts out false so that the true checked below must come from the LAYERBLOCKFIRST line.
    PasteReportMacro().LayersFirst = false;
    Run("PRINTPASTELAYERREPORT\nPRINTTITLE \"Stencil Check\"\nPRINTLINE1LBL \"Board\"\nPRINTLINE1TXT \"b7\"\n"
        "OPTIONALTEXTRIGHT \"Rev B\"\nCOLUMNORDER 14,1\nLAYERBLOCKFIRST 1\nPRINTLAYER 3\nPRINTLAYER 4\n"
        "PRINTINCOLOR 0\nFONTNAME \"Courier\"\nFONTPOINTS 11\nAREARATIO 0.7\nGO\nEND\n");
    // A print that cannot be done is no macro error. The failure shows in MacroStatus alone, so a
    // macro can go on after it.
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const PasteReportMacroSettings& s = PasteReportMacro();
    EXPECT_EQ(s.Title, "Stencil Check");
    EXPECT_EQ(s.Line1Label, "Board");
    EXPECT_EQ(s.Line1Text, "b7");
    EXPECT_EQ(s.OptionalRight, "Rev B");
    // The order is stored the other way round, as a position for each column: "14,1" puts quantity
    // at 0 and DCode at 1, and a column not named, such as Shape, gets -1.
    EXPECT_EQ(s.ColumnPositions[ColQty], 0);
    EXPECT_EQ(s.ColumnPositions[ColDCode], 1);
    EXPECT_EQ(s.ColumnPositions[ColShape], -1);
    EXPECT_TRUE(s.LayersFirst);
    // Repeated PRINTLAYER lines add to the list and do not replace it: 3 and 4 become indexes 2
    // and 3.
    EXPECT_EQ(s.PrintLayers, (std::vector<int>{2, 3}));
    EXPECT_FALSE(s.PrintInColor);
    EXPECT_EQ(s.FontName, "Courier");
    EXPECT_EQ(s.FontPoints, 11);
    EXPECT_DOUBLE_EQ(s.AreaRatioLimit, 0.7);
    // No window to print with: the status says so, no box.
    EXPECT_EQ(MacroStatus(), 0);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    // The next block starts from the defaults, the layers-first flag kept.
    Run("PRINTPASTELAYERREPORT\nEND\n");
    EXPECT_EQ(PasteReportMacro().Title, "Paste Layer Report");
    EXPECT_TRUE(PasteReportMacro().PrintLayers.empty());
    EXPECT_TRUE(PasteReportMacro().LayersFirst);
}
