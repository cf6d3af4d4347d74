// The DXF import's destination layer tree: filled from the layer map and stored back, names moved
// between layers, refused moves, and a name dropped on a list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "appsvc/DxfLayerMap.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "navigator/DestLayerTree.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Checks that a tree with one root per layer can be filled from a map of DXF names, edited and
// written back. The fixture builds a fresh layer table and a map in which OUTLINE goes to layer 1,
// HOLES to layers 1 and 3, and TEXT to layer 2. The map counts layers from 1 while the tree's
// roots count from 0, so layer 3 is root 2. Edits are made on the tree, and the map is read after
// StoreMapping.
class DestLayerTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        m_table->GetLayer(0)->LyrName = "TOP";
        m_map.names = {"OUTLINE", "HOLES", "TEXT"};
        m_map.ClearAssignments();
        m_map.Assign(0, 1);
        m_map.Assign(1, 1);
        m_map.Assign(1, 3);
        m_map.Assign(2, 2);
    }
    void TearDown() override
    {
        ResetSession();
        // The table was built on a raw pointer to m_apertures, so it goes first; the aperture list
        // is freed later with the fixture's members.
        m_table.reset();
        SetDesignLayers(nullptr);
    }

    pxtest::TempFolder m_folder{"destlayertree"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    tagDXFLAYERMAP m_map;
};

TEST_F(DestLayerTreeTest, FillThenStoreGivesTheSameMap)
{
    CDestLayerTree tree;
    // Initialise makes the roots only: layer 1 has no names yet, although the map already assigns
    // two to it.
    tree.Initialise(*m_table, &m_map);
    ASSERT_EQ(tree.Roots().size(), static_cast<size_t>(m_table->GetCount()));
    EXPECT_TRUE(tree.Roots()[0].names.empty());
    tree.Fill(*m_table, &m_map);
    EXPECT_EQ(tree.Roots()[0].text, "1 TOP");
    EXPECT_EQ(tree.Roots()[0].names, (std::vector<std::string>{"OUTLINE", "HOLES"}));
    EXPECT_EQ(tree.Roots()[2].names, (std::vector<std::string>{"HOLES"}));
    const tagDXFLAYERMAP before = m_map;
    tree.StoreMapping(&m_map);
    EXPECT_EQ(m_map.layers, before.layers);
}

TEST_F(DestLayerTreeTest, NamesMoveToOtherLayersOnlyAndADropOnAListUnmapsThem)
{
    CDestLayerTree tree;
    tree.Fill(*m_table, &m_map);
    using P = CDestLayerTree::tagPLACE;
    // A place is a root index and a name index under it; -1 as the name index means the layer
    // itself.
    EXPECT_FALSE(tree.CanDrag(P{0, -1}));
    EXPECT_FALSE(tree.MoveName(P{0, -1}, P{1, -1}));  // a layer is not dragged
    EXPECT_FALSE(tree.MoveName(P{0, 0}, P{0, 1}));  // its own layer
    EXPECT_FALSE(tree.MoveName(P{0, 1}, P{2, -1}));  // layer 3 holds HOLES already
    EXPECT_FALSE(tree.MoveName(P{0, 0}, P{99, -1}));
    ASSERT_TRUE(tree.MoveName(P{0, 0}, P{1, 0}));  // OUTLINE before TEXT on layer 2
    EXPECT_EQ(tree.Roots()[1].names, (std::vector<std::string>{"OUTLINE", "TEXT"}));
    EXPECT_EQ(tree.Roots()[0].names, (std::vector<std::string>{"HOLES"}));
    // Root 2 holds HOLES alone. Removing it there leaves its assignment to layer 1, so HOLES ends
    // with {1} instead of {1, 3}.
    ASSERT_TRUE(tree.RemoveName(P{2, 0}));
    tree.StoreMapping(&m_map);
    EXPECT_EQ(m_map.layers[0], (std::vector<int>{2}));
    EXPECT_EQ(m_map.layers[1], (std::vector<int>{1}));
    EXPECT_EQ(m_map.layers[2], (std::vector<int>{2}));
}

TEST(DxfLayerMap, AssignmentsAreKeptOncePerLayer)
{
    tagDXFLAYERMAP map;
    map.names = {"A"};
    EXPECT_EQ(map.Find("A"), 0);
    EXPECT_EQ(map.Find("a"), -1);
    EXPECT_TRUE(map.Assign(0, 4));
    // Repeating an assignment succeeds but adds nothing: the list stays {4}.
    EXPECT_TRUE(map.Assign(0, 4));
    // Index 0 is the only name and layer numbers start at 1, so this call and the next are
    // refused.
    EXPECT_FALSE(map.Assign(1, 4));
    EXPECT_FALSE(map.Assign(0, 0));
    EXPECT_EQ(map.layers[0], (std::vector<int>{4}));
    EXPECT_TRUE(map.IsAssigned(0, 4));
    EXPECT_FALSE(map.IsAssigned(0, 5));
    map.ClearAssignments();
    EXPECT_FALSE(map.IsAssigned(0, 4));
}

}  // namespace
