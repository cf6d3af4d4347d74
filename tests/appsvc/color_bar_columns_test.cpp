// The colour bar's stored columns: pairs of order and width round-trip; a repeated or missing
// order, a width out of range or stray text leaves the defaults.
#include <gtest/gtest.h>

#include "appsvc/ColorBarColumns.h"

namespace {

TEST(ColorBarColumnsTest, FourPairsRoundTrip)
{
    const auto columns = ParseColorBarColumns("3 30, 0 20, 1 20, 2 100");
    ASSERT_TRUE(columns.has_value());
    EXPECT_EQ(columns->order, (std::array<int, 4>{3, 0, 1, 2}));
    EXPECT_EQ(columns->width, (std::array<int, 4>{30, 20, 20, 100}));
    EXPECT_EQ(FormatColorBarColumns(*columns), "3 30 0 20 1 20 2 100 ");
    EXPECT_EQ(ParseColorBarColumns(FormatColorBarColumns(*columns)), columns);
}

TEST(ColorBarColumnsTest, BadTextIsRefused)
{
    for (const char* text : {"", "0 40 1 20 2 20", "0 40 0 20 2 20 3 120", "0 40 1 20 2 20 4 120",
                             "0 -1 1 20 2 20 3 120", "0 40 1 20 2 20 3 10001", "0 40 1 20 2 20 3 120 5",
                             "0 40x 1 20 2 20 3 120", "0 40 1 20 2 20 3 99999999999999999999"})
        EXPECT_FALSE(ParseColorBarColumns(text).has_value()) << text;
}

}  // namespace
