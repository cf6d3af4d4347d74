// Component pads and vias collected onto their layers, with their nets and names.
#include "io/native/DesignFile.h"
#include "libs/writer/EmitState.h"
#include "libs/writer/Kelvane.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"
#include "writer/WriterFixture.h"

using namespace kelvane;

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
    EXPECT_NE(text.find("$StringTable\n3\n\"GND\"\n\"U1:1\"\n\"VIA:R50\"\n$End\n"), std::string::npos) << text;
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
    for (pxdb::CDbBase* o : std::initializer_list<pxdb::CDbBase*>{outline, shape, fp, comp})
        ASSERT_TRUE(d.AddObject(o));

    const bool was = CTransform::SetMirrorFirst(false);
    const std::string path = Path("gencad.prdx");
    ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
    EXPECT_FALSE(CTransform::GetMirrorFirst());
    CTransform::SetMirrorFirst(was);
    const std::string text = ReadWholeFile(path);
    EXPECT_NE(text.find("D4\n2 Y N\n3e8 7d0 N\n44c 7d0 N\n"), std::string::npos) << text;
    CLayerTable& back = NewTable();
    EXPECT_EQ(ReadDesignText(NewContext(back), text + "$LogData\n$End\n"), 1);
}
