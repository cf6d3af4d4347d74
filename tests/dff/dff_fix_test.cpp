// The fixes of the fabrication errors: fill with and without validation, the refusals, the
// thermal turned until it is clear, each in the error's own undo frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisItemRef.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/dff/DffChecks.h"
#include "analysis/dff/DffFixes.h"
#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "commands/UndoFixture.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "fab/ItemPolys.h"
#include "libs/polygon/ZandroPoly.h"
#include "platform/UiPort.h"

namespace {

// Shift held down, or not.
class CDffShiftKey final : public IUserInput {
public:
    bool EscapeDown() override { return false; }
    bool FocusInMainWindow() override { return true; }
    void PumpOnce() override {}
    bool PeekNext(tagINPUTMSG&) override { return false; }
    bool PeekDrawingWindowKey(tagINPUTMSG&) override { return false; }
    void RemoveDrawingWindowKey() override {}
    // Any nonzero value stands for a held modifier here. Tests flip the field between two Fix
    // calls.
    unsigned ModifierKeys() override { return held ? 1 : 0; }
    bool held = false;
};

constexpr int kFixPad = 50800;  // 0.020 inch
// Coordinates run at 2540000 units to the inch, so this is 0.006 inch, the gap drawn between two
// pads, and kFixMil8 is 0.008 inch, the size that gap fails to reach.
constexpr int kFixMil6 = 15240;
constexpr int kFixMil8 = 20320;

class DffFixTest : public UndoTest {
protected:
    void SetUp() override
    {
        // The base fixture goes up first and comes down last, so the services installed below are
        // set only while it stands.
        UndoTest::SetUp();
        SetAnalysisFixUndo(&AnalysisFixUndo());
        SetDffFix(&ProgramDffFix());
        // Tests name these apertures by D-code and rely on their sizes: the 20000 square at D-code
        // 10 puts a pad's edge 10000 from its centre. A changed size here moves the gaps expected
        // below.
        Apertures().SetAperture(10, new CApSquare(20000));
        Apertures().SetAperture(12, new CApThermal(100000, 60000, false, ApShapeRound, ApTypeThruHole, 0));
        Apertures().SetAperture(14, new CApRound(kFixPad));
        Apertures().SetAperture(16, new CApRectangle(120000, 40000));
        Layer(0)->Type = LT_TOP;
        // The negative plane gives a fix its other path: filling there means adding a clear item,
        // and the user is asked first.
        Layer(1)->Type = LT_PLANE_NEG;
        m_setup.AddPass("P");
        m_setup.currentPass = 0;
        // Texts() reads the port's whole message record, so it has to start empty for the counts
        // in the tests to hold.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        SetDffFix(nullptr);
        SetAnalysisFixUndo(nullptr);
        UndoTest::TearDown();
    }
    CDbItem* Rect(int layer, int x1, int y1, int x2, int y2, uint64_t net = 0)
    {
        // The caller gets the item read back from the layer, not this local polygon, which ends
        // with the call.
        CDbPoly poly(x1, y1, x2, y2);
        poly.SetNet(net);
        EXPECT_TRUE(Layer(layer)->AddItem(&poly, 0, false, false));
        return Layer(layer)->GetLastItem();
    }
    // A polygon error of the type over the rectangle on the layer, fixable.
    std::unique_ptr<CDFFPolygonError> Finding(int type, int layer, int x1, int y1, int x2, int y2, int size = 20320)
    {
        // The type must be one whose class derives from CDFFPolygonError, as 79, 80 and 81 are.
        // For other types the cast gives null, which the next line cannot take.
        std::unique_ptr<CDFFPolygonError> e(dynamic_cast<CDFFPolygonError*>(CreateAnalysisError(type)));
        // The rectangle serves both as the extents and as the polygon, so the area a fix may work
        // in is exactly the one the test names.
        e->SetFinding(layer, TRct<int>(x1, y1, x2, y2), std::make_unique<CDbPoly>(x1, y1, x2, y2), size);
        return e;
    }
    int Live(int layer)
    {
        int n = 0;
        // A slot can be null or hold no live item, so the slot count alone does not give the
        // number of items.
        for (int64_t i = 0; i < Layer(layer)->GetSlotCount(); ++i)
            if (CItemSlot* slot = Layer(layer)->GetSlot(i); slot && slot->HasLiveItem())
                ++n;
        return n;
    }
    CDbItem* Flash(int layer, int x, int y, int dcode, uint64_t net)
    {
        EXPECT_TRUE(Layer(layer)->AddFlash(TPt<int>(x, y), dcode, 0, net, 0, false));
        return Layer(layer)->GetLastItem();
    }
    // The live items of the layer in slot order.
    std::vector<CDbItem*> Items(int layer)
    {
        // Fix and Unfix may put other items in the slots, so tests call this again afterwards
        // instead of keeping the old pointers.
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < Layer(layer)->GetSlotCount(); ++i)
            if (CItemSlot* slot = Layer(layer)->GetSlot(i); slot && slot->HasLiveItem())
                out.push_back(slot->item);
        return out;
    }
    static double Gap(const CDbItem* a, const CDbItem* b)
    {
        // The distance is taken between the items' outlines, not their centres. Round shapes
        // become chords in the conversion, which is why callers compare with a tolerance. The
        // closest points p and q are required by DDist but not used.
        auto pa = MakeItemPolyList(a, false), pb = MakeItemPolyList(b, false);
        CZandroPt p, q;
        return pa->DDist(*pb, p, q);
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }

    CAnalysisSetup m_setup;
};

TEST_F(DffFixTest, AnAcidTrapOnANegativePlaneAnsweredNoStaysFixable)
{
    Rect(1, 0, 0, 100000, 100000);
    auto trap = Finding(79, 1, 10000, 10000, 12000, 30000);
    HeadlessUiPort().PushAnswer(IdNo);
    // Fix returns the state it leaves the error in: 0 is unfixable, 1 is still fixable and 2 is
    // fixed. Unfix takes a fixed error back to 1.
    EXPECT_EQ(trap->Fix(), 1);
    EXPECT_EQ(trap->GetFixState(), 1);
    // ASSERT rather than EXPECT, because the next line indexes the list and must not run on an
    // empty one.
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "Fixes can not be validated on negative planes, fix error?");
    EXPECT_EQ(Live(1), 1);
    // "Yes" fills it, and the fill's undo takes it back out.
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_EQ(trap->Fix(), 2);
    EXPECT_EQ(Live(1), 2);
    // On a negative plane a drawn item removes copper, so the item that fills with copper has to
    // be clear.
    EXPECT_TRUE(Layer(1)->GetLastItem()->IsClear());
    EXPECT_EQ(trap->Unfix(), 1);
    EXPECT_EQ(Live(1), 1);
}

TEST_F(DffFixTest, ATickedQuestionKeepsItsAnswerUnlessShiftIsHeld)
{
    // The input port keeps a pointer to this local object, so it is unset before the test ends.
    // The test body uses EXPECT throughout, so a failed check still reaches that last line.
    CDffShiftKey keys;
    SetUserInput(&keys);
    Rect(1, 0, 0, 100000, 100000);
    // "No" with the box ticked: the next fix is answered "No" without asking.
    HeadlessUiPort().PushAnswer(IdNo, true);
    auto first = Finding(79, 1, 10000, 10000, 12000, 30000);
    EXPECT_EQ(first->Fix(), 1);
    auto second = Finding(79, 1, 40000, 10000, 42000, 30000);
    EXPECT_EQ(second->Fix(), 1);
    // Two fixes but one message: the second was answered from the remembered "No".
    EXPECT_EQ(Texts().size(), 1u);
    // Shift brings it back.
    keys.held = true;
    HeadlessUiPort().PushAnswer(IdYes, false);
    EXPECT_EQ(second->Fix(), 2);
    EXPECT_EQ(Texts().size(), 2u);
    SetUserInput(nullptr);
}

TEST_F(DffFixTest, ANotchBetweenTwoNetsCannotBeFilled)
{
    // The copper of net 1 ends at 40000 and that of net 2 starts at 45000. The error covers
    // exactly this gap, so a fill would touch both.
    Rect(0, 0, 0, 40000, 100000, 1);
    Rect(0, 45000, 0, 85000, 100000, 2);
    auto sliver = Finding(81, 0, 40000, 0, 45000, 100000, 10160);
    HeadlessUiPort().PushAnswer(IdYes);  // "Fix" without a netlist
    // The "Yes" only lets the fix go on without a netlist. The nets of the touching items are
    // still compared, and that comparison refuses the fill.
    EXPECT_EQ(sliver->Fix(), 0);
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Netlist does not exist or is out of date, unable to validate fix.");
    EXPECT_EQ(texts[1], "Fix could cause shorts, unable to fix!");
    EXPECT_EQ(Live(0), 2);
}

TEST_F(DffFixTest, DuringFixAllARefusalIsOnlyRemembered)
{
    Rect(0, 0, 0, 40000, 100000, 1);
    Rect(0, 45000, 0, 85000, 100000, 2);
    // These two fields make the netlist count as present and current, so the fix goes straight to
    // its checks without the netlist question.
    m_table->netId = 1;
    m_table->netsOutOfDate = 0;
    auto sliver = Finding(81, 0, 40000, 0, 45000, 100000, 10160);
    BeginDffFixAll();
    EXPECT_EQ(sliver->Fix(), 0);
    EXPECT_TRUE(Texts().empty());
    // The first call reports the refusal and also forgets it, so the second call returns false.
    EXPECT_TRUE(EndDffFixAll());
    EXPECT_FALSE(EndDffFixAll());
}

TEST_F(DffFixTest, FlashesOfTwoNetsTooCloseAreShavedApartToTheSizeAndTwoPercent)
{
    m_table->netId = 1;
    m_table->netsOutOfDate = 0;
    // The pads are 50800 across with centres 66040 apart, which leaves a gap of 15240, short of
    // the 20320 asked for.
    Flash(0, 0, 0, 14, 1);
    Flash(0, kFixPad + kFixMil6, 0, 14, 2);
    // The error runs from x 24000 to 42040, so the middle of the gap at 33020 lies inside it, as a
    // shave needs.
    auto trap = Finding(79, 0, 24000, -10000, kFixPad + kFixMil6 - 24000, 10000, kFixMil8);
    EXPECT_EQ(trap->Fix(), 2);
    EXPECT_TRUE(Texts().empty());
    std::vector<CDbItem*> items = Items(0);
    ASSERT_EQ(items.size(), 2u);
    // h = size / 100 + size / 2 on each side of the middle.
    EXPECT_NEAR(Gap(items[0], items[1]), 2 * (kFixMil8 / 100 + kFixMil8 / 2), 30);
    // Each pad now has a shape of its own instead of the shared round one. In integers h is 203 +
    // 10160 = 10363, so the gap grows from 15240 to about 20726.
    EXPECT_NE(items[0]->GetDCodeValue(), 14);
    EXPECT_NE(items[1]->GetDCodeValue(), 14);
    EXPECT_EQ(trap->Unfix(), 1);
    items = Items(0);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->GetDCodeValue(), 14);
    EXPECT_EQ(items[1]->GetDCodeValue(), 14);
    // The old gap is back as well as the old D-codes, so the undo restored both pads and not just
    // one.
    EXPECT_NEAR(Gap(items[0], items[1]), kFixMil6, 30);
}

TEST_F(DffFixTest, FlashesOfOneNetAskWhetherToShaveOrFill)
{
    m_table->netId = 1;
    m_table->netsOutOfDate = 0;
    // With net 5 on both pads a joining fill is no short, so both remedies are open and the user
    // has to choose.
    Flash(0, 0, 0, 14, 5);
    Flash(0, kFixPad + kFixMil6, 0, 14, 5);
    // Centre to centre across the pads' width: the fill leaves no narrow copper.
    auto trap = Finding(79, 0, 0, -kFixPad / 2, kFixPad + kFixMil6, kFixPad / 2, kFixMil8);
    HeadlessUiPort().PushAnswer(IdNo);  // "Fill"
    EXPECT_EQ(trap->Fix(), 2);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "Error can be fixed by shaving or filling, which should be done?");
    // Both pads stay and the fill is added after them, so in slot order it is the third item. It
    // takes over the net of the pads it joins.
    ASSERT_EQ(Items(0).size(), 3u);
    EXPECT_EQ(Items(0)[2]->GetNet(), 5u);
}

TEST_F(DffFixTest, AShaveWhoseMiddleLiesOutsideTheErrorChangesNothing)
{
    m_table->netId = 1;
    m_table->netsOutOfDate = 0;
    Flash(0, 0, 0, 14, 1);
    Flash(0, kFixPad + kFixMil6, 0, 14, 2);
    // Over both pads above the line between them: the closest points' middle is below it.
    auto trap = Finding(79, 0, 20000, 10000, kFixPad + kFixMil6 - 20000, 30000, kFixMil8);
    // The closest points are at x 25400 and 40640 on y = 0, so their middle is (33020, 0), while
    // the error starts at y 10000.
    EXPECT_EQ(trap->Fix(), 0);
    EXPECT_TRUE(Texts().empty());
    for (CDbItem* item : Items(0))
        EXPECT_EQ(item->GetDCodeValue(), 14);
    // A refused fix leaves no undo frame behind, so there is nothing that an Unfix could take back
    // by mistake.
    EXPECT_FALSE(trap->HasFixUndo());
}

TEST_F(DffFixTest, ASolderBridgeFromAPadToATraceGetsAMaskDamHalfwayAcross)
{
    Layer(2)->Type = LT_MASK_TOP;
    CDbItem* pad = Flash(0, 0, 0, 10, 1);
    // The draw starts at 25000 with the 20000 square, so the trace's near end lies at 15000.
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(25000, 0), TPt<int>(70000, 0), 10, 0, 2, 0, false));
    CDbItem* trace = Layer(0)->GetLastItem();
    // The opening is 120000 wide round x 30000, from -30000 to 90000, and so bares both the pad
    // and the end of the trace.
    CDbItem* opening = Flash(2, 30000, 0, 16, 0);
    // Pad edge at 10000, trace edge at 15000.
    CDFFSldrBrdgError bridge(0, TRct<int>(-60000, -20000, 90000, 20000), trace, pad, kFixMil8, 0, 15000, 2, opening);
    ASSERT_EQ(bridge.GetFixState(), 1);
    EXPECT_EQ(bridge.Fix(), 2);
    std::vector<CDbItem*> masks = Items(2);
    // The opening is replaced, not covered by a second mask item, so the count stays at one while
    // the D-code changes.
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_NE(masks[0]->GetDCodeValue(), 16);
    // The opening stops halfway across the gap: 7500 from the trace (less the chords round its
    // corners), still over the pad.
    EXPECT_NEAR(Gap(masks[0], Items(0)[1]), 7500, 200);
    auto dam = MakeItemPolyList(masks[0], false);
    // The pad's centre must still be inside the opening: a dam that covered the pad would also
    // pass the distance check.
    EXPECT_TRUE(dam->PointInPoly(CZandroPt(0, 0), nullptr));
    EXPECT_EQ(bridge.Unfix(), 1);
    ASSERT_EQ(Items(2).size(), 1u);
    EXPECT_EQ(Items(2)[0]->GetDCodeValue(), 16);
}

TEST_F(DffFixTest, ASolderBridgeBetweenTwoFlashesIsUnfixable)
{
    Layer(2)->Type = LT_MASK_TOP;
    CDbItem* a = Flash(0, 0, 0, 10, 1);
    CDbItem* b = Flash(0, 35000, 0, 10, 2);
    CDbItem* opening = Flash(2, 17500, 0, 16, 0);
    CDFFSldrBrdgError bridge(0, TRct<int>(-60000, -20000, 90000, 20000), a, b, kFixMil8, 0, 15000, 2, opening);
    // The error starts out as fixable even between two flashes. That no fix exists comes out only
    // when Fix is called.
    ASSERT_EQ(bridge.GetFixState(), 1);
    EXPECT_EQ(bridge.Fix(), 0);
    EXPECT_EQ(Items(2)[0]->GetDCodeValue(), 16);
}

TEST_F(DffFixTest, AmongClearItemsOnlyWhatIsLeftOfTheFillMustReachOneNet)
{
    m_table->netId = 1;
    m_table->netsOutOfDate = 0;
    struct Case {
        int clearX1, clearX2;
        int status;
    };
    // A clear cut splitting the fill between both nets; a clear cover over the side of net 2.
    for (const Case c : {Case{42000, 43000, 0}, Case{43000, 50000, 2}}) {
        SCOPED_TRACE(c.clearX1);
        // The cases share one layer and one message record, so both are emptied before each case.
        Layer(0)->Clear(false);
        HeadlessUiPort().Clear();
        Rect(0, 0, 0, 40000, 100000, 1);
        Rect(0, 45000, 0, 85000, 100000, 2);
        // The clear item is added last, over both nets, and overshoots the fill by 10000 at each
        // end so that no strip of copper is left there.
        CDbItem* clear = Rect(0, c.clearX1, -10000, c.clearX2, 110000);
        clear->SetPolarityFrom(IF_CLEAR);
        auto notch = Finding(81, 0, 40000, 0, 45000, 100000, 10160);
        // The cut at 42000 to 43000 leaves two pieces of fill, one on each net, and is refused.
        // The cover from 43000 on leaves 40000 to 43000, which reaches net 1 alone.
        EXPECT_EQ(notch->Fix(), c.status);
        if (c.status == 2) {
            EXPECT_TRUE(Texts().empty());
            EXPECT_EQ(Layer(0)->GetLastItem()->GetNet(), 1u);
        } else {
            EXPECT_EQ(Texts(), std::vector<std::string>{"Fix could cause shorts, unable to fix!"});
        }
    }
}

TEST_F(DffFixTest, AResistSliverBetweenPadsOfOneNetFillsWithThatNet)
{
    Rect(0, 0, 0, 40000, 100000, 7);
    Rect(0, 45000, 0, 85000, 100000, 7);
    m_table->netId = 1;
    m_table->netsOutOfDate = 0;
    // The gap is the same 5000 as between the two nets above, but both sides are net 7, so no
    // short can arise.
    auto sliver = Finding(81, 0, 40000, 0, 45000, 100000, 10160);
    EXPECT_EQ(sliver->Fix(), 2);
    EXPECT_TRUE(Texts().empty());
    ASSERT_EQ(Live(0), 3);
    EXPECT_EQ(Layer(0)->GetLastItem()->GetNet(), 7u);
    EXPECT_EQ(sliver->net, 7u);
    // The fill joins copper of one net and carries that net, so the netlist stays current.
    EXPECT_EQ(m_table->netsOutOfDate, 0);
}

TEST_F(DffFixTest, ACopperSliverIsErasedWithoutQuestionsAndWithoutAPolygonIsUnfixable)
{
    Rect(0, 0, 0, 2000, 50000);
    // Composites start switched off, so the value 1 checked later can only come from the fix.
    GetDesignEnv().ViewComposites = 0;
    auto sliver = Finding(80, 0, 0, 0, 2000, 50000);
    EXPECT_EQ(sliver->Fix(), 2);
    EXPECT_TRUE(Texts().empty());
    // The sliver itself stays on the layer. It is erased by a clear item laid over it.
    ASSERT_EQ(Live(0), 2);
    EXPECT_TRUE(Layer(0)->GetLastItem()->IsClear());
    // The clear fill is shown: composites on.
    EXPECT_EQ(GetDesignEnv().ViewComposites, 1);

    // This error is given a layer and a fixable state but no polygon. Fix has no shape to draw and
    // so returns 0 in spite of that state.
    CDFFCopperSliverError read;
    read.layer.SetIndex(0);
    read.SetFixState(1);
    EXPECT_EQ(read.Fix(), 0);
}

TEST_F(DffFixTest, AThermalStarvedAtEveryTurnIsUnfixable)
{
    ASSERT_TRUE(Layer(1)->AddFlash(TPt<int>(0, 0), 12, 0, 0, 0, false));
    CDbItem* flash = Layer(1)->GetLastItem();
    // Every spoke covered whatever the turn.
    Rect(1, -60000, -60000, 60000, -25000);
    // With the rectangle before it and the two after it, this makes a closed frame from 25000 to
    // 60000 round the flash, leaving no free direction to turn to.
    Rect(1, -60000, 25000, 60000, 60000);
    Rect(1, -60000, -25000, -25000, 25000);
    Rect(1, 25000, -25000, 60000, 25000);
    CDFFStrvdThermError e(flash, 0.5, 0, 0);
    EXPECT_EQ(e.Fix(), 0);
    // The turns tried on the way must not stay on the flash once the fix gives up.
    EXPECT_EQ(flash->GetDCodeValue(), 12);
}

TEST_F(DffFixTest, AThermalTurnedClearOfItsNeighbourAndTheUndo)
{
    ASSERT_TRUE(Layer(1)->AddFlash(TPt<int>(0, 0), 12, 0, 0, 0, false));
    CDbItem* flash = Layer(1)->GetLastItem();
    Rect(1, 25000, -6000, 60000, 6000);  // over the spoke at 0 degrees
    int clear = 0;
    // The neighbour must really starve the thermal before the fix, or the check after it would
    // prove nothing. The call also fills in the clear count handed to the error.
    ASSERT_TRUE(IsStarvedThermal(*Layer(1), *flash, 0.5, 0, clear, nullptr, 0.25, false));
    CDFFStrvdThermError e(flash, 0.5, 0, clear);
    EXPECT_EQ(e.Fix(), 2);
    // The fix may replace the flash, so it is looked up again through the error's own reference
    // instead of the old pointer.
    CDbItem* turned = ResolveItemReference(e.thermal);
    ASSERT_NE(turned, nullptr);
    // The turn belongs to the aperture, not to the flash, so a turned thermal needs a different
    // D-code.
    EXPECT_NE(turned->GetDCodeValue(), 12);
    EXPECT_EQ(Apertures().GetAt(turned->GetDCodeValue())->GetRotation(), 45000);
    // The same check with the same limits now passes, which shows that the turn cured the fault
    // and did not merely change the angle.
    EXPECT_FALSE(IsStarvedThermal(*Layer(1), *turned, 0.5, 0, clear, nullptr, 0.25, false));
    EXPECT_EQ(e.Unfix(), 1);
    CDbItem* back = ResolveItemReference(e.thermal);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetDCodeValue(), 12);
}

}  // namespace
