// Test points from external nets: the layer proposal, writing the test layers from the points
// and their access data, the creation's refusals and its dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NetlistDesignFixture.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/DefaultRecords.h"
#include "layers/LayerTable.h"
#include "layers/TestPointItems.h"
#include "model/ItemStore.h"
#include "model/Netlist.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/testpoints/ExtNetTestPoints.h"
#include "netshared/TestAccess.h"

namespace {

// Runs on a design with four pads at y 0: Top and Bottom both at x 0, Top alone at 300000, Bottom
// alone at 600000. Test points written there are tied to these pads, and Points() reports the
// pad's layer. The settings are shared records, so SetUp keeps copies and TearDown puts them back.
class ExtNetTestPointsTest : public NetlistDesignTest {
protected:
    void SetUp() override
    {
        NetlistDesignTest::SetUp();
        SetNetlist(&ExternalNetsProvider());
        m_savedTp = DefaultRecords().TestPoints;
        m_savedNlc = CommandSettingsRecords().NetlistCompare;
        DefaultRecords().TestPoints.ResetSides();
        CommandSettingsRecords().NetlistCompare = tagNLCSETTINGS{};
        // Layer numbers in the settings count from 0, one less than what the dialog and the
        // messages show: 5 here is layer 6 to the user.
        CommandSettingsRecords().NetlistCompare.TopLayer = 5;
        CommandSettingsRecords().NetlistCompare.BottomLayer = 6;
        CommandSettingsRecords().NetlistCompare.Use099 = false;
        GetDesignEnv().MacroRunning = 1;
        HeadlessUiPort().Clear();
        Pad(m_top, 0, 0);
        Pad(m_bottom, 0, 0);
        Pad(m_top, 300000, 0);
        Pad(m_bottom, 600000, 0);
    }
    void TearDown() override
    {
        // The nets were built on m_table, so they go before the base class takes the design down.
        DeleteExternalNets();
        DefaultRecords().TestPoints = m_savedTp;
        CommandSettingsRecords().NetlistCompare = m_savedNlc;
        SetNetlist(nullptr);
        NetlistDesignTest::TearDown();
    }
    // A point at (x, 0). accessSide and accessX have no effect unless access is true.
    struct Point {
        int x;
        int side;
        bool access = false;
        int accessSide = 0;
        int accessX = 0;
    };
    // Installs one net N with the given points as the current external nets. Ownership moves to
    // the installed set, so the tests fetch it with GetExternalNets().
    void External(const std::vector<Point>& points)
    {
        auto nets = std::make_unique<CExternalNets>(m_table);
        for (const Point& p : points) {
            auto pt = std::make_unique<CExternalNetPt>();
            pt->location = TPt<int>(p.x, 0);
            pt->side = p.side;
            pt->padWidth = 20000;
            if (p.access)
                pt->SetAccess(p.accessSide, TPt<int>(p.accessX, 0));
            nets->AddPt(std::move(pt), StringId("N"));
        }
        InstallExternalNets(std::move(nets));
    }
    // The x of each test point of the layer with the layer of its pad.
    static std::vector<std::pair<int, int>> Points(CLayer* layer)
    {
        std::vector<std::pair<int, int>> out;
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
            const CItemSlot* slot = layer->GetSlot(i);
            // A slot can be empty or hold a deleted item, such as a point of an earlier write on
            // the same layer; neither counts.
            if (!slot || !slot->item || (slot->state & SLOT_DELETED) || !IsTestPoint(slot->item))
                continue;
            const CDbItem* pad = GetTestPointPad(slot->item);
            // -1 stands for a test point without a pad, so a lost link fails the compare instead
            // of crashing.
            out.emplace_back(slot->item->GetLocation().x, pad ? pad->GetLayerNumber() : -1);
        }
        return out;
    }
    // Looks for the whole text, not a part, among the messages since SetUp cleared them. Messages
    // of earlier calls in the same test still count.
    bool Shown(const std::string& text) const
    {
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            if (m.request.text == text)
                return true;
        return false;
    }

    tagTESTPOINTSETTINGS m_savedTp;
    tagNLCSETTINGS m_savedNlc;
};

using Pairs = std::vector<std::pair<int, int>>;

TEST_F(ExtNetTestPointsTest, LayerProposalFromTheSidesAndFreeLayers)
{
    tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
    // -9 is no layer the proposal could give, so an output left unwritten shows.
    int top = -9, bottom = -9;
    // Neither side set: the first two neighbouring free layers (layers 0-3 are typed).
    ASSERT_TRUE(ChooseExtNetTestLayers(*m_table, top, bottom));
    EXPECT_EQ(top, 4);
    EXPECT_EQ(bottom, 5);
    // With 5 typed, the free layers are 4, 6, 7 and on, so 6 and 7 are the first adjacent pair.
    m_table->GetLayer(5)->Type = LT_DRAWING;
    ASSERT_TRUE(ChooseExtNetTestLayers(*m_table, top, bottom));
    EXPECT_EQ(top, 6) << "4 has no free neighbour";
    EXPECT_EQ(bottom, 7);
    tp.Top.SetTargetLayer(9);
    ASSERT_TRUE(ChooseExtNetTestLayers(*m_table, top, bottom));
    EXPECT_EQ(top, 9);
    EXPECT_EQ(bottom, 4) << "the bottom takes the first free layer";
    // Layer 2 is typed, yet the proposal takes it: a side's own target layer wins even when it is
    // not free.
    tp.Bottom.SetTargetLayer(2);
    ASSERT_TRUE(ChooseExtNetTestLayers(*m_table, top, bottom));
    EXPECT_EQ(top, 9);
    EXPECT_EQ(bottom, 2);
    // No two neighbours free: the first two free; one free layer: no proposal.
    tp.Top.SetTargetLayer(-1);
    tp.Bottom.SetTargetLayer(-1);
    for (int n = 4; n < m_table->GetCount(); ++n)
        if (n != 4 && n != 7)
            m_table->GetLayer(n)->Type = LT_DRAWING;
    ASSERT_TRUE(ChooseExtNetTestLayers(*m_table, top, bottom));
    EXPECT_EQ(top, 4);
    EXPECT_EQ(bottom, 7);
    m_table->GetLayer(7)->Type = LT_DRAWING;
    EXPECT_FALSE(ChooseExtNetTestLayers(*m_table, top, bottom));
}

TEST_F(ExtNetTestPointsTest, PointsGiveTestPointsOnTheirSides)
{
    // A through point at 0, a top point at 300000 probed 1000 off, a bottom point at 600000.
    External({{0, ExNetThrough}, {300000, ExNetTop, true, 1, 301000}, {600000, ExNetBottom}});
    CExternalNets* nets = GetExternalNets();
    CLayer* top = m_table->GetLayer(5);
    CLayer* bottom = m_table->GetLayer(6);
    // The through point gives two, one per side, and the others one each. The probed point lands
    // at its access location 301000, not at 300000, and is still tied to a pad of layer 0.
    EXPECT_EQ(nets->WriteTestPointLayers(top, bottom, false), 4);
    EXPECT_EQ(Points(top), (Pairs{{0, 0}, {301000, 0}}));
    EXPECT_EQ(Points(bottom), (Pairs{{0, 1}, {600000, 1}}));
    top->DeleteTestPoints();
    bottom->DeleteTestPoints();
    // Only access data: the top point alone.
    EXPECT_EQ(nets->WriteTestPointLayers(top, bottom, true), 1);
    EXPECT_EQ(Points(top), (Pairs{{301000, 0}}));
    EXPECT_TRUE(Points(bottom).empty());
    top->DeleteTestPoints();
    // No layer given: that side is not written.
    EXPECT_EQ(nets->WriteTestPointLayers(nullptr, bottom, false), 2);
    EXPECT_TRUE(Points(top).empty());
}

TEST_F(ExtNetTestPointsTest, CreationChecksOnlyTheSidesWithPointsAndSetsTheTestLayers)
{
    CreateTestPointsFromExtNets(-1);
    EXPECT_TRUE(Shown("No External Net data; cannot create test points from external net data.\nImport "
                      "IPC-D-356(A) data and perform netlist compare first."));
    // All points on top: an invalid bottom layer is not checked and keeps its side's layer.
    External({{300000, ExNetTop}});
    tagNLCSETTINGS& s = CommandSettingsRecords().NetlistCompare;
    // -1 is refused further down, where a point needs the bottom side. Here none does, and the
    // call still returns 0 and writes the top.
    s.BottomLayer = -1;
    DefaultRecords().TestPoints.Bottom.SetTargetLayer(8);
    EXPECT_EQ(CreateTestPointsFromExtNets(-1), 0);
    EXPECT_EQ(Points(m_table->GetLayer(5)), (Pairs{{300000, 0}}));
    EXPECT_EQ(DefaultRecords().TestPoints.Top.GetTargetLayer(), 5);
    EXPECT_EQ(DefaultRecords().TestPoints.Bottom.GetTargetLayer(), 8);
    // Run again: the old test points are replaced.
    CreateTestPointsFromExtNets(-1);
    EXPECT_EQ(Points(m_table->GetLayer(5)).size(), 1u);
    s.TopLayer = -1;
    CreateTestPointsFromExtNets(-1);
    // The message counts from 1, so the stored -1 appears as 0.
    EXPECT_TRUE(Shown("Top test point layer 0 is not valid."));
    DeleteExternalNets();
    // A through point needs both sides. With the top layer valid again, the refusal has to come
    // from the bottom.
    External({{0, ExNetThrough}});
    s.TopLayer = 5;
    CreateTestPointsFromExtNets(-1);
    EXPECT_TRUE(Shown("Bottom test point layer, 0, is not valid."));
}

TEST_F(ExtNetTestPointsTest, DialogProposesLayersAndStoresTheEdits)
{
    tagNLCSETTINGS& s = CommandSettingsRecords().NetlistCompare;
    s.Use099 = true;
    {
        // No external nets: 099 cleared and disabled.
        CTPFromExtNetsDialog dialog(s, m_table);
        EXPECT_FALSE(dialog.use099);
        EXPECT_FALSE(dialog.Use099Enabled());
        // The texts come from the proposal, not from the stored 5 and 6: the first free pair is 4
        // and 5, shown from 1 as 5 and 6.
        EXPECT_EQ(dialog.topLayerText, "5");
        EXPECT_EQ(dialog.bottomLayerText, "6");
    }
    External({{300000, ExNetTop, true, 1, 300000}});
    CTPFromExtNetsDialog dialog(s, m_table);
    // The first dialog was not confirmed with Ok(), so its cleared 099 did not reach s. The stored
    // true shows again now that a point has access data.
    EXPECT_TRUE(dialog.use099);
    EXPECT_TRUE(dialog.Use099Enabled());
    dialog.topLayerText = "8";
    dialog.bottomLayerText = "x";
    dialog.Ok();
    EXPECT_EQ(s.TopLayer, 7);
    EXPECT_EQ(s.BottomLayer, -1) << "a text that is no number";
}

TEST(TestPointExposure, EachCodeHasItsWordAndAnyOtherIsUndefined)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {{0, "UNDEFINED"}, {1, "EXPOSED"}, {2, "COVERED_PRIMARY"}, {3, "COVERED_SECONDARY"},
                 {4, "COVERED"}, {5, "UNDEFINED"}, {-1, "UNDEFINED"}};
    // 5 and -1 lie just past either end of the codes 0 to 4.
    for (const auto& c : cases)
        EXPECT_STREQ(TestPointExposureText(c.code), c.text) << c.code;
}

}  // namespace
