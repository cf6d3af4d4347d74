// "Select Columns to Print": ticks from the flags, a click flipping one row or every selected row
// with it, the all button, and OK refused while nothing is ticked. "Select Footprints": ticks from
// the footprints' flags, sorting by name or pins, OK writing the flags in the footprints' order;
// the rows of the design's footprint library and their marks written back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "commands/edit/TickList.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class TickListTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }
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

TEST_F(TickListTest, FootprintsOfALibraryAreListedAndTakeTheirTicksBack)
{
    CFootPrintLibrary library;
    const auto add = [&](const char* name, int pins, bool selected) {
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = name;
        fp->SetPins(std::vector<CPin>(static_cast<std::size_t>(pins)));
        fp->selected = selected ? 1 : 0;
        return library.AddFootPrint(std::move(fp));
    };
    CFootPrint* soic = add("SOIC8", 8, true);
    CFootPrint* gone = add("QFP44", 44, true);
    CFootPrint* chip = add("R0603", 2, false);
    gone->SetDeleted(true);

    std::vector<tagFOOTPRINTCHOICE> rows = FootPrintChoices(library);
    ASSERT_EQ(rows.size(), 2u);
    // The library's name order, deleted footprints left out.
    EXPECT_EQ(rows[0].name, "R0603");
    EXPECT_EQ(rows[0].pins, 2);
    EXPECT_FALSE(rows[0].selected);
    EXPECT_EQ(rows[0].number, chip->number);
    EXPECT_EQ(rows[1].name, "SOIC8");
    EXPECT_TRUE(rows[1].selected);

    CSelectFootPrintsModel model(rows);
    model.PressButton();  // one is ticked: every row cleared
    model.Click(0);
    model.Ok();
    EXPECT_TRUE(ApplyFootPrintChoices(library, rows));
    EXPECT_EQ(chip->selected, 1);
    EXPECT_EQ(soic->selected, 0);
    EXPECT_EQ(gone->selected, 1);

    // A row whose footprint went meanwhile is passed over; the others still take their ticks.
    rows[1].selected = true;
    library.RemoveFootPrint(soic);
    rows[0].selected = false;
    EXPECT_FALSE(ApplyFootPrintChoices(library, rows));
    EXPECT_EQ(chip->selected, 0);
}
