// Shape recovery: rectangles inside contours, rounded corners, arcs fitted to facets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "LayerShapes.h"
#include "libs/polygon/ZandroArcFit.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPoly.h"

namespace {
std::unique_ptr<CZandroPEdgeList> ThroughPoints(std::vector<CZandroPt> pts)
{
    return std::make_unique<CZandroPEdgeList>(pts.data(), (int)pts.size());
}

bool Inside(const CZandroPEdgeList& outer, const CZandroPEdgeList& inner, int tol)
{
    for (auto* n = inner.GetFirst(); n; n = inner.GetNext(n)) {
        const CZandroPt p = n->Obj()->GetStart();
        const CZandroRect& b = outer.BBox();
        if (p.x < b.minX - tol || p.x > b.maxX + tol || p.y < b.minY - tol || p.y > b.maxY + tol)
            return false;
    }
    return true;
}

// Rectangle 0..w x 0..h whose corners are rounded by radius r cut into `facets` chords.
std::unique_ptr<CZandroPEdgeList> FacetedRoundRect(int w, int h, int r, int facets)
{
    std::vector<CZandroPt> pts;
    const CZandroPt centres[4] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
    for (int c = 0; c < 4; ++c) {
        const double a0 = -90.0 + 90.0 * c;
        for (int k = 0; k <= facets; ++k) {
            const double a = (a0 + 90.0 * k / facets) * M_PI / 180.0;
            pts.emplace_back((int)std::lround(centres[c].x + r * std::cos(a)),
                             (int)std::lround(centres[c].y + r * std::sin(a)));
        }
    }
    return ThroughPoints(pts);
}
}  // namespace

TEST(ZandroUnsegment, RectangleInSquareQuadrilateralAndTriangle)
{
    auto sq = ThroughPoints({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    std::unique_ptr<CZandroPEdgeList> r(sq->GetRectangle());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->NumEdges(), 4);
    EXPECT_NEAR(std::fabs(r->Area()), 1000000.0, 10.0);

    auto trap = ThroughPoints({{0, 0}, {2000, 0}, {1500, 1000}, {500, 1000}});
    r.reset(trap->GetRectangle());
    ASSERT_TRUE(r);
    CZandroPt c;
    int w = 0, h = 0;
    double ang = 0.0;
    EXPECT_TRUE(r->GetRectInfo(c, w, h, ang));
    EXPECT_NEAR(std::fabs(r->Area()), 1000.0 * 1000.0, 1000.0);
    EXPECT_TRUE(Inside(*trap, *r, 2));

    auto tri = ThroughPoints({{0, 0}, {3000, 0}, {1500, 1500}});
    r.reset(tri->GetRectangle());
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->GetRectInfo(c, w, h, ang));
    // Top side a third of the way down from the apex: 1000 wide, 1000 tall.
    EXPECT_NEAR(std::fabs(r->Area()), 1000.0 * 1000.0, 3000.0);

    // Apex foot at an end of the longest side: no rectangle.
    auto right = ThroughPoints({{0, 0}, {3000, 0}, {3001, 1}});
    r.reset(right->GetRectangle());
    EXPECT_FALSE(r);
}

TEST(ZandroUnsegment, RectangleOfACircleAndFacetedShapes)
{
    CZandroPEdgeList circle(5000, CZandroPt(0, 0));
    std::unique_ptr<CZandroPEdgeList> r(circle.GetRectangle());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->NumEdges(), 4);
    EXPECT_GT(std::fabs(r->Area()), 0.0);
    EXPECT_TRUE(Inside(circle, *r, 2));

    auto rr = FacetedRoundRect(10000, 6000, 1000, 8);
    r.reset(rr->GetRectangle());
    ASSERT_TRUE(r);
    EXPECT_TRUE(Inside(*rr, *r, 2));

    CZandroPoly poly(ThroughPoints({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}).release(), true);
    std::unique_ptr<CZandroPoly> pr(poly.GetRectangle());
    ASSERT_TRUE(pr);
    EXPECT_FALSE(pr->IsNegative());
    EXPECT_EQ(pr->GetNet(), -1);
    CZandroPoly empty;
    EXPECT_FALSE(std::unique_ptr<CZandroPoly>(empty.GetRectangle()));
}

TEST(ZandroUnsegment, DegenerateContoursGiveNoRectangle)
{
    CZandroPEdgeList none;
    EXPECT_EQ(none.GetRectangle(), nullptr);
    auto same = ThroughPoints({{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}});
    std::unique_ptr<CZandroPEdgeList> r(same->GetRectangle());
    EXPECT_FALSE(r);
    auto line = ThroughPoints({{0, 0}, {1000, 0}, {2000, 0}, {3000, 0}, {4000, 0}});
    r.reset(line->GetRectangle());
    EXPECT_FALSE(r);
    const int big = 1000000000;
    auto huge = ThroughPoints({{-big, -big}, {big, -big}, {big, big}, {0, big + 5}, {-big, big}});
    r.reset(huge->GetRectangle());
    ASSERT_TRUE(r);
}

TEST(ZandroUnsegment, CornersBecomeArcs)
{
    auto rr = FacetedRoundRect(10000, 6000, 1000, 8);
    const double area = rr->Area();
    EXPECT_TRUE(rr->UnsegmentCorners(5, 10));
    EXPECT_EQ(rr->NumEdges(), 8);
    int arcs = 0;
    for (auto* n = rr->GetFirst(); n; n = rr->GetNext(n))
        if (n->Obj()->IsArc()) {
            ++arcs;
            EXPECT_NEAR(n->Obj()->GetRadius(), 1000.0, 15.0);
            EXPECT_FALSE(n->Obj()->IsCW());
        }
    EXPECT_EQ(arcs, 4);
    EXPECT_NEAR(rr->Area(), area, area * 0.01);
    EXPECT_TRUE(rr->IsClosed());

    // Too few facets per corner for the minimum asked.
    auto few = FacetedRoundRect(10000, 6000, 1000, 3);
    EXPECT_FALSE(few->UnsegmentCorners(5, 10));
    // Chamfered corners are no fillet within the tolerance.
    auto sq = ThroughPoints({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    EXPECT_FALSE(sq->UnsegmentCorners(0, 10));
    auto tri = ThroughPoints({{0, 0}, {1000, 0}, {500, 800}, {400, 800}, {300, 800}, {200, 800}});
    EXPECT_FALSE(tri->UnsegmentCorners(5, 10));

    CZandroPolyList list;
    list.Add(new CZandroPoly(FacetedRoundRect(10000, 6000, 1000, 8).release(), false));
    EXPECT_TRUE(list.UnsegmentCorners(5, 10));
}

TEST(ZandroUnsegment, FacetRunsBecomeArcsAndStraightRunsLines)
{
    // Sides of 10,000 each cut into ten colinear pieces, starting at a corner.
    std::vector<CZandroPt> pts;
    const CZandroPt corners[4] = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}};
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 10; ++k) {
            const CZandroPt& a = corners[s];
            const CZandroPt& b = corners[(s + 1) % 4];
            pts.emplace_back(a.x + (b.x - a.x) * k / 10, a.y + (b.y - a.y) * k / 10);
        }
    auto sq = ThroughPoints(pts);
    EXPECT_TRUE(sq->Unsegment(5, 10));
    EXPECT_EQ(sq->NumEdges(), 4);
    EXPECT_NEAR(sq->Area(), 1.0e8, 1.0);

    // Corners of radius 5,000 in 18 facets each: every corner becomes one arc.
    auto rr = FacetedRoundRect(40000, 30000, 5000, 18);
    const double area = rr->Area();
    EXPECT_TRUE(rr->Unsegment(5, 10));
    int arcs = 0;
    for (auto* n = rr->GetFirst(); n; n = rr->GetNext(n))
        if (n->Obj()->IsArc()) {
            ++arcs;
            EXPECT_NEAR(n->Obj()->GetRadius(), 5000.0, 20.0);
        }
    EXPECT_EQ(arcs, 4);
    EXPECT_EQ(rr->NumEdges(), 8);
    EXPECT_NEAR(rr->Area(), area, area * 0.001);

    // A polygon of 72 facets, each within the sagitta limit, is a circle again.
    std::vector<CZandroPt> ring;
    for (int k = 0; k < 72; ++k) {
        const double a = k * 5.0 * M_PI / 180.0;
        ring.emplace_back((int)std::lround(5000 * std::cos(a)), (int)std::lround(5000 * std::sin(a)));
    }
    auto circle = ThroughPoints(ring);
    EXPECT_TRUE(circle->Unsegment(5, 10));
    int circleArcs = 0;
    for (auto* n = circle->GetFirst(); n; n = circle->GetNext(n))
        circleArcs += n->Obj()->IsArc() ? 1 : 0;
    EXPECT_GE(circleArcs, 1);
    EXPECT_LE(circle->NumEdges(), 4);
    EXPECT_TRUE(circle->IsClosed());
    EXPECT_NEAR(circle->Area(), M_PI * 5000.0 * 5000.0, 0.005 * M_PI * 5000.0 * 5000.0);
}

TEST(ZandroUnsegment, LongestFacetIsTheChordOfAFiveDegreeArc)
{
    struct Case {
        int tol;
        double chord;
    };
    const Case cases[] = {{-3, 0.0}, {0, 0.0}, {1, 91.6589}, {10, 916.589}, {1000, 91658.9}};
    for (const Case& c : cases) {
        const double L = ZandroLongestFacet(c.tol);
        EXPECT_NEAR(L, c.chord, 1e-3 * std::max(1, c.tol)) << "tol " << c.tol;
        if (c.tol < 1)
            continue;
        // The arc with this chord and sagitta tol sweeps 5 degrees.
        const double h = L / 2.0, R = (h * h + (double)c.tol * c.tol) / (2.0 * c.tol);
        EXPECT_NEAR(2.0 * std::atan2(h, R - c.tol) * 180.0 / M_PI, 5.0, 1e-9) << "tol " << c.tol;
    }
}

TEST(ZandroUnsegment, OnlyFacetsShorterThanTheLongestFacetJoinAnArc)
{
    // Two 40-degree arcs of radius 100,000 cut into facets of about 1,047 (over the limit of
    // 917 at tolerance 10) and about 524 (under it); both within the sagitta limit.
    struct Case {
        int facets;
        bool arcs;
    };
    for (const Case& c : {Case{40, false}, Case{80, true}}) {
        std::vector<CZandroPt> pts;
        for (int k = 0; k <= c.facets; ++k) {
            const double a = (70.0 + 40.0 * k / c.facets) * M_PI / 180.0;
            pts.emplace_back((int)std::lround(100000 * std::cos(a)), (int)std::lround(100000 * std::sin(a)));
        }
        pts.emplace_back(0, 0);
        auto fan = ThroughPoints(pts);
        fan->Unsegment(5, 10);
        int arcs = 0;
        for (auto* n = fan->GetFirst(); n; n = fan->GetNext(n))
            arcs += n->Obj()->IsArc() ? 1 : 0;
        EXPECT_EQ(arcs > 0, c.arcs) << c.facets << " facets";
    }
}

TEST(ZandroUnsegment, DegenerateInputNeverHangs)
{
    auto same = ThroughPoints({{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}});
    same->Unsegment(5, 10);
    auto line = ThroughPoints({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}, {70, 0}});
    line->Unsegment(5, 10);
    line->UnsegmentCorners(0, 10);
    const int big = 2000000000;
    auto huge =
        ThroughPoints({{-big, -big}, {0, -big}, {big, -big}, {big, 0}, {big, big}, {0, big}, {-big, big}, {-big, 0}});
    huge->Unsegment(5, 10);
    EXPECT_GE(huge->NumEdges(), 3);
    auto zigzag = ThroughPoints({{0, 0}, {1000, 0}, {1000, 5}, {1005, 5}, {1005, 1000}, {0, 1000}});
    zigzag->Unsegment(0, 0);
    zigzag->Unsegment(-3, -10);
    EXPECT_GE(zigzag->NumEdges(), 3);
}

namespace {
struct MergeProbe : CZandroPEdgeList {
    MergeProbe(const CZandroPt* p, int n) : CZandroPEdgeList(p, n) {}
    using CZandroPEdgeList::MergeSegs;
};
}  // namespace

TEST(ZandroUnsegment, MergeSegsRemovesShortLinksBetweenEdges)
{
    // A chamfer whose corner lies within the tolerance of it goes; a wide one stays.
    const CZandroPt small[5] = {{0, 0}, {10000, 0}, {10000, 9990}, {9990, 10000}, {0, 10000}};
    MergeProbe a(small, 5);
    EXPECT_TRUE(a.MergeSegs(10));
    EXPECT_EQ(a.NumEdges(), 4);
    EXPECT_NEAR(a.Area(), 1.0e8, 1.0);
    const CZandroPt wide[5] = {{0, 0}, {10000, 0}, {10000, 9900}, {9900, 10000}, {0, 10000}};
    MergeProbe b(wide, 5);
    EXPECT_FALSE(b.MergeSegs(10));
    EXPECT_EQ(b.NumEdges(), 5);
    // Too few edges and coincident points are left alone.
    const CZandroPt tri[3] = {{0, 0}, {100, 0}, {0, 100}};
    MergeProbe c(tri, 3);
    c.MergeSegs(10);
    EXPECT_GE(c.NumEdges(), 2);
    const CZandroPt same[5] = {{7, 7}, {7, 7}, {7, 7}, {7, 7}, {7, 7}};
    MergeProbe d(same, 5);
    d.MergeSegs(10);
}

TEST(ZandroUnsegment, ArcsOverHalfATurnAreSplit)
{
    // centre (0,0); start, end, turn, pieces after splitting at 180.5 degrees.
    struct Case {
        CZandroPt s, e;
        bool cw;
        int pieces;
    };
    const Case cases[] = {
        {{1000000, 0}, {1000000, 1}, false, 1},  // a hair of a turn
        {{1000000, 0}, {1000000, 1}, true, 2},   // the same ends the long way round
        {{1000, 0}, {707, 707}, false, 1},
        {{1000, 0}, {707, 707}, true, 2},
        {{1000, 0}, {1, 1000}, false, 1},        // just under a quarter
        {{1000, 0}, {-1, 1000}, false, 1},       // just over
        {{1000, 0}, {-1000, -20}, false, 2},     // just over half and a bit
        {{1000, 0}, {-1000, -5}, false, 1},      // over half, within the half degree
        {{0, -1000}, {-707, 707}, true, 1},
        {{0, -1000}, {-707, 707}, false, 2},
    };
    for (const Case& c : cases) {
        const CZandroPt centre(0, 0);
        CZandroPEdgeList l;
        l.Add1stEdge(c.s, c.e, true, c.cw, &centre);
        l.TestAndSplitArc(l.GetFirst(), 180.5);
        EXPECT_EQ(l.NumEdges(), c.pieces) << c.s.x << "," << c.s.y << " " << c.e.x << "," << c.e.y << " " << c.cw;
    }
}

TEST(ZandroUnsegment, AreaSignAgreesWithTheArea)
{
    // Rounded square of side 2h about (ox, oy), corners of radius r, turning anticlockwise.
    auto rounded = [](int ox, int oy, int h, int r) {
        auto l = std::make_unique<CZandroPEdgeList>();
        const int k = h - r;
        const CZandroPt c[4] = {{ox + k, oy - k}, {ox + k, oy + k}, {ox - k, oy + k}, {ox - k, oy - k}};
        const CZandroPt a[4] = {{ox + h, oy - k}, {ox - k, oy + h}, {ox - h, oy + k}, {ox + k, oy - h}};
        const CZandroPt b[4] = {{ox + h, oy + k}, {ox - k, oy + h}, {ox - h, oy - k}, {ox + k, oy - h}};
        l->Add1stEdge(a[0], b[0], false, false, nullptr);
        l->AddEdge(CZandroPt(ox + k, oy + h), true, false, &c[1]);
        l->AddEdge(CZandroPt(ox - k, oy + h), false, false, nullptr);
        l->AddEdge(CZandroPt(ox - h, oy + k), true, false, &c[2]);
        l->AddEdge(CZandroPt(ox - h, oy - k), false, false, nullptr);
        l->AddEdge(CZandroPt(ox - k, oy - h), true, false, &c[3]);
        l->AddEdge(CZandroPt(ox + k, oy - h), false, false, nullptr);
        l->AddLastEdge(true, false, &c[0]);
        return l;
    };
    std::vector<std::unique_ptr<CZandroPEdgeList>> ls;
    ls.push_back(ThroughPoints({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}));
    ls.push_back(ThroughPoints({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}));
    ls.push_back(rounded(0, 0, 5000, 1000));
    ls.push_back(rounded(100000000, -100000000, 5000, 4900));
    ls.push_back(rounded(-2000000000 + 6000, 2000000000 - 6000, 5000, 10));
    ls.push_back(std::make_unique<CZandroPEdgeList>(100000, CZandroPt(5000, 5000)));  // two half circles
    {
        auto l = rounded(300, 700, 8000, 2000);
        l->Reverse();
        ls.push_back(std::move(l));
    }
    {
        // A half disc: its straight part has no area at all.
        auto l = std::make_unique<CZandroPEdgeList>();
        const CZandroPt c(0, 0);
        l->Add1stEdge(CZandroPt(-1000, 0), CZandroPt(1000, 0), false, false, nullptr);
        l->AddLastEdge(true, false, &c);
        ls.push_back(std::move(l));
    }
    {
        // A square closed by a clockwise arc, shallow and nearly as deep as the square.
        for (int depth : {100, 4990}) {
            auto l = std::make_unique<CZandroPEdgeList>();
            const CZandroPt c(5000, depth - 5000);
            l->Add1stEdge(CZandroPt(0, 0), CZandroPt(0, 10000), false, false, nullptr);
            l->AddEdge(CZandroPt(10000, 10000), false, false, nullptr);
            l->AddEdge(CZandroPt(10000, 0), false, false, nullptr);
            l->AddLastEdge(true, true, &c);
            ls.push_back(std::move(l));
        }
    }
    int sure = 0;
    for (const auto& l : ls) {
        const double a = l->Area();
        const int s = l->AreaSign();
        if (s)
            ++sure;
        EXPECT_TRUE(s == 0 || (s > 0) == (a > 0.0)) << a;
        EXPECT_EQ(l->HasPositiveArea(), a > 0.0) << a;
        EXPECT_EQ(l->IsCW(), a < 0.0) << a;
    }
    EXPECT_GE(sure, 5);  // the plain cases need no chord areas
}

TEST(ZandroUnsegment, AreaSignOfArcsTurningUnderAQuarter)
{
    // A 32-gon whose sides bow inwards, arcs of radius 50000 (a void between round pads has
    // such sides): their half discs alone would outweigh its area. Its sign needs no chord area,
    // either way round.
    {
        constexpr int kSides = 32;
        constexpr double kPi = 3.14159265358979323846;
        const double R = 50000;
        CZandroPt v[kSides];
        for (int i = 0; i < kSides; ++i)
            v[i] = CZandroPt((int)std::lround(20000 * std::cos(2 * kPi * i / kSides)),
                             (int)std::lround(20000 * std::sin(2 * kPi * i / kSides)));
        CZandroPEdgeList l;
        for (int i = 0; i < kSides; ++i) {
            const CZandroPt a = v[i], b = v[(i + 1) % kSides];
            const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
            const double off = std::sqrt(R * R - len * len / 4.0);
            const CZandroPt c((int)std::lround((a.x + b.x) / 2.0 + off * dy / len),
                              (int)std::lround((a.y + b.y) / 2.0 - off * dx / len));
            if (i == 0)
                l.Add1stEdge(a, b, true, true, &c);
            else if (i + 1 < kSides)
                l.AddEdge(b, true, true, &c);
            else
                l.AddLastEdge(true, true, &c);
        }
        ASSERT_GT(l.Area(), 0.0);
        EXPECT_EQ(l.AreaSign(), 1);
        EXPECT_FALSE(l.IsCW());
        l.Reverse();
        EXPECT_EQ(l.AreaSign(), -1);
        EXPECT_TRUE(l.IsCW());
    }
    // A triangle over a clockwise arc's chord, the arc bulging towards the apex: the apex's
    // depth takes the straight area from under to over the arc's segment. The sign is never
    // wrong, and it is sure once the straight part plainly outweighs the segment.
    for (const int sweep : {1, 10, 30}) {
        const double R = 1e7, half = sweep * 3.14159265358979323846 / 360.0;
        const CZandroPt A((int)std::lround(R * std::sin(half)), (int)std::lround(R * std::cos(half)));
        const CZandroPt B(-A.x, A.y), C2(0, 2 * A.y);
        const double chord = 2.0 * A.x, segment = R * R * (2 * half - std::sin(2 * half)) / 2.0;
        for (int k = -10; k <= 10; ++k) {
            const double h = 2.0 * segment / chord * (1.0 + k / 100.0);
            const CZandroPt P(0, (int)std::lround(A.y - h));
            CZandroPEdgeList l;
            l.Add1stEdge(P, A, false, false, nullptr);
            l.AddEdge(B, true, true, &C2);
            l.AddLastEdge(false, false, nullptr);
            for (int way = 0; way < 2; ++way) {
                const double a = l.Area();
                const int s = l.AreaSign();
                EXPECT_TRUE(s == 0 || (s > 0) == (a > 0.0)) << sweep << " " << k << " " << a;
                if (sweep <= 10 && k >= 8) {
                    EXPECT_EQ(s, way == 0 ? 1 : -1) << sweep << " " << k << " " << a;
                }
                l.Reverse();
            }
        }
    }
}

TEST(ZandroUnsegment, VertexOffAStraightRunGoesOnlyWithinTheTolerance)
{
    // One side of a large square bent by d at its middle, once along an axis and once slanted:
    // the bend goes while d rounds to 10 or less and stays beyond.
    for (const bool slanted : {false, true}) {
        for (int d = 0; d <= 16; ++d) {
            const std::vector<CZandroPt> pts = polylayers::BentSide(slanted, d);
            auto c = ThroughPoints(pts);
            c->Unsegment(5, 10);
            SCOPED_TRACE(testing::Message() << "slanted " << slanted << " d " << d);
            EXPECT_EQ(c->NumEdges(), (slanted ? 3 : 4) + (d > 10 ? 1 : 0));
        }
    }
}

namespace {
struct SegsProbe : CZandroPEdgeList {
    using CZandroPEdgeList::MergeSegs;
    using CZandroPEdgeList::UnsegmentSegs;
};

}  // namespace

TEST(ZandroUnsegment, VertexNearAChordGoesByItsRoundedDistance)
{
    // A vertex V set off a slanted chord A-B by h (in twentieths around the tolerance), its foot
    // next to the chord's ends and at many places between, so that the foot's grid point falls
    // on all sides of it; V goes while its rounded distance from the chord, with the nearest
    // point on the grid, is within the tolerance.
    const CZandroPt A(0, 0), B(123457, 67891), far(-50000, 90000);
    const double len = std::sqrt((double)B.x * B.x + (double)B.y * B.y);
    const double ux = B.x / len, uy = B.y / len;
    std::vector<double> places = {0.0004, 0.9996};
    for (int i = 1; i < 60; ++i)
        places.push_back(i / 60.0 + 0.0013 * i);
    for (const int t : {1, 10}) {
        for (const double along : places) {
            for (int k = -20; k <= 30; ++k) {
                const double h = t + k / 20.0;
                const CZandroPt V((int)std::lround(along * B.x - h * uy), (int)std::lround(along * B.y + h * ux));
                CZandroPt q;
                const bool goes = std::lround(PtDDSeg(V, A, B, q)) <= t;
                SegsProbe c;
                c.Add1stEdge(A, V, false, false, nullptr);
                c.AddEdge(B, false, false, nullptr);
                c.AddEdge(far, false, false, nullptr);
                c.AddLastEdge(false, false, nullptr);
                SCOPED_TRACE(testing::Message() << "t " << t << " along " << along << " h " << h);
                EXPECT_EQ(c.UnsegmentSegs(t), goes);
                EXPECT_EQ(c.NumEdges(), goes ? 3 : 4);
                EXPECT_EQ(polylayers::HasVertex(c, V), !goes);
            }
        }
    }
}

TEST(ZandroUnsegment, MergeSegsRefitsArcsThroughTheirOldMiddles)
{
    // Two arcs of radius 10000 whose circles cross just above a short line between them: the line
    // goes, and each arc takes the circle through its old start (or end), its old middle and the
    // crossing.
    const CZandroPt c1(0, 0), c2(40, 0);
    const CZandroPt s1(10000, 0), e2(-9960, 0);
    for (const int gap : {4, 6, 8}) {
        // The line's ends lie on the circles gap on either side of the crossing at x = 20.
        const int y = (int)std::lround(std::sqrt(1e8 - (20.0 + gap) * (20.0 + gap)));
        const CZandroPt e1(20 + gap, y), s2(20 - gap, y);
        SegsProbe c;
        c.Add1stEdge(s1, e1, true, false, &c1);
        c.AddEdge(s2, false, false, nullptr);
        c.AddEdge(e2, true, false, &c2);
        c.AddLastEdge(false, false, nullptr);
        const CZandroPEdge p0 = *c.GetFirstEdge();
        const CZandroPEdge n0 = *c.GetNext(c.GetNext(c.GetFirst()))->Obj();
        SCOPED_TRACE(testing::Message() << "gap " << gap);
        ASSERT_TRUE(c.MergeSegs(10));
        ASSERT_EQ(c.NumEdges(), 3);
        const CZandroPEdge* p = c.GetFirstEdge();
        const CZandroPEdge* n = c.GetNext(c.GetFirst())->Obj();
        ASSERT_TRUE(p->IsArc() && n->IsArc());
        const CZandroPt x = p->GetEnd();
        EXPECT_EQ(n->GetStart(), x);
        EXPECT_NEAR(x.x, 20, 2);
        CZandroPt pc, nc;
        int pr = 0, nr = 0;
        bool pcw = false, ncw = false;
        ASSERT_TRUE(Arc3Pt(p0.GetStart(), p0.MidPoint(), x, pc, pr, pcw));
        ASSERT_TRUE(Arc3Pt(x, n0.MidPoint(), n0.GetEnd(), nc, nr, ncw));
        EXPECT_EQ(*p->GetCenter(), pc);
        EXPECT_EQ(p->IsCW(), pcw);
        EXPECT_EQ(*n->GetCenter(), nc);
        EXPECT_EQ(n->IsCW(), ncw);
    }
}
