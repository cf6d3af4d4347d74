// Footprint comparison (turned copies, tolerances, the first difference's message) and the
// device sameness a library merge uses.
#include <gtest/gtest.h>

#include "AssemblyFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PinLabels.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "layers/LayerTable.h"

namespace {

// Coordinates count 100000 units to the millimetre, so the default tolerance of 2540 is 0.0254 mm.
constexpr int kCompareMm = 100000;

class FootPrintCompareTest : public assemblytest::DesignAperturesTest {
protected:
    FootPrintCompareTest() : DesignAperturesTest("fpcompare") {}
    int Round(int diameter, int rotation = 0)
    {
        // The list keeps a round pad unturned; the rotation is set on its entry.
        const int d = m_apertures.AddHidden(CApRound(diameter, ApTypeSMT), true);
        // This turns the list's own entry, so the pad needs a D-code to itself; on a shared one,
        // another pad of the same diameter would turn with it.
        m_apertures.GetAt(d)->SetRotationField(rotation);
        return d;
    }
    // A D-code of its own: pads that merely look alike stay apart.
    int Rect(int w, int h) { return m_apertures.AddHidden(CApRectangle(w, h), true); }
    static std::unique_ptr<CFootPrint> Make(const std::string& name, std::vector<CPin> pins)
    {
        auto fp = std::make_unique<CFootPrint>();
        fp->name = name;
        fp->SetPins(std::move(pins));
        return fp;
    }
    // The footprint's pins turned about the origin.
    static std::unique_ptr<CFootPrint> Turned(const CFootPrint& source, int angle)
    {
        // The pins are copied, so the source stays as it is. Only locations turn, not pin
        // transforms or pads, which makes this a true turned copy for round pads without a
        // transform.
        std::vector<CPin> pins = source.pins;
        for (CPin& p : pins)
            p.location.Rotate(angle);
        return Make(source.name, std::move(pins));
    }
};

TEST_F(FootPrintCompareTest, PinCountsAndBaseNames)
{
    const int d = Rect(kCompareMm, kCompareMm);
    auto two = Make("QFN", {Pin(0, 0, d), Pin(kCompareMm, 0, d)});
    auto three = Make("QFN_1", {Pin(0, 0, d), Pin(kCompareMm, 0, d), Pin(2 * kCompareMm, 0, d)});
    // The start values are deliberately wrong, so the checks below show that Compare writes both
    // results itself.
    int rotation = -1;
    std::string message = "old";
    EXPECT_FALSE(two->Compare(*three, rotation, false, message));
    EXPECT_EQ(message, "Number of pins does not match: 2 vs 3");

    struct Case {
        const char* mine;
        const char* theirs;
        bool same;
    };
    // Only the other footprint's name is cut at its last underscore; this one's counts whole.
    // QFN_A therefore matches QFN_A_2, which is cut to QFN_A.
    const Case cases[] = {
        {"QFN", "QFN_1", true},    // up to the last underscore
        {"QFN", "QFN", true},      // no underscore: the whole name
        {"QFN_A", "QFN_A_2", true},
        {"qfn", "QFN_1", false},   // case counts
        {"QFN", "SOIC_1", false},
    };
    for (const Case& c : cases) {
        // Neither footprint has pins, so the counts agree and the name alone decides.
        auto a = Make(c.mine, {});
        auto b = Make(c.theirs, {});
        EXPECT_EQ(a->Compare(*b, rotation, true, message), c.same) << c.mine << " " << c.theirs;
        if (!c.same) {
            const std::string theirs = c.theirs;
            EXPECT_EQ(message, std::string("Base names do not match: ") + c.mine + " vs " +
                                   theirs.substr(0, theirs.rfind('_')));
        } else {
            EXPECT_EQ(rotation, 0);
            // A match must clear the message: before the first case it still holds the text about
            // the number of pins.
            EXPECT_TRUE(message.empty());
        }
    }
    // Without the base-name test names do not matter.
    auto a = Make("QFN", {});
    auto b = Make("SOIC_1", {});
    EXPECT_TRUE(a->Compare(*b, rotation, false, message));
}

TEST_F(FootPrintCompareTest, OnePinTurnedRoundPadIsEqualAtItsRotation)
{
    auto a = Make("P", {Pin(0, 0, Round(kCompareMm / 2))});
    auto b = Make("P", {Pin(0, 0, Round(kCompareMm / 2, 90000))});
    int rotation = 0;
    std::string message;
    ASSERT_TRUE(a->Compare(*b, rotation, false, message)) << message;
    // One pin gives no direction to measure, so the turn comes from the pads' own rotations.
    // Angles are in thousandths of a degree.
    EXPECT_EQ(rotation, 90000);

    struct Case {
        int otherDCode;
        const char* message;
    };
    // With one pin the sizes must be equal: a single unit more is refused, while footprints with
    // more pins allow a small difference. A D-code of -1 names no aperture.
    const Case cases[] = {
        {-1, "One pin part: Missing pin aperture"},
        {Rect(kCompareMm / 2, kCompareMm / 2), "One pin part: Aperture shapes do not match"},
        {Round(kCompareMm / 2 + 1), "One pin part: Aperture sizes do not match"},
    };
    for (const Case& c : cases) {
        auto other = Make("P", {Pin(0, 0, c.otherDCode)});
        EXPECT_FALSE(a->Compare(*other, rotation, false, message));
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(FootPrintCompareTest, TwoPinsFirstPinPlaceAndSpacing)
{
    const int d = Rect(kCompareMm, kCompareMm);
    auto a = Make("C", {Pin(0, 0, d), Pin(2 * kCompareMm, 0, d)});
    int rotation = 0;
    std::string message;
    // Within the tolerance (2540) both ways: equal on the tolerance, not one unit past it.
    auto onTolerance = Make("C", {Pin(2540, 0, d), Pin(2 * kCompareMm + 2540, 0, d)});
    EXPECT_TRUE(a->Compare(*onTolerance, rotation, false, message)) << message;
    // Both pins move by 5080, so the spacing still agrees and the place of pin 1 alone causes the
    // refusal.
    auto twoTolerances = Make("C", {Pin(5080, 0, d), Pin(2 * kCompareMm + 5080, 0, d)});
    EXPECT_FALSE(a->Compare(*twoTolerances, rotation, false, message));
    EXPECT_EQ(message, "Pin 1 locations do not match: " + PointText({0, 0}) + " vs " + PointText({5080, 0}));

    // Pin 1 stays and pin 2 moves by 2541, so the spacing is one unit past the tolerance.
    auto longer = Make("C", {Pin(0, 0, d), Pin(2 * kCompareMm + 2541, 0, d)});
    EXPECT_FALSE(a->Compare(*longer, rotation, false, message));
    EXPECT_EQ(message, "The pin spacings are not equal: " + FormatCoord(2 * kCompareMm) + " vs " + FormatCoord(2 * kCompareMm + 2541));

    // Turned by a quarter about the first pin: the rotation is whole degrees; the square pads agree.
    auto turned = Make("C", {Pin(0, 0, d), Pin(0, 2 * kCompareMm, d)});
    ASSERT_TRUE(a->Compare(*turned, rotation, false, message)) << message;
    // The line from pin 1 to pin 2 runs along x in one footprint and along y in the other, which
    // gives 90 degrees.
    EXPECT_EQ(rotation, 90000);
}

TEST_F(FootPrintCompareTest, FourPinsTurnedByAFractionRoundToWholeDegrees)
{
    const int d = Round(kCompareMm / 2);
    auto a = Make("Q", {Pin(-kCompareMm, -kCompareMm, d), Pin(kCompareMm, -kCompareMm, d), Pin(kCompareMm, kCompareMm, d), Pin(-kCompareMm, kCompareMm, d)});
    int rotation = 0;
    std::string message;
    auto copy = Turned(*a, 90000);
    ASSERT_TRUE(a->Compare(*copy, rotation, false, message)) << message;
    EXPECT_EQ(rotation, 90000);

    // 0.4 degree left over: about 990 units at 1.41 mm from the centre, inside 2540 ...
    auto slightly = Turned(*a, 90400);
    ASSERT_TRUE(a->Compare(*slightly, rotation, false, message)) << message;
    EXPECT_EQ(rotation, 90000);
    // ... but not inside a tolerance of 500.
    a->tolerance = 500;
    EXPECT_FALSE(a->Compare(*slightly, rotation, false, message));
    // The rotation is worked out before the pins are compared, so it is set even when the result
    // is false.
    EXPECT_EQ(rotation, 90000);
    // Searching backwards from position 0 tests only whether the message starts with this text;
    // the coordinates after it are left open.
    EXPECT_EQ(message.rfind("Pin 1 locations do not match: ", 0), 0u) << message;

    a->tolerance = FP_DEFAULT_TOLERANCE;
    // The centre is the mean of the pins: moving one of four by 4 * 2541 shifts it by 2541, one
    // unit past the tolerance. The centres are compared before the pins, so their message comes
    // first.
    auto moved = Make("Q", {Pin(-kCompareMm, -kCompareMm, d), Pin(kCompareMm, -kCompareMm, d), Pin(kCompareMm, kCompareMm, d), Pin(-kCompareMm, kCompareMm + 4 * 2541, d)});
    EXPECT_FALSE(a->Compare(*moved, rotation, false, message));
    EXPECT_EQ(message, "Footprint centers do not match: " + PointText({0, 0}) + " vs " + PointText({0, 2541}));
}

TEST_F(FootPrintCompareTest, PadSizesWithinAHundredthOfTheTolerance)
{
    // T 2540: the size tolerance is 25 units.
    struct Case {
        int height;
        bool same;
    };
    const Case cases[] = {{2 * kCompareMm, true}, {2 * kCompareMm + 25, true}, {2 * kCompareMm + 26, false}, {2 * kCompareMm + 3000, false}};
    // A hundredth of 2540 is 25 in whole units, so a height 25 larger passes and 26 fails.
    const int mine = Rect(kCompareMm, 2 * kCompareMm);
    auto a = Make("R", {Pin(0, 0, mine), Pin(3 * kCompareMm, 0, mine)});
    for (const Case& c : cases) {
        const int theirs = Rect(kCompareMm, c.height);
        // Pin 1 has the same pad in both footprints, so the message has to name pin 2.
        auto b = Make("R", {Pin(0, 0, mine), Pin(3 * kCompareMm, 0, theirs)});
        int rotation = 0;
        std::string message;
        EXPECT_EQ(a->Compare(*b, rotation, false, message), c.same) << c.height;
        if (!c.same) {
            // Width and height are printed as if they were the x and y of a point.
            EXPECT_EQ(message, "Pin 2 aperture sizes at min angle do not match: " + PointText({kCompareMm, 2 * kCompareMm}) +
                                   " vs " + PointText({kCompareMm, c.height}));
        }
    }
}

TEST_F(FootPrintCompareTest, PinTransformsAndPads)
{
    const int d = Round(kCompareMm / 2);
    const auto with = [&](const CTransform& t, int dcode) {
        CPin p = Pin(0, 0, dcode);
        p.transform = t;
        return p;
    };
    auto a = Make("T", {Pin(0, 0, d), Pin(2 * kCompareMm, 0, d)});
    struct Case {
        CPin second;
        const char* message;
    };
    // Each pin differs from the plain one in a single property, so each case reaches its own
    // check. The origin may be off by a tenth of 2540, which is 254, and 255 fails; a rotation of
    // 101 fails and prints as 0.101 degrees.
    const Case cases[] = {
        {with(CTransform(255, 0), d), ""},  // the origins' message, made below
        {with(CTransform(0, 0, 101), d), "Pin 1 transform rotations do not match: 0.000000 vs 0.101000"},
        {with(CTransform(0, 0, 0, true), d), "Pin 1 transform mirror settings do not match"},
        {with(CTransform(), -1), "Pin 1 aperture missing"},
        {with(CTransform(), Rect(kCompareMm / 2, kCompareMm / 2)), "Pin 1 aperture shapes do not match"},
    };
    for (const Case& c : cases) {
        auto b = Make("T", {c.second, Pin(2 * kCompareMm, 0, d)});
        int rotation = 0;
        std::string message;
        EXPECT_FALSE(a->Compare(*b, rotation, false, message));
        // The empty entry marks the case whose text holds formatted points and is therefore built
        // here.
        std::string expected = c.message;
        if (expected.empty())
            expected = "Pin 1 transform origins do not match: " + PointText({0, 0}) + " vs " + PointText({255, 0});
        EXPECT_EQ(message, expected);
    }
    // Inside the limits: origin within T/10, rotation within 100.
    auto b = Make("T", {with(CTransform(254, 0, 100), d), Pin(2 * kCompareMm, 0, d)});
    int rotation = 0;
    std::string message;
    EXPECT_TRUE(a->Compare(*b, rotation, false, message)) << message;
}

TEST_F(FootPrintCompareTest, PinRotationsAreComparedRawWhateverTheFootPrintTurn)
{
    const int d = Round(kCompareMm / 2);
    CPin p0 = Pin(0, 0, d), p1 = Pin(2 * kCompareMm, 0, d);
    auto a = Make("T", {p0, p1});
    CPin q0 = Pin(0, 0, d), q1 = Pin(0, 2 * kCompareMm, d);
    // Both pins carry the same 90 degrees by which the footprint is turned. The turn is not taken
    // off before comparing, so 0 stands against 90.
    q0.transform = CTransform(0, 0, 90000);
    q1.transform = CTransform(0, 0, 90000);
    auto b = Make("T", {q0, q1});
    int rotation = 0;
    std::string message;
    EXPECT_FALSE(a->Compare(*b, rotation, false, message));
    // The turn found from the pin locations is reported although the comparison then fails on the
    // pins.
    EXPECT_EQ(rotation, 90000);
    EXPECT_EQ(message, "Pin 1 transform rotations do not match: 0.000000 vs 90.000000");
}

class DeviceSamenessTest : public FootPrintCompareTest {};

TEST_F(DeviceSamenessTest, NamesCountOnlyForCadDesigns)
{
    CLayerTable design;
    // The library is tied to the design because the source format there decides whether device
    // names count.
    CFootPrintLibrary library(&design);
    CFootPrint* fp = library.NewFootPrint();
    CDevice* a = fp->NewDevice("CAP_10U", "100", "C");
    CDevice* b = fp->NewDevice("cap_10u", "100", "C");
    CDevice* c = fp->NewDevice("ELSE", "100", "C");
    CDevice* d = fp->NewDevice("CAP_10U", "101", "C");
    struct Case {
        const char* source;
        const CDevice* other;
        bool skip;
        bool same;
    };
    const Case cases[] = {
        {"ODB++", b, false, true},   // case ignored
        {"ODB++", c, false, false},
        {"ODB++", c, true, true},    // the flag skips the name test
        {"", c, false, true},        // a Gerber design: names not compared
        {"GenCAD", c, false, false},
        {"", d, false, false},       // texts are compared exactly
    };
    for (const Case& k : cases) {
        // The format changes on a design already in use, and the same devices then compare
        // differently, so it is read at each comparison.
        design.SetSourceFormat(k.source);
        // An empty format leaves names out, so "ELSE" equals CAP_10U there but not under GenCAD.
        // The device with "101" differs even then, because skipping names does not skip the other
        // texts.
        EXPECT_EQ(a->IsSameAs(*k.other, k.skip), k.same) << k.source << " " << k.other->name;
    }
}

TEST_F(DeviceSamenessTest, AnEmptyPasteTableIsTheSameOnlyOneWay)
{
    CFootPrintLibrary library;
    const int dcode = Round(kCompareMm / 2);
    CFootPrint* fp = library.NewFootPrint();
    fp->SetPins({Pin(0, 0, dcode), Pin(kCompareMm, 0, dcode)});
    CDevice* plain = fp->NewDevice("A", "1");
    CDevice* shaped = fp->NewDevice("B", "1");
    // One entry is enough to make the tables differ; pins, names and texts play no part, as the
    // names are skipped and the rest is equal.
    ASSERT_TRUE(shaped->pasteShapes.SetShape(0, StringId("SET"), StringId("SHAPE")));
    // The device that is asked leads: an empty table accepts the other's entry, while a filled one
    // misses its entry in the empty table. Swapping the two sides changes the answer.
    EXPECT_TRUE(plain->IsSameAs(*shaped, true));
    EXPECT_FALSE(shaped->IsSameAs(*plain, true));
    // Only the category changes here, and it turns the direction that was the same a moment ago
    // into a difference.
    shaped->category = StringId("CAT");
    EXPECT_FALSE(plain->IsSameAs(*shaped, true));
}

}  // namespace
