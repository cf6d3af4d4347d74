// Every board of the shared Gerber test data through a batch job as a CAM engineer runs one: the
// top copper opened, the bottom copper and the plated drill file imported, the copper layers
// typed, the netlist made and saved, a DRC at 5 mil written to its report. Each board ends within
// its time and memory bounds, exits as the job asks and leaves its files. Skipped when the test
// data is absent.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "gerber/GerberTestdata.h"
#include "platform/Paths.h"
#include "support/SanitizerBuild.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

struct Board {
    const char* set;  // folder under gerber/ and drill/
    const char* top;  // top copper, opened by the command line
    const char* bottom;  // bottom copper ("" for a one-sided set)
    const char* drill;  // plated drill file ("" when the set has none the NC import reads)
    int exitCode = 0;
    // Its netlist bitmap takes minutes at the sanitizers' pace: only the normal suite walks it.
    bool heavy = false;
};

// One row a board. The sets left out are no boards: format examples, edge cases, a set without
// its top copper and the zipped copy of the arena board.
const Board kBoards[] = {
    {"allegro-minnowboard-max", "MinnowMax_lyr1_GAF.art", "MinnowMax_lyr10_GAF.art", "MinnowMax_RevA1_NCDRILL.drl", 0,
     true},
    {"allegro-parallella-paracluster", "TOP.art", "BOTTOM.art", "PC2230_6-1-4.drl", 0, true},
    {"allegro172-adi-08_057494d", "l1_primary.art", "l4_secondary.art", "ncdrill-1-4.drl"},
    {"altium-limesdr-mini-panel", "LimeSDR_Mini_1v2_Rounded_panel.GTL", "",
     "LimeSDR_Mini_1v2_Rounded_panel-RoundHoles.TXT"},
    {"altium-usbvil", "pic18f14k50.gtl", "pic18f14k50.gbl", "pic18f14k50.txt"},
    {"altium23-x2-pygerber", "PCB1_Copper_Signal_Top.gbr", "", ""},
    // Its drill file is a Gerber flash file, which the NC import refuses.
    {"cam-export-jaseg-fab3000", "tl", "bl", ""},
    // Its drill file stops at a question about an undefined tool that nobody answers in batch: the
    // failed import is the exit code.
    {"designspark8-hotpi", "HotPi - Top Copper.gbr", "HotPi - Bottom Copper.gbr",
     "HotPi - Drill Data - [Through Hole].drl", 4},
    {"diptrace24-fd1", "mainboard_Top.gbr", "mainboard_Bottom.gbr", "mainboard.drl"},
    {"diptrace30-minnow-ethusb-lure", "Top.gbr", "Bottom.gbr", "Through.drl"},
    {"eagle-arduino-uno", "arduino-uno.cmp", "arduino-uno.sol", "arduino-uno.drd"},
    {"eagle-particle-core", "core.GTL", "core.GBL", "core.TXT"},
    {"eagle-pcbtools-sample", "top_copper.GTL", "bottom_copper.GBL", "ncdrill.DRD"},
    {"eagle-x2-gyw", "copper_top.gbr", "copper_bottom.gbr", "drills.xln"},
    {"easyeda-tracespace-issue", "Gerber_TopLayer.GTL", "Gerber_BottomLayer.GBL", "Gerber_Drill_PTH.DRL"},
    {"freepcb-fcpoly-test", "top.grb", "bottom.grb", ""},
    {"fritzing-gerberpanelizer-gyro", "combined.gtl", "combined.gbl", "combined.txt"},
    {"fusion360-pmw3360", "copper_top.gbr", "copper_bottom.gbr", ""},
    {"geda-pcb-stepper-lights", "controller.top.gbr", "controller.bottom.gbr", "controller.plated-drill.cnc"},
    {"gerbv-examples/hellboard", "hellboard.group1.gbr", "", "hellboard.plated-drill.cnc"},
    {"gerbv-examples/orcad", "rs232_cm.top", "rs232_cm.bot", "thruhole.tap"},
    {"gerbv-examples/protel-pnp", "SE_SG_IF_V2.GTL", "SE_SG_IF_V2.GBL", "SE_SG_IF_V2.TXT"},
    {"kicad2013-clockblock", "clockblock-F_Cu.gbr", "clockblock-B_Cu.gbr", "clockblock.drl"},
    {"kicad2013-mchck", "mchck-F_Cu.pho", "mchck-B_Cu.pho", "mchck.drl"},
    {"kicad4-chibi", "chibi_2024-F.Cu.gbr", "chibi_2024-B.Cu.gbr", "chibi_2024.drl"},
    {"kicad7-x2-pygerber", "simple_2layer-F_Cu.gbr", "simple_2layer-B_Cu.gbr", ""},
    {"kicad8-g4-arena-top", "arena_top_12-12-F_Cu.gtl", "arena_top_12-12-B_Cu.gbl", "arena_top_12-12-PTH.drl"},
    {"orcad-pcbeditor-g4-arena", "TOP.art", "BOTTOM.art", "arena_12-12_v6_L1-L6.drl", 0, true},
    {"pads-osu-rover-amp", "Top.pho", "Bottom.pho", "Drill.drl"},
    {"pads95-parallella-pararf", "art0118.pho", "art0618.pho", "drl01.drl"},
    // P-CAD ends its files with "D02M02": the end code, the files are whole.
    {"pcad2006-zxinet", "ZXINET.GTL", "ZXINET.GBL", "ZXINET.DRL"},
    {"pcbrnd-epl-isolatedpwr", "power-art.gtl", "power-art.gbl", "power-art.xln"},
    {"target3001-irnas-iotbank", "IRNASIoTbank1.2.Top", "IRNASIoTbank1.2.Bot", "IRNASIoTbank1.2.Drill"},
    {"upverter-sportiduino", "design_export.gtl", "design_export.gbl", "design_export.drl"},
    {"xpedition-lasmo", "EtchLayerTop.gdo", "EtchLayerBottom.gdo", "ThruHolePlated.ncd"},
    {"xpedition-minnowboard-turbot", "80101_0125_F200_L01_Top.gdo", "80101_0125_F200_L12_Bottom.gdo",
     "80101_0125_F200_ThruHolePlated.ncd"},
};

// Besides the format documentation's example snippets and the edge-case sets (the Gerber walk's own
// rule for what is no board).
const std::set<std::string> kNotBoards = {
    "altium-limesdr-qpcie-partial", "gerbv-unit-inputs", "kicad9-g4-arena-top-zip",
};

bool IsNoBoard(const std::string& set)
{
    return kNotBoards.count(set) || IsFormatExampleSet(set) || set.rfind("misc-edge-cases", 0) == 0;
}

fs::path TestdataRoot() { return GerberTestdataRoot().parent_path(); }

// The bounds hold on a loaded two-core machine; the largest boards take a netlist bitmap of
// several gigapixels.
constexpr std::chrono::seconds kBoardDeadline{900};
// The sanitizers' shadow memory is no measure of the program's.
constexpr long kPeakKilobytes = kSanitized ? 0 : 2L * 1024 * 1024;

std::string Quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

class BatchBoardWalkTest : public ::testing::TestWithParam<Board> {
protected:
    pxtest::TempFolder m_folder{"board-walk"};
};

TEST_P(BatchBoardWalkTest, NetlistAndDrcRunWithinBounds)
{
    const Board& b = GetParam();
    const std::string program = JoinPath(ExecutableFolder(), "pradelix");
    const fs::path root = TestdataRoot();
    const fs::path top = root / "gerber" / b.set / b.top;
    if (!FileExists(program))
        GTEST_SKIP() << "no program at " << program;
    if (!fs::exists(top))
        GTEST_SKIP() << "no shared test data";
    if (b.heavy && kSanitized)
        GTEST_SKIP() << "walked by the normal suite";
    const fs::path folder = m_folder.Path();
    const fs::path nets = folder / "board.net", report = folder / "board drc.txt", counts = folder / "counts.txt";
    std::string macro = "MACRO Main\n";
    std::string layers = "1", types = "LAYERN 1\nTYPE \"Top\"\nEND\n";
    int drillLayer = 0;
    if (*b.bottom) {
        macro += "IMPORTGERBER " + Quoted(root / "gerber" / b.set / b.bottom) + ", 2\n";
        layers = "1, 2";
        types += "LAYERN 2\nTYPE \"Bottom\"\nEND\n";
    }
    if (*b.drill) {
        drillLayer = *b.bottom ? 3 : 2;
        macro += "IMPORTNC " + Quoted(root / "drill" / b.set / b.drill) + ", " + std::to_string(drillLayer) + "\n";
    }
    macro += types;
    macro += "NETLIST\nTHRUHOLELAYER " + std::to_string(drillLayer) + "\nGO 0\nEND\nSET $made = $$STATUS\n";
    macro += "NETLIST\nOUTFILE " + Quoted(nets) + "\nGO 1\nEND\nSET $saved = $$STATUS\n";
    macro += "DRC\nPAD2PAD 0.005\nPAD2TRACE 0.005\nTRACE2TRACE 0.005\nMAXERRORS 1000000\nLAYER " + layers + "\n";
    if (drillLayer)
        macro += "DRILLLAYER " + std::to_string(drillLayer) + "\n";
    macro += "REPFILE " + Quoted(report) + "\nGO\nEND\n";
    macro += "SET $errors = $$DRCERRORCOUNT\nSET $ran = $$STATUS\nFILEOPEN $out, " + Quoted(counts) +
        ", \"w\"\nFILEWRITE $out, \"%d %d %d %d\", $made, $saved, $errors, $ran\nFILECLOSE $out\nEXITAPP\nENDMACRO\n";
    const std::string macroFile = folder / "walk.mac";
    std::ofstream(macroFile) << macro;

    pxtest::ProgramRunOptions run;
    run.deadline = kBoardDeadline;
    const pxtest::ProgramOutcome o = pxtest::RunProgram(program, {"--batch", top.string(), "-M", macroFile, "-R", "Main"},
                                                        folder, run);
    ASSERT_FALSE(o.timedOut) << b.set << " ran longer than " << kBoardDeadline.count() << " s\n" << o.log;
    RecordProperty("seconds", std::to_string(o.seconds));
    RecordProperty("peak_kb", std::to_string(o.peakKilobytes));
    EXPECT_EQ(o.code, b.exitCode) << o.log;
    if (kPeakKilobytes) {
        EXPECT_LT(o.peakKilobytes, kPeakKilobytes) << b.set;
    }

    int made = -1, saved = -1, errors = -1, ran = -1;
    std::ifstream(counts) >> made >> saved >> errors >> ran;
    EXPECT_EQ(made, 1) << o.log;
    EXPECT_EQ(ran, 1) << o.log;
    EXPECT_GE(errors, 0) << o.log;
    // With a drill layer the two sides join into nets of several points, which the save writes.
    if (drillLayer) {
        EXPECT_EQ(saved, 1) << o.log;
        std::ifstream in(nets);
        int netLines = 0;
        for (std::string line; std::getline(in, line);)
            netLines += line.rfind("NET \"", 0) == 0;
        EXPECT_GT(netLines, 0) << o.log;
    }
    // The report lists each error once; a clean board's report says so.
    if (errors > 0) {
        std::ifstream rep(report);
        ASSERT_TRUE(rep) << o.log;
        int listed = 0;
        for (std::string line; std::getline(rep, line);)
            listed += line.find("Min/Act") == std::string::npos && line.find(":  ") != std::string::npos &&
                line.find(" to ") != std::string::npos && line.find('/') != std::string::npos;
        EXPECT_EQ(listed, errors) << report;
    }
}

std::string BoardName(const ::testing::TestParamInfo<Board>& info)
{
    std::string name = info.param.set;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Boards, BatchBoardWalkTest, ::testing::ValuesIn(kBoards), BoardName);

// A set added to the test data is walked or named as no board here.
TEST(BatchBoardWalkList, EverySetIsWalkedOrNamedAsNoBoard)
{
    const fs::path gerber = TestdataRoot() / "gerber";
    if (!fs::exists(gerber))
        GTEST_SKIP() << "no shared test data";
    std::set<std::string> walked;
    for (const Board& b : kBoards)
        walked.insert(fs::path(b.set).begin()->string());
    for (const auto& e : fs::directory_iterator(gerber)) {
        const std::string set = e.path().filename().string();
        if (e.is_directory()) {
            EXPECT_TRUE(walked.count(set) || IsNoBoard(set)) << set;
        }
    }
}

}  // namespace
