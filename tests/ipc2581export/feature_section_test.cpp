// The LayerFeature of a layer: Sets by colour, net, polarity and attributes; pads, lines, holes.
#include <gtest/gtest.h>

#include "SectionFixture.h"
#include "appsvc/Color.h"
#include "appsvc/StrokeFont.h"
#include "io/ipc2581/write/FeatureSection.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "model/UserProp.h"

namespace {

// Adds to the section fixture nets that are written and a top layer whose flashes and draws are
// both red, so colour does not split Sets unless a test changes it.
class FeatureSectionTest : public SectionTest {
protected:
    void SetUp() override
    {
        SectionTest::SetUp();
        m_writeNets = true;
        // The colour value has red in its lowest byte: 0x0000FF is written as r=255 and 0xFF0000
        // as b=255.
        m_red = ProgramColors().IndexFromRgb(0x0000FF);
        m_blue = ProgramColors().IndexFromRgb(0xFF0000);
        m_top->FlashColor = m_red;
        m_top->DrawColor = m_red;
    }
    // With the default argument no writer is replaced and the built-in ones do the work. A test
    // that writes more than once calls Begin() before the next round.
    std::string Features(CLayer* layer, const CIpc2581ItemWriters& writers = {})
    {
        WriteLayerFeatures(C(), *layer, writers);
        return Text();
    }
    int m_red = 0;
    int m_blue = 0;
};

TEST_F(FeatureSectionTest, SameNetFlashesShareOneSetAndAClearOneOpensANegativeSet)
{
    Flash(m_top, 0, 0, "GND");
    Flash(m_top, 100000, 0, "GND");
    // Same net and colour as the two flashes before, so only the clear flag can open the second
    // Set. That Set has a polarity and no Color.
    Flash(m_top, 200000, 0, "GND", IF_CLEAR);
    const std::string text = Features(m_top);
    EXPECT_EQ(text,
              "<LayerFeature layerRef=\"Top\">\n"
              "    <Set net=\"GND\">\n"
              "        <Color r=\"255\" g=\"0\" b=\"0\" />\n"
              "        <Pad>\n"
              "            <Location x=\"0\" y=\"0\" />\n"
              "            <StandardPrimitiveRef id=\"Round_2\" />\n"
              "        </Pad>\n"
              "        <Pad>\n"
              "            <Location x=\"1\" y=\"0\" />\n"
              "            <StandardPrimitiveRef id=\"Round_2\" />\n"
              "        </Pad>\n"
              "    </Set>\n"
              "    <Set net=\"GND\" polarity=\"NEGATIVE\">\n"
              "        <Pad>\n"
              "            <Location x=\"2\" y=\"0\" />\n"
              "            <StandardPrimitiveRef id=\"Round_2\" />\n"
              "        </Pad>\n"
              "    </Set>\n"
              "</LayerFeature>\n");
}

TEST_F(FeatureSectionTest, DifferentColoursEachWriteTheirColor)
{
    // Only the draw colour changes. The line and the pad still share the net N, so the colour
    // alone has to separate their Sets.
    m_top->DrawColor = m_blue;
    Draw(m_top, 0, 0, 254000, 0, "N");
    Flash(m_top, 0, 0, "N");
    const std::string text = Features(m_top);
    EXPECT_EQ(Count(text, "<Set "), 2) << text;
    EXPECT_EQ(Count(text, "<Color "), 2) << text;
    EXPECT_NE(text.find("<Color r=\"0\" g=\"0\" b=\"255\" />"), std::string::npos) << text;
    // The draw's 254000 units are 2.54 mm. The line width comes from the aperture of the draw.
    EXPECT_NE(text.find("<Line startX=\"0\" startY=\"0\" endX=\"2.54\" endY=\"0\">\n"
                        "                <LineDesc lineWidth=\"0.1\" lineEnd=\"ROUND\" />"),
              std::string::npos)
        << text;
}

TEST_F(FeatureSectionTest, WithoutNetsItemsOfDifferentNetsShareASet)
{
    m_writeNets = false;
    Flash(m_top, 0, 0, "A");
    Flash(m_top, 100000, 0, "B");
    const std::string text = Features(m_top);
    // The closing bracket belongs to the searched text: it matches only a Set without attributes,
    // so a net name on it would make the count 0.
    EXPECT_EQ(Count(text, "<Set>"), 1) << text;
    EXPECT_EQ(text.find("net="), std::string::npos);
}

TEST_F(FeatureSectionTest, NewNetOpensANewSetWithoutAnotherColor)
{
    Flash(m_top, 0, 0, "A");
    Flash(m_top, 100000, 0, "B");
    const std::string text = Features(m_top);
    EXPECT_EQ(Count(text, "<Set net="), 2) << text;
    // The second Set has the same red as the first, and the colour is written again only when it
    // changes. Two Sets therefore share one Color element.
    EXPECT_EQ(Count(text, "<Color "), 1) << text;
}

// The values x, x and y give two Sets, as equal neighbours share one. The split happens in both
// revisions, but the attribute, named without its daz prefix, appears only from revision 2, once
// in each Set.
TEST_F(FeatureSectionTest, DazPropertiesSplitSetsAndBecomeAttributesFromB)
{
    struct Case {
        int revision;
        int attributes;
    };
    for (const Case& k : {Case{1, 0}, Case{2, 2}}) {
        SCOPED_TRACE(k.revision);
        Begin();
        m_writeNets = true;
        Opt().revision = k.revision;
        CDbItem* a = Flash(m_top, 0, 0, "N");
        a->EnsurePropertyList()->SetText(StringId("dazKind"), "x");
        CDbItem* b = Flash(m_top, 100000, 0, "N");
        b->EnsurePropertyList()->SetText(StringId("dazKind"), "x");
        CDbItem* c = Flash(m_top, 200000, 0, "N");
        c->EnsurePropertyList()->SetText(StringId("dazKind"), "y");
        const std::string text = Features(m_top);
        EXPECT_EQ(Count(text, "<Set "), 2) << text;
        EXPECT_EQ(Count(text, "<NonstandardAttribute name=\"Kind\""), k.attributes) << text;
        // Begin() does not empty the layer, so the flashes have to go before the next case adds
        // its own three.
        m_top->Clear(false);
    }
}

TEST_F(FeatureSectionTest, FiducialsAndPadUsageByRevision)
{
    struct Case {
        int revision;
        int partId;
        std::string element;
        std::string usage;
    };
    const Case cases[] = {
        {3, CDbFlash::kPartFiducial, "LocalFiducial", "FIDUCIAL"},
        {3, CDbFlash::kBoardFiducial, "GlobalFiducial", "FIDUCIAL"},
        // Before B1 the fiducial usages read "NONE".
        {2, CDbFlash::kPartFiducial, "LocalFiducial", "NONE"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.element + std::to_string(k.revision));
        Begin();
        Opt().revision = k.revision;
        // The fiducial kinds are special values in the part id, so such a flash belongs to no
        // part. The value picks the element, and the revision decides whether the usage is named.
        Flash(m_top, 0, 0)->SetPartId(k.partId);
        const std::string text = Features(m_top);
        EXPECT_NE(text.find("<Set padUsage=\"" + k.usage + "\" testPoint=\"false\" plate=\"false\">"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("<" + k.element + ">"), std::string::npos) << text;
        m_top->Clear(false);
    }
}

TEST_F(FeatureSectionTest, PartPinPadsByRevision)
{
    // Only pin 3 has a padstack and only pin 3 lies where the flash will be, so PS1 or a 3 in the
    // output proves that the right pin was found.
    CFootPrint* fp = Footprint("SO", {Pin("1", 0, 0), Pin("2", 100000, 0), Pin("3", 200000, 0, "PS1")});
    CPartBlock* part = Part("U1", fp, nullptr);
    struct Case {
        int revision;
        bool packages;
        std::string pad;
        std::string pinRef;
    };
    const Case cases[] = {
        {1, true, "<Pad padstackDefRef=\"PS1\">", "<PinRef pin=\"3\" componentRef=\"U1\" />"},
        {1, false, "<Pad padstackDefRef=\"PS1\">", ""},
        {0, true, "<Pad pin=\"U1.3\">", "<PinRef pin=\"U1.3\" />"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pad);
        Begin();
        Opt().revision = k.revision;
        // Without the component packages a PinRef is left out, while the pad keeps its padstack
        // reference.
        Opt().sections[SECTION_COMPONENT_PACKAGES] = k.packages;
        // The flash carries the part's id but no pin number. The writer finds pin 3 from the
        // location 200000, 0.
        Flash(m_top, 200000, 0)->SetPartId(part->Id);
        const std::string text = Features(m_top);
        EXPECT_NE(text.find(k.pad), std::string::npos) << text;
        // An empty pinRef means that no PinRef may appear at all. Searching for an empty string
        // would succeed on any text.
        if (k.pinRef.empty())
            EXPECT_EQ(text.find("PinRef"), std::string::npos) << text;
        else
            EXPECT_NE(text.find(k.pinRef), std::string::npos) << text;
        m_top->Clear(false);
    }
}

TEST_F(FeatureSectionTest, FlashPinRefAndPadstackProperties)
{
    // This flash has no part, so its pin and padstack can come only from its properties. U7:12;GND
    // is read as component, pin and title.
    CDbItem* f = Flash(m_top, 0, 0);
    f->EnsurePropertyList()->SetText(StringId("PinRef"), "U7:12;GND");
    f->EnsurePropertyList()->SetText(StringId("padstackDefRef"), "PS9");
    const std::string text = Features(m_top);
    EXPECT_NE(text.find("<Pad padstackDefRef=\"PS9\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<PinRef pin=\"12\" componentRef=\"U7\" title=\"GND\" />"), std::string::npos) << text;
}

// An empty layer gives no output at all, not even an empty LayerFeature element.
TEST_F(FeatureSectionTest, LayerWithoutItemsWritesNothing) { EXPECT_EQ(Features(m_inner), ""); }

TEST_F(FeatureSectionTest, MillCircleIsItsCutPathWithTheToolWidth)
{
    // The tool is asked for and checked first, because the next line uses the table's entry
    // without testing for null.
    ASSERT_NE(m_nc->GetNCTool(1), nullptr);
    // A tool size of 20000 units is 0.2 mm, which is the line width expected below.
    m_nc->GetNCToolTable()->FindTool(1)->size = 20000;
    CDbMillCirc circle(TPt<int>(0, 0), 100000, false, false, 1);
    ASSERT_TRUE(m_nc->AddItem(&circle, 0, false, false));
    const std::string text = Features(m_nc);
    // The compensated path leads in from outside the circle, so it is open: one Polyline of its
    // lead-in and two half-circle curves about the centre.
    EXPECT_EQ(Count(text, "<Polyline>"), 1) << text;
    EXPECT_EQ(Count(text, "<PolyStepCurve "), 2) << text;
    EXPECT_NE(text.find("centerX=\"0\" centerY=\"0\""), std::string::npos) << text;
    EXPECT_NE(text.find("<LineDesc lineWidth=\"0.2\" lineEnd=\"ROUND\" />\n            </Polyline>"), std::string::npos)
        << text;
    // Revision B carries no tool reference on the Set.
    EXPECT_EQ(text.find("toolIdRef"), std::string::npos) << text;
    // A writer given for mill paths replaces the built-in one.
    Begin();
    int written = 0;
    CIpc2581ItemWriters writers;
    // The replacement writes nothing and only counts, so 1 means that it was called once for the
    // circle and not once per segment of its path.
    writers.millPath = [&](CIpc2581Context&, CDbItem&, const CLayer&) { ++written; };
    Features(m_nc, writers);
    EXPECT_EQ(written, 1);
}

TEST(MillPathFeatures, ClosedSinglePath)
{
    // Builds a move from its kind and point only; the other members keep their defaults.
    auto move = [](tagMILLMOVE::Kind kind, int x, int y) {
        tagMILLMOVE m;
        m.kind = kind;
        m.pt = TPt<int>(x, y);
        return m;
    };
    using M = tagMILLMOVE;
    struct Case {
        const char* what;
        std::vector<tagMILLMOVE> moves;
        bool closed;
    };
    const Case cases[] = {
        {"square", {move(M::Plunge, 0, 0), move(M::Cut, 1, 0), move(M::Cut, 1, 1), move(M::Cut, 0, 0)}, true},
        {"open", {move(M::Plunge, 0, 0), move(M::Cut, 1, 0), move(M::Cut, 1, 1)}, false},
        {"two closed sub-paths",
         {move(M::Plunge, 0, 0), move(M::Cut, 1, 0), move(M::Cut, 0, 0), move(M::Plunge, 5, 5), move(M::Cut, 6, 5),
          move(M::Cut, 5, 5)},
         false},
        {"ended then closed", {move(M::Plunge, 0, 0), move(M::Cut, 1, 0), move(M::End, 0, 0)}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A path counts as closed if it has one plunge and comes back to the plunge point. Two
        // closed loops are not a single path. In the last case the final cut stops at 1, 0 and the
        // End move at 0, 0 closes it.
        EXPECT_EQ(IsClosedSinglePath(k.moves), k.closed);
    }
}

TEST_F(FeatureSectionTest, TextIsWrittenAsItsStrokes)
{
    // Strokes come from the fonts in the resources folder, so the test stops here if none was
    // loaded instead of failing later on a missing line.
    ASSERT_GT(LoadStrokeFonts(PRADELIX_TEST_DATA "/../../resources"), 0);
    CDbText text(10);
    text.SetLocation(TPt<int>(0, 0));
    text.SetHeight(100000);
    text.SetTextWidth(80000);
    text.AddLine("L");
    ASSERT_TRUE(m_top->AddItem(&text, 0, false, false));
    const std::string out = Features(m_top);
    // "L" is two strokes, in one Set of the draw colour.
    EXPECT_GE(Count(out, "<Line "), 2) << out;
    EXPECT_EQ(Count(out, "<Set"), 1) << out;
    // The text must go out without leaving any line in the log.
    EXPECT_TRUE(LogEntries().empty());
}

TEST_F(FeatureSectionTest, FilledPolygonIsAContourAndAnOutlineAPolyline)
{
    CPolygon poly;
    // The first corner is repeated as the last, so the triangle is shut by its corners as well as
    // by the closed flag.
    for (const TPt<int>& p : {TPt<int>(0, 0), TPt<int>(100000, 0), TPt<int>(100000, 100000), TPt<int>(0, 0)})
        poly.AddCrn(p);
    poly.SetFlagBits(POLY_CLOSED, true);
    CDbPoly filled(poly);
    // The raster setting makes the polygon a filled area, which is what asks for a Contour.
    filled.SetRaster(true);
    ASSERT_TRUE(m_top->AddItem(&filled, 0, false, false));
    const std::string text = Features(m_top);
    EXPECT_NE(text.find("<Contour>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Polygon>"), std::string::npos) << text;
}

TEST_F(FeatureSectionTest, ToolingDrillOpensASetWithItsUsage)
{
    ASSERT_NE(m_nc->GetNCTool(1), nullptr);
    m_nc->GetNCToolTable()->FindTool(1)->size = 100000;
    // Both holes use tool 1 and the same settings, so the tooling flag is the only reason for a
    // second Set.
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(0, 0), 1, 1, IF_TOOLING_HOLE, 0, 0, false));
    ASSERT_TRUE(m_nc->AddDrill(TPt<int>(100000, 0), 1, 1, 0, 0, 0, false));
    const std::string text = Features(m_nc);
    EXPECT_NE(text.find("<Set padUsage=\"TOOLING_HOLE\" testPoint=\"false\" plate=\"false\">"), std::string::npos)
        << text;
    EXPECT_EQ(Count(text, "<Set"), 2) << text;
    // The hole names count on from one Set to the next and do not start again at 1.
    EXPECT_NE(text.find("name=\"Hole1\""), std::string::npos);
    EXPECT_NE(text.find("name=\"Hole2\""), std::string::npos);
}

// Codes 0 to 15 stay within the named usages; 16 and -1 lie just outside and must give OTHER, not
// a read beyond the names.
TEST(PadUsageNames, ByRevision)
{
    EXPECT_STREQ(PadUsageName(0), "NONE");
    EXPECT_STREQ(PadUsageName(15), "TESTPOINT");
    EXPECT_STREQ(PadUsageName(16), "OTHER");
    EXPECT_STREQ(PadUsageName(-1), "OTHER");
    // These codes read the same in revision 2 as in the plain name list.
    for (int code : {0, 1, 2, 3, 4, 6})
        EXPECT_STREQ(PadUsageText(code, 2), PadUsageName(code));
    // These usages are not written by name in the early revisions and read NONE there, while code
    // 11 has its own name in revision 3.
    for (int code : {5, 7, 11, 15})
        EXPECT_STREQ(PadUsageText(code, 1), "NONE");
    EXPECT_STREQ(PadUsageText(11, 3), "LOCAL_FIDUCIAL");
    EXPECT_STREQ(DrillShapeName(1), "SQUARE");
    // Two drill shapes share the name SQUARE. A code with no shape of its own, such as 3, falls
    // back to ROUND.
    EXPECT_STREQ(DrillShapeName(2), "SQUARE");
    EXPECT_STREQ(DrillShapeName(0), "ROUND");
    EXPECT_STREQ(DrillShapeName(3), "ROUND");
}

}  // namespace
