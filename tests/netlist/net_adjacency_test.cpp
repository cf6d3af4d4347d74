// Net adjacency: close nets listed once, under the earlier net.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "NetlistDesignFixture.h"
#include "core/StringTable.h"
#include "fab/LayerPolys.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPoly.h"
#include "netlist/connectivity/NetAdjacency.h"
#include "netlist/extract/NetlistGeneration.h"
#include "netshared/NetList.h"

namespace {

// Draws traces, pads and vias on a small board, generates its netlist and then checks which nets
// FindAdjacentNets lists as close. Generation has to come before the search, because it gives the
// copper the nets that the search compares. The results are read from the adjacent list of each
// net record, either by name or by position in the net list. One test works out the same lists by
// brute force and compares them; the last one covers a board without copper layers.
class NetAdjacencyTest : public NetlistDesignTest {
protected:
    std::vector<std::string> Adjacent(const char* name)
    {
        std::vector<std::string> out;
        // A name that is not found gives an empty list, just like a net without later neighbours,
        // so the net count is asserted before an empty answer is relied on.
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
    // With no drill layer nothing joins Top to Bottom, so the six traces stay six nets. Traces
    // lying exactly over each other on the two layers must not count as close.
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
    // Each via joins the Top trace and the Bottom trace that meet at x = 0, so five traces make
    // three nets; the third trace has no via.
    Drill(0, 0);
    Drill(0, 20000);
    Draw(m_bottom, 0, 0, -500000, 0);
    Draw(m_bottom, 0, 20000, -500000, 20000);
    GetDesignEnv().MacroRunning = 1;
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    GetDesignEnv().MacroRunning = 0;
    ASSERT_EQ(GetNets(*m_table).GetCount(), 3);
    // The outer traces are 40,000 apart with edges 30,000 apart, so at this distance nets 1 and 3
    // are close as well.
    ASSERT_TRUE(FindAdjacentNets(&GetNets(*m_table), 40000));
    EXPECT_EQ(Adjacent("1"), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(Adjacent("2"), (std::vector<std::string>{"3"}));
    EXPECT_TRUE(Adjacent("3").empty());
}

TEST_F(NetAdjacencyTest, IndexedSearchMatchesThePlainPairwiseAnswer)
{
    // A seeded random board: pads and traces on Top and Bottom, vias between them and clear pads
    // cutting Top. The answer of every net against every later net must come out the same, pairs
    // in the same order.
    std::mt19937 random(110);
    // Picks 3 and 4 both draw a trace, so about two items in five are traces. The values these
    // distributions give may differ between standard libraries, which is why the checks below use
    // lower bounds and not exact counts.
    std::uniform_int_distribution<int> at(0, 1500000), run(-80000, 80000), pick(0, 4);
    Tool(1, 5000);
    for (int i = 0; i < 160; ++i) {
        CLayer* layer = i % 2 ? m_top : m_bottom;
        const int x = at(random), y = at(random);
        switch (pick(random)) {
        case 0: Pad(layer, x, y); break;
        case 1: Drill(x, y); Pad(m_top, x, y); Pad(m_bottom, x, y); break;
        case 2: ASSERT_TRUE(m_top->AddFlash(TPt<int>(x, y), 11, IF_CLEAR, 0, 0, false)); break;
        default: Draw(layer, x, y, x + run(random), y + run(random)); break;
        }
    }
    GetDesignEnv().MacroRunning = 1;
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    GetDesignEnv().MacroRunning = 0;
    const auto& nets = GetNets(*m_table).Nets();
    ASSERT_GT(nets.size(), 40u);
    // The same net list is searched once per distance, so each search must replace the adjacent
    // lists of the one before and not add to them.
    for (const int distance : {0, 12000, 40000}) {
        std::vector<std::vector<STRID>> expected(nets.size());
        // Holds the pairs already listed at this distance, so that nets close on two layers are
        // listed once, at the first layer where they meet.
        std::set<std::pair<std::size_t, std::size_t>> found;
        for (int n = 0; n < m_table->GetCount(); ++n) {
            CLayer* layer = m_table->GetLayer(n);
            if (!layer || layer->IsEmpty(true) || !layer->IsCopperLayer())
                continue;
            // Entries stay null for nets that are not on this layer, and the pair loop below skips
            // them.
            std::vector<std::unique_ptr<CZandroPolyList>> copper(nets.size());
            for (std::size_t i = 0; i < nets.size(); ++i) {
                const auto& l = nets[i]->layers;
                if (nets[i]->net && std::find(l.begin(), l.end(), n) != l.end())
                    copper[i] = MakeNetPolyList(*layer, nets[i]->net);
            }
            // The layer loop is outside this one, so a list follows layer order first and net
            // order second: if net 0 meets net 5 on the first layer and net 2 on the next, its
            // list is 5, 2.
            for (std::size_t i = 0; i < nets.size(); ++i)
                for (std::size_t k = i + 1; k < nets.size(); ++k)
                    if (copper[i] && copper[k] && !found.count({i, k}) && copper[i]->IsCloserThan(*copper[k], distance)) {
                        found.insert({i, k});
                        expected[i].push_back(static_cast<STRID>(nets[k]->net));
                    }
        }
        ASSERT_TRUE(FindAdjacentNets(&GetNets(*m_table), distance));
        for (std::size_t i = 0; i < nets.size(); ++i)
            EXPECT_EQ(nets[i]->adjacent, expected[i]) << "net " << i << " at " << distance;
        // Guards against a board so sparse that the comparison would match mostly empty lists.
        if (distance == 40000) {
            EXPECT_GT(found.size(), 20u);
        }
    }
}

TEST_F(NetAdjacencyTest, NoCopperLayerWarnsAndSucceeds)
{
    // The only pad then lies on a mask layer, which is not eligible for the search; that is
    // reported by a message while the call still returns true.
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
