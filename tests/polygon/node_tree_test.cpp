#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <unordered_set>
#include <vector>

#include "libs/polygon/ZandroNodeTree.h"
#include "support/SanitizerBuild.h"

namespace {
using DP = CZandroDPt;

// Two searches of two trees built alike gave the same node: same point, in a leaf of the same box.
::testing::AssertionResult SameNodeAt(const CZandroNode* a, const CZandroNode* b)
{
    if (!a || !b)
        return ::testing::AssertionFailure() << "no node";
    if (a->GetPt().x != b->GetPt().x || a->GetPt().y != b->GetPt().y)
        return ::testing::AssertionFailure() << "different points";
    const CZandroRect la = a->GetTreeNode()->BBox(), lb = b->GetTreeNode()->BBox();
    if (!(la.minX == lb.minX && la.minY == lb.minY && la.maxX == lb.maxX && la.maxY == lb.maxY))
        return ::testing::AssertionFailure() << "leaves of different boxes";
    return ::testing::AssertionSuccess();
}

// The same node, and the trees hold as many nodes.
::testing::AssertionResult SameNodeAlike(const CZandroNode* a, const CZandroNode* b, const CZandroNodeTree& ta,
                                         const CZandroNodeTree& tb)
{
    if (::testing::AssertionResult same = SameNodeAt(a, b); !same)
        return same;
    if (ta.NumNodes() != tb.NumNodes())
        return ::testing::AssertionFailure() << ta.NumNodes() << " nodes against " << tb.NumNodes();
    return ::testing::AssertionSuccess();
}

// The nodes two trees built alike have handed out, step by step. NumNodes walks every cell of a
// tree, so a walk of 30,000 steps that counted after each one spent nearly all its time counting
// (a minute under ThreadSanitizer); the distinct nodes handed out are counted as they come, and the
// trees' own counts are held to them every 1,024 steps and at the end.
class HandedOut {
public:
    HandedOut(const CZandroNodeTree& ta, const CZandroNodeTree& tb) : m_ta(ta), m_tb(tb) {}

    ::testing::AssertionResult Step(int i, const CZandroNode* a, const CZandroNode* b)
    {
        if (::testing::AssertionResult same = SameNodeAt(a, b); !same)
            return same;
        m_a.insert(a);
        m_b.insert(b);
        if (m_a.size() != m_b.size())
            return ::testing::AssertionFailure() << m_a.size() << " nodes handed out against " << m_b.size();
        return i % 1024 == 0 ? Counted() : ::testing::AssertionSuccess();
    }

    // Each tree holds the nodes it has handed out, no more.
    ::testing::AssertionResult Counted() const
    {
        if (m_ta.NumNodes() != (int)m_a.size() || m_tb.NumNodes() != (int)m_b.size())
            return ::testing::AssertionFailure()
                << m_ta.NumNodes() << " and " << m_tb.NumNodes() << " nodes held, " << m_a.size() << " handed out";
        return ::testing::AssertionSuccess();
    }

private:
    const CZandroNodeTree& m_ta;
    const CZandroNodeTree& m_tb;
    std::unordered_set<const CZandroNode*> m_a, m_b;
};
}

TEST(ZandroNodeTree, RoutesByHalfOpenBoxes)
{
    CZandroNodeTree root(1, CZandroRect(0, 0, 100, 100), nullptr, nullptr);
    CZandroNode* ne = root.Create(DP(50.0, 50.0));
    CZandroNode* nw = root.Create(DP(49.9, 50.0));
    CZandroNode* se = root.Create(DP(50.0, 49.9));
    ASSERT_TRUE(ne && nw && se);
    EXPECT_EQ(ne->GetTreeNode(), root.GetNE());
    EXPECT_EQ(nw->GetTreeNode(), root.GetNW());
    EXPECT_EQ(se->GetTreeNode(), root.GetSE());
    EXPECT_EQ(root.Create(DP(100.0, 10.0)), nullptr);  // on the max border: no child holds it
    EXPECT_EQ(root.NumNodes(), 3);
}

TEST(ZandroNodeTree, NinthNodeSplitsTheLeaf)
{
    CZandroNodeTree root(1, CZandroRect(0, 0, 1000, 1000), nullptr, nullptr);
    CZandroNodeBase* oldLeaf = root.GetNE();
    for (int i = 0; i < 9; ++i)
        ASSERT_NE(root.Create(DP(510.0 + i * 50, 510.0 + (i % 3) * 200)), nullptr);
    ASSERT_FALSE(root.GetNE()->IsLeaf());
    auto* split = static_cast<CZandroNodeTree*>(root.GetNE());
    EXPECT_EQ(split->GetNE(), oldLeaf);  // the old leaf becomes the NE child
    EXPECT_EQ(root.NumNodes(), 9);
    EXPECT_EQ(split->NumNodes(), 9);
}

TEST(ZandroNodeTree, SplitSendsEachNodeToTheLeafHoldingIt)
{
    // The root's NE leaf is (-101, 93)-(0, 200); its midlines (rounded toward zero) are x = -50
    // and y = 146, and a point on a midline belongs to the upper or right half.
    CZandroNodeTree root(1, CZandroRect(-202, -14, 0, 200), nullptr, nullptr);
    struct Want {
        DP p;
        int child;  // 0 NE, 1 NW, 2 SE, 3 SW
    };
    const Want want[9] = {{DP(-50.0, 146.0), 0}, {DP(-50.5, 146.0), 1}, {DP(-50.0, 145.9), 2},
                          {DP(-51.0, 145.0), 3}, {DP(-101.0, 93.0), 3}, {DP(-1.0, 199.0), 0},
                          {DP(-100.0, 199.5), 1}, {DP(-0.5, 100.0), 2}, {DP(-60.0, 150.0), 1}};
    CZandroNode* made[9];
    for (int i = 0; i < 9; ++i)
        ASSERT_NE(made[i] = root.Create(want[i].p), nullptr) << i;
    ASSERT_FALSE(root.GetNE()->IsLeaf());
    auto* split = static_cast<CZandroNodeTree*>(root.GetNE());
    const CZandroNodeBase* kids[4] = {split->GetNE(), split->GetNW(), split->GetSE(), split->GetSW()};
    const CZandroRect boxes[4] = {CZandroRect(-50, 146, 0, 200), CZandroRect(-101, 146, -50, 200),
                                  CZandroRect(-50, 93, 0, 146), CZandroRect(-101, 93, -50, 146)};
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(kids[k]->IsLeaf());
        EXPECT_TRUE(kids[k]->BBox() == boxes[k]) << k;
    }
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(made[i]->GetTreeNode(), kids[want[i].child]) << i;
    EXPECT_EQ(split->NumNodes(), 9);
}

// A node keeps its flags beside its leaf: the splits that move it to new leaves leave every mix
// of the four flags as it was, and the leaf it names is the one holding it.
TEST(ZandroNodeTree, NodesKeepTheirFlagsAsTheyMoveBetweenLeaves)
{
    CZandroNodeTree root(1, CZandroRect(0, 0, 1000, 1000), nullptr, nullptr);
    struct Flags {
        bool mark, calc, rcnt, ordered;
    };
    auto flagsOf = [](const CZandroNode* n) {
        return Flags{n->IsMarked(), n->GetCalc(), n->GetRCnt(), n->GetOrdered()};
    };
    auto same = [](const Flags& a, const Flags& b) {
        return a.mark == b.mark && a.calc == b.calc && a.rcnt == b.rcnt && a.ordered == b.ordered;
    };
    // 16 nodes close together, each with its own mix, set before the leaves holding them split
    // (some more than once).
    std::vector<CZandroNode*> made;
    std::vector<Flags> want;
    for (int i = 0; i < 16; ++i) {
        CZandroNode* n = root.Create(DP(505.0 + (i % 4) * 20, 505.0 + (i / 4) * 20));
        ASSERT_NE(n, nullptr) << i;
        const Flags f{(i & 1) != 0, (i & 2) != 0, (i & 4) != 0, (i & 8) != 0};
        n->SetMarked(f.mark);
        n->SetCalc(f.calc);
        n->SetRCnt(f.rcnt);
        n->SetOrdered(f.ordered);
        made.push_back(n);
        want.push_back(f);
    }
    ASSERT_FALSE(root.GetNE()->IsLeaf());
    auto check = [&]() {
        for (std::size_t i = 0; i < made.size(); ++i) {
            const CZandroNodeLeaf* leaf = made[i]->GetTreeNode();
            ASSERT_NE(leaf, nullptr) << i;
            EXPECT_TRUE(leaf->IsLeaf() && leaf->Contains(made[i]->GetPt())) << i;
            bool held = false;
            for (int c = 0; c < leaf->GetArrayMax(); ++c)
                held = held || leaf->GetArray(c) == made[i];
            EXPECT_TRUE(held) << i;
            EXPECT_TRUE(same(flagsOf(made[i]), want[i])) << i;
        }
    };
    check();
    // Flags set and cleared after the moves leave the leaf alone.
    for (std::size_t i = 0; i < made.size(); ++i) {
        const CZandroNodeLeaf* leaf = made[i]->GetTreeNode();
        made[i]->SetMarked(!want[i].mark);
        made[i]->SetOrdered(!want[i].ordered);
        EXPECT_EQ(made[i]->GetTreeNode(), leaf) << i;
        EXPECT_EQ(made[i]->IsMarked(), !want[i].mark) << i;
        EXPECT_EQ(made[i]->GetCalc(), want[i].calc) << i;
        EXPECT_EQ(made[i]->GetRCnt(), want[i].rcnt) << i;
        EXPECT_EQ(made[i]->GetOrdered(), !want[i].ordered) << i;
    }
}

TEST(ZandroNodeTree, FindAndCreateWithTolerance)
{
    CZandroNodeTree root(2, CZandroRect(-1000, -1000, 1000, 1000), nullptr, nullptr);
    bool created = false;
    CZandroNode* a = root.FindOrCreate(DP(10.0, 10.0), &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(root.FindOrCreate(DP(10.0, 10.0), &created), a);
    EXPECT_FALSE(created);
    EXPECT_EQ(root.FindOrCreate(DP(10.0 + 1e-13, 10.0 + 1e-13), &created), a);
    CZandroNode* b = root.FindOrCreate(DP(10.0 + 1e-9, 10.0), &created);
    EXPECT_TRUE(created);
    EXPECT_NE(b, a);
    EXPECT_EQ(root.FindOrCreateTol(DP(200.0, 200.0)), root.FindOrCreateTol(DP(206.0, 200.0)));
    CZandroNode* far = root.FindOrCreateTol(DP(217.0, 200.0));
    EXPECT_TRUE(far->IsAt(DP(217.0, 200.0)));
    // Two candidates within 10: the exact one wins.
    CZandroNode* exact = root.FindOrCreateTol(DP(400.0, 400.0));
    root.Create(DP(396.0, 400.0));
    EXPECT_EQ(root.FindTol(DP(400.0, 400.0)), exact);
}

TEST(ZandroNodeTree, ToleranceSearchInOneLeaf)
{
    // All in the south-west leaf, in creation order.
    CZandroNodeTree root(1, CZandroRect(0, 0, 1000, 1000), nullptr, nullptr);
    CZandroNode* a = root.Create(DP(100.0, 100.0));
    CZandroNode* b = root.Create(DP(108.0, 100.0));
    root.Create(DP(92.0, 100.0));
    CZandroNode* d = root.Create(DP(110.0, 100.0));
    CZandroNode* e = root.Create(DP(300.0, 300.0));
    root.Create(DP(300.0 + 1e-13, 300.0));
    ASSERT_EQ(a->GetTreeNode(), root.GetSW());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        DP p;
        CZandroNode* want;
    } cases[] = {
        {DP(104.0, 100.0), a},  // a tie keeps the earlier node
        {DP(105.0, 100.0), b},  // the nearest
        {DP(120.0, 100.0), d},  // 10 away on one axis still matches
        {DP(120.5, 100.0), nullptr},
        {DP(110.0, 110.5), nullptr},
        {DP(300.0 + 1e-13, 300.0), e},  // the first coincident node, not the exact one
        {DP(nan, 100.0), nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(root.FindTol(c.p), c.want) << c.p.x << "," << c.p.y;
}

TEST(ZandroNodeTree, RemovalCollapsesBranchesButNotTheRoot)
{
    CZandroNodeTree root(2, CZandroRect(0, 0, 1000, 1000), nullptr, nullptr);
    CZandroNode* n = root.Create(DP(900.0, 900.0));
    ASSERT_NE(n, nullptr);
    auto* ne = static_cast<CZandroNodeTree*>(root.GetNE());
    ASSERT_FALSE(ne->IsLeaf());
    root.DeleteNode(n);
    ASSERT_TRUE(root.GetNE()->IsLeaf());  // collapsed into its NE leaf spanning the box
    EXPECT_EQ(root.GetNE()->BBox(), CZandroRect(500, 500, 1000, 1000));
    EXPECT_NE(root.GetNW(), nullptr);
    EXPECT_EQ(root.EmptyCells(), 16);
}

TEST(ZandroNodeTree, EmptyCountsAndLeftMost)
{
    CZandroNodeTree root(1, CZandroRect(0, 0, 100, 100), nullptr, nullptr);
    EXPECT_EQ(root.EmptyCells(), 5);
    EXPECT_EQ(root.NumNodes(), 0);
    EXPECT_TRUE(root.AreChildrenEmpty());
    EXPECT_FALSE(root.IsEmpty());
    // An edgeless node is dropped by LeftMost; nodes with edges remain.
    CZandroNode* lonely = root.Create(DP(10.0, 10.0));
    CZandroNode* a = root.Create(DP(20.0, 30.0));
    CZandroNode* b = root.Create(DP(80.0, 70.0));
    (void)lonely;
    CZandroEdge* e = new CZandroEdge(a, b, false);
    EXPECT_EQ(root.LeftMost(), a);
    EXPECT_EQ(root.NumNodes(), 2);
    e->RemoveFromNodes();
    delete e;
}

TEST(ZandroNodeTree, NearestSearches)
{
    CZandroNodeTree root(2, CZandroRect(0, 0, 1000, 1000), nullptr, nullptr);
    CZandroNode* a = root.Create(DP(100.0, 100.0));
    CZandroNode* b = root.Create(DP(600.0, 600.0));
    CZandroNode* c = root.Create(DP(700.0, 600.0));
    CZandroNode* best = nullptr;
    double dist = 1e18;
    root.FindNearestNodeTo(DP(640.0, 610.0), best, dist);
    EXPECT_EQ(best, b);
    best = nullptr;
    dist = 1e18;
    CZandroEdge* e1 = new CZandroEdge(a, b, false);
    CZandroEdge* e2 = new CZandroEdge(b, c, false);
    // Only a and c end open chains; all nodes with two edges fall back to any node.
    root.FindNearestEndNodeTo(DP(590.0, 600.0), best, dist);
    EXPECT_EQ(best, c);
    for (CZandroEdge* e : {e1, e2}) {
        e->RemoveFromNodes();
        delete e;
    }
}

// Searching from near the node found last finds or makes the same nodes as searching from the
// root: a walk of short and long steps over two trees built alike, many points within the
// tolerance of earlier ones and near the cells' borders.
TEST(ZandroNodeTree, SearchNearTheLastNodeAsFromTheRoot)
{
    const CZandroRect box(-5000, -5000, 5000, 5000);
    CZandroNodeTree fromRoot(3, box, nullptr, nullptr), fromNear(3, box, nullptr, nullptr);
    std::mt19937 rng(7);
    auto step = [&rng](int most) { return (int)(rng() % (2 * most + 1)) - most; };
    double x = 0.0, y = 0.0;
    CZandroNode* near = nullptr;
    int found = 0;
    // On one thread: ThreadSanitizer takes a quarter of the walk.
    const int steps = TsanSize(20000, 5000);
    for (int i = 0; i < steps; ++i) {
        const int most = i % 50 == 0 ? 4000 : i % 7 == 0 ? 300 : 25;
        const int sx = step(most);
        const double qx = (rng() % 4) * 0.25;
        x = std::clamp(x + sx + qx, -4990.0, 4990.0);
        const int sy = step(most);
        const double qy = (rng() % 4) * 0.25;
        y = std::clamp(y + sy + qy, -4990.0, 4990.0);
        const int before = fromRoot.NumNodes();
        CZandroNode* a = fromRoot.FindOrCreateTol(DP(x, y));
        CZandroNode* b = fromNear.FindOrCreateTolNear(DP(x, y), near);
        ASSERT_TRUE(SameNodeAlike(a, b, fromRoot, fromNear)) << i;
        found += fromRoot.NumNodes() == before ? 1 : 0;
        near = b;
    }
    EXPECT_GT(found, steps / 10);  // the walk comes back within the tolerance often enough
}

// The same over a deeper tree against a search and a Create, each walking from the root, with
// jumps of every size so the search from the last node climbs to branches at every level and
// comes down through several, and points on or within the tolerance of the borders of cells of
// every size, where the way down must stop and search.
TEST(ZandroNodeTree, SearchNearTheLastNodeComesDownAsFromTheRoot)
{
    const CZandroRect box(-65536, -65536, 65536, 65536);
    CZandroNodeTree twoWalks(5, box, nullptr, nullptr), fromNear(5, box, nullptr, nullptr);
    std::mt19937 rng(23);
    const int jumps[] = {12, 150, 2000, 20000, 60000};
    const double offs[] = {0.0, 0.4, -0.6, 9.5, -10.0, 10.5, -11.0, 3.25};
    double x = 0.0, y = 0.0;
    CZandroNode* near = nullptr;
    HandedOut handed(twoWalks, fromNear);
    for (int i = 0; i < 30000; ++i) {
        const int most = jumps[rng() % 5];
        auto coord = [&](double v) {
            v += (int)(rng() % (2 * most + 1)) - most;
            if (rng() % 3 == 0) {  // onto a border of a cell 2^k wide, k from 4 to 16, or by it
                const double grid = std::ldexp(1.0, 4 + (int)(rng() % 13));
                v = grid * std::round(v / grid) + offs[rng() % 8];
            }
            return std::clamp(v, -65000.0, 65000.0);
        };
        x = coord(x);
        y = coord(y);
        CZandroNode* a = twoWalks.FindTol(DP(x, y));
        if (!a)
            a = twoWalks.Create(DP(x, y));
        CZandroNode* b = fromNear.FindOrCreateTolNear(DP(x, y), near);
        ASSERT_TRUE(handed.Step(i, a, b)) << i;
        near = b;
    }
    EXPECT_TRUE(handed.Counted());
}

// Whole-unit points (a contour's vertices) searched from the last node as a whole-unit point give
// the node the double point's search from the root gives, on and by the borders of cells too.
TEST(ZandroNodeTree, WholeUnitSearchNearTheLastNodeAsFromTheRoot)
{
    const CZandroRect box(-65536, -65536, 65536, 65536);
    CZandroNodeTree fromRoot(5, box, nullptr, nullptr), fromNear(5, box, nullptr, nullptr);
    std::mt19937 rng(31);
    const int jumps[] = {3, 12, 150, 2000, 60000};
    const int offs[] = {0, 1, -1, 9, -10, 10, 11, -11};
    int x = 0, y = 0;
    CZandroNode* near = nullptr;
    HandedOut handed(fromRoot, fromNear);
    for (int i = 0; i < 30000; ++i) {
        const int most = jumps[rng() % 5];
        auto coord = [&](int v) {
            v += (int)(rng() % (2 * most + 1)) - most;
            if (rng() % 3 == 0) {
                const int grid = 1 << (4 + (int)(rng() % 13));
                v = grid * (int)std::lround((double)v / grid) + offs[rng() % 8];
            }
            return std::clamp(v, -65000, 65000);
        };
        x = coord(x);
        y = coord(y);
        CZandroNode* a = fromRoot.FindOrCreateTol(DP(x, y));
        CZandroNode* b = fromNear.FindOrCreateTolNear(CZandroPt(x, y), near);
        ASSERT_TRUE(handed.Step(i, a, b)) << i;
        near = b;
    }
    EXPECT_TRUE(handed.Counted());
    // Outside the root: neither makes a node.
    EXPECT_EQ(fromRoot.FindOrCreateTol(DP(70000, 0)), nullptr);
    EXPECT_EQ(fromNear.FindOrCreateTolNear(CZandroPt(70000, 0), near), nullptr);
}

// A miss makes its node in the leaf the point's own routing picks, the search and the making
// done in one walk: the same nodes in the same leaves as a search followed by Create, for
// points on the cells' half-open borders, just outside the root, and in leaves that split.
TEST(ZandroNodeTree, MakesMissesWhereCreateRoutesThem)
{
    const CZandroRect box(-4096, -4096, 4096, 4096);
    CZandroNodeTree oneWalk(3, box, nullptr, nullptr), twoWalks(3, box, nullptr, nullptr);
    std::mt19937 rng(11);
    for (int i = 0; i < 6000; ++i) {
        // Cell borders lie on multiples of 1024 down to 16 here; most points fall on or by one.
        const double grid = i % 3 == 0 ? 1024.0 : i % 3 == 1 ? 64.0 : 16.0;
        auto coord = [&]() {
            const double base = grid * ((int)(rng() % (int)(8192 / grid + 1)) - (int)(4096 / grid));
            static const double offs[] = {0.0, -0.25, 0.25, -0.5, 0.5, -11.0, 11.0, -9.75, 9.75};
            return base + offs[rng() % 9];
        };
        const double py = coord(), px = coord();
        const DP p(px, py);
        CZandroNode* a = oneWalk.FindOrCreateTol(p);
        CZandroNode* b = twoWalks.FindTol(p);
        if (!b)
            b = twoWalks.Create(p);
        ASSERT_EQ(a == nullptr, b == nullptr) << i;
        ASSERT_EQ(oneWalk.NumNodes(), twoWalks.NumNodes()) << i;
        if (!a)
            continue;
        ASSERT_TRUE(SameNodeAlike(a, b, oneWalk, twoWalks)) << i;
    }
    CZandroNodeTree empty(3, box, nullptr, nullptr);
    EXPECT_EQ(empty.FindOrCreateTol(DP(4096.0, 0.0)), nullptr);  // on the root's max border
    EXPECT_EQ(empty.NumNodes(), 0);
}

// The backwards walk visits each node once: children NE, NW, SW, SE, a leaf's cells last
// first; nodes deleted on the way leave their branches standing until the walk ends.
TEST(ZandroNodeTree, BackwardsWalkOrderAndDeletionsOnTheWay)
{
    CZandroNodeTree root(2, CZandroRect(0, 0, 1000, 1000), nullptr, nullptr);
    std::vector<CZandroNode*> made;
    for (int i = 0; i < 12; ++i)  // twelve in one quarter leaf: it splits
        made.push_back(root.Create(DP(760.0 + (i % 4) * 40.0, 760.0 + (i / 4) * 60.0)));
    for (const DP& p : {DP(100.0, 900.0), DP(120.0, 880.0), DP(100.0, 100.0), DP(900.0, 100.0), DP(300.0, 700.0)})
        made.push_back(root.Create(p));
    for (CZandroNode* n : made)
        ASSERT_NE(n, nullptr);
    std::vector<CZandroNode*> expect;
    auto visit = [&expect](auto&& self, CZandroNodeBase* b) -> void {
        if (b->IsLeaf()) {
            const auto* leaf = static_cast<const CZandroNodeLeaf*>(b);
            for (int i = leaf->GetArrayMax() - 1; i >= 0; --i)
                expect.push_back(leaf->GetArray(i));
            return;
        }
        const auto* t = static_cast<const CZandroNodeTree*>(b);
        for (CZandroNodeBase* c : {t->GetNE(), t->GetNW(), t->GetSW(), t->GetSE()})
            if (c)
                self(self, c);
    };
    visit(visit, &root);
    ASSERT_EQ(expect.size(), made.size());

    std::vector<CZandroNode*> seen;
    root.ProcessDataBackwards([&seen](CZandroNode* n) { seen.push_back(n); });
    EXPECT_EQ(seen, expect);

    seen.clear();
    root.ProcessDataBackwards([&](CZandroNode* n) {
        seen.push_back(n);
        root.DeleteNode(n);
    });
    EXPECT_EQ(seen, expect);
    EXPECT_EQ(root.NumNodes(), 0);
    EXPECT_TRUE(root.AreChildrenEmpty());
    EXPECT_EQ(root.EmptyCells(), 5);  // collapsed once the walk ended
}

namespace {
// The leaf a tree of every level made to depth over box routes p to: its box, and its place in
// the forward walk (each level's quarter ranked NE, NW, SW, SE, the top level first).
struct Cell {
    CZandroRect box;
    long long key = 0;
};

Cell CellOf(const CZandroRect& box, int depth, const DP& p)
{
    Cell c{box, 0};
    for (int l = 0; l < depth; ++l) {
        const CZandroRect& b = c.box;
        const int mx = (int)std::trunc(((double)b.minX + b.maxX) * 0.5);
        const int my = (int)std::trunc(((double)b.minY + b.maxY) * 0.5);
        const bool east = p.x >= mx, north = p.y >= my;
        c.key = c.key * 4 + (north ? (east ? 0 : 1) : (east ? 3 : 2));
        c.box = CZandroRect(east ? mx : b.minX, north ? my : b.minY, east ? b.maxX : mx, north ? b.maxY : my);
    }
    return c;
}

bool SameBox(const CZandroRect& a, const CZandroRect& b)
{
    return a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY;
}
}  // namespace

// A deep tree whose empty levels are made only where nodes go puts each node in the leaf the
// whole tree would, walks them in its order (quarters NE, NW, SW, SE, a leaf's cells in turn)
// and answers the tolerance and nearest searches across cell borders, made or not, alike.
TEST(ZandroNodeTree, DeepTreeMadeWhereNodesGoActsAsTheWholeTree)
{
    for (const CZandroRect& box : {CZandroRect(-3001, -999, 61003, 63001), CZandroRect(-64000, -64000, 0, 0)}) {
        const int depth = 6;
        CZandroNodeTree root(depth, box, nullptr, nullptr);
        std::mt19937 rng(5);
        const double w = (double)box.maxX - box.minX, h = (double)box.maxY - box.minY;
        // Points on and about cell borders (cells of about w / 64), in a third of the box only.
        auto coord = [&rng](double lo, double span) {
            static const double offs[] = {0.0, -0.25, 0.25, -0.5, 0.5, -9.75, 9.75, -10.25, 10.25, -11.0, 11.0};
            const double base = lo + span * (double)(rng() % 129) / 128.0;
            return rng() % 4 == 0 ? lo + span * (double)(rng() % 100000) / 100000.0 : base + offs[rng() % 11];
        };
        std::map<long long, int> perCell;
        std::vector<CZandroNode*> made;
        std::vector<long long> keys;
        for (int i = 0; i < 4000; ++i) {
            const double py = coord(box.minY, h), px = coord(box.minX, w / 3);
            const DP p(px, py);
            if (!(p.x > box.minX && p.x < box.maxX && p.y > box.minY && p.y < box.maxY))
                continue;
            const Cell c = CellOf(box, depth, p);
            if (perCell[c.key] == CZandroNodeLeaf::kCells)
                continue;  // a ninth would split the leaf
            const int before = root.NumNodes();
            CZandroNode* n = root.FindOrCreateTol(p);
            ASSERT_NE(n, nullptr) << i;
            if (root.NumNodes() == before)
                continue;
            ASSERT_TRUE(n->IsAt(p)) << i;
            ASSERT_TRUE(SameBox(n->GetTreeNode()->BBox(), c.box)) << i;
            ++perCell[c.key];
            made.push_back(n);
            keys.push_back(c.key);
        }
        ASSERT_GT(made.size(), 1000u);

        std::vector<std::size_t> order(made.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
        std::vector<CZandroNode*> forward, seen;
        for (std::size_t i : order)
            forward.push_back(made[i]);
        root.ProcessData([&seen](CZandroNode* n) { seen.push_back(n); });
        EXPECT_EQ(seen, forward);
        // Backwards: the same leaves in the same order, each leaf's cells last first.
        std::vector<CZandroNode*> backward;
        for (std::size_t i = 0; i < forward.size();) {
            std::size_t j = i;
            while (j < forward.size() && keys[order[j]] == keys[order[i]])
                ++j;
            for (std::size_t k = j; k-- > i;)
                backward.push_back(forward[k]);
            i = j;
        }
        seen.clear();
        root.ProcessDataBackwards([&seen](CZandroNode* n) { seen.push_back(n); });
        EXPECT_EQ(seen, backward);

        // Searches about the nodes, across their cells' borders: a single node within the
        // tolerance is the one found, none means no node; the nearest lies at the least distance.
        int checked = 0;
        for (int i = 0; i < 3000; ++i) {
            const CZandroNode* at = made[rng() % made.size()];
            static const double offs[] = {0.0, 3.5, -6.0, 9.5, -9.9, 10.0, -10.4, 10.6, 14.0, -25.0, 600.0};
            const double oy = offs[rng() % 11], ox = offs[rng() % 11];
            const DP q(at->GetPt().x + ox, at->GetPt().y + oy);
            const CZandroNode* only = nullptr;
            int within = 0;
            double least = 1e300;
            for (const CZandroNode* n : made) {
                const double dx = std::fabs(n->GetPt().x - q.x), dy = std::fabs(n->GetPt().y - q.y);
                if (dx <= 10.0 && dy <= 10.0) {
                    ++within;
                    only = n;
                }
                least = std::min(least, n->DDist(q));
            }
            if (within <= 1) {
                EXPECT_EQ(root.FindTol(q), only) << i;
                ++checked;
            }
            CZandroNode* best = nullptr;
            double dist = 1e300;
            root.FindNearestNodeTo(q, best, dist);
            ASSERT_NE(best, nullptr) << i;
            EXPECT_EQ(dist, least) << i;
        }
        EXPECT_GT(checked, 2000);
    }
}

// Empty levels count their empty cells as the made levels do, and collapse alike: a leaf emptied
// outside a walk folds its branch up to the first level with a branch beside it, one emptied
// inside a walk has every empty branch of the tree fold when the walk ends.
TEST(ZandroNodeTree, EmptyLevelsCountAndCollapseAsMadeOnes)
{
    const struct {
        int depth;
        int fresh, afterDelete, afterWalk;
    } cases[] = {
        {1, 5, 5, 5}, {2, 20, 16, 5}, {3, 80, 76, 5}, {4, 320, 316, 5}, {6, 5120, 5116, 5},
    };
    for (const auto& c : cases) {
        const CZandroRect box(0, 0, 1 << 16, 1 << 16);
        CZandroNodeTree a(c.depth, box, nullptr, nullptr), b(c.depth, box, nullptr, nullptr);
        EXPECT_EQ(a.EmptyCells(), c.fresh) << c.depth;
        EXPECT_TRUE(a.AreChildrenEmpty()) << c.depth;
        a.DeleteNode(a.Create(DP(60000.0, 60000.0)));
        EXPECT_EQ(a.EmptyCells(), c.afterDelete) << c.depth;
        b.Create(DP(60000.0, 60000.0));
        b.ProcessDataBackwards([&b](CZandroNode* n) { b.DeleteNode(n); });
        EXPECT_EQ(b.EmptyCells(), c.afterWalk) << c.depth;
        // The folded tree takes nodes again where its leaves now lie.
        CZandroNode* n = b.FindOrCreateTol(DP(100.0, 60000.0));
        ASSERT_NE(n, nullptr) << c.depth;
        EXPECT_TRUE(SameBox(n->GetTreeNode()->BBox(), CZandroRect(0, 1 << 15, 1 << 15, 1 << 16))) << c.depth;
    }
}
