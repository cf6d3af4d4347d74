// Numbers, names and angles of the ODB++(X) file.
#include <gtest/gtest.h>

#include "io/odbx/write/OdbxNames.h"

TEST(OdbxNames, MilsCutTrailingZerosAndPoint)
{
    const std::pair<int64_t, const char*> cases[] = {{254000, "100"}, {12700, "5"},   {1270, "0.5"}, {2540, "1"},
                                                     {1, "0"},        {-1, "-0"},     {-2540, "-1"}, {3810, "1.5"},
                                                     {2540000, "1000"}, {0, "0"},     {3, "0.001"},  {-3810, "-1.5"}};
    // Values are rounded to three decimals, then trailing zeros and a bare point are cut. One unit
    // is 0.0004 mil and gives "0", three units are 0.0012 and give "0.001". The sign survives
    // rounding, hence "-0".
    for (const auto& [units, text] : cases)
        EXPECT_EQ(FormatMils(units), text) << units;
    EXPECT_EQ(FormatRoundSymbol(25400), "r10");
    EXPECT_EQ(FormatRoundSymbol(1270), "r0.5");
}

TEST(OdbxNames, SafeNames)
{
    // Each byte other than a letter, digit, hyphen or underscore becomes an underscore, so a
    // two-byte UTF-8 letter becomes two. "N_" goes in front unless the name starts with a letter.
    const std::pair<const char*, const char*> cases[] = {
        {"GND", "GND"}, {"+5V", "N__5V"}, {"net 1", "net_1"}, {"12", "N_12"}, {"", "N_"}, {"_5V", "N__5V"},
        {"a-b_c", "a-b_c"}, {"\xc3\xa9t\xc3\xa9", "N___t__"}, {"<unnamed>", "N__unnamed_"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(MakeODBXName(in), out) << in;
}

TEST(OdbxNames, CollidingNetsStayApart)
{
    COdbxNetNames names;
    EXPECT_EQ(names.NameOf("+5V"), "N__5V");
    EXPECT_EQ(names.NameOf("_5V"), "N__5V_2");
    EXPECT_EQ(names.NameOf("+5V"), "N__5V");
    // A design net already named like a suffixed one keeps apart as well.
    EXPECT_EQ(names.NameOf("N__5V_2"), "N__5V_2_2");
    EXPECT_EQ(names.NameOf("GND"), "GND");
}

TEST(OdbxNames, AnglesInZeroTo360)
{
    // Rounding to one decimal comes before the wrap: 359.96 rounds to 360.0 and so must become
    // "0.0".
    const std::pair<double, const char*> cases[] = {{270, "270.0"}, {450, "90.0"},  {-90, "270.0"}, {360, "0.0"},
                                                    {0, "0.0"},     {359.96, "0.0"}, {359.94, "359.9"}, {-0.01, "0.0"},
                                                    {720.5, "0.5"}, {315, "315.0"}};
    for (const auto& [deg, text] : cases)
        EXPECT_EQ(FormatOdbxAngle(deg), text) << deg;
}
