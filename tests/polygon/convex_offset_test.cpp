// Convex contours are offset directly, the rest through the edge graph: both ways give the same
// polygons but for the whole unit a computed corner rounds to, contour by contour and for whole
// layers sized out and in. Grown contours of slanted edges may differ by the graph's node
// tolerance, with the direct area no further from the exact one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "LayerShapes.h"
#include "libs/polygon/ZandroPoly.h"

namespace {

using namespace polylayers;

Layer SizedThroughGraph(const CZandroPolyList& l, int d)
{
    CZandroGraphOffset graph;
    return Layer(l.Size(d, 6));
}

Layer Traces(int n)
{
    Layer l(new CZandroPolyList);
    std::mt19937 rng(1234);
    const int extent = (int)(std::sqrt((double)n) * 160000.0);
    std::uniform_int_distribution<int> pos(0, extent), len(-60000, 60000);
    for (int i = 0; i < n; ++i) {
        const CZandroPt a(pos(rng), pos(rng));
        const CZandroPt b(a.x + len(rng), a.y + (rng() % 3 == 0 ? 0 : len(rng)));
        l->Add(Poly(ChordedTrace(a, b, 20000)));
    }
    return l;
}

Layer Pads(int n, bool gons)
{
    Layer l(new CZandroPolyList);
    const int cols = (int)std::ceil(std::sqrt((double)n));
    for (int i = 0; i < n; ++i) {
        const int x = (i % cols) * 100000 + ((i / cols) % 2) * 40000, y = (i / cols) * 60000;
        if (gons)
            l->Add(Poly(Gon(32, x, y, 40000)));
        else
            l->Add(Poly({{x, y}, {x + 70000, y}, {x + 70000, y + 70000}, {x, y + 70000}}));
    }
    return l;
}

// The exact area of a convex polygon grown by r with round joins: its own, a strip along every
// edge and a circle's worth of joins.
double GrownArea(const std::vector<CZandroPt>& pts, int r)
{
    double twice = 0.0, perimeter = 0.0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const CZandroPt& a = pts[i];
        const CZandroPt& b = pts[(i + 1) % pts.size()];
        twice += (double)a.x * b.y - (double)b.x * a.y;
        perimeter += std::hypot((double)b.x - a.x, (double)b.y - a.y);
    }
    return std::fabs(twice) / 2.0 + perimeter * r + kPi * (double)r * r;
}

}  // namespace

TEST(ZandroConvexOffset, ContoursAsThroughTheGraph)
{
    struct Case {
        const char* name;
        std::vector<CZandroPt> pts;
    };
    const std::vector<Case> cases = {
        {"square", {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}},
        {"triangle", {{0, 0}, {5000, 0}, {1500, 4000}}},
        {"thin diamond", {{0, 0}, {4000, 3000}, {0, 6000}, {-300, 3000}}},
        {"32-gon", Gon(32, 0, 0, 40000)},
        {"turned hexagon", Gon(6, 100, -200, 3000, 0.3)},
        {"chorded trace", ChordedTrace({0, 0}, {50000, 20000}, 20000)},
        // The shrink cuts the short edge away: left to the graph.
        {"cut corner", {{0, 0}, {1000, 0}, {1000, 970}, {970, 1000}, {0, 1000}}},
        // Shrunk, nothing is left though the box is wide enough.
        {"diagonal sliver", {{0, 0}, {150, -150}, {5150, 4850}, {5000, 5000}}},
        {"repeated vertex", {{0, 0}, {1000, 0}, {1000, 1000}, {1000, 1000}, {0, 1000}}},
        {"vertex on an edge", {{0, 0}, {500, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}},
        {"concave", {{0, 0}, {2000, 0}, {2000, 1000}, {1000, 1000}, {1000, 2000}, {0, 2000}}},
    };
    for (const Case& c : cases)
        for (int d : {-5000, -100, 100, 400, 5000}) {
            SCOPED_TRACE(std::string(c.name) + " by " + std::to_string(d));
            CZandroPoly outline(c.pts.data(), (int)c.pts.size());
            Layer direct(outline.Size(d));
            Layer graph;
            {
                CZandroGraphOffset through;
                graph.reset(outline.Size(d));
            }
            ExpectSamePolygonsButRounding(direct.get(), graph.get(), 6);
            // The same contour as a void: the polygon around it shrinks as the void grows.
            CZandroPolyList holed;
            auto* p = new CZandroPoly(CZandroRect(-100000, -100000, 100000, 100000));
            std::vector<CZandroPt> rev(c.pts.rbegin(), c.pts.rend());
            p->AddVoid(new CZandroPEdgeList(rev.data(), (int)rev.size()));
            holed.Add(p);
            Layer voidDirect(holed.Size(d, 6));
            ExpectSamePolygonsButRounding(voidDirect.get(), SizedThroughGraph(holed, d).get(), 6);
        }
}

TEST(ZandroConvexOffset, DirectContourHasTheOffsetEdgesAndArcs)
{
    const CZandroPt pts[4] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    CZandroPEdgeList sq(pts, 4);
    CZandroPolyList::ContourList out;
    sq.Offset(-100, false, out);
    ASSERT_EQ(out.GetCount(), 1);
    const CZandroPEdgeList* grown = out.GetStart()->Obj();
    ASSERT_EQ(grown->NumEdges(), 8);
    int arcs = 0;
    for (auto* n = grown->GetStart(); n; n = grown->GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        if (!e->IsArc())
            continue;
        ++arcs;
        EXPECT_FALSE(e->IsCW());
        EXPECT_NEAR(e->GetRadius(), 100.0, 1e-9);
    }
    EXPECT_EQ(arcs, 4);
    out.DeleteAll();
    sq.Offset(100, false, out);
    ASSERT_EQ(out.GetCount(), 1);
    const CZandroPEdgeList* shrunk = out.GetStart()->Obj();
    EXPECT_EQ(shrunk->NumEdges(), 4);
    EXPECT_TRUE(shrunk->BBox() == CZandroRect(100, 100, 900, 900));
    out.DeleteAll();
}

TEST(ZandroConvexOffset, TraceShrunkPastItsChordsIsCutDirectly)
{
    // Its end chords are shorter than the offset and their offsets shorter still.
    const std::vector<CZandroPt> pts = ChordedTrace({0, 0}, {50000, 20000}, 20000);
    CZandroPEdgeList trace(pts.data(), (int)pts.size());
    CZandroPolyList::ContourList out;
    trace.Offset(trace.IsCW() ? -5000 : 5000, false, out);
    ASSERT_EQ(out.GetCount(), 1);
    const CZandroPEdgeList* shrunk = out.GetStart()->Obj();
    EXPECT_EQ(shrunk->NumEdges(), (int)pts.size());
    for (auto* n = shrunk->GetStart(); n; n = shrunk->GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        ASSERT_FALSE(e->IsArc());
        // Each edge lies on its own edge's offset line, but for rounding.
        const CZandroPt mid((e->GetStart().x + e->GetEnd().x) / 2, (e->GetStart().y + e->GetEnd().y) / 2);
        double nearest = 1e300;
        for (auto* m = trace.GetStart(); m; m = trace.GetNext(m)) {
            CZandroPt q;
            nearest = std::min(nearest, m->Obj()->DDist(mid, q));
        }
        EXPECT_NEAR(nearest, 5000.0, 1.5);
    }
    out.DeleteAll();
}

TEST(ZandroConvexOffset, LayersSizedAsThroughTheGraph)
{
    struct Named {
        const char* name;
        Layer layer;
    };
    Named layers[] = {{"traces", Traces(200)}, {"pads", Pads(600, false)}, {"32-gon pads", Pads(100, true)}};
    for (const Named& l : layers)
        for (int d : {-5000, 5000}) {
            SCOPED_TRACE(std::string(l.name) + " by " + std::to_string(d));
            Layer direct(l.layer->Size(d, 6));
            Layer graph(SizedThroughGraph(*l.layer, d));
            ExpectSamePolygonsButRounding(direct.get(), graph.get(), 6);
        }
}

TEST(ZandroConvexOffset, RandomConvexContoursAsThroughTheGraph)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> turn(0.0, 2.0 * kPi);
    auto compare = [](const std::vector<CZandroPt>& pts, int d, const std::string& what) {
        SCOPED_TRACE(what + " by " + std::to_string(d));
        CZandroPoly outline(pts.data(), (int)pts.size());
        Layer direct(outline.Size(d));
        Layer graph;
        {
            CZandroGraphOffset through;
            graph.reset(outline.Size(d));
        }
        if (d < 0)
            ExpectSamePolygonsButNodeTolerance(direct.get(), graph.get(), 6, GrownArea(pts, -d));
        else
            ExpectSamePolygonsButRounding(direct.get(), graph.get(), 6);
    };
    for (int round = 0; round < 120; ++round) {
        const int cx = (int)(rng() % 1000000) - 500000, cy = (int)(rng() % 1000000) - 500000;
        const int r = 2000 + (int)(rng() % 60000);
        // Vertices at random angles round a circle, a regular polygon turned at random, and an
        // upright rectangle.
        std::vector<double> at;
        for (int i = 3 + (int)(rng() % 40); i > 0; --i)
            at.push_back(turn(rng));
        std::sort(at.begin(), at.end());
        std::vector<CZandroPt> scattered;
        for (double a : at)
            scattered.emplace_back(cx + (int)std::lround(r * std::cos(a)), cy + (int)std::lround(r * std::sin(a)));
        const std::vector<CZandroPt> regular = Gon(4 + (int)(rng() % 61), cx, cy, r, turn(rng));
        const int w = 500 + (int)(rng() % 50000), h = 500 + (int)(rng() % 50000);
        const std::vector<CZandroPt> rect = {{cx, cy}, {cx + w, cy}, {cx + w, cy + h}, {cx, cy + h}};
        const int any = (int)(rng() % 20000) - 10000;
        // A round-ended trace as chords, of any width, length and direction.
        const int half = 2000 + (int)(rng() % 30000);
        const double dir = turn(rng);
        const int len = (int)(rng() % 100000);
        const std::vector<CZandroPt> trace = ChordedTrace(
            {cx, cy}, {cx + (int)std::lround(len * std::cos(dir)), cy + (int)std::lround(len * std::sin(dir))},
            2 * half);
        const int part = 1 + (int)(rng() % (unsigned)(half - 1));
        for (int d : {part, -part})
            compare(trace, d, "trace " + std::to_string(round));
        for (int d : {-5000, -100, 100, 1000, 5000, any}) {
            compare(scattered, d, "scattered " + std::to_string(round));
            compare(regular, d, "regular " + std::to_string(round));
            compare(rect, d, "rectangle " + std::to_string(round));
        }
    }
}
