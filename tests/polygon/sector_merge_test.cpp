// Flattening with dark runs merged as one union (by groups and tiles), lone clear polygons cut
// out on their own and dark runs added only where they come near the merged polygons gives the
// polygons of the whole-graph way: the same outlines and voids, the same area, nothing between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "LayerShapes.h"
#include "PolyDump.h"
#include "bench/BoardLayer.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroThreads.h"
#include "support/SanitizerBuild.h"

namespace {

using namespace polylayers;

// Square pads on a grid, every other row offset so that neighbours overlap.
Layer SectorPads(int n)
{
    Layer l(new CZandroPolyList);
    const int cols = (int)std::ceil(std::sqrt((double)n));
    for (int i = 0; i < n; ++i)
        l->Add(Poly(Square((i % cols) * 1000 + ((i / cols) % 2) * 400, (i / cols) * 600, 700)));
    return l;
}

// SectorPads apart on a grid, every seventh grown to overlap its neighbours: many small groups.
Layer ApartPads(int n)
{
    Layer l(new CZandroPolyList);
    const int cols = (int)std::ceil(std::sqrt((double)n));
    for (int i = 0; i < n; ++i)
        l->Add(Poly(Square((i % cols) * 1000, (i / cols) * 1000, i % 7 == 0 ? 1500 : 600)));
    return l;
}

// A board with a slot, clearances in random places (many overlap, some cross the board's edge
// or the slot's), clear rings with a clear dot in each hole, then traces and pads; with
// endDark false the layer ends with the clear polygons.
Layer SectorCrowded(unsigned seed, bool endDark)
{
    Layer l(new CZandroPolyList);
    std::mt19937 rng(seed);
    const int extent = 1200000;
    std::uniform_int_distribution<int> pos(-3000, extent + 3000), len(-8000, 8000);
    auto* board = Poly(Square(0, 0, extent));
    auto* slot = new CZandroPEdgeList(
        std::vector<CZandroPt>{{400000, 600000}, {400000, 610000}, {800000, 610000}, {800000, 600000}}.data(), 4);
    board->AddVoid(slot);
    l->Add(board);
    for (int i = 0; i < 10400; ++i) {
        const int y = pos(rng), x = pos(rng);
        l->Add(Poly(Gon(8, x, y, 2500), true));
    }
    for (int i = 0; i < 40; ++i) {
        const int x = 20000 + i * 25000, y = 1100000;
        auto* ring = Poly(Gon(32, x, y, 6000), true);
        std::vector<CZandroPt> hole = Gon(32, x, y, 3000);
        std::reverse(hole.begin(), hole.end());
        ring->AddVoid(new CZandroPEdgeList(hole.data(), (int)hole.size()));
        l->Add(ring);
        l->Add(Poly(Gon(8, x, y, 1000), true));
    }
    if (!endDark)
        return l;
    for (int i = 0; i < 3000; ++i) {
        const int ay = pos(rng), ax = pos(rng);
        const CZandroPt a(ax, ay);
        if (i % 2 == 0) {
            const int dy = len(rng), dx = len(rng);
            l->Add(new CZandroPoly(a, CZandroPt(a.x + dx, a.y + dy), 800));
        } else
            l->Add(Poly(Gon(16, a.x, a.y, 1500)));
    }
    return l;
}

// Random round-ended traces with chorded ends, as the bench draws them: fewer polygons than a
// sector holds, but many edges.
Layer ChordedTraces(int edges)
{
    Layer l(new CZandroPolyList);
    std::mt19937 rng(1234);
    const int extent = (int)(std::sqrt((double)edges) * 40000.0);
    std::uniform_int_distribution<int> pos(0, extent), len(-60000, 60000);
    for (int n = 0; n < edges;) {
        const int ay = pos(rng), ax = pos(rng);
        const CZandroPt a(ax, ay);
        const int dy = rng() % 3 == 0 ? 0 : len(rng), dx = len(rng);
        const CZandroPt b(a.x + dx, a.y + dy);
        CZandroPoly* t = Poly(ChordedTrace(a, b, 20000));
        n += t->GetOutline()->NumEdges();
        l->Add(t);
    }
    return l;
}

// 32-gon pads whose rows overlap: one polygon with many voids of many edges.
Layer GonPads(int edges)
{
    Layer l(new CZandroPolyList);
    const int n = edges / 32;
    const int cols = (int)std::ceil(std::sqrt((double)n));
    for (int i = 0; i < n; ++i)
        l->Add(Poly(Gon32((i % cols) * 100000 + ((i / cols) % 2) * 40000, (i / cols) * 60000, 40000)));
    return l;
}

// How far the graph may move a vertex when it snaps it to a node.
constexpr double kNodeReach = 10.0;

// A copy that keeps each polygon's polarity (a polygon's copy is dark).
Layer CopyOf(const CZandroPolyList& l)
{
    Layer c(new CZandroPolyList);
    for (auto* n = l.GetFirst(); n; n = l.GetNext(n)) {
        auto* p = new CZandroPoly(*n->Obj());
        p->SetNeg(n->Obj()->IsNeg());
        c->Add(p);
    }
    return c;
}

// A layer flattened three ways: by bunches on one thread, in the one graph, by bunches on four.
struct Flattened {
    Layer bunches, one, four;
};

Flattened FlattenThreeWays(const CZandroPolyList& l)
{
    Flattened f{CopyOf(l), CopyOf(l), CopyOf(l)};
    f.bunches->FlattenBXData();
    {
        CZandroHolesInOneGraph whole;
        f.one->FlattenBXData();
    }
    {
        ThreadLimit limit(4);
        f.four->FlattenBXData();
    }
    return f;
}

// The layer flattened on four threads; on one too but under ThreadSanitizer (kThreadRunsOnly):
// the same polygons in the same order.
Layer FlattenedOnFourAsOnOne(const CZandroPolyList& l)
{
    Layer four = CopyOf(l);
    {
        ThreadLimit limit(4);
        four->FlattenBXData();
    }
    if (!kThreadRunsOnly) {
        const Layer one = CopyOf(l);
        {
            ThreadLimit limit(1);
            one->FlattenBXData();
        }
        EXPECT_EQ(DumpPolygons(*one), DumpPolygons(*four));
    }
    return four;
}

// A contour's edges as text from its lowest-left vertex on (where a contour starts is the
// graph's choice).
std::string SectorContourText(const CZandroPEdgeList* c)
{
    std::vector<std::pair<CZandroPt, std::string>> edges;
    for (auto* n = c->GetStart(); n; n = c->GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        std::string t = std::to_string(e->GetStart().x) + ',' + std::to_string(e->GetStart().y);
        if (e->IsArc())
            t += (e->IsCW() ? " cw " : " ccw ") + std::to_string(e->GetCenter()->x) + ',' +
                std::to_string(e->GetCenter()->y);
        edges.emplace_back(e->GetStart(), t);
    }
    auto lowest = std::min_element(edges.begin(), edges.end(), [](const auto& a, const auto& b) {
        return a.first.x < b.first.x || (a.first.x == b.first.x && a.first.y < b.first.y);
    });
    std::rotate(edges.begin(), lowest, edges.end());
    std::string out;
    for (const auto& e : edges)
        out += e.second + ' ';
    return out;
}

// Each polygon as text (polarity, outline, voids in sorted order), sorted: equal for the same
// polygons in any order, whichever vertex each contour starts at.
std::vector<std::string> SortedPolygons(const CZandroPolyList& l)
{
    std::vector<std::string> out;
    for (auto* n = l.GetFirst(); n; n = l.GetNext(n)) {
        const CZandroPoly* p = n->Obj();
        std::vector<std::string> voids;
        for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
            voids.push_back(SectorContourText(v->Obj()));
        std::sort(voids.begin(), voids.end());
        std::string t = (p->IsNeg() ? "neg " : "pos ") + SectorContourText(p->GetOutline());
        for (const std::string& v : voids)
            t += '\n' + v;
        out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct Counts {
    int outlines = 0, voids = 0;
};

Counts CountOf(const CZandroPolyList& l)
{
    Counts c;
    for (auto* n = l.GetFirst(); n; n = l.GetNext(n)) {
        ++c.outlines;
        c.voids += n->Obj()->NumVoids();
    }
    return c;
}

enum class Same {
    kBytes,  // the same polygons in the same order
    kAnyOrder,  // the same polygons and contours in any order, vertex for vertex from any start
    kEquivalent,  // the same shapes
    kNearby,  // the same shapes, vertices apart by no more than the graph's node tolerance
};

// The flattened layer both ways: the same shapes (the same outline and void counts, no area
// between them, areas within the given share), and as far as `same` asks, the same vertices.
void ExpectAsWholeGraph(const CZandroPolyList& layer, Same same, double areaShare = 1e-9)
{
    const Layer fastOwn = CopyOf(layer), wholeOwn = CopyOf(layer);
    CZandroPolyList &fast = *fastOwn, &whole = *wholeOwn;
    fast.FlattenBXData();
    {
        CZandroWholeSectorMerge slow;
        whole.FlattenBXData();
    }
    const Counts a = CountOf(fast), b = CountOf(whole);
    EXPECT_GT(b.outlines, 0);
    EXPECT_EQ(a.outlines, b.outlines);
    EXPECT_EQ(a.voids, b.voids);
    EXPECT_NEAR(fast.Area(), whole.Area(), areaShare * whole.Area());
    // Both ways merge sectors, tiles and graphs on the step threads; the comparisons of their
    // polygons do not (kThreadRunsOnly).
    if (kThreadRunsOnly)
        return;
    fast.RecomputeBBox();
    whole.RecomputeBBox();
    const Layer between(fast.XOR(&whole, 6));
    EXPECT_EQ(between->Area(), 0.0);
    if (same == Same::kBytes) {
        EXPECT_EQ(DumpPolygons(fast), DumpPolygons(whole));
    }
    if (same == Same::kNearby) {
        // A graph moves a vertex by up to its node tolerance, depending on what else it holds.
        EXPECT_LE(FarthestVertex(fast, whole, kNodeReach), kNodeReach);
        EXPECT_LE(FarthestVertex(whole, fast, kNodeReach), kNodeReach);
    }
    if (same == Same::kBytes || same == Same::kAnyOrder) {
        EXPECT_TRUE(SortedPolygons(fast) == SortedPolygons(whole));
    }
}

TEST(ZandroSectorMerge, OverlappingPadsAsInOneGraph) { ExpectAsWholeGraph(*SectorPads(10500), Same::kBytes); }

TEST(ZandroSectorMerge, PadsApartAsInOneGraph) { ExpectAsWholeGraph(*ApartPads(12000), Same::kAnyOrder); }

TEST(ZandroSectorMerge, BoardClearancesCutOutOnTheirOwnAsInOneGraph)
{
    ExpectAsWholeGraph(*Board(10200), Same::kBytes);
}

// SectorPads with sides too long for an arc fit, each alone in its clearance, are taken as they are
// (the clearances, merged first as one run, too): as through graphs but for where contours start.
TEST(ZandroSectorMerge, LonePadsInClearancesAsInOneGraph)
{
    const Layer layer = Board(10200, 4);
    ExpectAsWholeGraph(*layer, Same::kAnyOrder);
    const Layer taken = CopyOf(*layer), graphed = CopyOf(*layer);
    taken->FlattenBXData();
    {
        CZandroGraphLoneOutlines graph;
        graphed->FlattenBXData();
    }
    EXPECT_EQ(DumpFromLeftMost(*taken), DumpFromLeftMost(*graphed));
}

// Clear polygons fewer than a sector holds but of many edges are united first, so that the lone
// ones are cut out on their own: the same polygons as subtracting them all through graphs.
TEST(ZandroSectorMerge, ManyEdgedClearancesUnitedFirstAsThroughGraphs)
{
    // The second: its lone pads in clearances are too few edges for tiles, so one graph but for
    // the lone outlines.
    for (auto [seed, shapes] : {std::pair{3u, 6000}, std::pair{8u, 6000}, std::pair{5u, 1500}}) {
        SCOPED_TRACE(seed);
        const Layer layer = MixedLayer(seed, shapes, 10);
        const Layer united = CopyOf(*layer), graphed = CopyOf(*layer);
        united->FlattenBXData();
        {
            CZandroGraphLoneOutlines graph;
            graphed->FlattenBXData();
        }
        united->RecomputeBBox();
        graphed->RecomputeBBox();
        ExpectSamePolygons(united.get(), graphed.get(), 7);
    }
}

// A dark run over a board with clearances, away from its outline, is merged with the holes it
// comes near bunch by bunch, each in a graph of its own (a bunch also holds what the links of its
// loops could land near): the polygons of the one graph of them all, each contour with the same
// vertices, but for where the board's outline starts when no bunch reaches its left side; one
// thread and four alike. On these layers bunches reach it, and the bytes are the same.
TEST(ZandroSectorMerge, HolesMergedInBunchesAsInOneGraph)
{
    for (auto [seed, shapes] : {std::pair{3u, 6000}, std::pair{8u, 6000}, std::pair{5u, 20000}}) {
        SCOPED_TRACE(seed);
        const Layer layer = MixedLayer(seed, shapes, 10);
        const auto [bunches, one, four] = FlattenThreeWays(*layer);
        EXPECT_EQ(DumpPolygons(*bunches), DumpPolygons(*four));
        EXPECT_EQ(DumpFromLeftMost(*bunches), DumpFromLeftMost(*one));
        EXPECT_EQ(DumpPolygons(*bunches), DumpPolygons(*one));
    }
}

// A board notched on its left: the links cast left from the clearance and the pad over its edge
// meet pieces of the board's outline that cross only part of their band, which no bunch holds, so
// the run goes through the one graph.
TEST(ZandroSectorMerge, LinksReachingTheBoardsOutlineTakeTheOneGraph)
{
    Layer l(new CZandroPolyList);
    l->Add(Poly({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}, {0, 60000}, {30000, 60000}, {30000, 40000},
                 {0, 40000}}));
    l->Add(Poly(Square(55000, 35000, 10000), true));
    l->Add(Poly(Square(54000, 38000, 2000)));
    const Layer bunches = CopyOf(*l), one = CopyOf(*l);
    bunches->FlattenBXData();
    {
        CZandroHolesInOneGraph whole;
        one->FlattenBXData();
    }
    EXPECT_EQ(bunches->NumPolys(), 1);
    EXPECT_EQ(DumpPolygons(*bunches), DumpPolygons(*one));
}

// Links cast left from the bunches reach the board's left side, past edges that cross part of
// their bands (a bar over a clearance's edge, left of another clearance): each bunch in a frame
// that reaches out to that side, and the board's outline starts where the one graph starts it.
// The same bytes as the one graph of them all, on one thread and on four.
TEST(ZandroSectorMerge, LinksLandingOnTheBoardsLeftSideAsInOneGraph)
{
    Layer l(new CZandroPolyList);
    l->Add(Poly({{100000, 100000}, {0, 100000}, {0, 0}, {100000, 0}}));
    l->Add(Poly(Square(40000, 20000, 6000), true));
    l->Add(Poly(Square(18000, 12000, 6000), true));
    l->Add(Poly(Square(70000, 70000, 6000), true));
    l->Add(Poly(Square(41000, 21000, 2000)));
    l->Add(Poly({{17000, 17000}, {23000, 17000}, {23000, 21000}, {17000, 21000}}));
    l->Add(Poly(Square(71000, 69000, 3000)));
    const auto [bunches, one, four] = FlattenThreeWays(*l);
    EXPECT_EQ(CountVoids(*bunches), 3);
    EXPECT_EQ(DumpPolygons(*bunches), DumpPolygons(*one));
    EXPECT_EQ(DumpPolygons(*bunches), DumpPolygons(*four));
}

// Tall bars over clearances, their left sides passing clearances at mid-height, with clearances
// left of them whose corners lie just above, at or just below the bars' left-most corners (each
// with a pad over its far edge): a bar's link leaves from one of its left-most corners, so what
// lies near those heights may meet it and what lies beside the middle of its left side cannot.
// The same bytes as the one graph of them all, on one thread and on four.
TEST(ZandroSectorMerge, LinksFromTheLeftMostCornersOnlyAsInOneGraph)
{
    Layer l(new CZandroPolyList);
    l->Add(Poly(Square(0, 0, 1000000)));
    auto rect = [](int x0, int y0, int x1, int y1) {
        return std::vector<CZandroPt>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    const int offsets[] = {-30, -24, -16, -11, -10, -6, 0, 6, 10, 11, 16, 24, 30};
    std::vector<CZandroPoly*> dark;
    for (int k = 0; k < (int)std::size(offsets); ++k) {
        const int dy = offsets[k], y = 40000 + k * 70000;
        // One column with the corner probes below the bars' lower corners, one above the upper.
        for (const int x : {300000, 600000}) {
            const bool below = x == 300000;
            const int probe = below ? y + dy - 20000 : y + 40000 + dy;
            l->Add(Poly(rect(x - 5000, y + 10000, x + 10000, y + 30000), true));
            l->Add(Poly(rect(x - 20000, y + 15000, x - 10000, y + 25000), true));
            l->Add(Poly(rect(x - 30000, probe, x - 10000, probe + 20000), true));
            dark.push_back(Poly(rect(x, y, x + 3000, y + 40000)));
            dark.push_back(Poly(Square(x - 22000, y + 18000, 4000)));
            dark.push_back(Poly(Square(x - 32000, probe + 8000, 4000)));
        }
    }
    for (CZandroPoly* p : dark)
        l->Add(p);
    const auto [bunches, one, four] = FlattenThreeWays(*l);
    EXPECT_GT(CountVoids(*bunches), 0);
    EXPECT_EQ(DumpPolygons(*bunches), DumpPolygons(*one));
    EXPECT_EQ(DumpPolygons(*bunches), DumpPolygons(*four));
}

// Two clearances, two traces and a rectangle from the bench's mixed layer at 10^6 edges: the
// rectangle's link leaves its lower left corner 14 units above a vertex of the left clearance,
// and the one graph moves that vertex by its node tolerance. The rectangle and that clearance
// are merged in one bunch: the same bytes as the one graph, on one thread and on four.
TEST(ZandroSectorMerge, ALinkPassingAClearancesVertexAsInOneGraph)
{
    Layer l(new CZandroPolyList);
    l->Add(Poly({{31069282, 14610260}, {31573184, 14610260}, {31573184, 14976956}, {31069282, 14976956}}));
    l->Add(Poly(Gon32(31428184, 14831956, 45000), true));
    l->Add(Poly(Gon32(31239743, 14763036, 45000), true));
    l->Add(Poly({{31417699, 14816908}, {31419699, 14817444}, {31421163, 14818908}, {31421699, 14820908},
                 {31421163, 14822908}, {31419699, 14824372}, {31417699, 14824908}, {31379641, 14824908},
                 {31377641, 14824372}, {31376177, 14822908}, {31375641, 14820908}, {31376177, 14818908},
                 {31377641, 14817444}, {31379641, 14816908}}));
    l->Add(Poly({{31346322, 14788051}, {31381043, 14788051}, {31381043, 14835994}, {31346322, 14835994}}));
    l->Add(Poly({{31171117, 14717621}, {31169723, 14716090}, {31169282, 14714067}, {31169911, 14712095},
                 {31171442, 14710701}, {31173465, 14710260}, {31175437, 14710889}, {31226254, 14743501},
                 {31227648, 14745032}, {31228089, 14747055}, {31227460, 14749027}, {31225929, 14750421},
                 {31223906, 14750862}, {31221934, 14750233}}));
    const auto [bunches, one, four] = FlattenThreeWays(*l);
    EXPECT_EQ(CountVoids(*bunches), 2);
    EXPECT_EQ(DumpPolygons(*bunches), DumpPolygons(*one));
    EXPECT_EQ(DumpPolygons(*bunches), DumpPolygons(*four));
}

// Rectangles, shapes whose left sides stand in two upright edges or whose lower edge falls
// away from the side, and traces with chorded ends, in random places over a board with
// clearances: links leave the left sides alone, cut or touched by other shapes. The same bytes
// as the one graph, on one thread and on four.
TEST(ZandroSectorMerge, UprightLeftSidesAsInOneGraph)
{
    for (unsigned seed : {4u, 9u}) {
        SCOPED_TRACE(seed);
        Layer l(new CZandroPolyList);
        std::mt19937 rng(seed);
        const int shapes = 3000, extent = (int)(std::sqrt((double)shapes) * 12000.0);
        std::uniform_int_distribution<int> pos(0, extent), len(-8000, 8000), size(1000, 6000);
        l->Add(Poly(Square(-10000, -10000, extent + 20000)));
        std::vector<CZandroPt> pads;
        for (int i = 0; i < shapes / 8; ++i) {
            const int y = pos(rng), x = pos(rng);
            pads.emplace_back(x, y);
        }
        for (const CZandroPt& c : pads)
            l->Add(Poly(Gon32(c.x, c.y, 4500), true));
        for (const CZandroPt& c : pads)
            l->Add(Poly(Gon32(c.x, c.y, 3000)));
        for (int i = 0; i < shapes; ++i) {
            const int ay = pos(rng), ax = pos(rng);
            const CZandroPt a(ax, ay);
            const int w = size(rng), h = size(rng);
            switch (rng() % 4) {
            case 0:
                l->Add(Poly({{a.x, a.y}, {a.x + w, a.y}, {a.x + w, a.y + h}, {a.x, a.y + h}}));
                break;
            case 1:
                l->Add(Poly({{a.x, a.y}, {a.x + w, a.y}, {a.x + w, a.y + h / 2}, {a.x + w / 2, a.y + h / 2},
                             {a.x + w / 2, a.y + h}, {a.x, a.y + h}, {a.x, a.y + h / 3}}));
                break;
            case 2:
                l->Add(Poly({{a.x, a.y + h}, {a.x, a.y}, {a.x + w, a.y - h / 2}, {a.x + w, a.y + h}}));
                break;
            default: {
                const int dy = rng() % 3 == 0 ? 0 : len(rng), dx = len(rng);
                l->Add(Poly(ChordedTrace(a, CZandroPt(a.x + dx, a.y + dy), 800)));
                break;
            }
            }
        }
        const auto [bunches, one, four] = FlattenThreeWays(*l);
        EXPECT_GT(CountVoids(*bunches), 0);
        EXPECT_EQ(DumpPolygons(*bunches), DumpPolygons(*one));
        EXPECT_EQ(DumpPolygons(*bunches), DumpPolygons(*four));
    }
}

// A dark run over a board with clearances: a pad wholly in the copper, a pad alone in a
// clearance, a trace over the board's edge, a row of pads from a clearance's edge into the
// copper (each near the next), a pad outside the board, then clearances and a second run.
TEST(ZandroSectorMerge, DarkRunsOverMergedPolygonsAsInOneGraph)
{
    Layer l(new CZandroPolyList);
    l->Add(Poly(Square(0, 0, 100000)));
    l->Add(Poly(Square(20000, 20000, 10000), true));
    l->Add(Poly(Square(60000, 60000, 10000), true));
    l->Add(Poly(Square(45000, 45000, 2000)));
    l->Add(Poly(Square(24000, 24000, 2000)));
    l->Add(new CZandroPoly(CZandroPt(90000, 50000), CZandroPt(120000, 50000), 1000));
    for (int k = 0; k < 6; ++k)
        l->Add(Poly(Square(58000 + k * 2100, 64000, 2000)));
    l->Add(Poly(Square(150000, 150000, 2000)));
    l->Add(Poly(Square(80000, 20000, 5000), true));
    l->Add(Poly(Square(81000, 21000, 1000)));
    l->Add(Poly(Square(5000, 5000, 1000)));
    const Layer fast = CopyOf(*l), whole = CopyOf(*l);
    fast->FlattenBXData();
    {
        CZandroWholeSectorMerge slow;
        whole->FlattenBXData();
    }
    // The board, the pad alone in its clearance, four of the row apart inside the other, the
    // pad outside, the pad in the last clearance.
    EXPECT_EQ(fast->NumPolys(), 8);
    EXPECT_TRUE(SortedPolygons(*fast) == SortedPolygons(*whole));
}

// A board with a grid of clearances and a dark run over some of them: pads that cover a
// clearance with their edges well off its edges, pads alone in one, pads over one's edge, and
// clearances nothing comes near, which are put back as they were. Many clearances, so that the
// threads share the tests; the same polygons as the whole way, and the same bytes on one thread
// and on four.
TEST(ZandroSectorMerge, ClearancesFarFromTheRunComeBackAsInOneGraph)
{
    Layer l(new CZandroPolyList);
    l->Add(Poly(Square(0, 0, 2000000)));
    constexpr int kSide = 40, kPitch = 40000, kHole = 10000;
    auto corner = [&](int k) { return CZandroPt(100000 + (k % kSide) * kPitch, 100000 + (k / kSide) * kPitch); };
    for (int k = 0; k < kSide * kSide; ++k)
        l->Add(Poly(Square(corner(k).x, corner(k).y, kHole), true));
    int covered = 0, islands = 0;
    for (int k = 0; k < kSide * kSide; ++k) {
        const CZandroPt c = corner(k);
        if (k % 5 == 0) {
            l->Add(Poly(Square(c.x - 3000, c.y - 3000, kHole + 6000)));
            ++covered;
        } else if (k % 5 == 1) {
            l->Add(Poly(Square(c.x + 3000, c.y + 3000, 4000)));
            ++islands;
        } else if (k % 5 == 2) {
            l->Add(Poly(Square(c.x + kHole - 2000, c.y + 3000, 4000)));
        }
    }
    ExpectAsWholeGraph(*l, Same::kAnyOrder);
    const Layer four = FlattenedOnFourAsOnOne(*l);
    EXPECT_EQ(four->NumPolys(), 1 + islands);
    EXPECT_EQ(CountVoids(*four), kSide * kSide - covered);
}

TEST(ZandroSectorMerge, CrowdedClearancesAsInOneGraph)
{
    // The whole way merges every polygon once more at the end, and that graph moves vertices
    // of contours closer than its tolerance (a few units); the areas differ by about 1e-8.
    {
        SCOPED_TRACE("dark after the clear polygons");
        ExpectAsWholeGraph(*SectorCrowded(5, true), Same::kEquivalent, 1e-6);
    }
    {
        SCOPED_TRACE("the clear polygons last");
        ExpectAsWholeGraph(*SectorCrowded(6, false), Same::kEquivalent, 1e-6);
    }
}

// A dark list of fewer polygons than a sector holds but many edges is merged by tiles too.
// The tiles' graphs snap some crossings of slanted edges to other nodes than the one graph.
TEST(ZandroSectorMerge, ManyEdgedTracesAsInOneGraph)
{
    ExpectAsWholeGraph(*ChordedTraces(100000), Same::kNearby, 1e-6);
}

TEST(ZandroSectorMerge, ManyEdgedGonPadsAsInOneGraph) { ExpectAsWholeGraph(*GonPads(100000), Same::kEquivalent); }

// The tiles of a many-edged list give the same polygons in the same order on one thread and on four.
TEST(ZandroSectorMerge, ManyEdgedListsAsOnOneThread)
{
    for (const Layer& layer : {ChordedTraces(100000), GonPads(100000)})
        EXPECT_FALSE(FlattenedOnFourAsOnOne(*layer)->IsEmpty());
}

// A board as the benchmark draws it: the outline, a clearance round every pad, then the pads and
// round-ended traces from pad to pad, which cross the clearances and join them all.
Layer FlatBoardLike(long long shapes)
{
    Layer l(new CZandroPolyList);
    const boardlayer::Layer b = boardlayer::Make(shapes, 5);
    auto add = [&](const boardlayer::Contour& c, bool clear) {
        std::vector<CZandroPt> v;
        for (const boardlayer::Point& q : c)
            v.emplace_back(q.x, q.y);
        l->Add(Poly(v, clear));
    };
    add(b.outline, false);
    for (const auto& k : b.clearances)
        add(k, true);
    for (const auto& p : b.pads)
        add(p, false);
    for (const auto& t : b.traces)
        add(t, false);
    return l;
}

// The board's dark run is one bunch with all its holes, too many edges for one graph: united by
// tiles, the polygons of the whole-graph way, and the same bytes on one thread and on four.
TEST(ZandroSectorMerge, TracesAcrossEveryClearanceAsInOneGraph)
{
    const Layer layer = FlatBoardLike(4000);
    ExpectAsWholeGraph(*layer, Same::kEquivalent, 1e-6);
    EXPECT_GT(CountOf(*FlattenedOnFourAsOnOne(*layer)).voids, 100);
}

}  // namespace
