// Derived apertures: scaled, sized, grown, undersized, stretched, envelope and flattened copies.

#include <memory>
#include <string>
#include <vector>

#include "ApTestSupport.h"
#include "PolygonPortFake.h"
#include "apertures/CustomAp.h"

namespace {

// Returns a graphic made with new that the caller has to delete. Five points close the outline,
// though n is 4.
CGraphic* SquareGraphic(int side)
{
    auto* poly = new tagADPOLYGON();
    int h = side / 2;
    poly->n = 4;
    poly->pts = {{-h, -h}, {-h, h}, {h, h}, {h, -h}, {-h, -h}};
    return new CGraphic(static_cast<tagADPRIM*>(poly));
}

// The derived copies run on the real outlines; only the conversion of polygons back into
// design data (above this library) is the test's stand-in.
class DerivedTest : public ApertureTest {
protected:
    // A member, so it is in place during the whole test body. The framework builds a new fixture
    // for each test, so the list of recorded names starts empty.
    CFakeAperturePolygons polygons;
};

using Ptr = std::unique_ptr<CAperture>;

// The width and height of an aperture's outline.
TPt<int> OutlineSize(CAperture& ap)
{
    // Measured on the outline instead of the nominal width, as turned, shrunk and rounded copies
    // are judged by what they really cover.
    TRct<int> box = ap.GetOutlineExtents();
    return TPt<int>(box.x2 - box.x1, box.y2 - box.y1);
}

}  // namespace

// The copy's type follows from the resulting size, not from the source type. Amounts are added to
// the full width and height, not to each side.
TEST_F(DerivedTest, SizedCopiesPickTheSimplestShape)
{
    Ptr a(CApRound(100).SizedCopy(10, 10));
    ASSERT_EQ(a->GetShapeType(), ApShapeRound);
    EXPECT_EQ(a->GetWidth(), 110);
    Ptr b(CApRound(100).SizedCopy(10, 20));
    ASSERT_EQ(b->GetShapeType(), ApShapeEllipse);
    EXPECT_EQ(b->GetWidth(), 110);
    EXPECT_EQ(b->GetHeight(), 120);
    Ptr c(CApSquare(100).SizedCopy(0, 10));
    ASSERT_EQ(c->GetShapeType(), ApShapeRectangle);
    EXPECT_EQ(c->GetWidth(), 100);
    EXPECT_EQ(c->GetHeight(), 110);
    // 90 + 10 makes both axes 100, so an ellipse can come back as a round.
    Ptr d(CApEllipse(100, 90).SizedCopy(0, 10));
    ASSERT_EQ(d->GetShapeType(), ApShapeRound);
    EXPECT_EQ(d->GetWidth(), 100);
    // A quarter turn swaps the amounts.
    Ptr e(CApOblong(100, 50, ApTypeSMT, 90000, false).SizedCopy(10, 0));
    // The amount of 10 in x lands on the height, 50 + 10, since the oblong's own height lies along
    // x after its turn.
    EXPECT_EQ(e->GetWidth(), 100);
    EXPECT_EQ(e->GetHeight(), 60);
    Ptr f(CApOctagon(1000, 1000, 200).SizedCopy(100, 100));
    // The inset grows by half the amount, 200 + 100 / 2. Scaling it with the width would have
    // given 220.
    EXPECT_EQ(static_cast<CApOctagon*>(f.get())->GetInset(), 250);
    Ptr g(CApRectangle(1000, 500, AP_CORNER_ROUNDED, 15, 100).SizedCopy(100, 100));
    // The corner keeps its share of the shorter side: 100 of 500 is 20%, and 20% of 600 is 120.
    EXPECT_EQ(static_cast<CApRectangle*>(g.get())->GetCornerSize(), 120);
    Ptr m(CApMoire(2, 100, 100, 50, 1000).SizedCopy(200, 200));
    EXPECT_EQ(m->GetWidth(), 1200);
    // The gap is scaled with the whole: 1200 / 1000 is 1.2, and 1.2 times 100 is 120.
    EXPECT_EQ(static_cast<CApMoire*>(m.get())->GetGap(), 120);
}

TEST_F(DerivedTest, SizedCopyOfATurnedSquareIsAScaledCustom)
{
    CApSquare s(1000, ApTypeThruHole, 30000, false);
    Ptr c(s.SizedCopy(100, 100));
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->IsCustom());
    std::string name = c->GetName();
    // Guards the substr below: with fewer than seven characters the start would wrap round and
    // substr would throw.
    ASSERT_GE(name.size(), 7u);
    EXPECT_EQ(name.substr(name.size() - 7), "_scaled");
    // The turn is already in the copied outline, so the copy must carry none of its own or it
    // would be turned twice.
    EXPECT_EQ(c->GetRotation(), 0);
    // The turned square's box, 1000 (cos 30 + sin 30) = 1366 wide, grown by the 100 asked for.
    TPt<int> size = OutlineSize(*c);
    EXPECT_NEAR(size.x, 1466, 3);
    EXPECT_NEAR(size.y, 1466, 3);
}

TEST_F(DerivedTest, ScaledCopies)
{
    Ptr a(CApRound(100).ScaledCopy(2, 3));
    ASSERT_EQ(a->GetShapeType(), ApShapeEllipse);
    EXPECT_EQ(a->GetHeight(), 300);
    Ptr b(CApSquare(100).ScaledCopy(2, 1));
    ASSERT_EQ(b->GetShapeType(), ApShapeRectangle);
    EXPECT_EQ(b->GetWidth(), 200);
    Ptr c(CApDonut(100, 50, ApShapeRound).ScaledCopy(2, 2));
    EXPECT_EQ(static_cast<CApDonut*>(c.get())->GetInnerSize(), 100);
    // Twice the size gives 200 outside and 100 inside, which leaves (200 - 100) / 2 = 50 of ring.
    EXPECT_EQ(static_cast<CApDonut*>(c.get())->GetRingWidth(), 50);
    Ptr d(CApOblong(100, 50).ScaledCopy(2, 1));
    // Stretched in one direction, round ends are no longer round, so no oblong can describe the
    // result.
    EXPECT_TRUE(d->IsCustom());
    // Corner mask 1 sets one of the four bits in 15. Such a rectangle becomes a custom even when
    // both factors are equal.
    Ptr e(CApRectangle(100, 50, AP_CORNER_ROUNDED, 1, 10).ScaledCopy(2, 2));
    EXPECT_TRUE(e->IsCustom());
    CApRectangle r(100, 50, AP_CORNER_ROUNDED, 15, 20);
    // Unlike ScaledCopy, ScaleUniform and Scale change the aperture itself. A negative factor ends
    // at width 0 and not at a negative width.
    r.ScaleUniform(0.5);
    EXPECT_EQ(r.GetCornerSize(), 10);
    r.Scale(-1, 1);
    EXPECT_EQ(r.GetWidth(), 0);
}

// Growing moves every copper edge, so a hole shrinks while the outside widens. When no copper
// would remain the result is null.
TEST_F(DerivedTest, GrownCopies)
{
    CApDonut donut(100, 50, ApShapeRound);
    // The hole would be 50 - 60, below zero, so it closes and a plain round of 160 is left.
    Ptr closed(donut.GrownCopy(60));
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed->GetShapeType(), ApShapeRound);
    EXPECT_EQ(closed->GetWidth(), 160);
    Ptr shrunk(donut.GrownCopy(-20));
    ASSERT_EQ(shrunk->GetShapeType(), ApShapeDonut);
    EXPECT_EQ(shrunk->GetWidth(), 80);
    // Shrinking by 20 takes the outside from 100 to 80 and opens the hole from 50 to 70. At -60
    // the hole, 110, would exceed the outside, 40, hence the null below.
    EXPECT_EQ(static_cast<CApDonut*>(shrunk.get())->GetInnerSize(), 70);
    EXPECT_EQ(donut.GrownCopy(-60), nullptr);
    CApDonut sqDonut(100, 50, false, 0, 0, ApTypeThruHole, 0, false);
    Ptr solid(sqDonut.GrownCopy(60));
    EXPECT_EQ(solid->GetShapeType(), ApShapeSquare);

    CApMoire moire(2, 100, 100, 50, 1000);
    Ptr m(moire.GrownCopy(100));
    ASSERT_NE(m, nullptr);
    auto* mm = static_cast<CApMoire*>(m.get());
    // The pitch of ring and gap stays 200, so what the ring gains the gap loses: a thickness of
    // 110 leaves a gap of 90. The crosshair keeps its length.
    EXPECT_EQ(mm->GetRingThickness() + mm->GetGap(), 200);
    EXPECT_EQ(mm->GetCrosshairLength(), 1000);
    EXPECT_EQ(mm->GetRingThickness(), 110);

    Ptr round(CApRound(100).GrownCopy(-100));
    EXPECT_EQ(round, nullptr);
    Ptr oct(CApOctagon(1000, 0, 0).GrownCopy(100));
    EXPECT_TRUE(static_cast<CApOctagon*>(oct.get())->IsRegular());
    EXPECT_EQ(oct->GetWidth(), 1100);
    Ptr th(CApThermal(1000, 600, false, ApShapeRound, ApTypeThermal, 0).GrownCopy(1000));
    ASSERT_NE(th, nullptr);
    EXPECT_EQ(static_cast<CApThermal*>(th.get())->GetRingWidth(), 400);
    Ptr rect(CApRectangle(100, 50, AP_CORNER_ROUNDED, 15, 10).GrownCopy(20));
    // Here the radius gains half the amount, 10 + 20 / 2, while SizedCopy keeps the corner's share
    // of the side.
    EXPECT_EQ(static_cast<CApRectangle*>(rect.get())->GetCornerSize(), 20);
    EXPECT_EQ(rect->GetHeight(), 70);
}

TEST_F(DerivedTest, UndersizedCopies)
{
    // Rounding on, given as 20 percent; the fixed radius in the last field is not used. The other
    // tests set the second field to false and give a radius instead.
    PasteRoundingOptions pct{true, true, 20, 0};
    Ptr a(CApSquare(100).UndersizedCopy(10, &pct));
    ASSERT_EQ(a->GetShapeType(), ApShapeRectangle);
    auto* r = static_cast<CApRectangle*>(a.get());
    EXPECT_EQ(r->GetWidth(), 90);
    EXPECT_EQ(r->GetHeight(), 90);
    EXPECT_EQ(r->GetCornerKind(), AP_CORNER_ROUNDED);
    EXPECT_EQ(r->GetCornerMask(), 15u);
    // The percentage applies to the reduced side: 20% of 90 is 18, not 20.
    EXPECT_EQ(r->GetCornerSize(), 18);
    EXPECT_EQ(r->GetType(), ApTypeSMT);

    // At a quarter turn the amounts trade places: the width loses 10 and the height loses 20.
    Ptr b(CApOblong(100, 50).UndersizedCopyXY(90000, 20, 10, nullptr));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetWidth(), 90);
    EXPECT_EQ(b->GetHeight(), 30);

    Ptr c(CApRectangle(100, 50, AP_CORNER_CHAMFERED, 15, 20).UndersizedCopy(10, nullptr));
    // With no rounding options the chamfer keeps its share of the shorter side: 20 of 50 is 40%,
    // and 40% of 40 is 16.
    EXPECT_EQ(static_cast<CApRectangle*>(c.get())->GetCornerSize(), 16);
    EXPECT_EQ(CApRound(100).UndersizedCopy(100, &pct), nullptr);
    Ptr t(CApThermal(1000, 600, false, ApShapeRound, ApTypeThermal, 0).UndersizedCopy(100, nullptr));
    EXPECT_EQ(static_cast<CApThermal*>(t.get())->GetSpokeWidth(), 340);
    Ptr sq(CApSquare(100).UndersizedCopyXY(0, 20, 10, nullptr));
    ASSERT_EQ(sq->GetShapeType(), ApShapeRectangle);
    EXPECT_EQ(sq->GetWidth(), 80);
    EXPECT_EQ(sq->GetHeight(), 90);
}

TEST_F(DerivedTest, UndersizingByPolygonsNamesTheResult)
{
    // The outline shrinks by half the amount on every side.
    Ptr o(CApOctagon(1000, 0, 0).UndersizedCopy(100, nullptr));
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->IsCustom());
    // Exactly one name: the polygon route ran once, and it gets the source shape's name with the
    // amount attached.
    ASSERT_EQ(polygons.names.size(), 1u);
    EXPECT_EQ(polygons.names[0], "OctagonUnder100");
    EXPECT_NEAR(OutlineSize(*o).x, 900, 2);
    EXPECT_NEAR(OutlineSize(*o).y, 900, 2);
    // Nothing left of the outline: no copy.
    EXPECT_EQ(CApOctagon(1000, 0, 0).UndersizedCopy(1000, nullptr), nullptr);

    // Scaled to the box less the amounts, then its corners rounded by 40.
    PasteRoundingOptions fixed{true, false, 0, 40};
    Ptr xy(CApBullet(1000, 800).UndersizedCopyXY(0, 100, 50, &fixed));
    ASSERT_NE(xy, nullptr);
    // Both amounts follow one another in the name, 100 and then 50, with nothing between them.
    EXPECT_EQ(polygons.names.back(), "BulletUnder10050");
    EXPECT_NEAR(OutlineSize(*xy).x, 900, 4);
    EXPECT_NEAR(OutlineSize(*xy).y, 750, 4);
}

TEST_F(DerivedTest, CustomCopiesWorkOnTheOutline)
{
    // The graphic is deleted at the end of this statement, so the list's definition must not
    // depend on it afterwards.
    int index = m_list->AddCustomAp("blob", *std::unique_ptr<CGraphic>(SquareGraphic(1000)));
    ASSERT_GE(index, 0);
    CApCustom c(index, ApTypeThruHole, m_list);
    // Shrinking by the full width leaves nothing, which is reported as null and not as an empty
    // custom.
    EXPECT_EQ(c.GrownCopy(-c.GetWidth()), nullptr);

    // Shrunk by (100 + 50) / 2 and grown back by 50 / 2: 900 with corners of radius 25.
    PasteRoundingOptions fixed{true, false, 0, 50};
    Ptr u(c.UndersizedCopy(100, &fixed));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(polygons.names.back(), "blob_Under100");
    EXPECT_NEAR(OutlineSize(*u).x, 900, 2);
    // Four corners of radius 25 remove (4 - pi) * 625, about 537, from the 900 square. Sharp
    // corners would remove nothing and fail here.
    EXPECT_LT(u->GetArea(), 900.0 * 900.0 - 100.0);

    Ptr g(c.GrownCopy(200));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(polygons.names.back(), "blob_Sized200");
    EXPECT_NEAR(OutlineSize(*g).x, 1200, 2);
    // Envelope and undersize refuse a negative amount with null; GrownCopy is the one that takes
    // either sign.
    EXPECT_EQ(c.EnvelopeCopy(-1), nullptr);
    EXPECT_EQ(c.UndersizedCopy(-1, nullptr), nullptr);

    // A thermal's clear spokes and hole flattened into dark polygons with no voids left.
    CApThermal thermal(2000, 1200, false, ApShapeRound, ApTypeThermal, 0);
    // Measured before flattening, as the copper area is what the flattened copy has to preserve.
    const double copper = thermal.GetArea();
    Ptr flat(thermal.FlattenToCustom());
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->GetName(), "Thermal_flattened");
    EXPECT_EQ(flat->GetType(), ApTypeThermal);
    CGraphic* fg = flat->GetGraphic();
    ASSERT_NE(fg, nullptr);
    for (const tagADPRIM* p = fg->Head(); p; p = p->next) {
        EXPECT_EQ(p->type, ADP_POLYGON);
        EXPECT_EQ(static_cast<const tagADPOLARITY*>(p)->exposure, 1);
    }
    EXPECT_NEAR(flat->GetArea(), copper, copper * 0.01);
}

TEST_F(DerivedTest, StretchedAndEnvelopeCopies)
{
    Ptr a(CApSquare(100, ApTypeSMT, 0, false).StretchedCopy(10, true));
    ASSERT_EQ(a->GetShapeType(), ApShapeRectangle);
    // The amount goes on at both ends, 100 + 2 * 10. The flag picks the direction: true the width,
    // false the height, where 50 becomes 70.
    EXPECT_EQ(a->GetWidth(), 120);
    EXPECT_EQ(a->GetHeight(), 100);
    Ptr b(CApRectangle(100, 50).StretchedCopy(10, false));
    EXPECT_EQ(b->GetHeight(), 70);
    // A stretched round would need another shape, and null says that there is no copy.
    EXPECT_EQ(CApRound(100).StretchedCopy(10, true), nullptr);

    Ptr m(CApMoire(2, 10, 20, 5, 200, ApTypeSMT).EnvelopeCopy(10));
    ASSERT_EQ(m->GetShapeType(), ApShapeRound);
    // Here the amount counts once for the whole width, 200 + 10, unlike StretchedCopy. The type
    // also changes from SMT to through hole, while the ellipse below keeps its own.
    EXPECT_EQ(m->GetWidth(), 210);
    EXPECT_EQ(m->GetType(), ApTypeThruHole);
    Ptr f(CApButterFly(100, 0).EnvelopeCopy(10));
    EXPECT_EQ(f->GetShapeType(), ApShapeRound);
    Ptr d(CApDonut(100, 50, ApShapeHexagon).EnvelopeCopy(10));
    EXPECT_EQ(d->GetShapeType(), ApShapeHexagon);
    Ptr t(CApThermal(100, 10, ApThermalParallel, ApShapeOctagon, false, 4, 10, 0, 0, 0, ApTypeThermal, 0, false)
              .EnvelopeCopy(10));
    // A thermal's envelope is round even when its shape is an octagon, whereas the hexagon donut
    // above keeps its shape.
    EXPECT_EQ(t->GetShapeType(), ApShapeRound);
    Ptr e(CApEllipse(100, 50, ApTypeSMT).EnvelopeCopy(10));
    EXPECT_EQ(e->GetHeight(), 60);
    EXPECT_EQ(e->GetType(), ApTypeSMT);
}

TEST_F(DerivedTest, SizeDifferences)
{
    CApRectangle a(100, 50);
    CApRectangle b(120, 60), c(120, 40), d(80, 40);
    // The smaller of the two changes counts: +20 and +10 give 10. When one side grows and the
    // other shrinks the answer is 0, and when both shrink it is the one nearer zero, -10.
    EXPECT_EQ(a.SizeDifference(b), 10);
    EXPECT_EQ(a.SizeDifference(c), 0);
    EXPECT_EQ(a.SizeDifference(d), -10);
    CApRound r(100), s(130);
    EXPECT_EQ(r.SizeDifference(s), 30);
    CApUndef u(254000);
    // The undefined aperture's 254000 does not enter the difference, which would otherwise be far
    // below zero.
    EXPECT_EQ(u.SizeDifference(a), 50);
    CApOctagon o1(100, 0, 0), o2(150, 0, 0);
    EXPECT_EQ(o1.SizeDifference(o2), 50);
    // Shapes without a rule of their own: twice the gap between the two outlines.
    CApSquare sq(1000);
    CApRound big(2000);
    // The square's corners, 707 from the centre, come closest to the circle of radius 1000. The
    // gap of 293 counts twice, about 586.
    EXPECT_NEAR(sq.SizeDifference(big), 2 * (1000 - 707), 4);
}

TEST_F(DerivedTest, PolygonDrawingFlattensGraphicsWithClearParts)
{
    CApDonut donut(100000, 50000, ApShapeRound);
    ASSERT_NE(donut.GetGraphic(), nullptr);
    EXPECT_TRUE(donut.HasClearPrimitive());
    // The graphic is kept once it is built, so it has to be dropped before the new flag can take
    // effect.
    donut.FreeGraphic();
    donut.SetFlag(AP_FLAG_POLYDRAW);
    CGraphic* g = donut.GetGraphic();
    ASSERT_NE(g, nullptr);
    // The ring, its hole opened into the outline, as dark polygons.
    ASSERT_GE(g->GetCount(), 1);
    for (const tagADPRIM* p = g->Head(); p; p = p->next)
        EXPECT_EQ(p->type, ADP_POLYGON);
    EXPECT_FALSE(donut.HasClearPrimitive());
    EXPECT_EQ(g->width, 100000);

    CApSquare solid(1000);
    solid.SetFlag(AP_FLAG_POLYDRAW);
    // With no clear part there is nothing to flatten, so the flag alone leaves the square as a
    // line.
    EXPECT_EQ(solid.GetGraphic()->Head()->type, ADP_LINE);
    solid.FreeGraphic();
    // The second argument asks for polygons even without clear parts. The graphic was freed first
    // so that it is built anew.
    EXPECT_EQ(solid.GetGraphic(true, true)->Head()->type, ADP_POLYGON);
}

TEST_F(DerivedTest, MeasuresThroughTheOutline)
{
    // The octagon's corners (500, 300) lie 583 from its centre; the circle that holds them is
    // found to within 10 units and keeps 10 units clear of them.
    CApOctagon oct(1000, 0, 0);
    ASSERT_EQ(oct.GetInset(), 200);
    EXPECT_GE(oct.GetMaxSpan(), 2 * 583);
    EXPECT_LE(oct.GetMaxSpan(), 2 * (583 + 20));
    CApEllipse e(2000, 1000);
    // Half axes of 1000 and 500 give an area of about 1570800; the 1% covers the curve being
    // measured as straight edges.
    EXPECT_NEAR(e.GetArea(), 3.14159265 * 1000 * 500, 3.14159265 * 1000 * 500 * 0.01);
    EXPECT_NEAR(e.GetPerimeter(false), 4844, 20);
    TRct<int> box = CApRound(1000).GetOutlineExtents();
    EXPECT_NEAR(box.x1, -500, 2);
    EXPECT_NEAR(box.y2, 500, 2);

    // A round thermal without spokes is a ring; its sized outline is kept per amount.
    CApThermal t(1000, 100, ApThermalRound, ApShapeRound, false, 0, 0, 0, 0, 0, ApTypeThermal, 0, false);
    CZandroPolyList* s1 = t.GetSizedOutline(10);
    ASSERT_NE(s1, nullptr);
    // The same pointer shows that the outline is stored and not rebuilt. It belongs to the
    // aperture, so callers must not delete it.
    EXPECT_EQ(t.GetSizedOutline(10), s1);
    CZandroPolyList* s2 = t.GetSizedOutline(-20);
    ASSERT_NE(s2, nullptr);
    // A negative amount widens the outline, by the full amount on each side: 500 + 20.
    EXPECT_EQ(s2->BBox().maxX, 520);
    EXPECT_EQ(CApRound(100).GetSizedOutline(10), nullptr);
}
