// Stagger: close test points of a column pushed apart inside their pads, alternately, by the whole
// room their pads leave, in one undo step.
#include <gtest/gtest.h>

#include <vector>

#include "NetlistDesignFixture.h"
#include "appsvc/DefaultRecords.h"
#include "layers/LayerTable.h"
#include "model/UndoRecorder.h"
#include "netlist/testpoints/TestPointDialogs.h"
#include "netlist/testpoints/TestPointStagger.h"
#include "appsvc/Units.h"
#include <cstdint>

namespace {

class TestPointStaggerTest : public NetlistDesignTest {
protected:
    void SetUp() override
    {
        NetlistDesignTest::SetUp();
        SetUndoRecorder(&undo);
        m_saved = DefaultRecords().TestPoints;
        DefaultRecords().TestPoints.ResetSides();
        DefaultRecords().TestPoints.Top.SetTargetLayer(5);
        m_tp = m_table->GetLayer(5);
    }
    void TearDown() override
    {
        DefaultRecords().TestPoints = m_saved;
        NetlistDesignTest::TearDown();
    }
    // Pads 60,000 units across, each with its test point at its centre.
    void Column(const std::vector<int>& ys)
    {
        for (int y : ys) {
            Pad(m_top, 0, y);
            // The test point is tied to the pad added last, so it must follow its Pad call
            // directly; with another pad in between it would belong to the wrong one.
            ASSERT_TRUE(m_tp->AddTestPoint(m_top->GetLastItem(), TPt<int>(0, y), 25400));
        }
    }
    std::vector<TPt<int>> Points() const
    {
        std::vector<TPt<int>> out;
        // Slots are read in the order they were filled, so index i in the result is the i-th point
        // given to Column. Slots without an item are skipped.
        for (int i = 0; i < m_tp->GetSlotCount(); ++i)
            if (const CDbItem* item = m_tp->GetItem(i))
                out.push_back(item->GetLocation());
        return out;
    }

    CLayer* m_tp = nullptr;
    tagTESTPOINTSETTINGS m_saved;
};

TEST_F(TestPointStaggerTest, PointsAtTheProbeSpacingAreStaggeredOneUnitFartherNot)
{
    const int d = DefaultRecords().TestPoints.Top.ProbeSpacing;
    Column({0, d});
    EXPECT_GT(StaggerTestPoints(*m_table, 5), 0);
    ASSERT_FALSE(undo.frames.empty());
    EXPECT_EQ(undo.frames.back(), "Test Points Stagger");

    // Both layers are emptied, since the old pads would otherwise stay under the new column.
    m_tp->Clear(false);
    m_top->Clear(false);
    // The limit itself still counts as too close: points d apart move, points d + 1 apart stay.
    Column({0, d + 1});
    EXPECT_EQ(StaggerTestPoints(*m_table, 5), 0);
    EXPECT_EQ(Points(), (std::vector<TPt<int>>{{0, 0}, {0, d + 1}}));
}

TEST_F(TestPointStaggerTest, SecondPointsMoveLeftRightLeft)
{
    Column({0, 100000, 200000, 300000});
    StaggerTestPoints(*m_table, 5);
    // Half of a 60000 pad is 30000; less the edge spacing, that is how far a point can move from
    // the centre. Each staggered point uses all of it.
    const int room = 30000 - DefaultRecords().TestPoints.Top.EdgeSpacing;
    const std::vector<TPt<int>> p = Points();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[1].x, -room);
    EXPECT_EQ(p[2].x, room);
    EXPECT_EQ(p[3].x, -room);
}

TEST_F(TestPointStaggerTest, LargePadsAndUseMiddle)
{
    TestSideSettings& top = DefaultRecords().TestPoints.Top;
    top.MaxFlash = 50000;  // below the pads' 60,000
    Column({0, 100000});
    EXPECT_EQ(StaggerTestPoints(*m_table, 5), 0);

    // With Use Middle the second point alone moves when that separates the pair.
    std::vector<StaggerMove> moves(2);
    // The pair is 116000 apart, under the 116840 wanted. Moving the second by 20000 makes it
    // sqrt(116000^2 + 20000^2), about 117711, which is enough, so the first keeps its place and
    // all its room.
    moves[1].y = 116000;
    for (StaggerMove& m : moves)
        m.left = m.right = m.up = m.down = 20000;
    StaggerLine(moves, 0, 2, true, 116840, kTestSideStaggerLU | kTestSideUseMiddle);
    EXPECT_EQ(moves[1].x, -20000);
    EXPECT_EQ(moves[0].x, 0);
    EXPECT_EQ(moves[0].right, 20000);
}

}  // namespace

namespace {

TEST_F(TestPointStaggerTest, DialogKeepsEachSidesSettings)
{
    tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
    tp.Bottom.SetTargetLayer(6);
    tp.Present = false;
    {
        CStaggerDlg dialog(*m_table);
        EXPECT_FALSE(dialog.Open());
    }
    tp.Present = true;
    // INT32_MAX stands for no size limit and the dialog shows it as 0; entering 0 stores INT32_MAX
    // again, as the end of the test checks.
    tp.Top.MaxFlash = INT32_MAX;
    CStaggerDlg dialog(*m_table);
    EXPECT_TRUE(dialog.Open());
    EXPECT_FALSE(dialog.bottom);
    // The text counts layers from one, so layer index 5 reads L6.
    EXPECT_EQ(dialog.layerText.rfind("L6:", 0), 0u) << dialog.layerText;
    EXPECT_EQ(dialog.maxFlashSize, FormatCoord(0));
    EXPECT_TRUE(dialog.leftUp);
    dialog.probeSpacing = FormatCoord(100000);
    dialog.leftUp = false;
    // Changing sides first stores the fields of the side being left, so the edits reach Top
    // without Ok. Ok then stores those of the side shown last, here Bottom.
    dialog.SelectSide(true);
    EXPECT_EQ(tp.Layer, 6);
    EXPECT_EQ(tp.Top.ProbeSpacing, 100000);
    EXPECT_EQ(tp.Top.Options & (kTestSideStaggerLU | kTestSideStaggerRD), kTestSideStaggerRD);
    dialog.maxFlashSize = FormatCoord(0);
    dialog.window = false;
    dialog.Ok();
    EXPECT_EQ(tp.Bottom.MaxFlash, INT32_MAX);
    EXPECT_EQ(tp.Bottom.Options & kTestSideWindow, 0u);
}

}  // namespace
