// Signals, routes, vias and copper pours.
#include "PadsTestSupport.h"

namespace padstest {
namespace {

using Routes = PadsTest;

// Two parts U1 and U2 of one pin each ("1" and "3"), and the layer records of PADS layers 1 and 2
// made in reverse order, so that a PADS layer number is not its design layer.
const char* kParts = "!PADS-POWERPCB-V9.4-MILS\n*MISC*\nLAYER MILS\n{\nLAYER 2\n{\nLAYER_NAME Bottom\nCOMPONENT Y\n}\n"
                     "LAYER 1\n{\nLAYER_NAME Top\nCOMPONENT Y\n}\n}\n"
                     "*VIA*\nVIA1 10 1\n-2 20 R\n*PARTDECAL*\nONE I 0 0 0 1 1 0 0\nT0 0 0 0 1\nPAD 0 1\n-2 10 R\n"
                     "THREE I 0 0 0 1 1 0 0\nT0 0 0 0 1\nPAD 0 1\n-2 10 R\n"
                     "*PARTTYPE*\nT1 ONE X 0 0 0 0\nT3 THREE X 0 0 1 0\n3\n*PART*\nU1 T1 0 0 0 U N 0 -1 0 -1 0\n"
                     "U2 T3 0 0 0 U N 0 -1 0 -1 0\n*ROUTE*\n";

// Returns the corner list of each polygon of the net, in the net's own order, and an empty vector
// when it has none. The net must not be null, so callers assert that first.
std::vector<std::vector<TPt<int>>> Polylines(pxdb::CNet* net)
{
    std::vector<std::vector<TPt<int>>> out;
    for (auto it = net->GetFirstPoly(); it; ++it)
        out.push_back(Corners(*it));
    return out;
}

// A corner's layer applies to the segment that leaves it. The third corner, on layer 2, therefore
// ends the first polyline and starts the second, and (100, 100) is expected in both.
TEST_F(Routes, ConnectionSplitsAtTheLayerChangeOnMappedLayers)
{
    ASSERT_TRUE(Parse(std::string(kParts) +
                      "*SIGNAL* N1\nU1.1 U2.3\n0 0 1 10 0\n100 0 1 10 0\n100 100 2 10 0\n200 100 2 10 0\n*END*\n"));
    // Comparing the whole log, not just one entry, makes an extra message fail the test too.
    EXPECT_EQ(Log(), std::vector<std::string>{"No Errors found."});
    auto* net = Named<pxdb::CNet>(Domain(), pxdb::DBC_NET, "N1");
    ASSERT_NE(net, nullptr);
    std::vector<std::string> pads;
    for (auto it = net->GetFirstNetPad(); it; ++it) {
        pads.push_back(S((*it)->GetName()));
        EXPECT_EQ((*it)->GetUsage(), pxdb::CNetPad::NPU_COMPONENT_PIN);
    }
    EXPECT_EQ(pads, (std::vector<std::string>{"U1.1", "U2.3"}));
    // Database units per mil: one unit is 10 nm, so 100 mils become 254000.
    const int mil = 2540;
    const auto lines = Polylines(net);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::vector<TPt<int>>{{0, 0}, {100 * mil, 0}, {100 * mil, 100 * mil}}));
    EXPECT_EQ(lines[1], (std::vector<TPt<int>>{{100 * mil, 100 * mil}, {200 * mil, 100 * mil}}));
    // PADS layer 1 is the second record: design layer 2; PADS layer 2 is design layer 1.
    auto it = net->GetFirstPoly();
    EXPECT_EQ((*it)->GetLayer(), Domain()->FindLayerIdx(StringId("Top")));
    ++it;
    EXPECT_EQ((*it)->GetLayer(), Domain()->FindLayerIdx(StringId("Bottom")));
    EXPECT_FALSE((*it)->IsClosed());
}

// One bad corner costs the whole polyline, including the two valid corners before it, but the
// parse still succeeds and the net stays.
TEST_F(Routes, LayerOutOfRangeDropsThePolyline)
{
    ASSERT_TRUE(
        Parse(std::string(kParts) + "*SIGNAL* N1\nU1.1 U2.3\n0 0 1 10 0\n100 0 1 10 0\n100 50 40 10 0\n*END*\n"));
    // The 40 here is a line of the text, not the bad layer number, which happens to be 40 too:
    // kParts takes 35 lines, the signal header is 36, the pin pair 37 and the corners 38 to 40.
    // Adding a line to kParts shifts this number and the one in the pin reference test.
    EXPECT_EQ(Log().front(), "Error on line 40: Layer out of range.");
    auto* net = Named<pxdb::CNet>(Domain(), pxdb::DBC_NET, "N1");
    ASSERT_NE(net, nullptr);
    EXPECT_TRUE(Polylines(net).empty());
}

// Layer 65 on the last corner ends the connection without being refused as out of range, and that
// corner still counts, which gives three. The second pin pair under the same signal starts a
// polyline of its own.
TEST_F(Routes, EndOfConnectionAndArcCorners)
{
    ASSERT_TRUE(Parse(std::string(kParts) +
                      "*SIGNAL* N1\nU1.1 U2.3\n0 0 1 10 0\n50 50 1 10 4096 CW\n100 0 65 10 0\nU2.3 U1.1\n"
                      "0 0 1 10 0\n50 50 1 10 4096 CCW\n100 0 1 10 0\n*END*\n"));
    auto* net = Named<pxdb::CNet>(Domain(), pxdb::DBC_NET, "N1");
    ASSERT_NE(net, nullptr);
    std::vector<pxdb::CPolygon*> polys;
    for (auto it = net->GetFirstPoly(); it; ++it)
        polys.push_back(*it);
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_EQ(polys[0]->CornerCount(), 3);
    // The arc flag and its direction sit on the middle corner, the one whose line carries CW or
    // CCW.
    EXPECT_TRUE(polys[0]->GetCrn(1)->IsArc());
    EXPECT_TRUE(polys[0]->GetCrn(1)->IsCW());
    EXPECT_TRUE(polys[1]->GetCrn(1)->IsArc());
    EXPECT_FALSE(polys[1]->GetCrn(1)->IsCW());
}

// Both nets name VIA1 at (10, 10). The first net to reach the spot gets the via and the second
// gets none, without a message. The closing NOPOINT line, whose pin belongs to no part in kParts,
// must not be logged either.
TEST_F(Routes, ViaPlacedOncePerLocation)
{
    ASSERT_TRUE(Parse(std::string(kParts) +
                      "*SIGNAL* N1\nU1.1 U2.3\n0 0 1 10 0\n10 10 1 10 0 VIA1\n*SIGNAL* N2\nU1.1 U2.3\n0 0 1 10 0\n"
                      "10 10 1 10 0 VIA1\nX.1 NOPOINT\n*END*\n"));
    auto count = [&](const char* name) {
        int vias = 0;
        for (auto it = Named<pxdb::CNet>(Domain(), pxdb::DBC_NET, name)->GetFirstNetPad(); it; ++it)
            if ((*it)->GetUsage() == pxdb::CNetPad::NPU_VIA) {
                ++vias;
                EXPECT_EQ(S((*it)->GetPadStack()->GetName()), "VIA1");
                // 10 mils times 2540 units.
                EXPECT_EQ((*it)->GetLoc().GetOrigin(), TPt<int>(25400, 25400));
            }
        return vias;
    };
    EXPECT_EQ(count("N1"), 1);
    EXPECT_EQ(count("N2"), 0);
    EXPECT_EQ(Log(), std::vector<std::string>{"No Errors found."});
}

// The reference is 303 characters long, "U1." plus 300 digits. Only that pin is dropped: U2.3 on
// the same line is still read and so becomes the net's first pad.
TEST_F(Routes, OverlongPinReferenceIsRefusedAndLogged)
{
    ASSERT_TRUE(Parse(std::string(kParts) + "*SIGNAL* N1\nU1." + std::string(300, '1') + " U2.3\n*END*\n"));
    EXPECT_EQ(Log().front(), "Error on line 37: Pin reference longer than 260 characters.");
    auto* net = Named<pxdb::CNet>(Domain(), pxdb::DBC_NET, "N1");
    ASSERT_TRUE(net->GetFirstNetPad());
    EXPECT_EQ(S((*net->GetFirstNetPad())->GetName()), "U2.3");
}

// There is no signal section here, so GND and VCC exist only because pour records name them.
// Records without a net, either their own or one reached through a parent pour, become shapes
// under their own names.
TEST_F(Routes, PoursGoToTheirNetsOrShapes)
{
    ASSERT_TRUE(Parse("!PADS-POWERPCB-V9.4-MILS\n*POUR*\n"
                      "P1 POUROUT 0 0 1 0 P1 GND\nPOLY 4 0 10 1\n0 0\n100 0\n100 100\n0 100\n"
                      "H1 HATOUT 0 0 1 0 P1\nPOLY 3 0 10 1\n0 0\n90 0\n90 90\n"
                      "P2 POUROUT 0 0 1 32 P2 VCC\nPOLY 4 0 10 1\n0 0\n1 0\n1 1\n0 1\n"
                      "V1 VOIDOUT 0 0 1 0\nCUTOUT 3 0 10 1\n0 0\n5 0\n5 5\n"
                      "A1 POUROUT 0 0 1 0\nPOLY 2 1 10 1\n100 0\n0 0 0 900\n0 100\n"
                      "Z1 POUROUT 0 0 1 0\nPOLY 2 0 10 1\n7 7\n7 7\n*END*\n"));
    EXPECT_EQ(Log(), std::vector<std::string>{"No Errors found."});
    auto* gnd = Named<pxdb::CNet>(Domain(), pxdb::DBC_NET, "GND");
    ASSERT_NE(gnd, nullptr);
    std::vector<pxdb::CPolygon*> polys;
    for (auto it = gnd->GetFirstPoly(); it; ++it)
        polys.push_back(*it);
    // H1 names no net but refers to P1, and so lands on GND. Its hatch outline stands in for P1's
    // pour outline, which is why there is one polygon and not two.
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(S(polys[0]->GetName()), "H1-0");
    EXPECT_EQ(polys[0]->GetContext()->GetFillContext()->GetStyle(), 2);
    // Three corners in the text give four here, as the closed outline repeats its first corner at
    // the end.
    EXPECT_EQ(polys[0]->CornerCount(), 4);

    auto* vcc = Named<pxdb::CNet>(Domain(), pxdb::DBC_NET, "VCC");
    ASSERT_TRUE(vcc && vcc->GetFirstPoly());
    // No hatch refers to P2, so its pour outline itself goes to the net, without a fill.
    EXPECT_EQ((*vcc->GetFirstPoly())->GetContext()->GetFillContext(), nullptr);

    auto* voidShape = Named<pxdb::CShape>(Domain(), pxdb::DBC_SHAPE, "V1");
    ASSERT_TRUE(voidShape && voidShape->GetFirstChild());
    auto* cut = static_cast<pxdb::CPolygon*>(*voidShape->GetFirstChild());
    EXPECT_TRUE(cut->IsCutout());
    EXPECT_EQ(cut->GetContext()->GetFillContext()->GetStyle(), 5);

    auto* arcShape = Named<pxdb::CShape>(Domain(), pxdb::DBC_SHAPE, "A1");
    ASSERT_TRUE(arcShape && arcShape->GetFirstChild());
    const auto arc = Corners(static_cast<pxdb::CPolygon*>(*arcShape->GetFirstChild()));
    const int mil = 2540;
    ASSERT_GE(arc.size(), 3u);
    // An arc is stored as its centre followed by its end point: from (100, 0) around (0, 0) to (0,
    // 100), all in mils.
    EXPECT_EQ(arc[1], TPt<int>(0, 0));
    EXPECT_EQ(arc[2], TPt<int>(0, 100 * mil));

    auto* degenerate = Named<pxdb::CShape>(Domain(), pxdb::DBC_SHAPE, "Z1");
    ASSERT_NE(degenerate, nullptr);
    // Both corners of Z1 are (7, 7), so no polygon is made, though the shape itself remains and
    // nothing is logged.
    EXPECT_FALSE(degenerate->GetFirstChild());
}

TEST_F(Routes, NetlistOnlyFileFromTheTestData)
{
    const std::string path =
        std::string(PRADELIX_SHARED_TESTDATA) + "/pads/dxdesigner-parallella-pararf-netlist/parallella-rf.asc";
    // The sample file is optional: the test is skipped, not failed, when it cannot be opened.
    if (!std::ifstream(path))
        GTEST_SKIP() << "no " << path;
    ASSERT_TRUE(ParsePadsFile(m_domains, path.c_str()));
    const auto nets = All<pxdb::CNet>(Domain(), pxdb::DBC_NET);
    EXPECT_EQ(nets.size(), 148u);
    for (pxdb::CNet* n : nets)
        EXPECT_FALSE(n->GetFirstNetPad());
    EXPECT_TRUE(All<pxdb::CComp>(Domain(), pxdb::DBC_COMP).empty());
    // Only the last entry is compared, so earlier messages about this file do not fail the test.
    EXPECT_EQ(Log().back(), "No Errors found.");
}

}  // namespace
}  // namespace padstest
