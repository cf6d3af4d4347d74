// Where voids are placed: the holder the list finds against a plain scan of its polygons, on outlines
// and voids that a horizontal line crosses many times (a comb, as a board's merged copper is),
// and the sizing of a board with many clearances, whose polygons must not change.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libs/polygon/ZandroPoly.h"
#include "polygon/LayerShapes.h"
#include "polygon/PolyDump.h"
#include "support/SanitizerBuild.h"

using namespace polylayers;

namespace {

// A comb standing on a bar from y0 to y0 + bar: `teeth` teeth of width `tooth` every `pitch`,
// `height` tall in all, wound counter-clockwise (reversed: clockwise, for a void).
std::vector<CZandroPt> Comb(int x0, int y0, int teeth, int pitch, int tooth, int bar, int height)
{
    const int right = x0 + (teeth - 1) * pitch + tooth, top = y0 + height, foot = y0 + bar;
    std::vector<CZandroPt> p{{x0, y0}, {right, y0}};
    for (int i = teeth - 1; i >= 0; --i) {
        const int a = x0 + i * pitch, b = a + tooth;
        p.emplace_back(b, top);
        p.emplace_back(a, top);
        if (i > 0) {
            p.emplace_back(a, foot);
            p.emplace_back(x0 + (i - 1) * pitch + tooth, foot);
        }
    }
    return p;
}

CZandroPEdgeList* Contour(std::vector<CZandroPt> pts, bool cw)
{
    if (cw)
        std::reverse(pts.begin(), pts.end());
    return new CZandroPEdgeList(pts.data(), (int)pts.size());
}

// What the index promises: the first polygon whose outline box holds c's box (10 of slack) and
// which holds the middle of c's first edge outside its voids.
CZandroPoly* ScanForHolder(const CZandroPolyList& list, const CZandroPEdgeList& c)
{
    const CZandroPt p = c.GetFirstEdge()->MidPoint();
    const CZandroRect cb = c.BBox();
    for (auto* n = list.GetFirst(); n; n = list.GetNext(n)) {
        CZandroPoly* poly = n->Obj();
        if (poly->IsDegenerate())
            continue;
        const CZandroRect& ob = poly->GetOutline()->BBox();
        if ((long long)ob.minX > (long long)cb.minX + 10 || (long long)ob.minY > (long long)cb.minY + 10 ||
            (long long)ob.maxX < (long long)cb.maxX - 10 || (long long)ob.maxY < (long long)cb.maxY - 10)
            continue;
        if (poly->GetOutline()->PointIn(p, false) == Zandro_OUTSIDE)
            continue;
        bool inVoid = false;
        for (auto* v = poly->GetFirstVoid(); v && !inVoid; v = poly->GetNextVoid(v))
            inVoid = v->Obj()->PointIn(p, true) == Zandro_INSIDE;
        if (!inVoid)
            return poly;
    }
    return nullptr;
}

// The list's own look-up of a void's holder.
class HolderList : public CZandroPolyList {
public:
    using CZandroPolyList::FindContainingPoly;
};

std::uint64_t Fnv1a(const std::string& s)
{
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char ch : s) {
        h ^= ch;
        h *= 1099511628211ULL;
    }
    return h;
}

}  // namespace

TEST(ZandroVoidPlacement, HoldersOfVoidsInACombAreThoseAScanFinds)
{
    // A comb of 40 teeth (a line crosses its outline 80 times) with a comb-shaped void of 30
    // teeth in its bar, an island in that void, and small voids in the teeth; then probes all
    // over it, some on its edges.
    HolderList list;
    auto* comb = new CZandroPoly(Contour(Comb(0, 0, 40, 50000, 40000, 600000, 1000000), false), false);
    comb->AddVoid(Contour(Comb(20000, 20000, 30, 60000, 30000, 40000, 500000), true));
    for (int i = 0; i < 40; i += 3)
        comb->AddVoid(Contour(Square(i * 50000 + 10000, 800000, 20000), true));
    list.Add(comb);
    list.Add(new CZandroPoly(Contour(Square(30000, 30000, 20000), false), false));
    ASSERT_GE(comb->GetOutline()->NumEdges(), 64);
    ASSERT_GE(comb->GetVoid(comb->GetFirstVoid())->NumEdges(), 64);

    int held = 0, probes = 0;
    // On one thread: ThreadSanitizer takes a coarser grid of probes.
    for (int y = -20000; y < 1020000; y += TsanSize(20011, 40009))
        for (int x = -20000; x < 2020000; x += TsanSize(9973, 29989)) {
            // Squares of 2000 and slivers whose first edge lies along a tooth's side.
            for (int kind = 0; kind < 2; ++kind) {
                const int px = kind == 0 ? x : (x / 50000) * 50000;
                const std::unique_ptr<CZandroPEdgeList> probe(
                    kind == 0
                        ? Contour(Square(px, y, 2000), true)
                        : new CZandroPEdgeList(std::vector<CZandroPt>{{px, y + 1500}, {px, y}, {px + 8, y}}.data(), 3));
                CZandroPoly* want = ScanForHolder(list, *probe);
                EXPECT_EQ(list.FindContainingPoly(probe.get()), want)
                    << "probe at " << px << "," << y << " kind " << kind;
                held += want ? 1 : 0;
                ++probes;
            }
        }
    // The probes found holders and missed them, so both answers were asked for.
    EXPECT_GT(held, probes / 4);
    EXPECT_LT(held, probes);
}

TEST(ZandroSize, CombBoardWithManyClearancesGrowsToTheSamePolygons)
{
    // A comb-shaped board (a line crosses its outline 40 times) with 1,260 round clearances in
    // its teeth, grown by 5000: the grown outline's voids are placed as they always were.
    Layer board(new CZandroPolyList);
    auto* plane = new CZandroPoly(Contour(Comb(0, 0, 20, 500000, 400000, 500000, 4500000), false), false);
    for (int i = 0; i < 20; ++i)
        for (int c = 1; c <= 3; ++c)
            for (int r = 10; r <= 30; ++r)
                plane->AddVoid(Contour(Gon32(i * 500000 + c * 100000, r * 100000, 40000), true));
    board->Add(plane);
    ASSERT_GE(plane->GetOutline()->NumEdges(), 64);
    const ThreadLimit one(1);
    const std::unique_ptr<CZandroPolyList> grown(board->Size(-5000, 7));
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->NumPolys(), 1);
    EXPECT_EQ(CountVoids(*grown), 1260);
    EXPECT_EQ(Fnv1a(DumpPolygons(*grown)), 10192847147406476317ULL);
}
