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
