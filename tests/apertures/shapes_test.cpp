// Shape construction, rotation symmetry, mirror, equality within the tolerance and measures.

#include <cmath>
#include <memory>

#include "ApTestSupport.h"

using ShapesTest = ApertureTest;

// Builds apertures of many shapes directly and checks the figures they derive from their
// arguments. Lengths are whole numbers and angles thousandths of a degree. Symmetry decides how
// far a rotation can be reduced, whether turning or mirroring changes the shape, and which turned
// apertures are equal. Equality compares the stored fields, sizes within a tolerance that some
// tests set themselves. Clone copies the definition but not the cached drawing or the usage data.
TEST_F(ShapesTest, RegularOctagonAndHexagonInsets)
{
    // Zero height and inset ask for the regular figure; given values, as in the last case, are
    // kept.
    CApOctagon oct(1000000, 0, 0);
    // Worked out: 1.0823 * sin 22.5 is about 0.41418, so the inset is 500000 * 0.58582 = 292910,
    // cut to whole hundreds as 292900.
    double expected = 500000.0 * (1 - 1.0823 * std::sin(22.5 * 3.141592653589793 / 180));
    EXPECT_EQ(oct.GetHeight(), 1000000);
    EXPECT_EQ(oct.GetInset(), static_cast<int>(expected / 100) * 100);
    EXPECT_TRUE(oct.IsRegular());
    EXPECT_TRUE(oct.IsSimple());

    CApHexagon hex(1000000, 0, 0);
    // A regular hexagon is inset by a quarter of its width, and its height is the width times
    // sqrt(3) / 2, cut to 866025.
    EXPECT_EQ(hex.GetInset(), 250000);
    EXPECT_EQ(hex.GetHeight(), 866025);
    EXPECT_TRUE(hex.IsRegular());

    CApOctagon given(1000, 800, 150);
    EXPECT_FALSE(given.IsRegular());
    EXPECT_EQ(given.GetInset(), 150);
    EXPECT_EQ(given.GetHeight(), 800);
}

TEST_F(ShapesTest, RectangleCornerSizeIsClamped)
{
    // A corner cannot be larger than half the shorter side: 30 is cut to 40 / 2 = 20.
    CApRectangle r(100, 40, AP_CORNER_ROUNDED, 15, 30);
    EXPECT_EQ(r.GetCornerSize(), 20);
    std::unique_ptr<CAperture> c(r.Clone());
    int kind = 0, size = 0;
    uint32_t mask = 0;
    ASSERT_TRUE(c->GetCorners(kind, mask, size));
    EXPECT_EQ(kind, AP_CORNER_ROUNDED);
    EXPECT_EQ(mask, 15u);
    EXPECT_EQ(size, 20);
}

TEST_F(ShapesTest, RotationReductions)
{
    CApOblong obl(30, 10);
    // 100 degrees are 90 plus 10: the quarter turn is taken up by swapping the sides and 10 stays.
    obl.SetRotation(100000);
    EXPECT_EQ(obl.GetRotation(), 10000);
    EXPECT_EQ(obl.GetWidth(), 10);
    EXPECT_EQ(obl.GetHeight(), 30);

    CApSquare sq(10);
    sq.SetRotation(100000);
    EXPECT_EQ(sq.GetRotation(), 10000);

    CApRound rd(10);
    rd.SetRotation(100000);
    EXPECT_EQ(rd.GetRotation(), 0);

    // Mask 9 treats two opposite corners, which half a turn maps onto each other, so 200 degrees
    // become 20. Mask 1 has a single corner, and the rotation has to stay.
    CApRectangle diag(100, 50, AP_CORNER_ROUNDED, 9, 10);
    diag.SetRotation(200000);
    EXPECT_EQ(diag.GetRotation(), 20000);
    CApRectangle one(100, 50, AP_CORNER_ROUNDED, 1, 10);
    one.SetRotation(200000);
    EXPECT_EQ(one.GetRotation(), 200000);

    CApRectangle plain(30, 10);
    // -90 degrees are the same as 270, an odd number of quarter turns, so the sides swap and 0 is
    // left.
    plain.SetRotation(-90000);
    EXPECT_EQ(plain.GetRotation(), 0);
    EXPECT_EQ(plain.GetWidth(), 10);
    EXPECT_EQ(plain.GetHeight(), 30);

    // Without spokes a round thermal looks the same at any angle, so the rotation is dropped; four
    // spokes repeat every 90 degrees.
    CApThermal roundNoSpokes(100, 100, 10, ApShapeRound, ApThermalParallel, 0, 10, 0, 0, 0, ApTypeThermal, 0, false);
    roundNoSpokes.SetRotation(123000);
    EXPECT_EQ(roundNoSpokes.GetRotation(), 0);
    CApThermal fourSpokes(100, 100, 10, ApShapeRound, ApThermalParallel, 4, 10, 0, 0, 0, ApTypeThermal, 0, false);
    fourSpokes.SetRotation(100000);
    EXPECT_EQ(fourSpokes.GetRotation(), 10000);

    CApOctagon oct(1000, 0, 0);
    // The period is the turn that maps the figure onto itself: 45 degrees for a regular octagon
    // (50 leaves 5), 60 for a regular hexagon (70 leaves 10).
    oct.SetRotation(50000);
    EXPECT_EQ(oct.GetRotation(), 5000);
    CApHexagon hex(1000, 0, 0);
    hex.SetRotation(70000);
    EXPECT_EQ(hex.GetRotation(), 10000);
    CApMoire moire(2, 10, 20, 5, 50);
    moire.SetRotation(100000);
    EXPECT_EQ(moire.GetRotation(), 10000);
    CApDonut donut(100, 50, ApShapeRound, ApTypeThruHole, 45000, false);
    EXPECT_EQ(donut.GetRotation(), 0);
}

TEST_F(ShapesTest, RotationChangesShapeBySymmetry)
{
    struct Case {
        CAperture* ap;
        int angle;
        bool changes;
    } cases[] = {
        {new CApRound(10), 33000, false},
        {new CApSquare(10), 90000, false},
        {new CApSquare(10), 45000, true},
        {new CApOblong(20, 10), 180000, false},
        {new CApOblong(20, 10), 90000, true},
        {new CApOctagon(100, 0, 0), 45000, false},
        {new CApOctagon(100, 80, 10), 45000, true},
        {new CApHexagon(100, 0, 0), 60000, false},
        {new CApTriangle(10, 10), 360000, true},
        {new CApMoire(2, 10, 20, 5, 50), 90000, false},
        {new CApEllipse(20, 10), 180000, false},
        {new CApDonut(100, 50, ApShapeRound), 12000, false},
        {new CApDonut(100, 50, ApShapeSquare), 45000, true},
        {new CApRectangle(20, 10, AP_CORNER_ROUNDED, 1, 2), 180000, true},
        {new CApRectangle(20, 10, AP_CORNER_ROUNDED, 9, 2), 180000, false},
        {new CApUndef(100), 12345, false},
    };
    // The octagon of 100 by 80 lacks the 45 degree symmetry of the regular one, and a rectangle
    // passes half a turn with corner mask 9 but not with 1. A triangle reports a change even for
    // 360000, so a full turn is not taken as none.
    for (auto& c : cases) {
        EXPECT_EQ(c.ap->RotationChangesShape(c.angle), c.changes) << c.ap->GetName() << " " << c.angle;
        // Deleted last, since the failure text above still reads the name.
        delete c.ap;
    }
}

TEST_F(ShapesTest, RectanglesTurnedAQuarterAreEqual)
{
    // Swapped sides and a quarter turn cancel out, so both describe the same figure.
    CApRectangle a(20, 10, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 0, false);
    CApRectangle b(10, 20, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 90000, false);
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_FALSE(a.IsNotEqual(b));

    // With one treated corner the quarter turn puts that corner elsewhere, so the pair is not
    // equal.
    CApRectangle c(20, 10, AP_CORNER_ROUNDED, 1, 2, ApTypeSMT, 0, false);
    CApRectangle d(10, 20, AP_CORNER_ROUNDED, 1, 2, ApTypeSMT, 90000, false);
    EXPECT_FALSE(c.IsEqual(d));

    CApOblong e(2000, 1000, ApTypeSMT, 0, false);
    CApOblong f(1000, 2000, ApTypeSMT, 90000, false);
    EXPECT_TRUE(e.IsEqual(f));
}

TEST_F(ShapesTest, EqualityToleranceIsStrict)
{
    CApRound a(1000);
    // The difference must be below the tolerance of 10: 1010 - 1000 = 10 fails and 9 passes.
    CApRound exact(1010);
    CApRound near(1009);
    EXPECT_FALSE(a.IsEqual(exact));
    EXPECT_TRUE(a.IsEqual(near));
    EXPECT_TRUE(ApertureEqualWithin(5, 14));
    EXPECT_FALSE(ApertureEqualWithin(5, 15));
}

TEST_F(ShapesTest, ToleranceSettingIsReadAndZeroMeansExact)
{
    SetTolerance(100);
    EXPECT_TRUE(CApRound(1000).IsEqual(CApRound(1099)));
    // A strict comparison against 0 would fail even for equal values, so a tolerance of 0 has to
    // be handled as an exact match.
    SetTolerance(0);
    CApRound a(1000);
    EXPECT_TRUE(a.IsEqual(a));
    EXPECT_TRUE(a.IsEqual(CApRound(1000)));
    EXPECT_FALSE(a.IsEqual(CApRound(1001)));
    CApRectangle r(20, 10, AP_CORNER_ROUNDED, 15, 3);
    std::unique_ptr<CAperture> copy(r.Clone());
    EXPECT_TRUE(r.IsEqual(*copy));
}

TEST_F(ShapesTest, EqualityComparesShapeFields)
{
    EXPECT_FALSE(CApRound(100).IsEqual(CApSquare(100)));
    EXPECT_FALSE(CApRound(100, ApTypeThruHole).IsEqual(CApRound(100, ApTypeSMT)));
    CApRound scratch(100);
    scratch.SetNegDrawMode(AP_DRAW_SCRATCH);
    EXPECT_FALSE(CApRound(100).IsEqual(scratch));
    EXPECT_FALSE(CApOctagon(100, 100, 20).IsEqual(CApOctagon(100, 100, 40)));
    EXPECT_TRUE(CApOctagon(100, 100, 20).IsEqual(CApOctagon(100, 100, 25)));
    EXPECT_FALSE(CApButterFly(100, 0).IsEqual(CApButterFly(100, 1)));
    // The ring figures have to match exactly, so 20 against 21 fails, while the last two may
    // differ within the tolerance: 5 against 9 and 50 against 55.
    EXPECT_FALSE(CApMoire(2, 10, 20, 5, 50).IsEqual(CApMoire(2, 10, 21, 5, 50)));
    EXPECT_TRUE(CApMoire(2, 10, 20, 5, 50).IsEqual(CApMoire(2, 10, 20, 9, 55)));
    EXPECT_FALSE(CApDonut(100, 50, ApShapeRound).IsEqual(CApDonut(100, 70, ApShapeRound)));
    CApThermal t1(1000, 600, false, ApShapeRound, ApTypeThermal, 0);
    CApThermal t2(1000, 600, false, ApShapeRound, ApTypeThermal, 45000);
    EXPECT_FALSE(t1.IsEqual(t2));
    CApSquare m(100);
    m.SetRotation(10000);
    m.Mirror(1);
    CApSquare n(100);
    n.SetRotation(10000);
    EXPECT_FALSE(m.IsEqual(n));
}

TEST_F(ShapesTest, IsLessIsAStrictOrder)
{
    CApRound a(100), b(100), c(200);
    // Equal apertures are not less in either direction, which sorting relies on.
    EXPECT_FALSE(a.IsLess(b));
    EXPECT_FALSE(b.IsLess(a));
    EXPECT_TRUE(a.IsNotLess(b));
    EXPECT_TRUE(a.IsLess(c));
    EXPECT_FALSE(c.IsLess(a));
    // Shape outranks size, so a round of 900 comes before a square of 10; with shape and size
    // equal the type decides.
    EXPECT_TRUE(CApRound(900).IsLess(CApSquare(10)));
    EXPECT_TRUE(CApSquare(10, ApTypeThruHole).IsLess(CApSquare(10, ApTypeSMT)));
}

TEST_F(ShapesTest, RoundIgnoresRotationAndMirror)
{
    CApRound r(100, ApTypeThruHole, 45000, true);
    EXPECT_EQ(r.GetRotation(), 0);
    EXPECT_FALSE(r.IsMirrored());
    r.SetMirror(true);
    EXPECT_FALSE(r.IsMirrored());
    r.Mirror(2);
    EXPECT_EQ(r.GetRotation(), 0);
    EXPECT_FALSE(r.IsMirrored());
}

TEST_F(ShapesTest, QuarterTurns)
{
    CApRectangle r(30, 10);
    // QuarterTurn swaps the sides for 90 and 270 degrees and leaves them for 180.
    r.QuarterTurn(90000);
    EXPECT_EQ(r.GetWidth(), 10);
    EXPECT_EQ(r.GetHeight(), 30);
    r.QuarterTurn(180000);
    EXPECT_EQ(r.GetWidth(), 10);
    EXPECT_EQ(r.GetHeight(), 30);
    CApSquare s(30);
    s.QuarterTurn(90000);
    EXPECT_EQ(s.GetWidth(), 30);
    CApDiamond d(30, 10);
    d.QuarterTurn(270000);
    EXPECT_EQ(d.GetWidth(), 10);
    CApDiamond e(30, 30);
    e.QuarterTurn(90000);
    EXPECT_EQ(e.GetHeight(), 30);
}

TEST_F(ShapesTest, MirrorSkipsSymmetricCases)
{
    CApTriangle t(10, 20, ApTypeThruHole, 30000, false);
    // Mirror(2) sets the flag and adds half a turn: 30 + 180 = 210 degrees.
    t.Mirror(2);
    EXPECT_TRUE(t.IsMirrored());
    EXPECT_EQ(t.GetRotation(), 210000);

    // At 90 degrees this mirroring maps the triangle onto itself, so it is left unchanged. The
    // next one has 90 thousandths, that is 0.09 degrees, and is mirrored.
    CApTriangle u(10, 20, ApTypeThruHole, 90000, false);
    u.Mirror(2);
    EXPECT_FALSE(u.IsMirrored());
    EXPECT_EQ(u.GetRotation(), 90000);
    CApTriangle v(10, 20, ApTypeThruHole, 90, false);
    v.Mirror(2);
    EXPECT_TRUE(v.IsMirrored());

    CApBullet b(20, 10, ApTypeSMT, 0, false);
    b.Mirror(2);
    EXPECT_FALSE(b.IsMirrored());
    b.Mirror(1);
    EXPECT_TRUE(b.IsMirrored());

    CApButterFly f(100, 1, ApTypeThruHole, 45000, false);
    f.Mirror(1);
    EXPECT_FALSE(f.IsMirrored());
    CApThermal th(1000, 600, false, ApShapeRound, ApTypeThermal, 0);
    th.Mirror(1);
    EXPECT_TRUE(th.IsMirrored());
    EXPECT_TRUE(th.ToggleMirror() == false);
}

TEST_F(ShapesTest, CanonicalSizes)
{
    TPt<int> size;
    // A start value that none of the expected angles has, so a missing result shows.
    int angle = -1;
    CApRectangle r(30, 10, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 120000, false);
    // 120 degrees are one quarter turn plus 30, so the sides change places: 30 by 10 becomes 10 by
    // 30.
    r.GetCanonicalSize(size, angle);
    EXPECT_EQ(size, TPt<int>(10, 30));
    EXPECT_EQ(angle, 30000);
    CApEllipse circle(40, 40, ApTypeThruHole, 30000, false);
    circle.GetCanonicalSize(size, angle);
    EXPECT_EQ(angle, 0);
    CApThermal th(100, 100, 10, ApShapeSquare, ApThermalParallel, 4, 10, 0, 0, 0, ApTypeThermal, 100000, false);
    th.GetCanonicalSize(size, angle);
    EXPECT_EQ(angle, 10000);
    CApDonut sq(100, 50, ApShapeSquare, ApTypeThruHole, 100000, false);
    sq.GetCanonicalSize(size, angle);
    EXPECT_EQ(size, TPt<int>(100, 100));
    EXPECT_EQ(angle, 10000);
}

TEST_F(ShapesTest, ThermalAndMoireConstructors)
{
    CApThermal t(100, 60, false, ApShapeRound, ApTypeThermal, 0);
    EXPECT_EQ(t.GetWidth(), 100);
    EXPECT_EQ(t.GetHeight(), 100);
    EXPECT_EQ(t.GetRingWidth(), 20);
    EXPECT_EQ(t.GetSpokeWidth(), 24);
    EXPECT_EQ(t.GetSpokeCount(), 4);
    EXPECT_EQ(t.GetStyle(), ApThermalParallel);

    CApThermal sq(100, 10, ApThermalSquare, ApShapeSquare, false, 4, 10, 0, 15, 20, ApTypeThermal, 0, false);
    EXPECT_EQ(sq.GetInnerShape(), ApShapeRound);
    int kind = 0, size = 0;
    uint32_t mask = 0;
    sq.GetCorners(kind, mask, size);
    EXPECT_EQ(kind, AP_CORNER_ROUNDED);
    // An oblong outline takes no corner treatment, so 15 and 20 are ignored.
    CApThermal obl(100, 50, 10, ApShapeOblong, ApThermalParallel, 2, 10, 0, 15, 20, ApTypeThermal, 0, false);
    obl.GetCorners(kind, mask, size);
    EXPECT_EQ(kind, AP_CORNER_PLAIN);
    EXPECT_EQ(size, 0);

    // The rings reach 2 * 2 * (10 + 20) = 120, more than the crosshair of 50, so they set the
    // width.
    CApMoire m(2, 10, 20, 5, 50);
    EXPECT_EQ(m.GetWidth(), 120);
    EXPECT_EQ(m.GetHeight(), 120);
    EXPECT_EQ(m.GetMaxSpan(), 120);

    // Here the size covers the rings alone: the crosshair is 1.4 times as long, 355600, and so
    // becomes the width. The gap follows as 254000 / 4 - 10160 = 53340.
    CApMoire target(254000, 0, ApTypeThruHole, 0, false);
    EXPECT_EQ(target.GetRings(), 2);
    EXPECT_EQ(target.GetRingThickness(), 10160);
    EXPECT_EQ(target.GetCrosshairLength(), 355600);
    EXPECT_EQ(target.GetWidth(), 355600);
    EXPECT_EQ(2 * target.GetRings() * (target.GetRingThickness() + target.GetGap()), 254000);
}

TEST_F(ShapesTest, DonutConstructors)
{
    CApDonut a(100, 100, 20, ApShapeSquare, 0, 0, ApTypeThruHole, 0, false);
    EXPECT_EQ(a.GetInnerSize(), 60);
    CApDonut b(100, 60, ApShapeRound);
    EXPECT_EQ(b.GetRingWidth(), 20);
    CApDonut c(100, 50, true, 15, 10, ApTypeThruHole, 0, false);
    EXPECT_EQ(c.GetOuterShape(), ApShapeSquare);
    EXPECT_EQ(c.GetInnerShape(), ApShapeRound);
    EXPECT_EQ(c.GetRingWidth(), 25);
    // The point lies in the middle of the ring, between the radii 25 and 50: 75 / 2 = 37. A
    // rotation of 90 degrees moves it to the other axis.
    EXPECT_EQ(c.GetInsidePoint(), TPt<int>(37, 0));
    CApDonut d(100, 50, ApShapeSquare, ApTypeThruHole, 90000, false);
    EXPECT_EQ(d.GetInsidePoint(), TPt<int>(0, 37));
}

TEST_F(ShapesTest, AreasAndPerimeters)
{
    EXPECT_DOUBLE_EQ(CApRound(100).GetArea(), 3.141592653589793 * 2500);
    EXPECT_DOUBLE_EQ(CApSquare(10).GetArea(), 100);
    EXPECT_DOUBLE_EQ(CApDiamond(10, 20).GetArea(), 100);
    EXPECT_DOUBLE_EQ(CApEllipse(10, 20).GetArea(), 200 * 0.7853981633974483);
    EXPECT_DOUBLE_EQ(CApButterFly(10, 1).GetArea(), 50);
    EXPECT_DOUBLE_EQ(CApSquare(10).GetPerimeter(false), 40);
    EXPECT_DOUBLE_EQ(CApRectangle(30, 10).GetPerimeter(false), 80);
    // Half the base and the height make a 3-4-5 triangle, so each slanted side is 5.
    EXPECT_DOUBLE_EQ(CApTriangle(6, 4).GetPerimeter(false), 2 * 5 + 6);

    // A donut whose hole is larger than its outside has no area.
    CApDonut d(100, 50, true, 0, 0, ApTypeThruHole, 0, false);
    d.SetSizeText("Donut,Square Square 64 c8 a 0 0");
    EXPECT_EQ(d.GetArea(), 0.0);
    CApDonut ring(100, 60, ApShapeRound);
    EXPECT_NEAR(ring.GetArea(), 3.141592653589793 * (2500 - 900), 1e-6);
    // With true the hole's edge counts as well: 100 + 60 = 160.
    EXPECT_NEAR(ring.GetPerimeter(true), 3.141592653589793 * 160, 1e-9);
    EXPECT_NEAR(ring.GetPerimeter(false), 3.141592653589793 * 100, 1e-9);
}

TEST_F(ShapesTest, MaxSpans)
{
    EXPECT_EQ(CApRound(100).GetMaxSpan(), 100);
    EXPECT_EQ(CApSquare(30).GetMaxSpan(), 42);
    EXPECT_EQ(CApOblong(30, 10).GetMaxSpan(), 30);
    EXPECT_EQ(CApTriangle(60, 40).GetMaxSpan(), 50);
    EXPECT_EQ(CApBullet(40, 60).GetMaxSpan(), 50);
    EXPECT_EQ(CApRectangle(30, 40).GetMaxSpan(), 50);
    // Two corners on one side treated: the span runs to the cut.
    EXPECT_EQ(CApRectangle(40, 30, AP_CORNER_CHAMFERED, 3, 10).GetMaxSpan(),
              static_cast<int>(std::sqrt(40.0 * 40 + 20 * 20)));
    CApRectangle r(30, 10);
    EXPECT_EQ(r.GetMaxSpan(), 31);
    r.QuarterTurn(90000);
    // Turning resets the cached span to -1, because the old value belongs to the sides before the
    // swap.
    EXPECT_EQ(r.MaxSpanField(), -1);
}

TEST_F(ShapesTest, NormalizeDropsIneffectiveParameters)
{
    CApRectangle r(30, 10, AP_CORNER_PLAIN, 5, 3);
    // Normalize reports whether it changed anything: plain corners make the mask meaningless, and
    // a second call finds nothing left to drop.
    EXPECT_TRUE(r.Normalize());
    EXPECT_EQ(r.GetCornerMask(), 0u);
    EXPECT_FALSE(r.Normalize());
    CApRectangle k(30, 10, AP_CORNER_ROUNDED, 0, 3);
    EXPECT_TRUE(k.Normalize());
    EXPECT_EQ(k.GetCornerKind(), AP_CORNER_PLAIN);
    CApRectangle keep(30, 10, AP_CORNER_ROUNDED, 1, 3);
    EXPECT_FALSE(keep.Normalize());
    // The height of 0 has already been replaced by the width when Normalize runs, so it reports no
    // change.
    CApEllipse e(30, 0);
    EXPECT_FALSE(e.Normalize());
    EXPECT_EQ(e.GetHeight(), 30);
}

TEST_F(ShapesTest, SizedOutlineOnlyForThermals)
{
    CApRound r(100);
    EXPECT_EQ(r.GetSizedOutline(10), nullptr);
}

TEST_F(ShapesTest, NamesAndTypes)
{
    EXPECT_EQ(CApButterFly(10).GetName(), "Butterfly");
    EXPECT_EQ(CApUndef(10).GetName(), "Undefined");
    EXPECT_STREQ(ShapeTypeName(99), "Undefined");
    CApRound r(10, 7);
    EXPECT_EQ(r.GetTypeName(), "ThruHole");
    CApOblong o(20, 10, ApTypeThruHole);
    o.SetDefaultType();
    EXPECT_EQ(o.GetType(), ApTypeSMT);
    CApThermal t(100, 60, false, ApShapeRound, ApTypeThruHole, 0);
    t.SetDefaultType();
    EXPECT_EQ(t.GetTypeName(), "Thermal");
    EXPECT_EQ(ThermalStyleFromName("square"), ApThermalSquare);
    EXPECT_EQ(ThermalStyleFromName("spiral"), ApThermalUnknown);
    EXPECT_NE(GetThermalStyleNameId(1), 0u);
    EXPECT_EQ(GetThermalStyleNameId(3), 0u);
}

TEST_F(ShapesTest, CopiesStartWithoutCachesAndExportBits)
{
    CApSquare s(1000, ApTypeSMT, 10000, true);
    s.SetExportBits(3);
    s.SetUseCount(5);
    s.SetFlags(AP_FLAG_HIDDEN);
    // Builds the cached drawing, without which the null check on the copy would prove nothing;
    // PeekGraphic looks without building one.
    ASSERT_NE(s.GetGraphic(), nullptr);
    std::unique_ptr<CAperture> c(s.Clone());
    EXPECT_EQ(c->GetExportBits(), 0);
    EXPECT_EQ(c->GetUseCount(), 0);
    EXPECT_EQ(c->GetFlags(), AP_FLAG_HIDDEN);
    EXPECT_EQ(c->PeekGraphic(), nullptr);
    EXPECT_EQ(c->GetRotation(), 10000);
    EXPECT_TRUE(c->IsMirrored());
    EXPECT_TRUE(s.IsEqual(*c));
}

TEST_F(ShapesTest, RelativeAngleAndOrthogonality)
{
    // The first angle minus the second, brought into one turn: 0 - 90 gives 270.
    EXPECT_EQ(RelativeAngle(0, 90000), 270000);
    EXPECT_EQ(RelativeAngle(45500, 500), 45000);
    // 89.6 degrees pass as orthogonal by the loose measure and fail the strict one.
    CApSquare s(10, ApTypeThruHole, 89600, false);
    EXPECT_TRUE(s.IsOrthogonal(false));
    EXPECT_FALSE(s.IsOrthogonal(true));
    CApTriangle t(10, 10, ApTypeThruHole, 269800, false);
    EXPECT_TRUE(t.IsQuarterTurned());
}
