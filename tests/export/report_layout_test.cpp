// The report layout rules: labels with a colon, the title size that fits its bar, and table fonts
// that shrink (then use the short headings) until the columns fit.
#include <gtest/gtest.h>

#include "io/export/plot/ReportLayout.h"

namespace {

// Every character as wide as the point size, lines 1.2 times as high.
class CFixedMeasure : public ITextMeasure {
public:
    int TextWidth(std::string_view text, int points, bool) const override
    {
        return static_cast<int>(text.size()) * points;
    }
    int TextHeight(int points, bool) const override { return points * 12 / 10; }
};

}  // namespace

TEST(ReportLayout, LabelsWithColon)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Layer ", "Layer:"}, {"Count7", "Count7:"}, {"Done:", "Done:"}, {"Ratio %", "Ratio %"}, {"  ", ""}};
    for (auto [in, out] : cases)
        EXPECT_EQ(LabelWithColon(in), out) << in;
}

TEST(ReportLayout, TitleSizeFitsTheBar)
{
    CFixedMeasure m;
    EXPECT_EQ(TitleFontSize(m, "Stackup Report", 40, 1000), 28);
    EXPECT_EQ(TitleFontSize(m, "Stackup Report", 30, 1000), 24);  // 26 is 31 high
    EXPECT_EQ(TitleFontSize(m, std::string(500, 'x'), 40, 1000), 12);
}

TEST(ReportLayout, TableFontShrinksThenShortHeadings)
{
    CFixedMeasure m;
    std::vector<tagREPORTPRINTCOLUMN> columns = {{"Layer Name", "Lyr"}, {"Thickness", "Th"}, {"Hidden", "", true}};
    // 19 characters and 4 margins of 2: 10 points fit 198 pixels.
    EXPECT_EQ(FitTableFont(m, columns, 12, 198, 2), 10);
    EXPECT_EQ(columns[0].width, 104);
    // Too narrow for the long headings even at 6 points: the short ones.
    EXPECT_EQ(FitTableFont(m, columns, 12, 80, 2), 12);
    EXPECT_EQ(columns[0].heading, "Lyr");
    EXPECT_EQ(FitTableFont(m, columns, 12, 10, 2), 6);
    LayoutTableColumns(columns, 100, 300);
    EXPECT_EQ(columns[0].left, 100);
    EXPECT_EQ(columns[1].left, columns[0].right + 1);
    EXPECT_EQ(columns[1].right, 300);
}
