// The union of upright rectangles by the sweep against the graph's (CZandroRectsThroughGraph):
// the same polygons in the same order, each outline and void the same corners in the same turn
// (the graph starts a loop at an edge by its left-most lowest corner, not always the same one).
// Lists the sweep must leave to the graph are declined.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "LayerShapes.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroRectUnion.h"

namespace {

using namespace polylayers;

std::vector<CZandroPt> Rect(int x0, int y0, int x1, int y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// The bench's pad grid, scaled: every other row shifted so that each pad overlaps four others.
Layer PadGrid(int count, int pitch)
{
    Layer l(new CZandroPolyList);
    const int cols = (int)std::ceil(std::sqrt((double)count));
    for (int i = 0; i < count; ++i) {
        const int x = (i % cols) * pitch + ((i / cols) % 2) * (pitch * 2 / 5), y = (i / cols) * (pitch * 3 / 5);
        l->Add(Poly(Rect(x, y, x + pitch * 7 / 10, y + pitch * 7 / 10)));
    }
    return l;
}

// Random rectangles on a grid of 1000: overlapping and nested. With apart set, left and lower
// sides lie on even lines and right and upper sides on odd ones, so that no two rectangles meet
// corner to corner or side to side; without it they may (and the list may go to the graph).
Layer RandomRects(unsigned seed, int count, bool apart)
{
    Layer l(new CZandroPolyList);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> at(0, 60), size(1, 8);
    for (int i = 0; i < count; ++i) {
        int x = at(rng), y = at(rng), w = size(rng), h = size(rng);
        if (apart) {
            x *= 2, y *= 2, w = 2 * w - 1, h = 2 * h - 1;
        }
        l->Add(Poly(Rect(x * 1000, y * 1000, (x + w) * 1000, (y + h) * 1000)));
    }
    return l;
}

// A brick wall with some bricks left out: bricks side by side and row on row (their shared
// sides are no edge of the union), and holes where bricks are missing.
Layer Bricks(unsigned seed, int rows, int cols)
{
    Layer l(new CZandroPolyList);
    std::mt19937 rng(seed);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if (r > 0 && r < rows - 1 && rng() % 5 == 0)
                continue;
            const int x = c * 4000 + (r % 2) * 2000, y = r * 2000;
            l->Add(Poly(Rect(x, y, x + 4000, y + 2000)));
        }
    return l;
}

// The pad grid with pads apart beside it (each a loop of its own) and a wide rectangle under
// part of it.
Layer PadsApartAndUnder(int count)
{
    Layer l = PadGrid(count, 100000);
    for (int i = 0; i < 100; ++i)
        l->Add(Poly(Rect(-3000000 + (i % 10) * 200000, (i / 10) * 200000, -2930000 + (i % 10) * 200000,
                         70000 + (i / 10) * 200000)));
    l->Add(Poly(Rect(-500000, 350000, 1000000, 1250000)));
    return l;
}

// A frame of four bars around a hole, with a pad inside the hole: outline, void, island.
Layer FramesWithIslands(int count)
{
    Layer l(new CZandroPolyList);
    for (int i = 0; i < count; ++i) {
        const int x = (i % 10) * 20000, y = (i / 10) * 20000;
        l->Add(Poly(Rect(x, y, x + 15000, y + 3000)));
        l->Add(Poly(Rect(x, y + 12000, x + 15000, y + 15000)));
        l->Add(Poly(Rect(x, y, x + 3000, y + 15000)));
        l->Add(Poly(Rect(x + 12000, y, x + 15000, y + 15000)));
        l->Add(Poly(Rect(x + 6000, y + 6000, x + 9000, y + 9000)));
    }
    return l;
}

// Square frames in the holes of frames, four deep with a pad in the middle, and ladders of
// holes side by side, all inside the hole of one large frame: polygons in holes of polygons in
// holes, and voids whose nearest neighbour to the left is another void of the same polygon.
Layer NestedFramesAndLadders()
{
    Layer l(new CZandroPolyList);
    auto frame = [&l](int x0, int y0, int x1, int y1, int w) {
        l->Add(Poly(Rect(x0, y0, x1, y0 + w)));
        l->Add(Poly(Rect(x0, y1 - w, x1, y1)));
        l->Add(Poly(Rect(x0, y0, x0 + w, y1)));
        l->Add(Poly(Rect(x1 - w, y0, x1, y1)));
    };
    frame(-25000, -25000, 425000, 425000, 5000);
    for (int i = 0; i < 12; ++i) {
        const int x = (i % 4) * 100000, y = (i / 4) * 100000;
        for (int j = 0; j < 4; ++j)
            frame(x + 6000 * j, y + 6000 * j, x + 60000 - 6000 * j, y + 60000 - 6000 * j, 3000);
        l->Add(Poly(Rect(x + 27000, y + 27000, x + 33000, y + 33000)));
    }
    for (int i = 0; i < 8; ++i) {
        const int x = (i % 4) * 100000, y = 320000 + (i / 4) * 40000;
        l->Add(Poly(Rect(x, y, x + 57000, y + 3000)));
        l->Add(Poly(Rect(x, y + 9000, x + 57000, y + 12000)));
        for (int k = 0; k < 10; ++k)
            l->Add(Poly(Rect(x + 6000 * k, y, x + 6000 * k + 3000, y + 12000)));
    }
    return l;
}

std::vector<CZandroPt> Corners(const CZandroPEdgeList* c)
{
    std::vector<CZandroPt> pts;
    for (auto* n = c->GetStart(); n; n = c->GetNext(n))
        pts.push_back(n->Obj()->GetStart());
    return pts;
}

// The same corners in the same turn.
void ExpectSameLoop(const CZandroPEdgeList* got, const CZandroPEdgeList* want)
{
    const std::vector<CZandroPt> g = Corners(got), w = Corners(want);
    ASSERT_EQ(g.size(), w.size());
    ASSERT_FALSE(w.empty());
    std::size_t shift = 0;
    while (shift < w.size() && !(w[shift] == g[0]))
        ++shift;
    ASSERT_LT(shift, w.size()) << "no corner in common";
    for (std::size_t i = 0; i < g.size(); ++i)
        EXPECT_TRUE(g[i] == w[(i + shift) % w.size()]) << "corner " << i;
}

void ExpectSameLoops(const CZandroPolyList& got, const CZandroPolyList& want)
{
    ASSERT_EQ(got.NumPolys(), want.NumPolys());
    for (auto *a = got.GetFirst(), *b = want.GetFirst(); a && b; a = got.GetNext(a), b = want.GetNext(b)) {
        const CZandroPoly* p = a->Obj();
        const CZandroPoly* q = b->Obj();
        EXPECT_FALSE(p->IsNeg());
        ExpectSameLoop(p->GetOutline(), q->GetOutline());
        ASSERT_EQ(p->NumVoids(), q->NumVoids());
        for (auto *v = p->GetFirstVoid(), *u = q->GetFirstVoid(); v && u; v = p->GetNextVoid(v), u = q->GetNextVoid(u))
            ExpectSameLoop(p->GetVoid(v), q->GetVoid(u));
    }
}

Layer ThroughGraph(const CZandroPolyList& in, int depth)
{
    CZandroRectsThroughGraph graph;
    return Layer(in.Merge(depth));
}

TEST(ZandroRectUnion, GivesTheGraphsPolygonsOnPadGridsAndRandomRectangles)
{
    struct Case {
        std::string name;
        Layer layer;
        int depth;
        bool sweeps;  // false: the list may meet corner to corner and go to the graph
    };
    Case cases[] = {
        {"pad grid", PadGrid(400, 100000), 6, true},
        {"small pad grid", PadGrid(300, 10000), 6, true},
        // Large enough for the graph to go by tiles.
        {"tiled pad grid", PadGrid(6000, 100000), 7, true},
        {"frames with islands", FramesWithIslands(30), 6, true},
        {"nested frames and ladders", NestedFramesAndLadders(), 6, true},
        {"pads apart and under a wide rectangle", PadsApartAndUnder(400), 6, true},
        {"bricks", Bricks(4, 20, 15), 6, true},
        {"random rectangles 1", RandomRects(1, 300, true), 6, true},
        {"random rectangles 2", RandomRects(2, 500, true), 6, true},
    };
    std::vector<Case> all;
    for (Case& c : cases)
        all.push_back(std::move(c));
    for (unsigned seed = 3; seed < 23; ++seed)
        all.push_back(
            {"random rectangles touching " + std::to_string(seed), RandomRects(seed, 40 + 10 * seed, false), 6, false});
    int touching = 0;
    for (Case& c : all) {
        SCOPED_TRACE(c.name);
        const Layer swept(ZandroMergeRects(*c.layer));
        ASSERT_TRUE(swept || !c.sweeps);
        if (!swept)
            continue;
        touching += c.sweeps ? 0 : 1;
        const Layer graph = ThroughGraph(*c.layer, c.depth);
        ExpectSameLoops(*swept, *graph);
        EXPECT_EQ(swept->Area(), graph->Area());
        // The union takes the sweep for such a list.
        const Layer merged(c.layer->Merge(c.depth));
        ExpectSameLoops(*merged, *swept);
    }
    // Most of those meet corner to corner somewhere; the ones that do not check rectangles side
    // by side and repeated ones.
    EXPECT_GE(touching, 1);
}

// Each loop starts where the graph's clean-up starts it when the loop comes to it from its
// left-most lowest corner (an outline leaving that corner, a void coming into it).
TEST(ZandroRectUnion, StartsEachLoopWhereTheCleanUpStartsIt)
{
    const std::pair<const char*, Layer> cases[] = {
        {"pad grid", PadGrid(400, 100000)},
        {"small pad grid", PadGrid(300, 10000)},
        {"pads apart and under a wide rectangle", PadsApartAndUnder(400)},
        {"frames with islands", FramesWithIslands(30)},
        {"bricks", Bricks(4, 20, 15)},
        {"random rectangles", RandomRects(2, 500, true)},
    };
    auto expectStart = [](const CZandroPEdgeList* got) {
        std::vector<CZandroPt> pts = Corners(got);
        std::size_t first = 0;
        for (std::size_t j = 1; j < pts.size(); ++j)
            if (pts[j].x < pts[first].x || (pts[j].x == pts[first].x && pts[j].y < pts[first].y))
                first = j;
        if (got->IsCW())
            first = (first + pts.size() - 1) % pts.size();
        std::rotate(pts.begin(), pts.begin() + (std::ptrdiff_t)first, pts.end());
        CZandroPEdgeList want(pts.data(), (int)pts.size());
        want.Unsegment(5, 10);
        const std::vector<CZandroPt> g = Corners(got), w = Corners(&want);
        ASSERT_EQ(g.size(), w.size());
        for (std::size_t i = 0; i < g.size(); ++i)
            EXPECT_TRUE(g[i] == w[i]) << "corner " << i;
    };
    for (const auto& [name, layer] : cases) {
        SCOPED_TRACE(name);
        const Layer swept(ZandroMergeRects(*layer));
        ASSERT_TRUE(swept);
        for (auto* n = swept->GetFirst(); n; n = swept->GetNext(n)) {
            const CZandroPoly* p = n->Obj();
            expectStart(p->GetOutline());
            for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
                expectStart(p->GetVoid(v));
        }
    }
}

// Every polygon, outline and void the same corners from the same start.
void ExpectIdentical(const CZandroPolyList& got, const CZandroPolyList& want)
{
    ASSERT_EQ(got.NumPolys(), want.NumPolys());
    auto same = [](const CZandroPEdgeList* a, const CZandroPEdgeList* b) {
        const std::vector<CZandroPt> g = Corners(a), w = Corners(b);
        ASSERT_EQ(g.size(), w.size());
        for (std::size_t i = 0; i < g.size(); ++i)
            EXPECT_TRUE(g[i] == w[i]) << "corner " << i;
    };
    for (auto *a = got.GetFirst(), *b = want.GetFirst(); a && b; a = got.GetNext(a), b = want.GetNext(b)) {
        const CZandroPoly* p = a->Obj();
        const CZandroPoly* q = b->Obj();
        EXPECT_EQ(p->IsNeg(), q->IsNeg());
        same(p->GetOutline(), q->GetOutline());
        ASSERT_EQ(p->NumVoids(), q->NumVoids());
        for (auto *v = p->GetFirstVoid(), *u = q->GetFirstVoid(); v && u; v = p->GetNextVoid(v), u = q->GetNextVoid(u))
            same(p->GetVoid(v), q->GetVoid(u));
    }
}

// The sweeps cut into ranges for several threads give what one thread gives: on lists large
// enough to be cut (outlines with many voids, many islands, lone rectangles) and on short ones.
TEST(ZandroRectUnion, ThreadsGiveTheOneThreadPolygons)
{
    const std::pair<const char*, Layer> cases[] = {
        {"pad grid", PadGrid(6000, 100000)},
        {"pads apart and under a wide rectangle", PadsApartAndUnder(5000)},
        {"frames with islands", FramesWithIslands(800)},
        {"bricks", Bricks(7, 60, 70)},
        {"random rectangles", RandomRects(5, 3000, true)},
        {"short pad grid", PadGrid(300, 100000)},
    };
    for (const auto& [name, layer] : cases) {
        SCOPED_TRACE(name);
        Layer one;
        {
            ThreadLimit limit(1);
            one = Layer(ZandroMergeRects(*layer));
        }
        ASSERT_TRUE(one);
        for (int threads : {2, 3, 7}) {
            SCOPED_TRACE(threads);
            ThreadLimit limit(threads);
            const Layer many(ZandroMergeRects(*layer));
            ASSERT_TRUE(many);
            ExpectIdentical(*many, *one);
        }
    }
}

TEST(ZandroRectUnion, FramesGiveOutlinesVoidsAndIslands)
{
    const Layer swept(ZandroMergeRects(*FramesWithIslands(30)));
    ASSERT_TRUE(swept);
    // Each frame an outline with one void, each pad in a hole an island of its own.
    EXPECT_EQ(swept->NumPolys(), 60);
    EXPECT_EQ(CountVoids(*swept), 30);
    for (auto* n = swept->GetFirst(); n; n = swept->GetNext(n)) {
        EXPECT_FALSE(n->Obj()->GetOutline()->IsCW());
        for (auto* v = n->Obj()->GetFirstVoid(); v; v = n->Obj()->GetNextVoid(v))
            EXPECT_TRUE(n->Obj()->GetVoid(v)->IsCW());
    }
    const double frame = 15000.0 * 15000.0 - 9000.0 * 9000.0, pad = 3000.0 * 3000.0;
    EXPECT_EQ(swept->Area(), 30 * (frame + pad));
}

TEST(ZandroRectUnion, LeavesToTheGraphWhatTheSweepCannotGiveAsTheGraphDoes)
{
    struct Case {
        const char* name;
        int pads;  // 64 rectangles apart, and one more at the origin
        CZandroPoly* (*extra)();  // what is added to them (null: nothing)
    };
    const Case cases[] = {
        {"too few polygons", 62, [] { return (CZandroPoly*)nullptr; }},
        {"a clear polygon", 64, [] { return Poly(Rect(4000000, 0, 4010000, 10000), true); }},
        {"a polygon with a void", 64,
         [] {
             auto* p = Poly(Rect(4000000, 0, 4010000, 10000));
             p->AddVoid(new CZandroPEdgeList(Rect(4002000, 2000, 4004000, 4000).data(), 4));
             return p;
         }},
        {"a slanted quadrilateral", 64,
         [] {
             return Poly({{4000000, 0}, {4010000, 0}, {4011000, 10000}, {4000000, 10000}});
         }},
        {"a rectangle of five corners", 64,
         [] {
             return Poly({{4000000, 0}, {4005000, 0}, {4010000, 0}, {4010000, 10000}, {4000000, 10000}});
         }},
        {"a round pad", 64, [] { return new CZandroPoly(CZandroPt(4000000, 0), 5000, 0); }},
        {"two x closer than the longest facet", 64, [] { return Poly(Rect(5000500, 0, 5010000, 10000)); }},
        {"two y closer than the node tolerance", 64, [] { return Poly(Rect(4000000, 10005, 4010000, 20000)); }},
        {"corners that meet", 64, [] { return Poly(Rect(10000, 10000, 20000, 20000)); }},
        {"corners that meet the other way", 64, [] { return Poly(Rect(10000, -10000, 20000, 0)); }},
        {"coordinates far out", 64, [] { return Poly(Rect(1500000000, 0, 1500010000, 10000)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer l(new CZandroPolyList);
        for (int i = 0; i < c.pads; ++i)
            l->Add(Poly(Rect(i * 50000 + 5000000, 100000, i * 50000 + 5010000, 110000)));
        l->Add(Poly(Rect(0, 0, 10000, 10000)));
        if (c.pads >= 64) {
            ASSERT_TRUE(Layer(ZandroMergeRects(*l))) << "the list without it takes the sweep";
        }
        if (CZandroPoly* p = c.extra())
            l->Add(p);
        EXPECT_FALSE(Layer(ZandroMergeRects(*l)));
        // The union still gives what the graph gives.
        const Layer merged(l->Merge(6));
        const Layer graph = ThroughGraph(*l, 6);
        ASSERT_TRUE(merged && graph);
        ExpectSamePolygons(merged.get(), graph.get(), 6);
    }
}

// Two rectangles meeting corner to corner share no corner of the union when a third covers a
// quarter beside that corner (one loop turns there): the sweep still gives the graph's loops.
TEST(ZandroRectUnion, CornersThatMeetBesideAThirdRectangleTakeTheSweep)
{
    struct Case {
        const char* name;
        std::vector<std::vector<CZandroPt>> rects;  // added to 64 rectangles apart
    };
    const Case cases[] = {
        {"above left of the corner",
         {Rect(0, 0, 10000, 10000), Rect(10000, 10000, 20000, 20000), Rect(5000, 10000, 10000, 15000)}},
        {"below right of the corner",
         {Rect(0, 0, 10000, 10000), Rect(10000, 10000, 20000, 20000), Rect(10000, 3000, 15000, 10000)}},
        {"below left, the other way",
         {Rect(0, 0, 10000, 10000), Rect(10000, -10000, 20000, 0), Rect(5000, -5000, 10000, 0)}},
        {"above right, the other way",
         {Rect(0, 0, 10000, 10000), Rect(10000, -10000, 20000, 0), Rect(10000, 0, 15000, 5000)}},
        {"under a wide rectangle",
         {Rect(0, 0, 10000, 10000), Rect(10000, 10000, 20000, 20000), Rect(-2000000, 3000, 10000, 12000)}},
        {"the corner inside a third",
         {Rect(0, 0, 10000, 10000), Rect(10000, 10000, 20000, 20000), Rect(7000, 7000, 13000, 13000)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer l(new CZandroPolyList);
        for (int i = 0; i < 64; ++i)
            l->Add(Poly(Rect(i * 50000 + 5000000, 100000, i * 50000 + 5010000, 110000)));
        for (const auto& r : c.rects)
            l->Add(Poly(r));
        const Layer swept(ZandroMergeRects(*l));
        ASSERT_TRUE(swept);
        const Layer graph = ThroughGraph(*l, 6);
        ExpectSameLoops(*swept, *graph);
        EXPECT_EQ(swept->Area(), graph->Area());
    }
}

}  // namespace
