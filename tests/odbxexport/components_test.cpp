// Parts in the ODB++(X) file: packages, components with their side and angle in [0, 360), and pads
// that name their part pin in the features and the logical nets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assembly/AssociationDesign.h"
#include "assembly/parts/PartRecord.h"
#include "io/odbx/write/OdbxExporter.h"
#include "support/OdbxCollector.h"

namespace {

// Places parts on an in-memory design, exports it to a file and reads that file back through the
// collector, so the tests compare parsed elements and not raw text. Parts and loose flashes have
// to be placed before Write, which exports the table as it stands at that moment.
class OdbxComponentsTest : public assemblytest::AssociationDesignTest {
protected:
    OdbxComponentsTest() : AssociationDesignTest("odbxparts") {}

    // A two-pin part on two flashes of its side's copper layer, the first with a net.
    CPartBlock* PlacedPart(int id, bool top, int angle)
    {
        CLayer* copper = top ? Layer(0, LT_TOP) : Layer(1, LT_BOTTOM);
        CFootPrint* fp = Footprint();
        for (CPin& pin : fp->pins)
            pin.aperture = 10;
        // Each id gets its own row, 100000 for part 1 and 200000 for part 2, so FlashAt finds this
        // part's pads and not another's.
        const int y = id * 100000;
        Flash(copper, 45000, y);
        Flash(copper, 55000, y);
        CDbFlash* first = FlashAt(copper, 45000, y);
        CDbFlash* second = FlashAt(copper, 55000, y);
        // Only the first pad gets a net, so part 1 adds a single point to SIG1 although it has two
        // pins.
        first->SetNet(StringId("SIG" + std::to_string(id)));
        CPartBlock* part = Part(id, static_cast<int>(fp->number), {}, false);
        part->Top = top;
        part->SetAngle(angle);
        part->SetPins(std::vector<tagPARTPIN>(2));
        AssignPinsFromFlashes(*part, {first, second});
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_NE(PartFootprint(*part), nullptr);
        EXPECT_NE(PartPinItem(*part, 0), nullptr);
        EXPECT_EQ(part->GetPinRecordCount(), 2);
        return part;
    }
    pxtest::OdbxDocument Write()
    {
        const std::string path = m_folder / "parts.xml";
        CODBXExporter x(*m_table);
        // A constant time keeps this input to the export the same on every run.
        x.SetClock(1700000000);
        x.Run(path, true, false);
        pxtest::OdbxDocument d = pxtest::CollectOdbx(path);
        EXPECT_TRUE(d.ok) << d.error;
        return d;
    }
};

}  // namespace

TEST_F(OdbxComponentsTest, SideAndAngle)
{
    // Angles go in as thousandths of a degree. On the bottom they are only wrapped into range:
    // -90000 becomes -90 + 360 = 270.0. On the top the direction is also reversed: 90000 becomes
    // 360 - 90 = 270.0, while 0 stays 0.0 and not 360.0.
    const struct {
        bool top;
        int angle;
        const char* side;
        const char* written;
    } cases[] = {{true, 90000, "TOP", "270.0"},
                 {true, 0, "TOP", "0.0"},
                 {false, 90000, "BOTTOM", "90.0"},
                 {false, -90000, "BOTTOM", "270.0"}};
    // Ids start at 1, so the component at index i is named R(i + 1); the loop below relies on
    // export keeping the placement order.
    int id = 1;
    for (const auto& c : cases)
        ASSERT_NE(PlacedPart(id++, c.top, c.angle), nullptr);
    const pxtest::OdbxDocument d = Write();
    ASSERT_EQ(d.components.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const pxtest::OdbxElement& c = d.components[i];
        EXPECT_EQ(c["NAME"], "R" + std::to_string(i + 1));
        EXPECT_EQ(c["PART"], c["NAME"]);
        EXPECT_EQ(c["SIDE"], cases[i].side);
        EXPECT_EQ(c["ANGLE"], cases[i].written);
        EXPECT_EQ(c["MIRROR"], "NO");
        // At its first pin's pad, not at the part's origin.
        const CDbItem* pad = PartPinItem(*m_table->GetPartBlocks()[i], 0);
        ASSERT_NE(pad, nullptr);
        // The expected text comes from FormatMils too, so the strings can be compared exactly
        // without a tolerance.
        EXPECT_EQ(c["X"], FormatMils(pad->GetLocation().x));
        EXPECT_EQ(c["Y"], FormatMils(pad->GetLocation().y));
    }
    // One package for the footprints in use, with its two pins; a pin's outline is its pad's
    // shape about the pin (a round 1000 units across, in chords).
    ASSERT_FALSE(d.packages.empty());
    ASSERT_FALSE(d.pins.empty());
    // Outlines are matched to pins by index, so the two lists must have equal length.
    ASSERT_EQ(d.pinOutlines.size(), d.pins.size());
    const auto& outline = d.pinOutlines[0];
    ASSERT_GE(outline.size(), 5u);
    EXPECT_EQ(outline.front().name, "OB");
    EXPECT_EQ(outline.back().name, "OE");
    // Stops before the last element, the closing OE, which is not read as a point.
    for (std::size_t k = 0; k + 1 < outline.size(); ++k) {
        // Converts back to design units at 2540 per written unit. The pin's centre is at x =
        // -5000, as 45000 lies 5000 left of the flashes' midpoint, so adding 5000 moves it to
        // zero. A point at -4500 gives dx = 500, the radius; the tolerance of 5 absorbs rounding.
        const double dx = std::stod(outline[k]["X"]) * 2540 + 5000, dy = std::stod(outline[k]["Y"]) * 2540;
        EXPECT_NEAR(std::hypot(dx, dy), 500, 5) << k;
    }
    for (const pxtest::OdbxElement& c : d.components) {
        bool found = false;
        for (const pxtest::OdbxElement& p : d.packages)
            found = found || p["NAME"] == c["PACKAGE"];
        EXPECT_TRUE(found) << c["PACKAGE"];
    }
}

TEST_F(OdbxComponentsTest, PadsNameTheirPartPin)
{
    ASSERT_NE(PlacedPart(1, true, 0), nullptr);
    // A flash with no part and no net, well clear of part 1's row at 100000; it gives the empty
    // pin and the NONE usage expected last.
    Flash(Layer(0, LT_TOP), 0, 900000);
    const pxtest::OdbxDocument d = Write();
    const pxtest::OdbxLayer* top = nullptr;
    for (const auto& l : d.layers)
        if (l.layer["TYPE"] == "SIGNAL")
            top = &l;
    ASSERT_NE(top, nullptr);
    std::vector<std::string> pins, usages;
    for (const pxtest::OdbxFeature& f : top->features) {
        pins.push_back(f.element["PIN"]);
        usages.push_back(f.set["USAGE"]);
    }
    // Comparing whole vectors checks the number and order of the features as well as their values.
    EXPECT_EQ(pins, (std::vector<std::string>{"R1:1", "R1:2", ""}));
    EXPECT_EQ(usages, (std::vector<std::string>{"TOEPRINT", "TOEPRINT", "NONE"}));
    ASSERT_EQ(d.logicalNets.size(), 1u);
    EXPECT_EQ(d.logicalNets[0].name, "SIG1");
    ASSERT_EQ(d.logicalNets[0].points.size(), 1u);
    EXPECT_EQ(d.logicalNets[0].points[0]["C"], "R1");
    EXPECT_EQ(d.logicalNets[0].points[0]["P"], "1");
    EXPECT_EQ(d.logicalNets[0].points[0]["T"], "1");
}
