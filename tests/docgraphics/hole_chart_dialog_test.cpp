// "Add Hole Chart" as a model: its layer fields, the list's header menu, what OK refuses and
// takes, and the defaults Set As Default leaves for the next chart.
#include "HoleChartFixture.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "docgraphics/HoleChartDialog.h"
#include "docgraphics/HoleChartText.h"
#include "platform/UiPort.h"

using namespace hctest;

namespace {

// Every test starts from two tools with one hit each, so a dialog over a new chart shows two rows:
// tool 1 in row 0 and tool 2 in row 1.
class HoleChartDialogTest : public HoleChartTest {
protected:
    void SetUp() override
    {
        HoleChartTest::SetUp();
        // The dialog's texts are typed and shown in the design's units and decimals, so both are
        // pinned here; a test that needs other decimals changes them before it makes its dialog.
        GetDesignEnv().Units = kUnitInch;
        GetDesignEnv().Precision = 4;
        AddTool(1, 101600);  // 0.0400 inch
        // At the same scale this is 0.0200 inch, half of tool 1, so a size read from the wrong row
        // shows up.
        AddTool(2, 50800);
        Hit(1, 0, 0);
        Hit(2, 100000, 0);
    }
};

}  // namespace

TEST_F(HoleChartDialogTest, AddProposesTheFirstDrawingLayerAndTheFirstNcLayer)
{
    GetDesignEnv().ActiveLayer = kDrill;
    CHoleChart chart;
    CHoleChartDialog dialog(Table(), chart, false);
    EXPECT_STREQ(dialog.Caption(), "Add Hole Chart");
    EXPECT_EQ(dialog.drawingLayerText, "2");
    EXPECT_EQ(dialog.drillLayerText, "1");
    EXPECT_EQ(dialog.cells.size(), 2u);
    EXPECT_EQ(dialog.cells[0][0], "T1");
    // A drawing layer holds no tool table to chart. The field then reads "Invalid" and the rows
    // are emptied too, so none of the former layer's tools stay in the list.
    dialog.SetDrillLayer(kDrawing);
    EXPECT_EQ(dialog.drillLayerText, "Invalid");
    EXPECT_FALSE(dialog.OkEnabled());
    EXPECT_TRUE(dialog.cells.empty());
    // Ok() is called although the button is disabled: the refusal has to come from Ok() itself and
    // not only from the button's state.
    EXPECT_EQ(dialog.Ok(), kHoleChartEmpty);
}

TEST_F(HoleChartDialogTest, TheLineWidthMustBeAThousandthOfAnInch)
{
    struct tagCASE {
        const char* width;
        const char* warning;
    };
    // The two widths lie on either side of the limit. 0.001 inch is 2540 database units and is
    // taken; 0.0009 is refused.
    for (const tagCASE& c : {tagCASE{"0.0009", kHoleChartLineWidthTooSmall}, tagCASE{"0.001", ""}}) {
        SCOPED_TRACE(c.width);
        CHoleChart chart;
        CHoleChartDialog dialog(Table(), chart, false);
        dialog.lineWidth = c.width;
        // Emptied after the dialog is made, so that only messages shown by Ok() are counted.
        HeadlessUiPort().Clear();
        // Ok() returns the warning's text, or an empty string when it took the fields.
        EXPECT_EQ(dialog.Ok(), c.warning);
        // The first character of an empty warning is the terminating zero, so the accepted width
        // expects no message and the refused one exactly one.
        EXPECT_EQ(HeadlessUiPort().Messages().size(), *c.warning ? 1u : 0u);
    }
}

TEST_F(HoleChartDialogTest, OkGivesTheChartTheFieldsAndTheListInItsOrder)
{
    CHoleChart chart;
    CHoleChartDialog dialog(Table(), chart, false);
    dialog.title = "Drill Chart";
    // The dialog's flag is the reverse of the chart's: switching automatic updates off must arrive
    // as frozen being true.
    dialog.automaticUpdates = false;
    const int remarks = dialog.FindColumnOfType(HCC_REMARKS);
    dialog.RenameColumn(remarks, "Hole Notes");
    dialog.SetAll(remarks, "deburr");
    ASSERT_EQ(dialog.Ok(), "");
    EXPECT_EQ(chart.title, "Drill Chart");
    EXPECT_TRUE(chart.frozen);
    EXPECT_EQ(chart.drillLayerId, Drill().ID);
    EXPECT_EQ(chart.drawingLayerId, Drawing().ID);
    // The column is looked up again by its type, since an index of the dialog's list is not one of
    // the chart's. The assertion matters because -1 cast to size_t would index far past the end.
    const int at = chart.FindColumn(HCC_REMARKS);
    ASSERT_GE(at, 0);
    EXPECT_EQ(chart.columns[static_cast<std::size_t>(at)].label, "Hole Notes");
    EXPECT_EQ(Column(chart, HCC_REMARKS), (std::vector<std::string>{"deburr", "deburr"}));
}

TEST_F(HoleChartDialogTest, TheHeaderMenuAddsOnlyOneColumnOfAKindButAnyNumberOfUserColumns)
{
    CHoleChart chart;
    CHoleChartDialog dialog(Table(), chart, false);
    // A Size column is already in the list, so a second one is refused.
    EXPECT_FALSE(dialog.AddColumn(HCC_SIZE, 1));
    EXPECT_TRUE(dialog.AddColumn(HCC_USER, 1));
    EXPECT_TRUE(dialog.AddColumn(HCC_USER, 1));
    EXPECT_FALSE(dialog.DeleteColumn(dialog.FindColumnOfType(HCC_SYMBOL)));
    EXPECT_FALSE(dialog.DeleteColumn(0)) << "the Tool column stays";
    const int fhs = dialog.FindColumnOfType(HCC_FHS);
    // The FHS column has to go before it can be added again, because a second one of its kind
    // would be refused. The new one is put at position 2, which is why its cell is read at index 2
    // below.
    ASSERT_TRUE(dialog.DeleteColumn(fhs));
    ASSERT_TRUE(dialog.AddColumn(HCC_FHS, 2));
    EXPECT_EQ(dialog.cells[0][2], FormatCoord(101600)) << "a new FHS column shows each tool's hole size";
}

TEST_F(HoleChartDialogTest, FhsFromSizeMinusAnAmountUsesTheDesignsDecimals)
{
    // Lowered before the dialog is made. 0.0400 minus 0.005 then reads "0.035"; with the four
    // decimals of the set-up it would have a fourth digit, even though the typed cell has four.
    GetDesignEnv().Precision = 3;
    CHoleChart chart;
    CHoleChartDialog dialog(Table(), chart, false);
    const int size = dialog.FindColumnOfType(HCC_SIZE);
    dialog.cells[0][static_cast<std::size_t>(size)] = "0.0400";
    ASSERT_TRUE(dialog.SetFhsToSizeMinus("0.005"));
    EXPECT_EQ(dialog.cells[0][static_cast<std::size_t>(dialog.FindColumnOfType(HCC_FHS))], "0.035");
    // A text that is no number is refused through the return value.
    EXPECT_FALSE(dialog.SetFhsToSizeMinus("much"));
}

TEST_F(HoleChartDialogTest, TheSymbolAfterTheLastOfTheLibraryIsTheLetterA)
{
    CHoleChart chart;
    CHoleChartDialog dialog(Table(), chart, false);
    const int at = dialog.FindColumnOfType(HCC_SYMBOL);
    const int symbols = HoleChartSymbolCount();
    // Symbols count from 0, so the index equal to the count is the first one past the library.
    // With five symbols, 5 gives the letter "A" and 4 gives the text "4".
    dialog.ChooseSymbol(0, symbols);
    EXPECT_EQ(dialog.cells[0][static_cast<std::size_t>(at)], "A");
    dialog.ChooseSymbol(0, symbols - 1);
    EXPECT_EQ(dialog.cells[0][static_cast<std::size_t>(at)], std::to_string(symbols - 1));
}

TEST_F(HoleChartDialogTest, SetAsDefaultLeavesOnlyItsColumnsAndTheNextChartTakesThem)
{
    // Eight columns of an earlier default are stored first, more than this test will save, so that
    // leftovers would be noticed.
    for (int n = 0; n < 8; ++n)
        ProfilePutString("HoleCharts", "Col " + std::to_string(n), "6 \"Old\" 0");
    CHoleChart chart;
    CHoleChartDialog dialog(Table(), chart, false);
    // Columns are taken off the right end until six remain. The assertion also ends the loop if a
    // column refuses to go; otherwise the size would never drop.
    while (dialog.columns.size() > 6)
        ASSERT_TRUE(dialog.DeleteColumn(static_cast<int>(dialog.columns.size()) - 1));
    // Dialog column 2 becomes entry 1 of the stored layout, because the Tool column at index 0 is
    // not stored. For the same reason six dialog columns leave five entries.
    dialog.RenameColumn(2, "Drill Size");
    dialog.lineWidth = "0.005";
    dialog.SetAsDefault();
    // Col 0 to Col 4 hold the new layout, and Col 5 to Col 7 must have been emptied, or the next
    // chart would get old columns at its end.
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(ProfileGetString("HoleCharts", "Col " + std::to_string(n)).empty(), n >= 5) << n;
    EXPECT_EQ(DefaultHoleChartLayout().size(), 5u);
    EXPECT_EQ(DefaultHoleChartLayout()[1].label, "Drill Size");
    CHoleChart next;
    // 0.005 inch times 2540000 units per inch is 12700. The chart has it from its constructor,
    // without a dialog.
    EXPECT_EQ(next.symbolLineWidth, 12700);
    EXPECT_EQ(next.drillLayerId, Drill().ID) << "the drill layer of the defaults, an NC layer";
    // After the reset the layout has to come from the stored settings, not from what SetAsDefault
    // left in memory.
    ResetSession();
    EXPECT_EQ(DefaultHoleChartLayout()[1].label, "Drill Size") << "read back from the settings";
}
