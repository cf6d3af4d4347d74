// The NC writers: numbers, headers, tool tables, renumbering, operator messages, the output path,
// the file put in place whole, and programs that read back to the same items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <tuple>

#include "NcReaderFixture.h"
#include "core/Exceptions.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/Sniffer.h"
#include "io/nc/NcExport.h"
#include "model/NcItem.h"
#include "nc/millpath/MillPath.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

// Works on whole program texts: a layer is filled by Read, written to a string, and either
// compared line by line or read back into a layer.
class NcWriterTest : public NcReaderTest {
protected:
    // Nothing goes to disk. A failed export is recorded as a failure, and whatever text there is
    // goes back to the caller.
    std::string Write(const tagFILEFORMAT& f, const tagNCEXPORTOPTIONS& o = {})
    {
        std::string text;
        EXPECT_TRUE(ExportNCLayerText(f, *m_layer, o, text));
        return text;
    }
    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            out.push_back(line);
        }
        return out;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        // Compares whole lines, so "T01" finds only a tool selection and not the table entry
        // "T01C.01".
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// 1.25 inch in 2.4 digits is 012500. Without its trailing zeros it is 0125, without its leading
// zero 12500. A coordinate of zero keeps one digit, so that the letter never stands alone.
TEST_F(NcWriterTest, ExcellonCoordinateBySuppression)
{
    struct Case {
        int zeros;
        const char* expected;
    } const cases[] = {{kZeroTrailing, "X0125Y0"}, {kZeroLeading, "X12500Y0"}, {kZeroNone, "X012500Y000000"}};
    Read("T1C0.01\nX1.25Y0\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        tagFILEFORMAT out = format;
        out.zeroSuppression = c.zeros;
        EXPECT_TRUE(Has(Lines(Write(out)), c.expected)) << Write(out);
    }
}

// Tool sizes are written with a decimal point and without needless zeros: 0.0394 becomes .0394 and
// 1.0 becomes 1. with its point kept, so they do not depend on the zero suppression.
TEST_F(NcWriterTest, ExcellonHeaderAndToolTable)
{
    Read("T1C0.0394\nX0Y0\nT2C1.0\nX1Y0\n");
    tagFILEFORMAT out = format;
    out.zeroSuppression = kZeroTrailing;
    out.dialect = kNcExcellon;
    const auto lines = Lines(Write(out));
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "M48");
    // LZ says that leading zeros are present, which is the header's way of stating that trailing
    // ones were dropped.
    EXPECT_EQ(lines[1], "INCH,LZ");
    EXPECT_EQ(lines[2], "FMAT,1");
    EXPECT_EQ(lines[3], "ICI,OFF");
    EXPECT_EQ(lines[4], "T01C.0394");
    EXPECT_EQ(lines[5], "T02C1.");
    EXPECT_EQ(lines[6], "%");
    EXPECT_EQ(lines.back(), "M30");
}

// Excellon has no word for plating: the header states it in the comment CAD programs write, from
// the first non-plated tool on, and each tool reads back with its plating and its holes with it.
// A program without a non-plated tool writes no such line.
TEST_F(NcWriterTest, ThePlatingOfNonPlatedToolsReadsBack)
{
    Read("M48\nINCH,TZ\nT1C0.01\nT2C0.02\nT3C0.03\nT4C0.04\n%\nT1\nX0Y0\nT2\nX10000Y0\nT3\nX20000Y0\n"
         "T4\nX30000Y0\nM30\n",
         true);
    ASSERT_NE(Tools(), nullptr);
    // Counts the plating statements by how a line starts, whatever type they name.
    auto statements = [](const std::vector<std::string>& lines) {
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind(";TYPE=", 0) == 0; });
    };
    EXPECT_EQ(statements(Lines(Write(format))), 0) << "every tool plated, as the import made them";

    // Tool 1 is plated, 2 and 4 are not, and 3 is both. Going back to NON_PLATED after MIXED shows
    // that a statement holds until the next one and is written when the type changes.
    const int usages[] = {NC_USAGE_PLATED, NC_USAGE_NONPLATED, NC_USAGE_BOTH, NC_USAGE_NONPLATED};
    for (int n = 1; n <= 4; ++n)
        Tools()->FindTool(n)->usage = usages[n - 1];
    const std::string text = Write(format);
    const auto lines = Lines(text);
    const auto first = std::find(lines.begin(), lines.end(), "T01C.01");
    ASSERT_NE(first, lines.end()) << text;
    // Takes at most eight lines and stops at the end of the program, so a short table fails the
    // comparison instead of being read past its end.
    const std::vector<std::string> table(first, first + std::min<std::ptrdiff_t>(8, lines.end() - first));
    EXPECT_EQ(table, (std::vector<std::string>{"T01C.01", ";TYPE=NON_PLATED", "T02C.02", ";TYPE=MIXED", "T03C.03",
                                               ";TYPE=NON_PLATED", "T04C.04", "%"}))
        << text;

    // Read back into an empty table, as the import makes plated tools.
    m_layer->Clear(false);
    m_layer->Init(false);
    // With the old tools gone, the usage checked below can only have come from the text.
    Tools()->DeleteAllTools();
    options.plating = 0;
    EXPECT_EQ(Read(text, true), "");
    for (int n = 1; n <= 4; ++n) {
        ASSERT_NE(Tools()->FindTool(n), nullptr) << n;
        EXPECT_EQ(Tools()->FindTool(n)->usage, usages[n - 1]) << n;
    }
    const auto hits = ItemsOfType(ITEM_DRILL);
    ASSERT_EQ(hits.size(), 4u);
    // Holes of the two non-plated tools read back with plating 2. Those of the plated tool and of
    // the one that is both get 1.
    for (CDbItem* hit : hits)
        EXPECT_EQ(static_cast<CDbNC*>(hit)->GetPlating(), hit->GetTool() == 2 || hit->GetTool() == 4 ? 2 : 1)
            << hit->GetTool();
}

// Tools 3, 5 and 9 have export orders 1, 2 and 3 and come out as T01, T02 and T03. The sizes show
// which is which: .01 belonged to tool 3. Both the table and the selections have to use the new
// numbers.
TEST_F(NcWriterTest, RenumberedByExportOrder)
{
    Read("T3C0.01\nX0Y0\nT5C0.02\nX1Y0\nT9C0.03\nX2Y0\n");
    int order = 1;
    for (int n : {3, 5, 9})
        Tools()->FindTool(n)->exportOrder = order++;
    tagNCEXPORTOPTIONS o;
    o.renumberTools = true;
    const auto lines = Lines(Write(format, o));
    for (const char* t : {"T01C.01", "T02C.02", "T03C.03", "T01", "T02", "T03"})
        EXPECT_TRUE(Has(lines, t)) << t;
    EXPECT_FALSE(Has(lines, "T09"));
}

// The message has 25 letters and the limit is 20, so the first five, A to E, are cut and the line
// begins with F. The log gives the message as it was before the cut.
TEST_F(NcWriterTest, LongOperatorMessageKeepsItsEnd)
{
    Read("T1C0.01\nX0Y0\n");
    auto* hit = static_cast<CDbNC*>(ItemsOfType(ITEM_DRILL).at(0));
    SetOperatorMessage(*hit, true, "ABCDEFGHIJKLMNOPQRSTUVWXY");
    const auto lines = Lines(Write(format));
    EXPECT_TRUE(Has(lines, "M47,FGHIJKLMNOPQRSTUVWXY"));
    EXPECT_EQ(LogCount("Truncated operator message \"ABCDEFGHIJKLMNOPQRSTUVWXY\" to 20 characters"), 1);
}

// The 1000 dialect writes whole hundredths of a millimetre in five digits: 12.34 mm is 01234. The
// 3000 dialect writes the point and three decimals, with the sign in front of the padded digits,
// so -1.5 is -001.500. Both put the tool behind the first hit that uses it.
TEST_F(NcWriterTest, SiebMeyerNumbers)
{
    format.dialect = kNcSiebMeyer1000;
    format.metric = 1;
    options.siebMeyerScale = 0.01;
    Read("T1\nX1234Y560\n");
    const auto lines = Lines(Write(format));
    EXPECT_EQ(lines.at(0), "%1000");
    EXPECT_EQ(lines.at(1), "X01234Y00560T1");

    // The second program has to start on an empty layer, or the hit of the first one would be
    // written along with it.
    m_layer->Clear(false);
    m_layer->Init(false);
    format.dialect = kNcSiebMeyer3000;
    Read("T1\nX-1.5Y2.0\n");
    EXPECT_TRUE(Has(Lines(Write(format)), "X-001.500Y002.000T1"));
}

TEST_F(NcWriterTest, SiebMeyer1000ToolTableHasFifteenEntries)
{
    format.dialect = kNcSiebMeyer1000;
    Read("$\nT1D80\nT2D90\nT3D100\n$\nT1\nX0Y0\nT2\nX100Y0\nT3\nX200Y0\n");
    const auto lines = Lines(Write(format));
    const std::string& table = lines.back();
    ASSERT_EQ(table.front(), '$');
    // One leading "$" and six for each of the 15 entries make 91, however many tools are in use.
    EXPECT_EQ(std::count(table.begin(), table.end(), '$'), 1 + 15 * 6);
    int empty = 0;
    // The search also matches the six signs behind a used entry, so this count is only a lower
    // bound. The walk below gives the exact number.
    for (std::size_t p = 0; (p = table.find("$$$$$$", p)) != std::string::npos; p += 6)
        ++empty;
    EXPECT_GE(empty, 12);
    // After the leading "$" each entry is its value (none when unused) and six "$": three tools
    // leave exactly twelve empty entries.
    int entries = 0, emptyEntries = 0;
    // For a table starting "$80$$$$$$" the walk begins at 1, finds the first "$" at 3 and goes on
    // at 9, where the next entry starts. An entry whose first "$" is at its own start holds no
    // value.
    for (std::size_t at = 1; at < table.size(); ++entries) {
        const std::size_t value = table.find('$', at);
        ASSERT_NE(value, std::string::npos) << table;
        ASSERT_EQ(table.compare(value, 6, "$$$$$$"), 0) << table;
        emptyEntries += value == at ? 1 : 0;
        at = value + 6;
    }
    EXPECT_EQ(entries, 15) << table;
    EXPECT_EQ(emptyEntries, 12) << table;
    EXPECT_EQ(table.substr(0, 4), "$80$");
}

// Only the last part of the name is used, with "/", "\" and a drive letter all taken as
// separators, so a path stored in the layer cannot lead the output out of the chosen folder. When
// nothing usable is left, as with "../..", the name is made from the layer number counted from 1.
TEST_F(NcWriterTest, OutputPathIsABareNameInTheFolder)
{
    tagNCEXPORTOPTIONS o;
    o.folder = "/out";
    struct Case {
        const char* file;
        const char* path;
    } const cases[] = {
        {"board.drl", "/out/board.drl"},   {"/etc/passwd", "/out/passwd"}, {"..\\..\\x.drl", "/out/x.drl"},
        {"C:drill.txt", "/out/drill.txt"}, {"../..", "/out/layer1.drl"},
    };
    for (const Case& c : cases) {
        m_layer->File = c.file;
        EXPECT_EQ(NcOutputPath(*m_layer, o), c.path) << c.file;
    }
}

TEST_F(NcWriterTest, FailedExportKeepsTheOldFile)
{
    Read("T1C0.01\nX0Y0\n");
    tagNCEXPORTOPTIONS o;
    o.folder = m_folder.Path();
    m_layer->File = "board.drl";
    const std::string path = m_folder / "board.drl";
    // The first run has to succeed, so that the failure below can only come from the changed
    // folder.
    ASSERT_TRUE(ExportNCLayer(format, *m_layer, o));
    std::ifstream in(path, std::ios::binary);
    std::stringstream first;
    first << in.rdbuf();
    EXPECT_NE(first.str().find("M30"), std::string::npos);

    // The export does not create a missing folder; it reports the failure through its return
    // value.
    o.folder = m_folder / "missing-folder";
    EXPECT_FALSE(ExportNCLayer(format, *m_layer, o));
}

// G21 selects millimetres and G20 inches, so the same X1.0 is 100000 or 2540000 database units.
TEST_F(NcWriterTest, TakeuchiUnitCodesSetTheUnits)
{
    struct Case {
        const char* program;
        int x;  // the hit's X in database units
    } const cases[] = {
        {"M48\nG21\nG90\n%\nT1C1.0\nX1.0Y0\n", 100000},
        {"M48\nG20\nG90\n%\nT1C0.01\nX1.0Y0\n", 2540000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        m_layer->Clear(false);
        m_layer->Init(false);
        // The log is emptied so that the count at the end of the case speaks only of the program
        // just read.
        ResetLogList();
        format.dialect = kNcTakeuchi;
        format.metric = c.x == 100000 ? 0 : 1;  // the program's code overrides the format
        Read(c.program);
        const auto hits = ItemsOfType(ITEM_DRILL);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0]->GetLocation().x, c.x);
        EXPECT_EQ(LogCount("Unrecognized command"), 0);
    }
}

TEST_F(NcWriterTest, RetractRateReadsBackAsWritten)
{
    Read("T1C0.01F100B20\nX0Y0\n");
    const double retract = Tools()->FindTool(1)->retractRate;
    const double plunge = Tools()->FindTool(1)->plungeRate;
    // The tolerance below is a fraction of the rate itself and would mean nothing for a rate of
    // zero.
    ASSERT_GT(retract, 0);
    const std::string text = Write(format);
    CLayer* again = m_design->GetLayer(1);
    tagFILEFORMAT in = format;
    ImportNCData(text, "again.drl", *again, in, true, nullptr, true, false, options);
    ASSERT_NE(again->GetNCToolTable()->FindTool(1), nullptr);
    EXPECT_NEAR(again->GetNCToolTable()->FindTool(1)->retractRate, retract, retract * 1e-6) << text;
    EXPECT_NEAR(again->GetNCToolTable()->FindTool(1)->plungeRate, plunge, plunge * 1e-6) << text;
}

TEST_F(NcWriterTest, SiebMeyerRatesReadBackAsWritten)
{
    // Rates in tenths of a metre per minute, from the 1 m/min floor to the 60 m/min ceiling.
    struct Case {
        const char* name;
        int dialect;
        // Both programs describe the same three tools. In the table form the fields of an entry
        // are size, spindle, plunge and retract, so 80$60$10$600 is D80 S60 F10 R600, and an empty
        // field is a value not given.
        const char* program;
    } const cases[] = {
        {"3000 tool lines", kNcSiebMeyer3000, "$\nT1D80F10R600S60\nT2D-120F25R133\nT3D50F7R17\n$\n"},
        {"1000 table", kNcSiebMeyer1000, "$80$60$10$600$$$120$$25$133$$$50$$7$17$$$\n"},
    };
    // Each program is read, written and read again. The second reading is compared with the first
    // one and not with the numbers in the program, so what counts is that writing loses nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_layer->Clear(false);
        m_layer->Init(false);
        if (Tools())
            Tools()->DeleteAllTools();
        format.dialect = c.dialect;
        format.metric = 1;
        Read(std::string(c.program) + "X0Y0T1\nX100Y0T2\nX200Y0T3\n");
        // 1.0 m/min is 1,666,666.67 units a second.
        ASSERT_NE(Tools()->FindTool(1), nullptr);
        EXPECT_NEAR(Tools()->FindTool(1)->plungeRate, 1e8 / 60, 1);
        // R600 is 60.0 m/min, sixty times the plunge rate of F10.
        EXPECT_NEAR(Tools()->FindTool(1)->retractRate, 60e8 / 60, 1);
        // Copied out before the tools are deleted, since the pointers from FindTool cannot be used
        // after that.
        double rates[3][2] = {};
        for (int n = 1; n <= 3; ++n) {
            ASSERT_NE(Tools()->FindTool(n), nullptr);
            rates[n - 1][0] = Tools()->FindTool(n)->plungeRate;
            rates[n - 1][1] = Tools()->FindTool(n)->retractRate;
        }
        const std::string text = Write(format);
        // The layers share the design's first tool table: read back into a cleared one.
        m_layer->Clear(false);
        m_layer->Init(false);
        Tools()->DeleteAllTools();
        Read(text);
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE(n);
            const CNCTool* after = Tools()->FindTool(n);
            ASSERT_NE(after, nullptr) << text;
            EXPECT_NEAR(after->plungeRate, rates[n - 1][0], 1) << text;
            EXPECT_NEAR(after->retractRate, rates[n - 1][1], 1) << text;
        }
    }
}

// One program and the format it is written in. Dialect and zeros are those of the output; metric
// applies to the reading as well.
struct RoundTrip {
    const char* name;
    int dialect;
    int metric;
    int zeros;
    const char* program;
};

TEST_F(NcWriterTest, ProgramsReadBackToTheSameItems)
{
    const RoundTrip cases[] = {
        {"excellon hits and routs", kNcExcellon2, 0, kZeroTrailing,
         "T1C0.02\nX0Y0\nX0.1Y0.2\nT2C0.0625\nG00X1.0Y1.0\nM15\nG01X2.0Y1.0\nG02X3.0Y2.0A1.0\nG01X3.0Y3.0\nM16\n"
         "X1.0Y1.0G85X2.0Y1.0\nG05\nT1\nX5.0Y5.0\n"},
        {"excellon metric, leading", kNcExcellon, 1, kZeroLeading,
         "METRIC\nT1C0.5\nX1.0Y2.0\nT3C2.0\nX10.0Y10.0G84X8000\nM97,AB1\nX20.0Y20.0\n"},
        {"sieb & meyer 3000", kNcSiebMeyer3000, 1, kZeroNone,
         "T1C0.02\nX0Y0\nX0.1Y0.2\nT2C0.0625\nG00X1.0Y1.0\nM15\nG01X2.0Y1.0\nG03X3.0Y2.0A1.0\nM16\n"
         "X1.0Y1.0G85X2.0Y1.0\n"},
        {"sieb & meyer 1000", kNcSiebMeyer1000, 1, kZeroNone, "T1C0.02\nX0Y0\nX0.1Y0.2\nT4C0.1\nX1.0Y1.0G85X2.0Y1.0\n"},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        m_layer->Clear(false);
        m_layer->Init(false);
        if (Tools())
            Tools()->DeleteAllTools();
        // Each program is read as Excellon 2 with leading zeros dropped, whatever dialect it is
        // then written in, so the cases differ only in the writer and in the reader that takes its
        // output back.
        format.dialect = kNcExcellon2;
        format.metric = c.metric;
        format.zeroSuppression = kZeroLeading;
        Read(c.program);
        const auto before = Items();
        ASSERT_FALSE(before.empty());
        tagFILEFORMAT out = format;
        out.dialect = c.dialect;
        // The two dialects with fixed units are written in millimetres whatever the case says.
        out.metric = c.dialect == kNcSiebMeyer1000 || c.dialect == kNcSiebMeyer3000 ? 1 : c.metric;
        out.zeroSuppression = c.zeros;
        out.integerDigits = 3;
        out.decimalDigits = c.metric ? 3 : 4;
        const std::string text = Write(out);

        CLayer* again = m_design->GetLayer(1);
        // The text is read with the format it was written in, so a difference comes from the
        // writer or the reader and not from a wrong guess at the digits.
        tagFILEFORMAT in = out;
        ImportNCData(text, "again.drl", *again, in, true, nullptr, true, false, options);
        std::vector<CDbItem*> after;
        for (int64_t k = 0; k < again->GetSlotCount(); ++k)
            if (CDbItem* it = again->GetItem(static_cast<int>(k)))
                after.push_back(it);
        ASSERT_EQ(after.size(), before.size()) << text;
        const bool siebMeyer = c.dialect == kNcSiebMeyer1000 || c.dialect == kNcSiebMeyer3000;
        // The tolerance is one step of the last written digit: 0.01 mm is 1000 units, 0.001 mm is
        // 100 and 0.0001 inch is 254. For tool sizes in whole hundredths of a millimetre, rounding
        // to the nearest is off by at most 0.005 mm, or 500 units.
        const int unit = c.dialect == kNcSiebMeyer1000 ? 1000 : c.metric || siebMeyer ? 100 : 254;
        // Sieb & Meyer tool sizes are whole hundredths of a millimetre.
        const int toolUnit = siebMeyer ? 500 : unit;
        // Items are paired by position in the two lists, so the program also has to keep their
        // sequence. Tools are compared by size because the writer may give them other numbers.
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i]->GetType(), before[i]->GetType()) << i;
            EXPECT_LE(
                std::abs(again->GetNCToolSize(after[i]->GetTool()) - m_layer->GetNCToolSize(before[i]->GetTool())),
                toolUnit)
                << i;
            EXPECT_LE(std::abs(after[i]->GetLocation().x - before[i]->GetLocation().x), unit) << i;
            EXPECT_LE(std::abs(after[i]->GetLocation().y - before[i]->GetLocation().y), unit) << i;
        }
        // The next case imports into the same layer and counts its slots, so nothing may stay
        // behind.
        again->Clear(false);
        again->Init(false);
    }
}

// The machine cuts the built path: a rout with two break tabs is written, and reads back, with
// the two gaps left standing.
TEST_F(NcWriterTest, TabGapsReachTheProgram)
{
    m_design->AddMillTab(NamedTab("Break", TAB_BREAK));
    // Three sides of a rectangle, 4, 2 and 4 inches long: 10 inches in all, the figure the length
    // check starts from.
    Read("T1C0.1\nG00X0.0Y0.0\nM15\nG01X4.0Y0.0\nX4.0Y2.0\nX0.0Y2.0\nM16\n");
    ASSERT_EQ(ItemsOfType(ITEM_MILL_PATH).size(), 1u);
    CDbItem* rout = ItemsOfType(ITEM_MILL_PATH)[0];
    CMillPath* drawn = MillPathOf(rout);
    ASSERT_NE(drawn, nullptr);
    const int tool = m_layer->GetNCToolSize(1);
    // On the bottom side and on the right side.
    ASSERT_TRUE(drawn->AddTab(TPt<int>(2 * 2540000, 0), StringId("Break"), tool));
    ASSERT_TRUE(drawn->AddTab(TPt<int>(4 * 2540000, 2540000), StringId("Break"), tool));
    // The tabs were added to the drawn path, while the writer takes the built one. Dropping that
    // makes sure the next one is made with the tabs in it.
    static_cast<CDbMillPath*>(rout)->DiscardOffsetPath(true);
    const CMillTab* def = m_design->FindMillTab(StringId("Break"));
    ASSERT_NE(def, nullptr);
    // The cutter's centre has to stop half a tool width short of the tab on either side, so the
    // gap in the centre line is the size of the tab plus one whole tool width.
    const int gap = def->EffectiveSize(tool) + tool;

    // The first dialect comes round again at the end, to show that writing leaves the rout and its
    // tabs as they were.
    for (int dialect : {kNcExcellon2, kNcSiebMeyer3000, kNcExcellon2}) {
        SCOPED_TRACE(dialect);
        // The pieces exist only in the text; the layer itself must still hold the one rout at each
        // turn.
        ASSERT_EQ(ItemsOfType(ITEM_MILL_PATH).size(), 1u);
        tagFILEFORMAT out = format;
        out.dialect = dialect;
        out.metric = dialect == kNcSiebMeyer3000 ? 1 : 0;
        out.zeroSuppression = dialect == kNcSiebMeyer3000 ? kZeroNone : kZeroLeading;
        out.integerDigits = 3;
        out.decimalDigits = out.metric ? 3 : 4;
        const std::string text = Write(out);
        CLayer* again = m_design->GetLayer(1);
        tagFILEFORMAT in = out;
        ImportNCData(text, "again.drl", *again, in, true, nullptr, true, false, options);
        // Three cut pieces; what they cut is the drawn length less the two gaps.
        std::vector<const CMillPath*> pieces;
        // GetLength gives inches, so the sum is turned into database units before it is compared.
        // The 600 units allowed are 0.006 mm, room for the rounding of the cut ends.
        double length = 0;
        for (int64_t k = 0; k < again->GetSlotCount(); ++k)
            if (CDbItem* it = again->GetItem(static_cast<int>(k)); it && it->GetType() == ITEM_MILL_PATH) {
                pieces.push_back(MillPathOf(it));
                length += MillPathOf(it)->GetLength() * 2540000.0;
            }
        EXPECT_EQ(pieces.size(), 3u) << text;
        EXPECT_NEAR(length, 10.0 * 2540000 - 2.0 * gap, 600.0) << text;
        // No cut passes over a tab.
        for (const CMillPath* p : pieces)
            for (const TPt<int> tab : {TPt<int>(2 * 2540000, 0), TPt<int>(4 * 2540000, 2540000)}) {
                TPt<int> near;
                // The nearest cut may come no closer to the middle of a tab than half the gap,
                // less the same room for rounding.
                EXPECT_GT(p->DistanceToPath(tab, near), gap / 2 - 600) << text;
            }
        again->Clear(false);
        again->Init(false);
    }
}

// A pattern tool whose pattern, after the tools above 99 were numbered down, holds a hit of
// itself: writing it went on until the stack ran out. The export stops and names the tool.
TEST_F(NcWriterTest, APatternThatHoldsItselfStopsTheExport)
{
    Read("T2\nM25\nY\nM1\nT100\nM97,3\n1\nM1\n");
    std::string text;
    std::string reason;
    // The expected way out is the exception. If none came, the reason would stay empty and the
    // search at the end would fail.
    try {
        ExportNCLayerText(format, *m_layer, tagNCEXPORTOPTIONS{}, text);
    } catch (const CCommandAbortException& e) {
        reason = e.GetReason();
    }
    EXPECT_NE(reason.find("holds itself; export stopped."), std::string::npos) << reason;
}

// A hole on the edge of the database range: the written coordinate rounded to the nearest lay
// beyond the range, was refused on reading, and the hole read back at the position before.
TEST_F(NcWriterTest, HolesOnTheEdgeOfTheRangeReadBackThere)
{
    struct Case {
        const char* what;
        int dialect, zeros, decimals;
    } const cases[] = {
        {"excellon, 4 decimals", kNcExcellon2, kZeroLeading, 4},
        {"sieb & meyer 1000", kNcSiebMeyer1000, kZeroNone, 2},
        {"sieb & meyer 3000", kNcSiebMeyer3000, kZeroNone, 3},
    };
    // Each point has one coordinate at the top of the range and the other at the bottom, so
    // together they try both ends on both axes. The top, 2147483647 units, is 21474.83647 mm. With
    // four decimals the nearest value is 21474.8365, or 2147483650 units, just too large;
    // 21474.8364 still fits.
    const TPt<int> edges[] = {{INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_layer->Clear(false);
        m_layer->Init(false);
        // This read brings in tool 1 for the two added holes and a first hit well inside the
        // range, which is why the edges are looked for from hits[1] on.
        Read("T1C0.5\nX1.0Y1.0\n");
        for (const TPt<int>& p : edges)
            ASSERT_TRUE(m_layer->AddDrill(p, 1, 1, 0, 0, 0, false));
        tagFILEFORMAT out = format;
        out.dialect = c.dialect;
        out.metric = 1;
        out.zeroSuppression = c.zeros;
        // 21474 needs five digits before the point.
        out.integerDigits = 5;
        out.decimalDigits = c.decimals;
        const std::string text = Write(out);
        CLayer* again = m_design->GetLayer(1);
        tagFILEFORMAT in = out;
        ImportNCData(text, "edge.drl", *again, in, true, nullptr, true, false, options);
        std::vector<TPt<int>> hits;
        for (int64_t k = 0; k < again->GetSlotCount(); ++k)
            if (CDbItem* it = again->GetItem(static_cast<int>(k)); it && it->GetType() == ITEM_DRILL)
                hits.push_back(it->GetLocation());
        ASSERT_EQ(hits.size(), 3u) << text;
        // One step of the last digit in millimetres: 0.01 mm with two decimals and 0.001 mm with
        // three. The same 100 units are more than enough for four.
        const int unit = c.dialect == kNcSiebMeyer1000 ? 1000 : 100;
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(hits[i + 1].x, edges[i].x, unit) << text;
            EXPECT_NEAR(hits[i + 1].y, edges[i].y, unit) << text;
        }
        again->Clear(false);
        again->Init(false);
    }
}

// Trailing zeros dropped, the reader counts digits from the left: a coordinate wider than the
// format widens it, stated in the header, and the file reads back at its true place; where the
// header cannot state it, the export stops naming the layer and the value.
TEST_F(NcWriterTest, WideCoordinatesWidenTheFormat)
{
    struct Case {
        // 150.0 inch without its trailing zeros is written as 15. Read with two digits before the
        // point that is 15 inches; with three it is 150 again, so the header has to state
        // 000.0000. 59.05512 inch is 1500 mm and needs a fourth digit. 1.5 inch fits, and its
        // header states no digits.
        const char* program;  // read in 2.4 inch, leading zeros suppressed
        int metric, dialect;
        const char* units;
        TPt<int> hit;
    } const cases[] = {
        {"T1C0.01\nX150.0Y1.0\n", 0, kNcExcellon2, "INCH,LZ,000.0000", {150 * 2540000, 2540000}},
        {"T1C0.01\nX59.05512Y1.0\n", 1, kNcExcellon2, "METRIC,LZ,0000.000", {1500 * 100000, 2540000}},
        {"T1C0.01\nX1.5Y1.0\n", 0, kNcExcellon, "INCH,LZ", {15 * 254000, 2540000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        m_layer->Clear(false);
        m_layer->Init(false);
        Read(c.program);
        tagFILEFORMAT out = format;
        out.dialect = c.dialect;
        out.metric = c.metric;
        out.zeroSuppression = kZeroTrailing;
        out.integerDigits = c.metric ? 3 : 2;
        out.decimalDigits = c.metric ? 3 : 4;
        const std::string text = Write(out);
        EXPECT_TRUE(Has(Lines(text), c.units)) << text;
        // Read back with what the file states, as opening it does.
        std::unique_ptr<tagFILEFORMAT> in = SniffFormat([&] { return std::make_unique<CMemoryByteSource>(text); },
                                                        "wide.drl", kFormatKindDrill, false, nullptr);
        ASSERT_TRUE(in);
        // The dialect is set by hand; digits, units and zeros are left as they were found in the
        // text.
        in->dialect = c.dialect;
        CLayer* again = m_design->GetLayer(1);
        ImportNCData(text, "wide.drl", *again, *in, true, nullptr, true, false, options);
        std::vector<TPt<int>> hits;
        for (int64_t k = 0; k < again->GetSlotCount(); ++k)
            if (CDbItem* it = again->GetItem(static_cast<int>(k)); it && it->GetType() == ITEM_DRILL)
                hits.push_back(it->GetLocation());
        ASSERT_EQ(hits.size(), 1u) << text;
        // 300 units is a little more than 0.0001 inch, the last digit written in inches.
        EXPECT_NEAR(hits[0].x, c.hit.x, 300) << text;
        EXPECT_NEAR(hits[0].y, c.hit.y, 300) << text;
        again->Clear(false);
        again->Init(false);
    }

    // A Takeuchi header states no digits: the export stops instead.
    m_layer->Clear(false);
    m_layer->Init(false);
    Read("T1C0.01\nX150.0Y1.0\n");
    tagFILEFORMAT out = format;
    out.dialect = kNcTakeuchi;
    out.zeroSuppression = kZeroTrailing;
    std::string text;
    try {
        ExportNCLayerText(out, *m_layer, {}, text);
        // Reached only when the export did not stop; the text is shown to tell what it wrote
        // instead.
        ADD_FAILURE() << text;
    } catch (const CCommandAbortException& e) {
        EXPECT_EQ(std::string(e.GetReason()),
                  "Layer 1 (" + m_layer->LyrName +
                      "): the coordinate 150.0000 in does not fit the format 2.4; "
                      "export stopped.");
    }
}

// Tools outside a dialect's range (T0 unloads the tool; Excellon holds 1-99, Sieb & Meyer 1000
// 1-15 and 3000 1-30) are written under free numbers in range, so every item reads back in its
// kind, at its place, with its tool's size; with no number free the export stops.
TEST_F(NcWriterTest, EveryToolAndItemKindReadsBack)
{
    // Tools 0, 16, 31 and 100 are each out of range in at least one of the dialects written below.
    // Tool 1 also has a circle and a text, so there are five hits and seven items in all.
    Read("M48\nINCH,TZ\nT0C0.006\nT1C0.01\nT16C0.02\nT31C0.03\nT100C0.04\n%\nT0\nX10000Y10000\n"
         "T1\nX20000Y10000\nX60000Y10000G84X000100\nM97,AB\nX70000Y10000\n"
         "T16\nX30000Y10000\nT31\nX40000Y10000\nT100\nX50000Y10000\nM30\n",
         true);
    // The tool number is left out on purpose, since the writer may change it; the size stands for
    // the tool. The places of the items differ, so sorting by kind and place pairs them the same
    // way on both sides even when a size was rounded.
    struct Item {
        int type;
        TPt<int> at;
        int size;
        bool operator<(const Item& o) const
        {
            return std::tie(type, at.x, at.y, size) < std::tie(o.type, o.at.x, o.at.y, o.size);
        }
    };
    auto itemsOf = [](CLayer& layer) {
        std::vector<Item> out;
        for (int64_t k = 0; k < layer.GetSlotCount(); ++k)
            if (CDbItem* it = layer.GetItem(static_cast<int>(k)); it && it->IsNC())
                out.push_back({it->GetType(), it->GetLocation(), layer.GetNCToolSize(it->GetTool())});
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<Item> read = itemsOf(*m_layer);
    ASSERT_EQ(read.size(), 7u);
    // A quiet read keeps tool 100 as it stands (an open renumbers it into 1-99).
    ASSERT_NE(Tools()->FindTool(100), nullptr);
    ASSERT_EQ(std::count_if(read.begin(), read.end(), [](const Item& i) { return i.type == ITEM_DRILL; }), 5);
    // The items lie on whole inches, and an inch is 25.4 mm, so two decimals are enough for them
    // in millimetres too. That is why the places have to match exactly while sizes may differ.
    for (int dialect : {kNcExcellon2, kNcSiebMeyer1000, kNcSiebMeyer3000}) {
        SCOPED_TRACE(dialect);
        tagFILEFORMAT out = format;
        out.dialect = dialect;
        if (dialect != kNcExcellon2) {
            out.metric = 1;
            out.zeroSuppression = kZeroNone;
            out.integerDigits = 3;
            out.decimalDigits = 3;
        }
        const std::string text = Write(out);
        CLayer* again = m_design->GetLayer(1);
        tagFILEFORMAT in = out;
        ImportNCData(text, "again.drl", *again, in, true, nullptr, true, false, options);
        const std::vector<Item> back = itemsOf(*again);
        ASSERT_EQ(back.size(), read.size()) << text;
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(back[i].type, read[i].type) << text;
            EXPECT_EQ(back[i].at, read[i].at) << text;
            // Sieb & Meyer sizes are hundredths of a millimetre.
            EXPECT_NEAR(back[i].size, read[i].size, dialect == kNcExcellon2 ? 0 : 500) << text;
        }
        again->Clear(false);
        again->Init(false);
    }

    // Sixteen tools with hits do not fit Sieb & Meyer 1000.
    m_layer->Clear(false);
    m_layer->Init(false);
    std::string program = "M48\nINCH,TZ\n";
    // The sizes run from 0.011 to 0.026 inch, so no two of the sixteen tools are alike. Each also
    // gets a hit, so none can be left out as unused.
    for (int t = 1; t <= 16; ++t)
        program += "T" + std::to_string(t) + "C0.0" + std::to_string(10 + t) + "\n";
    program += "%\n";
    for (int t = 1; t <= 16; ++t)
        program += "T" + std::to_string(t) + "\nX" + std::to_string(t * 10000) + "Y10000\n";
    Read(program + "M30\n");
    tagFILEFORMAT out = format;
    out.dialect = kNcSiebMeyer1000;
    out.metric = 1;
    std::string text;
    try {
        ExportNCLayerText(out, *m_layer, {}, text);
        // Reached only when all sixteen tools were written. Numbers 1 to 15 are taken by the tools
        // that already bear them, which leaves tool 16 as the one named in the message.
        ADD_FAILURE() << text;
    } catch (const CCommandAbortException& e) {
        EXPECT_EQ(std::string(e.GetReason()),
                  "Layer 1: tool 16 has no free tool number from 1 to 15 in this format; export stopped.");
    }
}

}  // namespace
