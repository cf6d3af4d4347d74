// The union of a large list in separate groups and tiles: the polygons one graph gives, and the
// same text on one thread and on four. One graph is not the same to the last unit under another
// partition either (its tree depth moves crossing points by a few units and picks other start
// vertices): the graph snaps points within its tolerance of 10, and the order of the crossings
// decides which. So the pieces are held to the same outlines, the same area within 1e-5, and
// nothing between the two results that is wider than that tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ClipperArea.h"
#include "LayerShapes.h"
#include "PolyDump.h"
#include "bench/BoardLayer.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroRectUnion.h"
#include "libs/polygon/ZandroThreads.h"
#include "support/SanitizerBuild.h"

namespace {

using namespace polylayers;

// Random traces over a square: many small groups, some crossing tile lines.
Layer TiledTraces(int count, bool chorded)
{
    Layer l(new CZandroPolyList);
    std::mt19937 rng(99);
    const int extent = (int)(std::sqrt((double)count) * 12000.0);
    std::uniform_int_distribution<int> pos(0, extent), len(-18000, 18000);
    for (int i = 0; i < count; ++i) {
        // Drawn one by one, last coordinate first: compilers order a call's arguments differently.
        const int ay = pos(rng), ax = pos(rng);
        const int by = ay + (rng() % 3 == 0 ? 0 : len(rng)), bx = ax + len(rng);
        const CZandroPt a(ax, ay), b(bx, by);
        l->Add(chorded ? Poly(ChordedTrace(a, b, 6000)) : new CZandroPoly(a, b, 6000));
    }
    return l;
}

// Square pads whose rows overlap: one polygon with a void between every four pads.
Layer PadMesh(int count)
{
    Layer l(new CZandroPolyList);
    const int cols = (int)std::ceil(std::sqrt((double)count));
    for (int i = 0; i < count; ++i) {
        const int x = (i % cols) * 10000 + ((i / cols) % 2) * 4000, y = (i / cols) * 6000;
        l->Add(Poly({{x, y}, {x + 7000, y}, {x + 7000, y + 7000}, {x, y + 7000}}));
    }
    return l;
}

// 32-gon pads in zig-zag columns; their boxes meet across the columns, the pads do not.
Layer GonColumns(int count, int cols)
{
    Layer l(new CZandroPolyList);
    for (int i = 0; i < count; ++i)
        l->Add(Poly(Gon32((i % cols) * 10000 + ((i / cols) % 2) * 4000, (i / cols) * 6000, 4000)));
    return l;
}

// Zig-zag columns of slanted bars that run through every tile (or, on a tall layer, strips):
// boxes and circles about the bars meet across the columns, the bars keep 3,900 apart.
Layer BarColumns(int count, int cols)
{
    Layer l(new CZandroPolyList);
    for (int i = 0; i < count; ++i) {
        const int x = (i % cols) * 8000, row = i / cols, y = row * 6000;
        // From (x, y) to (x + 8000, y + 6000) or back on odd rows, 1000 wide, 600 past its ends.
        const int dx = row % 2 ? -8000 : 8000, x0 = row % 2 ? x + 8000 : x;
        const double ux = dx / 10000.0, uy = 0.6, nx = -uy * 500, ny = ux * 500;
        auto at = [&](double along, double side) {
            return CZandroPt((int)std::lround(x0 + ux * along + nx * side), (int)std::lround(y + uy * along + ny * side));
        };
        l->Add(Poly({at(-600, -1), at(10600, -1), at(10600, 1), at(-600, 1)}));
    }
    return l;
}

// Ring pads (a void each) on a grid with traces joining some of them and long traces across.
Layer RingsAndLongTraces(int count)
{
    Layer l(new CZandroPolyList);
    std::mt19937 rng(5);
    const int cols = (int)std::ceil(std::sqrt((double)count));
    for (int i = 0; i < count; ++i) {
        const CZandroPt c((i % cols) * 9000, (i / cols) * 9000);
        l->Add(new CZandroPoly(c, 3000, 1200));
        if (rng() % 3 == 0)
            l->Add(Poly(ChordedTrace(c, CZandroPt(c.x + 9000, c.y), 1500)));
    }
    for (int k = 0; k < 6; ++k)
        l->Add(Poly(
            ChordedTrace(CZandroPt(0, k * 9000 * cols / 6 + 4500), CZandroPt(cols * 9000, k * 9000 * cols / 6), 800)));
    return l;
}

// A board outline under everything: no tile stands alone, so one graph does it all.
Layer OnBoard(int count)
{
    Layer l = PadMesh(count);
    const int side = (int)std::ceil(std::sqrt((double)count)) * 10000;
    l->Add(Poly({{-5000, -5000}, {side, -5000}, {side, side}, {-5000, side}}));
    return l;
}

Layer Union(const CZandroPolyList& layer, int threads, bool oneGraph)
{
    ThreadLimit limit(threads);
    // The pad meshes are about the tiles, not the rectangles' sweep.
    CZandroRectsThroughGraph graph;
    std::unique_ptr<CZandroOneGraphUnion> whole(oneGraph ? new CZandroOneGraphUnion : nullptr);
    return Layer(layer.Merge(7));
}

// The union by pieces is that of one graph; on four threads the same text as on one. Under
// ThreadSanitizer the union on four threads runs alone (kThreadRunsOnly).
void ExpectAsOneGraph(const CZandroPolyList& layer)
{
    const Layer four = Union(layer, 4, false);
    ASSERT_FALSE(four->IsEmpty());
    if (kThreadRunsOnly)
        return;
    const Layer one = Union(layer, 1, true);
    const Layer pieces = Union(layer, 1, false);
    ASSERT_FALSE(one->IsEmpty());
    EXPECT_EQ(DumpPolygons(*pieces), DumpPolygons(*four));
    EXPECT_EQ(pieces->NumPolys(), one->NumPolys());
    EXPECT_NEAR(CountVoids(*pieces), CountVoids(*one), 1 + CountVoids(*one) / 200);
    EXPECT_NEAR(pieces->Area(), one->Area(), 1e-5 * one->Area());
    const Layer diff(pieces->XOR(one.get(), 7));
    ASSERT_TRUE(diff);
    EXPECT_LE(diff->Area(), 1e-5 * one->Area());
    // Slivers along edges where the two took another crossing point: none is left once shrunk.
    const Layer wide(diff->Size(12, 7));
    EXPECT_TRUE(!wide || wide->Area() == 0.0) << wide->Area();
}

TEST(ZandroTiledUnion, SeparateTracesAsOneGraph)
{
    {
        SCOPED_TRACE("chorded ends");
        ExpectAsOneGraph(*TiledTraces(1500, true));
    }
    {
        SCOPED_TRACE("arc ends");
        ExpectAsOneGraph(*TiledTraces(5000, false));
    }
}

// One graph links every trace to the one on its left; a link that met a trace's end arc just
// past its end used to cut the corner there by 200 units.
TEST(ZandroTiledUnion, ArcEndedTraceKeepsItsCornerAsOneGraph)
{
    const Layer one = Union(*TiledTraces(6000, false), 1, true);
    const std::string text = DumpPolygons(*one);
    EXPECT_NE(text.find(" 181524,653466 ccw 179392,651356 "), std::string::npos);
    EXPECT_EQ(text.find("181378,653604"), std::string::npos);
}

TEST(ZandroTiledUnion, PadMeshByTilesAsOneGraph) { ExpectAsOneGraph(*PadMesh(8500)); }

TEST(ZandroTiledUnion, ColumnsThroughEveryTileAsOneGraph)
{
    {
        SCOPED_TRACE("wide layer: tiles side by side");
        ExpectAsOneGraph(*BarColumns(8400, 120));
    }
    {
        SCOPED_TRACE("tall layer: strips along the columns");
        ExpectAsOneGraph(*BarColumns(8400, 60));
    }
}

// Columns of pads whose boxes meet but whose circles keep apart are merged column by column,
// without tiles: the polygons of one graph, to the last vertex. With a second such layer far
// off, each layer is a group of its own, split in turn, rather than the whole list.
TEST(ZandroTiledUnion, PadColumnsApartAsOneGraph)
{
    struct Case {
        int cols;
        bool twice;
    };
    for (const Case c : {Case{34, false}, Case{20, false}, Case{34, true}}) {
        SCOPED_TRACE(std::to_string(c.cols) + (c.twice ? " twice" : ""));
        const Layer layer = GonColumns(1100, c.cols);
        if (c.twice)
            for (int i = 0; i < 1100; ++i)
                layer->Add(Poly(Gon32(2000000 + (i % c.cols) * 10000 + ((i / c.cols) % 2) * 4000, (i / c.cols) * 6000, 4000)));
        const Layer four = Union(*layer, 4, false);
        EXPECT_EQ(four->NumPolys(), c.cols * (c.twice ? 2 : 1));
        if (kThreadRunsOnly)
            continue;
        const Layer one = Union(*layer, 1, true);
        const Layer pieces = Union(*layer, 1, false);
        EXPECT_EQ(DumpPolygons(*pieces), DumpPolygons(*one));
        EXPECT_EQ(DumpPolygons(*four), DumpPolygons(*one));
    }
}

TEST(ZandroTiledUnion, RingsAndLongTracesAsOneGraph) { ExpectAsOneGraph(*RingsAndLongTraces(3000)); }

TEST(ZandroTiledUnion, UnderABoardOutlineAsOneGraph) { ExpectAsOneGraph(*OnBoard(8500)); }

// The benchmark's board-like layer: 32-gon pads on a grid and round-ended traces up to three
// pitches long, wider than an eighth of a tile; with the pour, one polygon over every tile with
// a void round each pad.
Layer BoardLike(long long shapes, bool withPour)
{
    Layer l(new CZandroPolyList);
    const boardlayer::Layer b = boardlayer::Make(shapes, 3);
    auto pts = [](const boardlayer::Contour& c) {
        std::vector<CZandroPt> v;
        for (const boardlayer::Point& q : c)
            v.emplace_back(q.x, q.y);
        return v;
    };
    for (const auto& p : b.pads)
        l->Add(Poly(pts(p)));
    for (const auto& t : b.traces)
        l->Add(Poly(pts(t)));
    if (withPour) {
        CZandroPoly* pour = Poly(pts(b.outline));
        for (const auto& k : b.clearances) {
            std::vector<CZandroPt> v = pts(k);
            std::reverse(v.begin(), v.end());
            pour->AddVoid(new CZandroPEdgeList(v.data(), (int)v.size()));
        }
        l->Add(pour);
    }
    return l;
}

TEST(ZandroTiledUnion, BoardLikeLayerAsOneGraph)
{
    {
        SCOPED_TRACE("pads and traces");
        ExpectAsOneGraph(*BoardLike(TsanSize(2400, 1680), false));
    }
    {
        SCOPED_TRACE("with the pour");
        ExpectAsOneGraph(*BoardLike(TsanSize(2400, 1680), true));
    }
}

// 32-gon pads in zig-zag columns whose boxes overlap down each column while the pads keep some
// 50 apart, the columns 200 apart, all on a bar along their feet: one group. The middle tile's
// boxes make columns across it, its graph only single pads, so the tiles stay.
Layer PadColumnsOnABar(int cols, int rows)
{
    Layer l(new CZandroPolyList);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i)
            l->Add(Poly(Gon32(i * 8800 + (j % 2) * 600, j * 7990, 4000)));
    const int right = (cols - 1) * 8800 + 4600;
    l->Add(Poly({{-4000, -5000}, {right, -5000}, {right, -3900}, {-4000, -3900}}));
    return l;
}

TEST(ZandroTiledUnion, ColumnsOfBoxesButNotOfPadsAsOneGraph) { ExpectAsOneGraph(*PadColumnsOnABar(40, 30)); }

// Long thin bands, each with pads along it (some standing off its side), more bands than a few
// hundred: every band's box covers many cells. A bar joins every tenth band to the next, so
// some groups hold two bands.
Layer BandsWithPads(int bands, int pads)
{
    Layer l(new CZandroPolyList);
    const int pitch = 9000, length = pads * pitch;
    for (int b = 0; b < bands; ++b) {
        const int y = b * 6000;
        l->Add(Poly({{0, y + 1000}, {500, y}, {length - 500, y}, {length, y + 1000}, {length - 500, y + 2000},
                     {500, y + 2000}}));
        for (int k = 0; k < pads; ++k)
            l->Add(Poly(Gon(16, k * pitch + 4000, y + (k % 3 == 0 ? 3000 : 1000), 1500)));
        if (b % 10 == 0 && b + 1 < bands)
            l->Add(Poly({{length / 2, y + 1000}, {length / 2 + 800, y + 1000}, {length / 2 + 800, y + 7000},
                         {length / 2, y + 7000}}));
    }
    return l;
}

TEST(ZandroTiledUnion, ManyBandsWithPadsAsOneGraph) { ExpectAsOneGraph(*BandsWithPads(450, 14)); }

// One polygon over every tile whose outline alone has many more edges than its voids (a band
// with a finely stepped side, a clearance in it at each pad it holds), pads along its foot.
Layer SteppedBand(int steps, int clearances, int pads)
{
    Layer l(new CZandroPolyList);
    const int step = 1000, length = steps * step, height = 400000;
    std::vector<CZandroPt> outline{{0, 0}, {length, 0}};
    for (int k = steps; k >= 0; --k)
        outline.emplace_back(k * step, height + (k % 2) * 300);
    CZandroPoly* band = Poly(outline);
    for (int k = 0; k < clearances; ++k) {
        const int x = (int)((k + 0.5) * length / clearances);
        std::vector<CZandroPt> v = Gon32(x, height / 2, 20000);
        std::reverse(v.begin(), v.end());
        band->AddVoid(new CZandroPEdgeList(v.data(), (int)v.size()));
        l->Add(Poly(Gon32(x, height / 2, 8000)));
    }
    l->Add(band);
    for (int k = 0; k < pads; ++k)
        l->Add(Poly(Gon32((int)((k + 0.5) * length / pads), 0, 3000)));
    return l;
}

TEST(ZandroTiledUnion, LongOutlineOverManyTilesAsOneGraph) { ExpectAsOneGraph(*SteppedBand(20000, 20, 700)); }

// Copies of one shape stacked at one point, each over every tile: the copies are cut into the
// tiles once, the shapes that are not copies (smaller and turned a little) each on their own.
Layer Stacked(int copies, bool circles, int others)
{
    Layer l(new CZandroPolyList);
    for (int i = 0; i < copies; ++i)
        l->Add(circles ? new CZandroPoly(CZandroPt(0, 0), 400000, 0) : Poly(Gon32(0, 0, 400000)));
    for (int i = 0; i < others; ++i)
        l->Add(Poly(Gon(32, 0, 0, 400000 - 40 * i, 0.01 * i)));
    return l;
}

TEST(ZandroTiledUnion, StackedCopiesAsOneGraph)
{
    struct Case {
        const char* name;
        Layer layer;
    };
    Case cases[] = {{"circles", Stacked(20000, true, 0)},
                    {"32-gons", Stacked(1200, false, 0)},
                    {"32-gons among shapes of their own", Stacked(1100, false, 40)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectAsOneGraph(*c.layer);
    }
}

// Pads apart from everything (squares, rectangles, 32-gons, chorded traces, some drawn clockwise
// or from another corner) among pads that overlap in pairs.
Layer LoneAmongPairs(int count)
{
    Layer l(new CZandroPolyList);
    std::mt19937 rng(17);
    const int cols = (int)std::ceil(std::sqrt((double)count));
    for (int i = 0; i < count; ++i) {
        const int x = (i % cols) * 10000, y = (i / cols) * 10000;
        std::vector<CZandroPt> pts;
        switch (rng() % 5) {
        case 0:
            pts = Square(x, y, 6000);
            break;
        case 1:
            pts = {{x, y}, {x + 7000, y + 1000}, {x + 6000, y + 5000}, {x + 500, y + 6500}};
            break;
        case 2:
            pts = Gon32(x + 4000, y + 4000, 3500);
            break;
        case 3:
            pts = ChordedTrace(CZandroPt(x + 1500, y + 1500), CZandroPt(x + 6500, y + 5000), 2000);
            break;
        default:  // a pair that overlaps: one polygon of the union
            pts = Square(x, y, 5000);
            l->Add(Poly(Square(x + 3000, y + 3000, 4000)));
            break;
        }
        std::rotate(pts.begin(), pts.begin() + (std::ptrdiff_t)(rng() % pts.size()), pts.end());
        if (rng() % 4 == 0)
            std::reverse(pts.begin(), pts.end());
        l->Add(Poly(pts));
    }
    return l;
}

// A lone plain outline taken as it is: the same polygons in the same order as through a graph,
// each contour the same vertices from another start at most; on four threads the same text as on
// one.
TEST(ZandroTiledUnion, LoneOutlinesAsThroughAGraph)
{
    // Tiles for the rest, or (a short list) one graph.
    for (int count : {3000, 400}) {
        SCOPED_TRACE(count);
        const Layer layer = LoneAmongPairs(count);
        ExpectAsOneGraph(*layer);
        if (kThreadRunsOnly)
            continue;
        Layer graphed;
        {
            CZandroGraphLoneOutlines graph;
            graphed = Union(*layer, 1, false);
        }
        const Layer lone = Union(*layer, 1, false);
        EXPECT_EQ(DumpFromLeftMost(*lone), DumpFromLeftMost(*graphed));
        ExpectSamePolygons(lone.get(), graphed.get(), 7);
        EXPECT_EQ(DumpPolygons(*Union(*layer, 4, false)), DumpPolygons(*lone));
    }
}

// A plain convex outline turns left at every vertex and once round in all: a star whose every
// turn is to the left goes round twice and is not one.
TEST(ZandroTiledUnion, PlainConvexOutlineTurnsOnceRound)
{
    auto ring = [](int n, int step, bool ccw) {
        std::vector<CZandroPt> pts;
        for (int k = 0; k < n; ++k) {
            const double a = 2.0 * M_PI * k * step / n * (ccw ? 1.0 : -1.0);
            pts.emplace_back((int)std::lround(100000.0 * std::cos(a)), (int)std::lround(100000.0 * std::sin(a)));
        }
        return pts;
    };
    const struct {
        const char* name;
        std::vector<CZandroPt> pts;
        bool plain;
    } cases[] = {
        {"square", {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, true},
        {"square clockwise", {{0, 0}, {0, 100000}, {100000, 100000}, {100000, 0}}, false},
        {"32-gon", ring(32, 1, true), true},
        {"32-gon clockwise", ring(32, 1, false), false},
        {"pentagram", ring(5, 2, true), false},
        {"seven-pointed star", ring(7, 3, true), false},
        {"vertex on a side", {{0, 0}, {50000, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, false},
        {"short chamfer", {{0, 0}, {100000, 0}, {100000, 99700}, {99700, 100000}, {0, 100000}}, false},
        {"dent", {{0, 0}, {100000, 0}, {50000, 20000}, {100000, 100000}, {0, 100000}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CZandroPEdgeList outline(c.pts.data(), (int)c.pts.size());
        EXPECT_EQ(ZandroPlainConvexOutline(outline), c.plain);
    }
}

// Round-ended traces with their ends as 30-degree chords, apart or crossing, as on the bench.
Layer WideChordedTraces(long long edges)
{
    Layer l(new CZandroPolyList);
    std::mt19937 rng(1234);
    const int extent = (int)(std::sqrt((double)edges) * 40000.0);
    std::uniform_int_distribution<int> pos(0, extent), len(-60000, 60000);
    for (long long e = 0; e < edges;) {
        // Drawn one by one, last coordinate first: compilers order a call's arguments differently.
        const int ay = pos(rng), ax = pos(rng);
        const int by = ay + (rng() % 3 == 0 ? 0 : len(rng)), bx = ax + len(rng);
        const CZandroPt a(ax, ay), b(bx, by);
        const std::vector<CZandroPt> pts = ChordedTrace(a, b, 20000);
        e += (long long)pts.size();
        l->Add(Poly(pts));
    }
    return l;
}

// A graph moves a lone trace's vertex by up to its node tolerance where another loop's link
// meets the trace's edge near it; taken as it is, the trace keeps its vertices, so the union is
// nearer Clipper's area.
TEST(ZandroTiledUnion, LoneTracesKeepTheVerticesAGraphMoves)
{
    const Layer layer = WideChordedTraces(40000);
    const Layer four = Union(*layer, 4, false);
    ASSERT_FALSE(four->IsEmpty());
    if (kThreadRunsOnly)
        return;
    Layer graphed;
    {
        CZandroGraphLoneOutlines graph;
        graphed = Union(*layer, 1, false);
    }
    const Layer lone = Union(*layer, 1, false);
    ClipperLib::Paths paths;
    for (auto* n = layer->GetFirst(); n; n = layer->GetNext(n)) {
        ClipperLib::Path path;
        for (auto* e = n->Obj()->GetOutline()->GetStart(); e; e = n->Obj()->GetOutline()->GetNext(e))
            path.emplace_back(e->Obj()->GetStart().x, e->Obj()->GetStart().y);
        paths.push_back(path);
    }
    const double clipper = ClipperUnionArea(paths);
    ExpectSamePolygonsButNodeTolerance(lone.get(), graphed.get(), 7, clipper);
    EXPECT_LE(std::fabs(lone->Area() - clipper), std::fabs(graphed->Area() - clipper));
    EXPECT_EQ(DumpPolygons(*four), DumpPolygons(*lone));
}

TEST(ZandroTiledUnion, PadMeshIsOnePolygonWithItsVoids)
{
    // 9000 pads in rows of 95: a void between every two neighbours of a row and the row above.
    const Layer u = Union(*PadMesh(9000), 4, false);
    ASSERT_EQ(u->NumPolys(), 1);
    EXPECT_GT(CountVoids(*u), 8000);
    EXPECT_FALSE(u->IsMalformed());
}

// The pads of PadMesh, or 32-gons as the benchmark's at ten times the size, in rows of across
// pads (0: as many rows as columns): grown, they join into one mesh over many tiles, whose
// borders go up by blocks (four by four tiles, then four by four blocks) instead of into one
// graph.
Layer MeshPads(int count, bool gons, int across = 0)
{
    Layer l(new CZandroPolyList);
    const int cols = across > 0 ? across : (int)std::ceil(std::sqrt((double)count));
    for (int i = 0; i < count; ++i) {
        const int x = (i % cols) * 10000 + ((i / cols) % 2) * 4000, y = (i / cols) * 6000;
        l->Add(Poly(gons ? Gon32(x * 10, y * 10, 40000) : Square(x, y, 7000)));
    }
    return l;
}

// 32-gons on a grid of cols by rows, overlapping into a mesh, with a moat (pads 6 and 7 rings
// about pad cx,cy left out) around an island that crosses a tile line, and a hole in the island
// (pad cx-3,cy-3 left out) deep in one tile. The moat is final only in a block of tiles around it
// (on a grid of two blocks or more across) or at the top, while the island's hole was set aside
// in its tile: it must go back into the island, not into the mesh whose moat holds the island.
Layer MoatAndIsland(int cols = 48, int rows = 48, int cx = 16, int cy = 16)
{
    Layer l(new CZandroPolyList);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const int ring = std::max(std::abs(i - cx), std::abs(j - cy));
            if (ring == 6 || ring == 7 || (i == cx - 3 && j == cy - 3))
                continue;
            l->Add(Poly(Gon32(i * 7000, j * 7000, 4000)));
        }
    // A bar across the moat, 100 units short of either side, makes the island one group with
    // the mesh.
    const int x0 = (cx + 5) * 7000 + 4000 + 100, x1 = (cx + 8) * 7000 - 4000 - 100, y = cy * 7000;
    l->Add(Poly({{x0, y - 500}, {x1, y - 500}, {x1, y + 500}, {x0, y + 500}}));
    return l;
}

// As MoatAndIsland, with four moats one inside the other about pad 32,32 of a grid of 64 by 64:
// islands within islands, so that voids go back in several rounds, each into its own island.
Layer NestedMoats()
{
    Layer l(new CZandroPolyList);
    auto moat = [](int ring) { return ring == 4 || ring == 9 || ring == 14 || ring == 19; };
    for (int j = 0; j < 64; ++j)
        for (int i = 0; i < 64; ++i) {
            if (moat(std::max(std::abs(i - 32), std::abs(j - 32))) || (i == 30 && j == 31))
                continue;
            l->Add(Poly(Gon32(i * 7000, j * 7000, 4000)));
        }
    for (int ring : {4, 9, 14, 19}) {
        const int x0 = (32 + ring - 1) * 7000 + 4000 + 100, x1 = (32 + ring + 1) * 7000 - 4000 - 100;
        l->Add(Poly({{x0, 32 * 7000 - 500}, {x1, 32 * 7000 - 500}, {x1, 32 * 7000 + 500}, {x0, 32 * 7000 + 500}}));
    }
    return l;
}

TEST(ZandroTiledUnion, MeshOverManyTilesByBlocksAsInOneBorderGraph)
{
    struct Case {
        const char* name;
        Layer layer;
        int grow;  // 0: the union; else the layer grown by this much
        bool sameStarts;  // false: a void may start at another vertex (the graph's links)
    };
    Case cases[] = {{"32-gon pads grown", MeshPads(1100, true), 5000, true},
                    {"square pads grown", MeshPads(10000, false), 500, false},
                    {"32-gon pads grown in a band of seventeen by two tiles: three levels of blocks",
                     MeshPads(4350, true, 150), 5000, true},
                    {"32-gons with a moat about an island with a hole", MoatAndIsland(), 0, true},
                    {"32-gons with a moat final in a first-level block about an island with a hole",
                     MoatAndIsland(80, 32, 32, 16), 0, true},
                    {"32-gons with moats about islands within islands", NestedMoats(), 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto make = [&](int threads, bool oneBorderGraph) {
            ThreadLimit limit(threads);
            std::unique_ptr<CZandroOneBorderGraph> one(oneBorderGraph ? new CZandroOneBorderGraph : nullptr);
            return Layer(c.grow ? c.layer->Size(-c.grow, 7) : c.layer->Merge(7));
        };
        const Layer four = make(4, false);
        ASSERT_TRUE(four);
        EXPECT_GT(CountVoids(*four), 500);
        if (kThreadRunsOnly)
            continue;
        const Layer blocks = make(1, false), one = make(1, true);
        ASSERT_TRUE(blocks && one);
        EXPECT_EQ(DumpPolygons(*blocks), DumpPolygons(*four));
        if (c.sameStarts)
            EXPECT_EQ(DumpPolygons(*blocks), DumpPolygons(*one));
        else
            EXPECT_EQ(DumpFromLeftMost(*blocks), DumpFromLeftMost(*one));
    }
}

TEST(ZandroTiledUnion, BlocksOfUnevenSizesOnThreadsAsOnOne)
{
    // Grown, 3000 of the 32-gons are a mesh over six by four tiles: blocks of four by four and
    // two by four, then the whole. Each block starts when the blocks below it are done, in
    // whatever order the threads finish them.
    const Layer pads = MeshPads(3000, true);
    auto grown = [&](int threads) {
        ThreadLimit limit(threads);
        return Layer(pads->Size(-5000, 7));
    };
    // Under ThreadSanitizer the three threads' run is the one the others are held to.
    const Layer one = grown(kThreadRunsOnly ? 3 : 1);
    ASSERT_TRUE(one);
    EXPECT_GT(CountVoids(*one), 2000);
    for (int threads : {3, 4, 9}) {
        if (kThreadRunsOnly && threads == 3)
            continue;
        SCOPED_TRACE(threads);
        const Layer more = grown(threads);
        ASSERT_TRUE(more);
        EXPECT_EQ(DumpPolygons(*one), DumpPolygons(*more));
    }
}


// On more than one thread the first blocks of the border merge go while tiles are still being
// merged, on the guess that the tiles' border polygons make one group; where they do not (a
// large polygon among them, too few tiles for blocks), those blocks are dropped, and a block
// over one tile's polygons waits for the group. The same polygons as on one thread either way.
TEST(ZandroTiledUnion, BorderBlocksMergedBeforeTheGroupsAreKnownAsOnOneThread)
{
    auto withBar = [] {
        Layer l = MeshPads(3000, true);
        l->Add(Poly({{1000000, 1620000}, {3000000, 1620000}, {3000000, 1640000}, {1000000, 1640000}}));
        return l;
    };
    struct Case {
        const char* name;
        Layer layer;
    };
    Case cases[] = {{"a bar wider than a tile's eighth among the pads", withBar()},
                    {"pads over three by two tiles, too few for blocks", MeshPads(750, true)},
                    {"pads over five by three tiles, a corner block over one tile", MeshPads(1875, true)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto grown = [&](int threads) {
            ThreadLimit limit(threads);
            return Layer(c.layer->Size(-5000, 7));
        };
        const Layer four = grown(4);
        ASSERT_TRUE(four);
        ASSERT_FALSE(four->IsEmpty());
        if (kThreadRunsOnly)
            continue;
        const Layer one = grown(1);
        ASSERT_TRUE(one);
        EXPECT_EQ(DumpPolygons(*one), DumpPolygons(*four));
    }
}

}  // namespace

namespace {

// Square frames (outline side 10000, a hole of 4000 in the middle) at a pitch of 9500 over
// cols by rows: each overlaps its neighbours by 500 and keeps 2500 from their holes, so the union
// is one polygon over every tile with a void in each frame. Every third frame's hole holds an
// island: a frame of 3000 with a hole of 1000.
Layer FramesWithIslands(int cols, int rows)
{
    Layer l(new CZandroPolyList);
    auto square = [](int x, int y, int half, bool hole) {
        std::vector<CZandroPt> v{{x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}};
        if (hole)
            std::reverse(v.begin(), v.end());
        return v;
    };
    auto frame = [&](int x, int y, int outer, int inner) {
        CZandroPoly* p = Poly(square(x, y, outer, false));
        const std::vector<CZandroPt> h = square(x, y, inner, true);
        p->AddVoid(new CZandroPEdgeList(h.data(), (int)h.size()));
        return p;
    };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const int x = i * 9500, y = j * 9500;
            l->Add(frame(x, y, 5000, 2000));
            if ((i + j) % 3 == 0)
                l->Add(frame(x, y, 1500, 500));
        }
    return l;
}

}  // namespace

// Voids of the border blocks' polygons that no other tile's polygon comes near skip the blocks'
// graphs and go back into the polygon that holds them: near a seam, in a polygon over many tiles,
// and with an island inside that has its own void. The same polygons as when every void goes
// through the graphs, and the same on four threads as on one.
TEST(ZandroTiledUnion, VoidsNoOtherTileComesNearSkipTheBlocksGraphs)
{
    struct Case {
        const char* name;
        Layer layer;
        int grow;  // 0: the union; else the layer grown by this much
        bool exact;  // the same loops to the unit (no sharp corner a graph moves)
    };
    Case cases[] = {{"frames over many tiles with islands in their holes", FramesWithIslands(96, 96), 0, true},
                    {"32-gon pads grown in a band of seventeen by two tiles", MeshPads(4350, true, 150), 5000, true},
                    {"the benchmark's board-like layer", BoardLike(TsanSize(3000, 1680), false), 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto make = [&](int threads, bool allInGraph) {
            ThreadLimit limit(threads);
            std::unique_ptr<CZandroBlockVoidsInGraph> all(allInGraph ? new CZandroBlockVoidsInGraph : nullptr);
            return Layer(c.grow ? c.layer->Size(-c.grow, 7) : c.layer->Merge(7));
        };
        const long long before = CZandroBlockVoidsInGraph::LeftOut();
        const Layer four = make(4, false);
        ASSERT_TRUE(four);
        EXPECT_GT(CZandroBlockVoidsInGraph::LeftOut(), before);
        if (kThreadRunsOnly)
            continue;
        const long long one = CZandroBlockVoidsInGraph::LeftOut();
        const Layer kept = make(1, false);
        EXPECT_GT(CZandroBlockVoidsInGraph::LeftOut(), one);
        const long long all = CZandroBlockVoidsInGraph::LeftOut();
        const Layer through = make(1, true);
        EXPECT_EQ(CZandroBlockVoidsInGraph::LeftOut(), all);
        ASSERT_TRUE(kept && through);
        EXPECT_EQ(DumpPolygons(*kept), DumpPolygons(*four));
        EXPECT_FALSE(kept->IsMalformed());
        EXPECT_EQ(kept->NumPolys(), through->NumPolys());
        EXPECT_EQ(CountVoids(*kept), CountVoids(*through));
        if (c.exact) {
            EXPECT_EQ(DumpFromLeftMost(*kept), DumpFromLeftMost(*through));
            continue;
        }
        EXPECT_NEAR(kept->Area(), through->Area(), 1e-6 * through->Area());
        const Layer diff(kept->XOR(through.get(), 7));
        ASSERT_TRUE(diff);
        const Layer wide(diff->Size(12, 7));
        EXPECT_TRUE(!wide || wide->Area() == 0.0) << wide->Area();
    }
}

namespace {

// The frames of FramesWithIslands, with a diamond in every third frame's hole instead: its lowest
// corner on the hole's lower edge (or lift above it), with a hole of 600 square or none. Touching,
// the diamond's box is not inside the hole's but the diamond is.
Layer FramesWithDiamonds(int cols, int rows, int lift, bool diamondHole)
{
    Layer l(new CZandroPolyList);
    auto square = [](int x, int y, int half, bool hole) {
        std::vector<CZandroPt> v{{x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}};
        if (hole)
            std::reverse(v.begin(), v.end());
        return v;
    };
    auto withHole = [](CZandroPoly* p, const std::vector<CZandroPt>& h) {
        p->AddVoid(new CZandroPEdgeList(h.data(), (int)h.size()));
        return p;
    };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const int x = i * 9500, y = j * 9500;
            l->Add(withHole(Poly(square(x, y, 5000, false)), square(x, y, 2000, true)));
            if ((i + j) % 3 != 0)
                continue;
            CZandroPoly* d = Poly({{x, y - 2000 + lift}, {x + 1500, y - 500}, {x, y + 1000}, {x - 1500, y - 500}});
            l->Add(diamondHole ? withHole(d, square(x, y - 500, 300, true)) : d);
        }
    return l;
}

}  // namespace

// A polygon in a void left out of a block's graph skips the graph with it also where it touches
// the void: through the graph it would merge into the polygon whose void is left out and be lost
// when the void goes back (and a void of its own would find no polygon to hold it). The result is
// that of every void through the graphs, each diamond kept with its hole, on one thread and four;
// the other frames' voids still skip the graphs (had a block gone through one graph of every
// loop, none of its voids would count as left out).
TEST(ZandroTiledUnion, PolygonTouchingAVoidLeftOutIsKept)
{
    struct Case {
        const char* name;
        int lift;
        bool diamondHole;
    };
    const Case cases[] = {{"touching, no hole", 0, false},
                          {"touching, with a hole", 0, true},
                          {"a unit above, no hole", 1, false},
                          {"a unit above, with a hole", 1, true}};
    const int n = 96;
    long long diamonds = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            diamonds += (i + j) % 3 == 0 ? 1 : 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Layer layer = FramesWithDiamonds(n, n, c.lift, c.diamondHole);
        auto make = [&](int threads, bool allInGraph) {
            ThreadLimit limit(threads);
            std::unique_ptr<CZandroBlockVoidsInGraph> all(allInGraph ? new CZandroBlockVoidsInGraph : nullptr);
            return Layer(layer->Merge(7));
        };
        const long long left = CZandroBlockVoidsInGraph::LeftOut();
        const Layer four = make(4, false);
        ASSERT_TRUE(four);
        EXPECT_GT(CZandroBlockVoidsInGraph::LeftOut(), left);
        EXPECT_FALSE(four->IsMalformed());
        EXPECT_EQ(four->NumPolys(), 1 + diamonds);
        EXPECT_EQ(CountVoids(*four), n * n + (c.diamondHole ? diamonds : 0));
        if (kThreadRunsOnly)
            continue;
        const Layer kept = make(1, false);
        const Layer through = make(1, true);
        ASSERT_TRUE(kept && through);
        EXPECT_EQ(DumpPolygons(*kept), DumpPolygons(*four));
        EXPECT_EQ(DumpFromLeftMost(*kept), DumpFromLeftMost(*through));
    }
}
