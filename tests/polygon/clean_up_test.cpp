// Contour clean-up: degenerate edges, spikes, colinear runs, circles, chords and rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "LayerShapes.h"
#include "libs/polygon/ZandroPEdgeList.h"

namespace {
std::unique_ptr<CZandroPEdgeList> Through(std::vector<CZandroPt> pts)
{
    return std::make_unique<CZandroPEdgeList>(pts.data(), (int)pts.size());
}
}  // namespace

TEST(ZandroCleanUp, CleanDropsShortEdgesAndSpikes)
{
    auto c10 = Through({{0, 0}, {1000, 0}, {1000, 10}, {1000, 1000}, {0, 1000}});
    c10->Clean();
    EXPECT_EQ(c10->NumEdges(), 4);
    auto c11 = Through({{0, 0}, {1000, 0}, {1011, 0}, {1011, 1000}, {0, 1000}});
    c11->Clean();
    EXPECT_EQ(c11->NumEdges(), 5);  // an edge of 11 units stays
    auto spike = Through({{0, 0}, {500, 0}, {500, 500}, {500, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    spike->Clean();
    EXPECT_EQ(spike->NumEdges(), 5);
    EXPECT_NEAR(spike->Area(), 1000000.0, 1.0);
    auto flat = Through({{0, 0}, {1000, 0}, {500, 15}});
    flat->Clean();
    EXPECT_TRUE(flat->IsEmpty());
}

TEST(ZandroCleanUp, MergeColinearAndUnsegment)
{
    auto c = Through({{0, 0}, {300, 0}, {600, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    EXPECT_TRUE(c->MergeColinearEdges(2));
    EXPECT_EQ(c->NumEdges(), 4);

    std::vector<CZandroPt> pts;
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < 10; ++k) {
            const int s = k * 1000;
            pts.push_back(side == 0       ? CZandroPt(s, 0)
                              : side == 1 ? CZandroPt(10000, s)
                              : side == 2 ? CZandroPt(10000 - s, 10000)
                                          : CZandroPt(0, 10000 - s));
        }
    auto sq = Through(pts);
    EXPECT_TRUE(sq->Unsegment(5, 10));
    EXPECT_EQ(sq->NumEdges(), 4);
    EXPECT_NEAR(sq->Area(), 1e8, 1.0);
}

TEST(ZandroCleanUp, NeighboursMergeOnlyWithinTheTolerance)
{
    // Two lines bent by d at their join, along an axis and slanted: one line while d <= 10.
    for (const bool slanted : {false, true}) {
        for (int d = 0; d <= 16; ++d) {
            const std::vector<CZandroPt> pts = polylayers::BentSide(slanted, d);
            auto c = Through(pts);
            SCOPED_TRACE(testing::Message() << "slanted " << slanted << " d " << d);
            EXPECT_EQ(c->MergeColinearEdges(10), d <= 10);
            EXPECT_EQ(c->NumEdges(), (int)pts.size() - (d <= 10 ? 1 : 0));
        }
    }
    // A half circle of radius R and a short line going on from its end (or leading into its
    // start) to a point at R + d from the centre: the arc takes the line while |d| <= 10.
    const int R = 100000, x = 873;
    const CZandroPt o(0, 0), lo(0, -R), hi(0, R);
    for (const bool lineFirst : {false, true}) {
        for (int d = -16; d <= 16; ++d) {
            const double r = R + d;
            const CZandroPt f(-x, (int)std::lround(std::sqrt(r * r - (double)x * x)));
            CZandroPEdgeList c;
            if (!lineFirst) {
                c.Add1stEdge(lo, hi, true, false, &o);
                c.AddEdge(f, false, false, nullptr);
            } else {
                c.Add1stEdge(f, hi, false, false, nullptr);
                c.AddEdge(lo, true, true, &o);
            }
            c.AddLastEdge(false, false, nullptr);
            SCOPED_TRACE(testing::Message() << "line first " << lineFirst << " d " << d);
            const bool joined = std::abs(d) <= 10;
            EXPECT_EQ(c.MergeColinearEdges(10), joined);
            ASSERT_EQ(c.NumEdges(), joined ? 2 : 3);
            const CZandroPEdge* arc = nullptr;
            for (auto* n = c.GetFirst(); n; n = c.GetNext(n))
                if (n->Obj()->IsArc())
                    arc = n->Obj();
            ASSERT_NE(arc, nullptr);
            EXPECT_EQ(lineFirst ? arc->GetStart() : arc->GetEnd(), joined ? f : hi);
        }
    }
}

TEST(ZandroCleanUp, CircleOfArcsBecomesTwoHalves)
{
    CZandroPEdgeList c;
    const CZandroPt ctr(0, 0);
    CZandroPt prev(10000, 0);
    for (int k = 1; k <= 36; ++k) {
        const CZandroPt next = CZandroPt(10000, 0).Rotate(ctr, k * 10.0, false);
        if (k == 1)
            c.Add1stEdge(prev, next, true, false, &ctr);
        else if (k == 36)
            c.AddLastEdge(true, false, &ctr);
        else
            c.AddEdge(next, true, false, &ctr);
        prev = next;
    }
    c.MergeColinearEdges(10);
    ASSERT_EQ(c.NumEdges(), 2);
    EXPECT_TRUE(c.GetFirstEdge()->IsArc());
}

TEST(ZandroCleanUp, SectorizeHalfCircle)
{
    CZandroPEdgeList c;
    const CZandroPt ctr(0, 0);
    c.Add1stEdge(CZandroPt(10000, 0), CZandroPt(-10000, 0), true, false, &ctr);
    c.AddLastEdge(false, false, nullptr);
    c.SectorizeArcs(10);
    EXPECT_EQ(c.NumEdges(), 36 + 1);
    for (auto* n = c.GetFirst(); n; n = c.GetNext(n))
        EXPECT_FALSE(n->Obj()->IsArc());
}

TEST(ZandroCleanUp, RectangleRecognitionAndLoops)
{
    auto r = Through({{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}});
    CZandroPt c;
    int w = 0, h = 0;
    double a = 0;
    ASSERT_TRUE(r->GetRectInfo(c, w, h, a));
    EXPECT_EQ(w, 2000);
    EXPECT_EQ(h, 1000);
    EXPECT_TRUE(c.IsAt(1000, 500));
    const double s = 1000.0 * std::sqrt(3.0) / 2.0;
    auto rhombus = Through({{0, 0}, {1000, 0}, {1500, (int)s}, {500, (int)s}});
    EXPECT_FALSE(rhombus->GetRectInfo(c, w, h, a));

    // A figure eight touching itself at (1000, 500) comes apart into two loops.
    auto eight = Through({{0, 0}, {1000, 500}, {2000, 0}, {2000, 1000}, {1000, 500}, {0, 1000}});
    std::unique_ptr<CZandroPEdgeList> loop(eight->RemoveSelfIntersectingLoop());
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->NumEdges() + eight->NumEdges(), 6);
}

TEST(ZandroCleanUp, ArcTakesALineOnlyWhenItsEndRoundsOntoTheCircle)
{
    // A quarter arc about the origin and a short line going on along its circle to a point whose
    // distance D from the centre runs in quarter steps through R - 14 .. R + 14, once after the
    // arc's end and once before its start: the arc takes the line while round(D) and R differ by
    // 10 at most.
    const CZandroPt o(0, 0);
    const CZandroPEdgeList list;
    for (const int R : {2000, 100000, 40000000}) {
        const CZandroPt x0(R, 0), y0(0, R);
        const double phi = 80.0 / R;  // the line runs about 80 along the circle
        for (int q = -56; q <= 56; ++q) {
            const double r = R + q / 4.0;
            const CZandroPt f((int)std::lround(-r * std::sin(phi)), (int)std::lround(r * std::cos(phi)));
            const long long D = std::llround(std::sqrt((double)f.x * f.x + (double)f.y * f.y));
            const bool on = std::llabs(D - R) <= 10;
            SCOPED_TRACE(testing::Message() << "R " << R << " r " << r << " D " << D);
            const CZandroPEdge ccw(x0, y0, true, false, &o), after(y0, f, false, false, nullptr);
            EXPECT_EQ(list.MergeArcSeg(&ccw, &after), on);
            const CZandroPEdge cw(y0, x0, true, true, &o), before(f, y0, false, false, nullptr);
            EXPECT_EQ(list.MergeSegArc(&before, &cw), on);
        }
    }
}

namespace {
// A contour of two arcs about the origin, from angle 0 on through sweeps a and b (degrees), closed
// by two lines through the centre.
std::unique_ptr<CZandroPEdgeList> TwoArcs(double a, double b, bool cw, int R = 100000)
{
    const CZandroPt o(0, 0), s(R, 0);
    auto c = std::make_unique<CZandroPEdgeList>();
    const CZandroPt m = s.Rotate(o, a, cw), e = s.Rotate(o, a + b, cw);
    c->Add1stEdge(s, m, true, cw, &o);
    c->AddEdge(e, true, cw, &o);
    c->AddEdge(o, false, false, nullptr);
    c->AddLastEdge(false, false, nullptr);
    return c;
}

}  // namespace

TEST(ZandroCleanUp, ArcsAboutOneCentreJoinWhileTheyTurnUnder350)
{
    // Sweeps of the two arcs (each at most half a turn) and whether they join; over 180.5 the
    // joined arc is split again at its middle, so the join shows as the vertex between them going.
    struct Case {
        double a, b;
        bool joined;
    };
    const Case cases[] = {
        {10.0, 20.0, true},    {89.0, 89.0, true},    {89.9, 0.2, true},     {90.0, 90.0, true},
        {45.0, 135.0, true},   {170.0, 175.0, true},  {179.5, 170.0, true},  {174.0, 175.9, true},
        {175.0, 175.1, false}, {170.0, 180.3, false}, {179.0, 172.0, false}, {180.0, 180.0, false},
    };
    for (const bool cw : {false, true}) {
        for (const Case& k : cases) {
            auto c = TwoArcs(k.a, k.b, cw);
            const CZandroPt joint = c->GetFirstEdge()->GetEnd();
            SCOPED_TRACE(testing::Message() << k.a << " + " << k.b << " cw " << cw);
            c->MergeColinearEdges(10);
            EXPECT_EQ(!polylayers::HasVertex(*c, joint), k.joined);
            // Whatever joined, no arc is left over half a turn and a bit.
            for (auto* n = c->GetFirst(); n; n = c->GetNext(n))
                EXPECT_LE(n->Obj()->Sweep(), 180.5);
        }
    }
    // Centres more than the tolerance apart on an axis, or turning apart, keep the arcs apart.
    for (const int dx : {10, 11}) {
        const CZandroPt o(0, 0), o2(dx, 0), s(100000, 0);
        const CZandroPt m = s.Rotate(o, 30.0, false), e = s.Rotate(o, 60.0, false);
        CZandroPEdgeList c;
        c.Add1stEdge(s, m, true, false, &o);
        c.AddEdge(e, true, false, &o2);
        c.AddLastEdge(false, false, nullptr);
        c.MergeColinearEdges(10);
        EXPECT_EQ(!polylayers::HasVertex(c, m), dx <= 10) << dx;
    }
}

TEST(ZandroCleanUp, CircleOfArcsAboutCentresNearTheirMean)
{
    // Four quarter arcs of a circle of radius 10000 about the origin, their centres moved by
    // +-(dx, dy) in turn: a circle while each centre lies within the tolerance of the mean.
    struct Case {
        int dx, dy;
        bool circle;
    };
    const Case cases[] = {{0, 0, true},   {5, 0, true},   {10, 0, true}, {0, 10, true},  {7, 7, true},
                          {11, 0, false}, {0, 11, false}, {8, 8, false}, {10, 10, false}};
    for (const Case& k : cases) {
        const int R = 10000;
        const CZandroPt pts[4] = {{R, 0}, {0, R}, {-R, 0}, {0, -R}};
        CZandroPEdgeList c;
        for (int i = 0; i < 4; ++i) {
            const int sign = i % 2 ? -1 : 1;
            const CZandroPt ctr(sign * k.dx, sign * k.dy);
            if (i == 0)
                c.Add1stEdge(pts[0], pts[1], true, false, &ctr);
            else if (i < 3)
                c.AddEdge(pts[i + 1], true, false, &ctr);
            else
                c.AddLastEdge(true, false, &ctr);
        }
        EXPECT_EQ(c.IsCircle(10), k.circle) << k.dx << "," << k.dy;
        if (k.circle) {
            EXPECT_EQ(c.NumEdges(), 2);
        }
    }
}
