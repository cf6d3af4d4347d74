// The sorted left-edge cursor against the tree search it replaces in marking walks.
#include <gtest/gtest.h>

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

// Builds a random graph on a coarse grid (many edges share a left end, so ties are common),
// then walks it marking the pick and a few random others (or setting their regions),
// comparing each pick.
void CompareWalk(unsigned seed, int depth, int edgeCount, int grid, int extraMarks, bool regions)
{
    SCOPED_TRACE(::testing::Message() << seed << (regions ? " regions" : " marks"));
    const CZandroRect box(-20000, -20000, 20000, 20000);
    CZandroNodeTree nodes(depth, box, nullptr, nullptr);
    CZandroEdgeTree edges(depth, box, nullptr, &nodes);
    nodes.AddEdgeTreePtr(&edges);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> cell(-grid, grid);
    const double step = 18000.0 / grid;
    for (int i = 0; i < edgeCount; ++i) {
        CZandroNode* a = nodes.FindOrCreateTol(CZandroDPt(cell(rng) * step, cell(rng) * step));
        CZandroNode* b = nodes.FindOrCreateTol(CZandroDPt(cell(rng) * step, cell(rng) * step));
        if (a == b)
            continue;
        edges.Add(new CZandroEdge(a, b, false));   // a duplicate merges into the edge it repeats
    }
    std::vector<CZandroEdge*> all;
    Collect(&edges, all);
    ASSERT_FALSE(all.empty());

    edges.SetMarks(false);
    edges.ResetRegions();
    CZandroLeftEdgeCursor cursor(edges, regions ? CZandroLeftEdgeCursor::Skip::RegionSet : CZandroLeftEdgeCursor::Skip::Marked);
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
} // namespace

TEST(ZandroLeftEdgeCursor, PicksLikeTheTreeSearch)
{
    struct Case {
        unsigned seed;
        int depth, edges, grid, extraMarks;
    };
    const Case cases[] = {
        {1, 0, 40, 4, 0},     // one list only: ties decided by list order
        {2, 3, 300, 6, 0},    // heavy ties spread over the quads
        {3, 4, 600, 40, 1},
        {4, 5, 1500, 200, 2}, // mostly distinct ends, marks running ahead of the walk
        {5, 2, 800, 3, 3},
    };
    for (bool regions : {false, true})
        for (const Case& c : cases)
            CompareWalk(c.seed, c.depth, c.edges, c.grid, c.extraMarks, regions);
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
