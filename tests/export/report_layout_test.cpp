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

namespace {

class CPageLog final : public IReportPages {
public:
    void StartPage() override { events += "S"; }
    void EndPage() override { events += "E"; }
    std::string events;
};

}  // namespace

TEST(ReportPages, MetricsAtThreeHundredDpi)
{
    // Letter at 300 dpi.
    const tagREPORTMETRICS m = ReportMetrics(2550, 3300, 300, 300);
    EXPECT_EQ(m.left, 150);
    EXPECT_EQ(m.top, 150);
    EXPECT_EQ(m.right, 2400);
    EXPECT_EQ(m.bottom, 3150);
    EXPECT_EQ(m.gap, 19);
    EXPECT_EQ(m.paragraph, 75);
    EXPECT_EQ(m.barHeight, 113);
    EXPECT_EQ(m.indent, 38);
    EXPECT_EQ(m.cellMargin, 9);
    EXPECT_EQ(m.points, 4);
    EXPECT_EQ(m.penWidth, 5);
}

TEST(ReportPages, TheFlowStartsPagesWhereBlocksDoNotFit)
{
    CPageLog log;
    CReportPageFlow flow(ReportMetrics(1000, 1000, 100, 100), log);  // printable 50..950
    flow.Begin();
    EXPECT_EQ(flow.CurrentY(), 50);
    // A paragraph at the top of the page is nothing.
    flow.NextParagraph();
    EXPECT_EQ(flow.CurrentY(), 50);
    tagREPORTRECT row, cell;
    EXPECT_FALSE(flow.ReserveRow(100, 10, row, {&cell}));
    EXPECT_EQ(row.top, 60);
    EXPECT_EQ(row.bottom, 160);
    EXPECT_EQ(cell.top, 60);
    EXPECT_EQ(cell.bottom, 160);
    EXPECT_EQ(flow.CurrentY(), 160);
    flow.NextParagraph();
    EXPECT_EQ(flow.CurrentY(), 185);
    // EnsureSpace leaves current y where it is.
    tagREPORTRECT block;
    EXPECT_FALSE(flow.EnsureSpace(700, block));
    EXPECT_EQ(block.top, 191);
    EXPECT_EQ(flow.CurrentY(), 185);
    EXPECT_TRUE(flow.EnsureSpace(800, block));
    EXPECT_EQ(block.top, 50);
    EXPECT_EQ(log.events, "SES");
    // Exactly to the bottom still fits; one more does not.
    flow.SetCurrentY(850);
    EXPECT_FALSE(flow.NeedSpace(100));
    EXPECT_TRUE(flow.NeedSpace(101));
    EXPECT_EQ(flow.CurrentY(), 50);
    EXPECT_EQ(flow.Pages(), 3);
}
