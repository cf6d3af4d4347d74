// Order groups of the print setup dialogs (a member unchecked, checked and moved) and the printed
// table's layout: the widest texts by length, fixed columns measured by their titles, and the
// entries placed side by side across the printable width.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "io/export/plot/PrintTableLayout.h"

namespace {

// Every character as wide as the point size.
class CTableFixedMeasure : public ITextMeasure {
public:
    int TextWidth(std::string_view text, int points, bool) const override { return int(text.size()) * points; }
    int TextHeight(int points, bool) const override { return points * 12 / 10; }
};

}  // namespace

TEST(OrderGroups, UncheckCheckAndMove)
{
    struct Case {
        const char* what;
        std::vector<int> before;
        int member;
        int op;  // 0 disable, 1 enable, 2 move to `to`
        int to;
        std::vector<int> after;
    };
    const Case cases[] = {
        // Two blocks: unchecking the first moves the second to the front.
        {"first block unchecked", {0, 1}, 0, 0, 0, {-1, 0}},
        {"second block unchecked", {0, 1}, 1, 0, 0, {0, -1}},
        {"unchecked again", {-1, 0}, 0, 0, 0, {-1, 0}},
        {"checked goes last", {-1, 0, 1}, 0, 1, 0, {2, 0, 1}},
        {"checked twice keeps its place", {0, 1}, 1, 1, 0, {0, 1}},
        {"checked into an empty group", {-1, -1}, 1, 1, 0, {-1, 0}},
        // Entry 5 (position 4) to position 1: positions 1, 2, 3 become 2, 3, 4.
        {"moved up", {0, 1, 2, 3, 4}, 4, 2, 1, {0, 2, 3, 4, 1}},
        {"moved down", {0, 1, 2, 3, 4}, 1, 2, 3, {0, 3, 1, 2, 4}},
        {"same position", {0, 1, 2}, 1, 2, 1, {0, 1, 2}},
        {"unprinted not moved", {0, -1, 1}, 1, 2, 0, {0, -1, 1}},
        {"unprinted skipped by a move", {1, -1, 0}, 2, 2, 1, {0, -1, 1}},
        {"member out of range", {0, 1}, 5, 0, 0, {0, 1}},
    };
    for (const Case& c : cases) {
        std::vector<int> v = c.before;
        if (c.op == 0)
            DisableOrderEntry(v, c.member);
        else if (c.op == 1)
            EnableOrderEntry(v, c.member);
        else
            MoveOrderEntry(v, c.member, c.to);
        EXPECT_EQ(v, c.after) << c.what;
    }
}

TEST(OrderGroups, ChoicesAndPositions)
{
    // Four of fifteen columns printed: every choice offers 1 to 4.
    std::vector<int> columns(15, -1);
    columns[0] = 0;
    columns[3] = 2;
    columns[7] = 1;
    columns[14] = 3;
    EXPECT_EQ(OrderChoices(columns), (std::vector<std::string>{"1", "2", "3", "4"}));
    const std::vector<int> at = OrderValuesToPositions(columns);
    EXPECT_EQ(at[0], 0);
    EXPECT_EQ(at[1], 7);
    EXPECT_EQ(at[2], 3);
    EXPECT_EQ(at[3], 14);
    EXPECT_EQ(at[4], -1);
    EXPECT_TRUE(OrderChoices(std::vector<int>(2, -1)).empty());
    // Layers first, table not printed.
    EXPECT_EQ(OrderValuesToPositions({-1, 0}), (std::vector<int>{1, -1}));
}

TEST(PrintTableLayout, WidestTextsAndPlacement)
{
    PrintTableLayout layout(4);
    layout.Entries[0] = {2, 0, 0, 0, "Qty", "", false, PrintCellAlign::Right};
    layout.Entries[1] = {0, 0, 0, 0, "Pins", "", true, PrintCellAlign::Left};
    layout.Entries[2] = {1, 0, 0, 0, "Name", "", false, PrintCellAlign::Left};
    // Entry 3 has no column: the layout ends before it.
    EXPECT_EQ(layout.UsedCount(), 3);
    const std::vector<std::vector<std::string>> rows = {{"1-40", "ab", "7"}, {"1", "abcdefg", "12345"}};
    layout.MeasureWidest(int(rows.size()), [&](int r, int c) { return rows[std::size_t(r)][std::size_t(c)]; });
    EXPECT_EQ(layout.Entries[0].Widest, "12345");
    EXPECT_EQ(layout.Entries[1].Widest, "Pins");  // fixed: the title only
    EXPECT_EQ(layout.Entries[2].Widest, "abcdefg");

    const CTableFixedMeasure measure;
    // 16 characters at 10 points with 2 x 2 margin per column: 172 fits 200.
    layout.Fit(measure, 10, 100, 300, 2);
    EXPECT_EQ(layout.Points, 10);
    EXPECT_EQ(layout.Entries[0].Left, 100);
    EXPECT_EQ(layout.Entries[1].Left, layout.Entries[0].Right + 1);
    EXPECT_EQ(layout.Entries[2].Right, 300);
    EXPECT_EQ(layout.Entries[3].Width, 0);

    // Too narrow at every size for the widest texts: the titles alone (11 characters) fit at 7.
    layout.Fit(measure, 10, 0, 90, 2);
    EXPECT_EQ(layout.Points, 7);
}
