// The net types dialog: natural sorting, types set on a copy, OK and Cancel.
#include <gtest/gtest.h>

#include "NetlistDesignFixture.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "netlist/extract/NetlistDialogs.h"
#include "netlist/testpoints/NetTypes.h"
#include "netshared/NetList.h"

namespace {

// Runs the net types model over two flashes, N10 added before N2, so index 0 stands for N10 and
// index 1 for N2. The sorting and no-change tests drive CNetTypesModel directly, while the Cancel
// and OK test goes through ToolsNetlistSetInformation with a scripted view in place of the dialog.
// That view has to be registered before the command runs and unregistered before it goes out of
// scope.
class NetTypesTest : public NetlistDesignTest {
protected:
    void SetUp() override
    {
        NetlistDesignTest::SetUp();
        ASSERT_TRUE(m_top->AddFlash(TPt<int>(0, 0), 11, 0, StringId("N10"), 0, false));
        ASSERT_TRUE(m_top->AddFlash(TPt<int>(200000, 0), 11, 0, StringId("N2"), 0, false));
        GetNets(*m_table).Scan(false);
    }
};

class CScriptedTypes final : public INetlistDialogs {
public:
    bool ShowGeneration(CNetlistGenerationModel&) override { return true; }
    bool ShowSave(CNetlistSaveModel&) override { return true; }
    bool ShowNetTypes(CNetTypesModel& model) override
    {
        // The edit is made whatever the answer, so Cancel has a real change to discard.
        model.SetType(0, true);
        return ok;
    }
    bool ShowAotExport(CAotExportModel&) override { return true; }
    void RefreshDataTree() override { ++refreshed; }
    bool ok = false;
    int refreshed = 0;
};

TEST_F(NetTypesTest, NaturalSortFlipsOnTheSameColumn)
{
    CNetTypesModel model(*m_table);
    model.Sort(0);
    ASSERT_EQ(model.Rows().size(), 2u);
    // Plain text order would put N10 first, as '1' sorts before '2'.
    EXPECT_EQ(model.Rows()[0].name, "N2");
    model.Sort(0);
    EXPECT_EQ(model.Rows()[0].name, "N10");
    EXPECT_EQ(model.Rows()[0].index, 0);
    // Another column keeps the reversed direction.
    model.SetType(1, true);
    model.Sort(1);
    // Ascending text order is Power, Signal; the direction still reversed puts N10's Signal first.
    EXPECT_EQ(model.Rows()[0].name, "N10");
    EXPECT_EQ(CNetTypesModel::TypeText(model.Rows()[0].power), "Signal");
    EXPECT_EQ(CNetTypesModel::TypeText(model.Rows()[1].power), "Power");
}

TEST_F(NetTypesTest, CancelKeepsTheTypeAndOkSetsIt)
{
    CScriptedTypes view;
    SetNetlistDialogs(&view);
    ToolsNetlistSetInformation(*m_table);
    for (const auto& n : GetNets(*m_table).Nets())
        EXPECT_EQ(n->power, 0);
    EXPECT_EQ(view.refreshed, 0);
    view.ok = true;
    ToolsNetlistSetInformation(*m_table);
    SetNetlistDialogs(nullptr);
    int power = 0;
    for (const auto& n : GetNets(*m_table).Nets())
        power += n->power;
    // A sum of 1 shows that one net became power and the other stayed at 0.
    EXPECT_EQ(power, 1);
    EXPECT_EQ(view.refreshed, 1);
}

TEST_F(NetTypesTest, PowerAndBackBeforeOkChangesNothing)
{
    CNetTypesModel model(*m_table);
    model.SetType(0, true);
    model.SetType(0, false);
    EXPECT_FALSE(model.Apply());
}

}  // namespace
