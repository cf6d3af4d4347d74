// Packages and components of a step, by function mode, level, revision and sections.
#include <gtest/gtest.h>

#include "SectionFixture.h"
#include "io/ipc2581/write/AssemblySection.h"

namespace {

// Gives each test a footprint SO8 with one device but places no part, so the tests decide what is
// used. Pin 1 names the pad stack PS1 and pin 2 none, 1.27 mm away. The height of 150000 is 1.5 mm
// and appears as 1.5 in the metric output.
class AssemblySectionTest : public SectionTest {
protected:
    void SetUp() override
    {
        SectionTest::SetUp();
        m_fp = Footprint("SO8", {Pin("1", 0, 0, "PS1"), Pin("2", 127000, 0)});
        m_fp->pinOneName = "1";
        m_fp->pinOneOrientation = "LEFT";
        m_fp->comment = "small";
        m_fp->height = 150000;
        m_device = m_fp->NewDevice("RES_0603");
    }
    // Text closes the writer, so this can be called once for each Begin.
    std::string Assembly()
    {
        WriteAssembly(C());
        return Text();
    }

    CFootPrint* m_fp = nullptr;
    CDevice* m_device = nullptr;
};

// SetUp has already made a footprint and a device, so this also shows that an unused footprint is
// not written.
TEST_F(AssemblySectionTest, NothingWithoutParts) { EXPECT_EQ(Assembly(), ""); }

TEST_F(AssemblySectionTest, WhatEachModeWrites)
{
    struct Case {
        int mode;
        int level;
        bool packages;
        bool components;
    };
    // Mode and level decide together: fabrication writes packages at level 3 but not at 2, and
    // components at neither. Assembly mode writes neither of them, even at level 3.
    const Case cases[] = {
        {IPC2581_MODE_FULL, 1, true, true},          {IPC2581_MODE_USERDEF, 1, true, true},
        {IPC2581_MODE_DESIGN, 2, true, true},        {IPC2581_MODE_FABRICATION, 3, true, false},
        {IPC2581_MODE_FABRICATION, 2, false, false}, {IPC2581_MODE_ASSEMBLY, 3, false, false},
        {IPC2581_MODE_STENCIL, 0, false, false},
    };
    // Placed once, before the loop; Begin renews only the output, so each case writes the same
    // part.
    Part("U1", m_fp, m_device);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.mode << "/" << k.level);
        // Has to come before Opt, which expects that no context exists yet.
        Begin();
        Opt().functionMode = k.mode;
        Opt().functionLevel = k.level;
        const std::string text = Assembly();
        EXPECT_EQ(Count(text, "<Package "), k.packages ? 1 : 0) << text;
        EXPECT_EQ(Count(text, "<Component "), k.components ? 1 : 0) << text;
        EXPECT_EQ(Count(text, "<LogicalNet"), 0) << text;
    }
}

TEST_F(AssemblySectionTest, PackageAttributesByRevision)
{
    Part("U1", m_fp, m_device);
    const std::string common = "<Package name=\"SO8\" type=\"OTHER\" pinOne=\"1\"";
    struct Case {
        int revision;
        std::string head;
    };
    // Revision A leaves out the orientation and the comment although the footprint has both. Each
    // expected text ends with the closing bracket, so an extra attribute after the height would
    // fail the case.
    const Case cases[] = {
        {IPC2581_REV_A, common + " height=\"1.5\">"},
        {IPC2581_REV_B, common + " pinOneOrientation=\"LEFT\" comment=\"small\" height=\"1.5\">"},
        {IPC2581_REV_B1, common + " pinOneOrientation=\"LEFT\" comment=\"small\" height=\"1.5\">"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.revision);
        Begin();
        Opt().revision = k.revision;
        const std::string text = Assembly();
        EXPECT_NE(text.find(k.head), std::string::npos) << text;
    }
}

TEST_F(AssemblySectionTest, LandPatternPadsByRevision)
{
    Part("U1", m_fp, m_device);
    struct Case {
        int revision;
        bool padstacks;
        std::string pad;
        int pinRefs;
    };
    // In revision C a pad carries its pin as an attribute and there are no PinRef elements. In
    // revision A each of the two pins gives a PinRef, and the pad names its pad stack only when
    // the pad stack section is written too, as the reference would otherwise lead nowhere.
    const Case cases[] = {
        {IPC2581_REV_C, true, "<Pad pin=\"1\">", 0},
        {IPC2581_REV_A, true, "<Pad padstackDefRef=\"PS1\">", 2},
        {IPC2581_REV_A, false, "<Pad>", 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pad);
        Begin();
        Opt().revision = k.revision;
        Opt().sections[SECTION_PADSTACK_DEFINITIONS] = k.padstacks;
        const std::string text = Assembly();
        EXPECT_NE(text.find(k.pad), std::string::npos) << text;
        EXPECT_EQ(Count(text, "<PinRef pin="), k.pinRefs) << text;
    }
}

TEST_F(AssemblySectionTest, PinTypes)
{
    EXPECT_STREQ(PinTypeName(PIN_MOUNT_THROUGH, true), "THRU");
    EXPECT_STREQ(PinTypeName(PIN_MOUNT_BLIND, true), "BLIND");
    EXPECT_STREQ(PinTypeName(PIN_MOUNT_SURFACE, false), "SURFACE");
    EXPECT_STREQ(PinTypeName(PIN_MOUNT_UNKNOWN, true), "SURFACE");
    // The second argument matters for the unknown mount type: true gives SURFACE, false gives
    // THRU. A number outside the known types, like the 9 below, gives SURFACE even with false.
    EXPECT_STREQ(PinTypeName(PIN_MOUNT_UNKNOWN, false), "THRU");
    EXPECT_STREQ(PinTypeName(9, false), "SURFACE");
    // A through-hole footprint's pins of unknown mount type are written as through pins.
    CPin through = Pin("1", 0, 0);
    through.mountType = PIN_MOUNT_THROUGH;
    // Pin 1 is a through pin and pin 2 keeps the unknown type. One through pin is enough for pin 2
    // to be written as THRU, and the second check makes sure that it is not also written as
    // SURFACE.
    CFootPrint* th = Footprint("TH", {through, Pin("2", 254000, 0)});
    Part("J1", th, nullptr);
    const std::string text = Assembly();
    EXPECT_NE(text.find("<Pin number=\"2\" type=\"THRU\" electricalType=\"ELECTRICAL\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<Pin number=\"2\" type=\"SURFACE\" electricalType=\"ELECTRICAL\">"), std::string::npos)
        << text;
}

TEST_F(AssemblySectionTest, ComponentPartTextAndSides)
{
    Part("R1", m_fp, m_device);
    CDevice* none = m_fp->NewDevice("X");
    // This part number empties the part attribute of R2, but its component is still written. R1's
    // device is given no part number, and its name is written in that place.
    none->partNumber = "<no BOM entry>";
    Part("R2", m_fp, none);
    Part("R3", m_fp, m_device, false);
    // The design now has no layer of type LT_BOTTOM, so the bottom part R3 has no layer to refer
    // to.
    m_bottom->Type = LT_INNER;
    const std::string text = Assembly();
    EXPECT_NE(text.find("<Component refDes=\"R1\" packageRef=\"SO8\" layerRef=\"Top\" part=\"RES_0603\" "
                        "mountType=\"SMT\" weight=\"0\" height=\"0\" standoff=\"0\">"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<Component refDes=\"R2\" packageRef=\"SO8\" layerRef=\"Top\" part=\"\""), std::string::npos)
        << text;
    // A bottom part in a design without a Bottom layer writes no Component.
    EXPECT_EQ(text.find("refDes=\"R3\""), std::string::npos) << text;
}

TEST_F(AssemblySectionTest, MarkingUsageNames)
{
    CPackageMarking refDes;
    refDes.usage = PMU_REFDES;
    refDes.aperture = 10;
    CPackageMarking odd;
    // A usage without a name. The marking is still written, with an empty markingUsage, and is not
    // dropped.
    odd.usage = 9;
    odd.aperture = 10;
    m_fp->silkscreen.markings.push_back(std::move(refDes));
    m_fp->silkscreen.markings.push_back(std::move(odd));
    Part("U1", m_fp, m_device);
    const std::string text = Assembly();
    EXPECT_NE(text.find("<SilkScreen>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Marking markingUsage=\"REFDES\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<Marking markingUsage=\"\">"), std::string::npos) << text;
    // Both markings were added to the silkscreen, so no assembly drawing may appear.
    EXPECT_EQ(text.find("<AssemblyDrawing>"), std::string::npos) << text;
}

}  // namespace
