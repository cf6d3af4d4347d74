// A large sizing whose offset contours are all outlines unites them as a list of polygons (by
// groups and tiles) instead of one contour at a time in one graph: the same polygons as one graph
// on layers like the benchmark's, grown and shrunk. Lone convex outlines (far enough from every
// other contour, even where their boxes meet) skip the graph. Where
// crossings of slanted lines are snapped by the node tolerance (traces), what else shares the
// graph moves them, so the test holds those to that tolerance and to the area of a union of the
// same offset contours by Clipper.
#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ClipperArea.h"
#include "LayerShapes.h"
#include "PolyDump.h"
#include "ResultChecks.h"
#include "libs/polygon/ZandroPoly.h"
#include "support/SanitizerBuild.h"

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

// A grown layer held to one graph's within the tolerances: valid, as many outlines, the same
// voids, the exclusive-or and `Equal` within bounds.
void ExpectGrownAsInOneGraph(const CZandroPolyList* listed, const CZandroPolyList* graph)
{
    EXPECT_EQ(polychecks::FaultsBeyond(polychecks::ListFaults(*listed), polychecks::ListFaults(*graph)), "");
    polychecks::ExpectEqualWithinTolerance(listed, graph, 1e-5, 8);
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
            ASSERT_TRUE(listed);
            if (kThreadRunsOnly)
                continue;  // the one graph is the reference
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

// A grown polygon that comes near no other but lies in another's grown area goes into it: an
// island whose void closes into the ring round it, a pad in a slot that closes into the slotted
// pad; an island in a void that stays open stays apart. Each case sits among far squares, so
// that the list is as long as a layer's.
TEST(ZandroSizedUnion, GrownIslandsSwallowedWhereTheirRoomCloses)
{
    auto square = [](int x0, int y0, int x1, int y1) {
        return std::vector<CZandroPt>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    auto ring = [&](int hole0, int hole1) {
        auto* p = new CZandroPoly(new CZandroPEdgeList(square(0, 0, 200000, 200000).data(), 4), false);
        std::vector<CZandroPt> hole = square(hole0, hole0, hole1, hole1);
        std::reverse(hole.begin(), hole.end());
        p->AddVoid(new CZandroPEdgeList(hole.data(), 4));
        return p;
    };
    struct Case {
        const char* name;
        std::function<void(CZandroPolyList&)> add;
        int polys, voids;  // of the case, grown by 12000
    };
    const Case cases[] = {
        {"island in a closing void",
         [&](CZandroPolyList& l) {
             l.Add(ring(90000, 110000));
             l.Add(Poly(square(98000, 98000, 102000, 102000)));
         },
         1, 0},
        {"island in a void that stays",
         [&](CZandroPolyList& l) {
             l.Add(ring(60000, 140000));
             l.Add(Poly(square(98000, 98000, 102000, 102000)));
         },
         2, 1},
        {"pad in a closing slot",
         [&](CZandroPolyList& l) {
             l.Add(Poly({{0, 0},
                         {100000, 0},
                         {100000, 100000},
                         {60000, 100000},
                         {60000, 30000},
                         {40000, 30000},
                         {40000, 100000},
                         {0, 100000}}));
             l.Add(Poly(square(48000, 60000, 52000, 64000)));
         },
         1, 0},
    };
    constexpr int kFar = 64;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer layer(new CZandroPolyList);
        c.add(*layer);
        for (int k = 0; k < kFar; ++k)
            layer->Add(Poly(Square(1000000 + k * 100000, 0, 10000)));
        Layer listed(layer->Size(-12000, 8));
        Layer graph = SizedInOneGraph(*layer, -12000);
        ASSERT_TRUE(listed && graph);
        EXPECT_EQ(listed->NumPolys(), c.polys + kFar);
        EXPECT_EQ(CountVoids(*listed), c.voids);
        EXPECT_EQ(polychecks::ResultFaults(*listed), "");
        ExpectGrownAsInOneGraph(listed.get(), graph.get());
    }
}
