// Layer records and their domain layers, sets, holes and drill tools, line descriptions and
// colours.
#include "Ipc2581TestSupport.h"
#include "libs/ipc2581/Handlers.h"
#include "pxdb/Geometry.h"

#include <climits>

using namespace ipctest;
using Layers = Ipc2581Test;

namespace {

// Checks what the reader makes of layers, line descriptions, colours and holes, by composing small
// IPC-2581 documents as strings. Read carries a document through to the finished domain of a named
// step, whose layers are then looked up by number; Pass stops at the handler, so its apertures,
// drill tools and step records can be inspected before a step is built. Layers are numbered from 1
// in file order, which ties the expected numbers in the tables to the order of the elements in the
// text. Messages are compared as whole lists, so an additional one fails a test as well.
pxdb::CSingleLayer* Single(pxdb::CPcbDomain* d, int n) { return dynamic_cast<pxdb::CSingleLayer*>(d->GetLayer(n)); }

}  // namespace

TEST_F(Layers, PaletteCodesAndProperties)
{
    std::string layers;
    // Eight plain layers come first so that the one called ninth really gets number 9.
    for (int i = 1; i <= 8; ++i)
        layers += "<Layer name=\"L" + std::to_string(i) + "\"/>";
    layers += "<Layer name=\"ninth\" layerFunction=\"POWER_GROUND\" side=\"INNER\" polarity=\"NEGATIVE\"/>"
              "<Layer name=\"plane\" layerFunction=\"PLANE\" side=\"INTERNAL\"/>"
              "<Layer name=\"score\" layerFunction=\"SCORE\" side=\"NONE\" polarity=\"POSITIVE\"/>"
              "<Layer name=\"plane\" layerFunction=\"DRILL\"/>"
              "<Layer name=\"odd\" layerFunction=\"conductor\" side=\"top\"/>";
    Domains d;
    ASSERT_TRUE(Read(Doc(layers + "<Step name=\"s\"/>"), "s", d));
    ASSERT_EQ(d.Count(), 1);
    // Thirteen elements give twelve layers: the second one named plane adds nothing, and odd
    // therefore gets number 12.
    ASSERT_EQ(d[0]->GetLayerCount(), 12);
    pxdb::CSingleLayer* ninth = Single(d[0], 9);
    // Colours are kept as decimal text with red in the lowest byte, so 0x0000FF is pure red and is
    // stored as 255.
    EXPECT_EQ(UserProp(ninth, "^FlashColor"), std::to_string(0x0000FF));
    EXPECT_EQ(UserProp(ninth, "^DrawColor"), std::to_string(0x0000AE));
    EXPECT_EQ(UserProp(Single(d[0], 2), "^FlashColor"), std::to_string(0x0080FF));
    EXPECT_EQ(UserProp(Single(d[0], 8), "^DrawColor"), std::to_string(0x808080));
    // Only NEGATIVE makes a layer negative; a layer without a polarity counts as positive. The
    // lower-case words of layer 12 are not recognised and leave it like a layer with no function
    // and no side.
    const struct {
        int layer, function, use, surface;
        bool positive;
    } cases[] = {
        {1, 0, pxdb::LU_UNKNOWN, pxdb::SURF_NONE, true},  // no function, no side
        {9, 45, pxdb::LU_UNKNOWN, pxdb::SURF_INTERNAL, false},  // POWER_GROUND
        {10, 19, pxdb::LU_MIXED, pxdb::SURF_INTERNAL, true},  // PLANE, the first definition kept
        {11, 21, pxdb::LU_OTHER, pxdb::SURF_NONE, true},  // SCORE
        {12, 0, pxdb::LU_UNKNOWN, pxdb::SURF_NONE, true},  // words are exact
    };
    for (const auto& c : cases) {
        pxdb::CSingleLayer* l = Single(d[0], c.layer);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(GetInt(l, pxdb::PropId::LayerFunction), c.function) << c.layer;
        EXPECT_EQ(GetInt(l, pxdb::PropId::LayerUse), c.use) << c.layer;
        EXPECT_EQ(GetInt(l, pxdb::PropId::Surface), c.surface) << c.layer;
        EXPECT_EQ(l->IsPositive(), c.positive) << c.layer;
    }
    EXPECT_EQ(UserProp(Single(d[0], 11), "^2581_SCORE"), "");
    EXPECT_EQ(UserProp(Single(d[0], 10), "^2581_SCORE"), "<none>");
}

TEST_F(Layers, FunctionTableAndWords)
{
    // No document is read in this test, so the names are registered here before the words are
    // looked up.
    Mivvet::RegisterNames();
    // The use is derived from the code, not from the word. Codes 32 to 37 are the ones that become
    // LU_DOCUMENT, while the word DOCUMENT itself, code 42, stays LU_UNKNOWN.
    const struct {
        const char* word;
        int code, use;
    } functions[] = {
        {"CAPACITIVE", 1, pxdb::LU_OTHER},
        {"SOLDERBUMP", 9, pxdb::LU_SOLDERPASTE},
        {"SOLDERPASTE", 10, pxdb::LU_SOLDERPASTE},
        {"CONDUCTIVE_ADHESIVE", 13, pxdb::LU_UNKNOWN},
        {"CONDUCTOR", 14, pxdb::LU_MIXED},
        {"DRILL", 15, pxdb::LU_DRILL},
        {"EMBEDDED COMPONENT", 16, pxdb::LU_OTHER},
        {"LEGEND", 17, pxdb::LU_SILKSCREEN},
        {"PASTEMASK", 18, pxdb::LU_SOLDERPASTE},
        {"ROUTE", 20, pxdb::LU_ROUT},
        {"V_CUT", 21, pxdb::LU_OTHER},
        {"SOLDERMASK", 22, pxdb::LU_SOLDERMASK},
        {"STACKUP_COMPOSITE", 23, pxdb::LU_UNKNOWN},
        {"BOARD_OUTLINE", 31, pxdb::LU_UNKNOWN},
        {"COMPONENT_TOP", 33, pxdb::LU_DOCUMENT},
        {"LANDPATTERN", 37, pxdb::LU_DOCUMENT},
        {"OTHER", 38, pxdb::LU_OTHER},
        {"SIGNAL", 39, pxdb::LU_MIXED},
        {"MIXED", 40, pxdb::LU_MIXED},
        {"SILKSCREEN", 41, pxdb::LU_SILKSCREEN},
        {"DOCUMENT", 42, pxdb::LU_UNKNOWN},
        {"PIN", 44, pxdb::LU_UNKNOWN},
        {"", 0, pxdb::LU_UNKNOWN},
        {"Drill", 0, pxdb::LU_UNKNOWN},
    };
    for (const auto& f : functions) {
        EXPECT_EQ(Mivvet::LayerFunctionCode(StringId(f.word)), f.code) << f.word;
        EXPECT_EQ(Mivvet::LayerUseOfFunction(f.code), f.use) << f.word;
    }
    // Pad usage words must match exactly as well: this one is in mixed case, and its upper-case
    // spelling gives 0.
    EXPECT_EQ(Mivvet::PadUsageCode(StringId("TestPoint")), 15);
    EXPECT_EQ(Mivvet::PadUsageCode(StringId("TESTPOINT")), 0);
    EXPECT_EQ(Mivvet::PadUsageCode(StringId("TOOLING_HOLE")), 4);
    EXPECT_EQ(Mivvet::PadUsageCode(StringId("TERMINATION")), 1);
    EXPECT_EQ(Mivvet::SideCode(StringId("ALL")), 5);
    EXPECT_EQ(Mivvet::SideCode(StringId("NOTAPPLICABLE")), 6);
    EXPECT_EQ(Mivvet::PolarityCode(StringId("positive")), 0);
}

TEST_F(Layers, EveryLayerFunctionAndSideBecomesTheDatabasesUseAndSurface)
{
    // Every layerFunction word of the standard, read from a file: the function code the layer
    // keeps and the database's own layer use, which the design writer reads.
    using U = pxdb::LayerUse;
    // Several words can share a code, such as ROUT and ROUTE or SCORE and V_CUT, so the code alone
    // does not tell which word the file used. Both spellings of EMBEDDED COMPONENT, with
    // underscore and with space, are accepted.
    const struct {
        const char* word;
        int code;
        U use;
    } functions[] = {
        {"CAPACITIVE", 1, pxdb::LU_OTHER},
        {"COATINGCOND", 2, pxdb::LU_OTHER},
        {"COATINGNONCOND", 3, pxdb::LU_OTHER},
        {"DIELADHV", 4, pxdb::LU_OTHER},
        {"DIELBASE", 5, pxdb::LU_OTHER},
        {"DIELCORE", 6, pxdb::LU_OTHER},
        {"DIELPREG", 7, pxdb::LU_OTHER},
        {"RESISTIVE", 8, pxdb::LU_OTHER},
        {"SOLDERBUMP", 9, pxdb::LU_SOLDERPASTE},
        {"SOLDERPASTE", 10, pxdb::LU_SOLDERPASTE},
        {"CONDUCTIVE_ADHESIVE", 13, pxdb::LU_UNKNOWN},
        {"CONDUCTOR", 14, pxdb::LU_MIXED},
        {"DRILL", 15, pxdb::LU_DRILL},
        {"EMBEDDED_COMPONENT", 16, pxdb::LU_OTHER},
        {"EMBEDDED COMPONENT", 16, pxdb::LU_OTHER},
        {"LEGEND", 17, pxdb::LU_SILKSCREEN},
        {"PASTEMASK", 18, pxdb::LU_SOLDERPASTE},
        {"PLANE", 19, pxdb::LU_MIXED},
        {"ROUT", 20, pxdb::LU_ROUT},
        {"ROUTE", 20, pxdb::LU_ROUT},
        {"SCORE", 21, pxdb::LU_OTHER},
        {"V_CUT", 21, pxdb::LU_OTHER},
        {"SOLDERMASK", 22, pxdb::LU_SOLDERMASK},
        {"STACKUP_COMPOSITE", 23, pxdb::LU_UNKNOWN},
        {"ASSEMBLY", 24, pxdb::LU_OTHER},
        {"GLUE", 25, pxdb::LU_OTHER},
        {"EDGE_PAINTING", 26, pxdb::LU_OTHER},
        {"FIXTURE", 27, pxdb::LU_OTHER},
        {"HOLEFILL", 28, pxdb::LU_OTHER},
        {"PROBE", 29, pxdb::LU_OTHER},
        {"REWORK", 30, pxdb::LU_OTHER},
        {"BOARD_OUTLINE", 31, pxdb::LU_UNKNOWN},
        {"COMPONENT_BOTTOM", 32, pxdb::LU_DOCUMENT},
        {"COMPONENT_TOP", 33, pxdb::LU_DOCUMENT},
        {"COURTYARD", 34, pxdb::LU_DOCUMENT},
        {"DRAWING", 35, pxdb::LU_DOCUMENT},
        {"GRAPHIC", 36, pxdb::LU_DOCUMENT},
        {"LANDPATTERN", 37, pxdb::LU_DOCUMENT},
        {"OTHER", 38, pxdb::LU_OTHER},
        {"SIGNAL", 39, pxdb::LU_MIXED},
        {"MIXED", 40, pxdb::LU_MIXED},
        {"SILKSCREEN", 41, pxdb::LU_SILKSCREEN},
        {"DOCUMENT", 42, pxdb::LU_UNKNOWN},
        {"COMPONENT", 43, pxdb::LU_UNKNOWN},
        {"PIN", 44, pxdb::LU_UNKNOWN},
        {"POWER_GROUND", 45, pxdb::LU_UNKNOWN},
        {"DIELCOVERLAY", 0, pxdb::LU_UNKNOWN},  // not a word of the vocabulary
    };
    // Every side word, and none: the database's surface; a side not given or not applicable
    // leaves the side to the layer's name.
    const struct {
        const char* word;
        pxdb::Surface surface;
    } sides[] = {
        {"TOP", pxdb::SURF_TOP},         {"BOTTOM", pxdb::SURF_BOTTOM}, {"INTERNAL", pxdb::SURF_INTERNAL},
        {"INNER", pxdb::SURF_INTERNAL},  {"BOTH", pxdb::SURF_BOTH},     {"ALL", pxdb::SURF_ALL},
        {"NOTAPPLICABLE", pxdb::SURF_NONE}, {"NONE", pxdb::SURF_NONE},  {"top", pxdb::SURF_NONE},
        {nullptr, pxdb::SURF_NONE},
    };
    std::string layers;
    // The name is built from the word to keep it unique. A repeated layer name would be dropped,
    // and every later layer would then be checked against the wrong row.
    for (const auto& f : functions)
        layers += std::string("<Layer name=\"f") + f.word + "\" layerFunction=\"" + f.word + "\" side=\"TOP\"/>";
    // The names sTOP and stop differ only in case and must remain two layers. For the null word
    // the side attribute is left out altogether instead of being written with some value.
    for (const auto& s : sides)
        layers += std::string("<Layer name=\"s") + (s.word ? s.word : "-") + "\" layerFunction=\"CONDUCTOR\"" +
            (s.word ? std::string(" side=\"") + s.word + "\"" : std::string()) + "/>";
    Domains d;
    ASSERT_TRUE(Read(Doc(layers + "<Step name=\"s\"/>"), "s", d));
    ASSERT_EQ(d.Count(), 1);
    // Runs on through both loops, because the side layers follow the function layers in the
    // document: the 47 function rows take numbers 1 to 47, and the side TOP is layer 48.
    int n = 1;
    for (const auto& f : functions) {
        pxdb::CSingleLayer* l = Single(d[0], n++);
        ASSERT_NE(l, nullptr) << f.word;
        EXPECT_EQ(l->GetLayerFunction(), f.code) << f.word;
        EXPECT_EQ(l->GetLayerUse(), f.use) << f.word;
        EXPECT_EQ(l->GetSurface(), pxdb::SURF_TOP) << f.word;
    }
    for (const auto& s : sides) {
        pxdb::CSingleLayer* l = Single(d[0], n++);
        ASSERT_NE(l, nullptr) << (s.word ? s.word : "none");
        // The side layers are all CONDUCTOR, so the use must stay the same whatever the side is,
        // even for an unknown word.
        EXPECT_EQ(l->GetLayerUse(), pxdb::LU_MIXED);
        EXPECT_EQ(l->GetSurface(), s.surface) << (s.word ? s.word : "none");
    }
}

TEST_F(Layers, LineDescriptionsBecomeNumberedApertures)
{
    // A and B are equal on purpose, to show that dictionary entries are not merged; C differs in
    // width and in line end.
    Pass p("<IPC-2581><Content><DictionaryLineDesc units=\"MILLIMETER\">"
           "<EntryLineDesc id=\"A\"><LineDesc lineWidth=\"0.2\" lineEnd=\"ROUND\"/></EntryLineDesc>"
           "<EntryLineDesc id=\"B\"><LineDesc lineWidth=\"0.2\" lineEnd=\"ROUND\"/></EntryLineDesc>"
           "<EntryLineDesc id=\"C\"><LineDesc lineWidth=\"0.1\" lineEnd=\"SQUARE\"/></EntryLineDesc>"
           "</DictionaryLineDesc></Content></IPC-2581>");
    Mivvet::CSAXContentHandler& h = p.h();
    const auto& lines = h.GetLineApertures();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].aperture, lines[1].aperture);  // one per dictionary entry
    // A millimetre is 100000 database units, so 0.2 becomes 20000.
    EXPECT_EQ(lines[0].width, 20000);
    EXPECT_EQ(h.FindLineDesc(StringId("B")), lines[1].aperture);
    EXPECT_EQ(h.FindLineDesc(StringId("none")), nullptr);
    auto shape = [](pxdb::CAperture* ap) { return GetInt(ap->GetEntity(), pxdb::PropId::Shape); };
    EXPECT_EQ(shape(lines[0].aperture), pxdb::CPrimitive::PS_CIRCLE);  // ROUND
    EXPECT_EQ(shape(lines[2].aperture), pxdb::CPrimitive::PS_RECTANGLE);  // SQUARE
    EXPECT_STREQ(StringPtr(lines[0].aperture->GetName()), "D10");
    // The three entries take D10, D11 and D12 in the order they are read.
    EXPECT_EQ(lines[2].aperture->GetDCode(), 12);

    // Outside the dictionary equal descriptions share one aperture.
    pxdb::CAperture* a = h.GetLineAperture(0, 2, 500, 0, 0, false, 0);
    pxdb::CAperture* b = h.GetLineAperture(0, 1, 500, 0, 0, false, 0);
    // Asking again returns the same aperture and uses up no number, which is why the next free one
    // is still 15 after two new descriptions.
    EXPECT_EQ(h.GetLineAperture(0, 2, 500, 0, 0, false, 0), a);
    EXPECT_STREQ(StringPtr(a->GetName()), "D13");
    EXPECT_STREQ(StringPtr(b->GetName()), "D14");
    EXPECT_EQ(shape(b), 2);  // NONE: square
    EXPECT_EQ(h.GetNextApertureNumber(), 15);
    // Slot lines make drill tools.
    pxdb::CAperture* t = h.GetLineAperture(0, 2, 500, 0, 0, true, 1);
    EXPECT_STREQ(StringPtr(t->GetName()), "T1");
    EXPECT_EQ(h.GetLineAperture(0, 2, 500, 0, 0, true, 1), t);
}

TEST_F(Layers, FirstLineDescriptionsAreD10AndD11)
{
    Pass p("<IPC-2581/>");
    Mivvet::CSAXContentHandler& h = p.h();
    // Numbering starts at 10 because Gerber keeps the lower D codes for operations.
    pxdb::CAperture* a = h.GetLineAperture(0, 2, 100, 0, 0, false, 0);
    pxdb::CAperture* b = h.GetLineAperture(0, 2, 200, 0, 0, false, 0);
    // The repeated request sits between the new ones, so a number wasted on it would make the
    // second aperture D12.
    EXPECT_EQ(h.GetLineAperture(0, 2, 100, 0, 0, false, 0), a);
    EXPECT_STREQ(StringPtr(a->GetName()), "D10");
    EXPECT_EQ(a->GetDCode(), 10);
    EXPECT_STREQ(StringPtr(b->GetName()), "D11");
}

TEST_F(Layers, ColoursReachTheLayersAndTheDictionaryKeepsTheFirst)
{
    // Two entries share an id. The first, red 255 and blue 128, must win; the second would show up
    // as 0x030201.
    const std::string content =
        "<DictionaryColor><EntryColor id=\"c\"><Color r=\"255\" g=\"0\" b=\"128\"/></EntryColor>"
        "<EntryColor id=\"c\"><Color r=\"1\" g=\"2\" b=\"3\"/></EntryColor></DictionaryColor>";
    // Only the first set on layer D names the colour. Layer E has no ColorRef, so whatever draw
    // colour it ends up with was carried over.
    const std::string data =
        "<Layer name=\"D\" layerFunction=\"DRILL\"/><Layer name=\"E\" layerFunction=\"DRILL\"/>"
        "<Step name=\"s\"><LayerFeature layerRef=\"D\"><Set><ColorRef id=\"c\"/>"
        "<Hole name=\"h\" diameter=\"0.3\" platingStatus=\"PLATED\" x=\"1\" y=\"2\"/></Set>"
        "<Set><Hole diameter=\"0.3\" platingStatus=\"NONPLATED\"/></Set></LayerFeature>"
        "<LayerFeature layerRef=\"E\"><Set><Hole diameter=\"0.3\" platingStatus=\"PLATED\"/></Set></LayerFeature>"
        "</Step>";
    Domains d;
    ASSERT_TRUE(Read(Doc(data, "", "MILLIMETER", content), "s", d));
    ASSERT_EQ(d.Count(), 1);
    // Blue 128 is 0x80 in the high byte and red 255 is 0xFF in the low byte.
    EXPECT_EQ(UserProp(Single(d[0], 1), "^DrawColor"), std::to_string(0x8000FF));
    // The colour stays for the next set and layer.
    EXPECT_EQ(UserProp(Single(d[0], 2), "^DrawColor"), std::to_string(0x8000FF));
    // Only the draw colour is replaced; the flash colour of layer 2 is still the one it has by its
    // position.
    EXPECT_EQ(UserProp(Single(d[0], 2), "^FlashColor"), std::to_string(0x0080FF));
    EXPECT_EQ(Mivvet::ColorValue(255, 0, 0), 0x0000FF);
    // Only the low byte of each component counts: 257 becomes 01 and -1 becomes FF, so neither
    // spills into its neighbour.
    EXPECT_EQ(Mivvet::ColorValue(256 + 1, -1, 0), 0x00FF01);
}

TEST_F(Layers, HolesShareDrillToolsByDiameterTolerancesAndPlating)
{
    // Four holes of one diameter: h2 differs in plating, h3 in its plus tolerance, and h4 matches
    // h1 in all that identifies a tool, though not in name or position.
    const std::string data =
        "<Layer name=\"D\" layerFunction=\"DRILL\"/>"
        "<Step name=\"s\"><LayerFeature layerRef=\"D\"><Set net=\"GND\" padUsage=\"TOOLING_HOLE\">"
        "<NonstandardAttribute name=\"K\" value=\"v\"/>"
        "<Hole name=\"h1\" diameter=\"0.3\" platingStatus=\"PLATED\" x=\"1\" y=\"2\"/>"
        "<Hole name=\"h2\" diameter=\"0.3\" platingStatus=\"NONPLATED\"/>"
        "<Hole name=\"h3\" diameter=\"0.3\" platingStatus=\"PLATED\" plusTol=\"0.01\"/>"
        "<Hole name=\"h4\" diameter=\"0.3\" platingStatus=\"PLATED\"/></Set></LayerFeature></Step>";
    Pass p(Doc(data));
    Mivvet::CSAXContentHandler& h = p.h();
    const auto& tools = h.GetHoleDrillTools();
    // h4 finds the tool of h1, so there are three tools for four holes.
    ASSERT_EQ(tools.size(), 3u);
    EXPECT_STREQ(StringPtr(tools[0].aperture->GetName()), "T1");
    EXPECT_STREQ(StringPtr(tools[1].aperture->GetName()), "T2");
    // A tolerance is converted like any other length: 0.01 millimetres is 1000 units.
    EXPECT_EQ(tools[2].tolPlus, 1000);
    const auto& features = h.GetSteps()[0]->features;
    ASSERT_EQ(features.size(), 4u);
    auto* h1 = dynamic_cast<Mivvet::CHoleFeature*>(features[0]);
    ASSERT_NE(h1, nullptr);
    EXPECT_EQ(h1->name, "h1");
    EXPECT_EQ(h1->centre, TPt<int>(100000, 200000));
    // The number of the drill tool, matching the name T1.
    EXPECT_EQ(h1->dcode, 1);
    EXPECT_TRUE(h1->tooling);
    // The net, the pad usage and the attribute are written on the Set and the layer on the
    // LayerFeature around it; the hole record carries them itself, so it can be drawn without
    // going back to either.
    EXPECT_STREQ(StringPtr(h1->net), "GND");
    EXPECT_STREQ(StringPtr(h1->layer), "D");
    ASSERT_NE(h1->GetUserProps(), nullptr);
    EXPECT_STREQ(StringPtr(h1->GetUserProps()->GetHead()->value.GetName()), "dazK");
    EXPECT_EQ(static_cast<Mivvet::CHoleFeature*>(features[3])->aperture, tools[0].aperture);

    // So far there are only the handler's records; this call makes the database objects that the
    // loop below looks for.
    ASSERT_TRUE(h.BuildStepByName("s"));
    std::vector<std::pair<int, bool>> built;
    for (pxdb::CFilteredIter it = p.domains[0]->GetFirstObject(); it(); ++it)
        if (auto* t = dynamic_cast<pxdb::CDrillTool*>(it.Get()))
            built.emplace_back(t->GetToolNumber(), t->IsNonPlated());
    // Each tool is built once, in the order of its number, even though T1 serves two holes.
    EXPECT_EQ(built, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}, {3, false}}));
}

TEST_F(Layers, DrillLayerSetsHoldTheConductorsOfTheSpan)
{
    // D1 runs from top to bottom across a dielectric layer, Back is the same span written the
    // other way round, and Lost ends at a layer that does not exist.
    const std::string data =
        "<Layer name=\"L1\" layerFunction=\"CONDUCTOR\" side=\"TOP\"/>"
        "<Layer name=\"P\" layerFunction=\"DIELPREG\"/>"
        "<Layer name=\"L2\" layerFunction=\"PLANE\" side=\"INTERNAL\"/>"
        "<Layer name=\"L4\" layerFunction=\"CONDUCTOR\" side=\"BOTTOM\"/>"
        "<Layer name=\"D1\" layerFunction=\"DRILL\"><Span fromLayer=\"L1\" toLayer=\"L4\"/></Layer>"
        "<Layer name=\"Back\" layerFunction=\"DRILL\"><Span fromLayer=\"L4\" toLayer=\"L1\"/></Layer>"
        "<Layer name=\"Lost\" layerFunction=\"ROUT\"><Span fromLayer=\"L1\" toLayer=\"nowhere\"/></Layer>"
        "<Step name=\"s\"/>";
    Domains d;
    ASSERT_TRUE(Read(Doc(data), "s", d));
    ASSERT_EQ(d.Count(), 1);
    // Seven layers of the file and a single set: neither the reversed span nor the unresolved one
    // makes another.
    ASSERT_EQ(d[0]->GetLayerCount(), 8);
    auto* set = dynamic_cast<pxdb::CDrillLayerSet*>(d[0]->GetLayer(8));
    ASSERT_NE(set, nullptr);
    // The name is put together from the drill layer's name and the first and last layer numbers of
    // its span.
    EXPECT_STREQ(StringPtr(set->GetName()), "DrillLayerSet_D1_1_4");
    EXPECT_EQ(set->GetDrillLayer(), 5);
    std::vector<int> members;
    for (auto it = set->GetFirstLayer(); it; ++it)
        members.push_back((*it)->GetLayerNumber());
    // Layer 2 lies within the span but is a dielectric, so it is not a member; the inner plane
    // counts as a conductor and is.
    EXPECT_EQ(members, (std::vector<int>{1, 3, 4}));
    // Only the unknown name is reported; the reversed span passes without a message.
    EXPECT_EQ(LogOf(d[0]),
              std::vector<std::string>{"The span of drill layer Lost names a layer that is not defined: nowhere."});
}

TEST_F(Layers, DrillLayerForASpan)
{
    // Through has no span, Blind has one, and R is also without a span but is a ROUT layer, so it
    // must not be taken for the through drill layer.
    const std::string data =
        "<Layer name=\"T\" layerFunction=\"CONDUCTOR\" side=\"TOP\"/>"
        "<Layer name=\"I1\" layerFunction=\"SIGNAL\" side=\"INTERNAL\"/>"
        "<Layer name=\"I2\" layerFunction=\"SIGNAL\" side=\"INTERNAL\"/>"
        "<Layer name=\"B\" layerFunction=\"CONDUCTOR\" side=\"BOTTOM\"/>"
        "<Layer name=\"M\" layerFunction=\"SOLDERMASK\" side=\"TOP\"/>"
        "<Layer name=\"R\" layerFunction=\"ROUT\"/>"
        "<Layer name=\"Through\" layerFunction=\"DRILL\"/>"
        "<Layer name=\"Blind\" layerFunction=\"DRILL\"><Span fromLayer=\"T\" toLayer=\"I1\"/></Layer>";
    Pass p(Doc(data));
    Mivvet::CSAXContentHandler& h = p.h();
    auto id = [](const char* s) { return StringId(s); };
    // The result is a position counted from 0, unlike the layer numbers of a domain: Through is
    // the seventh layer and gives 6.
    EXPECT_EQ(h.FindDrillLayerForSpan(id("T"), id("B")), 6);  // through: the drill layer without span
    // An end that is not given, id 0, does not prevent a match with the through drill layer.
    EXPECT_EQ(h.FindDrillLayerForSpan(0, id("B")), 6);
    EXPECT_EQ(h.FindDrillLayerForSpan(id("T"), id("I1")), 7);
    EXPECT_EQ(h.FindDrillLayerForSpan(id("I1"), id("I2")), -1);  // inner span, no exact layer
    // A solder mask is no end for a drill span, even though the layer exists; an unknown name
    // gives the same -1.
    EXPECT_EQ(h.FindDrillLayerForSpan(id("T"), id("M")), -1);
    EXPECT_EQ(h.FindDrillLayerForSpan(id("T"), id("nowhere")), -1);
}

TEST_F(Layers, LengthsBeyond32BitsAreLimitedAndSaidOnce)
{
    // Too large, too small and not a number. Converting such a double straight to int is undefined
    // in C++, so the value has to be limited while it is still a double.
    const std::string data = "<Layer name=\"D\" layerFunction=\"DRILL\"/>"
                             "<Step name=\"s\"><LayerFeature layerRef=\"D\"><Set>"
                             "<Hole diameter=\"1e300\"/><Hole diameter=\"-1e300\"/><Hole diameter=\"nan\"/>"
                             "</Set></LayerFeature></Step>";
    Pass p(Doc(data, "", "INCH"));
    const auto& tools = p.h().GetHoleDrillTools();
    ASSERT_EQ(tools.size(), 3u);
    EXPECT_EQ(tools[0].diameter, INT_MAX);
    EXPECT_EQ(tools[1].diameter, INT_MIN);
    // A NaN fails every ordered comparison, so limiting by comparison alone would not catch it; it
    // becomes 0.
    EXPECT_EQ(tools[2].diameter, 0);
    // Two lengths were limited, but only the first is reported, so a file full of them does not
    // flood the log.
    EXPECT_EQ(LogOf(p.h().GetSteps()[0]->domain),
              std::vector<std::string>{
                  "A length of 1e+300 is beyond the range of database units; it was limited to the range."});
}

TEST_F(Layers, UnitsOfTheHeader)
{
    Pass p("<IPC-2581/>");
    Mivvet::CSAXContentHandler& h = p.h();
    // One unit is 10 nanometres: 1.234 times 100000 is 123400.
    EXPECT_EQ(h.ToDb(1.234, Mivvet::UnitCode("MILLIMETER")), 123400);
    // A micron is 100 units, so this is -0.5, and halves are rounded away from zero.
    EXPECT_EQ(h.ToDb(-0.005, Mivvet::UnitCode("MICRON")), -1);
    // 1.234 times 2540000 units to the inch.
    EXPECT_EQ(h.ToDb(1.234, Mivvet::UnitCode("INCH")), 3134360);
    // Unit words are exact too; one that is not recognised is read as inches, hence the same value
    // as above.
    EXPECT_EQ(h.ToDb(1.234, Mivvet::UnitCode("millimeter")), 3134360);
    // A code that stands for no unit gives 0 whatever the length.
    EXPECT_EQ(h.ToDb(1.0, 7), 0);
    // Neither the unknown word nor the unknown code causes a message.
    EXPECT_TRUE(reported.empty());
}

TEST_F(Layers, LayersBeyondWhatADesignHoldsAreLeftOutWithOneMessage)
{
    std::string layers;
    // Every name is different, so the number of layers is reduced by the limit and not by the
    // dropping of repeated names.
    for (int i = 0; i < 1030; ++i)
        layers += "<Layer name=\"L" + std::to_string(i) + "\"/>";
    Domains d;
    ASSERT_TRUE(Read(Doc(layers + "<Step name=\"s\"/>"), "s", d));
    EXPECT_EQ(d[0]->GetLayerCount(), 1023);
    // 1030 less 1023 leaves 7, summed up in one message instead of one for each layer.
    EXPECT_EQ(LogOf(d[0]), std::vector<std::string>{"A design holds 1023 layers: 7 layers of the file were left out."});
}
