// Sizing a merged layer by its offset curves: on board-like layers grown and shrunk, the result is
// valid by itself, agrees with the offset by swept regions within the library's tolerances, and
// its area with Clipper's offset of the same contours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ClipperArea.h"
#include "LayerShapes.h"
#include "ResultChecks.h"
#include "bench/BoardLayer.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroPoly.h"
#include "support/SanitizerBuild.h"

namespace {

using namespace polylayers;
using namespace polychecks;

std::vector<CZandroPt> Points(const boardlayer::Contour& c)
{
    std::vector<CZandroPt> pts;
    for (const boardlayer::Point& q : c)
        pts.emplace_back(q.x, q.y);
    return pts;
}

// The board-like layer of the benchmarks (pads and traces), merged.
Layer MergedBoard(long long shapes)
{
    const boardlayer::Layer b = boardlayer::Make(shapes, 5);
    Layer l(new CZandroPolyList);
    for (const auto& p : b.pads)
        l->Add(Poly(Points(p)));
    for (const auto& t : b.traces)
        l->Add(Poly(Points(t)));
    return Layer(l->Merge(6));
}

// 32-gon pads on a grid and as many chorded round-ended traces in random places, up to three
// pitches long, merged: nets winding round many voids.
Layer MergedPadsAndTraces(int shapes)
{
    Layer l(new CZandroPolyList);
    std::mt19937 rng(2468);
    const int pitch = 100000, pads = shapes / 2;
    const int cols = (int)std::ceil(std::sqrt((double)pads));
    for (int i = 0; i < pads; ++i)
        l->Add(Poly(Gon32((i % cols) * pitch, (i / cols) * pitch, 35000)));
    std::uniform_int_distribution<int> at(0, (cols - 1) * pitch), reach(-3 * pitch, 3 * pitch);
    for (int t = pads; t < shapes; ++t) {
        // Drawn one by one: compilers order a call's arguments differently.
        const int ay = at(rng), ax = at(rng);
        const int by = ay + reach(rng), bx = ax + reach(rng);
        l->Add(Poly(ChordedTrace({ax, ay}, {bx, by}, 25000)));
    }
    return Layer(l->Merge(6));
}

// A plane with a 32-gon clearance about every pad of a grid, and the pads inside.
Layer PlaneWithClearances(int pads)
{
    Layer l(new CZandroPolyList);
    const int cols = (int)std::ceil(std::sqrt((double)pads));
    const int rows = (pads + cols - 1) / cols;
    auto* plane = new CZandroPoly(CZandroRect(-100000, -100000, cols * 100000, rows * 100000));
    for (int i = 0; i < pads; ++i) {
        std::vector<CZandroPt> hole = Gon32((i % cols) * 100000, (i / cols) * 100000, 40000);
        std::reverse(hole.begin(), hole.end());
        plane->AddVoid(new CZandroPEdgeList(hole.data(), (int)hole.size()));
    }
    l->Add(plane);
    for (int i = 0; i < pads; ++i)
        l->Add(Poly(Gon32((i % cols) * 100000, (i / cols) * 100000, 25000)));
    return l;
}

// The swept regions and Clipper are the references: under ThreadSanitizer the sizing runs alone
// (kThreadRunsOnly).
void ExpectSizedAsBySweptRegions(const CZandroPolyList& l, int d)
{
    SCOPED_TRACE("sized by " + std::to_string(d));
    Layer sized(l.Size(d, 6));
    if (kThreadRunsOnly) {
        EXPECT_TRUE(sized && !sized->IsEmpty());
        return;
    }
    Layer regions;
    {
        CZandroGraphOffset swept;
        regions.reset(l.Size(d, 6));
    }
    ASSERT_TRUE(sized);
    // The union leaves a contour touching another at a vertex where the input's do; no fault
    // beyond those of the offset by swept regions.
    EXPECT_EQ(FaultsBeyond(ListFaults(*sized), ListFaults(*regions)), "");
    ExpectEqualWithinTolerance(sized.get(), regions.get());
    const double clipper = ClipperOffsetArea(l, -d);
    EXPECT_NEAR(sized->Area(), clipper, 2e-5 * std::fabs(clipper));
}

// Where the offset curves and the swept regions part by more than the tolerance, the curves'
// result is the offset: every vertex of their difference shrunk by 10 units (so at least that
// deep in it, in one result only) lies in the curves' result exactly when it lies within |d| of
// a polygon of the input when growing, or at least d inside one when shrinking (points within 2
// units of that distance left aside for rounding). Where nothing of the difference is that wide,
// they differ only by voids below the tolerance.
void ExpectRightWhereTheyDiffer(const CZandroPolyList& in, int d, const CZandroPolyList* sized,
                                const CZandroPolyList* regions)
{
    CZandroPolyList none;
    const CZandroPolyList& got = sized ? *sized : none;
    Layer x(got.XOR(regions ? regions : &none, 6));
    Layer deep(x && !x->IsEmpty() ? x->Size(10, 6) : nullptr);
    if (!deep)
        return;
    for (auto* n = deep->GetFirst(); n; n = deep->GetNext(n))
        for (auto* e = n->Obj()->GetOutline()->GetStart(); e; e = n->Obj()->GetOutline()->GetNext(e)) {
            const CZandroPt p = e->Obj()->GetStart();
            // Each polygon sized by itself: the nearest distance to one (negative inside it).
            const double limit = -(double)d;
            double dist = kZandroNoDist;
            for (auto* q = in.GetFirst(); q; q = in.GetNext(q)) {
                CZandroPt on;
                dist = std::min(dist, q->Obj()->DDist(p, on));
            }
            if (std::fabs(dist - limit) < 2.0)
                continue;
            EXPECT_EQ(got.PointInPoly(p, nullptr), dist <= limit)
                << "at " << p.x << "," << p.y << ", " << dist << " from the input";
        }
}

}  // namespace

TEST(ZandroOffsetCurves, BoardLayerSizedAsBySweptRegions)
{
    Layer board = MergedBoard(TsanSize(1500, 1100));
    ASSERT_GT(board->NumPolys(), 10);
    for (const int d : {-5000, -100, 2000, 5000})
        ExpectSizedAsBySweptRegions(*board, d);
}

TEST(ZandroOffsetCurves, MergedNetsSizedAsBySweptRegions)
{
    Layer nets = MergedPadsAndTraces(TsanSize(1200, 800));
    ASSERT_GT(CountVoids(*nets), 10);
    for (const int d : {-5000, 3000})
        ExpectSizedAsBySweptRegions(*nets, d);
}

TEST(ZandroOffsetCurves, PlaneWithClearancesSizedAsBySweptRegions)
{
    Layer plane = PlaneWithClearances(400);
    for (const int d : {-5000, 5000})
        ExpectSizedAsBySweptRegions(*plane, d);
}

TEST(ZandroOffsetCurves, RandomStarsSizedAsBySweptRegions)
{
    // Star-shaped outlines of 5 to 40 corners, reflex and sharp ones among them, alone and in
    // overlapping groups, grown and shrunk by amounts from below the node tolerance to past
    // their narrowest parts.
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> jitter(0.25, 1.0), unit(0.0, 1.0);
    for (int round = 0; round < 40; ++round) {
        Layer l(new CZandroPolyList);
        const int stars = 1 + (int)(rng() % 4);
        for (int k = 0; k < stars; ++k) {
            const int cx = (int)(rng() % 40000), cy = (int)(rng() % 40000), r = 3000 + (int)(rng() % 30000);
            const int n = 5 + (int)(rng() % 36);
            const double turn = unit(rng);
            std::vector<CZandroPt> pts;
            for (int i = 0; i < n; ++i) {
                const double a = (i + turn) * 2.0 * kPi / n, rr = r * jitter(rng);
                pts.emplace_back(cx + (int)std::lround(rr * std::cos(a)), cy + (int)std::lround(rr * std::sin(a)));
            }
            l->Add(Poly(pts));
        }
        for (const int d : {-3000, -400, -15, 15, 400, 3000}) {
            SCOPED_TRACE("round " + std::to_string(round) + " by " + std::to_string(d));
            Layer sized(l->Size(d, 6));
            Layer regions;
            {
                CZandroGraphOffset swept;
                regions.reset(l->Size(d, 6));
            }
            if (sized && regions) {
                EXPECT_EQ(FaultsBeyond(ListFaults(*sized), ListFaults(*regions)), "");
            }
            if (AgreeWithin20(sized.get(), regions.get()))
                ExpectSameOffsetButNodeTolerance(sized.get(), regions.get(), 6, ClipperOffsetArea(*l, -d));
            else
                ExpectRightWhereTheyDiffer(*l, d, sized.get(), regions.get());
        }
    }
}
