// A drill program opened as a file (the format registry's NC reader, as File > Open and a batch
// run take it): the units and number format its header states win over the saved NC import
// settings, blanks between the words of a line are read, and a file that yields not a single
// hole or path is a failed read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "NcReaderFixture.h"
#include "io/FormatReader.h"
#include "io/FormatRegistry.h"
#include "io/ReadLosses.h"
#include "io/nc/NcFormats.h"
#include "layers/LayerTypes.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class DrillOpenTest : public NcReaderTest {
protected:
    void SetUp() override
    {
        NcReaderTest::SetUp();
        m_reader = MakeNcFormatReader();
    }

    // Writes the text to a file of that name and opens it into the fixture's design.
    bool Open(const std::string& name, const std::string& text)
    {
        const fs::path path = fs::path(m_folder.Path()) / name;
        std::ofstream(path, std::ios::binary) << text;
        return OpenPath(path);
    }
    bool OpenPath(const fs::path& path)
    {
        FileProbe probe;
        if (!CFormatRegistry::Probe(path.string(), probe) || m_reader->Sniff(probe) == SniffResult::No)
            return false;
        return CFormatRegistry::ReadWith(*m_reader, probe, *m_design);
    }
    // The drill hits of the NC layer that the file went to.
    std::vector<TPt<int>> Hits(const fs::path& path) const
    {
        std::vector<TPt<int>> out;
        for (int i = 0; i < m_design->GetCount(); ++i) {
            const CLayer* l = m_design->GetLayer(i);
            if (!l || l->Type != LT_NC || l->File != path.string() || !l->HasStorage())
                continue;
            for (int64_t k = 0; k < l->GetSlotCount(); ++k)
                if (CItemSlot* s = l->GetSlot(k); s && s->HasLiveItem() && s->item->GetType() == ITEM_DRILL)
                    out.push_back(s->item->GetLocation());
        }
        return out;
    }
    void ResetDesign()
    {
        m_design->Reset(0);
        m_design->InitAllLayers(false);
    }

    std::unique_ptr<IFormatReader> m_reader;
    pxtest::TempFolder m_folder{"drill-open"};
};

struct HeaderCase {
    const char* name;
    const char* text;
    int savedMetric;  // the saved settings state the other unit
    TPt<int> first;
};

TEST_F(DrillOpenTest, TheHeadersUnitsAndZerosWinOverTheSavedSettings)
{
    const HeaderCase cases[] = {
        {"KiCad 9 metric, decimal",
         "M48\n; DRILL file {KiCad 9.0.3}\n; FORMAT={-:-/ absolute / metric / decimal}\nFMAT,2\nMETRIC\n"
         "T1C0.300\n%\nG90\nG05\nT1\nX94.0Y-85.0\nM30\n",
         0,
         {9400000, -8500000}},
        {"KiCad 2013 METRIC,TZ",
         "M48\nMETRIC,TZ\nT1C0.300\n%\nG90\nG05\nT1\nX41.7Y-51.7\nM30\n",
         0,
         {4170000, -5170000}},
        {"KiCad inch, decimal",
         "M48\n; FORMAT={-:-/ absolute / inch / "
         "decimal}\nFMAT,2\nINCH\nT1C0.0315\n%\nG90\nG05\nT1\nX2.1142Y-3.2126\nM30\n",
         1,
         {5370068, -8160004}},
        {"INCH,LZ", "M48\nINCH,LZ\nT1C0.0320\n%\nT1\nX010000Y020000\nM30\n", 1, {2540000, 5080000}},
        {"INCH,LZ short", "M48\nINCH,LZ\nT1C0.0320\n%\nT1\nX0125Y02\nM30\n", 1, {3175000, 5080000}},
        {"INCH,TZ", "M48\nINCH,TZ\nT1C0.0320\n%\nT1\nX16910Y10810\nM30\n", 1, {4295140, 2745740}},
        {"METRIC,LZ", "M48\nMETRIC,LZ\nT1C0.8\n%\nT1\nX0169Y0108\nM30\n", 0, {1690000, 1080000}},
        {"METRIC,TZ,000.000", "M48\nMETRIC,TZ,000.000\nT1C0.8\n%\nT1\nX16910Y10810\nM30\n", 0, {1691000, 1081000}},
        {"METRIC,000.000", "M48\nMETRIC,000.000\nT1C0.8\n%\nT1\nX016910Y010810\nM30\n", 0, {1691000, 1081000}},
        {"METRIC,LZ,0000.00", "M48\nMETRIC,LZ,0000.00\nT1C0.8\n%\nT1\nX001691Y00108\nM30\n", 0, {1691000, 1080000}},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDesign();
        tagFILEFORMAT& saved = EnvFormats().Input(kFormatKindDrill);
        saved.metric = c.savedMetric;
        saved.integerDigits = c.savedMetric ? 3 : 2;
        saved.decimalDigits = c.savedMetric ? 3 : 4;
        saved.zeroSuppression = kZeroNone;
        const std::string name = std::string("h") + std::to_string(&c - cases) + ".drl";
        ASSERT_TRUE(Open(name, c.text));
        const std::vector<TPt<int>> hits = Hits(fs::path(m_folder.Path()) / name);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0], c.first);
    }
}

// The KiCad boards' drill files of the shared test data, where present.
TEST_F(DrillOpenTest, KiCadDrillFilesLandWhereTheirHeaderSays)
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    const fs::path root = fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) / "drill";
    struct Board {
        const char* file;
        bool metric;
    };
    const Board boards[] = {{"kicad2013-mchck/mchck.drl", true},
                            {"kicad8-g4-arena-top/arena_top_12-12-PTH.drl", false}};
    int seen = 0;
    for (const Board& b : boards) {
        const fs::path p = root / b.file;
        if (!fs::is_regular_file(p))
            continue;
        SCOPED_TRACE(b.file);
        ++seen;
        ResetDesign();
        tagFILEFORMAT& saved = EnvFormats().Input(kFormatKindDrill);
        saved.metric = 0;
        saved.integerDigits = 2;
        saved.decimalDigits = 4;
        // Every coordinate line is a hit; the first one as the file writes it.
        std::ifstream in(p, std::ios::binary);
        std::size_t lines = 0;
        std::string first;
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] == 'X' && lines++ == 0)
                first = line;
        ASSERT_TRUE(OpenPath(p));
        const std::vector<TPt<int>> hits = Hits(p);
        ASSERT_EQ(hits.size(), lines);
        const std::size_t y = first.find('Y');
        const double fx = std::stod(first.substr(1, y - 1)), fy = std::stod(first.substr(y + 1));
        const double unit = b.metric ? 100000.0 : 2540000.0;
        EXPECT_NEAR(hits[0].x, fx * unit, 1.0) << first;
        EXPECT_NEAR(hits[0].y, fy * unit, 1.0) << first;
    }
    if (seen == 0)
        GTEST_SKIP() << "no shared test data";
}

TEST_F(DrillOpenTest, BlanksBetweenTheWordsOfALineAreRead)
{
    ResetLogList();
    ASSERT_TRUE(
        Open("spaces.exc", "M48\nINCH,LZ\nT13C0.05\n%\nT13\nX-001000 Y030000\nX00000\tY03000\nX001 Y03\nM30\n"));
    const std::vector<TPt<int>> hits = Hits(fs::path(m_folder.Path()) / "spaces.exc");
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0], TPt<int>(-254000, 7620000));
    EXPECT_EQ(hits[1], TPt<int>(0, 7620000));
    EXPECT_EQ(hits[2], TPt<int>(254000, 7620000));
    EXPECT_EQ(LogCount("Unrecognized command"), 0);
}

TEST_F(DrillOpenTest, AFileThatYieldsNoHoleIsAFailedRead)
{
    HeadlessUiPort().Clear();
    EXPECT_FALSE(Open("refused.drl", "M48\nINCH,LZ\nT1C0.05\n%\nT1\nX010000Y010000*\nX020000Y010000!\nM30\n"));
    int told = 0;
    for (const auto& m : HeadlessUiPort().Messages())
        told +=
            m.request.text == "No items were read from " + (fs::path(m_folder.Path()) / "refused.drl").string() + ".";
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(Hits(fs::path(m_folder.Path()) / "refused.drl").empty());
    // The design is left as it was: no layer holds the file.
    for (int i = 0; i < m_design->GetCount(); ++i)
        EXPECT_NE(m_design->GetLayer(i)->File, (fs::path(m_folder.Path()) / "refused.drl").string());
}

// The lines of a program text as the reader numbers them: a last line without its line feed is one too.
int ProgramLines(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) +
        (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// A drill program cut short (a copy that stopped: no M30) keeps the holes it holds, but the log
// says where it ends, and the session knows a file was read with losses (a batch run ends with its
// own code). A whole program, also with lines after its M30, says nothing.
TEST_F(DrillOpenTest, AProgramCutShortSaysWhereItEnds)
{
    const std::string small = "M48\nINCH,LZ\nT1C0.020\n%\nT1\nX001Y001\nX002Y002\nM30\n";
    struct Case {
        std::string what;
        std::string text;
        bool cut;
    };
    std::vector<Case> cases = {
        {"whole", small, false},
        {"whole, with a leader after its end", small + ";LEADER 240 CHARACTERS\n", false},
        {"without its end", small.substr(0, small.size() - 4), true},
        {"inside its end", small.substr(0, small.size() - 2), true},
    };
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    const fs::path real = fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) /
        "drill/allegro-minnowboard-max/MinnowMax_RevA1_NCDRILL.drl";
    std::size_t wholeHits = 0;
    if (fs::is_regular_file(real)) {
        std::ifstream in(real, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        cases.push_back({"a real program", text, false});
        for (const int percent : {10, 50, 90})
            cases.push_back({"a real program cut at " + std::to_string(percent) + " %",
                             text.substr(0, text.size() * static_cast<std::size_t>(percent) / 100), true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSession();
        ResetDesign();
        ResetLogList();
        ASSERT_TRUE(Open("cut.drl", c.text));
        const std::string path = (fs::path(m_folder.Path()) / "cut.drl").string();
        const std::size_t hits = Hits(path).size();
        EXPECT_GT(hits, 0u);
        if (c.what == "a real program") {
            wholeHits = hits;
        } else if (wholeHits > 0) {
            EXPECT_LT(hits, wholeHits);
        }
        EXPECT_EQ(AnyFileReadWithLosses(), c.cut);
        const std::string said = "\"" + path + "\" ends at line " + std::to_string(ProgramLines(c.text)) +
            " without its end of program code (M30): the rest of the program may be missing.";
        EXPECT_EQ(LogCount(said), c.cut ? 1 : 0) << said;
        EXPECT_EQ(LogCount("without its end of program code"), c.cut ? 1 : 0);
    }
}

// The preview reads quietly: nothing is said and nothing counts as lost. Sieb & Meyer programs
// have no end code, so theirs is never missing.
TEST_F(DrillOpenTest, APreviewAndASiebMeyerProgramSayNothingOfAMissingEnd)
{
    ResetLogList();
    Read("M48\nINCH,LZ\nT1C0.020\n%\nT1\nX001Y001\n", true);
    EXPECT_FALSE(AnyFileReadWithLosses());
    format.dialect = kNcSiebMeyer3000;
    Read("$\nT1D80\n$\nT1\nX100Y100\n");
    EXPECT_EQ(ItemsOfType(ITEM_DRILL).size(), 2u);
    EXPECT_FALSE(AnyFileReadWithLosses());
    EXPECT_EQ(LogCount("end of program code"), 0);
}

}  // namespace
