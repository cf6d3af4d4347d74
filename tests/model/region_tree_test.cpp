/*
 * Exercises CItemRegionNode, a quadtree of design items, along with BuildRegionTree and
 * RemoveFromList. Items enter at the root with Insert, gather there until the eleventh arrives,
 * then sink into the quadrant that holds them whole; the queries, Count and TakeOne work on the
 * whole tree under the node. Nodes made with false as the last argument hold borrowed pointers, so
 * a test must keep its items alive for as long as the tree uses them.
 */
#include <gtest/gtest.h>

#include "FakeDesign.h"
#include "apertures/Aperture.h"
#include "model/GerberItems.h"
#include "model/RegionTree.h"

namespace {

class RegionTreeTest : public CFakeDesignTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, so that aperture 10, which the flashes and draws here refer
        // to, is defined in a prepared design.
        CFakeDesignTest::SetUp();
        design.apertures.SetShape(10, ApShapeRound, 1000, 0, 0, 0);
    }
    // Owns the flashes that the trees borrow. Growing the vector moves the unique_ptrs, not the
    // flashes, so pointers already given to a tree stay valid.
    std::vector<std::unique_ptr<CDbFlash>> flashes;
    CDbFlash* Flash(int x, int y)
    {
        flashes.push_back(std::make_unique<CDbFlash>(TPt<int>(x, y), 10));
        return flashes.back().get();
    }
};

TEST_F(RegionTreeTest, QuadrantsDoNotOverlap)
{
    CItemRegionNode n(TRct<int>(0, 0, 100, 100), nullptr, false);
    // The centre is (0 + 100) / 2 = 50 and belongs to the lower and left quadrants; the upper and
    // right ones start at 51, so no point falls in two.
    EXPECT_EQ(n.GetQuadrant(CItemRegionNode::UR), TRct<int>(51, 51, 100, 100));
    EXPECT_EQ(n.GetQuadrant(CItemRegionNode::UL), TRct<int>(0, 51, 50, 100));
    EXPECT_EQ(n.GetQuadrant(CItemRegionNode::LR), TRct<int>(51, 0, 100, 50));
    EXPECT_EQ(n.GetQuadrant(CItemRegionNode::LL), TRct<int>(0, 0, 50, 50));
}

TEST_F(RegionTreeTest, SplitsWhenEleventhArrives)
{
    CItemRegionNode root(TRct<int>(0, 0, 100, 100), nullptr, false);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(root.Insert(Flash(10 + i, 10)));
    EXPECT_FALSE(root.HasChildren());
    // Runs across the centre at 50, so no quadrant holds it whole, while the ten flashes at x 10
    // to 19 all fit the lower left.
    CDbDraw straddle(TPt<int>(40, 40), TPt<int>(60, 60), 10);
    ASSERT_TRUE(root.Insert(&straddle));
    EXPECT_TRUE(root.HasChildren());
    EXPECT_EQ(root.GetItems().size(), 1u);  // the straddling draw stays at the node
    EXPECT_EQ(root.GetChild(CItemRegionNode::LL)->GetItems().size(), 10u);
    EXPECT_EQ(root.Count(), 11);
    EXPECT_EQ(root.GetChild(CItemRegionNode::LL)->GetParent(), &root);
}

TEST_F(RegionTreeTest, OutsideRootIsRefused)
{
    CItemRegionNode root(TRct<int>(0, 0, 100, 100), nullptr, false);
    EXPECT_FALSE(root.Insert(Flash(101, 5)));
    // The limits are inclusive: the corner (100, 100) is accepted, x = 101 is one past it.
    EXPECT_TRUE(root.Insert(Flash(100, 100)));
}

TEST_F(RegionTreeTest, FlashesInRectAndAtPoint)
{
    CItemRegionNode root(TRct<int>(0, 0, 1000, 1000), nullptr, false);
    CDbDraw d(TPt<int>(0, 0), TPt<int>(10, 10), 10);
    root.Insert(&d);
    for (int i = 0; i < 12; ++i)
        root.Insert(Flash(100 + i * 70, 100 + i * 70));
    std::vector<CDbItem*> found;
    // The third flash lies at (240, 240), just beyond the rectangle's edge of 239.
    root.FlashesInRect(TRct<int>(0, 0, 239, 239), found);
    EXPECT_EQ(found.size(), 2u);  // (100,100) and (170,170); the draw is ignored
    for (CDbItem* it : found)
        EXPECT_EQ(it->GetType(), ITEM_FLASH);
}

TEST_F(RegionTreeTest, FlashesAtPointStayInThePointsQuadrant)
{
    CItemRegionNode root(TRct<int>(0, 0, 1000, 1000), nullptr, false);
    for (int i = 0; i < 10; ++i)
        root.Insert(Flash(100 + i, 100));
    root.Insert(Flash(502, 502));  // eleventh: the root splits
    root.Insert(Flash(499, 499));  // lower-left quadrant
    std::vector<CDbItem*> found;
    // (499, 499) is within the tolerance of 5, but the search goes down just the quadrant holding
    // the point, which starts at 501.
    root.FlashesAtPoint(TPt<int>(501, 501), 5, found);
    ASSERT_EQ(found.size(), 1u);  // the flash across the centre line is not seen
    EXPECT_EQ(found[0]->GetLocation(), TPt<int>(502, 502));
    found.clear();
    root.FlashesAtPoint(TPt<int>(105, 100), 0, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->GetLocation(), TPt<int>(105, 100));
}

TEST_F(RegionTreeTest, TakeOneDrainsAndDismantles)
{
    CItemRegionNode root(TRct<int>(0, 0, 100, 100), nullptr, false);
    EXPECT_EQ(root.TakeOne(), nullptr);
    for (int i = 0; i < 15; ++i)
        root.Insert(Flash(i * 6 + 1, i * 6 + 1));
    EXPECT_TRUE(root.HasChildren());
    int n = 0;
    // Null ends the loop, as on the empty tree above. The taken pointers can be dropped because
    // the fixture owns the flashes.
    while (root.TakeOne())
        ++n;
    EXPECT_EQ(n, 15);
    EXPECT_FALSE(root.HasChildren());
    EXPECT_EQ(root.Count(), 0);
}

TEST_F(RegionTreeTest, OwningTreeClonesAndDeletes)
{
    CItemRegionNode root(TRct<int>(0, 0, 100, 100), nullptr, true);
    CDbFlash f(TPt<int>(5, 5), 10);
    ASSERT_TRUE(root.InsertCopy(&f));
    ASSERT_EQ(root.GetItems().size(), 1u);
    // An owning tree deletes what it holds, so it must hold a clone and never the local f.
    EXPECT_NE(root.GetItems()[0], &f);
    EXPECT_TRUE(root.GetItems()[0]->IsEqual(f));
}

TEST_F(RegionTreeTest, BuildOverLayerSkipsDeletedAndUnwanted)
{
    CDbFlash a(TPt<int>(0, 0), 10), b(TPt<int>(100, 100), 10);
    CDbDraw d(TPt<int>(0, 0), TPt<int>(100, 0), 10);
    design.Add(0, a);
    design.Add(0, b);
    design.Add(0, d);
    design.Store(0).SlotAt(1)->state |= SLOT_DELETED;
    // Indexed by item type; a zero entry leaves that type out. Here b is deleted and d is a draw,
    // which leaves a alone.
    int kinds[kKindArraySize] = {};
    kinds[ITEM_FLASH] = 1;
    auto tree = BuildRegionTree(design.Layer(0), kinds, false);
    EXPECT_EQ(tree->Count(), 1);
    EXPECT_FALSE(tree->OwnsItems());
}

TEST_F(RegionTreeTest, RemoveFromList)
{
    CDbFlash a(TPt<int>(0, 0), 10);
    // The same pointer twice: each call takes out one entry, and the third finds none and returns
    // false.
    std::vector<CDbItem*> l = {&a, &a};
    EXPECT_TRUE(RemoveFromList(l, &a));
    EXPECT_EQ(l.size(), 1u);
    EXPECT_TRUE(RemoveFromList(l, &a));
    EXPECT_FALSE(RemoveFromList(l, &a));
}

}  // namespace
