// The geometric fixes of the DRC spacing errors: a channel cut out of two pads, a trace's
// clearance cut out of a pad; each its own undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisItemRef.h"
#include "analysis/ErrorClasses.h"
#include "analysis/drc/DrcFixes.h"
#include "analysis/drc/DrcRun.h"
#include "apertures/ApShapes.h"
#include "commands/UndoFixture.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

class DrcFixTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        SetAnalysisFixUndo(&AnalysisFixUndo());
        SetDrcFix(&ProgramDrcFix());
        Apertures().SetAperture(10, new CApRound(1000));
        Apertures().SetAperture(11, new CApRound(200));
    }
    void TearDown() override
    {
        SetDrcFix(nullptr);
        SetAnalysisFixUndo(nullptr);
        UndoTest::TearDown();
    }
    CDbItem* Flash(int x, int y)
    {
        EXPECT_TRUE(Layer(0)->AddFlash(TPt<int>(x, y), 10, 0, 0, 0, false));
        return Layer(0)->GetLastItem();
    }
    CDbItem* Draw(TPt<int> a, TPt<int> b)
    {
        EXPECT_TRUE(Layer(0)->AddDraw(a, b, 11, 0, 0, 0, false));
        return Layer(0)->GetLastItem();
    }
    template <class Error>
    std::unique_ptr<Error> ErrorOf(CDbItem* a, CDbItem* b, int required)
    {
        auto e = std::make_unique<Error>();
        e->required = required;
        e->actual = MeasureAnalysisGap(a, b);
        SetAnalysisItemRefFromItem(e->item, a);
        SetAnalysisItemRefFromItem(e->item2, b);
        return e;
    }
    bool IsDrcAperture(const CDbItem* item)
    {
        const CAperture* ap = Apertures().GetAperture(item->GetDCodeValue());
        // The list names a second definition of the name "DRCN1", and so on.
        return ap && ap->GetShapeType() == ApShapeCustom && ap->GetName().rfind("DRC", 0) == 0;
    }
};

TEST_F(DrcFixTest, PadToPadCutsAChannelOutOfBoth)
{
    auto e = ErrorOf<CDrcPadToPadError>(Flash(0, 0), Flash(1100, 0), 500);  // 100 apart
    ASSERT_EQ(e->Fix(), 2);
    CDbItem* a = e->GetItem(0);
    CDbItem* b = e->GetItem(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Each pad trimmed on one side: a custom aperture "DRC" at the pad's own place.
    EXPECT_TRUE(IsDrcAperture(a));
    EXPECT_TRUE(IsDrcAperture(b));
    EXPECT_EQ(a->GetLocation(), TPt<int>(0, 0));
    EXPECT_EQ(b->GetLocation(), TPt<int>(1100, 0));
    EXPECT_GE(MeasureAnalysisGap(a, b), 500);

    // Undo Fix brings both pads back and leaves the error fixable.
    EXPECT_EQ(e->Unfix(), 1);
    ASSERT_NE(e->GetItem(0), nullptr);
    EXPECT_EQ(e->GetItem(0)->GetDCodeValue(), 10);
    EXPECT_EQ(e->GetItem(1)->GetDCodeValue(), 10);
    EXPECT_EQ(MeasureAnalysisGap(e->GetItem(0), e->GetItem(1)), 100);
}

// The channel would reach the pads' centres: not fixable, nothing changes.
TEST_F(DrcFixTest, PadToPadTooNearTheCentresIsNotFixable)
{
    auto e = ErrorOf<CDrcPadToPadError>(Flash(0, 0), Flash(1100, 0), 2000);
    const int64_t slots = Layer(0)->GetSlotCount();
    EXPECT_EQ(e->Fix(), 0);
    EXPECT_EQ(Layer(0)->GetSlotCount(), slots);
    EXPECT_EQ(e->GetItem(0)->GetDCodeValue(), 10);
    EXPECT_EQ(e->GetItem(1)->GetDCodeValue(), 10);
    EXPECT_FALSE(e->HasFixUndo());
}

TEST_F(DrcFixTest, PadToTraceCutsTheTracesClearanceOutOfThePad)
{
    CDbItem* pad = Flash(0, 0);
    CDbItem* trace = Draw(TPt<int>(-2000, 700), TPt<int>(2000, 700));  // 100 above the pad
    auto e = ErrorOf<CDrcPadToTraceError>(pad, trace, 200);
    ASSERT_EQ(e->Fix(), 2);
    ASSERT_NE(e->GetItem(0), nullptr);
    EXPECT_TRUE(IsDrcAperture(e->GetItem(0)));
    EXPECT_GE(MeasureAnalysisGap(e->GetItem(0), e->GetItem(1)), 200 + 254 - 1);
    // Undone, the pad is found again by its identifier.
    EXPECT_EQ(e->Unfix(), 1);
    ASSERT_NE(e->GetItem(0), nullptr);
    EXPECT_EQ(e->GetItem(0)->GetDCodeValue(), 10);

    // A clearance that would take the pad's centre: not fixable.
    auto wide = ErrorOf<CDrcPadToTraceError>(e->GetItem(0), e->GetItem(1), 2000);
    EXPECT_EQ(wide->Fix(), 0);
    EXPECT_EQ(wide->GetItem(0)->GetDCodeValue(), 10);
}

// The mask opening grows until its ring reaches the rule; the sliver test needs the Top Mask
// Slivers default, and a sliver left between two openings takes the fix back when the answer is No.
TEST_F(DrcFixTest, PadToMaskGrowsTheOpening)
{
    Apertures().SetAperture(14, new CApRound(1200));
    Layer(3)->Type = LT_MASK_TOP;
    CDbItem* pad = Flash(0, 0);
    ASSERT_TRUE(Layer(3)->AddFlash(TPt<int>(0, 0), 14, 0, 0, 0, false));
    CDbItem* opening = Layer(3)->GetLastItem();
    auto e = std::make_unique<CDrcPadToMaskTopError>();
    e->required = 300;
    e->actual = 100;
    SetAnalysisItemRefFromItem(e->item, pad);
    SetAnalysisItemRefFromItem(e->item2, opening);
    e->secondIsItem = 1;
    ASSERT_EQ(e->Fix(), 2);
    const CDbItem* grown = e->GetItem(1);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(Apertures().GetAperture(grown->GetDCodeValue())->GetWidth(), 1200 + 2 * 200 + 508);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Pad to Mask Fix: Unable to run sliver check, Top Mask Sliver default value not set!");
    EXPECT_EQ(e->Unfix(), 1);
    ASSERT_NE(e->GetItem(1), nullptr);
    EXPECT_EQ(e->GetItem(1)->GetDCodeValue(), 14);

    // A neighbouring opening 46 from the grown one: a sliver of mask; No takes the fix back.
    ASSERT_TRUE(Layer(3)->AddFlash(TPt<int>(1600, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(AppSettings().PutString("Analysis", "Top Mask Slivers", "1 2710"));
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_EQ(e->Fix(), 1);
    EXPECT_EQ(Boxes().back(), "Pad to Mask Fix: Mask sliver created, apply fix?");
    ASSERT_NE(e->GetItem(1), nullptr);
    EXPECT_EQ(e->GetItem(1)->GetDCodeValue(), 14);
}

// The silkscreen item gives way to its replacement draws; Undo Fix brings it back.
TEST_F(DrcFixTest, SilkscreenIsReplacedByItsDraws)
{
    Layer(4)->Type = LT_SILK_TOP;
    CDbItem* pad = Flash(0, 0);
    ASSERT_TRUE(Layer(4)->AddDraw(TPt<int>(-3000, 600), TPt<int>(3000, 600), 11, 0, 0, 0, false));
    CDbItem* silk = Layer(4)->GetLastItem();
    auto e = std::make_unique<CDrcPadToSilkTopError>();
    e->required = 500;
    e->actual = 0;
    SetAnalysisItemRefFromItem(e->item, pad);
    SetAnalysisItemRefFromItem(e->item2, silk);
    e->silkDraws.push_back(std::make_shared<CDbDraw>(TPt<int>(-3000, 600), TPt<int>(-1200, 600), 11));
    e->silkDraws.push_back(std::make_shared<CDbDraw>(TPt<int>(1200, 600), TPt<int>(3000, 600), 11));
    auto liveDraws = [this] {
        int n = 0;
        for (int64_t k = 0; k < Layer(4)->GetSlotCount(); ++k)
            if (CItemSlot* slot = Layer(4)->GetSlot(k); slot && slot->HasLiveItem())
                n += slot->item->GetType() == ITEM_DRAW ? 1 : 0;
        return n;
    };
    ASSERT_EQ(e->Fix(), 2);
    EXPECT_EQ(liveDraws(), 2);
    EXPECT_EQ(e->GetItem(1), nullptr);
    EXPECT_EQ(e->Unfix(), 1);
    EXPECT_EQ(liveDraws(), 1);
    ASSERT_NE(e->GetItem(1), nullptr);
    EXPECT_EQ(e->GetItem(1)->GetSegment().p1, TPt<int>(-3000, 600));
}

// Trace to mask: the opening shrinks (Resize Opening) until the trace keeps the rule from it.
TEST_F(DrcFixTest, TraceToMaskShrinksTheOpening)
{
    Apertures().SetAperture(14, new CApRound(2000));
    Layer(3)->Type = LT_MASK_TOP;
    ASSERT_TRUE(Layer(3)->AddFlash(TPt<int>(0, 0), 14, 0, 0, 0, false));
    CDbItem* opening = Layer(3)->GetLastItem();
    CDbItem* trace = Draw(TPt<int>(-3000, 1200), TPt<int>(3000, 1200));  // 100 above the opening
    auto e = std::make_unique<CDrcTraceToMaskTopError>();
    e->required = 300;
    e->actual = 100;
    SetAnalysisItemRefFromItem(e->item, trace);
    SetAnalysisItemRefFromItem(e->item2, opening);
    HeadlessUiPort().PushAnswer(IdYes);  // the first button: Resize Opening
    ASSERT_EQ(e->Fix(), 2);
    EXPECT_EQ(Boxes().back(),
              "Trace to Mask Spacing Error: Should trace to mask errors be fixed by resizing the openings or by "
              "shaving the openings?");
    ASSERT_NE(e->GetItem(1), nullptr);
    EXPECT_EQ(Apertures().GetAperture(e->GetItem(1)->GetDCodeValue())->GetWidth(), 2000 - 2 * 200 - 508);
    EXPECT_EQ(e->Unfix(), 1);
    ASSERT_NE(e->GetItem(1), nullptr);
    EXPECT_EQ(e->GetItem(1)->GetDCodeValue(), 14);
}

}  // namespace

namespace {

class DrcTraceFixTest : public DrcFixTest {
protected:
    CDbItem* Wide(TPt<int> a, TPt<int> b)
    {
        EXPECT_TRUE(Layer(0)->AddDraw(a, b, 10, 0, 0, 0, false));
        return Layer(0)->GetLastItem();
    }
    std::vector<CDbItem*> Live()
    {
        std::vector<CDbItem*> out;
        for (int64_t k = 0; k < Layer(0)->GetSlotCount(); ++k)
            if (CItemSlot* slot = Layer(0)->GetSlot(k); slot && slot->HasLiveItem())
                out.push_back(slot->item);
        return out;
    }
    // The least gap between items of the layer that stand for different traces (the pieces of
    // one trace overlap each other).
    int LeastGap(const std::vector<CDbItem*>& items)
    {
        int least = INT_MAX;
        for (size_t i = 0; i < items.size(); ++i)
            for (size_t j = i + 1; j < items.size(); ++j)
                if (int g = MeasureAnalysisGap(items[i], items[j]); g > 0)
                    least = std::min(least, g);
        return least;
    }
};

}  // namespace

// Two parallel traces 200 apart under a rule of 500: a band halfway between them, the rule and a
// quarter mil wide, is cut out of both; Undo Fix brings the draws back.
TEST_F(DrcTraceFixTest, ParallelTracesAreCutByABand)
{
    auto e = ErrorOf<CDrcTraceToTraceError>(Wide({0, 0}, {4000, 0}), Wide({0, 1200}, {4000, 1200}), 500);
    ASSERT_EQ(e->actual, 200);
    ASSERT_EQ(e->Fix(), 2);
    std::vector<CDbItem*> items = Live();
    ASSERT_EQ(items.size(), 2u);
    for (CDbItem* item : items)
        EXPECT_EQ(item->GetType(), ITEM_POLY);
    // The band reaches (500 + 254) / 2 = 377 to each side of y = 600.
    EXPECT_NEAR(MeasureAnalysisGap(items[0], items[1]), 754, 2);
    EXPECT_EQ(e->Unfix(), 1);
    items = Live();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->GetType(), ITEM_DRAW);
    EXPECT_EQ(MeasureAnalysisGap(e->GetItem(0), e->GetItem(1)), 200);
}

// Traces too narrow for the band lose all their copper: not fixable, nothing changes.
TEST_F(DrcTraceFixTest, BandThatSwallowsATraceIsNotFixable)
{
    auto e = ErrorOf<CDrcTraceToTraceError>(Draw({0, 0}, {4000, 0}), Draw({0, 400}, {4000, 400}), 500);
    EXPECT_EQ(e->Fix(), 0);
    const std::vector<CDbItem*> items = Live();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->GetType(), ITEM_DRAW);
    EXPECT_EQ(items[1]->GetType(), ITEM_DRAW);
    EXPECT_FALSE(e->HasFixUndo());
}

// Traces at an angle: the part of the gap narrower than the rule is cut out of both, grown so
// that the rule holds afterwards.
TEST_F(DrcTraceFixTest, TracesAtAnAngleAreCutAlongTheirGap)
{
    auto e = ErrorOf<CDrcTraceToTraceError>(Wide({-3000, 0}, {3000, 0}), Wide({0, 1200}, {0, 4000}), 500);
    ASSERT_EQ(e->actual, 200);
    ASSERT_EQ(e->Fix(), 2);
    const std::vector<CDbItem*> items = Live();
    ASSERT_FALSE(items.empty());
    const int least = LeastGap(items);
    EXPECT_GE(least, 500);
    EXPECT_LT(least, 2000);
    EXPECT_EQ(e->Unfix(), 1);
    EXPECT_EQ(MeasureAnalysisGap(e->GetItem(0), e->GetItem(1)), 200);
}

// An open polyline keeps its runs clear of the cut as polylines; only the touched segment
// becomes copper polygons.
TEST_F(DrcTraceFixTest, PolylineKeepsItsUntouchedRuns)
{
    CPolygon outline;
    for (int x : {-9000, -5000, 5000, 9000})
        outline.AddCrn(CPolyCrn(TPt<int>(x, 1200), false, false));
    CDbPoly polyline(outline);
    polyline.SetDCode(10);
    polyline.SetRaster(false);
    ASSERT_TRUE(Layer(0)->AddItem(&polyline, SLOT_INDEXED, false, false));
    CDbItem* line = Layer(0)->GetLastItem();
    auto e = ErrorOf<CDrcTraceToTraceError>(Wide({-2000, 0}, {2000, 0}), line, 500);
    ASSERT_EQ(e->actual, 200);
    ASSERT_EQ(e->Fix(), 2);
    int runs = 0, areas = 0;
    for (CDbItem* item : Live()) {
        ASSERT_EQ(item->GetType(), ITEM_POLY);
        const auto* p = static_cast<const CDbPoly*>(item);
        if (p->GetDCodeValue() == 10 && !p->IsRaster() && !p->GetOutline()->IsClosed())
            ++runs;
        else
            ++areas;
    }
    EXPECT_EQ(runs, 2);
    EXPECT_GE(areas, 2);
    EXPECT_EQ(e->Unfix(), 1);
    EXPECT_EQ(Live().size(), 2u);
}

// Only a draw gives way to its pieces: an arc would lose all of itself but them.
TEST_F(DrcFixTest, SilkscreenArcIsNotReplaced)
{
    Layer(4)->Type = LT_SILK_TOP;
    CDbItem* pad = Flash(0, 0);
    ASSERT_TRUE(
        Layer(4)->AddArc(TPt<int>(-600, -1000), TPt<int>(-600, 0), TPt<int>(-600, 1000), false, 11, 0, 0, 0, false));
    CDbItem* arc = Layer(4)->GetLastItem();
    auto e = std::make_unique<CDrcPadToSilkTopError>();
    e->required = 990;
    SetAnalysisItemRefFromItem(e->item, pad);
    SetAnalysisItemRefFromItem(e->item2, arc);
    e->silkDraws.push_back(std::make_shared<CDbDraw>(TPt<int>(-600, -1000), TPt<int>(0, -900), 11));
    EXPECT_EQ(e->Fix(), 0);
    ASSERT_NE(e->GetItem(1), nullptr);
    EXPECT_EQ(e->GetItem(1)->GetType(), ITEM_ARC);
    int live = 0;
    for (int64_t k = 0; k < Layer(4)->GetSlotCount(); ++k)
        live += Layer(4)->GetSlot(k) && Layer(4)->GetSlot(k)->HasLiveItem() ? 1 : 0;
    EXPECT_EQ(live, 1);
}
