// Library, device and pin lookups, mount types, pad extents, pin distances and a pad's pin
// reference.
#include <gtest/gtest.h>

#include "AssemblyFixture.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintServices.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/UserProp.h"

namespace {

// Builds small footprint libraries by hand and compares what their lookups and measurements answer
// with values worked out from the coordinates. The fixture registers pad shapes in the design's
// aperture list and gets D-codes back; a pin stores only such a code, so its pad size is known
// through the list alone. Footprints go into a library local to the test, which owns them, and the
// tests keep raw pointers that last as long as it does. Flags such as deleted are then set on
// objects already in the library, to see which answers change. The last test needs no library and
// reads pin references from a pad's properties.
class FootPrintServicesTest : public assemblytest::DesignAperturesTest {
protected:
    FootPrintServicesTest() : DesignAperturesTest("fpservices") {}
    // The number returned is the D-code to put into a pin. The shape is centred on the pin, so a
    // diameter of 30000 reaches 15000 to each side.
    int Round(int diameter) { return m_apertures.FindOrAddHidden(CApRound(diameter, ApTypeSMT), true, false); }
    int Rect(int w, int h) { return m_apertures.FindOrAddHidden(CApRectangle(w, h), true, false); }
    // Hides the base fixture's Pin. The call inside must stay qualified: with the default for
    // mount, an unqualified Pin(x, y, dcode) would pick this function again and recurse without
    // end.
    static CPin Pin(int x, int y, int dcode, int mount = PIN_MOUNT_UNKNOWN)
    {
        CPin p = DesignAperturesTest::Pin(x, y, dcode);
        p.mountType = mount;
        return p;
    }
    // The pins are set before the library takes the footprint over. The pointer returned is the
    // library's: do not delete it, and do not use it after the library is gone.
    CFootPrint* Add(CFootPrintLibrary& library, const std::string& name, std::vector<CPin> pins)
    {
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = name;
        fp->SetPins(std::move(pins));
        return library.AddFootPrint(std::move(fp));
    }

};

TEST_F(FootPrintServicesTest, LookupsByNumberStopAboveTheHighestIssued)
{
    CFootPrintLibrary library;
    CFootPrint* a = library.NewFootPrint();
    CFootPrint* b = library.NewFootPrint();
    CDevice* d = b->NewDevice("DEV");
    EXPECT_EQ(library.FindFootPrintById(b->number), b);
    // One above the highest number issued is the first that nothing can hold. The limit is asked
    // for, not assumed, because it comes from a free function and not from this library.
    EXPECT_EQ(library.FindFootPrintById(HighestFootPrintNumber() + 1), nullptr);
    EXPECT_EQ(library.FindDeviceById(d->number), d);
    EXPECT_EQ(library.FindDeviceById(HighestDeviceNumber() + 1), nullptr);
    // A deleted footprint hides its devices from the library's lookups.
    b->SetDeleted(true);
    // The number is read from b itself: deleting only sets a mark, the object stays in the library
    // and its pointer stays good.
    EXPECT_EQ(library.FindFootPrintById(b->number), nullptr);
    EXPECT_EQ(library.FindDeviceByName("DEV"), nullptr);
    EXPECT_FALSE(library.DeviceNameExists("DEV"));
    EXPECT_EQ(library.FindFootPrintById(a->number), a);
}

TEST_F(FootPrintServicesTest, NextAndPreviousSkipDeletedFootPrints)
{
    CFootPrintLibrary library;
    CFootPrint* a = Add(library, "A", {});
    CFootPrint* b = Add(library, "B", {});
    CFootPrint* c = Add(library, "C", {});
    EXPECT_EQ(library.GetNextFootPrint(*a), b);
    EXPECT_EQ(library.GetNextFootPrint(*c), nullptr);
    EXPECT_EQ(library.GetPreviousFootPrint(*a), nullptr);
    b->SetDeleted(true);
    // The follower is deleted: none, even though C after it is not.
    EXPECT_EQ(library.GetNextFootPrint(*a), nullptr);
    // The two directions differ. Going back from C steps over the deleted B and reaches A, while
    // going forward from A stopped at B.
    EXPECT_EQ(library.GetPreviousFootPrint(*c), a);
}

TEST_F(FootPrintServicesTest, DevicesOfAFootPrint)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    CDevice* r1 = fp->NewDevice("R1", "PN-1", "R");
    CDevice* r2 = fp->NewDevice("R2", "PN-2", "RN");
    EXPECT_EQ(fp->FindDeviceByName("R2"), r2);
    // Device names compare with case, unlike the footprint names in the matching tests further
    // down.
    EXPECT_EQ(fp->FindDeviceByName("r2"), nullptr);
    EXPECT_EQ(fp->FindDeviceById(r1->number), r1);
    EXPECT_EQ(fp->FindDeviceByPartNumber("PN-2"), r2);
    EXPECT_EQ(fp->FindDeviceByPrefix("R"), r1);
    EXPECT_EQ(library.FindDeviceByPartNumber("PN-1"), r1);
    EXPECT_TRUE(library.DevicePartNumberExists("PN-2"));
    // Positions count from 1, so with two devices both 0 and 3 are outside and give null.
    EXPECT_EQ(fp->GetDeviceAt(0), nullptr);
    EXPECT_EQ(fp->GetDeviceAt(1), r1);
    EXPECT_EQ(fp->GetDeviceAt(2), r2);
    EXPECT_EQ(fp->GetDeviceAt(3), nullptr);
    // The device stays in the list with its mark set; only the count passes over it, from 2 down
    // to 1.
    r1->deleted = 1;
    EXPECT_EQ(fp->CountDevices(), 1);
}

TEST_F(FootPrintServicesTest, DeviceDisplayNames)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    // The blanks are there to be trimmed: " LM358 " and " SO8 " join to "LM358SO8", with nothing
    // between the two parts.
    fp->name = " SO8 ";
    CDevice* named = fp->NewDevice(" LM358 ", "PN");
    // With an empty name the part number takes its place, trimmed in the same way.
    CDevice* unnamed = fp->NewDevice("", " PN7 ");
    EXPECT_EQ(named->GetDisplayName(true), "LM358SO8");
    EXPECT_EQ(unnamed->GetDisplayName(true), "PN7SO8");
    EXPECT_EQ(named->GetDisplayName(false), "SO8");
    // A device without a footprint has nothing to append to its name, and its pin count is 0.
    CDevice loose(nullptr);
    loose.partNumber = "PN9 ";
    EXPECT_EQ(loose.GetDisplayName(true), "PN9");
    EXPECT_EQ(loose.GetPinCount(), 0);
}

// Pins of mount types 0+3 are surface, 1+3 mixed, 2 alone through-hole.
TEST_F(FootPrintServicesTest, MountTypeOfAFootPrint)
{
    struct Case {
        std::vector<int> types;
        int expected;
        const char* name;
    };
    // The expected numbers are a scale of their own: 0 surface, 1 through-hole, 2 mixed. They are
    // not the mount types of pins, where 1 and 2 both count as through-hole and 3 as surface. Type
    // 0 does not tip the result: {0, 1, 0} is through-hole because of its single 1, and {0} alone
    // falls back to surface.
    const Case cases[] = {
        {{0, 3}, 0, "Surface"}, {{1, 3}, 2, "Mixed"}, {{2}, 1, "Thru Hole"},
        {{0}, 0, "Surface"},    {{3, 2}, 2, "Mixed"}, {{0, 1, 0}, 1, "Thru Hole"},
    };
    for (const Case& c : cases) {
        CFootPrintLibrary library;
        std::vector<CPin> pins;
        for (size_t i = 0; i < c.types.size(); ++i)
            pins.push_back(Pin(static_cast<int>(i) * 100000, 0, -1, c.types[i]));
        CFootPrint* fp = Add(library, "M", pins);
        EXPECT_EQ(fp->GetMountType(), c.expected) << c.name;
        EXPECT_STREQ(fp->GetMountTypeName(), c.name);
    }
}

TEST_F(FootPrintServicesTest, UntypedPinsTakeTheFootPrintsMountType)
{
    CFootPrintLibrary library;
    // Types 1 and 3 together make the footprint mixed. Pin 0 has type 0 and so takes its answer
    // from that, whereas pins 1 and 2 answer for themselves.
    CFootPrint* fp = Add(library, "T", {Pin(0, 0, -1, 0), Pin(1000, 0, -1, 1), Pin(2000, 0, -1, 3)});
    EXPECT_FALSE(fp->IsPinThroughHole(2));
    EXPECT_TRUE(fp->IsPinThroughHole(1));
    EXPECT_TRUE(fp->IsPinThroughHole(0));  // the footprint is mixed
    // Index 3 is one past the last pin. An index outside the pins gives false, the same answer as
    // a surface pin.
    EXPECT_FALSE(fp->IsPinThroughHole(3));
    EXPECT_FALSE(fp->IsPinThroughHole(-1));
}

TEST_F(FootPrintServicesTest, PinWithoutApertureHasA254MicronSquare)
{
    CFootPrintLibrary library;
    CFootPrint* fp = Add(library, "U", {Pin(100000, 200000, -1), Pin(0, 0, 12345)});
    // Half of 25400 is 12700, so the square around (100000, 200000) runs from 87300 to 112700 and
    // from 187300 to 212700.
    EXPECT_EQ(fp->pins[0].GetExtents(m_apertures), TRct<int>(87300, 187300, 112700, 212700));
    // An undefined D-code is no pad either.
    EXPECT_EQ(fp->pins[1].GetExtents(m_apertures), TRct<int>(-12700, -12700, 12700, 12700));
    EXPECT_EQ(fp->GetPinCellSize(0), TPt<int>(25400, 25400));
    // A bad index uses the default pin: no pad at (0, 0).
    EXPECT_EQ(fp->GetPinCellSize(7), TPt<int>(25400, 25400));
    EXPECT_EQ(fp->GetPinLocation(7), TPt<int>(0, 0));
    EXPECT_EQ(fp->GetPin(-1).aperture, -1);
}

TEST_F(FootPrintServicesTest, ExtentsAndTheDefaultOutline)
{
    CFootPrintLibrary library;
    const int pad = Rect(20000, 10000);
    CFootPrint* fp = Add(library, "R", {Pin(0, 0, pad), Pin(100000, 0, pad)});
    // Each pad reaches 10000 sideways and 5000 up and down from its centre, so the pair spans
    // -10000 to 110000 by -5000 to 5000.
    EXPECT_EQ(fp->GetPinExtents(), TRct<int>(-10000, -5000, 110000, 5000));
    // Centres alone: both pins lie on y = 0, so the rectangle has no height.
    EXPECT_EQ(fp->GetPinCentreExtents(), TRct<int>(0, 0, 100000, 0));
    // Angles are in thousandths of a degree. The quarter turn comes first and the shift second:
    // (100000, 0) turns to (0, 100000) and then moves to (5, 100005).
    EXPECT_EQ(fp->GetPinCentreExtentsAt(TPt<int>(5, 5), 90000), TRct<int>(5, 5, 5, 100005));
    EXPECT_TRUE(fp->GetOutlineExtents().IsEmpty());
    EXPECT_FALSE(fp->IsOutlineDefault());
    // The offset has to be set before SetDefaultOutline, which widens the pin extents by it:
    // -10000 becomes -11000 and 5000 becomes 6000.
    fp->outlineOffset = 1000;
    fp->SetDefaultOutline();
    EXPECT_TRUE(fp->IsOutlineDefault());
    EXPECT_EQ(fp->GetOutlineExtents(), TRct<int>(-11000, -6000, 111000, 6000));
    // The reference-designator place (0, 0) lies inside already; one outside widens the extents.
    EXPECT_EQ(fp->GetExtents(), TRct<int>(-11000, -6000, 111000, 6000));
    fp->refDesLocation = TPt<int>(0, 50000);
    EXPECT_EQ(fp->GetExtents(), TRct<int>(-11000, -6000, 111000, 50000));
    // The outline itself is not touched here. Changing the offset is enough for it to stop
    // counting as the default one.
    fp->outlineOffset = 0;
    EXPECT_FALSE(fp->IsOutlineDefault());
}

TEST_F(FootPrintServicesTest, PinAtPointIsTheNearestWhosePadHoldsIt)
{
    CFootPrintLibrary library;
    const int pad = Rect(40000, 40000);
    // The pads reach 20000 from their centres and overlap between x = 10000 and 20000, so both
    // points tried below lie on both pads. At 10000 pin 0 is nearer, 10000 against 20000; at 20000
    // it is pin 1.
    CFootPrint* fp = Add(library, "P", {Pin(0, 0, pad), Pin(30000, 0, pad)});
    EXPECT_EQ(fp->FindPinAtPoint(TPt<int>(10000, 0)), &fp->pins[0]);
    EXPECT_EQ(fp->FindPinAtPoint(TPt<int>(20000, 0)), &fp->pins[1]);
    // Pin 0 is the nearest here too, but its pad ends at y = 20000, and being nearest is not
    // enough.
    EXPECT_EQ(fp->FindPinAtPoint(TPt<int>(0, 30000)), nullptr);
    // A null item finds nothing, even in a footprint whose pins were given no item.
    EXPECT_EQ(fp->FindPinByItem(nullptr), -1);
}

TEST_F(FootPrintServicesTest, PitchAndClearance)
{
    CFootPrintLibrary library;
    const int pad = Round(30000);
    CFootPrint* fp = Add(library, "C", {Pin(0, 0, pad), Pin(100000, 0, pad), Pin(0, 80000, pad), Pin(0, 0, -1)});
    fp->pins[3].location = TPt<int>(50000, 40000);
    // The padless pin lies at (50000, 40000), equally far from the other three: the root of 50000²
    // + 40000² is 64031. Without it the pitch would be 80000.
    EXPECT_EQ(fp->GetPitch(), 64031);  // the padless pin counts for the pitch
    // Pairs with the padless pin are not measured: the nearest pads are 80000 apart, 50000 free.
    EXPECT_NEAR(fp->GetMinPinClearance(), 50000, 2);
    // A single pin has no pair to measure. INT_MAX then means "none", so callers must test for it
    // before adding to the result.
    CFootPrint* lone = Add(library, "L", {Pin(0, 0, pad)});
    EXPECT_EQ(lone->GetPitch(), INT_MAX);
    EXPECT_EQ(lone->GetMinPinClearance(), INT_MAX);
}

TEST_F(FootPrintServicesTest, ClearanceOfTouchingPadsIsZero)
{
    CFootPrintLibrary library;
    const int pad = Rect(20000, 20000);
    // The first two pads are 20000 wide and 15000 apart, so they overlap by 5000. The clearance
    // stops at 0 and does not become -5000.
    CFootPrint* fp = Add(library, "T", {Pin(0, 0, pad), Pin(15000, 0, pad), Pin(200000, 0, pad)});
    EXPECT_EQ(fp->GetMinPinClearance(), 0);
}

TEST_F(FootPrintServicesTest, ClearanceAgreesWithEveryPairMeasured)
{
    // An irregular set: the sweep must find what comparing every pair finds.
    CFootPrintLibrary library;
    const int small = Round(10000);
    const int wide = Rect(60000, 8000);
    std::vector<CPin> pins;
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same points on
    // each run, so a failure can be repeated.
    unsigned seed = 12345;
    for (int i = 0; i < 60; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int x = static_cast<int>(seed % 2000000u);
        seed = seed * 1103515245u + 12345u;
        const int y = static_cast<int>(seed % 2000000u);
        pins.push_back(Pin(x, y, i % 3 == 0 ? wide : small));
    }
    CFootPrint* fp = Add(library, "I", pins);
    int expected = INT_MAX;
    for (size_t i = 0; i < pins.size(); ++i)
        for (size_t j = i + 1; j < pins.size(); ++j) {
            // Each of the 1770 pairs gets a footprint of its own, measured by the same method. The
            // test therefore checks that the right pair is found among many, not how the gap of
            // one pair is measured; the tests with fixed numbers do that.
            CFootPrintLibrary pair;
            CFootPrint* two = Add(pair, "2", {pins[i], pins[j]});
            expected = std::min(expected, two->GetMinPinClearance());
        }
    EXPECT_EQ(fp->GetMinPinClearance(), expected);
}

TEST_F(FootPrintServicesTest, ClearanceReachesATallPadFarBelow)
{
    // The nearest pair is a tall pad and a small one near its top: the tall pad starts far below,
    // by the time the small one comes the best gap is already the far pair's 3000.
    CFootPrintLibrary library;
    const int ball = Round(10000);
    // The tall pad ends at x = 5000 and the ball at (10500, 90000) begins at 5500, which leaves
    // 500. By their lower edges the two are far apart, -100000 against 85000. A sweep that dropped
    // pads starting more than 3000 lower would lose this pair, so it has to go by where a pad
    // ends.
    CFootPrint* fp =
        Add(library, "T",
            {Pin(-100000, 0, ball), Pin(-87000, 0, ball), Pin(0, 0, Rect(10000, 200000)), Pin(10500, 90000, ball)});
    EXPECT_NEAR(fp->GetMinPinClearance(), 500, 2);
}

TEST_F(FootPrintServicesTest, RowAndColumnNeighbours)
{
    CFootPrintLibrary library;
    const int pad = Rect(10000, 10000);
    CFootPrint* fp =
        Add(library, "N", {Pin(0, 0, pad), Pin(30000, 4000, pad), Pin(50000, 6000, pad), Pin(0, 70000, pad)});
    // Pin 2 is 6000 high: outside pin 0's pad rows, pin 1 at 4000 is inside.
    EXPECT_EQ(fp->GetRowNeighbourGap(0), 30000);
    EXPECT_EQ(fp->GetColumnNeighbourGap(0), 70000);
    // No other pin lies within 5000 of y = 70000. The bad index 9 below gets the same INT_MAX.
    EXPECT_EQ(fp->GetRowNeighbourGap(3), INT_MAX);
    EXPECT_EQ(fp->GetRowNeighbourGap(9), INT_MAX);
}

TEST_F(FootPrintServicesTest, FarthestPairOfStandardPads)
{
    CFootPrintLibrary library;
    const int pad = Round(10000);
    CFootPrint* fp =
        Add(library, "F", {Pin(0, 0, pad), Pin(10, 0, -1), Pin(5000, 0, pad), Pin(900000, 0, -1), Pin(-100, 0, pad)});
    int second = 0;
    // Only pins 0, 2 and 4 have pads, at x = 0, 5000 and -100. Pins 2 and 4 are 5100 apart; the
    // padless pin at 900000 would otherwise win. The lower index is returned and the other goes
    // through the argument.
    EXPECT_EQ(fp->GetFarthestPinPair(second), 2);
    EXPECT_EQ(second, 4);
    CFootPrint* one = Add(library, "O", {Pin(0, 0, pad), Pin(10, 0, -1)});
    // One pad makes no pair. Both results become -1, so the 4 left in second from the call before
    // is overwritten.
    EXPECT_EQ(one->GetFarthestPinPair(second), -1);
    EXPECT_EQ(second, -1);
}

TEST_F(FootPrintServicesTest, PinsFoundByValueAndByItem)
{
    CFootPrintLibrary library;
    const int pad = Round(10000);
    CDbFlash flash(TPt<int>(0, 0), 10);
    // Pins 1 and 2 share a place and differ only in their D-code, so a search by place alone could
    // not tell them apart.
    CFootPrint* fp = Add(library, "V", {Pin(0, 0, pad), Pin(5000, 0, pad), Pin(5000, 0, -1)});
    fp->pins[1].item = &flash;
    EXPECT_EQ(fp->FindPinIndex(Pin(5000, 0, pad)), 1);
    EXPECT_EQ(fp->FindPinIndex(Pin(5000, 0, -1)), 2);  // no pad equals only no pad
    EXPECT_EQ(fp->FindPinIndex(Pin(5001, 0, pad)), -1);
    EXPECT_EQ(fp->FindPinByItem(&flash), 1);
    // Same place and D-code as flash, yet not found: items compare by address, not by value.
    CDbFlash other(TPt<int>(0, 0), 10);
    EXPECT_EQ(fp->FindPinByItem(&other), -1);
}

TEST_F(FootPrintServicesTest, SmallestPadArea)
{
    CFootPrintLibrary library;
    CFootPrint* fp = Add(library, "A", {Pin(0, 0, Rect(20000, 10000)), Pin(1, 0, Rect(30000, 30000))});
    // 20000 × 10000 is 2.0e8, less than the 9.0e8 of the second pad.
    EXPECT_DOUBLE_EQ(fp->GetMinPadArea(), 2.0e8);
    CFootPrint* none = Add(library, "Z", {});
    // Without pins the area is 0, not a large marker as with the clearance, so a caller cannot
    // take 0 for a real pad size.
    EXPECT_DOUBLE_EQ(none->GetMinPadArea(), 0.0);
}

TEST_F(FootPrintServicesTest, SelectedPinsNeedAPad)
{
    CFootPrintLibrary library;
    const int pad = Round(10000);
    CFootPrint* fp = Add(library, "S", {Pin(0, 0, pad), Pin(1, 0, -1), Pin(2, 0, pad)});
    EXPECT_EQ(fp->FirstSelectedPin(), -1);
    // Inverting an empty selection takes pins 0 and 2; pin 1 has no pad and stays out, so the walk
    // below goes from 0 straight to 2.
    fp->InvertPinSelection();
    EXPECT_EQ(fp->CountSelectedPins(), 2);
    EXPECT_EQ(fp->FirstSelectedPin(), 0);
    EXPECT_EQ(fp->NextSelectedPin(0), 2);
    EXPECT_EQ(fp->NextSelectedPin(2), -1);
}

// SOIC8_12X matches SOIC8_1 and SOIC8_12 alike: the longer common beginning wins; SOIC8_1X ties
// and keeps the earlier.
TEST_F(FootPrintServicesTest, MatchingFootPrintPrefersTheLongestCommonBeginning)
{
    const int pad = Rect(20000, 60000);
    // Two rows of four pins, shifted sideways by dx. Each footprint and the probe use another
    // shift, so a match must depend on how the pins lie to each other and not on where they are.
    auto pins = [&](int dx) {
        std::vector<CPin> v;
        for (int i = 0; i < 8; ++i)
            v.push_back(Pin(dx + (i % 4) * 127000, i < 4 ? 0 : 500000, pad));
        return v;
    };
    struct Case {
        const char* name;
        const char* expected;
    };
    // SOIC8_12X shares 7 characters with SOIC8_1 and 8 with SOIC8_12. The lower-case name shows
    // that case is ignored: compared with case it would share nothing with either, and the earlier
    // SOIC8_1 would win the tie.
    for (const Case& c : {Case{"SOIC8_12X", "SOIC8_12"}, Case{"SOIC8_1X", "SOIC8_1"}, Case{"soic8_12", "SOIC8_12"}}) {
        CFootPrintLibrary library;
        Add(library, "SOIC8_1", pins(0));
        Add(library, "SOIC8_12", pins(300000));
        Add(library, "SOIC8_2", pins(1))->pins[5].location.x += 5;  // not the same pins once shifted
        CFootPrint probe(nullptr);
        probe.name = c.name;
        probe.SetPins(pins(7777));
        const CFootPrint* found = library.FindMatchingFootPrint(probe, false);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->name, c.expected) << c.name;
    }
}

TEST_F(FootPrintServicesTest, MatchingFootPrintWithTheSameBase)
{
    const int pad = Round(30000);
    CFootPrintLibrary library;
    // QFN_1 and DFN have the same pins, so below only the names decide between them.
    Add(library, "QFN_1", {Pin(0, 0, pad), Pin(50000, 0, pad)});
    Add(library, "DFN", {Pin(0, 0, pad), Pin(50000, 0, pad)});
    CFootPrint probe(nullptr);
    probe.name = "DFN_3";
    probe.SetPins({Pin(10, 10, pad), Pin(50010, 10, pad)});
    EXPECT_EQ(library.FindMatchingFootPrint(probe, false)->name, "DFN");
    EXPECT_EQ(library.FindMatchingFootPrint(probe, true)->name, "DFN");
    probe.name = "QFN_7";
    // With true the part before the underscore must agree: QFN_7 and QFN_1 share QFN, and DFN_3
    // fitted the plain DFN above. SOT_7 gets nothing, although its pins fit both footprints.
    EXPECT_EQ(library.FindMatchingFootPrint(probe, true)->name, "QFN_1");
    probe.name = "SOT_7";
    EXPECT_EQ(library.FindMatchingFootPrint(probe, true), nullptr);
    // Deleted and merged footprints are passed over.
    library.footprints[0]->deleted = 1;
    library.footprints[1]->merged = 1;
    EXPECT_EQ(library.FindMatchingFootPrint(probe, false), nullptr);
}

TEST_F(FootPrintServicesTest, MatchingFootPrintWithoutPinsGoesByName)
{
    CFootPrintLibrary library;
    Add(library, "Mark", {});
    CFootPrint probe(nullptr);
    // With no pins on either side only the name is left to compare, again without regard to case.
    probe.name = "MARK";
    EXPECT_EQ(library.FindMatchingFootPrint(probe, false), library.footprints[0].get());
    probe.name = "Other";
    EXPECT_EQ(library.FindMatchingFootPrint(probe, false), nullptr);
}

// "PinRef" splits into designator, pin and rest; "$$UD" into the first two.
TEST_F(FootPrintServicesTest, UserPinDataOfAPad)
{
    struct Case {
        const char* property;
        std::string text;
        bool ok;
        const char* designator;
        const char* pin;
        const char* rest;
    };
    const std::string longField(256, 'A');
    // The longest field accepted is 255 characters; one more and the whole reference is refused.
    // The table keeps a pointer into this string, so it must outlive the cases.
    const std::string fullField(255, 'B');
    // Designator and pin are both required, the rest is not. A blank before the rest is skipped
    // and the next one ends it, so "; GND more" gives "GND".
    const Case cases[] = {
        {"PinRef", "U12:7;GND", true, "U12", "7", "GND"},
        {"PinRef", "U12:7", true, "U12", "7", ""},
        {"PinRef", "U12:7; GND more", true, "U12", "7", "GND"},
        {"PinRef", ":7;GND", false, "", "", ""},
        {"PinRef", "U12:;GND", false, "", "", ""},
        {"PinRef", "U12", false, "", "", ""},
        {"PinRef", longField + ":7;GND", false, "", "", ""},
        {"PinRef", fullField + ":7;GND", true, fullField.c_str(), "7", "GND"},
        {"$$UD", "U12:7", true, "U12", "7", ""},
        {"$$UD", "U12:7;GND", true, "U12", "7", ""},
    };
    for (const Case& c : cases) {
        CDbFlash pad(TPt<int>(0, 0), 10);
        pad.EnsurePropertyList()->SetText(StringId(c.property), c.text.c_str());
        // The "x" shows that a refusal empties all three strings and does not just leave them as
        // they were.
        std::string d = "x", p = "x", r = "x";
        EXPECT_EQ(GetUserPinData(pad, d, p, r), c.ok) << c.text;
        EXPECT_EQ(d, c.designator) << c.text;
        EXPECT_EQ(p, c.pin) << c.text;
        EXPECT_EQ(r, c.rest) << c.text;
    }
    CDbFlash bare(TPt<int>(0, 0), 10);
    std::string d, p, r;
    EXPECT_FALSE(GetUserPinData(bare, d, p, r));
    // A number under the user-data name is not text, so it is refused like a missing property.
    bare.EnsurePropertyList()->SetInteger(UserDataPropName(), 5);
    EXPECT_FALSE(GetUserPinData(bare, d, p, r));
}

}  // namespace
