// Features collected per location, datum, profile and step repeats, and the step build that
// places a step's features into its layers.
#include <cstring>

#include "Ipc2581TestSupport.h"
#include "libs/ipc2581/Handlers.h"
#include "pxdb/Geometry.h"
#include "pxdb/Nets.h"

using namespace ipctest;
using StepBuild = Ipc2581Test;

namespace {

// Where this stands as the first layer of a document, TOP is layer 1, which the names
// Layer_1_Orphans below rely on.
const char* kTopLayer = "<Layer name=\"TOP\" layerFunction=\"CONDUCTOR\" side=\"TOP\"/>";

// The attributes are pasted directly behind "<Set", so a non-empty argument must begin with a
// blank, as in " net=\"N1\"". The reference to W resolves in documents made by MicronDoc, which
// defines it.
std::string LineSet(const std::string& setAttributes, const std::string& features)
{
    return "<LayerFeature layerRef=\"TOP\"><Set" + setAttributes + "><LineDescRef id=\"W\"/><Features>" + features +
        "</Features></Set></LayerFeature>";
}

// A line description W (5 microns, round) and the given CadData, in microns.
std::string MicronDoc(const std::string& cadData, const std::string& header = "")
{
    // One micron is 100 database units, so the coordinates of these tests appear times 100 in the
    // expected values, and the line width of 5 becomes 500.
    return Doc(cadData, header, "MICRON",
               "<DictionaryLineDesc units=\"MICRON\"><EntryLineDesc id=\"W\"><LineDesc lineWidth=\"5\" "
               "lineEnd=\"ROUND\"/></EntryLineDesc></DictionaryLineDesc>");
}

// Copies the list of pointers, not the records, so the tests look at the step's own features in
// the order they were read. A step number out of range throws from at().
std::vector<Mivvet::CFeature*> FeaturesOf(Pass& p, int step = 0)
{
    return p.h().GetSteps().at((std::size_t)step)->features;
}

// Both the class and the name must match, and the first such object wins. Null means that there is
// none, so callers check the result before using it, or expect null where an object must not
// exist.
template <class T>
T* Named(pxdb::CPcbDomain* d, const std::string& name)
{
    // A text without a string id can't be the name of any object, so the walk is skipped.
    const STRID id = StringPresent(name);
    if (!id)
        return nullptr;
    pxdb::CFilteredIter it = d->GetFirstObject();
    for (const pxdb::ObjEntry* e = it(); e; e = ++it)
        if (auto* t = dynamic_cast<T*>(e->obj); t && t->GetName() == id)
            return t;
    return nullptr;
}

// A null polygon gives an empty list, which makes the comparison fail instead of crashing the
// test.
std::vector<TPt<int>> CornersOf(pxdb::CPolygon* poly)
{
    std::vector<TPt<int>> out;
    for (int i = 0; poly && i < poly->CornerCount(); ++i)
        out.push_back(poly->GetCrn(i)->GetLoc());
    return out;
}

}  // namespace

// Two locations give two copies of the line, and the set without a location gives one, so three
// records are expected. The stored start is location plus start minus datum.
TEST_F(StepBuild, EachLocationGetsACopyLessTheDatum)
{
    Pass p(MicronDoc(std::string(kTopLayer) + "<Step name=\"s\"><Datum x=\"1\" y=\"2\"/>" +
                     LineSet("",
                             "<Location x=\"10\" y=\"0\"/><Location x=\"20\" y=\"5\"/>"
                             "<Line startX=\"0\" startY=\"0\" endX=\"5\" endY=\"0\"/>") +
                     LineSet(" net=\"N1\"", "<Line startX=\"0\" startY=\"0\" endX=\"5\" endY=\"0\"/>") + "</Step>"));
    const auto f = FeaturesOf(p);
    ASSERT_EQ(f.size(), 3u);
    const auto* a = dynamic_cast<Mivvet::CLineFeature*>(f[0]);
    const auto* b = dynamic_cast<Mivvet::CLineFeature*>(f[1]);
    const auto* c = dynamic_cast<Mivvet::CLineFeature*>(f[2]);
    ASSERT_TRUE(a && b && c);
    // In microns: (10, 0) + (0, 0) - (1, 2) = (9, -2), which is (900, -200) in database units. The
    // second copy gives (20, 5) - (1, 2) = (19, 3).
    EXPECT_EQ(a->start, TPt<int>(900, -200));
    EXPECT_EQ(a->end, TPt<int>(1400, -200));
    EXPECT_EQ(b->start, TPt<int>(1900, 300));
    // No location: minus the datum.
    EXPECT_EQ(c->start, TPt<int>(-100, -200));
    EXPECT_STREQ(StringPtr(c->net), "N1");
    EXPECT_STREQ(StringPtr(c->layer), "TOP");
    EXPECT_EQ(c->dcode, 10);
}

// The rotation comes first and the offset after it. The other order would give different points,
// which is why the first two sets use both.
TEST_F(StepBuild, AnXformMovesEveryKindOfRecord)
{
    Pass p(MicronDoc(std::string(kTopLayer) + "<Step name=\"s\">" +
                     LineSet("",
                             "<Xform xOffset=\"1\" yOffset=\"0\" rotation=\"90\"/>"
                             "<Line startX=\"1\" startY=\"0\" endX=\"2\" endY=\"0\"/>") +
                     LineSet("",
                             "<Xform xOffset=\"1\" rotation=\"90\"/><Contour><Polygon>"
                             "<PolyBegin x=\"1\" y=\"0\"/><PolyStepSegment x=\"2\" y=\"0\"/>"
                             "<PolyStepSegment x=\"2\" y=\"1\"/></Polygon></Contour>") +
                     LineSet("",
                             "<Xform rotation=\"90\"/><Text textString=\"ab\"><BoundingBox lowerLeftX=\"1\" "
                             "lowerLeftY=\"0\" upperRightX=\"3\" upperRightY=\"1\"/></Text>") +
                     "</Step>"));
    const auto f = FeaturesOf(p);
    ASSERT_EQ(f.size(), 3u);
    const auto* line = dynamic_cast<Mivvet::CLineFeature*>(f[0]);
    ASSERT_NE(line, nullptr);
    // The point (1, 0) turned by 90 degrees is (0, 1), and the offset of (1, 0) makes it (1, 1),
    // or 100 by 100 units. Adding the offset before turning would have given (0, 2).
    EXPECT_EQ(line->start, TPt<int>(100, 100));
    EXPECT_EQ(line->end, TPt<int>(100, 200));
    const auto* contour = dynamic_cast<Mivvet::CContourFeature*>(f[1]);
    ASSERT_NE(contour, nullptr);
    ASSERT_EQ(contour->outline.size(), 3u);
    // The corner (2, 1) turns to (-1, 2) and moves to (0, 2).
    EXPECT_EQ(contour->outline[2].GetLoc(), TPt<int>(0, 200));
    const auto* text = dynamic_cast<Mivvet::CTextFeature*>(f[2]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->location, TPt<int>(0, 100));
    // Angles are kept in thousandths of a degree.
    EXPECT_EQ(text->rotation, 90000);
    // The box keeps the width it had before the turn, 3 - 1 = 2 microns; the turn is recorded in
    // the rotation alone.
    EXPECT_EQ(text->boxWidth, 200);
}

// The V-cut text of a line depends on its layer and on the requirement set it refers to. The same
// line is therefore read with the set, without it, and on a layer that isn't a V-cut layer.
TEST_F(StepBuild, VCutTexts)
{
    const std::string layers = "<Layer name=\"V\" layerFunction=\"V_CUT\"/>";
    const std::string header = "<ReqSet name=\"A\"><V_Cut type=\"ANGLE\"><Property value=\"45\" tolPlus=\"1.5\" "
                               "tolMinus=\"0.5\"/></V_Cut></ReqSet>";
    auto set = [](const std::string& refs) {
        return "<LayerFeature layerRef=\"V\"><Set>" + refs +
            "<Features><Line startX=\"0\" startY=\"0\" endX=\"5\" endY=\"0\"/></Features></Set></LayerFeature>";
    };
    Pass p(MicronDoc(layers + kTopLayer + "<Step name=\"s\">" + set("<SpecRef id=\"A\"/>") + set("") +
                         "<LayerFeature layerRef=\"TOP\"><Set><Features><Line startX=\"0\" startY=\"0\" endX=\"5\" "
                         "endY=\"0\"/></Features></Set></LayerFeature></Step>",
                     header));
    const auto f = FeaturesOf(p);
    ASSERT_EQ(f.size(), 3u);
    // The property's value of 45 degrees is written in thousandths, and its tolerances follow with
    // two decimals. Without a reference the text falls back to 30 degrees and zero tolerances.
    EXPECT_STREQ(StringPtr(static_cast<Mivvet::CLineFeature*>(f[0])->vcut), "45000 1.50 0.50 0 0 0 0 0 0");
    EXPECT_STREQ(StringPtr(static_cast<Mivvet::CLineFeature*>(f[1])->vcut), "30000 0.00 0.00 0 0 0 0 0 0");
    // On the conductor layer there is no text at all, so the id is 0.
    EXPECT_EQ(static_cast<Mivvet::CLineFeature*>(f[2])->vcut, 0u);
}

// The collecting function is called directly with a context made by hand, in which the test fills
// in just the step and the layer.
TEST_F(StepBuild, SevenCornerSlotOutlinesBecomeSlotLines)
{
    Pass p(MicronDoc(std::string(kTopLayer) + "<Step name=\"s\"/>"));
    Mivvet::COffspringStep* step = p.h().GetSteps().at(0).get();
    Mivvet::CHandlerContext c;
    c.step = step;
    c.layer = StringId("TOP");
    // Seven is the number of corners that makes a slot; six and eight test the neighbours on both
    // sides, which must stay polylines.
    for (int corners : {7, 6, 8}) {
        Mivvet::CPolylineFeature outline;
        // The corners 0 to 3 span a box of 1000 by 300, and the remaining ones lie at the origin,
        // so the box is the same for all three counts and the number of corners is the only
        // difference.
        for (int i = 0; i < corners; ++i)
            outline.corners.emplace_back(TPt<int>(i == 1 || i == 2 ? 1000 : 0, i == 2 || i == 3 ? 300 : 0));
        Mivvet::CollectSlotPolyline(p.h(), c, outline);
    }
    ASSERT_EQ(step->features.size(), 3u);
    auto* slot = dynamic_cast<Mivvet::CLineFeature*>(step->features[0]);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->slot);
    // The slot line runs along the middle of the box. Its centre is (500, 150), and half its
    // length is (1000 - 300) / 2 = 350, because the round ends of a stroke 300 wide add 150 on
    // each side.
    EXPECT_EQ(slot->start, TPt<int>(500 - 350, 150));
    EXPECT_EQ(slot->end, TPt<int>(500 + 350, 150));
    ASSERT_NE(slot->aperture, nullptr);
    // The stroke is as wide as the shorter side of the box.
    EXPECT_EQ(dynamic_cast<pxdb::CPrimitive*>(slot->aperture->GetEntity())->GetWidth(), 300);
    EXPECT_NE(dynamic_cast<Mivvet::CPolylineFeature*>(step->features[1]), nullptr);
    EXPECT_NE(dynamic_cast<Mivvet::CPolylineFeature*>(step->features[2]), nullptr);
}

// The step pcb that is repeated isn't in the document. That does no harm here, since the repeats
// are checked as they were read, before any step is built.
TEST_F(StepBuild, StepRepeatAttributesAndPanelProfile)
{
    Pass p(MicronDoc("<Step name=\"pnl\"><Profile><Polygon><PolyBegin x=\"0\" y=\"0\"/><PolyStepSegment x=\"10\" "
                     "y=\"0\"/><PolyStepSegment x=\"10\" y=\"10\"/><PolyStepSegment x=\"0\" y=\"10\"/></Polygon>"
                     "</Profile>"
                     "<StepRepeat stepRef=\"pcb\" x=\"1\" y=\"2\" nx=\"3\" ny=\"4\" dx=\"5\" dy=\"6\" angle=\"90.5\" "
                     "mirror=\"true\"/><StepRepeat stepRef=\"pcb\" angle=\"-0.0004\" mirror=\"1\"/></Step>"));
    Mivvet::COffspringStep* step = p.h().GetSteps().at(0).get();
    ASSERT_EQ(step->stepRepeats.size(), 2u);
    const Mivvet::CStepRepeatFeature* a = step->stepRepeats[0];
    EXPECT_EQ(a->name, "pcb");
    EXPECT_EQ(a->x, 100);
    EXPECT_EQ(a->y, 200);
    EXPECT_EQ(a->nx, 3);
    EXPECT_EQ(a->ny, 4);
    EXPECT_EQ(a->dx, 500);
    EXPECT_EQ(a->dy, 600);
    EXPECT_EQ(a->angle, 90500);
    EXPECT_TRUE(a->mirror);
    // The angle of -0.0004 degrees is -0.4 thousandths, which rounds to 0.
    EXPECT_EQ(step->stepRepeats[1]->angle, 0);
    // The word "true" sets the mirror, "1" does not.
    EXPECT_FALSE(step->stepRepeats[1]->mirror);
    // The profile: a closed 1-mil stroke, moved to the panel profile by the first step repeat.
    ASSERT_EQ(step->features.size(), 1u);
    auto* outline = dynamic_cast<Mivvet::CPolylineFeature*>(step->features[0]);
    ASSERT_NE(outline, nullptr);
    // Four corners of the profile plus the first one again, which closes the outline.
    EXPECT_EQ(outline->corners.size(), 5u);
    EXPECT_STREQ(StringPtr(outline->layer), "PanelProfile");
    // The board profile's layer record exists although the outline has moved away from it.
    ASSERT_NE(p.h().FindLayerRecord(StringId("BoardProfile")), nullptr);
    ASSERT_NE(p.h().FindLayerRecord(StringId("PanelProfile")), nullptr);
    EXPECT_TRUE(p.h().FindLayerRecord(StringId("PanelProfile"))->panelProfile);
}

// A is repeated two times by B and once more by P, yet it must be built once. The domains come in
// the order in which the steps are reached from P: P itself, then B, then A.
TEST_F(StepBuild, PanelsBringTheStepsTheyRepeatOnce)
{
    const std::string text =
        MicronDoc("<Step name=\"A\"/><Step name=\"B\"><StepRepeat stepRef=\"A\"/>"
                  "<StepRepeat stepRef=\"A\" x=\"100\"/></Step>"
                  "<Step name=\"P\"><StepRepeat stepRef=\"B\"/><StepRepeat stepRef=\"A\"/></Step>");
    Domains d;
    ASSERT_TRUE(Read(text, "P", d));
    ASSERT_EQ(d.Count(), 3);
    EXPECT_STREQ(StringPtr(d[0]->GetName()), "P");
    EXPECT_STREQ(StringPtr(d[1]->GetName()), "B");
    EXPECT_STREQ(StringPtr(d[2]->GetName()), "A");
    pxdb::CFilteredIter it = d[1]->GetFirstObject();
    // The panel is expected as the second object of B's domain, so the walk is set to its start
    // and moved on by one.
    it.Rewind();
    ++it;
    auto* panel = dynamic_cast<pxdb::CPanel*>(it.Get());
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetOdbStepHdr().repeats.GetCount(), 2);
    // Both repeats of A are kept in the panel although A is built once; the second has x = 100
    // microns, which is 10,000 units.
    EXPECT_EQ(panel->GetOdbStepHdr().repeats.GetTail()->value->x, 10000);
    EXPECT_STREQ(StringPtr(panel->GetOdbStepHdr().repeats.GetTail()->value->name), "A");
}

// Covers a step that repeats itself directly and one that does so through another step. Without a
// stop, following the repeats would never end.
TEST_F(StepBuild, StepsRepeatingThemselvesFailWithALogLine)
{
    for (const char* steps : {"<Step name=\"P\"><StepRepeat stepRef=\"P\"/></Step>",
                              "<Step name=\"P\"><StepRepeat stepRef=\"Q\"/></Step>"
                              "<Step name=\"Q\"><StepRepeat stepRef=\"P\"/></Step>"}) {
        Domains d;
        EXPECT_FALSE(Read(MicronDoc(steps), "P", d)) << steps;
        // A failed read still leaves at least one domain behind, and the message is looked for in
        // the logs of these domains.
        ASSERT_GE(d.Count(), 1);
        // The logs of all domains are joined, so the test doesn't depend on which of them got the
        // line. In both cases it names P: going from P to Q and back, P is the step met a second
        // time.
        std::string all;
        for (int i = 0; i < d.Count(); ++i)
            for (const std::string& line : LogOf(d[i]))
                all += line + "\n";
        EXPECT_NE(all.find("Step P repeats itself through its step repeats; it is not built again."), std::string::npos)
            << all;
    }
}

// The features are, in order: a line on net GND, four lines without a net, a negative line, a
// contour with two cut-outs, and a text on another layer. The numbers in the Orphan names follow
// from this order, so a feature added in front shifts them.
TEST_F(StepBuild, FeaturesBecomeOrphansOrNetPolygons)
{
    const std::string layers = std::string(kTopLayer) + "<Layer name=\"BOT\" layerFunction=\"CONDUCTOR\"/>" +
        "<Layer name=\"SILK\" layerFunction=\"SILKSCREEN\"/>";
    const std::string line = "<Line startX=\"0\" startY=\"0\" endX=\"5\" endY=\"0\"/>";
    const std::string contour = "<Contour><Polygon><PolyBegin x=\"0\" y=\"0\"/><PolyStepSegment x=\"9\" y=\"0\"/>"
                                "<PolyStepSegment x=\"9\" y=\"9\"/></Polygon><Cutout><PolyBegin x=\"1\" y=\"1\"/>"
                                "<PolyStepSegment x=\"2\" y=\"1\"/></Cutout><Cutout><PolyBegin x=\"3\" y=\"3\"/>"
                                "<PolyStepSegment x=\"4\" y=\"3\"/></Cutout></Contour>";
    const std::string text = "<LayerFeature layerRef=\"SILK\"><Set><Features><Text textString=\"ABCD\">"
                             "<BoundingBox lowerLeftX=\"0\" lowerLeftY=\"0\" upperRightX=\"10\" upperRightY=\"2\"/>"
                             "</Text></Features></Set></LayerFeature>";
    Domains d;
    ASSERT_TRUE(Read(MicronDoc(layers + "<Step name=\"s\">" + LineSet(" net=\"GND\"", line) + LineSet("", line) +
                               LineSet("", line) + LineSet("", line) + LineSet("", line) +
                               LineSet(" polarity=\"NEGATIVE\"", line) + LineSet("", contour) + text +
                               "<NonstandardAttribute name=\"x\" value=\"y\"/></Step>"),
                     "s", d));
    ASSERT_EQ(d.Count(), 1);
    pxdb::CPcbDomain* dom = d[0];
    // BOT has no feature at all and still gets its orphan shape.
    for (const char* name : {"Layer_1_Orphans", "Layer_2_Orphans", "Layer_3_Orphans"})
        EXPECT_NE(Named<pxdb::CShape>(dom, name), nullptr) << name;
    auto* top = Named<pxdb::CShape>(dom, "Layer_1_Orphans");
    auto* gnd = Named<pxdb::CNet>(dom, "GND");
    ASSERT_TRUE(top && gnd);
    EXPECT_EQ(GetInt(top, pxdb::PropId::Layer), 1);
    // The net's line is a polygon of the net; the others are the orphan shape's.
    auto* first = Named<pxdb::CPolygon>(dom, "Orphan_1");
    // The number in the name counts the features from 1 whether they have a net or not, so
    // Orphan_1 is the line of GND, the negative line is Orphan_6 and the contour Orphan_7.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CornersOf(first), (std::vector<TPt<int>>{{0, 0}, {500, 0}}));
    // The sequence number starts at 0, one less than the number in the name.
    EXPECT_EQ(UserProp(first, "^SequenceNumber"), "0");
    EXPECT_EQ(GetInt(first, pxdb::PropId::Layer), 1);
    const pxdb::CLineContext* lc = first->GetContext() ? first->GetContext()->GetLineContext() : nullptr;
    ASSERT_NE(lc, nullptr);
    // The line description's 5 microns; its end cap ROUND has the code 1.
    EXPECT_EQ(lc->GetWidth(), 500);
    EXPECT_EQ(lc->GetEndCap(), 1);
    // Lines drawn with the same description share one context object, which is why the pointers
    // are compared. Changing the context of one would change the others too.
    EXPECT_EQ(Named<pxdb::CPolygon>(dom, "Orphan_2")->GetContext(), first->GetContext());
    EXPECT_FALSE(Named<pxdb::CPolygon>(dom, "Orphan_6")->IsPositive());
    EXPECT_EQ(top->GetChildList().GetCount(), 8);  // five lines, the contour and its two cut-outs
    // Orphan 7 with two cut-outs.
    auto* contourPoly = Named<pxdb::CPolygon>(dom, "Orphan_7");
    // Cut-outs are polygons of their own, named after their contour and counted from 0.
    auto* cut0 = Named<pxdb::CPolygon>(dom, "Orphan_7_Cutout_0");
    auto* cut1 = Named<pxdb::CPolygon>(dom, "Orphan_7_Cutout_1");
    ASSERT_TRUE(contourPoly && cut0 && cut1);
    EXPECT_TRUE(cut1->IsCutout());
    EXPECT_FALSE(contourPoly->IsCutout());
    ASSERT_NE(contourPoly->GetContext(), nullptr);
    EXPECT_NE(contourPoly->GetContext()->GetFillContext(), nullptr);  // the step's solid fill
    EXPECT_TRUE(contourPoly->IsClosed());
    // A text of 4 characters in a box 1,000 units wide.
    pxdb::CText* t = Named<pxdb::CText>(dom, "ABCD");
    ASSERT_NE(t, nullptr);
    // The box is divided by the number of characters: 1,000 / 4 = 250.
    EXPECT_EQ(t->GetTextWidth(), 250);
    EXPECT_EQ(t->GetTextHeight(), 200);
    // The line width is 1 mil, which is 25.4 microns, and has nothing to do with the size of the
    // box.
    EXPECT_EQ(t->GetLineWidth(), 2540);
    EXPECT_EQ(GetInt(dom, pxdb::PropId::Positive), 0);  // one negative feature
}

// Both steps are read, but only "two" is asked for. Net A occurs in the other step alone and must
// not appear in this domain.
TEST_F(StepBuild, OnlyTheBuiltStepsNetsAreMade)
{
    const std::string line = "<Line startX=\"0\" startY=\"0\" endX=\"5\" endY=\"0\"/>";
    Domains d;
    ASSERT_TRUE(Read(MicronDoc(std::string(kTopLayer) + "<Step name=\"one\">" + LineSet(" net=\"A\"", line) +
                               "</Step><Step name=\"two\">" + LineSet(" net=\"B\"", line) + "</Step>"),
                     "two", d));
    ASSERT_EQ(d.Count(), 1);
    EXPECT_NE(Named<pxdb::CNet>(d[0], "B"), nullptr);
    EXPECT_EQ(Named<pxdb::CNet>(d[0], "A"), nullptr);
    // No feature here is negative, so the flag is 1, the opposite of the test above.
    EXPECT_EQ(GetInt(d[0], pxdb::PropId::Positive), 1);
}

// The same pad is put on a conductor layer and on a drill layer, so that the differences found
// below can only come from the layer.
TEST_F(StepBuild, PadsGetTheirPropertiesAndDrillTools)
{
    Pass p(MicronDoc(std::string(kTopLayer) + "<Layer name=\"D\" layerFunction=\"DRILL\"/><Step name=\"s\"/>"));
    Mivvet::CSAXContentHandler& h = p.h();
    Mivvet::COffspringStep* step = h.GetSteps().at(0).get();
    auto* prim = new pxdb::CPrimitive(0);
    pxdb::VARIABLE w = pxdb::VARIABLE::Int(1000);
    prim->Do(pxdb::DoAction::Set, pxdb::PropId::Width, w);
    // The primitive is created here and given to the handler as the shape of aperture P; both pads
    // then use this one aperture.
    pxdb::CAperture* ap = h.FindOrAddPrimitiveAperture(StringId("P"), 1, prim);
    for (const char* layer : {"TOP", "D"}) {
        auto* pad = new Mivvet::CPadFeature;
        pad->aperture = ap;
        pad->dcode = 42;
        pad->layer = StringId(layer);
        pad->net = StringId("GND");
        // The location and the placement's offset add up: 10 + 5 = 15 across, 20 up.
        pad->location.Set(10, 20);
        pad->placement.x = 5;
        pad->placement.rotation = 90000;
        pad->padUsage = 2;
        pad->flags = 3;  // test point, plated
        pad->compRef = StringId("U1");
        pad->pin = StringId(std::string(300, 'p'));
        // The records must be in the step before BuildStepByName runs, as it makes the objects
        // from this list.
        step->features.push_back(pad);
    }
    ASSERT_TRUE(h.BuildStepByName("s"));
    pxdb::CPcbDomain* dom = p.domains[0];
    // The name is made of the aperture's name and the feature's number counted from 1.
    auto* onTop = Named<pxdb::CPrimitive>(dom, "P_O1");
    auto* onDrill = Named<pxdb::CPrimitive>(dom, "P_O2");
    ASSERT_TRUE(onTop && onDrill);
    const pxdb::CUserProp* padProp = onTop->GetUserPropList()->FindProp(StringId("^PADPROP"));
    ASSERT_NE(padProp, nullptr);
    // The flags stand above the pad usage in one number: 3 * 256 + 2 = 770.
    EXPECT_EQ(padProp->GetValue(), (STRID)770);
    EXPECT_EQ(GetInt(onTop, pxdb::PropId::Flags) & 1, 1);
    EXPECT_EQ(onTop->GetLoc().GetOrigin(), TPt<int>(15, 20));
    EXPECT_EQ(onTop->GetAngle(), 90000);
    EXPECT_EQ(UserProp(onTop, "^NET"), "GND");
    EXPECT_EQ(UserProp(onTop, "^DRILLTOOL"), "<none>");
    EXPECT_EQ(UserProp(onDrill, "^DRILLTOOL"), "42");
    // The whole pin reference, however long.
    EXPECT_EQ(UserProp(onTop, "PinRef"), "U1:" + std::string(300, 'p') + ";");
    EXPECT_EQ(GetInt(onTop, pxdb::PropId::Layer), 1);
}

// The character width is the box width divided by the number of characters, which would be a
// division by zero here. The width must be 0 then, while the height still comes from the box.
TEST_F(StepBuild, AnEmptyTextHasNoCharacterWidth)
{
    Domains d;
    ASSERT_TRUE(Read(MicronDoc(std::string(kTopLayer) +
                               "<Step name=\"s\"><LayerFeature layerRef=\"TOP\"><Set><Features><Text textString=\"\">"
                               "<BoundingBox lowerLeftX=\"0\" lowerLeftY=\"0\" upperRightX=\"10\" upperRightY=\"2\"/>"
                               "</Text></Features></Set></LayerFeature></Step>"),
                     "s", d));
    ASSERT_EQ(d.Count(), 1);
    pxdb::CText* t = nullptr;
    pxdb::CFilteredIter it = d[0]->GetFirstObject();
    // The text is found by its class, since it has no characters to look it up by. The walk ends
    // at the first one.
    for (const pxdb::ObjEntry* e = it(); e && !t; e = ++it)
        t = dynamic_cast<pxdb::CText*>(e->obj);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetTextWidth(), 0);
    EXPECT_EQ(t->GetTextHeight(), 200);
}

// 1e12 microns are 1e14 database units, far more than a 32-bit int can hold. Such values appear as
// datum, location, line end, arc centre and curve, so they pass through the additions and the arc
// calculations too. The read must still succeed.
TEST_F(StepBuild, HugeCoordinatesAreLimitedNotFatal)
{
    const std::string big = "1e12";
    Domains d;
    ASSERT_TRUE(
        Read(MicronDoc(std::string(kTopLayer) + "<Step name=\"s\"><Datum x=\"-" + big + "\" y=\"" + big + "\"/>" +
                       LineSet("",
                               "<Location x=\"" + big + "\" y=\"-" + big + "\"/><Line startX=\"" + big +
                                   "\" startY=\"0\" endX=\"-" + big + "\" endY=\"" + big + "\"/>") +
                       LineSet("",
                               "<Arc startX=\"0\" startY=\"0\" endX=\"1\" endY=\"0\" centerX=\"" + big +
                                   "\" centerY=\"0\"/>") +
                       LineSet("",
                               "<Contour><Polygon><PolyBegin x=\"" + big + "\" y=\"0\"/><PolyStepCurve x=\"" + big +
                                   "\" y=\"0\" centerX=\"0\" "
                                   "centerY=\"0\"/></Polygon></Contour>") +
                       "</Step>"),
             "s", d));
    ASSERT_EQ(d.Count(), 1);
    // The message may be in the reported lines or in the domain's log, so both are searched. It
    // must be there exactly once, although many coordinates go beyond the range.
    int limited = 0;
    for (const std::string& line : reported)
        limited += line.find("beyond the range of database units") != std::string::npos;
    for (const std::string& line : LogOf(d[0]))
        limited += line.find("beyond the range of database units") != std::string::npos;
    EXPECT_EQ(limited, 1);
    // The contour is the third feature; finding it shows that the build went on to the end.
    EXPECT_NE(Named<pxdb::CPolygon>(d[0], "Orphan_3"), nullptr);
}

// The outline returns to its start by a curve, the cut-out does not return. The first therefore
// needs no added corner and the second does.
TEST_F(StepBuild, ProfilesAreClosedAndLessTheDatum)
{
    Pass p(MicronDoc("<Step name=\"s\"><Datum x=\"1\" y=\"1\"/><Profile><Polygon><PolyBegin x=\"1\" y=\"1\"/>"
                     "<PolyStepSegment x=\"11\" y=\"1\"/><PolyStepCurve x=\"1\" y=\"1\" centerX=\"6\" centerY=\"1\"/>"
                     "</Polygon><Cutout><PolyBegin x=\"2\" y=\"2\"/><PolyStepSegment x=\"3\" y=\"2\"/>"
                     "<PolyStepSegment x=\"3\" y=\"3\"/></Cutout></Profile></Step>"));
    const auto f = FeaturesOf(p);
    ASSERT_EQ(f.size(), 2u);
    auto* outline = dynamic_cast<Mivvet::CPolylineFeature*>(f[0]);
    auto* cut = dynamic_cast<Mivvet::CPolylineFeature*>(f[1]);
    ASSERT_TRUE(outline && cut);
    // Ends where it began: no closing corner.
    ASSERT_EQ(outline->corners.size(), 4u);
    EXPECT_EQ(outline->corners[0].GetLoc(), TPt<int>(0, 0));
    EXPECT_TRUE(outline->corners[2].IsArc());
    EXPECT_EQ(outline->corners[2].GetLoc(), TPt<int>(500, 0));
    ASSERT_EQ(cut->corners.size(), 4u);
    // Three corners were given, and the fourth repeats the first: (2, 2) - (1, 1) = (1, 1)
    // microns.
    EXPECT_EQ(cut->corners[3].GetLoc(), TPt<int>(100, 100));
    // This step has no step repeat, so its outline stays on the board profile.
    EXPECT_STREQ(StringPtr(outline->layer), "BoardProfile");
    ASSERT_NE(outline->aperture, nullptr);
    EXPECT_EQ(dynamic_cast<pxdb::CPrimitive*>(outline->aperture->GetEntity())->GetWidth(), 2540);
}

// A circle directly inside Features becomes a pad. The first set has two locations and gives two
// records, the second has none and gives one.
TEST_F(StepBuild, FeaturesPadsGetOneRecordPerLocationLessTheDatum)
{
    const std::string set = "<LayerFeature layerRef=\"TOP\"><Set net=\"N1\"><Features><Xform rotation=\"90\"/>"
                            "<Location x=\"1\" y=\"2\"/><Location x=\"3\" y=\"2\"/><Circle diameter=\"4\"/>"
                            "</Features></Set><Set><Features><Circle diameter=\"4\"/></Features></Set></LayerFeature>";
    Pass p(MicronDoc(std::string(kTopLayer) + "<Step name=\"s\"><Datum x=\"1\" y=\"2\"/>" + set + "</Step>"));
    const auto f = FeaturesOf(p);
    ASSERT_EQ(f.size(), 3u);
    const auto* a = dynamic_cast<Mivvet::CPadFeature*>(f[0]);
    const auto* b = dynamic_cast<Mivvet::CPadFeature*>(f[1]);
    const auto* c = dynamic_cast<Mivvet::CPadFeature*>(f[2]);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->location, TPt<int>(0, 0));
    // (3, 2) - (1, 2) = (2, 0) microns. The location itself isn't turned by the Xform; the 90
    // degrees are kept in the placement.
    EXPECT_EQ(b->location, TPt<int>(200, 0));
    EXPECT_EQ(a->placement.rotation, 90000);
    EXPECT_STREQ(StringPtr(a->net), "N1");
    EXPECT_STREQ(StringPtr(a->layer), "TOP");
    ASSERT_NE(a->aperture, nullptr);
    // Equal pointers: the circle is made into one aperture that both copies share.
    EXPECT_EQ(a->aperture, b->aperture);
    // No location: minus the datum.
    EXPECT_EQ(c->location, TPt<int>(-100, -200));

    ASSERT_TRUE(p.h().BuildStepByName("s"));
    auto* top = Named<pxdb::CShape>(p.domains[0], "Layer_1_Orphans");
    ASSERT_NE(top, nullptr);
    std::vector<pxdb::CPrimitive*> pads;
    // The shape may hold children of other classes, so the pads are picked out by their type, in
    // the order of the list.
    for (pxdb::CDbObj* child : top->GetChildList())
        if (auto* prim = dynamic_cast<pxdb::CPrimitive*>(child))
            pads.push_back(prim);
    // The pads of N1 are here as well: unlike a line with a net, a pad stays under the orphan
    // shape and carries its net's name as a property.
    ASSERT_EQ(pads.size(), 3u);
    EXPECT_EQ(pads[0]->GetLoc().GetOrigin(), TPt<int>(0, 0));
    EXPECT_EQ(pads[0]->GetAngle(), 90000);
    EXPECT_EQ(UserProp(pads[0], "^NET"), "N1");
    EXPECT_EQ(pads[2]->GetLoc().GetOrigin(), TPt<int>(-100, -200));
    // The net is still made, although its pads are children of the orphan shape.
    EXPECT_NE(Named<pxdb::CNet>(p.domains[0], "N1"), nullptr);
}
