// The collection's format-specific walks: PADS plane clearances and spread shapes, mechanical
// parts, GenCAD and IPC-2581 instances.
#include "io/native/DesignFile.h"
#include "libs/writer/EmitState.h"
#include "libs/writer/Kelvane.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"
#include "writer/WriterFixture.h"

using namespace kelvane;

namespace {

// Builds small designs in memory, writes each with EmitBXD and looks in the text for the features
// and names expected on a given layer. Two tests stop earlier: they fill a CEmitState themselves,
// call the collection functions and look at the objects these leave. The source format given to
// the domain or the state selects the walk under test, so it is set before anything is collected.
// Layers are numbered from 1 in the order they are added, and both the objects' layer numbers and
// the L blocks of the text rely on that order. Several tests also read the text back, to show that
// the reader accepts it.
pxdb::CPadStack* RoundStack(pxdb::CPcbDomain& d, const char* name, int width, int layer, bool positive = true)
{
    auto* pad = new pxdb::CPrimitive(StringId(name));
    pxdb::VARIABLE v = pxdb::VARIABLE::Int(pxdb::CPrimitive::PS_CIRCLE);
    EXPECT_TRUE(pad->Do(pxdb::DoAction::Set, pxdb::PropId::Shape, v));
    v = pxdb::VARIABLE::Int(width);
    EXPECT_TRUE(pad->Do(pxdb::DoAction::Set, pxdb::PropId::Width, v));
    pad->SetLayer(layer);
    pad->SetPositive(positive);
    EXPECT_TRUE(d.AddObject(pad));
    auto* stack = new pxdb::CPadStack(StringId(name));
    SetObj(*stack, pxdb::PropId::Pads, pad);
    EXPECT_TRUE(d.AddObject(stack));
    return stack;
}

// The first corner is given again as the fifth to close the outline. Each corner is added to the
// domain, which owns it, as well as to the polygon, which only strings it together with the
// others.
pxdb::CPolygon* Square(pxdb::CPcbDomain& d, int x1, int y1, int x2, int y2, int layer)
{
    auto* p = new pxdb::CPolygon;
    for (TPt<int> c : {TPt<int>(x1, y1), TPt<int>(x2, y1), TPt<int>(x2, y2), TPt<int>(x1, y2), TPt<int>(x1, y1)}) {
        auto* k = new pxdb::CPolyCrn(c);
        EXPECT_TRUE(d.AddObject(k));
        p->AddCorner(k);
    }
    p->SetLayer(layer);
    EXPECT_TRUE(d.AddObject(p));
    return p;
}

// A point as the file writes it, two hex numbers with a space between, so that expected text can
// be computed from decimal coordinates, negative ones included.
std::string Pt(int x, int y) { return HexText32(x) + " " + HexText32(y); }

}  // namespace

TEST_F(WriterTest, APadsPadNearAnotherNetsPlaneIsAClearanceCutOutOfIt)
{
    // 0.2 mm outside the plane, a 0.6 mm pad reaches it: a clearance of 0.3 mm; 0.4 mm out, none.
    struct Case {
        int x;
        // At x = -20000 the pad of radius 30000 spans -50000 to 10000 and crosses the plane's edge
        // at 0; at -40000 it ends at -10000 and stays clear.
        bool clearance;
    } cases[] = {{-20000, true}, {-40000, false}};
    for (const Case& c : cases) {
        pxdb::CPcbDomain d;
        Format(d, SF_PADS);
        AddLayer(d, "Plane 2", pxdb::LU_POWER, pxdb::SURF_INTERNAL);
        auto* gnd = new pxdb::CNet(StringId("GND"));
        // The plane belongs to GND and the via below to VCC: the clearance is wanted because the
        // two nets differ.
        gnd->AddChild(Square(d, 0, 0, 1000000, 1000000, 1));
        ASSERT_TRUE(d.AddObject(gnd));
        auto* vcc = new pxdb::CNet(StringId("VCC"));
        auto* via = new pxdb::CNetPad(StringId("v"), pxdb::CNetPad::NPU_VIA);
        // The pad is on the plane's own layer and is not positive, unlike the other stacks in
        // these tests, which take the default.
        SetObj(*via, pxdb::PropId::PinOrPadStack, RoundStack(d, "V60", 60000, 1, false));
        via->GetLoc().SetOrigin(c.x, 500000);
        vcc->AddChild(via);
        ASSERT_TRUE(d.AddObject(via));
        ASSERT_TRUE(d.AddObject(vcc));
        const std::string path = Path("pads.prdx");
        ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
        const std::string text = ReadWholeFile(path);
        // The plane of GND, then the clearance (two half circles) cut out of it in its net.
        const std::string cut = "F128\n5 Y Y\n" + Pt(c.x - 30000, 500000) + " N\n" + Pt(c.x, 500000) + " Y N\n" +
            Pt(c.x + 30000, 500000) + " N\n" + Pt(c.x, 500000) + " Y N\n" + Pt(c.x - 30000, 500000) + " N\n";
        // The outline starts at the pad's left, goes to its right and comes back, each half as an
        // arc whose centre is the point marked Y. For x = -20000 that is -50000, 10000, -50000
        // about -20000.
        EXPECT_EQ(text.find(cut) != std::string::npos, c.clearance) << text;
        // The pad is written either as a clearance or as a plain D1 at its point, not as both.
        EXPECT_EQ(text.find("D1\n" + Pt(c.x, 500000) + "\n") != std::string::npos, !c.clearance) << text;
        CLayerTable& back = NewTable();
        // An empty $LogData block and the closing $End are put after the written text before it is
        // read back; 1 is the reader's success.
        EXPECT_EQ(ReadDesignText(NewContext(back), text + "$LogData\n$End\n"), 1);
    }
}

TEST_F(WriterTest, APadsClearanceIsOwnedAsThePlaneItIsCutOutOf)
{
    pxdb::CPcbDomain d;
    Format(d, SF_PADS);
    AddLayer(d, "Plane 2", pxdb::LU_POWER, pxdb::SURF_INTERNAL);
    auto* ctx = new pxdb::CContext;
    ASSERT_TRUE(d.AddObject(ctx));
    auto* gnd = new pxdb::CNet(StringId("GND"));
    pxdb::CPolygon* plane = Square(d, 0, 0, 1000000, 1000000, 1);
    pxdb::VARIABLE owner = pxdb::VARIABLE::Object(ctx);
    // The context is set on the plane alone; neither the pad nor its stack has it, so a clearance
    // that carries it can only have taken it from the plane.
    ASSERT_TRUE(plane->Do(pxdb::DoAction::Set, pxdb::PropId::Context, owner));
    gnd->AddChild(plane);
    ASSERT_TRUE(d.AddObject(gnd));
    auto* vcc = new pxdb::CNet(StringId("VCC"));
    ASSERT_TRUE(d.AddObject(vcc));
    pxdb::CPadStack* stack = RoundStack(d, "V60", 60000, 1, false);

    CEmitState st;
    st.domain = &d;
    st.format = SF_PADS;
    // Nets are counted from 1 in this order: GND is 1 and VCC is 2, the numbers used in the call
    // and the result below.
    st.nets = {gnd, vcc};
    st.currentLayer = 1;
    // The layer's net polygons have to be listed before clearances are asked for, since they are
    // what the pad is compared with.
    BuildNetPolygonLists(st, 1);
    // The pad has no place of its own here: the top of the transform stack puts it at the middle
    // of the plane, well inside its edges.
    st.stack.Push(CTransform(500000, 500000));
    std::vector<CAntipad> found;
    ASSERT_TRUE(PadClearances(st, static_cast<pxdb::CPrimitive&>(**stack->GetFirstPad()), 2, found));
    ASSERT_EQ(found.size(), 1u);
    // The pad was passed as net 2, but the clearance is filed under net 1, the net of the plane it
    // is cut from.
    EXPECT_EQ(found[0].net, 1);
    EXPECT_EQ(found[0].poly->GetContext(), ctx);
    EXPECT_EQ(found[0].poly->GetLayer(), 1);
    st.stack.Pop();
}

TEST_F(WriterTest, APadsShapeOnAllLayersIsSpreadToTheOtherLayers)
{
    pxdb::CPcbDomain d;
    Format(d, SF_PADS);
    AddLayer(d, "All Layers", pxdb::LU_DOCUMENT, pxdb::SURF_NONE);
    AddLayer(d, "Top", pxdb::LU_SIGNAL, pxdb::SURF_TOP);
    AddLayer(d, "Notes", pxdb::LU_DOCUMENT, pxdb::SURF_NONE);
    auto* shape = new pxdb::CShape(StringId("MARK"));
    ASSERT_TRUE(d.AddObject(shape));
    // The square is on layer 1, the layer named for all of them, and reaches the text through the
    // shape that holds it.
    shape->AddChild(Square(d, 0, 0, 100, 100, 1));
    const std::string path = Path("spread.prdx");
    ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
    const std::string text = ReadWholeFile(path);
    const std::size_t l2 = text.find("L2\n"), l3 = text.find("L3\n");
    // L3 is the last layer, so its block needs no end mark: the last search simply runs from there
    // to the end of the text.
    ASSERT_NE(l3, std::string::npos) << text;
    // On the notes layer, not on the copper one nor on its own.
    EXPECT_EQ(text.substr(text.find("L1\n"), l2 - text.find("L1\n")).find("D4"), std::string::npos) << text;
    EXPECT_EQ(text.substr(l2, l3 - l2).find("D4"), std::string::npos) << text;
    EXPECT_NE(text.find("D4", l3), std::string::npos) << text;
}

TEST_F(WriterTest, MechanicalPartsAndInstancesAreNamedByWhatTheyPlace)
{
    pxdb::CPcbDomain d;
    Format(d, SF_GENCAD);
    AddLayer(d, "Top", pxdb::LU_SIGNAL, pxdb::SURF_TOP);
    // A mechanical part placing a footprint of one pin.
    auto* pin = new pxdb::CFootprintPin(StringId("1"));
    SetObj(*pin, pxdb::PropId::PadStack, RoundStack(d, "M", 1000, 1));
    ASSERT_TRUE(d.AddObject(pin));
    auto* fp = new pxdb::CFootprint(StringId("HOLE"));
    SetObj(*fp, pxdb::PropId::FootprintPins, pin);
    ASSERT_TRUE(d.AddObject(fp));
    // The chain is mechanical part, instance, footprint, pin, pad stack. Each object is also given
    // to the domain, because linking one object to another does not hand over ownership.
    auto* placed = new pxdb::CInstance(StringId("i"), fp);
    ASSERT_TRUE(d.AddObject(placed));
    auto* mech = new pxdb::CMechanical(StringId("M1"));
    mech->AddChild(placed);
    // The value of this property becomes the last part of the written name, after the part's own:
    // Mech:M1:SCREW.
    AddProp(d, *mech, "^MechElecDeviceName", "SCREW");
    ASSERT_TRUE(d.AddObject(mech));
    // GenCAD instances: a via (flag bit 1) and a fiducial pad stack, a primitive.
    auto* v = new pxdb::CInstance(StringId("V1"), RoundStack(d, "VS", 2000, 1));
    v->SetLayer(1);
    // The value 2 is bit 1 alone. F1 below is built the same way but without flags, and that is
    // all that makes it a fiducial and not a via.
    pxdb::VARIABLE flags = pxdb::VARIABLE::Int(2);
    ASSERT_TRUE(v->Do(pxdb::DoAction::Set, pxdb::PropId::Flags, flags));
    v->GetLoc().SetOrigin(100, 0);
    ASSERT_TRUE(d.AddObject(v));
    auto* f = new pxdb::CInstance(StringId("F1"), RoundStack(d, "FS", 3000, 1));
    f->SetLayer(1);
    f->GetLoc().SetOrigin(200, 0);
    ASSERT_TRUE(d.AddObject(f));
    const std::string path = Path("instances.prdx");
    ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
    const std::string text = ReadWholeFile(path);
    // The names are expected in alphabetical order, not in the order of creation (M1, V1, F1), and
    // right before $End, so an extra name at the end would fail too.
    EXPECT_NE(text.find("\"FID:F1\"\n\"Mech:M1:SCREW\"\n\"VIA:V1\"\n$End\n"), std::string::npos) << text;
    CLayerTable& back = NewTable();
    EXPECT_EQ(ReadDesignText(NewContext(back), text + "$LogData\n$End\n"), 1);

    // IPC-2581: an instance of a pad stack is a via in its net, a fiducial without one.
    pxdb::CPcbDomain ipc;
    Format(ipc, SF_IPC2581);
    AddLayer(ipc, "Top", pxdb::LU_SIGNAL, pxdb::SURF_TOP);
    auto* net = new pxdb::CNet(StringId("GND"));
    ASSERT_TRUE(ipc.AddObject(net));
    auto* inNet = new pxdb::CInstance(StringId("a"), RoundStack(ipc, "PS1", 2000, 1));
    // The net is given by name in a property; the instance is not made a child of the net.
    AddProp(ipc, *inNet, "^NET", "GND");
    ASSERT_TRUE(ipc.AddObject(inNet));
    auto* alone = new pxdb::CInstance(StringId("b"), RoundStack(ipc, "PS2", 2000, 1));
    ASSERT_TRUE(ipc.AddObject(alone));
    ASSERT_TRUE(EmitBXD(&ipc, path.c_str(), nullptr));
    // Here the name after the prefix is the pad stack's (PS1, PS2), where GenCAD takes the
    // instance's own (V1, F1).
    EXPECT_NE(ReadWholeFile(path).find("\"FID:PS2\"\n\"GND\"\n\"VIA:PS1\"\n$End\n"), std::string::npos)
        << ReadWholeFile(path);
}

TEST_F(WriterTest, APadsPartPlacedMirroredPutsItsSidedPadsAndReferenceOnTheOtherSide)
{
    pxdb::CPcbDomain d;
    Format(d, SF_PADS);
    AddLayer(d, "Mask Top", pxdb::LU_SOLDERMASK, pxdb::SURF_TOP);
    AddLayer(d, "Mask Bot", pxdb::LU_SOLDERMASK, pxdb::SURF_BOTTOM);
    AddLayer(d, "Silk Top", pxdb::LU_SILKSCREEN, pxdb::SURF_TOP);
    AddLayer(d, "Silk Bot", pxdb::LU_SILKSCREEN, pxdb::SURF_BOTTOM);
    auto* pin = new pxdb::CFootprintPin(StringId("1"));
    SetObj(*pin, pxdb::PropId::PadStack, RoundStack(d, "MASKPAD", 1000, 1));
    ASSERT_TRUE(d.AddObject(pin));
    auto* fp = new pxdb::CFootprint(StringId("F"));
    SetObj(*fp, pxdb::PropId::FootprintPins, pin);
    ASSERT_TRUE(d.AddObject(fp));
    auto* comp = new pxdb::CComp(StringId("U7"));
    SetObj(*comp, pxdb::PropId::Footprint, fp);
    // The fourth argument is the mirror. Position and angle stay zero, so the pad is still written
    // at 0 0 and only its layer changes.
    comp->GetLoc() = CTransform(0, 0, 0, true, false);
    ASSERT_TRUE(d.AddObject(comp));
    // A reference designator text goes to the silk screen of the side its mirror says.
    auto* refdes = new pxdb::CText(StringId("U7"));
    refdes->GetLoc() = CTransform(10, 10, 0, true, false);
    refdes->SetLayer(1);
    ASSERT_TRUE(d.AddObject(refdes));
    // The property's presence marks the text as a reference designator; its value is left empty.
    AddProp(d, *refdes, "^RefDes", "");
    const std::string path = Path("mirrored.prdx");
    ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
    const std::string text = ReadWholeFile(path);
    const std::size_t l1 = text.find("\nL1\n"), l2 = text.find("\nL2\n"), l3 = text.find("\nL3\n"),
                      l4 = text.find("\nL4\n");
    ASSERT_NE(l4, std::string::npos) << text;
    EXPECT_EQ(text.substr(l1, l2 - l1).find("D1"), std::string::npos) << text;
    // The one character more takes in the newline that starts the L3 mark. Without it, a pad that
    // ends the block would lose the newline the expected text closes with.
    EXPECT_NE(text.substr(l2, l3 - l2 + 1).find("U1\nD1\n0 0\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(l3, l4 - l3).find("D5"), std::string::npos) << text;
    // The text was put on layer 1, a mask layer, and ends on layer 4, the bottom silk screen; D5
    // marks a text here.
    EXPECT_NE(text.find("D5", l4), std::string::npos) << text;
    CLayerTable& back = NewTable();
    EXPECT_EQ(ReadDesignText(NewContext(back), text + "$LogData\n$End\n"), 1);
}

// A text among a layer's orphans (an ODB++ component layer's designators) sits where it says,
// turned by its own angle once: its placement is not stacked on itself.
TEST_F(WriterTest, AnOrphanTextIsPlacedOnce)
{
    for (int format : {SF_ODB, SF_GENCAD}) {
        pxdb::CPcbDomain d;
        Format(d, format);
        AddLayer(d, "Top", pxdb::LU_SIGNAL, pxdb::SURF_TOP);
        auto* text = new pxdb::CText(StringId("R12"));
        text->SetLayer(1);
        text->GetLoc().SetOrigin(1000000, 2000000);
        text->GetLoc().SetAngle(90000);
        ASSERT_TRUE(d.AddObject(text));
        auto* orphans = new pxdb::CShape(StringId("Layer_1_Orphans"));
        orphans->SetLayer(1);
        orphans->AddChild(text);
        // The text is in the domain's object list and also a child of the orphans shape, so the
        // walk can meet it by two ways.
        ASSERT_TRUE(d.AddObject(orphans));
        CEmitState st;
        st.domain = &d;
        st.format = format;
        // The collection works on top of a base transform; the identity leaves coordinates as they
        // are in the design.
        st.stack.Push(CTransform());
        CollectLayerContents(st);
        // One layer gives two entries: the list is indexed by layer number, so entry 0 is not the
        // layer Top.
        ASSERT_EQ(st.layers.size(), 2u);
        const CTextFeature* found = nullptr;
        for (const auto& f : st.layers[1])
            if (f->kind == FK_TEXT)
                found = static_cast<const CTextFeature*>(f.get());
        ASSERT_NE(found, nullptr) << format;
        EXPECT_EQ(found->at, TPt<int>(1000000, 2000000)) << format;
        // If the placement were applied twice, the angle would come to 180000 and the position
        // would move as well.
        EXPECT_EQ(found->rotation, 90000) << format;
    }
}

// A one-pin PADS part with a pad on layer 1 and its reference designator text on layer 1, placed
// mirrored or not, in a domain of the given layers; the $LayerData blocks it writes, by layer.
class PadsPartWrite : public WriterTest {
protected:
    // Element 0 of the result is the whole text, for failure messages; element n is the block of
    // layer n, or an empty string if that layer has no block. Callers can therefore index by layer
    // number.
    std::vector<std::string> Blocks(const std::string& path, const std::vector<std::pair<const char*, int>>& layers,
                                    bool mirrored);
};

// Uses EXPECT throughout, because the ASSERT macros return without a value and do not compile in a
// function that returns one. A failed step is thus reported and the run goes on.
std::vector<std::string> PadsPartWrite::Blocks(const std::string& path,
                                               const std::vector<std::pair<const char*, int>>& layers, bool mirrored)
{
    pxdb::CPcbDomain d;
    Format(d, SF_PADS);
    for (const auto& [name, surface] : layers) {
        // Searching for "ask" matches both "Mask Top" and "top_mask"; a layer with any other name
        // becomes a silk screen.
        const std::string n(name);
        AddLayer(
            d, name, n.find("ask") != std::string::npos ? pxdb::LU_SOLDERMASK : pxdb::LU_SILKSCREEN, surface);
    }
    auto* pin = new pxdb::CFootprintPin(StringId("1"));
    SetObj(*pin, pxdb::PropId::PadStack, RoundStack(d, "MASKPAD", 1000, 1));
    EXPECT_TRUE(d.AddObject(pin));
    auto* fp = new pxdb::CFootprint(StringId("F"));
    SetObj(*fp, pxdb::PropId::FootprintPins, pin);
    EXPECT_TRUE(d.AddObject(fp));
    auto* comp = new pxdb::CComp(StringId("U7"));
    SetObj(*comp, pxdb::PropId::Footprint, fp);
    comp->GetLoc() = CTransform(0, 0, 0, mirrored, false);
    EXPECT_TRUE(d.AddObject(comp));
    auto* refdes = new pxdb::CText(StringId("U7"));
    refdes->GetLoc() = CTransform(10, 10, 0, mirrored, false);
    refdes->SetLayer(1);
    EXPECT_TRUE(d.AddObject(refdes));
    AddProp(d, *refdes, "^RefDes", "");
    EXPECT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
    const std::string text = ReadWholeFile(path);
    std::vector<std::string> blocks{text};
    for (std::size_t n = 1; n <= layers.size(); ++n) {
        // The search starts at $LayerData so that a like line in an earlier section is not taken
        // for the layer's mark. A block ends where the next layer's begins, the last one at $End.
        const std::size_t a = text.find("\nL" + std::to_string(n) + "\n", text.find("$LayerData"));
        const std::size_t b = n < layers.size() ? text.find("\nL" + std::to_string(n + 1) + "\n", a)
                                                : text.find("\n$End", a);
        blocks.push_back(a == std::string::npos ? std::string() : text.substr(a, b - a));
    }
    CLayerTable& back = NewTable();
    EXPECT_EQ(ReadDesignText(NewContext(back), text + "$LogData\n$End\n"), 1);
    return blocks;
}

// A PADS reference designator goes to the silk screen of its part's side, to the other side's
// when its side has none, and stays on its own layer when the design has no silk screen at all.
TEST_F(PadsPartWrite, AReferenceDesignatorIsNeverLeftWithoutALayer)
{
    struct Case {
        std::vector<std::pair<const char*, int>> layers;
        bool mirrored;
        // The number of the one layer the text must be on, counted from 1 in the order of the
        // list.
        std::size_t textLayer;
    } cases[] = {
        {{{"Mask Top", pxdb::SURF_TOP}, {"Silk Top", pxdb::SURF_TOP}, {"Silk Bot", pxdb::SURF_BOTTOM}}, true, 3},
        {{{"Mask Top", pxdb::SURF_TOP}, {"Silk Top", pxdb::SURF_TOP}, {"Silk Bot", pxdb::SURF_BOTTOM}}, false, 2},
        {{{"Mask Top", pxdb::SURF_TOP}, {"Silk Top", pxdb::SURF_TOP}}, true, 2},
        {{{"Mask Top", pxdb::SURF_TOP}, {"Silk Top", pxdb::SURF_TOP}}, false, 2},
        {{{"Mask Top", pxdb::SURF_TOP}, {"Silk Bot", pxdb::SURF_BOTTOM}}, false, 2},
        {{{"Mask Top", pxdb::SURF_TOP}}, true, 1},
    };
    for (const Case& c : cases) {
        const auto blocks = Blocks(Path("refdes.prdx"), c.layers, c.mirrored);
        // Every layer is checked, so a text written twice fails as well as one left out. In the
        // third case, a mirrored part with only a top silk screen, D5 must be in block 2 and not
        // in block 1.
        for (std::size_t n = 1; n < blocks.size(); ++n)
            EXPECT_EQ(blocks[n].find("D5") != std::string::npos, n == c.textLayer) << n << " " << c.layers.size() << " " << c.mirrored << "\n" << blocks[0];
    }
}

// Layers a PADS file leaves without a side (pcb-rnd's top_mask and bottom_mask) take the side their
// names say when a mirrored part's pads change sides.
TEST_F(PadsPartWrite, UnsidedLayersAreSidedByTheirNamesForMirroredParts)
{
    for (const bool mirrored : {false, true}) {
        const auto blocks = Blocks(Path("sides.prdx"), {{"top_mask", pxdb::SURF_NONE}, {"bottom_mask", pxdb::SURF_NONE}}, mirrored);
        // The whole text and two layers; the checks below index up to 2, so a shorter result has
        // to stop the test here.
        ASSERT_EQ(blocks.size(), 3u);
        // Only the pad (D1) is checked. It starts on layer 1, top_mask, and must be in exactly one
        // of the two blocks.
        EXPECT_EQ(blocks[1].find("D1") != std::string::npos, !mirrored) << blocks[0];
        EXPECT_EQ(blocks[2].find("D1") != std::string::npos, mirrored) << blocks[0];
    }
}

// The holes a PADS pad stack holds as bare diameters are drilled: one plated tool per diameter
// after the design's own tools (or the design's plated tool of that size), the hits on the
// design's drill layer, or on one made for them; a via's hit is marked as a via's.
TEST_F(WriterTest, PadsHolesAreDrilledWithAToolPerDiameter)
{
    for (const bool ownDrillLayer : {false, true}) {
        pxdb::CPcbDomain d;
        Format(d, SF_PADS);
        AddLayer(d, "Top", pxdb::LU_COMPONENT, pxdb::SURF_TOP);
        AddLayer(d, "Bottom", pxdb::LU_COMPONENT, pxdb::SURF_BOTTOM);
        if (ownDrillLayer)
            AddLayer(d, "Drill Drawing", pxdb::LU_DRILL, pxdb::SURF_NONE);
        // Tool 4 has the via's diameter and is plated, so it can be reused. Tool 7 has the pin's
        // diameter but is not plated; being the highest number, it makes the new tool 8.
        AddTool(d, 4, false, 50800);
        AddTool(d, 7, true, 88900);
        auto holed = [&](const char* name, int diameter) {
            pxdb::CPadStack* stack = RoundStack(d, name, 152400, 1);
            // The hole is a bare diameter with no tool named, so the writer has to find or make
            // one. The pad around it, 152400 wide, is larger than both diameters used.
            auto* hole = new pxdb::CSimpleHole(diameter, 0, 0);
            EXPECT_TRUE(d.AddObject(hole));
            stack->AddChild(hole);
            return stack;
        };
        auto* pin = new pxdb::CFootprintPin(StringId("1"));
        SetObj(*pin, pxdb::PropId::PadStack, holed("PIN", 88900));
        ASSERT_TRUE(d.AddObject(pin));
        auto* fp = new pxdb::CFootprint(StringId("F"));
        SetObj(*fp, pxdb::PropId::FootprintPins, pin);
        ASSERT_TRUE(d.AddObject(fp));
        auto* comp = new pxdb::CComp(StringId("J1"));
        SetObj(*comp, pxdb::PropId::Footprint, fp);
        comp->GetLoc() = CTransform(100000, 0, 0, false, false);
        ASSERT_TRUE(d.AddObject(comp));
        auto* net = new pxdb::CNet(StringId("GND"));
        // Ties the component's pin to GND. It has no position of its own set: the hit is expected
        // at the component's, x = 100000.
        auto* pinPad = new pxdb::CNetPad(StringId("J1.1"), pxdb::CNetPad::NPU_COMPONENT_PIN);
        SetObj(*pinPad, pxdb::PropId::Comp, comp);
        SetObj(*pinPad, pxdb::PropId::PinOrPadStack, pin);
        ASSERT_TRUE(d.AddObject(pinPad));
        net->AddChild(pinPad);
        auto* via = new pxdb::CNetPad(StringId("Via"), pxdb::CNetPad::NPU_VIA);
        via->GetLoc() = CTransform(200000, 0, 0, false, false);
        SetObj(*via, pxdb::PropId::PinOrPadStack, holed("VIA", 50800));
        ASSERT_TRUE(d.AddObject(via));
        net->AddChild(via);
        ASSERT_TRUE(d.AddObject(net));
        const std::string path = Path("holes.prdx");
        ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
        const std::string text = ReadWholeFile(path);
        // The design's plated 0.508 mm tool is taken; its 0.889 mm one is not plated: a new one.
        EXPECT_NE(text.find("\t\tT8 Drill  Plated 15b44"), std::string::npos) << text;
        // Two diameters, but only one new tool: a T9 would mean that the via's hole did not find
        // tool 4.
        EXPECT_EQ(text.find("\t\tT9 "), std::string::npos) << text;
        // The domain itself is asked, after the write: when the design has no drill layer, the
        // writer adds one to it as layer 3, named Drill.
        ASSERT_NE(d.GetLayer(3), nullptr) << text;
        EXPECT_EQ(Str(d.GetLayer(3)->GetName()), ownDrillLayer ? "Drill Drawing" : "Drill");
        const std::size_t l3 = text.find("\nL3\n", text.find("$LayerData"));
        ASSERT_NE(l3, std::string::npos) << text;
        const std::string drill = text.substr(l3, text.find("\n$End", l3) - l3);
        // Both hits are in net 1: T8 at 186a0 (100000) for the pin, then T4 at 30d40 (200000) for
        // the via. Only the via's hit is followed by the ^VIA property.
        EXPECT_NE(drill.find("T8\nN1\nD6\n186a0 0\nT4\n30d40 0\nP I \"^VIA\" 1"), std::string::npos) << drill;
        CLayerTable& back = NewTable();
        EXPECT_EQ(ReadDesignText(NewContext(back), text + "$LogData\n$End\n"), 1);
    }
}
