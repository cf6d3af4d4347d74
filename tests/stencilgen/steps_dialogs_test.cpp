// The step dialogs' models: the thickness table edits a working copy that only OK hands over,
// with its questions; the definition, corner radius and outline dialogs check and store.
#include <fstream>
#include <string>
#include <vector>

#include "StepsFixture.h"
#include "appsvc/Units.h"
#include "stencil/steps/StepDialogs.h"

namespace {

// The tests put a dialog model on top of the design's list or a settings struct, work it through
// method calls, then compare the model's copy, the stored data and the messages shown. Questions
// are answered by the headless UI port, so an answer has to be queued before the call that asks.
// The fixture fixes the thickness unit and its decimals after the base SetUp, which gives typed
// and shown texts one meaning: "0.2" is 20000 and 15240 shows as "0.152".
class StepDialogsTest : public StepsTest {
protected:
    void SetUp() override
    {
        StepsTest::SetUp();
        GetDesignEnv().StencilThicknessUnits = 3;
        GetDesignEnv().StencilThicknessPrecision = 3;
        // The tests count messages from zero, so those left by an earlier test have to go first.
        HeadlessUiPort().Clear();
    }
    std::vector<int> Thicknesses(const std::vector<CST_Data>& list) const
    {
        std::vector<int> out;
        for (const CST_Data& r : list)
            out.push_back(r.Thickness);
        return out;
    }
    std::string StiFile()
    {
        const std::string path = m_folder / "more.sti";
        // The thickness is in hex: 3b88 is 15240, equal to a row the calling test already has.
        // Binary mode keeps the \r\n as written, and the temporary stream closes the file at the
        // end of this statement, before the path is used.
        std::ofstream(path, std::ios::binary) << "Stencil Step Thickness Information\tVersion 1.0\r\n$StencilStepData\r\n"
                                                 "\tThicknessData2 7 3b88 1 0 16 1 1 1 1 {} {} {} {} {}\r\n$End\r\n";
        return path;
    }
};

TEST_F(StepDialogsTest, CancelAfterAddDeleteAndLoadLeavesTheDesignsList)
{
    Steps() = {NewStepThickness(12700), NewStepThickness(15240)};
    const std::vector<int> before = Thicknesses(Steps());
    CStepThicknessTable table(*m_table, Steps());
    table.Add();
    table.SetEditorText("0.2");
    table.CommitEditor();
    ASSERT_TRUE(table.Delete(0));
    HeadlessUiPort().PushFileAnswer(StiFile());
    HeadlessUiPort().PushAnswer(6);  // Merge with the rows there
    ASSERT_TRUE(table.Load());
    // Traced from 12700, 15240: Add and the edit append 20000, Delete(0) drops 12700, and the
    // merge appends the file's 15240. The merge does not drop an equal thickness; duplicates are
    // only asked about in Ok.
    EXPECT_EQ(Thicknesses(table.Working()), (std::vector<int>{15240, 20000, 15240}));
    EXPECT_TRUE(table.Cancel());
    EXPECT_EQ(Thicknesses(Steps()), before);
}

TEST_F(StepDialogsTest, EqualThicknessesAskAndCancelKeepsTheDialogOpen)
{
    Steps() = {NewStepThickness(12700)};
    CStepThicknessTable table(*m_table, Steps());
    table.Add();  // 12700 again
    // Queued ahead of two Ok calls. The first commits the open editor and asks nothing, so this
    // answer is still there for the second, and exactly one message is counted.
    HeadlessUiPort().PushAnswer(IdCancel);
    EXPECT_FALSE(table.Ok());  // the editor was open: committed, still open
    EXPECT_FALSE(table.Ok());  // the question, Cancel
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text,
              "Multiple stepped area thickness definitions can not have the same thickness, delete duplicates?");
    EXPECT_EQ(table.Working().size(), 2u);
    EXPECT_EQ(Steps().size(), 1u);
    // With OK as the answer the second 12700 is removed from the working copy and the remaining
    // row goes to the design.
    HeadlessUiPort().PushAnswer(IdOk);
    EXPECT_TRUE(table.Ok());
    EXPECT_EQ(Thicknesses(Steps()), std::vector<int>{12700});
}

TEST_F(StepDialogsTest, ADeletedUsedThicknessLeavesPlainPolygonsOnlyAfterOk)
{
    Steps() = {NewStepThickness(12700), NewStepThickness(15240)};
    // Polygons refer to a thickness by Id, not by its place in the list, so the Id is what
    // GetStepIndex is compared with.
    const int used = Steps()[1].Id;
    CDbItem* area = Area(kPasteTop, 0, 0, 1000, 1000, used);
    {
        CStepThicknessTable table(*m_table, Steps());
        HeadlessUiPort().PushAnswer(IdOk);
        ASSERT_TRUE(table.Delete(1));
        EXPECT_TRUE(table.Cancel());
        EXPECT_EQ(area->GetStepIndex(), used);
        EXPECT_EQ(Steps().size(), 2u);
    }
    // A new table copies the design's list afresh, so row 1 is back after the cancelled deletion
    // above.
    CStepThicknessTable table(*m_table, Steps());
    HeadlessUiPort().PushAnswer(IdCancel);
    EXPECT_FALSE(table.Delete(1));  // the warning's Cancel keeps it
    EXPECT_EQ(table.Working().size(), 2u);
    HeadlessUiPort().PushAnswer(IdOk);
    ASSERT_TRUE(table.Delete(1));
    EXPECT_TRUE(table.Ok());
    // -1 means no step: Ok also unlinks the polygons whose thickness was deleted.
    EXPECT_EQ(area->GetStepIndex(), -1);
    EXPECT_EQ(Thicknesses(Steps()), std::vector<int>{12700});
}

TEST_F(StepDialogsTest, AThicknessMustBeAboveZero)
{
    // One millimetre is 100000 units, so "0.001" gives 100 and "0.152" gives 15200. A refused text
    // leaves the row at 12700.
    const struct {
        const char* text;
        int thickness;
        bool warned;
    } cases[] = {
        {"0", 12700, true},
        {"-0.1", 12700, true},
        {"0.001", 100, false},
        {"0.152", 15200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Steps() = {NewStepThickness(12700)};
        HeadlessUiPort().Clear();
        CStepThicknessTable table(*m_table, Steps());
        table.EditThickness(0);
        EXPECT_EQ(table.EditedRow(), 0);
        table.SetEditorText(c.text);
        table.CommitEditor();
        // The editor closes on commit even when the value was refused; -1 is no edited row.
        EXPECT_EQ(table.EditedRow(), -1);
        EXPECT_EQ(table.Working()[0].Thickness, c.thickness);
        const auto shown = HeadlessUiPort().Messages();
        ASSERT_EQ(shown.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(shown[0].request.text, "Step thickness must be greater than 0.");
        }
    }
}

TEST_F(StepDialogsTest, RowTextsShowThicknessAndColourSource)
{
    Steps() = {NewStepThickness(15240)};
    CStepThicknessTable table(*m_table, Steps());
    table.SetColourSource(0, false);
    const auto texts = table.RowTexts(0);
    EXPECT_EQ(texts[0], "0.152");
    EXPECT_EQ(texts[1], "Layer");
    EXPECT_EQ(texts[2], "");
    EXPECT_EQ(texts[4], "");
}

TEST_F(StepDialogsTest, TheCornerRadiusMayNotExceedTheMaximum)
{
    GetDesignEnv().ViewMetric = 1;
    GetDesignEnv().Units = 3;
    // A radius of -1 stands for none given, and the dialog then opens with the maximum as its
    // text.
    CStepCornerRadiusDialog opened(100000, -1, "Radius:");
    EXPECT_EQ(opened.text, FormatCoord(100000));
    const struct {
        int radius;
        // The maximum itself is allowed, 100 units more is not, and zero is a valid radius.
        bool ok;
    } cases[] = {{100000, true}, {100100, false}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        HeadlessUiPort().Clear();
        CStepCornerRadiusDialog d(100000, 5000, "Radius:");
        d.text = FormatCoord(c.radius);
        EXPECT_EQ(d.Ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(d.Radius(), c.radius);
            EXPECT_TRUE(HeadlessUiPort().Messages().empty());
        } else {
            ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
            EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text,
                      "The corner radius exceeds the maximum allowable corner radius.");
        }
    }
}

TEST_F(StepDialogsTest, TheDefinitionChecksItsLengthsInOrder)
{
    GetDesignEnv().ViewMetric = 1;
    GetDesignEnv().Units = 3;
    // The first case has three bad lengths and the second two, yet one message is expected: Ok
    // stops at the first failure, in the order selected, unselected, radius. With the radius box
    // cleared, its text is not checked at all.
    const struct {
        const char* name;
        const char* selected;
        const char* unselected;
        const char* radius;
        bool useRadius;
        const char* warning;
    } cases[] = {
        {"selected", "-0.01", "-0.01", "-1", true, "Step definition selected data clearance must be 0 or greater."},
        {"unselected", "0", "-0.01", "-1", true, "Step definition unselected data clearance must be 0 or greater."},
        {"radius", "0", "0", "-0.01", true, "Corner radius must be 0 or greater."},
        {"radius off", "0", "0", "-0.01", false, nullptr},
        {"all zero", "0", "0", "0", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessUiPort().Clear();
        CStepAreaSettings s;
        s.CornerRadius = 7777;
        CStepAreaDefinitionDialog d(s);
        d.selectedX = c.selected;
        d.unselectedY = c.unselected;
        d.radius = c.radius;
        d.useRadius = c.useRadius;
        const bool ok = d.Ok();
        EXPECT_EQ(ok, c.warning == nullptr);
        if (c.warning) {
            ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
            EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, c.warning);
            // 25400 is what a new CStepAreaSettings starts with, so a refused Ok has written
            // nothing, not even the lengths that passed.
            EXPECT_EQ(s.SelectedClearanceX, 25400);  // nothing stored
        } else {
            EXPECT_EQ(s.SelectedClearanceX, 0);
            EXPECT_EQ(s.UseCornerRadius, c.useRadius);
            // A cleared radius box keeps the stored radius.
            EXPECT_EQ(s.CornerRadius, c.useRadius ? 0 : 7777);
        }
    }
}

TEST_F(StepDialogsTest, TheOutlineDialogTurnsRowsOnAndOff)
{
    CStepOutlineSettings s;
    CStepOutlineDialog d(s);
    EXPECT_TRUE(d.rows[1].on);
    d.rows[1].on = false;
    d.Ok();
    EXPECT_EQ(s.entries[0].Kind, 0);
    // A row turned off keeps its place with kind -1; the entries after it do not move up, so entry
    // 2 still has its own kind and offset.
    EXPECT_EQ(s.entries[1].Kind, -1);
    EXPECT_EQ(s.entries[2].Kind, 2);
    EXPECT_EQ(s.entries[2].Offset, 12700);
}

}  // namespace
