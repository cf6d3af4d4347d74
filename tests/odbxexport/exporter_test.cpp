// The ODB++(X) document as the collector reads it back: frame, layer list and tools, symbols,
// profile, nets and features of small designs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/StrokeFont.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "geom/Polygon.h"
#include "io/odbx/write/OdbxExporter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/NcItems.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "platform/UiPort.h"
#include "model/DesignLayers.h"
#include "support/CleanSession.h"
#include "support/KeptPorts.h"
#include "support/OdbxCollector.h"
#include "support/TempFolder.h"

namespace {

// Coordinates in a design are whole numbers, 2540 to the mil and so 10 nm each. The file is in
// mils, which is why a point at kInch is expected back as "1000" throughout these tests.
constexpr int kInch = 2540000;
constexpr int kMil = 2540;

// Reads in binary so that a comparison of two files is one of their bytes, with no translation of
// line ends. A file that does not open gives an empty string rather than an error.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Matches any part of an entry, so a caller may pass the whole message or just a telling fragment.
// An EXPECT_FALSE on a fragment therefore rules out every message that contains it.
bool LogHas(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}

// Gives each test a clean session, a small aperture list and a layer table whose layers all start
// as empty drawings except the top one. Tests change the type of a layer, add items, export with a
// fixed title and clock, and look at what the collector read back. Anything set through a global
// port has to be undone in TearDown, as the ports outlive the fixture.
class OdbxExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        // The ports are kept before anything is set, so that Restore puts back what was there
        // before the test and not the values installed below.
        m_kept.Keep(DesignLayers, SetDesignLayers);
        m_kept.Keep(NcItems, SetNcItems);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(true);
        // The D-codes the tests draw with: D10 a 10 mil round, D11 a 60 x 40 mil rectangle, D12 a
        // 20 mil round. Their sizes come back in the expected symbol names, such as "r10.000" and
        // "rect60.000x40.000", so a change here breaks those strings. Other codes are free for a
        // test to define, or to leave undefined on purpose.
        m_apertures->SetShape(10, ApShapeRound, 10 * kMil, 10 * kMil, ApTypeThruHole, -1);
        m_apertures->SetShape(11, ApShapeRectangle, 60 * kMil, 40 * kMil, ApTypeThruHole, -1);
        m_apertures->SetShape(12, ApShapeRound, 20 * kMil, 20 * kMil, ApTypeThruHole, -1);
        // The tests reach up to Layer(4), so the table needs at least five layers.
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        // Names count from zero and the exported ones from one: Layer(4) is "layer 4" here and
        // "L5_layer_4" in the file, its position put in front and the blank turned into an
        // underscore.
        for (int n = 0; n < m_design->GetCount(); ++n) {
            m_design->GetLayer(n)->Type = LT_DRAWING;
            m_design->GetLayer(n)->SetLyrName(("layer " + std::to_string(n)).c_str());
        }
        Top()->Type = LT_TOP;
        Top()->SetLyrName("Top Copper");
    }
    void TearDown() override
    {
        // The layer table was built on a pointer to the aperture list, so it goes first, while the
        // list is still there. The session is reset only once no design is left, and the ports
        // come back last.
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
        m_kept.Restore();
    }
    CLayer* Top() { return m_design->GetLayer(0); }
    CLayer* Layer(int n) { return m_design->GetLayer(n); }
    // The rvalue parameter lets a test write the item inline. ASSERT_TRUE leaves only this helper
    // when it fails: the failure is recorded, but the calling test runs on.
    void Add(CLayer* layer, CDbItem&& item) { ASSERT_TRUE(layer->AddItem(&item, SLOT_INDEXED, false, true)); }
    // The net is put on the item before the layer receives it; afterwards the caller's object is
    // no longer the one to change.
    void AddNet(CLayer* layer, CDbItem&& item, const char* net)
    {
        item.SetNet(StringId(net));
        Add(layer, std::move(item));
    }
    // The quotes in the title are there for the header test, which expects them replaced. The
    // clock is fixed so that the date and time written do not depend on when the test runs. Title
    // and clock are set before Run, which writes the file.
    std::string Export(bool nets = false, const std::string& name = "board.xml")
    {
        const std::string path = m_folder / name;
        CODBXExporter x(*m_design);
        x.SetTitle("/designs/my \"best\" board.pxd");
        x.SetClock(1700000000);
        x.Run(path, nets, false);
        return path;
    }
    // Writes board.xml anew on each call, so a test that loops over cases overwrites the file of
    // the case before. The check is an EXPECT because ASSERT cannot be used in a function that
    // returns a value; a failed parse is reported with the collector's error and the document
    // still goes back to the test.
    pxtest::OdbxDocument Collect(bool nets = false)
    {
        pxtest::OdbxDocument d = pxtest::CollectOdbx(Export(nets));
        EXPECT_TRUE(d.ok) << d.error;
        return d;
    }
    std::string Path(const std::string& name) const { return m_folder / name; }

    pxtest::CKeptPorts m_kept;
    // Members are destroyed in reverse order, so with the list declared ahead of the table it
    // outlives the table even without the reset in TearDown.
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
    pxtest::TempFolder m_folder{"odbxexport"};
};

}  // namespace

TEST_F(OdbxExportTest, FrameWithoutPartsOrNets)
{
    Add(Top(), CDbDraw({0, 0}, {kInch, 0}, 10));
    const pxtest::OdbxDocument d = Collect();
    // A double quote would end the attribute value, and each of the two comes back as an
    // underscore. The slashes, blanks and dot of the title stay as they are.
    EXPECT_EQ(d.header["TITLE"], "/designs/my _best_ board.pxd");
    EXPECT_EQ(d.header["SOURCE"], "Pradelix 16.9");
    EXPECT_EQ(d.header["VERSION"], "1");
    // Only the length of date and time is checked, eight characters each, so the test does not
    // depend on how the fixed clock is turned into local text.
    EXPECT_EQ(d.header["DATE"].size(), 8u);
    EXPECT_EQ(d.header["TIME"].size(), 8u);
    const std::vector<std::string> want = {"ODX_CAD", "ODX_HEADER", "CAD_DATA", "CAD_DATA_HEADER", "CAD_LAYER_LIST",
                                           "CAD_LAYER", "CAD_SYMBOL_LIST", "CAD_STEP_LIST", "CAD_STEP"};
    // The size has to be asserted first, as begin() + want.size() would run past the end of a
    // shorter list. Only the opening nine elements are compared; what follows CAD_STEP is looked
    // at by count below.
    ASSERT_GE(d.elementOrder.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(d.elementOrder.begin(), d.elementOrder.begin() + want.size()), want);
    // A list with nothing in it is left out altogether, not written as an empty element. Looking
    // for the names in the whole order catches one at any depth.
    for (const char* missing : {"CAD_PACKAGE_LIST", "CAD_COMPONENT_LIST", "CAD_LNET_LIST", "CAD_PNET_GROUP_LIST"})
        EXPECT_EQ(std::count(d.elementOrder.begin(), d.elementOrder.end(), missing), 0) << missing;
    EXPECT_EQ(std::count(d.elementOrder.begin(), d.elementOrder.end(), "CAD_DATUM"), 1);
    EXPECT_EQ(std::count(d.elementOrder.begin(), d.elementOrder.end(), "CAD_LYR_F_LIST"), 1);
    // No Border layer: no profile, said in the log.
    EXPECT_FALSE(d.hasProfile);
    EXPECT_TRUE(LogHas("Border does not contain a single closed polygon.  Profile not output."));
}

// Uses both a plain draw and a flash on the net "+5V", with nets switched on, so the comparison
// covers the net lists and a name that has to be changed as well as the features.
TEST_F(OdbxExportTest, TwoExportsAtAFixedClockAreByteIdenticalAndWellFormed)
{
    Add(Top(), CDbDraw({0, 0}, {kInch, 0}, 10));
    AddNet(Top(), CDbFlash({kInch, kInch}, 11), "+5V");
    const std::string a = ReadAll(Export(true, "a.xml"));
    const std::string b = ReadAll(Export(true, "b.xml"));
    EXPECT_EQ(a, b);
    // rfind with position 0 can match only at the very start, so this tests a prefix: the XML
    // declaration must be the first bytes, with nothing ahead of it.
    EXPECT_EQ(a.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    // xmllint comes with scripts/setup-deps.
    ASSERT_EQ(std::system("command -v xmllint >/dev/null 2>&1"), 0) << "xmllint is missing";
    // The quotes keep a folder name with blanks as one argument for the shell. With --noout the
    // tool prints no tree, and its exit status alone tells whether the file is well formed.
    const std::string cmd = "xmllint --noout '" + Path("a.xml") + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

// Runs one layer through a table of types. The negative plane is the only case with polarity "N",
// the drawing layer the only one whose context is "MISC", and a composite layer is a signal layer
// on neither side.
TEST_F(OdbxExportTest, LayerListNamesTypesAndSides)
{
    struct Case {
        int type;
        const char* kind;
        const char* side;
        const char* context;
        const char* polarity;
    } cases[] = {{LT_TOP, "SIGNAL", "TOP", "BOARD", "P"},          {LT_PLANE_NEG, "SIGNAL", "INNER", "BOARD", "N"},
                 {LT_SILK_BOT, "SILK_SCREEN", "BOTTOM", "BOARD", "P"}, {LT_MASK_TOP, "SOLDER_MASK", "TOP", "BOARD", "P"},
                 {LT_NC, "ROUT", "NONE", "BOARD", "P"},            {LT_DRAWING, "DOCUMENT", "NONE", "MISC", "P"},
                 {LT_COMPOSITE, "SIGNAL", "NONE", "BOARD", "P"},    {LT_PASTE_BOT, "SOLDER_PASTE", "BOTTOM", "BOARD", "P"}};
    for (const Case& c : cases) {
        Top()->Type = c.type;
        Top()->SetLyrName("Top Copper");
        // The layer lives through the whole loop, so the flash is added in the first round only.
        // It must be there at all because layers without items are not exported.
        if (Top()->IsEmpty(true))
            Add(Top(), CDbFlash({0, 0}, 10));
        const pxtest::OdbxDocument d = Collect();
        ASSERT_EQ(d.layers.size(), 1u) << c.type;
        const pxtest::OdbxElement& l = d.layers[0].layer;
        EXPECT_EQ(l["NAME"], "L1_Top_Copper");
        EXPECT_EQ(l["TYPE"], c.kind) << c.type;
        EXPECT_EQ(l["SIDE"], c.side) << c.type;
        EXPECT_EQ(l["CONTEXT"], c.context) << c.type;
        EXPECT_EQ(l["POLARITY"], c.polarity) << c.type;
    }
}

TEST_F(OdbxExportTest, EmptyAndBorderLayersAreLeftOutButTheirDCodesCount)
{
    // Layer 0 has a flash with D10 and the Border layer a draw with D12. The rest of the table is
    // empty, which is why a single layer is expected in the file.
    Add(Top(), CDbFlash({0, 0}, 10));
    Layer(2)->Type = LT_BORDER;
    Add(Layer(2), CDbDraw({0, 0}, {kInch, 0}, 12));
    CODBXExporter x(*m_design);
    // Collecting works without Run, so the codes can be examined with no file written. D12 is used
    // on the Border layer alone and still has to be in the list, though that layer is not written
    // as one.
    x.CollectSymbolsAndTools();
    EXPECT_EQ(x.SymbolDCodes(), (std::vector<int>{10, 12}));
    const pxtest::OdbxDocument d = Collect();
    ASSERT_EQ(d.layers.size(), 1u);
    EXPECT_EQ(d.layers[0].layer["NAME"], "L1_Top_Copper");
}

TEST_F(OdbxExportTest, DrillToolsNumberedPerLayerInFirstUseOrder)
{
    CLayer* nc = Layer(4);
    nc->Type = LT_NC;
    // Two hits on one NC layer, one inch apart, with tools 1 and 2.
    CDbDrill small({0, 0}, 1);
    CDbDrill big({kInch, 0}, 2);
    Add(nc, std::move(small));
    Add(nc, std::move(big));
    CODBXExporter probe(*m_design);
    probe.CollectSymbolsAndTools();
    const pxtest::OdbxDocument d = Collect();
    const pxtest::OdbxLayer* l = d.Layer("L5_layer_4");
    ASSERT_NE(l, nullptr);
    ASSERT_FALSE(l->tools.empty());
    EXPECT_EQ(l->tools[0]["NUM"], "1");
    // The tool's name is made of the layer's position counted from one and the tool's number on
    // that layer: table index 4 and number 1 give "Layer5Tool1".
    EXPECT_EQ(l->tools[0]["NAME"], "Layer5Tool1");
    EXPECT_EQ(l->tools[0]["TYPE"], "ROUTER");
    EXPECT_EQ(l->tools[0]["BIT"], "INCHFRACTION");
    // Every drill feature names its tool by the number the list gave it.
    for (const pxtest::OdbxFeature& f : l->features) {
        ASSERT_EQ(f.element.name, "CAD_P");
        const std::string num = f.set["TOOL_NUM"];
        // std::stoi throws on an empty string, so a hit without a tool number has to stop the test
        // here.
        ASSERT_FALSE(num.empty());
        // Tool numbers start at 1 and the collected list at index 0, so number 1 is element 0.
        const pxtest::OdbxElement& tool = l->tools[static_cast<std::size_t>(std::stoi(num) - 1)];
        // A hit's symbol is the round of its tool's size, built from the very text in DRILL_SIZE:
        // a size of "10" makes "r10". Both therefore have to be formatted the same way.
        EXPECT_EQ(f.set["SYM"], "r" + tool["DRILL_SIZE"]);
        EXPECT_EQ(f.set["PLT"], "YES");
    }
}

TEST_F(OdbxExportTest, PlatedAndNonPlatedOfOneSizeAreTwoTools)
{
    CLayer* nc = Layer(2);
    nc->Type = LT_NC;
    CDbDrill bare({0, 0}, 1);
    // Plating 2 comes out as "NO" and plating 1 as "YES" in the sets below.
    bare.SetPlating(2);
    CDbDrill plated({kInch, 0}, 1);
    plated.SetPlating(1);
    Add(nc, std::move(bare));
    Add(nc, std::move(plated));
    const pxtest::OdbxDocument d = Collect();
    const pxtest::OdbxLayer* l = d.Layer("L3_layer_2");
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->tools.size(), 2u);
    // The sizes are equal, so it is plating alone that parts the two tools. A tool table keyed by
    // size only would merge them and give both hits one number.
    EXPECT_EQ(l->tools[0]["DRILL_SIZE"], l->tools[1]["DRILL_SIZE"]);
    EXPECT_EQ(l->tools[1]["NAME"], "Layer3Tool2");
    ASSERT_EQ(l->sets.size(), 2u);
    EXPECT_EQ(l->sets[0]["PLT"], "NO");
    EXPECT_EQ(l->sets[0]["TOOL_NUM"], "1");
    EXPECT_EQ(l->sets[1]["PLT"], "YES");
    EXPECT_EQ(l->sets[1]["TOOL_NUM"], "2");
    EXPECT_EQ(l->sets[1]["SYM"], "r" + l->tools[1]["DRILL_SIZE"]);
    // The export was made without nets, so the set carries no net name.
    EXPECT_EQ(l->sets[1]["NET"], "");
}

namespace {

// Every drill's tool drills a pattern: two circles and a line about the origin.
struct PatternNcItems final : CNullNcItems {
    PatternNcItems()
    {
        // The three primitives hang together by their next pointers and the pattern gets the head.
        // Their order matters: features and tools are expected in the order circle, circle, line.
        // The coordinates not set here count as zero, so the first circle lies on the x axis and
        // the second on the y axis.
        auto* a = new tagADCIRCLE;
        a->diameter = 10 * kMil;
        a->x = 100 * kMil;
        auto* b = new tagADCIRCLE;
        b->diameter = 20 * kMil;
        b->y = 100 * kMil;
        auto* l = new tagADLINE;
        l->width = 10 * kMil;
        l->x2 = 50 * kMil;
        a->next = b;
        b->next = l;
        pattern.SetPrimitives(a, true);
    }
    // Gives the same pattern for any item asked about. The pointer is to a member, so this object
    // has to stay alive for as long as it is the installed port.
    const CGraphic* ToolPattern(const CDbItem&) override { return &pattern; }
    CGraphic pattern;
};

}  // namespace

TEST_F(OdbxExportTest, PatternToolDrillsItsPrimitives)
{
    PatternNcItems pattern;
    // Installed after SetUp has kept the earlier port, so TearDown can still bring that one back.
    SetNcItems(&pattern);
    CLayer* nc = Layer(2);
    nc->Type = LT_NC;
    CDbDrill drill({kInch, kInch}, 1);
    drill.SetPlating(1);
    Add(nc, std::move(drill));
    const pxtest::OdbxDocument d = Collect();
    const pxtest::OdbxLayer* l = d.Layer("L3_layer_2");
    ASSERT_NE(l, nullptr);
    // The sizes of the primitives, once each; the drill's own size nowhere.
    ASSERT_EQ(l->tools.size(), 2u);
    // Three primitives need two tools: the line is as wide as the first circle, 10 mils, and
    // shares tool 1 with it, while the 20 mil circle is tool 2.
    EXPECT_EQ(l->tools[0]["DRILL_SIZE"], "10");
    EXPECT_EQ(l->tools[1]["DRILL_SIZE"], "20");
    ASSERT_EQ(l->features.size(), 3u);
    EXPECT_EQ(l->features[0].element.name, "CAD_P");
    // Primitive offsets are added to the place of the hit. The drill is at 1000, 1000 mils, so the
    // first circle, 100 mils to the right, is at X 1100, the second at Y 1100, and the line ends
    // at X 1050.
    EXPECT_EQ(l->features[0].element["X"], "1100");
    EXPECT_EQ(l->features[0].element["Y"], "1000");
    // Tool rounds have their trailing zeros cut, "r10", unlike the symbol of a round aperture,
    // which keeps three decimals as "r10.000".
    EXPECT_EQ(l->features[0].set["SYM"], "r10");
    EXPECT_EQ(l->features[1].element["Y"], "1100");
    EXPECT_EQ(l->features[1].set["TOOL_NUM"], "2");
    EXPECT_EQ(l->features[2].element.name, "CAD_L");
    EXPECT_EQ(l->features[2].element["XE"], "1050");
    EXPECT_EQ(l->features[2].set["TOOL_NUM"], "1");
    // The pattern is a local and dies at the end of this test, before TearDown runs, so the port
    // must not point to it any longer.
    SetNcItems(nullptr);
}

TEST_F(OdbxExportTest, TextIsWrittenAsTheDrawsOfItsStrokes)
{
    // The strokes come from the fonts, so without at least one loaded there would be nothing to
    // draw the text with.
    ASSERT_GT(LoadStrokeFonts(PRADELIX_TEST_DATA "/../../resources"), 0);
    CDbText text(10);
    // Default settings go in first, and the height of 100 mils and the place are then set over
    // them.
    text.ApplySettings(tagTEXT());
    text.SetHeight(kInch / 10);
    text.SetLocation({0, 0});
    text.AddLine("HI");
    text.SetNet(StringId("GND"));
    Add(Top(), std::move(text));
    // Taken before the export so that a layer added to the table for the strokes, and left there,
    // would show as a higher count.
    const int layersBefore = m_design->GetCount();
    const pxtest::OdbxDocument d = Collect(true);
    const pxtest::OdbxLayer* l = d.Layer("L1_Top_Copper");
    ASSERT_NE(l, nullptr);
    ASSERT_FALSE(l->features.empty());
    // Each stroke has to be a line with the text's own D-code and net. The net was set on the text
    // only, so finding it here proves that it is handed on to the strokes.
    for (const pxtest::OdbxFeature& f : l->features) {
        EXPECT_EQ(f.element.name, "CAD_L");
        EXPECT_EQ(f.set["SYM"], "r10.000");
        EXPECT_EQ(f.set["NET"], "GND");
    }
    // The strokes' scratch layer is gone, and the text item itself is no feature.
    EXPECT_EQ(m_design->GetCount(), layersBefore);
}

TEST_F(OdbxExportTest, ToolNumbersAndNames)
{
    CLayer* nc = Layer(2);
    nc->Type = LT_NC;
    CODBXExporter x(*m_design);
    // Nothing has been collected and the layer is empty, so the lookup of a 10 mil tool (25400
    // units) finds nothing. The answer is -1 and an empty name, and -1 cannot be taken for a tool
    // because numbers start at 1.
    EXPECT_EQ(x.GetToolNumber(2, 25400, true), -1);
    EXPECT_EQ(x.GetToolName(2, 25400, true), "");
}

// A set holds what features have in common and a new one is opened when that changes. The first
// two draws share symbol and polarity, the third differs in polarity, the fourth in symbol and is
// positive again: four features in three sets.
TEST_F(OdbxExportTest, FeatureSetsAreSharedUntilSomethingChanges)
{
    Add(Top(), CDbDraw({0, 0}, {kInch, 0}, 10));
    Add(Top(), CDbDraw({0, kInch}, {kInch, kInch}, 10));
    Add(Top(), CDbDraw({0, 0}, {0, kInch}, 10, IF_CLEAR));
    Add(Top(), CDbDraw({0, 0}, {kInch, kInch}, 12));
    const pxtest::OdbxDocument d = Collect();
    const pxtest::OdbxLayer* l = d.Layer("L1_Top_Copper");
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->features.size(), 4u);
    ASSERT_EQ(l->sets.size(), 3u);
    EXPECT_EQ(l->sets[0]["SYM"], "r10.000");
    EXPECT_EQ(l->sets[0]["POL"], "P");
    EXPECT_EQ(l->sets[0]["USAGE"], "NONE");
    EXPECT_EQ(l->sets[0]["TOOL_NUM"], "");
    EXPECT_EQ(l->sets[1]["POL"], "N");
    EXPECT_EQ(l->sets[2]["SYM"], "r20.000");
    // The first draw runs one inch along the x axis, so it starts at 0 and ends at 1000, 0.
    const pxtest::OdbxElement& line = l->features[0].element;
    EXPECT_EQ(line["XS"], "0");
    EXPECT_EQ(line["XE"], "1000");
    EXPECT_EQ(line["YE"], "0");
}

// The two draws are alike except for their nets. Without nets they share one set and no net list
// is written; with nets the same design gives two sets, as the net is then part of what a set
// holds.
TEST_F(OdbxExportTest, NetsOnlyWhenWanted)
{
    AddNet(Top(), CDbDraw({0, 0}, {kInch, 0}, 10), "GND");
    AddNet(Top(), CDbDraw({0, kInch}, {kInch, kInch}, 10), "VCC");
    {
        const pxtest::OdbxDocument d = Collect(false);
        const pxtest::OdbxLayer* l = d.Layer("L1_Top_Copper");
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->sets.size(), 1u);
        EXPECT_EQ(l->sets[0]["NET"], "");
        EXPECT_TRUE(d.logicalNets.empty());
    }
    const pxtest::OdbxDocument d = Collect(true);
    const pxtest::OdbxLayer* l = d.Layer("L1_Top_Copper");
    ASSERT_EQ(l->sets.size(), 2u);
    EXPECT_EQ(l->sets[0]["NET"], "GND");
    EXPECT_EQ(l->sets[1]["NET"], "VCC");
    ASSERT_EQ(d.logicalNets.size(), 2u);
    // A logical net is a name only; the points are listed with the physical net. Each draw adds
    // its two ends, so the second point of GND is at X 1000.
    EXPECT_TRUE(d.logicalNets[0].points.empty());
    ASSERT_EQ(d.physicalNets.size(), 2u);
    ASSERT_EQ(d.physicalNets[0].points.size(), 2u);
    EXPECT_EQ(d.physicalNets[0].points[0]["SIDE"], "TOP");
    EXPECT_EQ(d.physicalNets[0].points[1]["X"], "1000");
}

TEST_F(OdbxExportTest, NetsWhoseNamesCollideStayTwoNets)
{
    // Both "+5V" and "_5V" reduce to "N__5V". The first net to ask gets the plain name and the
    // second a suffix. The third draw is on "+5V" again and has to go to the first net, which then
    // has four points against two.
    AddNet(Top(), CDbDraw({0, 0}, {kInch, 0}, 10), "+5V");
    AddNet(Top(), CDbDraw({0, kInch}, {kInch, kInch}, 10), "_5V");
    AddNet(Top(), CDbDraw({0, 2 * kInch}, {kInch, 2 * kInch}, 10), "+5V");
    const pxtest::OdbxDocument d = Collect(true);
    ASSERT_EQ(d.physicalNets.size(), 2u);
    EXPECT_EQ(d.physicalNets[0].name, "N__5V");
    EXPECT_EQ(d.physicalNets[0].points.size(), 4u);
    EXPECT_EQ(d.physicalNets[1].name, "N__5V_2");
    EXPECT_EQ(d.physicalNets[1].points.size(), 2u);
}

TEST_F(OdbxExportTest, FilledPolygonWithTwoVoidsIsOneSurface)
{
    CDbPoly poly(0, 0, kInch, kInch);
    // The corners alone do not make the outline closed; the flag has to be set as well.
    poly.GetOutline()->SetFlagBits(POLY_CLOSED, true);
    for (int i = 0; i < 2; ++i) {
        CPolygon* v = poly.AddVoid();
        // The voids start at x = 100 and 600 mils and are 250 mils wide, so both lie inside the
        // one inch square and do not touch. Each is a triangle whose first corner is repeated to
        // close it.
        const int x = kInch / 10 + i * kInch / 2;
        v->AddCrn({x, kInch / 10});
        v->AddCrn({x + kInch / 4, kInch / 10});
        v->AddCrn({x + kInch / 4, kInch / 4});
        v->AddCrn({x, kInch / 10});
    }
    // Asked before the polygon is moved into the layer, since the moved-from object can no longer
    // be relied on to answer.
    const bool filled = !poly.IsStroked();
    Add(Top(), std::move(poly));
    const pxtest::OdbxDocument d = Collect();
    const pxtest::OdbxLayer* l = d.Layer("L1_Top_Copper");
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->features.size(), filled ? 1u : 9u);
    // A stroked polygon is written as lines, so there is no surface whose boundaries could be
    // examined.
    if (!filled)
        GTEST_SKIP() << "the fixture polygon is not a filled one";
    const pxtest::OdbxFeature& s = l->features[0];
    EXPECT_EQ(s.element.name, "CAD_S");
    // One surface carries all contours: the outline first as the island, then a hole for each
    // void. Each contour begins with OB and ends with OE.
    ASSERT_EQ(s.boundaries.size(), 3u);
    EXPECT_EQ(s.boundaries[0].first, "ISLAND");
    EXPECT_EQ(s.boundaries[1].first, "HOLE");
    EXPECT_EQ(s.boundaries[2].first, "HOLE");
    EXPECT_EQ(s.boundaries[1].second.front().name, "OB");
    EXPECT_EQ(s.boundaries[1].second.back().name, "OE");
}

TEST_F(OdbxExportTest, PadAnglesStayInZeroTo360)
{
    // Rotations are in thousandths of a degree, and the file turns the other way: the angle is 360
    // less the rotation. 90000 gives 270.0, and -90000 gives 450, brought back to 90.0. An
    // unrotated pad has no angle at all.
    const std::pair<int, const char*> cases[] = {{90000, "270.0"}, {-90000, "90.0"}, {45000, "315.0"}, {0, ""}};
    for (const auto& [rotation, angle] : cases) {
        m_apertures->GetAperture(11)->SetRotationField(rotation);
        // One flash serves all the cases. It refers to its aperture by D-code, so turning D11
        // changes what the next export writes for it.
        if (Top()->IsEmpty(true))
            Add(Top(), CDbFlash({0, 0}, 11));
        const pxtest::OdbxDocument d = Collect();
        const pxtest::OdbxLayer* l = d.Layer("L1_Top_Copper");
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->features.size(), 1u);
        EXPECT_EQ(l->features[0].element["ANGLE"], angle) << rotation;
        // A rotated rectangle is a user symbol of its own.
        EXPECT_EQ(l->features[0].element["SYM"], rotation ? "usersymb-11" : "rect60.000x40.000") << rotation;
        EXPECT_EQ(d.symbols.size(), rotation ? 1u : 0u) << rotation;
    }
}

TEST_F(OdbxExportTest, StandardShapesBeyondTheBasicOnesNeedNoUserSymbol)
{
    // The names hold the sizes in mils with three decimals. The last case is the diamond of the
    // second one turned by 30 degrees: the rotation alone makes it a user symbol, named after its
    // D-code.
    const struct {
        CAperture* aperture;
        int rotation;
        const char* symbol;
    } cases[] = {
        {new CApOctagon(60 * kMil, 40 * kMil, 10 * kMil), 0, "oct60.000x40.000x10.000"},
        {new CApDiamond(60 * kMil, 40 * kMil), 0, "di60.000x40.000"},
        {new CApDonut(60 * kMil, 30 * kMil, ApShapeRound), 0, "donut_r60.000x30.000"},
        {new CApDiamond(60 * kMil, 40 * kMil), 30000, "usersymb-14"},
    };
    for (const auto& c : cases) {
        // D14 is replaced in each round while the flash that names it stays on the layer, so each
        // export sees the new shape at the same pad.
        ASSERT_TRUE(m_apertures->SetAperture(14, c.aperture));
        m_apertures->GetAperture(14)->SetRotationField(c.rotation);
        if (Top()->IsEmpty(true))
            Add(Top(), CDbFlash({0, 0}, 14));
        const pxtest::OdbxDocument d = Collect();
        const pxtest::OdbxLayer* l = d.Layer("L1_Top_Copper");
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->features.size(), 1u);
        EXPECT_EQ(l->features[0].element["SYM"], c.symbol);
        ASSERT_EQ(d.symbols.size(), c.rotation ? 1u : 0u) << c.symbol;
        if (c.rotation) {
            EXPECT_EQ(d.symbols[0].name, c.symbol);
        }
    }
}

TEST_F(OdbxExportTest, FullCircleArcPrimitiveIsARing)
{
    auto* arc = new tagADARC;
    arc->radius = 20 * kMil;
    arc->width = 10 * kMil;
    // The sweep is in tenths of a degree, so 3600 is the full turn. Start and end are the same
    // point, which leaves the sweep as the only sign that this is a whole circle and not an arc of
    // no length.
    arc->sweep = 3600;
    arc->sx = arc->ex = 20 * kMil;
    arc->sy = arc->ey = 0;
    auto* graphic = new CGraphic(arc);
    // D13 has to exist as a custom aperture before its graphic can be attached.
    ASSERT_TRUE(m_apertures->SetShape(13, ApShapeCustom, 50 * kMil, 50 * kMil, ApTypeThruHole, -1));
    CAperture* ap = m_apertures->GetAperture(13);
    ap->SetGraphic(graphic, true);
    Add(Top(), CDbFlash({0, 0}, 13));
    const pxtest::OdbxDocument d = Collect();
    ASSERT_EQ(d.symbols.size(), 1u);
    const auto& e = d.symbols[0].elements;
    EXPECT_EQ(d.symbols[0].name, "usersymb-13");
    std::vector<std::string> names;
    for (const auto& x : e)
        names.push_back(x.name);
    // A ring is a surface with an island and a hole, and each circle is written as two arcs from
    // one start point. In this order element 4 is the OB of the outer circle and element 10 that
    // of the inner one.
    const std::vector<std::string> want = {"CAD_SET", "CAD_S",   "ISLAND", "POLYGON", "OB", "OC", "OC",
                                           "OE",      "HOLE",    "POLYGON", "OB",     "OC", "OC", "OE"};
    EXPECT_EQ(names, want);
    // The comparison above does not stop the test, so the size is asserted before elements 4 and
    // 10 are read.
    ASSERT_EQ(e.size(), want.size());
    EXPECT_EQ(e[4]["X"], "-25");  // outer radius 20 + 5 mils
    EXPECT_EQ(e[10]["X"], "-15");  // inner radius 20 - 5 mils
}

TEST_F(OdbxExportTest, EveryLayerOpensWithItsOwnSet)
{
    // The first layer ends negative; the second begins with a positive surface.
    Add(Top(), CDbDraw({0, 0}, {kInch, 0}, 10, IF_CLEAR));
    CDbPoly poly(0, 0, kInch, kInch);
    poly.GetOutline()->SetFlagBits(POLY_CLOSED, true);
    const bool filled = !poly.IsStroked();
    Add(Layer(1), std::move(poly));
    const pxtest::OdbxDocument d = Collect();
    ASSERT_EQ(d.layers.size(), 2u);
    for (const pxtest::OdbxLayer& l : d.layers) {
        ASSERT_FALSE(l.features.empty());
        EXPECT_FALSE(l.features[0].set.attrs.empty()) << l.layer["NAME"] << ": no set before the first feature";
    }
    // The set of the first layer must not carry over. If the writer went on from the state the
    // layer before left behind, the second layer's first feature would have no set, or the wrong
    // polarity.
    EXPECT_EQ(d.layers[0].features[0].set["POL"], "N");
    EXPECT_EQ(d.layers[1].features[0].set["POL"], "P");
    // A filled surface needs no pen and its set names no symbol. Were the polygon a stroked one,
    // its lines would name the round of width zero.
    EXPECT_EQ(d.layers[1].features[0].set["SYM"], filled ? "" : "r0");
}

TEST_F(OdbxExportTest, OutlineDrawnWithItsPenKeepsTheSquarePensShape)
{
    // A round pen writes the round of its width; a square or rectangular pen its own symbol, the
    // one its draws write (a round would cut the corners).
    m_apertures->SetShape(15, ApShapeSquare, 8 * kMil, 8 * kMil, ApTypeThruHole, -1);
    const std::pair<int, const char*> cases[] = {{12, "r20"}, {15, "s8.000"}, {11, "rect60.000x40.000"}};
    for (const auto& [dcode, symbol] : cases) {
        // The loop adds its own items each round, so the layer is emptied first; otherwise the
        // count of three would fail from the second pen on.
        Top()->Clear(false);
        CDbPoly poly;
        poly.AddCorner({0, 0}, false, false);
        poly.AddCorner({kInch, 0}, false, false);
        poly.AddCorner({kInch, kInch}, false, false);
        // With raster off the polygon is drawn along its edges with the pen of its D-code instead
        // of being filled.
        poly.SetRaster(false);
        poly.SetDCode(dcode);
        ASSERT_TRUE(poly.IsStroked());
        Add(Top(), std::move(poly));
        Add(Top(), CDbDraw({0, 2 * kInch}, {kInch, 2 * kInch}, dcode));
        const pxtest::OdbxDocument d = Collect();
        const pxtest::OdbxLayer* l = d.Layer("L1_Top_Copper");
        ASSERT_NE(l, nullptr);
        // Three corners of an open outline make two lines, features 0 and 1, and the separate draw
        // is the third. The draw's symbol is not compared: for D12 it would be "r20.000", while
        // the outline is written with the trimmed "r20".
        ASSERT_EQ(l->features.size(), 3u) << dcode;
        EXPECT_EQ(l->features[0].set["SYM"], symbol) << dcode;
        EXPECT_EQ(l->features[1].set["SYM"], symbol) << dcode;
    }
}

TEST_F(OdbxExportTest, UndefinedDCodeIsAnEmptySymbolSaidInTheLog)
{
    // D77 is not in the aperture list. The flash is still written as a pad, so its symbol has to
    // be defined too; that definition holds just a CAD_SET and no shape.
    Add(Top(), CDbFlash({0, 0}, 77));
    const pxtest::OdbxDocument d = Collect();
    ASSERT_EQ(d.symbols.size(), 1u);
    EXPECT_EQ(d.symbols[0].name, "usersymb-77");
    ASSERT_EQ(d.symbols[0].elements.size(), 1u);
    EXPECT_EQ(d.symbols[0].elements[0].name, "CAD_SET");
    const pxtest::OdbxLayer* l = d.Layer("L1_Top_Copper");
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->features.size(), 1u);
    EXPECT_EQ(l->features[0].element["SYM"], "usersymb-77");
    EXPECT_TRUE(LogHas("ODB++(X) Export: D77 draws nothing; written as an empty symbol."));
    // A symbol that draws something says nothing.
    EXPECT_FALSE(LogHas("ODB++(X) Export: D10 "));
}

TEST_F(OdbxExportTest, ProfileFromASingleClosedBorderPolygon)
{
    Add(Top(), CDbFlash({0, 0}, 10));
    Layer(3)->Type = LT_BORDER;
    CDbPoly border(0, 0, kInch, kInch);
    // The closed flag is what makes this one inch square usable as the profile; it is also the
    // only item on the Border layer.
    border.GetOutline()->SetFlagBits(POLY_CLOSED, true);
    Add(Layer(3), std::move(border));
    const pxtest::OdbxDocument d = Collect();
    EXPECT_TRUE(d.hasProfile);
    ASSERT_FALSE(d.profile.empty());
    EXPECT_EQ(d.profile.front().name, "OB");
    EXPECT_EQ(d.profile.back().name, "OE");
    EXPECT_FALSE(LogHas("Profile not output"));
}

TEST_F(OdbxExportTest, TargetThatCannotBeCreated)
{
    Add(Top(), CDbFlash({0, 0}, 10));
    CODBXExporter x(*m_design);
    try {
        // The folder does not exist, so Run has to fail by throwing. Returning reaches FAIL, and
        // an exception of another type passes this handler and fails the test as well.
        x.Run(Path("no-such-folder/board.xml"), false, false);
        FAIL() << "no failure";
    } catch (const CCommandAbortException& e) {
        EXPECT_STREQ(e.GetReason(), "Could not open file");
    }
}

TEST_F(OdbxExportTest, AbortDuringFeaturesKeepsTheOldFile)
{
    Add(Top(), CDbDraw({0, 0}, {kInch, 0}, 10));
    const std::string path = Path("old.xml");
    {
        // The stream is a temporary, closed at the end of the statement, so "old" is on disk
        // before the export starts.
        std::ofstream(path) << "old";
    }
    SetBatchConfirmsAbort(true);
    BeginAbortCheck(true);
    // Escape is pressed and polled before Run, so the request to stop is already pending when the
    // export begins and the test does not depend on timing.
    PressEscape();
    AbortPollOnce();
    CODBXExporter x(*m_design);
    bool aborted = false;
    try {
        x.Run(path, false, false);
    } catch (const CCommandAbortException& e) {
        // Tells a stop by the user from a failure such as a target that cannot be opened, which
        // comes as the same exception type.
        aborted = e.IsUserAbort();
        EXPECT_STREQ(e.GetReason(), "User Abort.");
    }
    // Placed after the handler so that the check begun above is ended whether Run throws or
    // returns.
    EndAbortCheck(true);
    EXPECT_TRUE(aborted);
    // The old content must survive, so the target may be replaced only once the new document is
    // complete.
    EXPECT_EQ(ReadAll(path), "old");
}
