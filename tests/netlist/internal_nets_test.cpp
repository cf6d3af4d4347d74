// The external points take the internal nets of the copper under them on every layer the nets use;
// each net takes its first point's and is split when a later point found another.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NetlistDesignFixture.h"
#include "layers/LayerTable.h"
#include "netlist/external/ExternalNets.h"
#include "netshared/NetShared.h"
#include "platform/Settings.h"
#include "view/NetlistBitmapDraw.h"

namespace {

class InternalNetsTest : public ExternalNetsDesignTest {
protected:
    void NamedPad(CLayer* layer, int x, int y, const char* net)
    {
        Pad(layer, x, y);
        layer->GetLastItem()->SetNet(StringId(net));
    }
    CExternalNetPt* Point(const char* net, int x, int y, int side = ExNetTop, uint32_t layerId = 0)
    {
        auto pt = std::make_unique<CExternalNetPt>();
        pt->location = TPt<int>(x, y);
        pt->side = side;
        pt->layerId = layerId;
        pt->internalNet = StringId("stale");
        return m_nets->AddPt(std::move(pt), StringId(net));
    }
    CExternalNet* Net(const char* name) { return m_nets->FindNet(StringId(name)); }
    static std::string Text(STRID id) { return id ? StringPtr(id) : ""; }

};

TEST_F(InternalNetsTest, PointsAndNetsTakeTheCopperUnderThem)
{
    NamedPad(m_top, 0, 0, "A");
    NamedPad(m_top, 200000, 0, "A");
    NamedPad(m_bottom, 400000, 0, "B");
    CExternalNetPt* a1 = Point("X", 0, 0);
    CExternalNetPt* a2 = Point("X", 200000, 0);
    CExternalNetPt* bare = Point("Y", 600000, 0);  // no copper: the net's first point finds none
    CExternalNetPt* b = Point("Y", 400000, 0, ExNetBottom);
    CExternalNetPt* onBoth = Point("Z", 400000, 0, ExNetThrough);
    m_nets->assigned = true;
    m_nets->FindNet(StringId("Z"))->split = true;
    ASSERT_TRUE(m_nets->AssignInternalNets());
    EXPECT_TRUE(m_nets->assigned);
    EXPECT_FALSE(ProcessingBitmapNetlist());
    EXPECT_EQ(Text(a1->internalNet), "A");
    EXPECT_EQ(Text(a2->internalNet), "A");
    EXPECT_EQ(Text(bare->internalNet), "");
    EXPECT_EQ(Text(b->internalNet), "B");
    EXPECT_EQ(Text(onBoth->internalNet), "B");
    EXPECT_EQ(Text(Net("X")->internalNet), "A");
    EXPECT_FALSE(Net("X")->split);
    EXPECT_EQ(Text(Net("Y")->internalNet), "");
    EXPECT_TRUE(Net("Y")->split);
    EXPECT_EQ(Text(Net("Z")->internalNet), "B");
    EXPECT_FALSE(Net("Z")->split);
}

// Step one clears what an earlier assignment left, also on layers no point uses any more.
TEST_F(InternalNetsTest, StaleNetsAreClearedAndANetWithoutPointsHasNone)
{
    CExternalNetPt* pt = Point("X", 0, 0);  // no copper at all
    CExternalNet* empty = m_nets->AppendNet(StringId("E"));
    empty->internalNet = StringId("stale");
    empty->split = true;
    ASSERT_TRUE(m_nets->AssignInternalNets());
    EXPECT_EQ(pt->internalNet, 0u);
    EXPECT_EQ(empty->internalNet, 0u);
    EXPECT_FALSE(empty->split);
    EXPECT_EQ(Net("X")->internalNet, 0u);
}

TEST_F(InternalNetsTest, DataOnLayerAndPointCounts)
{
    m_inner->ID = 7;
    Point("X", 0, 0, ExNetThrough);
    Point("X", 10, 0, ExNetInner, 7);
    struct {
        CLayer* layer;
        bool data;
        int count;
    } cases[] = {{m_top, true, 1}, {m_bottom, true, 1}, {m_inner, true, 1}, {m_nc, false, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(m_nets->HasDataOnLayer(*c.layer), c.data) << c.layer->GetNumber();
        EXPECT_EQ(m_nets->CountPointsOnLayer(*c.layer), c.count) << c.layer->GetNumber();
    }
    m_inner->ID = 8;
    EXPECT_FALSE(m_nets->HasDataOnLayer(*m_inner));
    EXPECT_EQ(m_nets->CountPointsOnLayer(*m_inner), 0);
}

TEST_F(InternalNetsTest, TouchingAnInternalNetLooksAtPointsOnlyWhenSplit)
{
    Point("X", 0, 0)->internalNet = StringId("A");
    Point("X", 10, 0)->internalNet = StringId("B");
    CExternalNet* x = Net("X");
    x->internalNet = StringId("A");
    EXPECT_FALSE(x->TouchesInternalNet(0));
    EXPECT_TRUE(x->TouchesInternalNet(StringId("A")));
    EXPECT_FALSE(x->TouchesInternalNet(StringId("B")));
    x->split = true;
    EXPECT_TRUE(x->TouchesInternalNet(StringId("B")));
    EXPECT_FALSE(x->TouchesInternalNet(StringId("C")));
    x->internalNet = 0;
    EXPECT_FALSE(x->TouchesInternalNet(0));
}

TEST_F(InternalNetsTest, LegalShortPairsIgnoreTheLocation)
{
    auto shortOf = [&](std::vector<const char*> names) {
        auto s = std::make_unique<CLegalNetShort>();
        s->location = TPt<int>(123, 456);
        for (const char* n : names)
            s->nets.push_back(StringId(n));
        m_nets->LegalShorts().push_back(std::move(s));
    };
    shortOf({"X", "Y"});
    shortOf({"X", "Z", "W"});
    struct {
        const char *a, *b;
        bool legal;
    } cases[] = {{"X", "Y", true}, {"Y", "X", true}, {"X", "W", true}, {"Z", "W", true},
                 {"Y", "Z", false}, {"Y", "W", false}, {"Q", "X", false}};
    for (const auto& c : cases)
        EXPECT_EQ(m_nets->IsLegalShortPair(StringId(c.a), StringId(c.b)), c.legal) << c.a << ":" << c.b;
}

TEST_F(InternalNetsTest, SideExtentsTakeTheSideAndThroughPoints)
{
    Point("X", 50, 60, ExNetBottom);
    Point("X", 10, 20, ExNetTop);
    Point("X", -5, 90, ExNetThrough);
    Point("X", 30, -40, ExNetTop);
    const CExternalNet* x = Net("X");
    EXPECT_EQ(x->GetSideExtents(ExNetTop), TRct<int>(-5, -40, 30, 90));
    EXPECT_EQ(x->GetSideExtents(ExNetBottom), TRct<int>(-5, 60, 50, 90));
    EXPECT_EQ(x->GetSideExtents(ExNetInner), TRct<int>(-5, 90, -5, 90));
    CExternalNet* lone = m_nets->AppendNet(StringId("L"));
    EXPECT_EQ(lone->GetSideExtents(ExNetTop), TRct<int>(0, 0, 0, 0));
}

}  // namespace

namespace {

// The assignment builds the drill data itself: a plated barrel's net reaches an inner point
// through unnamed inner copper.
TEST_F(InternalNetsTest, DrillsCarryTheNetToInnerLayers)
{
    Tool(1, 30000);
    Drill(0, 0);
    m_nc->GetLastItem()->SetNet(StringId("V"));
    NamedPad(m_top, 300000, 0, "A");
    Draw(m_inner, 0, 0, 300000, 300000);
    m_inner->ID = 5;
    CExternalNetPt* pt = Point("X", 300000, 300000, ExNetInner, 5);
    CExternalNetPt* top = Point("X", 300000, 0);
    ASSERT_TRUE(m_nets->AssignInternalNets());
    EXPECT_EQ(Text(top->internalNet), "A");
    EXPECT_EQ(Text(pt->internalNet), "V");
    EXPECT_EQ(Text(Net("X")->internalNet), "V");  // the net's first point
    EXPECT_TRUE(Net("X")->split);
}

}  // namespace
