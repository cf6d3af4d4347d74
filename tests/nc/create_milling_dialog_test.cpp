// The "Create Mill Path From" dialog: what it opens with, the refusals that keep it open, and the
// settings OK stores.
#include <gtest/gtest.h>

#include <string>

#include "NcLayerFixture.h"
#include "appsvc/Env.h"
#include "nc/millpath/CreateMillingDialog.h"
#include "nc/millpath/MillFromOutline.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"

namespace {

// Layer index 4 is the one NC layer, with mill tool 3 and drill tool 4 in its table. The dialog's
// layer texts count from one, so this layer reads "5".
class CreateMillingDialogTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        m_table = NewTable();
        m_table->GetLayer(4)->Type = LT_NC;
        m_tools = m_table->NewNCToolTable("Rout", 0);
        m_tools->AddSimpleTool(3, NC_TOOL_MILL, 100000, NC_USAGE_BOTH, 0);
        m_tools->AddSimpleTool(4, NC_TOOL_DRILL, 100000, NC_USAGE_BOTH, 0);
        m_table->GetLayer(4)->SetNCToolTable(m_tools);
        // The length texts are read in metric: a typed "1" is stored as 100000.
        GetDesignEnv().ViewMetric = 1;
        // The port is shared by all tests, so messages left from an earlier one would otherwise
        // show up in Warnings().
        HeadlessUiPort().Clear();
    }
    std::vector<std::string> Warnings() const
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.caption + ": " + m.request.text);
        return out;
    }
    CLayerTable* m_table = nullptr;
    CNCToolTable* m_tools = nullptr;
};

}  // namespace

// Stored settings that no longer fit are replaced: layer 0 gives way to the first NC layer, and
// tool 9 to the first tool of its table.
TEST_F(CreateMillingDialogTest, OpensOnTheFirstNcLayerAndItsFirstTool)
{
    GetDesignEnv().Milling.Layer = 0;  // not NC
    GetDesignEnv().Milling.Tool = 9;  // not in the table
    CCreateMillingDialog dlg(*m_table);
    EXPECT_EQ(dlg.layerText, "5");
    EXPECT_EQ(dlg.toolText, "3");
    // Tool 4 exists in the table, so it is kept, even though it is a drill.
    GetDesignEnv().Milling.Tool = 4;
    EXPECT_EQ(CCreateMillingDialog(*m_table).toolText, "4");
    // With the last NC layer gone there is nothing to fall back on, and both fields read
    // "Invalid".
    m_table->GetLayer(4)->Type = LT_TOP;
    CCreateMillingDialog none(*m_table);
    EXPECT_EQ(none.layerText, "Invalid");
    EXPECT_EQ(none.toolText, "Invalid");
}

TEST_F(CreateMillingDialogTest, RefusalsKeepTheDialogOpen)
{
    m_table->GetLayer(6)->Type = LT_NC;
    m_table->GetLayer(6)->SetNCToolTable(nullptr);
    // "0" lies below the first layer number, while "1" is a real layer of the wrong type, hence
    // the different warnings.
    const struct {
        std::string layer, tool;
        std::string warning;
    } cases[] = {
        {"Invalid", "3", "Warning: Invalid layer!"},
        {"0", "3", "Warning: Invalid layer!"},
        {"1", "3", "Warning: Invalid layer: NC layers only."},
        {"5", "9", "Warning: Invalid tool number!"},
        {"5", "Invalid", "Warning: Invalid tool number!"},
    };
    for (const auto& c : cases) {
        HeadlessUiPort().Clear();
        CCreateMillingDialog dlg(*m_table);
        dlg.layerText = c.layer;
        dlg.toolText = c.tool;
        EXPECT_FALSE(dlg.Ok()) << c.layer << " " << c.tool;
        // Comparing the whole list also proves that each refusal warns exactly once.
        EXPECT_EQ(Warnings(), std::vector<std::string>{c.warning}) << c.layer << " " << c.tool;
    }
    // Runs only if the layer really reports no table after the null assignment above; text "7"
    // stands for index 6.
    if (!m_table->GetLayer(6)->GetNCToolTable()) {
        HeadlessUiPort().Clear();
        CCreateMillingDialog dlg(*m_table);
        dlg.layerText = "7";
        EXPECT_FALSE(dlg.Ok());
        EXPECT_EQ(Warnings(), std::vector<std::string>{"Warning: Invalid layer: No NC Tool Table assigned."});
    }
}

TEST_F(CreateMillingDialogTest, ADrillToolMustBecomeBothAndOkStoresTheSettings)
{
    CCreateMillingDialog dlg(*m_table);
    dlg.toolText = "4";
    // Answering No to the question about the drill tool makes Ok() fail and must leave the tool's
    // type as it was.
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(dlg.Ok());
    EXPECT_EQ(m_tools->FindTool(4)->type, NC_TOOL_DRILL);

    dlg.toolText = "3";
    dlg.mode = 1;
    // Specifying a side switches slot skipping on by itself, without the test setting it.
    dlg.SetSpecifySide(true);
    EXPECT_TRUE(dlg.skipSlots);
    dlg.side = 1;
    dlg.gapText = "0.5";
    dlg.plungeLengthText = "1";
    dlg.angleText = "30.5";
    dlg.overshootText = "2";
    // Hidden on purpose: a successful Ok() must make the target layer visible again.
    m_table->GetLayer(4)->Visibility = 0;
    ASSERT_TRUE(dlg.Ok());
    // The layer goes back to a zero-based index, "5" to 4. The gap text lands in Length, "0.5" as
    // 50000, and the angle is kept in thousandths, "30.5" as 30500.
    const CreateMillingTag& s = GetDesignEnv().Milling;
    EXPECT_EQ(s.Layer, 4);
    EXPECT_EQ(s.Tool, 3);
    EXPECT_EQ(s.Mode, 1);
    EXPECT_EQ(s.Compensate, 1);
    EXPECT_EQ(s.SkipSlots, 1);
    EXPECT_EQ(s.CompSide, 1);
    EXPECT_EQ(s.Length, 50000);
    EXPECT_EQ(s.PlungeLength, 100000);
    EXPECT_EQ(s.PlungeAngle, 30500);
    EXPECT_EQ(s.OverShoot, 200000);
    EXPECT_NE(m_table->GetLayer(4)->Visibility, 0);
    // Off again: the skip switch follows and is not stored without a side.
    dlg.SetSpecifySide(false);
    EXPECT_FALSE(dlg.skipSlots);
    EXPECT_FALSE(dlg.GapEnabled());
}
