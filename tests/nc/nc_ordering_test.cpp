// The ordering primitives of the NC layer optimisation: the band comparison, the columns, the
// serpentine reversal and the collection of order numbers.
#include <gtest/gtest.h>

#include <vector>

#include "NcLayerFixture.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "nc/NcOptimize.h"

namespace {

// Checks the static steps of COptimizer one by one on hand-made tagSORTREC lists, then its
// collecting functions on a real NC layer. The two main steps build on each other: SortInColumns
// brings records into ascending columns or rows, and ReverseAlternateRuns then turns every other
// run round in place, so it needs its input already in that order. Records made here share one
// tool and type unless a test says otherwise, which leaves the coordinates alone to decide.
tagSORTREC At(long long x, long long y, int tool = 1, int type = 1)
{
    tagSORTREC r;
    r.x = x;
    r.y = y;
    r.tool = tool;
    r.type = type;
    return r;
}

// Tool and type are dropped, so a comparison of the result sees the order of the locations and
// nothing else.
std::vector<std::pair<long long, long long>> Points(const std::vector<tagSORTREC>& v)
{
    std::vector<std::pair<long long, long long>> out;
    for (const tagSORTREC& r : v)
        out.emplace_back(r.x, r.y);
    return out;
}

using Pts = std::vector<std::pair<long long, long long>>;

TEST(NcOrdering, TheBandDecidesBetweenTheAxes)
{
    struct Case {
        long long bx, by, band;
        bool byX;
    };
    // x differing by exactly the band compares by y; by one unit more, by x.
    const Case cases[] = {{10, -5, 10, false}, {11, -5, 10, true}, {-10, 5, 10, false}, {-11, 5, 10, true}};
    // With a at the origin the result is minus b's coordinate on the deciding axis, and bx and by
    // have opposite signs, so the sign shows which axis was used. For b = (11, -5) and band 10, x
    // decides and gives -11; for (10, -5) y decides and gives 5.
    for (const Case& c : cases) {
        const tagSORTREC a = At(0, 0), b = At(c.bx, c.by);
        EXPECT_EQ(COptimizer::CompareByXThenY(a, b, c.band), c.byX ? -c.bx : -c.by) << c.bx;
        // The same numbers with the axes exchanged must give the same results from the mirrored
        // comparison.
        const tagSORTREC ra = At(0, 0), rb = At(c.by, c.bx);
        EXPECT_EQ(COptimizer::CompareByYThenX(ra, rb, c.band), c.byX ? -c.bx : -c.by) << c.bx;
    }
}

TEST(NcOrdering, ThreeColumnsOfThreeSnakeUpDownUp)
{
    std::vector<tagSORTREC> even;
    for (long long x : {200, 0, 100})
        for (long long y : {20, 0, 10})
            even.push_back(At(x, y));
    COptimizer::SortInColumns(even, 0, even.size(), 0, 5);
    // After the sort each column ascends in y. Turning only the middle one makes the step from (0,
    // 20) go to (100, 20) instead of back down to (100, 0).
    COptimizer::ReverseAlternateRuns(even, 0, false);
    EXPECT_EQ(Points(even), (Pts{{0, 0}, {0, 10}, {0, 20}, {100, 20}, {100, 10}, {100, 0}, {200, 0}, {200, 10}, {200, 20}}));
    // Rows the same way with the axes exchanged.
    std::vector<tagSORTREC> rows;
    for (long long y : {200, 0, 100})
        for (long long x : {20, 0, 10})
            rows.push_back(At(x, y));
    // Axis 1 lets y form the rows and x order the records within them.
    COptimizer::SortInColumns(rows, 0, rows.size(), 1, 5);
    COptimizer::ReverseAlternateRuns(rows, 1, false);
    EXPECT_EQ(Points(rows), (Pts{{0, 0}, {10, 0}, {20, 0}, {20, 100}, {10, 100}, {0, 100}, {0, 200}, {10, 200}, {20, 200}}));
}

TEST(NcOrdering, AChainWithinTheBandSortsIntoColumnsFromItsStart)
{
    // Each x lies within the band of the next: pairwise the band comparison would chain them all.
    std::vector<tagSORTREC> v = {At(15, 0), At(5, 9), At(10, 1), At(0, 8), At(20, 3)};
    // The band is measured from the first x of a column, not from the neighbour: 5 joins 0, 10 is
    // too far from 0 and opens a column, 15 joins it and 20 opens the next. A plain sort with the
    // band comparison would not do, since "equal within the band" is not transitive and std::sort
    // needs a consistent order.
    COptimizer::SortInColumns(v, 0, v.size(), 0, 6);
    // Columns start at 0 ({0, 5}) and at 10 ({10, 15}), then 20; each by y.
    EXPECT_EQ(Points(v), (Pts{{0, 8}, {5, 9}, {15, 0}, {10, 1}, {20, 3}}));
}

TEST(NcOrdering, GroupsEndRunsAndSingleRecordsStay)
{
    struct Case {
        bool ignoreTool;
        Pts expected;
    };
    // Two columns; the second holds another tool: a tool change ends the run unless ignored.
    const Case cases[] = {
        {false, {{0, 0}, {0, 10}, {100, 0}, {100, 10}}},
        {true, {{0, 0}, {0, 10}, {100, 10}, {100, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<tagSORTREC> v = {At(0, 0, 1), At(0, 10, 1), At(100, 0, 2), At(100, 10, 2)};
        // When the tool counts, its change begins a new group whose first run stays ascending.
        // When it is ignored, x = 100 is the second run of one group and is turned round.
        COptimizer::ReverseAlternateRuns(v, 0, c.ignoreTool);
        EXPECT_EQ(Points(v), c.expected) << c.ignoreTool;
    }
    std::vector<tagSORTREC> one = {At(5, 5)};
    COptimizer::ReverseAlternateRuns(one, 0, false);
    EXPECT_EQ(Points(one), (Pts{{5, 5}}));
    // Another axis opens no run.
    std::vector<tagSORTREC> none = {At(0, 10), At(0, 0), At(1, 5), At(1, 0)};
    COptimizer::ReverseAlternateRuns(none, 2, false);
    EXPECT_EQ(Points(none), (Pts{{0, 10}, {0, 0}, {1, 5}, {1, 0}}));
}

TEST(NcOrdering, ReverseRecordRange)
{
    std::vector<tagSORTREC> v = {At(1, 0), At(2, 0), At(3, 0), At(4, 0)};
    // Equal ends, ends in the wrong order and an end past the last of the four records each leave
    // the list as it is.
    COptimizer::ReverseRecordRange(v, 2, 2);
    COptimizer::ReverseRecordRange(v, 3, 1);
    COptimizer::ReverseRecordRange(v, 2, 9);
    EXPECT_EQ(Points(v), (Pts{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    // Both ends are included: positions 1 to 3 hold 2, 3, 4 and become 4, 3, 2.
    COptimizer::ReverseRecordRange(v, 1, 3);
    EXPECT_EQ(Points(v), (Pts{{1, 0}, {4, 0}, {3, 0}, {2, 0}}));
}

// Layer 2 serves as the NC layer, with tools 1 and 2. Hits lie along the x axis at different
// places, so x alone identifies an item in a result.
class NcOrderingLayerTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        m_table = NewTable();
        m_nc = m_table->GetLayer(2);
        m_nc->Type = LT_NC;
        CNCToolTable* tools = m_nc->GetNCToolTable();
        ASSERT_NE(tools, nullptr);
        tools->AddSimpleTool(1, 1, 1000, 0, 0);
        tools->AddSimpleTool(2, 1, 2000, 0, 0);
    }
    void Hit(int x, int tool, int group, bool side = false)
    {
        CDbDrill hit(TPt<int>(x, 0), tool, group);
        // The mark has to be set before AddItem, because Hit keeps no pointer to the item in the
        // layer.
        if (side)
            hit.SetFlag(COptimizer::kSideMark);
        ASSERT_TRUE(m_nc->AddItem(&hit, SLOT_INDEXED, false, false));
    }
    CLayerTable* m_table = nullptr;
    CLayer* m_nc = nullptr;
};

TEST_F(NcOrderingLayerTest, OrderNumbersAndCollections)
{
    EXPECT_TRUE(COptimizer::CollectNCOrderNumbers(*m_nc, INT_MIN, INT_MAX).empty());
    Hit(0, 1, 7);
    Hit(1, 2, 3);
    Hit(2, 1, 7, true);
    Hit(3, 1, 50);
    // The numbers come back ascending and without repeats: 7 is used by the hits at 0 and 2 but
    // listed once.
    EXPECT_EQ(COptimizer::CollectNCOrderNumbers(*m_nc, INT_MIN, INT_MAX), (std::vector<int>{3, 7, 50}));
    EXPECT_EQ(COptimizer::CollectNCOrderNumbers(*m_nc, 4, 49), (std::vector<int>{7}));
    std::vector<CDbItem*> list;
    // The hits at 0 and 2 both have tool 1 and number 7; the one at 2 carries the side mark and is
    // left out.
    EXPECT_TRUE(COptimizer::CollectNCItemsByToolAndOrder(*m_nc, list, 1, 7, true, false, false));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->GetLocation().x, 0);
    list.clear();
    EXPECT_FALSE(COptimizer::CollectNCItemsByToolAndOrder(*m_nc, list, 1, 7, true, false, true));  // mills only
    // The refused call above added nothing, so the single entry found now is the marked hit.
    EXPECT_TRUE(COptimizer::CollectNCItemsBySide(*m_nc, list, true));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->GetLocation().x, 2);
    // The last argument decides whether a marked item may match at all; tool and number fit in
    // both calls.
    EXPECT_FALSE(COptimizer::MatchesToolAndOrder(*m_nc, *list[0], 1, 7, false));
    EXPECT_TRUE(COptimizer::MatchesToolAndOrder(*m_nc, *list[0], 1, 7, true));
}

}  // namespace
