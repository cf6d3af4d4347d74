// Shapes and checks the polygon tests build their layers from: polygons from points, regular
// n-gons, chorded round-ended traces, the board with clearances, a scoped thread limit, and the
// tests that two lists hold the same polygons but for rounding or for the graph's node tolerance.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroThreads.h"

namespace polylayers {

constexpr double kPi = 3.14159265358979323846;

using Layer = std::unique_ptr<CZandroPolyList>;

// A closed outline whose first side is bent by d at its middle, the bend d off the chord of
// its neighbours: along an axis (a square, five points) or slanted (four points).
inline std::vector<CZandroPt> BentSide(bool slanted, int d)
{
    if (!slanted)
        return {{0, 0}, {50000, -d}, {100000, 0}, {100000, 100000}, {0, 100000}};
    return {{0, 0},
            {30000 + (int)std::lround(0.8 * d), 40000 - (int)std::lround(0.6 * d)},
            {60000, 80000},
            {-80000, 80000}};
}

// Whether an edge of the contour starts at p: whether p is still one of its vertices.
inline bool HasVertex(const CZandroPEdgeList& c, const CZandroPt& p)
{
    for (auto* n = c.GetFirst(); n; n = c.GetNext(n))
        if (n->Obj()->GetStart() == p)
            return true;
    return false;
}

inline CZandroPoly* Poly(const std::vector<CZandroPt>& pts, bool clear = false)
{
    auto* p = new CZandroPoly(pts.data(), (int)pts.size());
    p->SetNeg(clear);
    return p;
}

inline std::vector<CZandroPt> Square(int x, int y, int w) { return {{x, y}, {x + w, y}, {x + w, y + w}, {x, y + w}}; }

// A regular polygon of n corners about (x, y), its first corner turned by the angle.
inline std::vector<CZandroPt> Gon(int n, int x, int y, int r, double turn = 0.0)
{
    std::vector<CZandroPt> p;
    for (int k = 0; k < n; ++k)
        p.emplace_back(x + (int)std::lround(r * std::cos(turn + k * 2.0 * kPi / n)),
                       y + (int)std::lround(r * std::sin(turn + k * 2.0 * kPi / n)));
    return p;
}

// A round pad as CAD exports write it: 32 corners.
inline std::vector<CZandroPt> Gon32(int x, int y, int r)
{
    std::vector<CZandroPt> p;
    for (int k = 0; k < 32; ++k)
        p.emplace_back(x + (int)std::lround(r * std::cos(k * kPi / 16.0)),
                       y + (int)std::lround(r * std::sin(k * kPi / 16.0)));
    return p;
}

// A round-ended trace with its ends as chords, as a CAD export writes it.
inline std::vector<CZandroPt> ChordedTrace(const CZandroPt& a, const CZandroPt& b, int width)
{
    CZandroPoly t(a, b, width);
    CZandroPEdgeList lines(t.GetOutline(), 30.0);
    std::vector<CZandroPt> pts;
    for (auto* n = lines.GetStart(); n; n = lines.GetNext(n))
        pts.push_back(n->Obj()->GetStart());
    return pts;
}

// A board outline, a square clearance about every pad, then the pads; `scale` multiplies every
// length (at 2 and more the pads' sides are too long for the clean-up's arc fit).
inline Layer Board(int n, int scale = 1)
{
    Layer l(new CZandroPolyList);
    const int cols = (int)std::ceil(std::sqrt((double)n));
    const int rows = (n + cols - 1) / cols;
    const int s = scale;
    l->Add(Poly({{-2000 * s, -2000 * s},
                 {(cols * 1000 + 2000) * s, -2000 * s},
                 {(cols * 1000 + 2000) * s, (rows * 1000 + 2000) * s},
                 {-2000 * s, (rows * 1000 + 2000) * s}}));
    for (int i = 0; i < n; ++i)
        l->Add(Poly(Square(((i % cols) * 1000 - 100) * s, ((i / cols) * 1000 - 100) * s, 800 * s), true));
    for (int i = 0; i < n; ++i)
        l->Add(Poly(Square((i % cols) * 1000 * s, (i / cols) * 1000 * s, 600 * s)));
    return l;
}

// 32-gon pads, rectangles and round-ended traces in random places, over a board with clearances;
// `scale` multiplies every length (at 10 as on the bench's mixed layer, whose pads' sides are
// too long for the clean-up's arc fit).
inline Layer MixedLayer(unsigned seed, int shapes, int scale = 1)
{
    Layer l(new CZandroPolyList);
    std::mt19937 rng(seed);
    const int extent = (int)(std::sqrt((double)shapes) * 12000.0 * scale);
    std::uniform_int_distribution<int> pos(0, extent), len(-8000 * scale, 8000 * scale), size(1000 * scale, 6000 * scale);
    l->Add(Poly(Square(-10000 * scale, -10000 * scale, extent + 20000 * scale)));
    std::vector<CZandroPt> pads;
    for (int i = 0; i < shapes / 8; ++i)
        pads.emplace_back(pos(rng), pos(rng));
    for (const CZandroPt& c : pads)
        l->Add(Poly(Gon32(c.x, c.y, 4500 * scale), true));
    for (const CZandroPt& c : pads)
        l->Add(Poly(Gon32(c.x, c.y, 3000 * scale)));
    for (int i = 0; i < shapes; ++i) {
        const CZandroPt a(pos(rng), pos(rng));
        if (rng() % 2 == 0) {
            l->Add(new CZandroPoly(CZandroRect(a.x, a.y, a.x + size(rng), a.y + size(rng))));
        } else {
            const CZandroPt b(a.x + len(rng), a.y + (rng() % 3 == 0 ? 0 : len(rng)));
            l->Add(new CZandroPoly(a, b, 800 * scale));
        }
    }
    return l;
}

inline int CountVoids(const CZandroPolyList& l)
{
    int n = 0;
    for (auto* p = l.GetFirst(); p; p = l.GetNext(p))
        n += p->Obj()->NumVoids();
    return n;
}

// Both empty, or as many outlines and voids, and equal within twice the node tolerance.
inline bool AgreeWithin20(const CZandroPolyList* a, const CZandroPolyList* b)
{
    const bool aEmpty = !a || a->IsEmpty(), bEmpty = !b || b->IsEmpty();
    if (aEmpty || bEmpty)
        return aEmpty == bEmpty;
    return a->NumPolys() == b->NumPolys() && CountVoids(*a) == CountVoids(*b) && a->Equal(*b, 20);
}

// Sets the thread limit for a scope and puts the former one back.
class ThreadLimit {
public:
    explicit ThreadLimit(int n) : m_Former(ZandroThreadLimit()) { ZandroSetThreadLimit(n); }
    ~ThreadLimit() { ZandroSetThreadLimit(m_Former); }
    ThreadLimit(const ThreadLimit&) = delete;
    ThreadLimit& operator=(const ThreadLimit&) = delete;

private:
    int m_Former;
};

// Both empty, or as many outlines and voids with nothing between them once their difference is
// shrunk by `shrink` units; false when there is nothing more to compare.
inline bool ExpectSameCountsAndCover(const CZandroPolyList* got, const CZandroPolyList* want, int depth, int shrink,
                                     const char* beyond)
{
    const bool gotEmpty = !got || got->IsEmpty(), wantEmpty = !want || want->IsEmpty();
    EXPECT_EQ(gotEmpty, wantEmpty);
    if (gotEmpty || wantEmpty)
        return false;
    EXPECT_EQ(got->NumPolys(), want->NumPolys());
    EXPECT_EQ(CountVoids(*got), CountVoids(*want));
    Layer x(got->XOR(want, depth));
    if (x && !x->IsEmpty()) {
        Layer rest(x->Size(shrink, depth));
        EXPECT_TRUE(!rest || rest->IsEmpty()) << beyond;
    }
    return true;
}

// The same polygons: as many outlines and voids, the same area, and nothing between them but
// rounding (their difference vanishes when shrunk by one unit). depth: the graphs' tree depth.
inline void ExpectSamePolygons(const CZandroPolyList* got, const CZandroPolyList* want, int depth)
{
    if (ExpectSameCountsAndCover(got, want, depth, 1, "they differ by more than rounding")) {
        EXPECT_NEAR(got->Area(), want->Area(), 1e-9 * std::fabs(want->Area()));
    }
}

// The largest distance from a vertex of `from` to the nearest edge of `to`, found by cells so that
// large layers stay quick; anything beyond `reach` counts as reach + 1.
inline double FarthestVertex(const CZandroPolyList& from, const CZandroPolyList& to, double reach)
{
    constexpr long long kCell = 16384;
    auto key = [](long long cx, long long cy) { return ((std::uint64_t)(std::uint32_t)cy << 32) | (std::uint32_t)cx; };
    auto cellOf = [](long long v) { return v >= 0 ? v / kCell : (v - kCell + 1) / kCell; };
    auto contours = [](const CZandroPolyList& l, auto&& fn) {
        for (auto* n = l.GetFirst(); n; n = l.GetNext(n)) {
            fn(n->Obj()->GetOutline());
            for (auto* v = n->Obj()->GetFirstVoid(); v; v = n->Obj()->GetNextVoid(v))
                fn(n->Obj()->GetVoid(v));
        }
    };
    std::unordered_map<std::uint64_t, std::vector<const CZandroPEdge*>> cells;
    const long long r = (long long)std::ceil(reach) + 1;
    contours(to, [&](const CZandroPEdgeList* c) {
        for (auto* n = c->GetStart(); n; n = c->GetNext(n)) {
            const CZandroRect& box = n->Obj()->BBox();
            for (long long cy = cellOf(box.minY - r); cy <= cellOf(box.maxY + r); ++cy)
                for (long long cx = cellOf(box.minX - r); cx <= cellOf(box.maxX + r); ++cx)
                    cells[key(cx, cy)].push_back(n->Obj());
        }
    });
    double worst = 0.0;
    contours(from, [&](const CZandroPEdgeList* c) {
        for (auto* n = c->GetStart(); n; n = c->GetNext(n)) {
            const CZandroPt p = n->Obj()->GetStart();
            double best = reach + 1.0;
            auto at = cells.find(key(cellOf(p.x), cellOf(p.y)));
            if (at != cells.end())
                for (const CZandroPEdge* e : at->second) {
                    CZandroPt on;
                    best = std::min(best, e->DDist(p, on));
                }
            worst = std::max(worst, best);
        }
    });
    return worst;
}

// The same polygons but for which neighbouring whole unit a computed point rounds to: as many
// outlines and voids, areas within 1e-6, nothing between them after a one-unit shrink, and every
// vertex of each within 1.5 units of the other's boundary.
inline void ExpectSamePolygonsButRounding(const CZandroPolyList* got, const CZandroPolyList* want, int depth)
{
    if (!ExpectSameCountsAndCover(got, want, depth, 1, "they differ by more than rounding"))
        return;
    EXPECT_NEAR(got->Area(), want->Area(), 1e-6 * std::fabs(want->Area()));
    EXPECT_LE(FarthestVertex(*got, *want, 1.5), 1.5);
    EXPECT_LE(FarthestVertex(*want, *got, 1.5), 1.5);
}

// The same polygons but for where the graph's node tolerance put their points, which moves with
// what else shares the graph: as many outlines and voids, every vertex of each within 10 units of
// the other's boundary, nothing between them after a 10-unit shrink, and an area within 1e-6 of
// the wanted one or no further from the reference (an exact or Clipper's area) than it.
inline void ExpectSamePolygonsButNodeTolerance(const CZandroPolyList* got, const CZandroPolyList* want, int depth,
                                               double reference)
{
    constexpr int kNodeTolerance = 10;
    if (!ExpectSameCountsAndCover(got, want, depth, kNodeTolerance, "they differ by more than the node tolerance"))
        return;
    const double gotArea = got->Area(), wantArea = want->Area();
    if (std::fabs(gotArea - wantArea) > 1e-6 * std::fabs(wantArea)) {
        EXPECT_LE(std::fabs(gotArea - reference), std::fabs(wantArea - reference))
            << "got " << gotArea << ", wanted " << wantArea << ", reference " << reference;
    }
    EXPECT_LE(FarthestVertex(*got, *want, kNodeTolerance), kNodeTolerance);
    EXPECT_LE(FarthestVertex(*want, *got, kNodeTolerance), kNodeTolerance);
}

// The length of every outline and void of the list.
inline double Perimeter(const CZandroPolyList& l)
{
    double len = 0.0;
    for (auto* n = l.GetFirst(); n; n = l.GetNext(n)) {
        len += n->Obj()->GetOutline()->Length();
        for (auto* v = n->Obj()->GetFirstVoid(); v; v = n->Obj()->GetNextVoid(v))
            len += n->Obj()->GetVoid(v)->Length();
    }
    return len;
}

// Two offsets of the same polygons, where either may have passed the graph's node tolerance
// more than once (in an offset, in the union after it, in the arcs its clean-up fits to runs of
// short lines, each within the tolerance of what it was given): as many outlines and voids,
// equal by `Equal` with twice the tolerance (nothing between them after a 10-unit shrink), and
// an area within 1e-6 of the wanted one or no further from the reference (an exact or Clipper's
// area) than it by more than the tolerance along the boundary.
inline void ExpectSameOffsetButNodeTolerance(const CZandroPolyList* got, const CZandroPolyList* want, int depth,
                                             double reference)
{
    constexpr int kNodeTolerance = 10;
    if (!ExpectSameCountsAndCover(got, want, depth, kNodeTolerance, "they differ by more than the node tolerance"))
        return;
    const double gotArea = got->Area(), wantArea = want->Area();
    if (std::fabs(gotArea - wantArea) > 1e-6 * std::fabs(wantArea)) {
        EXPECT_LE(std::fabs(gotArea - reference), std::fabs(wantArea - reference) + kNodeTolerance * Perimeter(*want))
            << "got " << gotArea << ", wanted " << wantArea << ", reference " << reference;
    }
}

}  // namespace polylayers
