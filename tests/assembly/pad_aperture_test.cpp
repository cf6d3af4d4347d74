// Pad aperture tests of identification: corner treatments, symmetry steps, candidate rotations
// and the pin-against-flash and pin-against-pin matches.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/Options.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PadApertures.h"
#include "core/Session.h"
#include "model/GerberItems.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Database units: 100,000 to the millimetre.
constexpr int kPadMm = 100000;

// The fixture works on a single aperture list. Pins hold only numbers into that list, so the match
// calls must be given the same m_apertures that PinWith filled.
class PadApertureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        // Code that gets no list as an argument, such as GetFlashSizeAt on a flash, finds its
        // apertures through this pointer.
        SetDesignApertureList(&m_apertures);
    }
    void TearDown() override
    {
        // The list is a member of the fixture and dies with it, so the pointer to it is withdrawn
        // first.
        SetDesignApertureList(nullptr);
        ResetSession();
    }

    // A pin whose pad (as placed) is the aperture.
    CPin PinWith(const CAperture& ap)
    {
        CPin p;
        // The pad as defined and the pad as placed are the same aperture, so an angle given to a
        // match counts from the aperture as it was passed in.
        p.aperture = p.placedAperture = m_apertures.FindOrAddHidden(ap, true, false);
        return p;
    }

    // Every candidate rotation of the walk, first call included.
    static std::vector<int> Walk(const CAperture& pin, const CAperture& flash)
    {
        std::vector<int> out;
        int angle = -1;
        // The first call starts the walk and takes no notice of a previous angle; the later ones
        // go on from the angle found last. The flag therefore drops only after the first pass. An
        // empty result means that no rotation was possible at all.
        for (bool first = true; NextPadRotation(pin, flash, angle, first); first = false) {
            out.push_back(angle);
            if (out.size() > 1000)
                break;  // a walk that never ends fails below
        }
        return out;
    }

    // The step of the last halving: the smallest angle tried after 0.
    static int FinestStep(const std::vector<int>& angles)
    {
        // The start value lies above every angle of a walk and comes back unchanged if there is
        // nothing but 0. For a round pad the smallest angle above 0 is the finest step, since each
        // halving begins with one step away from 0.
        int finest = 360000;
        for (const int a : angles)
            if (a > 0)
                finest = std::min(finest, a);
        return finest;
    }

    pxtest::TempFolder m_folder{"padap"};
    CApertureList m_apertures;
};

// ---------------------------------------------------------------------------------------
// corners

TEST_F(PadApertureTest, CornerTreatmentNeedsAKindAMaskAndASizeAbove20)
{
    // Three conditions are tested one by one: the kind must not be plain, the mask must not be 0,
    // and the size must be above 20. A mask other than 15 on a treated pad makes it partly
    // treated.
    struct Case {
        const char* what;
        int kind;
        std::uint32_t mask;
        int size;
        bool treated, partly;
    };
    const Case cases[] = {
        {"rounded, size 21", AP_CORNER_ROUNDED, 15, 21, true, false},
        {"rounded, size 20", AP_CORNER_ROUNDED, 15, 20, false, false},
        {"chamfered two corners", AP_CORNER_CHAMFERED, 6, 5000, true, true},
        {"plain corners", AP_CORNER_PLAIN, 15, 5000, false, false},
        {"no mask", AP_CORNER_ROUNDED, 0, 5000, false, false},
        {"one corner", AP_CORNER_ROUNDED, 1, 5000, true, true},
    };
    for (const Case& c : cases) {
        const CApRectangle r(kPadMm, 2 * kPadMm, c.kind, c.mask, c.size);
        EXPECT_EQ(HasCornerTreatment(r), c.treated) << c.what;
        EXPECT_EQ(IsPartlyCornerTreated(r), c.partly) << c.what;
        EXPECT_EQ(HasNoPartialCornerTreatment(r), !c.partly) << c.what;
        int kind = 0, size = 0;
        std::uint32_t mask = 0;
        // Reading the corners needs only a kind and a mask. The rounded pad of size 20 therefore
        // gives its corners here although it does not count as treated.
        EXPECT_EQ(GetRectangleCorners(r, kind, mask, size), c.kind != AP_CORNER_PLAIN && c.mask != 0) << c.what;
    }
    int kind = 0, size = 0;
    std::uint32_t mask = 0;
    EXPECT_FALSE(GetRectangleCorners(CApRound(kPadMm), kind, mask, size));
}

TEST_F(PadApertureTest, CornersMatchWithin20)
{
    const CApRectangle plain(kPadMm, kPadMm);
    const CApRectangle r1(kPadMm, kPadMm, AP_CORNER_ROUNDED, 15, 5000);
    // The sizes may differ by 20 units and no more: 5000 against 5020 matches, 5000 against 5021
    // does not. Kind and mask have to be equal.
    const CApRectangle r2(kPadMm, kPadMm, AP_CORNER_ROUNDED, 15, 5020);
    const CApRectangle r3(kPadMm, kPadMm, AP_CORNER_ROUNDED, 15, 5021);
    const CApRectangle c1(kPadMm, kPadMm, AP_CORNER_CHAMFERED, 15, 5000);
    const CApRectangle m6(kPadMm, kPadMm, AP_CORNER_ROUNDED, 6, 5000);
    // Only corners are compared, not shapes. Neither of these two has a treatment, so a rectangle
    // and a round agree here.
    EXPECT_TRUE(CornersMatch(plain, CApRound(kPadMm)));
    EXPECT_FALSE(CornersMatch(plain, r1));
    EXPECT_TRUE(CornersMatch(r1, r2));
    EXPECT_FALSE(CornersMatch(r1, r3));
    EXPECT_FALSE(CornersMatch(r1, c1)) << "kinds differ";
    EXPECT_FALSE(CornersMatch(r1, m6)) << "masks differ";
}

TEST_F(PadApertureTest, CornerMasksTurnAndMirror)
{
    // Bits: 1 lower left, 2 upper left, 4 lower right, 8 upper right.
    struct Case {
        // The angle is taken to the nearest quarter turn, and each quarter moves lower left to
        // lower right, upper right, upper left and back: 1, 4, 8, 2. The halfway angles do not all
        // go the same way: 45000 stays at no turn, while 135000, 225000 and 315000 already count
        // as the next quarter. Mask 6 turned once is 2 to 1 and 4 to 8, which makes 9.
        std::uint32_t mask;
        int angle;
        std::uint32_t turned;
    };
    const Case cases[] = {
        {1, 0, 1},         {1, 45000, 1},      {1, 45001, 4},      {1, 90000, 4},      {1, 134999, 4},
        {1, 135000, 8},    {1, 224999, 8},     {1, 225000, 2},     {1, 314999, 2},     {1, 315000, 1},
        {6, 180000, 6},    {6, 90000, 9},      {2, 90000, 1},      {15, 90000, 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RotateCornerFlags(c.mask, c.angle), c.turned) << c.mask << " at " << c.angle;
    // Mirroring exchanges left and right, so 1 changes with 4 and 2 with 8. Mask 6 becomes 8 + 1 =
    // 9, and a full mask stays as it is.
    EXPECT_EQ(MirrorCornerFlags(1), 4u);
    EXPECT_EQ(MirrorCornerFlags(2), 8u);
    EXPECT_EQ(MirrorCornerFlags(6), 9u);
    EXPECT_EQ(MirrorCornerFlags(15), 15u);
}

TEST_F(PadApertureTest, CornersAgreeAtAnAngle)
{
    const CApRectangle ll(kPadMm, 2 * kPadMm, AP_CORNER_ROUNDED, 1, 5000);
    const CApRectangle lr(kPadMm, 2 * kPadMm, AP_CORNER_ROUNDED, 4, 5000);
    const CApRectangle plain(kPadMm, 2 * kPadMm);
    // Without treated corners on either pad there is nothing to disagree about, whatever the
    // angle.
    EXPECT_TRUE(CornersAgreeAt(plain, plain, 90000));
    EXPECT_FALSE(CornersAgreeAt(ll, plain, 0));
    EXPECT_TRUE(CornersAgreeAt(ll, ll, 0));
    // The first pad's mask is turned and then compared: lower left, 1, becomes 4 at a quarter
    // turn. That no longer equals 1, but it is the mask of the pad treated at its lower right.
    EXPECT_FALSE(CornersAgreeAt(ll, ll, 90000));
    EXPECT_TRUE(CornersAgreeAt(ll, lr, 90000)) << "lower left turned a quarter lands lower right";
    CApRectangle mirrored(kPadMm, 2 * kPadMm, AP_CORNER_ROUNDED, 1, 5000);
    mirrored.SetMirror(true);
    // The comparison is made only if the aperture reports the mirror as set. The flash's mask 1
    // then becomes 4, which agrees with the lower right pad and not with the lower left one.
    if (mirrored.IsMirrored()) {
        // The flash mirrored: its mask is mirrored before the comparison.
        EXPECT_TRUE(CornersAgreeAt(lr, mirrored, 0));
        EXPECT_FALSE(CornersAgreeAt(ll, mirrored, 0));
    }
}

// ---------------------------------------------------------------------------------------
// symmetry

TEST_F(PadApertureTest, SymmetryStepByShape)
{
    // The step is the turn after which the pad covers itself again, and the walk over candidate
    // rotations advances by it. Treated corners can only lengthen it: a square pad has 90000, with
    // two opposite corners 180000, and with one, three or two adjacent corners a full turn.
    struct Case {
        const char* what;
        std::unique_ptr<CAperture> ap;
        int step;
    };
    // The cases are added one at a time because they own their apertures through unique_ptr, which
    // cannot be copied out of an initializer list.
    std::vector<Case> cases;
    cases.push_back({"round", std::make_unique<CApRound>(kPadMm), 45000});
    cases.push_back({"square", std::make_unique<CApSquare>(kPadMm), 90000});
    cases.push_back({"rectangle", std::make_unique<CApRectangle>(kPadMm, 2 * kPadMm), 180000});
    cases.push_back({"square rectangle", std::make_unique<CApRectangle>(kPadMm, kPadMm), 90000});
    cases.push_back({"all corners, square", std::make_unique<CApRectangle>(kPadMm, kPadMm, AP_CORNER_ROUNDED, 15, 5000), 90000});
    cases.push_back({"all corners, oblong", std::make_unique<CApRectangle>(kPadMm, 2 * kPadMm, AP_CORNER_ROUNDED, 15, 5000), 180000});
    cases.push_back({"opposite corners 6", std::make_unique<CApRectangle>(kPadMm, kPadMm, AP_CORNER_ROUNDED, 6, 5000), 180000});
    cases.push_back({"opposite corners 9", std::make_unique<CApRectangle>(kPadMm, kPadMm, AP_CORNER_ROUNDED, 9, 5000), 180000});
    cases.push_back({"adjacent corners", std::make_unique<CApRectangle>(kPadMm, kPadMm, AP_CORNER_ROUNDED, 3, 5000), 360000});
    cases.push_back({"one corner", std::make_unique<CApRectangle>(kPadMm, kPadMm, AP_CORNER_ROUNDED, 1, 5000), 360000});
    cases.push_back({"three corners", std::make_unique<CApRectangle>(kPadMm, kPadMm, AP_CORNER_ROUNDED, 7, 5000), 360000});
    // One corner of size 20 is under the limit for a treatment, so the pad keeps the 90000 of a
    // plain square and not the 360000 of a pad with one corner.
    cases.push_back({"corner size 20 counts as plain", std::make_unique<CApRectangle>(kPadMm, kPadMm, AP_CORNER_ROUNDED, 1, 20), 90000});
    cases.push_back({"oblong", std::make_unique<CApOblong>(kPadMm, 2 * kPadMm), 180000});
    for (const Case& c : cases)
        EXPECT_EQ(GetSymmetryStep(*c.ap), c.step) << c.what;
}

TEST_F(PadApertureTest, NormalisedRotationOfAMirroredAperture)
{
    CApRectangle r(kPadMm, 2 * kPadMm, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 30000, false);
    EXPECT_EQ(GetNormalisedRotation(r), r.GetRotation());
    r.SetMirror(true);
    if (r.IsMirrored()) {
        // The rotation is read after the mirror is set, so the expectation holds for whatever
        // angle the aperture then reports. Both branches give 180000 minus the rotation, brought
        // into the range of a full turn: 30000 gives 150000, and 200000 gives 340000.
        const int rot = r.GetRotation();
        EXPECT_EQ(GetNormalisedRotation(r), rot <= 180000 ? 180000 - rot : 360000 - (rot - 180000));
    }
}

// ---------------------------------------------------------------------------------------
// candidate rotations

// Two round pads: 0, 180000, 90000, 270000, 45000 ... down to the smallest step that is not below
// the minimum increment (2000 by default: 2812).
TEST_F(PadApertureTest, RoundPadsTryHalvingSteps)
{
    const CApRound a(kPadMm), b(kPadMm);
    const std::vector<int> angles = Walk(a, b);
    const std::vector<int> start = {0, 180000, 90000, 270000, 45000, 135000, 225000, 315000, 22500, 67500};
    ASSERT_GE(angles.size(), start.size());
    EXPECT_EQ(std::vector<int>(angles.begin(), angles.begin() + 10), start);
    EXPECT_EQ(FinestStep(angles), 2812);
    // The angle 0 comes first, then each halving adds the angles between those already tried: 1,
    // 2, 4, 8, 16, 32 and 64, which makes 128. The last step is 5625 halved in integers, 2812; the
    // next would be 1406 and falls below 2000.
    EXPECT_EQ(angles.size(), 128u);
}

// The minimum increment on both sides of the finest step.
TEST_F(PadApertureTest, TheMinimumIncrementEndsTheRoundWalk)
{
    // A step equal to the increment is still tried. With 2812 the walk reaches 2812; with 2813
    // that step is too small and 5625 is the last. The same happens one halving earlier at 5625
    // and 5626.
    struct Case {
        int increment;
        int finest;
    };
    const Case cases[] = {{2812, 2812}, {2813, 5625}, {5625, 5625}, {5626, 11250}};
    for (const Case& c : cases) {
        // A new session is started for each case, and the increment is stored before the first
        // walk of that session.
        ResetSession();
        pxtest::StartCleanSession(m_folder);
        ASSERT_TRUE(ProfilePutInt("Part Identification", "FP Id Min Round Ap Angle Increment", c.increment));
        EXPECT_EQ(FinestStep(Walk(CApRound(kPadMm), CApRound(kPadMm))), c.finest) << c.increment;
    }
}

// A 1.0 x 0.5 mm pad against the same pad turned a quarter: 90000, then 270000, then the end.
TEST_F(PadApertureTest, RectangularPadAgainstItsQuarterTurn)
{
    const CApRectangle pin(kPadMm, kPadMm / 2);
    const CApRectangle flash(kPadMm / 2, kPadMm);
    // The first angle is the turn at which the sizes agree, and the symmetry step of 180000 is
    // then added until the circle is closed. For the quarter turn that is 90000 and 270000, for
    // the pad against itself 0 and 180000.
    EXPECT_EQ(Walk(pin, flash), (std::vector<int>{90000, 270000}));
    EXPECT_EQ(Walk(pin, pin), (std::vector<int>{0, 180000}));
    EXPECT_EQ(Walk(CApSquare(kPadMm), CApSquare(kPadMm)), (std::vector<int>{0, 90000, 180000, 270000}));
    EXPECT_EQ(Walk(pin, CApRound(kPadMm)), (std::vector<int>{0, 180000})) << "one round pad: the other's step";
}

// A pad with one treated corner tries the half turn when the corner does not agree, and gives up
// when that fails too.
TEST_F(PadApertureTest, PartlyTreatedCornersChooseTheBaseTurn)
{
    const CApRectangle pin(kPadMm, 2 * kPadMm, AP_CORNER_ROUNDED, 1, 5000);
    const CApRectangle turned(kPadMm, 2 * kPadMm, AP_CORNER_ROUNDED, 8, 5000);
    const CApRectangle other(kPadMm, 2 * kPadMm, AP_CORNER_ROUNDED, 2, 5000);
    // A pad with one treated corner repeats only after a full turn, so a walk has at most one
    // angle. Turned by 180000, mask 1 becomes 8. That fits the second pad, while mask 2 fits
    // neither at 0 nor at the half turn and leaves the walk empty.
    EXPECT_EQ(Walk(pin, pin), (std::vector<int>{0}));
    EXPECT_EQ(Walk(pin, turned), (std::vector<int>{180000}));
    EXPECT_TRUE(Walk(pin, other).empty());
}

// ---------------------------------------------------------------------------------------
// pin against pin

TEST_F(PadApertureTest, MatchApertureStrictSizesAndTheRotationBetween)
{
    // The tolerance of 2540 passed to the call does not widen the size test: 20 units more still
    // match, 21 do not, and 2.01 mm against 2.00 mm is refused as well. A quarter turn is accepted
    // only when the match need not be exact.
    struct Case {
        const char* what;
        int w1, h1, w2, h2;
        bool loose;
        int rotation;
        bool exact;
    };
    const Case cases[] = {
        {"1.00 x 2.00 against 2.00 x 1.00", kPadMm, 2 * kPadMm, 2 * kPadMm, kPadMm, true, 90000, false},
        {"against 2.01 x 1.00", kPadMm, 2 * kPadMm, 201000, kPadMm, false, 0, false},
        {"the same pad", kPadMm, 2 * kPadMm, kPadMm, 2 * kPadMm, true, 0, true},
        {"20 units larger", kPadMm, 2 * kPadMm, kPadMm + 20, 2 * kPadMm + 20, true, 0, true},
        {"21 units larger", kPadMm, 2 * kPadMm, kPadMm + 21, 2 * kPadMm, false, 0, false},
    };
    for (const Case& c : cases) {
        const CPin pin = PinWith(CApRectangle(c.w1, c.h1));
        const CApRectangle other(c.w2, c.h2);
        // -1 is no valid rotation, so a match that left the value untouched would show. The value
        // is read only after a match.
        int rot = -1;
        EXPECT_EQ(pin.MatchAperture(m_apertures, &other, 2540, &rot, false), c.loose) << c.what;
        if (c.loose) {
            EXPECT_EQ(rot, c.rotation) << c.what;
        }
        // The exact test is made without a place for the rotation, which the call accepts.
        EXPECT_EQ(pin.MatchAperture(m_apertures, &other, 2540, nullptr, true), c.exact) << c.what << " (exact)";
    }
    const CPin pin = PinWith(CApRectangle(kPadMm, 2 * kPadMm));
    EXPECT_FALSE(pin.MatchAperture(m_apertures, nullptr, 2540, nullptr, false));
    const CApOblong oblong(kPadMm, 2 * kPadMm);
    EXPECT_FALSE(pin.MatchAperture(m_apertures, &oblong, 2540, nullptr, false)) << "shape codes differ";
    // A pin without an aperture matches nothing, neither a pad given directly nor, further down,
    // as the other pin of a comparison.
    CPin none;
    const CApRectangle same(kPadMm, 2 * kPadMm);
    EXPECT_FALSE(none.MatchAperture(m_apertures, &same, 2540, nullptr, false));

    const CPin turnedPin = PinWith(CApRectangle(2 * kPadMm, kPadMm));
    int rot = -1;
    // The same test with the other pad taken from a second pin: 1 x 2 mm against 2 x 1 mm again
    // gives a quarter turn between them.
    EXPECT_TRUE(pin.MatchesPinAperture(m_apertures, turnedPin, 2540, &rot, false));
    EXPECT_EQ(rot, 90000);
    EXPECT_FALSE(pin.MatchesPinAperture(m_apertures, none, 2540, nullptr, false));
}

TEST_F(PadApertureTest, PointsMatchWithin20)
{
    struct Case {
        TPt<int> a, b;
        // With swapped set, the x of one point is held against the y of the other. (5, 100) and
        // (120, 5) differ by 0 and 20 and match, with 121 the second difference is 21, and (5,
        // 100) against itself is 95 off on both axes.
        bool swapped, match;
    };
    const Case cases[] = {
        {{0, 0}, {20, 0}, false, true},   {{0, 0}, {21, 0}, false, false}, {{0, 0}, {0, -20}, false, true},
        {{0, 0}, {0, -21}, false, false}, {{5, 100}, {120, 5}, true, true}, {{5, 100}, {121, 5}, true, false},
        {{5, 100}, {5, 100}, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointsMatch(c.a, c.b, c.swapped), c.match)
            << c.a.x << "," << c.a.y << " / " << c.b.x << "," << c.b.y << (c.swapped ? " swapped" : "");
}

// ---------------------------------------------------------------------------------------
// pin against flash

TEST_F(PadApertureTest, LooseMatchOfCandidateFlashes)
{
    // The size measure is the aperture's largest span (a round's diameter, a square's diagonal).
    const CPin round = PinWith(CApRound(kPadMm));
    // Here the tolerance is included: a difference of 2540 passes and 2541 does not.
    EXPECT_TRUE(round.ApertureMatches(m_apertures, CApRound(kPadMm + 2540), 2540)) << "at the tolerance";
    EXPECT_FALSE(round.ApertureMatches(m_apertures, CApRound(kPadMm + 2541), 2540));
    const CPin square = PinWith(CApSquare(kPadMm));
    // Each side grows by 2540, but the diagonal grows by about 2540 * 1.414 = 3592, which is over
    // the tolerance.
    EXPECT_FALSE(square.ApertureMatches(m_apertures, CApSquare(kPadMm + 2540), 2540)) << "the diagonal grows more";
    // A square of 100000 has a diagonal of 141421, so a round of that diameter has the same
    // measure. The loose test lets it through although the shapes differ.
    EXPECT_TRUE(square.ApertureMatches(m_apertures, CApRound(141421), 2540)) << "a square takes any family";
    const CPin oct = PinWith(CApOctagon(kPadMm, kPadMm, kPadMm / 4));
    EXPECT_FALSE(oct.ApertureMatches(m_apertures, CApRound(kPadMm), 2540)) << "an octagon takes octagons only";
    CPin none;
    EXPECT_FALSE(none.ApertureMatches(m_apertures, CApSquare(kPadMm), 2540));

    const CPin rounded = PinWith(CApRectangle(kPadMm, 2 * kPadMm, AP_CORNER_ROUNDED, 6, 5000));
    // Masks 6 and 9 are the two ways to treat opposite corners and turn into each other at a
    // quarter turn. The corner sizes of 5000 and 6000 do not stand in the way here, though
    // CornersMatch would refuse them.
    EXPECT_TRUE(rounded.ApertureMatches(m_apertures, CApRectangle(kPadMm, 2 * kPadMm, AP_CORNER_ROUNDED, 9, 6000), 2540))
        << "two opposite corners either way";
    EXPECT_FALSE(rounded.ApertureMatches(m_apertures, CApRectangle(kPadMm, 2 * kPadMm, AP_CORNER_ROUNDED, 3, 5000), 2540))
        << "adjacent against opposite";
    EXPECT_FALSE(rounded.ApertureMatches(m_apertures, CApRectangle(kPadMm, 2 * kPadMm), 2540));
    const CPin plain = PinWith(CApRectangle(kPadMm, 2 * kPadMm));
    EXPECT_FALSE(plain.ApertureMatches(m_apertures, CApRectangle(kPadMm, 2 * kPadMm, AP_CORNER_ROUNDED, 15, 5000), 2540))
        << "a plain pad against treated corners";
}

TEST_F(PadApertureTest, FlashSizesAtAnAngleStrictlyWithinTheTolerance)
{
    const CPin pin = PinWith(CApRectangle(kPadMm, 2 * kPadMm));
    // The sizes are compared at the angle given, so a pad with its sides exchanged fits at 90000
    // and fails at 0. Unlike in the loose test, a difference equal to the tolerance is already too
    // much: 2539 passes and 2540 does not.
    EXPECT_TRUE(pin.MatchesFlashAperture(m_apertures, CApRectangle(kPadMm, 2 * kPadMm), 0, 2540));
    EXPECT_TRUE(pin.MatchesFlashAperture(m_apertures, CApRectangle(2 * kPadMm, kPadMm), 90000, 2540));
    EXPECT_FALSE(pin.MatchesFlashAperture(m_apertures, CApRectangle(2 * kPadMm, kPadMm), 0, 2540));
    EXPECT_TRUE(pin.MatchesFlashAperture(m_apertures, CApRectangle(kPadMm + 2539, 2 * kPadMm), 0, 2540));
    EXPECT_FALSE(pin.MatchesFlashAperture(m_apertures, CApRectangle(kPadMm + 2540, 2 * kPadMm), 0, 2540))
        << "the difference must stay below the tolerance";
}

// A custom definition that draws a disc: its outline is that of a round pad.
CGraphic DiscGraphic(int diameter)
{
    CGraphic g;
    auto* disc = new tagADCIRCLE;
    disc->diameter = diameter;
    g.Append(disc);
    return g;
}

// Customs against standard pads match only with "Check Customs Vs Intrinsics" set (read once).
TEST_F(PadApertureTest, CustomPadsAgainstStandardOnesNeedTheSetting)
{
    for (const int setting : {0, 1}) {
        // The setting is read once in a session, so each value needs a session of its own and has
        // to be stored before the first match.
        ResetSession();
        pxtest::StartCleanSession(m_folder);
        if (setting) {
            ASSERT_TRUE(ProfilePutInt("Part Identification", "Check Customs Vs Intrinsics", 1));
        }
        // The aperture list lives through both passes, so each pass defines its disc under a name
        // of its own.
        const int def = m_apertures.AddCustomAp("DISC" + std::to_string(setting), DiscGraphic(kPadMm));
        ASSERT_GE(def, 0);
        const CApCustom custom(def, ApTypeThruHole, &m_apertures, 0);
        const CPin pin = PinWith(custom);
        // The setting works both ways round, with the custom pad on the pin here and on the flash
        // in the next check.
        EXPECT_EQ(pin.ApertureMatches(m_apertures, CApRound(kPadMm), 2540), setting == 1) << setting;
        EXPECT_EQ(PinWith(CApRound(kPadMm)).ApertureMatches(m_apertures, custom, 2540), setting == 1) << setting;
        EXPECT_TRUE(pin.ApertureMatches(m_apertures, custom, 2540)) << "two customs always compare";
        // The setting is turned to its opposite after the first match has read it. The answer must
        // stay as it was, or pads could be judged by two rules within one session.
        ProfilePutInt("Part Identification", "Check Customs Vs Intrinsics", setting ? 0 : 1);
        EXPECT_EQ(pin.ApertureMatches(m_apertures, CApRound(kPadMm), 2540), setting == 1)
            << "a change during the session has no effect";
    }
}

// A w by h rectangle drawn as one polygon.
CGraphic BoxGraphic(int w, int h)
{
    CGraphic g;
    auto* q = new tagADPOLYGON;
    q->n = 4;
    // Five points for four sides: the last repeats the first and closes the outline. The box is
    // centred on the origin, so a turn leaves its centre in place.
    q->pts = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}, {-w / 2, -h / 2}};
    g.Append(q);
    return g;
}

// The loose test collects a flash of the pin's custom pad at any turn: a pin whose pad is the
// definition turned by 90 degrees takes flashes of it unturned, and a part off the quarter turns
// flashes it at any angle; the true test at the angle decides later.
TEST_F(PadApertureTest, LooseMatchOfCustomPadsAtAnyTurn)
{
    const int box = m_apertures.AddCustomAp("BOX", BoxGraphic(kPadMm, 2 * kPadMm));
    const int wide = m_apertures.AddCustomAp("WIDE", BoxGraphic(2 * kPadMm, kPadMm));
    const int larger = m_apertures.AddCustomAp("LARGER", BoxGraphic(kPadMm, 3 * kPadMm));
    ASSERT_GE(box, 0);
    ASSERT_GE(wide, 0);
    ASSERT_GE(larger, 0);
    // The pin's pad is the tall box lying on its side, which has the same outline as the wide
    // definition unturned.
    const CPin pin = PinWith(CApCustom(box, ApTypeSMT, &m_apertures, 90000));
    struct Case {
        int definition;
        int rotation;
        bool matches;
    } cases[] = {
        {box, 90000, true},  {box, 0, true},     {box, 270000, true},   {box, 35096, true},
        {wide, 0, true},     {wide, 44999, true}, {larger, 0, false},    {larger, 35096, false},
    };
    // Box and wide have the same diagonal, about 223607 units, so both pass at any rotation, even
    // 35096. The larger box has about 316228 and is refused at both of its rotations.
    for (const Case& c : cases) {
        const CApCustom flash(c.definition, ApTypeSMT, &m_apertures, c.rotation);
        EXPECT_EQ(pin.ApertureMatches(m_apertures, flash, 2540), c.matches) << c.definition << " at " << c.rotation;
    }
    const CApCustom unturned(box, ApTypeSMT, &m_apertures, 0);
    // The pin's pad already lies at 90000, and another 90000 makes a half turn, at which the box
    // covers itself. At 0 it stays lying across the upright flash.
    EXPECT_TRUE(pin.MatchesFlashAperture(m_apertures, unturned, 90000, 2540)) << "placed at 90 degrees it lies on it";
    EXPECT_FALSE(pin.MatchesFlashAperture(m_apertures, unturned, 0, 2540)) << "at 0 it does not";
}

TEST_F(PadApertureTest, MatchApertureOfCustomPads)
{
    const int def = m_apertures.AddCustomAp("DISC", DiscGraphic(kPadMm));
    const int twin = m_apertures.AddCustomAp("TWIN", DiscGraphic(kPadMm));
    const int big = m_apertures.AddCustomAp("BIG", DiscGraphic(2 * kPadMm));
    ASSERT_GE(def, 0);
    ASSERT_GE(twin, 0);
    // The pin's pad is turned by 30000, so the rotations between the pads can be told apart. rot
    // goes back to -1 before each check that reads it, to show that the call wrote it.
    const CPin pin = PinWith(CApCustom(def, ApTypeThruHole, &m_apertures, 30000));
    int rot = -1;
    const CApCustom same(def, ApTypeThruHole, &m_apertures, 10000);
    EXPECT_TRUE(pin.MatchAperture(m_apertures, &same, 2540, &rot, false));
    // The rotation reported is the pin's minus the other pad's: 30000 - 10000 = 20000.
    EXPECT_EQ(rot, 20000) << "the same definition: the difference of the rotations";
    rot = -1;
    EXPECT_TRUE(pin.MatchAperture(m_apertures, &same, 2540, &rot, true))
        << "exact with other rotations: the outlines decide, and a disc lies on itself unturned";
    EXPECT_EQ(rot, 0);
    const CApCustom sameTurn(def, ApTypeThruHole, &m_apertures, 30000);
    rot = -1;
    EXPECT_TRUE(pin.MatchAperture(m_apertures, &sameTurn, 2540, &rot, true));
    EXPECT_EQ(rot, 0);
    const CApCustom other(twin, ApTypeThruHole, &m_apertures, 0);
    // The twin is a separate definition with an equal disc. It matches by its outline, so two
    // customs need not share a definition number.
    EXPECT_TRUE(pin.MatchAperture(m_apertures, &other, 2540, nullptr, false)) << "an equal outline";
    const CApCustom larger(big, ApTypeThruHole, &m_apertures, 0);
    EXPECT_FALSE(pin.MatchAperture(m_apertures, &larger, 2540, nullptr, false));
    EXPECT_FALSE(pin.MatchAperture(m_apertures, &larger, 2540, nullptr, true));
}

TEST_F(PadApertureTest, SmallPinFacts)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    // The order matters below, where pins are taken by index: 0 round, 1 square, 2 oblong, 3
    // octagon, 4 without an aperture, 5 a round of only 10 units.
    fp->SetPins({PinWith(CApRound(kPadMm)), PinWith(CApSquare(kPadMm)), PinWith(CApOblong(kPadMm, 2 * kPadMm)),
                 PinWith(CApOctagon(kPadMm, kPadMm, kPadMm / 4)), CPin(), PinWith(CApRound(10))});
    // The tiny round counts as round along with pin 0. The square and the oblong make up the
    // rectangular pins, while the octagon and the pin without an aperture belong to neither group.
    EXPECT_EQ(fp->CountRoundPins(), 2);
    EXPECT_EQ(fp->CountRectangularPins(), 2);
    EXPECT_EQ(fp->pins[0].GetApertureShape(m_apertures), ApShapeRound);
    EXPECT_EQ(fp->pins[4].GetApertureShape(m_apertures), -1);
    EXPECT_TRUE(fp->pins[2].HasRectangularPad(m_apertures));
    EXPECT_FALSE(fp->pins[3].HasRectangularPad(m_apertures));
    EXPECT_TRUE(fp->pins[0].HasSizedAperture(m_apertures));
    EXPECT_FALSE(fp->pins[5].HasSizedAperture(m_apertures)) << "10 units is not above 10";
    EXPECT_FALSE(fp->pins[4].HasSizedAperture(m_apertures));
}

TEST_F(PadApertureTest, FlashSizeAtAnAngle)
{
    m_apertures.SetAperture(20, new CApRectangle(kPadMm, 2 * kPadMm));
    const CDbFlash flash(TPt<int>(0, 0), 20, 0);
    EXPECT_EQ(GetFlashSizeAt(flash, 0), TPt<int>(kPadMm, 2 * kPadMm));
    // At a quarter turn width and height change places, and at a half turn they are back as they
    // were.
    EXPECT_EQ(GetFlashSizeAt(flash, 90000), TPt<int>(2 * kPadMm, kPadMm));
    EXPECT_EQ(GetFlashSizeAt(flash, 180000), TPt<int>(kPadMm, 2 * kPadMm));
    // No aperture is defined under 21, and the size of such a flash is (0, 0).
    const CDbFlash undefined(TPt<int>(0, 0), 21, 0);
    EXPECT_EQ(GetFlashSizeAt(undefined, 0), TPt<int>(0, 0));
}

// A mirrored flash is turned before it is mirrored (a bottom part's pad off the quarter turns): its
// outline lies at minus its rotation, so the pin matches it at that angle and not at the rotation.
TEST_F(PadApertureTest, AMirroredFlashTurnsAgainstItsRotation)
{
    const CPin pin = PinWith(CApRectangle(kPadMm, 2 * kPadMm));
    CApRectangle plain(kPadMm, 2 * kPadMm);
    plain.SetRotation(45000);
    CApRectangle mirrored(kPadMm, 2 * kPadMm);
    mirrored.SetRotation(45000);
    mirrored.SetMirror(true);
    // At 45000 the mirrored outline lies at -45000, which is 315000, and by the half turn symmetry
    // of a rectangle also at 135000. The plain one fits at 45000 and 225000. On a quarter turn the
    // two would look alike, so the test needs an angle between.
    struct Case {
        const CAperture* flash;
        int angle;
        bool match;
    };
    const Case cases[] = {
        {&plain, 45000, true},    {&plain, 225000, true},    {&plain, 315000, false},
        {&mirrored, 315000, true}, {&mirrored, 135000, true}, {&mirrored, 45000, false},
    };
    for (int inRun = 0; inRun < 2; ++inRun) {
        // The second pass makes a CShapeMatchRun that lives to the end of the pass, so the same
        // cases are answered once without a run and once within one.
        std::unique_ptr<CShapeMatchRun> run(inRun ? new CShapeMatchRun : nullptr);
        for (const Case& c : cases)
            EXPECT_EQ(pin.CanMatchFlashAperture(m_apertures, *c.flash, c.angle, 2540), c.match)
                << (c.flash == &mirrored ? "mirrored" : "plain") << " at " << c.angle << (inRun ? " in a run" : "");
    }
    // Mirrored back in place within a run: not answered from the mirrored results.
    const CShapeMatchRun run;
    EXPECT_FALSE(pin.CanMatchFlashAperture(m_apertures, mirrored, 45000, 2540));
    // The flash changes while its address stays the same, so a remembered answer that went by the
    // object alone, without its mirror state, would be wrong here.
    mirrored.SetMirror(false);
    EXPECT_TRUE(pin.CanMatchFlashAperture(m_apertures, mirrored, 45000, 2540));
}

}  // namespace

// An identification run remembers the true shape test per pair of apertures: each answer inside
// the run is the one given outside it, whatever order the pairs come in, and an aperture resized
// in place is tested again.
TEST_F(PadApertureTest, RememberedShapeTestsAnswerAsFreshOnes)
{
    const CPin pin = PinWith(CApRectangle(kPadMm, 2 * kPadMm));
    CApRectangle flash(kPadMm, 2 * kPadMm);
    CApRectangle wider(kPadMm + 20000, 2 * kPadMm);
    struct Case {
        const CAperture* flash;
        int angle;
        int tolerance;
        bool match;
    };
    // The list comes back to pairs it has already asked about, with others in between. The wider
    // pad is refused at 2540, accepted at 25400 and refused again at 2540, so a remembered answer
    // must go with its tolerance and its angle as well as the two pads.
    const Case cases[] = {
        {&flash, 0, 2540, true},        {&flash, 90000, 2540, false}, {&flash, 180000, 2540, true},
        {&wider, 0, 2540, false},       {&wider, 0, 25400, true},     {&flash, 0, 2540, true},
        {&wider, 0, 2540, false},       {&flash, 90000, 2540, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pin.CanMatchFlashAperture(m_apertures, *c.flash, c.angle, c.tolerance), c.match)
            << "outside a run, angle " << c.angle << " tolerance " << c.tolerance;
    {
        // The run lasts as long as this object, and the block keeps the remembered answers away
        // from the checks made before it.
        const CShapeMatchRun run;
        for (const Case& c : cases)
            EXPECT_EQ(pin.CanMatchFlashAperture(m_apertures, *c.flash, c.angle, c.tolerance), c.match)
                << "inside a run, angle " << c.angle << " tolerance " << c.tolerance;
        // The same object is now 2 x 2 mm instead of 1 x 2 mm. At angle 0 and tolerance 2540 it
        // was accepted a moment ago, so the old answer must not be given again.
        flash.SetSize(2 * kPadMm, 2 * kPadMm);
        EXPECT_FALSE(pin.CanMatchFlashAperture(m_apertures, flash, 0, 2540)) << "resized in place";
    }
}

// The shape gate holds the boxes to the tolerance and what one pad covers and the other not to
// half of it: a 0.6 x 0.5 mm pad is not a 0.6 x 0.6 mm pin at 0.001 inch, though the two strips
// their difference leaves are each narrower than twice the tolerance.
TEST_F(PadApertureTest, ShapeGateHoldsPadSizesToTheTolerance)
{
    // The pin is square, so a quarter turn does not change it and only the size of the flash
    // decides.
    const CPin pin = PinWith(CApRectangle(60000, 60000));
    struct Case {
        int width, height, angle;
        bool match;
        const char* what;
    };
    // In the first case the flash is 10000 units lower, which leaves a strip of 5000 above and
    // below. Each is narrower than 2 * 2540 = 5080, so a test of the strips alone would let it
    // pass. The limit belongs to the whole difference: 2540 is accepted and 2541 is not, in width
    // and in height.
    const Case cases[] = {
        {60000, 50000, 0, false, "0.1 mm lower (two 0.05 mm strips)"},
        {50000, 60000, 90000, false, "the same turned"},
        {60000, 60000 - 2540, 0, true, "lower by the tolerance, one strip"},
        {60000, 60000 - 2541, 0, false, "lower by one unit more"},
        {60000 + 2540, 60000, 0, true, "wider by the tolerance, split on both sides"},
        {60000 + 2541, 60000, 0, false, "wider by one unit more"},
        {60000, 60000, 0, true, "the same"},
    };
    for (const Case& c : cases) {
        const CApRectangle flash(c.width, c.height);
        EXPECT_EQ(pin.CanMatchFlashAperture(m_apertures, flash, c.angle, 2540), c.match) << c.what;
    }
}
