// Random polygon sets (fixed seed): the operations never crash or hang, and union areas agree
// with the Clipper library's on the same input.
#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "ClipperArea.h"
#include "core/Exceptions.h"
#include "libs/polygon/ZandroPoly.h"

namespace {
struct FuzzShape {
    std::vector<CZandroPt> pts;  // counter-clockwise, simple
};

// A star-shaped polygon around a centre: simple and counter-clockwise by construction.
FuzzShape RandomStar(std::mt19937& rng, int extent)
{
    std::uniform_int_distribution<int> pos(0, extent), rad(50, extent / 4), cnt(3, 9);
    const int cx = pos(rng), cy = pos(rng), r = rad(rng), n = cnt(rng);
    std::uniform_real_distribution<double> jitter(0.35, 1.0), ang(0.0, 0.5);
    FuzzShape s;
    const double off = ang(rng);
    for (int i = 0; i < n; ++i) {
        const double a = (i + off) * 2.0 * 3.14159265358979 / n;
        const double rr = r * jitter(rng);
        s.pts.emplace_back(cx + (int)std::lround(rr * std::cos(a)), cy + (int)std::lround(rr * std::sin(a)));
    }
    return s;
}

// A random axis-parallel rectangle, often sharing edges and corners with others on a coarse grid.
FuzzShape RandomRect(std::mt19937& rng, int extent)
{
    std::uniform_int_distribution<int> cell(0, 20), size(1, 6);
    const int step = extent / 20;
    const int x = cell(rng) * step, y = cell(rng) * step;
    const int w = size(rng) * step, h = size(rng) * step;
    return FuzzShape{{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}};
}

double ShapesUnionArea(const std::vector<FuzzShape>& shapes)
{
    ClipperLib::Paths paths;
    for (const FuzzShape& s : shapes) {
        ClipperLib::Path p;
        for (const CZandroPt& q : s.pts)
            p.emplace_back(q.x, q.y);
        paths.push_back(p);
    }
    return polylayers::ClipperUnionArea(paths);
}
}  // namespace

TEST(ZandroFuzz, RandomSetsUnionLikeClipperAndNeverHang)
{
    std::mt19937 rng(20261216);
    const int kCases = 2500;
    int compared = 0, failures = 0;
    for (int k = 0; k < kCases; ++k) {
        const int extent = 1000 + (int)(rng() % 100000);
        const int n = 1 + (int)(rng() % 8);
        std::vector<FuzzShape> shapes;
        for (int i = 0; i < n; ++i)
            shapes.push_back(rng() % 2 ? RandomStar(rng, extent) : RandomRect(rng, extent));
        CZandroPolyList list;
        for (const FuzzShape& s : shapes) {
            CZandroPoly* p = new CZandroPoly(s.pts.data(), (int)s.pts.size());
            if (p->IsDegenerate()) {
                delete p;
                continue;
            }
            list.Add(p);
        }
        SCOPED_TRACE(k);
        try {
            std::unique_ptr<CZandroPolyList> merged(list.Merge(4));
            // Only sets whose polygons all survived the sliver test compare with Clipper.
            if (list.NumPolys() == (int)shapes.size()) {
                const double ours = merged->Area(), theirs = ShapesUnionArea(shapes);
                // Straight edges only; the result loops are simplified within 10 units (nearly colinear
                // vertices dropped), which moves the border by a few units on average.
                EXPECT_NEAR(ours, theirs, 1e-4 * theirs + 3.0 * list.Perimeter(false) + 100.0);
                ++compared;
            }
            std::unique_ptr<CZandroPolyList> self(list.Subtract(&list, 4));
            EXPECT_LT(std::fabs(self->Area()), 1e-6 * std::fabs(list.Area()) + 100.0 * list.NumPolys() + 1.0);
            if (list.NumPolys() >= 2) {
                CZandroPolyList a, b;
                bool toA = true;
                for (auto* node = list.GetFirst(); node; node = list.GetNext(node), toA = !toA)
                    (toA ? a : b).Add(new CZandroPoly(*node->Obj()));
                // Coverage counts: each side is merged first so that only A against B overlaps.
                std::unique_ptr<CZandroPolyList> ma(a.Merge(4)), mb(b.Merge(4));
                std::unique_ptr<CZandroPolyList> x(ma->XOR(mb.get(), 4));
                std::unique_ptr<CZandroPolyList> i(ma->Intersection(mb.get(), 4));
                std::unique_ptr<CZandroPolyList> u(ma->Merge(mb.get(), 4));
                // |A xor B| = |A u B| - |A n B|
                // Pieces thinner than a sliver (20) are dropped by design, hence the looser bound.
                EXPECT_NEAR(x->Area(), u->Area() - i->Area(), 1e-3 * u->Area() + 200.0 * list.NumPolys());
            }
            if (k % 10 == 0) {
                std::unique_ptr<CZandroPolyList> s(list.Size(-(int)(rng() % 200) - 1, 4));
                if (s) {
                    EXPECT_GE(s->Area() + 1.0, merged->Area() * 0.999);
                }
            }
        } catch (const CZandroException&) {
            // The library may refuse a degenerate graph; it must do so with its exception.
            ++failures;
        }
    }
    EXPECT_GT(compared, kCases / 2);
    EXPECT_LT(failures, kCases / 100 + 1);
}

// Larger random sets (a few hundred shapes, so the trees grow deep and edges pile up where
// quarters meet): union, and flattening of runs of dark and clear shapes, against Clipper.
TEST(ZandroFuzz, LargerSetsUnionAndFlattenLikeClipper)
{
    std::mt19937 rng(1612);
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        const int extent = 20000 + (int)(rng() % 400000);
        const int n = 100 + (int)(rng() % 300);
        std::vector<FuzzShape> shapes;
        std::vector<bool> clear;
        bool runClear = false;
        for (int i = 0; i < n; ++i) {
            shapes.push_back(rng() % 2 ? RandomStar(rng, extent) : RandomRect(rng, extent));
            if (i > 0 && rng() % 40 == 0)
                runClear = !runClear;
            clear.push_back(runClear);
        }
        CZandroPolyList dark, mixed;
        std::vector<FuzzShape> kept;
        std::vector<bool> keptClear;
        for (size_t i = 0; i < shapes.size(); ++i) {
            auto* p = new CZandroPoly(shapes[i].pts.data(), (int)shapes[i].pts.size());
            if (p->IsDegenerate() || p->GetOutline()->IsBad()) {
                delete p;
                continue;
            }
            kept.push_back(shapes[i]);
            keptClear.push_back(clear[i]);
            auto* q = new CZandroPoly(*p);
            q->SetNeg(clear[i]);
            dark.Add(p);
            mixed.Add(q);
        }
        std::unique_ptr<CZandroPolyList> merged(dark.Merge(6));
        // Result loops are simplified within 10 units, which moves borders by a little.
        const double slack = 0.01 * dark.Perimeter(false) + 1000.0;
        EXPECT_NEAR(merged->Area(), ShapesUnionArea(kept), 5e-5 * merged->Area() + slack);

        // Clipper: each run of one polarity applied to the result so far.
        ClipperLib::Paths acc, run;
        bool inClear = keptClear.empty() ? false : keptClear[0];
        auto apply = [&]() {
            if (run.empty())
                return;
            ClipperLib::Clipper c;
            c.AddPaths(acc, ClipperLib::ptSubject, true);
            c.AddPaths(run, inClear ? ClipperLib::ptClip : ClipperLib::ptSubject, true);
            ClipperLib::Paths out;
            c.Execute(inClear ? ClipperLib::ctDifference : ClipperLib::ctUnion, out, ClipperLib::pftNonZero,
                      ClipperLib::pftNonZero);
            acc.swap(out);
            run.clear();
        };
        for (size_t i = 0; i < kept.size(); ++i) {
            if (keptClear[i] != inClear) {
                apply();
                inClear = keptClear[i];
            }
            ClipperLib::Path p;
            for (const CZandroPt& q : kept[i].pts)
                p.emplace_back(q.x, q.y);
            run.push_back(p);
        }
        apply();
        double theirs = 0.0;
        for (const auto& p : acc)
            theirs += ClipperLib::Area(p);
        mixed.FlattenBXData();
        EXPECT_NEAR(mixed.Area(), theirs, 5e-5 * std::fabs(theirs) + slack);
    }
}
