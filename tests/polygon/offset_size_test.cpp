// Contour offsets, sizing of polygons and lists, and the queries built on them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "libs/polygon/ZandroPoly.h"

namespace {
CZandroPEdgeList* SquareContour(int x0, int y0, int x1, int y1)
{
    const CZandroPt pts[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return new CZandroPEdgeList(pts, 4);
}

double SumArea(CZandroPolyList::ContourList& l)
{
    double a = 0.0;
    for (auto* n = l.GetStart(); n; n = l.GetNext(n))
        a += n->Obj()->Area();
    return a;
}
}  // namespace

TEST(ZandroOffset, DisplacedRegionOfALineHasTheSixEdges)
{
    CZandroPEdge line(CZandroPt(0, 0), CZandroPt(1000, 0), false, false, nullptr);
    CZandroPEdgeList region;
    CZandroPEdgeList::GetDisplacedRegion(&line, 100, region);
    ASSERT_EQ(region.NumEdges(), 6);
    struct Want {
        int sx, sy, ex, ey;
        bool arc, cw;
        int cx, cy;
    };
    const Want want[6] = {{0, 100, 1000, 100, false, false, 0, 0}, {1000, 100, 1100, 0, true, true, 1000, 0},
                          {1100, 0, 1000, 0, false, false, 0, 0},  {1000, 0, 0, 0, false, false, 0, 0},
                          {0, 0, -100, 0, false, false, 0, 0},     {-100, 0, 0, 100, true, true, 0, 0}};
    int i = 0;
    for (auto* n = region.GetFirst(); n; n = region.GetNext(n), ++i) {
        const CZandroPEdge* e = n->Obj();
        SCOPED_TRACE(i);
        EXPECT_TRUE(e->GetStart().IsAt(want[i].sx, want[i].sy));
        EXPECT_TRUE(e->GetEnd().IsAt(want[i].ex, want[i].ey));
        EXPECT_EQ(e->IsArc(), want[i].arc);
        if (want[i].arc) {
            EXPECT_EQ(e->IsCW(), want[i].cw);
            EXPECT_TRUE(e->GetCenter()->IsAt(want[i].cx, want[i].cy));
        }
    }
}

TEST(ZandroOffset, OffSetEndsAreTheEndsOfTheOffsetEdge)
{
    const CZandroPt c(0, 0);
    struct Case {
        CZandroPEdge e;
        int d;
    };
    const Case cases[] = {
        {CZandroPEdge(CZandroPt(0, 0), CZandroPt(1000, 0), false, false, nullptr), 100},
        {CZandroPEdge(CZandroPt(0, 0), CZandroPt(1000, 700), false, false, nullptr), -333},
        // Ends within the coincidence of two units: no offset.
        {CZandroPEdge(CZandroPt(5, 5), CZandroPt(6, 7), false, false, nullptr), 100},
        {CZandroPEdge(CZandroPt(1000, 0), CZandroPt(0, 1000), true, false, &c), 100},
        {CZandroPEdge(CZandroPt(1000, 0), CZandroPt(0, 1000), true, false, &c), -250},
        {CZandroPEdge(CZandroPt(0, 1000), CZandroPt(1000, 0), true, true, &c), -400},
        // Shrunk through its centre: no offset.
        {CZandroPEdge(CZandroPt(1000, 0), CZandroPt(0, 1000), true, false, &c), 1000},
        {CZandroPEdge(CZandroPt(0, 1000), CZandroPt(1000, 0), true, true, &c), -1500},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.d);
        const std::unique_ptr<CZandroPEdge> o(k.e.OffSet(k.d));
        CZandroPt s(7, 7), e(7, 7);
        const bool any = k.e.OffSetEnds(k.d, s, e);
        ASSERT_EQ(any, o != nullptr);
        if (!o)
            continue;
        EXPECT_TRUE(s.IsAt(o->GetStart()));
        EXPECT_TRUE(e.IsAt(o->GetEnd()));
        EXPECT_EQ(o->IsArc(), k.e.IsArc());
    }
}

TEST(ZandroOffset, DisplacedRegionOfAnArcShrunkThroughItsCentre)
{
    // The offset vanishes; the sweeps about the ends meet at the centre.
    const CZandroPt c(0, 0);
    const CZandroPEdge arc(CZandroPt(1000, 0), CZandroPt(0, 1000), true, false, &c);
    CZandroPEdge out[6];
    ASSERT_EQ(CZandroPEdgeList::GetDisplacedRegion(&arc, 1000, out), 5);
    EXPECT_TRUE(out[0].GetStart().IsAt(0, 0));
    EXPECT_TRUE(out[0].GetCenter()->IsAt(0, 1000));
    EXPECT_TRUE(out[2].IsArc() && out[2].IsCW());
    EXPECT_TRUE(out[2].GetStart().IsAt(0, 1000) && out[2].GetEnd().IsAt(1000, 0));
    EXPECT_TRUE(out[4].GetEnd().IsAt(0, 0));
    EXPECT_TRUE(out[4].GetCenter()->IsAt(1000, 0));
    // The pieces carry their boxes.
    EXPECT_FALSE(out[2].BBox().IsImploded());
    EXPECT_EQ(out[2].BBox().maxX, 1000);
    EXPECT_EQ(out[2].BBox().maxY, 1000);
}

TEST(ZandroOffset, SquareShrinksSharpAndGrowsRound)
{
    std::unique_ptr<CZandroPEdgeList> sq(SquareContour(0, 0, 1000, 1000));
    CZandroPolyList::ContourList out;
    sq->Offset(100, false, out);
    ASSERT_EQ(out.GetCount(), 1);
    EXPECT_NEAR(SumArea(out), 800.0 * 800.0, 1.0);
    out.DeleteAll();

    // A clockwise square offset with the reversed flag grows with quarter arcs.
    sq->Reverse();
    sq->Offset(100, true, out);
    ASSERT_EQ(out.GetCount(), 1);
    EXPECT_TRUE(out.GetStart()->Obj()->IsCW());
    const double grown = 1000.0 * 1000.0 + 4 * 1000.0 * 100.0 + 3.14159265358979 * 100.0 * 100.0;
    EXPECT_NEAR(-SumArea(out), grown, 50.0);
    out.DeleteAll();
    // Without the flag a clockwise contour gives nothing.
    sq->Offset(100, false, out);
    EXPECT_EQ(out.GetCount(), 0);
}

TEST(ZandroOffset, SmallSquareVanishesWhenShrunkAndGrowsRound)
{
    std::unique_ptr<CZandroPEdgeList> sq(SquareContour(0, 0, 150, 150));
    CZandroPolyList::ContourList out;
    sq->Offset(100, false, out);
    EXPECT_EQ(out.GetCount(), 0);
    sq->Offset(-100, false, out);
    ASSERT_EQ(out.GetCount(), 1);
    EXPECT_NEAR(SumArea(out), 150.0 * 150.0 + 4 * 150.0 * 100.0 + 3.14159265358979 * 1e4, 50.0);
    out.DeleteAll();
}

TEST(ZandroOffset, DumbbellSplitsInTwoWhenShrunk)
{
    const CZandroPt pts[12] = {{0, 0},       {1000, 0},    {1000, 425}, {2000, 425}, {2000, 0},    {3000, 0},
                               {3000, 1000}, {2000, 1000}, {2000, 575}, {1000, 575}, {1000, 1000}, {0, 1000}};
    CZandroPEdgeList bell(pts, 12);
    CZandroPolyList::ContourList out;
    bell.Offset(100, false, out);
    EXPECT_EQ(out.GetCount(), 2);
    out.DeleteAll();
}

TEST(ZandroSize, SquareSizedOutAndIn)
{
    CZandroPolyList l;
    l.Add(new CZandroPoly(CZandroRect(0, 0, 1000, 1000)));
    std::unique_ptr<CZandroPolyList> grown(l.Size(-100, 6));
    ASSERT_TRUE(grown);
    ASSERT_EQ(grown->NumPolys(), 1);
    const CZandroRect b = grown->GetFirstPoly()->BBox();
    EXPECT_EQ(b.maxX - b.minX, 1200);
    EXPECT_EQ(b.maxY - b.minY, 1200);
    for (int d : {500, 600})
        EXPECT_EQ(l.Size(d, 6), nullptr) << d;
    std::unique_ptr<CZandroPolyList> shrunk(l.Size(100, 6));
    ASSERT_TRUE(shrunk);
    EXPECT_NEAR(shrunk->Area(), 640000.0, 1.0);
}

TEST(ZandroSize, PolygonSizeAndMergeOfNeighbours)
{
    CZandroPoly small(CZandroRect(0, 0, 100, 100));
    EXPECT_EQ(small.Size(50), nullptr);
    std::unique_ptr<CZandroPolyList> g(small.Size(-50));
    ASSERT_TRUE(g);
    ASSERT_EQ(g->NumPolys(), 1);
    EXPECT_EQ(g->GetFirstPoly()->BBox().Width(), 200);

    CZandroPolyList two;
    two.Add(new CZandroPoly(CZandroRect(0, 0, 1000, 1000)));
    two.Add(new CZandroPoly(CZandroRect(1100, 0, 2100, 1000)));
    std::unique_ptr<CZandroPolyList> m(two.Size(-60, 6));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->NumPolys(), 1);
    std::unique_ptr<CZandroPolyList> same(two.SizeBoundaryVoids(-60, -60, 6));
    EXPECT_NEAR(same->Area(), m->Area(), 1.0);
}

TEST(ZandroSize, VoidsGrowWhenThePolygonShrinks)
{
    CZandroPoly* p = new CZandroPoly(CZandroRect(0, 0, 3000, 3000));
    const CZandroPt pts[4] = {{1000, 1000}, {1000, 2000}, {2000, 2000}, {2000, 1000}};
    p->AddVoid(new CZandroPEdgeList(pts, 4));
    CZandroPolyList l;
    l.Add(p);
    std::unique_ptr<CZandroPolyList> s(l.SizeVoids(100, 6));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->NumPolys(), 1);
    EXPECT_EQ(s->GetFirstPoly()->NumVoids(), 1);
    EXPECT_LT(s->Area(), 8000000.0 - 300000.0);
    std::unique_ptr<CZandroPolyList> pins(l.PinHoles(1000));
    EXPECT_EQ(pins->NumPolys(), 1);
    std::unique_ptr<CZandroPolyList> none(l.PinHoles(999));
    EXPECT_EQ(none->NumPolys(), 0);
}

TEST(ZandroSize, DeleteTooSmallKeepsWideStrips)
{
    CZandroPolyList l;
    l.Add(new CZandroPoly(CZandroRect(0, 0, 90, 2000)));
    // What survives the shrink must still be wider than a sliver (20).
    l.Add(new CZandroPoly(CZandroRect(500, 0, 630, 2000)));
    l.DeleteTooSmall(50);
    ASSERT_EQ(l.NumPolys(), 1);
    EXPECT_EQ(l.GetFirstPoly()->BBox().minX, 500);
}

TEST(ZandroSize, ExposeVoidsLeavesNoVoid)
{
    CZandroPoly* p = new CZandroPoly(CZandroRect(0, 0, 3000, 3000));
    const CZandroPt v1[4] = {{500, 500}, {500, 1000}, {1000, 1000}, {1000, 500}};
    const CZandroPt v2[4] = {{1800, 1800}, {1800, 2500}, {2500, 2500}, {2500, 1800}};
    p->AddVoid(new CZandroPEdgeList(v1, 4));
    p->AddVoid(new CZandroPEdgeList(v2, 4));
    CZandroPolyList l;
    l.Add(p);
    const double before = l.Area();
    EXPECT_TRUE(l.ExposeVoids());
    EXPECT_GE(l.NumPolys(), 2);
    for (auto* n = l.GetFirst(); n; n = l.GetNext(n))
        EXPECT_EQ(n->Obj()->NumVoids(), 0);
    EXPECT_NEAR(l.Area(), before, 5.0);
}

// Each cut of a staircase opens one void only: the work grows with the voids, and so must the bound.
TEST(ZandroSize, ExposeVoidsOpensAStaircaseOfTwoThousandVoids)
{
    const int n = 2000;
    const int pitch = 400, side = 200, size = pitch * n + 2 * pitch;
    CZandroPoly* p = new CZandroPoly(CZandroRect(0, 0, size, size));
    for (int i = 0; i < n; ++i) {
        const int x = pitch + pitch * i, y = pitch + pitch * i;
        const CZandroPt v[4] = {{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}};
        p->AddVoid(new CZandroPEdgeList(v, 4));
    }
    CZandroPolyList l;
    l.Add(p);
    const double before = l.Area();
    EXPECT_NEAR(before, double(size) * size - double(n) * side * side, 5.0);
    EXPECT_TRUE(l.ExposeVoids());
    for (auto* node = l.GetFirst(); node; node = l.GetNext(node))
        EXPECT_EQ(node->Obj()->NumVoids(), 0);
    EXPECT_NEAR(l.Area(), before, 50.0);
}

TEST(ZandroSize, EqualWithinTolerance)
{
    CZandroPolyList a, b;
    a.Add(new CZandroPoly(CZandroRect(0, 0, 1000, 1000)));
    b.Add(new CZandroPoly(CZandroRect(0, 0, 1000, 1010)));
    CZandroPolyList c;
    c.Add(new CZandroPoly(CZandroRect(0, 0, 1000, 1050)));
    EXPECT_TRUE(a.Equal(a, 0));
    EXPECT_TRUE(a.Equal(b, 30));
    EXPECT_FALSE(a.Equal(c, 20));
    EXPECT_TRUE(a.Contains(&a, 3));
}

TEST(ZandroSize, OrderPolygonsByAngleAroundTheCentre)
{
    CZandroPolyList l;
    l.Add(new CZandroPoly(CZandroRect(-1100, -100, -900, 100)));  // west
    l.Add(new CZandroPoly(CZandroRect(900, -100, 1100, 100)));  // east
    l.Add(new CZandroPoly(CZandroRect(-100, 900, 100, 1100)));  // north
    l.Add(new CZandroPoly(CZandroRect(-100, -1100, 100, -900)));  // south
    l.OrderPolygons();
    const double want[4] = {0.0, 90.0, 180.0, 270.0};
    int i = 0;
    for (auto* n = l.GetFirst(); n; n = l.GetNext(n))
        EXPECT_NEAR(n->Obj()->GetScratch(), want[i++], 1e-9);
}

TEST(ZandroOffset, RepeatedVertexDoesNotBreakTheOffset)
{
    const CZandroPt pts[5] = {{0, 0}, {1000, 0}, {1000, 1000}, {1000, 1000}, {0, 1000}};
    CZandroPoly p(pts, 5);
    for (int d : {-100, 100}) {
        std::unique_ptr<CZandroPolyList> s(p.Size(d));
        ASSERT_TRUE(s) << d;
        ASSERT_EQ(s->NumPolys(), 1) << d;
    }
    // Chords of an arc never repeat a vertex.
    CZandroPoly track(CZandroPt(0, 0), CZandroPt(5000, 3000), 2000);
    CZandroPEdgeList chords(track.GetOutline(), 30.0);
    for (auto* n = chords.GetFirst(); n; n = chords.GetNext(n))
        EXPECT_FALSE(n->Obj()->GetStart().IsAt(n->Obj()->GetEnd()));
}
