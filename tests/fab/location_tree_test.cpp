// The location tree: routing by quadrant, entries per point, the split of a full leaf.
#include <gtest/gtest.h>

#include "fab/LocationTree.h"

namespace {

// The pointers are only compared and never dereferenced, so small numbers can stand for items. The
// factor 16 keeps them distinct and aligned, and n from 1 up keeps them from being null.
CDbItem* Item(std::uintptr_t n) { return reinterpret_cast<CDbItem*>(n * 16); }

}  // namespace

TEST(LocationTreeTest, QuadrantsShareTheirCentreLinesAndABorderPointGoesToTheFirst)
{
    CLocationTree root(TRct<int>(0, 0, 100, 100), nullptr, 0);
    // The order is clockwise from the upper left, with y growing upwards. Neighbours both contain
    // x = 50 or y = 50, so routing needs a rule for points on those lines.
    const std::array<TRct<int>, 4> q = root.Quadrants();
    EXPECT_EQ(q[0], TRct<int>(0, 50, 50, 100));  // upper-left
    EXPECT_EQ(q[1], TRct<int>(50, 50, 100, 100));
    EXPECT_EQ(q[2], TRct<int>(50, 0, 100, 50));
    EXPECT_EQ(q[3], TRct<int>(0, 0, 50, 50));
    struct Case {
        TPt<int> at;
        int child;
    } cases[] = {{{50, 50}, 0}, {{10, 90}, 0}, {{51, 50}, 1}, {{51, 49}, 2}, {{50, 0}, 2}, {{0, 0}, 3}, {{49, 49}, 3}};
    // The first quadrant that contains the point takes it: (50, 50) lies in all four and goes to
    // 0, (51, 50) lies in 1 and 2 and goes to 1. No child gets more than two points here, so each
    // is still a leaf and the cast below holds.
    for (const Case& c : cases) {
        root.AddItemAt(c.at, Item(1));
        auto* leaf = static_cast<CLocationTreeLeaf*>(root.Child(c.child));
        EXPECT_NE(leaf->FindEntry(c.at), nullptr) << c.at.x << "," << c.at.y;
    }
    root.AddItemAt(TPt<int>(101, 5), Item(2));
    EXPECT_EQ(root.FindEntry(TPt<int>(101, 5)), nullptr) << "outside: dropped";
    // Quadrants of a huge rectangle do not overflow.
    CLocationTree wide(TRct<int>(-2000000000, -2000000000, 2000000000, 2000000000), nullptr, 1);
    // The rectangle is 4,000,000,000 wide, more than a 32-bit int can hold, so a plain x2 - x1
    // would overflow before the halving.
    EXPECT_EQ(wide.Quadrants()[0].x2, 0);
}

TEST(LocationTreeTest, ItemsAtOnePointShareAnEntryAndTheNinthPointSplitsTheLeaf)
{
    CLocationTree root(TRct<int>(0, 0, 1000, 1000), nullptr, 0);
    root.AddItemAt(TPt<int>(10, 10), Item(1));
    root.AddItemAt(TPt<int>(10, 10), Item(2));
    ASSERT_NE(root.FindEntry(TPt<int>(10, 10)), nullptr);
    EXPECT_EQ(root.FindEntry(TPt<int>(10, 10))->items, (std::vector<CDbItem*>{Item(1), Item(2)}));
    EXPECT_EQ(root.FindEntry(TPt<int>(10, 11)), nullptr);

    // The points run from x = 60 to x = 360, all in the lower-left child. With (10, 10) that makes
    // eight points but nine items, and the leaf is still whole because its limit counts points.
    for (int i = 1; i < 8; ++i)
        root.AddItemAt(TPt<int>(10 + i * 50, 20), Item(10 + i));
    ASSERT_TRUE(root.Child(3)->IsLeaf());
    EXPECT_EQ(static_cast<CLocationTreeLeaf*>(root.Child(3))->Count(), 8);
    root.AddItemAt(TPt<int>(400, 400), Item(99));
    ASSERT_FALSE(root.Child(3)->IsLeaf()) << "the ninth point split the leaf";
    // The node that replaces the leaf must point back to the root, or a later split below it could
    // not find its parent.
    EXPECT_EQ(root.Child(3)->Parent(), &root);
    for (int i = 1; i < 8; ++i)
        EXPECT_NE(root.FindEntry(TPt<int>(10 + i * 50, 20)), nullptr) << i;
    EXPECT_EQ(root.FindEntry(TPt<int>(400, 400))->items.front(), Item(99));
    EXPECT_EQ(root.FindEntry(TPt<int>(10, 10))->items.size(), 2u);
}

TEST(LocationTreeTest, ManyPointsInATinyCornerStillEndAndAreAllFound)
{
    CLocationTree root(TRct<int>(0, 0, 7, 7), nullptr, 0);
    // Four children share 64 points, so at least one gets 16, twice what a leaf holds. Splitting
    // must go on below the first level and still stop in a box only 7 units wide.
    for (int x = 0; x <= 7; ++x)
        for (int y = 0; y <= 7; ++y)
            root.AddItemAt(TPt<int>(x, y), Item(1 + x * 8 + y));
    for (int x = 0; x <= 7; ++x)
        for (int y = 0; y <= 7; ++y) {
            tagLOCATIONENTRY* e = root.FindEntry(TPt<int>(x, y));
            ASSERT_NE(e, nullptr) << x << "," << y;
            EXPECT_EQ(e->items.size(), 1u);
        }
}

TEST(LocationTreeTest, ReplacingAChildThatIsNotOneChangesNothing)
{
    CLocationTree root(TRct<int>(0, 0, 10, 10), nullptr, 0);
    CLocationTreeLeaf stranger(TRct<int>(0, 0, 1, 1), nullptr);
    CLocationTreeBase* before = root.Child(0);
    // The stranger was never a child of this root, so no slot matches it and the new leaf must not
    // land in one.
    root.ReplaceChild(&stranger, std::make_unique<CLocationTreeLeaf>(TRct<int>(0, 0, 1, 1), &root));
    EXPECT_EQ(root.Child(0), before);
    EXPECT_EQ(stranger.Split(), nullptr);
    // The indexes run through (0,0), (1,0), (0,1) and (1,1) three times. Twelve additions never
    // reach a ninth distinct point.
    for (int i = 0; i < 12; ++i)
        stranger.AddItemAt(TPt<int>(i % 2, i / 2 % 2), Item(1));
    EXPECT_EQ(stranger.Count(), 4) << "four points, each once";
}
