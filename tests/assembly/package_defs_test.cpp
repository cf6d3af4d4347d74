// Package definitions: the lines of PackageDefs.csv, the definitions they make under a tolerance,
// the processing order with duplicates removed, the pad tests, the bounded reading and the file the
// program ships.
#include <gtest/gtest.h>

#include "AssemblyFixture.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "assembly/identify/PackageDefs.h"
#include "core/StringTable.h"
#include "platform/Paths.h"
#include "stencil/StencilFile.h"
#include "support/ShownTexts.h"

namespace pkgdefs_test {

// Lengths are integers in units of which 2540 make a mil, so the 20 mil pitch in the lines below
// reads back as 50800. The files give mils, and the expected ranges are written as mils times this
// factor.
constexpr int kMil = 2540;

// Gathers the warnings in the order they were logged and leaves the log as it is. The log outlives
// one build, so a test that compares the whole list calls ResetLogList before the code it checks.
std::vector<std::string> PackageWarnings()
{
    std::vector<std::string> out;
    for (const auto& e : LogEntries())
        if (e.type == LOG_WARNING)
            out.push_back(e.text);
    return out;
}

class PackageDefsTest : public assemblytest::DesignAperturesTest {
protected:
    PackageDefsTest() : DesignAperturesTest("pkgdefs") {}
    // The user's folder is the test's own, so that no copy of the machine's user is read.
    void SetUp() override
    {
        // The base class sets up first and is torn down last. The folder override sits inside that
        // span, so it is cleared again before the base class finishes.
        DesignAperturesTest::SetUp();
        SetApplicationDataFolder(m_folder.Path());
    }
    void TearDown() override
    {
        SetApplicationDataFolder({});
        DesignAperturesTest::TearDown();
    }

    // The definitions of a text built at the tolerance, in the order made.
    PackageDefinitionSet Built(const std::string& text, int tolerance)
    {
        PackageDefinitionSet set;
        ReadPackageDefinitionText(set, text);
        BuildPackageDefinitions(set, tolerance);
        return set;
    }
    static std::vector<int> PinCounts(const PackageDefinitionSet& set)
    {
        std::vector<int> out;
        for (const auto& d : set.defs)
            out.push_back(d->pinCount);
        return out;
    }
    // Adds a plain rectangle and returns its D-code, the handle the pad tests work with. The
    // rotation is in thousandths of a degree, so 90000 is a quarter turn.
    int Rect(int w, int h, int rotation = 0)
    {
        return m_apertures.AddAperture(new CApRectangle(w, h, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, rotation));
    }
};

// The rank is not the configuration number: it is the order used between definitions of equal pin
// totals, where a lower rank goes first. Numbers outside 1 to 7 share the name Unknown and the
// last rank, 8.
TEST_F(PackageDefsTest, ConfigurationNamesAndRanks)
{
    struct Case {
        int number;
        const char* name;
        int rank;
    };
    const Case cases[] = {{0, "Unknown", 8}, {1, "2 Pin", 7}, {2, "DIP", 4}, {3, "Quad", 5}, {4, "BGA", 2},
                          {5, "SBGA", 1},    {6, "SIP", 3},   {7, "SOT", 6}, {8, "Unknown", 8}, {-1, "Unknown", 8}};
    for (const Case& c : cases) {
        EXPECT_STREQ(GetPackageConfigurationName(c.number), c.name) << c.number;
        EXPECT_EQ(GetPackageConfigurationRank(c.number), c.rank) << c.number;
    }
    EXPECT_STREQ(GetPackageConfigurationNameFromText(" 3 "), "Quad");
    // Reading stops at the first character that is no digit, so "7x" counts as 7. Text without a
    // number, or with one too large for a 32-bit int, must give Unknown and not some wrapped
    // value.
    EXPECT_STREQ(GetPackageConfigurationNameFromText("7x"), "SOT");
    EXPECT_STREQ(GetPackageConfigurationNameFromText("x"), "Unknown");
    EXPECT_STREQ(GetPackageConfigurationNameFromText("99999999999"), "Unknown");
    EXPECT_STREQ(kPackageDefColumnNames[0], "Name");
    // The column names share their index with the fields of a parsed line: index 10 is the span in
    // both.
    EXPECT_STREQ(kPackageDefColumnNames[10], "Span");
}

// A definition needs a name and a configuration number from 1 to 7; the rest may be blank at this
// stage, because the dimensions are only checked when building. Blanks before "#" do not hide a
// comment, and a trailing carriage return does no harm. A valid line starts out selected.
TEST_F(PackageDefsTest, WhichLinesAreDefinitions)
{
    struct Case {
        const char* line;
        bool valid;
    };
    const Case cases[] = {
        {"", false},          {"   ", false},      {"# QFP,3", false},   {"  #QFP,3", false}, {"QFP", false},
        {"QFP,", false},      {",3", false},       {"QFP,0", false},     {"QFP,8", false},    {"QFP,-1", false},
        {"QFP,x", false},     {"QFP,1", true},     {"QFP,7", true},      {"QFP, 4 ", true},   {"QFP,5", true},
        {" QFP,3,,8 \r", true},
    };
    for (const Case& c : cases) {
        PackageDefFileLine record;
        ParsePackageDefinitionLine(record, c.line);
        EXPECT_EQ(record.valid, c.valid) << '"' << c.line << '"';
        EXPECT_EQ(record.selected, c.valid) << '"' << c.line << '"';
    }
}

TEST_F(PackageDefsTest, FieldsSplitAtCommasUpToTwelve)
{
    // One record is used for all three parses, so the test also shows that parsing clears what the
    // line before it left behind.
    PackageDefFileLine record;
    ParsePackageDefinitionLine(record, "  Name ,3,,,x");
    EXPECT_EQ(record.fields[0], "Name ");  // white space before a comma stays
    EXPECT_EQ(record.fields[1], "3");
    // Empty fields keep their place. The columns are known by position alone, so joining
    // neighbouring commas would shift each later value into the wrong column.
    EXPECT_EQ(record.fields[2], "");
    EXPECT_EQ(record.fields[4], "x");
    EXPECT_EQ(record.fields[5], "");

    ParsePackageDefinitionLine(record, "a,1,2,3,4,5,6,7,8,9,10,S 11,12,13");
    EXPECT_EQ(record.fields[10], "10");
    EXPECT_EQ(record.fields[11], "S 11");  // what follows the twelfth field is ignored

    // The record still holds "a" from the previous line here. A comment line must leave the fields
    // blank, not merely mark the record invalid.
    ParsePackageDefinitionLine(record, "# a,1");
    EXPECT_EQ(record.fields[0], "");
}

// Fields by index: 0 name, 1 configuration, 3 pin count list, 4 alternate pin count, 5 pitch, 6
// pad pitch dimension, 7 pad span dimension, 8 and 9 the same two for the alternate pads, 10 span,
// 11 stencil shape. Here the list 10-12 makes three definitions. With field 4 blank the alternate
// count equals the main one, so the totals are four times 10, 11 and 12.
TEST_F(PackageDefsTest, QuadLineMakesOneDefinitionPerSide)
{
    for (int t : {0, 2540, 5}) {
        PackageDefinitionSet set = Built("QFP,3,,10-12,,20,12,50\n", t);
        ASSERT_EQ(set.defs.size(), 3u) << t;
        // Integer division, as the code under test is expected to do: the odd tolerance 5 widens a
        // single value by 2 on each side.
        const int half = t / 2;
        const int totals[] = {40, 44, 48};
        for (size_t i = 0; i < 3; ++i) {
            const CPackageDef& d = *set.defs[i];
            const int n = 10 + static_cast<int>(i);
            EXPECT_EQ(d.GetConfiguration(), kPkgQuad);
            EXPECT_NE(dynamic_cast<const CQuadPackage*>(&d), nullptr);
            EXPECT_STREQ(StringPtr(d.name), "QFP");
            EXPECT_EQ(d.pinCount, n);
            EXPECT_EQ(d.altPinCount, (PkgRange{n, n}));
            EXPECT_EQ(d.pitch, (PkgRange{50800 - half, 50800 + half})) << t;
            EXPECT_EQ(d.padPitchDim, (PkgRange{30480 - half, 30480 + half}));
            EXPECT_EQ(d.padSpanDim, (PkgRange{127000 - half, 127000 + half}));
            EXPECT_TRUE(d.span.Empty());
            EXPECT_EQ(d.totalPinCount, totals[i]);
            EXPECT_FALSE(d.AcceptsRoundPads());
        }
    }
}

TEST_F(PackageDefsTest, DimensionsAndTolerance)
{
    // Two values joined by "-" widen by the whole tolerance, one value by half of it (toward zero);
    // the span takes no tolerance.
    PackageDefinitionSet set = Built("C,1,,,,10-12,19.7, 5 ,,,3-4\n", 5);
    ASSERT_EQ(set.defs.size(), 1u);
    const CPackageDef& d = *set.defs[0];
    EXPECT_EQ(d.pinCount, 2);
    EXPECT_EQ(d.totalPinCount, 2);
    EXPECT_EQ(d.pitch, (PkgRange{10 * kMil - 5, 12 * kMil + 5}));
    EXPECT_EQ(d.padPitchDim, (PkgRange{50038 - 2, 50038 + 2}));  // 19.7 mils rounded to units
    EXPECT_EQ(d.padSpanDim, (PkgRange{5 * kMil - 2, 5 * kMil + 2}));
    EXPECT_EQ(d.span, (PkgRange{3 * kMil, 4 * kMil}));

    set = Built("C,1,,,,10,10,,,,7\n", 2540);
    ASSERT_EQ(set.defs.size(), 1u);
    EXPECT_EQ(set.defs[0]->span, (PkgRange{7 * kMil, 7 * kMil}));
    // A blank dimension stays an empty range. Widening it by the tolerance would turn "not given"
    // into a range around zero.
    EXPECT_TRUE(set.defs[0]->padSpanDim.Empty());
}

TEST_F(PackageDefsTest, BadFieldsDropTheirLineWithItsNumber)
{
    struct Case {
        const char* line;
        const char* message;
    };
    // Pitch and pad pitch dimension are required, the other dimensions may be blank but not
    // malformed. An open range such as "5-" is an error in a dimension, though the pin count list
    // accepts "7-". In the overflow case 900000000 mils times 2540 is far beyond a 32-bit int.
    const Case cases[] = {
        {"A,1,,,,,10", "Invalid pitch line 2"},
        {"A,1,,,,x,10", "Invalid pitch line 2"},
        {"A,1,,,,10", "Invalid pitch dimension line 2"},
        {"A,1,,,,10,10,x", "Invalid span dimension line 2"},
        {"A,1,,,,10,10,5-", "Invalid span dimension line 2"},
        {"A,1,,,,10,10,,x-3", "Invalid alt pitch dimension line 2"},
        {"A,1,,,,10,10,,,-3", "Invalid alt span dimension line 2"},
        {"A,1,,,,10,10,,,,abc", "Invalid span line 2"},
        {"A,1,,,,,,x,x,x,x", "Invalid pitch line 2"},  // only the first bad field is told
        {"A,1,,,,900000000,10", "Invalid pitch line 2"},  // a length that does not fit
        {"A,2,,1-100000000,,50,20,60", "Invalid pin count line 2"},
        {"A,3,,12,0-100000000,50,20,60", "Invalid alt pin count line 2"},
        {"A,7,,,1,50,20,60", "Invalid pin count line 2"},
    };
    for (const Case& c : cases) {
        ResetLogList();
        PackageDefinitionSet set;
        // The comment in front puts the bad line at number 2, which shows that comments count in
        // the numbering. The good line after it shows that a dropped line does not stop the build
        // or make it return false.
        ASSERT_TRUE(ReadPackageDefinitionText(set, std::string("# first\n") + c.line + "\nB,1,,,,10,10\n"));
        EXPECT_TRUE(BuildPackageDefinitions(set, 2540)) << c.line;
        ASSERT_EQ(set.defs.size(), 1u) << c.line;
        EXPECT_STREQ(StringPtr(set.defs[0]->name), "B");
        EXPECT_EQ(PackageWarnings(), std::vector<std::string>{c.message}) << c.line;
    }
}

// The list is split at white space and each item is a count or a range. A zero ends the list, so
// "8 0 10" gives only 8, while "x" and "-4" are passed over. A range with a missing or smaller end
// gives its start alone. In "8 - 10" the dash is an item of its own, so 9 is not made. A list that
// yields nothing is no error and logs nothing.
TEST_F(PackageDefsTest, PinCountLists)
{
    struct Case {
        const char* list;
        std::vector<int> counts;
    };
    const Case cases[] = {
        {"0 8", {}},
        {"8 x 10", {8, 10}},
        {"8 14 16-20", {8, 14, 16, 17, 18, 19, 20}},
        {"8 0 10", {8}},
        {"5-3", {5}},
        {"7-", {7}},
        {"7-x", {7}},
        {"-4 6", {6}},
        {"8 - 10", {8, 10}},
        {"\t4\t6 ", {4, 6}},
        {"", {}},
        {"2048", {2048}},
    };
    for (const Case& c : cases) {
        ResetLogList();
        PackageDefinitionSet set = Built(std::string("S,6,,") + c.list + ",,50,20,60\n", 0);
        EXPECT_EQ(PinCounts(set), c.counts) << c.list;
        EXPECT_TRUE(PackageWarnings().empty()) << c.list;
        for (const auto& d : set.defs)
            EXPECT_EQ(d->totalPinCount, d->pinCount);
    }
}

// Two limits apply: no count above 2048, and no more than 256 counts from one line, added up over
// its items. "1-100 101-256" makes 100 + 156 = 256 and passes; one more drops the whole line with
// one warning, not just the excess. "2040-2049" has only ten counts but goes past 2048.
TEST_F(PackageDefsTest, PinCountsAreBounded)
{
    struct Case {
        const char* list;
        size_t made;
    };
    const Case cases[] = {
        {"2048", 1}, {"2049", 0}, {"2040-2048", 9}, {"2040-2049", 0}, {"1-256", 256}, {"1-257", 0},
        {"1-100 101-256", 256}, {"1-100 101-257", 0}, {"1-100000000", 0},
    };
    for (const Case& c : cases) {
        ResetLogList();
        PackageDefinitionSet set = Built(std::string("S,6,,") + c.list + ",,50,20,60\n", 0);
        EXPECT_EQ(set.defs.size(), c.made) << c.list;
        EXPECT_EQ(PackageWarnings().size(), c.made == 0 ? 1u : 0u) << c.list;
    }
}

// A line with alternate pad dimensions makes two definitions per pin count, one with the centre
// pad and one without, since a board may have either. The two DIP counts fill places 0 to 3 and
// the quad places 4 and 5.
TEST_F(PackageDefsTest, CentrePadCompanions)
{
    // A DIP with a centre pad first, then its companion without; a quad the other way round.
    PackageDefinitionSet set = Built("D,2,,8 10,,50,20,60,100\nQ,3,,12,10-14,20,12,50,200\n", 0);
    ASSERT_EQ(set.defs.size(), 6u);
    const PkgRange centre{100 * kMil, 100 * kMil};
    for (int i : {0, 2}) {
        EXPECT_EQ(set.defs[i]->altPadPitchDim, centre);
        EXPECT_EQ(set.defs[i]->altPadSpanDim, centre);  // an empty alt span takes the alt pitch
        EXPECT_TRUE(set.defs[i + 1]->altPadPitchDim.Empty());
        EXPECT_TRUE(set.defs[i + 1]->altPadSpanDim.Empty());
        EXPECT_EQ(set.defs[i]->pinCount, set.defs[i + 1]->pinCount);
        EXPECT_EQ(set.defs[i]->totalPinCount, 2 * set.defs[i]->pinCount);
    }
    EXPECT_TRUE(set.defs[4]->altPadPitchDim.Empty());
    EXPECT_EQ(set.defs[5]->altPadPitchDim, (PkgRange{200 * kMil, 200 * kMil}));
    // Unlike the DIP, a quad does not copy the alternate pitch dimension into a blank alternate
    // span.
    EXPECT_TRUE(set.defs[5]->altPadSpanDim.Empty());
    // The alternate count 10-14 stays a range within one definition; only the main list is spread
    // over several. The total takes the larger end: 2 * (12 + 14) = 52.
    EXPECT_EQ(set.defs[5]->altPinCount, (PkgRange{10, 14}));
    EXPECT_EQ(set.defs[5]->totalPinCount, 2 * (12 + 14));
}

// On a SOT the alternate pads are the pins of the opposite row, so they must have a size. Blank
// alternate dimensions therefore take the main pads' ranges, and no companion definition is made.
TEST_F(PackageDefsTest, SotTakesTheMainPadsForEmptyAlternates)
{
    PackageDefinitionSet set = Built("SOT-23,7,3,2,1,75,30,40,,,50\nSOT-223,7,4, 3 ,1-2,90,40,70,130,80,80\n", 0);
    ASSERT_EQ(set.defs.size(), 2u);
    const CPackageDef& a = *set.defs[0];
    EXPECT_EQ(a.pinCount, 2);
    EXPECT_EQ(a.totalPinCount, 3);
    EXPECT_EQ(a.altPadPitchDim, a.padPitchDim);
    EXPECT_EQ(a.altPadSpanDim, a.padSpanDim);
    const CPackageDef& b = *set.defs[1];
    EXPECT_EQ(b.pinCount, 3);
    // The alternate count is 1-2 and the smaller end is added: 3 + 1 = 4. The quad above takes the
    // larger end instead.
    EXPECT_EQ(b.totalPinCount, 4);  // main row and the alternate minimum
    EXPECT_EQ(b.altPadPitchDim, (PkgRange{130 * kMil, 130 * kMil}));
}

// BGA and SBGA lines are valid to the reader, so reading returns true, but no definition comes of
// them. Building returns false without a warning: the bool tells whether anything was made, not
// whether something was wrong.
TEST_F(PackageDefsTest, ListedKindsWithoutSearchBuildNothing)
{
    for (const char* line : {"B,4,,10,,50,20,60\n", "B,5,,10,,50,20,60\n"}) {
        ResetLogList();
        PackageDefinitionSet set;
        EXPECT_TRUE(ReadPackageDefinitionText(set, line));
        ASSERT_EQ(set.lines.size(), 1u);
        EXPECT_TRUE(set.lines[0].valid);
        EXPECT_FALSE(BuildPackageDefinitions(set, 2540));
        EXPECT_TRUE(PackageWarnings().empty());
    }
}

TEST_F(PackageDefsTest, UnselectedLinesAreNotBuilt)
{
    PackageDefinitionSet set;
    ReadPackageDefinitionText(set, "A,1,,,,10,10\nB,1,,,,20,10\n");
    set.lines[0].selected = false;
    ASSERT_TRUE(BuildPackageDefinitions(set, 0));
    ASSERT_EQ(set.defs.size(), 1u);
    EXPECT_STREQ(StringPtr(set.defs[0]->name), "B");
    set.lines[1].selected = false;
    // A set that never held definitions takes the lines, so the false result can only come from
    // both lines being deselected.
    PackageDefinitionSet none;
    none.lines = set.lines;
    EXPECT_FALSE(BuildPackageDefinitions(none, 0));
}

// The quad lines give three definitions each, DC gives two and the other six lines one each: 14 in
// all. Sorting also removes duplicates, and the second QFP line's three go, which leaves 11.
TEST_F(PackageDefsTest, OrderAndDuplicates)
{
    const std::string lines = "QFP,3,,10-12,,20,12,50\n"
                              "QFP,3,,10-12,,20,12,50\n"
                              "R,1,,,,60,30,30\n"
                              "P,1,,,,40,30,30\n"
                              "S,6,,4,,50,20,60\n"
                              "D,2,,2,,50,20,60\n"
                              "D2,2,,2,,50,20,60,,,30\n"
                              "DC,2,,2,,50,20,60,40\n"
                              "T,7,,3,1,50,20,60\n";
    PackageDefinitionSet set = Built(lines, 2540);
    ASSERT_EQ(set.defs.size(), 14u);
    SortPackageDefinitions(set);
    std::vector<std::string> order;
    for (const auto& d : set.defs)
        order.push_back(std::string(StringPtr(d->name)) + "/" + std::to_string(d->totalPinCount));
    // Larger totals first; at equal totals the rank (SIP, DIP, Quad, SOT, 2 Pin), then the pitch,
    // the span, a centre pad before none.
    const std::vector<std::string> expected = {"QFP/48", "QFP/44", "QFP/40", "S/4", "DC/4", "D/4",
                                               "DC/4",   "D2/4",   "T/4",    "P/2", "R/2"};
    EXPECT_EQ(order, expected);
    // Both DC entries print the same name and total, so the order check cannot tell them apart;
    // the centre pad does.
    EXPECT_FALSE(set.defs[4]->altPadPitchDim.Empty());
    EXPECT_TRUE(set.defs[6]->altPadPitchDim.Empty());
}

TEST_F(PackageDefsTest, EqualKeysButDifferentDefinitionsStay)
{
    // Same keys, other names: neither is a duplicate of the other, also with a copy in between.
    PackageDefinitionSet set = Built("A,1,,,,40,30,30\nB,1,,,,40,30,30\nA,1,,,,40,30,30\n", 0);
    SortPackageDefinitions(set);
    ASSERT_EQ(set.defs.size(), 2u);
    EXPECT_STREQ(StringPtr(set.defs[0]->name), "A");
    EXPECT_STREQ(StringPtr(set.defs[1]->name), "B");
}

TEST_F(PackageDefsTest, PadCandidates)
{
    // Pads 50 mils across a row, 12 mils along it; the alternate pads 100 by 100 mils.
    PackageDefinitionSet set = Built("Q,3,,12,,20,12,50,100,100\n", 2540);
    // For a quad the definition with the centre pad is made second, so it is the last one. The
    // assertion below guards that, as the centre pad case needs its alternate ranges.
    const CPackageDef& def = *set.defs.back();
    ASSERT_FALSE(def.altPadPitchDim.Empty());
    const int across = 127000, along = 30480;
    struct Case {
        const char* what;
        int dcode;
        bool y, x, angled, alternate;
    };
    const int upright = Rect(across, along);
    const int lying = Rect(along, across);
    const int turned = Rect(across, along, 90000);
    const int at45 = Rect(across, along, 45000);
    const int at45001 = Rect(across, along, 45001);
    const int at89500 = Rect(across, along, 89500);
    const int at90400 = Rect(across, along, 90400);
    const int at1000 = Rect(across, along, 1000);
    const int at999 = Rect(across, along, 999);
    // Half of the tolerance, 1270, lies on each side and the ends belong to the range: 128270 by
    // 29210 still fits, and 128271 does not.
    const int edgeIn = Rect(across + 1270, along - 1270);
    const int edgeOut = Rect(across + 1271, along);
    const int centre = Rect(254000, 254000);
    const int round = m_apertures.AddAperture(new CApRound(along));
    // The row direction comes from the nearest quarter turn, with exactly 45 degrees going down to
    // the upright side. Whether a pad is angled depends on what is left over after the last full
    // quarter: 1000 or more counts. So 90.4 degrees leaves 400 and is square, while 89.5 degrees
    // leaves 89500 and is angled, although it is closer to a quarter turn.
    const Case cases[] = {
        {"upright", upright, true, false, false, false},
        {"lying", lying, false, true, false, false},
        {"turned a quarter", turned, false, true, false, false},
        {"45 degrees", at45, true, false, true, false},
        {"45.001 degrees", at45001, false, true, true, false},
        {"89.5 degrees", at89500, false, true, true, false},
        {"90.4 degrees", at90400, false, true, false, false},
        {"1 degree", at1000, true, false, true, false},
        {"0.999 degree", at999, true, false, false, false},
        {"within the tolerance", edgeIn, true, false, false, false},
        {"beyond the tolerance", edgeOut, false, false, false, false},
        {"centre pad", centre, false, false, false, true},
        {"round", round, false, false, false, false},
        {"undefined", 9998, false, false, false, false},
        {"reserved D-code", 5, false, false, false, false},
    };
    // Every aperture is asked about four times. kPkgAnyAngle accepts only the angled pads, so an
    // upright pad of the right size fails there. The last call checks the size against the
    // alternate pads and not the main ones.
    for (const Case& c : cases) {
        EXPECT_EQ(IsPadCandidate(m_apertures, def, c.dcode, kPkgRowsAlongY, false), c.y) << c.what;
        EXPECT_EQ(IsPadCandidate(m_apertures, def, c.dcode, kPkgRowsAlongX, false), c.x) << c.what;
        EXPECT_EQ(IsPadCandidate(m_apertures, def, c.dcode, kPkgAnyAngle, false), c.angled) << c.what;
        EXPECT_EQ(IsPadCandidate(m_apertures, def, c.dcode, kPkgRowsAlongY, true), c.alternate) << c.what;
    }
}

// The result depends on the order of the arguments, so callers must not swap them. A turn from 0
// to 999 compares the sizes as they are, one from 90000 to 90999 compares them exchanged, and the
// other turns tried here fail.
TEST_F(PackageDefsTest, PadEquivalence)
{
    const int a = Rect(1000, 3000);
    const int same = Rect(1000, 3000);
    // Differs from the first pad by 10 on each side, 20 in total, and still matches; the next one
    // adds a single unit and does not.
    const int off20 = Rect(1010, 2990);
    const int off21 = Rect(1011, 2990);
    const int quarter = Rect(3000, 1000, 90000);
    const int quarterNear = Rect(3000, 1000, 90999);
    const int quarterFar = Rect(3000, 1000, 91000);
    const int slightly = Rect(1000, 3000, 999);
    const int turnedMore = Rect(1000, 3000, 1000);
    const int square = m_apertures.AddAperture(new CApSquare(2000));
    const int roundA = m_apertures.AddAperture(new CApRound(2000));
    const int octagon = m_apertures.AddAperture(new CApOctagon(2000, 2000, 500));
    struct Case {
        const char* what;
        int a, b;
        bool equivalent;
    };
    // Worked through: quarter against a turns by 90000 and matches with width and height
    // exchanged. a against quarter gives -90000, which becomes 270000 and fails. In the same way a
    // against slightly gives -999, or 359001, and fails, although slightly against a passes.
    const Case cases[] = {
        {"itself", a, a, true},
        {"same size", a, same, true},
        {"20 units apart", a, off20, true},
        {"21 units apart", a, off21, false},
        // The turn is a's rotation less b's, brought into one turn.
        {"a quarter turn with the sizes exchanged", quarter, a, true},
        {"three quarters the other way", a, quarter, false},
        {"within a degree of a quarter turn", quarterNear, a, true},
        {"a degree off a quarter turn", quarterFar, a, false},
        {"below a degree", slightly, a, true},
        {"below a degree the other way", a, slightly, false},
        {"a degree", turnedMore, a, false},
        {"round as a square of its size", roundA, square, true},
        {"an octagon is not a round", octagon, roundA, false},
        {"a square's view of another size", square, a, false},
        {"undefined", a, 9997, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArePadsEquivalent(m_apertures, c.a, c.b), c.equivalent) << c.what;
}

TEST_F(PackageDefsTest, MissingFileWarnsWithItsPath)
{
    // Discards texts shown earlier, so that the box count below covers this read alone.
    pxtest::TakeShownTexts();
    PackageDefinitionSet set;
    const std::string path = m_folder.Path() + "/none/PackageDefs.csv";
    EXPECT_FALSE(ReadPackageDefinitionFile(set, path));
    const auto boxes = pxtest::ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Warning: Unable to open definition file: \"" + path + "\"");
    EXPECT_TRUE(set.lines.empty());
}

TEST_F(PackageDefsTest, FileWithoutDefinitionsEndsSilently)
{
    const std::string path = m_folder.Path() + "/PackageDefs.csv";
    // Binary mode keeps the mixed line ends as written on every platform. Configuration 9 is out
    // of range and B has no configuration, so none of the four lines is a definition. The newline
    // at the end does not start a fifth record.
    std::ofstream(path, std::ios::binary) << "# only a comment\r\n\r\nA,9\nB\n";
    pxtest::TakeShownTexts();
    ResetLogList();
    PackageDefinitionSet set;
    EXPECT_FALSE(ReadPackageDefinitionFile(set, path));
    EXPECT_EQ(set.lines.size(), 4u);  // every line is kept as a record
    EXPECT_TRUE(pxtest::TakeShownTexts().empty());
    EXPECT_TRUE(PackageWarnings().empty());
}

TEST_F(PackageDefsTest, LongLinesKeepTheirNumberButNotTheirText)
{
    for (size_t length : {kPkgMaxLineLength, kPkgMaxLineLength + 1}) {
        ResetLogList();
        std::string line = "A,1,,,,10,10,";
        // Pads with blanks up to the wanted length. They fall into the pad span field, which still
        // counts as empty and so adds no warning.
        line.resize(length, ' ');
        PackageDefinitionSet set;
        ReadPackageDefinitionText(set, line + "\nB,1,,,,x,10\n");
        ASSERT_EQ(set.lines.size(), 2u);
        EXPECT_EQ(set.lines[0].valid, length == kPkgMaxLineLength) << length;
        BuildPackageDefinitions(set, 0);
        const auto warnings = PackageWarnings();
        ASSERT_FALSE(warnings.empty());
        EXPECT_EQ(warnings.back(), "Invalid pitch line 2");
        if (length > kPkgMaxLineLength)
            EXPECT_EQ(warnings.front(), "Package definition line 1 is longer than 4096 characters and is not read");
        else
            EXPECT_EQ(warnings.size(), 1u);
    }
}

// Lines past the limit are counted but get no record, and the warning names how many were left
// out. Reading returns false in both rounds because comment lines hold no definition, not because
// of the limit.
TEST_F(PackageDefsTest, LineCountIsBounded)
{
    for (size_t lines : {kPkgMaxLines, kPkgMaxLines + 2}) {
        ResetLogList();
        std::string text;
        for (size_t i = 0; i < lines; ++i)
            text += "#\n";
        PackageDefinitionSet set;
        EXPECT_FALSE(ReadPackageDefinitionText(set, text));
        EXPECT_EQ(set.lines.size(), kPkgMaxLines);
        const auto warnings = PackageWarnings();
        if (lines > kPkgMaxLines)
            EXPECT_EQ(warnings, std::vector<std::string>{
                                    "Package definitions: only the first 100000 lines are read; 2 more are not"});
        else
            EXPECT_TRUE(warnings.empty());
    }
}

// The twelfth field holds a name followed by a shape record, and both are needed. With the name
// alone, or with a number that is no shape kind, the name stays 0, the value for no name, and the
// line still makes its definition.
TEST_F(PackageDefsTest, AStencilShapeNeedsANameAndAShape)
{
    CStencilShape oblong;
    oblong.kind = kShapeOblong;
    const std::string record = FormatShapeRecord(oblong);
    PackageDefinitionSet set =
        Built("A,1,,,,10,10,,,,,Paste " + record + "\nB,1,,,,10,10,,,,,Paste\nC,1,,,,10,10,,,,,Paste 21\n", 0);
    ASSERT_EQ(set.defs.size(), 3u);
    EXPECT_STREQ(StringPtr(set.defs[0]->stencilShapeName), "Paste");
    EXPECT_EQ(set.defs[0]->stencilShape.kind, kShapeOblong);
    EXPECT_EQ(set.defs[1]->stencilShapeName, 0u);
    EXPECT_EQ(set.defs[2]->stencilShapeName, 0u);  // a shape of no kind is no shape
}

TEST_F(PackageDefsTest, ShippedFileReadsWithoutAWarning)
{
    const std::string path = PackageDefinitionFilePath();
    // The user's folder is the test's own and holds no PackageDefs.csv, so the path falls back to
    // the shipped resource.
    EXPECT_EQ(path, std::string(PRADELIX_RESOURCE_DIR) + "/PackageDefs.csv");
    ResetLogList();
    PackageDefinitionSet set;
    ASSERT_TRUE(ReadPackageDefinitionFile(set, path));
    ASSERT_TRUE(BuildPackageDefinitions(set, 2540));
    EXPECT_TRUE(PackageWarnings().empty());
    std::vector<std::string> names;
    for (const auto& line : set.lines)
        if (line.valid)
            names.push_back(line.fields[0]);
    for (const char* name : {"0201", "0402", "0603", "0805", "1206", "SOT-23", "SOIC", "TSSOP", "QFP-0.5"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    // No pair of pads fits two two-pin sizes: the pitches, or else the pad sizes, keep apart.
    std::vector<const CPackageDef*> chips;
    for (const auto& d : set.defs)
        if (d->GetConfiguration() == kPkg2Pin)
            chips.push_back(d.get());
    // Ranges that only touch still overlap, as their ends belong to them. Two chip sizes need just
    // one of the three measures apart, because a pair of pads has to fit all of them.
    auto apart = [](const PkgRange& a, const PkgRange& b) { return a.max < b.min || b.max < a.min; };
    for (size_t i = 0; i < chips.size(); ++i)
        for (size_t j = i + 1; j < chips.size(); ++j)
            EXPECT_TRUE(apart(chips[i]->pitch, chips[j]->pitch) || apart(chips[i]->padPitchDim, chips[j]->padPitchDim) ||
                        apart(chips[i]->padSpanDim, chips[j]->padSpanDim))
                << StringPtr(chips[i]->name) << " " << StringPtr(chips[j]->name);
    const size_t before = set.defs.size();
    SortPackageDefinitions(set);
    // An unchanged count after sorting means that the shipped file defines nothing twice.
    EXPECT_EQ(set.defs.size(), before);
}

// The existence of the file in the user's folder decides; its content is not read here.
TEST_F(PackageDefsTest, UsersCopyComesFirst)
{
    const std::string own = JoinPath(ApplicationDataFolder(), "PackageDefs.csv");
    std::ofstream(own, std::ios::binary) << "Mine,1,,,,10,10\n";
    EXPECT_EQ(PackageDefinitionFilePath(), own);
}

}  // namespace pkgdefs_test
