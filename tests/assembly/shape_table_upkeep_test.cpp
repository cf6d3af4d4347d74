// Paste-shape tables kept in step with the shape sets (use counts, validation after deletions,
// set renames), pins of off-centre pads, and the field-by-field updates a merge makes.
#include <gtest/gtest.h>

#include "AssemblyFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintUpdate.h"
#include "assembly/footprints/PasteShapes.h"
#include "assembly/footprints/ShapeTableUpkeep.h"
#include "core/StringTable.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"

namespace {

// Two shape sets, SetA with S, T and U and SetB with S alone, stand ready in a private library
// before each test. The tests add footprints as straight rows of pins, put shapes on pins of
// footprints or devices, run one upkeep or merge function and compare the tables, pins or fields
// it leaves. Entries turns a whole table into text, so a comparison also catches entries that
// should have gone.
class ShapeTableUpkeepTest : public assemblytest::DesignAperturesTest {
protected:
    ShapeTableUpkeepTest() : DesignAperturesTest("shapeupkeep") {}
    void SetUp() override
    {
        DesignAperturesTest::SetUp();
        m_pad = Hidden(CApRectangle(50000, 100000));
        AddSet("SetA", {"S", "T", "U"});
        AddSet("SetB", {"S"});
    }
    // The library owns the set. The returned pointer stays good when more sets are added, because
    // the vector holds unique_ptrs, but it dies with the set when a test removes it.
    CStencilShapeSet* AddSet(const std::string& name, const std::vector<std::string>& shapes)
    {
        auto set = std::make_unique<CStencilShapeSet>(name);
        for (const std::string& s : shapes) {
            auto shape = std::make_unique<CStencilShape>();
            shape->name = StringId(s);
            set->shapes.push_back(std::move(shape));
        }
        m_library.shapeSets.push_back(std::move(set));
        return m_library.shapeSets.back().get();
    }
    // Pins lie on the x axis, 100000 apart from the origin: n = 3 gives x = 0, 100000 and 200000.
    // A default argument can't name the member m_pad, so -2 stands for it; another value, -1
    // included, is passed on as it is.
    CFootPrint* Row(const std::string& name, int n, int pad = -2)
    {
        CFootPrint* fp = m_library.NewFootPrint();
        fp->name = name;
        std::vector<CPin> pins;
        for (int i = 0; i < n; ++i)
            pins.push_back(Pin(i * 100000, 0, pad == -2 ? m_pad : pad));
        fp->SetPins(std::move(pins));
        // Runs last because the name and the pins are set only after the library has made the
        // footprint.
        m_library.Resort(fp);
        return fp;
    }
    // Gives "pin:set/shape" in pin order and, within a pin, in list order. A pin without entries
    // adds nothing, so a gap in the pin numbers is how an empty list shows.
    static std::vector<std::string> Entries(const CPasteShapeTable& table)
    {
        std::vector<std::string> out;
        for (size_t pin = 0; pin < table.lists.size(); ++pin)
            for (const _SHAPE_INFO& e : table.lists[pin])
                out.push_back(std::to_string(pin) + ":" + StringText(e.shapeSet) + "/" + StringText(e.shape));
        return out;
    }
    // Id 0 is printed as "0" and is not looked up in the string table.
    static std::string StringText(STRID id) { return id ? std::string(StringPtr(id)) : std::string("0"); }

    CFootPrintLibrary m_library;
    int m_pad = -1;
    const STRID m_a = StringId("SetA");
    const STRID m_b = StringId("SetB");
};

// A shape used on several pins of one device counts once. BARE has S on three pins and adds 1. D1
// has GONE on pin 0 but still gets S on pin 1 from its footprint, and D2 gets S on pin 0 and its
// own T on pin 1. That makes S 3 and T 1.
TEST_F(ShapeTableUpkeepTest, UseCountsCountEachDeviceOnceForEachShape)
{
    CFootPrint* bare = Row("BARE", 3);  // no devices: the footprint counts
    ASSERT_TRUE(SetShapeToAllPins(bare->pasteShapes, *bare, m_a, StringId("S")));
    CFootPrint* two = Row("TWO", 2);
    CDevice* d1 = two->NewDevice("D1");
    CDevice* d2 = two->NewDevice("D2");
    SetFootPrintPinShape(*two, 0, m_a, StringId("S"));
    SetFootPrintPinShape(*two, 1, m_a, StringId("S"));
    SetDevicePinShape(*d2, 1, m_a, StringId("T"));  // an override of one pin
    SetDevicePinShape(*d1, 0, m_a, StringId("GONE"));  // a shape the set does not hold

    const auto uses = CountShapeUse(m_library, m_a);
    // The map has one key for each shape in the set, so the unused U is there with 0, and GONE,
    // which the set lacks, gets no key.
    ASSERT_EQ(uses.size(), 3u);
    EXPECT_EQ(uses.at(StringId("S")), 3) << "bare, D1 through its footprint, D2's first pin";
    EXPECT_EQ(uses.at(StringId("T")), 1);
    EXPECT_EQ(uses.at(StringId("U")), 0);
    // A set that is not in the library gives an empty map, unlike a known set without uses, which
    // lists its shapes with 0.
    EXPECT_TRUE(CountShapeUse(m_library, StringId("NoSuchSet")).empty());
    EXPECT_EQ(CountShapeUse(m_library, m_b).at(StringId("S")), 0);
}

// Pin 0 has an entry from each set, so dropping the one of SetB must leave its neighbour of SetA
// in the same list. The device's only entry names a deleted shape, which leaves its table without
// entries.
TEST_F(ShapeTableUpkeepTest, ValidationDropsEntriesOfGoneSetsAndShapes)
{
    CFootPrint* fp = Row("FP", 3);
    CDevice* d = fp->NewDevice("D");
    fp->pasteShapes.Resize(3);
    fp->pasteShapes.SetShape(0, m_a, StringId("S"));
    fp->pasteShapes.SetShape(1, m_a, StringId("T"));
    fp->pasteShapes.SetShape(2, m_a, NoPasteShapeId());
    fp->pasteShapes.SetShape(0, m_b, StringId("S"));
    d->pasteShapes.Resize(3);
    d->pasteShapes.SetShape(1, m_a, StringId("U"));

    // T and U go from SetA, SetB goes.
    CStencilShapeSet* a = FindShapeSet(m_library.shapeSets, m_a);
    // Keeps S, the first shape, and destroys T and U, whose table entries now name shapes that are
    // gone.
    a->shapes.erase(a->shapes.begin() + 1, a->shapes.end());
    // SetB is the last set because SetUp adds it second. The pointer to SetA stays valid.
    m_library.shapeSets.pop_back();
    ValidateShapeTables(m_library);
    // The no-paste id survives although it is not among the shapes added to SetA: the entry needs
    // its set to exist, not a shape of that id.
    EXPECT_EQ(Entries(fp->pasteShapes), (std::vector<std::string>{"0:SetA/S", "2:SetA/" + StringText(NoPasteShapeId())}));
    EXPECT_TRUE(Entries(d->pasteShapes).empty());
}

// The tables mix the cases a rename meets: a pin without an entry, which must not end the walk,
// shapes with and without a new name, the no-paste id, an entry of another set on the same pin,
// and a shape the set does not hold.
TEST_F(ShapeTableUpkeepTest, RenamingASetFollowsOnEveryPinOfEveryTable)
{
    CFootPrint* fp = Row("FP", 4);
    CDevice* d = fp->NewDevice("D");
    fp->pasteShapes.Resize(4);
    fp->pasteShapes.SetShape(0, m_a, StringId("S"));
    // pin 1 has no entry
    fp->pasteShapes.SetShape(2, m_a, StringId("T"));
    fp->pasteShapes.SetShape(3, m_a, NoPasteShapeId());
    fp->pasteShapes.SetShape(3, m_b, StringId("S"));
    d->pasteShapes.Resize(4);
    d->pasteShapes.SetShape(1, m_a, StringId("MISSING"));
    d->pasteShapes.SetShape(2, m_a, StringId("S"));

    CStencilShapeSet* a = FindShapeSet(m_library.shapeSets, m_a);
    // New names wait in pendingName while the tables still use the old ones; RenameShapeSet needs
    // both to match entries. T is given no new name here and comes out as SetC/T.
    a->BeginRename();
    a->pendingName = StringId("SetC");
    a->FindShape(StringId("S"))->pendingName = StringId("S2");
    RenameShapeSet(m_library, *a);
    const std::string noPaste = StringText(NoPasteShapeId());
    // The no-paste entry on pin 3 is expected to stay under SetA, and the entry of SetB beside it
    // is untouched.
    EXPECT_EQ(Entries(fp->pasteShapes),
              (std::vector<std::string>{"0:SetC/S2", "2:SetC/T", "3:SetA/" + noPaste, "3:SetB/S"}));
    EXPECT_EQ(Entries(d->pasteShapes), (std::vector<std::string>{"2:SetC/S2"})) << "a shape the set lacks goes";
}

// An offset of 10 is still centred and 11 is not, in either direction. Only a pin whose
// justification is 0 is changed, so the pin with 3 keeps it, and a shape with useJustification set
// leaves the pin at 0.
TEST_F(ShapeTableUpkeepTest, OffCentrePadsGetJustificationNineUnlessTheirShapeJustifies)
{
    struct Case {
        int offset;  // of the pad's disc from its centre, in x
        int justification;  // the pin's before
        bool shapeJustifies;
        int after;
    };
    const std::vector<Case> cases = {
        {0, 0, false, 0}, {10, 0, false, 0}, {11, 0, false, 9}, {-11, 0, false, 9},
        {11, 3, false, 3}, {11, 0, true, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        CGraphic g;
        auto* disc = new tagADCIRCLE;
        disc->diameter = 20000;
        disc->x = c.offset;
        g.Append(disc);
        // The counter keeps the aperture names apart; it moves on only when the footprint of the
        // same name is made below.
        const int def = m_apertures.AddCustomAp("OFF" + std::to_string(n), g);
        ASSERT_GE(def, 0);
        const int pad = Hidden(CApCustom(def, ApTypeSMT, &m_apertures, 0));
        CFootPrint* fp = Row("OFF" + std::to_string(n++), 1, pad);
        fp->pins[0].pasteJustification = c.justification;
        CStencilShape* t = FindShapeSet(m_library.shapeSets, m_b)->FindShape(StringId("S"));
        // Each case uses the same shape object of SetB, so the flag is written every time, or the
        // value of the case before would carry over.
        t->useJustification = c.shapeJustifies;
        SetFootPrintPinShape(*fp, 0, m_b, StringId("S"));
        // The result tells whether a pin changed. With one pin that is the same as its
        // justification differing before and after.
        EXPECT_EQ(MarkOffCentrePins(*fp), c.after != c.justification) << c.offset;
        EXPECT_EQ(fp->pins[0].pasteJustification, c.after) << c.offset << "/" << c.justification;
    }
}

// The other row is moved by (1000, 500), so a plain copy of its coordinates would show. Pin
// locations must stay, while names, justification, drill sizes and step records follow the other
// footprint.
TEST_F(ShapeTableUpkeepTest, PinAndFootPrintUpdatesCopyWhatDiffersAndKeepThePlaces)
{
    CFootPrint* mine = Row("MINE", 2);
    CFootPrint* theirs = Row("THEIRS", 2);
    for (CPin& p : theirs->pins)
        p.location = TPt<int>(p.location.x + 1000, p.location.y + 500);
    // Points are carried over relative to the first pin. Theirs is at (1000, 500), so the centroid
    // (51000, 500) becomes (50000, 0) on a row that starts at the origin, and the insertion point
    // becomes (0, 0).
    theirs->centroid = TPt<int>(51000, 500);
    theirs->insertionPoint = TPt<int>(1000, 500);
    theirs->tolerance = 100;
    theirs->pins[1].name = StringId("B");
    theirs->pins[1].pasteJustification = 4;
    // Zero means no drill to copy, so the 300 on the other row's pin 1 has to survive, while the
    // 500 on pin 0 is taken over.
    theirs->pins[1].drillSize = 0;
    mine->pins[1].drillSize = 300;
    theirs->pins[0].drillSize = 500;
    // The two footprints hold step records of different sets, so the update has to remove one
    // record and add another in the same call.
    theirs->stepData.push_back(std::make_unique<CStepData>(m_a));
    mine->stepData.push_back(std::make_unique<CStepData>(m_b));

    ASSERT_TRUE(UpdateFootPrintFrom(*mine, *theirs));
    EXPECT_EQ(mine->name, "THEIRS");
    EXPECT_EQ(mine->centroid, TPt<int>(50000, 0)) << "kept against this footprint's first pin";
    EXPECT_EQ(mine->insertionPoint, TPt<int>(0, 0));
    EXPECT_EQ(mine->tolerance, 100);
    EXPECT_EQ(mine->pins[0].location, TPt<int>(0, 0)) << "locations stay";
    EXPECT_EQ(mine->pins[1].name, StringId("B"));
    EXPECT_EQ(mine->pins[1].pasteJustification, 4);
    EXPECT_EQ(mine->pins[1].drillSize, 300) << "the other pin has no drill";
    EXPECT_EQ(mine->pins[0].drillSize, 500);
    ASSERT_EQ(mine->stepData.size(), 1u);
    EXPECT_EQ(mine->stepData[0]->shapeSet, m_a) << "a record the other lacks goes, its own comes";
    // The locations and the drill of pin 1 still differ at this point. Differences that are kept
    // on purpose must not be reported as a change.
    EXPECT_FALSE(UpdateFootPrintFrom(*mine, *theirs)) << "nothing left to copy";
}

// Each device field differs beforehand, so a field left out of the copy shows up. The second call
// must find nothing to do, which also shows that the pin shape and the step record were really
// taken over.
TEST_F(ShapeTableUpkeepTest, DeviceAndStepUpdates)
{
    CFootPrint* fp = Row("FP", 2);
    CDevice* mine = fp->NewDevice("OLD", "1", "R");
    CFootPrint* other = Row("OTHER", 2);
    CDevice* theirs = other->NewDevice("NEW", "2", "C", 5, "cap", "1u", "10%");
    theirs->pasteShapes.SetShape(1, m_a, StringId("T"));
    auto step = std::make_unique<CStepData>(m_a);
    step->pasteClearance = 2540;
    step->flags = CStepData::ROUND_CORNERS;
    theirs->stepData.push_back(std::move(step));

    ASSERT_TRUE(UpdateDeviceFrom(*mine, *theirs));
    // Joining the six texts checks them in one comparison; the parts are NEW, 2, C, cap, 1u and
    // 10%.
    EXPECT_EQ(mine->name + mine->partNumber + mine->refDesPrefix + mine->description + mine->value + mine->tolerance,
              "NEW2Ccap1u10%");
    EXPECT_EQ(mine->colour, 5);
    EXPECT_EQ(GetDevicePinShape(*mine, 1, m_a), StringId("T"));
    ASSERT_EQ(mine->stepData.size(), 1u);
    EXPECT_EQ(mine->stepData[0]->pasteClearance, 2540);
    EXPECT_EQ(mine->stepData[0]->flags, CStepData::ROUND_CORNERS);
    EXPECT_FALSE(UpdateDeviceFrom(*mine, *theirs));

    // Equal records report no change; one differing field is enough to report one and be copied.
    CStepData same(m_a);
    EXPECT_FALSE(UpdateStepDataFrom(same, CStepData(m_a)));
    CStepData other2(m_a);
    other2.cornerRadius = 7;
    EXPECT_TRUE(UpdateStepDataFrom(same, other2));
    EXPECT_EQ(same.cornerRadius, 7);
}

}  // namespace
