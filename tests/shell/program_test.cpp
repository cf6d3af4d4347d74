// The program `pradelix` as a user starts it: whole jobs without a window, their log on standard
// error and their exit codes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "ProgramRunner.h"
#include "appsvc/Env.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/RegularFile.h"
#include "shell/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

using Outcome = pxtest::ProgramOutcome;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_program = JoinPath(ExecutableFolder(), "pradelix");
        if (!FileExists(m_program))
            GTEST_SKIP() << "no program at " << m_program;
    }

    std::string MacroFile(const std::string& text)
    {
        const std::string path = m_folder / ("job" + std::to_string(++m_files) + ".mac");
        std::ofstream(path) << text;
        return path;
    }

    // Runs the program with its standard error in a file; SIGINT goes to it once `interruptOn`
    // shows up in its log (never when empty).
    Outcome Run(std::vector<std::string> arguments, const std::string& interruptOn = {},
                const std::vector<std::string>& extraEnvironment = {})
    {
        pxtest::ProgramRunOptions run;
        run.workingFolder = m_workingFolder;
        run.environment = extraEnvironment;
        run.interruptOn = interruptOn;
        const Outcome o = pxtest::RunProgram(m_program, arguments, m_folder.Path(), run);
        EXPECT_FALSE(o.timedOut) << "the program did not end";
        return o;
    }

    static std::string ReadLog(const std::string& path) { return pxtest::ReadWholeFile(path); }

    pxtest::TempFolder m_folder{"program"};
    std::string m_program;
    // The program's current folder ("" the test's own).
    std::string m_workingFolder;
    int m_files = 0;
};

TEST_F(ProgramTest, ExitCodesSayHowTheJobEnded)
{
    struct Case {
        const char* macro;  // "" for no macro file
        std::vector<std::string> extra;
        int code;
        const char* logged;
    };
    const Case cases[] = {
        {"MACRO Main\nLOGMESSAGE 0, \"hello\"\nEXITAPP\nSET $never = 1\nENDMACRO\n", {}, 0, "Information: hello"},
        {"MACRO Main\nSET $a = 1\nENDMACRO\n", {}, 0, "Running macro \"Main\""},
        {"MACRO Main\nSET $a = 1\nfoo\nENDMACRO\n",
         {},
         103,
         "Syntax error at line: 3 - Unrecognized keyword in this context: FOO"},
        {"MACRO Main\nSTOP\nENDMACRO\n", {}, 101, "Stopped at line: 2"},
        // The one function this build leaves out stops the run as a syntax error, EXITAPP unreached.
        {"MACRO Main\nRUNUID 1000\nEXITAPP\nENDMACRO\n", {}, 103, "RUNUID 1000 is not available in this version"},
        {"MACRO Other\nENDMACRO\n", {}, 2, "Macro \"Main\" not found."},
        {"MACRO Main\nCALLMACRO Sub\nSET $a = 1\nENDMACRO\nMACRO Sub\nEXITAPP\nENDMACRO\n", {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.macro);
        std::vector<std::string> args{"--batch", "-M", MacroFile(c.macro), "-R", "Main"};
        const Outcome o = Run(args);
        EXPECT_EQ(o.code, c.code) << o.log;
        EXPECT_NE(o.log.find(c.logged), std::string::npos) << o.log;
    }
}

TEST_F(ProgramTest, CommandLineAndFileFailures)
{
    EXPECT_EQ(Run({"--batch", "-M", m_folder / "missing.mac", "-R", "Main"}).code, 2);
    EXPECT_EQ(Run({"--batch", m_folder / "missing.gbr"}).code, 2);
    const std::string text = m_folder / "notes.txt";
    std::ofstream(text) << "just some words\n";
    EXPECT_EQ(Run({"--batch", text}).code, 2);
    // A drill file whose first hit has no tool: the batch answer No stops the read, a failed read.
    const std::string drill = m_folder / "notool.drl";
    std::ofstream(drill) << "M48\nINCH,TZ\n%\nX10000Y10000\nT1C0.020\nX20000Y10000\nM30\n";
    const Outcome aborted = Run({"--batch", drill});
    EXPECT_EQ(aborted.code, 2) << aborted.log;
    EXPECT_NE(aborted.log.find("No tool defined for block (X10000Y10000)"), std::string::npos) << aborted.log;
    const std::string whole = m_folder / "whole.drl";
    std::ofstream(whole) << "M48\nINCH,TZ\nT1C0.020\n%\nT1\nX10000Y10000\nX20000Y10000\nM30\n";
    const Outcome read = Run({"--batch", whole});
    EXPECT_EQ(read.code, 0) << read.log;
    // Without --batch the window needs a display or a Qt platform.
    EXPECT_EQ(Run({"-M", "x.mac"}, {}, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="}).code, 1);
    EXPECT_EQ(Run({"--batch", "-Q"}).code, 1);
    EXPECT_EQ(Run({"--batch", "-R"}).code, 1);
}

// A CAM350 database opens in a batch run; one cut inside a record is a failed open, not a success.
TEST_F(ProgramTest, ACutCam350DatabaseFailsTheBatchRun)
{
    const Outcome whole = Run({"--batch", PRADELIX_TEST_DATA "/cam350/board.cam"});
    EXPECT_EQ(whole.code, 0) << whole.log;
    const std::string cut = m_folder / "cut.cam";
    std::ofstream(cut, std::ios::binary) << "*STATUSB MODE 1\nDATABASE 1\nVERSION 1\nDBVERSION 7.5\n*LAYER_SETS\n";
    const Outcome failed = Run({"--batch", cut});
    EXPECT_EQ(failed.code, 2) << failed.log;
    EXPECT_EQ(failed.log.find("Open successful."), std::string::npos) << failed.log;
}

TEST_F(ProgramTest, ABatchSaveThatFailsEndsTheRunWithItsOwnCode)
{
    const std::string gerber = m_folder / "top.gbr";
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D03*\nM02*\n";
    struct Case {
        const char* what;
        std::string macro;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"SAVEAS into a folder that is not there",
         "MACRO Main\nSAVEAS \"" + (m_folder / "gone/top.prdx") + "\"\nLOGMESSAGE 0, \"went on\"\nENDMACRO\n",
         "No such file or directory"},
    };
    // Root writes into any folder: the read-only one says nothing there.
    const std::string readOnly = m_folder / "ro";
    std::filesystem::create_directories(readOnly);
    const std::string roGerber = readOnly + "/top.gbr";
    std::ofstream(roGerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D03*\nM02*\n";
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::replace);
    if (::geteuid() != 0)
        cases.push_back({"EXITAPP's save beside a Gerber in a read-only folder", "MACRO Main\nEXITAPP TRUE\nENDMACRO\n",
                         "Permission denied"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool ro = std::string(c.reason) == "Permission denied";
        const Outcome o = Run({"--batch", ro ? roGerber : gerber, "-M", MacroFile(c.macro), "-R", "Main"});
        EXPECT_EQ(o.code, 3) << o.log;
        EXPECT_NE(o.log.find("Save failed."), std::string::npos) << o.log;
        EXPECT_NE(o.log.find(c.reason), std::string::npos) << o.log;
        EXPECT_EQ(o.log.find("went on"), std::string::npos) << "the run ends at the failed save";
    }
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    // A file that is not a design is never replaced without a window: the save is refused, and
    // the run ends as a failed save does.
    const std::string other = m_folder / "notes.prdx";
    std::ofstream(other) << "old\n";
    const Outcome refused = Run(
        {"--batch", gerber, "-M", MacroFile("MACRO Main\nSAVEAS \"" + other + "\"\nLOGMESSAGE 0, \"went on\"\nENDMACRO\n"),
         "-R", "Main"});
    EXPECT_EQ(refused.code, 3) << refused.log;
    EXPECT_NE(refused.log.find("is not a Pradelix design."), std::string::npos) << refused.log;
    EXPECT_NE(refused.log.find("The design could not be saved."), std::string::npos) << refused.log;
    EXPECT_EQ(refused.log.find("went on"), std::string::npos) << refused.log;
    std::ifstream kept(other);
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "old");
    // A save that works ends normally.
    const Outcome saved =
        Run({"--batch", gerber, "-M", MacroFile("MACRO Main\nSAVEAS \"" + (m_folder / "top.prdx") + "\"\nENDMACRO\n"),
             "-R", "Main"});
    EXPECT_EQ(saved.code, 0) << saved.log;
}

// An IPC-2581 file with requirement sets, opened by a batch run: the run ends normally, and under
// the sanitizers with nothing of the design left unfreed (a leak makes the exit code 1 there).
TEST_F(ProgramTest, AnIpc2581FileWithRequirementSetsOpensAndTheRunEndsCleanly)
{
    const std::string file =
        std::string(PRADELIX_SHARED_TESTDATA) + "/ipc2581/ipc2581-consortium-testcases/testcase9-revc-stackup.xml";
    if (!FileExists(file))
        GTEST_SKIP() << file << " is not in the shared test data";
    const Outcome o = Run({"--batch", file});
    EXPECT_EQ(o.code, 0) << o.log;
    EXPECT_NE(o.log.find("Opened \""), std::string::npos) << o.log;
    EXPECT_EQ(o.log.find("LeakSanitizer"), std::string::npos) << o.log;
}

TEST_F(ProgramTest, TheWindowRunsTheSameJobOffscreen)
{
    struct Case {
        const char* macro;
        std::vector<std::string> extra;  // before the macro switches
        int code;
        const char* logged;
    };
    const std::string text = m_folder / "notes.txt";
    std::ofstream(text) << "just some words\n";
    const Case cases[] = {
        {"MACRO Main\nLOGMESSAGE 0, \"hello\"\nEXITAPP\nENDMACRO\n", {}, 0, "Information: hello"},
        // A file that cannot be opened is a warning with a window: the job goes on.
        {"MACRO Main\nLOGMESSAGE 0, \"went on\"\nEXITAPP\nENDMACRO\n", {text}, 0, "went on"},
        {"MACRO Main\nEXITAPP\nENDMACRO\n", {"-Q"}, 1, "Unknown switch: -Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.macro);
        std::vector<std::string> args{"-platform", "offscreen"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.insert(args.end(), {"-M", MacroFile(c.macro), "-R", "Main"});
        const Outcome o = Run(args, {}, {"QT_QPA_PLATFORM="});
        EXPECT_EQ(o.code, c.code) << o.log;
        EXPECT_NE(o.log.find(c.logged), std::string::npos) << o.log;
    }
}

TEST(CommandLineTest, SlashSwitchesAndAbsolutePaths)
{
    struct Case {
        std::vector<std::string> args;
        const char* file;
        const char* macroFile;
        bool error;
    } cases[] = {
        {{"--batch", "/Mjob.mac", "/tmp"}, "/tmp", "job.mac", false},
        {{"--batch", "-M", "job.mac", "/work/board.gbr"}, "/work/board.gbr", "job.mac", false},
        // A letter that names no switch: a file at the root.
        {{"--batch", "/nothing.gbr"}, "/nothing.gbr", "", false},
        {{"--batch", "-Q"}, "", "", true},
        {{"--batch", "/a.gbr", "/b.gbr"}, "/a.gbr", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const tagCOMMANDLINE line = ParseCommandLine(c.args);
        EXPECT_EQ(line.file, c.file);
        EXPECT_EQ(line.macroFile, c.macroFile);
        EXPECT_EQ(!line.error.empty(), c.error);
    }
}

TEST(CommandLineTest, QtSwitchesAreKeptForQt)
{
    const tagCOMMANDLINE line = ParseCommandLine(
        {"--batch", "-platform", "offscreen", "/work/board.gbr", "--style", "Fusion", "-reverse", "-M", "job.mac"});
    EXPECT_TRUE(line.error.empty()) << line.error;
    EXPECT_EQ(line.file, "/work/board.gbr");
    EXPECT_EQ(line.macroFile, "job.mac");
    EXPECT_EQ(line.macroName, "");
    EXPECT_EQ(line.qtArguments, (std::vector<std::string>{"-platform", "offscreen", "--style", "Fusion", "-reverse"}));
    EXPECT_FALSE(ParseCommandLine({"--batch", "-platform"}).error.empty());
}

TEST_F(ProgramTest, ABatchJobTakesQtsPlatformSwitch)
{
    const Outcome o = Run({"--batch", "-platform", "offscreen", "-M",
                           MacroFile("MACRO Main\nLOGMESSAGE 0, \"ran\"\nENDMACRO\n"), "-R", "Main"});
    EXPECT_EQ(o.code, 0) << o.log;
    EXPECT_NE(o.log.find("ran"), std::string::npos) << o.log;
}

TEST_F(ProgramTest, CtrlCStopsARunningLoop)
{
    const Outcome o =
        Run({"--batch", "-M", MacroFile("MACRO Main\nSET $n = 1\nREPEAT 1\nSET $n = $n + 1\nEND\nENDMACRO\n"), "-R",
             "Main"},
            "Running macro \"Main\"");
    EXPECT_EQ(o.code, 102) << o.log;
    EXPECT_NE(o.log.find("User stopped at line: "), std::string::npos) << o.log;
}

// Every file of two folders of real Gerber files as the file argument: opened (0) or refused (2),
// never a crash or a hang.
TEST_F(ProgramTest, RealFilesOpenOrAreRefused)
{
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::string root = other && *other ? other : PRADELIX_SHARED_TESTDATA;
    if (!FolderExists(JoinPath(root, "gerber")))
        GTEST_SKIP() << "no shared testdata";
    const std::string macro = MacroFile("MACRO Main\nLOGMESSAGE 0, $$DSNNAME\nEXITAPP\nENDMACRO\n");
    for (const char* folder : {"kicad8-g4-arena-top", "gerbv-unit-inputs"}) {
        const std::string path = JoinPath(JoinPath(root, "gerber"), folder);
        for (const std::string& name : ListFiles(path)) {
            SCOPED_TRACE(name);
            const Outcome o = Run({"--batch", JoinPath(path, name), "-M", macro, "-R", "Main"});
            // A fragment or a cut file opens with what it holds, and its exit code says it was cut.
            EXPECT_TRUE(o.code == 0 || o.code == 2 || o.code == kExitReadWithLosses) << o.code << "\n" << o.log;
            if (o.code == kExitReadWithLosses) {
                EXPECT_NE(o.log.find("A file was read with losses."), std::string::npos) << o.log;
            }
        }
    }
}

}  // namespace

namespace {

// The shared data's board: its Gerber layers and drill programs (empty when the data is absent).
struct tagARENAJOB {
    std::vector<std::filesystem::path> layers, programs;
    int hitLines = 0;
};

tagARENAJOB ArenaJob(bool withEmptyProgram)
{
    tagARENAJOB job;
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::filesystem::path root = other && *other ? other : PRADELIX_SHARED_TESTDATA;
    const std::filesystem::path gerbers = root / "gerber" / "kicad8-g4-arena-top";
    const std::filesystem::path drills = root / "drill" / "kicad8-g4-arena-top";
    if (!std::filesystem::is_directory(gerbers) || !std::filesystem::is_directory(drills))
        return job;
    for (const auto& e : std::filesystem::directory_iterator(gerbers))
        if (e.path().extension() != ".gbrjob")
            job.layers.push_back(e.path());
    for (const auto& e : std::filesystem::directory_iterator(drills))
        if (withEmptyProgram || e.path().filename().string().find("NPTH") == std::string::npos)
            job.programs.push_back(e.path());
    std::sort(job.layers.begin(), job.layers.end());
    std::sort(job.programs.begin(), job.programs.end());
    for (const auto& p : job.programs) {
        std::ifstream in(p);
        bool body = false;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind('%', 0) == 0)
                body = true;
            else if (body && !line.empty() && (line[0] == 'X' || line[0] == 'Y'))
                ++job.hitLines;
        }
    }
    return job;
}

// The macro that loads the job onto layers 1, 2 ... and saves it.
std::string ArenaMacro(const tagARENAJOB& job, const std::string& saved, bool exit)
{
    std::string macro = "MACRO Main\n";
    int layer = 0;
    for (const auto& p : job.layers)
        macro += "IMPORTGERBER \"" + p.string() + "\", " + std::to_string(++layer) + "\n";
    for (const auto& p : job.programs)
        macro += "IMPORTNC \"" + p.string() + "\", " + std::to_string(++layer) + "\n";
    return macro + "SAVEAS \"" + saved + "\"\n" + (exit ? "EXITAPP\n" : "") + "ENDMACRO\n";
}

// The saved design: a layer per Gerber file and an NC layer with a hit for each hit line.
void ExpectArenaSaved(const tagARENAJOB& job, const std::string& text)
{
    int layerSections = 0, ncLayers = 0, hits = 0;
    std::istringstream in(text);
    bool drill = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("$Layer\t", 0) == 0)
            ++layerSections;
        if (line == "\tType\t\tNC")
            ++ncLayers;
        if (line.rfind("Z\"", 0) == 0)
            drill = line.find("PTH") != std::string::npos;
        else if (drill && line.size() > 4 && line.compare(line.size() - 4, 4, "Y -1") == 0)
            ++hits;
        else if (drill && (line == "$End" || line.rfind('L', 0) == 0))
            drill = false;
    }
    EXPECT_EQ(layerSections, static_cast<int>(job.layers.size()) + 1);
    EXPECT_EQ(ncLayers, 1);
    ASSERT_GT(job.hitLines, 0);
    EXPECT_EQ(hits, job.hitLines);
}

}  // namespace

// A board's Gerber layers and drill files loaded by a macro with IMPORTGERBER and IMPORTNC in a
// batch run and saved (the drill file without holes is refused with a warning and the job goes on).
TEST_F(ProgramTest, AMacroLoadsAJobWithImportGerberAndImportNC)
{
    const tagARENAJOB job = ArenaJob(true);
    if (job.layers.empty())
        GTEST_SKIP() << "no shared test data";
    const std::string saved = m_folder / "arena.prdx";
    const Outcome o = Run({"--batch", "-M", MacroFile(ArenaMacro(job, saved, false)), "-R", "Main"});
    ASSERT_EQ(o.code, 0) << o.log;
    ExpectArenaSaved(job, ReadLog(saved));
}

// A batch job: the top copper opened, the bottom copper and the plated drill file merged by the
// macro, the netlist made, then a DRC run whose error count the macro writes out and whose report
// file is written; every item visited once by an item walk.
TEST_F(ProgramTest, ABatchJobRunsADrcAndWritesItsReport)
{
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::filesystem::path root = other && *other ? other : PRADELIX_SHARED_TESTDATA;
    const std::filesystem::path top = root / "gerber" / "kicad8-g4-arena-top" / "arena_top_12-12-F_Cu.gtl";
    const std::filesystem::path bottom = root / "gerber" / "kicad8-g4-arena-top" / "arena_top_12-12-B_Cu.gbl";
    const std::filesystem::path drill = root / "drill" / "kicad8-g4-arena-top" / "arena_top_12-12-PTH.drl";
    if (!std::filesystem::exists(top) || !std::filesystem::exists(bottom) || !std::filesystem::exists(drill))
        GTEST_SKIP() << "no shared test data";
    const std::string report = m_folder / "arena drc.txt";
    const std::string counts = m_folder / "counts.txt";
    const std::string macro = "MACRO Main\n"
                              "IMPORTGERBER \"" + bottom.string() + "\", 2\n"
                              "IMPORTNC \"" + drill.string() + "\", 3\n"
                              "NETLIST\nGO 0\nEND\n"
                              "DRC\nPAD2PAD 0.05\nTRACE2TRACE 0.05\nLAYER 1, 2\nDRILLLAYER 3\nREPFILE \"" + report +
        "\"\nGO\nEND\n"
        "SET $errors = $$DRCERRORCOUNT\nSET $ran = $$STATUS\n"
        "SET $items = 0\nSET $l = 0\nSET $s = 0\n"
        "GETFIRSTITEM $l, $s, $net, $dc, $t, $x, $y, $x2, $y2, $d, $dir, $f\n"
        "FILEOPEN $out, \"" + counts + "\", \"w\"\n"
        "REPEAT $$STATUS\n  SET $items = $items + 1\n  FILEWRITE $out, \"%d %d\", $l, $s\n  GETNEXTITEM\nEND\n"
        "FILEWRITE $out, \"%d %d %d\", $errors, $ran, $items\nFILECLOSE $out\n"
        "EXITAPP\nENDMACRO\n";
    const Outcome o = Run({"--batch", top.string(), "-M", MacroFile(macro), "-R", "Main"});
    ASSERT_EQ(o.code, 0) << o.log;
    std::ifstream in(counts);
    std::set<std::pair<int, int>> visited;
    std::map<int, int> perLayer;
    int walked = 0;
    std::string line;
    while (std::getline(in, line) && line.find(' ') != std::string::npos &&
           std::count(line.begin(), line.end(), ' ') == 1) {
        std::istringstream pair(line);
        int layer = 0, seq = 0;
        pair >> layer >> seq;
        EXPECT_TRUE(visited.insert({layer, seq}).second) << line;
        ++perLayer[layer];
        ++walked;
    }
    int errors = -1, ran = -1, items = -1;
    std::istringstream(line) >> errors >> ran >> items;
    EXPECT_EQ(items, walked) << line;
    // Every hit of the drill file is one item of layer 3.
    int hits = 0;
    bool body = false;
    std::ifstream program(drill);
    for (std::string l; std::getline(program, l);) {
        if (l.rfind('%', 0) == 0)
            body = true;
        else if (body && !l.empty() && (l[0] == 'X' || l[0] == 'Y'))
            ++hits;
    }
    EXPECT_EQ(perLayer[3], hits);
    EXPECT_GT(perLayer[1], 0);
    EXPECT_GT(perLayer[2], 0);
    EXPECT_EQ(ran, 1) << o.log;
    EXPECT_GT(errors, 0) << o.log;
    ASSERT_TRUE(std::filesystem::exists(report)) << o.log;
    // One report line per error, with the rule and the measured gap.
    std::ifstream rep(report);
    int lines = 0;
    for (std::string line; std::getline(rep, line);)
        if (line.find("0.05000/") != std::string::npos)  // "Pad to Pad:  0.05000/0.03543  x,y"
            ++lines;
    EXPECT_EQ(lines, errors);
}

// A drill file loaded by a batch macro, written again by EXPORTDRILL and read back onto another
// layer: the same number of hits on both.
TEST_F(ProgramTest, ABatchMacroExportsADrillLayerThatReadsBackTheSame)
{
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::filesystem::path root = other && *other ? other : PRADELIX_SHARED_TESTDATA;
    const std::filesystem::path top = root / "gerber" / "kicad8-g4-arena-top" / "arena_top_12-12-F_Cu.gtl";
    const std::filesystem::path drill = root / "drill" / "kicad8-g4-arena-top" / "arena_top_12-12-PTH.drl";
    if (!std::filesystem::exists(top) || !std::filesystem::exists(drill))
        GTEST_SKIP() << "no shared test data";
    const std::string written = m_folder / "Arena Back.DRL";
    const std::string counts = m_folder / "counts.txt";
    const std::string macro = "MACRO Main\n"
                              "IMPORTNC \"" + drill.string() + "\", 3\n"
                              "EXPORTDRILL\nOUTFILE \"" + written + "\"\nLAYER 3\nGO\nEND\nSET $written = $$STATUS\n"
                              "IMPORTNC \"" + written + "\", 4\n"
                              "SET $l = 3\nSET $s = 0\nSET $n3 = 0\n"
                              "GETFIRSTITEM $l, $s, $net, $dc, $t, $x, $y, $x2, $y2, $d, $dir, $f\n"
                              "REPEAT $$STATUS\n  SET $n3 = $n3 + 1\n  GETNEXTITEM\nEND\n"
                              "SET $l = 4\nSET $s = 0\nSET $n4 = 0\n"
                              "GETFIRSTITEM $l, $s, $net, $dc, $t, $x, $y, $x2, $y2, $d, $dir, $f\n"
                              "REPEAT $$STATUS\n  SET $n4 = $n4 + 1\n  GETNEXTITEM\nEND\n"
                              "FILEOPEN $out, \"" + counts + "\", \"w\"\n"
                              "FILEWRITE $out, \"%d %d %d\", $written, $n3, $n4\nFILECLOSE $out\n"
                              "EXITAPP\nENDMACRO\n";
    const Outcome o = Run({"--batch", top.string(), "-M", MacroFile(macro), "-R", "Main"});
    ASSERT_EQ(o.code, 0) << o.log;
    ASSERT_TRUE(std::filesystem::exists(written)) << o.log;
    int status = -1, first = -1, back = -1;
    std::ifstream(counts) >> status >> first >> back;
    EXPECT_EQ(status, 1) << o.log;
    EXPECT_GT(first, 0) << o.log;
    EXPECT_EQ(back, first) << o.log;
}

// The add and edit commands driven by macro lines in a batch run: ADDFLASH places a flash at each
// point, ERASE by window removes what lies in its window; the item walk counts what is left.
TEST_F(ProgramTest, ABatchMacroAddsAndErasesItemsWithTheCommands)
{
    const std::string gerber = m_folder / "one.gbr";
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX0Y0D03*\nM02*\n";
    const std::string counts = m_folder / "counts.txt";
    const std::string walk = "SET $n = 0\nSET $l = 1\nSET $s = 0\n"
                             "GETFIRSTITEM $l, $s, $net, $dc, $t, $x, $y, $x2, $y2, $d, $dir, $f\n"
                             "REPEAT $$STATUS\n  SET $n = $n + 1\n  GETNEXTITEM\nEND\nFILEWRITE $out, \"%d\", $n\n";
    std::string onLayer2 = walk;
    onLayer2.replace(onLayer2.find("$l = 1"), 6, "$l = 2");
    const std::string macro = "MACRO Main\nFILEOPEN $out, \"" + counts + "\", \"w\"\n" + walk +
        "ADDFLASH 0.5, 0.5, 1, 1\n" + walk + "ERASE\nBY 1\nGO -0.1, -0.1, 0.1, 0.1\nEND\n" + walk +
        "ACTIVELAYER 2\nADDFLASH 0.2, 0.2\n" + onLayer2 + "FILECLOSE $out\nEXITAPP\nENDMACRO\n";
    const Outcome o = Run({"--batch", gerber, "-M", MacroFile(macro), "-R", "Main"});
    ASSERT_EQ(o.code, 0) << o.log;
    std::ifstream in(counts);
    int before = -1, added = -1, erased = -1, second = -1;
    in >> before >> added >> erased >> second;
    EXPECT_EQ(before, 1) << o.log;
    EXPECT_EQ(added, 3) << o.log;
    EXPECT_EQ(erased, 2) << o.log;
    // ACTIVELAYER 2: the next flash goes onto layer 2.
    EXPECT_EQ(second, 1) << o.log;
}

// MOVE and COPY by window from a batch macro: the window's corners, then the from and to points;
// the item walk reads where the flash went and counts the copy.
TEST_F(ProgramTest, ABatchMacroMovesAndCopiesByWindow)
{
    const std::string gerber = m_folder / "one.gbr";
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX0Y0D03*\nM02*\n";
    const std::string counts = m_folder / "counts.txt";
    const std::string walk = "SET $n = 0\nSET $l = 1\nSET $s = 0\n"
                             "GETFIRSTITEM $l, $s, $net, $dc, $t, $x, $y, $x2, $y2, $d, $dir, $f\n"
                             "FILEWRITE $out, \"%.4f %.4f\", $x, $y\n"
                             "REPEAT $$STATUS\n  SET $n = $n + 1\n  GETNEXTITEM\nEND\nFILEWRITE $out, \"%d\", $n\n";
    const std::string macro = "MACRO Main\nFILEOPEN $out, \"" + counts + "\", \"w\"\n" +
        "MOVE\nBY 1\nGO -0.1, -0.1, 0.1, 0.1, 0, 0, 1, 0.5\nEND\n" + walk +
        "COPY\nBY 1\nGO 0.9, 0.4, 1.1, 0.6, 1, 0.5, 2, 0.5\nEND\n" + walk + "FILECLOSE $out\nEXITAPP\nENDMACRO\n";
    const Outcome o = Run({"--batch", gerber, "-M", MacroFile(macro), "-R", "Main"});
    ASSERT_EQ(o.code, 0) << o.log;
    std::ifstream in(counts);
    double x = 0, y = 0;
    int moved = -1, copied = -1;
    in >> x >> y >> moved;
    EXPECT_NEAR(x, 1.0, 1e-4) << o.log;
    EXPECT_NEAR(y, 0.5, 1e-4) << o.log;
    EXPECT_EQ(moved, 1) << o.log;
    in >> x >> y >> copied;
    EXPECT_EQ(copied, 2) << o.log;
}

// MIRROR by window about a pivot the GO line gives: the flash lands mirrored across one axis
// through the pivot.
TEST_F(ProgramTest, ABatchMacroMirrorsByWindowAboutAPoint)
{
    const std::string gerber = m_folder / "one.gbr";
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX10000Y5000D03*\nM02*\n";
    const std::string counts = m_folder / "counts.txt";
    const std::string macro = "MACRO Main\nFILEOPEN $out, \"" + counts + "\", \"w\"\n"
                              "MIRROR\nDIRECTION \"H\"\nCENTERED $$NO\nBY 1\nGO 0.9, 0.4, 1.1, 0.6, 0, 0\nEND\n"
                              "SET $l = 1\nSET $s = 0\n"
                              "GETFIRSTITEM $l, $s, $net, $dc, $t, $x, $y, $x2, $y2, $d, $dir, $f\n"
                              "FILEWRITE $out, \"%.4f %.4f\", $x, $y\nFILECLOSE $out\nEXITAPP\nENDMACRO\n";
    const Outcome o = Run({"--batch", gerber, "-M", MacroFile(macro), "-R", "Main"});
    ASSERT_EQ(o.code, 0) << o.log;
    std::ifstream in(counts);
    double x = 0, y = 0;
    in >> x >> y;
    const bool acrossY = std::abs(x + 1.0) < 1e-4 && std::abs(y - 0.5) < 1e-4;
    const bool acrossX = std::abs(x - 1.0) < 1e-4 && std::abs(y + 0.5) < 1e-4;
    EXPECT_TRUE(acrossY || acrossX) << x << " " << y << "\n" << o.log;
}

// SCALELAYERS doubles layer 1 about the origin and moves it; the item walk reads the flash back
// where it went.
TEST_F(ProgramTest, ABatchMacroScalesALayer)
{
    const std::string gerber = m_folder / "one.gbr";
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX10000Y5000D03*\nM02*\n";
    const std::string counts = m_folder / "counts.txt";
    const std::string macro = "MACRO Main\nFILEOPEN $out, \"" + counts + "\", \"w\"\n"
                              "SCALELAYERS\nSCALE 2\nOFFSETS 0.5, 0\nLAYER 1\nGO\nEND\nSET $scaled = $$STATUS\n"
                              "SET $l = 1\nSET $s = 0\n"
                              "GETFIRSTITEM $l, $s, $net, $dc, $t, $x, $y, $x2, $y2, $d, $dir, $f\n"
                              "FILEWRITE $out, \"%d %.4f %.4f\", $scaled, $x, $y\nFILECLOSE $out\nEXITAPP\nENDMACRO\n";
    const Outcome o = Run({"--batch", gerber, "-M", MacroFile(macro), "-R", "Main"});
    ASSERT_EQ(o.code, 0) << o.log;
    std::ifstream in(counts);
    int scaled = -1;
    double x = 0, y = 0;
    in >> scaled >> x >> y;
    EXPECT_EQ(scaled, 1) << o.log;
    EXPECT_NEAR(x, 2.5, 1e-4) << o.log;
    EXPECT_NEAR(y, 1.0, 1e-4) << o.log;
}

// CHANGETOOLS by window from a batch macro: the two T1 hits inside the window take T2, the hit
// outside keeps its tool; the item walk reads the tools.
TEST_F(ProgramTest, ABatchMacroChangesTheToolsOfDrillsInAWindow)
{
    const std::string drill = m_folder / "two.drl";
    std::ofstream(drill) << "M48\nINCH,TZ\nT1C0.020\nT2C0.030\n%\nT1\nX10000Y10000\nX20000Y10000\nX50000Y50000\n"
                            "T2\nX60000Y60000\nM30\n";
    const std::string tools = m_folder / "tools.txt";
    const std::string walk = "SET $l = 1\nSET $s = 0\n"
                             "GETFIRSTITEM $l, $s, $net, $dc, $t, $x, $y, $x2, $y2, $d, $dir, $f\n"
                             "REPEAT $$STATUS\n  FILEWRITE $out, \"%d \", $dc\n  GETNEXTITEM\nEND\n";
    const std::string macro = "MACRO Main\nFILEOPEN $out, \"" + tools + "\", \"w\"\n" + walk +
        "CHANGETOOLS\nBY 1\nTOTOOL 2\nGO 0.5, 0.5, 2.5, 1.5\nEND\n" + walk + "FILECLOSE $out\nEXITAPP\nENDMACRO\n";
    const Outcome o = Run({"--batch", drill, "-M", MacroFile(macro), "-R", "Main"});
    ASSERT_EQ(o.code, 0) << o.log;
    std::ifstream in(tools);
    std::vector<int> seen;
    for (int t = 0; in >> t;)
        seen.push_back(t);
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 1, 2, 2, 2, 1, 2})) << o.log;
}

// CHANGETOOLS takes only the tools and layers its selection names: of every hit in the window
// the T1 hits take T3, the T2 hit keeps its tool; a layer the selection leaves out keeps all.
TEST_F(ProgramTest, ABatchMacroChangesOnlyTheSelectedTools)
{
    const std::string drill = m_folder / "two.drl";
    std::ofstream(drill) << "M48\nINCH,TZ\nT1C0.020\nT2C0.030\nT3C0.040\n%\nT1\nX10000Y10000\nX20000Y10000\n"
                            "T2\nX15000Y10000\nM30\n";
    const std::string tools = m_folder / "tools.txt";
    const std::string walk = "SET $l = 1\nSET $s = 0\n"
                             "GETFIRSTITEM $l, $s, $net, $dc, $t, $x, $y, $x2, $y2, $d, $dir, $f\n"
                             "REPEAT $$STATUS\n  FILEWRITE $out, \"%d \", $dc\n  GETNEXTITEM\nEND\n";
    const std::string macro = "MACRO Main\nFILEOPEN $out, \"" + tools + "\", \"w\"\n" +
        "CHANGETOOLS\nBY 1\nLAYER 2\nTOTOOL 2\nGO 0, 0, 3, 3\nEND\n" + walk +
        "CHANGETOOLS\nBY 1\nLAYER 1\nTOOL 1\nTOTOOL 3\nGO 0, 0, 3, 3\nEND\n" + walk +
        "FILECLOSE $out\nEXITAPP\nENDMACRO\n";
    const Outcome o = Run({"--batch", drill, "-M", MacroFile(macro), "-R", "Main"});
    ASSERT_EQ(o.code, 0) << o.log;
    std::ifstream in(tools);
    std::vector<int> seen;
    for (int t = 0; in >> t;)
        seen.push_back(t);
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 2, 3, 3, 2})) << o.log;
}

// HILIDCODE from a batch macro: $STATUS counts the items its selection finds, by D-code, type,
// layer and polarity.
TEST_F(ProgramTest, ABatchMacroHighlightsWhatItsSelectionNames)
{
    const std::string gerber = m_folder / "codes.gbr";
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\n%ADD11C,0.0100*%\n"
                             "D10*\nX10000Y5000D03*\nX20000Y5000D03*\nD11*\nX0Y0D02*\nX30000Y0D01*\n"
                             "%LPC*%\nD10*\nX40000Y5000D03*\nM02*\n";
    const std::string counts = m_folder / "counts.txt";
    const std::string count = "GO\nEND\nFILEWRITE $out, \"%d \", $$STATUS\n";
    const std::string macro = "MACRO Main\nFILEOPEN $out, \"" + counts + "\", \"w\"\n" +
        "HILIDCODE\nDCODE 10\n" + count +                          // three flashes
        "HILIDCODE\nPOLARITY \"Dark\"\n" + count +                // and dark only: two
        "HILIDCODE\nDCODE \"All\"\nPOLARITY \"Both\"\n" + count +  // every item: four
        "HILIDCODE\nFLASHES $$NO\n" + count +                       // the draw
        "HILIDCODE\nLAYER 2\n" + count +                            // another layer: none
        "FILECLOSE $out\nEXITAPP\nENDMACRO\n";
    const Outcome o = Run({"--batch", gerber, "-M", MacroFile(macro), "-R", "Main"});
    ASSERT_EQ(o.code, 0) << o.log;
    std::ifstream in(counts);
    std::vector<int> seen;
    for (int n = 0; in >> n;)
        seen.push_back(n);
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 4, 1, 0})) << o.log;
}

// DCEXPAND from a batch macro: the flashes of the custom D-code its selection names become the
// flashes of their two circles; $STATUS counts the flashes exploded.
TEST_F(ProgramTest, ABatchMacroExpandsTheCustomsItsSelectionNames)
{
    const std::string gerber = m_folder / "customs.gbr";
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%AMTWO*1,1,0.02,0,0*1,1,0.02,0.05,0*%\n%ADD10TWO*%\n"
                             "%ADD11C,0.0100*%\nD10*\nX10000Y5000D03*\nX20000Y5000D03*\nD11*\nX0Y0D03*\nM02*\n";
    const std::string out = m_folder / "expanded.txt";
    const std::string walk = "SET $l = 1\nSET $s = 0\nSET $n = 0\n"
                             "GETFIRSTITEM $l, $s, $net, $dc, $t, $x, $y, $x2, $y2, $d, $dir, $f\n"
                             "REPEAT $$STATUS\n  CALC $n = $n + 1\n  GETNEXTITEM\nEND\nFILEWRITE $out, \"%d \", $n\n";
    const std::string macro = "MACRO Main\nFILEOPEN $out, \"" + out + "\", \"w\"\n" + walk +
        "DCEXPAND\nDCODE 11\nGO\nEND\nFILEWRITE $out, \"%d \", $$STATUS\n" +
        "DCEXPAND\nDCODE 10\nGO\nEND\nFILEWRITE $out, \"%d \", $$STATUS\n" + walk +
        "FILECLOSE $out\nEXITAPP\nENDMACRO\n";
    const Outcome o = Run({"--batch", gerber, "-M", MacroFile(macro), "-R", "Main"});
    ASSERT_EQ(o.code, 0) << o.log;
    std::ifstream in(out);
    std::vector<int> seen;
    for (int n = 0; in >> n;)
        seen.push_back(n);
    EXPECT_EQ(seen, (std::vector<int>{3, 0, 2, 5})) << o.log;
}

// ADDRECTROUNDED from a batch macro adds a rectangle with rounded corners: a polygon whose
// outline has arc corners; the next ADDRECT is square again.
TEST_F(ProgramTest, ABatchMacroAddsARoundedRectangle)
{
    const std::string gerber = m_folder / "one.gbr";
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D03*\nM02*\n";
    const std::string out = m_folder / "rects.txt";
    const std::string walk = "SET $l = 1\nSET $s = 0\n"
                             "GETFIRSTITEM $l, $s, $net, $dc, $t, $x, $y, $x2, $y2, $d, $dir, $f\n"
                             "REPEAT $$STATUS\n  FILEWRITE $out, \"%d \", $t\n  GETNEXTITEM\nEND\n";
    const std::string macro = "MACRO Main\nFILEOPEN $out, \"" + out + "\", \"w\"\n" +
        "ADDRECTROUNDED 0.1, 1, 1, 2, 2\nADDRECT 3, 3, 4, 4\n" + walk +
        "GETITEMAREA 1, 1, $a1\nGETITEMAREA 1, 2, $a2\nFILEWRITE $out, \"%.4f %.4f\", $a1, $a2\n"
        "FILECLOSE $out\nEXITAPP\nENDMACRO\n";
    const Outcome o = Run({"--batch", gerber, "-M", MacroFile(macro), "-R", "Main"});
    ASSERT_EQ(o.code, 0) << o.log;
    std::ifstream in(out);
    int flash = -1, first = -1, second = -1;
    double rounded = 0, square = 0;
    in >> flash >> first >> second >> rounded >> square;
    EXPECT_EQ(flash, 1) << o.log;
    EXPECT_EQ(first, 4) << o.log;
    EXPECT_EQ(second, 4) << o.log;
    // The corners take off (4 - pi) r^2 of the square inch.
    EXPECT_NEAR(square, 1.0, 1e-3) << o.log;
    EXPECT_NEAR(rounded, 1.0 - (4 - M_PI) * 0.01, 1e-3) << o.log;
}

// UNSEGMENTARCS turns a quarter circle drawn as sixteen segments into an arc, without asking.
TEST_F(ProgramTest, ABatchMacroUnsegmentsArcs)
{
    const std::string gerber = m_folder / "segments.gbr";
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nG01*\nX5000Y0D02*\nX4976Y490D01*\nX4904Y975D01*\nX4785Y1451D01*\nX4619Y1913D01*\nX4410Y2357D01*\nX4157Y2778D01*\nX3865Y3172D01*\nX3536Y3536D01*\nX3172Y3865D01*\nX2778Y4157D01*\nX2357Y4410D01*\nX1913Y4619D01*\nX1451Y4785D01*\nX975Y4904D01*\nX490Y4976D01*\nX0Y5000D01*\nM02*\n";
    const std::string counts = m_folder / "counts.txt";
    const std::string walk = "SET $draws = 0\nSET $arcs = 0\nSET $l = 1\nSET $s = 0\n"
                             "GETFIRSTITEM $l, $s, $net, $dc, $t, $x, $y, $x2, $y2, $d, $dir, $f\n"
                             "REPEAT $$STATUS\n  IF $t == 2\n    SET $draws = $draws + 1\n  END\n"
                             "  IF $t == 3\n    SET $arcs = $arcs + 1\n  END\n  GETNEXTITEM\nEND\n"
                             "FILEWRITE $out, \"%d %d \", $draws, $arcs\n";
    const std::string macro = "MACRO Main\nFILEOPEN $out, \"" + counts + "\", \"w\"\n" + walk +
        "UNSEGMENTARCS\nLAYER 1\nLONGSEG 0.1\nMINSEGS 4\nGO\nEND\nSET $done = $$STATUS\n" + walk +
        "FILEWRITE $out, \"%d\", $done\nFILECLOSE $out\nEXITAPP\nENDMACRO\n";
    const Outcome o = Run({"--batch", gerber, "-M", MacroFile(macro), "-R", "Main"});
    ASSERT_EQ(o.code, 0) << o.log;
    std::ifstream in(counts);
    int draws = -1, arcs = -1, drawsAfter = -1, arcsAfter = -1, done = -1;
    in >> draws >> arcs >> drawsAfter >> arcsAfter >> done;
    EXPECT_EQ(draws, 16) << o.log;
    EXPECT_EQ(arcs, 0) << o.log;
    EXPECT_EQ(done, 1) << o.log;
    EXPECT_EQ(arcsAfter, 1) << o.log;
    EXPECT_EQ(drawsAfter, 0) << o.log;
}

// APREPORT writes the aperture use report into its REPFILE, which the report then clears: a
// second GO without one writes nothing.
TEST_F(ProgramTest, ABatchMacroWritesTheApertureReport)
{
    const std::string gerber = m_folder / "one.gbr";
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX0Y0D03*\nX10000Y0D03*\nM02*\n";
    const std::string report = m_folder / "Ap Use.TXT";
    const std::string counts = m_folder / "counts.txt";
    const std::string macro = "MACRO Main\nFILEOPEN $out, \"" + counts + "\", \"w\"\n"
                              "APREPORT\nREPFILE \"" + report + "\"\nLAYER 1\nGO\nEND\nSET $first = $$STATUS\n"
                              "APREPORT\nGO\nEND\nSET $second = $$STATUS\n"
                              "FILEWRITE $out, \"%d %d\", $first, $second\nFILECLOSE $out\nEXITAPP\nENDMACRO\n";
    const Outcome o = Run({"--batch", gerber, "-M", MacroFile(macro), "-R", "Main"});
    ASSERT_EQ(o.code, 0) << o.log;
    std::ifstream in(counts);
    int first = -1, second = -1;
    in >> first >> second;
    EXPECT_EQ(first, 1) << o.log;
    EXPECT_EQ(second, 0) << o.log;
    std::ifstream written(report);
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("10"), std::string::npos) << text;
}

// EXPORTGERBER writes a real board's top copper and IMPORTGERBER reads it back onto layer 2: the
// item walk finds as many flashes, draws and arcs on both layers, over the same extents. The
// board's one filled zone has voids, which a region cannot hold: it comes back as its cut pieces.
TEST_F(ProgramTest, AnExportedGerberLayerReadsBackTheSame)
{
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::filesystem::path root = other && *other ? other : PRADELIX_SHARED_TESTDATA;
    const std::filesystem::path top = root / "gerber" / "kicad8-g4-arena-top" / "arena_top_12-12-F_Cu.gtl";
    if (!std::filesystem::exists(top))
        GTEST_SKIP() << "no shared test data";
    const std::string written = m_folder / "Out Top.GTL";
    const std::string counts = m_folder / "counts.txt";
    auto walk = [](int layer) {
        return "SET $n(1) = 0\nSET $n(2) = 0\nSET $n(3) = 0\nSET $n(4) = 0\nSET $l = " +
            std::to_string(layer) +
            "\nSET $s = 0\nSET $lx = 1000\nSET $ly = 1000\nSET $hx = -1000\nSET $hy = -1000\n"
            "GETFIRSTITEM $l, $s, $net, $dc, $t, $x, $y, $x2, $y2, $d, $dir, $f\n"
            "REPEAT $$STATUS\n  SET $n($t) = $n($t) + 1\n"
            "  IF $t < 4\n"
            "  IF $x < $lx\n    SET $lx = $x\n  END\n  IF $x2 < $lx\n    SET $lx = $x2\n  END\n"
            "  IF $y < $ly\n    SET $ly = $y\n  END\n  IF $y2 < $ly\n    SET $ly = $y2\n  END\n"
            "  IF $x > $hx\n    SET $hx = $x\n  END\n  IF $x2 > $hx\n    SET $hx = $x2\n  END\n"
            "  IF $y > $hy\n    SET $hy = $y\n  END\n  IF $y2 > $hy\n    SET $hy = $y2\n  END\n"
            "  END\n  GETNEXTITEM\nEND\n"
            "FILEWRITE $out, \"%d %d %d %d %.5f %.5f %.5f %.5f\\n\", $n(1), $n(2), $n(3), $n(4), $lx, $ly, $hx, "
            "$hy\n";
    };
    const std::string macro = "MACRO Main\nARRAY $n(4)\nFILEOPEN $out, \"" + counts + "\", \"w\"\n"
                              "EXPORTGERBER\nOUTFILE \"" + written + "\", 1\nGO\nEND\nSET $wrote = $$STATUS\n"
                              "IMPORTGERBER \"" + written + "\", 2\n" + walk(1) + walk(2) +
        "FILEWRITE $out, \"%d\", $wrote\nFILECLOSE $out\nEXITAPP\nENDMACRO\n";
    const Outcome o = Run({"--batch", top.string(), "-M", MacroFile(macro), "-R", "Main"});
    ASSERT_EQ(o.code, 0) << o.log;
    ASSERT_TRUE(std::filesystem::exists(written)) << o.log;
    std::ifstream in(counts);
    int n1[4] = {-1, -1, -1, -1}, n2[4] = {-2, -2, -2, -2}, wrote = -1;
    double e1[4] = {}, e2[4] = {};
    for (int& n : n1)
        in >> n;
    for (double& e : e1)
        in >> e;
    for (int& n : n2)
        in >> n;
    for (double& e : e2)
        in >> e;
    in >> wrote;
    EXPECT_EQ(wrote, 1) << o.log;
    EXPECT_GT(n1[0], 0) << o.log;
    EXPECT_GT(n1[1], 0) << o.log;
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(n1[t], n2[t]) << "type " << t + 1;
    EXPECT_EQ(n1[3], 1);
    EXPECT_GT(n2[3], 1);
    // The written file's grid is a ten-thousandth of an inch.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(e1[i], e2[i], 1e-4) << i;
}

// IMPORTODB on a real zipped job: one step, listed by name, then the job opened as the design
// with its graphics only, whose items the walk counts.
TEST_F(ProgramTest, ABatchMacroImportsAZippedOdbJob)
{
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::filesystem::path root = other && *other ? other : PRADELIX_SHARED_TESTDATA;
    const std::filesystem::path job = root / "odb" / "allegro-parallella-buddy" / "buddy_odb_rev1.zip";
    if (!std::filesystem::exists(job))
        GTEST_SKIP() << "no shared test data";
    const std::string counts = m_folder / "counts.txt";
    const std::string file = "FILE \"" + job.string() + "\"\n";
    const std::string macro = "MACRO Main\nFILEOPEN $out, \"" + counts + "\", \"w\"\nSTRCPY $names, \"\"\n"
                              "IMPORTODB\n" + file + "GO 0\nEND\nSET $count = $$STATUS\n"
                              "IMPORTODB\n" + file + "GO 1, $names\nDATALEVEL 2\nGO\nEND\nSET $opened = $$STATUS\n"
                              "SET $n = 0\nSET $l = 0\nSET $s = 0\n"
                              "GETFIRSTITEM $l, $s, $net, $dc, $t, $x, $y, $x2, $y2, $d, $dir, $f\n"
                              "REPEAT $$STATUS\n  SET $n = $n + 1\n  GETNEXTITEM\nEND\n"
                              "FILEWRITE $out, \"%d %d %d %s\", $count, $opened, $n, $names\nFILECLOSE $out\n"
                              "EXITAPP\nENDMACRO\n";
    const Outcome o = Run({"--batch", "-M", MacroFile(macro), "-R", "Main"});
    ASSERT_EQ(o.code, 0) << o.log;
    std::ifstream in(counts);
    int count = -1, opened = -1, items = -1;
    std::string names;
    in >> count >> opened >> items >> names;
    EXPECT_EQ(count, 1) << o.log;
    EXPECT_EQ(names, "STP") << o.log;
    EXPECT_EQ(opened, 1) << o.log;
    EXPECT_GT(items, 1000) << o.log;
}

// The same job in the window on a virtual X screen (skipped without xvfb-run).
TEST_F(ProgramTest, TheWindowLoadsTheJobUnderXvfb)
{
    const tagARENAJOB job = ArenaJob(false);
    if (job.layers.empty())
        GTEST_SKIP() << "no shared test data";
    const std::string xvfb = "/usr/bin/xvfb-run";
    if (!FileExists(xvfb))
        GTEST_SKIP() << "no xvfb-run";
    const std::string program = m_program;
    m_program = xvfb;
    const std::string saved = m_folder / "arena-window.prdx";
    const Outcome o =
        Run({"-a", "-s", "-screen 0 1280x800x24", program, "-M", MacroFile(ArenaMacro(job, saved, true)), "-R", "Main"},
            {}, {"QT_QPA_PLATFORM="});
    m_program = program;
    ASSERT_EQ(o.code, 0) << o.log;
    ExpectArenaSaved(job, ReadLog(saved));
}

// A batch job reads a netlist with IMPORTIPCD356 and saves it with the design; MERGEIPCD356 then
// replaces those nets.
TEST_F(ProgramTest, AMacroImportsAnIpcNetlistAndSavesItsExternalNets)
{
    auto record = [](const char* code, const char* net, int x) {
        char line[96];
        std::snprintf(line, sizeof line, "%-3s%-14s%21sA01X%+07dY%+07d", code, net, "", x, 0);
        return std::string(line) + "\r\n";
    };
    const std::string first = m_folder / "first.ipc";
    std::ofstream(first) << "P  UNITS CUST 0\r\n"
                         << record("327", "SIG_A", 100) << record("327", "SIG_A", 200) << "999\r\n";
    const std::string second = m_folder / "second.ipc";
    std::ofstream(second) << record("327", "SIG_B", 300) << "999\r\n";
    const std::string saved = m_folder / "nets.prdx";
    const std::string saved2 = m_folder / "nets2.prdx";
    const Outcome o = Run({"--batch", "-M",
                           MacroFile("MACRO Main\nIMPORTIPCD356 \"" + first + "\"\nSAVEAS \"" + saved + "\"\n" +
                                     "MERGEIPCD356 \"" + second + "\"\nSAVEAS \"" + saved2 + "\"\nENDMACRO\n"),
                           "-R", "Main"});
    ASSERT_EQ(o.code, 0) << o.log;
    const std::string text = ReadLog(saved);
    const std::size_t section = text.find("$ExternalNetData");
    ASSERT_NE(section, std::string::npos) << text;
    EXPECT_NE(text.find("E \"SIG_A\" \"\" N", section), std::string::npos) << text.substr(section, 400);
    const std::string text2 = ReadLog(saved2);
    EXPECT_NE(text2.find("E \"SIG_B\" \"\" N"), std::string::npos);
    EXPECT_EQ(text2.find("E \"SIG_A\""), std::string::npos);
}

// A batch job whose netlist import brings no net ends with its own code and the reason in the
// log: nobody saw the question or the missing file.
TEST_F(ProgramTest, ABatchNetlistImportOfNothingFails)
{
    auto record = [](const char* code, const char* net, const char* access, int x) {
        char line[96];
        std::snprintf(line, sizeof line, "%-3s%-14s%21s%sX%+07dY%+07d", code, net, "", access, x, 0);
        return std::string(line) + "\r\n";
    };
    const std::string layers = m_folder / "six-layers.ipc";
    std::ofstream(layers) << record("327", "SIG_A", "A01", 100) << record("327", "SIG_A", "A06", 200) << "999\r\n";
    const std::string unconnected = m_folder / "unconnected.ipc";
    std::ofstream(unconnected) << record("327", "N/C", "A01", 100) << "999\r\n";
    struct Case {
        std::string file;
        std::string reason;
    } cases[] = {
        {layers, "User Abort - Electrical layer mapping does not match."},
        {unconnected, "holds no net."},
        {m_folder / "missing.ipc", "Can't open " + (m_folder / "missing.ipc")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string saved = m_folder / "nets.prdx";
        const Outcome o = Run({"--batch", "-M",
                               MacroFile("MACRO Main\nIMPORTIPCD356 \"" + c.file + "\"\nSAVEAS \"" + saved +
                                         "\"\nENDMACRO\n"),
                               "-R", "Main"});
        EXPECT_EQ(o.code, kExitImportFailed) << o.log;
        EXPECT_NE(o.log.find(c.reason), std::string::npos) << o.log;
        EXPECT_NE(o.log.find("A netlist import imported nothing."), std::string::npos) << o.log;
    }
}

// A plot the HPGL import cannot read, or one that is not there, leaves its layer empty; nobody
// sees the box in a batch run, so the exit code says it. A plot that reads ends normally.
TEST_F(ProgramTest, ABatchRunWhoseFileImportFailedEndsWithTheImportCode)
{
    const std::string good = m_folder / "good.plt";
    std::ofstream(good) << "IN;SP1;PU0,0;PD1016,0;";
    const std::string bad = m_folder / "bad.plt";
    std::ofstream(bad) << "IN;SP1;PD0,0,100,0;LBno end";
    const std::string dpf = m_folder / "pads.dpf";
    std::ofstream(dpf) << "U=IN\nA10=C,0.01\nF1,1\n";
    const struct {
        std::string lines;
        int code;
    } cases[] = {
        {"IMPORTHPGL \"" + good + "\"\n", kExitNormal},
        {"IMPORTHPGL\nPENSIZE 1, 0.02\nGO \"" + good + "\", 2\nEND\n", kExitNormal},
        {"IMPORTHPGL \"" + bad + "\"\n", kExitImportFailed},
        {"MERGEHPGL\nGO \"" + std::string(m_folder / "missing.plt") + "\"\nEND\n", kExitImportFailed},
        {"MERGEGERBER \"" + std::string(m_folder / "missing.gbr") + "\"\n", kExitImportFailed},
        {"IMPORTDPF \"" + dpf + "\", 3\n", kExitNormal},
        {"IMPORTDPF \"" + std::string(m_folder / "missing.dpf") + "\"\n", kExitImportFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const Outcome o = Run({"--batch", "-M", MacroFile("MACRO Main\n" + c.lines + "ENDMACRO\n"), "-R", "Main"});
        EXPECT_EQ(o.code, c.code) << o.log;
        EXPECT_EQ(o.log.find("A file import failed.") != std::string::npos, c.code == kExitImportFailed) << o.log;
    }
}

// A FIFO, a device or a file past the imports' bound of 1 GiB is refused by every import at once,
// with the message of the Gerber and NC imports; nothing waits on the pipe or reads the device
// until memory ends, and the run ends with the import code.
TEST_F(ProgramTest, ImportsRefuseSpecialFilesAndFilesPastTheirBound)
{
    const std::string fifo = m_folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = m_folder / "huge.bin";
    std::ofstream{huge};
    std::filesystem::resize_file(huge, kMaxImportFileBytes + 1);
    const struct {
        const char* name;
        std::string (*lines)(const std::string& file);
        bool bounded;  // reads the whole file, so a file past the bound is refused
    } imports[] = {
        {"DXF", [](const std::string& f) { return "IMPORTDXF\nFILE \"" + f + "\"\nGO\nEND\n"; }, true},
        {"DPF", [](const std::string& f) { return "IMPORTDPF \"" + f + "\"\n"; }, true},
        {"HP-GL", [](const std::string& f) { return "IMPORTHPGL \"" + f + "\"\n"; }, true},
        {"IPC-D-356", [](const std::string& f) { return "IMPORTIPCD356 \"" + f + "\"\n"; }, true},
        {"NC", [](const std::string& f) { return "IMPORTNC \"" + f + "\"\n"; }, true},
        {"Gerber", [](const std::string& f) { return "MERGEGERBER \"" + f + "\"\n"; }, false},
    };
    const struct {
        std::string file;
        const char* message;
    } files[] = {{fifo, "Can't open "}, {"/dev/zero", "Can't open "}, {huge, "File too large: "}};
    for (const auto& import : imports)
        for (const auto& file : files) {
            if (file.file == huge && !import.bounded)
                continue;
            SCOPED_TRACE(std::string(import.name) + " of " + file.file);
            pxtest::ProgramRunOptions run;
            run.deadline = std::chrono::seconds(30);
            const Outcome o =
                pxtest::RunProgram(m_program,
                                   {"--batch", "-M", MacroFile("MACRO Main\n" + import.lines(file.file) + "ENDMACRO\n"),
                                    "-R", "Main"},
                                   m_folder.Path(), run);
            EXPECT_FALSE(o.timedOut);
            EXPECT_EQ(o.code, kExitImportFailed) << o.log;
            EXPECT_NE(o.log.find(file.message + file.file), std::string::npos) << o.log;
        }
}

// A Gerber file cut inside a region opens with what it holds, but the batch run ends with its own
// code: the log alone would not tell a job that most of the copper is missing.
TEST_F(ProgramTest, ABatchRunThatReadAFileWithLossesEndsWithItsOwnCode)
{
    const std::string cut = m_folder / "cut.gbr";
    std::ofstream(cut) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX0Y0D03*\nG36*\nX0Y0D02*\n"
                          "X90000Y0D01*\nX90000Y90000D01*\n";
    const std::string whole = m_folder / "whole.gbr";
    std::ofstream(whole) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX0Y0D03*\nM02*\n";
    const std::string macro = MacroFile("MACRO Main\nLOGMESSAGE 0, $$DSNNAME\nEXITAPP\nENDMACRO\n");
    const Outcome o = Run({"--batch", cut, "-M", macro, "-R", "Main"});
    EXPECT_EQ(o.code, kExitReadWithLosses) << o.log;
    EXPECT_NE(o.log.find("inside the region begun at line 6"), std::string::npos) << o.log;
    EXPECT_NE(o.log.find("A file was read with losses."), std::string::npos) << o.log;
    EXPECT_EQ(Run({"--batch", cut}).code, kExitReadWithLosses);
    const Outcome fine = Run({"--batch", whole, "-M", macro, "-R", "Main"});
    EXPECT_EQ(fine.code, 0) << fine.log;
}

// A design file cut short opens with what it holds, but the run ends with the code of a file read
// with losses, and a macro's save over that file is refused as a failed save: it would write the
// loss over the rest of the design. Saved elsewhere, the design is written.
TEST_F(ProgramTest, ABatchRunThatOpenedACutDesignEndsWithItsOwnCodeAndNeverSavesOverIt)
{
    const std::string gerber = m_folder / "board.gbr";
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX0Y0D03*\nX10000Y5000D03*\n"
                             "X20000Y5000D03*\nM02*\n";
    const std::string whole = m_folder / "whole.prdx";
    const Outcome made =
        Run({"--batch", gerber, "-M", MacroFile("MACRO Main\nSAVEAS \"" + whole + "\"\nENDMACRO\n"), "-R", "Main"});
    ASSERT_EQ(made.code, 0) << made.log;
    const std::string text = ReadLog(whole);
    const std::size_t items = text.find("$LayerData\n");
    ASSERT_NE(items, std::string::npos) << text;
    const std::size_t itemsEnd = text.find("\n$End\n", items);
    ASSERT_NE(itemsEnd, std::string::npos) << text;
    // Cut in the middle of the items, as a copy that stopped half-way leaves it.
    const std::string cutText = text.substr(0, items + (itemsEnd - items) / 2);
    const std::string cut = m_folder / "cut.prdx";
    std::ofstream(cut, std::ios::binary) << cutText;
    const std::string elsewhere = m_folder / "elsewhere.prdx";
    const struct {
        const char* what;
        std::string file;
        std::string macro;  // "" for none
        int code;
    } cases[] = {
        {"the whole design", whole, "", 0},
        {"the cut design", cut, "", kExitReadWithLosses},
        {"the cut design saved over itself", cut,
         "MACRO Main\nSAVEAS \"" + cut + "\"\nLOGMESSAGE 0, \"went on\"\nENDMACRO\n", kExitSaveFailed},
        {"the cut design saved elsewhere", cut, "MACRO Main\nSAVEAS \"" + elsewhere + "\"\nENDMACRO\n",
         kExitReadWithLosses},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{"--batch", c.file};
        if (!c.macro.empty())
            args.insert(args.end(), {"-M", MacroFile(c.macro), "-R", "Main"});
        const Outcome o = Run(args);
        EXPECT_EQ(o.code, c.code) << o.log;
        const bool lost = c.file == cut;
        EXPECT_EQ(o.log.find("\"" + cut + "\" ends at line ") != std::string::npos, lost) << o.log;
        EXPECT_EQ(o.log.find("inside its $LayerData section") != std::string::npos, lost) << o.log;
        EXPECT_EQ(o.log.find("Open successful.") != std::string::npos, !lost) << o.log;
        if (c.code == kExitSaveFailed) {
            EXPECT_NE(o.log.find("Not saved: \"" + cut + "\" was read with losses"), std::string::npos) << o.log;
            EXPECT_EQ(o.log.find("went on"), std::string::npos) << "the run ends at the refused save";
        }
        EXPECT_EQ(ReadLog(cut), cutText) << "the cut file is never written";
    }
    EXPECT_TRUE(FileExists(elsewhere));
}

// A drill program, a DXF drawing and an IPC-D-356 netlist cut short import what they hold, but the
// log says which file ended early and the run ends with the code of a file read with losses; the
// whole files end normally.
TEST_F(ProgramTest, ABatchRunThatImportedACutFileEndsWithItsOwnCode)
{
    const std::string drill = "M48\nINCH,LZ\nT1C0.020\n%\nT1\nX001Y001\nX002Y002\nX003Y003\nM30\n";
    const std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n10\n0\n20\n0\n11\n1\n21\n0\n"
                            "0\nLINE\n8\nA\n10\n1\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";
    auto record = [](const char* net, int x) {
        char line[96];
        std::snprintf(line, sizeof line, "%-3s%-14s%21s%sX%+07dY%+07d", "327", net, "", "A01", x, 0);
        return std::string(line) + "\r\n";
    };
    const std::string ipc = record("SIG_A", 100) + record("SIG_B", 200) + "999\r\n";
    auto write = [&](const std::string& name, const std::string& text) {
        const std::string path = m_folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    };
    const std::string gerber = write("board.gbr", "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX0Y0D03*\nM02*\n");
    const struct {
        const char* what;
        std::string file;
        std::string macro;  // "" opens the file itself
        bool cut;
    } cases[] = {
        {"a drill program opened", write("whole.drl", drill), "", false},
        {"a drill program cut at 50 % opened", write("cut.drl", drill.substr(0, drill.size() / 2)), "", true},
        {"a drill program imported", write("whole2.drl", drill), "IMPORTNC \"%s\", 2\n", false},
        {"a drill program cut at 90 % imported", write("cut2.drl", drill.substr(0, drill.size() * 9 / 10)),
         "IMPORTNC \"%s\", 2\n", true},
        {"a drawing imported", write("whole.dxf", dxf), "IMPORTDXF\nFILE \"%s\"\nMAPLAYERTO \"A\", 1\nGO\nEND\n",
         false},
        {"a drawing cut inside an entity imported", write("cut.dxf", dxf.substr(0, dxf.rfind("0\nLINE") + 14)),
         "IMPORTDXF\nFILE \"%s\"\nMAPLAYERTO \"A\", 1\nGO\nEND\n", true},
        {"a netlist imported", write("whole.ipc", ipc), "IMPORTIPCD356 \"%s\"\n", false},
        {"a netlist cut at 50 % imported", write("cut.ipc", ipc.substr(0, ipc.size() / 2)), "IMPORTIPCD356 \"%s\"\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{"--batch"};
        if (c.macro.empty()) {
            args.push_back(c.file);
        } else {
            std::string body = c.macro;
            body.replace(body.find("%s"), 2, c.file);
            args.insert(args.end(), {gerber, "-M", MacroFile("MACRO Main\n" + body + "ENDMACRO\n"), "-R", "Main"});
        }
        const Outcome o = Run(args);
        EXPECT_EQ(o.code, c.cut ? kExitReadWithLosses : kExitNormal) << o.log;
        EXPECT_EQ(o.log.find("\"" + c.file + "\" ends at line ") != std::string::npos, c.cut) << o.log;
        EXPECT_EQ(o.log.find("A file was read with losses.") != std::string::npos, c.cut) << o.log;
    }
}

// A batch job writes bitmaps (the offscreen application object made on first need, the JPEG and
// TIFF libraries loaded as their files are written) and an IPC-D-350 file from its macro.
TEST_F(ProgramTest, ABatchJobExportsBitmapsAndIpcD350)
{
    const std::string gerber = m_folder / "board.gbr";
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX0Y0D03*\nX10000Y5000D03*\nM02*\n";
    const std::string single = m_folder / "whole.png";
    const std::string base = m_folder / "layers.bmp";
    const std::string jpeg = m_folder / "whole.jpg";
    const std::string tiff = m_folder / "whole.tif";
    const std::string ipc = m_folder / "board.350";
    const std::string macro = "MACRO Main\n"
                              "EXPORTBITMAP\nOUTFILE \"" +
        single +
        "\"\nFORMAT \"PNG\"\nDPI 100\nBW $$YES\n"
        "BWBKCOLOR 1\nBASEPROPORTIONSON 1\nBATCHMODE $$NO\nGO\nEND\n"
        "EXPORTBITMAP\nOUTFILE \"" +
        base +
        "\"\nFORMAT \"BMP\"\nBATCHMODE $$YES\nGO\nEND\n"
        "EXPORTBITMAP\nOUTFILE \"" +
        jpeg +
        "\"\nFORMAT \"JPEG\"\nDPI 100\nBATCHMODE $$NO\nGO\nEND\n"
        "EXPORTBITMAP\nOUTFILE \"" +
        tiff +
        "\"\nFORMAT \"TIFF\"\nDPI 100\nBATCHMODE $$NO\nGO\nEND\n"
        "EXPORTIPCD350 \"" +
        ipc +
        "\"\n"
        "ENDMACRO\n";
    const Outcome o = Run({"--batch", gerber, "-M", MacroFile(macro), "-R", "Main"}, {}, {"QT_QPA_PLATFORM="});
    ASSERT_EQ(o.code, 0) << o.log;
    EXPECT_EQ(o.log.find("Export Bitmap failed."), std::string::npos) << o.log;
    ASSERT_TRUE(std::filesystem::exists(single)) << o.log;
    std::ifstream png(single, std::ios::binary);
    char magic[4] = {};
    png.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_TRUE(std::filesystem::exists(m_folder / "layers_L1.BMP")) << o.log;
    for (const auto& [file, head] : std::vector<std::pair<std::string, std::string>>{
             {jpeg, std::string("\xFF\xD8\xFF", 3)}, {tiff, std::string("II*\0", 4)}}) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes(head.size(), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        EXPECT_EQ(bytes, head) << file << "\n" << o.log;
    }
    ASSERT_TRUE(std::filesystem::exists(ipc)) << o.log;
    EXPECT_EQ(std::filesystem::file_size(ipc) % 82, 0u);
}

namespace {

// The printed pages' file is there and is a PDF file.
void ExpectPdfFile(const std::string& pdf, const std::string& log)
{
    ASSERT_TRUE(std::filesystem::exists(pdf)) << log;
    std::ifstream in(pdf, std::ios::binary);
    char magic[5] = {};
    in.read(magic, 4);
    EXPECT_EQ(std::string(magic), "%PDF");
}

}  // namespace

TEST_F(ProgramTest, ABatchJobPrintsIntoAPdfFile)
{
    const std::string gerber = m_folder / "board.gbr";
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX0Y0D03*\nX10000Y5000D03*\nM02*\n";
    m_workingFolder = m_folder.Path();
    const std::string macro = "MACRO Main\nPRINT\nFITTOPAGE 1\nGO\nEND\nENDMACRO\n";
    const Outcome o = Run({"--batch", gerber, "-M", MacroFile(macro), "-R", "Main"}, {}, {"QT_QPA_PLATFORM="});
    ASSERT_EQ(o.code, 0) << o.log;
    EXPECT_EQ(o.log.find("Nothing printed"), std::string::npos) << o.log;
    ExpectPdfFile(m_folder / "board.pdf", o.log);
}

// A relative path in a job without a window is the starting folder's, not the folder the last
// window session left in the settings.
TEST_F(ProgramTest, ABatchJobTakesRelativePathsFromTheFolderItStartedIn)
{
    const std::string gerber = m_folder / "board.gbr";
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX0Y0D03*\nM02*\n";
    const std::string started = m_folder / "started";
    const std::string last = m_folder / "last-session";
    std::filesystem::create_directories(started);
    std::filesystem::create_directories(last);
    const std::filesystem::path settings = std::filesystem::path(m_folder / "config") / "Quessel Software";
    std::filesystem::create_directories(settings);
    std::ofstream(settings / "Pradelix 16.9.ini") << "[Paths]\nLast=" << last << "\n";
    m_workingFolder = started;
    const Outcome o =
        Run({"--batch", gerber, "-M", MacroFile("MACRO Main\nSAVEAS \"saved.prdx\"\nENDMACRO\n"), "-R", "Main"});
    ASSERT_EQ(o.code, 0) << o.log;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(started) / "saved.prdx")) << o.log;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(last) / "saved.prdx")) << o.log;
}

TEST_F(ProgramTest, VersionIsPrintedWithAndWithoutADisplay)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"},
                                                 std::vector<std::string>{"--batch", "--version"}}) {
        const std::string out = m_folder / "version.txt";
        std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" >\"$OUTFILE\" 2>&1", m_program};
        argv.insert(argv.end(), args.begin(), args.end());
        ProcessOptions options;
        // No display and no Qt platform: the window program would have nothing to open.
        options.environment = {"OUTFILE=" + out, "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=",
                               "XDG_CONFIG_HOME=" + (m_folder / "config"), "XDG_DATA_HOME=" + (m_folder / "data")};
        const ProcessResult r = RunProcess(argv, options);
        ASSERT_TRUE(r.exited) << args.back();
        EXPECT_EQ(r.exitCode, 0) << ReadLog(out);
        EXPECT_EQ(ReadLog(out).rfind("Pradelix " + FormatVersion(GetProgramVersion()) + "\n", 0), 0u) << ReadLog(out);
    }
}

// With a display but no printer set up, printing writes the pages to a PDF file instead of
// doing nothing.
TEST_F(ProgramTest, TheWindowPrintsIntoAPdfFileWhenNoPrinterIsSetUp)
{
    const std::string xvfb = "/usr/bin/xvfb-run";
    if (!FileExists(xvfb))
        GTEST_SKIP() << "no xvfb-run";
    const std::string gerber = m_folder / "board.gbr";
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX0Y0D03*\nX10000Y5000D03*\nM02*\n";
    m_workingFolder = m_folder.Path();
    const std::string program = m_program;
    m_program = xvfb;
    const std::string macro = "MACRO Main\nPRINT\nFITTOPAGE 1\nGO\nEND\nEXITAPP\nENDMACRO\n";
    // No print server: the test must never reach a real printer.
    const Outcome o = Run({"-a", "-s", "-screen 0 1280x800x24", program, gerber, "-M", MacroFile(macro), "-R", "Main"},
                          {}, {"QT_QPA_PLATFORM=", "CUPS_SERVER=/nonexistent/cups.sock"});
    m_program = program;
    ASSERT_EQ(o.code, 0) << o.log;
    ExpectPdfFile(m_folder / "board.pdf", o.log);
}

// A batch job whose DXF import fails ends with the import's code, the reason in the log; one that
// imports ends normally.
TEST_F(ProgramTest, ABatchDxfImportThatFailsEndsWithItsOwnCode)
{
    const auto dxf = [](double x) {
        return "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n10\n0\n20\n0\n11\n" + std::to_string(x) +
               "\n21\n0\n0\nENDSEC\n0\nEOF\n";
    };
    const std::string good = m_folder / "good.dxf";
    std::ofstream(good) << dxf(1);
    const std::string huge = m_folder / "huge.dxf";
    std::ofstream(huge) << dxf(900);
    struct Case {
        std::string file;
        int code;
        std::string reason;
    } cases[] = {
        {good, kExitNormal, "Import Complete."},
        {huge, kExitImportFailed, "Import Aborted: Over/Undersize; try a smaller scale factor."},
        {m_folder / "missing.dxf", kExitImportFailed, "missing.dxf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome o = Run({"--batch", "-M",
                               MacroFile("MACRO Main\nIMPORTDXF\nFILE \"" + c.file +
                                         "\"\nMAPLAYERTO \"A\", 1\nGO\nEND\nENDMACRO\n"),
                               "-R", "Main"});
        EXPECT_EQ(o.code, c.code) << o.log;
        EXPECT_NE(o.log.find(c.reason), std::string::npos) << o.log;
        EXPECT_EQ(o.log.find("A DXF import failed.") != std::string::npos, c.code != kExitNormal) << o.log;
    }
}

// A Save As of the open design under another spelling of its own path (from its folder, "./")
// keeps the lock the run holds instead of finding it held by another user.
TEST_F(ProgramTest, ABatchSaveAsOfTheOpenDesignByARelativeNameSaves)
{
    const std::string gerber = m_folder / "top.gbr";
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D03*\nM02*\n";
    const std::string design = m_folder / "target.prdx";
    const std::string save = MacroFile("MACRO Main\nSAVEAS \"" + design + "\"\nENDMACRO\n");
    ASSERT_EQ(Run({"--batch", gerber, "-M", save, "-R", "Main"}).code, 0);
    m_workingFolder = m_folder.Path();
    for (const char* name : {"target.prdx", "./target.prdx"}) {
        SCOPED_TRACE(name);
        const Outcome o = Run({"--batch", design, "-M",
                               MacroFile(std::string("MACRO Main\nSAVEAS \"") + name + "\"\nENDMACRO\n"), "-R",
                               "Main"});
        EXPECT_EQ(o.code, 0) << o.log;
        EXPECT_EQ(o.log.find("File locked by another user"), std::string::npos) << o.log;
        EXPECT_NE(o.log.find("Save successful."), std::string::npos) << o.log;
        EXPECT_FALSE(std::filesystem::exists(m_folder / "target.pxlk")) << "the run released its lock";
    }
}

// An EXPORTGERBER or EXPORTBITMAP whose GO wrote nothing ends the batch run with the export's
// code and its reason in the log; one that wrote ends normally.
TEST_F(ProgramTest, ABatchGerberOrBitmapExportThatFailsEndsWithTheExportCode)
{
    const std::string gerber = m_folder / "board.gbr";
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX0Y0D03*\nX10000Y5000D03*\nM02*\n";
    const std::string gone = m_folder / "gone";
    const auto gerberExport = [](const std::string& file) {
        return "EXPORTGERBER\nOUTFILE \"" + file + "\", 1\nGO\nEND\n";
    };
    const auto bitmapExport = [](const std::string& file) {
        return "EXPORTBITMAP\nOUTFILE \"" + file + "\"\nFORMAT \"PNG\"\nDPI 100\nBATCHMODE $$NO\nGO\nEND\n";
    };
    const struct {
        std::string lines;
        int code;
        const char* reason;
    } cases[] = {
        {gerberExport(m_folder / "out.gbr"), kExitNormal, "Running macro"},
        {gerberExport(gone + "/out.gbr"), kExitExportFailed, "Can't open"},
        {"EXPORTGERBER\nOUTFILE \"" + (m_folder / "nolayer.gbr") + "\"\nGO\nEND\n", kExitExportFailed,
         "An export did not write its files."},
        {bitmapExport(m_folder / "out.png"), kExitNormal, "Running macro"},
        {bitmapExport(gone + "/out.png"), kExitExportFailed, "Bitmap file create operation failed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // The last but one case has no active layer: a design opened from the command line has one.
        const bool noDesign = c.lines.find("nolayer") != std::string::npos;
        std::vector<std::string> args{"--batch"};
        if (!noDesign)
            args.push_back(gerber);
        for (const std::string& a : {std::string("-M"), MacroFile("MACRO Main\n" + c.lines +
                                                                   "LOGMESSAGE 0, \"went on\"\nENDMACRO\n"),
                                     std::string("-R"), std::string("Main")})
            args.push_back(a);
        const Outcome o = Run(args, {}, {"QT_QPA_PLATFORM="});
        EXPECT_EQ(o.code, c.code) << o.log;
        EXPECT_NE(o.log.find(c.reason), std::string::npos) << o.log;
        EXPECT_EQ(o.log.find("An export did not write its files.") != std::string::npos, c.code == kExitExportFailed)
            << o.log;
        // A failed GO sets the status; the macro goes on.
        EXPECT_NE(o.log.find("went on"), std::string::npos) << o.log;
    }
}

// Every other keyword that writes a file ends a batch run with the export code when its folder
// is not there and the macro goes on; into a folder that is there it writes and ends normally.
TEST_F(ProgramTest, ABatchKeywordThatCannotWriteItsFileEndsWithTheExportCode)
{
    const std::string gerber = m_folder / "board.gbr";
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX0Y0D03*\nX10000Y5000D03*\nM02*\n";
    const std::string drill = m_folder / "holes.drl";
    std::ofstream(drill) << "M48\nINCH\nT1C0.0300\n%\nT1\nX0Y0\nX10000Y5000\nM30\n";
    // The board's copper is the top layer, its holes layer 2: what the netlist and the NC writers need.
    const std::string board = "IMPORTNC \"" + drill + "\", 2\nLAYERN 1\nTYPE \"Top\"\nEND\n";
    const auto block = [](const std::string& keyword, const std::string& lines) {
        return keyword + "\n" + lines + "GO\nEND\n";
    };
    const auto quoted = [](const std::string& path) { return "\"" + path + "\""; };
    const struct {
        const char* keyword;
        const char* file;  // what it writes into the folder
        std::function<std::string(const std::string&)> lines;  // of the file's path
    } cases[] = {
        {"EXPORTIPCD350", "board.350", [&](const std::string& f) { return "EXPORTIPCD350 " + quoted(f) + "\n"; }},
        {"EXPORTIPCD356A", "board.ipc",
         [&](const std::string& f) { return block("EXPORTIPCD356A", "OUTFILE " + quoted(f) + "\n"); }},
        {"EXPORTIPCD356TESTPOINTS", "points.ipc",
         [&](const std::string& f) { return block("EXPORTIPCD356TESTPOINTS", "OUTFILE " + quoted(f) + "\n"); }},
        {"PLOTHPGL", "board.plt",
         [&](const std::string& f) { return block("PLOTHPGL", "OUTFILE " + quoted(f) + "\n"); }},
        {"APREPORT", "ap.txt",
         [&](const std::string& f) { return block("APREPORT", "REPFILE " + quoted(f) + "\nLAYER 1\n"); }},
        {"NCREPORT", "nc.txt",
         [&](const std::string& f) { return block("NCREPORT", "REPFILE " + quoted(f) + "\nLAYER 2\n"); }},
        {"DRILLREPORT", "drill.txt",
         [&](const std::string& f) { return block("DRILLREPORT", "REPFILE " + quoted(f) + "\nLAYER 2\n"); }},
        {"MILLREPORT", "mill.txt",
         [&](const std::string& f) { return block("MILLREPORT", "REPFILE " + quoted(f) + "\nLAYER 2\n"); }},
        {"EXPORTDRILL", "out.drl",
         [&](const std::string& f) { return block("EXPORTDRILL", "OUTFILE " + quoted(f) + "\nLAYER 2\n"); }},
        {"EXPORTNC", "out.nc",
         [&](const std::string& f) { return block("EXPORTNC", "OUTFILE " + quoted(f) + "\nLAYER 2\n"); }},
        {"NETLIST", "board.net",
         [&](const std::string& f) {
             return "NETLIST\nTHRUHOLELAYER 2\nGO 0\nEND\nNETLIST\nOUTFILE " + quoted(f) + "\nGO 1\nEND\n";
         }},
        {"DRC", "drc.txt",
         [&](const std::string& f) { return block("DRC", "PAD2PAD 2\nLAYER 1\nREPFILE " + quoted(f) + "\n"); }},
        {"EXPORTAOT", "top.aot",
         [&](const std::string& f) {
             const std::filesystem::path p(f);
             return block("EXPORTAOT", "DESTINATIONDIRECTORY " + quoted(p.parent_path().string()) +
                                           "\nEXPORTLAYER 1, " + quoted(p.filename().string()) + "\n");
         }},
        {"SAVELOG", "log.txt", [&](const std::string& f) { return "SAVELOG " + quoted(f) + "\n"; }},
        {"SAVESTACKUP", "stackup.xml", [&](const std::string& f) { return "SAVESTACKUP " + quoted(f) + "\n"; }},
    };
    const std::string good = m_folder / "out";
    const std::string gone = m_folder / "gone";
    for (const auto& c : cases) {
        for (const bool there : {true, false}) {
            SCOPED_TRACE(std::string(c.keyword) + (there ? " into a folder" : " into a missing folder"));
            std::filesystem::remove_all(good);
            std::filesystem::create_directory(good);
            const std::string file = (there ? good : gone) + "/" + c.file;
            const Outcome o = Run({"--batch", gerber, "-M",
                                   MacroFile("MACRO Main\n" + board + c.lines(file) +
                                             "LOGMESSAGE 0, \"went on\"\nENDMACRO\n"),
                                   "-R", "Main"});
            EXPECT_EQ(o.code, there ? kExitNormal : kExitExportFailed) << o.log;
            EXPECT_EQ(o.log.find("An export did not write its files.") != std::string::npos, !there) << o.log;
            EXPECT_EQ(std::filesystem::exists(file), there) << o.log;
            EXPECT_NE(o.log.find("went on"), std::string::npos) << o.log;
        }
    }
}

// A file of the macro's own that FILEWRITE could not write whole (a full disk: /dev/full) is told
// and ends a batch run with the export code; FILECLOSE's status says so and the macro goes on.
TEST_F(ProgramTest, ABatchMacroFileThatWasNotWrittenWholeEndsWithTheExportCode)
{
    const std::string written = m_folder / "lines.txt";
    for (const std::string& file : {written, std::string("/dev/full")}) {
        SCOPED_TRACE(file);
        const bool full = file == "/dev/full";
        if (full && !std::filesystem::exists(file))
            GTEST_SKIP() << "no /dev/full";
        const Outcome o = Run({"--batch", "-M",
                               MacroFile("MACRO Main\nFILEOPEN $f, \"" + file + "\", \"w\"\n"
                                         "FILEWRITE $f, \"a line\"\nFILECLOSE $f\n"
                                         "LOGMESSAGE 0, \"closed\"\nIF $$STATUS == 1\nLOGMESSAGE 0, \"status one\"\nEND\n"
                                         "ENDMACRO\n"),
                               "-R", "Main"});
        EXPECT_EQ(o.code, full ? kExitExportFailed : kExitNormal) << o.log;
        EXPECT_EQ(o.log.find("The macro's file " + file + " was not written whole.") != std::string::npos, full)
            << o.log;
        EXPECT_NE(o.log.find("closed"), std::string::npos) << o.log;
        EXPECT_EQ(o.log.find("status one") != std::string::npos, !full) << o.log;
    }
    EXPECT_EQ(ReadLog(written).rfind("a line", 0), 0u);
}

namespace {

// The temporary files of writes of `name` in the folder (".<name>.XXXXXX").
std::vector<std::string> TemporariesOf(const std::filesystem::path& folder, const std::string& name)
{
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string file = e.path().filename().string();
        if (file.size() == name.size() + 8 && file.rfind("." + name + ".", 0) == 0)
            found.push_back(file);
    }
    return found;
}

}  // namespace

// A bitmap export far too large to end soon, stopped while its file is being written: Ctrl-C
// stops the macro (the file dropped), SIGTERM ends the run and takes the file along, and what a
// SIGKILL leaves the next export of that file removes.
TEST_F(ProgramTest, ABitmapExportStoppedBySignalsLeavesNoTemporaryFile)
{
    const std::string gerber = m_folder / "board.gbr";
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX0Y0D03*\nX100000Y100000D03*\nM02*\n";
    const std::string huge = m_folder / "huge.png";
    const auto job = [&](int dpi) {
        return MacroFile("MACRO Main\nEXPORTBITMAP\nOUTFILE \"" + huge + "\"\nFORMAT \"PNG\"\nDPI " +
                         std::to_string(dpi) +
                         "\nBASEPROPORTIONSON 1\nBATCHMODE $$NO\nGO\nEND\nLOGMESSAGE 0, \"went on\"\nENDMACRO\n");
    };
    // Small bands: Ctrl-C is taken between bands, and a band of the default 256 MB deflated on one
    // core (a loaded CI machine, the sanitizers) outlasts the run's deadline.
    const std::string config = m_folder / "config";
    std::filesystem::create_directories(config + "/Quessel Software");
    std::ofstream(config + "/Quessel Software/Pradelix 16.9.ini") << "[Export Bitmap]\nBand Memory MB=8\n";
    const auto stopped = [&](int signal) {
        pxtest::ProgramRunOptions run;
        run.environment = {"QT_QPA_PLATFORM=", "XDG_CONFIG_HOME=" + config};
        run.signal = signal;
        // Once the run's own temporary file is there: one of another name than those left before,
        // which the run's write removes as it makes its own.
        const std::vector<std::string> before = TemporariesOf(m_folder.Path(), "huge.png");
        run.signalWhen = [&] {
            for (const std::string& name : TemporariesOf(m_folder.Path(), "huge.png"))
                if (std::find(before.begin(), before.end(), name) == before.end())
                    return true;
            return false;
        };
        const Outcome o = pxtest::RunProgram(m_program, {"--batch", gerber, "-M", job(3000), "-R", "Main"},
                                             m_folder.Path(), run);
        EXPECT_FALSE(o.timedOut) << o.log;
        return o;
    };
    const Outcome interrupted = stopped(SIGINT);
    EXPECT_EQ(interrupted.code, 102) << interrupted.log;
    EXPECT_NE(interrupted.log.find("User stopped at line: 8"), std::string::npos) << interrupted.log;
    EXPECT_EQ(interrupted.log.find("went on"), std::string::npos) << interrupted.log;
    EXPECT_TRUE(TemporariesOf(m_folder.Path(), "huge.png").empty());

    const Outcome terminated = stopped(SIGTERM);
    EXPECT_EQ(terminated.code, 1000 + SIGTERM) << terminated.log;
    EXPECT_TRUE(TemporariesOf(m_folder.Path(), "huge.png").empty());
    EXPECT_FALSE(std::filesystem::exists(huge));

    const Outcome killed = stopped(SIGKILL);
    EXPECT_EQ(killed.code, 1000 + SIGKILL) << killed.log;
    const std::vector<std::string> left = TemporariesOf(m_folder.Path(), "huge.png");
    ASSERT_EQ(left.size(), 1u);
    const Outcome next = Run({"--batch", gerber, "-M", job(100), "-R", "Main"}, {}, {"QT_QPA_PLATFORM="});
    EXPECT_EQ(next.code, 0) << next.log;
    EXPECT_NE(next.log.find("Removed \"" + (m_folder / left[0]) + "\" ("), std::string::npos) << next.log;
    EXPECT_NE(next.log.find("), left by a write that was killed."), std::string::npos) << next.log;
    EXPECT_TRUE(TemporariesOf(m_folder.Path(), "huge.png").empty());
    EXPECT_TRUE(std::filesystem::exists(huge));
}
