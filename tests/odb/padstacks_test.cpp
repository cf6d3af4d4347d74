// Padstacks from the pads of pins and vias, multi-pad customs, and the vias split off pins
// whose pads do not line up.
#include "OdbTestSupport.h"
#include "pxdb/Nets.h"

using namespace odbtest;

namespace {

// Builds one small step with two copper layers and a drill layer, imports it and checks which pads
// and holes end up in padstacks and which stay behind in the "Layer_n_Orphans" shapes. Write puts
// the job's files in place, Parse runs the import and returns the first domain, and Pads and Holes
// list what a padstack contains. A test that imports twice calls ResetSession in between, so that
// generated names start afresh.
class PadstacksTest : public OdbTest {
protected:
    // Step "pcb": top, bottom, drill; a component U1 on top with two pins; the EDA data given.
    void Write(const std::string& top, const std::string& bottom, const std::string& drill, const std::string& eda,
               const char* comps = "CMP 0 0 0 0 N U1 P\nTOP 0 0 0 0 N 0 0 1\nTOP 1 1 0 0 N 0 1 2\n")
    {
        // The rows set the layer numbers the tests compare with: top is 2, bottom is 3 and drill
        // is 4.
        job.Write("matrix/matrix",
                  "STEP {\nCOL=1\nNAME=pcb\n}\n" + MatrixLayer(1, "comp_+_top", "COMPONENT") +
                      MatrixLayer(2, "top", "SIGNAL") + MatrixLayer(3, "bottom", "SIGNAL") +
                      MatrixLayer(4, "drill", "DRILL", "START_NAME=top\nEND_NAME=bottom\n"));
        job.Write("steps/pcb/layers/drill/tools", "UNITS=INCH\nTOOLS {\nNUM=1\nTYPE=PLATED\nDRILL_SIZE=10\n}\n");
        job.Write("steps/pcb/layers/top/features", top);
        job.Write("steps/pcb/layers/bottom/features", bottom);
        job.Write("steps/pcb/layers/drill/features", drill);
        // A null comps writes no components file. It does not remove one written by an earlier
        // call on the same job.
        if (comps)
            job.Write("steps/pcb/layers/comp_+_top/components", comps);
        // The LYR line fixes the layer index in the FID records: 0 is top, 1 is bottom and 2 is
        // drill, one set of numbers apart from the matrix rows. "FID C 1 0" is therefore the first
        // feature on the bottom layer. The package's pins lie at 0 and 1 inch, where the pads of
        // kPads are.
        job.Write("steps/pcb/eda/data",
                  "HDR\nLYR top bottom drill\n" + eda + "PKG P 0.1 -1 -1 2 1\nPIN 1 T 0 0\nPIN 2 T 1 0\n");
    }
    pxdb::CPcbDomain* Parse(Domains& d, bool sharing = true)
    {
        // On failure the output shows the global messages and, only if a domain exists, its log,
        // because At(0) needs one.
        EXPECT_TRUE(ParseODBFile(d.list, job.Path().c_str(), "pcb", false, true, sharing))
            << ::testing::PrintToString(shown)
            << ::testing::PrintToString(d.list.GetCount() ? LogOf(d.At(0)) : std::vector<std::string>());
        return d.At(0);
    }
    static std::vector<pxdb::CNamedEntity*> Pads(pxdb::CPadStack* ps)
    {
        std::vector<pxdb::CNamedEntity*> out;
        for (auto it = ps->GetFirstPad(); it; ++it)
            out.push_back(*it);
        return out;
    }
    static int Holes(pxdb::CPadStack* ps)
    {
        int n = 0;
        for (auto it = ps->GetFirstHole(); it; ++it)
            ++n;
        return n;
    }
    Job job;
};

// Two pads of one symbol at (0, 0) and (1, 0) inch, features 0 and 1 of their layer. kHits has a
// hit under each of them, and its lines refer to tool 1, the NUM=1 that Write defines.
const char* kPads = "$0 r20\nP 0 0 0 P 0 0\nP 1 0 0 P 0 0\n";
const char* kHits = "$0 r10\nP 0 0 0 P 1 0\nP 1 0 0 P 1 0\n";

TEST_F(PadstacksTest, ThroughHolePinsShareOnePadstack)
{
    // Both subnets name a top pad, a bottom pad and a hit of the same sizes, so the two pins can
    // share one padstack. A difference in either pin's pads or hole would break the expected
    // count.
    Write(kPads, kPads, kHits,
          "NET A\nSNT TOP T 0 0\nFID C 0 0\nFID C 1 0\nFID H 2 0\nSNT TOP T 0 1\nFID C 0 1\nFID C 1 1\nFID H 2 1\n");
    Domains d;
    pxdb::CPcbDomain* dom = Parse(d);
    ASSERT_NE(dom, nullptr);
    auto stacks = ObjectsOf(dom, pxdb::DBC_PADSTACK);
    ASSERT_EQ(stacks.size(), 1u);
    auto* ps = static_cast<pxdb::CPadStack*>(stacks[0]);
    EXPECT_STREQ(StringPtr(ps->GetName()), "Padstack_1");
    const auto pads = Pads(ps);
    ASSERT_EQ(pads.size(), 2u);
    EXPECT_EQ(pads[0]->GetLayer(), 2);
    EXPECT_EQ(pads[1]->GetLayer(), 3);
    ASSERT_EQ(Holes(ps), 1);
    auto* hole = static_cast<pxdb::CHole*>(*ps->GetFirstHole());
    EXPECT_EQ(hole->GetDrillTool(), 1);
    EXPECT_EQ(hole->GetLayer(), 4);
    // Every pad went into the padstack: no orphans left on the copper layers.
    auto* orphans = Named<pxdb::CShape>(dom, pxdb::DBC_SHAPE, "Layer_2_Orphans");
    ASSERT_NE(orphans, nullptr);
    EXPECT_EQ(orphans->GetChildList().GetCount(), 0);
}

TEST_F(PadstacksTest, WithoutSharingEveryPinHasItsOwn)
{
    // The same pads as in the shared case, but with sharing off the equal pins get a padstack
    // each. The subnets have no "FID H" records here, which leaves both drill hits unclaimed.
    Write(kPads, kPads, kHits, "NET A\nSNT TOP T 0 0\nFID C 0 0\nFID C 1 0\nSNT TOP T 0 1\nFID C 0 1\nFID C 1 1\n");
    Domains d;
    pxdb::CPcbDomain* dom = Parse(d, false);
    auto stacks = ObjectsOf(dom, pxdb::DBC_PADSTACK);
    ASSERT_EQ(stacks.size(), 2u);
    EXPECT_STREQ(StringPtr(stacks[1]->GetName()), "Padstack_2");
    // The drill hits nobody named stay orphans.
    auto* drill = Named<pxdb::CShape>(dom, pxdb::DBC_SHAPE, "Layer_4_Orphans");
    ASSERT_NE(drill, nullptr);
    EXPECT_EQ(drill->GetChildList().GetCount(), 2);
}

TEST_F(PadstacksTest, AnOffCentrePadBecomesAVia)
{
    // The bottom pad of pin 1 sits 1 mm off.
    const char* bottom = "$0 r20\nP 0.03937007874 0 0 P 0 0\nP 1 0 0 P 0 0\n";
    // Only pin 1 is placed, so the second pad on each layer is named by no subnet and plays no
    // part in the padstacks.
    const char* onePin = "CMP 0 0 0 0 N U1 P\nTOP 0 0 0 0 N 0 0 1\n";
    Write(kPads, bottom, kHits, "NET A\nSNT TOP T 0 0\nFID C 0 0\nFID C 1 0\n", onePin);
    Domains d;
    pxdb::CPcbDomain* dom = Parse(d);
    auto stacks = ObjectsOf(dom, pxdb::DBC_PADSTACK);
    // 0.03937007874 inch is 1 mm, too far from the pin for the bottom pad to belong to it. The pin
    // keeps its top pad, and the bottom pad gets a padstack of its own.
    ASSERT_EQ(stacks.size(), 2u);
    // The via's padstack is made while the pin's is collected.
    const auto pin = Pads(static_cast<pxdb::CPadStack*>(stacks[1]));
    ASSERT_EQ(pin.size(), 1u);
    EXPECT_EQ(pin[0]->GetLayer(), 2);
    const auto via = Pads(static_cast<pxdb::CPadStack*>(stacks[0]));
    ASSERT_EQ(via.size(), 1u);
    EXPECT_EQ(via[0]->GetLayer(), 3);
    EXPECT_EQ(Num(via[0], 65), 1);

    ResetSession();
    // With the same geometry in the net $NONE$, no via is made from the stray pad. The pin's
    // padstack is the only one, and the pad stays on its layer.
    Write(kPads, bottom, kHits, "NET $NONE$\nSNT TOP T 0 0\nFID C 0 0\nFID C 1 0\n", onePin);
    Domains none;
    dom = Parse(none);
    EXPECT_EQ(ObjectsOf(dom, pxdb::DBC_PADSTACK).size(), 1u);
    auto* orphans = Named<pxdb::CShape>(dom, pxdb::DBC_SHAPE, "Layer_3_Orphans");
    ASSERT_NE(orphans, nullptr);
    // The off-centre pad and the pad nobody named.
    EXPECT_EQ(orphans->GetChildList().GetCount(), 2);
}

TEST_F(PadstacksTest, ViasOfNoNetGetNoPadstack)
{
    Write(kPads, kPads, kHits, "NET $NONE$\nSNT VIA\nFID C 0 0\nFID C 1 0\n", nullptr);
    Domains d;
    pxdb::CPcbDomain* dom = Parse(d);
    EXPECT_TRUE(ObjectsOf(dom, pxdb::DBC_PADSTACK).empty());
    // Both top pads are still there, including the one the via's subnet names: without a padstack
    // to take it, the pad is not removed from its layer.
    EXPECT_EQ(Named<pxdb::CShape>(dom, pxdb::DBC_SHAPE, "Layer_2_Orphans")->GetChildList().GetCount(), 2);
}

TEST_F(PadstacksTest, SeveralPadsOnALayerMakeAMultiPadCustom)
{
    // A via: a round pad, the same pad again, a square pad and a line on the top layer.
    const char* top = "$0 r20\n$1 s20\n$2 r1\nP 0 0 0 P 0 0\nP 0 0 0 P 0 0\nP 0 0 1 P 0 0\n"
                      "L 0 0 0.003937007874 0 2 P 0\n";
    Write(top, kPads, kHits, "NET A\nSNT VIA\nFID C 0 0\nFID C 0 1\nFID C 0 2\nFID C 0 3\n");
    Domains d;
    pxdb::CPcbDomain* dom = Parse(d);
    auto* custom = Named<pxdb::CAperture>(dom, pxdb::DBC_APERTURE, "MultiPadCustom0");
    ASSERT_NE(custom, nullptr);
    ASSERT_NE(custom->GetEntity(), nullptr);
    ASSERT_EQ(custom->GetEntity()->GetClass(), pxdb::DBC_SHAPE);
    std::vector<pxdb::CDbObj*> kids;
    for (auto it = static_cast<pxdb::CShape*>(custom->GetEntity())->GetFirstChild(); it; ++it)
        kids.push_back(*it);
    // The repeated round pad counts once.
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(kids[0]->GetClass(), pxdb::DBC_PRIMITIVE);
    ASSERT_EQ(kids[2]->GetClass(), pxdb::DBC_POLYGON);
    auto* line = static_cast<pxdb::CPolygon*>(kids[2]);
    EXPECT_STREQ(StringPtr(line->GetName()), "MultiPadLine_0");
    ASSERT_EQ(line->CornerCount(), 2);
    EXPECT_EQ(line->GetCrn(0)->GetLoc(), TPt<int>(-1270, 0));
    // The line runs from 0 to 0.1 mm, which is 10000 units, and is drawn with a round symbol of 1
    // mil, 2540 units wide. Half that width, 1270, is added at both ends, giving -1270 and 11270.
    EXPECT_EQ(line->GetCrn(1)->GetLoc(), TPt<int>(11270, 0));
    EXPECT_FALSE(line->IsClosed());

    // Another import after a session reset names alike.
    ResetSession();
    Domains again;
    dom = Parse(again);
    auto* custom2 = Named<pxdb::CAperture>(dom, pxdb::DBC_APERTURE, "MultiPadCustom0");
    ASSERT_NE(custom2, nullptr);
    auto it = static_cast<pxdb::CShape*>(custom2->GetEntity())->GetFirstChild();
    // The line is the third child, after the round and the square pad, so the iterator moves on
    // twice. Its name ends in 0 again only because ResetSession also restarts that count.
    ++it;
    ++it;
    EXPECT_STREQ(StringPtr((*it)->GetName()), "MultiPadLine_0");
}

// A via whose references name a slot of the drill layer (as a hole or as laminate, before or between
// its pads) stands on its pads with both of them, not at the origin; the slot stays a slot of the
// drill layer, in the via's net.
TEST_F(PadstacksTest, AViaNamingASlotStandsOnItsPads)
{
    const char* pads = "$0 r20\nP 0.5 0.3 0 P 0 0\n";
    const char* slot = "$0 r10\nL 0.5 0.25 0.5 0.35 0 P 1\n";
    for (const char* eda :
         {"NET A\nSNT VIA\nFID H 2 0\nFID C 0 0\nFID C 1 0\n", "NET A\nSNT VIA\nFID L 2 0\nFID C 0 0\nFID C 1 0\n",
          "NET A\nSNT VIA\nFID C 0 0\nFID H 2 0\nFID C 1 0\n"}) {
        SCOPED_TRACE(eda);
        ResetSession();
        Write(pads, pads, slot, eda, nullptr);
        Domains d;
        pxdb::CPcbDomain* dom = Parse(d);
        ASSERT_NE(dom, nullptr);
        auto* net = Named<pxdb::CNet>(dom, pxdb::DBC_NET, "A");
        ASSERT_NE(net, nullptr);
        std::vector<pxdb::CNetPad*> vias;
        for (auto it = net->GetFirstNetPad(); it; ++it)
            vias.push_back(*it);
        ASSERT_EQ(vias.size(), 1u);
        EXPECT_EQ(vias[0]->GetUsage(), pxdb::CNetPad::NPU_VIA);
        // The pads lie at (0.5, 0.3) inch, and at 2540000 units to the inch that is (1270000,
        // 762000).
        EXPECT_EQ(vias[0]->GetLoc().GetOrigin(), TPt<int>(1270000, 762000));
        auto* ps = const_cast<pxdb::CPadStack*>(vias[0]->GetPadStack());
        ASSERT_NE(ps, nullptr);
        const auto onLayers = Pads(ps);
        ASSERT_EQ(onLayers.size(), 2u);
        EXPECT_EQ(onLayers[0]->GetLayer(), 2);
        EXPECT_EQ(onLayers[1]->GetLayer(), 3);
        auto* drill = Named<pxdb::CShape>(dom, pxdb::DBC_SHAPE, "Layer_4_Orphans");
        ASSERT_NE(drill, nullptr);
        ASSERT_EQ(drill->GetChildList().GetCount(), 1);
        auto* cut = dynamic_cast<pxdb::CPolygon*>(*drill->GetFirstChild());
        ASSERT_NE(cut, nullptr);
        EXPECT_EQ(UserField(cut, "^NET"), "A");
        EXPECT_EQ(UserField(cut, "^SLOT"), "1");
        // The slot keeps its written start, 0.25 inch or 635000 units. Unlike the line in a
        // multi-pad custom, it is not lengthened by half its width.
        EXPECT_EQ(cut->GetCrn(0)->GetLoc(), TPt<int>(1270000, 635000));
    }
}

TEST_F(PadstacksTest, ARunOfLinesOnlyGivesPlaceholders)
{
    const char* top = "$0 r20\nL 0 0 1 0 0 P 0\n";
    Write(top, kPads, kHits, "NET A\nSNT VIA\nFID C 0 0\n", nullptr);
    Domains d;
    pxdb::CPcbDomain* dom = Parse(d);
    auto stacks = ObjectsOf(dom, pxdb::DBC_PADSTACK);
    ASSERT_EQ(stacks.size(), 1u);
    // The via's one reference is a line, not a pad. A padstack is still made for it, but it holds
    // no pads.
    EXPECT_TRUE(Pads(static_cast<pxdb::CPadStack*>(stacks[0])).empty());
}

TEST_F(PadstacksTest, WithoutComponentsNothingIsConsumed)
{
    Write(kPads, kPads, kHits, "NET A\nSNT TOP T 0 0\nFID C 0 0\nFID C 1 0\n");
    Domains d;
    ASSERT_TRUE(ParseODBFile(d.list, job.Path().c_str(), "pcb", false, false, true));
    pxdb::CPcbDomain* dom = d.At(0);
    EXPECT_EQ(ObjectsOf(dom, pxdb::DBC_PADSTACK).size(), 1u);
    // The subnet still gives a padstack, but its pad is not taken off the layer: both top pads
    // remain, where taking the named one would have left a single orphan.
    EXPECT_EQ(Named<pxdb::CShape>(dom, pxdb::DBC_SHAPE, "Layer_2_Orphans")->GetChildList().GetCount(), 2);
}

}  // namespace
