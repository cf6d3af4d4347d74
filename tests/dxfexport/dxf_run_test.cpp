// The DXF export run: the files it writes (one, or one per layer), their sections and handles,
// what it does without items or with a folder it cannot write, and the report.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "io/dxf/write/DxfExportRun.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the line ends as they were written. A file that cannot be opened gives an
// empty string, so a missing file shows up as a failed comparison.
std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The value lines that follow a group 0 line, in file order (the entity and section names).
std::vector<std::string> ZeroValues(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string code, value;
    // Code and value are read as a pair, which keeps the two in step; a last code without a value
    // is dropped. The test for blanks comes before std::stoi, which throws on text without digits.
    while (std::getline(in, code) && std::getline(in, value))
        if (code.find_first_not_of(' ') != std::string::npos && std::stoi(code) == 0)
            out.push_back(value);
    return out;
}

// The value of the first group with the code after the first group 2 with the name.
std::string AfterName(const std::string& text, const std::string& name, int code)
{
    std::istringstream in(text);
    std::string c, v;
    bool seen = false;
    while (std::getline(in, c) && std::getline(in, v)) {
        if (!seen) {
            // The name group is used up here, so the search for the code starts at the group after
            // it. With "LAYER" and 5 the first match is the table's own name, so the handle
            // returned is the table's, not a record's.
            seen = std::stoi(c) == 2 && v == name;
            continue;
        }
        if (std::stoi(c) == code)
            return v;
    }
    return "<none>";
}

bool Logged(LOGENTRYTYPE type, const std::string& part)
{
    for (const tagBXLOG& e : LogEntries())
        if (e.type == type && e.text.find(part) != std::string::npos)
            return true;
    return false;
}

class DxfRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(true);
        m_apertures->SetShape(10, ApShapeRound, 25400, 25400, ApTypeThruHole, -1);
        // The layer table is handed a bare pointer to the aperture list, so the list is built
        // first and, by the order of the members below, destroyed last.
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        settings.OutputFile = Path("board.dxf");
    }
    void TearDown() override
    {
        m_design.reset();
        // The report test sets a clock that lives on its own stack and is gone by the time this
        // runs, so the pointer must be dropped before a later test asks for the time.
        SetClock(nullptr);
        ResetSession();
        HeadlessUiPort().Clear();
    }
    // n counts from 0 while the file names count from 1: Layer(2) goes to board3.dxf.
    CLayer* Layer(int n) { return m_design->GetLayer(n); }
    std::string Path(const char* name) const { return (fs::path(m_folder.Path()) / name).string(); }
    void Draw(int n)
    {
        // A failing ASSERT leaves only this helper, not the test that called it. The line is one
        // inch long, at 2540000 units to the inch.
        ASSERT_TRUE(Layer(n)->AddDraw(TPt<int>(0, 0), TPt<int>(2540000, 0), 10, 0, 0, 0, false));
        Layer(n)->Visibility = 1;
    }

    tagDXF_EXPORT settings;
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;

private:
    pxtest::TempFolder m_folder{"dxfrun"};
};

}  // namespace

TEST(DxfLayerFiles, CutAtTheFileNamesLastDot)
{
    // Index 2 becomes the number 3 in front of the extension. In "/home/u/proj.v2/board" the last
    // dot belongs to the folder, so the path is not cut there and ".dxf" is appended.
    const std::pair<const char*, const char*> cases[] = {
        {"board.dxf", "board3.dxf"},
        {"/home/u/proj.v2/board.dxf", "/home/u/proj.v2/board3.dxf"},
        {"/home/u/proj.v2/board", "/home/u/proj.v2/board3.dxf"},
        {"board.top.dxf", "board.top3.dxf"},
        {"board", "board3.dxf"},
    };
    for (const auto& [output, file] : cases)
        EXPECT_EQ(DxfLayerFilePath(output, 2), file) << output;
}

TEST_F(DxfRunTest, OneFileWithTheSectionsInOrder)
{
    Draw(0);
    ASSERT_TRUE(ExportDxfFile(*m_design, settings, false));
    const std::string text = ReadText(Path("board.dxf"));
    std::vector<std::string> sections;
    const std::vector<std::string> zeros = ZeroValues(text);
    std::istringstream in(text);
    std::string c, v, previous;
    while (std::getline(in, c) && std::getline(in, v)) {
        // previous holds a value only straight after a group 0, so a group 2 counts as a section
        // name only when it directly follows SECTION; the names of tables and layers are passed
        // over.
        if (previous == "SECTION" && std::stoi(c) == 2)
            sections.push_back(v);
        previous = std::stoi(c) == 0 ? v : "";
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}));
    ASSERT_FALSE(zeros.empty());
    EXPECT_EQ(zeros.back(), "EOF");
    EXPECT_EQ(AfterName(text, "LAYER", 5), "8A") << "no blocks: the LAYER table takes 8A";
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(DxfRunTest, OneFilePerLayerEachStartingAtTheFirstHandle)
{
    settings.OneFilePerLayer = 1;
    Draw(0);
    Draw(2);
    ASSERT_TRUE(Layer(1)->AddDraw(TPt<int>(0, 0), TPt<int>(10, 0), 10, 0, 0, 0, false));
    Layer(1)->Visibility = 0;  // hidden: no file
    ASSERT_TRUE(ExportDxfFile(*m_design, settings, false));
    EXPECT_TRUE(fs::exists(Path("board1.dxf")));
    EXPECT_FALSE(fs::exists(Path("board2.dxf")));
    EXPECT_TRUE(fs::exists(Path("board3.dxf")));
    EXPECT_FALSE(fs::exists(Path("board.dxf")));
    for (const char* name : {"board1.dxf", "board3.dxf"}) {
        const std::string text = ReadText(Path(name));
        // Both files must give 8A: a handle counter that ran on from the first file would give the
        // second a higher one.
        EXPECT_EQ(AfterName(text, "LAYER", 5), "8A") << name;
        // Group 70 of the table is its record count: the fixed layer "0" and the one exported
        // layer.
        EXPECT_EQ(AfterName(text, "LAYER", 70), "2") << name;
    }
    EXPECT_TRUE(HeadlessUiPort().Messages().empty()) << "an empty layer is passed over silently";
}

TEST_F(DxfRunTest, NoItemsNoFile)
{
    settings.VisibleLayersOnly = 1;
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(10, 0), 10, 0, 0, 0, false));
    Layer(0)->Visibility = 0;
    // Having nothing to export is not a failure: the run returns true, tells the user in a box and
    // leaves no file behind.
    EXPECT_TRUE(ExportDxfFile(*m_design, settings, true));
    EXPECT_FALSE(fs::exists(Path("board.dxf")));
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "No items to export.");
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Export DXF");
}

TEST_F(DxfRunTest, AFolderThatCannotBeWrittenFailsTheRun)
{
    Draw(0);
    settings.OutputFile = Path("missing/board.dxf");
    EXPECT_FALSE(ExportDxfFile(*m_design, settings, true));
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Could not open '" + settings.OutputFile + "'");
    // Not interactive: no box, a log line, and still a failure.
    HeadlessUiPort().Clear();
    EXPECT_FALSE(ExportDxfFile(*m_design, settings, false));
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    EXPECT_TRUE(Logged(LOG_ERROR, "Could not open '" + settings.OutputFile + "'"));
}

TEST_F(DxfRunTest, AnOldFileIsReplacedWhole)
{
    { std::ofstream(Path("board.dxf")) << "old"; }
    Draw(0);
    ASSERT_TRUE(ExportDxfFile(*m_design, settings, false));
    const std::string text = ReadText(Path("board.dxf"));
    // rfind from position 0 can match only at the start, so this checks that the text begins with
    // the first SECTION and nothing of "old" stands before it.
    EXPECT_EQ(text.rfind("  0\nSECTION\n", 0), 0u);
    for (const auto& entry : fs::directory_iterator(fs::path(Path("board.dxf")).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".board.dxf"), std::string::npos) << "no temporary left";
}

TEST_F(DxfRunTest, ClearItemsGetAWarningLine)
{
    Draw(0);
    // Layer 0 holds just a plain draw, so this clear flash is the one reason for a warning.
    ASSERT_TRUE(Layer(1)->AddFlash(TPt<int>(0, 0), 10, IF_CLEAR, 0, 0, false));
    ASSERT_TRUE(Layer(1)->HasClearItems());
    ASSERT_TRUE(ExportDxfFile(*m_design, settings, false));
    int lines = 0;
    for (const tagBXLOG& e : LogEntries())
        lines += e.type == LOG_WARNING && e.text.find("clear items") != std::string::npos;
    EXPECT_EQ(lines, 1) << "the second layer only";
    EXPECT_TRUE(Logged(LOG_WARNING, Layer(1)->GetName()));
}

TEST_F(DxfRunTest, ReportWithTheCountsThatAreNotZero)
{
    CFixedClock clock(CFixedClock::MakeTime(2027, 1, 2, 20, 5, 9));
    SetClock(&clock);
    GetDesignEnv().DesignName = "/jobs/board.pcb";
    settings.OneFilePerLayer = 1;
    settings.ReportFile = Path("board.rpt");
    Draw(0);
    Draw(1);
    ASSERT_TRUE(ExportDxfFile(*m_design, settings, false));
    const std::string dashes(79, '-');
    const std::string report = ReadText(Path("board.rpt"));
    // The heading names the numbered path of the table's last layer, as GetCount() equals the last
    // index plus 1, although only layers 0 and 1 are drawn. The layer count below it is that of
    // the drawn ones, 2.
    const std::string head = dashes + "\n  Pradelix(tm) Export DXF Info\n  /jobs/board.pcb:" +
        Path(("board" + std::to_string(m_design->GetCount()) + ".dxf").c_str()) + " - Sat Jan  2 20:05:09 2027\n" +
        dashes + "\nNumber of layers:         2\n";
    EXPECT_EQ(report.substr(0, head.size()), head) << report;
    EXPECT_EQ(report.find("Number of flash inserts"), std::string::npos);
    // A report that cannot be written: its box, and the run fails.
    settings.ReportFile = Path("missing/board.rpt");
    HeadlessUiPort().Clear();
    // The box appears although the run is not interactive, unlike an output file that cannot be
    // opened, which then gets just a log line.
    EXPECT_FALSE(ExportDxfFile(*m_design, settings, false));
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Could not open '" + settings.ReportFile + "'");
}

TEST_F(DxfRunTest, AFailedWriteKeepsTheOldFile)
{
    { std::ofstream(Path("board.dxf")) << "old"; }
    for (int n = 0; n < 40; ++n)
        ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(n * 25400, 0), 10, 0, 0, 0, false));
    // Files may grow to 4 KB only: the export's writes fail as on a full disk.
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit return an
    // error that the export can report.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // Only the soft limit is lowered; with the hard limit unchanged, an ordinary process may raise
    // it again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = ExportDxfFile(*m_design, settings, false);
    // The limit holds for the whole process, so it is lifted before the checks, where a failing
    // ASSERT would return early and leave it in force.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
    EXPECT_FALSE(written);
    // Opening board.dxf itself for writing would already have emptied it, so "old" survives only
    // if the new text goes elsewhere until it is complete.
    EXPECT_EQ(ReadText(Path("board.dxf")), "old");
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text.rfind("Can't write to " + Path("board.dxf"), 0), 0u)
        << HeadlessUiPort().Messages()[0].request.text;
    for (const auto& entry : fs::directory_iterator(fs::path(Path("board.dxf")).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".board.dxf"), std::string::npos) << "no temporary left";
}
