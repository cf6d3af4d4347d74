/*
 * Checks a quad tree first as a bare template holding ints, then filled with design items. An
 * object sinks to the deepest node that strictly contains its key, down to depth 7, and queries
 * return deeper objects first. Items are entered by their end points, so a draw or an open polygon
 * has two entries and a flash or a closed polygon has one. The builders set the bounds and fill
 * the tree; the nearest and take-first calls then return items and, on request, remove all entries
 * of the one found.
 */
#include <gtest/gtest.h>

#include "FakeDesign.h"
#include "apertures/Aperture.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "model/QuadTree.h"

namespace {

class QuadTreeTest : public CFakeDesignTest {
protected:
    void SetUp() override
    {
        CFakeDesignTest::SetUp();
        design.apertures.SetShape(10, ApShapeRound, 1000, 0, 0, 0);
    }
};

// A rectangle without size, used as the key of a single point.
TRct<int> P(int x, int y) { return TRct<int>(x, y, x, y); }

TEST(QuadTreeTemplate, InsertIsStrictAndRootRefusesBorder)
{
    TQuadTree<int> t;
    t.Init(TRct<int>(0, 0, 1024, 1024));
    EXPECT_TRUE(t.Insert(1, P(10, 10)));
    EXPECT_FALSE(t.Insert(2, P(0, 10)));  // on the root's bounds
    EXPECT_FALSE(t.Insert(3, P(1024, 500)));
    // Refused objects must not be counted.
    EXPECT_EQ(t.GetCount(), 1);
}

TEST(QuadTreeTemplate, SplitsDownToDepthSevenAndMidLinesStayAtParent)
{
    TQuadTree<int> t;
    t.Init(TRct<int>(0, 0, 1024, 1024));
    ASSERT_TRUE(t.Insert(1, P(1, 1)));
    // x = 512 is strictly inside neither half, so the object cannot go down and stays at the root.
    ASSERT_TRUE(t.Insert(2, P(512, 100)));  // on the root's mid-line
    const TQuadLeaf<int>* root = t.GetRoot();
    ASSERT_EQ(root->objects.size(), 1u);
    EXPECT_EQ(root->objects[0]->value, 2);
    // (1,1) went down the lower-left chain to depth 7.
    const TQuadLeaf<int>* n = root;
    int depth = 0;
    while (n->children[TQuadLeaf<int>::LL]) {
        n = n->children[TQuadLeaf<int>::LL].get();
        ++depth;
    }
    EXPECT_EQ(depth, 7);
    ASSERT_EQ(n->objects.size(), 1u);
    EXPECT_EQ(n->objects[0]->value, 1);
    // Each level halves the side, and 1024 / 2^7 = 8.
    EXPECT_EQ(n->bounds, TRct<int>(0, 0, 8, 8));
    // A depth-7 node keeps any number of objects.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(t.Insert(100 + i, P(1, 1)));
    EXPECT_EQ(n->objects.size(), 21u);
}

TEST(QuadTreeTemplate, QueryFindsMidLinePointsFromEitherSideDeeperFirst)
{
    TQuadTree<int> t;
    t.Init(TRct<int>(0, 0, 1024, 1024));
    t.Insert(1, P(512, 512));
    t.Insert(2, P(300, 300));
    TQuadTree<int>::ObjList out;
    // Unlike inserting, a query includes its edges: this window and the next touch the point at
    // (512, 512) from opposite sides and both find it.
    t.Query(TRct<int>(500, 500, 512, 512), out, false);
    ASSERT_EQ(out.size(), 1u);
    // The earlier result is still in out, so a size of 1 shows that a query clears it first.
    t.Query(TRct<int>(512, 512, 600, 600), out, false);
    ASSERT_EQ(out.size(), 1u);
    t.Query(TRct<int>(0, 0, 1024, 1024), out, false);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->value, 2);  // deeper objects first
    EXPECT_EQ(out[1]->value, 1);
    t.Query(TRct<int>(0, 0, 400, 400), out, true);
    ASSERT_EQ(out.size(), 1u);
    // The window ends 127301 short of the point at 300 and misses it; the next one ends 127000
    // short and finds it, so the added margin lies between the two.
    t.QueryExpanded(TRct<int>(-200000, -200000, -127001, -127001), out, false);
    EXPECT_TRUE(out.empty());
    t.QueryExpanded(TRct<int>(-200000, -200000, -126700, -126700), out, false);
    EXPECT_EQ(out.size(), 1u);
}

TEST(QuadTreeTemplate, RemoveAndFirst)
{
    TQuadTree<int> t;
    t.Init(TRct<int>(0, 0, 1024, 1024));
    t.Insert(5, P(900, 900));
    t.Insert(6, P(512, 1));
    auto* first = t.First();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 6);  // the root's own object comes first
    EXPECT_TRUE(t.Remove(first));
    // Remove only takes the object out of the tree, and the caller then has to delete it.
    delete first;
    EXPECT_EQ(t.First()->value, 5);
    EXPECT_EQ(t.GetCount(), 1);
}

TEST(QuadTreeTemplate, NoRootIsReported)
{
    TQuadTree<int> t;
    // The count is compared with its earlier value, so reports made before this test do not
    // matter.
    long before = GetLogAssumeCount();
    EXPECT_FALSE(t.Insert(1, P(1, 1)));
    EXPECT_GT(GetLogAssumeCount(), before);
}

TEST_F(QuadTreeTest, EndPointsAndFindNearest)
{
    CDbDraw a(TPt<int>(0, 0), TPt<int>(1000, 0), 10);
    CDbDraw b(TPt<int>(1000, 0), TPt<int>(1000, 1000), 10);
    CDbFlash f(TPt<int>(1003, 0), 10);
    std::vector<CDbItem*> items = {&a, &b, &f};
    CItemQuadTree tree;
    // The result counts items while GetCount counts entries: two for each draw and one for the
    // flash make 5.
    EXPECT_EQ(BuildFromItems(tree, items, false), 3);
    EXPECT_EQ(tree.GetCount(), 5);
    // An exact key point wins at once.
    EXPECT_EQ(FindNearest(tree, TPt<int>(1003, 0), 10), &f);
    // Both draws have an end exactly here, so either answer is right and the test must not depend
    // on the order.
    CDbItem* first = FindNearest(tree, TPt<int>(1000, 0), 10);
    EXPECT_TRUE(first == &a || first == &b);
    EXPECT_EQ(FindNearest(tree, TPt<int>(1000, 995), 10), &b);
    EXPECT_EQ(FindNearest(tree, TPt<int>(500, 500), 10), nullptr);
    // Removing an item takes both its end points.
    EXPECT_EQ(FindNearestAndRemove(tree, TPt<int>(0, 2), 10, true), &a);
    // Both ends of a have gone, 5 - 2 = 3, although only its start was near the pick.
    EXPECT_EQ(tree.GetCount(), 3);
    EXPECT_EQ(FindNearest(tree, TPt<int>(0, 0), 10), nullptr);
}

TEST_F(QuadTreeTest, ClosedPolygonsEnteredOnceOrSkipped)
{
    CDbPoly closed(0, 0, 100, 100);
    CDbPoly open;
    open.AddCorner(TPt<int>(10, 10), false, false);
    open.AddCorner(TPt<int>(50, 10), false, false);
    open.AddCorner(TPt<int>(50, 50), false, false);
    std::vector<CDbItem*> items = {&closed, &open};
    CItemQuadTree tree;
    // The closed polygon starts and ends at the same point and is entered once, the open one
    // twice, which gives 3 entries for 2 items.
    EXPECT_EQ(BuildFromItems(tree, items, false), 2);
    EXPECT_EQ(tree.GetCount(), 3);
    EXPECT_EQ(FindNearest(tree, TPt<int>(50, 50), 1), &open);
    CItemQuadTree skip;
    // With true, closed polygons are left out, so only the open one and its two ends remain.
    EXPECT_EQ(BuildFromItems(skip, items, true), 1);
    EXPECT_EQ(skip.GetCount(), 2);
}

TEST_F(QuadTreeTest, ItemOutsideBoundsIsRefused)
{
    CDbDraw a(TPt<int>(0, 0), TPt<int>(100, 0), 10);
    CItemQuadTree tree;
    BuildForRect(tree, TRct<int>(0, 0, 50, 50));
    // An item goes in with both ends or not at all. The end at x = 100 lies beyond the bounds, so
    // the start must not stay behind alone.
    EXPECT_FALSE(InsertEndpoints(tree, &a));
    EXPECT_EQ(tree.GetCount(), 0);  // the start's entry went again
}

TEST_F(QuadTreeTest, LayerItemsByKind)
{
    CDbDraw a(TPt<int>(0, 0), TPt<int>(100, 0), 10);
    CDbFlash f(TPt<int>(50, 50), 10);
    design.Add(0, a);
    design.Add(0, f);
    CItemQuadTree tree;
    BuildForLayer(tree, design.Layer(0));
    // One switch for each item kind, indexed by type. Only draws are turned on, so the flash on
    // the same layer is passed over.
    int kinds[kKindArraySize] = {};
    kinds[ITEM_DRAW] = 1;
    EXPECT_EQ(AddLayerItems(tree, design.Layer(0), kinds, false), 1);
    CDbItem* taken = TakeFirst(tree, true);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetType(), ITEM_DRAW);
    // Taking the draw removed its entries for both ends, not just the one that was found first.
    EXPECT_EQ(tree.GetCount(), 0);
}

}  // namespace
