// File-type sniffing: the extension rules, the content scorer's verdicts, translated heads, the
// Gerber dialect, and the converter trials with their messages.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <string>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Options.h"
#include "io/convert/AcrConverterList.h"
#include "io/gerber/DataCode.h"
#include "io/import/batch/ImportSniffing.h"
#include "io/nc/NcImportDialog.h"
#include "platform/UiPort.h"

namespace {

namespace fs = std::filesystem;

// Ten bytes more than the text: the last ten of a head are not examined.
std::string Head(std::string text) { return text + std::string(10, 'Q'); }

class ImportSniffingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::path(::testing::TempDir()) / ("sniff-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        ApConverterList().clear();
        fs::remove_all(m_folder);
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (m_folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> out;
        for (const HeadlessMessageRecord& r : HeadlessUiPort().Messages())
            out.push_back(r.request.text);
        return out;
    }
    fs::path m_folder;
};

int Sniff(const std::string& name, const std::string& head, int* code = nullptr)
{
    int c = -1;
    const int type = DetectImportFileTypeOfHead(name, head, c);
    if (code)
        *code = c;
    return type;
}

const std::string kGerberX = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\nX0Y0D02*\nX1000Y1000D01*\nM02*\n";

TEST(ImportSniffing, TypesByExtensionAndContent)
{
    struct Case {
        const char* name;
        std::string head;
        int type;
    } const cases[] = {
        // Skipped extensions whatever they hold.
        {"board.zip", Head(kGerberX), 16},
        {"notes.350", Head(kGerberX), 16},
        {"net.IPC", Head(kGerberX), 16},
        // Ten bytes leave nothing to examine.
        {"top.gbr", "%FSLAX24Y2", 16},
        {"top", Head("%FSLAX24Y24*%" + std::string(40, '*')), 0},
        {"top.gbr", Head(kGerberX), 0},
        // Three coordinates of a plain Gerber-like head: not enough evidence, the runner-up wins.
        {"plain", Head("X0010000Y0010000D02*\nX0020000Y0010000D01*\nX0030000Y0010000D01*\n"), 1},
        // The fourth coordinate pair is enough.
        {"plain", Head("X0010000Y0010000D02*\nX0020000Y0010000D01*\nX0030000Y0010000D01*\nX0040000Y0010000D01*\n"),
         0},
        {"plot", Head("IN;\nENTER LANGUAGE = HPGL2\nSP1;"), 3},
        {"job", Head("U=MM\n" + std::string(60, 'Q') + "\n"), 4},
        {"job", Head("U=MM\nQQQQ\n"), 16},
        // A DPF extension decides by its own test even for a short head.
        {"job.dpf", Head("U=MM\nA10=C,0.5\n"), 4},
        {"plate.dxf", Head("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n"), 5},
        {"board.prdx", Head("$Header\n$Program Pradelix\n$Version 1\n$Created today\n$End\n"), 14},
        {"x.pcb", Head("*STATUS MODE DATABASE\n"), 7},
        {"pads.asc", Head("!PADS-POWERPCB-V9.0-MILS! DESIGN DATABASE ASCII FILE 1.0\n*PCB*\n"), 15},
        // Two tool-list words make 200: below 300, the runner-up (NC, by T01) wins.
        {"list", Head("TOOL\nDRILL\nT01\n" + std::string(50, 'Q') + "\n"), 1},
        {"list", Head("TOOL\nDRILL\nSIZE\nT01\n" + std::string(50, 'Q') + "\n"), 11},
        {"drill.drl", Head("M48\nMETRIC,TZ\nT1C0.800\n%\nT1\nX10.0Y10.0\nX20.0Y10.0\nM30\n"), 1},
        {"own.map", Head("FORMAT, VERSION 2\nD10 ROUND 10\n"), 9},
        {"nothing.txt", Head(std::string(60, 'Q')), 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.head.substr(0, 30));
        int code = -1;
        EXPECT_EQ(Sniff(c.name, c.head, &code), c.type);
        EXPECT_EQ(code, 0);
    }
}

// Content tests count past a stated number: more than 100 plot commands, more than 10 pen colours,
// at least 10 DPF aperture assignments.
TEST(ImportSniffing, ContentCountsTurnOneStepPastTheirLimits)
{
    auto times = [](const char* piece, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += piece;
        return out;
    };
    EXPECT_FALSE(IsHpglFile(times("PU;", 100)));
    EXPECT_TRUE(IsHpglFile(times("PU;", 101)));
    EXPECT_FALSE(IsHpgl2File(times(",1PC2,", 10)));
    EXPECT_TRUE(IsHpgl2File(times(",1PC2,", 11)));
    EXPECT_FALSE(IsBarcoDpfFile(" " + times("A10=C,0.1\n", 9)));
    EXPECT_TRUE(IsBarcoDpfFile(" " + times("A10=C,0.1\n", 10)));
}

// The non-text share of the head (rounded half away from zero) decides how Gerber starts: at 1 % it
// pays 1,000 a byte, from 2 % it is out of the running, from 6 % the head is tried translated.
TEST(ImportSniffing, NonTextShareThresholds)
{
    const struct {
        int bytes;  // of 1,000 examined
        int type;
    } cases[] = {{14, 0}, {15, 1}, {54, 1}, {55, kImportUnknown}};  // Gerber, NC, NC, unknown
    for (const auto& c : cases) {
        std::string head = "G04 " + std::string(static_cast<size_t>(c.bytes), '\x01') + "*\n";
        while (head.size() + 7 <= 1000)
            head += "X1D01*\n";
        head.resize(1000, '\n');
        head += std::string(10, '\n');  // the last ten bytes are not examined
        EXPECT_EQ(Sniff("board.xyz", head), c.type) << c.bytes;
    }
}

TEST(ImportSniffing, TranslatedHeadsTellTheirCode)
{
    struct Case {
        const char* name;
        int code;
        std::string text;
        int type;
    } const cases[] = {
        {"ebcdic Gerber", 1, kGerberX + kGerberX, 0},
        {"EIA drill", 2, "T1\nX10000Y10000\nX20000Y10000\nX30000Y10000\nX40000Y10000\nT2\nX50000Y10000\nM30\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = Head(c.text);
        TranslateDataCode(bytes.data(), static_cast<std::ptrdiff_t>(bytes.size()), 0, c.code);
        int code = -1;
        EXPECT_EQ(Sniff("file", bytes, &code), c.type);
        EXPECT_EQ(code, c.code);
    }
    // Binary bytes nothing translates: unknown.
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary.push_back(static_cast<char>((i * 7919) & 0xFF));
    EXPECT_EQ(Sniff("blob", binary), 16);
}

TEST(ImportSniffing, FixedLengthLinesLoseNoGerberPoints)
{
    // Every line 19 characters, none ending in a block end.
    const std::string fixed = "X0010000Y0010000D02\nX0020000Y0020000D01\nX0030000Y0030000D01\nX0040000Y0040000D01\n";
    EXPECT_TRUE(CountNonTextBytes(fixed).fixedLength);
    EXPECT_EQ(Sniff("fixed", Head(fixed)), 0);
    EXPECT_FALSE(CountNonTextBytes("ab\nabc\n").fixedLength);
    // The last, unterminated line is not compared.
    EXPECT_TRUE(CountNonTextBytes("ab\nab\nabcdef").fixedLength);
    EXPECT_EQ(CountNonTextBytes(std::string("a\x01\tb\x80\r\n", 7)).count, 2);
}

TEST(ImportSniffing, ExtensionListsFindEveryOccurrence)
{
    struct Case {
        const char* list;
        const char* ext;
        bool in;
    } const cases[] = {
        {"gbrx gbr", "gbr", true},  // the first hit is inside "gbrx"
        {"gbrx", "gbr", false},
        {"GBR;pho", "PHO", true},
        {"x.gbr:art", "art", true},
        {"", "gbr", false},
        {"gbr", "", false},
        {"a", "gbr", false},
        {"agbr", "gbr", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " / " + c.ext);
        EXPECT_EQ(IsExtensionInList(c.list, c.ext), c.in);
    }
}

TEST(ImportSniffing, GerberDialects)
{
    struct Case {
        std::string text;
        int dialect;
    } const cases[] = {
        {"%PAR.1*%\n", 103},
        {"%APR10*%\n", 103},
        {"%LADD10*%\n", 104},
        {"%FSLAX24Y24*%\n", 102},
        {"G04 plain*\nX0Y0D02*\n", 101},
        {"", 101},
        // Attributes before the format: still an extended file.
        {"%TF.GenerationSoftware,KiCad*%\n%TF.FileFunction,Copper*%\n%FSLAX46Y46*%\n", 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DetectGerberDialectOfText(c.text), c.dialect);
    }
}

TEST_F(ImportSniffingTest, FilesOnDisk)
{
    const std::string gerber = Write("top.gbr", Head(kGerberX));
    int code = -1;
    EXPECT_EQ(DetectImportFileType(gerber, code), 0);
    EXPECT_EQ(DetectGerberDialect(gerber, code), 102);
    EXPECT_EQ(GetImportFileType(Write("job.dpf", Head("U=IN\nA10=C,0.5\n"))), 4);
    EXPECT_TRUE(MessageTexts().empty());

    const std::string missing = (m_folder / "nothere.gbr").string();
    EXPECT_EQ(DetectImportFileType(missing, code), 16);
    EXPECT_EQ(DetectGerberDialect(missing, 0), 101);
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_EQ(MessageTexts()[0], "Can't open \"" + missing + "\". File not found or is in use.");

    // A FIFO is never waited on.
    const std::string fifo = (m_folder / "pipe.gbr").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(DetectImportFileType(fifo, code), 16);

    // An ignored extension of the user's list.
    Options().general.SetText("Ignore Ext", "bak old");
    EXPECT_EQ(DetectImportFileType(Write("top.old", Head(kGerberX)), code), 16);
    Options().general.SetText("Ignore Ext", "");
    EXPECT_EQ(DetectImportFileType(Write("top.old", Head(kGerberX)), code), 0);
}

TEST_F(ImportSniffingTest, ApertureListConverterTrials)
{
    const std::string folder = (m_folder / "conv").string();
    fs::create_directories(folder);
    Options().paths.SetText("Aperture Converters", folder);
    std::ofstream(folder + "/round.acr") << "DEFAULT_UNITS $$MIL\nFORMAT_ROUND:^D$dcode[ ]+ROUND[ ]+$xsize\n";
    const std::string list = Write("top.apt", "D10 ROUND 10\nD11 ROUND 20\n");
    const std::string log = PrepareConverterLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(fs::path(log).filename().string(), "$AcrTmp$.log");

    auto& converters = ApConverterList();
    converters = {{"Program", "x.exe", 0}, {"Round", "round.acr", 0}};
    EXPECT_EQ(FindApertureListConverter(list, log, false), 1);
    ASSERT_FALSE(MessageTexts().empty());
    EXPECT_EQ(MessageTexts()[0], "Executable file: \"x.exe\" not supported by Import Wizard.");

    // Confirmed: Yes takes it, No goes on (to none), Cancel answers -1.
    converters = {{"Round", "round.acr", 0}};
    struct Answer {
        int button;
        int result;
    } const answers[] = {{IdYes, 0}, {IdNo, -1}, {IdCancel, -1}};
    for (const Answer& a : answers) {
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushAnswer(a.button);
        EXPECT_EQ(FindApertureListConverter(list, log, true), a.result);
        ASSERT_EQ(MessageTexts().size(), 1u);
        EXPECT_EQ(MessageTexts()[0], "\"" + list + "\" appears to be a \"Round\" aperture list.\nIs this acceptable?");
    }

    // A missing description: No stops the trials, Yes passes it over.
    converters = {{"Gone", "gone.acr", 0}, {"Round", "round.acr", 0}};
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_EQ(FindApertureListConverter(list, log, false), -2);
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_EQ(MessageTexts()[0].rfind("Can't open ACR converter: \"", 0), 0u);
    EXPECT_NE(MessageTexts()[0].find("gone.acr\".\nContinue?"), std::string::npos);
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_EQ(FindApertureListConverter(list, log, false), 1);

    // Nothing converts a text of other lines.
    converters = {{"Round", "round.acr", 0}};
    EXPECT_EQ(FindApertureListConverter(Write("other.apt", "hello\n"), log, false), -1);
    ReleaseConverterLog();
    EXPECT_TRUE(ConverterLogPath().empty());

    // No converter folder.
    Options().paths.SetText("Aperture Converters", (m_folder / "none").string());
    HeadlessUiPort().Clear();
    EXPECT_TRUE(PrepareConverterLog().empty());
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_EQ(MessageTexts()[0], "Can't find Aperture list converters.");
}

}  // namespace

namespace {

TEST_F(ImportSniffingTest, ToolListConverterReadingMostToolsWins)
{
    const std::string folder = (m_folder / "toolconv").string();
    fs::create_directories(folder);
    Options().paths.SetText("Tool Converters", folder);
    std::ofstream(folder + "/few.acr") << "DEFAULT_UNITS $$MM\nFORMAT_PTH X$dcode $xsize $feed $tooltype $legend\n";
    std::ofstream(folder + "/most.acr") << "DEFAULT_UNITS $$MM\nFORMAT_PTH T$dcode $xsize $feed $tooltype $legend\n";
    std::ofstream(folder + "/same.acr") << "DEFAULT_UNITS $$MM\nFORMAT_PTH T$dcode $xsize $feed $tooltype $legend\n";
    auto& list = ToolListConverters();
    list = {{"Program", "run.exe"}, {"Few", "few.acr"}, {"Most", "most.acr"}, {"Same", "same.acr"}};
    const std::string input = Write("tools.txt", "T3 0.8 120 Drill ab\nT4 1.0 100 Drill cd\nX5 0.5 100 Drill ef\n");
    // The first of equal counts wins.
    EXPECT_EQ(FindToolListConverter(input), 2);
    EXPECT_EQ(FindToolListConverter(Write("none.txt", "nothing\n")), -1);
    list.clear();
    Options().paths.SetText("Tool Converters", (m_folder / "none").string());
    EXPECT_EQ(FindToolListConverter(input), -1);
    EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ImportSniffingTest, AbortIsAskedOnEscape)
{
    EXPECT_FALSE(PollImportAbort());
    struct Case {
        int answer;
        bool aborted;
    } const cases[] = {{IdYes, true}, {IdNo, false}};
    for (const Case& c : cases) {
        HeadlessUiPort().Clear();
        PressEscape();
        HeadlessUiPort().PushAnswer(c.answer);
        EXPECT_EQ(PollImportAbort(), c.aborted);
        ASSERT_EQ(MessageTexts().size(), 1u);
        EXPECT_EQ(MessageTexts()[0], "Abort?");
    }
}

}  // namespace

namespace {

// Every file of the shared Gerber and drill sets against the checked-in list: its type, its
// character code and, for Gerber files, its dialect. The list says why a file is not recognised.

// The list names the shared set's example folders "gerber-<word>-examples..." without their
// middle word (the folder names are the data's own).
std::string ListedPath(std::string rel)
{
    const std::string head = "gerber/gerber-";
    if (rel.rfind(head, 0) == 0) {
        const std::size_t dash = rel.find('-', head.size());
        const std::size_t slash = rel.find('/', head.size());
        if (dash != std::string::npos && dash < slash && rel.compare(dash + 1, 8, "examples") == 0)
            rel.erase(head.size(), dash + 1 - head.size());
    }
    return rel;
}

TEST(ImportSniffingRealJobs, EveryFileAgainstTheList)
{
    // Only what the sniffing says counts, not what a test before it left in the port.
    HeadlessUiPort().Clear();
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const fs::path root = fs::path(other && *other ? other : PRADELIX_SHARED_TESTDATA);
    if (!fs::is_directory(root / "gerber"))
        GTEST_SKIP() << "no shared testdata";
    std::map<std::string, std::string> expected;
    std::ifstream list(fs::path(PRADELIX_TEST_DATA) / "import" / "real-job-types.txt");
    ASSERT_TRUE(list.good());
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t comment = line.find(" #");
        const std::string entry = comment == std::string::npos ? line : line.substr(0, comment);
        const std::size_t tab = entry.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        expected[entry.substr(0, tab)] = entry.substr(tab + 1);
    }
    std::vector<std::string> paths;
    for (const char* format : {"gerber", "drill"})
        for (const auto& e : fs::recursive_directory_iterator(root / format))
            if (e.is_regular_file())
                paths.push_back(fs::relative(e.path(), root).generic_string());
    std::sort(paths.begin(), paths.end());
    std::ofstream actual(fs::path(::testing::TempDir()) / "real-job-types.txt");
    std::size_t seen = 0;
    for (const std::string& rel : paths) {
        int code = -1;
        const int type = DetectImportFileType((root / rel).string(), code);
        std::string got = std::to_string(type) + "\t" + std::to_string(code);
        if (type == 0)
            got += "\t" + std::to_string(DetectGerberDialect((root / rel).string(), code));
        const std::string listed = ListedPath(rel);
        actual << listed << "\t" << got << "\n";
        const auto it = expected.find(listed);
        if (it == expected.end()) {
            ADD_FAILURE() << "not in the list: " << listed << "\t" << got;
            continue;
        }
        ++seen;
        EXPECT_EQ(got, it->second) << listed;
    }
    EXPECT_EQ(seen, expected.size()) << "the list names files that are gone";
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

}  // namespace
