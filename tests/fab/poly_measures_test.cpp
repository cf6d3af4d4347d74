// Geometric judgements on design data: equivalence within a tolerance, circles and rectangles among
// polygons, the polygon at a pad, nodes on flashes, coverage, nearest points, corner fillets,
// rotation matches, aperture bridges and polygon similarity.
#include <cmath>

#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "fab/ItemPolys.h"
#include "fab/PolyItemConvert.h"
#include "fab/PolyMeasures.h"
#include "layers/LayerFixture.h"
#include "libs/polygon/ZandroNode.h"
#include "libs/polygon/ZandroPEdge.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/GerberItems.h"
#include "geom/Polygon.h"

namespace {

// The square has its lowest corner at (x, y). The list comes back owned by the caller and holds
// one polygon, which the tests reach through GetFirstPoly.
std::unique_ptr<CZandroPolyList> Square(int x, int y, int side)
{
    return RctToPolyList(TRct<int>(x, y, x + side, y + side));
}

// The corner lists passed in do not repeat their first point. The result is a bare pointer, so a
// caller must take it over at once, either in a unique_ptr or by handing it to a list's Add.
CZandroPoly* Poly(std::initializer_list<CZandroPt> pts)
{
    std::vector<CZandroPt> v(pts);
    return new CZandroPoly(new CZandroPEdgeList(v.data(), static_cast<int>(v.size())), false);
}

// Gives the tests that need real items a fresh layer table and its layer 0. The purely geometric
// tests use plain TEST and do without it.
class PolyMeasuresTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
    }
    // Repeated calls put their flashes at the same spot, (1000, 2000), so a test can describe
    // nodes by their offset from that centre alone. The item is read back as the layer's last one,
    // so it must be fetched before anything else is added.
    CDbItem* FlashOf(int shape, int w, int h)
    {
        const int d = Apertures().FindOrAddShape(shape, w, h, 0, 0, true);
        EXPECT_TRUE(m_layer->AddFlash(TPt<int>(1000, 2000), d, 0, 0, 0, false));
        return m_layer->GetLastItem();
    }
    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
};

}  // namespace

TEST(PolyMeasures, EquivalenceWithinATolerance)
{
    auto a = Square(0, 0, 10000);
    auto same = Square(0, 0, 10000);
    // Moving the square up by 4 leaves strips 4 high at the bottom and the top, which is below the
    // tolerance of 10 used here.
    auto nudged = Square(0, 4, 10000);  // a 4-wide sliver on two sides
    // Here the strips are 500 high, far above the tolerance.
    auto moved = Square(0, 500, 10000);
    CZandroPolyList empty;
    EXPECT_TRUE(IsEquivalentWithin(a.get(), same.get(), 10));
    EXPECT_TRUE(IsEquivalentWithin(a.get(), nudged.get(), 10));
    EXPECT_FALSE(IsEquivalentWithin(a.get(), moved.get(), 10));
    // An empty list is not equivalent to a filled one, and a null list is answered with false
    // rather than being an error.
    EXPECT_FALSE(IsEquivalentWithin(a.get(), &empty, 10));
    EXPECT_FALSE(IsEquivalentWithin(nullptr, a.get(), 10));
}

// The search reaches a quarter of the pad size around the point. With size 200 that is 50, so a
// point 30 outside the right edge finds the square and one 80 outside does not.
TEST(PolyMeasures, PolygonAtAPad)
{
    auto list = Square(0, 0, 10000);
    CZandroPoly* square = list->GetFirstPoly();
    const struct {
        const char* name;
        TPt<int> at;
        int size;
        bool found;
    } cases[] = {
        {"inside", {5000, 5000}, 1, true},
        {"size 1 outside: no touching test", {10005, 5000}, 1, false},
        {"size 3 outside: a disc too small to test", {10005, 5000}, 3, false},
        {"a quarter of the pad size reaches the square", {10030, 5000}, 200, true},
        {"half the pad size would, a quarter does not", {10080, 5000}, 200, false},
    };
    // The pointer itself is compared: the function has to return the list's own polygon, not an
    // equal copy, and null when nothing is found.
    for (const auto& c : cases)
        EXPECT_EQ(FindPolyAtPad(*list, c.at, c.size), c.found ? square : nullptr) << c.name;
}

// The cases sit on both sides of each limit. The round flash of 100 has a radius of 50 and a
// margin of 10 with the limit itself excluded, so 59 is on and 60 is off. The moire is accepted
// only up to 50 from its centre although its size is 1000.
TEST_F(PolyMeasuresTest, NodesOnFlashes)
{
    CDbItem* round = FlashOf(ApShapeRound, 100, 0);
    CDbItem* donut = FlashOf(ApShapeDonut, 100, 50);
    CDbItem* moire = FlashOf(ApShapeMoire, 1000, 1000);
    // A 300 by 100 oblong has its cap centres 100 from the middle and ends at 150. With the margin
    // of 10 a node at 161 is therefore just past the cap.
    CDbItem* oblong = FlashOf(ApShapeOblong, 300, 100);
    // The half diagonals are 100 and 50. For (50, 25) the sum 50/100 + 25/50 is exactly 1, on the
    // edge. For (52, 26) it is 1.04, less than 2 units outside and already refused, so the margin
    // of the round shapes does not apply here.
    CDbItem* diamond = FlashOf(ApShapeDiamond, 200, 100);
    const struct {
        const char* name;
        CDbItem* flash;
        int dx, dy;
        bool on;
    } cases[] = {
        {"round: 59 away", round, 59, 0, true},
        {"round: 60 away", round, 60, 0, false},
        {"donut: 59 away", donut, 0, 59, true},
        {"donut: 60 away", donut, 0, 60, false},
        {"moire: 50 away", moire, 50, 0, true},
        {"moire: 51 away", moire, 0, 51, false},
        {"oblong: in the straight part", oblong, 100, 59, true},
        {"oblong: in the end cap", oblong, 150, 0, true},
        {"oblong: past the end cap", oblong, 161, 0, false},
        {"diamond: on an edge", diamond, 50, 25, true},
        {"diamond: just outside an edge", diamond, 52, 26, false},
    };
    for (const auto& c : cases) {
        const CZandroNode node(1000 + c.dx, 2000 + c.dy);
        EXPECT_EQ(FlashContainsNode(node, *c.flash), c.on) << c.name;
    }
}

TEST(PolyMeasures, CirclesAndRectangles)
{
    TPt<int> centre;
    int diameter = 0;
    auto square = Square(0, 0, 1000);
    // The outputs are not looked at after a refusal; only the return value counts.
    EXPECT_FALSE(IsRoundPoly(*square->GetFirstPoly(), 10, centre, diameter));

    CZandroPEdgeList circle;
    const CZandroPt c(500, 700);
    // Two half circles about (500, 700) make the contour: this one runs from x = 0 to x = 1000,
    // and AddLastEdge goes back to the start about the same centre. The radius is 500, hence the
    // diameter of 1000 below.
    circle.Add1stEdge(CZandroPt(0, 700), CZandroPt(1000, 700), true, true, &c);
    circle.AddLastEdge(true, true, &c);
    ASSERT_EQ(circle.NumEdges(), 2);
    EXPECT_TRUE(IsRoundContour(circle, 10, centre, diameter));
    EXPECT_EQ(centre, TPt<int>(500, 700));
    EXPECT_EQ(diameter, 1000);

    // A 4000 x 1000 rectangle turned by 30 degrees about (10000, 20000).
    CZandroPoly turned(CZandroPt(10000, 20000), 4000, 1000, 30.0);
    // The rotation comes back in thousandths of a degree, so 30 degrees reads as 30000 and the
    // slack of 20 is 0.02 degrees. The slack of 1 on the lengths leaves room for coordinate
    // rounding.
    int width = 0, height = 0, rotation = 0;
    ASSERT_TRUE(IsRectangleShape(turned, 10, centre, width, height, rotation));
    EXPECT_NEAR(centre.x, 10000, 1);
    EXPECT_NEAR(centre.y, 20000, 1);
    EXPECT_NEAR(width, 4000, 1);
    EXPECT_NEAR(height, 1000, 1);
    EXPECT_NEAR(rotation, 30000, 20);

    // An L whose four longest edges point four ways 90 degrees apart: not a rectangle.
    std::unique_ptr<CZandroPoly> ell(Poly({{0, 0}, {4000, 0}, {4000, 1000}, {1000, 1000}, {1000, 3000}, {0, 3000}}));
    // Its four longest edges are 4000, 3000, 3000 and 2000 long. Directions alone would pass, but
    // the opposite sides differ, 4000 against 3000 and 2000 against 3000.
    EXPECT_FALSE(IsRectangleShape(*ell, 10, centre, width, height, rotation));
}

TEST(PolyMeasures, RotationMatchesAndSymmetry)
{
    // Rounding goes to the nearest tenth with the half going up, and a result of 360.0 is folded
    // back to 0, as 360.04 shows.
    EXPECT_DOUBLE_EQ(RoundAngleToTenth(12.34), 12.3);
    EXPECT_DOUBLE_EQ(RoundAngleToTenth(12.35), 12.4);
    EXPECT_DOUBLE_EQ(RoundAngleToTenth(360.04), 0.0);

    CZandroPolyList ell;
    ell.Add(Poly({{0, 0}, {4000, 0}, {4000, 1000}, {1000, 1000}, {1000, 3000}, {0, 3000}}));
    // The copy is placed elsewhere as well as turned, so the match must not depend on where the
    // two lists lie.
    std::unique_ptr<CZandroPolyList> turned(ell.Copy(CZandroPt(50000, 0)));
    turned->Rotate(90.0, false);
    int rotation = 0;
    ASSERT_TRUE(FindRotationMatch(ell, *turned, rotation, 10));
    // The angle found is in thousandths of a degree while RotationMatches takes degrees, and with
    // the sign reversed. Dropping either the division or the minus breaks the pairing of the two
    // functions.
    EXPECT_TRUE(RotationMatches(ell, *turned, -rotation / 1000.0, 10));
    // The custom aperture lists find turned copies of their definitions through the same test.
    int viaPort = 0;
    EXPECT_TRUE(ProgramAperturePolygons().ComparePolyLists(ell, *turned, 10, viaPort));
    // Both routes must report the same angle, in the same unit and sense.
    EXPECT_EQ(viaPort, rotation);
    // The L has an area of 6,000,000 and this square 9,000,000, so no turn can make them match.
    EXPECT_FALSE(ProgramAperturePolygons().ComparePolyLists(ell, *Square(0, 0, 3000), 10, viaPort));
    // Half a turn brings a square onto itself but not an L.
    EXPECT_FALSE(IsPointSymmetric(ell));
    EXPECT_TRUE(IsPointSymmetric(*Square(0, 0, 1000)));
}

TEST(PolyMeasures, NearestPointsAndEdges)
{
    auto list = Square(0, 0, 1000);
    const CZandroPoly& sq = *list->GetFirstPoly();
    // The foot of the perpendicular would be (480, 0). The answer is the middle of the edge
    // instead, so callers must not expect the exact nearest point on the outline.
    EXPECT_EQ(ClosestBoundaryPoint(sq, CZandroPt(480, -300)), CZandroPt(500, 0));  // the edge's middle
    EXPECT_EQ(ClosestBoundaryPoint(sq, CZandroPt(1100, 1200)), CZandroPt(1000, 1000));  // a corner
    CZandroPolyList two;
    // The polygon is copied because the first list keeps its own; giving the same pointer to both
    // lists would leave it with two owners.
    two.Add(new CZandroPoly(sq));
    two.Add(Poly({{5000, 0}, {6000, 0}, {6000, 1000}, {5000, 1000}}));
    EXPECT_EQ(ClosestBoundaryPointOfList(two, CZandroPt(5900, 500)), CZandroPt(6000, 500));
    // With no polygon to measure, the point asked about is returned unchanged.
    EXPECT_EQ(ClosestBoundaryPointOfList(CZandroPolyList(), CZandroPt(7, 8)), CZandroPt(7, 8));

    CZandroPEdge *onA = nullptr, *onB = nullptr;
    // The facing edges are 4000 apart, at x = 1000 and x = 5000. Only the x values are checked, so
    // the direction in which an outline runs does not matter.
    ASSERT_TRUE(ClosestEdgePair(*two.GetFirstPoly(), *two.GetLast()->Obj(), onA, onB));
    EXPECT_EQ(onA->GetStart().x, 1000);  // the square's right edge
    EXPECT_EQ(onA->GetEnd().x, 1000);
    EXPECT_EQ(onB->GetStart().x, 5000);  // the other's left edge
    EXPECT_EQ(onB->GetEnd().x, 5000);

    // Null gives the origin, which a caller cannot tell from a real point at (0, 0).
    EXPECT_EQ(GetPointInFirstPoly(nullptr), TPt<int>(0, 0));
    const TPt<int> in = GetPointInFirstPoly(list.get());
    // The comparison is strict: a point on the outline would not do.
    EXPECT_TRUE(in.x > 0 && in.x < 1000 && in.y > 0 && in.y < 1000);
    EXPECT_EQ(GetPolyNet(nullptr), 0);
    EXPECT_NEAR(LongestOutlineEdge(&two)->GetLength(false), 1000.0, 1e-9);
}

TEST_F(PolyMeasuresTest, CornerFillets)
{
    CDbItem* item = FlashOf(ApShapeRound, 100, 0);
    // Square corners (90 degrees): rounded with radius 100, four arcs added.
    {
        auto list = Square(0, 0, 1000);
        FilletErrorList errors;
        // The two numbers after the list are the angle range in degrees, followed by the radius.
        EXPECT_TRUE(FilletPolyList(*list, 80, 100, 100, &errors, item));
        EXPECT_EQ(list->GetFirstPoly()->GetOutline()->NumEdges(), 8);
        EXPECT_TRUE(errors.empty());
        // A rounded right angle loses r * r - pi * r * r / 4, so four corners lose (4 - pi) * r *
        // r, about 8584 for a radius of 100. The slack of 50 covers arcs whose points fall on
        // whole coordinates.
        EXPECT_NEAR(list->Area(), 1e6 - (4 - M_PI) * 100 * 100, 50);
    }
    // Corners outside the angle range: nothing changes and nothing is reported.
    {
        auto list = Square(0, 0, 1000);
        FilletErrorList errors;
        // Right angles lie below the range of 120 to 170. False with an empty error list thus
        // means nothing to do, unlike the next case.
        EXPECT_FALSE(FilletPolyList(*list, 120, 170, 100, &errors, item));
        EXPECT_EQ(list->GetFirstPoly()->GetOutline()->NumEdges(), 4);
        EXPECT_TRUE(errors.empty());
    }
    // A radius far too large for the square: every corner is reported at its first edge's end.
    {
        auto list = Square(0, 0, 1000);
        FilletErrorList errors;
        // At a right angle the arc starts one radius away from the corner, so 5000 cannot fit on
        // an edge of 1000.
        EXPECT_FALSE(FilletPolyList(*list, 80, 100, 5000, &errors, item));
        ASSERT_EQ(errors.size(), 4u);
        auto* first = dynamic_cast<CPolyFilletError*>(errors.front().get());
        ASSERT_NE(first, nullptr);
        const CZandroPEdge* e = list->GetFirstPoly()->GetOutline()->GetFirstEdge();
        EXPECT_EQ(first->point, TPt<int>(e->GetEnd().x, e->GetEnd().y));
        // The value stored is the radius that was asked for.
        EXPECT_EQ(first->value, 5000);
    }
}

TEST_F(PolyMeasuresTest, CoverageByTheLayerItems)
{
    // A 40000 square flash covers the first square wholly and a quarter of the second.
    const int d = Apertures().FindOrAddShape(ApShapeSquare, 40000, 40000, 0, 0, true);
    // Centred on the origin, the flash spans -20000 to 20000. The second polygon overlaps it in
    // 5000 by 5000 of its 10000 by 10000, a share of 0.25, which lies between the two limits tried
    // below.
    ASSERT_TRUE(m_layer->AddFlash(TPt<int>(0, 0), d, 0, 0, 0, false));
    CZandroPolyList list;
    list.Add(Poly({{-5000, -5000}, {5000, -5000}, {5000, 5000}, {-5000, 5000}}));
    list.Add(Poly({{15000, 15000}, {25000, 15000}, {25000, 25000}, {15000, 25000}}));
    EXPECT_EQ(CountCoveredPolys(list, *m_layer, nullptr, 0.5, false), 1);
    EXPECT_EQ(CountCoveredPolys(list, *m_layer, nullptr, 0.2, false), 2);
    // The item passed as the third argument is left out of the cover. It is the only one on the
    // layer, so nothing is covered.
    EXPECT_EQ(CountCoveredPolys(list, *m_layer, m_layer->GetLastItem(), 0.2, false), 0);

    CZandroPoly* touching = nullptr;
    EXPECT_TRUE(FindTouchingPoly(&list, *m_layer->GetLastItem(), touching));
    // Both polygons touch the flash; the first in list order is the one returned.
    EXPECT_EQ(touching, list.GetFirstPoly());
    // Inside is meant one way only: here the polygon lies in the flash, not the flash in the
    // polygon.
    EXPECT_FALSE(IsItemInsidePoly(*list.GetFirstPoly(), *m_layer->GetLastItem()));
}

TEST_F(PolyMeasuresTest, BridgesJoinThePiecesOfAnAperture)
{
    // A thermal's four spokes' gaps leave four pieces: a chain of four bridges.
    const int d = Apertures().FindOrAddShape(ApShapeThermal, 2000, 1200, 0, 0, true);
    CAperture* thermal = Apertures().GetAt(d);
    ASSERT_NE(thermal, nullptr);
    const CZandroPolyList* pieces = thermal->GetOutline();
    ASSERT_NE(pieces, nullptr);
    // The result is null when there are fewer than two pieces to join, so it has to be tested
    // before use.
    auto bridges = MakeBridgeList(*thermal, 0.5);
    if (pieces->NumPolys() < 2) {
        EXPECT_EQ(bridges, nullptr);
    } else {
        ASSERT_NE(bridges, nullptr);
        // The count equals the number of pieces, one more than is needed to connect them.
        EXPECT_EQ(bridges->NumPolys(), pieces->NumPolys() == 2 ? 2 : pieces->NumPolys());
    }
    const int round = Apertures().FindOrAddShape(ApShapeRound, 2000, 0, 0, 0, true);
    // A round aperture is a single piece and needs no bridge.
    EXPECT_EQ(MakeBridgeList(*Apertures().GetAt(round), 0.5), nullptr);
}

TEST(PolyMeasures, SimilarPolygons)
{
    CPolygon a, b, open;
    // The closed outlines repeat their first corner as the last one.
    for (auto p : {TPt<int>(0, 0), TPt<int>(1000, 0), TPt<int>(1000, 500), TPt<int>(0, 500), TPt<int>(0, 0)}) {
        a.AddCrn(p);
        // For closed polygons position does not count: a shift of 70000 still gives similar
        // shapes.
        b.AddCrn(p + TPt<int>(70000, -3000));
        open.AddCrn(p);
    }
    a.SetFlagBits(POLY_POSITIVE | POLY_CLOSED, true);
    b.SetFlagBits(POLY_POSITIVE | POLY_CLOSED, true);
    // The corners are the same as in the first polygon; only the cleared flags make the pair
    // differ.
    open.SetFlagBits(POLY_POSITIVE | POLY_CLOSED, false);
    EXPECT_TRUE(IsSimilar(a, b, 10));
    EXPECT_FALSE(IsSimilar(a, open, 10));

    CPolygon c, d;
    for (auto p : {TPt<int>(0, 0), TPt<int>(1000, 0), TPt<int>(1000, 500)}) {
        c.AddCrn(p);
        // The shift of 5 in x and y stays within the tolerance of 10, and here position does
        // matter.
        d.AddCrn(p + TPt<int>(5, 5));
    }
    // Open polylines, compared corner by corner.
    c.SetFlagBits(POLY_POSITIVE | POLY_CLOSED, false);
    d.SetFlagBits(POLY_POSITIVE | POLY_CLOSED, false);
    EXPECT_TRUE(IsSimilar(c, d, 10));
    // The last corner moves from (1005, 505) to (1105, 505), which is 105 from its partner in x.
    // One corner out of tolerance is enough to refuse the pair.
    d.GetCrn(2).Loc().x += 100;
    EXPECT_FALSE(IsSimilar(c, d, 10));
}
