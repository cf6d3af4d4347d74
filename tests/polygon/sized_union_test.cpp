// A large sizing whose offset contours are all outlines unites them as a list of polygons (by
// groups and tiles) instead of one contour at a time in one graph: the same polygons as one graph
// on layers like the benchmark's, grown and shrunk. Lone convex outlines (far enough from every
// other contour, even where their boxes meet) skip the graph. Where
// crossings of slanted lines are snapped by the node tolerance (traces), what else shares the
// graph moves them, so the test holds those to that tolerance and to the area of a union of the
// same offset contours by Clipper.
#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ClipperArea.h"
#include "LayerShapes.h"
#include "PolyDump.h"
#include "libs/polygon/ZandroPoly.h"

namespace {

using namespace polylayers;

long long Edges(const CZandroPolyList& l)
{
    long long n = 0;
    for (auto* p = l.GetFirst(); p; p = l.GetNext(p))
        n += p->Obj()->GetOutline()->NumEdges();
    return n;
}

// Random round-ended traces as their chords, as a CAD export writes them.
Layer SizedTraces(long long edges)
{
    Layer l(new CZandroPolyList);
    std::mt19937 rng(1234);
    const int extent = (int)(std::sqrt((double)edges) * 40000.0);
    std::uniform_int_distribution<int> pos(0, extent), len(-60000, 60000);
    while (Edges(*l) < edges) {
        const int ay = pos(rng), ax = pos(rng);
        const CZandroPt a(ax, ay);
        const int dy = rng() % 3 == 0 ? 0 : len(rng), dx = len(rng);
        const CZandroPt b(a.x + dx, a.y + dy);
        l->Add(Poly(ChordedTrace(a, b, 20000)));
    }
    return l;
}

// A grid of pads, every other row moved so that neighbours overlap (squares) or touch in
// zig-zag columns (32-gons).
Layer SizedPads(long long edges, bool gons)
{
    Layer l(new CZandroPolyList);
    const int n = (int)(edges / (gons ? 32 : 4));
    const int cols = (int)std::ceil(std::sqrt((double)n));
    for (int i = 0; i < n; ++i) {
        const int x = (i % cols) * 100000 + ((i / cols) % 2) * 40000, y = (i / cols) * 60000;
        if (gons) {
            l->Add(Poly(Gon32(x, y, 40000)));
        } else {
            l->Add(Poly({{x, y}, {x + 70000, y}, {x + 70000, y + 70000}, {x, y + 70000}}));
        }
    }
    return l;
}

// The area of the union, by Clipper, of the layer's contours offset by d (arcs as fine chords).
double ClipperAreaOfOffset(const CZandroPolyList& l, int d)
{
    TZandroList<CZandroPEdgeList*> contours;
    l.Offset(d, contours);
    ClipperLib::Paths paths;
    while (CZandroPEdgeList* c = contours.PopObj()) {
        const CZandroPEdgeList lines(c, 0.25);
        delete c;
        ClipperLib::Path path;
        for (auto* n = lines.GetStart(); n; n = lines.GetNext(n))
            path.emplace_back(n->Obj()->GetStart().x, n->Obj()->GetStart().y);
        paths.push_back(std::move(path));
    }
    return std::fabs(ClipperUnionArea(paths));
}

// The layer sized by d as one graph gives it, nothing set aside or split.
Layer SizedInOneGraph(const CZandroPolyList& l, int d)
{
    CZandroOneGraphUnion oneGraph;
    return Layer(l.Size(d, 8));
}

}  // namespace

TEST(ZandroSizedUnion, LayersAsInOneGraph)
{
    struct Named {
        const char* name;
        Layer layer;
        bool byNodeTolerance;
        std::vector<int> sizes;
    };
    // The 32-gons shrunk by 4000 keep about 150 units apart: near enough to share the graph.
    Named layers[] = {{"traces", SizedTraces(24000), true, {-5000, 5000}},
                      {"pads", SizedPads(40000, false), false, {-5000, 5000}},
                      {"32-gon pads", SizedPads(24000, true), false, {-5000, 4000, 5000}}};
    for (const Named& l : layers)
        for (int d : l.sizes) {
            SCOPED_TRACE(std::string(l.name) + " by " + std::to_string(d));
            Layer listed(l.layer->Size(d, 8));
            Layer graph = SizedInOneGraph(*l.layer, d);
            ASSERT_TRUE(listed && graph);
            EXPECT_FALSE(graph->IsEmpty());
            if (l.byNodeTolerance)
                ExpectSamePolygonsButNodeTolerance(listed.get(), graph.get(), 8, ClipperAreaOfOffset(*l.layer, d));
            else
                ExpectSamePolygons(listed.get(), graph.get(), 8);
        }
}

// A polygon whose void survives the sizing keeps the one-graph union: the void's contour must
// cut the outline's, which a union of polygons would not do. The pads' mesh has voids of its own.
TEST(ZandroSizedUnion, VoidsStayInTheOneGraphUnion)
{
    Layer layer(SizedPads(24000, false));
    auto* framed = new CZandroPoly(CZandroRect(-2000000, -2000000, -1000000, -1000000));
    const CZandroPt hole[4] = {{-1200000, -1800000}, {-1800000, -1800000}, {-1800000, -1200000}, {-1200000, -1200000}};
    framed->AddVoid(new CZandroPEdgeList(hole, 4));
    layer->Add(framed);
    for (int d : {-5000, 5000}) {
        SCOPED_TRACE(d);
        Layer listed(layer->Size(d, 8));
        Layer graph = SizedInOneGraph(*layer, d);
        ASSERT_TRUE(listed && graph);
        EXPECT_GE(CountVoids(*graph), 1);
        ExpectSamePolygons(listed.get(), graph.get(), 8);
    }
}

// Lone outlines are told from the boxes that meet theirs: squares and 32-gons of sizes from tiny
// to a hundred times larger, some overlapping, some with boxes that only touch, plus long bars
// across many of them, give the same polygons as one graph, where nothing is set aside.
TEST(ZandroSizedUnion, LoneOutlinesAmongShapesOfManySizesAsInOneGraph)
{
    Layer layer(new CZandroPolyList);
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> pos(0, 4000000), size(3000, 300000), kind(0, 5);
    for (int i = 0; i < 300; ++i) {
        const int x = pos(rng), y = pos(rng), full = size(rng), s = full / (kind(rng) == 0 ? 1 : 10);
        layer->Add(Poly(kind(rng) < 3 ? Square(x, y, s) : Gon32(x, y, s)));
    }
    // Two squares whose boxes with room meet edge to edge, and bars across the layer.
    layer->Add(Poly(Square(5000000, 0, 100000)));
    layer->Add(Poly(Square(5100400, 0, 100000)));
    layer->Add(Poly({{0, 1000000}, {4000000, 1000000}, {4000000, 1030000}, {0, 1030000}}));
    layer->Add(Poly({{2500000, 0}, {2530000, 0}, {2530000, 4000000}, {2500000, 4000000}}));
    for (int d : {-3000, 3000}) {
        SCOPED_TRACE(d);
        Layer listed(layer->Size(d, 8));
        Layer graph = SizedInOneGraph(*layer, d);
        ASSERT_TRUE(listed && graph);
        EXPECT_EQ(listed->NumPolys(), graph->NumPolys());
        ExpectSamePolygons(listed.get(), graph.get(), 8);
    }
}

// Shrunk 32-gons apart from each other are all lone outlines, cleaned up each by itself: on four
// threads the same polygons in the same order as on one.
TEST(ZandroSizedUnion, LoneOutlinesCleanedUpOnFourThreadsAsOnOne)
{
    Layer layer(new CZandroPolyList);
    for (int i = 0; i < 300; ++i)
        layer->Add(Poly(Gon32((i % 20) * 200000, (i / 20) * 200000, 30000 + (i % 7) * 9000)));
    std::string one, four;
    {
        ThreadLimit limit(1);
        Layer sized(layer->Size(3000, 8));
        ASSERT_TRUE(sized);
        EXPECT_EQ(sized->NumPolys(), 300);
        one = DumpPolygons(*sized);
    }
    {
        ThreadLimit limit(4);
        four = DumpPolygons(*Layer(layer->Size(3000, 8)));
    }
    EXPECT_EQ(one, four);
}
