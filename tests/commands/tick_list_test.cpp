// "Select Columns to Print": ticks from the flags, a click flipping one row or every selected row
// with it, the all button, and OK refused while nothing is ticked.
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
