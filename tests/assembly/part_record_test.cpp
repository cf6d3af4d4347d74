// A part block in its design: footprint and device resolution, construction from pads, quarter
// turns, pin records bound to flashes, and the numbering of merged parts and shared device numbers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PartDesignFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/IpcComponent.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"

namespace {

// Footprint 3 "R2": pins "1" at (-6,000, 0) and "2" at (6,000, 0), 4,000 square pads, its device
// 5. Footprint 8 "R2B": the same pins, its device also numbered 5 (as a design writer may give).
const std::string kLibrary = "$FootPrintLibrary\n" + assemblytest::TwoPadFootprintSection("3", "R2") +
    assemblytest::TwoPadFootprintSection("8", "R2B") + "$End\n";

// Feeds a record to Read line by line from memory and answers false once the text is used up. Each
// line, the last included, has to end in a newline, because the position for the next call is
// taken from it.
bool ReadRecordSection(CPartBlock& part, const std::string& text)
{
    size_t at = 0;
    return part.Read([&](std::string& line) {
        if (at >= text.size())
            return false;
        const size_t end = text.find('\n', at);
        line = text.substr(at, end - at);
        at = end + 1;
        return true;
    });
}

class PartRecordTest : public assemblytest::PartDesignTest {
protected:
    PartRecordTest() : PartDesignTest("part_record", {.catalog = false}) {}
    void SetUp() override
    {
        PartDesignTest::SetUp();
        ASSERT_TRUE(m_apertures.SetShape(10, ApShapeSquare, 4000, 4000, 0, 0));
        // Fixes the layer numbers used throughout this fixture: 0 is top, 1 bottom, 2 paste top
        // and 3 paste bottom.
        TypeLayers({LT_TOP, LT_BOTTOM, LT_PASTE_TOP, LT_PASTE_BOT});
        ReadLibrary(kLibrary);
    }
    // Hides the base version to save the aperture: pads are D10 squares of 4,000 unless a test
    // adds its flash directly.
    CDbItem* Flash(int layer, int x, int y) { return PartDesignTest::Flash(layer, TPt<int>(x, y), 10); }
    // Looks footprints up by number and not by position, skipping empty entries. A footprint
    // marked deleted is still returned, and a number that does not occur gives null.
    CFootPrint* Footprint(int number)
    {
        for (const auto& fp : GetFootPrintLibrary(*m_table).footprints)
            if (fp && fp->number == number)
                return fp.get();
        return nullptr;
    }
    // Takes the record lines without their end, which is added here. The part is handed to Keep,
    // and the raw pointer returned is for looking at and changing the part, not for deleting it.
    CPartBlock* ReadPart(const std::string& lines)
    {
        auto part = std::make_unique<CPartBlock>(m_table.get());
        EXPECT_TRUE(ReadRecordSection(*part, lines + "$End\n"));
        return Keep(std::move(part));
    }
    // An associated part of footprint 3 whose pins are the two flashes.
    CPartBlock* Associated(CDbItem* one, CDbItem* two, int layerSlot)
    {
        auto part = std::make_unique<CPartBlock>(m_table.get());
        // The number has to be taken before the pins are bound, since binding writes it into the
        // flashes as their part mark.
        part->Id = TakeNextPartId();
        part->FootPrintId = 3;
        part->DeviceId = 5;
        std::vector<tagPARTPIN> pins(2);
        BindPinSlotAs(pins[0], *one, layerSlot, part->Id);
        BindPinSlotAs(pins[1], *two, layerSlot, part->Id);
        part->SetPins(pins);
        return Keep(std::move(part));
    }
};

}  // namespace

TEST_F(PartRecordTest, AnUnknownFootPrintNumberTakesTheDevicesFootprintWhenRead)
{
    // 4294967295 is 0xFFFFFFFF, the value for an unknown number. Both footprints have a device 5,
    // and the part gets footprint 3, which stands first in the library.
    CPartBlock* part = ReadPart("\tId\t1\n\tDeviceId\t5\n\tFootPrintId\t4294967295\n");
    EXPECT_EQ(part->FootPrintId, 3u);
    EXPECT_EQ(PartFootprintName(*part), "R2");
    EXPECT_EQ(PartDeviceName(*part), "R2_Device");
    // Device 99 does not exist, so there is nothing to take a footprint from. The number stays
    // unknown and the helpers answer with defaults instead of failing: "<Unknown>" as name, 25400
    // as pad size, and not through-hole.
    CPartBlock* none = ReadPart("\tId\t2\n\tDeviceId\t99\n\tFootPrintId\t4294967295\n");
    EXPECT_EQ(none->FootPrintId, 0xFFFFFFFFu);
    EXPECT_EQ(PartFootprint(*none), nullptr);
    EXPECT_EQ(PartFootprintName(*none), "<Unknown>");
    EXPECT_EQ(PartDeviceName(*none), "<Unknown>");
    EXPECT_EQ(PartMaxPadSize(*none), 25400);
    EXPECT_TRUE(PartIsNotThruHole(*none));
}

TEST_F(PartRecordTest, AKnownFootprintIsNotLeftForTheDevices)
{
    // Footprint 8 deleted: the part has no footprint, and its device is not consulted.
    Footprint(8)->deleted = 1;
    CPartBlock* part = ReadPart("\tId\t1\n\tDeviceId\t4294967295\n\tFootPrintId\t8\n");
    EXPECT_EQ(PartFootprint(*part), nullptr);
    EXPECT_EQ(PartDevice(*part), nullptr);
}

TEST_F(PartRecordTest, TheIpcNameFillsAnEmptyDeviceNumber)
{
    // Device 5 has no part number yet and takes the name from this record. The second part finds
    // PN-100 in place, and its PN-200 must not overwrite what the first part relies on.
    CPartBlock* part = ReadPart("\tId\t1\n\tDeviceId\t5\n\tFootPrintId\t3\n\tIPC2581Part\tPN-100\n");
    EXPECT_EQ(PartDevice(*part)->partNumber, "PN-100");
    EXPECT_EQ(PartNumber(*part), "PN-100");
    CPartBlock* second = ReadPart("\tId\t2\n\tDeviceId\t5\n\tFootPrintId\t3\n\tIPC2581Part\tPN-200\n");
    EXPECT_EQ(PartDevice(*second)->partNumber, "PN-100") << "a device Number is kept";
}

TEST_F(PartRecordTest, SharedDeviceNumbersAreRenumberedSoEachPartReachesItsFootprint)
{
    // Both records say device 5 but mean different devices, and just the footprint number tells
    // them apart. A lookup by device number alone would send the second part to footprint 3.
    CPartBlock* first = ReadPart("\tId\t1\n\tDeviceId\t5\n\tFootPrintId\t3\n");
    CPartBlock* second = ReadPart("\tId\t2\n\tDeviceId\t5\n\tFootPrintId\t8\n");
    EXPECT_EQ(PartFootprint(*second), Footprint(8));
    // Returns how many devices were renumbered. The first keeps 5 and the one under footprint 8
    // moves, with its part following, so the second call finds no collision left.
    EXPECT_EQ(RenumberCollidingDevices(*m_table), 1);
    EXPECT_EQ(first->DeviceId, 5u);
    EXPECT_NE(second->DeviceId, 5u);
    EXPECT_EQ(PartDeviceName(*first), "R2_Device");
    EXPECT_EQ(PartDeviceName(*second), "R2B_Device");
    EXPECT_EQ(PartFootprint(*second), Footprint(8));
    EXPECT_EQ(RenumberCollidingDevices(*m_table), 0) << "once is enough";
}

TEST_F(PartRecordTest, BuiltFromPadsTheFirstFlashGivesTheSide)
{
    struct Case {
        const char* name;
        int layer;  // -1: no flashes
        bool noMirroring;
        bool top, mirrorX;
        int pins;
    } cases[] = {
        {"on Paste Bot", 3, false, false, true, 2},
        {"on Paste Bot without bottom mirroring", 3, true, false, false, 2},
        {"on Bottom", 1, false, false, true, 2},
        {"on Top", 0, false, true, false, 2},
        {"on Paste Top", 2, false, true, false, 2},
    };
    for (const Case& c : cases) {
        // A shared switch, set again for each case. The last case turns it off, which leaves it
        // that way for the tests that follow.
        SetNoBottomMirroring(c.noMirroring);
        std::vector<CDbItem*> flashes = {Flash(c.layer, -6000, 0), Flash(c.layer, 6000, 0)};
        auto part = NewPartShell(m_table.get(), Footprint(3), nullptr, flashes, 0, "R1");
        // Paste layers decide the side just as copper does. A bottom part is also mirrored in X
        // unless bottom mirroring is switched off, and then it stays a bottom part with a plain
        // placement.
        EXPECT_EQ(part->Top, c.top) << c.name;
        EXPECT_EQ(part->Placement.GetMirrorX(), c.mirrorX) << c.name;
        EXPECT_EQ(part->GetPinRecordCount(), c.pins) << c.name;
        // No device was passed, and the shell does not look for one: the number stays unknown.
        // Finding a device is left to BuildPartFromPads.
        EXPECT_EQ(part->DeviceId, 0xFFFFFFFFu) << c.name;
        EXPECT_EQ(part->FootPrintId, 3u) << c.name;
    }
}

TEST_F(PartRecordTest, BuiltFromPadsTheAngleIsRoundedAndNormalised)
{
    // Angles are rounded to a tenth of a degree, halves upwards, and brought into 0 to 359900. So
    // 90049 gives 90000 and 90050 gives 90100, -900 becomes 359100, and 359960 rounds to a full
    // 360000, which is 0.
    struct Case {
        int given, angle;
    } cases[] = {{-900, 359100}, {359960, 0}, {359949, 359900}, {90049, 90000}, {90050, 90100}};
    for (const Case& c : cases) {
        std::vector<CDbItem*> flashes = {Flash(0, -6000, 0), Flash(0, 6000, 0)};
        auto part = NewPartShell(m_table.get(), Footprint(3), nullptr, flashes, c.given, "R1");
        EXPECT_EQ(part->GetAngle(), c.angle) << c.given;
    }
}

TEST_F(PartRecordTest, BuiltWithoutPinsAndFlashesItHasNoRecords)
{
    // This footprint is not added to the library and has no pins.
    auto fp = std::make_unique<CFootPrint>(&GetFootPrintLibrary(*m_table));
    auto part = NewPartShell(m_table.get(), fp.get(), nullptr, {}, 45000, "");
    EXPECT_EQ(part->GetPinRecordCount(), 0);
    // The 45000 passed in is not kept: with neither pins nor flashes the part has the angle 0, and
    // it counts as a top part.
    EXPECT_EQ(part->GetAngle(), 0);
    EXPECT_TRUE(part->Top);
    const int32_t first = part->Id;
    auto next = NewPartShell(m_table.get(), fp.get(), nullptr, {}, 0, "");
    // Each shell takes the next part number when it is built, whether or not it is ever added to
    // the design.
    EXPECT_EQ(next->Id, first + 1);
}

TEST_F(PartRecordTest, BuiltFromPadsItBindsTheFlashesAndNamesItself)
{
    // RD4 is in the design before the new part, so the part built with an empty name becomes RD5.
    ReadPart("\tId\t1\n\tRefDes\t\"RD4\"\n\tDeviceId\t5\n\tFootPrintId\t3\n");
    CDbItem* one = Flash(0, 10000, 20000);
    CDbItem* two = Flash(0, 22000, 20000);
    // With no device given it takes the footprint's own, number 5. The flashes lie 12,000 apart
    // like the pins and are passed in pin order, so pin 1 gets the first and the location becomes
    // its centre.
    auto built = BuildPartFromPads(m_table.get(), Footprint(3), nullptr, {one, two}, 0, "", nullptr);
    ASSERT_NE(built, nullptr);
    CPartBlock* part = Keep(std::move(built));
    EXPECT_EQ(part->DeviceId, 5u);
    EXPECT_EQ(part->RefDes, "RD5");
    EXPECT_EQ(part->MountType, PART_MOUNT_SMT);
    EXPECT_EQ(part->Location, TPt<int>(10000, 20000)) << "pin 1's pad";
    EXPECT_EQ(ItemPartMark(*one), part->Id);
    EXPECT_EQ(PartPinItem(*part, 1), two);
}

TEST_F(PartRecordTest, AQuarterTurnNeedsTheFootprintsSymmetry)
{
    CPartBlock* part = ReadPart("\tId\t1\n\tDeviceId\t5\n\tFootPrintId\t3\n\tUnassociated\tY\n");
    // The cases run on the same part and build on each other: the first 180000 turns it to 180
    // degrees, the second back to 0. Refused turns must leave the angle alone, or the rows after
    // them would fail.
    struct Case {
        int turn;
        bool ok;
        int angle;
    } cases[] = {{90000, false, 0}, {45000, false, 0}, {180000, true, 180000}, {180000, true, 0}, {270000, false, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(RotatePartQuarter(*part, c.turn), c.ok) << c.turn;
        EXPECT_EQ(part->GetAngle(), c.angle) << c.turn;
    }
}

TEST_F(PartRecordTest, AQuarterTurnOfAnAssociatedPartSwapsItsPins)
{
    CDbItem* left = Flash(0, -6000, 0);
    CDbItem* right = Flash(0, 6000, 0);
    CPartBlock* part = Associated(left, right, PIN_SLOT_TOP);
    // The pads do not move. After the half turn pin 1 comes to lie over the right pad and pin 2
    // over the left, so the records have to exchange their flashes.
    ASSERT_TRUE(RotatePartQuarter(*part, 180000));
    EXPECT_EQ(part->GetAngle(), 180000);
    EXPECT_EQ(PartPinItem(*part, 0), right);
    EXPECT_EQ(PartPinItem(*part, 1), left);
}

TEST_F(PartRecordTest, PinsFindTheirPadsAndPadsTheirPins)
{
    CDbItem* one = Flash(0, 10000, 0);
    CDbItem* two = Flash(0, 22000, 0);
    CDbItem* paste = Flash(2, 10000, 0);
    CPartBlock* part = Associated(one, two, PIN_SLOT_TOP);
    // Here the slot is not named: the flash lies on Paste Top and so goes into that slot of pin 1,
    // beside the copper pad already bound. Pin 2 gets no paste pad, which the counts below depend
    // on.
    BindPinSlot(part->MutablePins()[0], *paste, part->Id);
    EXPECT_EQ(PartPinCount(*part), 2);
    EXPECT_EQ(PartPinItem(*part, 0), one);
    EXPECT_EQ(PartPinPad(*part, 0, true), one);
    // The part has nothing on the bottom, and the answer is null, not the top pad in its place.
    EXPECT_EQ(PartPinPad(*part, 0, false), nullptr);
    EXPECT_EQ(PartPinPastePad(*part, 0), paste);
    EXPECT_EQ(PartPinItem(*part, 2), nullptr);
    EXPECT_EQ(PartPinItem(*part, -1), nullptr);
    EXPECT_EQ(PartPinIndexOfItem(*part, *two), 1);
    EXPECT_STREQ(PartPinName(*part, 1), "2");
    EXPECT_STREQ(PartPinNameOfItem(*part, *two), "2");
    TPt<int> at;
    ASSERT_TRUE(PartPinLocation(*part, 1, at));
    EXPECT_EQ(at, TPt<int>(22000, 0));
    EXPECT_FALSE(PartPinLocation(*part, 2, at));
    // Closer than 2540 finds the pin; 2540 away does not.
    EXPECT_EQ(PartFindPinAt(*part, TPt<int>(22000 + 2539, 0)), 1);
    EXPECT_EQ(PartFindPinAt(*part, TPt<int>(22000 + 2540, 0)), -1);
    int found = 0, expected = 0;
    PartCountPastePads(*part, found, expected);
    EXPECT_EQ(found, 1);
    // One paste pad is expected for each pin, so two, while just pin 1 has one.
    EXPECT_EQ(expected, 2);
    bool all = true;
    EXPECT_EQ(PartCountOwnPastePads(*part, all), 1);
    EXPECT_FALSE(all);
    EXPECT_TRUE(PartHoldsPadsOnLayerType(*part, LT_PASTE_TOP));
    EXPECT_FALSE(PartHoldsPadsOnLayerType(*part, LT_PASTE_BOT));
    EXPECT_EQ(PartPin1Location(*part, true), TPt<int>(10000, 0));
    // Binding pins does not set the location. This call takes it from pin 1's pad.
    SetPartLocationFromPin1(*part);
    EXPECT_EQ(part->Location, TPt<int>(10000, 0));
}

TEST_F(PartRecordTest, AStaleStoreIndexIsLookedUpAgain)
{
    CDbItem* one = Flash(0, 10000, 0);
    CDbItem* two = Flash(0, 22000, 0);
    CPartBlock* part = Associated(one, two, PIN_SLOT_TOP);
    // Pin 1's stored index now points at pin 2's flash while its uid still names its own. The
    // lookup must notice the mismatch, find the flash again and write the right index back, so a
    // call that seems just to read also repairs the record.
    part->MutablePins()[0].index[PIN_SLOT_TOP] = part->GetPins()[1].index[PIN_SLOT_TOP];
    EXPECT_EQ(PartPinItem(*part, 0), one);
    EXPECT_EQ(part->GetPins()[0].index[PIN_SLOT_TOP], one->GetStoreIndex());
}

TEST_F(PartRecordTest, ReleasingSlotsClearsTheMarks)
{
    CDbItem* top = Flash(0, 0, 0);
    CDbItem* bottom = Flash(1, 0, 0);
    CDbItem* paste = Flash(3, 0, 0);
    // A pin record on its own, without a part block. The 7 is merely the number written into the
    // flashes as their mark.
    tagPARTPIN pin;
    BindPinSlot(pin, *top, 7);
    BindPinSlot(pin, *bottom, 7);
    BindPinSlot(pin, *paste, 7);
    EXPECT_EQ(ItemPartMark(*bottom), 7);
    EXPECT_TRUE(PinHoldsPads(pin));
    // Releases the bottom copper and the bottom paste together, and clears the marks on the
    // flashes as well as the slots. The top slot keeps its pad.
    ClearBottomSide(pin, m_table.get(), 0);
    EXPECT_EQ(pin.uid[PIN_SLOT_BOTTOM], 0u);
    EXPECT_EQ(pin.uid[PIN_SLOT_PASTE_BOT], 0u);
    EXPECT_EQ(ItemPartMark(*bottom), -1);
    EXPECT_EQ(ItemPartMark(*paste), -1);
    EXPECT_EQ(ItemPartMark(*top), 7);
    // Unbinding returns the slot that was freed, or kNoPinSlot if this pin does not hold the
    // flash.
    EXPECT_EQ(UnbindItem(pin, *bottom), kNoPinSlot) << "no longer bound";
    EXPECT_EQ(UnbindItem(pin, *top), PIN_SLOT_TOP);
    EXPECT_EQ(ItemPartMark(*top), -1);
    EXPECT_FALSE(PinHoldsPads(pin));
    EXPECT_EQ(SlotOfLayerType(LT_NC), PIN_SLOT_DRILL);
    EXPECT_EQ(SlotOfLayerType(LT_SILK_TOP), kNoPinSlot);
}

TEST_F(PartRecordTest, MergedPartsTakeFreshNumbersAndTheirPadsFollow)
{
    CPartBlock* held = Associated(Flash(0, 0, 0), Flash(0, 12000, 0), PIN_SLOT_TOP);
    ASSERT_EQ(held->Id, 1);
    // Blocks from this index on count as the merged ones. It has to be read before the incoming
    // parts are added.
    const size_t firstMerged = m_table->GetBlocks().size();
    // The incoming design numbered its parts from 1 too.
    ResetPartIdCounter(0);
    CDbItem* pad = Flash(0, 50000, 0);
    CPartBlock* incoming = Associated(pad, Flash(0, 62000, 0), PIN_SLOT_TOP);
    ASSERT_EQ(incoming->Id, 1);
    CPartBlock* distinct = ReadPart("\tId\t9\n");
    // The counter is put back to the last number of the held design, so fresh numbers start after
    // 1. Of the two incoming parts just the one that collides changes, which is why the count is 1
    // and the part numbered 9 keeps its number.
    ResetPartIdCounter(1);
    EXPECT_EQ(RenumberMergedParts(*m_table, firstMerged), 1);
    EXPECT_EQ(held->Id, 1);
    EXPECT_EQ(distinct->Id, 9);
    EXPECT_NE(incoming->Id, 1);
    EXPECT_NE(incoming->Id, 9);
    // The pads carry the number of their part. Had the mark stayed at 1, the pad would now point
    // to the held part.
    EXPECT_EQ(ItemPartMark(*pad), incoming->Id);
    EXPECT_EQ(m_table->FindPartBlock(incoming->Id), incoming);
}

TEST_F(PartRecordTest, NextFreeRefDesOverTheDesign)
{
    for (const char* name : {"R1", "R7", "R10A", "RN3"})
        ReadPart(std::string("\tId\t1\n\tRefDes\t\"") + name + "\"\n");
    // The next name follows the highest number, not the first gap: R7 leads to R8 although R2 is
    // free. R10A does not count because of its trailing letter, and RN3 because its prefix is
    // another one.
    EXPECT_EQ(NextFreeRefDes(m_table.get(), "R"), "R8");
    EXPECT_EQ(NextFreeRefDes(m_table.get(), "C"), "C1");
}

TEST_F(PartRecordTest, ImplicitMirroringTurnsTheCentroidOfABottomPart)
{
    Footprint(3)->centroid = TPt<int>(1000, 0);
    // The location is written in hexadecimal: 2710 is 10,000. With the centroid 1,000 to the right
    // this gives 11,000, and mirrored 10,000 - 1,000 = 9,000.
    CPartBlock* part = ReadPart("\tId\t1\n\tDeviceId\t5\n\tFootPrintId\t3\n\tTop\tN\n\tMirrorX\tN\n\tLocation\t2710 0\n");
    EXPECT_EQ(PartCentroid(*part), TPt<int>(11000, 0));
    SetImplicitMirrorBottom(m_table.get(), true);
    EXPECT_TRUE(IsImplicitMirrorBottom(m_table.get()));
    EXPECT_EQ(PartCentroid(*part), TPt<int>(9000, 0));
    part->Top = true;
    EXPECT_EQ(PartCentroid(*part), TPt<int>(11000, 0)) << "a top part is not mirrored";
}

TEST_F(PartRecordTest, AnIpcPinFindsThePadOfItsKindAtItsPoint)
{
    // D10 is a surface pad (4,000 square), D11 a through-hole pad (6,000 square), D12 a larger
    // surface pad; flashes reach as far as their pads, as in a design read from its file.
    SetTrueSizeExtents(true);
    ASSERT_TRUE(m_apertures.SetShape(10, ApShapeSquare, 4000, 4000, ApTypeSMT, 0));
    ASSERT_TRUE(m_apertures.SetShape(11, ApShapeSquare, 6000, 6000, ApTypeThruHole, 0));
    ASSERT_TRUE(m_apertures.SetShape(12, ApShapeSquare, 5000, 5000, ApTypeSMT, 0));
    CLayer* top = m_layers[0];
    ASSERT_TRUE(top->AddFlash(TPt<int>(100000, 0), 11, 0, 0, 0, false));
    CDbItem* thru = top->GetSlot(top->GetSlotCount() - 1)->item;
    ASSERT_TRUE(top->AddFlash(TPt<int>(101000, 0), 10, 0, 0, 0, false));
    CDbItem* small = top->GetSlot(top->GetSlotCount() - 1)->item;
    ASSERT_TRUE(top->AddFlash(TPt<int>(99000, 0), 12, 0, 0, 0, false));
    CDbItem* large = top->GetSlot(top->GetSlotCount() - 1)->item;

    // The third argument gives the kind of pin: 0 is a through-hole pin, 1 a surface pin on the
    // top and 3 one on the bottom.
    CIPCPin through("1", TPt<int>(100000, 0), 0);
    EXPECT_EQ(through.FindPad(top), thru);
    // A pad of the pin's kind within 2540 ends the search: the first one met.
    CIPCPin surface("2", TPt<int>(100000, 0), 1);
    // The through-hole pad lies exactly on the point and is still passed over. Both surface pads
    // are 1,000 away, and the one flashed first wins although the other is larger.
    EXPECT_EQ(surface.FindPad(top), small);
    EXPECT_EQ(surface.GetPad(m_table.get()), small);
    EXPECT_EQ(surface.GetLocation(m_table.get()), TPt<int>(101000, 0));
    // Two of the other kind within 2540: the larger aperture is kept.
    CLayer* bottom = m_layers[1];
    ASSERT_TRUE(bottom->AddFlash(TPt<int>(101000, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(bottom->AddFlash(TPt<int>(99000, 0), 12, 0, 0, 0, false));
    CDbItem* larger = bottom->GetSlot(bottom->GetSlotCount() - 1)->item;
    EXPECT_EQ(through.FindPad(bottom), larger);
    // Nothing at the point: no pad, the pin's own point.
    CIPCPin away("3", TPt<int>(500000, 0), 1);
    EXPECT_EQ(away.GetPad(m_table.get()), nullptr);
    // Without a pad the pin's own point is returned, so a location is available in either case.
    EXPECT_EQ(away.GetLocation(m_table.get()), TPt<int>(500000, 0));
    // A bottom pin looks on the bottom layer.
    CIPCPin under("4", TPt<int>(97000, 0), 3);
    // The pad at 99000 is 2,000 away and within reach, the one at 101000 is 4,000 away and not.
    // The top has a pad at 99000 too, so getting this one shows which layer was searched.
    EXPECT_EQ(under.GetPad(m_table.get()), larger);
    (void)large;
    // The setting is shared, so it is switched off again for the tests after this one.
    SetTrueSizeExtents(false);
}

TEST_F(PartRecordTest, NewPartsWhosePastePadsDifferGetAnotherDevice)
{
    // As large as D10 but round, so the shape alone makes the paste pads differ.
    ASSERT_TRUE(m_apertures.SetShape(13, ApShapeRound, 4000, 4000, 0, 0));
    // Flashes on Paste Top and returns the new item from the last slot. The x values come in pairs
    // 12,000 apart, the pin distance of footprint 3.
    const auto paste = [&](int x, int dcode) {
        CLayer* l = m_layers[2];
        EXPECT_TRUE(l->AddFlash(TPt<int>(x, 0), dcode, 0, 0, 0, false));
        return l->GetSlot(l->GetSlotCount() - 1)->item;
    };
    CPartBlock* first =
        Keep(BuildPartFromPads(m_table.get(), Footprint(3), nullptr, {paste(0, 10), paste(12000, 10)}, 0, "", nullptr));
    EXPECT_EQ(first->DeviceId, 5u) << "no part used the device yet";
    CPartBlock* same = Keep(
        BuildPartFromPads(m_table.get(), Footprint(3), nullptr, {paste(50000, 10), paste(62000, 10)}, 0, "", nullptr));
    EXPECT_EQ(same->DeviceId, 5u) << "the same paste pads";
    CPartBlock* other = Keep(
        BuildPartFromPads(m_table.get(), Footprint(3), nullptr, {paste(90000, 13), paste(102000, 13)}, 0, "", nullptr));
    EXPECT_NE(other->DeviceId, 5u) << "round paste pads: a device of their own";
    // The footprint now has two devices: the original for square paste pads and one added for
    // round ones.
    EXPECT_EQ(Footprint(3)->devices.size(), 2u);
    CPartBlock* again = Keep(BuildPartFromPads(m_table.get(), Footprint(3), nullptr,
                                               {paste(130000, 13), paste(142000, 13)}, 0, "", nullptr));
    // The round pads are matched against the part that already uses the new device. If the
    // comparison stopped at device 5, each further part of this kind would add another device.
    EXPECT_EQ(again->DeviceId, other->DeviceId) << "the new device's part is its reference now";
    EXPECT_EQ(Footprint(3)->devices.size(), 2u);
}
