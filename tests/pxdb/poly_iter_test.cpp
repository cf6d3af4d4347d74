// Walking a polygon's outline point by point.
#include <vector>

#include "PxdbFixture.h"
#include "pxdb/PolyPntIter.h"
#include "pxdb/Pxdb.h"

using namespace pxdb;

namespace {

using PolyPntIterTest = PxdbTest;

// Drains the iterator from where it stands. It is taken by reference, so the caller's iterator is
// left at the end, and the size limit keeps one that never finishes from hanging the test.
std::vector<TPt<int>> Walk(CPolyPntIter& it)
{
    std::vector<TPt<int>> pts;
    TPt<int> p;
    while (it.Next(p) && pts.size() < 10000)
        pts.push_back(p);
    return pts;
}

TEST_F(PolyPntIterTest, StraightCornersComeAsTheyAre)
{
    CPolyCrn a(TPt<int>(0, 0)), b(TPt<int>(10, 0)), c(TPt<int>(10, 10));
    CPolygon poly;
    for (CPolyCrn* k : {&a, &b, &c})
        poly.AddCorner(k);
    CPolyPntIter it(poly);
    EXPECT_STREQ(it.GetClassNameA(), "CPolyPntIter");
    // The outline is not closed for the caller: the first corner is not repeated at the end.
    const std::vector<TPt<int>> want = {TPt<int>(0, 0), TPt<int>(10, 0), TPt<int>(10, 10)};
    EXPECT_EQ(Walk(it), want);
    // A finished iterator stays finished until Rewind is called.
    EXPECT_TRUE(Walk(it).empty());
    it.Rewind();
    CPolyPntIter copy(it);
    EXPECT_EQ(Walk(copy), want);

    CPolygon empty;
    CPolyPntIter none(empty);
    EXPECT_TRUE(Walk(none).empty());
}

TEST_F(PolyPntIterTest, ArcsBecomeChordPoints)
{
    // The middle corner is marked as an arc centre and is not itself a point of the outline. Start
    // and end lie 1000 units either side of it, so the arc is a half circle.
    CPolyCrn s(TPt<int>(1000, 0)), ctr(TPt<int>(0, 0), true), e(TPt<int>(-1000, 0));
    CPolygon poly;
    for (CPolyCrn* k : {&s, &ctr, &e})
        poly.AddCorner(k);
    CPolyPntIter it(poly);
    const std::vector<TPt<int>> pts = Walk(it);
    ASSERT_GT(pts.size(), 3u);
    // At most BUFFER chord points come from the arc, plus room for its two end corners.
    ASSERT_LE(pts.size(), (std::size_t)CPolyPntIter::BUFFER + 2);
    EXPECT_EQ(pts.front(), TPt<int>(1000, 0));
    EXPECT_EQ(pts.back(), TPt<int>(-1000, 0));
    for (const TPt<int>& p : pts) {
        EXPECT_GE(p.y, 0);  // counter-clockwise: over the top
        // Points are rounded to whole units, so their distance from the centre may be off by up to
        // one.
        EXPECT_NEAR(std::hypot(p.x, p.y), 1000.0, 1.0);
    }
    // The polygon points at this corner, so the change reaches it without adding the corner again,
    // but the walk has to be started afresh.
    ctr.SetCW(true);
    it.Rewind();
    for (const TPt<int>& p : Walk(it))
        EXPECT_LE(p.y, 0);

    // An arc with nothing before it or two arcs in a row give no chord points.
    CPolyCrn lone(TPt<int>(0, 0), true);
    CPolygon odd;
    odd.AddCorner(&lone);
    CPolyPntIter oddIt(odd);
    EXPECT_TRUE(Walk(oddIt).empty());
}

}  // namespace
