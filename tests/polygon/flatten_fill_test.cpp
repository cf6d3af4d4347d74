// Flattening of mixed polarity, sector merge, fill lines, star-burst wedges, the minimum
// circle, contour queries and distances.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

#include "core/Exceptions.h"
#include "libs/polygon/ZandroPoly.h"

namespace {
// The caller owns the returned polygon until a list's Add takes it over. With neg set it counts as
// clear area, which cuts the dark shapes added before it.
CZandroPoly* FillSq(int x0, int y0, int x1, int y1, bool neg = false)
{
    CZandroPoly* p = new CZandroPoly(CZandroRect(x0, y0, x1, y1));
    p->SetNeg(neg);
    return p;
}

// A grid of n separate small squares.
void AddPads(CZandroPolyList& l, int n, int w, int h, int pitch)
{
    // The grid is as near square as n allows: 10,500 pads give ceil(102.47) = 103 columns, and i /
    // cols runs over 102 rows. Pads stay separate while the pitch exceeds both w and h.
    const int cols = (int)std::ceil(std::sqrt((double)n));
    for (int i = 0; i < n; ++i)
        l.Add(FillSq((i % cols) * pitch, (i / cols) * pitch, (i % cols) * pitch + w, (i / cols) * pitch + h));
}
}  // namespace

TEST(ZandroFlatten, DarkClearDarkGivesHoleAndIsland)
{
    CZandroPolyList l;
    // The order of Add is the painting order: the clear square cuts the first dark one, and the
    // last square is laid into the hole. Added before the clear one, the small square would vanish
    // with the cut.
    l.Add(FillSq(0, 0, 3000, 3000));
    l.Add(FillSq(1000, 1000, 2000, 2000, true));
    l.Add(FillSq(1300, 1300, 1700, 1700));
    EXPECT_TRUE(l.ContainsNeg());
    l.FlattenBXData();
    EXPECT_FALSE(l.ContainsNeg());
    // The frame with its void is one polygon. The island touches it nowhere and so stays a second
    // one, 9,000,000 - 1,000,000 + 160,000 in total.
    ASSERT_EQ(l.NumPolys(), 2);
    int voids = 0;
    for (auto* n = l.GetFirst(); n; n = l.GetNext(n)) {
        EXPECT_FALSE(n->Obj()->IsNeg());
        voids += n->Obj()->NumVoids();
    }
    EXPECT_EQ(voids, 1);
    EXPECT_NEAR(l.Area(), 9000000.0 - 1000000.0 + 160000.0, 1.0);
}

TEST(ZandroFlatten, LeadingClearIgnoredTrailingClearCuts)
{
    CZandroPolyList l;
    // At this point there is nothing dark to cut, so the next square keeps its full 2,000,000. The
    // last clear one overlaps it from x = 1500 to 2000 and takes 500,000.
    l.Add(FillSq(0, 0, 1000, 1000, true));
    l.Add(FillSq(0, 0, 2000, 1000));
    l.Add(FillSq(1500, 0, 2500, 1000, true));
    l.FlattenBXData();
    EXPECT_NEAR(l.Area(), 1500000.0, 1.0);

    CZandroPolyList clearOnly;
    clearOnly.Add(FillSq(0, 0, 1000, 1000, true));
    clearOnly.FlattenBXData();
    EXPECT_TRUE(clearOnly.IsEmpty());

    CZandroPolyList dark;
    dark.Add(FillSq(0, 0, 1000, 1000));
    dark.Add(FillSq(500, 0, 1500, 1000));
    dark.FlattenBXData();
    ASSERT_EQ(dark.NumPolys(), 1);
    EXPECT_NEAR(dark.Area(), 1500000.0, 1.0);
}

TEST(ZandroFlatten, SectorsByOrientationAndCount)
{
    // 10,000 polygons, 70% vertical: six vertical strips.
    CZandroPolyList::PolyList polys;
    // Columns are 100 apart and rows 300, so neither the 20 by 200 uprights nor the 50 by 50
    // squares touch a neighbour. Seven columns of every ten hold uprights.
    for (int i = 0; i < 10000; ++i) {
        const int x = (i % 100) * 100, y = (i / 100) * 300;
        polys.Add(i % 10 < 7 ? FillSq(x, y, x + 20, y + 200) : FillSq(x, y, x + 50, y + 50));
    }
    CZandroRect box;
    EXPECT_EQ(CZandroPolyList::DetermineOrientationAndBBox(polys, box), Zandro_VERTICAL);
    CZandroRect* rects = nullptr;
    // The call allocates the array and hands it over through rects, so it needs delete[] before
    // the pointer is reused for the squares below.
    EXPECT_EQ(CZandroPolyList::MakeSectorBBoxes(polys, rects), 6);
    EXPECT_EQ(rects[0].minX, box.minX);
    EXPECT_EQ(rects[5].maxX, box.maxX);
    // Neighbouring strips share no coordinate: each starts one unit after the last one ends, while
    // the outer strips keep the limits of the whole box.
    EXPECT_EQ(rects[1].minX, rects[0].maxX + 1);
    delete[] rects;
    auto* sectors = CZandroPolyList::MakeSectorLists(polys);
    ASSERT_TRUE(sectors);
    EXPECT_EQ(sectors->GetCount(), 6);
    // The polygons move into the sector lists and are not copied, so the source ends empty. The
    // sum of 10,000 below shows that none is lost or listed twice.
    EXPECT_TRUE(polys.IsEmpty());
    int total = 0;
    for (auto* s = sectors->GetStart(); s; s = sectors->GetNext(s))
        total += s->Obj()->GetCount();
    EXPECT_EQ(total, 10000);
    CZandroPolyList::PolyList none;
    CZandroPolyList::SectorMergeAbort(sectors, none);
    // The abort clears the caller's pointer, so the sector lists can't be reached through it
    // afterwards.
    EXPECT_EQ(sectors, nullptr);

    // 20,000 squares: 11 sectors asked, a 3 by 3 grid made.
    CZandroPolyList::PolyList squares;
    for (int i = 0; i < 20000; ++i)
        squares.Add(FillSq((i % 150) * 100, (i / 150) * 100, (i % 150) * 100 + 50, (i / 150) * 100 + 50));
    EXPECT_EQ(CZandroPolyList::MakeSectorBBoxes(squares, rects), 9);
    delete[] rects;
    CZandroPolyList::PolyList few;
    few.Add(FillSq(0, 0, 10, 10));
    // A single polygon isn't worth splitting: the answer is null, which a caller has to check
    // before walking the sectors.
    EXPECT_EQ(CZandroPolyList::MakeSectorLists(few), nullptr);
    // These bare lists are emptied by hand, polygon by polygon. PopObj gives null once the list is
    // empty, which ends the loop.
    while (CZandroPoly* p = squares.PopObj())
        delete p;
    while (CZandroPoly* p = few.PopObj())
        delete p;
}

TEST(ZandroFlatten, SectorMergeOfManyPadsKeepsThemApartAndThreadsDoNotDisturbEachOther)
{
    // Each run builds its own list and writes to its own two results, so any disturbance between
    // the threads must come from state inside the library. The results are read after both joins.
    auto run = [](double& area, int& count) {
        CZandroPolyList l;
        AddPads(l, 10500, 40, 40, 100);
        l.FlattenBXData();
        area = l.Area();
        count = l.NumPolys();
    };
    double a1 = 0, a2 = 0;
    int c1 = 0, c2 = 0;
    // std::thread copies its arguments, so the reference parameters need std::ref to reach a1 and
    // c1.
    std::thread t1(run, std::ref(a1), std::ref(c1));
    std::thread t2(run, std::ref(a2), std::ref(c2));
    t1.join();
    t2.join();
    EXPECT_EQ(c1, 10500);
    EXPECT_EQ(c2, 10500);
    EXPECT_NEAR(a1, 10500 * 1600.0, 1.0);
    EXPECT_NEAR(a2, a1, 1e-6);
}

TEST(ZandroFill, FillLinesAndTheirStart)
{
    CZandroPolyList l;
    l.Add(FillSq(0, 200, 1000, 1250));
    // The unique_ptr frees the list itself; the edges are held as raw pointers, hence the
    // DeleteAll before it goes out of scope.
    std::unique_ptr<TZandroList<CZandroPEdge*>> lines(l.FillHoriz(100, 0, true));
    ASSERT_TRUE(lines);
    // Lines lie on multiples of the pitch, starting above min y: the box begins at 200, itself a
    // multiple, yet the first line is at 300.
    EXPECT_EQ(lines->GetStart()->Obj()->GetStart().y, 300);
    EXPECT_EQ(l.GetEdgeTree(), nullptr);
    EXPECT_EQ(lines->GetCount(), 10);  // 300 .. 1200
    for (auto* n = lines->GetStart(); n; n = lines->GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        EXPECT_EQ(e->GetStart().y, e->GetEnd().y);
        EXPECT_NEAR(std::abs(e->GetEnd().x - e->GetStart().x), 1000, 2);
    }
    lines->DeleteAll();

    // Centred lines: a box 1,050 high with pitch 100 starts 25 above min y.
    std::unique_ptr<TZandroList<CZandroPEdge*>> centred(l.FillHoriz(100, 0, false));
    ASSERT_TRUE(centred);
    // Ten pitches cover 1,000 of the 1,050, and the 50 left over is shared between both ends: 200
    // + 25 = 225.
    EXPECT_EQ(centred->GetStart()->Obj()->GetStart().y, 225);
    centred->DeleteAll();

    CZandroPolyList neg;
    // A negative min y checks the rounding direction. -250 / 100 must round down to -3, and one
    // step up gives -200; truncating to -2 would start the lines at -100.
    neg.Add(FillSq(-1000, -250, 0, 250));
    std::unique_ptr<TZandroList<CZandroPEdge*>> nl(neg.FillHoriz(100, 0, true));
    ASSERT_TRUE(nl);
    EXPECT_EQ(nl->GetStart()->Obj()->GetStart().y, -200);
    nl->DeleteAll();

    CZandroPolyList empty;
    EXPECT_EQ(empty.FillHoriz(100, 0, true), nullptr);
    EXPECT_EQ(empty.GetNodeTree(), nullptr);
}

TEST(ZandroFill, ZeroStepEndsWithTheLibraryException)
{
    CZandroPolyList l;
    l.Add(FillSq(0, 0, 1000, 1000));
    // A step of zero or less would never reach the top of the box. It must throw in both modes and
    // leave no edge tree behind in the list.
    EXPECT_THROW(l.FillHoriz(0, 0, true), CZandroException);
    EXPECT_THROW(l.FillHoriz(-5, 0, false), CZandroException);
    EXPECT_EQ(l.GetEdgeTree(), nullptr);
}

TEST(ZandroFill, StarBurstWedges)
{
    CZandroPolyList l;
    const CZandroRect R(-1000, -1000, 1000, 1000);
    // A ray of width zero has no area, so nothing is added, not even a degenerate polygon.
    l.AddStarBurstRay(CZandroPt(0, 0), R, 0.0, 0);
    EXPECT_TRUE(l.IsEmpty());
    l.AddStarBurstRay(CZandroPt(0, 0), R, 0.0, 200);
    ASSERT_EQ(l.NumPolys(), 1);
    // The wedge is a triangle from the centre to the box side at x = 1000, where the width of 200
    // spreads to y = -100 and 100.
    const CZandroPEdgeList* w = l.GetFirstPoly()->GetOutline();
    EXPECT_EQ(w->NumEdges(), 3);
    EXPECT_FALSE(w->IsCW());
    EXPECT_EQ(w->BBox().maxX, 1000);
    EXPECT_EQ(w->BBox().minY, -100);
    EXPECT_EQ(w->BBox().maxY, 100);
    // Near a corner the wedge takes the corner as a vertex.
    CZandroPolyList c;
    // The corner lies at 45 degrees, one degree off the ray, so the wedge's sides meet two
    // different box sides. The corner between them becomes the fourth vertex.
    c.AddStarBurstRay(CZandroPt(0, 0), R, 44.0, 400);
    ASSERT_EQ(c.NumPolys(), 1);
    EXPECT_EQ(c.GetFirstPoly()->GetOutline()->NumEdges(), 4);
    EXPECT_TRUE(c.GetFirstPoly()->GetOutline()->FindVertex(CZandroPt(1000, 1000)));
}

TEST(ZandroFill, MinimumCircle)
{
    CZandroPolyList l;
    l.Add(FillSq(-500, -500, 500, 500));
    // The half diagonal is 500 times the square root of 2, or 707.1, rounded to 707.
    EXPECT_EQ(l.FindMinCircle(), 707);
    // A 10 by 10 box: high - low = 2, so the rounded half diagonal at once.
    CZandroPolyList tiny;
    const CZandroPt pts[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    tiny.Add(new CZandroPoly(new CZandroPEdgeList(pts, 4), false));
    EXPECT_EQ(tiny.FindMinCircle(), 7);
}

TEST(ZandroContour, PointInCircleAndClosure)
{
    CZandroPEdgeList sq;
    // The first edge gives both ends, later ones just their new end, and AddLastEdge runs back to
    // the start. The calls must keep this order.
    sq.Add1stEdge(CZandroPt(0, 0), CZandroPt(1000, 0), false, false, nullptr);
    sq.AddEdge(CZandroPt(1000, 1000), false, false, nullptr);
    sq.AddEdge(CZandroPt(0, 1000), false, false, nullptr);
    sq.AddLastEdge(false, false, nullptr);
    EXPECT_DOUBLE_EQ(sq.Area(), 1000000.0);
    // Ten units from the left side still counts as on the contour, eleven as inside. Outside the
    // right side, a point ten units off already answers OUTSIDE.
    EXPECT_EQ(sq.PointIn(CZandroPt(10, 500), false), Zandro_ON);
    EXPECT_EQ(sq.PointIn(CZandroPt(11, 500), false), Zandro_INSIDE);
    EXPECT_EQ(sq.PointIn(CZandroPt(1010, 500), false), Zandro_OUTSIDE);
    // Reversing flips the sign of the area and the direction, but the same point still lies
    // inside.
    sq.Reverse();
    EXPECT_DOUBLE_EQ(sq.Area(), -1000000.0);
    EXPECT_TRUE(sq.IsCW());
    EXPECT_EQ(sq.PointIn(CZandroPt(11, 500), true), Zandro_INSIDE);

    CZandroPEdgeList c99(99, CZandroPt(0, 0)), c100(100, CZandroPt(0, 0));
    EXPECT_EQ(c99.NumEdges(), 8);
    EXPECT_EQ(c100.NumEdges(), 2);
    EXPECT_FALSE(c99.IsCW());
    EXPECT_FALSE(c100.IsCW());
    // The constructor's first number is a radius: (0, 50) is well inside, while (80, 80) is 113
    // from the centre and so outside, though within the bounding box.
    EXPECT_EQ(c100.PointIn(CZandroPt(0, 50), false), Zandro_INSIDE);
    EXPECT_EQ(c100.PointIn(CZandroPt(80, 80), false), Zandro_OUTSIDE);

    // Closure tolerance: 2 closes, 3 does not.
    CZandroPEdgeList open;
    open.Add1stEdge(CZandroPt(0, 0), CZandroPt(100, 0), false, false, nullptr);
    open.AddEdge(CZandroPt(100, 100), false, false, nullptr);
    // The end misses the start by 2 on both axes, 2.83 in a straight line, and still closes; a
    // miss of 3 along x alone doesn't.
    open.AddEdge(CZandroPt(2, 2), false, false, nullptr);
    EXPECT_TRUE(open.IsClosed());
    CZandroPEdgeList open3;
    open3.Add1stEdge(CZandroPt(0, 0), CZandroPt(100, 0), false, false, nullptr);
    open3.AddEdge(CZandroPt(3, 0), false, false, nullptr);
    EXPECT_FALSE(open3.IsClosed());

    // A single full circle of radius 50 is cut into two halves; one of radius 2 is left.
    CZandroPEdgeList full;
    const CZandroPt ctr(0, 0);
    // Start and end coincide, so the arc flag and the centre are what make this a circle. Its
    // radius is the distance from the ends to ctr.
    full.Add1stEdge(CZandroPt(50, 0), CZandroPt(50, 0), true, false, &ctr);
    full.Close();
    EXPECT_EQ(full.NumEdges(), 2);
    CZandroPEdgeList dot;
    dot.Add1stEdge(CZandroPt(2, 0), CZandroPt(2, 0), true, false, &ctr);
    dot.Close();
    EXPECT_EQ(dot.NumEdges(), 1);
    std::unique_ptr<CZandroPEdgeList> empty(CZandroPEdgeList().Scale(CZandroPt(2, 2), CZandroPt(0, 0)));
    EXPECT_EQ(empty, nullptr);
}

TEST(ZandroDistance, SignedDistancesOfPointsAndPolygons)
{
    CZandroPoly sq(CZandroRect(0, 0, 1000, 1000));
    CZandroPt q;
    // Up to ten units off, the distance is 0 and the nearest point is the asked point itself. At
    // eleven the true distance and the point on the side come back. Inside, the distance is
    // negative.
    EXPECT_DOUBLE_EQ(sq.DDist(CZandroPt(1010, 500), q), 0.0);
    EXPECT_TRUE(q.IsAt(1010, 500));
    EXPECT_DOUBLE_EQ(sq.DDist(CZandroPt(1011, 500), q), 11.0);
    EXPECT_TRUE(q.IsAt(1000, 500));
    EXPECT_DOUBLE_EQ(sq.DDist(CZandroPt(500, 500), q), -500.0);

    CZandroPoly* framed = new CZandroPoly(CZandroRect(0, 0, 3000, 3000));
    // The void runs clockwise, opposite to the outline. Its inside counts as outside the material,
    // so a point 30 into it is a positive 30 away.
    const CZandroPt pts[4] = {{1000, 1000}, {1000, 2000}, {2000, 2000}, {2000, 1000}};
    framed->AddVoid(new CZandroPEdgeList(pts, 4));
    EXPECT_DOUBLE_EQ(framed->DDist(CZandroPt(1030, 1500), q), 30.0);
    CZandroPoly island(CZandroRect(1300, 1300, 1700, 1700));
    CZandroPt a, b;
    EXPECT_DOUBLE_EQ(island.DDist(*framed, a, b), 300.0);
    CZandroPoly inMaterial(CZandroRect(200, 200, 400, 400));
    EXPECT_LT(inMaterial.DDist(*framed, a, b), 0.0);
    CZandroPoly overlapping(CZandroRect(900, 900, 1100, 1100));
    EXPECT_TRUE(overlapping.IsCloserThan(*framed, 0));
    EXPECT_TRUE(framed->Touching(overlapping));
    EXPECT_FALSE(framed->Touching(island));

    CZandroPolyList empty;
    CZandroPt untouched(7, 7);
    // With no polygon to measure, the answer is the largest double or int, and the output point
    // keeps its old value.
    EXPECT_EQ(empty.DDist(CZandroPt(0, 0), untouched, nullptr), 1.7976931348623157e308);
    EXPECT_TRUE(untouched.IsAt(7, 7));
    EXPECT_EQ(empty.Dist(CZandroPt(0, 0), untouched, nullptr), 2147483647);
    CZandroPolyList one;
    // The list now owns framed, and framed its void, so neither is deleted here.
    one.Add(framed);
    EXPECT_TRUE(one.WithinDistance(CZandroPt(3050, 100), 50.0));
    EXPECT_FALSE(one.WithinDistance(CZandroPt(3061, 100), 50.0));
    // The line at y = 500 passes below the void, so the width is the full 3000.
    EXPECT_NEAR(one.Width(CZandroPt(-10, 500), CZandroPt(10, 500)), 3000.0, 1.0);
}

TEST(ZandroContainer, ListBasics)
{
    CZandroPolyList l;
    EXPECT_EQ(l.Area(), 0.0);
    EXPECT_EQ(l.GetLargest(), nullptr);
    EXPECT_EQ(l.NumberOfPt(CZandroPt(0, 0)), -1);
    EXPECT_EQ(l.NumberThePolys(5), 5);
    EXPECT_EQ(l.Scale(CZandroPt(2, 2)), nullptr);
    CZandroPoly* a = FillSq(0, 0, 100, 100);
    CZandroPoly* b = FillSq(1000, 0, 1100, 100);
    l.Add(a);
    l.Add(b);
    // Both squares have the same area; the first one added wins.
    EXPECT_EQ(l.GetLargest(), a);
    // Numbering starts at the given value and returns the last number used, so b gets 6. On the
    // empty list above, the start value came back unchanged.
    EXPECT_EQ(l.NumberThePolys(5), 6);
    EXPECT_EQ(l.NumberOfPt(CZandroPt(1050, 50)), 6);
    CZandroPolyList src;
    src.Add(FillSq(0, 0, 10, 10, true));
    // Concatenate moves the polygons over and leaves the source empty, with its box reset.
    l.Concatenate(&src);
    EXPECT_TRUE(l.ContainsNeg());
    EXPECT_TRUE(src.IsEmpty());
    EXPECT_TRUE(src.BBox().IsImploded());
    l.ToggleNeg();
    // Toggling turns the added clear square dark but a and b clear, so the list still contains
    // negatives.
    EXPECT_TRUE(l.ContainsNeg());
    // Remove unlinks the polygon and hands back its list node; the caller must delete both.
    auto* n = l.Remove(a);
    ASSERT_TRUE(n);
    delete a;
    delete n;
    EXPECT_EQ(l.NumPolys(), 2);
    // The square taken from src still starts at x = 0, so the box keeps that limit without a.
    EXPECT_EQ(l.BBox().minX, 0);
}

namespace {
// A triangle with its apex at the origin, sides of 10,000 along 0 and `angle` degrees; the copper
// is a large block with the same wedge cut out (the wedge's two sides run along the copper).
bool AcidTrap(double angle)
{
    const CZandroPt apex(0, 0), a(10000, 0);
    const CZandroPt b = CZandroPt(10000, 0).Rotate(apex, angle, false);
    const CZandroPt tri[3] = {apex, a, b};
    CZandroPoly gap(tri, 3);
    const CZandroPt cu[5] = {apex, b, CZandroPt(-20000, 20000), CZandroPt(-20000, -20000), a};
    CZandroPEdgeList* outline = new CZandroPEdgeList(cu, 5);
    // The outline is brought to counter-clockwise before it becomes a polygon, whatever angle the
    // wedge has.
    if (outline->IsCW())
        outline->Reverse();
    CZandroPoly copper(outline, false);
    return gap.ValidAcidTrap(2.0, 30.0, copper);
}
}  // namespace

TEST(ZandroShapeTests, AcidTrapAngleLimit)
{
    // The limit of 30 degrees is inclusive.
    EXPECT_TRUE(AcidTrap(30.0));
    EXPECT_FALSE(AcidTrap(31.0));
}

TEST(ZandroShapeTests, PointsInsideAndPanelShape)
{
    // An L shape: its box centre lies outside, the scan line finds the longest run inside.
    const CZandroPt pts[6] = {{0, 0}, {3000, 0}, {3000, 1000}, {1000, 1000}, {1000, 3000}, {0, 3000}};
    // The box centre (1500, 1500) falls in the notch, so a plain centre point would fail here.
    CZandroPoly L(pts, 6);
    const CZandroPt mid = L.GetMidPtIn();
    EXPECT_TRUE(L.PointInPoly(&mid));
    const CZandroPt in = L.GetPtIn();
    EXPECT_TRUE(L.PointInPoly(&in));
    CZandroPoly sq(CZandroRect(-500, -500, 500, 500));
    std::unique_ptr<CZandroPolyList> swept(sq.BuildPanelPoly(CZandroPt(0, 0), CZandroPt(5000, 0)));
    ASSERT_TRUE(swept);
    ASSERT_EQ(swept->NumPolys(), 1);
    // The square sweeps from x = -500 to 5500, which makes one piece 6000 long and 1000 high.
    EXPECT_NEAR(swept->Area(), 6000.0 * 1000.0, 1.0);
}
