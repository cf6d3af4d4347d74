// NC group order numbers given by hand: the layer's number queries, the "Set NC Group Order"
// dialog and the running number of the command, with the undo steps it makes.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "NcLayerFixture.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "nc/NcGroupOrder.h"
#include "platform/UiPort.h"

namespace {

// Nested frames merge into the outermost one: only its caption is an undo step.
class COrderFrames : public CNullUndoRecorder {
public:
    void BeginUndoFrame() override { ++depth; }
    void EndUndoFrame(const char* label) override
    {
        // The label is kept only when the depth returns to zero. Begin, Begin, End("a"), End("b")
        // leaves just "b", and a null label is stored as an empty string.
        if (--depth == 0)
            frames.emplace_back(label ? label : "");
    }
    int depth = 0;
    std::vector<std::string> frames;
};

class NcGroupOrderTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        // The recorder is a member of the fixture, so TearDown must unregister it before the
        // fixture is destroyed.
        SetUndoRecorder(&m_frames);
        m_table = NewTable();
        // Layer indexes count from zero, while the dialog text counts from one: this layer appears
        // there as "3".
        m_layer = m_table->GetLayer(2);
        m_layer->Type = LT_NC;
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        HeadlessUiPort().Clear();
        SetUndoRecorder(nullptr);
        NcLayerTest::TearDown();
    }
    // Returns the item the layer holds last, not the address of d, which ends with this function.
    // Varying x keeps the drills at separate places.
    CDbItem* Drill(int x, int group)
    {
        CDbDrill d(TPt<int>(x, 0), 1, group);
        EXPECT_TRUE(m_layer->AddItem(&d, 0, false, false));
        return m_layer->GetLastItem();
    }
    tagNC_INFO Settings(int method, int sequence = 0, bool merge = false) const
    {
        tagNC_INFO s;
        s.OrderLayer = 2;
        s.OrderStartingMethod = method;
        s.OrderStartingSequence = sequence;
        s.OrderMergeData = merge ? 1 : 0;
        return s;
    }
    COrderFrames m_frames;
    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
};

TEST_F(NcGroupOrderTest, NumberQueries)
{
    // With no items the queries give the starting values of a minimum and a maximum search, so
    // these results are not usable group numbers. OrderNextNumber simply returns the number it was
    // given.
    EXPECT_EQ(OrderFirstNumber(*m_layer), INT_MAX);
    EXPECT_EQ(OrderLastNumber(*m_layer), INT_MIN);
    EXPECT_EQ(OrderNextNumber(*m_layer, 5), 5);
    CDbItem* a = Drill(0, 20);
    Drill(10, 5);
    // Group 12 is used twice so that the lookup below can show which duplicate wins: the one added
    // first.
    CDbItem* c = Drill(20, 12);
    Drill(30, 12);
    EXPECT_EQ(OrderFirstNumber(*m_layer), 5);
    EXPECT_EQ(OrderLastNumber(*m_layer), 20);
    const struct {
        // Next is the smallest number above current and previous the largest below it; with none
        // on that side, current comes back. 13 belongs to no item and still gives 20 and 12, while
        // -4 has nothing below it and stays -4.
        int current, next, previous;
    } cases[] = {{5, 12, 5}, {12, 20, 5}, {20, 20, 12}, {13, 20, 12}, {-4, 5, -4}};
    for (const auto& k : cases) {
        EXPECT_EQ(OrderNextNumber(*m_layer, k.current), k.next) << k.current;
        EXPECT_EQ(OrderPreviousNumber(*m_layer, k.current), k.previous) << k.current;
    }
    EXPECT_EQ(OrderItemWithNumber(*m_layer, 12), c);
    // 20 + 65536 is 65556, whose low 16 bits are 20 again, so the lookup finds the drill of group
    // 20.
    EXPECT_EQ(OrderItemWithNumber(*m_layer, 20 + 65536), a);  // compared in 16 bits
    EXPECT_EQ(OrderItemWithNumber(*m_layer, 7), nullptr);
}

TEST_F(NcGroupOrderTest, DialogLayerLabelsAndOK)
{
    Drill(0, 20);
    Drill(10, 5);
    tagNC_INFO s = Settings(COrderItemsDialog::kGroupNumber, 99999);
    s.OrderLayer = 0;  // not NC: the first NC layer is shown
    COrderItemsDialog d(*m_table, s);
    EXPECT_EQ(d.LayerText(), "3");
    // The labels show the number a new group would get at either end: 5 - 1 = 4 before the
    // smallest and 20 + 1 = 21 after the largest.
    EXPECT_EQ(d.FirstLabel(), "(4)");
    EXPECT_EQ(d.LastLabel(), "(21)");
    // The starting sequence of 99999 is limited to 32767, the largest signed 16-bit value.
    EXPECT_EQ(d.Sequence(), 32767);
    EXPECT_TRUE(d.SequenceEnabled());
    // Text "1" means index 0, which is not an NC layer, so OnOK must refuse it with a message.
    d.SetLayerText("1");
    tagNC_INFO out;
    EXPECT_FALSE(d.OnOK(out));
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Order layer must have a layer type of \"NC\".");
    // ChooseLayer takes the index counted from zero, unlike SetLayerText, and makes the next OnOK
    // succeed.
    d.ChooseLayer(2);
    d.SetStartingMethod(COrderItemsDialog::kSelectionLast);
    d.SetMergeData(true);
    ASSERT_TRUE(d.OnOK(out));
    EXPECT_EQ(out.OrderLayer, 2);
    EXPECT_EQ(out.OrderStartingMethod, COrderItemsDialog::kSelectionLast);
    EXPECT_EQ(out.OrderMergeData, 1);
    CLayerTable* bare = NewTable();
    EXPECT_EQ(COrderItemsDialog(*bare, s).LayerText(), "None");
}

TEST_F(NcGroupOrderTest, StartingMethodsSetTheFirstNumber)
{
    Drill(0, 20);
    Drill(10, 5);
    const struct {
        // Following the selection starts in state 0, with no number until an item is picked. The
        // other methods start in state 1 with a number ready: 4 and 21 are one beyond the existing
        // groups, and 300 is taken as given.
        int method, sequence, state, number;
    } cases[] = {
        {COrderItemsDialog::kFollowSelection, 0, 0, 0},
        {COrderItemsDialog::kSelectionFirst, 0, 1, 4},
        {COrderItemsDialog::kSelectionLast, 0, 1, 21},
        {COrderItemsDialog::kGroupNumber, 300, 1, 300},
    };
    for (const auto& c : cases) {
        COrderItemsRun run(*m_layer, Settings(c.method, c.sequence));
        EXPECT_EQ(run.State(), c.state) << c.method;
        EXPECT_EQ(run.Number(), c.number) << c.method;
    }
}

TEST_F(NcGroupOrderTest, FirstPickComesBeforeEveryGroupAndTheNumberRuns)
{
    Drill(0, 20);
    Drill(10, 5);
    CDbItem* x = Drill(20, 999);
    COrderItemsRun run(*m_layer, Settings(COrderItemsDialog::kSelectionFirst));
    EXPECT_EQ(run.Prompt(COrderItemsRun::kItem), "select item... [4] (N)ext, (P)rev, (F)irst, (L)ast, (G)oto");
    // The pick gives the item the current number 4 and then raises the number to 5 for the next
    // pick.
    run.PickItem(x, COrderItemsRun::kItem);
    EXPECT_EQ(OrderFirstNumber(*m_layer), 4);
    // The item is read back from the layer, so the check does not rely on x still being the stored
    // item.
    EXPECT_EQ(m_layer->GetLastItem()->GetNCGroup(), 4);
    EXPECT_EQ(run.Number(), 5);
    EXPECT_EQ(m_frames.frames, (std::vector<std::string>{"Order NC Item"}));
    // Picking nothing must not use up a number.
    run.PickItem(nullptr, COrderItemsRun::kItem);
    EXPECT_EQ(run.Number(), 5);
}

TEST_F(NcGroupOrderTest, KeysMoveTheNumberAndHighlight)
{
    CDbItem* low = Drill(0, 5);
    CDbItem* high = Drill(10, 20);
    // 7 lies between the two groups and belongs to no item, so the run starts on a number that has
    // nothing to highlight.
    COrderItemsRun run(*m_layer, Settings(COrderItemsDialog::kGroupNumber, 7));
    EXPECT_TRUE(run.Key('L'));
    EXPECT_EQ(run.Number(), 20);
    EXPECT_EQ(run.Highlighted(), high);
    EXPECT_TRUE(run.Key('N'));
    EXPECT_EQ(run.Number(), 20);  // N at the largest keeps it
    EXPECT_TRUE(run.Key('F'));
    EXPECT_EQ(run.Highlighted(), low);
    // F went to the smallest number, 5, so P finds nothing below it and keeps it.
    EXPECT_TRUE(run.Key('P'));
    EXPECT_EQ(run.Number(), 5);
    HeadlessUiPort().PushStringAnswer(std::string("42"));
    EXPECT_TRUE(run.Key('G'));
    EXPECT_EQ(run.Number(), 42);
    EXPECT_EQ(run.Highlighted(), low);  // no item carries 42: the highlight stays
    ASSERT_EQ(HeadlessUiPort().StringDialogs().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().StringDialogs()[0].prompt, "Enter drill sequence number");
    EXPECT_EQ(HeadlessUiPort().StringDialogs()[0].maxLength, 24u);
    // The single queued answer was used by the first G. This one finds none, which counts as
    // Cancel and leaves 42 in place.
    EXPECT_TRUE(run.Key('G'));  // Cancel
    EXPECT_EQ(run.Number(), 42);
    // False tells the caller that the key was not handled; the state is unchanged.
    EXPECT_FALSE(run.Key('X'));
    EXPECT_EQ(run.State(), 1);
}

TEST_F(NcGroupOrderTest, WindowsAndMergeDataAndCancel)
{
    CDbItem* a = Drill(0, 1);
    Drill(10, 2);
    COrderItemsRun run(*m_layer, Settings(COrderItemsDialog::kFollowSelection, 0, true));
    EXPECT_EQ(run.Prompt(COrderItemsRun::kWindow), "specify item to order items after... (N)ext, (P)rev, (F)irst, "
                                                   "(L)ast, (G)oto");
    // In state 0 the run waits for an item to follow, so a miss leaves it waiting.
    run.PickItem(nullptr, COrderItemsRun::kWindow);
    EXPECT_EQ(run.State(), 0);
    // The picked item only sets the starting point: its group is 1, so numbering goes on at 1 + 1
    // = 2. No undo step is made, as the frame list below holds the window's step alone.
    run.PickItem(a, COrderItemsRun::kWindow);
    EXPECT_EQ(run.State(), 1);
    EXPECT_EQ(run.Number(), 2);
    EXPECT_EQ(run.Prompt(COrderItemsRun::kWindow), "select first point... [2] (N)ext, (P)rev, (F)irst, (L)ast, "
                                                   "(G)oto");
    run.FirstCorner();
    // Finding the text at position 0 with rfind limited to 0 is a starts-with test, so the key
    // list after it is not compared.
    EXPECT_EQ(run.Prompt(COrderItemsRun::kWindow).rfind("select second point... [2]", 0), 0u);
    // Both drills of the window in one step, merge data set.
    std::vector<CDbItem*> both;
    // Slots can lack a live item, so each is checked before its item is used.
    for (int64_t i = 0; i < m_layer->GetSlotCount(); ++i)
        if (m_layer->GetSlot(i)->HasLiveItem())
            both.push_back(m_layer->GetSlot(i)->item);
    // A window is one group: both drills get 2, including the one that had 1 and served as the
    // starting point. The number then rises once, to 3, not once per item.
    run.CompleteWindow(both);
    EXPECT_EQ(run.Number(), 3);
    EXPECT_EQ(m_frames.frames, (std::vector<std::string>{"Order NC Window"}));
    int merged = 0;
    for (int64_t i = 0; i < m_layer->GetSlotCount(); ++i)
        if (m_layer->GetSlot(i)->HasLiveItem()) {
            EXPECT_EQ(m_layer->GetSlot(i)->item->GetNCGroup(), 2);
            merged += m_layer->GetSlot(i)->item->HasFlag(IF_NC_MERGE) ? 1 : 0;
        }
    EXPECT_EQ(merged, 2);
    // An empty window still raises the number and makes no step.
    run.FirstCorner();
    run.CompleteWindow({});
    EXPECT_EQ(run.Number(), 4);
    EXPECT_EQ(m_frames.frames.size(), 1u);
    // Without merge data the flag is cleared again.
    CDbItem* item = m_layer->GetLastItem();
    COrderItemsRun plain(*m_layer, Settings(COrderItemsDialog::kGroupNumber, 9, false));
    plain.PickItem(item, COrderItemsRun::kItem);
    EXPECT_FALSE(m_layer->GetLastItem()->HasFlag(IF_NC_MERGE));
    // Cancel: 2 -> 1, 1 -> 0 when following the selection, else the end.
    run.FirstCorner();
    EXPECT_TRUE(run.Cancel());
    EXPECT_EQ(run.State(), 1);
    EXPECT_TRUE(run.Cancel());
    EXPECT_EQ(run.State(), 0);
    EXPECT_FALSE(run.Cancel());
    // This run started from a given group number, so it has no state 0 to return to and Cancel
    // ends it at once.
    EXPECT_FALSE(plain.Cancel());
}

}  // namespace
