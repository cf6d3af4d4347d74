// The converter engine end to end: descriptions, statements, records, output lines and the
// front end's files and results.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "io/convert/AcrEngine.h"
#include "io/convert/AcrFrontEnd.h"
#include "platform/Paths.h"
#include "support.h"
#include "support/CleanSession.h"

namespace {

using acrtest::Convert;
using acrtest::ReadFile;
using acrtest::Records;
using acrtest::WriteFile;

// Runs the converter engine on small descriptions and lists written to a temporary folder, and
// compares records, return codes, settings and log text with fixed expectations. A description is
// loaded first and compiled into statements, then a list is converted line by line against them
// into out.map. Both steps share one engine state that lives outside the fixture: AcrState() shows
// it and AcrShutdown() ends it. Tests that look at the settings therefore do so before they ask
// for the log, because fetching the log shuts the engine down.
class AcrEngineTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    // Runs even when a test has already shut the engine down through Log(), so AcrShutdown() has
    // to accept being called twice in a row.
    void TearDown() override { AcrShutdown(); }
    std::string Output() { return ReadFile(m_folder / "out.map"); }
    // Ends the engine session before reading, so the file is read only once the engine is done
    // with it. A test that wants to convert again afterwards has to load a description again.
    std::string Log()
    {
        AcrShutdown();
        return ReadFile(m_folder / "acr.log");
    }
    pxtest::TempFolder m_folder{"acr-engine"};
};

// The description names neither the D nor the trailing word, yet the line matches: an expression
// may match anywhere in a line, so "12 0.050" is found inside "D12 0.050 ROUND". The size becomes
// 0.050 x 25.4 = 1.27 mm, and with no $ysize the height takes the same value.
TEST_F(AcrEngineTest, RoundApertureInInchesBecomesAMetricRecord)
{
    EXPECT_EQ(
        Convert(m_folder, "NAME T\nVERSION 1\nDEFAULT_UNITS $$INCH\nFORMAT_ROUND $dcode $xsize\n", "D12 0.050 ROUND\n"),
        1);
    const std::string out = Output();
    // rfind with position 0 can only match at the very start, which makes this a prefix test. The
    // expected text stops before the date, since that differs from run to run.
    EXPECT_EQ(out.rfind("# Format, Version\r\n%METRIC, v5.0\r\n#\r\n# Author: Brindlex-ACR 1.1 (T 1)\r\n# Date:   ", 0),
              0u)
        << out;
    EXPECT_NE(out.find("#    Shape     Width   Height    Type  Tool   Tool Size   Legend   R90\r\n#\r\n"),
              std::string::npos);
    EXPECT_EQ(Records(out), "D12  Round     1.27000 1.27000   TH      0    0.0000      D12       0  0\r\n");
    const std::string log = Log();
    EXPECT_NE(log.find("Loaded:   \""), std::string::npos);
    EXPECT_NE(log.find("finished: 1 lines converted and output to \""), std::string::npos);
}

// Each row: the description's statements (after the units line), the list, the records.
TEST_F(AcrEngineTest, ShapesSizesAndNumbering)
{
    // The what text is used only to name the row in a failure message.
    struct Row {
        const char* what;
        const char* description;
        const char* list;
        const char* records;
    };
    // Worked sizes: 60 mil is 1.524 mm and the thermal's second size is 0.85 of it, 1.2954; the
    // donut without sizes gets 2.54 and 0.75 of that, 1.905. A rotation of 450 is written as 450 -
    // 360 = 90. In the failed validation row "D    5" does match the first statement, but its
    // three-character D-code is all blanks, so the FORMAT_SQUARE statement gets the line. In the
    // fixed width row the eight characters "   1.500" and the four characters "  12" fill the two
    // columns exactly.
    const Row rows[] = {
        {"oblong from two sizes", "DEFAULT_UNITS $$INCH\nFORMAT_ROUND D$dcode $xsize $ysize\n", "D10 0.050 0.030\n",
         "D10  Oblong    1.27000 0.76200   TH      0    0.0000      D10       0  0\r\n"},
        {"rectangle with equal sizes is a square", "DEFAULT_UNITS $$MM\nFORMAT_RECT D$dcode $xsize $ysize\n",
         "D10 1 1\n", "D10  Square    1.00000 1.00000   TH      0    0.0000      D10       0  0\r\n"},
        {"thermal from its outer size in mils", "DEFAULT_UNITS $$MIL\nFORMAT_THERMAL D$dcode $od\n", "D15 60\n",
         "D15  Thermal   1.52400 1.29540   TH      0    0.0000      D15       0  0\r\n"},
        {"donut without sizes", "FORMAT_DONUT D$dcode\n", "D16\n",
         "D16  Donut     2.54000 1.90500   TH      0    0.0000      D16       0  0\r\n"},
        {"rotation past a turn", "FORMAT_ROUND D$dcode $xsize $rot\n", "D10 1 450\n",
         "D10  Round     1.00000 1.00000   TH      0    0.0000      D10       0  90\r\n"},
        {"D-codes below 10 are dropped", "FORMAT_ROUND D$dcode $xsize\n", "D5 1\nD10 2\n",
         "D10  Round     2.00000 2.00000   TH      0    0.0000      D10       0  0\r\n"},
        {"sequential numbering", "DCODE $$SEQUENTIAL\nFORMAT_ROUND $xsize\n", "1\n2\n3\n",
         "D10  Round     1.00000 1.00000   TH      0    0.0000      D10       0  0\r\n"
         "D11  Round     2.00000 2.00000   TH      0    0.0000      D11       0  0\r\n"
         "D12  Round     3.00000 3.00000   TH      0    0.0000      D12       0  0\r\n"},
        {"custom names off", "FORMAT_CUSTOM D$dcode $custom\n", "D10 A.1/B\n",
         "D10  Diamond   0.00000 0.00000   TH      0    0.0000      D10       0  0\r\n"},
        {"custom names on", "CUSTOM $$YES\nFORMAT_CUSTOM D$dcode $custom\n", "D10 A.1/B\n",
         "D10  %A_1_B    0.00000 0.00000   TH      0    0.0000      D10       0  0\r\n"},
        {"a failed validation falls to the next statement",
         "DCODE $$SEQUENTIAL\nFORMAT_ROUND D$dcode{3} $xsize\nFORMAT_SQUARE D +$xsize\n", "D    5\n",
         "D10  Square    5.00000 5.00000   TH      0    0.0000      D10       0  0\r\n"},
        {"unit words switch units for the lines after",
         "INCH INCHES\nFORMAT_UNITS $units\nFORMAT_ROUND D$dcode $xsize\n", "D10 1\nunits inches\nD11 1\n",
         "D10  Round     1.00000 1.00000   TH      0    0.0000      D10       0  0\r\n"
         "D11  Round     25.40000 25.40000   TH      0    0.0000      D11       0  0\r\n"},
        {"HEADER n leaves out the first n lines", "HEADER 2\nFORMAT_ROUND D$dcode $xsize\n", "D10 1\nD11 1\nD12 1\n",
         "D12  Round     1.00000 1.00000   TH      0    0.0000      D12       0  0\r\n"},
        {"SKIP leaves out lines with the prefix", "SKIP D11\nFORMAT_ROUND D$dcode $xsize\n", "D10 1\nD11 1\n",
         "D10  Round     1.00000 1.00000   TH      0    0.0000      D10       0  0\r\n"},
        {"fixed widths pad the line", "FORMAT_ROUND $xsize{8}$dcode{4}\n", "   1.500  12\n",
         "D12  Round     1.50000 1.50000   TH      0    0.0000      D12       0  0\r\n"},
        {"a second $xsize stays text and never matches", "FORMAT_ROUND D$dcode $xsize $xsize\n", "D10 1 1\n", ""},
        {"CR LF line ends", "FORMAT_ROUND D$dcode $xsize\r\n", "D10 1\r\nD11 2\r\n",
         "D10  Round     1.00000 1.00000   TH      0    0.0000      D10       0  0\r\n"
         "D11  Round     2.00000 2.00000   TH      0    0.0000      D11       0  0\r\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Convert(m_folder, r.description, r.list);
        EXPECT_EQ(Records(Output()), r.records);
        // Ends the session after each row, so that units, numbering or skip settings of one
        // description cannot carry over into the next.
        AcrShutdown();
    }
}

// The list holds sizes only, so the D-codes come purely from the numbering. The order is 10 to 19,
// then 70 and 71, then 20 to 29, then 72 and 73, then 30 onwards; with 40 lines the last record is
// D45.
TEST_F(AcrEngineTest, GerberOrderNumbering)
{
    std::string list;
    for (int i = 0; i < 40; ++i)
        list += "1\n";
    EXPECT_EQ(Convert(m_folder, "DCODE $$GERBER_ORDER\nFORMAT_ROUND $xsize\n", list), 40);
    std::vector<std::string> dcodes;
    std::istringstream in(Records(Output()));
    std::string line;
    // Cutting at the first blank keeps just the D-code and also drops the carriage return that
    // getline leaves at the end of each record.
    while (std::getline(in, line))
        dcodes.push_back(line.substr(0, line.find(' ')));
    // An assertion rather than an expectation, because the fixed indexes below would run past the
    // end of a shorter vector.
    ASSERT_EQ(dcodes.size(), 40u);
    EXPECT_EQ(dcodes[0], "D10");
    EXPECT_EQ(dcodes[10], "D70");
    EXPECT_EQ(dcodes[11], "D71");
    EXPECT_EQ(dcodes[12], "D20");
    EXPECT_EQ(dcodes[22], "D72");
    EXPECT_EQ(dcodes[24], "D30");
    // Pairs of a D-code and its successor at the places where the order jumps. 69 goes to 74
    // because 70 to 73 have been used up by the two earlier detours, and from there counting is
    // plain again.
    const int after[][2] = {{9, 10}, {19, 70}, {71, 20}, {29, 72}, {73, 30}, {69, 74}, {74, 75}};
    for (const auto& a : after)
        EXPECT_EQ(NextGerberDCode(a[0]), a[1]);
}

TEST_F(AcrEngineTest, DescriptionKeywordsAndTheirLimits)
{
    WriteFile(m_folder / "d.acr",
              "# comment\nX\nNAMES first second\nVERSION 2.0\nDEFAULT_UNITS $$MICRONS\nDCODE $$FOO\n"
              "DEFAULT_UNITS $$FEET\nCUSTOM $$NO\nSPECIAL 30\nHEADER 70000\nFORMAT_THERM45 $dcode\nBOGUS line\n"
              "NAME " +
                  std::string(64, 'n') + "\nFORMAT_ROUND:\n");
    EXPECT_EQ(AcrLoadConverter(m_folder / "d.acr", m_folder / "acr.log", 1, kAcrToolList), 1);
    // A reference to the live state, not a copy, so the checks on it stand before the call to
    // Log().
    const tagACRSTATE& st = AcrState();
    EXPECT_EQ(st.name, "first");  // the overlong NAME later is left out
    EXPECT_EQ(st.version, "2.0");
    // The unary plus passes the promoted value instead of the field itself, so a narrow field is
    // compared and printed as a number. The value is still the one from $$MICRONS: the refused
    // $$FEET two lines later leaves it alone.
    EXPECT_EQ(+st.settings.units, 4);
    EXPECT_EQ(+st.settings.listMode, 3);
    EXPECT_EQ(+st.settings.custom, 0);
    EXPECT_EQ(+st.settings.special, 30);
    // 70000 does not fit in 16 bits. The line is refused and the start value 0 stays, where a
    // wrapped value would have been 70000 - 65536 = 4464.
    EXPECT_EQ(+st.settings.headerLines, 0);
    EXPECT_EQ(+st.settings.outputUnits, 2);
    EXPECT_EQ(st.statements[0].shape, 7);
    EXPECT_EQ(st.lineNumber, 14u);
    const std::string log = Log();
    EXPECT_NE(log.find("undefined line #6 <DCODE $$FOO>\n"), std::string::npos) << log;
    EXPECT_NE(log.find("undefined line #7 <DEFAULT_UNITS $$FEET>\n"), std::string::npos);
    EXPECT_NE(log.find("undefined line #12 <BOGUS line>\n"), std::string::npos);
    EXPECT_NE(log.find("Illegal format statement 0\n"), std::string::npos);
    EXPECT_NE(log.find("line #10: not a number from 0 to 65535"), std::string::npos);
    EXPECT_NE(log.find("line #13: value longer than 63 characters"), std::string::npos);

    // An empty description compiles nothing and keeps its start values; a missing one is -2.
    WriteFile(m_folder / "e.acr", "");
    // Zero statements is a valid result of a load and differs from the negative codes for
    // failures. The checks after it also show that SPECIAL, units and the rest of the previous
    // description do not have to be cleared by the caller.
    EXPECT_EQ(AcrLoadConverter(m_folder / "e.acr", m_folder / "acr.log", 1, 0), 0);
    EXPECT_EQ(+AcrState().settings.modalFormat, 1);
    EXPECT_EQ(+AcrState().settings.outputUnits, 2);
    EXPECT_EQ(AcrLoadConverter(m_folder / "missing", m_folder / "acr.log", 1, 0), -2);
    AcrShutdown();
    // The description exists here, so -1 can only come from the log path. The shutdown before it
    // ends the session whose log was already open.
    EXPECT_EQ(AcrLoadConverter(m_folder / "e.acr", m_folder / "no/such/folder/acr.log", 0, 0), -1);
}

TEST_F(AcrEngineTest, StatementsPastTheLimitsAreLeftOut)
{
    std::string d;
    for (int i = 0; i < 105; ++i)
        d += "FORMAT_ROUND D$dcode $xsize\n";
    d += "FORMAT_ROUND D$dcode{999}$xsize{5}\n";  // padding over 1000
    d += "FORMAT_ROUND " + std::string(990, 'x') + "$dcode\n";  // expression over 1000
    WriteFile(m_folder / "d.acr", d);
    // The return value counts the statements kept, not those read: 107 are given and 100 come
    // back. Reaching the limit is logged but does not fail the load.
    EXPECT_EQ(AcrLoadConverter(m_folder / "d.acr", m_folder / "acr.log", 1, 0), 100);
    const std::string log = Log();
    EXPECT_NE(log.find("more than 100 format statements"), std::string::npos);
}

// Pins how a statement becomes an expression. A width turns a variable into a group of exactly
// that many characters, blanks allowed; without a width the group takes one or more characters and
// no blanks.
TEST_F(AcrEngineTest, CompiledStatementLayout)
{
    WriteFile(m_folder / "d.acr", "DEBUG 1\nFORMAT_ROUND $xsize{8}$dcode{4}\nFORMAT_ROUND $dcode $xsize\n");
    ASSERT_EQ(AcrLoadConverter(m_folder / "d.acr", m_folder / "acr.log", 1, 0), 2);
    const tagACRSTATE& st = AcrState();
    EXPECT_EQ(st.statements[0].text, "([ \t0-9.]{8})([ \t0-9]{4})");
    // The sum of the widths, 8 + 4. The second statement has no widths and does not reset it.
    EXPECT_EQ(st.padding, 12);
    // Captures are indexed by group position and hold the variable's number, so the order written
    // in the description decides: $xsize, number 1, comes first here and $dcode, number 0, second.
    EXPECT_EQ(st.statements[0].capture[0].var, 1);
    EXPECT_EQ(st.statements[0].capture[1].var, 0);
    EXPECT_EQ(st.statements[1].text, "([0-9]+) ([0-9.]+)");
    // The second statement has two groups, so the next slot has to carry the marker that ends or
    // voids it rather than a variable number.
    EXPECT_EQ(st.statements[1].capture[2].var, kAcrUnmatched);
    const std::string log = Log();
    EXPECT_NE(log.find("Expression for <$dcode $xsize>, is <([0-9]+) ([0-9.]+)> index 1\n"), std::string::npos);
    EXPECT_NE(log.find("idx 1 0: loc 0 val  DCODE\n"), std::string::npos);
}

TEST_F(AcrEngineTest, NoOutputCountsAndWritesNothing)
{
    WriteFile(m_folder / "conv.acr", "FORMAT_ROUND D$dcode $xsize\n");
    WriteFile(m_folder / "list.txt", "D10 1\nD11 2\n");
    ASSERT_EQ(AcrLoadConverter(m_folder / "conv.acr", m_folder / "acr.log", 1, 0), 1);
    // The first number after the log path is 1 here and 0 in the calls that do write. It
    // suppresses the output even though a path is given, while the lines are still matched and
    // counted.
    EXPECT_EQ(AcrConvertFile(m_folder / "list.txt", m_folder / "out.map", "", m_folder / "acr.log", 1, 1, 0), 2);
    EXPECT_FALSE(FileExists(m_folder / "out.map"));
    EXPECT_NE(Log().find("finished: 2 lines converted.\n\n"), std::string::npos);
}

TEST_F(AcrEngineTest, OutputPathsAndFailures)
{
    // The extension is put after a dot exactly as given, so ".apr" yields two dots. From a list
    // separated by semicolons only the first entry is used.
    EXPECT_EQ(AcrDeriveOutputPath("/x/list.rep", ".apr"), "/x/list..apr");
    EXPECT_EQ(AcrDeriveOutputPath("/x/list.rep", "apr;gap"), "/x/list.apr");
    // The dot in the folder name must not be taken for the start of an extension; otherwise the
    // result would be "/x.map".
    EXPECT_EQ(AcrDeriveOutputPath("/x.y/list", "map"), "/x.y/list.map");

    WriteFile(m_folder / "conv.acr", "FORMAT_ROUND D$dcode $xsize\n");
    WriteFile(m_folder / "list.rep", "D10 1\n");
    // One load serves every conversion below, including those that follow a refused one, so a
    // failure must leave the compiled statements usable.
    ASSERT_EQ(AcrLoadConverter(m_folder / "conv.acr", m_folder / "acr.log", 1, 0), 1);
    EXPECT_EQ(AcrConvertFile(m_folder / "list.rep", "", ".apr", m_folder / "acr.log", 0, 1, 0), 1);
    EXPECT_TRUE(FileExists(m_folder / "list..apr"));
    // Without an extension list the output would be the input: refused, the input kept.
    EXPECT_EQ(AcrConvertFile(m_folder / "list.rep", "", "", m_folder / "acr.log", 0, 1, 0), -3);
    EXPECT_EQ(ReadFile(m_folder / "list.rep"), "D10 1\n");
    // The code tells the two sides apart: -2 for an input that cannot be opened, -3 for an output
    // that cannot be written.
    EXPECT_EQ(AcrConvertFile(m_folder / "none.rep", "", ".apr", m_folder / "acr.log", 0, 1, 0), -2);
    EXPECT_EQ(AcrConvertFile(m_folder / "list.rep", m_folder / "no/such/out.map", "", m_folder / "acr.log", 0, 1, 0),
              -3);
    // Nothing matched: an empty file, no header.
    WriteFile(m_folder / "other.txt", "nothing here\n");
    EXPECT_EQ(AcrConvertFile(m_folder / "other.txt", m_folder / "empty.map", "", m_folder / "acr.log", 0, 1, 0), 0);
    EXPECT_EQ(ReadFile(m_folder / "empty.map"), "");
    const std::string log = Log();
    EXPECT_NE(log.find("\nCan't open \"" + (m_folder / "none.rep") + "\" for reading.\n"), std::string::npos);
    // The message names the input path, because with no extension the derived output is the input
    // itself.
    EXPECT_NE(log.find("\nCan't open \"" + (m_folder / "list.rep") + "\" for writing.\n"), std::string::npos);
}

// Counters wider than 16 bits: the record count does not wrap, and the header comes once.
TEST_F(AcrEngineTest, LongListsCountPast65535)
{
    std::string list;
    // Each entry "D10 1\n" is six characters, so the string grows without reallocating.
    list.reserve(70000 * 6);
    for (int i = 0; i < 70000; ++i)
        list += "D10 1\n";
    EXPECT_EQ(Convert(m_folder, "FORMAT_ROUND D$dcode $xsize\n", list), 70000);
    const std::string out = Output();
    EXPECT_EQ(out.find("# Format, Version"), 0u);
    // Starts at position 1 to pass over the header just found at 0; a second hit would mean the
    // header was written again on the way.
    EXPECT_EQ(out.find("# Format, Version", 1), std::string::npos);
    // The settings field is 16 bits wide and stops at its largest value, while the returned count
    // goes on to 70000.
    EXPECT_EQ(+AcrState().settings.convertedCount, 0xFFFF);
}

TEST_F(AcrEngineTest, BinaryLinesAreLoggedAndStayHarmless)
{
    std::string binary;
    // Builds one line of 200 bytes with a NUL at every seventh place and bytes from 0x81 up to
    // 0xE3 between them. None is a line break, so it reaches the engine as a single line ahead of
    // the one that converts.
    for (int i = 0; i < 200; ++i)
        binary += static_cast<char>(i % 7 == 0 ? 0 : 0x80 + i % 100);
    EXPECT_EQ(Convert(m_folder, "FORMAT_ROUND D$dcode $xsize\n", binary + "\nD10 1\n" + std::string(5000, 'x')), 1);
    EXPECT_NE(Log().find("\nBinary file Detected\n"), std::string::npos);

    // The form feed vanishes, while the control character, the carriage return and the line feed
    // each become a blank: seven characters in, six out.
    std::string line = "ab\fc\x01\r\n";
    CleanInputLine(line);
    EXPECT_EQ(line, "abc   ");
}

// In a tool list T3 comes out as D3, although an aperture list drops D-codes below 10. The record
// is longer too: it carries the feed of 120, the tool type as its letter D and the legend padded
// with blanks in quotes.
TEST_F(AcrEngineTest, ToolListRecord)
{
    EXPECT_EQ(Convert(m_folder, "DEFAULT_UNITS $$MM\nFORMAT_PTH T$dcode $xsize $feed $tooltype $legend\n",
                      "T3 0.8 120 Drill ab\n", kAcrToolList),
              1);
    EXPECT_EQ(
        Records(Output()),
        "D3   PTH       0.80000 0.80000   TH      0    0.0000      D3        0    0    0  120    0  0.000    0    0 D "
        "\"ab       \"\r\n");
}

// Texts are written as the hexadecimal codes of their characters, so R1 becomes 5231 and RES
// 524553, which keeps blanks in a name from splitting the record. Coordinates stay decimal
// numbers.
TEST_F(AcrEngineTest, CentroidAndBomLines)
{
    EXPECT_EQ(Convert(m_folder, "DEFAULT_UNITS $$MM\nFORMAT_TOP $refdes $devname $partnum $centroidx $centroidy\n",
                      "R1 RES 100k -1.5 2\n", kAcrCentroidList),
              1);
    EXPECT_EQ(Records(Output()), "TOP 5231 524553 3130306B -1.50000 2.00000 0\r\n");
    EXPECT_NE(Output().find("#    <Side>:   RefDes"), std::string::npos);
    AcrShutdown();
    // The statement fills two of the six fields of a BOM record. The other four all carry the same
    // filler, so the number and order of fields stay fixed.
    EXPECT_EQ(Convert(m_folder, "FORMAT_ROUND $refdes $value\n", "C1 10n\n", kAcrBomList), 1);
    EXPECT_EQ(Records(Output()),
              "4331 244E4F545F53455424 244E4F545F53455424 244E4F545F53455424 31306E "
              "244E4F545F53455424\r\n");
}

}  // namespace
