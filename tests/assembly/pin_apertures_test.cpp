// Pin pads: placed apertures, the turn between two apertures, the footprint's symmetry, the
// collinear-triple test, export D-codes and the temporary custom of a pad.
#include <gtest/gtest.h>

#include "AssemblyFixture.h"

#include <memory>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintGeometry.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PinApertures.h"
#include "core/Session.h"
#include "model/GerberItems.h"

namespace {

// The footprints of these tests live in the fixture's own library and are handled by plain
// pointers that no test deletes. Angles count thousandths of a degree, so 90000 is a quarter turn.
// A pin's aperture is a D-code looked up in m_apertures, with -1 for none.
class PinAperturesTest : public assemblytest::DesignAperturesTest {
protected:
    PinAperturesTest() : DesignAperturesTest("pinapertures") {}
    // The pins go in before UpdateCentroid, so that the centroid belongs to the new set. A test
    // that changes the pins later repeats both calls in this order.
    CFootPrint* Footprint(std::vector<CPin> pins)
    {
        CFootPrint* fp = m_library.NewFootPrint();
        fp->SetPins(std::move(pins));
        fp->UpdateCentroid();
        return fp;
    }

    CFootPrintLibrary m_library;
};

// ApertureRotationTo tells whether the second aperture is the first one turned, and by how much.
// The 20 passed below is the largest difference in size that still counts as equal.
TEST_F(PinAperturesTest, RotationBetweenTwoApertures)
{
    struct Case {
        std::unique_ptr<CAperture> from;
        std::unique_ptr<CAperture> to;
        bool match;
        int rotation;
        const char* what;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<CApRectangle>(100000, 50000), std::make_unique<CApRectangle>(100000, 50000), true,
                     0, "same"});
    // Exchanging width and height is the same as a quarter turn for a rectangle, so the answer is
    // 90000 although neither aperture carries a rotation.
    cases.push_back({std::make_unique<CApRectangle>(100000, 50000), std::make_unique<CApRectangle>(50000, 100000), true,
                     90000, "crossed"});
    // A difference of exactly 20 still matches; the next row, at 21, does not.
    cases.push_back({std::make_unique<CApRectangle>(100000, 50000), std::make_unique<CApRectangle>(100020, 50000), true,
                     0, "within"});
    cases.push_back({std::make_unique<CApRectangle>(100000, 50000), std::make_unique<CApRectangle>(100021, 50000),
                     false, 0, "beyond"});
    cases.push_back({std::make_unique<CApRectangle>(100000, 50000), std::make_unique<CApOblong>(100000, 50000), false,
                     0, "other shape"});
    cases.push_back({std::make_unique<CApOblong>(100000, 50000, ApTypeSMT, 0),
                     std::make_unique<CApOblong>(100000, 50000, ApTypeSMT, 30000), true, 30000, "turned"});
    // Going from 30000 back to 0 is a turn of -30000, reported as the positive angle 360000 -
    // 30000 = 330000.
    cases.push_back({std::make_unique<CApOblong>(100000, 50000, ApTypeSMT, 30000),
                     std::make_unique<CApOblong>(100000, 50000, ApTypeSMT, 0), true, 330000, "turned back"});
    cases.push_back({std::make_unique<CApRound>(1000), std::make_unique<CApRound>(1015), true, 0, "round"});
    for (const Case& c : cases) {
        // No row expects -1, so a match that left the rotation unwritten would fail.
        int rotation = -1;
        EXPECT_EQ(ApertureRotationTo(*c.from, *c.to, 20, rotation), c.match) << c.what;
        // Without a match the rotation is not compared; the 0 in those rows is a filler.
        if (c.match) {
            EXPECT_EQ(rotation, c.rotation) << c.what;
        }
    }
}

// SetPlacedAperture works out placedAperture from the pin's aperture and transform, so it is
// called again after each change to either.
TEST_F(PinAperturesTest, PlacedApertureFollowsThePinTransform)
{
    const int rect = Hidden(CApRectangle(20000, 10000));
    CPin pin = Pin(0, 0, rect);
    pin.SetPlacedAperture(m_apertures);
    // An unturned pad needs no definition of its own: the placed D-code is the pin's.
    EXPECT_EQ(pin.placedAperture, rect);
    pin.transform.SetAngle(90000);
    pin.SetPlacedAperture(m_apertures);
    ASSERT_NE(pin.placedAperture, rect);
    const TRct<int> placed = m_apertures.GetAt(pin.placedAperture)->GetOutlineExtents();
    // The 20000 x 10000 pad covers 10000 x 20000 after the quarter turn.
    EXPECT_EQ(placed.Width(), 10000);
    EXPECT_EQ(placed.Height(), 20000);
    pin.aperture = -1;
    // Losing the pad must also clear the placed D-code, or the turned pad of the previous step
    // would linger.
    pin.SetPlacedAperture(m_apertures);
    EXPECT_EQ(pin.placedAperture, -1);
}

// A half turn about the midpoint (50000, 0) puts each pad on the other. A quarter turn would leave
// them one above the other, so 180000 is the smallest angle that works. The result is both
// returned and kept in symmetryAngle.
TEST_F(PinAperturesTest, TwoPinChipIsSymmetricUnderAHalfTurn)
{
    const int pad = Hidden(CApRectangle(10000, 15000));
    CFootPrint* chip = Footprint({Pin(0, 0, pad), Pin(100000, 0, pad)});
    EXPECT_EQ(chip->GetSymmetryAngle(), 180000);
    EXPECT_EQ(chip->symmetryAngle, 180000);
    // Pads of two sizes break it.
    CFootPrint* odd = Footprint({Pin(0, 0, pad), Pin(100000, 0, Hidden(CApRectangle(12000, 15000)))});
    // The half turn would now lay a pad 10000 wide on one 12000 wide; 0 means that no turn fits.
    EXPECT_EQ(odd->GetSymmetryAngle(), 0);
}

// Four pads at x = -15000, -5000, 5000 and 15000 form the lower side. Turning copies of them by 0,
// 90000, 180000 and 270000 gives 16 pins that a quarter turn maps onto each other.
TEST_F(PinAperturesTest, SquareQuadPackIsSymmetricUnderAQuarterTurn)
{
    const int pad = Hidden(CApRectangle(5000, 20000));
    CFootPrint* qfp = m_library.NewFootPrint();
    std::vector<CPin> side;
    for (int i = 0; i < 4; ++i)
        side.push_back(Pin(-15000 + 10000 * i, -50000, pad));
    std::vector<CPin> all;
    for (int turn = 0; turn < 4; ++turn)
        for (CPin pin : side) {
            // The loop variable is a copy, so the pins in side stay unturned and each turn starts
            // from the same lower side.
            pin.Rotate(*qfp, 90000 * turn);
            all.push_back(pin);
        }
    qfp->SetPins(all);
    qfp->UpdateCentroid();
    EXPECT_EQ(qfp->GetSymmetryAngle(), 90000);
    // One side shorter: only the half turn is left... or nothing, as here.
    all.pop_back();
    // Fifteen pads cannot pair up under a half turn, as none of them lies at the centre. The
    // centroid is worked out again because the lost pad shifts it.
    qfp->SetPins(all);
    qfp->UpdateCentroid();
    EXPECT_EQ(qfp->GetSymmetryAngle(), 0);
}

// The plain 3 x 3 grid repeats after each quarter turn about its middle ball. A tenth ball outside
// one corner has no counterpart at the other three, which removes the symmetry.
TEST_F(PinAperturesTest, MarkedBallGridIsNotSymmetric)
{
    const int ball = Hidden(CApRound(20000));
    std::vector<CPin> pins;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            pins.push_back(Pin(c * 50000, r * 50000, ball));
    // Footprint takes the vector by value, so pins is still complete here and can be extended for
    // the marked grid.
    CFootPrint* grid = Footprint(pins);
    EXPECT_EQ(grid->GetSymmetryAngle(), 90000);
    pins.push_back(Pin(-25000, -25000, ball));  // the pin-1 mark
    CFootPrint* marked = Footprint(pins);
    EXPECT_EQ(marked->GetSymmetryAngle(), 0);
}

// FindCollinearTriple looks among four points for three on one line. It returns the index of the
// point left over, or -1 when no three line up, and hands back the ends of the line.
TEST_F(PinAperturesTest, CollinearTriples)
{
    struct Case {
        TPt<int> points[4];
        // Index of the point off the line, or -1.
        int expected;
    };
    const Case cases[] = {
        {{{0, 0}, {100, 0}, {200, 5}, {50, 300}}, 3},
        {{{0, 0}, {100, 0}, {50, 300}, {200, 10}}, 2},
        {{{0, 0}, {50, 300}, {100, 10}, {200, 20}}, 1},
        {{{50, 300}, {0, 0}, {100, 10}, {200, 20}}, 0},
        {{{0, 0}, {100, 0}, {0, 100}, {100, 100}}, -1},
        {{{0, 0}, {100, 11}, {200, 0}, {0, 100}}, -1},  // 11 off the line: beyond the tolerance
        {{{0, 0}, {100, 10}, {200, 0}, {0, 100}}, 3},  // 10 off: on it
    };
    for (const Case& c : cases) {
        TPt<int> s, e;
        EXPECT_EQ(FindCollinearTriple(c.points, 10, s, e), c.expected) << c.points[1].x << "," << c.points[1].y;
    }
    // The far end (200, 0) is listed before the middle point (100, 0), so s and e must be the
    // outer points of the triple and not simply its first and last entries.
    const TPt<int> line[4] = {{0, 0}, {200, 0}, {100, 0}, {7, 900}};
    TPt<int> s, e;
    ASSERT_EQ(FindCollinearTriple(line, 10, s, e), 3);
    EXPECT_EQ(s, TPt<int>(0, 0));
    EXPECT_EQ(e, TPt<int>(200, 0));
}

// Both sides of a pad count: the 20000 x 10000 rectangle supplies the largest and the smallest
// size, and the round 15000 lies between. The pin without an aperture must not pull the smallest
// down to 0.
TEST_F(PinAperturesTest, ApertureSizeRange)
{
    CFootPrint* fp =
        Footprint({Pin(0, 0, Hidden(CApRectangle(20000, 10000))), Pin(1, 0, Hidden(CApRound(15000))), Pin(2, 0, -1)});
    fp->UpdateApertureRange();
    EXPECT_EQ(fp->largestApertureSize, 20000);
    EXPECT_EQ(fp->smallestApertureSize, 10000);
    CFootPrint* bare = Footprint({Pin(0, 0, -1)});
    // A leftover value shows that a footprint without pads is set to 0 and does not keep its old
    // range.
    bare->largestApertureSize = 5;
    bare->UpdateApertureRange();
    EXPECT_EQ(bare->largestApertureSize, 0);
    EXPECT_EQ(bare->smallestApertureSize, 0);
}

// PrepareExportDCodes gives pins D-codes above 0 and below kFirstHiddenDCode, although their own
// pads are hidden ones. A pin without a pad gets a round of 25400 in its place.
TEST_F(PinAperturesTest, ExportDCodesAreUserDCodes)
{
    const int pad = Hidden(CApRectangle(20000, 10000));
    CFootPrint* fp = Footprint({Pin(0, 0, pad), Pin(50000, 0, -1)});
    fp->PrepareExportDCodes();
    const int first = fp->pins[0].exportDCode;
    const int second = fp->pins[1].exportDCode;
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_LT(first, kFirstHiddenDCode);
    EXPECT_LT(second, kFirstHiddenDCode);
    EXPECT_EQ(m_apertures.GetAt(first)->GetShapeType(), ApShapeRectangle);
    EXPECT_EQ(m_apertures.GetAt(second)->GetShapeType(), ApShapeRound);
    EXPECT_EQ(m_apertures.GetAt(second)->GetWidth(), 25400);
    // One pin exports this rectangle, so its use count is 1.
    EXPECT_EQ(m_apertures.GetUseCount(first), 1);
    fp->ResetExportDCodes();
    EXPECT_EQ(fp->pins[0].exportDCode, -1);
}

// The pad covers the line with its round ends: 40000 of length plus the pen's 10000 gives 50000 by
// 10000, centred at (20000, 0).
TEST_F(PinAperturesTest, ADrawBecomesAPadOverTheLine)
{
    const int pen = m_apertures.AddAperture(new CApRound(10000, ApTypeSMT));
    CDbDraw draw(TPt<int>(0, 0), TPt<int>(40000, 0), pen);
    CPin pin;
    pin.FromItem(draw, m_apertures);
    EXPECT_EQ(pin.location, TPt<int>(20000, 0));
    ASSERT_NE(m_apertures.GetAt(pin.aperture), nullptr);
    const TRct<int> pad = m_apertures.GetAt(pin.aperture)->GetOutlineExtents();
    EXPECT_EQ(pad.Width(), 50000);
    EXPECT_EQ(pad.Height(), 10000);
    CDbFlash flash(TPt<int>(7, 9), pen);
    CPin flashed;
    flashed.FromItem(flash, m_apertures);
    EXPECT_EQ(flashed.location, TPt<int>(7, 9));
    // No aperture has the number 999, so FromItem leaves the pin as it was built: without a pad,
    // and at the origin instead of (7, 9).
    CDbFlash none(TPt<int>(7, 9), 999);
    CPin empty;
    empty.FromItem(none, m_apertures);
    EXPECT_EQ(empty.aperture, -1);
    EXPECT_EQ(empty.location, TPt<int>(0, 0));
}

// The custom gets a D-code of its own in the hidden range, and a number without an aperture comes
// back unchanged. Callers can therefore use the result without testing first whether a conversion
// took place.
TEST_F(PinAperturesTest, TemporaryCustomOfAPad)
{
    const int triangle = Hidden(CApTriangle(20000, 10000));
    const int custom = MakePinTempCustom(m_apertures, triangle);
    ASSERT_NE(custom, triangle);
    ASSERT_NE(m_apertures.GetAt(custom), nullptr);
    EXPECT_TRUE(m_apertures.GetAt(custom)->IsCustom());
    EXPECT_GE(custom, kFirstHiddenDCode);
    EXPECT_EQ(MakePinTempCustom(m_apertures, 777), 777);  // nothing there to convert
}

// Rotate moves the pin to another D-code instead of turning the shared definition. The extents
// swap, compared within 2 units, and a further 270000 completes the circle.
TEST_F(PinAperturesTest, TurningACustomPadTurnsItsOutline)
{
    const int custom = MakePinTempCustom(m_apertures, Hidden(CApTriangle(20000, 10000)));
    ASSERT_TRUE(m_apertures.GetAt(custom)->IsCustom());
    const TRct<int> before = m_apertures.GetAt(custom)->GetOutlineExtents();
    CFootPrint* fp = Footprint({Pin(0, 0, custom)});
    fp->pins[0].Rotate(*fp, 90000);
    CAperture* turned = m_apertures.GetAt(fp->pins[0].aperture);
    ASSERT_NE(turned, nullptr);
    ASSERT_NE(fp->pins[0].aperture, custom);
    EXPECT_TRUE(turned->IsCustom());
    const TRct<int> after = turned->GetOutlineExtents();
    EXPECT_NEAR(after.Width(), before.Height(), 2);
    EXPECT_NEAR(after.Height(), before.Width(), 2);
    // Round again to where it started (which definition it takes depends on the outline
    // comparison the program installs; the outline is the first one either way).
    fp->pins[0].Rotate(*fp, 270000);
    const TRct<int> back = m_apertures.GetAt(fp->pins[0].aperture)->GetOutlineExtents();
    EXPECT_NEAR(back.Width(), before.Width(), 2);
    EXPECT_NEAR(back.Height(), before.Height(), 2);
}

TEST_F(PinAperturesTest, UnmirroringATurnedMirroredPadGoesThroughACustom)
{
    CFootPrint* fp = Footprint({Pin(0, 0, Hidden(CApTriangle(20000, 10000, ApTypeSMT, 30000, true)))});
    // Without this the later check for an unmirrored pad could pass with nothing done.
    ASSERT_TRUE(m_apertures.GetAt(fp->pins[0].aperture)->IsMirrored());
    fp->UnmirrorPinApertures();
    CAperture* now = m_apertures.GetAt(fp->pins[0].aperture);
    ASSERT_NE(now, nullptr);
    EXPECT_FALSE(now->IsMirrored());
    EXPECT_TRUE(now->IsCustom());
}

// The flash is given in the design, the pad in the part. The part's own angle is therefore taken
// off: 30000 - 10000 = 20000.
TEST_F(PinAperturesTest, PinTakesAFlashsPadTurnedIntoThePart)
{
    const CApRectangle flash(20000, 10000, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 30000);
    // A new pin has aperture -1, so the first call may define its pad without being forced.
    CPin pin;
    pin.TakeFlashAperture(flash, 10000, TPt<int>(0, 0), false, false, m_apertures);
    EXPECT_EQ(pin.transform.GetOrigin(), TPt<int>(0, 0));
    ASSERT_NE(m_apertures.GetAt(pin.aperture), nullptr);
    EXPECT_EQ(m_apertures.GetAt(pin.aperture)->GetRotation(), 20000);
    EXPECT_EQ(pin.placedAperture, pin.aperture);
    // A defined pad stays unless forced; the origin is taken back by the part's turn either way.
    const int kept = pin.aperture;
    const CApRound round(5000);
    pin.TakeFlashAperture(round, 90000, TPt<int>(100, 0), false, false, m_apertures);
    EXPECT_EQ(pin.aperture, kept);
    // Taking back a quarter turn carries (100, 0) to (0, -100).
    EXPECT_EQ(pin.transform.GetOrigin(), TPt<int>(0, -100));
    // The fourth argument forces the change, and the rectangle gives way to the round.
    pin.TakeFlashAperture(round, 0, TPt<int>(0, 0), true, false, m_apertures);
    EXPECT_EQ(m_apertures.GetAt(pin.aperture)->GetShapeType(), ApShapeRound);
}

// The fifth argument marks the part as mirrored. The pad is then stored as its mirror image with
// no mirror flag left on it.
TEST_F(PinAperturesTest, FlashOfAMirroredPartGivesTheMirrorImage)
{
    CPin pin;
    pin.TakeFlashAperture(CApOblong(20000, 10000, ApTypeSMT, 30000), 0, TPt<int>(0, 0), false, true, m_apertures);
    CAperture* oblong = m_apertures.GetAt(pin.aperture);
    ASSERT_NE(oblong, nullptr);
    EXPECT_FALSE(oblong->IsMirrored());
    // 30 degrees mirrored about the y axis is 150 (the list may hold it as the crossed oblong at 60).
    CApOblong image(20000, 10000, ApTypeSMT, 0);
    image.SetRotation(150000);
    // IsEqual compares the shapes as they lie, so either way of holding the oblong passes;
    // comparing the rotation alone would not allow that.
    EXPECT_TRUE(oblong->IsEqual(image)) << oblong->GetRotation();
    CApOblong unmirrored(20000, 10000, ApTypeSMT, 0);
    unmirrored.SetRotation(30000);
    // The oblong at its old 30 degrees must differ, which shows that the mirroring took place.
    EXPECT_FALSE(oblong->IsEqual(unmirrored));
    // A bullet has no axis to mirror about: an unmirrored custom of its outline.
    CPin bullet;
    bullet.TakeFlashAperture(CApBullet(20000, 10000, ApTypeSMT, 30000), 0, TPt<int>(0, 0), false, true, m_apertures);
    CAperture* made = m_apertures.GetAt(bullet.aperture);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->IsMirrored());
    EXPECT_TRUE(made->IsCustom());
}

}  // namespace
