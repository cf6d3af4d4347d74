// The aperture picker: the user D-codes (or NC tools) ticked from the caller's flags, OK rewriting
// them so that codes without a row count as chosen, the shape filter, sorting, and the select
// filter's D-code text going through it.
#include <gtest/gtest.h>

#include "apertures/ApShapeIcons.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "commands/edit/ApertureSelect.h"
#include "layers/LayerFixture.h"
#include "layers/NcTools.h"
#include "model/Browse.h"
#include "nc/tools/NCToolTable.h"

namespace {

// Each test starts with a new layer table and three apertures, D10 to D12. Every other D-code has
// no row in the picker, which is the case several tests turn on.
class ApertureSelectTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_table = NewTable();
        // Widths 0.010 inch for D10, 0.1 for D11, 0.025 for D12 (a square).
        Apertures().SetShape(10, ApShapeRound, 25400, 25400, 0, 0);
        Apertures().SetShape(11, ApShapeRound, 254000, 254000, 0, 0);
        Apertures().SetShape(12, ApShapeSquare, 63500, 63500, 0, 0);
    }
    // Gives the codes in row order, so one comparison checks both which rows are listed and how
    // they are sorted.
    std::vector<int> Codes(const CApSelectModel& m) const
    {
        std::vector<int> out;
        for (const tagAPSELECTROW& r : m.Rows())
            out.push_back(r.code);
        return out;
    }
    CLayerTable* m_table = nullptr;
};

}  // namespace

TEST_F(ApertureSelectTest, TicksFollowTheFlagsAndOkKeepsCodesWithoutARow)
{
    // The vector is indexed by D-code itself: flags[10] belongs to D10.
    std::vector<int> flags(kFilterDCodes, 0);
    flags[10] = flags[12] = 1;
    CApSelectModel model(flags, true, m_table);
    EXPECT_EQ(model.Caption(), "Select Apertures");
    ASSERT_EQ(Codes(model), (std::vector<int>{10, 11, 12}));
    EXPECT_TRUE(model.Rows()[0].ticked);
    EXPECT_FALSE(model.Rows()[1].ticked);
    EXPECT_TRUE(model.Rows()[2].ticked);
    EXPECT_EQ(model.Rows()[2].texts[0], "12");
    EXPECT_EQ(model.ButtonText(), "Un-Select All");
    // Toggle takes a row index, not a D-code: row 2 is D12, so its tick goes off and only D10
    // stays ticked.
    model.Toggle(2);
    model.Ok();
    EXPECT_EQ(flags[10], 1);
    EXPECT_EQ(flags[11], 0);
    EXPECT_EQ(flags[12], 0);
    // D13 and D500 went in as 0 and have no row, yet Ok writes 1 for them into the caller's
    // vector.
    EXPECT_EQ(flags[13], 1);
    EXPECT_EQ(flags[500], 1);
}

TEST_F(ApertureSelectTest, UnSelectAllClearsEveryListedCodeAndTheFilterKeepsTheShapes)
{
    std::vector<int> flags(kFilterDCodes, 1);
    CApSelectModel all(flags, true, m_table);
    all.PressButton();
    EXPECT_EQ(all.ButtonText(), "Select All");
    all.Ok();
    EXPECT_EQ(flags[10] + flags[11] + flags[12], 0);
    EXPECT_EQ(flags[13], 1);

    // The shape list leaves only D12 with a row. D10 is defined but filtered out, so Ok sets it to
    // 1 like any code without a row, while the listed, unticked D12 stays 0.
    const std::vector<int> squares{ApShapeSquare};
    std::fill(flags.begin(), flags.end(), 0);
    CApSelectModel filtered(flags, true, m_table, &squares);
    EXPECT_EQ(Codes(filtered), (std::vector<int>{12}));
    filtered.Ok();
    EXPECT_EQ(flags[10], 1);
    EXPECT_EQ(flags[12], 0);
}

TEST_F(ApertureSelectTest, SizesSortAsNumbersAndASecondClickReverses)
{
    std::vector<int> flags(kFilterDCodes, 0);
    CApSelectModel model(flags, true, m_table);
    // Column 2 orders by width: 25400, 63500, 254000 gives D10, D12, D11.
    model.Sort(2);
    EXPECT_EQ(Codes(model), (std::vector<int>{10, 12, 11}));
    model.Sort(2);
    EXPECT_EQ(Codes(model), (std::vector<int>{11, 12, 10}));
    // Going to another column starts ascending again; the reversal of column 2 does not carry
    // over.
    model.Sort(0);
    EXPECT_EQ(Codes(model), (std::vector<int>{10, 11, 12}));
    model.Sort(9);  // no such column: nothing moves
    EXPECT_EQ(Codes(model), (std::vector<int>{10, 11, 12}));
}

TEST_F(ApertureSelectTest, RowsCarryTheirShapesIconAndToolsTheToolIcon)
{
    // A guard object, so that the tool library is uninstalled even when an ASSERT leaves the test
    // early. The destructor body runs before the member is destroyed, so the global pointer never
    // outlives the library.
    struct NcToolsInstalled {
        CNcToolLibrary library;
        NcToolsInstalled() { SetNcTools(&library); }
        ~NcToolsInstalled() { SetNcTools(nullptr); }
    } ncTools;
    std::vector<int> flags(kFilterDCodes, 0);
    CApSelectModel dcodes(flags, true, m_table);
    ASSERT_EQ(dcodes.Rows().size(), 3u);
    EXPECT_EQ(dcodes.Rows()[0].icon, ApertureShapeIconIndex(ApShapeRound));
    EXPECT_EQ(dcodes.Rows()[2].icon, ApertureShapeIconIndex(ApShapeSquare));
    EXPECT_NE(dcodes.Rows()[0].icon, ApShapeRound);

    CNCToolTable* tools = m_table->NewNCToolTable("Drill", 0);
    tools->AddSimpleTool(2, 0, 25400, 0, 0);
    m_table->GetLayer(0)->SetNCToolTable(tools);
    // Layer 0 gets the tool table and becomes the active layer before the picker is built in tool
    // mode.
    GetDesignEnv().ActiveLayer = 0;
    CApSelectModel nc(flags, false, m_table);
    ASSERT_EQ(nc.Rows().size(), 1u);
    EXPECT_EQ(nc.Rows()[0].code, 2);
    EXPECT_EQ(nc.Rows()[0].icon, -1);
}

TEST_F(ApertureSelectTest, ToolModeWithoutToolTablesListsNothingAndOkChoosesAll)
{
    CLayerTable* bare = NewTable();
    bare->ToolTables();
    std::vector<int> flags(4, 0);
    // With a null table no code has a row, so Ok turns all four zeros into ones.
    CApSelectModel model(flags, false, nullptr);
    EXPECT_EQ(model.Caption(), "Select NC Tools");
    EXPECT_EQ(model.Columns().size(), 4u);
    EXPECT_TRUE(model.Rows().empty());
    model.Ok();
    EXPECT_EQ(flags, (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(ApertureSelectTest, TheFilterTextGoesThroughThePicker)
{
    int shown = 0;
    // The callback plays the window: it has to call Ok itself and return true for the choice to
    // count. False as first argument means D-codes here, while false in the CApSelectModel
    // constructor means tools.
    const auto text = PickFilterCodes(false, "10,12", m_table, [&](CApSelectModel& m) {
        ++shown;
        EXPECT_TRUE(m.Rows()[0].ticked);
        EXPECT_FALSE(m.Rows()[1].ticked);
        m.Toggle(1);  // D11 too
        m.Ok();
        return true;
    });
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(text);
    // Every D-code is chosen now.
    EXPECT_EQ(*text, "All");
    // A callback that returns false yields no text at all, which keeps a cancel apart from a
    // choice.
    EXPECT_FALSE(PickFilterCodes(false, "10", m_table, [](CApSelectModel&) { return false; }));
}
