// The net list over a real layer table: naming, single-point nets, clearing, the power flags of
// the design file, the clear command and the netlist check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "nc/NcLayerFixture.h"
#include "netlist/NetlistCheck.h"
#include "netshared/NetList.h"
#include "platform/UiPort.h"

namespace {

uint64_t Net(const char* name) { return StringId(name); }

bool NetLogHas(const std::string& text)
{
    for (const tagBXLOG& e : LogEntries())
        if (e.text == text)
            return true;
    return false;
}

class NetListTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        Apertures().SetAperture(10, new CApRound(100));
        m_table = NewTable();
        m_top = m_table->GetLayer(0);
        m_top->Type = LT_TOP;
        m_bottom = m_table->GetLayer(1);
        m_bottom->Type = LT_BOTTOM;
        m_silk = m_table->GetLayer(2);
        m_silk->Type = LT_SILK_TOP;
    }
    void Flash(CLayer* layer, int x, uint64_t net)
    {
        ASSERT_TRUE(layer->AddFlash(TPt<int>(x, 0), 10, 0, net, 0, false));
    }
    std::vector<std::string> Names(const CNetList& list) const
    {
        std::vector<std::string> out;
        for (const auto& rec : list.Nets())
            out.push_back(StringPtr(static_cast<STRID>(rec->net)));
        return out;
    }

    CLayerTable* m_table = nullptr;
    CLayer* m_top = nullptr;
    CLayer* m_bottom = nullptr;
    CLayer* m_silk = nullptr;
};

TEST_F(NetListTest, ScanSortsNaturallyAndGathersPadsAndLayers)
{
    Flash(m_top, 0, Net("10"));
    Flash(m_top, 100, Net("2"));
    Flash(m_bottom, 200, Net("1"));
    Flash(m_bottom, 300, Net("2"));
    ASSERT_TRUE(m_top->AddDraw(TPt<int>(0, 0), TPt<int>(1000, 0), 10, 0, Net("1"), 0, false));
    ASSERT_TRUE(m_top->AddFlash(TPt<int>(5, 5), 10, 0, 0, 0, false));
    CNetList list(m_table);
    ASSERT_TRUE(list.Scan(true));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"1", "2", "10"}));
    EXPECT_TRUE(list.HasItemsWithoutNet());
    const COneNet* two = list.FindByName("2");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->pads.size(), 2u);
    EXPECT_EQ(two->layers, (std::vector<int>{0, 1}));
    // A flash takes the place of the trace held as placeholder.
    const COneNet* one = list.FindByName("1");
    ASSERT_EQ(one->pads.size(), 1u);
    EXPECT_EQ(one->pads[0]->GetType(), ITEM_FLASH);
    EXPECT_EQ(one->length, 1000);
    EXPECT_EQ(list.FindByName(STRID(0)), nullptr);
}

TEST_F(NetListTest, PreserveNetNamesNamesTheNewNet12As12N1)
{
    const int stamp = 77;
    m_top->NetID = stamp;
    Flash(m_top, 0, Net("12"));  // kept from before
    Flash(m_top, 100, 12);  // the new net numbered 12
    Flash(m_top, 200, 3);
    CNetList list(m_table);
    ASSERT_TRUE(NameNets(list, stamp, 12, true));
    EXPECT_EQ(m_top->GetItem(1)->GetNet(), Net("12N1"));
    EXPECT_EQ(m_top->GetItem(2)->GetNet(), Net("3"));
    EXPECT_EQ(m_top->GetItem(0)->GetNet(), Net("12"));
    // Without preserving, the number is the name.
    m_top->GetItem(1)->SetNet(12);
    ASSERT_TRUE(NameNets(list, stamp, 12, false));
    EXPECT_EQ(m_top->GetItem(1)->GetNet(), Net("12"));
}

TEST_F(NetListTest, SinglePointNetsAreDropped)
{
    // A Top pad and a Bottom pad (joined by a via on the NC layer) and nothing else.
    Flash(m_top, 0, Net("A"));
    Flash(m_bottom, 0, Net("A"));
    // Two pads on one layer: a net.
    Flash(m_top, 500, Net("B"));
    Flash(m_top, 900, Net("B"));
    CNetList list(m_table);
    list.DropSinglePointNets();
    EXPECT_EQ(m_top->GetItem(0)->GetNet(), 0u);
    EXPECT_EQ(m_bottom->GetItem(0)->GetNet(), 0u);
    EXPECT_EQ(m_top->GetItem(1)->GetNet(), Net("B"));
    ASSERT_TRUE(list.Scan(true));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"B"}));
}

TEST_F(NetListTest, ClearingTwiceChangesNothingTheSecondTime)
{
    Flash(m_top, 0, Net("A"));
    m_top->NetID = 5;
    m_top->modified = 0;
    m_bottom->modified = 0;
    m_table->netId = 5;
    GetDesignEnv().NetID = 5;
    GetNets(*m_table);
    ClearNetlist(*m_table, true);
    EXPECT_EQ(m_top->GetItem(0)->GetNet(), 0u);
    EXPECT_EQ(m_top->NetID, 0);
    EXPECT_EQ(m_top->modified, 1);
    EXPECT_EQ(m_bottom->modified, 0);
    EXPECT_EQ(m_table->netId, 0);
    EXPECT_EQ(GetDesignEnv().NetID, 0);
    EXPECT_EQ(GetNets(*m_table).GetCount(), 0);
    m_top->modified = 0;
    ClearNetlist(*m_table, true);
    EXPECT_EQ(m_top->modified, 0);
}

TEST_F(NetListTest, PowerFlagsRoundTripThroughTheDesignFileLines)
{
    Flash(m_top, 0, Net("GND"));
    Flash(m_top, 100, Net("SIG"));
    Flash(m_top, 200, Net("V\"3"));
    CNetList list(m_table);
    ASSERT_TRUE(list.Scan(true));
    EXPECT_EQ(list.ReadTypes("\tN \"GND\" P\n\tN \"GONE\" P\n\tN \"SIG\" S\n\tN \"V\\\"3\" P\n$End\n"), 4);
    EXPECT_EQ(list.FindByName("GND")->power, 1);
    EXPECT_EQ(list.FindByName("SIG")->power, 0);
    EXPECT_EQ(list.FindByName("V\"3")->power, 1);
    const std::string written = list.WriteTypes();
    EXPECT_EQ(written, "\tN \"GND\" P\n\tN \"V\\\"3\" P\n");
    CNetList again(m_table);
    ASSERT_TRUE(again.Scan(true));
    again.ReadTypes(written + "$End\n");
    EXPECT_EQ(again.WriteTypes(), written);
    // A line that is not an N line ends the section; a name without its type is not taken.
    CNetList third(m_table);
    ASSERT_TRUE(third.Scan(true));
    EXPECT_EQ(third.ReadTypes("\tX \"GND\" P\n"), 0);
    EXPECT_EQ(third.ReadTypes("\tN \"GND\"\n"), 1);
    EXPECT_EQ(third.FindByName("GND")->power, 0);
}

TEST_F(NetListTest, ClearCommandAsksAndLogs)
{
    Flash(m_top, 0, Net("A"));
    HeadlessUiPort().PushAnswer(IdNo);
    ToolsNetlistClear(*m_table);
    EXPECT_EQ(m_top->GetItem(0)->GetNet(), Net("A"));
    const auto boxes = HeadlessUiPort().Messages();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().request.text, "Clearing of Netlist is not undoable.\nContinue anyway?");
    HeadlessUiPort().PushAnswer(IdYes);
    ToolsNetlistClear(*m_table);
    EXPECT_EQ(m_top->GetItem(0)->GetNet(), 0u);
    EXPECT_TRUE(NetLogHas("Netlist has been manually cleared."));
}

TEST_F(NetListTest, NetlistCheck)
{
    // No netlist: quiet, or a macro running, answers false without a box.
    GetDesignEnv().MacroRunning = 1;
    EXPECT_FALSE(EnsureNetlist(*m_table, 2540, true, -1, false));
    GetDesignEnv().MacroRunning = 0;
    EXPECT_FALSE(EnsureNetlist(*m_table, 2540, true, -1, true));
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());

    m_table->netId = 9;
    m_table->netsOutOfDate = 0;
    for (int n = 0; n < m_table->GetCount(); ++n)
        if (m_table->GetLayer(n)->IsCopperLayer())
            m_table->GetLayer(n)->NetID = 9;
    // An NC layer the drill data does not use: its stamp is not looked at.
    CLayer* nc = m_table->GetLayer(3);
    nc->Type = LT_NC;
    EXPECT_TRUE(EnsureNetlist(*m_table, 2540, true, -1, false));
    EXPECT_EQ(GetDesignEnv().Netlists[0].Version / 100, 9);

    // A stamped silk layer puts the netlist out of sync.
    m_silk->NetID = 9;
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(EnsureNetlist(*m_table, 2540, true, -1, false));
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text,
              "Layer to layer net list out of sync!\nGenerate new netlist?");
    EXPECT_EQ(m_table->netsOutOfDate, 1);
    // Yes starts generation, not available yet.
    EXPECT_FALSE(EnsureNetlist(*m_table, 2540, true, 1, false));
}

}  // namespace
