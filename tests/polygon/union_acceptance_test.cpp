// The union held to tolerances rather than bytes: each result passes a check of its own (no
// crossing edges, no node within 10 of another edge, voids in their outlines) and agrees with
// Clipper's union of the same input within the tolerance. The check itself is tried first on
// results that break each rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "LayerShapes.h"
#include "UnionCheck.h"
#include "bench/BoardLayer.h"
#include "libs/polygon/ZandroEdgeIndex.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroThreads.h"
#include "support/SanitizerBuild.h"

namespace {

using unioncheck::Loop;
using unioncheck::Shape;

Loop Box4(int x0, int y0, int x1, int y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

TEST(ZandroUnionCheck, FindsEachFault)
{
    struct Case {
        const char* name;
        std::vector<Shape> shapes;
        const char* fault;  // nullptr: sound
    };
    const std::vector<Case> cases = {
        {"apart", {{Box4(0, 0, 1000, 1000), {}}, {Box4(2000, 0, 3000, 1000), {}}}, nullptr},
        {"meeting at a corner", {{Box4(0, 0, 1000, 1000), {}}, {Box4(1000, 1000, 2000, 2000), {}}}, nullptr},
        {"crossing", {{Box4(0, 0, 1000, 1000), {}}, {Box4(500, 500, 1500, 1500), {}}}, "edges cross"},
        {"along each other", {{Box4(0, 0, 1000, 1000), {}}, {Box4(1000, 200, 2000, 800), {}}}, "overlap"},
        {"a node 6 from an edge", {{Box4(0, 0, 1000, 1000), {}}, {{{1006, 500}, {2000, 0}, {2000, 1000}}, {}}},
         "from edge"},
        {"a node on an edge", {{Box4(0, 0, 1000, 1000), {}}, {{{1000, 500}, {2000, 0}, {2000, 1000}}, {}}},
         "from edge"},
        {"a void inside", {{Box4(0, 0, 1000, 1000), {Box4(100, 100, 900, 900)}}}, nullptr},
        {"a void outside", {{Box4(0, 0, 1000, 1000), {Box4(2000, 100, 2900, 900)}}}, "outside its outline"},
        {"a void 5 from its outline", {{Box4(0, 0, 1000, 1000), {Box4(100, 100, 995, 900)}}}, "from edge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string faults = unioncheck::ValidityFaults(c.shapes);
        if (!c.fault)
            EXPECT_EQ("", faults);
        else
            EXPECT_NE(std::string::npos, faults.find(c.fault)) << faults;
    }
}

TEST(ZandroUnionCheck, AgreementFindsALostOutlineAndAnAreaChange)
{
    const std::vector<Shape> two = {{Box4(0, 0, 100000, 100000), {}}, {Box4(200000, 0, 300000, 100000), {}}};
    auto both = unioncheck::ListOf(two);
    EXPECT_EQ("", unioncheck::AgreementFaults(*both, two));
    auto one = unioncheck::ListOf({two[0]});
    const std::string lost = unioncheck::AgreementFaults(*one, two);
    EXPECT_NE(std::string::npos, lost.find("1 outlines against 2")) << lost;
    EXPECT_NE(std::string::npos, lost.find("XOR")) << lost;
    auto moved = unioncheck::ListOf({two[0], {Box4(200000, 0, 300000, 100050), {}}});
    const std::string grown = unioncheck::AgreementFaults(*moved, two);
    EXPECT_NE(std::string::npos, grown.find("not Equal")) << grown;
}

// The benchmark's board-like layer, small: 32-gon pads and round-ended traces, with or without
// the pour whose voids are the pads' clearances.
std::vector<Shape> BenchLayerShapes(long long shapes, bool withPour)
{
    const boardlayer::Layer b = boardlayer::Make(shapes, 5);
    auto loop = [](const boardlayer::Contour& c) {
        Loop v;
        for (const boardlayer::Point& q : c)
            v.emplace_back(q.x, q.y);
        return v;
    };
    std::vector<Shape> out;
    for (const auto& p : b.pads)
        out.push_back({loop(p), {}});
    for (const auto& t : b.traces)
        out.push_back({loop(t), {}});
    if (withPour) {
        Shape pour{loop(b.outline), {}};
        for (const auto& k : b.clearances) {
            Loop v = loop(k);
            std::reverse(v.begin(), v.end());
            pour.voids.push_back(std::move(v));
        }
        out.push_back(std::move(pour));
    }
    return out;
}

void ExpectAccepted(const CZandroPolyList& ours, const std::vector<Shape>& clipper)
{
    ASSERT_FALSE(unioncheck::HasArcs(ours));
    EXPECT_EQ("", unioncheck::ValidityFaults(unioncheck::ShapesOf(ours)));
    EXPECT_EQ("", unioncheck::AgreementFaults(ours, clipper));
}

TEST(ZandroUnionAcceptance, BenchLayerOnOneThreadAndFour)
{
    for (const bool pour : {false, true}) {
        SCOPED_TRACE(pour ? "with the pour" : "pads and traces");
        const std::vector<Shape> in = BenchLayerShapes(3000, pour);
        const std::vector<Shape> clipper = unioncheck::ClipperFlatten({{false, in}});
        for (const int threads : {1, 4}) {
            if (kThreadRunsOnly && threads == 1)
                continue;
            SCOPED_TRACE(threads);
            polylayers::ThreadLimit use(threads);
            auto list = unioncheck::ListOf(in);
            std::unique_ptr<CZandroPolyList> merged(list->Merge(6));
            ASSERT_TRUE(merged);
            ExpectAccepted(*merged, clipper);
        }
    }
}

TEST(ZandroUnionAcceptance, BenchLayerFlattenedWithClearances)
{
    // The pour drawn first, its clearances cut as clear polygons, then the pads and traces.
    const boardlayer::Layer b = boardlayer::Make(3000, 7);
    auto loop = [](const boardlayer::Contour& c) {
        Loop v;
        for (const boardlayer::Point& q : c)
            v.emplace_back(q.x, q.y);
        return v;
    };
    std::vector<unioncheck::Drawn> runs = {{false, {{loop(b.outline), {}}}}, {true, {}}, {false, {}}};
    for (const auto& k : b.clearances)
        runs[1].shapes.push_back({loop(k), {}});
    for (const auto& p : b.pads)
        runs[2].shapes.push_back({loop(p), {}});
    for (const auto& t : b.traces)
        runs[2].shapes.push_back({loop(t), {}});
    const std::vector<Shape> clipper = unioncheck::ClipperFlatten(runs);
    CZandroPolyList list;
    for (const unioncheck::Drawn& r : runs)
        for (const Shape& s : r.shapes) {
            auto* p = new CZandroPoly(s.outline.data(), (int)s.outline.size());
            p->SetNeg(r.clear);
            list.Add(p);
        }
    list.FlattenBXData();
    ExpectAccepted(list, clipper);
}

}  // namespace

namespace {

// A stadium from a to b (a vertical or horizontal run) of radius r, its ends chorded every 5
// degrees as a CAD export's arcs are, counter-clockwise.
Loop Stadium(CZandroPt a, CZandroPt b, int r)
{
    const double dir = std::atan2((double)b.y - a.y, (double)b.x - a.x);
    Loop l;
    auto half = [&](CZandroPt c, double from) {
        for (int k = 0; k <= 36; ++k) {
            const double t = from + k * M_PI / 36.0;
            l.emplace_back((int)std::lround(c.x + r * std::cos(t)), (int)std::lround(c.y + r * std::sin(t)));
        }
    };
    half(b, dir - M_PI / 2.0);
    half(a, dir + M_PI / 2.0);
    return l;
}

}  // namespace

// A round end that touches another pad's straight side in one node: the side is cut there.
TEST(ZandroUnionAcceptance, EndTouchingASideIsCutThere)
{
    const std::vector<Shape> in = {{Stadium({2032000, 127000}, {2032000, 635000}, 127000), {}},
                                   {Stadium({2286000, 381000}, {2603500, 381000}, 127000), {}}};
    const std::vector<Shape> clipper = unioncheck::ClipperFlatten({{false, in}});
    auto list = unioncheck::ListOf(in);
    list->FlattenBXData();
    ExpectAccepted(*list, clipper);
}

// Raw loops from one contour that passes a point of its straight side twice (a square with a
// triangle hung from the middle of a side): the square's loop keeps the node the triangle's
// loop leaves from.
TEST(ZandroUnionAcceptance, RawLoopsKeepTheNodeTheyShare)
{
    const CZandroPt pts[] = {{0, 0},           {100000, 0},      {100000, 100000}, {150000, 50000},
                             {150000, 150000}, {100000, 100000}, {100000, 200000}, {0, 200000}};
    CZandroPEdgeList contour(pts, 8);
    CZandroPolyList graph(6, CZandroRect(-1000, -1000, 160000, 210000));
    CZandroPolyList::ContourList loops;
    graph.BuildPolyLoops(&contour, loops, false);
    std::vector<Shape> shapes;
    for (auto* n = loops.GetStart(); n; n = loops.GetNext(n))
        shapes.push_back({unioncheck::LoopOf(n->Obj()), {}});
    loops.DeleteAll();
    EXPECT_EQ(2u, shapes.size());
    EXPECT_EQ("", unioncheck::ValidityFaults(shapes));
}

// Crowded degenerate crossings, in one graph and by tiles, with and without the edge index: many
// edges through one point (a fan of thin triangles about a shared apex), long collinear overlaps
// (bars that share their long sides in part), corners lying on other shapes' sides (squares
// standing on a bar, diamonds corner to side). The crossing search reads nodes of one to a few
// hundred edges, so every count of candidates a node's scan steps over is met, odd and even.
TEST(ZandroUnionAcceptance, CrowdedDegenerateCrossings)
{
    struct Case {
        const char* name;
        std::vector<Shape> shapes;
    };
    std::vector<Case> cases;
    {
        // Spokes from one apex, each a thin triangle; every second one reaches past the others.
        Case c{"fan through one point", {}};
        const int n = 150;
        for (int i = 0; i < n; ++i) {
            const double a0 = 2.0 * M_PI * i / n, a1 = 2.0 * M_PI * (i + 0.4) / n;
            const double r = i % 2 ? 400000.0 : 250000.0;
            c.shapes.push_back({{{0, 0},
                                 {(int)std::lround(r * std::cos(a0)), (int)std::lround(r * std::sin(a0))},
                                 {(int)std::lround(r * std::cos(a1)), (int)std::lround(r * std::sin(a1))}},
                                {}});
        }
        cases.push_back(std::move(c));
    }
    {
        // Bars that overlap their neighbours by half along shared long sides, two rows abutting.
        Case c{"collinear overlaps", {}};
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 120; ++i)
                c.shapes.push_back({Box4(i * 20000, row * 10000, i * 20000 + 40000, row * 10000 + 10000), {}});
        cases.push_back(std::move(c));
    }
    {
        // Squares standing on a bar's top side (corners on it), diamonds whose corners touch
        // the squares' sides at their middles.
        Case c{"corners on sides", {}};
        c.shapes.push_back({Box4(0, 0, 3000000, 50000), {}});
        for (int i = 0; i < 100; ++i) {
            const int x = 10000 + i * 29000;
            c.shapes.push_back({Box4(x, 50000, x + 20000, 70000), {}});
            c.shapes.push_back({{{x + 20000, 60000}, {x + 24500, 55500}, {x + 29000, 60000}, {x + 24500, 64500}}, {}});
        }
        cases.push_back(std::move(c));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Shape> clipper = unioncheck::ClipperFlatten({{false, c.shapes}});
        for (const bool oneGraph : {false, true})
            for (const bool noIndex : {false, true}) {
                SCOPED_TRACE(std::string(oneGraph ? "one graph" : "tiles") + (noIndex ? ", no index" : ""));
                std::unique_ptr<CZandroOneGraphUnion> whole(oneGraph ? new CZandroOneGraphUnion : nullptr);
                std::unique_ptr<CZandroNoEdgeIndex> off(noIndex ? new CZandroNoEdgeIndex : nullptr);
                auto list = unioncheck::ListOf(c.shapes);
                std::unique_ptr<CZandroPolyList> merged(list->Merge(6));
                ASSERT_TRUE(merged);
                ExpectAccepted(*merged, clipper);
            }
    }
}
