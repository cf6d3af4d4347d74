// Test-point generation on a small board: the test-point flash and its links, the candidates'
// end states, the placement rule, the through-hole pairing and the run's messages.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "NetlistDesignFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/TestPointItems.h"
#include "model/ItemStore.h"
#include "model/Netlist.h"
#include "nc/DrillData.h"
#include "netlist/extract/NetlistGeneration.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/testpoints/TestPointGeneration.h"
#include "platform/Settings.h"
#include "support/StatusBarFakes.h"
#include "view/NetlistBitmapDraw.h"

namespace {

class TestPointGenerationTest : public NetlistDesignTest {
protected:
    void SetUp() override
    {
        NetlistDesignTest::SetUp();
        m_previous = GetLayerTable();
        SetCurrentLayerTable(m_table);
        SetNetlist(&ExternalNetsProvider());
        SetNetlistBitmapDraw(&ViewNetlistBitmapDraw());
        AppSettings().PutInt("Netlist", "DPI", 1000);
        Apertures().SetAperture(13, new CApRound(100000));
        m_saved = DefaultRecords().TestPoints;
        DefaultRecords().TestPoints.ResetSides();
        DefaultRecords().TestPoints.Top.SetTargetLayer(5);
        DefaultRecords().TestPoints.Bottom.SetTargetLayer(6);
        GetDesignEnv().MacroRunning = 1;
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        DefaultRecords().TestPoints = m_saved;
        AppSettings().DeleteEntry("Netlist", "DPI");
        SetNetlistBitmapDraw(nullptr);
        SetNetlist(nullptr);
        SetCurrentLayerTable(m_previous);
        NetlistDesignTest::TearDown();
    }
    // Test points of a layer with the location of their pads.
    static std::vector<TPt<int>> PadsTested(CLayer* layer)
    {
        std::vector<TPt<int>> out;
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
            const CItemSlot* slot = layer->GetSlot(i);
            if (slot && slot->item && !(slot->state & SLOT_DELETED) && IsTestPoint(slot->item))
                if (const CDbItem* pad = GetTestPointPad(slot->item))
                    out.push_back(pad->GetLocation());
        }
        return out;
    }

    CLayerTable* m_previous = nullptr;
    tagTESTPOINTSETTINGS m_saved;
};

TEST_F(TestPointGenerationTest, ApertureRingFollowsTheSize)
{
    struct Case {
        int size, ring, gap, cross;
    } cases[] = {
        {5099, 254, 5099 / 2 - 254, 127},
        {5100, 255, 2550 - 255, 127},
        {600, 254, 300 - 254, 127},
        {507, 253, 0, 50},  // under 508: ring a / 2, no gap
    };
    for (const Case& c : cases) {
        const int d = MakeTestPointAperture(Apertures(), c.size);
        const auto* moire = dynamic_cast<const CApMoire*>(Apertures().GetAt(d));
        ASSERT_NE(moire, nullptr) << c.size;
        EXPECT_EQ(moire->GetRingThickness(), c.ring) << c.size;
        EXPECT_EQ(moire->GetGap(), c.gap) << c.size;
        EXPECT_EQ(moire->GetCrosshairThickness(), c.cross) << c.size;
        EXPECT_EQ(moire->GetCrosshairLength(), 2 * c.size) << c.size;
        EXPECT_EQ(MakeTestPointAperture(Apertures(), c.size), d) << "found again";
    }
}

TEST_F(TestPointGenerationTest, TestPointLinksItsPadAndDeletingKeepsThemWhole)
{
    Pad(m_top, 100000, 0);
    CDbItem* pad = m_top->GetItem(0);
    DefaultRecords().TestPoints.ProbeMap[11] = 4;
    CLayer* tpLayer = m_table->GetLayer(5);
    ASSERT_TRUE(tpLayer->AddTestPoint(pad, TPt<int>(101000, 0), 30000));
    CDbItem* tp = tpLayer->GetItem(0);
    ASSERT_TRUE(IsTestPoint(tp));
    EXPECT_FALSE(IsTestPoint(pad)) << "a copper flash is no test point";
    EXPECT_EQ(GetTestPointPad(tp), pad);
    EXPECT_EQ(GetTestPoint(pad), tp);
    EXPECT_TRUE(HasTestPoint(pad));
    EXPECT_STREQ(StringPtr(tp->GetUserData()), "0:4");
    EXPECT_EQ(tp->GetLocation(), TPt<int>(101000, 0));
    // Another item of the test layer stays when the test points go.
    ASSERT_TRUE(tpLayer->AddFlash(TPt<int>(0, 500000), 11, 0, 0, 0, false));
    tpLayer->DeleteTestPoints();
    EXPECT_EQ(tpLayer->CountItems(false, ITEM_FLASH), 1);
    EXPECT_FALSE(HasTestPoint(pad));
    const CPropertyList* props = pad->GetPropertyList();
    EXPECT_TRUE(!props || !props->Find(StringId("TP_UNIQID")));
    // A deleted pad takes its test point along.
    ASSERT_TRUE(tpLayer->AddTestPoint(pad, pad->GetLocation(), 30000));
    m_top->DeleteItem(pad, false, false, true);
    EXPECT_TRUE(PadsTested(tpLayer).empty());
}

TEST_F(TestPointGenerationTest, PlacementRuleByStateAndOptions)
{
    CTestPt end, middle, isolated, never;
    end.state = TP_END;
    middle.state = TP_MIDDLE;
    isolated.state = TP_ISOLATED;
    never.state = TP_NEVER;
    const unsigned ends = kTestPointEnds, ignore = kTestPointExcludeIsolated;
    struct Case {
        const CTestPt* c;
        unsigned options;
        bool placed;
    } cases[] = {
        {&end, ends, true},          {&middle, ends, false},    {&never, 0, false},
        {&isolated, ends, true},     {&isolated, ends | ignore, false},
        {&isolated, ignore, true},  // All tests isolated pads even with Ignore Isolated
        {&middle, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShouldPlace(*c.c, c.options), c.placed) << c.c->state << " " << c.options;
    // With a partner across a through-hole.
    CTestPt top, bottom;
    top.state = TP_END;
    top.partner = &bottom;
    bottom.partner = &top;
    bottom.state = TP_ISOLATED;
    EXPECT_FALSE(ShouldPlace(top, ends)) << "an end with a partner is tested from the other side";
    EXPECT_TRUE(ShouldPlace(bottom, ends | ignore)) << "isolated whose partner is an end";
    top.state = TP_MIDDLE;
    EXPECT_FALSE(ShouldPlace(bottom, ends));
    EXPECT_TRUE(ShouldPlace(bottom, ends | kTestPointThroughBarrel));
    top.state = TP_ISOLATED;
    top.placed = true;
    EXPECT_FALSE(ShouldPlace(bottom, ends)) << "both isolated, the other already tested";
    top.placed = false;
    EXPECT_TRUE(ShouldPlace(bottom, ends));
    EXPECT_FALSE(ShouldPlace(bottom, ends | ignore));
}

TEST_F(TestPointGenerationTest, EndsOnlyTestsNetEndsAndTheLargerOfTouchingPads)
{
    // A-B-C in a row: A and C are ends, B a middle; D alone; E touches the larger F.
    Pad(m_top, 0, 0);
    Pad(m_top, 200000, 0);
    Pad(m_top, 400000, 0);
    Draw(m_top, 0, 0, 200000, 0);
    Draw(m_top, 200000, 0, 400000, 0);
    Pad(m_top, 800000, 0);
    Pad(m_top, 1000000, 0);
    Pad(m_top, 1070000, 0, 13);
    DefaultRecords().TestPoints.Bottom.Active = false;
    EXPECT_EQ(GenerateTestPoints(*m_table), 3);
    const std::vector<TPt<int>> tested = PadsTested(m_table->GetLayer(5));
    EXPECT_EQ(tested, (std::vector<TPt<int>>{{0, 0}, {400000, 0}, {1070000, 0}}));
    EXPECT_TRUE(LogHas("3 Test Points generated."));
    EXPECT_TRUE(DefaultRecords().TestPoints.Present);

    // All: every pad, isolated ones too; the old test points are replaced.
    DefaultRecords().TestPoints.Options = kTestPointExcludeIsolated;
    EXPECT_EQ(GenerateTestPoints(*m_table), 5) << "of E and F only F keeps its point";
    EXPECT_EQ(PadsTested(m_table->GetLayer(5)).size(), 5u);
}

TEST_F(TestPointGenerationTest, RefusalsAndEmptyResults)
{
    Pad(m_top, 0, 0);
    Pad(m_top, 200000, 0);
    Draw(m_top, 0, 0, 200000, 0);
    DefaultRecords().TestPoints.Bottom.SetTargetLayer(-1);
    EXPECT_EQ(GenerateTestPoints(*m_table), -1);
    EXPECT_TRUE(LogHas("Must first set test point layers in Test Setup"));
    // Only the middle of a net: nothing to test.
    DefaultRecords().TestPoints.Bottom.Active = false;
    m_top->DeleteItem(m_top->GetItem(0), false, false, true);
    m_top->DeleteItem(m_top->GetItem(1), false, false, true);
    Pad(m_top, 100000, 0);
    Draw(m_top, 0, 0, 100000, 0);
    Draw(m_top, 100000, 0, 100000, 100000);
    EXPECT_EQ(GenerateTestPoints(*m_table), 0);
    EXPECT_TRUE(LogHas("No test points generated!"));
    m_bottom->Type = LT_INNER;
    DefaultRecords().TestPoints.Bottom.Active = true;
    DefaultRecords().TestPoints.Bottom.SetTargetLayer(6);
    EXPECT_EQ(GenerateTestPoints(*m_table), -1);
    EXPECT_TRUE(LogHas("Test point generation for Bottom layer, Bottom layer does not exist"));
}

TEST_F(TestPointGenerationTest, ThroughHolePairingTakesBottomPadsWithinOneThou)
{
    Tool(1, 30000);
    struct Case {
        int offset;
        bool paired;
    } cases[] = {{2540, true}, {2541, false}, {0, true}};
    int x = 0;
    for (const Case& c : cases) {
        Pad(m_top, x, 0);
        Pad(m_bottom, x + c.offset, 0);
        Drill(x, 0);
        x += 1000000;
    }
    TestPtList top, bottom;
    ASSERT_TRUE(RunNetlistGeneration(*m_table, 2540));
    ASSERT_TRUE(FindCandidates(*m_table, DefaultRecords().TestPoints.Top, top));
    ASSERT_TRUE(FindCandidates(*m_table, DefaultRecords().TestPoints.Bottom, bottom));
    ASSERT_EQ(top.size(), 3u);
    PairTestPoints(*m_table, top, bottom);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(top[i]->partner != nullptr, cases[i].paired) << cases[i].offset;
        if (top[i]->partner) {
            EXPECT_EQ(top[i]->partner->partner, top[i].get());
        }
    }
}

TEST_F(TestPointGenerationTest, EndsOnlyTellsPassThroughsFromEnds)
{
    // A round pad of 60000 at the centre and two traces (D10, 10000 wide) of its net.
    struct Case {
        const char* what;
        TPt<int> q1, q2, r1, r2;
        bool end;
    } cases[] = {
        {"two traces leave the centre above 90 degrees", {0, 0}, {-200000, 0}, {0, 0}, {200000, 0}, false},
        {"both leave the centre the same way, side by side", {0, 0}, {200000, 0}, {0, 0}, {200000, 5000}, true},
        {"a stub doubles back into the pad", {28000, 0}, {0, 20000}, {28000, 0}, {300000, 0}, true},
        {"traces ending in the pad from both sides: the pad joins them", {10000, 0}, {200000, 0}, {-10000, 0},
         {-200000, 0}, false},
    };
    DefaultRecords().TestPoints.Bottom.Active = false;
    for (const Case& c : cases) {
        m_top->Clear(false);
        Pad(m_top, 0, 0);
        Draw(m_top, c.q1.x, c.q1.y, c.q2.x, c.q2.y);
        Draw(m_top, c.r1.x, c.r1.y, c.r2.x, c.r2.y);
        EXPECT_EQ(GenerateTestPoints(*m_table), c.end ? 1 : 0) << c.what;
    }
}

// The run's long steps show their progress and end it (positions up to 100, every bar taken
// down); an abort the user confirms stops the run before it changes anything, and stops the
// placing after the test points placed so far.
TEST_F(TestPointGenerationTest, LongStepsShowProgressAndStopAtAConfirmedAbort)
{
    DefaultRecords().TestPoints.Bottom.Active = false;
    DefaultRecords().TestPoints.Options &= ~kTestPointEnds;
    for (int i = 0; i < 4; ++i)
        Pad(m_top, i * 500000, 0);
    pxtest::ProgressRecorder bar;
    SetStatusBar(&bar);
    ASSERT_EQ(GenerateTestPoints(*m_table), 4);
    EXPECT_EQ(ProgressDepth(), 0);
    EXPECT_EQ(bar.destroyed, static_cast<int>(bar.labels.size()));
    for (const char* caption :
         {"Finding Connections, layer 1", "Creating layer 1 test points...", "Adding test points to layer 6"}) {
        bool shown = false;
        for (const std::string& label : bar.labels)
            shown = shown || label.find(caption) != std::string::npos;
        EXPECT_TRUE(shown) << caption << ": " << ::testing::PrintToString(bar.labels);
    }
    ASSERT_FALSE(bar.positions.empty());
    EXPECT_EQ(bar.positions.back(), 100);

    // Escape pressed and "Abort?" answered Yes inside an outer check: the candidates' first check
    // throws; nothing is deleted or placed, no box says so, and the check is back at the outer
    // level.
    CLayer* testLayer = m_table->GetLayer(5);
    const int before = testLayer->CountItems(false, ITEM_FLASH);
    ASSERT_EQ(before, 4);
    auto pressAndConfirm = [] {
        PressEscape();
        AbortPollOnce();
        HeadlessUiPort().PushAnswer(IdYes);
    };
    GetDesignEnv().MacroRunning = 0;
    HeadlessUiPort().Clear();
    BeginAbortCheck(true);
    HeadlessUiPort().PushAnswer(IdOk);  // the test layer holds test points: replace them
    pressAndConfirm();
    EXPECT_EQ(GenerateTestPoints(*m_table), -1);
    EXPECT_EQ(testLayer->CountItems(false, ITEM_FLASH), before);
    EXPECT_EQ(GetEnvironment().AbortState().Level, 1);
    EXPECT_EQ(ProgressDepth(), 0);
    EXPECT_FALSE(IsBusy());
    for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
        EXPECT_NE(m.request.text, "User Abort.");
    EndAbortCheck(true);

    // Aborted while placing: what was placed before stays, the count says so.
    TestPtList candidates;
    ASSERT_TRUE(FindCandidates(*m_table, DefaultRecords().TestPoints.Top, candidates));
    ASSERT_EQ(candidates.size(), 4u);
    testLayer->DeleteTestPoints();
    BeginAbortCheck(true);
    pressAndConfirm();
    bool aborted = false;
    EXPECT_EQ(GenerateOnLayer(*m_table, DefaultRecords().TestPoints.Top, *testLayer, candidates, &aborted), 0);
    EXPECT_TRUE(aborted);
    EXPECT_EQ(testLayer->CountItems(false, ITEM_FLASH), 0);
    EXPECT_EQ(ProgressDepth(), 0);
    EndAbortCheck(true);

    // In a macro the abort ends the macro: the run lets it through, idle again.
    GetDesignEnv().MacroRunning = 1;
    BeginAbortCheck(true);
    pressAndConfirm();
    EXPECT_THROW(GenerateTestPoints(*m_table), CMacroErrorException);
    EXPECT_EQ(ProgressDepth(), 0);
    EXPECT_FALSE(IsBusy());
    EndAbortCheck(true);
    SetStatusBar(nullptr);
}

// "Offset test points at drilled pads": a pad whose centre lies in its drill gets its probe point
// inside the copper ring left around the drill, sized by that ring's smaller bounding breadth; a
// drill beside the centre, or the option off, keeps the centre.
TEST_F(TestPointGenerationTest, DrilledPadsMoveTheProbePointOntoTheRing)
{
    Tool(1, 30000);
    DefaultRecords().TestPoints.Bottom.Active = false;
    struct Case {
        int drillOffset;  // from the pad's centre, along x
        bool option;
        bool centre;
    } cases[] = {{0, true, false}, {10000, true, false}, {0, false, true}, {20000, true, true}};
    int x = 0;
    for (const Case& c : cases) {
        Pad(m_top, x, 0);
        Drill(x + c.drillOffset, 0);
        x += 1000000;
    }
    const std::vector<CDbItem*> pads{m_top->GetItem(0), m_top->GetItem(1), m_top->GetItem(2), m_top->GetItem(3)};
    for (size_t i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        std::unique_ptr<CDrillData> drills;
        if (c.option) {
            drills = std::make_unique<CDrillData>(m_table);
            drills->keepExtra = true;
            drills->Build();
        }
        TPt<int> at;
        int size = 0;
        ASSERT_TRUE(ComputeTestPointPosition(pads[i], nullptr, drills.get(), at, size));
        const TPt<int> centre = pads[i]->GetLocation();
        if (c.centre) {
            EXPECT_EQ(at, centre);
            continue;
        }
        const double fromDrill = std::hypot(double(at.x) - (centre.x + c.drillOffset), double(at.y) - centre.y);
        const double fromCentre = std::hypot(double(at.x) - centre.x, double(at.y) - centre.y);
        EXPECT_GT(fromDrill, 15000.0) << "off the drill";
        EXPECT_LT(fromCentre, 30000.0) << "on the pad";
        EXPECT_GT(size, 0);
        EXPECT_LE(size, 60000);
    }
    // The run places them so with the option, at the pad centres without it.
    DefaultRecords().TestPoints.Options = kTestPointDrillOffset;
    ASSERT_EQ(GenerateTestPoints(*m_table), 4);
    CLayer* testLayer = m_table->GetLayer(5);
    int moved = 0;
    for (int64_t i = 0; i < testLayer->GetSlotCount(); ++i)
        if (const CItemSlot* slot = testLayer->GetSlot(i); slot && slot->HasLiveItem() && IsTestPoint(slot->item))
            if (const CDbItem* pad = GetTestPointPad(slot->item); pad && slot->item->GetLocation() != pad->GetLocation())
                ++moved;
    EXPECT_EQ(moved, 3) << "the drill beside the centre leaves it";
}

}  // namespace

namespace {

// One pad's probe point: with a valid MCM/LTCC layer set (whose drills are no plated holes of the
// pads) the pad's centre; a used mask without openings leaves no point.
TEST_F(TestPointGenerationTest, OnePadLocationsWithLtccSetsAndMasksWithoutOpenings)
{
    Tool(1, 30000);
    Pad(m_top, 0, 0);
    Drill(0, 0);
    const std::vector<CDbItem*> pads{m_top->GetItem(0)};
    const TestSideSettings& side = DefaultRecords().TestPoints.Top;
    std::vector<TPt<int>> at;
    std::vector<int> size;
    auto set = std::make_unique<CLTCCLayerSet>(m_table);
    set->members = {0, 3, 1};
    ASSERT_TRUE(set->IsValid());
    m_table->GetLayerSets()->Add(set.release());
    ASSERT_EQ(FindProbeLocations(*m_table, side, pads, at, size), std::vector<bool>{true});
    EXPECT_EQ(at[0], TPt<int>(0, 0)) << "drills of an LTCC design are ignored";
    DefaultRecords().TestPoints.Top.UseSolderMask = true;
    m_table->GetLayer(7)->Type = LT_MASK_TOP;
    EXPECT_EQ(FindProbeLocations(*m_table, DefaultRecords().TestPoints.Top, pads, at, size), std::vector<bool>{false});
}

}  // namespace
