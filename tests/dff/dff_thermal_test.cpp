// The starved-thermal check: spoke regions covered by neighbouring copper.
#include <gtest/gtest.h>

#include <memory>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/AnalysisItemRef.h"
#include "analysis/ErrorClasses.h"
#include "analysis/dff/DffChecks.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/PolyItem.h"
#include "platform/Settings.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Outer 100,000, inner 60,000: the air gap runs from radius 30,000 to 50,000; four spokes of
// 24,000 at 0, 90, 180 and 270 degrees.
constexpr int kOuter = 100000;
constexpr int kInner = 60000;

// Everything lies on layer 0, a negative plane: Flash puts an aperture at the origin, and Cover
// draws a rectangle that takes copper away from the spokes. Tests call IsStarvedThermal directly
// or go through Run to see the filed errors.
class DffThermalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_apertures->SetAperture(10, new CApThermal(kOuter, kInner, false, ApShapeRound, ApTypeThruHole, 0));
        m_apertures->SetAperture(11, new CApRound(kOuter));
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        m_table->GetLayer(0)->Type = LT_PLANE_NEG;
        m_setup.AddPass("P");
        m_setup.currentPass = 0;
    }
    // The globals are cleared before the table is destroyed, and the aperture list outlives the
    // table because it is declared first.
    void TearDown() override
    {
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignLayers(nullptr);
    }
    CAnalysisPass& Pass() { return *m_setup.GetPass(0); }
    CDbItem* Flash(int dcode = 10)
    {
        EXPECT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), dcode, 0, 0, 0, false));
        return m_table->GetLayer(0)->GetLastItem();
    }
    void Cover(int x1, int y1, int x2, int y2)
    {
        CDbPoly poly(x1, y1, x2, y2);
        ASSERT_TRUE(m_table->GetLayer(0)->AddItem(&poly, 0, false, false));
    }
    // The check takes whole percent where IsStarvedThermal takes a fraction, so 50 here is 0.5
    // there. The second value is the least number of clear spokes.
    bool Run(int percent, int spokes)
    {
        auto* c = dynamic_cast<CThermalStarvedCheck*>(Pass().FindCheck(85));
        EXPECT_NE(c, nullptr);
        c->selected = 1;
        c->clearance = percent;
        c->clearSpokes = spokes;
        return RunDffCheck(m_setup, *c, 0);
    }

    pxtest::TempFolder m_folder{"dff-thermal"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    CAnalysisSetup m_setup;
};

TEST_F(DffThermalTest, FourSpokesOneHalfCoveredIsBlockedOnceAndStarvesByTheMinimum)
{
    CDbItem* flash = Flash();
    // The upper half of the tie region of the spoke at 0 degrees.
    Cover(25000, 0, 60000, 6000);
    struct Case {
        int minimum;
        bool starved;
    };
    // The tie region is 12,000 wide, 0.5 of the 24,000 spoke, and half of it is covered, more than
    // the 0.25 allowed. That blocks one spoke and leaves three. A minimum of 0 accepts no blocked
    // spoke, 3 is just met and 4 is missed.
    for (const Case c : {Case{0, true}, Case{3, false}, Case{4, true}}) {
        int clear = -1;
        EXPECT_EQ(IsStarvedThermal(*m_table->GetLayer(0), *flash, 0.5, c.minimum, clear, nullptr, 0.25, false),
                  c.starved)
            << c.minimum;
        EXPECT_EQ(clear, 3);
    }
    ASSERT_TRUE(Run(50, 0));
    ASSERT_EQ(Pass().GetErrorCount(), 1);
    auto* e = dynamic_cast<CDFFStrvdThermError*>(Pass().Errors().GetAt(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->clearTies, 3);
    EXPECT_EQ(e->GetFixState(), 1);
    EXPECT_EQ(e->minClearance, 0.5);
    EXPECT_EQ(e->layer.Refresh(), 0);
    Pass().Errors().DeleteErrors();
    // The same board passes once three clear spokes are enough.
    ASSERT_TRUE(Run(50, 3));
    EXPECT_EQ(Pass().GetErrorCount(), 0);
}

TEST_F(DffThermalTest, ALittleCoverIsNoBlockAndAPlainRoundNeverStarves)
{
    CDbItem* thermal = Flash();
    // Covers 1,000 of the 12,000 wide tie region, about 8 percent and below the 0.25 limit, so all
    // four spokes count as clear.
    Cover(25000, 0, 60000, 1000);
    int clear = 0;
    EXPECT_FALSE(IsStarvedThermal(*m_table->GetLayer(0), *thermal, 0.5, 0, clear, nullptr, 0.25, false));
    EXPECT_EQ(clear, 4);
    CDbItem* round = Flash(11);
    EXPECT_FALSE(IsStarvedThermal(*m_table->GetLayer(0), *round, 0.5, 0, clear, nullptr, 0.25, false));
    // A round pad has no spokes. The count is overwritten with 0 and does not keep the 4 of the
    // call before.
    EXPECT_EQ(clear, 0);
}

TEST_F(DffThermalTest, TheImpingementSettingOutOfRangeIsTwentyFiveAndWrittenBack)
{
    struct Case {
        int stored, read;
    };
    // 0 is a valid setting, while 100 already falls back to 25.
    for (const Case c : {Case{150, 25}, Case{100, 25}, Case{-1, 25}, Case{40, 40}, Case{0, 0}}) {
        AppSettings().PutInt("Analysis", "Starved Thermal Impingement Area", c.stored);
        EXPECT_EQ(GetImpingementArea(), c.read) << c.stored;
        // The default of -7 is in none of the cases, so a match shows that the value is really
        // stored.
        EXPECT_EQ(AppSettings().GetInt("Analysis", "Starved Thermal Impingement Area", -7), c.read);
    }
}

TEST_F(DffThermalTest, TheRecordWritesAWholePercent)
{
    CDbItem* flash = Flash();
    CDFFStrvdThermError e(flash, 0.376, 2, 1);
    const std::string file = e.FormatData(true);
    // 0.376 is rounded to 38 percent. The last two constructor arguments, 2 and 1, appear in the
    // record the other way round.
    EXPECT_NE(file.find(", 38, 1, 2, "), std::string::npos) << file;
    CDFFStrvdThermError read;
    read.ReadData(file.c_str());
    // Rounding loses the third decimal once; writing again gives the same text, and the error
    // still matches the one holding 0.376.
    EXPECT_DOUBLE_EQ(read.minClearance, 0.38);
    EXPECT_EQ(read.FormatData(true), file);
    EXPECT_TRUE(read.Matches(e));
    EXPECT_TRUE(read.IsValid());
}


TEST_F(DffThermalTest, AThermalCutOffByTheOverEtchIsReportedWithTheNearestConnectedOne)
{
    m_apertures->SetAperture(12, new CApRound(2000));
    CLayer* plane = m_table->GetLayer(0);
    auto at = [&](int x, int y, int dcode) {
        EXPECT_TRUE(plane->AddFlash(TPt<int>(x, y), dcode, 0, 0, 0, false));
        return plane->GetLastItem();
    };
    // Two small flashes in opposite corners spread the layer's contents well beyond the thermals
    // and the box.
    at(-500000, -500000, 12);
    at(900000, 500000, 12);
    CDbItem* a = at(0, 0, 10);
    CDbItem* b = at(300000, 0, 10);
    // A third thermal, farther from the first than the one at 300,000, so that the choice of the
    // nearest is put to the test.
    at(420000, 0, 10);
    // A box of clearance round the first thermal with a 6,000 wide neck of copper at the top.
    Cover(-90000, -90000, -80000, 90000);
    Cover(80000, -90000, 90000, 90000);
    Cover(-90000, -90000, 90000, -80000);
    // The top side stays open from -3,000 to 3,000, the only copper that joins the inside of the
    // box to the rest of the plane.
    Cover(-90000, 80000, -3000, 90000);
    Cover(3000, 80000, 90000, 90000);
    CDFFCheck* check = dynamic_cast<CDFFCheck*>(Pass().FindCheck(86));
    ASSERT_NE(check, nullptr);
    check->selected = 1;
    // Copper recedes by this size from both edges: 6,000 less twice 2,000 leaves a neck of 2,000.
    // With 4,000 the loss of 8,000 closes it, while the ties keep 16,000.
    check->size = 2000;  // the neck stays
    ASSERT_TRUE(RunDffCheck(m_setup, *check, 0));
    EXPECT_EQ(Pass().GetErrorCount(), 0);
    check->size = 4000;  // the neck closes; the ties (24,000) stay
    ASSERT_TRUE(RunDffCheck(m_setup, *check, 0));
    ASSERT_EQ(Pass().GetErrorCount(), 1);
    auto* e = dynamic_cast<CDFFIsoThermError*>(Pass().Errors().GetAt(0));
    ASSERT_NE(e, nullptr);
    // The first item is the thermal that was cut off, the second the nearest one that is still
    // connected.
    EXPECT_EQ(ResolveItemReference(e->item1), a);
    EXPECT_EQ(ResolveItemReference(e->item2), b);
    EXPECT_EQ(e->GetFixState(), 0);
    EXPECT_EQ(e->size, 4000);
    const std::string file = e->FormatData(true);
    CDFFIsoThermError read;
    read.ReadData(file.c_str());
    EXPECT_EQ(read.FormatData(true), file);
    EXPECT_TRUE(read.Matches(*e));
    // The error cap holds here too.
    Pass().Errors().DeleteErrors();
    // A cap of 0 means no errors at all, not an unlimited number, and the run still succeeds.
    m_setup.maxErrors = 0;
    ASSERT_TRUE(RunDffCheck(m_setup, *check, 0));
    EXPECT_EQ(Pass().GetErrorCount(), 0);
}

}  // namespace
