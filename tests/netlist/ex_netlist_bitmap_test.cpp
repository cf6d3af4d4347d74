// The compare's netlist bitmap: every external-net point takes the named net of the copper under
// it, through unnamed copper and band seams, on the layers its side names, and beyond the colours
// the table starts with.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "NetlistDesignFixture.h"
#include "apertures/ApShapes.h"
#include "layers/LayerTable.h"
#include "netlist/external/ExNetlistBitmap.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/extract/NetlistBitmap.h"
#include "nc/DrillData.h"
#include "appsvc/LogList.h"
#include "platform/Settings.h"
#include "view/NetlistBitmapDraw.h"

namespace {

class ExNetlistBitmapTest : public ExternalNetsDesignTest {
protected:
    static void Name(CLayer* layer, const char* net)
    {
        if (net)
            layer->GetLastItem()->SetNet(StringId(net));
    }
    void NamedPad(CLayer* layer, int x, int y, const char* net, int dcode = 11)
    {
        Pad(layer, x, y, dcode);
        Name(layer, net);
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
    static std::string Internal(const CExternalNetPt* pt) { return pt->internalNet ? StringPtr(pt->internalNet) : ""; }
    bool Assign(CLayer* layer, CDrillData* drills = nullptr)
    {
        CExNetlistBitmap bitmap(*layer, drills);
        return bitmap.AssignExternalNets(*m_nets);
    }

};

TEST_F(ExNetlistBitmapTest, PointsTakeTheNamedNetOfTheCopperUnderThem)
{
    NamedPad(m_top, 0, 0, "A");
    Draw(m_top, 0, 0, 400000, 0);  // unnamed trace: the pad's net reaches its far end
    NamedPad(m_top, 0, 300000, "B");
    Draw(m_top, 200000, 300000, 400000, 300000);  // unnamed copper no net reaches
    CExternalNetPt* onPad = Point("X", 0, 0);
    CExternalNetPt* farEnd = Point("X", 400000, 0);
    CExternalNetPt* onB = Point("Y", 0, 300000);
    CExternalNetPt* unnamed = Point("Z", 300000, 300000);
    CExternalNetPt* bare = Point("Z", 200000, 150000);
    ASSERT_TRUE(Assign(m_top));
    EXPECT_EQ(Internal(onPad), "A");
    EXPECT_EQ(Internal(farEnd), "A");
    EXPECT_EQ(Internal(onB), "B");
    EXPECT_EQ(Internal(unnamed), "");
    EXPECT_EQ(Internal(bare), "");
    EXPECT_EQ(m_nets->FindNet(StringId("Y"))->internalNet, StringId("B"));
}

// A net's colours are given in order of first appearance; the count sets where fresh ones begin.
TEST_F(ExNetlistBitmapTest, NetColoursFollowTheLayerItems)
{
    NamedPad(m_top, 0, 0, "B");
    NamedPad(m_top, 200000, 0, "A");
    NamedPad(m_top, 400000, 0, "B");
    CExNetlistBitmap bitmap(*m_top, nullptr);
    EXPECT_EQ(bitmap.NetColours(), 2);
    EXPECT_EQ(bitmap.ColourOf(StringId("B")), 1u);
    EXPECT_EQ(bitmap.ColourOf(StringId("A")), 2u);
    EXPECT_EQ(bitmap.ColourOf(StringId("none")), 0u);
}

TEST_F(ExNetlistBitmapTest, AnUnnamedTraceCrossingBandSeamsCarriesTheNet)
{
    AppSettings().PutInt("Netlist", "Bands", 5);
    NamedPad(m_top, 0, 0, "A");
    Draw(m_top, 0, 0, 0, 2000000);
    Draw(m_top, 0, 2000000, 300000, 2000000);
    CExternalNetPt* top = Point("X", 300000, 2000000);
    ASSERT_TRUE(Assign(m_top));
    EXPECT_EQ(Internal(top), "A");
}

// Side 0 is looked for on Top and Bottom, 1 on Top, 3 on Bottom, 2 on the layer of its id only;
// a point not looked for keeps what it had.
TEST_F(ExNetlistBitmapTest, APointIsTakenOnlyOnTheLayersItsSideNames)
{
    m_inner->ID = 77;
    for (CLayer* layer : {m_top, m_bottom, m_inner})
        NamedPad(layer, 0, 0, layer == m_top ? "T" : layer == m_bottom ? "B" : "I");
    CExternalNetPt* through = Point("X", 0, 0, ExNetThrough);
    CExternalNetPt* top = Point("Y", 0, 0, ExNetTop);
    CExternalNetPt* bottom = Point("Z", 0, 0, ExNetBottom);
    CExternalNetPt* inner = Point("W", 0, 0, ExNetInner, 77);
    CExternalNetPt* otherInner = Point("V", 0, 0, ExNetInner, 78);
    struct {
        CLayer* layer;
        std::string through, top, bottom, inner;
    } cases[] = {
        {m_inner, "stale", "stale", "stale", "I"},
        {m_top, "T", "T", "stale", "I"},
        {m_bottom, "B", "T", "B", "I"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer->GetNumber());
        ASSERT_TRUE(Assign(c.layer));
        EXPECT_EQ(Internal(through), c.through);
        EXPECT_EQ(Internal(top), c.top);
        EXPECT_EQ(Internal(bottom), c.bottom);
        EXPECT_EQ(Internal(inner), c.inner);
        EXPECT_EQ(Internal(otherInner), "stale");
    }
}

TEST_F(ExNetlistBitmapTest, APlatedDrillColoursTheCopperOfALayerWithoutItsPad)
{
    Tool(1, 30000);
    Drill(0, 0);
    m_nc->GetLastItem()->SetNet(StringId("V"));
    NamedPad(m_top, 300000, 0, "A");  // gives the layer extents beyond the drill
    Draw(m_inner, 0, 0, 300000, 300000);  // unnamed trace from the barrel
    CExternalNetPt* pt = Point("X", 300000, 300000, ExNetInner, 5);
    m_inner->ID = 5;
    CDrillData drills(m_table);
    drills.keepExtra = true;
    drills.Build(&GetDesignEnv().Netlists[0]);
    ASSERT_GT(drills.GetCount(), 0);
    ASSERT_TRUE(Assign(m_inner, &drills));
    EXPECT_EQ(Internal(pt), "V");
}

TEST_F(ExNetlistBitmapTest, AnEmptyLayerIsNotRun)
{
    CExternalNetPt* pt = Point("X", 0, 0);
    EXPECT_FALSE(Assign(m_top));
    EXPECT_EQ(Internal(pt), "stale");
}

TEST_F(ExNetlistBitmapTest, AZeroSizeApertureIsWarnedOnceHoweverManyBandsItMeets)
{
    NamedPad(m_top, 0, 0, "A");
    Apertures().SetAperture(55, new CApRound(0));
    Pad(m_top, 300000, 0, 55);
    Name(m_top, "A");
    AppSettings().PutInt("Netlist", "Bands", 3);
    ASSERT_TRUE(Assign(m_top));
    int lines = 0;
    for (const tagBXLOG& e : LogEntries())
        lines += e.text == "Invalid D-Code 55 on layer 1.";
    EXPECT_EQ(lines, 1);
}

// More unnamed regions than the net count + 32,767 colours the table starts with.
TEST_F(ExNetlistBitmapTest, ManyUnnamedRegionsGrowTheColourTable)
{
    Apertures().SetAperture(20, new CApRound(5000));
    const int side = 190, pitch = 10000;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            Pad(m_top, i * pitch, j * pitch, 20);
    NamedPad(m_top, side * pitch + 50000, 0, "LAST");
    CExternalNetPt* last = Point("X", side * pitch + 50000, 0);
    CExternalNetPt* unnamed = Point("Y", 5 * pitch, 7 * pitch);
    ASSERT_TRUE(Assign(m_top));
    EXPECT_EQ(Internal(last), "LAST");
    EXPECT_EQ(Internal(unnamed), "");
}

}  // namespace
