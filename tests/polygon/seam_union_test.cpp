// The union of layers that span many tiles, where what meets across the tiles' lines is merged
// block by block: polygons that cross a line twice, edges that lie on a line, voids a line cuts,
// polygons that touch another's void or a line at one point, islands in voids, small polygons of
// one tile deep inside another tile's polygon, and voids another tile's polygon fills. Nothing
// may be lost or joined wrongly: the counts and the area are known from the layer's make, and
// the union is that of one graph and the same on one thread and four.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "LayerShapes.h"
#include "PolyDump.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroRectUnion.h"
#include "libs/polygon/ZandroThreads.h"
#include "support/SanitizerBuild.h"

namespace {

using namespace polylayers;

// What a layer of the table should give: outlines, voids and area (negative: as one graph).
struct SeamExpect {
    long long polys = -1, voids = -1;
    double area = -1.0;
    long long onLines = -1;  // polygons made to touch a line between the tiles at one point
    long long filled = -1;  // voids another tile's polygon fills
};

struct SeamLayer {
    Layer layer;
    SeamExpect expect;
};

long long SeamLayerEdges(const CZandroPolyList& l)
{
    long long n = 0;
    for (auto* p = l.GetFirst(); p; p = l.GetNext(p)) {
        const CZandroPoly* q = p->Obj();
        n += q->GetOutline()->NumEdges();
        for (auto* v = q->GetFirstVoid(); v; v = q->GetNextVoid(v))
            n += q->GetVoid(v)->NumEdges();
    }
    return n;
}

// The columns and rows of tiles the union takes for a group of this many edges over w by h
// (about 8,000 edges a tile, of the group's shape).
std::pair<int, int> SeamGridFor(long long edges, double w, double h)
{
    const double tiles = (double)edges / 8000.0;
    const long most = std::max(1L, std::lround(tiles));
    const int kx = (int)std::clamp(std::min(std::lround(std::sqrt(tiles * w / h)), most), 1L, 256L);
    const int ky = (int)std::clamp(std::min(std::lround(tiles / kx), most), 1L, 256L);
    return {kx, ky};
}

// Square plates of 20,000 at a pitch of 19,000 over n by n: they overlap their neighbours, so
// their union is one polygon over every tile with a square void of 8,000 in each plate. By the
// plate, one of: a square of 2,000 deep in the plate (swallowed), a square island of 3,000 in
// the void, a diamond in the void touching its lower edge at one point, an island frame of 6,000
// with a void of 3,000 that holds a square island of 1,000, or a square that bites 1,000 by
// 2,000 out of the void. Then, for a grid of kx by ky tiles over the plates: squares of 600 in
// the plates' solid with an edge on each line between the tiles (as the union will cut them),
// swallowed too; diamonds in voids that touch such a line at one corner; and patches over two
// voids beside a line, their middle across it from one of them, which fill both (the void of
// one tile's polygon filled by another tile's polygon 3,000 off its edges).
SeamLayer SeamPlatesFor(int n, int kx, int ky)
{
    constexpr int kPitch = 19000, kHalf = 10000, kHole = 4000;
    const int x0 = -kHalf, x1 = (n - 1) * kPitch + kHalf;
    auto line = [&](int t, int k) { return (int)(x0 + (long long)(x1 - x0) * t / k); };
    // The voids the patches fill: beside every line, in every sixth row (column), the voids of
    // the two plates whose middles lie about it (never the last, so the box stays the plates').
    std::vector<char> filled((std::size_t)n * n, 0);
    std::vector<std::vector<CZandroPt>> patches;
    for (int t = 1; t < kx; ++t) {
        const int i = std::min(line(t, kx) / kPitch, n - 3);
        for (int j = 3; j < n; j += 6) {
            filled[(std::size_t)j * n + i] = filled[(std::size_t)j * n + i + 1] = 1;
            patches.push_back(Square(i * kPitch - 7000, j * kPitch - 7000, kPitch + 14000));
            patches.back()[2].y = patches.back()[3].y = j * kPitch + 7000;
        }
    }
    for (int t = 1; t < ky; ++t) {
        const int j = std::min(line(t, ky) / kPitch, n - 3);
        for (int i = 3; i < n; i += 6) {
            filled[(std::size_t)j * n + i] = filled[(std::size_t)(j + 1) * n + i] = 1;
            patches.push_back(Square(i * kPitch - 7000, j * kPitch - 7000, kPitch + 14000));
            patches.back()[1].x = patches.back()[2].x = i * kPitch + 7000;
        }
    }
    Layer l(new CZandroPolyList);
    SeamExpect e;
    e.polys = 1;
    e.voids = 0;
    const double side = (double)(n - 1) * kPitch + 2.0 * kHalf;
    e.area = side * side;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int x = i * kPitch, y = j * kPitch;
            CZandroPoly* plate = Poly(Square(x - kHalf, y - kHalf, 2 * kHalf));
            std::vector<CZandroPt> hole = Square(x - kHole, y - kHole, 2 * kHole);
            std::reverse(hole.begin(), hole.end());
            plate->AddVoid(new CZandroPEdgeList(hole.data(), (int)hole.size()));
            l->Add(plate);
            const int kind = (i * 3 + j * 7) % 5;
            if (kind == 0)
                l->Add(Poly(Square(x + 6000, y + 6000, 2000)));
            if (filled[(std::size_t)j * n + i])
                continue;
            e.voids += 1;
            e.area -= (2.0 * kHole) * (2.0 * kHole);
            switch (kind) {
            case 0:
                break;
            case 1:
                l->Add(Poly(Square(x - 1000, y - 2500, 3000)));
                e.polys += 1;
                e.area += 9e6;
                break;
            case 2:
                l->Add(Poly({{x, y - kHole}, {x + 1500, y - 2500}, {x, y - 1000}, {x - 1500, y - 2500}}));
                e.polys += 1;
                e.area += 4.5e6;
                break;
            case 3: {
                CZandroPoly* frame = Poly(Square(x - 3000, y - 3000, 6000));
                std::vector<CZandroPt> inner = Square(x - 1500, y - 1500, 3000);
                std::reverse(inner.begin(), inner.end());
                frame->AddVoid(new CZandroPEdgeList(inner.data(), (int)inner.size()));
                l->Add(frame);
                l->Add(Poly(Square(x - 500, y - 500, 1000)));
                e.polys += 2;
                e.voids += 1;
                e.area += 36e6 - 9e6 + 1e6;
                break;
            }
            default:
                l->Add(Poly(Square(x + 3000, y - 1000, 2000)));
                e.area += 2e6;
                break;
            }
        }
    for (const auto& patch : patches)
        l->Add(Poly(patch));
    e.filled = (long long)std::count(filled.begin(), filled.end(), 1);
    // Rows of the plates' solid run from 4,000 to 15,000 above each plate's middle, columns the
    // same: a square of 600 at 7,000 up (or across) lies in the solid wherever the line falls.
    for (int t = 1; t < kx; ++t)
        for (int r = 0; r < n; ++r)
            l->Add(Poly(Square(line(t, kx), r * kPitch + 7000, 600)));
    for (int t = 1; t < ky; ++t)
        for (int r = 0; r < n; ++r)
            l->Add(Poly(Square(r * kPitch + 7000, line(t, ky), 600)));
    // Where a line crosses a column (row) of open voids, a diamond in some of them touches it
    // with its right (top) corner, clear of the void's other polygons and its edges.
    e.onLines = 0;
    auto touch = [&](const std::vector<CZandroPt>& pts, double area) {
        l->Add(Poly(pts));
        e.polys += 1;
        e.area += area;
        e.onLines += 1;
    };
    for (int t = 1; t < kx; ++t) {
        const int at = line(t, kx), i = (at + 500) / kPitch, xc = i * kPitch;
        if (i >= n || at - xc > 3500)
            continue;
        for (int j = 0; j < n; ++j)
            if ((i * 3 + j * 7) % 5 == 2 && !filled[(std::size_t)j * n + i]) {
                const int yc = j * kPitch;
                touch({{at - 1500, yc + 500}, {at, yc + 2000}, {at - 1500, yc + 3500}, {at - 3000, yc + 2000}}, 4.5e6);
            }
    }
    for (int t = 1; t < ky; ++t) {
        const int at = line(t, ky), j = (at + 500) / kPitch, yc = j * kPitch;
        if (j >= n || at - yc > 3500)
            continue;
        for (int i = 0; i < n; ++i)
            if ((i * 3 + j * 7) % 5 == 1 && !filled[(std::size_t)j * n + i]) {
                const int xc = i * kPitch;
                touch({{xc - 2500, at - 3000}, {xc - 1500, at - 1500}, {xc - 2500, at}, {xc - 3500, at - 1500}}, 3e6);
            }
    }
    return {std::move(l), e};
}

// SeamPlatesFor the grid the union will take for it.
SeamLayer SeamPlates(int n)
{
    const double side = (double)(n - 1) * 19000 + 20000;
    const std::pair<int, int> plain = SeamGridFor(SeamLayerEdges(*SeamPlatesFor(n, 1, 1).layer), side, side);
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const int kx = plain.first + dx, ky = plain.second + dy;
            if (kx < 2 || ky < 2)
                continue;
            SeamLayer made = SeamPlatesFor(n, kx, ky);
            if (SeamGridFor(SeamLayerEdges(*made.layer), side, side) == std::make_pair(kx, ky))
                return made;
        }
    return {};
}

// Nested U shapes of overlapping 32-gons (radius 2,000 at a step of 3,000), 9,000 apart, their
// arms ending at one height where a row of 32-gons joins them all: one polygon whose arms cross
// the lines between the tiles twice over, with a void inside each U (a U-shaped one between two),
// which those lines cut too.
SeamLayer SeamUs(int us, int armSteps, int baseSteps)
{
    constexpr int kStep = 3000, kGap = 9000, kRadius = 2000;
    Layer l(new CZandroPolyList);
    SeamExpect e;
    e.polys = 1;
    e.voids = us;
    const int top = armSteps * kStep;
    for (int u = 0; u < us; ++u) {
        const int left = -u * kGap, right = baseSteps * kStep + u * kGap, bottom = -u * kGap;
        for (int y = bottom; y <= top; y += kStep) {
            l->Add(Poly(Gon32(left, y, kRadius)));
            l->Add(Poly(Gon32(right, y, kRadius)));
        }
        for (int x = left + kStep; x < right; x += kStep)
            l->Add(Poly(Gon32(x, bottom, kRadius)));
    }
    for (int x = -(us - 1) * kGap + kStep; x < baseSteps * kStep + (us - 1) * kGap; x += kStep)
        l->Add(Poly(Gon32(x, top, kRadius)));
    return {std::move(l), e};
}

Layer SeamUnion(const CZandroPolyList& layer, int threads, bool allInGraph, bool oneGraph)
{
    ThreadLimit limit(threads);
    CZandroRectsThroughGraph graph;
    std::unique_ptr<CZandroBlockVoidsInGraph> all(allInGraph ? new CZandroBlockVoidsInGraph : nullptr);
    std::unique_ptr<CZandroOneGraphUnion> whole(oneGraph ? new CZandroOneGraphUnion : nullptr);
    return Layer(layer.Merge(7));
}

}  // namespace

TEST(ZandroSeamUnion, NothingLostOrJoinedAcrossTheTilesLines)
{
    struct Case {
        const char* name;
        SeamLayer made;
        bool voidsLeftOut;  // some voids skip the blocks' graphs
    };
    Case cases[] = {{"plates with islands, touching diamonds, bites and swallowed squares", SeamPlates(TsanSize(130, 90)), true},
                    {"nested Us of 32-gons joined at the top", SeamUs(6, TsanSize(200, 150), 133), false}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.made.layer);  // made for the grid the union takes
        const CZandroPolyList& layer = *c.made.layer;
        ASSERT_GT(SeamLayerEdges(layer), 64000);  // enough tiles for blocks of them
        const long long left = CZandroBlockVoidsInGraph::LeftOut();
        const Layer four = SeamUnion(layer, 4, false, false);
        ASSERT_TRUE(four);
        if (c.voidsLeftOut) {
            EXPECT_GT(CZandroBlockVoidsInGraph::LeftOut(), left);  // the blocks merged it
        }
        EXPECT_FALSE(four->IsMalformed());
        const SeamExpect& e = c.made.expect;
        EXPECT_NE(e.onLines, 0);
        EXPECT_NE(e.filled, 0);
        if (e.polys >= 0) {
            EXPECT_EQ(four->NumPolys(), e.polys);
        }
        if (e.voids >= 0) {
            EXPECT_EQ(CountVoids(*four), e.voids);
        }
        if (e.area >= 0.0) {
            EXPECT_NEAR(four->Area(), e.area, 1e-9 * e.area);
        }
        if (kThreadRunsOnly)
            continue;
        const Layer one = SeamUnion(layer, 1, false, false);
        ASSERT_TRUE(one);
        EXPECT_EQ(DumpPolygons(*one), DumpPolygons(*four));
        // Every loop through the blocks' graphs, and one graph of everything: the same polygons.
        for (const bool oneGraph : {false, true}) {
            SCOPED_TRACE(oneGraph ? "one graph" : "every loop through the blocks' graphs");
            const Layer ref = SeamUnion(layer, 1, !oneGraph, oneGraph);
            ASSERT_TRUE(ref);
            EXPECT_EQ(one->NumPolys(), ref->NumPolys());
            EXPECT_EQ(CountVoids(*one), CountVoids(*ref));
            const Layer diff(one->XOR(ref.get(), 7));
            ASSERT_TRUE(diff);
            // The clean-up fits arcs (within 10) to runs of the 32-gons' short edges, not always
            // the same runs in one graph as in the tiles': their areas differ by a sliver along
            // the boundary, far thinner than a unit on the whole.
            const double band = 0.25 * Perimeter(*ref);
            EXPECT_NEAR(one->Area(), ref->Area(), oneGraph ? band : 1e-9 * ref->Area());
            EXPECT_LE(diff->Area(), band);
            const Layer wide(diff->Size(12, 7));
            EXPECT_TRUE(!wide || wide->Area() == 0.0) << wide->Area();
        }
    }
}
