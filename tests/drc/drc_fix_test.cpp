// The geometric fixes of the DRC spacing errors: a channel cut out of two pads, a trace's
// clearance cut out of a pad; each its own undo step.
#include <gtest/gtest.h>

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
