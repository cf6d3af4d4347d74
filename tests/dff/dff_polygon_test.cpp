// The polygon checks of the fabrication run on small layers: the layer polygon cache, the frame
// (error cap, window, extents), acid traps, slivers, mask slivers and pin holes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/dff/DffChecks.h"
#include "analysis/dff/MaskSlivers.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// At 2540 units to a thousandth of an inch these are 0.008 and 0.004 inch: the size the checks ask
// for and a web too narrow for it.
constexpr int kMil8 = 20320;
constexpr int kMil4 = 10160;

class DffPolygonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_apertures->SetAperture(10, new CApRound(15240));
        // The table works on the aperture list, so the list is made first. It becomes the current
        // table only once its layers are initialised.
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->Type = LT_PLANE_NEG;
        m_table->GetLayer(2)->Type = LT_MASK_TOP;
        HeadlessUiPort().Clear();
        m_setup.AddPass("P");
        m_setup.currentPass = 0;
        // The polygon cache lives outside the fixture, so without this a test could be given the
        // polygons of an earlier one.
        ClearLayerPolyCache();
    }
    void TearDown() override
    {
        ClearLayerPolyCache();
        ResetSession();
        // The global pointer is taken back before the table it points to is destroyed.
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignLayers(nullptr);
    }
    CAnalysisPass& Pass() { return *m_setup.GetPass(0); }
    // Check types and error types are numbered apart: check 79 reports errors of type 80, check 81
    // reports 82, and check 87 reports 86.
    CDFFCheck& Check(int type, int size)
    {
        auto* c = dynamic_cast<CDFFCheck*>(Pass().FindCheck(type));
        EXPECT_NE(c, nullptr) << type;
        // The runner goes by this flag, while Run() calls a check directly. Setting it here lets
        // both ways share the helper.
        c->selected = 1;
        c->size = size;
        return *c;
    }
    CDbItem* Rect(int layer, int x1, int y1, int x2, int y2, uint32_t slotFlags = 0)
    {
        CDbPoly poly(x1, y1, x2, y2);
        EXPECT_TRUE(m_table->GetLayer(layer)->AddItem(&poly, slotFlags, false, false));
        return m_table->GetLayer(layer)->GetLastItem();
    }
    void Outline(int layer, const std::vector<TPt<int>>& corners)
    {
        CDbPoly poly;
        for (const TPt<int>& p : corners)
            poly.AppendCorner(CPolyCrn(p.x, p.y, false, false));
        // The first corner is repeated to close the outline, so callers list each corner once.
        poly.AppendCorner(CPolyCrn(corners[0].x, corners[0].y, false, false));
        ASSERT_TRUE(m_table->GetLayer(layer)->AddItem(&poly, 0, false, false));
    }
    bool Run(CAnalysisCheck& check, int layer) { return RunDffCheck(m_setup, check, layer); }
    // Gives null for an error that is not a polygon error, so tests assert the result or the count
    // before they rely on it.
    CDFFPolygonError* ErrorAt(int i) { return dynamic_cast<CDFFPolygonError*>(Pass().Errors().GetAt(i)); }

    pxtest::TempFolder m_folder{"dff"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    CAnalysisSetup m_setup;
};

TEST_F(DffPolygonTest, CacheIsKeptPerLayerAndExclusionMask)
{
    Rect(0, 0, 0, 1000, 1000);
    Rect(0, 5000, 0, 6000, 1000, kDffTextExclusion);  // a text item
    TRct<int> window;
    // The flag is passed by reference and can change: with an empty window it goes in true and
    // comes back false.
    bool useWindow = true;
    // Text left out first: a later check that wants the text still gets it.
    EXPECT_EQ(GetLayerPolys(m_setup, 0, window, useWindow, kDffTextExclusion)->NumPolys(), 1);
    EXPECT_FALSE(useWindow);
    // The answer is 2 and not the 1 cached a line earlier, so the exclusion mask is part of what a
    // cached conversion is found by.
    EXPECT_EQ(GetLayerPolys(m_setup, 0, window, useWindow, 0)->NumPolys(), 2);
    // Converted once per run: a later item is seen only after the cache is cleared.
    Rect(0, 9000, 0, 10000, 1000);
    EXPECT_EQ(GetLayerPolys(m_setup, 0, window, useWindow, 0)->NumPolys(), 2);
    ClearLayerPolyCache();
    EXPECT_EQ(GetLayerPolys(m_setup, 0, window, useWindow, 0)->NumPolys(), 3);
}

TEST_F(DffPolygonTest, ANarrowWedgeIsAnAcidTrap)
{
    // A notch 4000 wide and 30000 deep in a copper block.
    Outline(0, {{0, 0}, {100000, 0}, {100000, 50000}, {52000, 50000}, {50000, 20000}, {48000, 50000}, {0, 50000}});
    // The notch is at most 4000 wide, far below 20320, so all of it is too narrow and it comes out
    // as one error.
    CDFFCheck& check = Check(78, kMil8);
    ASSERT_TRUE(Run(check, 0));
    ASSERT_EQ(Pass().GetErrorCount(), 1);
    auto* trap = dynamic_cast<CDFFAcidTrapError*>(Pass().Errors().GetAt(0));
    ASSERT_NE(trap, nullptr);
    EXPECT_EQ(trap->angle, 45000);
    EXPECT_EQ(trap->size, kMil8);
    EXPECT_EQ(trap->GetFixState(), 1);
    ASSERT_NE(trap->GetPolygon(), nullptr);
    // The trap is cured by adding copper, so on a positive layer its polygon is not clear, unlike
    // that of a copper sliver.
    EXPECT_FALSE(trap->GetPolygon()->IsClear());
    const TRct<int> r = trap->GetExtents();
    EXPECT_NEAR(r.x1, 48000 - 4000, 50);
    EXPECT_NEAR(r.x2, 52000 + 4000, 50);
    // The extents are the notch grown by its smaller breadth of 4000. This side has more leeway
    // because it rests on the notch's pointed tip.
    EXPECT_NEAR(r.y1, 20000 - 4000, 300);
    EXPECT_NEAR(r.y2, 50000 + 4000, 50);
}

TEST_F(DffPolygonTest, AnEmptyNegativePlaneHasNoTrap)
{
    // With nothing drawn, a negative plane is unbroken copper, so the check succeeds and finds no
    // gap.
    ASSERT_TRUE(Run(Check(78, kMil8), 1));
    EXPECT_EQ(Pass().GetErrorCount(), 0);
}

TEST_F(DffPolygonTest, ACopperPolygonNarrowEverywhereIsOneSliverOfItsShape)
{
    Rect(0, 0, 0, 2000, 50000);
    ASSERT_TRUE(Run(Check(79, kMil8), 0));
    ASSERT_EQ(Pass().GetErrorCount(), 1);
    // The whole strip is 2000 wide, under the 20320 asked for, so the error takes its full outline
    // instead of a part of it.
    CDFFPolygonError* sliver = ErrorAt(0);
    ASSERT_NE(sliver, nullptr);
    EXPECT_EQ(sliver->GetType(), 80);
    ASSERT_NE(sliver->GetPolygon(), nullptr);
    EXPECT_EQ(sliver->GetPolygon()->GetExtents(), TRct<int>(0, 0, 2000, 50000));
    // Grown by the smaller breadth; a copper sliver on a positive layer is drawn clear.
    EXPECT_EQ(sliver->GetExtents(), TRct<int>(-2000, -2000, 4000, 52000));
    EXPECT_TRUE(sliver->GetPolygon()->IsClear());
    // Refresh gives the index of the layer that the error refers to.
    EXPECT_EQ(sliver->layer.Refresh(), 0);
}

TEST_F(DffPolygonTest, TheErrorCapMidLayerDropsTheRestAndTheCheckSucceeds)
{
    for (int i = 0; i < 3; ++i)
        Rect(0, i * 100000, 0, i * 100000 + 2000, 50000);
    m_setup.maxErrors = 2;
    ASSERT_TRUE(Run(Check(79, kMil8), 0));
    // Three strips would give three errors. Reaching the cap of 2 ends the search but is not a
    // failure, so Run still returns true.
    EXPECT_EQ(Pass().GetErrorCount(), 2);
}

TEST_F(DffPolygonTest, NothingOutsideTheWindowIsReported)
{
    Rect(0, 0, 0, 2000, 50000);
    Rect(0, 500000, 0, 502000, 50000);
    // The window counts only with this flag set; the rectangle alone would not limit the check.
    m_setup.flags |= CAnalysisSetup::kWindowMode;
    // The first strip lies wholly inside and the second, from x 500000, wholly outside.
    m_setup.window = TRct<int>(-10000, -10000, 100000, 100000);
    ASSERT_TRUE(Run(Check(79, kMil8), 0));
    ASSERT_EQ(Pass().GetErrorCount(), 1);
    EXPECT_EQ(ErrorAt(0)->GetPolygon()->GetExtents().x1, 0);
}

TEST_F(DffPolygonTest, ErrorExtentsGrowByTheSmallerBreadthUpToTenThou)
{
    struct Case {
        int w, h, grow;
    };
    // A breadth of 3000 is used as it is, while 30000 is cut to 25400, which is 0.010 inch.
    for (const Case c : {Case{3000, 40000, 3000}, Case{30000, 40000, 25400}}) {
        CZandroPoly shape(CZandroRect(0, 0, c.w, c.h));
        TRct<int> extents;
        ASSERT_NE(MakeErrorPolygon(shape, false, TRct<int>(), extents), nullptr);
        EXPECT_EQ(extents, TRct<int>(-c.grow, -c.grow, c.w + c.grow, c.h + c.grow)) << c.w;
    }
}

TEST_F(DffPolygonTest, APinHoleOfSixThouIsFoundAtEightThou)
{
    // The plane's clearance of 0.006 inch is a hole in its copper.
    ASSERT_TRUE(m_table->GetLayer(1)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    // The hole is 15240 across, less than the 20320 asked for, so it is reported with edges near
    // 7620 on either side of the centre.
    ASSERT_TRUE(Run(Check(87, kMil8), 1));
    ASSERT_EQ(Pass().GetErrorCount(), 1);
    CDFFPolygonError* hole = ErrorAt(0);
    EXPECT_EQ(hole->GetType(), 86);
    ASSERT_NE(hole->GetPolygon(), nullptr);
    EXPECT_TRUE(hole->GetPolygon()->IsClear());
    const TRct<int> r = hole->GetPolygon()->GetExtents();
    // The round hole comes out as a polygon of chords, so its edges are compared with some leeway.
    EXPECT_NEAR(r.x1, -7620, 100);
    EXPECT_NEAR(r.x2, 7620, 100);
}

TEST_F(DffPolygonTest, AMaskWebBetweenCloseOpeningsIsAMaskSliver)
{
    Rect(2, 0, 0, 50000, 50000);
    // The second opening starts 10160 after the first one ends. That strip of mask between them is
    // the web to be found.
    Rect(2, 50000 + kMil4, 0, 100000 + kMil4, 50000);
    // No layer is given, so the check has to find the mask layer itself. The error's layer index
    // of 2 shows that it did.
    ASSERT_TRUE(Run(Check(81, kMil8), -1));
    ASSERT_GE(Pass().GetErrorCount(), 1);
    CDFFPolygonError* web = ErrorAt(0);
    EXPECT_EQ(web->GetType(), 82);
    EXPECT_EQ(web->layer.Refresh(), 2);
    // No bottom mask layer: nothing to check on that side.
    Pass().Errors().DeleteErrors();
    ASSERT_TRUE(Run(Check(82, kMil8), -1));
    EXPECT_EQ(Pass().GetErrorCount(), 0);
}

TEST_F(DffPolygonTest, TheRunnerRunsTheRegisteredChecksAndTheRunEndClearsTheCache)
{
    // Registration is global and outlasts the fixture, so the listener and the check runs are
    // removed again at the end.
    RegisterDffCheckRuns();
    AddAnalysisRunEndListener(&DffRunEndListener());
    Rect(0, 0, 0, 2000, 50000);
    Pass().layers = {0};
    Check(79, kMil8);
    RunAnalysis(m_setup, TRct<int>(0, 0, 0, 0));
    // The run's errors went into a run record; the layer was converted afresh after the run.
    Rect(0, 100000, 0, 102000, 50000);
    TRct<int> window;
    bool useWindow = false;
    // The run had converted the layer with one strip. Seeing two shows that its end emptied the
    // cache.
    EXPECT_EQ(GetLayerPolys(m_setup, 0, window, useWindow, kDffTextExclusion)->NumPolys(), 2);
    ASSERT_TRUE(RunDffChecks(m_setup));
    EXPECT_EQ(Pass().GetErrorCount(), 2);
    RemoveAnalysisRunEndListener(&DffRunEndListener());
    for (int type : {78, 79, 80, 81, 82, 87})
        RegisterCheckRun(type, nullptr);
}

TEST_F(DffPolygonTest, ASingleCheckSeesTheLayerAsItIsAndLeavesNoCache)
{
    Rect(0, 0, 0, 2000, 50000);
    TRct<int> window;
    bool useWindow = false;
    // A conversion cached before, without the later item.
    EXPECT_EQ(GetLayerPolys(m_setup, 0, window, useWindow, kDffTextExclusion)->NumPolys(), 1);
    Rect(0, 100000, 0, 102000, 50000);
    // This check is made outside the pass, yet its errors still arrive in the pass's list.
    std::unique_ptr<CAnalysisCheck> check(CreateAnalysisCheck(79, true));
    dynamic_cast<CDFFCheck&>(*check).size = kMil8;
    ASSERT_TRUE(RunSingleDffCheck(m_setup, *check, 0));
    // Both strips are found although the cached conversion held just one, so the single run began
    // by converting the layer again.
    EXPECT_EQ(Pass().GetErrorCount(), 2);
    // Nothing stays cached: a third item is seen by the next conversion.
    Rect(0, 200000, 0, 202000, 50000);
    EXPECT_EQ(GetLayerPolys(m_setup, 0, window, useWindow, kDffTextExclusion)->NumPolys(), 3);
}

}  // namespace
