// The D-Code View: its rows and texts, "n/a" where an aperture has no angle, in-place edits,
// sorting by a header, finding a text, deleting without a prompt, and the column layout text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "commands/edit/ApDcodeList.h"
#include "commands/edit/ApertureSetup.h"
#include "core/Session.h"
#include "platform/UiPort.h"

namespace {

// The fixture sets up four apertures, the dialog's model and the view's model over one list, so
// that an edit or a deletion made through the view can be checked in the list and a selection in
// the dialog. The apertures are chosen to differ: D10 and D11 are in use while D12 and D13 are
// not, and the two donuts differ only in their shape argument.
class ApDcodeListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSession();
        HeadlessUiPort().Clear();
        list.SetAperture(10, new CApRound(25400));
        list.SetAperture(11, new CApRectangle(50800, 25400));
        list.SetAperture(12, new CApDonut(50800, 25400, ApShapeSquare));
        list.SetAperture(13, new CApDonut(50800, 25400, ApShapeRound));
        list.GetAt(10)->SetUseCount(2);
        list.GetAt(11)->SetUseCount(1);
        list.GetAt(11)->SetType(ApTypeSMT);
        // Rotation is held in thousandths of a degree, so this 30000 shows as "30" in the Angle
        // column.
        list.GetAt(11)->SetRotation(30000);
        dialog.Start();
        view.Fill();
    }
    void TearDown() override
    {
        dialog.Cancel();
        HeadlessUiPort().Clear();
        ResetSession();
    }
    std::vector<std::string> Row(int dcode) const
    {
        std::vector<std::string> out;
        // Column 0 is left out, so the expected rows begin with the D-code text and have five
        // entries.
        for (int c = 1; c < CApDcodeListModel::kColumnCount; ++c)
            out.push_back(view.CellText(view.FindRow(dcode), c));
        return out;
    }
    CApertureList list{false};
    CApertureSetupModel dialog{list, 0};
    // The dialog refers to the list and the view to both, so the three must stay declared in this
    // order.
    CApDcodeListModel view{list, dialog};
};

TEST_F(ApDcodeListTest, RowsShowNotApplicableWhereThereIsNoAngle)
{
    EXPECT_EQ(view.Rows(), (std::vector<int>{10, 11, 12, 13}));
    using V = std::vector<std::string>;
    EXPECT_EQ(Row(10), (V{"D10", "n/a", "n/a", "ThruHole", "Transparent"}));
    EXPECT_EQ(Row(11), (V{"D11", "30", "N", "SMT", "Transparent"}));
    EXPECT_EQ(Row(12), (V{"D12", "0", "N", "ThruHole", "Transparent"}));
    // D13 has the round shape argument and so no angle or mirror to show, whereas D12 with the
    // square one shows "0" and "N".
    EXPECT_EQ(Row(13), (V{"D13", "n/a", "n/a", "ThruHole", "Transparent"}));
    EXPECT_EQ(view.CellShade(0, CApDcodeListModel::kAngle), CApDcodeListModel::kNotApplicable);
    // Row 2 is D12, which was given no use count, and that shades a cell even where its value
    // applies.
    EXPECT_EQ(view.CellShade(2, CApDcodeListModel::kType), CApDcodeListModel::kUnused);
    EXPECT_EQ(view.CellShade(1, CApDcodeListModel::kAngle), CApDcodeListModel::kNormal);
    EXPECT_FALSE(view.CanEdit(0, CApDcodeListModel::kAngle));
    EXPECT_FALSE(view.CanEdit(1, CApDcodeListModel::kDCode));
    EXPECT_TRUE(view.CanEdit(2, CApDcodeListModel::kMirror));
}

TEST_F(ApDcodeListTest, CellsEditedInPlaceChangeTheAperture)
{
    const int row = view.FindRow(12);
    view.CommitAngle(row, "45.5");
    EXPECT_EQ(list.GetAt(12)->GetRotation(), 45500);
    // Text that is no number does not keep the old angle: 45500 becomes 0.
    view.CommitAngle(row, "junk");
    EXPECT_EQ(list.GetAt(12)->GetRotation(), 0);
    view.CommitAngle(row, "1e300");  // no turn a field holds: unchanged
    EXPECT_EQ(list.GetAt(12)->GetRotation(), 0);
    EXPECT_EQ(view.ChosenAtStart(row, CApDcodeListModel::kType), 0);
    view.CommitChoice(row, CApDcodeListModel::kType, 1);
    view.CommitChoice(row, CApDcodeListModel::kMirror, 0);
    view.CommitChoice(row, CApDcodeListModel::kDrawMode, 1);
    // Type has three choices, 0 to 2, so 7 is ignored and the row still reads the SMT set by
    // choice 1.
    view.CommitChoice(row, CApDcodeListModel::kType, 7);  // no such choice
    EXPECT_EQ(Row(12), (std::vector<std::string>{"D12", "0", "Y", "SMT", "Scratch"}));
    EXPECT_EQ(view.Choices(CApDcodeListModel::kType), (std::vector<std::string>{"ThruHole", "SMT", "Thermal"}));
}

TEST_F(ApDcodeListTest, HeadersSortAndFindGoesDownWithoutWrapping)
{
    view.SortBy(CApDcodeListModel::kDCode);
    // A second click on the same header turns the order round.
    view.SortBy(CApDcodeListModel::kDCode);
    EXPECT_EQ(view.Rows(), (std::vector<int>{13, 12, 11, 10}));
    view.SortBy(CApDcodeListModel::kAngle);
    // A new column starts ascending again even though the last sort was descending. D11 ends up
    // last because its 30 is the largest angle.
    EXPECT_FALSE(view.Descending());
    EXPECT_EQ(view.Rows().back(), 11);

    view.SortBy(CApDcodeListModel::kDCode);
    view.SelectRow(0);
    // The search ignores case here, and the row it finds becomes current in the dialog as well as
    // in the view.
    EXPECT_TRUE(view.FindText("smt", false, false, true));
    EXPECT_EQ(view.CurrentDCode(), 11);
    EXPECT_EQ(dialog.CurrentDCode(), 11);
    // D11 is the only SMT row, so searching on from it reaches the end and reports a failure
    // instead of finding D11 again.
    EXPECT_FALSE(view.FindText("smt", true, false, true));
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Text not found.");
    EXPECT_TRUE(view.FindText("D13", true, true, true));
}

TEST_F(ApDcodeListTest, DeleteTakesAnUnusedDCodeAtOnceAndFindWantsADefinedOne)
{
    view.SelectRow(view.FindRow(10));
    // Command 40001 deletes the current D-code. D10 has a use count of 2, so it is refused with a
    // box.
    EXPECT_FALSE(view.RunCommand(40001));
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "D-Code in use, unable to delete.");
    view.SelectRow(view.FindRow(13));
    EXPECT_TRUE(view.RunCommand(40001));
    EXPECT_FALSE(list.IsDefined(13));
    EXPECT_EQ(view.CurrentDCode(), 10);  // wrapped to the lowest
    EXPECT_EQ(view.Rows(), (std::vector<int>{10, 11, 12}));

    // Command 40002 asks for a D-code, so its answer must be queued before the command runs.
    HeadlessUiPort().PushStringAnswer(std::string("99"));
    EXPECT_FALSE(view.RunCommand(40002));
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Invalid D-Code...");
    HeadlessUiPort().PushStringAnswer(std::string("12"));
    EXPECT_TRUE(view.RunCommand(40002));
    EXPECT_EQ(dialog.CurrentDCode(), 12);
}

TEST_F(ApDcodeListTest, TheColumnLayoutReadsBackAndBadTextGivesTheDefaults)
{
    CApDcodeListModel::Layout layout;
    // The text is six pairs of column and width in display order, and a comma separates as well as
    // a space.
    ASSERT_TRUE(CApDcodeListModel::ParseLayout("0 120 1 40,2 30 3 30 5 50 4 60 ", layout));
    EXPECT_EQ(layout.order[4], 5);
    // Widths go by position, not by column: position 5 holds column 4 with 60, while column 5
    // stands at position 4 with 50.
    EXPECT_EQ(layout.width[5], 60);
    EXPECT_EQ(CApDcodeListModel::LayoutText(layout), "0 120 1 40 2 30 3 30 5 50 4 60 ");
    // In turn: no text, too few pairs, column 0 twice, column 9 out of range, a negative width,
    // and a column that is no number.
    for (const char* bad : {"", "0 120 1 40", "0 1 0 1 2 3 3 4 4 5 5 6", "0 1 1 2 2 3 3 4 4 5 9 6",
                            "0 -1 1 2 2 3 3 4 4 5 5 6", "x 1 1 2 2 3 3 4 4 5 5 6"})
        EXPECT_FALSE(CApDcodeListModel::ParseLayout(bad, layout)) << bad;
    const CApDcodeListModel::Layout d = CApDcodeListModel::DefaultLayout(400);
    EXPECT_EQ(d.width[1], 76);
    EXPECT_EQ(d.width[5], 96);
    // For a width of 400 this comes to 104.
    EXPECT_EQ(d.width[0], 400 - 76 - 68 - 72 - 80);
}

}  // namespace
