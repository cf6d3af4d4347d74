/*
 * Checks how GenCAD text is cut into lines and fields and how numbers in it become database units.
 * Tests of units and ranges pass a small file through Read and look at the model, the ok flag and
 * the log. Tests of fields and line ends drive CGenCADReader by hand: SetSource first, then one
 * ReadLine before the getters are asked about that line. The last test calls the number parsers
 * directly. Without a unit line coordinates are inches, 2540000 database units each.
 */
#include <gtest/gtest.h>

#include <string>

#include "GenCADTestSupport.h"

using ambery::CGenCADReader;
using gencadtest::Read;

namespace {

// Reads one header with the unit line, then a pad whose drill field is the value.
int CoordIn(const std::string& units, const std::string& value)
{
    // The header has to come first, since a unit line has no effect on coordinates already read.
    Read r("$HEADER\n" + units + "\n$ENDHEADER\n$PADS\nPAD P ROUND " + value + "\n$ENDPADS\n");
    EXPECT_TRUE(r.ok) << units << " " << value;
    // A file without a pad gives 0, which some cases also expect; there the check of ok above
    // tells the two apart.
    return r.model().m_pads.empty() ? 0 : r.model().m_pads[0].m_drill;
}

}  // namespace

TEST(GenCADLineReader, CoordinatesByUnit)
{
    // One millimetre is 100000 units and one thou 2540, so -1.5 thou is -3810. USER 1000 divides
    // the inch by 1000 and equals THOU. An unknown unit or a header without UNITS leaves inches.
    // Text after the number is dropped: +2.5e1x is 25 thou, 63500.
    struct Case {
        const char* units;
        const char* value;
        int expected;
    } cases[] = {
        {"UNITS INCH", "0.5", 1270000},  {"UNITS THOU", "-1.5", -3810},    {"UNITS MM", "1", 100000},
        {"UNITS MM", "0.005", 500},      {"UNITS MM100", "0.1", 100},      {"UNITS USER 1000", "-1.5", -3810},
        {"UNITS USERM 10", "1", 100000}, {"UNITS USERMM 1", "1", 100000},  {"UNITS PARSEC", "0.5", 1270000},
        {"GENCAD 1.4", "0.5", 1270000},  {"UNITS THOU", "+2.5e1x", 63500}, {"UNITS THOU", "abc", 0},
        {"UNITS THOU", " .5", 1270},     {"UNITS INCH", "1e-400", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoordIn(c.units, c.value), c.expected) << c.units << " " << c.value;
}

// Coordinates are converted as their line is read: 0.5 is still inches, 1270000, while 1 after the
// header is a millimetre.
TEST(GenCADLineReader, UnitLineAppliesOnlyAfterIt)
{
    Read r("$PADS\nPAD A ROUND 0.5\n$ENDPADS\n$HEADER\nUNITS MM\n$ENDHEADER\n$PADS\nPAD B ROUND 1\n$ENDPADS\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.model().m_pads[0].m_drill, 1270000);
    EXPECT_EQ(r.model().m_pads[1].m_drill, 100000);
}

// The count is a divisor, so zero stops the read with a single message, and a missing count is
// treated alike.
TEST(GenCADLineReader, UnitCountOfZeroOrNoneIsRefused)
{
    for (const char* line : {"UNITS USER 0", "UNITS USERM", "UNITS USERMM 0.0"}) {
        Read r(std::string("$HEADER\n") + line + "\n$ENDHEADER\n");
        EXPECT_FALSE(r.ok) << line;
        ASSERT_EQ(r.log().size(), 1u) << line;
        EXPECT_NE(r.log()[0].find("on line 2 ('" + std::string(line) + "')"), std::string::npos) << r.log()[0];
    }
}

TEST(GenCADLineReader, CoordinateOutsideTheDatabaseRangeIsRefused)
{
    // Inches here: 900 would be 2286000000 units, above the int limit of 2147483647, while 845
    // gives 2146300000 and fits.
    for (const char* v : {"900", "-900", "1e308", "1e999"}) {
        Read r(std::string("$PADS\nPAD P ROUND ") + v + "\n$ENDPADS\n");
        EXPECT_FALSE(r.ok) << v;
        ASSERT_EQ(r.log().size(), 1u);
        EXPECT_EQ(r.log()[0], std::string("Coordinate '") + v + "' out of range on line 2 ('PAD P ROUND " + v + "')");
    }
    Read inRange("$PADS\nPAD P ROUND 845\n$ENDPADS\n");
    EXPECT_TRUE(inRange.ok);
}

TEST(GenCADLineReader, FieldsAndQuotes)
{
    // A quote at the start of a field is stripped, and the field runs to a quote that ends it or
    // to the end of the line. Inside a field quotes stay in the text but still protect blanks.
    // Fields count from 0, messages from 1, so asking for field 2 reports #3.
    struct Case {
        const char* line;
        int field;
        const char* expected;
    } cases[] = {
        {"K \"A B\"", 1, "A B"},
        {"K ab\"c d\"", 1, "ab\"c d\""},
        {"K \"ab", 1, "ab"},
        {"K ab\"", 1, "ab\""},
        {"K \"\"", 1, ""},
        {"K \"a\"b\"", 1, "a\"b"},
        {"K \"a b  c\t d", 1, "a b  c\t d"},
        {"K\ta\t b", 2, "b"},
        {"K a\rb", 1, "a\rb"},
        {"K a", 2, "Missing field #3 on line 1 ('K a')"},
    };
    for (const Case& c : cases) {
        CGenCADReader reader;
        pxdb::CPcbDomain domain;
        const std::string bytes = std::string(c.line) + "\n";
        reader.SetSource(&domain, bytes);
        ASSERT_TRUE(reader.ReadLine()) << c.line;
        EXPECT_EQ(reader.GetField(c.field), c.expected) << c.line;
    }
}

TEST(GenCADLineReader, TwentySixFieldsKeepTwentyFive)
{
    // The keyword and f1 to f25 make 26 fields; f25 is dropped, though the message still quotes
    // the whole line. The two blank lines are skipped but counted.
    std::string line = "F";
    for (int i = 1; i < 26; ++i)
        line += " f" + std::to_string(i);
    CGenCADReader reader;
    pxdb::CPcbDomain domain;
    const std::string bytes = "\n\n" + line + "\n";
    reader.SetSource(&domain, bytes);
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.GetLineNumber(), 3);
    EXPECT_EQ(reader.GetFieldCount(), 25);
    EXPECT_EQ(reader.GetField(24), "f24");
    EXPECT_EQ(reader.GetField(25), "Missing field #26 on line 3 ('" + line + "')");
    EXPECT_EQ(reader.GetCoord(25), 0);
}

TEST(GenCADLineReader, LineEndsBlankLinesAndLongLines)
{
    CGenCADReader reader;
    pxdb::CPcbDomain domain;
    // Five characters over the 2047 that one read returns: the rest comes back as a line of its
    // own with its own number, 5 and then 6.
    const std::string longLine(2047 + 5, 'x');
    std::string bytes = "A 1\r\n \t \r\nB\rC 2\n";
    // The length is given because the literal holds a NUL, which would end it early. The reader
    // ends the line's text there, leaving D.
    bytes += std::string("D\0 E F\n", 7);
    bytes += longLine + "\nLAST";
    reader.SetSource(&domain, bytes);
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.GetLineText(), "A 1");
    EXPECT_EQ(reader.GetLineNumber(), 1);
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.GetLineNumber(), 3);
    EXPECT_EQ(reader.GetField(0), "B\rC");
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.GetLineText(), "D");
    EXPECT_EQ(reader.GetFieldCount(), 1);
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.GetLineText().size(), 2047u);
    EXPECT_EQ(reader.GetLineNumber(), 5);
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.GetLineText(), "xxxxx");
    EXPECT_EQ(reader.GetLineNumber(), 6);
    // Asked twice, the line comes back once.
    reader.ReRead();
    reader.ReRead();
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.GetLineNumber(), 6);
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.GetLineText(), "LAST");
    // At the end of the source ReadLine fails and leaves the last line in place.
    EXPECT_FALSE(reader.ReadLine());
    EXPECT_EQ(reader.GetLineText(), "LAST");
}

// The longest leading number counts and the rest is ignored; no digits give 0, and so do inf and
// nan. LeadingInt stops at the point instead of rounding and clamps what is too large to the
// greatest int.
TEST(GenCADLineReader, LeadingNumbers)
{
    EXPECT_EQ(ambery::LeadingDouble("  -12.5e1abc"), -125.0);
    EXPECT_EQ(ambery::LeadingDouble("1e"), 1.0);
    EXPECT_EQ(ambery::LeadingDouble("inf"), 0.0);
    EXPECT_EQ(ambery::LeadingDouble("nan"), 0.0);
    EXPECT_EQ(ambery::LeadingDouble("-."), 0.0);
    EXPECT_EQ(ambery::LeadingDouble("5."), 5.0);
    EXPECT_EQ(ambery::LeadingInt("42.9"), 42);
    EXPECT_EQ(ambery::LeadingInt("+7x"), 7);
    EXPECT_EQ(ambery::LeadingInt("x7"), 0);
    EXPECT_EQ(ambery::LeadingInt("99999999999"), 2147483647);
}
