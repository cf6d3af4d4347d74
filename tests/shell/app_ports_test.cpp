// The application services under the program's own wiring: the environment and the shell
// utilities ask the real layer table about the design; Ctrl-C reaches the abort check.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

#include "ProgramFixture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/ShellUtils.h"
#include "core/StringTable.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/Stackup.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

// Checks the environment, the menu readers and the abort check under the program's wiring. Tests
// change the layer table or the aperture list directly and read the effect through the service, or
// call NewDesign and look at what it cleared; the last one raises a signal instead. SetUp makes
// the fixture's table the current one and starts a new design, which gives the tests their
// starting values.
class AppPortsTest : public shelltest::PortsDesignTest {
protected:
    AppPortsTest() : PortsDesignTest("appports") {}
    void SetUp() override
    {
        PortsDesignTest::SetUp();
        SetCurrentLayerTable(m_table.get());
        // The table has to be current first, since NewDesign also clears the net id and layer sets
        // of the current table.
        GetEnvironment().NewDesign();
    }
    // An NC layer whose tool table defines the given tools.
    CLayer* NcLayer(int number, const std::vector<int>& tools)
    {
        CLayer* l = m_table->GetLayer(number);
        l->Type = LT_NC;
        CNCToolTable* table = m_table->NewNCToolTable("drill", 0);
        for (int t : tools)
            table->AddSimpleTool(t, NC_TOOL_BOTH, 100000, NC_USAGE_BOTH, 0);
        l->SetNCToolTable(table);
        return l;
    }
};

TEST_F(AppPortsTest, ActiveLayerAndToolFollowTheLayerTable)
{
    CEnvironment& env = GetEnvironment();
    // Tool 1 is current and not among these, so activating the layer must pick another: 3, the
    // lower of the two, although 8 was added first.
    CLayer* nc = NcLayer(5, {8, 3});
    nc->viewNegative = 1;
    nc->Visibility = 0;
    EXPECT_EQ(env.Design().CurrentTool, 1);

    // The result is not the new layer: 0 comes back while 5 becomes active. The refused call below
    // returns 5, the layer that stays.
    EXPECT_EQ(env.SetActiveLayer(5, false), 0);
    EXPECT_EQ(env.Design().ActiveLayer, 5);
    EXPECT_EQ(env.Design().CurrentTool, 3);  // the next tool the layer's table defines
    EXPECT_EQ(nc->viewNegative, 0);
    EXPECT_NE(nc->Visibility, 0);

    EXPECT_EQ(env.SetCurrentTool(8, false), 8);
    EXPECT_EQ(env.SetCurrentTool(4, false), 8);  // not in the table
    EXPECT_EQ(env.SetActiveLayer(m_table->GetCount(), false), 5);  // beyond the table
    EXPECT_EQ(env.Design().ActiveLayer, 5);
}

TEST_F(AppPortsTest, DcodesAndMillTabsOfTheDesign)
{
    CEnvironment& env = GetEnvironment();
    int dcode = m_apertures->FindOrAddRound(254000, true);
    ASSERT_GE(dcode, 10);
    EXPECT_EQ(env.SetCurrentDcode(dcode + 1, false), 10);
    EXPECT_EQ(env.Design().CurrentDcode, 10);  // not defined in the aperture list
    env.SetCurrentDcode(dcode, false);
    EXPECT_EQ(env.Design().CurrentDcode, dcode);

    STRID tab = StringId("tab-A");
    // The same id is tried twice: it gives 0 while the table has no tab of that name, and itself
    // once SetMillTabs has put one there.
    EXPECT_EQ(env.SetCurrentMillTab(static_cast<std::int64_t>(tab), false), 0);
    std::vector<std::unique_ptr<INcMillTab>> tabs;
    tabs.push_back(std::make_unique<CMillTab>(TAB_STITCHED_BREAK));
    tabs.back()->SetName(tab);
    m_table->SetMillTabs(tabs);
    EXPECT_EQ(env.SetCurrentMillTab(static_cast<std::int64_t>(tab), false), static_cast<std::int64_t>(tab));
}

TEST_F(AppPortsTest, MenuReadersSeeTheDesign)
{
    GetDesignEnv().DesignLoaded = 1;
    EXPECT_EQ(DesignLayerCount(), m_table->GetCount());
    EXPECT_EQ(GetMaxLayersNextStart(), m_table->GetCount());
    EXPECT_FALSE(HasNCLayer());
    EXPECT_FALSE(HasMillTabs());
    for (int n = 0; n < m_table->GetCount(); ++n)
        m_table->GetLayer(n)->modified = 0;
    m_apertures->SetModified(false);
    EXPECT_FALSE(ModifiedPaneState());

    NcLayer(2, {1});
    EXPECT_TRUE(HasNCLayer());
    // Cleared so that the next checks turn on layer 0's flag and then the aperture list's alone.
    m_table->SetToolTablesModified(false);
    m_table->GetLayer(0)->modified = 1;
    EXPECT_TRUE(ModifiedPaneState());
    m_table->GetLayer(0)->modified = 0;
    EXPECT_FALSE(ModifiedPaneState());
    m_apertures->SetModified(true);
    EXPECT_TRUE(ModifiedPaneState());  // the aperture list counts too
}

TEST_F(AppPortsTest, NewDesignClearsTheTablesNetlistAndLayerSets)
{
    m_table->netId = 1234;
    m_table->GetLayerSets()->Create(LSK_NORMAL, "inner");
    m_table->GetLayerSets()->Create(LSK_DRILL, "vias");
    // Reset after the two Create calls, so that a true flag at the end comes from NewDesign.
    SetLayerSetsChanged(false);
    GetEnvironment().NewDesign();
    EXPECT_EQ(m_table->netId, 0);
    EXPECT_EQ(m_table->GetLayerSets()->GetCount(), 0);
    EXPECT_TRUE(GetLayerSetsChanged());
}

TEST_F(AppPortsTest, NewDesignDropsTheStackupAndItsRequirementSets)
{
    SetDesignStackup(new pxdb::CStackup("Board", 157480, 0, 0, 1, nullptr));
    // Called for its effect: it makes a requirement set, without which the IsEmpty check could
    // pass with nothing dropped.
    FindReqSet(StringId("Core"), true);
    GetEnvironment().NewDesign();
    EXPECT_EQ(DesignStackup(), nullptr);
    EXPECT_TRUE(DesignReqSets().IsEmpty());
}

TEST_F(AppPortsTest, CtrlCIsAnEscapePress)
{
    EXPECT_FALSE(IsAbortKeyPending());
    // The default action of SIGINT ends the process, so the program's handler must be in place by
    // now. raise returns only after the handler has run, so no wait is needed.
    std::raise(SIGINT);
    EXPECT_TRUE(IsAbortKeyPending());
    EXPECT_FALSE(IsAbortKeyPending());  // taken once
}

}  // namespace
