// The graph pipeline end to end: queue edges, intersect, order, seed and calculate regions,
// drop non-boundary edges, extract boundaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "core/Exceptions.h"
#include "libs/polygon/ZandroPoly.h"

namespace {

CZandroPEdgeList* Square(int x0, int y0, int x1, int y1, bool ccw = true)
{
    const CZandroPt ccwPts[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const CZandroPt cwPts[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    return new CZandroPEdgeList(ccw ? ccwPts : cwPts, 4);
}

struct Graph {
    CZandroNodeTree* nodes;
    CZandroEdgeTree* edges;
    explicit Graph(const CZandroRect& box, int depth = 3)
    {
        nodes = new CZandroNodeTree(depth, box, nullptr, nullptr);
        edges = new CZandroEdgeTree(depth, box, nullptr, nodes);
        nodes->AddEdgeTreePtr(edges);
    }
    ~Graph()
    {
        delete nodes;
        delete edges;
    }
    // The whole pipeline; the contours come back in extraction order.
    std::vector<CZandroPEdgeList*> Run(const std::vector<CZandroPoly*>& polys)
    {
        for (CZandroPoly* p : polys)
            p->AddToGraph(edges);
        edges->IntersectEdges(true);
        nodes->OrderNodeEdges();
        edges->SeedAndCalcRegions();
        edges->DeleteNonBoundaryEdges();
        std::vector<CZandroPEdgeList*> out;
        while (CZandroEdge* e = edges->LeftMost()) {
            bool complex = false;
            if (CZandroPEdgeList* c = edges->ExtractBoundary(e, true, complex))
                out.push_back(c);
        }
        return out;
    }
};

}  // namespace

TEST(ZandroPipeline, TwoOverlappingSquaresGiveOneContourOfEightEdges)
{
    Graph g(CZandroRect(-1000, -1000, 5000, 5000));
    CZandroPoly a(Square(0, 0, 2000, 2000), false);
    CZandroPoly b(Square(1000, 1000, 3000, 3000), false);
    std::vector<CZandroPEdgeList*> out = g.Run({&a, &b});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->NumEdges(), 8);
    EXPECT_TRUE(out[0]->IsCCW());
    EXPECT_DOUBLE_EQ(out[0]->Area(), 2000.0 * 2000.0 * 2 - 1000.0 * 1000.0);
    EXPECT_EQ(out[0]->BBox(), CZandroRect(0, 0, 3000, 3000));
    EXPECT_FALSE(g.edges->HasEdges());
    for (auto* c : out)
        delete c;
}

TEST(ZandroPipeline, SquareWithHoleGivesOutlineAndVoid)
{
    Graph g(CZandroRect(-1000, -1000, 5000, 5000));
    CZandroPoly p(Square(0, 0, 3000, 3000), false);
    p.AddVoid(Square(1000, 1000, 2000, 2000, false));
    std::vector<CZandroPEdgeList*> out = g.Run({&p});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(out[0]->IsCCW());
    EXPECT_EQ(out[0]->NumEdges(), 4);
    EXPECT_EQ(out[0]->BBox(), CZandroRect(0, 0, 3000, 3000));
    EXPECT_FALSE(out[1]->IsCCW());
    EXPECT_EQ(out[1]->NumEdges(), 4);
    EXPECT_EQ(out[1]->BBox(), CZandroRect(1000, 1000, 2000, 2000));
    for (auto* c : out)
        delete c;
}

TEST(ZandroPipeline, MergeBuildsPolygonsWithVoids)
{
    CZandroPolyList list;
    CZandroPoly* ring = new CZandroPoly(Square(0, 0, 3000, 3000), false);
    ring->AddVoid(Square(1000, 1000, 2000, 2000, false));
    list.Add(ring);
    list.Add(new CZandroPoly(Square(2500, 0, 4000, 1000), false));  // overlaps the ring
    list.Add(new CZandroPoly(Square(10000, 0, 11000, 1000), false));  // apart
    CZandroPolyList* merged = list.Merge(3);
    ASSERT_EQ(merged->NumPolys(), 2);
    int voids = 0;
    for (auto* n = merged->GetList().GetStart(); n; n = merged->GetList().GetNext(n))
        voids += n->Obj()->NumVoids();
    EXPECT_EQ(voids, 1);
    delete merged;
}

TEST(ZandroPipeline, CirclesMergeThroughArcs)
{
    CZandroPolyList list;
    list.Add(new CZandroPoly(CZandroPt(0, 0), 1000, 0));
    list.Add(new CZandroPoly(CZandroPt(1500, 0), 1000, 0));
    CZandroPolyList* merged = list.Merge(3);
    ASSERT_EQ(merged->NumPolys(), 1);
    const CZandroRect box = merged->GetFirstPoly()->BBox();
    EXPECT_NEAR(box.minX, -1000, 3);
    EXPECT_NEAR(box.maxX, 2500, 3);
    EXPECT_NEAR(box.maxY, 1000, 3);
    delete merged;
}

// A polygon off to the right is linked to the trace's end arc near the arc's end; the trace
// keeps the corner where its side line meets that arc, as it has when merged alone.
TEST(ZandroPipeline, LinkNearAnArcEndKeepsTheTraceCorners)
{
    const CZandroPt a(182820, 647892), b(179392, 651356);
    auto vertices = [](const CZandroPoly& p) {
        std::vector<std::pair<int, int>> v;
        const CZandroPEdgeList* c = p.GetOutline();
        for (auto* n = c->GetStart(); n; n = c->GetNext(n))
            v.emplace_back(n->Obj()->GetStart().x, n->Obj()->GetStart().y);
        std::sort(v.begin(), v.end());
        return v;
    };
    CZandroPolyList alone;
    alone.Add(new CZandroPoly(a, b, 6000));
    std::unique_ptr<CZandroPolyList> own(alone.Merge(7));
    ASSERT_EQ(own->NumPolys(), 1);
    const auto expected = vertices(*own->GetFirstPoly());
    ASSERT_NE(std::find(expected.begin(), expected.end(), std::make_pair(181524, 653466)), expected.end());
    // The probe from the square's left corner meets an arc of the trace 60 to 140 units from
    // its end, or in the middle.
    for (int y : {653604, 653520, 649900, 651356}) {
        SCOPED_TRACE(y);
        CZandroPolyList list;
        list.Add(new CZandroPoly(a, b, 6000));
        list.Add(new CZandroPoly(
            new CZandroPEdgeList(
                std::vector<CZandroPt>{{230000, y}, {232000, y - 2000}, {234000, y}, {232000, y + 2000}}.data(), 4),
            false));
        std::unique_ptr<CZandroPolyList> merged(list.Merge(7));
        ASSERT_EQ(merged->NumPolys(), 2);
        const CZandroPoly* trace = merged->GetFirstPoly();
        if (trace->BBox().minX > 200000)
            trace = merged->GetNext(merged->GetFirst())->Obj();
        EXPECT_EQ(vertices(*trace), expected);
        EXPECT_NEAR(merged->Area(), alone.Area() + 8000000.0, 1e-6 * merged->Area());
    }
}

TEST(ZandroPipeline, DegenerateInputNeverHangs)
{
    // Zero-length edges, repeated points, near-coincident edges and a spike.
    const CZandroPt pts[] = {{0, 0},       {0, 0},    {1000, 0},   {1000, 1}, {1000, 1000},
                             {1003, 1000}, {0, 1000}, {500, 1002}, {0, 1000}};
    CZandroPolyList list;
    list.Add(new CZandroPoly(new CZandroPEdgeList(pts, 9), false));
    list.Add(new CZandroPoly(Square(0, 0, 1000, 1000), false));
    list.Add(new CZandroPoly(Square(1, 1, 1001, 1001), false));
    try {
        CZandroPolyList* merged = list.Merge(3);
        EXPECT_LE(merged->NumPolys(), 2);
        delete merged;
    } catch (const CZandroException& e) {
        EXPECT_STREQ(e.GetTitle(), "Zandro");
    }
}

TEST(ZandroPipeline, HugeCoordinatesFailCleanly)
{
    CZandroPolyList list;
    list.Add(new CZandroPoly(Square(-2147483000, -2147483000, 2147483000, 2147483000), false));
    list.Add(new CZandroPoly(Square(0, 0, 1000, 1000), false));
    try {
        CZandroPolyList* merged = list.Merge(2);
        delete merged;
    } catch (const CZandroException& e) {
        EXPECT_STREQ(e.GetTitle(), "Zandro");
    }
}
