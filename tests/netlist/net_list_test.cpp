// The net list over a real layer table: naming, single-point nets, clearing, the power flags of
// the design file, the clear command and the netlist check.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/PolyItem.h"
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

// A plane of long strokes adds up past the largest int: the length stops there.
TEST_F(NetListTest, ANetsLengthStopsAtTheLargestInt)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_top->AddDraw(TPt<int>(-1'000'000'000, i * 1000), TPt<int>(1'000'000'000, i * 1000), 10, 0,
                                   Net("GND"), 0, false));
    CNetList list(m_table);
    ASSERT_TRUE(list.Scan(true));
    const COneNet* gnd = list.FindByName("GND");
    ASSERT_NE(gnd, nullptr);
    EXPECT_EQ(gnd->length, INT32_MAX);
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

TEST_F(NetListTest, RenumberSequentiallyNumbersTheCopperLabelsInOrder)
{
    CLayer* insulator = m_table->GetLayer(3);
    insulator->Type = LT_INSULATOR;
    struct Case {
        CLayer* layer;
        uint64_t label;
        uint64_t renumbered;
    };
    // Labels 3, 7 and 9 are in use on copper: they become 1, 2 and 3; a label only met off the
    // copper (5) or above the count (12) goes; no net stays no net; silk carries no nets.
    const std::vector<Case> cases = {
        {m_top, 3, 1},     {m_top, 7, 2},     {m_top, 0, 0},     {m_bottom, 9, 3}, {m_bottom, 3, 1},
        {m_bottom, 12, 0}, {insulator, 7, 2}, {insulator, 5, 0}, {m_silk, 5, 5},
    };
    std::vector<CDbItem*> items;
    std::map<CLayer*, int> counts;
    int x = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(c.layer->AddFlash(TPt<int>(x += 1000, 0), 10, 0, c.label, 0, false));
        items.push_back(c.layer->GetItem(counts[c.layer]++));
    }
    CNetList list(m_table);
    EXPECT_EQ(list.RenumberSequentially(10), 3);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(items[i]->GetNet(), cases[i].renumbered) << "case " << i;
    // Numbers already in sequence stay as they are.
    EXPECT_EQ(list.RenumberSequentially(3), 3);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(items[i]->GetNet(), cases[i].renumbered) << "again, case " << i;
    // Nothing to number.
    CNetList none(nullptr);
    EXPECT_EQ(none.RenumberSequentially(4), 4);
}

TEST_F(NetListTest, MapOldNamesLooksAtEachOldNetsFirstPadOnly)
{
    Flash(m_top, 0, Net("A"));
    Flash(m_top, 100, Net("A"));
    Flash(m_top, 200, Net("B"));
    Flash(m_bottom, 0, Net("C"));
    Flash(m_bottom, 300, Net("D"));
    Flash(m_bottom, 400, Net("E"));
    CNetList list(m_table);
    ASSERT_TRUE(list.Scan(true));
    const std::unique_ptr<CNetList> old = list.Copy();
    // Generation labels the items anew.
    m_top->GetItem(0)->SetNet(2);
    m_top->GetItem(1)->SetNet(4);  // A's second pad: not looked at
    m_top->GetItem(2)->SetNet(1);
    m_bottom->GetItem(0)->SetNet(2);  // C comes after A: its name wins
    m_bottom->GetItem(1)->SetNet(3);
    ASSERT_TRUE(m_bottom->DeleteItem(m_bottom->GetItem(1), false, true, true));  // D's pad is gone
    m_bottom->GetItem(2)->SetNet(7);  // beyond the count
    const std::vector<STRID> names = old->MapOldNames(5);
    const std::vector<STRID> expected = {0, StringId("B"), StringId("C"), 0, 0, 0};
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(old->MapOldNames(-1).empty());

    ApplyOldNames(*m_table, names);
    EXPECT_EQ(m_top->GetItem(0)->GetNet(), Net("C"));
    EXPECT_EQ(m_top->GetItem(1)->GetNet(), 4u);
    EXPECT_EQ(m_top->GetItem(2)->GetNet(), Net("B"));
    EXPECT_EQ(m_bottom->GetItem(2)->GetNet(), 7u);
}

TEST_F(NetListTest, CopyTypesTakesThePowerFlagByName)
{
    Flash(m_top, 0, Net("GND"));
    Flash(m_top, 100, Net("VCC"));
    Flash(m_top, 200, Net("SIG"));
    CNetList old(m_table);
    ASSERT_TRUE(old.Scan(true));
    old.FindByName("GND")->power = 1;
    old.FindByName("VCC")->power = 1;

    // By the records' own names.
    m_top->GetItem(1)->SetNet(Net("VCC2"));
    CNetList now(m_table);
    ASSERT_TRUE(now.Scan(true));
    now.FindByName("SIG")->power = 1;  // not flagged in the old list: cleared
    now.FindByName("VCC2")->power = 1;  // not in the old list: kept
    now.CopyTypes(old, nullptr);
    struct Case {
        const char* name;
        uint8_t power;
    };
    for (const Case& c : std::vector<Case>{{"GND", 1}, {"VCC2", 1}, {"SIG", 0}})
        EXPECT_EQ(now.FindByName(c.name)->power, c.power) << c.name;

    // Through the name array: the records are still numbered.
    m_top->GetItem(0)->SetNet(1);
    m_top->GetItem(1)->SetNet(2);
    m_top->GetItem(2)->SetNet(3);
    CNetList numbered(m_table);
    ASSERT_TRUE(numbered.Scan(false));
    const std::vector<STRID> names = {0, StringId("SIG"), StringId("VCC"), 0};
    numbered.CopyTypes(old, &names);
    std::vector<uint8_t> power;
    for (const auto& rec : numbered.Nets())
        power.push_back(rec->power);
    EXPECT_EQ(power, (std::vector<uint8_t>{0, 1, 0}));
}

TEST_F(NetListTest, CopyKeepsTheRecordsApartFromTheOriginal)
{
    Flash(m_top, 0, Net("A"));
    Flash(m_bottom, 0, Net("A"));
    ASSERT_TRUE(m_top->AddDraw(TPt<int>(0, 0), TPt<int>(500, 0), 10, 0, Net("B"), 0, false));
    CNetList list(m_table);
    ASSERT_TRUE(list.Scan(true));
    COneNet* a = list.FindByName("A");
    a->power = 1;
    a->value = 5;
    a->names.push_back(StringId("A-alias"));
    int mark = 0;
    a->scratch = &mark;
    const std::unique_ptr<CNetList> copy = list.Copy();
    ASSERT_EQ(copy->GetCount(), list.GetCount());
    EXPECT_EQ(copy->GetTable(), m_table);
    for (int i = 0; i < list.GetCount(); ++i) {
        const COneNet& o = *list.Nets()[i];
        const COneNet& c = *copy->Nets()[i];
        EXPECT_NE(&o, &c);
        EXPECT_EQ(c.net, o.net);
        EXPECT_EQ(c.pads, o.pads);
        EXPECT_EQ(c.names, o.names);
        EXPECT_EQ(c.extents, o.extents);
        EXPECT_EQ(c.area, o.area);
        EXPECT_EQ(c.length, o.length);
        EXPECT_EQ(c.power, o.power);
        EXPECT_TRUE(c.layers.empty());
        EXPECT_EQ(c.value, -1);
        EXPECT_EQ(c.scratch, nullptr);
    }
    // The copy outlives a rescan of the original.
    a->scratch = nullptr;
    ASSERT_TRUE(list.Scan(true));
    EXPECT_EQ(copy->FindByName("A")->power, 1);
    EXPECT_EQ(list.FindByName("A")->power, 0);
    EXPECT_EQ(copy->FindByName("B")->length, 500);
}

TEST_F(NetListTest, FilledPolygonsArePadsWhileAnOdbxDesignOpens)
{
    auto rectangle = [&](int x, int size, uint64_t net) {
        TRct<int> r(x, 0, x + size, size);
        ASSERT_TRUE(m_top->AddRectangle(r, 10, 0, net, 0, false));
        static_cast<CDbPoly*>(m_top->GetLastItem())->SetRaster(true);  // filled
    };
    // An outline drawn with the D-code is no pad.
    TRct<int> stroked(2000000, 0, 2000100, 100);
    ASSERT_TRUE(m_top->AddRectangle(stroked, 10, 0, Net("OUTLINE"), 0, false));
    rectangle(0, kOdbxPadThreshold, Net("SMALL"));  // within the threshold
    rectangle(1000000, kOdbxPadThreshold + 1, Net("BIG"));
    struct Case {
        bool on;
        int threshold;
        const char* net;
        bool pad;
    };
    const std::vector<Case> cases = {
        {false, 0, "SMALL", false},
        {true, kOdbxPadThreshold, "SMALL", true},
        {true, kOdbxPadThreshold, "BIG", false},
        {true, 0, "BIG", true},
        {true, 0, "OUTLINE", false},
    };
    for (const Case& c : cases) {
        CNetList list(m_table);
        if (c.on) {
            COdbxPadSwitch pads(c.threshold);
            ASSERT_TRUE(list.Scan(true));
        } else {
            ASSERT_TRUE(list.Scan(true));
        }
        const COneNet* rec = list.FindByName(c.net);
        ASSERT_NE(rec, nullptr);
        ASSERT_EQ(rec->pads.size(), 1u);
        // A pad is taken over by a later flash of the net only while it is a placeholder.
        Flash(m_top, 3000000, Net(c.net));
        ASSERT_TRUE(list.Scan(true));
        EXPECT_EQ(list.FindByName(c.net)->pads.size(), 1u) << "no switch now: the polygon is a placeholder";
        if (c.on) {
            COdbxPadSwitch pads(c.threshold);
            ASSERT_TRUE(list.Scan(true));
        }
        EXPECT_EQ(list.FindByName(c.net)->pads.size(), c.pad ? 2u : 1u) << c.net << " " << c.threshold;
        ASSERT_TRUE(m_top->DeleteItem(m_top->GetLastItem(), false, true, true));
    }
}

}  // namespace

namespace {

// The first pad of the table's net: its position, or (-1, -1) when the net is missing.
TPt<int> FirstPadOf(CLayerTable& table, const char* net)
{
    const COneNet* rec = GetNets(table).FindByName(net);
    if (!rec || rec->pads.empty())
        return TPt<int>(-1, -1);
    return rec->pads.front()->GetLocation();
}

}  // namespace

// The table's net list points at its items: a reset of the design or the table's end takes it
// along, so that the next scan of the table (or of a table made at the same address) never meets
// the pads of a design that went. No listener is installed here: the table does this itself.
TEST_F(NetListTest, TheTablesNetListGoesWithItsDesignAndWithTheTable)
{
    Flash(m_top, 100, Net("A"));
    EXPECT_EQ(FirstPadOf(*m_table, "A"), TPt<int>(100, 0));
    ASSERT_NE(FindNets(*m_table), nullptr);

    // Reset and built again: the old pads are gone with the design.
    m_table->Reset(0);
    m_table->InitAllLayers(false);
    EXPECT_EQ(FindNets(*m_table), nullptr);
    m_top = m_table->GetLayer(0);
    m_top->Type = LT_TOP;
    Flash(m_top, 200, Net("B"));
    EXPECT_EQ(FirstPadOf(*m_table, "A"), TPt<int>(-1, -1));
    EXPECT_EQ(FirstPadOf(*m_table, "B"), TPt<int>(200, 0));

    // Released by hand: the next look-up scans the items as they are now.
    Flash(m_top, 300, Net("C"));
    ReleaseNets(*m_table);
    EXPECT_EQ(FindNets(*m_table), nullptr);
    EXPECT_EQ(FirstPadOf(*m_table, "C"), TPt<int>(300, 0));

    // Destroyed and made again in the same storage: the new table starts without a list.
    alignas(CLayerTable) unsigned char storage[sizeof(CLayerTable)];
    for (int x : {400, 500}) {
        SCOPED_TRACE(x);
        auto* table = new (storage) CLayerTable(&Apertures());
        table->Reset(0);
        table->InitAllLayers(false);
        EXPECT_EQ(FindNets(*table), nullptr);
        CLayer* top = table->GetLayer(0);
        top->Type = LT_TOP;
        Flash(top, x, Net("D"));
        EXPECT_EQ(FirstPadOf(*table, "D"), TPt<int>(x, 0));
        table->~CLayerTable();
    }
}
