// The SMD pitch and spacing checks on an outer layer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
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
#include "model/GerberItems.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// One mil in database units, so the 20 mil pads below are 50,800 across with a radius of 25,400.
constexpr int kSmdMil = 2540;

// Holds one top layer with an SMT D-code (10) and a plain one (11), plus a single analysis pass. A
// test flashes pads, Run executes one check on layer 0, and the errors collect in that pass. The
// aperture list is declared before the table, which keeps a pointer to it, so the list is
// destroyed last.
class DffSmdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_apertures->SetAperture(10, new CApRound(20 * kSmdMil, ApTypeSMT));
        m_apertures->SetAperture(11, new CApRound(20 * kSmdMil));  // a through-hole pad
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        m_table->GetLayer(0)->Type = LT_TOP;
        m_setup.AddPass("P");
        m_setup.currentPass = 0;
        // A process-wide switch that the extents expected by the spacing test depend on; TearDown
        // turns it off again.
        SetTrueSizeExtents(true);
    }
    // The session and the current-table pointer let go of the table before it is destroyed, so no
    // global is left pointing at freed layers.
    void TearDown() override
    {
        SetTrueSizeExtents(false);
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignLayers(nullptr);
    }
    CAnalysisPass& Pass() { return *m_setup.GetPass(0); }
    void Pad(int x, int y, int dcode = 10)
    {
        ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(x, y), dcode, 0, 0, 0, false));
    }
    // The value is a pitch for check 88 and an edge-to-edge spacing for check 89. The result says
    // that the check ran, not that it found nothing.
    bool Run(int type, int value)
    {
        auto* c = dynamic_cast<CDFFCheck*>(Pass().FindCheck(type));
        EXPECT_NE(c, nullptr);
        c->selected = 1;
        c->size = value;
        return RunDffCheck(m_setup, *c, 0);
    }
    CDFFSMDError* ErrorAt(int i) { return dynamic_cast<CDFFSMDError*>(Pass().Errors().GetAt(i)); }

    pxtest::TempFolder m_folder{"dff-smd"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    CAnalysisSetup m_setup;
};

TEST_F(DffSmdTest, OnePitchApartIsNoErrorOneUnitCloserIsOneTruncated)
{
    const int pitch = 60000;
    Pad(0, 0);
    Pad(pitch, 0);
    Pad(500000, 0);
    Pad(500000 + 35000, pitch - 1 - 35000 + 12345);  // about 59,990 diagonally: one error
    ASSERT_TRUE(Run(88, pitch));
    ASSERT_EQ(Pass().GetErrorCount(), 1);
    CDFFSMDError* e = ErrorAt(0);
    // The error type is one below the check type: check 88 files errors of type 87, and check 89
    // files type 88.
    EXPECT_EQ(e->GetType(), 87);
    EXPECT_EQ(e->GetFixState(), 0);
    EXPECT_EQ(e->required, pitch);
    // The offsets are 35,000 and 37,344, so the distance is about 51,181.8 and the truncated value
    // 51,181. The sum of squares, 2,619,574,336, does not fit a 32-bit int, hence the doubles.
    const double s = 35000.0 * 35000.0 + double(pitch - 1 - 35000 + 12345) * (pitch - 1 - 35000 + 12345);
    EXPECT_EQ(e->actual, static_cast<int>(std::sqrt(s)));

    Pass().Errors().DeleteErrors();
    // The diagonal pair is still on the layer, so the second run finds it again at index 0 and
    // this new pair, 59,999 apart, lands at index 1.
    Pad(1000000, 0);
    Pad(1000000 + pitch - 1, 0);
    ASSERT_TRUE(Run(88, pitch));
    ASSERT_EQ(Pass().GetErrorCount(), 2);
    EXPECT_EQ(ErrorAt(1)->actual, pitch - 1);
}

TEST_F(DffSmdTest, RoundPadsTwentyThouAtTwentyThreeAreOneSpacingError)
{
    Pad(0, 0);
    Pad(23 * kSmdMil, 0);
    // The centres are 58,420 apart; less two radii of 25,400 that leaves a gap of 7,620, which is
    // below the 10,160 asked for.
    ASSERT_TRUE(Run(89, 4 * kSmdMil));
    ASSERT_EQ(Pass().GetErrorCount(), 1);
    CDFFSMDError* e = ErrorAt(0);
    EXPECT_EQ(e->GetType(), 88);
    EXPECT_EQ(e->actual, 7620);
    // The box encloses both whole pads: the right edge is the second centre at 23 mil plus the 10
    // mil radius.
    EXPECT_EQ(e->GetExtents(), TRct<int>(-10 * kSmdMil, -10 * kSmdMil, 33 * kSmdMil, 10 * kSmdMil));
    // Exactly at the spacing still counts.
    Pass().Errors().DeleteErrors();
    ASSERT_TRUE(Run(89, 3 * kSmdMil));
    EXPECT_EQ(Pass().GetErrorCount(), 1);
    Pass().Errors().DeleteErrors();
    // With 7,619 asked for, the 7,620 gap passes. The spacing limit is inclusive, while a pair
    // exactly at the pitch is no error.
    ASSERT_TRUE(Run(89, 3 * kSmdMil - 1));
    EXPECT_EQ(Pass().GetErrorCount(), 0);
}

TEST_F(DffSmdTest, TheRecordGoesRoundAndTheSameErrorMatchesCrosswise)
{
    Pad(0, 0);
    Pad(23 * kSmdMil, 0);
    ASSERT_TRUE(Run(89, 4 * kSmdMil));
    ASSERT_EQ(Pass().GetErrorCount(), 1);
    CDFFSMDError* e = ErrorAt(0);
    const std::string file = e->FormatData(true);
    CDFFSMDSpacingError read;
    read.ReadData(file.c_str());
    EXPECT_EQ(read.FormatData(true), file);
    EXPECT_EQ(read.FormatData(false), e->FormatData(false));
    CDFFSMDSpacingError crossed;
    // The same two pads in the opposite order, with the box moved by one mil: neither difference
    // may keep the errors from matching.
    crossed.SetPads(m_table->GetLayer(0)->GetItem(1), m_table->GetLayer(0)->GetItem(0), 4 * kSmdMil, 7620);
    const TRct<int> r = e->GetExtents();
    crossed.SetExtents(TRct<int>(r.x1 + 2540, r.y1, r.x2 + 2540, r.y2));
    EXPECT_TRUE(crossed.Matches(*e));
    // Both references now name the second pad, so equal values and a nearby box are not enough for
    // a match.
    crossed.SetPads(m_table->GetLayer(0)->GetItem(1), m_table->GetLayer(0)->GetItem(1), 4 * kSmdMil, 7620);
    crossed.SetExtents(TRct<int>(r.x1 + 2540, r.y1, r.x2 + 2540, r.y2));
    EXPECT_FALSE(crossed.Matches(*e));
}

TEST_F(DffSmdTest, TheScansStopAtTheErrorCap)
{
    // Ten pads in a row make nine neighbouring gaps of 7,620, all too small; the cap leaves four
    // of them, and reaching it is not a failed run.
    for (int i = 0; i < 10; ++i)
        Pad(i * 23 * kSmdMil, 0);
    m_setup.maxErrors = 4;
    ASSERT_TRUE(Run(89, 4 * kSmdMil));
    EXPECT_EQ(Pass().GetErrorCount(), 4);
}

TEST_F(DffSmdTest, WithoutSmtDCodesNothingIsChecked)
{
    // D-code 10 loses its SMT type, so no SMT aperture is left and a gap that would otherwise be
    // an error is ignored.
    m_apertures->SetAperture(10, new CApRound(20 * kSmdMil));
    Pad(0, 0, 11);
    Pad(23 * kSmdMil, 0, 11);
    ASSERT_TRUE(Run(89, 4 * kSmdMil));
    EXPECT_EQ(Pass().GetErrorCount(), 0);
    int pitch = 0;
    EXPECT_FALSE(MeasureSMTPitch(0, pitch));
}

TEST_F(DffSmdTest, TheSmallestPitchOfTheLayer)
{
    Pad(0, 0);
    Pad(100000, 0);
    // The three distances are 100,000, 70,001 and about 122,066; the smallest one is between the
    // last two pads.
    Pad(100000, 70001);
    int pitch = 0;
    ASSERT_TRUE(MeasureSMTPitch(0, pitch));
    EXPECT_EQ(pitch, 70001);
}

}  // namespace
