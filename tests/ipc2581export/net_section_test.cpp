// Logical nets (pin references) and physical nets (pad points) of a step.
#include <gtest/gtest.h>

#include "SectionFixture.h"
#include "io/ipc2581/write/NetSection.h"
#include "model/UserProp.h"
#include "netlist/external/ExternalNets.h"

namespace {

// Covers two outputs of the same flashes: logical nets list the pins of a net, and physical nets
// list the points where its pads lie.
class NetSectionTest : public SectionTest {
protected:
    // Gives a flash the pin reference that names its pin when no part is bound to it.
    void PinRefProperty(CDbItem* item, const char* value)
    {
        item->EnsurePropertyList()->SetText(StringId("PinRef"), value);
    }
    std::string LogicalNets()
    {
        WriteLogicalNets(C());
        return Text();
    }
};

// Checks how a reference is split into component, pin and title, that each is cut at 255
// characters, and that the result says whether anything was found.
TEST(PinRefText, SplitBounded)
{
    struct Case {
        std::string value;
        bool any;
        std::string component, pin, title;
    };
    const std::string longPart(300, 'p');
    // The first colon ends the component and the first semicolon after it ends the pin; later ones
    // belong to the text. So ::;; gives an empty component, the pin : and the title ;. With :; all
    // three are empty and the answer is false.
    const Case cases[] = {
        {"U7:12;GND", true, "U7", "12", "GND"},
        {":5;", true, "", "5", ""},
        {"U7", true, "U7", "", ""},
        {"U7:3", true, "U7", "3", ""},
        {"::;;", true, "", ":", ";"},
        {"", false, "", "", ""},
        {":;", false, "", "", ""},
        {longPart + ":" + longPart + ";" + longPart, true, longPart.substr(0, 255), longPart.substr(0, 255),
         longPart.substr(0, 255)},
    };
    for (const Case& k : cases) {
        // The trace shows only the first 20 characters, since the longest value has 902.
        SCOPED_TRACE(k.value.substr(0, 20));
        CPinRefText ref;
        EXPECT_EQ(ParsePinRefText(k.value, ref), k.any);
        EXPECT_EQ(ref.component, k.component);
        EXPECT_EQ(ref.pin, k.pin);
        EXPECT_EQ(ref.title, k.title);
    }
}

TEST_F(NetSectionTest, LogicalNetFromPinRefProperties)
{
    PinRefProperty(Flash(m_top, 0, 0, "GND"), "U7:12;GND");
    // A reference with a pin but no component still counts, and is written without a componentRef.
    PinRefProperty(Flash(m_top, 100000, 0, "GND"), ":5;");
    // This reference names nothing, so the flash adds no pin to the net.
    PinRefProperty(Flash(m_top, 200000, 0, "GND"), ":;");
    // No pin is known for this flash, yet its net is written, as an element without pins.
    Flash(m_top, 300000, 0, "SIG");
    // A through-hole pin's pads on the other layers name it again: still one pin; the same
    // component's next pin is one of its own.
    PinRefProperty(Flash(m_inner, 0, 0, "GND"), "U7:12;GND");
    PinRefProperty(Flash(m_bottom, 0, 0, "GND"), "U7:12;GND");
    PinRefProperty(Flash(m_bottom, 0, 100000, "GND"), "U7:13;GND");
    EXPECT_EQ(LogicalNets(),
              "<LogicalNet name=\"GND\">\n"
              "    <PinRef pin=\"12\" componentRef=\"U7\" title=\"GND\" />\n"
              "    <PinRef pin=\"5\" />\n"
              "    <PinRef pin=\"13\" componentRef=\"U7\" title=\"GND\" />\n"
              "</LogicalNet>\n"
              "<LogicalNet name=\"SIG\">\n"
              "</LogicalNet>\n");
}

TEST_F(NetSectionTest, LogicalNetsOnlyWithTheirSection)
{
    Flash(m_top, 0, 0, "GND");
    // The flash has a net, so the missing output can come only from the section being off.
    Opt().sections[SECTION_LOGICAL_NETLIST] = false;
    EXPECT_EQ(LogicalNets(), "");
}

TEST_F(NetSectionTest, PartPinsByRevisionAndThroughHolePinsOnce)
{
    CPin through = Pin("1", 0, 0);
    // A through pin has pads on the outer and the inner layers. All three flashes below lead to
    // it, but it may appear only once.
    through.mountType = PIN_MOUNT_THROUGH;
    through.title = StringId("A");
    CFootPrint* fp = Footprint("TH", {through});
    CPartBlock* part = Part("J1", fp, nullptr);
    for (CLayer* layer : {m_top, m_inner, m_bottom})
        Flash(layer, 0, 0, "N1")->SetPartId(part->Id);
    // Revision 0 names the element LogicalNetPin; the later revisions shown use PinRef with the
    // same attributes.
    struct Case {
        int revision;
        std::string pin;
    };
    const Case cases[] = {{0, "<LogicalNetPin pin=\"1\" componentRef=\"J1\" title=\"A\" />"},
                          {1, "<PinRef pin=\"1\" componentRef=\"J1\" title=\"A\" />"},
                          {3, "<PinRef pin=\"1\" componentRef=\"J1\" title=\"A\" />"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.revision);
        // The flashes stay on their layers from round to round; only the output starts anew.
        Begin();
        Opt().revision = k.revision;
        const std::string text = LogicalNets();
        EXPECT_EQ(text, "<LogicalNet name=\"N1\">\n    " + k.pin + "\n</LogicalNet>\n");
    }
}

// An associated through-hole part binds its outer pads; the inner pads keep the pin reference the
// job gave them. The pin is written once, by its part, in every revision.
TEST_F(NetSectionTest, AnInnerPadsPinReferenceDoesNotRepeatItsPartsPin)
{
    CPin through = Pin("5", 0, 0);
    through.mountType = PIN_MOUNT_THROUGH;
    CFootPrint* fp = Footprint("SIP", {through});
    CPartBlock* part = Part("R15", fp, nullptr);
    Flash(m_top, 0, 0, "B0")->SetPartId(part->Id);
    // This pad has no part id but names R15:5, the pin that the outer pads reach through their
    // part. Repeats must be recognised by component and pin, whichever way the pad leads there.
    PinRefProperty(Flash(m_inner, 0, 0, "B0"), "R15:5");
    Flash(m_bottom, 0, 0, "B0")->SetPartId(part->Id);
    const struct {
        int revision;
        std::string pin;
    } cases[] = {{0, "<LogicalNetPin pin=\"5\" componentRef=\"R15\" />"},
                 {1, "<PinRef pin=\"5\" componentRef=\"R15\" />"},
                 {2, "<PinRef pin=\"5\" componentRef=\"R15\" />"},
                 {3, "<PinRef pin=\"5\" componentRef=\"R15\" />"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.revision);
        Begin();
        Opt().revision = k.revision;
        EXPECT_EQ(LogicalNets(), "<LogicalNet name=\"B0\">\n    " + k.pin + "\n</LogicalNet>\n");
    }
}

TEST_F(NetSectionTest, DesignNetsGiveOuterPadPoints)
{
    Flash(m_top, 0, 0, "N1");
    // The inner pad belongs to the same net but gives no point, since only the outer layers are
    // listed.
    Flash(m_inner, 0, 0, "N1");
    // This flash uses D10, written as Round_1, while the flash on top keeps the default and is
    // written as Round_2. A mix-up of the two apertures would show.
    Flash(m_bottom, 100000, 0, "N1", 0, 10);
    WritePhyNetGroup(C(), {});
    EXPECT_EQ(Text(),
              "<PhyNetGroup name=\"AllPhyNets\">\n"
              "    <PhyNet name=\"N1\">\n"
              "        <PhyNetPoint x=\"0\" y=\"0\" layerRef=\"Top\" netNode=\"END\" exposure=\"EXPOSED\">\n"
              "            <StandardPrimitiveRef id=\"Round_2\" />\n"
              "        </PhyNetPoint>\n"
              "        <PhyNetPoint x=\"1\" y=\"0\" layerRef=\"Bottom\" netNode=\"END\" exposure=\"EXPOSED\">\n"
              "            <StandardPrimitiveRef id=\"Round_1\" />\n"
              "        </PhyNetPoint>\n"
              "    </PhyNet>\n"
              "</PhyNetGroup>\n");
}

TEST_F(NetSectionTest, NoPhyNetGroupWithoutItsSection)
{
    Flash(m_top, 0, 0, "N1");
    // Only the switch of this section is off; the net and its outer pad would otherwise give a
    // group.
    Opt().sections[SECTION_PHYSICAL_NETLIST] = false;
    WritePhyNetGroup(C(), {});
    EXPECT_EQ(Text(), "");
}

TEST_F(NetSectionTest, ExternalPointsAndTheirAttributes)
{
    CExternalNets nets(m_design);
    // The point is handed over by move further down, so its fields have to be filled in before
    // that and the variable not used after it.
    auto point = std::make_unique<CExternalNetPt>();
    point->location = TPt<int>(10000, 20000);
    point->side = ExNetTop;
    point->accessFlag1 = false;
    point->accessFlag2 = true;
    point->numberA = 2;
    // The angle brackets must be escaped in the comment attribute, or the document would no longer
    // be well-formed XML.
    point->textA = StringId("c<1>");
    point->flagA = true;
    point->layerDCode = 11;
    nets.AddPt(std::move(point), StringId("NETA"));
    CIpc2581NetSources sources;
    // The sources hold only a pointer, so nets has to live until the group is written.
    sources.externalNets = &nets;
    WritePhyNetGroup(C(), sources);
    EXPECT_EQ(Text(),
              "<PhyNetGroup name=\"AllPhyNets\">\n"
              "    <PhyNet name=\"NETA\">\n"
              "        <PhyNetPoint x=\"0.1\" y=\"0.2\" layerRef=\"Top\" netNode=\"MIDDLE\" "
              "exposure=\"COVERED_PRIMARY\" comment=\"c&lt;1&gt;\" via=\"true\" fiducial=\"false\" "
              "test=\"false\">\n"
              "            <StandardPrimitiveRef id=\"Round_2\" />\n"
              "        </PhyNetPoint>\n"
              "    </PhyNet>\n"
              "</PhyNetGroup>\n");
}

TEST_F(NetSectionTest, ExternalPointOnAMissingSideIsLeftOutAndLogged)
{
    // Turning the bottom layer into an inner one leaves the design without a Bottom, while the
    // layer itself still exists.
    m_bottom->Type = LT_INNER;
    CExternalNets nets(m_design);
    // Of these three points only the one on top can be placed. The bottom point and the through
    // point are both left out, and one log line gives their number, 2.
    for (int side : {ExNetTop, ExNetBottom, ExNetThrough}) {
        auto point = std::make_unique<CExternalNetPt>();
        point->side = side;
        point->layerDCode = 11;
        nets.AddPt(std::move(point), StringId("NETA"));
    }
    CIpc2581NetSources sources;
    sources.externalNets = &nets;
    WritePhyNetGroup(C(), sources);
    const std::string text = Text();
    EXPECT_EQ(Count(text, "<PhyNetPoint "), 1) << text;
    EXPECT_TRUE(LogHas("IPC-2581 Export: 2 external net point(s) left out: the design has no Top or Bottom layer for "
                       "their side."));
}

TEST_F(NetSectionTest, PointDCodeFromTheFrame)
{
    CExternalNets nets(m_design);
    auto point = std::make_unique<CExternalNetPt>();
    point->side = ExNetTop;
    point->layerDCode = 11;
    nets.AddPt(std::move(point), StringId("NETA"));
    CIpc2581NetSources sources;
    sources.externalNets = &nets;
    // The function given by the caller wins over the point's own code: layerDCode 11 would be
    // Round_2, but the returned 10 gives Round_1.
    sources.pointDCode = [](const CExternalNetPt&) { return 10; };
    WritePhyNetGroup(C(), sources);
    EXPECT_NE(Text().find("<StandardPrimitiveRef id=\"Round_1\" />"), std::string::npos);
}

}  // namespace
