// Shapes and checks the polygon tests build their layers from: polygons from points, regular
// n-gons, chorded round-ended traces, the board with clearances, a scoped thread limit, and the
// tests that two lists hold the same polygons but for rounding or for the graph's node tolerance.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroThreads.h"

namespace polylayers {

constexpr double kPi = 3.14159265358979323846;

using Layer = std::unique_ptr<CZandroPolyList>;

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

// A board outline, a square clearance about every pad, then the pads.
inline Layer Board(int n)
{
    Layer l(new CZandroPolyList);
    const int cols = (int)std::ceil(std::sqrt((double)n));
    const int rows = (n + cols - 1) / cols;
    l->Add(Poly({{-2000, -2000},
                 {cols * 1000 + 2000, -2000},
                 {cols * 1000 + 2000, rows * 1000 + 2000},
                 {-2000, rows * 1000 + 2000}}));
    for (int i = 0; i < n; ++i)
        l->Add(Poly(Square((i % cols) * 1000 - 100, (i / cols) * 1000 - 100, 800), true));
    for (int i = 0; i < n; ++i)
        l->Add(Poly(Square((i % cols) * 1000, (i / cols) * 1000, 600)));
    return l;
}

inline int CountVoids(const CZandroPolyList& l)
{
    int n = 0;
    for (auto* p = l.GetFirst(); p; p = l.GetNext(p))
        n += p->Obj()->NumVoids();
    return n;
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

// The same polygons: as many outlines and voids, the same area, and nothing between them but
// rounding (their difference vanishes when shrunk by one unit). depth: the graphs' tree depth.
inline void ExpectSamePolygons(const CZandroPolyList* got, const CZandroPolyList* want, int depth)
{
    const bool gotEmpty = !got || got->IsEmpty(), wantEmpty = !want || want->IsEmpty();
    ASSERT_EQ(gotEmpty, wantEmpty);
    if (gotEmpty)
        return;
    EXPECT_EQ(got->NumPolys(), want->NumPolys());
    EXPECT_EQ(CountVoids(*got), CountVoids(*want));
    EXPECT_NEAR(got->Area(), want->Area(), 1e-9 * std::fabs(want->Area()));
    Layer x(got->XOR(want, depth));
    if (x && !x->IsEmpty()) {
        Layer rest(x->Size(1, depth));
        EXPECT_TRUE(!rest || rest->IsEmpty()) << "they differ by more than rounding";
    }
}

// The farthest any vertex of one list lies from the other list's boundary; contours whose box,
// grown by room, leaves the vertex out are not asked.
inline double FarthestVertex(const CZandroPolyList& from, const CZandroPolyList& to, int room = 2)
{
    std::vector<const CZandroPEdgeList*> contours;
    for (auto* p = to.GetFirst(); p; p = to.GetNext(p)) {
        contours.push_back(p->Obj()->GetOutline());
        for (auto* v = p->Obj()->GetVoids().GetStart(); v; v = p->Obj()->GetVoids().GetNext(v))
            contours.push_back(v->Obj());
    }
    double worst = 0.0;
    auto farthestOf = [&](const CZandroPEdgeList* c) {
        for (auto* n = c->GetStart(); n; n = c->GetNext(n)) {
            const CZandroPt& at = n->Obj()->GetStart();
            double best = 1e300;
            for (const CZandroPEdgeList* t : contours) {
                CZandroRect b = t->BBox();
                b.Expand(room);
                if (!b.In(at))
                    continue;
                for (auto* e = t->GetStart(); e; e = t->GetNext(e)) {
                    CZandroPt q;
                    best = std::min(best, e->Obj()->DDist(at, q));
                }
            }
            worst = std::max(worst, best);
        }
    };
    for (auto* p = from.GetFirst(); p; p = from.GetNext(p)) {
        farthestOf(p->Obj()->GetOutline());
        for (auto* v = p->Obj()->GetVoids().GetStart(); v; v = p->Obj()->GetVoids().GetNext(v))
            farthestOf(v->Obj());
    }
    return worst;
}

// The same polygons but for which neighbouring whole unit a computed point rounds to: as many
// outlines and voids, areas within 1e-6, nothing between them after a one-unit shrink, and every
// vertex of each within 1.5 units of the other's boundary.
inline void ExpectSamePolygonsButRounding(const CZandroPolyList* got, const CZandroPolyList* want, int depth)
{
    const bool gotEmpty = !got || got->IsEmpty(), wantEmpty = !want || want->IsEmpty();
    ASSERT_EQ(gotEmpty, wantEmpty);
    if (gotEmpty)
        return;
    EXPECT_EQ(got->NumPolys(), want->NumPolys());
    EXPECT_EQ(CountVoids(*got), CountVoids(*want));
    EXPECT_NEAR(got->Area(), want->Area(), 1e-6 * std::fabs(want->Area()));
    Layer x(got->XOR(want, depth));
    if (x && !x->IsEmpty()) {
        Layer rest(x->Size(1, depth));
        EXPECT_TRUE(!rest || rest->IsEmpty()) << "they differ by more than rounding";
    }
    EXPECT_LE(FarthestVertex(*got, *want), 1.5);
    EXPECT_LE(FarthestVertex(*want, *got), 1.5);
}

// The same polygons but for where the graph's node tolerance put their points, which moves with
// what else shares the graph: as many outlines and voids, every vertex of each within 10 units of
// the other's boundary, nothing between them after a 10-unit shrink, and an area within 1e-6 of
// the wanted one or no further from the reference (an exact or Clipper's area) than it.
inline void ExpectSamePolygonsButNodeTolerance(const CZandroPolyList* got, const CZandroPolyList* want, int depth,
                                               double reference)
{
    constexpr int kNodeTolerance = 10;
    const bool gotEmpty = !got || got->IsEmpty(), wantEmpty = !want || want->IsEmpty();
    ASSERT_EQ(gotEmpty, wantEmpty);
    if (gotEmpty)
        return;
    EXPECT_EQ(got->NumPolys(), want->NumPolys());
    EXPECT_EQ(CountVoids(*got), CountVoids(*want));
    const double gotArea = got->Area(), wantArea = want->Area();
    if (std::fabs(gotArea - wantArea) > 1e-6 * std::fabs(wantArea))
        EXPECT_LE(std::fabs(gotArea - reference), std::fabs(wantArea - reference))
            << "got " << gotArea << ", wanted " << wantArea << ", reference " << reference;
    Layer x(got->XOR(want, depth));
    if (x && !x->IsEmpty()) {
        Layer rest(x->Size(kNodeTolerance, depth));
        EXPECT_TRUE(!rest || rest->IsEmpty()) << "they differ by more than the node tolerance";
    }
    EXPECT_LE(FarthestVertex(*got, *want, kNodeTolerance + 2), kNodeTolerance);
    EXPECT_LE(FarthestVertex(*want, *got, kNodeTolerance + 2), kNodeTolerance);
}

}  // namespace polylayers
