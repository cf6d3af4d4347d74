// "Select Columns to Print": ticks from the flags, a click flipping one row or every selected row
// with it, the all button, and OK refused while nothing is ticked. "Select Footprints": ticks from
// the footprints' flags, sorting by name or pins, OK writing the flags in the footprints' order.
#include <gtest/gtest.h>

#include "commands/edit/TickList.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class TickListTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    pxtest::TempFolder m_folder{"ticklist"};
};

}  // namespace

TEST_F(TickListTest, ClicksFlipOneRowOrAllSelectedRowsAndTheButtonFollows)
{
    std::vector<bool> flags{false, false, false, false};
    CSelectPrintColumnModel model("Print", {"Ref", "X", "Y", "Side"}, flags);
    EXPECT_EQ(model.Title(), "Print");
    EXPECT_EQ(model.ButtonText(), "Select All");
    model.Click(1);
    EXPECT_EQ(model.Ticks(), (std::vector<bool>{false, true, false, false}));
    // Three selected rows take the clicked one's new tick.
    model.Click(2, {0, 2, 3});
    EXPECT_EQ(model.Ticks(), (std::vector<bool>{true, true, true, true}));
    // A click outside the selection flips only itself.
    model.Click(1, {0, 2});
    EXPECT_EQ(model.Ticks(), (std::vector<bool>{true, false, true, true}));
    model.Click(7);  // no such row
    model.PressButton();
    EXPECT_EQ(model.ButtonText(), "Un-Select All");
    EXPECT_EQ(model.Ticks(), (std::vector<bool>{true, true, true, true}));
    model.PressButton();
    EXPECT_EQ(model.Ticks(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(TickListTest, OkWantsOneTickAndWritesTheFlags)
{
    std::vector<bool> flags{true, false};
    CSelectPrintColumnModel model("Columns", {"A", "B"}, flags);
    EXPECT_EQ(model.ButtonText(), "Un-Select All");
    model.Click(0);
    const size_t boxes = HeadlessUiPort().Messages().size();
    EXPECT_FALSE(model.Ok());
    ASSERT_EQ(HeadlessUiPort().Messages().size(), boxes + 1);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Warning");
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "At least one column must be selected.");
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));
    model.Click(1);
    EXPECT_TRUE(model.Ok());
    EXPECT_EQ(flags, (std::vector<bool>{false, true}));
}

TEST_F(TickListTest, FootprintsSortByNameOrPinsAndOkWritesEachFootprintsFlag)
{
    std::vector<tagFOOTPRINTCHOICE> footprints{{"soic8", 8, false}, {"QFP44", 44, true}, {"r0603", 2, false}};
    CSelectFootPrintsModel model(footprints);
    EXPECT_EQ(model.Names(), (std::vector<std::string>{"soic8", "QFP44", "r0603"}));
    EXPECT_EQ(model.PinsText(1), "44");
    EXPECT_EQ(model.ButtonText(), "Un-Select All");
    struct Case {
        int column;
        std::vector<int> rows;
    } sorts[] = {
        {1, {2, 0, 1}},  // pins as numbers: 2, 8, 44
        {1, {1, 0, 2}},  // the same header again: reversed
        {0, {1, 2, 0}},  // names without case: QFP44, r0603, soic8; then reversed; 5 is no column
        {0, {0, 2, 1}}, {5, {0, 2, 1}},
    };
    for (const Case& c : sorts) {
        model.Sort(c.column);
        EXPECT_EQ(model.RowFootprints(), c.rows) << c.column;
    }
    // The ticks move with their rows: row 0 shows soic8 now.
    EXPECT_EQ(model.Ticks(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(model.PinsText(0), "8");
    model.Click(0);
    model.Click(2);
    model.Ok();
    EXPECT_TRUE(footprints[0].selected);
    EXPECT_FALSE(footprints[1].selected);
    EXPECT_FALSE(footprints[2].selected);
    std::vector<tagFOOTPRINTCHOICE> none{{"a", 1, false}};
    EXPECT_EQ(CSelectFootPrintsModel(none).ButtonText(), "Select All");
}
