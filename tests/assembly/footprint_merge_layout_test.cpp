// The merge window's stored column layout and place, and how its panes share the width.
#include <gtest/gtest.h>

#include <string>

#include "assembly/footprints/FootPrintMergeList.h"

namespace {

// The text holds a position and a width for each column in turn, split by blanks or commas. An
// unreadable token still uses up its slot: in "x 30 1 y" the 30 remains column 0's width. A
// doubled position resets the order of all columns but no widths.
TEST(MergeColumnInfo, ReadsPairsWithMissingPartsDefaulted)
{
    struct Case {
        const char* text;
        int positions[6];
        int widths[6];
    };
    const Case cases[] = {
        {"", {0, 1, 2, 3, 4, 5}, {25, 100, 100, 130, 130, 50}},
        {"5 20 4 90 3 91 2 92 1 93 0 94", {5, 4, 3, 2, 1, 0}, {20, 90, 91, 92, 93, 94}},
        {"0,30, 1,40 ,2 , 50", {0, 1, 2, 3, 4, 5}, {30, 40, 50, 130, 130, 50}},
        // Column 2's width missing: the default; later columns keep their own index.
        {"1 30 0 40 2", {1, 0, 2, 3, 4, 5}, {30, 40, 100, 130, 130, 50}},
        // Unreadable tokens read as missing.
        {"x 30 1 y", {0, 1, 2, 3, 4, 5}, {30, 100, 100, 130, 130, 50}},
        // A position named twice: the columns' own order, the widths kept.
        {"1 30 1 40", {0, 1, 2, 3, 4, 5}, {30, 40, 100, 130, 130, 50}},
        // A position out of range reads as the column's own.
        {"9 30 1 40", {0, 1, 2, 3, 4, 5}, {30, 40, 100, 130, 130, 50}},
    };
    for (const Case& c : cases) {
        const MergeColumnLayout layout = ParseMergeColumnInfo(c.text);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(layout[static_cast<std::size_t>(i)].position, c.positions[i]) << c.text << " column " << i;
            EXPECT_EQ(layout[static_cast<std::size_t>(i)].width, c.widths[i]) << c.text << " column " << i;
        }
    }
}

TEST(MergeColumnInfo, WrittenTrimmedAndReadBack)
{
    MergeColumnLayout layout = DefaultMergeColumnLayout();
    // Columns 0 and 3 swap places, so each position is still used once. Without the matching
    // change to column 3, reading back would find a doubled position and restore the default
    // order.
    layout[0] = {3, 25};
    layout[3] = {0, 140};
    const std::string text = FormatMergeColumnInfo(layout);
    EXPECT_EQ(text, "3 25 1 100 2 100 0 140 4 130 5 50");
    const MergeColumnLayout back = ParseMergeColumnInfo(text);
    for (std::size_t i = 0; i < layout.size(); ++i) {
        EXPECT_EQ(back[i].position, layout[i].position);
        EXPECT_EQ(back[i].width, layout[i].width);
    }
}

TEST(MergeWindowPlace, FourNumbersOrNothing)
{
    MergeWindowPlace place;
    ASSERT_TRUE(ParseMergeWindowPlace("10 -20 900 500", place));
    EXPECT_EQ(place.left, 10);
    EXPECT_EQ(place.top, -20);
    EXPECT_EQ(place.width, 900);
    EXPECT_EQ(place.height, 500);
    EXPECT_EQ(FormatMergeWindowPlace(place), "10 -20 900 500");
    // Exactly four whole numbers are needed, with no trailing characters and a width above zero.
    // 99999999999 doesn't fit an int and is refused as well.
    for (const char* bad : {"", "10 20 900", "10 20 900 500 7", "10 20 0 500", "a b c d", "10 20 900 500x",
                            "1 2 99999999999 4"}) {
        // Filled beforehand to show that a failed parse leaves the caller's place untouched.
        MergeWindowPlace kept{1, 2, 3, 4};
        EXPECT_FALSE(ParseMergeWindowPlace(bad, kept)) << bad;
        EXPECT_EQ(kept.width, 3) << bad;
    }
}

// Four gaps of 5 take 20 from the width, and the rest is split 40, 30 and 30 percent. At 1020 that
// is 1000, so the base pane starts at 5 + 400 + 5 = 410 and the import pane at 410 + 300 + 5 =
// 715.
TEST(MergePaneSplit, FortyThirtyThirtyFiveApart)
{
    const MergePaneSplit s = SplitMergePanes(1020);
    EXPECT_EQ(s.listLeft, 5);
    EXPECT_EQ(s.listWidth, 400);
    EXPECT_EQ(s.baseLeft, 410);
    EXPECT_EQ(s.baseWidth, 300);
    EXPECT_EQ(s.importLeft, 715);
    EXPECT_EQ(s.importWidth, 300);
    // 1000 - 20 = 981 shared: 392.4 -> 392, 294.3 -> 294.
    const MergePaneSplit odd = SplitMergePanes(1001);
    EXPECT_EQ(odd.listWidth, 392);
    EXPECT_EQ(odd.baseWidth, 294);
    // 985 shared: 394, 295.5 -> 296.
    EXPECT_EQ(SplitMergePanes(1005).baseWidth, 296);
    // The gaps alone need more than 10, which would leave -10 to share; the width stops at 0.
    EXPECT_EQ(SplitMergePanes(10).listWidth, 0);
}

}  // namespace
