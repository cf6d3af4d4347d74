// The graph pipeline end to end: queue edges, intersect, order, seed and calculate regions,
// drop non-boundary edges, extract boundaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "LayerShapes.h"
#include "core/Exceptions.h"
#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroRectUnion.h"
#include "support/SanitizerBuild.h"

namespace {

CZandroPEdgeList* SquareEdges(int x0, int y0, int x1, int y1, bool ccw = true)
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
    // The whole pipeline; the contours come back in extraction order. With queue the loops'
    // first edges come from a left-edge queue, as the polygon list takes them.
    std::vector<CZandroPEdgeList*> Run(const std::vector<CZandroPoly*>& polys, bool leaveEmptiedNodes = false,
                                       bool queue = false)
    {
        for (CZandroPoly* p : polys)
            p->AddToGraph(edges);
        edges->IntersectEdges(true);
        nodes->OrderNodeEdges();
        edges->SeedAndCalcRegions();
        if (leaveEmptiedNodes) {
            edges->GoesAfterItsLoops();
            edges->LeaveEmptiedNodes();
        }
        edges->DeleteNonBoundaryEdges();
        std::vector<CZandroPEdgeList*> out;
        std::optional<CZandroLeftEdgeQueue> q;
        if (queue)
            q.emplace(*edges);
        while (CZandroEdge* e = q ? q->Next() : edges->LeftMost()) {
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
    CZandroPoly a(SquareEdges(0, 0, 2000, 2000), false);
    CZandroPoly b(SquareEdges(1000, 1000, 3000, 3000), false);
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
    CZandroPoly p(SquareEdges(0, 0, 3000, 3000), false);
    p.AddVoid(SquareEdges(1000, 1000, 2000, 2000, false));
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

namespace {
std::vector<std::unique_ptr<CZandroPoly>> MixedShapes()
{
    std::vector<std::unique_ptr<CZandroPoly>> shapes;
    CZandroPoly* ring = new CZandroPoly(SquareEdges(0, 0, 30000, 30000), false);
    ring->AddVoid(SquareEdges(10000, 10000, 20000, 20000, false));
    shapes.emplace_back(ring);
    shapes.emplace_back(polylayers::Poly(polylayers::Gon32(15000, 15000, 6000)));
    shapes.emplace_back(polylayers::Poly(polylayers::Gon32(26000, 3000, 5000)));
    shapes.emplace_back(new CZandroPoly(CZandroPt(31000, 16000), 4000, 0));
    shapes.emplace_back(new CZandroPoly(CZandroRect(-5000, 28000, 40000, 29000)));
    shapes.emplace_back(new CZandroPoly(CZandroPt(50000, 0), CZandroPt(60000, 9000), 1500));
    return shapes;
}

// Each contour Graph::Run gives, as its edges' numbers; the graph is then empty unless it left
// the taken edges in their cells.
std::vector<std::vector<int>> Contours(const std::vector<std::unique_ptr<CZandroPoly>>& shapes, bool leave, bool queue)
{
    std::vector<CZandroPoly*> polys;
    for (auto& p : shapes)
        polys.push_back(p.get());
    Graph g(CZandroRect(-20000, -20000, 80000, 80000), 4);
    std::vector<std::vector<int>> out;
    for (CZandroPEdgeList* c : g.Run(polys, leave, queue)) {
        std::vector<int> v;
        for (auto* n = c->GetStart(); n; n = c->GetNext(n)) {
            const CZandroPEdge* e = n->Obj();
            v.insert(v.end(), {e->GetStart().x, e->GetStart().y, e->IsArc(), e->IsCW()});
            if (e->IsArc())
                v.insert(v.end(), {e->GetCenter()->x, e->GetCenter()->y});
        }
        out.push_back(v);
        delete c;
    }
    EXPECT_EQ(g.edges->HasEdges(), leave && queue);
    return out;
}
}  // namespace

// A graph deleted whole after its loops leaves the nodes its filter and its boundary walk empty
// to the node tree: the same contours in the same order, and the tree frees them.
TEST(ZandroPipeline, ExtractionLeavingEmptiedNodesGivesTheSameContours)
{
    const auto shapes = MixedShapes();
    const std::vector<std::vector<int>> want = Contours(shapes, false, false);
    EXPECT_EQ(want.size(), 6u);  // the outline, the four corners of the void the 32-gon leaves, the trace
    EXPECT_EQ(Contours(shapes, true, false), want);
}

// Taken from a queue, the loops of a graph deleted whole leave their edges in the tree's cells
// for its deletion: the same contours in the same order. An edge added meanwhile would leave
// the queue to a tree search, which must not meet the taken edges: the walk fails instead.
TEST(ZandroPipeline, ExtractionLeavingTakenEdgesInTheirCellsGivesTheSameContours)
{
    const auto shapes = MixedShapes();
    const std::vector<std::vector<int>> want = Contours(shapes, false, false);
    EXPECT_EQ(Contours(shapes, false, true), want);
    EXPECT_EQ(Contours(shapes, true, true), want);

    Graph g(CZandroRect(-20000, -20000, 80000, 80000), 4);
    for (auto& p : shapes)
        p->AddToGraph(g.edges);
    g.edges->IntersectEdges(true);
    g.nodes->OrderNodeEdges();
    g.edges->SeedAndCalcRegions();
    g.edges->GoesAfterItsLoops();
    g.edges->LeaveEmptiedNodes();
    g.edges->DeleteNonBoundaryEdges();
    CZandroLeftEdgeQueue q(*g.edges);
    CZandroEdge* e = q.Next();
    ASSERT_NE(e, nullptr);
    bool complex = false;
    delete g.edges->ExtractBoundary(e, true, complex);
    ASSERT_NE(q.Next(), nullptr);
    CZandroNode* a = g.nodes->FindOrCreate(CZandroPt(70000, 70000));
    CZandroNode* b = g.nodes->FindOrCreate(CZandroPt(71000, 70000));
    g.edges->Add(new CZandroEdge(a, b));
    EXPECT_THROW(q.Next(), CZandroException);
}

TEST(ZandroPipeline, MergeBuildsPolygonsWithVoids)
{
    CZandroPolyList list;
    CZandroPoly* ring = new CZandroPoly(SquareEdges(0, 0, 3000, 3000), false);
    ring->AddVoid(SquareEdges(1000, 1000, 2000, 2000, false));
    list.Add(ring);
    list.Add(new CZandroPoly(SquareEdges(2500, 0, 4000, 1000), false));  // overlaps the ring
    list.Add(new CZandroPoly(SquareEdges(10000, 0, 11000, 1000), false));  // apart
    CZandroPolyList* merged = list.Merge(3);
    ASSERT_EQ(merged->NumPolys(), 2);
    int voids = 0;
    for (auto* n = merged->GetList().GetStart(); n; n = merged->GetList().GetNext(n))
        voids += n->Obj()->NumVoids();
    EXPECT_EQ(voids, 1);
    delete merged;
}

TEST(ZandroPipeline, MergeLinksEachOfManySeparateRings)
{
    // More separate pieces than a link walk picks by scanning: the later picks come from the
    // sorted order, and every void still needs its link to be placed in its ring.
    CZandroOneGraphUnion oneGraph;
    CZandroPolyList list;
    constexpr int kRings = 9;
    for (int i = 0; i < kRings; ++i) {
        const int x = i * 5000, y = (i % 3) * 700;
        CZandroPoly* ring = new CZandroPoly(SquareEdges(x, y, x + 3000, y + 3000), false);
        ring->AddVoid(SquareEdges(x + 1000, y + 1000, x + 2000, y + 2000, false));
        list.Add(ring);
    }
    std::unique_ptr<CZandroPolyList> merged(list.Merge(4));
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->NumPolys(), kRings);
    std::vector<int> lefts;
    for (auto* n = merged->GetList().GetStart(); n; n = merged->GetList().GetNext(n)) {
        const CZandroPoly* p = n->Obj();
        ASSERT_EQ(p->NumVoids(), 1);
        const CZandroRect outline = p->GetOutline()->BBox();
        const CZandroRect hole = p->GetFirstVoid()->Obj()->BBox();
        EXPECT_EQ(hole, CZandroRect(outline.minX + 1000, outline.minY + 1000, outline.minX + 2000, outline.minY + 2000));
        EXPECT_EQ(outline.maxX - outline.minX, 3000);
        lefts.push_back(outline.minX);
    }
    std::sort(lefts.begin(), lefts.end());
    for (int i = 0; i < kRings; ++i)
        EXPECT_EQ(lefts[i], i * 5000);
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
    list.Add(new CZandroPoly(SquareEdges(0, 0, 1000, 1000), false));
    list.Add(new CZandroPoly(SquareEdges(1, 1, 1001, 1001), false));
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
    list.Add(new CZandroPoly(SquareEdges(-2147483000, -2147483000, 2147483000, 2147483000), false));
    list.Add(new CZandroPoly(SquareEdges(0, 0, 1000, 1000), false));
    try {
        CZandroPolyList* merged = list.Merge(2);
        delete merged;
    } catch (const CZandroException& e) {
        EXPECT_STREQ(e.GetTitle(), "Zandro");
    }
}

// ---------------------------------------------------------------- cutting an edge through all its crossings

namespace cutthrough {
using namespace polylayers;

Layer RandomTraces(unsigned seed, int n, int extent, int reach)
{
    Layer l(new CZandroPolyList);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pos(0, extent), len(-reach, reach);
    for (int i = 0; i < n; ++i) {
        const int ay = pos(rng), ax = pos(rng);
        const CZandroPt a(ax, ay);
        const int dy = rng() % 3 == 0 ? 0 : len(rng), dx = len(rng);
        const CZandroPt b(a.x + dx, a.y + dy);
        l->Add(Poly(ChordedTrace(a, b, 2000 + (int)(rng() % 3000))));
    }
    return l;
}

Layer OverlappingPads(bool gons, int n)
{
    Layer l(new CZandroPolyList);
    const int cols = (int)std::ceil(std::sqrt((double)n));
    for (int i = 0; i < n; ++i) {
        const int x = (i % cols) * 10000 + ((i / cols) % 2) * 4000, y = (i / cols) * 6000;
        l->Add(Poly(gons ? Gon32(x, y, 4000) : Square(x, y, 7000)));
    }
    return l;
}

// Nested many-sided disks crossed by long bars through their centre, each bar edge crossing
// every ring.
Layer RingsAndBars(int rings, int first, int pitch, int half, int beyond)
{
    Layer l(new CZandroPolyList);
    for (int i = 0; i < rings; ++i)
        l->Add(Poly(Gon(64, 0, 0, first + pitch * i, kPi / 64.0)));
    const double reach = first + (double)pitch * rings + beyond;
    for (int k = 0; k < 4; ++k) {
        const double a = k * kPi / 4.0 + 0.01, c = std::cos(a), s = std::sin(a);
        auto at = [&](double along, double across) {
            return CZandroPt((int)std::lround(along * c - across * s), (int)std::lround(along * s + across * c));
        };
        l->Add(Poly({at(-reach, -half), at(reach, -half), at(reach, half), at(-reach, half)}));
    }
    return l;
}

// Concentric rings with true arcs and a cross over them, as a moire target draws them.
Layer Moire(int rings)
{
    Layer l(new CZandroPolyList);
    for (int i = 0; i < rings; ++i) {
        const int outer = 300 + 150 * i;
        l->Add(new CZandroPoly(CZandroPt(0, 0), outer, outer - 70));
    }
    const int reach = 300 + 150 * rings;
    l->Add(new CZandroPoly(CZandroRect(-reach, -45, reach, 45)));
    l->Add(new CZandroPoly(CZandroRect(-45, -reach, 45, reach)));
    return l;
}

struct LayerCase {
    const char* name;
    Layer (*make)();
    int grow;
};

// The same polygons, or the same but for rounding where the areas differ at all.
void ExpectSameButRounding(const CZandroPolyList* got, const CZandroPolyList* want, int depth)
{
    ASSERT_TRUE(got && want);
    const double rel = std::fabs(got->Area() - want->Area()) / std::fabs(want->Area());
    if (rel <= 1e-9)
        ExpectSamePolygons(got, want, depth);
    else
        ExpectSamePolygonsButRounding(got, want, depth);
}

}  // namespace cutthrough

// An edge that crosses many others is cut through all of them at once; cutting it at one
// crossing at a time (and trying every piece against everything near it again) gives the same
// polygons, on layers like the bench's and on the moire target.
TEST(ZandroFracture, CuttingThroughAllCrossingsGivesThePolygonsOfOneCutAtATime)
{
    using namespace cutthrough;
    // The square pads are about the graph's cuts, not the rectangles' sweep.
    CZandroRectsThroughGraph graph;
    const LayerCase cases[] = {
        {"traces", [] { return RandomTraces(7, 300, 200000, 40000); }, 1500},
        {"square pads", [] { return OverlappingPads(false, 400); }, 1500},
        {"32-gon pads", [] { return OverlappingPads(true, 300); }, 1500},
        {"board", [] { return Board(150); }, 60},
        {"rings and bars", [] { return RingsAndBars(160, 5000, 700, 300, 3000); }, 200},
        // The bench's layer of 10^4 edges, where crossing points may round to the other
        // neighbouring unit.
        {"bench rings", [] { return RingsAndBars(156, 10000, 2000, 2000, 50000); }, 200},
        {"moire", [] { return Moire(200); }, 30},
    };
    const int depth = 7;
    for (const LayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&](bool oneCut) {
            std::unique_ptr<CZandroRequeueCutPieces> old(oneCut ? new CZandroRequeueCutPieces : nullptr);
            std::vector<Layer> out;
            const Layer in = c.make();
            {
                CZandroOneGraphUnion whole;
                out.emplace_back(in->Merge(depth));
            }
            out.emplace_back(in->Merge(depth));
            out.emplace_back(in->Size(-c.grow, depth));
            out.emplace_back(in->Size(c.grow, depth));
            Layer flat = c.make();
            flat->FlattenBXData();
            out.push_back(std::move(flat));
            return out;
        };
        const std::vector<Layer> now = run(false);
        // One cut at a time is the reference: under ThreadSanitizer the cuts through all
        // crossings run alone (kThreadRunsOnly).
        if (kThreadRunsOnly) {
            for (const Layer& l : now)
                EXPECT_TRUE(l && !l->IsEmpty());
            continue;
        }
        const std::vector<Layer> before = run(true);
        ASSERT_EQ(now.size(), before.size());
        for (std::size_t i = 0; i < now.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(now[i] && !now[i]->IsEmpty());
            ExpectSameButRounding(now[i].get(), before[i].get(), depth);
        }
    }
}

// The rings' edges meet every bar edge where they cross, one node each, whichever way the
// bars were cut.
TEST(ZandroFracture, EveryRingMeetsTheBarsWhereTheyCross)
{
    using namespace cutthrough;
    const Layer in = RingsAndBars(30, 5000, 700, 300, 3000);
    const Layer merged(in->Merge(7));
    ASSERT_TRUE(merged);
    // One outline: the largest ring with the bars' ends beyond it, no voids.
    EXPECT_EQ(merged->NumPolys(), 1);
    EXPECT_EQ(CountVoids(*merged), 0);
    const CZandroPEdgeList* outline = merged->GetFirst()->Obj()->GetOutline();
    ASSERT_TRUE(outline);
    // 64 ring corners, less those the bars cover, and four corners for each of the 8 bar ends.
    EXPECT_GT(outline->NumEdges(), 64);
    EXPECT_LT(outline->NumEdges(), 64 + 8 * 4 + 1);
}

namespace {
// The union's steps one at a time, to look at the graph between them.
struct StepList : CZandroPolyList {
    using CZandroPolyList::AddLinkEdges;
    using CZandroPolyList::CalcRegions;
    using CZandroPolyList::CZandroPolyList;
    using CZandroPolyList::TreePolysToPEPolys;
};

void EdgesBelow(CZandroEdgeTree* t, std::vector<CZandroEdge*>& out)
{
    for (auto* ln = t->GetList().GetStart(); ln; ln = t->GetList().GetNext(ln))
        out.push_back(ln->Obj());
    for (CZandroEdgeTree* c : {t->GetNW(), t->GetSW(), t->GetNE(), t->GetSE()})
        if (c)
            EdgesBelow(c, out);
}

std::vector<CZandroNode*> NodesOf(CZandroNodeTree* t)
{
    std::vector<CZandroNode*> out;
    t->ProcessData([&](CZandroNode* n) {
        if (n)
            out.push_back(n);
    });
    return out;
}

struct Stepped {
    std::vector<int> regions;  // every edge's, in the tree's order, after the region walk
    std::vector<long long> polys;  // the result's points, outlines and voids in order
};

// The union of shapes by its steps. full: every step resets what it would reset on a graph
// it knows nothing of; otherwise the checks that the skipped resets had nothing to do.
Stepped StepThrough(const std::vector<std::unique_ptr<CZandroPoly>>& shapes, bool full)
{
    StepList l(4, CZandroRect(-20000, -20000, 80000, 80000));
    for (const auto& p : shapes)
        p->ConvertEdges(l.GetEdgeTree());
    l.IntersectEdges(true);
    l.Delete0CntEdges();
    // As an earlier walk of the graph would leave them.
    std::vector<CZandroEdge*> before;
    EdgesBelow(l.GetEdgeTree(), before);
    for (CZandroEdge* e : before)
        e->SetRegion(3);
    for (CZandroNode* n : NodesOf(l.GetNodeTree())) {
        n->SetCalc();
        n->SetRCnt();
    }
    l.GetNodeTree()->FlagsInUse();
    l.AddLinkEdges();
    l.CleanUpTrees();
    std::vector<CZandroEdge*> edges;
    EdgesBelow(l.GetEdgeTree(), edges);
    EXPECT_FALSE(edges.empty());
    if (full) {
        for (CZandroEdge* e : edges)
            e->SetRegion(3);
        l.GetNodeTree()->FlagsInUse();
        EXPECT_TRUE(l.GetEdgeTree()->TakeRegionsUnset());
    } else {
        // What the region walk would otherwise reset is reset already.
        EXPECT_TRUE(l.GetNodeTree()->FlagsClear());
        for (const CZandroNode* n : NodesOf(l.GetNodeTree())) {
            EXPECT_FALSE(n->GetCalc());
            EXPECT_FALSE(n->GetRCnt());
            EXPECT_EQ(n->IsBalanced(), 0);
        }
        for (const CZandroEdge* e : edges)
            EXPECT_FALSE(e->HasRRegionSet());
    }
    l.CalcRegions();
    EXPECT_FALSE(l.GetNodeTree()->FlagsClear());
    EXPECT_FALSE(l.GetEdgeTree()->TakeRegionsUnset());
    Stepped out;
    edges.clear();
    EdgesBelow(l.GetEdgeTree(), edges);
    for (const CZandroEdge* e : edges)
        out.regions.push_back(e->GetRegion());
    l.DeleteNonBoundaryEdges();
    l.TreePolysToPEPolys();
    for (auto* n = l.GetList().GetStart(); n; n = l.GetList().GetNext(n)) {
        const CZandroPoly* p = n->Obj();
        std::vector<const CZandroPEdgeList*> contours{p->GetOutline()};
        for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
            contours.push_back(v->Obj());
        for (const CZandroPEdgeList* c : contours) {
            out.polys.push_back(-1);
            for (auto* en = c->GetStart(); en; en = c->GetNext(en))
                out.polys.insert(out.polys.end(),
                                 {en->Obj()->GetStart().x, en->Obj()->GetStart().y, en->Obj()->IsArc()});
        }
    }
    return out;
}
}  // namespace

// The link walk resets the regions and the ordering walk the nodes' flags, so that the region
// walk need not: it finds them as its own resets would leave them and gives the same regions.
TEST(ZandroPipeline, RegionWalkSkipsOnlyResetsWithNothingToDo)
{
    std::vector<std::vector<std::unique_ptr<CZandroPoly>>> layers;
    layers.push_back(MixedShapes());
    std::vector<std::unique_ptr<CZandroPoly>> rings;
    for (int i = 0; i < 6; ++i) {
        CZandroPoly* ring = new CZandroPoly(SquareEdges(i * 9000, 0, i * 9000 + 7000, 7000), false);
        ring->AddVoid(SquareEdges(i * 9000 + 2000, 2000, i * 9000 + 5000, 5000, false));
        rings.emplace_back(ring);
        rings.emplace_back(new CZandroPoly(CZandroPt(i * 9000 + 3500, 3500), 1000, 0));  // inside the void
    }
    layers.push_back(std::move(rings));
    for (const auto& shapes : layers) {
        const Stepped got = StepThrough(shapes, false);
        const Stepped want = StepThrough(shapes, true);
        EXPECT_EQ(got.regions, want.regions);
        EXPECT_EQ(got.polys, want.polys);
        EXPECT_FALSE(got.polys.empty());
    }
}

// The ordering walk tells whether any node is unbalanced, as asking every node does.
TEST(ZandroPipeline, OrderingWalkFindsUnbalancedNodes)
{
    for (bool turn : {false, true}) {
        Graph g(CZandroRect(-1000, -1000, 5000, 5000));
        CZandroPoly a(SquareEdges(0, 0, 2000, 2000), false);
        CZandroPoly b(SquareEdges(3000, 0, 4000, 1000), false);
        a.AddToGraph(g.edges);
        b.AddToGraph(g.edges);
        g.edges->IntersectEdges(true);
        std::vector<CZandroEdge*> edges;
        EdgesBelow(g.edges, edges);
        ASSERT_EQ(edges.size(), 8u);
        if (turn)
            edges[3]->ReverseDir();
        int unbalanced = 0;
        for (const CZandroNode* n : NodesOf(g.nodes))
            unbalanced += n->IsBalanced() != 0;
        EXPECT_EQ(unbalanced, turn ? 2 : 0);
        g.nodes->FlagsInUse();
        EXPECT_EQ(g.nodes->OrderNodeEdgesAndClear(), turn);
        EXPECT_TRUE(g.nodes->FlagsClear());
    }
}

namespace {
// Each listed edge as its ends and count.
std::vector<long long> EdgeWords(const std::vector<CZandroEdge*>& edges)
{
    std::vector<long long> out;
    for (const CZandroEdge* e : edges)
        out.insert(out.end(),
                   {(long long)e->GetStart()->x, (long long)e->GetStart()->y, (long long)e->GetEnd()->x,
                    (long long)e->GetEnd()->y, e->GetCount()});
    return out;
}
}  // namespace

// The mark clearing that first takes out the edges of count 0 leaves and lists what taking
// them out before it does.
TEST(ZandroPipeline, MarkClearingDropsZeroCountsAsTheirOwnWalk)
{
    std::vector<long long> want;
    int wantNodes = 0;
    for (bool fold : {false, true}) {
        Graph g(CZandroRect(-1000, -1000, 9000, 5000));
        std::vector<std::unique_ptr<CZandroPoly>> polys;
        for (int i = 0; i < 4; ++i)
            polys.emplace_back(new CZandroPoly(SquareEdges(i * 1000, 0, i * 1000 + 1000, 1000), false));
        polys.emplace_back(new CZandroPoly(SquareEdges(500, 500, 6000, 3000), false));
        for (auto& p : polys)
            p->AddToGraph(g.edges);
        g.edges->IntersectEdges(true);
        // Lines of count 0: one apart (its nodes go with it), one across the squares' sides.
        auto node = [&](double x, double y) { return g.nodes->FindOrCreateTol(CZandroDPt(x, y)); };
        g.edges->AddEdge(new CZandroEdge(node(7000, 4000), node(8000, 4500)));
        g.edges->AddEdge(new CZandroEdge(node(2500, 2000), node(7000, 3500)));
        g.edges->AddEdge(new CZandroEdge(node(1500, -500), node(1700, 4000)));
        g.edges->IntersectEdges(false);
        std::vector<CZandroEdge*> before;
        EdgesBelow(g.edges, before);
        EXPECT_TRUE(std::any_of(before.begin(), before.end(), [](const CZandroEdge* e) { return e->GetCount() == 0; }));
        if (fold)
            g.edges->DropZeroCountsAtClear();
        else
            g.edges->Delete0CntEdges();
        std::vector<CZandroEdge*> met;
        g.edges->ClearMarksAndRegions(&met);
        std::vector<CZandroEdge*> after;
        EdgesBelow(g.edges, after);
        EXPECT_EQ(met, after);
        for (const CZandroEdge* e : met) {
            EXPECT_NE(e->GetCount(), 0);
            EXPECT_FALSE(e->GetMark());
        }
        if (!fold) {
            want = EdgeWords(met);
            wantNodes = g.nodes->NumNodes();
        } else {
            EXPECT_EQ(EdgeWords(met), want);
            EXPECT_EQ(g.nodes->NumNodes(), wantNodes);
            // Asked once, done once.
            EXPECT_TRUE(g.edges->TakeRegionsUnset());
        }
    }
    EXPECT_FALSE(want.empty());
}
