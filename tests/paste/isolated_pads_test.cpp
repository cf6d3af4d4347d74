// Isolated pad removal: lone flashes of inner layers go, outer layers keep theirs without the
// drill test, the D-code set keeps a pad, and the run's notes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "nc/NcItemKinds.h"
#include "nc/NcLayerFixture.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "layers/LayerSet.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"
#include "stencil/pads/IsolatedPads.h"

namespace {

// Starts every layer off as a drawing layer but for the outer pair, top at index 0 and bottom at
// 1. A test brings in a further layer by giving it a type.
class IsolatedPadsTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        m_kept.Keep(NcItems, SetNcItems);
        SetNcItems(&ProgramNcItemKinds());
        SetUndoRecorder(&undo);
        m_table = NewTable();
        SetCurrentLayerTable(m_table);
        for (int n = 0; n < m_table->GetCount(); ++n)
            m_table->GetLayer(n)->Type = LT_DRAWING;
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->Type = LT_BOTTOM;
        pad = Apertures().FindOrAddShape(ApShapeRound, 50000, 0, 0, 0, true);
        pen = Apertures().FindOrAddShape(ApShapeRound, 10000, 0, 0, 0, true);
    }
    void TearDown() override
    {
        // Cleared first, so that the base does not tear down while this table is still the current
        // one.
        SetCurrentLayerTable(nullptr);
        NcLayerTest::TearDown();
    }
    CLayer& L(int n) { return *m_table->GetLayer(n); }
    // Counts the slots that hold a live item; the slot count alone would not do, since a slot can
    // be without one.
    size_t LiveCount(int n)
    {
        size_t count = 0;
        for (int64_t i = 0; i < L(n).GetSlotCount(); ++i)
            if (CItemSlot* s = L(n).GetSlot(i); s && s->HasLiveItem())
                ++count;
        return count;
    }
    // A lone pad and a pad with a trace to a second pad.
    void Pads(int n)
    {
        // Four items in all. The trace ends on the centres of the pads at 500,000 and 900,000 and
        // so joins them, which leaves the pad at 0 as the only lone one.
        L(n).AddFlash(TPt<int>(0, 0), pad, 0, 0, 0, false);
        L(n).AddFlash(TPt<int>(500000, 0), pad, 0, 0, 0, false);
        L(n).AddDraw(TPt<int>(500000, 0), TPt<int>(900000, 0), pen, 0, 0, 0, false);
        L(n).AddFlash(TPt<int>(900000, 0), pad, 0, 0, 0, false);
    }
    CLayerTable* m_table = nullptr;
    tagPADREMV settings;
    int pad = -1, pen = -1;
};

TEST_F(IsolatedPadsTest, OuterLayersKeepTheirLonePadsWithoutTheDrillTest)
{
    Pads(0);
    Pads(1);
    // Here -1 stands for no drill layer. Both outer layers count in the run although nothing is
    // removed, and the note appears even for zero pads.
    const tagISOLATEDRUN run = IsolatedPadRemoval(*m_table, settings, -1, nullptr);
    EXPECT_EQ(run.removed, 0);
    EXPECT_EQ(run.layers, 2);
    const auto boxes = HeadlessUiPort().Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.caption, "Note");
    EXPECT_EQ(boxes[0].request.text, "0 pad(s) removed from 2 layer(s).");
    EXPECT_EQ(LiveCount(0), 4u);
}

TEST_F(IsolatedPadsTest, InnerLonePadsGoInOneUndoStepUnlessTheirDcodeIsLeftOut)
{
    L(2).Type = LT_INNER;
    Pads(2);
    // The filter is indexed by D-code. Clearing the pad's entry shields the lone pad, which goes
    // only in the second run, after SelectAll.
    settings.Filter.Dcodes[static_cast<size_t>(pad)] = false;
    EXPECT_EQ(IsolatedPadRemoval(*m_table, settings, -1, nullptr).removed, 0);
    EXPECT_EQ(LiveCount(2), 4u);
    settings.Filter.SelectAll();
    // Drops whatever was recorded up to here, so that the last frame found below comes from the
    // second run.
    undo.frames.clear();
    const tagISOLATEDRUN run = IsolatedPadRemoval(*m_table, settings, -1, nullptr);
    EXPECT_EQ(run.removed, 1);
    EXPECT_EQ(run.layers, 1);
    EXPECT_EQ(LiveCount(2), 3u);
    ASSERT_FALSE(undo.frames.empty());
    EXPECT_EQ(undo.frames.back(), "Isolated Pad Removal");
}

TEST_F(IsolatedPadsTest, NoEligibleLayerWarns)
{
    L(0).Type = LT_DRAWING;
    L(1).Type = LT_DRAWING;
    Pads(3);
    EXPECT_EQ(IsolatedPadRemoval(*m_table, settings, -1, nullptr).layers, 0);
    const auto boxes = HeadlessUiPort().Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, "No layers eligible for Isolated Pad Removal.");
}

TEST_F(IsolatedPadsTest, DrilledPadsOnlyTakesTheLonePadsThatLieInsideTheirHole)
{
    CLayer& nc = L(4);
    nc.Type = LT_NC;
    ASSERT_NE(nc.GetNCTool(1), nullptr);
    ASSERT_NE(nc.GetNCTool(2), nullptr);
    // The 50,000 pad has a radius of 25,000: the hole of tool 1, with 30,000, can hold it, while
    // that of tool 2, with 15,000, cannot even when centred.
    nc.GetNCToolTable()->FindTool(1)->size = 60000;  // wider than the 50,000 pad
    nc.GetNCToolTable()->FindTool(2)->size = 30000;
    L(0).AddFlash(TPt<int>(0, 0), pad, 0, 0, 0, false);  // inside its hole: goes
    // Half the hole less half the pad is 5,000: a pad that far off its centre still lies inside.
    L(0).AddFlash(TPt<int>(5000, 200000), pad, 0, 0, 0, false);
    // One unit too far: 5,001 + 25,000 = 30,001 passes the hole's radius of 30,000, so this pad
    // stays.
    L(0).AddFlash(TPt<int>(5001, 300000), pad, 0, 0, 0, false);
    L(0).AddFlash(TPt<int>(400000, 0), pad, 0, 0, 0, false);  // over a smaller drill: stays
    L(0).AddFlash(TPt<int>(600000, 0), pad, 0, 0, 0, false);  // no drill: stays
    ASSERT_TRUE(nc.AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false));
    ASSERT_TRUE(nc.AddDrill(TPt<int>(0, 200000), 1, 1, 0, 0, 0, false));
    ASSERT_TRUE(nc.AddDrill(TPt<int>(0, 300000), 1, 1, 0, 0, 0, false));
    ASSERT_TRUE(nc.AddDrill(TPt<int>(400000, 0), 2, 1, 0, 0, 0, false));
    // This run must leave every pad in place, because the next one works on the same pads.
    EXPECT_EQ(IsolatedPadRemoval(*m_table, settings, 4, nullptr).removed, 0);  // outer, no drill test
    settings.DrilledOnly = true;
    const tagISOLATEDRUN run = IsolatedPadRemoval(*m_table, settings, 4, nullptr);
    EXPECT_EQ(run.removed, 2);
    std::vector<TPt<int>> left;
    for (int64_t i = 0; i < L(0).GetSlotCount(); ++i)
        if (CItemSlot* s = L(0).GetSlot(i); s && s->HasLiveItem())
            left.push_back(s->item->GetLocation());
    // The slots are walked in the order in which the pads were added, so the survivors are
    // compared in that order.
    EXPECT_EQ(left, (std::vector<TPt<int>>{{5001, 300000}, {400000, 0}, {600000, 0}}));
}

TEST_F(IsolatedPadsTest, AnInnerPadOverADrillThatDoesNotReachItsLayerGoes)
{
    L(2).Type = LT_INNER;
    L(3).Type = LT_INNER;
    L(4).Type = LT_NC;  // the thru-hole layer, without a hit here
    CLayer& blind = L(5);
    blind.Type = LT_NC;
    ASSERT_NE(blind.GetNCTool(1), nullptr);
    blind.GetNCToolTable()->FindTool(1)->size = 30000;  // smaller than the pads
    auto* set = dynamic_cast<CDrillLayerSet*>(m_table->GetLayerSets()->Create(LSK_DRILL, "Blind"));
    ASSERT_NE(set, nullptr);
    set->drillLayer = 5;
    // Members are layer indexes: the hits of drill layer 5 reach layers 0 and 2 but not 3. The
    // pads are wider than the 30,000 hole, so none goes for lying inside it; the one on layer 3
    // goes because no hit reaches it.
    set->members = {0, 2};
    L(0).AddFlash(TPt<int>(0, 0), pad, 0, 0, 0, false);
    L(2).AddFlash(TPt<int>(0, 0), pad, 0, 0, 0, false);  // the blind drill reaches it: stays
    L(3).AddFlash(TPt<int>(0, 0), pad, 0, 0, 0, false);  // it does not: goes
    ASSERT_TRUE(blind.AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false));
    settings.DrilledOnly = true;
    const tagISOLATEDRUN run = IsolatedPadRemoval(*m_table, settings, 4, nullptr);
    EXPECT_EQ(run.removed, 1);
    EXPECT_EQ(LiveCount(0), 1u);
    EXPECT_EQ(LiveCount(2), 1u);
    EXPECT_EQ(LiveCount(3), 0u);
}

TEST_F(IsolatedPadsTest, DialogShowsTheFirstNcLayerAndReadsItsFields)
{
    // The dialog writes the chosen drill layer back into this variable: Accept turns the -1 into
    // 4, the index behind the shown "5".
    int thru = -1;
    CIsolatedPadDialog dialog(settings, *m_table, thru);
    dialog.Open();
    EXPECT_EQ(dialog.drillLayer, "None");
    EXPECT_EQ(dialog.dcodes, "All");
    L(4).Type = LT_NC;
    // Open looks at the layer types afresh, so the layer just made NC is found.
    dialog.Open();
    EXPECT_EQ(dialog.drillLayer, "5");
    dialog.layers = "3";
    dialog.drilledOnly = true;
    dialog.window = true;
    dialog.dcodes = "10:12";
    ASSERT_TRUE(dialog.Accept());
    EXPECT_EQ(thru, 4);
    EXPECT_EQ(settings.Filter.Layers, std::vector<int>{2});
    EXPECT_TRUE(settings.DrilledOnly);
    EXPECT_EQ(settings.Window & 0x1, 1);
    // The text "10:12" is a range, and 13 is the first D-code past its end.
    EXPECT_FALSE(settings.Filter.Dcodes[13]);
}

}  // namespace
