// Net adjacency: close nets listed once, under the earlier net.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetlistDesignFixture.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "netlist/connectivity/NetAdjacency.h"
#include "netlist/extract/NetlistGeneration.h"
#include "netshared/NetList.h"

namespace {

class NetAdjacencyTest : public NetlistDesignTest {
protected:
    std::vector<std::string> Adjacent(const char* name)
    {
        std::vector<std::string> out;
        const COneNet* net = GetNets(*m_table).FindByName(std::string_view(name));
        if (net)
            for (STRID s : net->adjacent)
                out.push_back(StringPtr(s));
        return out;
    }
};

TEST_F(NetAdjacencyTest, ThreeCloseNetsAreListedOnceEach)
{
    // Three parallel traces 20,000 apart (edges 10,000 apart), each also on Bottom.
    for (int i = 0; i < 3; ++i) {
        Draw(m_top, 0, i * 20000, 500000, i * 20000);
        Draw(m_bottom, 0, i * 20000, 500000, i * 20000);
    }
    GetDesignEnv().Netlists[0].DrillLayer = -1;
    m_nc->Type = LT_UNDEFINED;
    GetDesignEnv().MacroRunning = 1;
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    GetDesignEnv().MacroRunning = 0;
    ASSERT_EQ(GetNets(*m_table).GetCount(), 6);
    // Close within the layer only: the far pair is beyond the distance.
    ASSERT_TRUE(FindAdjacentNets(&GetNets(*m_table), 25000));
    const auto& nets = GetNets(*m_table).Nets();
    int listed = 0;
    for (const auto& n : nets)
        listed += static_cast<int>(n->adjacent.size());
    // Top: 1-2, 2-3, 1-3 (edges 30,000 apart: not close); same on Bottom: 4 pairs in all.
    EXPECT_EQ(listed, 4);
}

TEST_F(NetAdjacencyTest, MutuallyCloseNetsListLaterOnesInOrder)
{
    Draw(m_top, 0, 0, 500000, 0);
    Draw(m_top, 0, 20000, 500000, 20000);
    Draw(m_top, 0, 40000, 500000, 40000);
    // The same two first nets close again on Bottom through their vias: listed once.
    Tool(1, 5000);
    Drill(0, 0);
    Drill(0, 20000);
    Draw(m_bottom, 0, 0, -500000, 0);
    Draw(m_bottom, 0, 20000, -500000, 20000);
    GetDesignEnv().MacroRunning = 1;
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    GetDesignEnv().MacroRunning = 0;
    ASSERT_EQ(GetNets(*m_table).GetCount(), 3);
    ASSERT_TRUE(FindAdjacentNets(&GetNets(*m_table), 40000));
    EXPECT_EQ(Adjacent("1"), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(Adjacent("2"), (std::vector<std::string>{"3"}));
    EXPECT_TRUE(Adjacent("3").empty());
}

TEST_F(NetAdjacencyTest, NoCopperLayerWarnsAndSucceeds)
{
    m_top->Type = LT_MASK_TOP;
    Pad(m_top, 0, 0);
    ASSERT_TRUE(FindAdjacentNets(&GetNets(*m_table), 1000));
    bool told = false;
    for (const auto& m : HeadlessUiPort().Messages())
        told |= m.request.text ==
            "No layers eligible for Net Adjacency!\nCheck for correct layer types of TOP, BOTTOM or INNER.";
    EXPECT_TRUE(told);
}

}  // namespace
