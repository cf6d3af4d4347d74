// Convex contours are offset directly, the rest by their offset curves: both ways give the same
// polygons as the offset by swept regions through the edge graph, within the graph's node
// tolerance (which moves the graph's points, not the direct ones), contour by contour and for
// whole layers sized out and in, with areas no further from the exact or Clipper's ones than
// rounding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ClipperArea.h"
#include "LayerShapes.h"
#include "libs/polygon/ZandroPoly.h"
#include "support/SanitizerBuild.h"

namespace {

using namespace polylayers;

Layer SizedThroughGraph(const CZandroPolyList& l, int d)
{
    CZandroGraphOffset graph;
    return Layer(l.Size(d, 6));
}

// The trace grown outward by 5000 once as it is offset and once forced through the graph.
void GrowDirectlyAndThroughTheGraph(const std::vector<CZandroPt>& pts, CZandroPolyList::ContourList& direct,
                                    CZandroPolyList::ContourList& graph)
{
    CZandroPEdgeList trace(pts.data(), (int)pts.size());
    const int d = trace.IsCW() ? 5000 : -5000;
    trace.Offset(d, false, direct);
    CZandroGraphOffset through;
    trace.Offset(d, false, graph);
}

Layer Traces(int n)
{
    Layer l(new CZandroPolyList);
    std::mt19937 rng(1234);
    const int extent = (int)(std::sqrt((double)n) * 160000.0);
    std::uniform_int_distribution<int> pos(0, extent), len(-60000, 60000);
    for (int i = 0; i < n; ++i) {
        // Drawn one by one, last coordinate first: compilers order a call's arguments differently.
        const int ay = pos(rng), ax = pos(rng);
        const int by = ay + (rng() % 3 == 0 ? 0 : len(rng)), bx = ax + len(rng);
        const CZandroPt a(ax, ay), b(bx, by);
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

// The exact area of a convex polygon shrunk by d: what lies inside every edge moved inward.
double ShrunkArea(const std::vector<CZandroPt>& pts, int d)
{
    std::vector<std::pair<double, double>> poly, next;
    for (const CZandroPt& p : pts)
        poly.emplace_back((double)p.x, (double)p.y);
    double twice = 0.0;
    for (std::size_t i = 0; i < pts.size(); ++i)
        twice += (double)pts[i].x * pts[(i + 1) % pts.size()].y - (double)pts[(i + 1) % pts.size()].x * pts[i].y;
    const double side = twice > 0.0 ? 1.0 : -1.0;
    for (std::size_t i = 0; i < pts.size() && poly.size() >= 3; ++i) {
        const CZandroPt& a = pts[i];
        const CZandroPt& b = pts[(i + 1) % pts.size()];
        const double ux = (double)b.x - a.x, uy = (double)b.y - a.y, len = std::hypot(ux, uy);
        if (!(len > 0.0))
            continue;
        const double ox = a.x - side * uy / len * d, oy = a.y + side * ux / len * d;
        auto inside = [&](const std::pair<double, double>& p) {
            return side * (ux * (p.second - oy) - uy * (p.first - ox));
        };
        next.clear();
        for (std::size_t k = 0; k < poly.size(); ++k) {
            const auto& p = poly[k];
            const auto& q = poly[(k + 1) % poly.size()];
            const double fp = inside(p), fq = inside(q);
            if (fp >= 0.0)
                next.push_back(p);
            if ((fp >= 0.0) != (fq >= 0.0)) {
                const double t = fp / (fp - fq);
                next.emplace_back(p.first + t * (q.first - p.first), p.second + t * (q.second - p.second));
            }
        }
        poly.swap(next);
    }
    double area = 0.0;
    for (std::size_t k = 0; k < poly.size(); ++k)
        area += poly[k].first * poly[(k + 1) % poly.size()].second - poly[(k + 1) % poly.size()].first * poly[k].second;
    return std::fabs(area) / 2.0;
}

// Contours as a list of their union (the contours stay the caller's).
Layer United(CZandroPolyList::ContourList& contours)
{
    return contours.IsEmpty() ? Layer() : Layer(new CZandroPolyList(contours));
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
            const CZandroPolyList alone(outline);
            ExpectSameOffsetButNodeTolerance(direct.get(), graph.get(), 6, ClipperOffsetArea(alone, -d));
            // The same contour as a void: the polygon around it shrinks as the void grows.
            CZandroPolyList holed;
            auto* p = new CZandroPoly(CZandroRect(-100000, -100000, 100000, 100000));
            std::vector<CZandroPt> rev(c.pts.rbegin(), c.pts.rend());
            p->AddVoid(new CZandroPEdgeList(rev.data(), (int)rev.size()));
            holed.Add(p);
            Layer voidDirect(holed.Size(d, 6));
            ExpectSameOffsetButNodeTolerance(voidDirect.get(), SizedThroughGraph(holed, d).get(), 6,
                                             ClipperOffsetArea(holed, -d));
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

TEST(ZandroConvexOffset, StarsTurningOneWayMoreThanOnceAreOffsetByTheirCurves)
{
    // {5/2}, {7/2} and {7/3}: every corner turns the same way, and the edges go round two or three
    // times, so none of them is offset as a convex contour; their offset curves cross themselves
    // and the graph resolves them as it resolves the swept regions.
    for (const auto& [corners, step] : std::vector<std::pair<int, int>>{{5, 2}, {7, 2}, {7, 3}}) {
        std::vector<CZandroPt> pts;
        for (int i = 0; i < corners; ++i) {
            const double a = 0.3 + 2.0 * kPi * i * step / corners;
            pts.emplace_back((int)std::lround(200000.0 * std::cos(a)), (int)std::lround(200000.0 * std::sin(a)));
        }
        for (const bool reversed : {false, true}) {
            std::vector<CZandroPt> run = pts;
            if (reversed)
                std::reverse(run.begin(), run.end());
            const CZandroPEdgeList star(run.data(), (int)run.size());
            for (const int d : {-3000, 3000}) {
                CZandroPolyList::ContourList direct, graph;
                star.Offset(d, reversed, direct);
                {
                    CZandroGraphOffset through;
                    star.Offset(d, reversed, graph);
                }
                SCOPED_TRACE(std::to_string(corners) + "/" + std::to_string(step) + " d " + std::to_string(d) +
                             (reversed ? " reversed" : ""));
                EXPECT_EQ(direct.GetCount(), graph.GetCount());
                if (reversed) {
                    for (auto* n = direct.GetStart(); n; n = direct.GetNext(n))
                        n->Obj()->Reverse();
                    for (auto* n = graph.GetStart(); n; n = graph.GetNext(n))
                        n->Obj()->Reverse();
                }
                Layer got = United(direct), want = United(graph);
                ExpectSameOffsetButNodeTolerance(got.get(), want.get(), 6, want ? want->Area() : 0.0);
                direct.DeleteAll();
                graph.DeleteAll();
            }
        }
    }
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

namespace {
// The trace grown by 5000 is its offset edges, each followed by the arc about its end vertex to
// the next one's start; the offset by swept regions lies within the graph's node tolerance of it,
// and its area no further from the exact one than rounding.
void ExpectGrownByOffsetEdgesAndArcs(const std::vector<CZandroPt>& pts)
{
    CZandroPolyList::ContourList direct, graph;
    GrowDirectlyAndThroughTheGraph(pts, direct, graph);
    ASSERT_EQ(direct.GetCount(), 1);
    ASSERT_EQ(graph.GetCount(), 1);
    const CZandroPEdgeList* got = direct.GetStart()->Obj();
    ASSERT_EQ(got->NumEdges(), 2 * (int)pts.size());
    int arcs = 0;
    for (auto* n = got->GetStart(); n; n = got->GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        if (!e->IsArc())
            continue;
        ++arcs;
        EXPECT_NE(std::find(pts.begin(), pts.end(), *e->GetCenter()), pts.end());
        EXPECT_NEAR(e->GetRadius(), 5000.0, 1.0);
    }
    EXPECT_EQ(arcs, (int)pts.size());
    for (auto* n = direct.GetStart(); n; n = direct.GetNext(n))
        if (n->Obj()->IsCW())
            n->Obj()->Reverse();
    for (auto* n = graph.GetStart(); n; n = graph.GetNext(n))
        if (n->Obj()->IsCW())
            n->Obj()->Reverse();
    Layer mine = United(direct), regions = United(graph);
    ExpectSameOffsetButNodeTolerance(mine.get(), regions.get(), 6, GrownArea(pts, 5000));
    direct.DeleteAll();
    graph.DeleteAll();
}
}  // namespace

TEST(ZandroConvexOffset, GrownTraceIsItsOffsetEdgesJoinedByArcs)
{
    struct Case {
        const char* name;
        CZandroPt to;
    };
    // From (0, 0), 40000 wide, grown by 5000. Upright and at 45 degrees, the circles' quarter
    // points fall on the joins' ends or middles; at 93.8 degrees 3.8 degrees into a join, whose
    // piece up to it bulges by less than the graph's node tolerance: the graph cuts the join
    // there and keeps the piece as a line, the offset curve keeps the join whole.
    const Case cases[] = {
        {"across", {50000, 0}},
        {"upright", {0, 50000}},
        {"at 45 degrees", {40000, 40000}},
        {"at 93.8 degrees", {-2731, 41177}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectGrownByOffsetEdgesAndArcs(ChordedTrace({0, 0}, c.to, 40000));
    }
}

TEST(ZandroConvexOffset, GrownTracesTheGraphWouldSnapKeepTheirJoins)
{
    // Traces 20000 wide as a grown layer has them, grown by 5000. The graph's result is not the
    // offset edges joined by arcs about the vertices: it bends an offset edge through a quarter
    // point of a join's circle within its node tolerance, keeps a flat piece of a join up to a
    // quarter point as a line and folds it into the offset edge, ends a join where a nearly
    // tangent offset edge crosses its circle rather than at the edge's rounded end, moves a join
    // end lying a few units from a quarter point, and its clean-up fits arcs over a short side's
    // offset and the joins beside it. The offset curve keeps every join; the two lie within the
    // node tolerance of each other.
    struct Case {
        const char* name;
        CZandroPt from, to;
    };
    const Case cases[] = {
        {"quarter points near a join end and off it near an edge", {7098632, 1242799}, {7091751, 1243169}},
        {"a quarter point a few units from a join end", {11247920, 7784214}, {11232179, 7842671}},
        {"offset edges crossing the joins' circles", {4762039, 8912327}, {4813024, 8891676}},
        {"sides shorter than the offset", {8573913, 7057753}, {8573257, 7057753}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectGrownByOffsetEdgesAndArcs(ChordedTrace(c.from, c.to, 20000));
    }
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
            ExpectSameOffsetButNodeTolerance(direct.get(), graph.get(), 6, ClipperOffsetArea(*l.layer, -d));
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
        const double exact = d < 0 ? GrownArea(pts, -d) : ShrunkArea(pts, d);
        if (AgreeWithin20(direct.get(), graph.get())) {
            ExpectSameOffsetButNodeTolerance(direct.get(), graph.get(), 6, exact);
            return;
        }
        // Where the two part by more than the tolerance, the swept regions' graph left a sliver
        // beside the polygon or its clean-up fitted arcs to its own snapped points a second
        // time: the offset of a convex contour is then one outline without voids, nearer the
        // exact area.
        ASSERT_TRUE(direct && graph);
        EXPECT_EQ(direct->NumPolys(), 1);
        EXPECT_EQ(CountVoids(*direct), 0);
        EXPECT_LT(std::fabs(direct->Area() - exact), std::fabs(graph->Area() - exact));
    };
    // A grown trace's offset edges end where their rounded shifts put them; the graph ends them
    // at its rounded crossings with the joins, which tilts a long edge by part of a unit and
    // moves one trace's area by up to a few 1e-6 either way. So each trace is held to the
    // graph's vertices but for rounding, and the traces' areas all together to 1e-6.
    double directArea = 0.0, graphArea = 0.0;
    auto growTrace = [&](const std::vector<CZandroPt>& pts, int by, const std::string& what) {
        SCOPED_TRACE(what + " grown by " + std::to_string(by));
        CZandroPoly outline(pts.data(), (int)pts.size());
        Layer direct(outline.Size(-by));
        Layer graph;
        {
            CZandroGraphOffset through;
            graph.reset(outline.Size(-by));
        }
        ExpectSameOffsetButNodeTolerance(direct.get(), graph.get(), 6, GrownArea(pts, by));
        if (!direct || !graph)
            return;
        directArea += direct->Area();
        graphArea += graph->Area();
    };
    // On one thread: ThreadSanitizer takes the first 20 rounds.
    for (int round = 0; round < TsanSize(120, 20); ++round) {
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
        // Drawn one by one: the order of a call's arguments differs between compilers.
        const double spin = turn(rng);
        const int sides = 4 + (int)(rng() % 61);
        const std::vector<CZandroPt> regular = Gon(sides, cx, cy, r, spin);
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
        compare(trace, part, "trace " + std::to_string(round));
        growTrace(trace, part, "trace " + std::to_string(round));
        for (int d : {-5000, -100, 100, 1000, 5000, any}) {
            compare(scattered, d, "scattered " + std::to_string(round));
            compare(regular, d, "regular " + std::to_string(round));
            compare(rect, d, "rectangle " + std::to_string(round));
        }
    }
    EXPECT_NEAR(directArea, graphArea, 1e-6 * graphArea);
}

TEST(ZandroConvexOffset, ShrunkConvexContourIsOneOutlineWithoutSlivers)
{
    // Two vertices 14 units apart: the swept regions of the short edge between them and of its
    // neighbours left a thin triangle outside the shrunk polygon as a second outline.
    const std::vector<CZandroPt> pts = {
        {-157013, -23443}, {-159862, -11802}, {-197456, 10702},  {-204487, 9375},   {-216835, 3102},
        {-217461, 2609},   {-217778, 2350},   {-220060, 304},    {-225912, -7050},  {-231310, -26065},
        {-229947, -36335}, {-228838, -39691}, {-227836, -42053}, {-208876, -60501}, {-207918, -60900},
        {-202594, -62578}, {-202580, -62581}, {-198721, -63271}, {-169301, -54085}, {-166847, -51677},
        {-162952, -46694}};
    CZandroPoly outline(pts.data(), (int)pts.size());
    Layer shrunk(outline.Size(100));
    ASSERT_TRUE(shrunk);
    EXPECT_EQ(shrunk->NumPolys(), 1);
    EXPECT_EQ(CountVoids(*shrunk), 0);
    EXPECT_NEAR(shrunk->Area(), ShrunkArea(pts, 100), 1e-4 * ShrunkArea(pts, 100));
}
