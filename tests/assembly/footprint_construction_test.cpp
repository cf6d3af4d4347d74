// How footprints come into being: copies and their numbers, the library copy, the builders, the
// default outline, shape-set duplication and a pin's take-over of a pad's pin reference.
#include <gtest/gtest.h>

#include "AssemblyFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintStencilImport.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "model/GerberItems.h"
#include "model/UserProp.h"
#include "stencil/StencilFile.h"

namespace {

class FootPrintConstructionTest : public assemblytest::DesignAperturesTest {
protected:
    FootPrintConstructionTest() : DesignAperturesTest("fpconstruction") {}
};

TEST_F(FootPrintConstructionTest, CopyAsNewTakesNewNumbersCopyExactKeepsThem)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    fp->name = "SO8";
    fp->SetPins({Pin(0, 0, -1), Pin(1000, 0, -1)});
    fp->NewDevice("A");
    fp->NewDevice("B");
    fp->pasteShapes.SetShape(1, StringId("Set"), StringId("Shape"));
    fp->EnsurePropertyList()->SetInteger(StringId("Count"), 3);
    // The selection mark and the pitch are given values here to show that a new copy starts
    // without them.
    fp->selected = 1;
    fp->pitch = 5;
    // Read after the source is complete, so the differences below count only what the copy takes.
    const int footprints = HighestFootPrintNumber();
    const int devices = HighestDeviceNumber();

    std::unique_ptr<CFootPrint> fresh = CFootPrint::CopyAsNew(*fp);
    EXPECT_EQ(HighestFootPrintNumber(), footprints + 1);
    // Two devices were copied, so two numbers were used. They are given out in device order, the
    // first being devices + 1.
    EXPECT_EQ(HighestDeviceNumber(), devices + 2);
    EXPECT_EQ(fresh->number, footprints + 1);
    ASSERT_EQ(fresh->devices.size(), 2u);
    EXPECT_EQ(fresh->devices[0]->number, devices + 1);
    // Both back pointers have to lead into the copy. If they still led to the source, shapes would
    // be looked up in the wrong footprint and the pointers would dangle once the source is gone.
    EXPECT_EQ(fresh->devices[0]->footprint, fresh.get());
    EXPECT_EQ(fresh->devices[0]->pasteShapes.parent, &fresh->pasteShapes);
    EXPECT_EQ(fresh->library, &library);
    EXPECT_EQ(fresh->name, "SO8");
    EXPECT_EQ(fresh->GetPinCount(), 2);
    EXPECT_EQ(fresh->pasteShapes.GetShape(1, StringId("Set")), StringId("Shape"));
    ASSERT_NE(fresh->GetPropertyList(), nullptr);
    EXPECT_EQ(fresh->GetPropertyList()->Find(StringId("Count"))->GetInteger(), 3);
    EXPECT_EQ(fresh->selected, 0);
    // INT32_MAX replaces the 5 set above: the pitch is reset, not copied.
    EXPECT_EQ(fresh->pitch, INT32_MAX);

    CFootPrintLibrary other;
    const int before = HighestFootPrintNumber();
    const int beforeDevices = HighestDeviceNumber();
    // An exact copy stands for the same footprint in another library, so parts that refer to it by
    // number still find it. Neither counter may move, and the library pointer is the one passed
    // in.
    std::unique_ptr<CFootPrint> exact = CFootPrint::CopyExact(*fp, &other);
    EXPECT_EQ(HighestFootPrintNumber(), before);
    EXPECT_EQ(HighestDeviceNumber(), beforeDevices);
    EXPECT_EQ(exact->number, fp->number);
    EXPECT_EQ(exact->library, &other);
    ASSERT_EQ(exact->devices.size(), 2u);
    EXPECT_EQ(exact->devices[1]->number, fp->devices[1]->number);
}

TEST_F(FootPrintConstructionTest, LibraryCopyKeepsEveryNumberAndTheOrder)
{
    CFootPrintLibrary library;
    library.NewFootPrint()->name = "R10";
    library.NewFootPrint()->name = "R9";
    // Puts the second footprint in its sorted place, so the order to be copied comes from the
    // library's sorting and not simply from creation.
    library.Resort(library.footprints[1].get());
    library.footprints[0]->NewDevice("D");
    const int before = HighestFootPrintNumber();
    CFootPrintLibrary copy(library);
    EXPECT_EQ(HighestFootPrintNumber(), before);
    ASSERT_EQ(copy.GetCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(copy.GetAt(i)->name, library.GetAt(i)->name);
        EXPECT_EQ(copy.GetAt(i)->number, library.GetAt(i)->number);
        // Copied footprints belong to the new library; a pointer back to the old one would outlive
        // it if that library went first.
        EXPECT_EQ(copy.GetAt(i)->library, &copy);
    }
    CFootPrintLibrary target;
    // Gives the target a footprint of its own, so a count of 2 afterwards, and not 3, shows that
    // Assign replaces the content.
    target.NewFootPrint();
    target.Assign(library);
    EXPECT_EQ(target.GetCount(), 2u);
    // Summed over both footprints, so the check doesn't depend on which of them sorting put first.
    EXPECT_EQ(target.GetAt(0)->devices.size() + target.GetAt(1)->devices.size(), 1u);
}

// The library copy is the working copy of the library window: a device must come out of it as it
// went in, or the window's OK without an edit changes the design.
TEST_F(FootPrintConstructionTest, LibraryCopyCarriesEveryDeviceField)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    fp->name = "SO8";
    fp->SetPins({Pin(0, 0, -1), Pin(1000, 0, -1)});
    // Made first because full names it as its replacement by number.
    CDevice* plain = fp->NewDevice("PLAIN");
    CDevice* full = fp->NewDevice("FULL");
    // A field that a copy leaves out shows up as a difference from the value set here. A new field
    // of CDevice needs a line here and one in the comparison below to be covered.
    full->kind = FP_KIND_FOOTPRINT;
    full->partNumber = "PN-1";
    full->refDesPrefix = "U";
    full->value = "10k";
    full->tolerance = "1%";
    full->description = "a resistor array";
    full->colour = 7;
    full->deleted = 1;
    full->replacement = plain->number;
    full->mergeMark = 0x1234;
    full->pasteShapes.SetShape(0, StringId("Set"), StringId("Shape"));
    full->currentRow = 3;
    full->expandedRow = 1;
    // The list holds unique pointers, so a copy has to create steps of its own; they are compared
    // by content further down.
    full->stepData.push_back(std::make_unique<CStepData>(StringId("Set")));
    full->category = StringId("Passive");
    full->deviceClass = StringId("Resistor");

    // Uses EXPECT throughout, so one run reports each field that differs instead of stopping at
    // the first.
    auto same = [](const CDevice& a, const CDevice& b) {
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.number, b.number);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.partNumber, b.partNumber);
        EXPECT_EQ(a.refDesPrefix, b.refDesPrefix);
        EXPECT_EQ(a.value, b.value);
        EXPECT_EQ(a.tolerance, b.tolerance);
        EXPECT_EQ(a.description, b.description);
        EXPECT_EQ(a.colour, b.colour);
        EXPECT_EQ(a.deleted, b.deleted);
        EXPECT_EQ(a.replacement, b.replacement);
        EXPECT_EQ(a.mergeMark, b.mergeMark);
        EXPECT_TRUE(a.pasteShapes.Equals(b.pasteShapes));
        EXPECT_EQ(a.currentRow, b.currentRow);
        EXPECT_EQ(a.expandedRow, b.expandedRow);
        EXPECT_TRUE(CompareStepLists(a.stepData, b.stepData));
        EXPECT_EQ(a.category, b.category);
        EXPECT_EQ(a.deviceClass, b.deviceClass);
        // Checks the class's own comparison on the same pair, after the fields have been compared
        // one by one.
        EXPECT_TRUE(a.ContentEquals(b));
    };
    const CFootPrintLibrary copy(library);
    CFootPrintLibrary assigned;
    // Has to disappear on Assign: the target is expected to hold a single footprint afterwards.
    assigned.NewFootPrint();
    assigned.Assign(library);
    // Copying a device by itself keeps its number as well, unlike the devices of CopyAsNew.
    const CDevice whole(*full);
    same(*full, whole);
    // Copy construction and Assign have to give the same result, so both go through the same
    // checks.
    const CFootPrintLibrary* const targets[] = {&copy, &assigned};
    for (const CFootPrintLibrary* target : targets) {
        ASSERT_EQ(target->GetCount(), 1u);
        const CFootPrint& c = *target->GetAt(0);
        ASSERT_EQ(c.devices.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(fp->devices[i]->name);
            same(*fp->devices[i], *c.devices[i]);
            // As with a copied footprint, the device and its shapes must be tied to the footprint
            // that now owns them.
            EXPECT_EQ(c.devices[i]->footprint, &c);
            EXPECT_EQ(c.devices[i]->pasteShapes.parent, &c.pasteShapes);
        }
    }
}

TEST_F(FootPrintConstructionTest, AssignTakesTheSourcesPinsAndDevices)
{
    CFootPrintLibrary library;
    CFootPrint* source = library.NewFootPrint();
    source->SetPins({Pin(0, 0, -1), Pin(5, 5, -1)});
    source->NewDevice("Dev");
    source->originMoved = 1;
    CFootPrint* target = library.NewFootPrint();
    target->SetPins({Pin(1, 1, -1)});
    target->NewDevice("Old");
    // One mark that Assign takes from the source and one that it leaves alone: deleted goes back
    // to 0, used stays 1.
    target->deleted = 1;
    target->used = 1;
    target->Assign(*source);
    // The identity comes across with the content: the target gives up its own number, and its
    // device "Old" is replaced by "Dev" under the source's device number.
    EXPECT_EQ(target->number, source->number);
    EXPECT_EQ(target->GetPinCount(), 2);
    ASSERT_EQ(target->devices.size(), 1u);
    EXPECT_EQ(target->devices[0]->name, "Dev");
    EXPECT_EQ(target->devices[0]->number, source->devices[0]->number);
    EXPECT_EQ(target->deleted, 0);
    EXPECT_EQ(target->used, 1);  // other marks stay
    EXPECT_EQ(target->originMoved, 1);
}

TEST_F(FootPrintConstructionTest, DefaultOutlineIsTheGrownPadBox)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    const int pad = m_apertures.FindOrAddHidden(CApRectangle(20000, 10000), true, false);
    fp->SetPins({Pin(0, 0, pad), Pin(0, 0, pad)});
    fp->SetDefaultOutline();
    // Two pins on one point still get a closed outline of five corners, because their pads have a
    // size.
    EXPECT_EQ(fp->outline.GetCount(), 5);
    fp->SetPins({Pin(0, 0, pad), Pin(50000, 0, pad)});
    fp->outlineOffset = 500;
    fp->SetDefaultOutline();
    ASSERT_EQ(fp->outline.GetCount(), 5);
    // The pads are 20000 by 10000 around x = 0 and x = 50000, so the box runs from -10000 to 60000
    // in x and from -5000 to 5000 in y. The offset of 500 is then added on each side.
    EXPECT_EQ(fp->outline.GetCrn(0).Loc(), TPt<int>(-10500, -5500));
    EXPECT_EQ(fp->outline.GetCrn(2).Loc(), TPt<int>(60500, 5500));
    // The last corner repeats the first, which closes the outline.
    EXPECT_EQ(fp->outline.GetCrn(4).Loc(), fp->outline.GetCrn(0).Loc());
}

TEST_F(FootPrintConstructionTest, PinsAtOnePointGetNoOutline)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    fp->SetPins({Pin(0, 0, -1)});
    // Set after SetPins, directly on the stored pin. With a box of no width and no height the
    // outline has to stay empty, not become five equal corners.
    fp->pins[0].extents = TRct<int>(7, 7, 7, 7);  // a pad of no size
    fp->SetDefaultOutline();
    EXPECT_TRUE(fp->outline.IsEmpty());
}

TEST_F(FootPrintConstructionTest, DuplicatingAShapeSetCopiesOwnAssignmentsOnly)
{
    CFootPrintLibrary library;
    CFootPrint* fp = library.NewFootPrint();
    fp->SetPins({Pin(0, 0, -1), Pin(1, 0, -1), Pin(2, 0, -1)});
    CDevice* device = fp->NewDevice("D");
    const STRID set = StringId("Set"), copy = StringId("Set Copy"), other = StringId("Other");
    // The footprint assigns pins 0 and 2 in the set, and pin 1 only in the other set. The device
    // overrides pins 0 and 1 and leaves pin 2 to its footprint.
    fp->pasteShapes.SetShape(0, set, StringId("A"));
    fp->pasteShapes.SetShape(2, set, StringId("B"));
    fp->pasteShapes.SetShape(1, other, StringId("C"));
    device->pasteShapes.SetShape(0, set, StringId("X"));
    device->pasteShapes.SetShape(1, set, StringId("Y"));
    library.DuplicateShapeSet(set, copy);
    EXPECT_EQ(fp->pasteShapes.GetOwnShape(0, copy), StringId("A"));
    // C belongs to the other set and must not be carried into the copy.
    EXPECT_EQ(fp->pasteShapes.GetOwnShape(1, copy), 0u);
    EXPECT_EQ(fp->pasteShapes.GetOwnShape(2, copy), StringId("B"));
    EXPECT_EQ(device->pasteShapes.GetOwnShape(0, copy), StringId("X"));
    EXPECT_EQ(device->pasteShapes.GetOwnShape(1, copy), StringId("Y"));
    // The inherited B must not turn into an entry of the device's own, or the device would stop
    // following its footprint at pin 2.
    EXPECT_EQ(device->pasteShapes.GetOwnShape(2, copy), 0u);
    EXPECT_EQ(device->pasteShapes.GetShape(2, copy), StringId("B"));  // through its footprint
    // The set that was copied from keeps its entries.
    EXPECT_EQ(fp->pasteShapes.GetOwnShape(0, set), StringId("A"));
}

// A match record of 2 items numbered 7 gives SMD2_Match7 with one device and the shape on every
// pin.
TEST_F(FootPrintConstructionTest, FootPrintFromAStencilMatch)
{
    CStencilMatchCriteria match;
    match.index = 7;
    CStencilAperture ap;
    ap.shapeName = "Rectangle";
    ap.sizeX = 30000;
    ap.sizeY = 10000;
    ap.padKind = "SMT";
    match.apertures.push_back(ap);
    // The flashes carry D-code 0, so the pad size can come only from the aperture of the match.
    match.items.push_back(std::make_unique<CDbFlash>(TPt<int>(100000, 50000), 0));
    match.items.push_back(std::make_unique<CDbFlash>(TPt<int>(200000, 50000), 0));
    CFootPrintLibrary library;
    std::unique_ptr<CFootPrint> fp = CFootPrint::FromStencilMatch(match, StringId("Set"), StringId("Home"), &library);
    // The 2 is the number of items and the 7 is the index of the match.
    EXPECT_EQ(fp->name, "SMD2_Match7");
    ASSERT_EQ(fp->GetPinCount(), 2);
    // A row is ordered as a column, turned a quarter so that its first pin leads at the top.
    EXPECT_EQ(fp->pins[0].GetLocation(true), TPt<int>(0, 0));
    // The items are 100000 apart in x. After the quarter turn that distance lies in y, measured
    // downwards from the first pin.
    EXPECT_EQ(fp->pins[1].location, TPt<int>(0, -100000));
    ASSERT_NE(m_apertures.GetAt(fp->pins[0].aperture), nullptr);
    EXPECT_GE(fp->pins[0].aperture, kFirstHiddenDCode);
    // The pad turns along with the pins: 30000 by 10000 becomes 10000 by 30000.
    EXPECT_EQ(m_apertures.GetAt(fp->pins[0].aperture)->GetWidth(), 10000);
    EXPECT_EQ(m_apertures.GetAt(fp->pins[0].aperture)->GetHeight(), 30000);
    // Equal pads share one hidden aperture instead of adding one per pin.
    EXPECT_EQ(fp->pins[1].aperture, fp->pins[0].aperture);
    EXPECT_EQ(fp->pins[1].name, StringId("2"));
    EXPECT_EQ(fp->devices.size(), 1u);
    EXPECT_EQ(fp->pasteShapes.GetShape(1, StringId("Set")), StringId("Home"));
    // Halfway between the pins at y = 0 and y = -100000.
    EXPECT_EQ(fp->centroid, TPt<int>(0, -50000));
    EXPECT_FALSE(fp->outline.IsEmpty());
    // Taken from the longer and the shorter side of the pad, so the turn doesn't affect them.
    EXPECT_EQ(fp->largestApertureSize, 30000);
    EXPECT_EQ(fp->smallestApertureSize, 10000);
}

TEST_F(FootPrintConstructionTest, OneItemFootPrintHasItsPadUnturned)
{
    const int turned = m_apertures.AddAperture(new CApRectangle(30000, 10000, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 30000));
    ASSERT_GT(turned, 0);
    // The items are passed as plain pointers and stay owned by the test, so they have to outlive
    // the footprint that refers to them.
    CDbFlash flash(TPt<int>(500, 500), turned);
    CFootPrintLibrary library;
    std::vector<CDbItem*> items{&flash};
    std::unique_ptr<CFootPrint> fp = CFootPrint::FromItems("ONE", items, nullptr, 1270, &library);
    EXPECT_EQ(fp->name, "ONE");
    EXPECT_EQ(fp->tolerance, 1270);
    ASSERT_EQ(fp->GetPinCount(), 1);
    ASSERT_NE(m_apertures.GetAt(fp->pins[0].aperture), nullptr);
    // A single item forms no row that could call for a turn, and its pad is stored with rotation
    // 0.
    EXPECT_EQ(m_apertures.GetAt(fp->pins[0].aperture)->GetRotation(), 0);
    // Unlike a footprint made from a stencil match, this one starts without a device.
    EXPECT_TRUE(fp->devices.empty());
}

// Built pins are ordered by their pattern: three in a row become a column from the top, the pin
// that led the items (the middle one) deciding the quarter turn, and are numbered in that order.
TEST_F(FootPrintConstructionTest, SeveralItemsBecomePinsInTheOrderOfTheirPattern)
{
    const int pad = m_apertures.AddAperture(new CApRound(20000, ApTypeSMT));
    // The x order is b, a, c, while the list starts with the middle one, so neither list order nor
    // rising x gives the expected pins.
    CDbFlash a(TPt<int>(5000, 0), pad), b(TPt<int>(0, 0), pad), c(TPt<int>(9000, 0), pad);
    CFootPrintLibrary library;
    std::unique_ptr<CFootPrint> fp = CFootPrint::FromItems("THREE", {&a, &b, &c}, nullptr, 2540, &library);
    ASSERT_EQ(fp->GetPinCount(), 3);
    EXPECT_EQ(fp->pins[0].GetLocation(true), TPt<int>(0, 0));
    // Item c at x = 9000 becomes the top and the origin. Item a follows at 5000 - 9000 = -4000 and
    // b at 0 - 9000 = -9000.
    EXPECT_EQ(fp->pins[1].location, TPt<int>(0, -4000));
    EXPECT_EQ(fp->pins[2].location, TPt<int>(0, -9000));
    // Each pin keeps a pointer to the item it came from, so the reordering can be followed here.
    EXPECT_EQ(fp->pins[0].item, &c);
    EXPECT_EQ(fp->pins[1].item, &a);
    EXPECT_EQ(fp->pins[2].item, &b);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fp->GetPinName(i), std::to_string(i + 1));
        // The order index counts from 0 while the names count from 1.
        EXPECT_EQ(fp->pins[static_cast<size_t>(i)].orderIndex, i);
    }
    EXPECT_EQ(fp->pins[0].drillSize, 0);  // surface pads get no hole
}

TEST_F(FootPrintConstructionTest, PinTakesThePadsPinReference)
{
    struct Case {
        const char* designator;
        STRID title;
        bool taken;
        STRID expectedTitle;
        bool keepsProperty;
    };
    // Zero stands for a pin without a title. Such a pin takes GND from the reference, whereas an
    // existing OLD is kept even though the reference is taken.
    const STRID gnd = StringId("GND"), old = StringId("OLD");
    const Case cases[] = {
        {"U12", 0, true, gnd, false}, {"U13", 0, false, 0, true}, {"U12", old, true, old, false},
        {"", 0, false, 0, true},      {"u12", 0, false, 0, true},
    };
    for (const Case& c : cases) {
        CDbFlash pad(TPt<int>(0, 0), 10);
        // Reads as designator, pin name and net: U12, pin 7, GND. A take-over needs the designator
        // and the pin name to match, and the designator is compared with regard to case, so "u12"
        // fails as "U13" and the empty one do.
        pad.EnsurePropertyList()->SetText(StringId("PinRef"), "U12:7;GND");
        pad.EnsurePropertyList()->SetText(StringId("padstackDefRef"), "PS1");
        CPin pin;
        pin.name = StringId("7");
        pin.title = c.title;
        pin.padStackRef = StringId("PS1");
        EXPECT_EQ(pin.TakeUserPinData(pad, c.designator), c.taken) << c.designator;
        EXPECT_EQ(pin.title, c.expectedTitle) << c.designator;
        // A reference that was taken is removed from the pad together with the padstack reference;
        // a refused one leaves both in place.
        EXPECT_EQ(pad.GetPropertyList()->Find(StringId("PinRef")) != nullptr, c.keepsProperty) << c.designator;
        EXPECT_EQ(pad.GetPropertyList()->Find(StringId("padstackDefRef")) != nullptr, c.keepsProperty) << c.designator;
    }
    // Another pin name leaves the pad as it is.
    CDbFlash pad(TPt<int>(0, 0), 10);
    pad.EnsurePropertyList()->SetText(StringId("PinRef"), "U12:7;GND");
    CPin eight;
    // The designator fits this time, so the pin name alone decides the refusal.
    eight.name = StringId("8");
    EXPECT_FALSE(eight.TakeUserPinData(pad, "U12"));
    EXPECT_NE(pad.GetPropertyList()->Find(StringId("PinRef")), nullptr);
}

// Match rules become footprints; an equal footprint takes a device for another shape instead.
TEST_F(FootPrintConstructionTest, StencilMatchRulesBecomeFootPrints)
{
    CStencilFile file;
    // The position in file.shapes is what a rule's shapeIndex refers to: 0 is Home, 1 Bullet and 2
    // Gone.
    for (const char* name : {"Home", "Bullet", "Gone"}) {
        CStencilShape shape;
        shape.name = StringId(name);
        file.shapes.push_back(shape);
    }
    // Adds a rule with one round aperture and the given number of flashes, 60000 apart in a row.
    // Rules with the same count therefore describe equal footprints, whatever their shape.
    auto rule = [&](int shapeIndex, int items) {
        CStencilMatchCriteria c;
        c.shapeIndex = shapeIndex;
        CStencilAperture ap;
        ap.shapeName = "Round";
        ap.sizeX = ap.sizeY = 20000;
        c.apertures.push_back(ap);
        for (int i = 0; i < items; ++i)
            c.items.push_back(std::make_unique<CDbFlash>(TPt<int>(i * 60000, 0), 0));
        file.criteria.push_back(c);
    };
    rule(0, 2);
    rule(0, 2);  // the same footprint with the same shape: nothing new
    rule(1, 2);  // the same footprint, another shape: a device
    rule(2, 3);  // renamed by the merge
    rule(0, 0);  // no items: skipped
    rule(7, 1);  // names no shape of the file
    // Numbered as the file reader numbers them (a copy of a rule does not keep its number).
    for (size_t i = 0; i < file.criteria.size(); ++i)
        file.criteria[i].index = static_cast<int>(i);
    CFootPrintLibrary library;
    // The converter has to look shape names up here, so that footprints refer to a shape by the
    // name it bears after the merge.
    const StencilNameMaps renames{{StringId("Gone"), StringId("Gone_1")}};
    const tagMATCHCONVERSION made = ConvertMatchCriteriaToFootPrints(library, file, "Set", renames);
    // Rules 0, 3 and 5 make a footprint each. Rule 1 repeats rule 0, rule 2 adds a device to its
    // footprint, and rule 4 has no items.
    EXPECT_EQ(made.footprints, 3);
    EXPECT_EQ(made.devices, 1);
    EXPECT_EQ(made.empty, 1);
    // Index 7 lies beyond the three shapes. The rule still gives a footprint, SMD1_Match5, but
    // without a shape on its pin.
    EXPECT_EQ(made.unnamed, 1);
    ASSERT_EQ(library.GetCount(), 3u);
    const CFootPrint* one = library.FindFootPrintByName("SMD1_Match5");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->pasteShapes.GetShape(0, StringId("Set")), 0u);
    const CFootPrint* two = library.FindFootPrintByName("SMD2_Match0");
    ASSERT_NE(two, nullptr);
    // The first device comes with the footprint, the second was added for Bullet.
    ASSERT_EQ(two->devices.size(), 2u);
    const STRID set = StringId("Set");
    // The other shape is assigned on the device for both pins, so the footprint itself can keep
    // Home.
    EXPECT_EQ(two->devices[1]->pasteShapes.GetShape(0, set), StringId("Bullet"));
    EXPECT_EQ(two->devices[1]->pasteShapes.GetShape(1, set), StringId("Bullet"));
    const CFootPrint* three = library.FindFootPrintByName("SMD3_Match3");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->pasteShapes.GetShape(2, set), StringId("Gone_1"));
}

}  // namespace
