// The solder-bridge checks: copper pieces close together in one mask opening.
#include <gtest/gtest.h>

#include <memory>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/dff/DffChecks.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

constexpr int kBridgePad = 20000;
// The gaps are 6 and 8 mils at 2540 database units to the mil: 6 * 2540 = 15240 and 8 * 2540 =
// 20320.
constexpr int kBridgeMil6 = 15240;
constexpr int kBridgeMil8 = 20320;

// Sets up a small board with copper on layer 0 and its solder mask on layer 1, both of the top
// side. A test places two pads and one or more mask openings, runs the check and reads the errors
// of the single pass.
class DffBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        // Pads() flashes its two pads with this aperture by its number, 10.
        m_apertures->SetAperture(10, new CApSquare(kBridgePad));
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->Type = LT_MASK_TOP;
        m_setup.AddPass("P");
        m_setup.currentPass = 0;
        // The cache is outside the fixture, so it is cleared before and after each test to keep
        // one test's layer polygons from being used in the next.
        ClearLayerPolyCache();
    }
    void TearDown() override
    {
        ClearLayerPolyCache();
        ResetSession();
        // The global pointer is cleared before the table goes, so it never refers to a destroyed
        // table.
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignLayers(nullptr);
    }
    CAnalysisPass& Pass() { return *m_setup.GetPass(0); }
    // The gap is measured between edges. Each pad reaches 10000 from its centre, so a gap of 15240
    // puts the second centre at 35240 and its near edge at 25240.
    void Pads(int gap)
    {
        ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(kBridgePad + gap, 0), 10, 0, 0, 0, false));
    }
    void Opening(int x1, int y1, int x2, int y2)
    {
        CDbPoly poly(x1, y1, x2, y2);
        ASSERT_TRUE(m_table->GetLayer(1)->AddItem(&poly, 0, false, false));
    }
    // Selects check 83 in the pass, sets its limits and runs it. The result is true for a run
    // without findings as well, so tests look at the error count to learn whether a bridge was
    // found.
    bool Run(int maxDistance, int tolerance = 0)
    {
        auto* c = dynamic_cast<CSolderBridgeCheck*>(Pass().FindCheck(83));
        EXPECT_NE(c, nullptr);
        c->selected = 1;
        c->size = maxDistance;
        c->tolerance = tolerance;
        return RunDffCheck(m_setup, *c, 0);
    }

    pxtest::TempFolder m_folder{"dff-bridge"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    CAnalysisSetup m_setup;
};

TEST_F(DffBridgeTest, TwoPadsInOneOpeningAreABridge)
{
    Pads(kBridgeMil6);
    // The opening runs from -20000 to 55240 and the pads from -10000 to 45240, so both lie inside
    // it with 10000 to spare at each end.
    Opening(-20000, -20000, kBridgePad + kBridgeMil6 + 20000, 20000);
    ASSERT_TRUE(Run(kBridgeMil8));
    ASSERT_EQ(Pass().GetErrorCount(), 1);
    auto* bridge = dynamic_cast<CDFFSldrBrdgError*>(Pass().Errors().GetAt(0));
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->actual, kBridgeMil6);
    EXPECT_EQ(bridge->maxDistance, kBridgeMil8);
    EXPECT_EQ(bridge->GetFixState(), 1);
    EXPECT_TRUE(bridge->IsValid());
    EXPECT_FALSE(SameItemPair(bridge->item1, bridge->item1, bridge->item2, bridge->item2));
    // Its record goes round.
    const std::string file = bridge->FormatData(true);
    // Reads the file form into a new error and writes it again. Both forms of the text and
    // Matches() must agree, so a field lost on the way in or out shows up here.
    CDFFSldrBrdgError read;
    read.ReadData(file.c_str());
    read.SetFixState(1);  // the error line carries the state
    EXPECT_EQ(read.FormatData(true), file);
    EXPECT_EQ(read.FormatData(false), bridge->FormatData(false));
    EXPECT_TRUE(read.Matches(*bridge));
}

TEST_F(DffBridgeTest, AtTheMaximumStillABridgeAboveItNone)
{
    Pads(kBridgeMil8);
    Opening(-20000, -20000, kBridgePad + kBridgeMil8 + 20000, 20000);
    ASSERT_TRUE(Run(kBridgeMil8));
    EXPECT_EQ(Pass().GetErrorCount(), 1);
    // Errors stay in the pass after a run, so the first one is removed to let the second count
    // start from zero.
    Pass().Errors().DeleteErrors();
    // The gap is 20320 and the limit now 20319. One unit less is enough to lose the bridge, which
    // shows that the limit itself is included.
    ASSERT_TRUE(Run(kBridgeMil8 - 1));
    EXPECT_EQ(Pass().GetErrorCount(), 0);
}

TEST_F(DffBridgeTest, SeparateOpeningsOrAnOpeningWithAVoidHaveNone)
{
    Pads(kBridgeMil6);
    Opening(-15000, -15000, 15000, 15000);
    // The first opening ends at 15000 and this one starts at 20240, which leaves a strip of mask
    // 5240 wide between the pads.
    Opening(kBridgePad + kBridgeMil6 - 15000, -15000, kBridgePad + kBridgeMil6 + 15000, 15000);
    ASSERT_TRUE(Run(kBridgeMil8));
    EXPECT_EQ(Pass().GetErrorCount(), 0);

    // One opening with a mask web inside it (a void) is left alone.
    m_table->GetLayer(1)->DeleteItem(m_table->GetLayer(1)->GetItem(1), false, false, true);
    m_table->GetLayer(1)->DeleteItem(m_table->GetLayer(1)->GetItem(0), false, false, true);
    auto withVoid = std::make_unique<CDbPoly>(-20000, -20000, kBridgePad + kBridgeMil6 + 20000, 20000);
    CPolygon* web = withVoid->AddVoid();
    // The web lies between the pad edges at 10000 and 25240, and the last corner repeats the first
    // to close the outline.
    web->AddCrn(CPolyCrn(12000, -5000, false, false));
    web->AddCrn(CPolyCrn(13000, -5000, false, false));
    web->AddCrn(CPolyCrn(13000, 5000, false, false));
    web->AddCrn(CPolyCrn(12000, 5000, false, false));
    web->AddCrn(CPolyCrn(12000, -5000, false, false));
    ASSERT_TRUE(m_table->GetLayer(1)->AddItem(withVoid.get(), 0, false, false));
    // The mask layer changed after the first run, so its cached polygons are dropped before the
    // second.
    ClearLayerPolyCache();
    ASSERT_TRUE(Run(kBridgeMil8));
    EXPECT_EQ(Pass().GetErrorCount(), 0);
}

TEST_F(DffBridgeTest, ABridgeUnderHalfAThouIsNotFixableAndTheStatusRuleIsExact)
{
    struct Case {
        int measured, state;
    };
    // The comma operator places the pads before the first one is fetched. Their gap of 0 does not
    // matter, as the errors below are built by hand with the measured distance passed in.
    CDbItem* a = (Pads(0), m_table->GetLayer(0)->GetItem(0));
    CDbItem* b = m_table->GetLayer(0)->GetItem(1);
    Opening(-1, -1, 1, 1);
    CDbItem* m = m_table->GetLayer(1)->GetItem(0);
    // The two cases lie on either side of the limit: 12699 gives state 0 and 12700, which is 5
    // mils, gives state 1.
    for (const Case c : {Case{12699, 0}, Case{12700, 1}}) {
        CDFFSldrBrdgError e(0, TRct<int>(0, 0, 1, 1), a, b, kBridgeMil8, 0, c.measured, 1, m);
        EXPECT_EQ(e.GetFixState(), c.state) << c.measured;
    }
    // The distance of 20000 would be enough by itself, but with one of the two items null the
    // state is 0.
    CDFFSldrBrdgError missing(0, TRct<int>(0, 0, 1, 1), a, nullptr, kBridgeMil8, 0, 20000, 1, m);
    EXPECT_EQ(missing.GetFixState(), 0);
}

TEST_F(DffBridgeTest, NoMaskLayerOfTheSideChecksNothing)
{
    // The pads and the opening are those that give one error in the first test. With the mask
    // layer moved to the bottom side, the top copper has no mask to be checked against, and the
    // run still succeeds.
    m_table->GetLayer(1)->Type = LT_MASK_BOT;
    Pads(kBridgeMil6);
    Opening(-20000, -20000, kBridgePad + kBridgeMil6 + 20000, 20000);
    ASSERT_TRUE(Run(kBridgeMil8));
    EXPECT_EQ(Pass().GetErrorCount(), 0);
}

}  // namespace
