// Snap pads to a golden layer and Consolidate Vectored Items: what moves, what stays, the
// questions, notes and log lines, one undo step each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "appsvc/LogList.h"
#include "fab/SnapToGolden.h"
#include "fab/VectorConsolidate.h"
#include "layers/LayerFixture.h"
#include "layers/LayerTypes.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"

namespace {

// The highlight calls: the colour and how many items the list held at each call.
class CSnapHighlightsFake final : public CNullHighlights {
public:
    // Keeps the caller's list by pointer, so later calls see it grow. The slot is 7 when a colour
    // pointer is passed and -1 otherwise; the test looks for that 7 in removed.
    int AddHighlightProc(HighlightProc, void* data, int* colour) override
    {
        m_items = static_cast<std::vector<CDbItem*>*>(data);
        return colour ? 7 : -1;
    }
    void RemoveHighlightProc(int slot) override { removed.push_back(slot); }
    void CallHighlightProc(int, int colour, int, int rop) override
    {
        // The size is read now because the list belongs to the caller and changes between calls;
        // reading it after the run could not tell one item from two.
        calls.push_back({colour, m_items ? m_items->size() : 0, rop});
    }
    // Returns a real function that draws nothing, so a caller has something to register and call.
    HighlightProc StandardProc(HighlightKind) override { return [](void*, int, int, int) {}; }
    struct Call {
        int colour;
        size_t items;
        int rop;
    };
    std::vector<Call> calls;
    std::vector<int> removed;

private:
    // Borrowed from the code under test and valid only while that code's list lives. Null until a
    // procedure is added, which is recorded as 0 items.
    std::vector<CDbItem*>* m_items = nullptr;
};

// The four layers are visible from the start, with layer index 3 as the NC layer. Layer 0 is the
// golden layer in the snap tests. Tests address layers by index from 0, while messages, log lines
// and dialog texts count from 1, so index 0 appears as "golden layer 1" or "L1:".
class SnapConsolidateTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        SetUndoRecorder(&undo);
        m_table = NewTable();
        for (int n = 0; n < 4; ++n)
            m_table->GetLayer(n)->Visibility = 1;
        m_table->GetLayer(3)->Type = LT_NC;
        m_pad = Apertures().FindOrAddShape(ApShapeRound, 5000, 0, 0, 0, true);
        m_pen = Apertures().FindOrAddShape(ApShapeRound, 1000, 0, 0, 0, true);
        m_other = Apertures().FindOrAddShape(ApShapeRound, 2000, 0, 0, 0, true);
    }
    CLayer& L(int n) { return *m_table->GetLayer(n); }
    // Keeps slot order, so an index into the result matches the order in which a test added its
    // items, as long as the run leaves them in place.
    std::vector<CDbItem*> Live(int n)
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < L(n).GetSlotCount(); ++i)
            if (CItemSlot* s = L(n).GetSlot(i); s && s->HasLiveItem())
                out.push_back(s->item);
        return out;
    }
    std::vector<std::string> LogTexts()
    {
        std::vector<std::string> out;
        for (const tagBXLOG& e : LogEntries())
            out.push_back(e.text);
        return out;
    }
    // Looks for a part of a line anywhere in the log, so it shows that a text was logged, but not
    // when or how often.
    bool Logged(const std::string& text)
    {
        for (const std::string& t : LogTexts())
            if (t.find(text) != std::string::npos)
                return true;
        return false;
    }
    // The golden layer is always index 0. A layer of -1 means all visible layers.
    tagSNAPTOGOLDEN Snap(int tolerance, int layer = -1)
    {
        tagSNAPTOGOLDEN s;
        s.Golden = 0;
        s.Layer = layer;
        s.Distance = tolerance;
        return s;
    }
    CLayerTable* m_table = nullptr;
    int m_pad = -1, m_pen = -1, m_other = -1;
};

TEST_F(SnapConsolidateTest, TheScanFindsTheFirstGoldenPadWithinTolerance)
{
    // Ordered by x, then by y, like the other pad lists in this test.
    const std::vector<TPt<int>> golden{{0, 0}, {100, 0}, {100, 50}, {300, 0}};
    struct Case {
        const char* name;
        TPt<int> p;
        int tolerance;
        bool found;
        TPt<int> target;
    } cases[] = {
        {"exactly on a pad, another within tolerance", {100, 0}, 60, false, {}},
        {"tolerance 0 finds nothing", {101, 0}, 0, false, {}},
        {"a little off", {103, -2}, 10, true, {100, 0}},
        {"left of the pad it snaps to (backward scan)", {295, 3}, 10, true, {300, 0}},
        {"just outside", {111, 0}, 10, false, {}},
        {"on the edge of the tolerance", {110, 60}, 10, true, {100, 50}},
        {"on the edge, found scanning forward", {90, -10}, 10, true, {100, 0}},
        {"one unit past the edge in x", {89, -10}, 10, false, {}},
        {"one unit past the edge in y", {95, -11}, 10, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPt<int> target;
        // The tolerance holds for each axis by itself and includes its edge. From (110, 60) to
        // (100, 50) is 10 in x and 10 in y, so a tolerance of 10 finds it although the straight
        // distance is about 14; (111, 0) is 11 off in x and finds nothing.
        EXPECT_EQ(FindGoldenTarget(golden, c.p, c.tolerance, target), c.found);
        if (c.found) {
            EXPECT_EQ(target, c.target);
        }
    }
    // The forward scan takes a pad right on the tolerance's edge before the backward scan sees the
    // one on the other side.
    TPt<int> target;
    // (100, 30) is near in x but 30 off in y, so the scan has to pass it and go on to (105, 0),
    // which is 10 away just like (85, 0) on the other side.
    ASSERT_TRUE(FindGoldenTarget({{85, 0}, {100, 30}, {105, 0}}, {95, 0}, 10, target));
    EXPECT_EQ(target, (TPt<int>{105, 0}));
    // Now the forward pad is 10 off on both axes, farther in a straight line than (85, 0), and
    // still wins: the order of the scan decides, not the shortest distance.
    ASSERT_TRUE(FindGoldenTarget({{85, 0}, {100, 30}, {105, 10}}, {95, 0}, 10, target));
    EXPECT_EQ(target, (TPt<int>{105, 10}));
}

TEST_F(SnapConsolidateTest, SnapMovesOnlyVisibleNonGoldenPadsAfterTheQuestion)
{
    L(0).AddFlash(TPt<int>(10000, 10000), m_pad, 0, 0, 0, false);
    L(0).AddFlash(TPt<int>(50000, 10000), m_pad, 0, 0, 0, false);
    L(1).AddFlash(TPt<int>(10020, 9990), m_pad, 0, 0, 0, false);  // snaps
    L(1).AddFlash(TPt<int>(50000, 10000), m_pen, 0, 0, 0, false);  // exact: stays
    L(1).AddDraw(TPt<int>(10010, 10010), TPt<int>(20000, 10010), m_pen, 0, 0, 0, false);  // a draw: stays
    L(2).AddFlash(TPt<int>(49990, 10000), m_pad, 0, 0, 0, false);  // hidden layer: stays
    L(2).Visibility = 0;
    L(3).AddDrill(TPt<int>(10005, 10005), 1, 1, 0, 0, 0, false);  // a drill hit snaps
    // The answer is queued before the run, because the question is asked and answered inside
    // SnapPadsToGolden().
    HeadlessUiPort().PushAnswer(IdYes);
    const tagSNAPRUN run = SnapPadsToGolden(*m_table, Snap(100));
    EXPECT_TRUE(run.snapped);
    // The flash that is off by (20, -10) and the drill hit that is off by (5, 5). The start of the
    // draw is just as near to a golden pad but does not count, nor does the flash on the hidden
    // layer.
    EXPECT_EQ(run.found, 2);
    const auto messages = HeadlessUiPort().Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].request.caption, "Confirm:");
    EXPECT_EQ(messages[0].request.text, "Snap 2 mis-aligned pads and/or drills?");
    ASSERT_FALSE(undo.frames.empty());
    EXPECT_EQ(undo.frames.back(), "Snap Pads");
    const auto one = Live(1);
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(one[0]->GetLocation(), TPt<int>(10000, 10000));
    EXPECT_EQ(one[0]->GetDCodeValue(), m_pad);  // only the place changes
    EXPECT_EQ(one[1]->GetLocation(), TPt<int>(50000, 10000));
    EXPECT_EQ(one[2]->GetSegment().p1, TPt<int>(10010, 10010));
    EXPECT_EQ(Live(2)[0]->GetLocation(), TPt<int>(49990, 10000));
    EXPECT_EQ(Live(3)[0]->GetLocation(), TPt<int>(10000, 10000));
    EXPECT_EQ(Live(0)[0]->GetLocation(), TPt<int>(10000, 10000));
}

TEST_F(SnapConsolidateTest, MisAlignedItemsAreShownInColourZeroUntilTheQuestionIsAnswered)
{
    CSnapHighlightsFake highlights;
    SetHighlights(&highlights);
    L(0).AddFlash(TPt<int>(10000, 10000), m_pad, 0, 0, 0, false);
    L(1).AddFlash(TPt<int>(10020, 9990), m_pad, 0, 0, 0, false);
    L(2).AddFlash(TPt<int>(10010, 10000), m_pad, 0, 0, 0, false);
    HeadlessUiPort().PushAnswer(IdNo);
    SnapPadsToGolden(*m_table, Snap(100));
    // Taken back before the first ASSERT: a failed one returns at once and would leave the global
    // pointer on a local object that is gone.
    SetHighlights(nullptr);
    // Shown after each layer (one item, then two), taken back once, the slot dropped.
    ASSERT_EQ(highlights.calls.size(), 3u);
    EXPECT_EQ(highlights.calls[0].colour, 0);
    EXPECT_EQ(highlights.calls[0].items, 1u);
    EXPECT_EQ(highlights.calls[1].items, 2u);
    EXPECT_EQ(highlights.calls[0].rop, kHighlightCopyRop);
    // The last call draws the items in their own colours again, which is needed after a "No" as
    // well, since the items then stay where they are.
    EXPECT_EQ(highlights.calls[2].colour, kHighlightItemColours);
    EXPECT_EQ(highlights.removed, (std::vector<int>{7}));
}

// The steps build on each other: first no golden pad, then a golden pad with tolerance 0, then a
// refusal. Each leaves one message and an unmoved pad, so the three messages can be checked
// together afterwards.
TEST_F(SnapConsolidateTest, SnapNotesAndRefusal)
{
    // No golden pads.
    L(1).AddFlash(TPt<int>(10020, 9990), m_pad, 0, 0, 0, false);
    EXPECT_FALSE(SnapPadsToGolden(*m_table, Snap(100)).snapped);
    // Tolerance 0: nothing to snap.
    L(0).AddFlash(TPt<int>(10000, 10000), m_pad, 0, 0, 0, false);
    EXPECT_FALSE(SnapPadsToGolden(*m_table, Snap(0)).snapped);
    // Refused.
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(SnapPadsToGolden(*m_table, Snap(100)).snapped);
    const auto messages = HeadlessUiPort().Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].request.caption, "Note");
    EXPECT_EQ(messages[0].request.text, "No pads/drills found on golden layer 1.");
    EXPECT_EQ(messages[1].request.text, "No mis-aligned pads found within tolerance.");
    EXPECT_EQ(messages[2].request.text, "Snap 1 mis-aligned pads and/or drills?");
    EXPECT_EQ(Live(1)[0]->GetLocation(), TPt<int>(10020, 9990));
    // Only the snap layer when one is set; a macro is not asked.
    L(2).AddFlash(TPt<int>(10020, 9990), m_pad, 0, 0, 0, false);
    GetDesignEnv().MacroRunning = 1;
    // Layers 1 and 2 hold a pad at the same place, and only the one on the layer asked for may
    // move. No answer is queued, and the message count stays at 3, so the macro run asked nothing.
    EXPECT_TRUE(SnapPadsToGolden(*m_table, Snap(100, 2)).snapped);
    // The environment is shared and SetUp() does not reset this flag, so it must not stay set for
    // later tests.
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 3u);
    EXPECT_EQ(Live(1)[0]->GetLocation(), TPt<int>(10020, 9990));
    EXPECT_EQ(Live(2)[0]->GetLocation(), TPt<int>(10000, 10000));
}

TEST_F(SnapConsolidateTest, SnapDialogTextsReadBack)
{
    tagSNAPTOGOLDEN s;
    // No such layer exists, so the field has to show "Invalid" and not a layer name.
    s.Golden = 999;
    s.Layer = -1;
    s.Distance = 12700;
    GetDesignEnv().Units = 0;
    GetDesignEnv().ViewMetric = 0;
    GetDesignEnv().Precision = 4;
    CSnapToGoldDialog dialog(s, *m_table);
    dialog.Open();
    EXPECT_EQ(dialog.golden, "Invalid");
    EXPECT_EQ(dialog.snap, "All");
    // One inch is 2540000 units: 12700 / 2540000 = 0.005, shown with the four decimals of
    // Precision. On the way back 0.001 inch becomes 2540.
    EXPECT_EQ(dialog.tolerance, "0.0050");
    EXPECT_EQ(dialog.SnapRows().front(), "0 All Visible");
    dialog.golden = "2";
    dialog.snap = "All";
    dialog.tolerance = "0.001";
    dialog.Accept();
    EXPECT_EQ(s.Golden, 1);
    EXPECT_EQ(s.Layer, -1);
    EXPECT_EQ(s.Distance, 2540);
    // Only the leading number matters: 3 becomes index 2. Accept() writes into s each time, so the
    // same dialog can be accepted again.
    dialog.snap = "3 Layer_3";
    dialog.Accept();
    EXPECT_EQ(s.Layer, 2);
}

TEST_F(SnapConsolidateTest, ConsolidateJoinsAndLogsEachLayer)
{
    // Layer 1: a square of four draws with ends 5 apart; layer 2: nothing to join; layer 4 (NC)
    // is listed and skipped.
    const TPt<int> c[4] = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}};
    for (int i = 0; i < 4; ++i)
        L(0).AddDraw(c[i], TPt<int>(c[(i + 1) % 4].x + 5, c[(i + 1) % 4].y), m_pen, 0, 0, 0, false);
    L(1).AddFlash(TPt<int>(0, 0), m_pad, 0, 0, 0, false);
    L(3).AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false);
    const tagCONSOLIDATERUN run = ConsolidateVectoredItems(*m_table, {0, 1, 3}, 1270, true);
    EXPECT_EQ(run.layers, 2);
    EXPECT_EQ(Live(0).size(), 1u);
    EXPECT_EQ(Live(0)[0]->GetType(), ITEM_POLY);
    // Four draws become one item: (4 - 1) / 4 = 75%.
    EXPECT_TRUE(Logged("L1:" + std::string(L(0).GetName()) + " item count reduced by 75%."));
    EXPECT_TRUE(Logged("L2:" + std::string(L(1).GetName()) + " item count reduced by 0%."));
    EXPECT_FALSE(Logged("L4:"));
    // The mean of the layers' percentages, (75 + 0) / 2 = 37.5, rounded up to 38. Taken over all
    // items it would be 5 down to 2, or 60%.
    EXPECT_EQ(run.summary, "Average data item reduction in 2 layers processed: 38%.");
    EXPECT_TRUE(Logged("Begin Vectored Item Consolidation"));
    EXPECT_TRUE(Logged("End Vectored Item Consolidation"));
    const auto messages = HeadlessUiPort().Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].request.caption, "Note");
    ASSERT_FALSE(undo.frames.empty());
    EXPECT_EQ(undo.frames.back(), "Reduce Vector Count");
    // No layer: 0 layers, 0 %.
    EXPECT_EQ(ConsolidateVectoredItems(*m_table, {}, 1270, true).summary,
              "Average data item reduction in 0 layers processed: 0%.");
}

TEST_F(SnapConsolidateTest, ConsolidateKeepsDCodesApartUnlessCombining)
{
    for (bool combine : {false, true}) {
        SCOPED_TRACE(combine);
        L(0).Clear(false);
        L(0).Init(false);
        L(0).AddDraw(TPt<int>(0, 0), TPt<int>(10000, 0), m_pen, 0, 0, 0, false);
        L(0).AddDraw(TPt<int>(10000, 0), TPt<int>(10000, 10000), m_other, 0, 0, 0, false);
        L(0).AddDraw(TPt<int>(10000, 10000), TPt<int>(20000, 10000), m_other, 0, 0, 0, false);
        ConsolidateVectoredItems(*m_table, {0}, 10, combine);
        // The three draws form one chain, the first with another D-code than the other two. Kept
        // apart, the first stays alone and the two others join, which leaves 2 items; combined,
        // the whole chain becomes 1.
        EXPECT_EQ(Live(0).size(), combine ? 1u : 2u);
    }
}

TEST_F(SnapConsolidateTest, ConsolidateLayerTextAndDialog)
{
    L(0).AddFlash(TPt<int>(0, 0), m_pad, 0, 0, 0, false);
    L(2).AddFlash(TPt<int>(0, 0), m_pad, 0, 0, 0, false);
    L(3).AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false);
    // The start text names every layer with data but NC ones.
    EXPECT_EQ(ConsolidateLayerList(*m_table, "0 All With Data"), (std::vector<int>{0, 2}));
    // The range covers indexes 0 to 3, but index 1 has no data and index 3 is the NC layer, so
    // both drop out.
    EXPECT_EQ(ConsolidateLayerList(*m_table, "1:4"), (std::vector<int>{0, 2}));
    EXPECT_EQ(ConsolidateLayerList(*m_table, "3"), (std::vector<int>{2}));
    EXPECT_TRUE(ConsolidateLayerList(*m_table, "10").empty());
    GetDesignEnv().Units = 0;
    GetDesignEnv().ViewMetric = 0;
    GetDesignEnv().Precision = 4;
    {
        CConsolidateVectoredItemsDialog dialog(*m_table);
        dialog.Open();
        EXPECT_TRUE(dialog.layersEnabled);
        EXPECT_EQ(dialog.layers, "0 All With Data");
        // 1270 units, as 1270 / 2540000 = 0.0005 inch.
        EXPECT_EQ(dialog.tolerance, "0.0005");
        EXPECT_TRUE(dialog.combine);
        dialog.LayersPicked({0, 2});
        EXPECT_EQ(dialog.layers, "1, 3");
        dialog.tolerance = "0.001";
        dialog.combine = false;
        // Stores the fields in the shared settings, which is where the checks below read them.
        dialog.Accept();
    }
    EXPECT_EQ(ConsolidateSettings().layers, "1, 3");
    EXPECT_EQ(ConsolidateSettings().tolerance, 2540);
    EXPECT_FALSE(ConsolidateSettings().combine);
    // A caller's layer text fixes the field.
    CConsolidateVectoredItemsDialog fixed(*m_table, std::string("2"));
    fixed.Open();
    EXPECT_FALSE(fixed.layersEnabled);
    EXPECT_EQ(fixed.layers, "2");
}

}  // namespace
