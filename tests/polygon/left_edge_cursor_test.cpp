// The sorted left-edge cursor and queue against the tree searches they replace in walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "libs/polygon/ZandroEdgeTree.h"

namespace {
void Collect(CZandroEdgeTree* t, std::vector<CZandroEdge*>& v)
{
    for (auto* ln = t->GetList().GetStart(); ln; ln = t->GetList().GetNext(ln))
        v.push_back(ln->Obj());
    for (CZandroEdgeTree* c : {t->GetNE(), t->GetNW(), t->GetSE(), t->GetSW()})
        if (c)
            Collect(c, v);
}

// Random edges on a coarse grid: many share a left end, so ties are common.
// With columns, x takes only 2 * columns + 1 values 11 apart (just clear of the tolerance).
void AddRandomEdges(CZandroNodeTree& nodes, CZandroEdgeTree& edges, std::mt19937& rng, int edgeCount, int grid,
                    int half = 20000, int columns = 0)
{
    std::uniform_int_distribution<int> cell(-grid, grid), column(-columns, columns);
    const double step = 0.9 * half / grid;
    for (int i = 0; i < edgeCount; ++i) {
        CZandroNode *a, *b;
        if (columns) {
            const double ax = column(rng) * 11.0, ay = cell(rng) * step, bx = column(rng) * 11.0, by = cell(rng) * step;
            a = nodes.FindOrCreateTol(CZandroDPt(ax, ay));
            b = nodes.FindOrCreateTol(CZandroDPt(bx, by));
        } else {
            const double ay = cell(rng) * step, ax = cell(rng) * step;
            a = nodes.FindOrCreateTol(CZandroDPt(ax, ay));
            const double by = cell(rng) * step, bx = cell(rng) * step;
            b = nodes.FindOrCreateTol(CZandroDPt(bx, by));
        }
        if (a == b)
            continue;
        edges.Add(new CZandroEdge(a, b, false));  // a duplicate merges into the edge it repeats
    }
}

// A node tree and an edge tree over one box (half its width either side of 0), filled with
// random edges from a seed.
struct RandomGraph {
    RandomGraph(unsigned seed, int depth, int edgeCount, int grid, int half = 20000, int columns = 0)
        : box(-half, -half, half, half), nodes(depth, box, nullptr, nullptr), edges(depth, box, nullptr, &nodes),
          rng(seed)
    {
        nodes.AddEdgeTreePtr(&edges);
        AddRandomEdges(nodes, edges, rng, edgeCount, grid, half, columns);
    }
    const CZandroRect box;
    CZandroNodeTree nodes;
    CZandroEdgeTree edges;
    std::mt19937 rng;
};

// Walks a random graph marking the pick and a few random others (or setting their regions),
// comparing each pick. listed: the cursor sorts the edges as ClearMarksInSearchOrder lists them
// (from a tree whose every mark and search flag was set).
void CompareWalk(unsigned seed, int depth, int edgeCount, int grid, int extraMarks, bool regions, int half = 20000,
                 int columns = 0, bool listed = false)
{
    SCOPED_TRACE(::testing::Message() << seed << (regions ? " regions" : " marks") << " half " << half
                                      << (listed ? " listed" : ""));
    RandomGraph graph(seed, depth, edgeCount, grid, half, columns);
    CZandroEdgeTree& edges = graph.edges;
    std::mt19937& rng = graph.rng;
    std::vector<CZandroEdge*> all;
    Collect(&edges, all);
    ASSERT_FALSE(all.empty());

    std::vector<CZandroEdge*> met;
    if (listed) {
        edges.SetMarks(true);
        edges.ClearMarksInSearchOrder(met);
        EXPECT_EQ(met.size(), all.size());
    } else {
        edges.SetMarks(false);
    }
    edges.ResetRegions();
    const auto skip = regions ? CZandroLeftEdgeCursor::Skip::RegionSet : CZandroLeftEdgeCursor::Skip::Marked;
    CZandroLeftEdgeCursor cursor = listed ? CZandroLeftEdgeCursor(std::move(met), skip) : CZandroLeftEdgeCursor(edges, skip);
    auto done = [regions](CZandroEdge* e) {
        if (regions)
            e->SetRegion(1);
        else
            e->SetMark();
    };
    std::uniform_int_distribution<size_t> pick(0, all.size() - 1);
    size_t picks = 0;
    for (;;) {
        CZandroEdge* ref = regions ? edges.LeftMostNoRegionCnt() : edges.FindUnmarkedLeftEdge();
        CZandroEdge* got = cursor.Next();
        ASSERT_EQ(got, ref) << "pick " << picks;
        if (!ref)
            break;
        ++picks;
        done(ref);
        for (int k = 0; k < extraMarks; ++k)
            done(all[pick(rng)]);
        if (!regions && picks % 7 == 0)
            ref->GetStart()->MarkConnectedEdges();
    }
    EXPECT_GT(picks, 0u);
    for (CZandroEdge* e : all)
        EXPECT_TRUE(regions ? e->HasRRegionSet() : e->GetMark());
}
}  // namespace

TEST(ZandroLeftEdgeCursor, PicksLikeTheTreeSearch)
{
    struct Case {
        unsigned seed;
        int depth, edges, grid, extraMarks;
    };
    const Case cases[] = {
        {1, 0, 40, 4, 0},  // one list only: ties decided by list order
        {2, 3, 300, 6, 0},  // heavy ties spread over the quads
        {3, 4, 600, 40, 1}, {4, 5, 1500, 200, 2},  // mostly distinct ends, marks running ahead of the walk
        {5, 2, 800, 3, 3},
    };
    for (bool listed : {false, true})
        for (bool regions : {false, true})
            for (const Case& c : cases)
                CompareWalk(c.seed, c.depth, c.edges, c.grid, c.extraMarks, regions, 20000, 0, listed);
}

// Left ends spread over small and very wide boxes, with many ties and with nearly none.
TEST(ZandroLeftEdgeCursor, PicksLikeTheTreeSearchOverAnyRangeOfEnds)
{
    struct Case {
        unsigned seed;
        int depth, edges, grid, half, columns;
    };
    const Case cases[] = {
        {31, 3, 700, 2, 20000, 0},  // a handful of distinct ends
        {32, 2, 25, 1000, 20000, 0},  // a few edges only
        {33, 4, 900, 5, 1000000000, 0},  // ends far apart, heavy ties
        {34, 5, 2000, 100000, 1000000000, 0},  // ends far apart, nearly all distinct
        {35, 3, 1200, 300, 1000, 0},  // a narrow box
        {36, 4, 1500, 4000, 3000000, 0},
        {37, 4, 1500, 1000000, 1000000000, 3},  // a few columns close together, ends far apart in y
    };
    for (bool regions : {false, true})
        for (const Case& c : cases)
            CompareWalk(c.seed, c.depth, c.edges, c.grid, 1, regions, c.half, c.columns);
}

TEST(ZandroLeftEdgeCursor, EmptyTreeGivesNothing)
{
    const CZandroRect box(0, 0, 1000, 1000);
    CZandroNodeTree nodes(2, box, nullptr, nullptr);
    CZandroEdgeTree edges(2, box, nullptr, &nodes);
    nodes.AddEdgeTreePtr(&edges);
    CZandroLeftEdgeCursor cursor(edges);
    EXPECT_EQ(cursor.Next(), nullptr);
    EXPECT_EQ(edges.FindUnmarkedLeftEdge(), nullptr);
}

// A walk that deletes the pick and random others, with edges added part way (from then on the
// queue must answer from the tree), against LeftMost() at every step.
TEST(ZandroLeftEdgeQueue, PicksLikeTheTreeSearchWhileEdgesGo)
{
    struct Case {
        unsigned seed;
        int depth, edges, grid, extraDeletes, addAt;
    };
    const Case cases[] = {
        {11, 0, 60, 4, 0, -1},     {12, 3, 400, 6, 1, -1},
        {13, 5, 1500, 200, 2, -1}, {14, 3, 500, 8, 1, 40},  // edges added after 40 picks
        {15, 4, 800, 50, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "seed " << c.seed);
        RandomGraph graph(c.seed, c.depth, c.edges, c.grid);
        CZandroEdgeTree& edges = graph.edges;
        CZandroLeftEdgeQueue queue(edges);
        int picks = 0;
        for (;;) {
            CZandroEdge* got = queue.Next();
            CZandroEdge* ref = edges.LeftMost();
            ASSERT_EQ(got, ref) << "pick " << picks;
            if (!ref)
                break;
            ++picks;
            if (picks == c.addAt)
                AddRandomEdges(graph.nodes, edges, graph.rng, 30, c.grid);
            ref->SafeDelete();
            for (int k = 0; k < c.extraDeletes; ++k) {
                std::vector<CZandroEdge*> left;
                Collect(&edges, left);
                if (left.empty())
                    break;
                left[std::uniform_int_distribution<size_t>(0, left.size() - 1)(graph.rng)]->SafeDelete();
            }
        }
        EXPECT_GT(picks, 0);
        std::vector<CZandroEdge*> left;
        Collect(&edges, left);
        EXPECT_TRUE(left.empty());
    }
}

// A walk inside a walk on the same tree: the inner queue deletes its picks, and the outer
// one, resumed, must still answer like LeftMost() for the edges both saw go.
TEST(ZandroLeftEdgeQueue, OuterWalkSurvivesAnInnerOne)
{
    struct Case {
        unsigned seed;
        int depth, edges, grid, innerAt, innerPicks;
    };
    const Case cases[] = {
        {21, 3, 400, 6, 0, 30},  // inner walk before the outer's first pick
        {22, 4, 800, 50, 25, 60},
        {23, 0, 60, 4, 10, 1000},  // the inner walk empties the tree
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "seed " << c.seed);
        RandomGraph graph(c.seed, c.depth, c.edges, c.grid);
        CZandroEdgeTree& edges = graph.edges;
        CZandroLeftEdgeQueue outer(edges);
        for (int picks = 0;; ++picks) {
            if (picks == c.innerAt) {
                CZandroLeftEdgeQueue inner(edges);
                for (int k = 0; k < c.innerPicks; ++k) {
                    CZandroEdge* ref = edges.LeftMost();
                    ASSERT_EQ(inner.Next(), ref) << "inner pick " << k;
                    if (!ref)
                        break;
                    ref->SafeDelete();
                }
            }
            CZandroEdge* ref = edges.LeftMost();
            ASSERT_EQ(outer.Next(), ref) << "pick " << picks;
            if (!ref)
                break;
            ref->SafeDelete();
        }
    }
}

// The order is sorted by the boxes the tree keeps beside its edges: after the crossing step cut
// edges (each cut edge keeps its entry and gets a shorter box) and merged close nodes, the queue
// and the cursor still pick like the tree searches.
TEST(ZandroLeftEdgeQueue, PicksLikeTheTreeSearchAfterCutsChangedTheBoxes)
{
    for (const unsigned seed : {21u, 22u, 23u}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        const CZandroRect box(-20000, -20000, 20000, 20000);
        CZandroNodeTree nodes(4, box, nullptr, nullptr);
        CZandroEdgeTree edges(4, box, nullptr, &nodes);
        nodes.AddEdgeTreePtr(&edges);
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> coord(-18000, 18000), shortStep(-30, 30);
        for (int i = 0; i < 150; ++i) {
            const int ay = coord(rng), ax = coord(rng);
            const CZandroDPt a(ax, ay);
            // Long lines that cross many others, and short ones whose ends may merge.
            CZandroDPt b(a.x, a.y + 25);
            if (i % 3) {
                const int by = coord(rng), bx = coord(rng);
                b = CZandroDPt(bx, by);
            } else {
                b.x += shortStep(rng);
            }
            CZandroNode* na = nodes.FindOrCreateTol(a);
            CZandroNode* nb = nodes.FindOrCreateTol(b);
            if (na != nb)
                edges.AddEdge(new CZandroEdge(na, nb, false));
        }
        ASSERT_TRUE(edges.IntersectEdges(false));
        edges.MergeNodes();
        edges.IntersectEdges(false);
        ASSERT_GT(edges.NumEdges(), 1000);

        edges.SetMarks(false);
        CZandroLeftEdgeCursor cursor(edges);
        int picks = 0;
        for (;;) {
            CZandroEdge* ref = edges.FindUnmarkedLeftEdge();
            ASSERT_EQ(cursor.Next(), ref) << "pick " << picks;
            if (!ref)
                break;
            ++picks;
            ref->SetMark();
        }
        CZandroLeftEdgeQueue queue(edges);
        for (picks = 0;; ++picks) {
            CZandroEdge* got = queue.Next();
            CZandroEdge* ref = edges.LeftMost();
            ASSERT_EQ(got, ref) << "pick " << picks;
            if (!ref)
                break;
            ref->SafeDelete();
        }
        EXPECT_GT(picks, 1000);
    }
}
