// Footprint geometry: angles, corner flags, moving the origin, mirroring and turning pins with
// their pads, and the pin measures.
#include <gtest/gtest.h>

#include "AssemblyFixture.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintGeometry.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "core/StringTable.h"

namespace {

// Fixture for the tests that need design apertures or pins. Its base class supplies m_apertures
// and Hidden(), whose return value the tests use as the D-code of a pin's pad. The pure angle
// tests above it in scope use plain TEST, since they work on numbers alone.
class FootPrintGeometryTest : public assemblytest::DesignAperturesTest {
protected:
    FootPrintGeometryTest() : DesignAperturesTest("fpgeometry") {}
    // Tests that don't look at sides leave the last argument out and get PIN_SIDE_UNKNOWN. A dcode
    // of -1 is used throughout for pins whose pad plays no part in the check.
    static CPin Pin(int x, int y, int dcode, int side = PIN_SIDE_UNKNOWN)
    {
        // The class name in front is needed: this overload hides the base one, so a bare Pin(x, y,
        // dcode) would pick this method again with its default side and recurse without end.
        CPin p = DesignAperturesTest::Pin(x, y, dcode);
        p.side = side;
        return p;
    }

};

// Angles are whole thousandths of a degree, and a tenth is 100 of them. Halves round away from
// zero before the wrap into 0 up to, but not including, 360000. So -50 goes to -100 and then
// 359900, while -49 goes to 0; 359950 rounds up to 360000 and wraps to 0.
TEST(FootPrintAngles, NormalizeRoundsToATenthAndWraps)
{
    const std::pair<int, int> cases[] = {
        {-50, 359900}, {360040, 0}, {49, 0},          {50, 100},    {-49, 0},      {149, 100},
        {150, 200},    {359950, 0}, {359949, 359900}, {-360000, 0}, {720150, 200}, {-180050, 179900},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NormalizeAngle(in), out) << in;
}

// The mirrored angle is 180000 minus the input, brought back into one full turn. 30000 gives
// 150000 directly; 200000 gives -20000, which wraps to 340000. 90000 and 270000 map to themselves.
TEST(FootPrintAngles, MirrorAngleOnBothSidesOfAHalfTurn)
{
    const std::pair<int, int> cases[] = {
        {30000, 150000}, {200000, 340000}, {180000, 0}, {180100, 359900}, {0, 180000}, {90000, 90000}, {270000, 270000},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(MirrorAngle(in), out) << in;
}

// The next quarter is strictly greater than the input, so an exact 90000 goes on to 180000, and
// anything from 270000 up wraps to 0. The one degree limit is inclusive and works in both
// directions: a difference of 1000 passes, 1001 doesn't.
TEST(FootPrintAngles, NextQuarterTurnAndOneDegree)
{
    const std::pair<int, int> quarters[] = {{0, 90000},       {89999, 90000},   {90000, 180000}, {179999, 180000},
                                            {180000, 270000}, {269999, 270000}, {270000, 0},     {359999, 0}};
    for (const auto& [in, out] : quarters)
        EXPECT_EQ(NextQuarterTurn(in), out) << in;
    EXPECT_TRUE(AnglesWithinOneDegree(10000, 11000));
    EXPECT_FALSE(AnglesWithinOneDegree(10000, 11001));
    EXPECT_TRUE(AnglesWithinOneDegree(11000, 10000));
}

// The four corner bits move two places round: 1 and 4 swap, 2 and 8 swap. So 7, which is 1 + 2 +
// 4, becomes 4 + 8 + 1 = 13, and the pairs 5 apart from their opposites, 0 and 15, stay as they
// are.
TEST(FootPrintAngles, CornerFlagsAfterAHalfTurn)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {15, 15}, {1, 4}, {2, 8},  {4, 1},
                                                   {8, 2}, {6, 9},   {9, 6}, {3, 12}, {7, 13}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(RotateCornerFlags180(in), out) << in;
}

// The result is the point's direction seen from the first point, less the start angle, as long as
// that lies from 0 up to but not including 90000. Everything else answers 360000, a value no real
// difference in that range can take.
TEST(FootPrintAngles, AngleInQuadrant)
{
    const TPt<int> o(0, 0);
    EXPECT_EQ(AngleInQuadrant(o, TPt<int>(100, 100), 0), 45000);
    EXPECT_EQ(AngleInQuadrant(o, TPt<int>(100, 100), 45000), 0);
    // The point lies at 45000, just 100 short of the start, so it falls outside the quarter; there
    // is no tolerance at the lower edge.
    EXPECT_EQ(AngleInQuadrant(o, TPt<int>(100, 100), 45100), 360000);
    EXPECT_EQ(AngleInQuadrant(o, TPt<int>(0, 100), 0), 360000);  // 90 degrees is the next quarter
    EXPECT_EQ(AngleInQuadrant(o, TPt<int>(0, -100), 180000), 360000);
    // A point straight below lies at 270000, so from a start of 225000 it is 45000 into the
    // quarter. From 180000 it would be exactly 90000, which is already too far.
    EXPECT_EQ(AngleInQuadrant(o, TPt<int>(0, -100), 225000), 45000);
}

TEST(FootPrintAngles, PerimeterAndOneDegreeTurns)
{
    // The sides lose their fractions before they are added: 2 * (10 + 5) = 30, where the unrounded
    // sides would give 33.6.
    EXPECT_EQ(RectanglePerimeter(TRct<double>(0.0, 0.0, 10.9, 5.9)), 30);
    TPt<int> points[2] = {TPt<int>(100000, 0), TPt<int>(0, 0)};
    RotatePointsOneDegree(points, 2);
    // cos 1° and sin 1° times 100000 are 99984.77 and 1745.24, so the coordinates are cut off, not
    // rounded; rounding would give 99985. Repeated turns of the same array would add up this loss.
    EXPECT_EQ(points[0], TPt<int>(99984, 1745));
    EXPECT_EQ(points[1], TPt<int>(0, 0));
}

// A shape is sensitive when the mirrored or turned pad needs a different aperture. Round never
// does. A square repeats every 90000, so only the 45000 turn matters, but at its own angle of
// 30000 its mirror image is a different square. Triangle and bullet change under all of the tried
// operations.
TEST_F(FootPrintGeometryTest, MirrorAndTurnSensitivityByShape)
{
    struct Case {
        std::unique_ptr<CAperture> ap;
        bool mirror;
        bool turn45;
        bool turn90;
        bool turn180;
    };
    // Filled by push_back because Case holds a unique_ptr: a brace list for the vector would have
    // to copy its elements, which a unique_ptr doesn't allow.
    std::vector<Case> cases;
    cases.push_back({std::make_unique<CApRound>(1000), false, false, false, false});
    cases.push_back({std::make_unique<CApSquare>(1000, ApTypeSMT, 0), false, true, false, false});
    cases.push_back({std::make_unique<CApSquare>(1000, ApTypeSMT, 30000), true, true, false, false});
    cases.push_back({std::make_unique<CApRectangle>(2000, 1000), false, true, true, false});
    cases.push_back({std::make_unique<CApRectangle>(2000, 1000, AP_CORNER_ROUNDED, 6u, 200), true, true, true, false});
    cases.push_back(
        {std::make_unique<CApRectangle>(2000, 1000, AP_CORNER_ROUNDED, 15u, 200), false, true, true, false});
    cases.push_back({std::make_unique<CApOblong>(2000, 1000), false, true, true, false});
    cases.push_back({std::make_unique<CApOblong>(2000, 1000, ApTypeSMT, 45000), true, true, true, false});
    cases.push_back({std::make_unique<CApTriangle>(2000, 1000), true, true, true, true});
    cases.push_back({std::make_unique<CApBullet>(2000, 1000), true, true, true, true});
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(IsMirrorSensitive(*c.ap), c.mirror) << i;
        EXPECT_EQ(RotationChangesAperture(*c.ap, 45000), c.turn45) << i;
        EXPECT_EQ(RotationChangesAperture(*c.ap, 90000), c.turn90) << i;
        EXPECT_EQ(RotationChangesAperture(*c.ap, 180000), c.turn180) << i;
    }
}

// Moving the origin shifts pins, centroid, reference designator place and outline by one common
// vector and returns that vector. The flag decides whether an insertion point still at (0, 0),
// which counts as not set, is shifted too.
TEST_F(FootPrintGeometryTest, MovingTheOriginToPinOne)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    fp->SetPins({Pin(1000, 2000, -1), Pin(5000, 2000, -1)});
    // The pad offset counts towards the pin's place: 1000 + 100 = 1100 is what must land on zero.
    // That is why the move is -1100 in x and not -1000.
    fp->pins[0].transform.SetOrigin(100, 0);
    fp->centroid = TPt<int>(3000, 2000);
    fp->refDesLocation = TPt<int>(3000, 9000);
    fp->outline.AddCrn(TPt<int>(0, 0));
    fp->outline.AddCrn(TPt<int>(6000, 4000));
    fp->symmetryAngle = 180000;
    EXPECT_EQ(fp->MoveOriginToPinOne(false), TPt<int>(-1100, -2000));
    // Read with the offset included; the second pin has no offset, so its plain location is
    // compared: 5000 - 1100 = 3900.
    EXPECT_EQ(fp->pins[0].GetLocation(true), TPt<int>(0, 0));
    EXPECT_EQ(fp->pins[1].location, TPt<int>(3900, 0));
    EXPECT_EQ(fp->centroid, TPt<int>(1900, 0));
    EXPECT_EQ(fp->refDesLocation, TPt<int>(1900, 7000));
    EXPECT_EQ(fp->insertionPoint, TPt<int>(0, 0));  // not set, stays so
    EXPECT_EQ(fp->outline.GetCrn(1).Loc(), TPt<int>(4900, 2000));
    // A symmetry angle holds for one origin only, so a real move resets it to -1.
    EXPECT_EQ(fp->symmetryAngle, -1);
    // Already there: nothing moves.
    fp->symmetryAngle = 90000;
    EXPECT_EQ(fp->MoveOriginToPinOne(true), TPt<int>(0, 0));
    EXPECT_EQ(fp->symmetryAngle, 90000);
    // With the move-all flag an unset place moves too.
    fp->pins[0].location = TPt<int>(-100, 10);
    // With its offset of 100 the pin now stands at (0, 10), so the move is only 10 down, and the
    // unset insertion point follows it.
    EXPECT_EQ(fp->MoveOriginToPinOne(true), TPt<int>(0, -10));
    EXPECT_EQ(fp->insertionPoint, TPt<int>(0, -10));
}

// Mirroring negates x and leaves y alone. Pads that look the same mirrored keep their D-code; the
// others get a different aperture.
TEST_F(FootPrintGeometryTest, MirroringPinsKeepsRoundPadsAndRemakesTurnedOblongs)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    const int round = Hidden(CApRound(10000));
    const int oblong = Hidden(CApOblong(20000, 10000, ApTypeSMT, 45000));
    fp->SetPins({Pin(1000, 2000, round), Pin(-3000, 500, oblong)});
    fp->MirrorPins(true);
    EXPECT_EQ(fp->mirrored, 1);
    EXPECT_EQ(fp->pins[0].location, TPt<int>(-1000, 2000));
    EXPECT_EQ(fp->pins[0].aperture, round);
    EXPECT_NE(fp->pins[1].aperture, oblong);
    ASSERT_NE(m_apertures.GetAt(fp->pins[1].aperture), nullptr);
    EXPECT_TRUE(m_apertures.GetAt(fp->pins[1].aperture)->IsMirrored());
    // The replacement must come from the hidden range of D-codes, at or above kFirstHiddenDCode.
    EXPECT_GE(fp->pins[1].aperture, kFirstHiddenDCode);
    fp->MirrorPins(false);
    EXPECT_EQ(fp->mirrored, 0);
    EXPECT_EQ(fp->pins[0].location, TPt<int>(1000, 2000));
    EXPECT_EQ(fp->pins[1].location, TPt<int>(-3000, 500));
    EXPECT_EQ(fp->pins[1].aperture, oblong);  // mirrored twice finds the first one again
}

// Mirror() covers the whole footprint: the centroid, the insertion point and the outline corners
// get their x negated along with the pins.
TEST_F(FootPrintGeometryTest, MirroringAFootPrintFlipsItsPlaces)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    fp->SetPins({Pin(1000, 0, -1), Pin(3000, 0, -1)});
    fp->centroid = TPt<int>(2000, 5);
    fp->insertionPoint = TPt<int>(7, 7);
    fp->outline.AddCrn(TPt<int>(10, 20));
    fp->Mirror();
    EXPECT_EQ(fp->pins[1].location, TPt<int>(-3000, 0));
    EXPECT_EQ(fp->centroid, TPt<int>(-2000, 5));
    EXPECT_EQ(fp->insertionPoint, TPt<int>(-7, 7));
    EXPECT_EQ(fp->outline.GetCrn(0).Loc(), TPt<int>(-10, 20));
}

// Sides go round counterclockwise: left, bottom, right, top, left. The turn must be within one
// degree of a quarter step, so 91000 still counts as 90000 while 91001 leaves the side unknown,
// and 1000 or 359000 count as no turn. Center and unknown stay as they are at 90000.
TEST_F(FootPrintGeometryTest, PinSidesFollowQuarterTurns)
{
    struct Case {
        int side;
        int angle;
        int expected;
    };
    const Case cases[] = {
        {PIN_SIDE_LEFT, 90000, PIN_SIDE_BOTTOM},     {PIN_SIDE_LEFT, 45000, PIN_SIDE_UNKNOWN},
        {PIN_SIDE_LEFT, 180000, PIN_SIDE_RIGHT},     {PIN_SIDE_LEFT, 270000, PIN_SIDE_TOP},
        {PIN_SIDE_TOP, 90000, PIN_SIDE_LEFT},        {PIN_SIDE_BOTTOM, 91000, PIN_SIDE_RIGHT},
        {PIN_SIDE_BOTTOM, 91001, PIN_SIDE_UNKNOWN},  {PIN_SIDE_RIGHT, 1000, PIN_SIDE_RIGHT},
        {PIN_SIDE_RIGHT, 359000, PIN_SIDE_RIGHT},    {PIN_SIDE_CENTER, 90000, PIN_SIDE_CENTER},
        {PIN_SIDE_UNKNOWN, 90000, PIN_SIDE_UNKNOWN},
    };
    for (const Case& c : cases) {
        CPin pin;
        pin.side = c.side;
        pin.RotateSide(c.angle);
        EXPECT_EQ(pin.side, c.expected) << c.side << " by " << c.angle;
    }
}

TEST_F(FootPrintGeometryTest, TurningAPinTurnsItsPadAndSide)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    const int rect = Hidden(CApRectangle(20000, 10000));
    const int round = Hidden(CApRound(10000));
    fp->SetPins({Pin(10000, 0, rect, PIN_SIDE_LEFT), Pin(0, 10000, round, PIN_SIDE_TOP)});
    // The turn is counterclockwise about the origin: (10000, 0) goes to (0, 10000), and a pin on
    // the left ends up at the bottom.
    fp->Rotate(90000);
    EXPECT_EQ(fp->pins[0].location, TPt<int>(0, 10000));
    EXPECT_EQ(fp->pins[0].side, PIN_SIDE_BOTTOM);
    EXPECT_NE(fp->pins[0].aperture, rect);
    ASSERT_NE(m_apertures.GetAt(fp->pins[0].aperture), nullptr);
    // The pad's own measures prove the turn, since a different D-code alone would not: 20000 by
    // 10000 must now be 10000 wide and 20000 high.
    const TRct<int> turned = m_apertures.GetAt(fp->pins[0].aperture)->GetOutlineExtents();
    EXPECT_EQ(turned.Width(), 10000);
    EXPECT_EQ(turned.Height(), 20000);
    EXPECT_EQ(fp->pins[1].aperture, round);
    EXPECT_EQ(fp->pins[1].location, TPt<int>(-10000, 0));
    EXPECT_EQ(fp->accumulatedRotation, 90000);
    // A half turn leaves a rectangle as it is.
    const int before = fp->pins[0].aperture;
    fp->pins[0].Rotate(*fp, 180000);
    EXPECT_EQ(fp->pins[0].aperture, before);
}

// A default outline is worked out from the pins, so after a turn it must still match them. The
// pins end at (0, 0) and (0, 100000) with pads 10000 wide and 20000 high, which gives x from -5000
// to 5000 and y from -10000 to 110000.
TEST_F(FootPrintGeometryTest, TurningKeepsADefaultOutlineDefault)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    const int rect = Hidden(CApRectangle(20000, 10000));
    fp->SetPins({Pin(0, 0, rect), Pin(100000, 0, rect)});
    fp->SetDefaultOutline();
    ASSERT_TRUE(fp->IsOutlineDefault());
    fp->Rotate(90000);
    EXPECT_TRUE(fp->IsOutlineDefault());
    EXPECT_EQ(fp->GetOutlineExtents(), TRct<int>(-5000, -10000, 5000, 110000));
}

// Two steps work together here: the order is reversed, then everything shifts so that the new
// first pin lies on the origin. The pin from 3000 moves by -3000 to 0, and the old first pin goes
// to -3000.
TEST_F(FootPrintGeometryTest, ReversingThePinOrderMovesTheOriginToTheNewFirstPin)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    fp->SetPins({Pin(0, 0, -1), Pin(1000, 0, -1), Pin(3000, 0, -1)});
    fp->pins[2].name = StringId("3");
    fp->SetFixedGap(StringId("Set"), 500, 0, 1);
    fp->ReversePinOrder();
    EXPECT_EQ(fp->pins[0].name, StringId("3"));
    EXPECT_EQ(fp->pins[0].location, TPt<int>(0, 0));
    EXPECT_EQ(fp->pins[2].location, TPt<int>(-3000, 0));
    EXPECT_EQ(fp->pins[1].orderIndex, 1);
    ASSERT_EQ(fp->fixedGaps.size(), 1u);
    // Gaps refer to pins by index, so they must be renumbered with the pins: with three pins index
    // i becomes 2 - i, turning the pair 0, 1 into 2, 1.
    EXPECT_EQ(fp->fixedGaps[0].pinA, 2);
    EXPECT_EQ(fp->fixedGaps[0].pinB, 1);
}

// An empty footprint gives the start value of each search: INT_MAX for a minimum, INT_MIN for the
// largest pad, -1 for no pin. Callers have to expect these before doing sums with the result.
TEST_F(FootPrintGeometryTest, PinMeasures)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    EXPECT_EQ(fp->FarthestPinFromFirst(), -1);
    EXPECT_EQ(fp->MinPinDistance(), INT_MAX);
    EXPECT_EQ(fp->MaxPinPadSize(), INT_MIN);
    EXPECT_EQ(fp->MaxPinNameLength(), 0);
    int index = 0;
    EXPECT_EQ(fp->FirstPinSpan(index), INT_MAX);
    fp->SetPins({Pin(0, 0, Hidden(CApRectangle(30000, 10000)))});
    EXPECT_EQ(fp->FarthestPinFromFirst(), -1);  // one pin
    EXPECT_EQ(fp->MaxPinPadSize(), 30000);
    fp->SetPins({Pin(0, 0, -1), Pin(3000, 4000, -1), Pin(-3000, -4000, -1), Pin(1000, 1000, -1)});
    fp->pins[1].name = StringId("A12");
    EXPECT_EQ(fp->FarthestPinFromFirst(), 1);  // equal distances: the first
    EXPECT_EQ(fp->FirstPinSpan(index), 5000);
    EXPECT_EQ(index, 1);
    // The closest pair is (0, 0) and (1000, 1000), 1414.2 apart, given as a whole number.
    EXPECT_EQ(fp->MinPinDistance(), 1414);
    // None of these pins has a pad aperture, and the measure falls back to 25400 instead of
    // INT_MIN.
    EXPECT_EQ(fp->MaxPinPadSize(), 25400);
    EXPECT_EQ(fp->MaxPinNameLength(), 3);
    // An index past the last pin is answered with 0.
    EXPECT_EQ(fp->GetPinSide(9), 0);
}

// The pins are turned in place and the angle used is returned. The goal is pin 0 on the left, so
// the starting position decides between one and three quarter turns.
TEST_F(FootPrintGeometryTest, PinsTurnedToTheLeft)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    // Pin 0 below the middle: a quarter turn puts it to the right, three quarters to the left.
    fp->SetPins({Pin(0, -1000, -1), Pin(0, 1000, -1)});
    EXPECT_EQ(RotatePinsToLeft(*fp, fp->pins.data(), fp->GetPinCount()), 270000);
    EXPECT_EQ(fp->pins[0].location, TPt<int>(-1000, 0));
    fp->SetPins({Pin(0, 1000, -1), Pin(0, -1000, -1)});
    EXPECT_EQ(RotatePinsToLeft(*fp, fp->pins.data(), fp->GetPinCount()), 90000);
    EXPECT_EQ(fp->pins[0].location, TPt<int>(-1000, 0));
}

// Checks which of two footprints is preferred by pin count, pitch and, for single pins, pad
// extents. The argument order matters on a tie, because the second one is returned.
TEST_F(FootPrintGeometryTest, WhichFootPrintFirst)
{
    CFootPrintLibrary library;
    CFootPrint* a = library.NewFootPrint();
    CFootPrint* b = library.NewFootPrint();
    const int small = Hidden(CApRound(10000));
    const int large = Hidden(CApRound(20000));
    a->SetPins({Pin(0, 0, small), Pin(50000, 0, small)});
    b->SetPins({Pin(0, 0, small), Pin(40000, 0, small)});
    EXPECT_EQ(PreferFootPrint(*a, *b), b);  // the finer pitch
    b->SetPins({Pin(0, 0, small), Pin(50000, 0, small), Pin(90000, 0, small)});
    EXPECT_EQ(PreferFootPrint(*a, *b), b);  // more pins
    a->SetPins({Pin(0, 0, large)});
    b->SetPins({Pin(0, 0, small)});
    EXPECT_EQ(PreferFootPrint(*a, *b), a);  // one pin: the larger extents
    b->SetPins({Pin(0, 0, large)});
    EXPECT_EQ(PreferFootPrint(*a, *b), b);  // a tie takes the second
}

}  // namespace
