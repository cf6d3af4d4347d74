// Components with their footprints and pins, and the nets with their pads and copper.
#include <set>

#include "OdbTestSupport.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"

using namespace odbtest;

namespace {

class PartsTest : public OdbTest {
protected:
    // Step "pcb": comp_+_top, top, bottom, comp_+_bot; a package SOIC8 with pins 1 and 2.
    void Write(const std::string& top, const std::string& bottom, const std::string& eda, const std::string& topComps,
               const std::string& bottomComps)
    {
        job.Write("matrix/matrix",
                  "STEP {\nCOL=1\nNAME=pcb\n}\n" + MatrixLayer(1, "comp_+_top", "COMPONENT") +
                      MatrixLayer(2, "top", "SIGNAL") + MatrixLayer(3, "bottom", "SIGNAL") +
                      MatrixLayer(4, "comp_+_bot", "COMPONENT"));
        job.Write("steps/pcb/layers/top/features", top);
        job.Write("steps/pcb/layers/bottom/features", bottom);
        job.Write("steps/pcb/layers/comp_+_top/components", topComps);
        job.Write("steps/pcb/layers/comp_+_bot/components", bottomComps);
        job.Write("steps/pcb/eda/data",
                  "HDR\nLYR top bottom\n" + eda +
                      "PKG SOIC8 0.1 -1 -1 2 1\nRC -0.1 -0.1 0.2 0.1\nPIN 1 S 0 0\n"
                      "PIN 2 S 1 0\n");
    }
    pxdb::CPcbDomain* Parse(Domains& d, bool components = true)
    {
        EXPECT_TRUE(ParseODBFile(d.list, job.Path().c_str(), "pcb", false, components, true))
            << ::testing::PrintToString(shown)
            << ::testing::PrintToString(d.list.GetCount() ? LogOf(d.At(0)) : std::vector<std::string>());
        return d.At(0);
    }
    Job job;
};

const char* kPartPads = "$0 r20\nP 0 0 0 P 0 0\nP 1 0 0 P 0 0\n$1 r5\nL 0 0 1 0 1 P 0\nL 1 0 1 1 1 P 0\n";

TEST_F(PartsTest, ComponentsFootprintsAndPins)
{
    Write(kPartPads, kPartPads, "NET A\nSNT TOP T 0 0\nFID C 0 0\nNET B\nSNT TOP T 0 1\nFID C 0 1\n",
          "CMP 0 0 0 90 N U1 PN\nTOP 0 0 0 0 N 0 0 1\nTOP 1 1 0 0 N 1 0 2\n",
          "CMP 0 5 5 90 M U2 PN\nCMP 0 6 6 0 M U3 PN\nCMP 0 7 7 0 M U4 PN\nCMP 0 8 8 0 M U5 PN\n");
    Domains d;
    pxdb::CPcbDomain* dom = Parse(d);
    ASSERT_NE(dom, nullptr);
    auto* u1 = Named<pxdb::CComp>(dom, pxdb::DBC_COMP, "U1");
    auto* u2 = Named<pxdb::CComp>(dom, pxdb::DBC_COMP, "U2");
    ASSERT_NE(u1, nullptr);
    ASSERT_NE(u2, nullptr);
    // Top rotations count the other way; bottom ones as written.
    EXPECT_EQ(u1->GetLoc().GetAngle(), 270000);
    EXPECT_EQ(u2->GetLoc().GetAngle(), 90000);
    EXPECT_TRUE(u2->GetLoc().GetMirrorX());
    EXPECT_STREQ(StringPtr(u1->GetPartName()), "PN");
    ASSERT_NE(u1->GetFootprint(), nullptr);
    EXPECT_STREQ(StringPtr(u1->GetFootprint()->GetName()), "SOIC8_T0");
    EXPECT_NE(Named<pxdb::CFootprint>(dom, pxdb::DBC_FOOTPRINT, "SOIC8_B3"), nullptr);
    EXPECT_EQ(UserField(u2->GetFootprint(), "^ImplicitMirror"), "");
    EXPECT_EQ(UserField(u1->GetFootprint(), "^ImplicitMirror"), "-");
    EXPECT_EQ(u1->GetLayer(), 1);
    EXPECT_EQ(u2->GetLayer(), 4);
    std::vector<pxdb::CFootprintPin*> pins;
    for (auto it = u1->GetFootprint()->GetFirstFootprintPin(); it; ++it)
        pins.push_back(*it);
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_STREQ(StringPtr(pins[1]->GetName()), "2");
    EXPECT_EQ(pins[1]->GetLoc().GetOrigin(), TPt<int>(2540000, 0));
    ASSERT_NE(pins[0]->GetPadStack(), nullptr);
    // Both pins sit on one padstack: the same pad on top.
    EXPECT_EQ(pins[0]->GetPadStack(), pins[1]->GetPadStack());
    // The package outline.
    int shapes = 0;
    for (auto it = u1->GetFootprint()->GetFirstShape(); it; ++it)
        ++shapes;
    EXPECT_EQ(shapes, 1);

    // Nets: a pin pad each, pointing at the footprint pin.
    auto* a = Named<pxdb::CNet>(dom, pxdb::DBC_NET, "A");
    ASSERT_NE(a, nullptr);
    auto pad = a->GetFirstNetPad();
    ASSERT_TRUE(pad);
    EXPECT_EQ((*pad)->GetUsage(), pxdb::CNetPad::NPU_COMPONENT_PIN);
    EXPECT_EQ((*pad)->GetPin(), pins[0]);
    EXPECT_EQ((*pad)->GetComp(), u1);
}

TEST_F(PartsTest, PadsOffTheToeprintOverrideThePin)
{
    // The toeprint says (0, 0); its pad lies 0.3 mm off.
    Write("$0 r20\nP 0.011811024 0 0 P 0 0\n", kPartPads, "NET A\nSNT TOP T 0 0\nFID C 0 0\n",
          "CMP 0 0 0 0 N U1 PN\nTOP 0 0 0 0 N 0 0 1\n", "");
    Domains d;
    pxdb::CPcbDomain* dom = Parse(d);
    EXPECT_TRUE(Contains(LogOf(dom),
                         "Pad feature at 0.011811,0.000000 overrides U1(pkgnum:0, pinname:1) pin at "
                         "0.000000,0.000000, net 0, subnet 0"))
        << ::testing::PrintToString(LogOf(dom));
    auto* u1 = Named<pxdb::CComp>(dom, pxdb::DBC_COMP, "U1");
    ASSERT_NE(u1, nullptr);
    auto pin = u1->GetFootprint()->GetFirstFootprintPin();
    ASSERT_TRUE(pin);
    EXPECT_EQ((*pin)->GetLoc().GetOrigin(), TPt<int>(30000, 0));
}

TEST_F(PartsTest, ToeprintFindsItsPinByNumberNameOrIndexWhereItsPlaceFits)
{
    // Pin 1 at (0, 0), pin 2 at (1, 0) inch; one toeprint each time, its pin number, place and name vary.
    struct Case {
        const char* toeprint;
        const char* pin;
    } cases[] = {
        {"TOP 1 1 0 0 N 0 0 1", "2"},  // the number's pin lies there: the name is not asked
        {"TOP 1 0 0 0 N 0 0 1", "1"},  // the number's pin lies an inch off: the name's pin fits
        {"TOP 1 0.5 0 0 N 0 0 9", "1"},  // neither fits, no pin 9: the toeprint's index
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toeprint);
        Write(kPartPads, kPartPads, "NET A\nSNT TOP T 0 0\nFID C 0 0\n",
              std::string("CMP 0 0 0 0 N U1 PN\n") + c.toeprint + "\n", "");
        Domains d;
        pxdb::CPcbDomain* dom = Parse(d);
        auto* u1 = Named<pxdb::CComp>(dom, pxdb::DBC_COMP, "U1");
        ASSERT_NE(u1, nullptr);
        auto pin = u1->GetFootprint()->GetFirstFootprintPin();
        ASSERT_TRUE(pin);
        EXPECT_STREQ(StringPtr((*pin)->GetName()), c.pin);
    }
}

TEST_F(PartsTest, ToeprintWithoutSubnetGetsAPlaceholderPadstack)
{
    Write(kPartPads, kPartPads, "", "CMP 0 0 0 0 N U1 PN\nTOP 0 0 0 0 N 0 0 1\n", "");
    Domains d;
    pxdb::CPcbDomain* dom = Parse(d);
    auto* u1 = Named<pxdb::CComp>(dom, pxdb::DBC_COMP, "U1");
    ASSERT_NE(u1, nullptr);
    auto pin = u1->GetFootprint()->GetFirstFootprintPin();
    ASSERT_TRUE(pin);
    auto* ps = const_cast<pxdb::CPadStack*>((*pin)->GetPadStack());
    ASSERT_NE(ps, nullptr);
    auto first = ps->GetFirstPad();
    ASSERT_TRUE(first);
    EXPECT_STREQ(StringPtr((*first)->GetName()), "r0");
}

TEST_F(PartsTest, TracesPlanesAndMissingPins)
{
    std::string eda;
    for (int n = 0; n < 3; ++n)
        eda += "NET X" + std::to_string(n) + "\n";
    eda += "NET CLK\nSNT TRC\nSNT TRC\nSNT TRC\nSNT TRC\nSNT TRC\nSNT TRC\nFID C 0 2\nFID C 0 3\nSNT TOP T 0 1\n"
           "SNT TRC\nFID C 0 0\n";
    Write(kPartPads, kPartPads, eda, "CMP 0 0 0 0 N U7 PN\nTOP 0 0 0 0 N 3 0 1\nTOP 1 1 0 0 N 3 1 2\n", "");
    Domains d;
    pxdb::CPcbDomain* dom = Parse(d);
    auto* clk = Named<pxdb::CNet>(dom, pxdb::DBC_NET, "CLK");
    ASSERT_NE(clk, nullptr);
    std::vector<pxdb::CPolygon*> polys;
    for (auto it = clk->GetFirstPoly(); it; ++it)
        polys.push_back(*it);
    // The empty trace subnets were dropped: the two lines are subnet 0 of the fourth net.
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_STREQ(StringPtr(polys[0]->GetName()), "N3S0");
    EXPECT_STREQ(StringPtr(polys[1]->GetName()), "N3S0");
    EXPECT_EQ(polys[0]->GetLayer(), 2);
    EXPECT_TRUE(Contains(LogOf(dom), "Warning: Missing pin feature for U7, pin 1, net CLK, subnet 1."));
    // A pad named by a trace subnet stays on its layer with the net's name.
    auto* orphans = Named<pxdb::CShape>(dom, pxdb::DBC_SHAPE, "Layer_2_Orphans");
    ASSERT_NE(orphans, nullptr);
    bool named = false;
    for (auto it = orphans->GetFirstChild(); it; ++it)
        if (auto* e = dynamic_cast<pxdb::CNamedEntity*>(*it))
            named = named || UserField(e, "^NET") == "CLK";
    EXPECT_TRUE(named);
}

TEST_F(PartsTest, WithoutComponentsNetsStayEmpty)
{
    Write(kPartPads, kPartPads, "NET A\nSNT TOP T 0 0\nFID C 0 0\nSNT TRC\nFID C 0 2\n",
          "CMP 0 0 0 0 N U1 PN\nTOP 0 0 0 0 N 0 0 1\n", "");
    Domains d;
    pxdb::CPcbDomain* dom = Parse(d, false);
    auto* a = Named<pxdb::CNet>(dom, pxdb::DBC_NET, "A");
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->GetFirstNetPad());
    EXPECT_FALSE(a->GetFirstPoly());
    EXPECT_TRUE(ObjectsOf(dom, pxdb::DBC_COMP).empty());
    auto* orphans = Named<pxdb::CShape>(dom, pxdb::DBC_SHAPE, "Layer_2_Orphans");
    ASSERT_NE(orphans, nullptr);
    std::vector<std::string> nets;
    for (auto it = orphans->GetFirstChild(); it; ++it)
        nets.push_back(UserField(static_cast<pxdb::CNamedEntity*>(*it), "^NET"));
    EXPECT_EQ(nets, (std::vector<std::string>{"A", "-", "A", "-"}));
}

// A designator stands on its part: on the outline's box, on its circles when it has only those (a
// mounting hole), on its place when the package draws nothing (a fiducial); never at the origin.
TEST_F(PartsTest, DesignatorsStandOnTheirPartsWhateverTheirOutlines)
{
    // MH1 at (50, 20) mm; its text starts half its three characters left of the middle.
    const int x = 5000000, y = 2000000, half = 3 * 44450;
    struct Case {
        const char* outlines;
        TPt<int> text;
    } cases[] = {
        {"RC 0 0 0.0787401575 0.03937007874\n", {x + 100000 - half, y + 50000 - 44450}},  // a 2 x 1 mm box
        {"CR 0.03937007874 0 0.03937007874\n", {x + 100000 - half, y - 44450}},  // a circle about (1, 0) mm
        {"", {x - half, y - 44450}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outlines);
        ResetSession();
        job.Write("matrix/matrix",
                  "STEP {\nCOL=1\nNAME=pcb\n}\n" + MatrixLayer(1, "comp_+_top", "COMPONENT") +
                      MatrixLayer(2, "top", "SIGNAL"));
        job.Write("steps/pcb/layers/top/features", "$0 r20\nP 1.968503937 0.787401575 0 P 0 0\n");
        job.Write("steps/pcb/layers/comp_+_top/components",
                  "CMP 0 1.968503937 0.787401575 0 N MH1 PN\nTOP 0 1.968503937 0.787401575 0 N 0 0 1\n");
        job.Write("steps/pcb/eda/data",
                  std::string("HDR\nLYR top\nNET A\nSNT TOP T 0 0\nFID C 0 0\nPKG MH 0.1 0 0 1 1\n") + c.outlines +
                      "PIN 1 T 0 0\n");
        Domains d;
        pxdb::CPcbDomain* dom = Parse(d);
        ASSERT_NE(dom, nullptr);
        auto* orphans = Named<pxdb::CShape>(dom, pxdb::DBC_SHAPE, "Layer_1_Orphans");
        ASSERT_NE(orphans, nullptr);
        pxdb::CText* text = nullptr;
        for (auto it = orphans->GetFirstChild(); it; ++it)
            if ((*it)->GetClass() == pxdb::DBC_TEXT)
                text = static_cast<pxdb::CText*>(*it);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(StringPtr(text->GetName()), "MH1");
        EXPECT_EQ(text->GetLoc().GetOrigin(), c.text);
    }
}

// A toeprint subnet that names no pad of its own (only laminate references) has no place: the pin
// stays at its toeprint, not moved to the origin.
TEST_F(PartsTest, ASubnetWithoutPadsLeavesThePinAtItsToeprint)
{
    Write(kPartPads, kPartPads, "NET A\nSNT TOP T 0 0\nFID L 0 0\n", "CMP 0 1 1 0 N U1 PN\nTOP 0 1 1 0 N 0 0 1\n", "");
    Domains d;
    pxdb::CPcbDomain* dom = Parse(d);
    ASSERT_NE(dom, nullptr);
    EXPECT_FALSE(Contains(LogOf(dom), "Pad feature at")) << ::testing::PrintToString(LogOf(dom));
    auto* u1 = Named<pxdb::CComp>(dom, pxdb::DBC_COMP, "U1");
    ASSERT_NE(u1, nullptr);
    auto pin = u1->GetFootprint()->GetFirstFootprintPin();
    ASSERT_TRUE(pin);
    EXPECT_EQ((*pin)->GetLoc().GetOrigin(), TPt<int>(0, 0));
}

// Parts of one designator whose subnets the EDA data gives all to the first of them (as writers
// that find parts by designator do) keep their own pads and nets; the designator is logged once.
TEST_F(PartsTest, PartsOfOneDesignatorKeepTheirOwnPads)
{
    for (const int parts : {2, 3}) {
        SCOPED_TRACE(parts);
        ResetSession();
        // Part k at (0, 2k) inch, pin 1 in net A and pin 2 in net B: subnet k of each net.
        std::string pads = "$0 r20\n", a = "NET A\n", b = "NET B\n", placed;
        for (int k = 0; k < parts; ++k) {
            const std::string y = std::to_string(2 * k), n = std::to_string(k);
            pads += "P 0 " + y + " 0 P 0 0\nP 1 " + y + " 0 P 0 0\n";
            a += "SNT TOP T 0 0\nFID C 0 " + std::to_string(2 * k) + "\n";
            b += "SNT TOP T 0 1\nFID C 0 " + std::to_string(2 * k + 1) + "\n";
            placed += "CMP 0 0 " + y + " 0 N C12 PN\nTOP 0 0 " + y + " 0 N 0 " + n + " 1\nTOP 1 1 " + y + " 0 N 1 " +
                n + " 2\n";
        }
        Write(pads, kPartPads, a + b, placed, "");
        Domains d;
        pxdb::CPcbDomain* dom = Parse(d);
        ASSERT_NE(dom, nullptr);
        const std::vector<std::string> log = LogOf(dom);
        EXPECT_EQ(CountOf(log, "Designator C12 is given to " + std::to_string(parts) + " components"), 1)
            << ::testing::PrintToString(log);
        EXPECT_FALSE(Contains(log, "Pad feature at")) << ::testing::PrintToString(log);
        const std::vector<pxdb::CDbBase*> comps = ObjectsOf(dom, pxdb::DBC_COMP);
        ASSERT_EQ(comps.size(), (std::size_t)parts);
        for (const char* name : {"A", "B"}) {
            auto* net = Named<pxdb::CNet>(dom, pxdb::DBC_NET, name);
            ASSERT_NE(net, nullptr);
            std::set<const pxdb::CComp*> of;
            std::set<const pxdb::CFootprintPin*> pins;
            for (auto it = net->GetFirstNetPad(); it; ++it) {
                of.insert((*it)->GetComp());
                pins.insert((*it)->GetPin());
            }
            EXPECT_EQ(of.size(), (std::size_t)parts) << name;
            EXPECT_EQ(pins.size(), (std::size_t)parts) << name;
        }
        // Each part's pins stand where its toeprints are: no pin moved onto another part's pads.
        for (pxdb::CDbBase* each : comps) {
            auto* comp = static_cast<pxdb::CComp*>(each);
            std::vector<TPt<int>> at;
            for (auto it = comp->GetFootprint()->GetFirstFootprintPin(); it; ++it)
                at.push_back((*it)->GetLoc().GetOrigin());
            EXPECT_EQ(at, (std::vector<TPt<int>>{{0, 0}, {2540000, 0}})) << StringPtr(comp->GetName());
        }
    }
}

}  // namespace

namespace {

TEST_F(PartsTest, OutlineLayerDrawsOutlinesMarksAndDesignators)
{
    job.Write("matrix/matrix",
              "STEP {\nCOL=1\nNAME=pcb\n}\n" + MatrixLayer(1, "comp_+_top", "COMPONENT") +
                  MatrixLayer(2, "top", "SIGNAL"));
    job.Write("steps/pcb/layers/top/features", "$0 r20\nP 0 0 0 P 0 0\n");
    job.Write("steps/pcb/layers/comp_+_top/components", "CMP 0 0 0 0 N R12 PN\nTOP 0 0 0 0 N 0 0 1\n");
    job.Write("steps/pcb/eda/data",
              "HDR\nLYR top\nNET A\nSNT TOP T 0 0\nFID C 0 0\n"
              "PKG R 0.1 0 0 1 1\nRC 0 0 0.0787401575 0.03937007874\nPIN 1 S 0 0\nCR 0 0 0.01\n");
    Domains d;
    pxdb::CPcbDomain* dom = Parse(d);
    auto* orphans = Named<pxdb::CShape>(dom, pxdb::DBC_SHAPE, "Layer_1_Orphans");
    ASSERT_NE(orphans, nullptr);
    std::vector<pxdb::CDbObj*> kids;
    for (auto it = orphans->GetFirstChild(); it; ++it)
        kids.push_back(*it);
    // The package box, the pin's circle, the pin-1 mark and the designator.
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_EQ(kids[0]->GetClass(), pxdb::DBC_POLYGON);
    EXPECT_EQ(kids[1]->GetClass(), pxdb::DBC_POLYGON);
    EXPECT_STREQ(StringPtr(kids[2]->GetName()), "r12_O3");
    ASSERT_EQ(kids[3]->GetClass(), pxdb::DBC_TEXT);
    auto* text = static_cast<pxdb::CText*>(kids[3]);
    EXPECT_STREQ(StringPtr(text->GetName()), "R12");
    EXPECT_EQ(text->GetLoc().GetOrigin(), TPt<int>(-33350, 5550));
    EXPECT_EQ(text->GetTextHeight(), 88900);
    EXPECT_EQ(text->GetTextWidth(), 88900);
    EXPECT_EQ(text->GetLineWidth(), 2540);
}

}  // namespace
