// Pads and slots of a layer's sets; pad stacks and what the step build makes of them.
#include "BuildTestSupport.h"
#include "libs/ipc2581/PadStacks.h"

using namespace ipctest;
using Pads = Ipc2581Test;

namespace {

// The order of this table matters: the build tests expect TOP as layer 1, BOT as layer 4 and the
// drill layer D as layer 5. Inserting or reordering an entry shifts those numbers.
const char* const kPadLayers = "<Layer name=\"TOP\" layerFunction=\"CONDUCTOR\" side=\"TOP\"/>"
                               "<Layer name=\"L2\" layerFunction=\"CONDUCTOR\" side=\"INTERNAL\"/>"
                               "<Layer name=\"L3\" layerFunction=\"CONDUCTOR\" side=\"INTERNAL\"/>"
                               "<Layer name=\"BOT\" layerFunction=\"CONDUCTOR\" side=\"BOTTOM\"/>"
                               "<Layer name=\"D\" layerFunction=\"DRILL\" side=\"ALL\"/>";

// Filters the step's features by dynamic type and keeps their order, so index 0 is the first pad
// made. The result holds the step's own pointers, not copies, so it must not outlive those
// features.
std::vector<Mivvet::CPadFeature*> PadsOf(Mivvet::COffspringStep* s)
{
    std::vector<Mivvet::CPadFeature*> out;
    for (Mivvet::CFeature* f : s->features)
        if (auto* p = dynamic_cast<Mivvet::CPadFeature*>(f))
            out.push_back(p);
    return out;
}

}  // namespace

// A single Set carries net, usage, tool and geometry as attributes, and its pads are expected to
// take them over. It has three children but gives two pads, because a pad comes only with a
// primitive reference.
TEST_F(Pads, PadFeaturesTakeTheSetsAndTheirChildren)
{
    const std::string step = std::string(kPadLayers) +
        "<Step name=\"s\"><LayerFeature layerRef=\"TOP\">"
        "<Set net=\"N1\" padUsage=\"VIA\" testPoint=\"true\" plate=\"TRUE\" toolIdRef=\"T9\" geometry=\"g\">"
        "<Pad pin=\"7\" padstackDefRef=\"PS\"><Xform rotation=\"90\" mirror=\"true\" xOffset=\"0.1\"/>"
        "<Location x=\"1\" y=\"2\"/><StandardPrimitiveRef id=\"C\"/>"
        "<PinRef componentRef=\"U1\" pin=\"3\" title=\"A\"/></Pad>"
        "<GlobalFiducial><StandardPrimitiveRef id=\"C\"/></GlobalFiducial>"
        "<Pad><Location x=\"5\" y=\"5\"/></Pad>"  // no primitive: nothing
        "</Set></LayerFeature></Step>";
    // The step text only refers to C, so the circle has to be supplied through this callback;
    // without it the references would have nothing to resolve to.
    Built b(RevDoc("B", step), [](Built& x) { x.Circle("C", 1000); });
    Mivvet::COffspringStep* s = b.h().FindStep(StringId("s"));
    ASSERT_NE(s, nullptr);
    const auto pads = PadsOf(s);
    // Fatal on purpose, since the checks below index into the vector.
    ASSERT_EQ(pads.size(), 2u);
    const Mivvet::CPadFeature& p = *pads[0];
    EXPECT_EQ(p.aperture, b.h().FindPrimitiveAperture(StringId("C")));
    // One document unit is 100000 database units here, so x=1, y=2 becomes (100000, 200000). The
    // Xform offset is not added in: it stays apart in the placement, where 0.1 gives 10000.
    EXPECT_EQ(p.location, TPt<int>(100000, 200000));
    // Angles are held in thousandths of a degree, so 90 becomes 90000.
    EXPECT_EQ(p.placement.rotation, 90000);
    EXPECT_TRUE(p.placement.mirror);
    EXPECT_EQ(p.placement.x, 10000);
    EXPECT_STREQ(StringPtr(p.compRef), "U1");
    EXPECT_STREQ(StringPtr(p.pin), "3");  // the PinRef's, over the attribute
    EXPECT_STREQ(StringPtr(p.pinTitle), "A");
    EXPECT_STREQ(StringPtr(p.padstackDefRef), "PS");
    EXPECT_STREQ(StringPtr(p.net), "N1");
    EXPECT_STREQ(StringPtr(p.layer), "TOP");
    EXPECT_EQ(p.padUsage, 2);
    EXPECT_EQ(p.flags, 3);
    EXPECT_STREQ(StringPtr(p.toolRef), "T9");
    EXPECT_STREQ(StringPtr(p.geometry), "g");
    // The fiducial has no Location and therefore sits at the origin. It does not inherit the
    // location of the pad before it.
    EXPECT_EQ(pads[1]->location, TPt<int>(0, 0));
}

// The same step is read under four revisions, because the revision decides which of the Pad's two
// attributes are taken.
TEST_F(Pads, PinAndPadStackReferenceByRevision)
{
    const std::string step = "<Layer name=\"TOP\"/><Step name=\"s\"><LayerFeature layerRef=\"TOP\"><Set>"
                             "<Pad pin=\"7\" padstackDefRef=\"PS\"><StandardPrimitiveRef id=\"C\"/></Pad>"
                             "</Set></LayerFeature></Step>";
    // An empty revision takes the pin and ignores the pad stack reference, A takes neither, and B
    // and B1 take only the reference. An empty string in a row means that the field must be unset
    // or empty.
    const struct {
        const char* revision;
        const char* pin;
        const char* padstack;
    } cases[] = {{"", "7", ""}, {"A", "", ""}, {"B", "", "PS"}, {"B1", "", "PS"}};
    for (const auto& c : cases) {
        Built b(RevDoc(c.revision, step), [](Built& x) { x.Circle("C", 10); });
        const auto pads = PadsOf(b.h().FindStep(StringId("s")));
        // The revision is streamed into the message because the loop would otherwise not tell
        // which row failed. A failure here also ends the test, so later rows are not run.
        ASSERT_EQ(pads.size(), 1u) << c.revision;
        // An unset reference is turned into an empty string first, so the comparison always has
        // two strings to work on.
        EXPECT_STREQ(pads[0]->pin ? StringPtr(pads[0]->pin) : "", c.pin) << c.revision;
        EXPECT_STREQ(pads[0]->padstackDefRef ? StringPtr(pads[0]->padstackDefRef) : "", c.padstack) << c.revision;
    }
}

// Calls the slot handler directly with a hand-made context instead of parsing XML, which gives
// exact control over the number of corners. That number alone decides between a slot line and a
// plain polyline.
TEST_F(Pads, SlotOutlinesOfSevenCornersBecomeSlotLines)
{
    Built b(RevDoc("C", "<Layer name=\"D\" layerFunction=\"DRILL\"/><Step name=\"s\"/>"));
    Mivvet::COffspringStep* s = b.h().FindStep(StringId("s"));
    // The context stands in for what the enclosing elements would have gathered: layer, net,
    // geometry and the slot's attributes. It is filled before the handler is constructed from it.
    Mivvet::CHandlerContext c = StepContext(b.h(), s);
    c.layer = StringId("D");
    c.net = StringId("N");
    c.geometry = "slot";
    // These two attributes come back in the drill tool checked below: PLATED as plating 1, and the
    // tolerance 0.01 as 1000 database units.
    c.attributes.Add(StringId("platingStatus"), "PLATED");
    c.attributes.Add(StringId("plusTol"), "0.01");
    Mivvet::CSlotElementHandler slot(c);

    // 1000 wide and 300 high around (5000, 5000): the slot runs along x, 300 wide.
    auto outline = [](int w, int h, std::size_t n) {
        Mivvet::CPolylineFeature p;
        // For w = 1000 and h = 300 the corners span x from 4500 to 5500 and y from 4850 to 5150.
        // The sizes are even, so halving loses nothing.
        const int x1 = 5000 - w / 2, x2 = 5000 + w / 2, y1 = 5000 - h / 2, y2 = 5000 + h / 2;
        // The first five points already close the rectangle and the rest repeat the start.
        // Outlines of six, seven and eight corners thus have the same form and differ only in
        // count; n must not exceed the eight points listed.
        const TPt<int> pts[] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}, {x1, y1}, {x1, y1}, {x1, y1}};
        for (std::size_t i = 0; i < n; ++i)
            p.corners.emplace_back(pts[i]);
        p.net = StringId("N");
        p.layer = StringId("D");
        return p;
    };
    Mivvet::CPolylineFeature seven = outline(1000, 300, 7);
    slot.AddPolyline(seven);
    // The same slot turned by a quarter, to show that the longer side chooses the direction and
    // the shorter one the tool.
    Mivvet::CPolylineFeature upright = outline(300, 1000, 7);
    slot.AddPolyline(upright);
    // One corner fewer and one more than seven: the rectangle is identical, yet both must stay
    // polylines.
    Mivvet::CPolylineFeature six = outline(1000, 300, 6), eight = outline(1000, 300, 8);
    slot.AddPolyline(six);
    slot.AddPolyline(eight);

    // Four outlines in, four features out, in the order they were added. The indexes below rely on
    // that.
    ASSERT_EQ(s->features.size(), 4u);
    auto* line = dynamic_cast<Mivvet::CLineFeature*>(s->features[0]);
    ASSERT_NE(line, nullptr);
    // The line is shortened by half the tool width at both ends: (1000 - 300) / 2 = 350 to either
    // side of the centre. A round tool 300 wide then reaches 4500 and 5500 again.
    EXPECT_EQ(line->start, TPt<int>(5000 - 350, 5000));
    EXPECT_EQ(line->end, TPt<int>(5000 + 350, 5000));
    EXPECT_TRUE(line->slot);
    EXPECT_STREQ(StringPtr(line->geometry), "slot");
    ASSERT_NE(line->aperture, nullptr);
    EXPECT_STREQ(StringPtr(line->aperture->GetName()), "T1");
    // The tool's diameter is the slot's short side. Using at() makes a missing tool fail with an
    // exception instead of reading past the end.
    const Mivvet::CHoleDrillTool& tool = b.h().GetHoleDrillTools().at(0);
    EXPECT_EQ(tool.diameter, 300);
    EXPECT_EQ(tool.tolPlus, 1000);
    EXPECT_EQ(tool.plating, 1);
    auto* up = dynamic_cast<Mivvet::CLineFeature*>(s->features[1]);
    ASSERT_NE(up, nullptr);
    // For the upright slot x stays at 5000 and the 350 is applied to y.
    EXPECT_EQ(up->start, TPt<int>(5000, 5000 - 350));
    EXPECT_EQ(up->end, TPt<int>(5000, 5000 + 350));
    EXPECT_EQ(up->aperture, line->aperture);  // the same tool
    EXPECT_STREQ(s->features[2]->GetClassName(), "CPolylineFeature");
    EXPECT_STREQ(s->features[3]->GetClassName(), "CPolylineFeature");
}

// ---- pad stacks --------------------------------------------------------------------------

TEST_F(Pads, PadStackNamesPositionAndNet)
{
    // A hole and two pads at (10, 10): the instance there, its children at (0, 0).
    const std::string step = std::string(kPadLayers) +
        "<Step name=\"s\">"
        "<PadStack net=\"GND\"><LayerHole name=\"h\" diameter=\"0.3\" platingStatus=\"PLATED\" x=\"0.0001\" "
        "y=\"0.0001\"><Span fromLayer=\"TOP\" toLayer=\"BOT\"/></LayerHole></PadStack>"
        "<PadStack><LayerHole name=\"h\" diameter=\"0.3\" x=\"0.0001\" y=\"0.0001\"/>"
        "<LayerPad layerRef=\"TOP\"><Location x=\"0.0001\" y=\"0.0001\"/><StandardPrimitiveRef id=\"C\"/></LayerPad>"
        "<LayerPad layerRef=\"BOT\"><Location x=\"0.0001\" y=\"0.0001\"/><StandardPrimitiveRef id=\"C\"/></LayerPad>"
        "</PadStack>"
        "<PadStack><LayerPad layerRef=\"TOP\"><Location x=\"0.00005\" y=\"0.00005\"/><StandardPrimitiveRef id=\"C\"/>"
        "</LayerPad><LayerPad layerRef=\"TOP\"><Xform rotation=\"45\" mirror=\"TRUE\"/><Location x=\"0.00007\" "
        "y=\"0.00007\"/><StandardPrimitiveRef id=\"C\"/></LayerPad></PadStack>"
        "</Step>";
    // At 100000 units per document unit, 0.0001 becomes 10, 0.00005 becomes 5 and 0.00007 becomes
    // 7. These are the small positions checked below.
    Built b(RevDoc("C", step), [](Built& x) { x.Circle("C", 500); });
    ASSERT_TRUE(b.Build("s"));
    pxdb::CPcbDomain* d = b.d();

    // One counter numbers stacks, pads and instances together, and a net is appended to the
    // stack's name. Here the stack takes 0 and its instance 1; the hole keeps its own name and
    // uses no number.
    auto* gnd = NamedObject<pxdb::CPadStack>(d, "PadStack_0_GND");
    ASSERT_NE(gnd, nullptr);
    auto* inst = NamedObject<pxdb::CInstance>(d, "PadStackInstance_1");
    ASSERT_NE(inst, nullptr);
    // The position and the net are on the instance, which points back to the stack that holds the
    // geometry.
    EXPECT_EQ(inst->GetObjectA(), gnd);
    EXPECT_EQ(UserProp(inst, "^NET"), "GND");
    EXPECT_EQ(inst->GetLoc().GetOrigin(), TPt<int>(10, 10));
    auto hole = gnd->GetFirstHole();
    ASSERT_TRUE(hole);
    auto* h = dynamic_cast<pxdb::CHole*>(*hole);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(StringPtr(h->GetName()), "h");
    // The hole was given at (10, 10), but the instance already carries that offset. Keeping it in
    // the child too would apply it twice.
    EXPECT_EQ(h->GetLoc().GetOrigin(), TPt<int>(0, 0));
    EXPECT_EQ(h->GetDrillTool(), 1);
    EXPECT_EQ(h->GetLayer(), 5);  // the drill layer
    EXPECT_EQ(h->GetHoleType(), 1);
    ASSERT_NE(h->GetPrimitive(), nullptr);
    // The hole's primitive is as wide as the drill: 0.3 becomes 30000.
    EXPECT_EQ(h->GetPrimitive()->GetWidth(), 30000);
    EXPECT_EQ(UserProp(h, "^SequenceNumber"), "0");

    // The next stack continues the counters: its pads are C_O3 and C_O4.
    auto* second = NamedObject<pxdb::CPadStack>(d, "PadStack_2");
    ASSERT_NE(second, nullptr);
    std::vector<pxdb::CNamedEntity*> pads;
    for (auto p = second->GetFirstPad(); p; ++p)
        pads.push_back(*p);
    ASSERT_EQ(pads.size(), 2u);
    EXPECT_STREQ(StringPtr(pads[0]->GetName()), "C_O3");
    EXPECT_STREQ(StringPtr(pads[1]->GetName()), "C_O4");
    auto* top = dynamic_cast<pxdb::CPrimitive*>(pads[0]);
    ASSERT_NE(top, nullptr);
    // The pad was given at the same point as the stack's hole, so its relative position is zero.
    EXPECT_EQ(top->GetLoc().GetOrigin(), TPt<int>(0, 0));
    EXPECT_EQ(top->GetLayer(), 1);
    EXPECT_EQ(pads[1]->GetLayer(), 4);
    EXPECT_EQ(top->GetWidth(), 500);
    // The sequence number runs on across stacks and differs from the number in the name: the first
    // stack's hole has 0, and this pad has 2 although it is called C_O3.
    EXPECT_EQ(UserProp(top, "^SequenceNumber"), "2");
    // The instance is numbered after its pads: stack 2, pads 3 and 4, instance 5. This stack has
    // no net, hence no suffix on its name.
    EXPECT_NE(NamedObject<pxdb::CInstance>(d, "PadStackInstance_5"), nullptr);

    // No hole: placed at the first pad; the second pad relative to it.
    auto* third = NamedObject<pxdb::CPadStack>(d, "PadStack_6");
    ASSERT_NE(third, nullptr);
    pads.clear();
    for (auto p = third->GetFirstPad(); p; ++p)
        pads.push_back(*p);
    ASSERT_EQ(pads.size(), 2u);
    auto* moved = dynamic_cast<pxdb::CPrimitive*>(pads[1]);
    // The first pad at 5 is the stack's origin, so the second one at 7 ends up at 7 - 5 = 2 on
    // both axes.
    EXPECT_EQ(moved->GetLoc().GetOrigin(), TPt<int>(2, 2));
    EXPECT_EQ(moved->GetAngle(), 45000);
    // The attribute was written TRUE here and true in the first test; both spellings mirror.
    EXPECT_TRUE(moved->GetLoc().GetMirrorX());
    auto* thirdInst = NamedObject<pxdb::CInstance>(d, "PadStackInstance_9");
    ASSERT_NE(thirdInst, nullptr);
    EXPECT_EQ(thirdInst->GetLoc().GetOrigin(), TPt<int>(5, 5));
    // The dictionary's primitive keeps its own name.
    EXPECT_STREQ(StringPtr(b.h().FindPrimitiveAperture(StringId("C"))->GetEntity()->GetName()), "C");
}

// A bad hole or pad is skipped with a log entry, while the rest of its stack is still built and
// placed.
TEST_F(Pads, PadStackProblemsAreLoggedAndTheStackStillMade)
{
    const std::string step = std::string(kPadLayers) +
        "<Step name=\"s\">"
        "<PadStack><LayerHole name=\"h\" diameter=\"0.3\"><Span fromLayer=\"L2\" toLayer=\"L3\"/></LayerHole>"
        "<LayerPad layerRef=\"NOPE\" pin=\"1\"><StandardPrimitiveRef id=\"C\"/></LayerPad>"
        "<LayerPad layerRef=\"TOP\"><StandardPrimitiveRef id=\"C\"/></LayerPad></PadStack>"
        "<PadStack/>"
        "</Step>";
    Built b(RevDoc("C", step), [](Built& x) { x.Circle("C", 500); });
    ASSERT_TRUE(b.Build("s"));
    pxdb::CPcbDomain* d = b.d();
    // The drill layer D takes the hole from TOP to BOT in the test above, but it does not match a
    // span between the inner layers L2 and L3.
    EXPECT_TRUE(HasLog(d, "PadStack/LayerHole not instantiated - drill layer not defined for span: L2 - L3"));
    EXPECT_TRUE(HasLog(d, "PadStack/LayerPad not instantiated - Layer ref of undefined layer: NOPE"));
    auto* stack = NamedObject<pxdb::CPadStack>(d, "PadStack_0");
    ASSERT_NE(stack, nullptr);
    EXPECT_FALSE(stack->GetFirstHole());
    int pads = 0;
    for (auto p = stack->GetFirstPad(); p; ++p)
        ++pads;
    // Only the pad on TOP is left; the one on the unknown layer was dropped.
    EXPECT_EQ(pads, 1);
    // The empty pad stack makes nothing.
    EXPECT_EQ(ObjectsOf<pxdb::CPadStack>(d).size(), 1u);
    EXPECT_EQ(ObjectsOf<pxdb::CInstance>(d).size(), 1u);
}

// Fills a pad stack record by hand, so that it can hold apertures the XML tests do not use:
// unnamed shapes, a named shape, none at all, and one whose content is not a valid pad.
TEST_F(Pads, PadStackPadsOfEveryKind)
{
    Built b(RevDoc("C", std::string(kPadLayers) + "<Step name=\"s\"/>"));
    // Building the empty step sets up the domain and its layers without using up a number, so the
    // stack below still starts at 0.
    ASSERT_TRUE(b.Build("s"));
    pxdb::CAperture* s1 = b.Shape(nullptr, 100);
    pxdb::CAperture* s2 = b.Shape(nullptr, 200);
    pxdb::CAperture* named = b.Shape("SH", 300);
    auto* odd = new pxdb::CAperture(StringId("odd"));  // an aperture of an aperture
    auto* inner = new pxdb::CAperture(StringId("inner"));
    Mivvet::SetProp(odd, 242, pxdb::VARIABLE::Object(inner));

    Mivvet::CPadStackFeature record;
    // The pins are distinct because the log messages end in the pin, which tells which pad was
    // refused.
    auto pad = [&](pxdb::CAperture* ap, const char* pin, const char* layer) {
        auto p = std::make_unique<Mivvet::CPadFeature>();
        p->aperture = ap;
        p->pin = StringId(pin);
        p->layer = StringId(layer);
        p->placement.rotation = 90000;
        record.pads.push_back(std::move(p));
    };
    pad(s1, "1", "TOP");
    pad(s2, "2", "BOT");
    pad(named, "3", "TOP");
    pad(nullptr, "4", "TOP");
    pad(odd, "5", "TOP");
    // Still succeeds although two of the five pads are refused, since the other three make a
    // usable stack.
    EXPECT_TRUE(b.h().InstantiatePadStack(record));
    pxdb::CPcbDomain* d = b.d();
    EXPECT_TRUE(HasLog(d, "PadStack/LayerPad not instantiated - missing symbol assignment: 4"));
    EXPECT_TRUE(HasLog(d, "PadStack/LayerPad not instantiated - unexpected type of pad: 5"));
    auto* stack = NamedObject<pxdb::CPadStack>(d, "PadStack_0");
    ASSERT_NE(stack, nullptr);
    std::vector<pxdb::CShape*> shapes;
    for (auto p = stack->GetFirstPad(); p; ++p)
        shapes.push_back(dynamic_cast<pxdb::CShape*>(*p));
    ASSERT_EQ(shapes.size(), 3u);
    // Unnamed shapes are named by the counter, which they do not advance.
    EXPECT_STREQ(StringPtr(shapes[0]->GetName()), "Shape_1");
    // The same name as the first one: the stack took 0, and the counter stays at 1 while the
    // shapes are named.
    EXPECT_STREQ(StringPtr(shapes[1]->GetName()), "Shape_1");
    EXPECT_STREQ(StringPtr(shapes[2]->GetName()), "SH");
    EXPECT_EQ(shapes[1]->GetLayer(), 4);
    EXPECT_EQ(shapes[1]->GetLoc().GetAngle(), 90000);
    EXPECT_EQ(GetInt(shapes[1], pxdb::PropId::Usage), 5);
    auto child = shapes[1]->GetFirstChild();
    ASSERT_TRUE(child);
    // The layer is set on the shape's child as well as on the shape itself.
    EXPECT_EQ((*child)->GetLayer(), 4);
    EXPECT_NE(*child, b.keep[1].get());  // a copy in the domain
    // This also shows that the shapes left the counter alone: the instance gets 1, directly after
    // the stack's 0.
    EXPECT_NE(NamedObject<pxdb::CInstance>(d, "PadStackInstance_1"), nullptr);
    delete inner;
    // The property still refers to the aperture just deleted, so it is cleared before its holder
    // is destroyed.
    Mivvet::SetProp(odd, 242, pxdb::VARIABLE::Object(nullptr));
    delete odd;
}

// The record is examined between parsing and building, as the build empties the step's list of pad
// stacks.
TEST_F(Pads, SecondLayerHoleWinsAndLateLocationsChangeNothing)
{
    const std::string step = std::string(kPadLayers) +
        "<Step name=\"s\">"
        "<PadStack><LayerHole name=\"a\" diameter=\"0.1\"/><LayerHole name=\"b\" diameter=\"0.2\" x=\"0.001\"/>"
        "<LayerPad layerRef=\"TOP\"><StandardPrimitiveRef id=\"C\"/><Location x=\"1\" y=\"1\"/></LayerPad>"
        "</PadStack></Step>";
    Built b(RevDoc("C", step), [](Built& x) { x.Circle("C", 500); });
    Mivvet::COffspringStep* s = b.h().FindStep(StringId("s"));
    ASSERT_EQ(s->padStackFeatures.size(), 1u);
    auto* record = dynamic_cast<Mivvet::CPadStackFeature*>(s->padStackFeatures[0]);
    ASSERT_NE(record, nullptr);
    // A record has room for one hole, so the second LayerHole replaces the first, including its
    // position: 0.001 becomes 100.
    EXPECT_EQ(record->hole.name, "b");
    EXPECT_EQ(record->hole.centre, TPt<int>(100, 0));
    ASSERT_EQ(record->pads.size(), 1u);
    // The Location follows the primitive reference here, and by then the pad has been recorded. In
    // the tests above it comes first and does count.
    EXPECT_EQ(record->pads[0]->location, TPt<int>(0, 0));
    EXPECT_EQ(b.h().GetHoleDrillTools().size(), 2u);  // both holes asked for their tools
    ASSERT_TRUE(b.Build("s"));
    EXPECT_TRUE(s->padStackFeatures.empty());
}

TEST_F(Pads, FeaturesAndUserEntriesMakePadsOfTheirPrimitive)
{
    Built b(RevDoc("C", "<Layer name=\"TOP\"/><Step name=\"s\"/>"));
    Mivvet::COffspringStep* s = b.h().FindStep(StringId("s"));
    pxdb::CAperture* ap = b.Circle("C", 10);
    Mivvet::CHandlerContext c = StepContext(b.h(), s);
    c.layer = StringId("TOP");
    c.net = StringId("N");
    // The datum is used only when no locations are passed: the single pad then lies at its
    // negative, (-100, -200). Locations that are passed are taken as they are.
    c.datumX = 100;
    c.datumY = 200;
    c.polarity = 2;
    pxdb::CUserProp prop(StringId("dazA"));
    prop.SetValue(StringId("B"));
    c.userProps.AddTail(prop);
    Mivvet::CXform placement;
    placement.rotation = 45000;
    placement.scale = 2.0;
    // An empty list still makes one pad, and the second call makes one per point, so the step ends
    // up with three.
    Mivvet::AddFeaturesPads(c, ap, placement, {});
    Mivvet::AddFeaturesPads(c, ap, placement, {TPt<int>(1, 2), TPt<int>(3, 4)});
    ASSERT_EQ(s->features.size(), 3u);
    const TPt<int> expect[] = {{-100, -200}, {1, 2}, {3, 4}};
    for (std::size_t i = 0; i < 3; ++i) {
        auto* p = dynamic_cast<Mivvet::CPadFeature*>(s->features[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->location, expect[i]);
        EXPECT_FALSE(p->positive);
        EXPECT_EQ(p->placement.rotation, 45000);
        EXPECT_DOUBLE_EQ(p->placement.scale, 2.0);
        EXPECT_STREQ(StringPtr(p->net), "N");
        ASSERT_NE(p->GetUserProps(), nullptr);
        // A count of one for all three pads shows that the property is neither lost nor piled up
        // from pad to pad.
        EXPECT_EQ(p->GetUserProps()->GetCount(), 1);
    }
    c.step = nullptr;  // outside a step nothing is made
    Mivvet::AddFeaturesPads(c, ap, placement, {});
    EXPECT_EQ(s->features.size(), 3u);

    c.polarity = 1;
    // Works although the step is null, because the pad is returned to the caller instead of being
    // added to a step. The datum has no effect on its location, and its placement keeps the
    // default scale.
    auto entry = Mivvet::MakeUserEntryPad(c, ap);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->location, TPt<int>(0, 0));
    // Polarity 1 gives a negative pad here, while the pads made by AddFeaturesPads above were
    // negative with polarity 2.
    EXPECT_FALSE(entry->positive);
    EXPECT_DOUBLE_EQ(entry->placement.scale, 1.0);
    EXPECT_EQ(entry->aperture, ap);
    EXPECT_EQ(Mivvet::MakeUserEntryPad(c, nullptr), nullptr);
}
