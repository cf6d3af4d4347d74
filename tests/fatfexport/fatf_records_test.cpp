/*
 * Checks how lengths, net records, job names and settings are turned into FATF text and back. The
 * record tests compare fixed inputs with exact results, mostly from tables whose failure messages
 * show the input. Lengths are whole database units, 2540 to the mil, so the expected numbers can
 * be worked out by hand. For long net records the pieces are also joined again and must give the
 * input back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/fatf/FatfRecords.h"
#include "io/fatf/FatfSettings.h"

namespace {

TEST(FatfRecords, FileUnitsRoundHalvesAwayFromZero)
{
    // Expected is value / 2540 at scale 0, with ten times finer steps at 1 and 2. The largest
    // 32-bit length at scale 2 is 2147483647 / 25.4 = 84546600.3, which still fits an int.
    struct Case {
        long long value;
        int units;
        int expected;
    } cases[] = {
        {-1270, 0, -1},  // -0.5 mil
        {1270, 0, 1},
        {1269, 0, 0},
        {-1269, 0, 0},
        {25400, 2, 1000},  // 10 mil at 1/100000 inch
        {25400, 1, 100},
        {25400, 0, 10},
        {0, 0, 0},
        {2147483647LL, 2, 84546600},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FatfFileUnits(c.value, FatfUnitScale(c.units)), c.expected) << c.value << " at " << c.units;
}

TEST(FatfRecords, UnitsLines)
{
    EXPECT_STREQ(FatfUnitsLine(0), ":UNITS = 1/1000 INCH;");
    EXPECT_STREQ(FatfUnitsLine(1), ":UNITS = 1/10000 INCH;");
    EXPECT_STREQ(FatfUnitsLine(2), ":UNITS = 1/100000 INCH;");
    EXPECT_STREQ(FatfUnitsLine(7), ":UNITS = 1/1000 INCH;");
}

std::string Pins(int count)
{
    // The head is 12 characters and the pairs take 8, or 9 once the second number reaches 10. The
    // comma after the last pair is dropped before the record is closed.
    std::string r = "12,\"NET\",S,(";
    for (int i = 0; i < count; ++i)
        r += "(" + std::to_string(100 + i) + "," + std::to_string(i + 1) + "),";
    r.pop_back();
    return r + ");";
}

TEST(FatfRecords, WrapKeepsShortRecordsOnOneLine)
{
    const std::string r129(129, 'x');
    EXPECT_EQ(WrapFatfRecord(r129), std::vector<std::string>{r129});
    // 130 characters without a ")," cannot be cut: still one line.
    const std::string r130(130, 'x');
    EXPECT_EQ(WrapFatfRecord(r130), std::vector<std::string>{r130});
}

TEST(FatfRecords, WrapCutsLongNetRecordsAfterTheLastPairBeforeColumn124)
{
    const std::string record = Pins(60);
    // With these pairs the first line ends at 120 characters and the full continuation lines carry
    // 117 after their four blanks, because one more pair would put its ")" at index 127 or 124.
    const std::vector<std::string> lines = WrapFatfRecord(record);
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (i > 0) {
            ASSERT_EQ(line.substr(0, 4), "    ") << i;
            joined += line.substr(4);
        } else {
            joined += line;
        }
        if (i + 1 < lines.size()) {
            EXPECT_EQ(line.substr(line.size() - 2), "),") << i;
            // The ")" of the cut lies before index 124 of the text the line began with.
            const size_t own = i > 0 ? line.size() - 4 : line.size();
            EXPECT_LT(own - 2, 124u) << i;
            // The next pair would have passed the index.
            EXPECT_GT(own + 8, 124u) << i;
        }
    }
    EXPECT_EQ(joined, record);
    EXPECT_LT(lines.back().size() - 4, 124u);
}

// Both slash kinds separate folders, and a dot in a folder name does not count: "/a.b/noext" gives
// "noext".
TEST(FatfRecords, JobNameIsTheFileNameBeforeItsFirstDot)
{
    struct Case {
        const char* path;
        const char* job;
    } cases[] = {
        {"/home/a/board.rev2.prdx", "board"},
        {"C:\\jobs\\board.rev2.prdx", "board"},
        {"board.prdx", "board"},
        {"/a.b/noext", "noext"},
        {"", ""},
        {"/folder/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FatfJobName(c.path), c.job) << c.path;
}

// The whole text must be a finite number of mils, zero or more, with blanks around it allowed. One
// mil is 2540 units, so 845467 would need 2147486180, just over the 32-bit limit.
TEST(FatfSettings, ThicknessParsedBounded)
{
    struct Case {
        const char* text;
        int expected;  // -1: refused
    } cases[] = {
        {"62.5", 158750},
        {"125", 317500},
        {" 10 ", 25400},
        {"0", 0},
        {"845466", 2147483640},  // the last whole mil within 32 bits
        {"845467", -1},  // beyond 32 bits
        {"1e300", -1},
        {"-1", -1},
        {"abc", -1},
        {"12abc", -1},
        {"", -1},
        {"nan", -1},
        {"inf", -1},
    };
    for (const Case& c : cases) {
        const auto v = ParseFatfThicknessMils(c.text);
        if (c.expected < 0)
            EXPECT_FALSE(v.has_value()) << c.text;
        else
            EXPECT_EQ(v.value_or(-1), c.expected) << c.text;
    }
}

TEST(FatfSettings, ThicknessShownInMils)
{
    EXPECT_EQ(FormatFatfThicknessMils(317500), "125");
    EXPECT_EQ(FormatFatfThicknessMils(158750), "62.5");
    EXPECT_EQ(FormatFatfThicknessMils(0), "0");
}

TEST(FatfSettings, StoredUnits)
{
    EXPECT_EQ(FatfUnitsFromStored(1000), 0);
    EXPECT_EQ(FatfUnitsFromStored(10000), 1);
    EXPECT_EQ(FatfUnitsFromStored(100000), 2);
    // A stored value outside the three known ones falls back to unit 0.
    EXPECT_EQ(FatfUnitsFromStored(5), 0);
    for (int u = 0; u < 3; ++u)
        EXPECT_EQ(FatfUnitsFromStored(FatfUnitsToStored(u)), u);
}

}  // namespace
