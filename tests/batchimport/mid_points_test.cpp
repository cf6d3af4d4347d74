// Mid-point identification: pads decided by the copper around them, top and bottom pads paired
// through an item of the third layer, the solder-mask test, and the one-sided and failing runs.
#include <gtest/gtest.h>

#include <string>

#include "apertures/ApShapes.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Exceptions.h"
#include "core/StringTable.h"
#include "io/import/batch/MidPoints.h"
#include "layers/Layer.h"
#include "layers/LayerFixture.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "platform/UiPort.h"

namespace {

// Each test lays out pads with a known number of traces, runs the identification over the whole
// layer table and reads the mid-point flag from the pad items. The flag is both input and result:
// tests set it beforehand on pads that should end unmarked, to show that a run clears old marks as
// well as setting new ones. The second argument is the index of the layer that links top and
// bottom pads, with -1 for none, and the third turns the solder-mask test on. Macro mode is on by
// default, which keeps warnings out of message boxes.
class MidPointsTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_pad = Apertures().FindOrAddShape(ApShapeRound, 60000, 0, 0, 0, true);
        m_pen = Apertures().FindOrAddShape(ApShapeRound, 10000, 0, 0, 0, true);
        GetDesignEnv().MacroRunning = 1;
        Board();
    }
    // A fresh design: Top, Bottom, a third layer and the two mask layers.
    void Board()
    {
        m_table = NewTable();
        m_top = m_table->GetLayer(0);
        m_bottom = m_table->GetLayer(1);
        // Index 2 is the number the tests pass as the third layer, so the two must be changed
        // together.
        m_through = m_table->GetLayer(2);
        m_topMask = m_table->GetLayer(3);
        m_bottomMask = m_table->GetLayer(4);
        m_top->Type = LT_TOP;
        m_bottom->Type = LT_BOTTOM;
        m_topMask->Type = LT_MASK_TOP;
        m_bottomMask->Type = LT_MASK_BOT;
    }
    // A pad with no trace (a ring is left around it), one trace (one piece) or two (two pieces).
    CDbItem* Pad(CLayer* layer, int x, int y, const char* net, int traces = 0)
    {
        // A pad without a net gets string id 0.
        const STRID id = net ? StringId(net) : 0;
        // The trace runs from the pad's centre to 200000, far beyond the 60000 pad. Pads in one
        // layer are placed 1000000 apart, so their traces never touch a neighbour.
        if (traces >= 1)
            layer->AddDraw(TPt<int>(x, y), TPt<int>(x + 200000, y), m_pen, 0, id, 0, false);
        // The second trace leaves on the opposite side and so cuts the ring around the pad into
        // two pieces.
        if (traces >= 2)
            layer->AddDraw(TPt<int>(x, y), TPt<int>(x - 200000, y), m_pen, 0, id, 0, false);
        // The flash is added after the traces because the pad is then fetched as the item in the
        // last slot. An EXPECT is used since gtest's ASSERT macros cannot return from a function
        // with a result.
        EXPECT_TRUE(layer->AddFlash(TPt<int>(x, y), m_pad, 0, id, 0, false));
        return layer->GetItem(static_cast<int>(layer->GetSlotCount() - 1));
    }
    static bool Marked(const CDbItem* item) { return item->HasFlag(IF_MID_POINT); }

    CLayerTable* m_table = nullptr;
    CLayer *m_top = nullptr, *m_bottom = nullptr, *m_through = nullptr, *m_topMask = nullptr,
           *m_bottomMask = nullptr;
    int m_pad = 0, m_pen = 0;
};

TEST_F(MidPointsTest, PadsAloneAreMarkedOnlyWhereCopperLeavesSeveralWays)
{
    CDbItem* ring = Pad(m_top, 0, 0, "A");
    CDbItem* end = Pad(m_top, 1000000, 0, "B", 1);
    CDbItem* through = Pad(m_top, 2000000, 0, "C", 2);
    CDbItem* noNet = Pad(m_top, 3000000, 0, nullptr);
    // A bottom pad whose net has no top pad is decided in the second pass.
    CDbItem* bottomOnly = Pad(m_bottom, 0, 1000000, "D", 2);
    CDbItem* bottomEnd = Pad(m_bottom, 1000000, 1000000, "E", 1);
    // These four must lose a mark they already have, while the two pads with two traces start
    // without one and must gain it.
    for (CDbItem* item : {ring, end, noNet, bottomEnd})
        item->SetFlag(IF_MID_POINT);
    ASSERT_TRUE(IdentifyMidPoints(*m_table, -1, false));
    EXPECT_FALSE(Marked(ring));
    EXPECT_FALSE(Marked(end));
    EXPECT_TRUE(Marked(through));
    EXPECT_FALSE(Marked(noNet));
    EXPECT_TRUE(Marked(bottomOnly));
    EXPECT_FALSE(Marked(bottomEnd));
    ClearMidPointMarks(*m_table);
    EXPECT_FALSE(Marked(through));
    EXPECT_FALSE(Marked(bottomOnly));
}

TEST_F(MidPointsTest, OnlyABottomLayerIsOneSide)
{
    // With the top layer turned into an inner one, its pad is left alone even though two traces
    // leave it.
    m_top->Type = LT_INNER;
    CDbItem* through = Pad(m_bottom, 0, 0, "A", 2);
    CDbItem* end = Pad(m_bottom, 1000000, 0, "B", 1);
    CDbItem* inner = Pad(m_top, 2000000, 0, "C", 2);
    // The mask test is requested while both mask layers are empty, and the pad with two traces is
    // still marked.
    ASSERT_TRUE(IdentifyMidPoints(*m_table, -1, true));
    EXPECT_TRUE(Marked(through));
    EXPECT_FALSE(Marked(end));
    EXPECT_FALSE(Marked(inner));
}

TEST_F(MidPointsTest, AnEndPadPairedWithABareBottomPadIsMarkedUnlessTheMaskCoversIt)
{
    // The top pad has one trace and would be cleared on its own; the pairing is what marks it.
    // With the mask test on, the bottom pad counts only if the bottom mask has an opening over it.
    const struct {
        bool useMask;
        bool opening;  // a bottom mask opening over the pad
        bool topMarked;
    } cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        Board();
        CDbItem* top = Pad(m_top, 0, 0, "A", 1);
        CDbItem* bottom = Pad(m_bottom, 0, 0, "A");
        // This item has the same place and net as both pads and is the link through which they
        // find each other.
        Pad(m_through, 0, 0, "A");
        if (c.opening)
            m_bottomMask->AddFlash(TPt<int>(0, 0), m_pad, 0, 0, 0, false);
        // Set in each case, as the bare bottom pad must come out unmarked whether or not its
        // partner is marked.
        bottom->SetFlag(IF_MID_POINT);
        ASSERT_TRUE(IdentifyMidPoints(*m_table, 2, c.useMask));
        EXPECT_EQ(Marked(top), c.topMarked) << c.useMask << c.opening;
        EXPECT_FALSE(Marked(bottom)) << c.useMask << c.opening;
    }
}

TEST_F(MidPointsTest, PairedPadsThatBothLeadOnAreBothMarked)
{
    CDbItem* top = Pad(m_top, 0, 0, "A", 1);
    CDbItem* bottom = Pad(m_bottom, 0, 0, "A", 1);
    Pad(m_through, 0, 0, "A");
    // Without the third layer neither finds its partner: both ends cleared.
    ASSERT_TRUE(IdentifyMidPoints(*m_table, -1, false));
    EXPECT_FALSE(Marked(top));
    EXPECT_FALSE(Marked(bottom));
    // Only the third layer differs from the run above. The same two pads, each an end when taken
    // alone, now form one path from the top trace to the bottom trace.
    ASSERT_TRUE(IdentifyMidPoints(*m_table, 2, false));
    EXPECT_TRUE(Marked(top));
    EXPECT_TRUE(Marked(bottom));
}

TEST_F(MidPointsTest, NoTopOrBottomLayerWarnsAndFails)
{
    const char* text = "A top or bottom layer must exist to identify midpoints.";
    for (const int macro : {1, 0}) {
        m_top->Type = LT_INNER;
        m_bottom->Type = LT_INNER;
        GetDesignEnv().MacroRunning = macro;
        // The port keeps earlier messages, so the box is counted as a difference: none in a macro,
        // one at the desk.
        const std::size_t before = HeadlessUiPort().Messages().size();
        EXPECT_FALSE(IdentifyMidPoints(*m_table, -1, false));
        bool logged = false;
        for (const tagBXLOG& e : LogEntries())
            logged |= e.text == text && e.type == LOG_WARNING;
        EXPECT_TRUE(logged);
        const auto messages = HeadlessUiPort().Messages();
        // This has to stop the test on a mismatch, because back() below needs at least one
        // message.
        ASSERT_EQ(messages.size(), before + (macro ? 0 : 1));
        if (!macro) {
            EXPECT_EQ(messages.back().request.text, text);
            EXPECT_EQ(messages.back().request.caption, "Warning");
        }
    }
}

TEST_F(MidPointsTest, EscapeStopsTheSearchAndKeepsTheMarksSetSoFar)
{
    // Both pads have two traces and would be marked by a full run, so the second one staying
    // unmarked shows that the search stopped early.
    CDbItem* first = Pad(m_top, 0, 0, "A", 2);
    CDbItem* second = Pad(m_top, 1000000, 0, "B", 2);
    second->SetFlag(IF_MID_POINT, false);
    // The answer is queued before the run because the question comes up inside it, when the test
    // can no longer act.
    auto pressAndConfirm = [] {
        PressEscape();
        AbortPollOnce();
        HeadlessUiPort().PushAnswer(IdYes);
    };
    // At the desk: logged as "User Abort." without a box, the run still counts as done.
    GetDesignEnv().MacroRunning = 0;
    // This mark is set by the test itself, and the aborted run must not take it away.
    first->SetFlag(IF_MID_POINT);
    BeginAbortCheck(true);
    pressAndConfirm();
    // The abort question may itself appear as a box, so only boxes from here on are examined, and
    // only for the text "User Abort.".
    const std::size_t boxes = HeadlessUiPort().Messages().size();
    EXPECT_TRUE(IdentifyMidPoints(*m_table, -1, false));
    EndAbortCheck(true);
    EXPECT_TRUE(Marked(first));
    EXPECT_FALSE(Marked(second));
    bool logged = false;
    for (const tagBXLOG& e : LogEntries())
        logged |= e.text == "User Abort.";
    EXPECT_TRUE(logged);
    for (std::size_t i = boxes; i < HeadlessUiPort().Messages().size(); ++i)
        EXPECT_NE(HeadlessUiPort().Messages()[i].request.text, "User Abort.");
    // In a macro the abort ends the macro.
    GetDesignEnv().MacroRunning = 1;
    BeginAbortCheck(true);
    pressAndConfirm();
    // EXPECT_THROW catches the exception, so the EndAbortCheck that pairs with the Begin above is
    // still reached.
    EXPECT_THROW(IdentifyMidPoints(*m_table, -1, false), CMacroErrorException);
    EndAbortCheck(true);
    // The macro exception must pass through as it is, not be caught on the way and logged as an
    // unknown one.
    for (const tagBXLOG& e : LogEntries())
        EXPECT_NE(e.text, "Unknown exception during midpoint identification.");
}

}  // namespace
