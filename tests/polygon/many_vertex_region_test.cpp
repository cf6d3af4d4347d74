// Regions of many vertices meeting near one point or running side by side over long stretches
// (a star, the spokes of a wheel, a comb): flattened through the edge index they give what the
// node-by-node search gives, and past the tiles' threshold the region itself, vertex for vertex.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "PolyDump.h"
#include "ResultChecks.h"
#include "libs/polygon/ZandroEdgeIndex.h"
#include "libs/polygon/ZandroPoly.h"

namespace {

using RegionPts = std::vector<CZandroPt>;

// Vertices alternating between two radii about the origin.
RegionPts StarRegion(int n, double outer, double inner)
{
    RegionPts pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * i / n, r = i % 2 ? inner : outer;
        pts.emplace_back((int)std::lround(r * std::cos(a)), (int)std::lround(r * std::sin(a)));
    }
    return pts;
}

// A wheel's spokes as one outline: each spoke a thin wedge from near the hub out to the rim.
RegionPts SpokesRegion(int spokes, double rim, double hub)
{
    RegionPts pts;
    for (int i = 0; i < spokes; ++i) {
        const double a = 2.0 * std::numbers::pi * i / spokes, w = std::numbers::pi / spokes / 2.0;
        pts.emplace_back((int)std::lround(hub * std::cos(a)), (int)std::lround(hub * std::sin(a)));
        pts.emplace_back((int)std::lround(rim * std::cos(a - w / 2)), (int)std::lround(rim * std::sin(a - w / 2)));
        pts.emplace_back((int)std::lround(rim * std::cos(a + w / 2)), (int)std::lround(rim * std::sin(a + w / 2)));
    }
    return pts;
}

// Teeth of one length on a bar, pitch apart, each half the pitch wide; the outer teeth's sides
// run straight down the bar's ends.
RegionPts CombRegion(int teeth, int pitch, int length)
{
    const int right = (teeth - 1) * pitch + pitch / 2;
    RegionPts pts{{0, -pitch}, {right, -pitch}};
    for (int i = teeth - 1; i >= 0; --i) {
        const int x = i * pitch;
        if (i != teeth - 1)
            pts.emplace_back(x + pitch / 2, length);
        pts.emplace_back(x + pitch / 2, length + pitch);
        pts.emplace_back(x, length + pitch);
        if (i != 0)
            pts.emplace_back(x, length);
    }
    return pts;
}

double RegionArea(const RegionPts& p)
{
    double a = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const CZandroPt& u = p[i];
        const CZandroPt& v = p[(i + 1) % p.size()];
        a += (double)u.x * v.y - (double)v.x * u.y;
    }
    return std::fabs(a) / 2.0;
}

std::unique_ptr<CZandroPolyList> FlattenedRegion(const RegionPts& pts, bool index)
{
    std::unique_ptr<CZandroNoEdgeIndex> off(index ? nullptr : new CZandroNoEdgeIndex);
    auto list = std::make_unique<CZandroPolyList>();
    list->Add(new CZandroPoly(pts.data(), (int)pts.size()));
    list->FlattenBXData();
    return list;
}

struct RegionShape {
    const char* name;
    RegionPts pts;
};

TEST(ZandroManyVertexRegion, IndexGivesTheNodeSearchsPolygons)
{
    const RegionShape shapes[] = {
        {"star", StarRegion(4000, 1e8, 6e7)},
        {"fine star", StarRegion(3000, 1e7, 9.9e6)},
        {"spokes", SpokesRegion(1200, 1e8, 2e5)},
        {"comb", CombRegion(1000, 4000, 4000000)},
    };
    for (const RegionShape& s : shapes) {
        SCOPED_TRACE(s.name);
        const auto with = FlattenedRegion(s.pts, true), without = FlattenedRegion(s.pts, false);
        ASSERT_EQ(with->NumPolys(), 1);
        EXPECT_EQ(DumpPolygons(*with), DumpPolygons(*without));
    }
}

// Past the tiles' threshold of edges: the region is simple, so flattening gives it back.
TEST(ZandroManyVertexRegion, LargeRegionsComeBackWhole)
{
    const RegionShape shapes[] = {
        {"star", StarRegion(24000, 1e8, 6e7)},
        {"spokes", SpokesRegion(7000, 1e8, 5e5)},
        {"comb", CombRegion(5100, 4000, 4000000)},
    };
    for (const RegionShape& s : shapes) {
        SCOPED_TRACE(s.name);
        const auto flat = FlattenedRegion(s.pts, true);
        ASSERT_EQ(flat->NumPolys(), 1);
        EXPECT_EQ(polychecks::VoidCount(*flat), 0);
        EXPECT_EQ(flat->GetFirst()->Obj()->GetOutline()->NumEdges(), (int)s.pts.size());
        EXPECT_EQ(std::fabs(flat->Area()), RegionArea(s.pts));
        // The same vertices in the same order round the outline, from wherever it starts.
        std::vector<CZandroPt> got;
        const CZandroPEdgeList* outline = flat->GetFirst()->Obj()->GetOutline();
        for (auto* e = outline->GetStart(); e; e = outline->GetNext(e))
            got.push_back(e->Obj()->GetStart());
        ASSERT_EQ(got.size(), s.pts.size());
        std::size_t at = 0;
        while (at < got.size() && !(got[at] == s.pts[0]))
            ++at;
        ASSERT_LT(at, got.size());
        const bool forward = got[(at + 1) % got.size()] == s.pts[1];
        int off = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const std::size_t j = forward ? (at + i) % got.size() : (at + got.size() - i) % got.size();
            off += !(got[j] == s.pts[i]);
        }
        EXPECT_EQ(off, 0);
    }
}

}  // namespace
