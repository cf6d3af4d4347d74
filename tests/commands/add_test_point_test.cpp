// Add Test Point: the readiness of the test-point layers, By Flash and By Net with their
// refusals, and the run's count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appsvc/DefaultRecords.h"
#include "commands/add/AddTestPoint.h"
#include "layers/LayerTable.h"
#include "layers/TestPointItems.h"
#include "netlist/NetlistDesignFixture.h"

namespace {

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
    EXPECT_FALSE(TestPointLayersReady(*m_table, DefaultRecords().TestPoints));
    EXPECT_EQ(Shown(), std::vector<std::string>{"Test Point layer not previously generated or is empty."});
    Pad(m_tp, 900000, 900000, 12);
    EXPECT_TRUE(TestPointLayersReady(*m_table, DefaultRecords().TestPoints));
    DefaultRecords().TestPoints.Bottom.Active = true;
    EXPECT_FALSE(TestPointLayersReady(*m_table, DefaultRecords().TestPoints)) << "the bottom has no layer";
}

TEST_F(AddTestPointTest, ByFlashAddsOnceAtTheFlash)
{
    DefaultRecords().TestPoints.Options |= kTestPointByFlash;
    ASSERT_TRUE(BeginAddTestPoints(*m_table));
    EXPECT_EQ(AddTestPointAt(*m_table, TPt<int>(400000, 0)), 1);
    ASSERT_EQ(Points(), 1);
    EXPECT_TRUE(m_tp->HasTestPoint(m_top->GetItem(1)));
    EXPECT_EQ(AddTestPointAt(*m_table, TPt<int>(400000, 0)), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Flash at selected point has a test point."});
    EXPECT_EQ(AddTestPointAt(*m_table, TPt<int>(200000, 200000)), 0) << "nothing there, no box";
    EXPECT_EQ(Shown().size(), 1u);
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
        EXPECT_EQ(Shown(), std::vector<std::string>{c.shown});
    }
    EXPECT_EQ(Points(), 2);
    EXPECT_EQ(EndAddTestPointRun(), 2);
}

TEST_F(AddTestPointTest, ByNetUnderSolderMaskAddsNothing)
{
    CLayer* mask = m_table->GetLayer(6);
    mask->Type = LT_MASK_TOP;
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
    EXPECT_EQ(AddTestPointAt(*m_table, TPt<int>(200000, 0)), 2);
    EXPECT_EQ(AddTestPointAt(*m_table, TPt<int>(0, 600000)), 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(EndAddTestPointRun(), 2);
    GetDesignEnv().MacroRunning = 0;
}

}  // namespace
