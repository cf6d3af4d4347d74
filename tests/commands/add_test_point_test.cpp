// Add Test Point: the readiness of the test-point layers, By Flash and By Net with their
// refusals, and the run's count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/AnalysisView.h"
#include "analysis/ItemText.h"
#include "appsvc/DefaultRecords.h"
#include "commands/add/AddTestPoint.h"
#include "layers/LayerTable.h"
#include "layers/TestPointItems.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "netlist/NetlistDesignFixture.h"

namespace {

// The fixture gives each test a small design whose top test-point side targets layer 5 and whose
// bottom side is off. SetUp draws on the top layer in a fixed order that the tests rely on, for
// the positions they pick and for an item index. The settings and the run's state are shared with
// the code under test, so TearDown puts the saved settings back and blanks the state. Points() and
// Shown() then read the two results that matter, live test points on layer 5 and the texts of the
// boxes shown.
class AddTestPointTest : public NetlistDesignTest {
protected:
    void SetUp() override
    {
        NetlistDesignTest::SetUp();
        m_saved = DefaultRecords().TestPoints;
        DefaultRecords().TestPoints.ResetSides();
        DefaultRecords().TestPoints.Top.SetTargetLayer(5);
        DefaultRecords().TestPoints.Bottom.Active = false;
        m_tp = m_table->GetLayer(5);
        m_tp->Type = LT_DRAWING;
        // The run's count lives outside the fixture, so a run left open by another test must not
        // carry over into this one.
        AddTestPointState() = tagADDTESTPOINT{};
        HeadlessUiPort().Clear();
        // Net A: two pads joined by a trace; net B: a trace alone; an unnetted pad.
        Net(m_top, 0, 0, 11, "A");
        Net(m_top, 400000, 0, 11, "A");
        ASSERT_TRUE(m_top->AddDraw(TPt<int>(0, 0), TPt<int>(400000, 0), 10, 0, StringId("A"), 0, false));
        ASSERT_TRUE(m_top->AddDraw(TPt<int>(0, 300000), TPt<int>(400000, 300000), 10, 0, StringId("B"), 0, false));
        Pad(m_top, 0, 600000);
    }
    void TearDown() override
    {
        DefaultRecords().TestPoints = m_saved;
        AddTestPointState() = tagADDTESTPOINT{};
        NetlistDesignTest::TearDown();
    }
    void Net(CLayer* layer, int x, int y, int dcode, const char* net)
    {
        ASSERT_TRUE(layer->AddFlash(TPt<int>(x, y), dcode, 0, StringId(net), 0, false));
    }
    int Points() const
    {
        int n = 0;
        // A slot can be null or hold a deleted item, so both are passed over before the item's
        // kind is looked at; the count therefore falls when points are deleted.
        for (int64_t i = 0; i < m_tp->GetSlotCount(); ++i)
            if (const CItemSlot* s = m_tp->GetSlot(i); s && s->HasLiveItem() && IsTestPoint(s->item))
                ++n;
        return n;
    }
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> out;
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }

    tagTESTPOINTSETTINGS m_saved;
    CLayer* m_tp = nullptr;
};

TEST_F(AddTestPointTest, LayersMustHaveBeenGenerated)
{
    // Layer 5 exists and is the target, but holds nothing yet, and that alone is enough for a
    // refusal with a box.
    EXPECT_FALSE(TestPointLayersReady(*m_table, DefaultRecords().TestPoints));
    EXPECT_EQ(Shown(), std::vector<std::string>{"Test Point layer not previously generated or is empty."});
    Pad(m_tp, 900000, 900000, 12);
    EXPECT_TRUE(TestPointLayersReady(*m_table, DefaultRecords().TestPoints));
    // The top side is still ready here, so the refusal shows that one good side does not make up
    // for an active side without a layer.
    DefaultRecords().TestPoints.Bottom.Active = true;
    EXPECT_FALSE(TestPointLayersReady(*m_table, DefaultRecords().TestPoints)) << "the bottom has no layer";
}

TEST_F(AddTestPointTest, ByFlashAddsOnceAtTheFlash)
{
    DefaultRecords().TestPoints.Options |= kTestPointByFlash;
    // Layer 5 is as empty as when TestPointLayersReady refuses it, yet the run begins, and the
    // exact list of texts checked below shows that no box came up.
    ASSERT_TRUE(BeginAddTestPoints(*m_table));
    EXPECT_EQ(AddTestPointAt(*m_table, TPt<int>(400000, 0)), 1);
    ASSERT_EQ(Points(), 1);
    // Item 1 of the top layer is the second flash SetUp adds, the one at (400000, 0), so
    // reordering the items there breaks this check.
    EXPECT_TRUE(m_tp->HasTestPoint(m_top->GetItem(1)));
    EXPECT_EQ(AddTestPointAt(*m_table, TPt<int>(400000, 0)), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Flash at selected point has a test point."});
    EXPECT_EQ(AddTestPointAt(*m_table, TPt<int>(200000, 200000)), 0) << "nothing there, no box";
    // The messages are not cleared after the refusal above, so a size still at 1 means the miss
    // showed nothing.
    EXPECT_EQ(Shown().size(), 1u);
    // The run counts points made, not picks: 1 + 0 + 0 gives 1. Ending it also sets the count back
    // to 0 for the next run.
    EXPECT_EQ(EndAddTestPointRun(), 1);
    EXPECT_EQ(AddTestPointState().count, 0);
}

TEST_F(AddTestPointTest, ByNetAsksThenAddsToEveryFlashWithout)
{
    DefaultRecords().TestPoints.Options &= ~kTestPointByFlash;
    ASSERT_TRUE(BeginAddTestPoints(*m_table));
    struct Case {
        TPt<int> at;
        int answer;
        int added;
        const char* shown;
    };
    // The order matters. Both picks that raise the question need net A without points, so the No
    // comes before the Yes; the Yes then gives its two pads their points, which the last case
    // needs in order to be refused. An answer of 0 means that no question is expected and none is
    // queued.
    const Case cases[] = {
        {TPt<int>(0, 600000), 0, 0, "Selected item is not a member of a net."},
        {TPt<int>(200000, 300000), 0, 0, "Selected net does not have any flashes, unable to create test points."},
        {TPt<int>(200000, 0), IdNo, 0, "Add test points to all flashes of the selected net?"},
        {TPt<int>(200000, 0), IdYes, 2, "Add test points to all flashes of the selected net?"},
        {TPt<int>(0, 0), 0, 0, "All flashes on the selected net have test points."},
    };
    for (const Case& c : cases) {
        HeadlessUiPort().Clear();
        if (c.answer)
            HeadlessUiPort().PushAnswer(c.answer);
        EXPECT_EQ(AddTestPointAt(*m_table, c.at), c.added) << c.shown;
        // The whole list is compared, so a pick that was refused and also asked its question would
        // fail here.
        EXPECT_EQ(Shown(), std::vector<std::string>{c.shown});
    }
    EXPECT_EQ(Points(), 2);
    EXPECT_EQ(EndAddTestPointRun(), 2);
}

// The view's side of the question: the highlight table and the view window.
struct CAtpHighlights final : CNullHighlights {
    int AddHighlightProc(HighlightProc, void* data, int*) override
    {
        // The cast holds only while the caller passes a vector of CDbItem pointers as its data; a
        // different payload there needs this changed too.
        items = static_cast<std::vector<CDbItem*>*>(data)->size();
        // The returned number serves as the slot, so the first highlight is slot 1, the value the
        // test expects in removed and drawn.
        return ++added;
    }
    void RemoveHighlightProc(int slot) override { removed.push_back(slot); }
    void CallHighlightProc(int slot, int, int, int) override { drawn.push_back(slot); }
    size_t items = 0;
    int added = 0;
    std::vector<int> removed, drawn;
};

struct CAtpView final : CNullAnalysisView {
    TRct<int> GetViewRect() override { return view; }
    // The same 1000 by 1000 goes into the test's own RectFillsView calls, so the test and the
    // command judge the view alike.
    TPt<int> GetClientSize() override { return TPt<int>(1000, 1000); }
    void SetViewWindow(const TRct<int>& r) override { zooms.push_back(r); }
    void AutoRedraw() override { ++redraws; }
    TRct<int> view;
    std::vector<TRct<int>> zooms;
    int redraws = 0;
};

// Before the question the net is highlighted, and the view zooms to it with a 0.1 inch margin
// unless it fills 40 per cent of the view already; afterwards the highlight goes and the view is
// redrawn, whatever the answer. A macro neither highlights nor zooms.
TEST_F(AddTestPointTest, ByNetShowsTheNetBeforeItsQuestion)
{
    CAtpHighlights highlights;
    CAtpView view;
    SetHighlights(&highlights);
    SetAnalysisView(&view);
    DefaultRecords().TestPoints.Options &= ~kTestPointByFlash;
    // Net A: the two pads and the trace between them (items' extents: their locations).
    const TRct<int> net(0, 0, 400000, 0);
    const TRct<int> small(-10000000, -10000000, 10000000, 10000000), filled(-400000, -484000, 800000, 716000);
    // These two asserts pin the premise of the cases: in the small view the net is 400000 wide out
    // of 20000000, or 2 per cent, so a zoom is due, while the other view counts as filled.
    ASSERT_FALSE(RectFillsView(net, 40, small, 1000, 1000));
    ASSERT_TRUE(RectFillsView(net, 40, filled, 1000, 1000));
    struct Case {
        TRct<int> view;
        int answer;
        bool zoomed;
        int added;
    };
    // Yes comes last because it gives net A its points, after which a pick would be refused
    // instead of asked.
    const Case cases[] = {{small, IdNo, true, 0}, {filled, IdNo, false, 0}, {filled, IdYes, false, 2}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(++round);
        // A fresh recorder starts its slots at 1 again, which is why every round can expect slot
        // 1.
        highlights = CAtpHighlights{};
        view.zooms.clear();
        view.redraws = 0;
        view.view = c.view;
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushAnswer(c.answer);
        ASSERT_TRUE(BeginAddTestPoints(*m_table));
        EXPECT_EQ(AddTestPointAt(*m_table, TPt<int>(200000, 0)), c.added);
        EXPECT_EQ(highlights.added, 1);
        EXPECT_EQ(highlights.items, 3u) << "both pads and the trace";
        EXPECT_EQ(highlights.removed, std::vector<int>{1});
        if (c.zoomed) {
            TRct<int> grown = net;
            // The 0.1 inch margin is 254000 units, which makes 2540000 units to the inch.
            grown.Inflate(254000);
            EXPECT_EQ(view.zooms, std::vector<TRct<int>>{grown});
            EXPECT_TRUE(highlights.drawn.empty()) << "the zoom's redraw draws it";
        } else {
            EXPECT_TRUE(view.zooms.empty());
            // With no zoom there is no redraw to bring the highlight up, so it must be drawn by a
            // call of its own.
            EXPECT_EQ(highlights.drawn, std::vector<int>{1});
        }
        EXPECT_EQ(view.redraws, 1);
    }
    EXPECT_EQ(Points(), 2);

    // With the points of the Yes round still there, the pick below would find nothing to add and
    // return 0 instead of 2.
    m_tp->DeleteTestPoints();
    highlights = CAtpHighlights{};
    view.zooms.clear();
    // This is the view that made the first round zoom, so the empty zoom list below is due to the
    // macro and not to the view.
    view.view = small;
    GetDesignEnv().MacroRunning = 1;
    EXPECT_EQ(AddTestPointAt(*m_table, TPt<int>(200000, 0)), 2);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(highlights.added, 0);
    EXPECT_TRUE(view.zooms.empty());
    // Both pointers lead to locals of this test, so they are taken back before those go out of
    // scope.
    SetHighlights(nullptr);
    SetAnalysisView(nullptr);
}

TEST_F(AddTestPointTest, ByNetUnderSolderMaskAddsNothing)
{
    CLayer* mask = m_table->GetLayer(6);
    mask->Type = LT_MASK_TOP;
    // Neither pad of net A lies at this opening, so with UseSolderMask on neither can take a
    // point, even after a Yes.
    Pad(mask, 2000000, 2000000);  // the only opening, away from the net
    DefaultRecords().TestPoints.Top.UseSolderMask = true;
    DefaultRecords().TestPoints.Options &= ~kTestPointByFlash;
    ASSERT_TRUE(BeginAddTestPoints(*m_table));
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_EQ(AddTestPointAt(*m_table, TPt<int>(200000, 0)), 0);
    EXPECT_EQ(Shown().back(), "No test points created, the flashes are inaccessible due to solder mask coverage.");
    EXPECT_EQ(Points(), 0);
}

TEST_F(AddTestPointTest, ByNetInAMacroAsksNothing)
{
    GetDesignEnv().MacroRunning = 1;
    DefaultRecords().TestPoints.Options &= ~kTestPointByFlash;
    ASSERT_TRUE(BeginAddTestPoints(*m_table));
    // No answer is queued: the macro goes ahead as if Yes had been given, and both pads of net A
    // get their points.
    EXPECT_EQ(AddTestPointAt(*m_table, TPt<int>(200000, 0)), 2);
    // The unnetted pad is refused as it is outside a macro, but only through the result of 0; its
    // box is left out.
    EXPECT_EQ(AddTestPointAt(*m_table, TPt<int>(0, 600000)), 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(EndAddTestPointRun(), 2);
    GetDesignEnv().MacroRunning = 0;
}

}  // namespace
