// A batch job that rearranges a real board's layers with the macro layer keywords: the copper and
// mask of the shared arena board read in, the top copper described and moved behind the others,
// its comments written, a temporary copy made, and the design saved; a second job reads the saved
// design back. Skipped without the shared test data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ProgramRunner.h"
#include "gerber/GerberTestdata.h"
#include "platform/Paths.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Wraps a path in double quotes so that it reaches the macro as one string argument, since the
// scripts separate their arguments with commas.
std::string QuotedLayerOpsPath(const fs::path& p) { return "\"" + p.string() + "\""; }

// One variable list for the GETLAYER calls of both tests. The scripts set $n to a layer number
// first and later read $file, $ft and the extents $lx, $ly, $ux and $uy. A second GETLAYER fills
// the same names again, so a value needed afterwards has to be copied away between the two calls.
constexpr const char* kLayerVars =
    "$n, $file, $name, $ap, $vis, $fc, $dc, $type, $pol, $key, $ft, $lx, $ly, $ux, $uy, $net";

class BatchLayerOpsTest : public ::testing::Test {
protected:
    // Wraps the body in a macro called Main and runs the program on the design in batch mode.
    // EXITAPP is appended straight after the body, so the body has to end with a line break, and
    // the program leaves once the body has run.
    pxtest::ProgramOutcome Job(const std::string& design, const std::string& body)
    {
        // The counter goes up before it is used, so the first job writes job1.mac and the second
        // job2.mac, and the earlier macro stays in the folder.
        const std::string macro = m_folder / ("job" + std::to_string(++m_jobs) + ".mac");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the macro before the program is started on it.
        std::ofstream(macro) << "MACRO Main\n" << body << "EXITAPP\nENDMACRO\n";
        return pxtest::RunProgram(m_program, {"--batch", design, "-M", macro, "-R", "Main"}, m_folder.Path());
    }
    std::string m_program = JoinPath(ExecutableFolder(), "pradelix");
    // Both jobs of a test share this folder, so the design saved by the first is still there for
    // the second to open.
    pxtest::TempFolder m_folder{"layerops"};
    int m_jobs = 0;
};

}  // namespace

// The board opens with F_Cu as layer 1, and B_Cu and F_Mask are imported as 2 and 3. After
// MOVELAYER 1, 3 the top copper is layer 3 and B_Cu has moved up to 1, which is what the second
// job looks for.
TEST_F(BatchLayerOpsTest, ARealBoardsLayersAreMovedDescribedAndSaved)
{
    const fs::path set = GerberTestdataRoot() / "kicad8-g4-arena-top";
    const fs::path top = set / "arena_top_12-12-F_Cu.gtl";
    if (!FileExists(m_program))
        GTEST_SKIP() << "no program at " << m_program;
    if (!fs::exists(top))
        GTEST_SKIP() << "no shared test data";
    const std::string saved = m_folder / "moved.prdx";
    const std::string first = m_folder / "first.txt";
    // Each $$STATUS is copied on the line after its command, because a later command may set it
    // again. The comments are put on layer 1 before the move and read back from layer 3, so they
    // have to travel with the layer. The doubled backslashes leave \n in the macro text for the
    // macro language to turn into line breaks.
    const std::string body = "IMPORTGERBER " + QuotedLayerOpsPath(set / "arena_top_12-12-B_Cu.gbl") + ", 2\n" +
        "IMPORTGERBER " + QuotedLayerOpsPath(set / "arena_top_12-12-F_Mask.gts") + ", 3\n" +
        "SET $n = 1\nGETLAYER " + kLayerVars + "\nSET $got = $$STATUS\n" +
        "PUTLAYERCOMMENTS 1, \"made by a job\\n\\nsecond line\"\n" +
        "MOVELAYER 1, 3\nSET $moved = $$STATUS\n" +
        "GETTEMPLAYER $t\nCOPYLAYER 3, $t\nISEMPTYLAYER $t\nSET $tempEmpty = $$STATUS\n" +
        "FILEOPEN $out, " + QuotedLayerOpsPath(first) + ", \"w\"\n" +
        "FILEWRITE $out, \"%d %d %d %d %.4f %.4f %.4f %.4f\", $got, $ft, $moved, $tempEmpty, $lx, $ly, $ux, $uy\n" +
        "FILECLOSE $out\nSAVEAS " + QuotedLayerOpsPath(saved) + "\n";
    const pxtest::ProgramOutcome o = Job(top.string(), body);
    ASSERT_FALSE(o.timedOut) << o.log;
    EXPECT_EQ(o.code, 0) << o.log;
    // If the job wrote no result file, the reads leave these at -1. That matters most for
    // tempEmpty, whose expected value is 0.
    int got = -1, filled = -1, moved = -1, tempEmpty = -1;
    double lx = 0, ly = 0, ux = 0, uy = 0;
    std::ifstream(first) >> got >> filled >> moved >> tempEmpty >> lx >> ly >> ux >> uy;
    EXPECT_EQ(got, 1) << o.log;
    EXPECT_EQ(filled, 1);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(tempEmpty, 0);
    EXPECT_LT(lx, ux);
    EXPECT_LT(ly, uy);
    ASSERT_TRUE(fs::exists(saved)) << o.log;

    // The saved design holds the top copper as layer 3 with its comments, and no temporary copy.
    const std::string second = m_folder / "second.txt";
    // $file is copied to $three before the second GETLAYER overwrites it with layer 1's file.
    const pxtest::ProgramOutcome back = Job(
        saved, std::string("SET $n = 3\nGETLAYER ") + kLayerVars + "\nSTRCPY $three, $file\nSET $n = 1\nGETLAYER " +
                   kLayerVars + "\nSTRCPY $one, $file\nGETLAYERCOMMENTS 3, $c\nSET $free = 0\nSET $k = 4\n"
                   "FILEOPEN $out, " + QuotedLayerOpsPath(second) + ", \"w\"\n"
                   "FILEWRITE $out, \"%s\\n%s\\n%s\\n\", $three, $one, $c\nFILECLOSE $out\n");
    ASSERT_FALSE(back.timedOut) << back.log;
    EXPECT_EQ(back.code, 0) << back.log;
    std::ifstream in(second);
    std::string three, one, c1, c2;
    std::getline(in, three);
    std::getline(in, one);
    std::getline(in, c1);
    std::getline(in, c2);
    EXPECT_NE(three.find("F_Cu"), std::string::npos) << three << "\n" << back.log;
    EXPECT_NE(one.find("B_Cu"), std::string::npos) << one;
    EXPECT_EQ(c1, "made by a job");
    // The comment was put with two line breaks in a row, yet its second text is expected on the
    // very next line: the empty line between them does not come back.
    EXPECT_EQ(c2, "second line");
}

// The end-to-end job: every item of the top copper walked and measured, their union the layer's
// extents; the silkscreen's near-equal line widths combined and the copper moved; the saved design
// reopened has a silkscreen of fewer D-codes and the copper at its new place.
TEST_F(BatchLayerOpsTest, AWalkedMeasuredCombinedAndMovedBoardSavesAndReopens)
{
    const fs::path set = GerberTestdataRoot() / "kicad8-g4-arena-top";
    const fs::path top = set / "arena_top_12-12-F_Cu.gtl";
    if (!FileExists(m_program))
        GTEST_SKIP() << "no program at " << m_program;
    if (!fs::exists(top))
        GTEST_SKIP() << "no shared test data";
    const std::string saved = m_folder / "combined.prdx";
    const std::string first = m_folder / "walk.txt";
    // Counts the distinct D-codes the walked layer uses into $codes.
    const std::string countCodes =
        "ARRAY $used(10000)\nSET $codes = 0\nSET $l = $n\nSET $s = 0\n"
        "GETFIRSTITEM $l, $s, $net, $dc, $t, $x, $y, $x2, $y2, $d, $dir, $f\nSET $go = $$STATUS\n"
        "REPEAT $go\n  IF $used($dc) == 0\n    SET $used($dc) = 1\n    SET $codes = $codes + 1\n  END\n"
        "  GETNEXTITEM\n  SET $go = $$STATUS\nEND\n";
    // The minimums start at 1000000 and the maximums at -1000000, so the first item's extents
    // replace all four. countCodes walks layer $n, here the silkscreen, and reuses $l, $s and the
    // item variables; the walked and reported extents sit in names it leaves alone. The count has
    // to come before COMBINEDCODES to be the old one.
    const std::string body =
        "IMPORTGERBER " + QuotedLayerOpsPath(set / "arena_top_12-12-F_Silkscreen.gto") + ", 3\n"
        "SET $l = 1\nSET $s = 0\nSET $items = 0\nSET $bad = 0\n"
        "SET $lx = 1000000\nSET $ly = 1000000\nSET $ux = -1000000\nSET $uy = -1000000\n"
        "GETFIRSTITEM $l, $s, $net, $dc, $t, $x, $y, $x2, $y2, $d, $dir, $f\nSET $go = $$STATUS\n"
        "REPEAT $go\n  SET $items = $items + 1\n  GETITEMEXTENTS 1, $s, $a, $b, $c, $e\n"
        "  IF $$STATUS == 0\n    SET $bad = $bad + 1\n  END\n"
        "  IF $a < $lx\n    SET $lx = $a\n  END\n  IF $b < $ly\n    SET $ly = $b\n  END\n"
        "  IF $c > $ux\n    SET $ux = $c\n  END\n  IF $e > $uy\n    SET $uy = $e\n  END\n"
        "  GETNEXTITEM\n  SET $go = $$STATUS\nEND\n"
        "GETEXTENTS 1, $gx1, $gy1, $gx2, $gy2, 0\nSET $n = 3\n" + countCodes +
        "SET $before = $codes\nCOMBINEDCODES 0.002\nSET $combined = $$STATUS\nMOVELAYER 1, 2\nSET $moved = $$STATUS\n"
        "FILEOPEN $out, " + QuotedLayerOpsPath(first) + ", \"w\"\n"
        "FILEWRITE $out, \"%d %d %d %d %d %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f\", $items, $bad, $before, "
        "$combined, $moved, $lx, $ly, $ux, $uy, $gx1, $gy1, $gx2, $gy2\nFILECLOSE $out\nSAVEAS " +
        QuotedLayerOpsPath(saved) + "\n";
    const pxtest::ProgramOutcome o = Job(top.string(), body);
    ASSERT_FALSE(o.timedOut) << o.log;
    EXPECT_EQ(o.code, 0) << o.log;
    int items = -1, bad = -1, before = -1, combined = -1, moved = -1;
    double walked[4] = {}, layer[4] = {};
    std::ifstream(first) >> items >> bad >> before >> combined >> moved >> walked[0] >> walked[1] >> walked[2] >>
        walked[3] >> layer[0] >> layer[1] >> layer[2] >> layer[3];
    // A walk that stopped after a few items would make the comparison of extents below mean
    // little.
    EXPECT_GT(items, 100) << o.log;
    EXPECT_EQ(bad, 0);
    // The values are written with six decimals, so rounding shifts each by at most 0.0000005, well
    // inside the tolerance of 0.00001.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(walked[k], layer[k], 1e-5) << k;
    EXPECT_GE(combined, 1) << o.log;
    EXPECT_EQ(moved, 1);
    ASSERT_TRUE(fs::exists(saved)) << o.log;

    const std::string second = m_folder / "reopened.txt";
    // $file is taken from layer 2, where the copper was moved, and survives the count on layer 3
    // because countCodes does not set it.
    const pxtest::ProgramOutcome back = Job(
        saved, std::string("SET $n = 2\nGETLAYER ") + kLayerVars + "\nSET $n = 3\n" + countCodes + "FILEOPEN $out, " +
                   QuotedLayerOpsPath(second) + ", \"w\"\nFILEWRITE $out, \"%d\\n%s\\n\", $codes, $file\nFILECLOSE $out\n");
    ASSERT_FALSE(back.timedOut) << back.log;
    EXPECT_EQ(back.code, 0) << back.log;
    std::ifstream in(second);
    int after = -1;
    std::string file;
    in >> after;
    // Reading the number leaves its line break in the stream; without this the next getline would
    // return an empty string instead of the file name.
    in.ignore();
    std::getline(in, file);
    EXPECT_NE(file.find("F_Cu"), std::string::npos) << file << "\n" << back.log;
    // Rules out a missing or unreadable result, since -1 or 0 would otherwise pass as fewer codes
    // than before.
    EXPECT_GT(after, 0);
    EXPECT_LT(after, before);
}
