// Apertures turned with their items: the D-code of the turned aperture and the map of one run.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "commands/edit/DcodeMap.h"
#include "core/Session.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

// Runs RotateDcode, MirrorDcode and FindQuarterTurnDcode on the fixture's own aperture list and on
// the map of one run. CreateDcodeMap has to come first; the map then remembers which D-code an old
// one became, so that items sharing a D-code share the result. The list outlives the map:
// apertures added in one run stay, and a later run finds them by comparing shapes. The tests watch
// the returned D-code, the map entry and the number of defined user D-codes, which tells a reused
// aperture from an added one.
class DcodeMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSession();
        SetApplicationDataFolder(PRADELIX_RESOURCE_DIR);
        HeadlessUiPort().Clear();
        ResetLogList();
        ASSERT_TRUE(map.CreateDcodeMap());
    }
    void TearDown() override
    {
        ResetSession();
        ResetLogList();
    }
    // Counts user D-codes and leaves internal ones such as D5 out; comparing the count before and
    // after a call shows whether an aperture was added.
    int Defined() const
    {
        int n = 0;
        for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d)
            n += list.IsDefined(d);
        return n;
    }
    CApertureList list{true};
    CDcodeMap map;
};

// Same keeps D10, Existing finds the twin placed at D11, and New adds exactly one aperture at a
// D-code above 10.
enum class Expect { Same, Existing, New };

// Holds functions instead of apertures because each one is made only when its case runs, after the
// list has been cleared. Cases that expect no new aperture leave the last four fields at 0.
struct TurnCase {
    const char* name;
    std::function<CAperture*()> make;  // at D10
    std::function<CAperture*()> other;  // at D11 when given
    double degrees;
    Expect expect;
    // Rotation is in thousandths of a degree, so a turn of 45 is expected as 45000.
    int shape = 0, width = 0, height = 0, rotation = 0;  // of the new aperture
};

CAperture* Rect() { return new CApRectangle(100, 50); }

// Angles count modulo 360: -90 acts as 270 and 540 as 180. A quarter turn of a plain rectangle or
// oblong swaps width and height and leaves rotation 0, while other angles, and shapes such as the
// hexagon and triangle, keep their sizes and carry the rotation. A turn that gives the same figure
// keeps the D-code.
TEST_F(DcodeMapTest, TurnedApertureByShapeAndAngle)
{
    const std::vector<TurnCase> cases = {
        {"rect 90 finds its twin", Rect, [] { return new CApRectangle(50, 100); }, 90, Expect::Existing},
        {"rect 90 without twin", Rect, nullptr, 90, Expect::New, ApShapeRectangle, 50, 100, 0},
        {"rect -90 is 270", Rect, nullptr, -90, Expect::New, ApShapeRectangle, 50, 100, 0},
        {"rect 45", Rect, nullptr, 45, Expect::New, ApShapeRectangle, 100, 50, 45000},
        {"rect 0", Rect, nullptr, 0, Expect::Same},
        {"rect 360", Rect, nullptr, 360, Expect::Same},
        {"rect 540 is a half turn", Rect, nullptr, 540, Expect::Same},
        {"rect with one rounded corner 180", [] { return new CApRectangle(100, 50, AP_CORNER_ROUNDED, 1, 10); },
         nullptr, 180, Expect::New, ApShapeRectangle, 100, 50, 180000},
        {"square 90", [] { return new CApSquare(100); }, nullptr, 90, Expect::Same},
        {"square 45", [] { return new CApSquare(100); }, nullptr, 45, Expect::New, ApShapeSquare, 100, 100, 45000},
        {"round 45", [] { return new CApRound(100); }, nullptr, 45, Expect::Same},
        {"oblong 180", [] { return new CApOblong(100, 50); }, nullptr, 180, Expect::Same},
        {"oblong 90", [] { return new CApOblong(100, 50); }, nullptr, 90, Expect::New, ApShapeOblong, 50, 100, 0},
        {"hexagon 90", [] { return new CApHexagon(100, 80, 20); }, nullptr, 90, Expect::New, ApShapeHexagon, 100, 80,
         90000},
        {"triangle 180", [] { return new CApTriangle(100, 80); }, nullptr, 180, Expect::New, ApShapeTriangle, 100, 80,
         180000},
        {"diamond of equal sides 90", [] { return new CApDiamond(100, 100); }, nullptr, 90, Expect::Same},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        list.Clear(true);
        // A fresh map is needed for each case, as the entry for D10 left by the one before would
        // answer instead.
        ASSERT_TRUE(map.CreateDcodeMap());
        list.SetAperture(10, c.make());
        if (c.other)
            list.SetAperture(11, c.other());
        const int before = Defined();
        const int got = RotateDcode(map, list, 10, c.degrees, true);
        switch (c.expect) {
        case Expect::Same:
            EXPECT_EQ(got, 10);
            EXPECT_EQ(Defined(), before);
            break;
        case Expect::Existing:
            EXPECT_EQ(got, 11);
            EXPECT_EQ(Defined(), before);
            break;
        case Expect::New: {
            ASSERT_GT(got, 10);
            EXPECT_EQ(Defined(), before + 1);
            const CAperture* a = list.GetAt(got);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->GetShapeType(), c.shape);
            EXPECT_EQ(a->GetWidth(), c.width);
            EXPECT_EQ(a->GetHeight(), c.height);
            EXPECT_EQ(a->GetRotation(), c.rotation);
            break;
        }
        }
        // The result is recorded even when the D-code is kept, so D10 then maps to 10 and not to
        // -1.
        EXPECT_EQ(map.GetMappedDcode(10), got);
    }
}

TEST_F(DcodeMapTest, OneDcodeMetManyTimesGivesOneAperture)
{
    list.SetAperture(10, Rect());
    list.SetAperture(12, new CApOblong(300, 100));
    const int first = RotateDcode(map, list, 10, 45, true);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(RotateDcode(map, list, 10, 45, true), first);
        RotateDcode(map, list, 12, 45, true);
    }
    // Four are D10, D12 and one turned aperture for each, however often the calls repeat.
    EXPECT_EQ(Defined(), 4);
    // A new run starts from an empty map but finds the aperture it added before.
    map.FreeDcodeMap();
    ASSERT_TRUE(map.CreateDcodeMap());
    // -1 means that the D-code has not been met in this run.
    EXPECT_EQ(map.GetMappedDcode(10), -1);
    EXPECT_EQ(RotateDcode(map, list, 10, 45, true), first);
    EXPECT_EQ(Defined(), 4);
}

TEST_F(DcodeMapTest, SwitchOffAndDcodesOutsideTheTableKeepTheirCode)
{
    list.SetAperture(10, Rect());
    // With the switch off the D-code comes back at once and the map stays untouched.
    EXPECT_EQ(RotateDcode(map, list, 10, 45, false), 10);
    EXPECT_EQ(map.GetMappedDcode(10), -1);
    // These lie below and beyond the table; the map ignores a write for them and goes on answering
    // -1.
    for (int d : {-1, kDCodeCount, 40000}) {
        EXPECT_EQ(RotateDcode(map, list, d, 45, true), d);
        EXPECT_EQ(map.GetMappedDcode(d), -1);
        map.SetMappedDcode(d, 11);
        EXPECT_EQ(map.GetMappedDcode(d), -1);
    }
    // An undefined D-code has nothing to turn.
    EXPECT_EQ(RotateDcode(map, list, 20, 45, true), 20);
    EXPECT_EQ(Defined(), 1);
}

TEST_F(DcodeMapTest, FullTableKeepsTheDcodeAndSaysSo)
{
    list.SetAperture(10, Rect());
    // Fills the other user D-codes with rounds of different sizes, so there is neither a free
    // D-code nor an aperture equal to the turned rectangle.
    for (int d = 11; d <= kLastUserDCode; ++d)
        list.SetAperture(d, new CApRound(100 + d));
    EXPECT_EQ(RotateDcode(map, list, 10, 45, true), 10);
    // The failure is recorded as 10 to 10, so the second call is answered from the map and the log
    // line appears once.
    EXPECT_EQ(map.GetMappedDcode(10), 10);
    EXPECT_EQ(RotateDcode(map, list, 10, 45, true), 10);
    int said = 0;
    for (const auto& e : LogEntries())
        said += e.text == "No free D-code for D10 turned by 45 degrees: its items keep D10.";
    EXPECT_EQ(said, 1);
    // The quarter-turn search needs a free D-code too when no twin exists, and gives -1 without
    // one.
    EXPECT_EQ(FindQuarterTurnDcode(list, 10), -1);
}

TEST_F(DcodeMapTest, MirroredApertureTurnsIntoOneCustomAperture)
{
    auto* a = new CApRectangle(100, 50, AP_CORNER_PLAIN, 0, 0, ApTypeThruHole);
    a->SetMirror(true);
    a->SetNegDrawMode(AP_DRAW_SCRATCH);
    list.SetAperture(10, a);
    // An equal aperture under D12 has no entry in the map, so its turn can be matched only by
    // comparing with the apertures in the list.
    list.SetAperture(12, a->Clone());
    const int got = RotateDcode(map, list, 10, 90, true);
    ASSERT_TRUE(list.IsDefined(got));
    ASSERT_NE(got, 10);
    const CAperture* c = list.GetAt(got);
    EXPECT_EQ(c->GetShapeType(), ApShapeCustom);
    // The mirroring has become part of the custom shape, so the flag is off, while the type and
    // the negative draw mode carry over.
    EXPECT_FALSE(c->IsMirrored());
    EXPECT_EQ(c->GetType(), ApTypeThruHole);
    EXPECT_EQ(c->GetNegDrawMode(), AP_DRAW_SCRATCH);
    // The same mirrored aperture under another D-code finds the custom aperture made for the first.
    EXPECT_EQ(RotateDcode(map, list, 12, 90, true), got);
}

TEST_F(DcodeMapTest, QuarterTurnTwinOfPlainShapesOnly)
{
    list.SetAperture(10, Rect());
    list.SetAperture(11, new CApRectangle(100, 50, AP_CORNER_ROUNDED, 15, 10));
    auto* turned = new CApOblong(80, 40);
    list.SetAperture(12, new CApOblong(40, 80));
    list.SetAperture(13, turned);
    EXPECT_EQ(FindQuarterTurnDcode(list, 13), 12);
    EXPECT_EQ(FindQuarterTurnDcode(list, 11), -1);
    // D10 has no twin yet, so a 50 by 100 rectangle is added at the first free D-code, 14, as 10
    // to 13 are taken. No map takes part: the repeated call finds it in the list.
    const int twin = FindQuarterTurnDcode(list, 10);
    ASSERT_EQ(twin, 14);
    EXPECT_EQ(list.GetWidth(twin), 50);
    EXPECT_EQ(list.GetHeight(twin), 100);
    EXPECT_EQ(FindQuarterTurnDcode(list, 10), twin);
}

}  // namespace

namespace {
// A rectangle with one rounded corner: its mirror image differs.
CAperture* OneRoundedCorner() { return new CApRectangle(100, 50, AP_CORNER_ROUNDED, 1, 10); }
}  // namespace

TEST_F(DcodeMapTest, MirroredFlashesOfOneDcodeShareOneAperture)
{
    list.SetAperture(10, OneRoundedCorner());
    const int got = MirrorDcode(map, list, 10, 1, true);
    ASSERT_NE(got, 10);
    ASSERT_GE(got, kFirstUserDCode);
    EXPECT_EQ(Defined(), 2);
    EXPECT_EQ(MirrorDcode(map, list, 10, 1, true), got);
    EXPECT_EQ(Defined(), 2);
    // Mirrors a second copy by hand to compare with; it is not given to the list, so the
    // unique_ptr frees it.
    std::unique_ptr<CAperture> expected(OneRoundedCorner());
    expected->Mirror(1);
    EXPECT_TRUE(list.GetAperture(got)->IsEqual(*expected));
}

TEST_F(DcodeMapTest, MirrorKeepsSymmetricAndSwitchedOffDcodes)
{
    list.SetAperture(10, new CApRound(100));
    list.SetAperture(11, OneRoundedCorner());
    EXPECT_EQ(MirrorDcode(map, list, 10, 1, true), 10);
    EXPECT_EQ(MirrorDcode(map, list, 10, 2, true), 10);
    // Unlike RotateDcode, MirrorDcode leaves no map entry when the mirrored figure is the same.
    EXPECT_EQ(map.GetMappedDcode(10), -1);
    EXPECT_EQ(MirrorDcode(map, list, 11, 1, false), 11);
    EXPECT_EQ(map.GetMappedDcode(11), -1);
    EXPECT_EQ(Defined(), 2);
}

TEST_F(DcodeMapTest, MirrorTakesTheLowestEqualUserDcode)
{
    std::unique_ptr<CAperture> mirrored(OneRoundedCorner());
    mirrored->Mirror(1);
    list.SetAperture(5, OneRoundedCorner());  // internal D-codes get a user D-code
    list.SetAperture(40, mirrored->Clone());
    // D30 is set after D40, so the expected 30 shows that the lowest number wins and not the one
    // set first.
    list.SetAperture(30, mirrored->Clone());
    EXPECT_EQ(MirrorDcode(map, list, 5, 1, true), 30);
}

TEST_F(DcodeMapTest, MirrorWithoutAFreeDcodeKeepsTheDcodeAndSaysSoOnce)
{
    list.SetAperture(10, OneRoundedCorner());
    for (int d = 11; d <= kLastUserDCode; ++d)
        list.SetAperture(d, new CApRound(100 + d));
    EXPECT_EQ(MirrorDcode(map, list, 10, 1, true), 10);
    // The repeated call also keeps D10 but adds no second log line.
    EXPECT_EQ(MirrorDcode(map, list, 10, 1, true), 10);
    int said = 0;
    for (const auto& e : LogEntries())
        said += e.text == "No free D-code for D10 mirrored: its flashes keep D10.";
    EXPECT_EQ(said, 1);
}
