// Component pads and vias collected onto their layers, with their nets and names.
#include <map>
#include <string>

#include "io/native/DesignFile.h"
#include "libs/writer/EmitState.h"
#include "libs/writer/Kelvane.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"
#include "writer/WriterFixture.h"

using namespace kelvane;

// Follows one pin pad and one via from the domain into the file. The pin is reached through
// component, footprint and pad stack, the via straight through its net pad, and both must land on
// layer 1 under the net GND.
TEST_F(WriterTest, ComponentPadsAndViasLandOnTheirLayersWithNetAndName)
{
    pxdb::CPcbDomain d;
    AddLayer(d, "Top", pxdb::LU_SIGNAL, pxdb::SURF_TOP);
    auto* pad = new pxdb::CPrimitive(StringId("R50"));
    SetInt(*pad, pxdb::PropId::Shape, pxdb::CPrimitive::PS_CIRCLE);
    SetInt(*pad, pxdb::PropId::Width, 5000);
    pad->SetLayer(1);
    ASSERT_TRUE(d.AddObject(pad));
    auto* stack = new pxdb::CPadStack(StringId("PS1"));
    SetObj(*stack, pxdb::PropId::Pads, pad);
    ASSERT_TRUE(d.AddObject(stack));
    auto* pin = new pxdb::CFootprintPin(StringId("1"));
    pin->GetLoc().SetOrigin(1000, 0);
    SetObj(*pin, pxdb::PropId::PadStack, stack);
    auto* fp = new pxdb::CFootprint(StringId("SOT"));
    SetObj(*fp, pxdb::PropId::FootprintPins, pin);
    ASSERT_TRUE(d.AddObject(pin));
    ASSERT_TRUE(d.AddObject(fp));
    auto* comp = new pxdb::CComp(StringId("U1"));
    comp->GetLoc().SetOrigin(0, 2000);
    SetObj(*comp, pxdb::PropId::Footprint, fp);
    ASSERT_TRUE(d.AddObject(comp));
    auto* gnd = new pxdb::CNet(StringId("GND"));
    auto* pinPad = new pxdb::CNetPad(StringId("U1-1"), pxdb::CNetPad::NPU_COMPONENT_PIN);
    // The net pad points at the footprint's pin and not at a pad stack, which is how the net finds
    // the component's pad. The via below has no pin and points at the stack itself.
    SetObj(*pinPad, pxdb::PropId::PinOrPadStack, pin);
    gnd->AddChild(pinPad);
    auto* via = new pxdb::CNetPad(StringId("v"), pxdb::CNetPad::NPU_VIA);
    SetObj(*via, pxdb::PropId::PinOrPadStack, stack);
    via->GetLoc().SetOrigin(3000, 3000);
    gnd->AddChild(via);
    ASSERT_TRUE(d.AddObject(pinPad));
    ASSERT_TRUE(d.AddObject(via));
    ASSERT_TRUE(d.AddObject(gnd));

    const std::string path = Path("parts.prdx");
    ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
    const std::string text = ReadWholeFile(path);
    // The names are put together by the writer: the pin is component and pin number joined by a
    // colon, whatever the net pad is called, and the via takes the name of its pad, R50, not its
    // own "v" or the stack's "PS1".
    EXPECT_NE(text.find("$StringTable\n3\n\"GND\"\n\"U1:1\"\n\"VIA:R50\"\n$End\n"), std::string::npos) << text;
    // N1, U2 and U3 count the strings above from 1: GND, U1:1 and VIA:R50. The pin lies at the
    // component's 0, 2000 plus its own 1000, 0, which reads 3e8 7d0; the via's 3000, 3000 reads
    // bb8 bb8.
    EXPECT_NE(text.find("L1\nF0\nA0\nT0\nN0\nA10\nN1\nU2\nD1\n3e8 7d0\nU3\nbb8 bb8\n"), std::string::npos) << text;
    CLayerTable& back = NewTable();
    EXPECT_EQ(ReadDesignText(NewContext(back), text + "$LogData\n$End\n"), 1);
}

TEST_F(WriterTest, GenCadFootprintGraphicsAreWrittenUnderTheComponentAndTheMirrorSwitchComesBack)
{
    pxdb::CPcbDomain d;
    auto* host = new pxdb::CHostInfo;
    SetInt(*host, pxdb::PropId::HostFormat, SF_GENCAD);
    d.SetHostInfo(host);
    AddLayer(d, "Silk Top", pxdb::LU_SILKSCREEN, pxdb::SURF_TOP);
    auto* outline = new pxdb::CPolygon;
    outline->AddCorner(OwnedCorner(new pxdb::CPolyCrn({0, 0})));
    outline->AddCorner(OwnedCorner(new pxdb::CPolyCrn({100, 0})));
    outline->SetLayer(1);
    auto* shape = new pxdb::CShape(StringId("OUTLINE"));
    shape->SetLayer(1);
    shape->AddChild(outline);
    auto* fp = new pxdb::CFootprint(StringId("SOT"));
    SetObj(*fp, pxdb::PropId::Shapes, shape);
    auto* comp = new pxdb::CComp(StringId("U1"));
    comp->GetLoc().SetOrigin(1000, 2000);
    SetObj(*comp, pxdb::PropId::Footprint, fp);
    // The list's type is spelled out because four different pointer types leave a braced list with
    // no common type to deduce.
    for (pxdb::CDbBase* o : std::initializer_list<pxdb::CDbBase*>{outline, shape, fp, comp})
        ASSERT_TRUE(d.AddObject(o));

    // The mirror order is a static switch shared by all transforms. The old value is kept and put
    // back after the check, so that later tests see the setting they started with.
    const bool was = CTransform::SetMirrorFirst(false);
    const std::string path = Path("gencad.prdx");
    ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
    // Whatever order the writer needs while it handles GenCAD, the caller's false must be in force
    // again when it returns.
    EXPECT_FALSE(CTransform::GetMirrorFirst());
    CTransform::SetMirrorFirst(was);
    const std::string text = ReadWholeFile(path);
    // The outline's two corners are moved by the component's 1000, 2000: 0, 0 becomes 3e8 7d0 and
    // 100, 0 becomes 1100, 2000, which reads 44c 7d0.
    EXPECT_NE(text.find("D4\n2 Y N\n3e8 7d0 N\n44c 7d0 N\n"), std::string::npos) << text;
    CLayerTable& back = NewTable();
    EXPECT_EQ(ReadDesignText(NewContext(back), text + "$LogData\n$End\n"), 1);
}

TEST_F(WriterTest, ComponentsOfOneFootprintEachGiveTheirPinsTheirOwnNets)
{
    // R1, R2 and the mirrored R3 share one footprint; R4's net pad names no component, so its net
    // stands for that pin wherever no component's own net pad does.
    for (int format : {0, (int)SF_GENCAD, (int)SF_PADS, (int)SF_ODB}) {
        pxdb::CPcbDomain d;
        AddLayer(d, "Top", pxdb::LU_SIGNAL, pxdb::SURF_TOP);
        auto* pad = new pxdb::CPrimitive(StringId("R50"));
        SetInt(*pad, pxdb::PropId::Shape, pxdb::CPrimitive::PS_CIRCLE);
        SetInt(*pad, pxdb::PropId::Width, 5000);
        pad->SetLayer(1);
        ASSERT_TRUE(d.AddObject(pad));
        auto* stack = new pxdb::CPadStack(StringId("PS1"));
        SetObj(*stack, pxdb::PropId::Pads, pad);
        ASSERT_TRUE(d.AddObject(stack));
        auto* fp = new pxdb::CFootprint(StringId("R"));
        pxdb::CFootprintPin* pins[2];
        for (int p = 0; p < 2; ++p) {
            pins[p] = new pxdb::CFootprintPin(StringId(p == 0 ? "1" : "2"));
            pins[p]->GetLoc().SetOrigin(p * 1000, 0);
            SetObj(*pins[p], pxdb::PropId::PadStack, stack);
            // Setting FootprintPins a second time adds a pin and does not replace the first; the
            // result below expects both pins on every component.
            SetObj(*fp, pxdb::PropId::FootprintPins, pins[p]);
            ASSERT_TRUE(d.AddObject(pins[p]));
        }
        ASSERT_TRUE(d.AddObject(fp));
        pxdb::CComp* comps[4];
        for (int c = 0; c < 4; ++c) {
            comps[c] = new pxdb::CComp(StringId(("R" + std::to_string(c + 1)).c_str()));
            // The components stand 10000 apart, twice the pad's width of 5000, so pads of
            // different components do not touch.
            comps[c]->GetLoc().SetOrigin(0, c * 10000);
            // Just R3 is mirrored, to show that placement has no say in which net a pin gets.
            comps[c]->GetLoc().SetMirrorX(c == 2);
            SetObj(*comps[c], pxdb::PropId::Footprint, fp);
            ASSERT_TRUE(d.AddObject(comps[c]));
        }
        // Nets made in an order unlike the components', so that no pin takes the first net found.
        const struct {
            const char* net;
            int comp;  // -1: the net pad names no component
            int pin;
        } nodes[] = {{"N32", 2, 1}, {"N31", 2, 0}, {"N22", 1, 1},  {"N21", 1, 0},
                     {"N12", 0, 1}, {"N11", 0, 0}, {"ANY1", -1, 0}};
        for (const auto& n : nodes) {
            auto* net = new pxdb::CNet(StringId(n.net));
            // The net pads are named by pin number alone and all components share the two pin
            // objects, so the Comp property is what tells one component's pad from another's.
            auto* np = new pxdb::CNetPad(StringId(n.pin == 0 ? "1" : "2"), pxdb::CNetPad::NPU_COMPONENT_PIN);
            SetObj(*np, pxdb::PropId::PinOrPadStack, pins[n.pin]);
            if (n.comp >= 0)
                SetObj(*np, pxdb::PropId::Comp, comps[n.comp]);
            net->AddChild(np);
            ASSERT_TRUE(d.AddObject(np));
            ASSERT_TRUE(d.AddObject(net));
        }

        // Only the collecting step runs here, without a file, so each feature's net can be checked
        // directly.
        CEmitState st;
        st.domain = &d;
        st.format = format;
        CollectLayerContents(st);
        std::map<std::string, std::string> netOf;
        // Layers are indexed by their number, so entry 1 is Top. A feature's net counts from 1
        // into st.nets, hence the minus one, and 0 or less means no net, kept here as an empty
        // string.
        for (const auto& f : st.layers[1])
            if (f->userData)
                netOf[StringPtr(f->userData)] =
                    f->net > 0 ? StringPtr(st.nets[(std::size_t)f->net - 1]->GetName()) : "";
        // R4:2 stays empty although N12, N22 and N32 sit on the same pin object, since each of
        // them names another component. R4:1 gets ANY1, which names none, and that net must not
        // displace N11, N21 or N31.
        EXPECT_EQ(netOf,
                  (std::map<std::string, std::string>{{"R1:1", "N11"},
                                                      {"R1:2", "N12"},
                                                      {"R2:1", "N21"},
                                                      {"R2:2", "N22"},
                                                      {"R3:1", "N31"},
                                                      {"R3:2", "N32"},
                                                      {"R4:1", "ANY1"},
                                                      {"R4:2", ""}}))
            << "format " << format;
    }
}
