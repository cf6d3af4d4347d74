// The searches of the netlist compare over external points whose internal nets are given (or found
// by the assignment): shorts, opens, points on no copper, flashes of no external net, pad sizes.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "NetlistDesignFixture.h"
#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisSetup.h"
#include "layers/LayerTable.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/external/NlcErrors.h"
#include "platform/Settings.h"
#include "view/NetlistBitmapDraw.h"

namespace {

// Most tests here set the internal nets by hand, so each search can be checked without running the
// assignment and mostly without copper.
class NetlistCompareTest : public ExternalNetsDesignTest {
protected:
    // A point on Top by default, its internal net as given ("" none).
    CExternalNetPt* Point(const char* net, const char* internal, int x = 0, int y = 0, int side = ExNetTop,
                          uint32_t layerId = 0)
    {
        auto pt = std::make_unique<CExternalNetPt>();
        pt->location = TPt<int>(x, y);
        pt->side = side;
        pt->layerId = layerId;
        pt->padWidth = 50000;
        // Id 0 stands for a point that lies on no internal net.
        pt->internalNet = *internal ? StringId(internal) : 0;
        CExternalNetPt* added = m_nets->AddPt(std::move(pt), StringId(net));
        CExternalNet* n = m_nets->FindNet(StringId(net));
        // The net as the assignment leaves it: its first point's net, split when a later differs.
        n->internalNet = n->points.front()->internalNet;
        n->split = std::any_of(n->points.begin(), n->points.end(),
                               [&](const auto& p) { return p->internalNet != n->internalNet; });
        return added;
    }
    // Adds one group in which every pair of the names may be shorted: a group of X, Y and Z allows
    // X with Y, X with Z and Y with Z.
    void LegalShort(std::vector<const char*> names)
    {
        auto s = std::make_unique<CLegalNetShort>();
        for (const char* n : names)
            s->nets.push_back(StringId(n));
        m_nets->LegalShorts().push_back(std::move(s));
    }
    static std::vector<std::string> Names(const std::vector<STRID>& ids)
    {
        std::vector<std::string> out;
        for (STRID id : ids)
            out.push_back(id ? StringPtr(id) : "");
        return out;
    }
    // Picks the errors of one class and keeps their order in the list, which the tests compare.
    // The pointers are borrowed from the list, so they must not be used after DeleteErrors.
    template <class E>
    static std::vector<E*> Of(const CAnalysisErrorList& list)
    {
        std::vector<E*> out;
        for (CAnalysisError* e : list.Errors())
            if (auto* typed = dynamic_cast<E*>(e))
                out.push_back(typed);
        return out;
    }

    CAnalysisErrorList m_errors;
};

TEST_F(NetlistCompareTest, ShortsNameTheNetsOfOneInternalNetUnlessLegal)
{
    struct Case {
        std::vector<const char*> legal;
        std::vector<std::string> named;
    };
    // With X and Y legal, X skips Y and is reported with Z. Y against Z gets no error of its own,
    // because internal net A is already reported by then.
    const Case cases[] = {
        {{}, {"X", "Y", "Z"}},
        {{"X", "Y"}, {"X", "Z"}},
        // Only the first net is held against the later ones.
        {{"Y", "Z"}, {"X", "Y", "Z"}},
        {{"X", "Y", "Z"}, {}},
    };
    for (const Case& c : cases) {
        m_nets = std::make_unique<CExternalNets>(m_table);
        m_errors.DeleteErrors();
        for (const char* n : {"X", "Y", "Z"})
            Point(n, "A");
        // W is alone on B, so it must not appear in any result.
        Point("W", "B");
        if (!c.legal.empty())
            LegalShort(c.legal);
        // The return value is true even in the case without a short, so the result has to be read
        // from the error list.
        EXPECT_TRUE(m_nets->CheckShorts(m_errors));
        const auto shorts = Of<CNLCShortError>(m_errors);
        if (c.named.empty()) {
            EXPECT_TRUE(shorts.empty());
            continue;
        }
        ASSERT_EQ(shorts.size(), 1u);
        EXPECT_EQ(shorts[0]->GetType(), 105);
        EXPECT_EQ(shorts[0]->internalNet.name, StringId("A"));
        EXPECT_EQ(Names(shorts[0]->nets), c.named);
    }
}

// The search starts from a net's first internal net but matches later nets by any of their points.
// P starts from A and Q touches only B, so they do not meet; Q starts from B but has no net after
// it. Once R is added on A, P finds it.
TEST_F(NetlistCompareTest, ASplitNetShortsThroughAnyOfItsPoints)
{
    Point("P", "A");
    Point("P", "B");  // split: touches A and B
    Point("Q", "B");
    m_nets->CheckShorts(m_errors);
    const auto shorts = Of<CNLCShortError>(m_errors);
    ASSERT_EQ(shorts.size(), 0u);  // P's own net is A; nothing later touches A
    m_errors.DeleteErrors();
    Point("R", "A");
    m_nets->CheckShorts(m_errors);
    ASSERT_EQ(Of<CNLCShortError>(m_errors).size(), 1u);
    EXPECT_EQ(Names(Of<CNLCShortError>(m_errors)[0]->nets), (std::vector<std::string>{"P", "R"}));
}

// The search goes by internal net; it must find what walking every later net for every net finds,
// in the same order.
TEST_F(NetlistCompareTest, GroupedShortSearchEqualsTheWalkOverAllLaterNets)
{
    // The fixed seed lets a failing round be repeated. Another standard library may draw other
    // numbers from the same seed, since the distributions are not fixed by the standard.
    std::mt19937 rng(105);
    for (int round = 0; round < 20; ++round) {
        m_nets = std::make_unique<CExternalNets>(m_table);
        m_errors.DeleteErrors();
        // Sixty nets share twelve internal nets, so most rounds are full of shorts. Drawing 0
        // gives a point on no net, and up to three points per net give split nets.
        std::uniform_int_distribution<int> internal(0, 12), count(1, 3), pick(0, 59);
        for (int n = 0; n < 60; ++n) {
            const std::string name = "S" + std::to_string(n);
            for (int k = count(rng); k > 0; --k) {
                const int i = internal(rng);
                Point(name.c_str(), i == 0 ? "" : ("I" + std::to_string(i)).c_str());
            }
        }
        for (int k = 0; k < 15; ++k) {
            // The same name can be drawn twice and a pair can repeat; both searches must cope with
            // such groups alike.
            const std::string a = "S" + std::to_string(pick(rng)), b = "S" + std::to_string(pick(rng));
            LegalShort({a.c_str(), b.c_str()});
        }
        m_nets->CheckShorts(m_errors);
        // The walk over all later nets.
        std::vector<std::pair<STRID, std::vector<STRID>>> expected;
        std::vector<STRID> reported;
        const auto& nets = m_nets->Nets();
        for (std::size_t q = 0; q < nets.size(); ++q) {
            // Only the net's own internal net starts a search; those of its other points count
            // when it is the later net of a pair.
            const STRID b = nets[q]->internalNet;
            // An internal net gives one error at most, from the first net that finds a partner on
            // it.
            if (std::find(reported.begin(), reported.end(), b) != reported.end())
                continue;
            std::vector<STRID> members;
            for (std::size_t p = q + 1; p < nets.size(); ++p)
                if (b != 0 && nets[p]->TouchesInternalNet(b) &&
                    !m_nets->IsLegalShortPair(nets[q]->name, nets[p]->name)) {
                    // The starting net is added together with its first partner. If all its
                    // partners are legal, the internal net stays unreported and a later net may
                    // still report it: with X/Y and X/Z legal, X finds nothing and Y is reported
                    // with Z.
                    if (members.empty()) {
                        reported.push_back(b);
                        members.push_back(nets[q]->name);
                    }
                    members.push_back(nets[p]->name);
                }
            if (!members.empty())
                expected.emplace_back(b, members);
        }
        std::vector<std::pair<STRID, std::vector<STRID>>> found;
        for (CNLCShortError* e : Of<CNLCShortError>(m_errors))
            found.emplace_back(e->internalNet.name, e->nets);
        ASSERT_EQ(found, expected) << "round " << round;
    }
}

// Each name gets points on A and B, so all five would be open by their copper. N/C is skipped in
// either case, while Unused within a name is skipped only in that spelling: UNUSED_1 is reported.
TEST_F(NetlistCompareTest, OpensSkipNoConnectAndUnusedNames)
{
    for (const char* name : {"n/c", "N/C", "SomeUnusedPin", "UNUSED_1", "PLAIN"}) {
        Point(name, "A");
        Point(name, "B");
    }
    m_nets->CheckOpens(m_errors);
    std::vector<std::string> open;
    for (CNLCOpenError* e : Of<CNLCOpenError>(m_errors))
        open.push_back(StringPtr(e->net));
    EXPECT_EQ(open, (std::vector<std::string>{"UNUSED_1", "PLAIN"}));
    // The search also clears the internal net of a skipped name; Point had left A there.
    EXPECT_EQ(m_nets->FindNet(StringId("n/c"))->internalNet, 0u);
    EXPECT_TRUE(m_nets->FindNet(StringId("PLAIN"))->split);
}

// N has two points on A and one on nothing, so A is listed once and the bare point is counted
// apart. WHOLE lies on A entirely and gives no error. ALONE is reported although it has a single
// point, because that point is on no net.
TEST_F(NetlistCompareTest, OpenOfPointsOnANetAndOnNone)
{
    Point("N", "A", 0, 0);
    Point("N", "A", 1000, 0);
    Point("N", "", 2000, 0, ExNetThrough);
    Point("WHOLE", "A", 0, 0);
    Point("WHOLE", "A", 5000, 0);
    Point("ALONE", "", 7000, 0);
    m_nets->CheckOpens(m_errors);
    const auto opens = Of<CNLCOpenError>(m_errors);
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0]->net, StringId("N"));
    ASSERT_EQ(opens[0]->internalNets.size(), 1u);
    EXPECT_EQ(opens[0]->internalNets[0].name, StringId("A"));
    EXPECT_EQ(opens[0]->noNetCount, 1);
    ASSERT_EQ(opens[0]->noNetPoints.size(), 1u);
    EXPECT_TRUE(opens[0]->noNetPoints[0].thru);
    EXPECT_EQ(opens[1]->net, StringId("ALONE"));
    EXPECT_EQ(opens[1]->noNetCount, 1);
    EXPECT_TRUE(opens[1]->internalNets.empty());
}

TEST_F(NetlistCompareTest, ManyPointsOnNoCopperAreCountedAndTheFirst100Kept)
{
    for (int i = 0; i < 150; ++i)
        Point("BARE", "", i * 1000, 0);
    m_nets->CheckOpens(m_errors);
    const auto opens = Of<CNLCOpenError>(m_errors);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0]->noNetCount, 150);
    EXPECT_EQ(opens[0]->noNetPoints.size(), 100u);
    // The points kept are those with i from 0 to 99, so the last one is at 99 * 1000 = 99000.
    EXPECT_EQ(opens[0]->noNetPoints.back().location, TPt<int>(99000, 0));
}

TEST_F(NetlistCompareTest, NoCopperPointsWithoutLayerAreReportedOnTopAndBottom)
{
    Point("N", "", 100, 200, ExNetThrough);
    Point("M", "A", 300, 400, ExNetThrough);
    Point("I", "", 500, 600, ExNetInner, m_inner->ID);
    Point("T", "", 700, 800, ExNetTop);  // its own side only
    // This pad lies exactly at N, yet N is still reported: the search goes by the point's internal
    // net, not by the copper under it.
    Pad(m_top, 100, 200);  // the layers carry data
    m_nets->CheckNoCopper(m_errors);
    std::vector<std::pair<int, TPt<int>>> found;
    for (CNLCNoCopperError* e : Of<CNLCNoCopperError>(m_errors))
        found.emplace_back(e->side, e->location);
    // Layers in number order: Top (0), Bottom (1), Inner (2).
    EXPECT_EQ(found,
              (std::vector<std::pair<int, TPt<int>>>{
                  {1, TPt<int>(100, 200)}, {1, TPt<int>(700, 800)}, {3, TPt<int>(100, 200)}, {2, TPt<int>(500, 600)}}));
}

TEST_F(NetlistCompareTest, FlashesWithANetAndNoPointOnThemAreReported)
{
    Pad(m_top, 0, 0);  // D11: 60,000 across
    m_top->GetLastItem()->SetNet(StringId("HIT"));
    // The pad's right edge is at 30019 + 30000 = 60019 and the point below is at 60038, which
    // gives the 19 units.
    Pad(m_top, 30000 + 19, 1000000);  // a point 19 units outside its outline is no hit
    m_top->GetLastItem()->SetNet(StringId("NEAR"));
    Pad(m_top, 500000, 0);
    m_top->GetLastItem()->SetNet(StringId("MISS"));
    Pad(m_top, 700000, 0);  // no net: never reported
    Pad(m_top, 900000, 0);
    m_top->GetLastItem()->SetNet(StringId("EDGE"));
    Point("X", "HIT", 0, 0);
    Point("X", "NEAR", 60000 + 38, 1000000);
    // The pad's edge is at 930000 and the point at 930009, so it is 9 units outside and still a
    // hit. A through point counts on Top.
    Point("Y", "EDGE", 900000 + 30009, 0, ExNetThrough);  // within the hit test's 10 units
    Point("Z", "MISS", 500000, 0, ExNetBottom);  // a bottom point does not count on Top
    m_nets->CheckNoExternal(m_errors);
    std::vector<std::string> nets;
    for (CNLCNoExNetError* e : Of<CNLCNoExNetError>(m_errors)) {
        nets.push_back(StringPtr(e->internalNet.name));
        EXPECT_EQ(e->side, 1);
    }
    EXPECT_EQ(nets, (std::vector<std::string>{"NEAR", "MISS"}));
}

// A pad the netlist lists as not connected is the netlist's: a flash under it is not reported
// when the pad is on the flash's side or through, and is when the pad is on the other side.
TEST_F(NetlistCompareTest, FlashesUnderNotConnectedPadsAreNotReported)
{
    const struct {
        const char* net;
        int side;  // of the not-connected pad at the flash; -1 none
    } flashes[] = {{"TOP", ExNetTop}, {"THROUGH", ExNetThrough}, {"BOTTOM", ExNetBottom}, {"NONE", -1}};
    int x = 0;
    for (const auto& f : flashes) {
        Pad(m_top, x, 0);
        m_top->GetLastItem()->SetNet(StringId(f.net));
        if (f.side >= 0) {
            tagEXNETFREEPAD pad;
            pad.location = TPt<int>(x, 0);
            pad.side = f.side;
            m_nets->notConnectedPads.push_back(pad);
        }
        // The flashes stand far enough apart that each not-connected pad lies on its own flash and
        // on no other.
        x += 500000;
    }
    // The only external point lies far from all the flashes, so it cannot hide one of them.
    Point("X", "", 0, 2000000);
    m_nets->CheckNoExternal(m_errors);
    std::vector<std::string> nets;
    for (CNLCNoExNetError* e : Of<CNLCNoExNetError>(m_errors))
        nets.push_back(StringPtr(e->internalNet.name));
    EXPECT_EQ(nets, (std::vector<std::string>{"BOTTOM", "NONE"}));
}

TEST_F(NetlistCompareTest, PadSizeAllowsOneMicrometre)
{
    // Point gives each probe a width of 50000. An aperture of 49900 is 100 units short and still
    // allowed; 49890 is 110 short and reported.
    Apertures().SetAperture(20, new CApRound(49900));
    Apertures().SetAperture(21, new CApRound(49890));
    Pad(m_top, 0, 0, 20);
    Pad(m_top, 1000000, 0, 21);
    Point("P", "A", 0, 0);
    Point("Q", "B", 1000000, 0);
    m_nets->CheckPadSizes(m_errors);
    const auto pads = Of<CNLCPadSizeError>(m_errors);
    ASSERT_EQ(pads.size(), 1u);
    EXPECT_EQ(pads[0]->pad.location, TPt<int>(1000000, 0));
}

// The tolerance of 100 applies to the whole dimension, not to each side: on the 100000 wide pad a
// probe of 100100 is covered and one of 100200 is not.
TEST_F(NetlistCompareTest, ProbeCoverOfRectanglesAndRotatedPads)
{
    Apertures().SetAperture(22, new CApRectangle(100000, 40000));
    Pad(m_top, 0, 0, 22);
    const CDbItem& item = *m_top->GetItem(0);
    // A height of 0 makes the probe round with w as its diameter, so 40000 just fits the pad's
    // height and 50000 does not. Rotation is in thousandths of a degree: at 90000 a 40000 by
    // 100000 probe lies exactly over the pad.
    struct Case {
        int w, h, rotation, dx;
        bool covered;
    };
    const Case cases[] = {
        {100000, 40000, 0, 0, true},      {100100, 40000, 0, 0, true},
        {100200, 40000, 0, 0, false},     {40000, 0, 0, 0, true},  // a round probe takes the polygon test
        {50000, 0, 0, 0, false},          {40000, 100000, 90000, 0, true},  // rotated: the polygon test
        {40000, 120000, 90000, 0, false}, {90000, 30000, 0, 2000, true},  // off the location: the polygon test
    };
    // The shifted probe reaches 2000 + 45000 = 47000 in x, still inside the pad's half width of
    // 50000.
    for (const Case& c : cases) {
        CExternalNetPt p;
        p.location = TPt<int>(c.dx, 0);
        p.padWidth = c.w;
        p.padHeight = c.h;
        p.padRotation = c.rotation;
        EXPECT_EQ(PadCoversProbe(p, item, 100), c.covered) << c.w << "x" << c.h << " r" << c.rotation;
    }
}

// Here the internal nets come from the copper instead of being set by hand: X and Y lie on two
// pads of net A, Z on nothing, and the pad of net C has no point.
TEST_F(NetlistCompareTest, AssignmentThenChecksThroughTheRuns)
{
    Pad(m_top, 0, 0);
    m_top->GetLastItem()->SetNet(StringId("A"));
    Pad(m_top, 200000, 0);
    m_top->GetLastItem()->SetNet(StringId("A"));
    Pad(m_top, 400000, 0);
    m_top->GetLastItem()->SetNet(StringId("C"));
    // Installing hands the nets over, so they are fetched again as a borrowed pointer, valid until
    // DeleteExternalNets at the end.
    InstallExternalNets(std::make_unique<CExternalNets>(m_table));
    CExternalNets* nets = GetExternalNets();
    ASSERT_NE(nets, nullptr);
    const auto add = [&](const char* net, int x) {
        auto pt = std::make_unique<CExternalNetPt>();
        pt->location = TPt<int>(x, 0);
        pt->side = ExNetTop;
        pt->padWidth = 50000;
        nets->AddPt(std::move(pt), StringId(net));
    };
    add("X", 0);
    add("Y", 200000);
    add("Z", 600000);  // no copper
    RegisterNetlistCompareCheckRuns();
    CAnalysisPass pass;
    for (int type : {104, 105, 106, 107}) {
        std::unique_ptr<CAnalysisCheck> check(CreateAnalysisCheck(type, true));
        ASSERT_TRUE(check);
        EXPECT_EQ(check->Run(pass, -1), 1) << type;
    }
    // The test never assigns internal nets itself, so the flag shows that the check runs did it
    // before searching.
    EXPECT_TRUE(nets->assigned);
    std::vector<int> types;
    for (CAnalysisError* e : pass.Errors().Errors())
        types.push_back(e->GetType());
    // Short X/Y on A, open Z (no copper), Z on no copper, flash C with no point.
    EXPECT_EQ(types, (std::vector<int>{105, 104, 106, 107}));
    // The registered runs are global, so they are taken out again for the tests that follow,
    // including 108, which is not run here.
    for (int type = 104; type <= 108; ++type)
        RegisterCheckRun(type, nullptr);
    DeleteExternalNets();
}

}  // namespace
