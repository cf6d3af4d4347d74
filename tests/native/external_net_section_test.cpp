// The design's external nets in the design file: written, read back onto the External Net layer,
// a damaged section dropped alone, and the physical nets of IPC-2581 designs.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "DesignTableFixture.h"
#include "io/native/DesignContext.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/Netlist.h"
#include "model/UserProp.h"
#include "netlist/external/ExternalNets.h"

namespace {

// Runs the section through the main layer table and the global set of external nets. Both are
// shared state, so each test has to begin and end with them cleared.
class ExternalNetSectionFileTest : public DesignTableFixture {
protected:
    ExternalNetSectionFileTest() : DesignTableFixture("exnets") {}
    void SetUp() override
    {
        DesignTableFixture::SetUp();
        SetNetlist(&ExternalNetsProvider());
        Fresh();
    }
    void TearDown() override
    {
        // The nets are deleted while their provider is still registered, and the base fixture
        // comes down last.
        DeleteExternalNets();
        SetNetlist(nullptr);
        DesignTableFixture::TearDown();
    }
    // Resets the main table in place and returns it; no second table is made. A reference taken
    // earlier therefore refers to the emptied design, and text or numbers wanted from the old one
    // must be copied out before this call.
    CLayerTable& Fresh()
    {
        DeleteExternalNets();
        CLayerTable& d = *GetMainLayerTable();
        d.Reset(0);
        d.InitAllLayers(false);
        d.GetLayer(0)->Type = LT_TOP;
        d.GetLayer(1)->Type = LT_BOTTOM;
        return d;
    }
    // Changes the first occurrence alone. If the text is missing the test is marked as failed and
    // the input comes back unchanged, so a change in the written format shows up here and not as a
    // puzzling later result.
    static std::string Replace(std::string text, const std::string& from, const std::string& to)
    {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    }
};

TEST_F(ExternalNetSectionFileTest, ExternalNetsGoRoundThroughTheDesignFile)
{
    CLayerTable& design = *GetMainLayerTable();
    const std::string without = DesignFileText(NewContext(design));
    // A design without external nets still writes the section, with nothing between its two lines.
    // The tests that put in a body of their own rely on this exact form.
    EXPECT_NE(without.find("$ExternalNetData\n$End\n"), std::string::npos);

    CExternalNets* nets = CreateExternalNets();
    auto pt = std::make_unique<CExternalNetPt>();
    pt->location = TPt<int>(1000, 2000);
    pt->side = ExNetTop;
    pt->padWidth = 5000;
    pt->layerId = design.GetLayer(0)->ID;
    nets->AddPt(std::move(pt), StringId("NET \"ONE\""));
    // The nets live apart from the layer that displays them: the layer gets its type first, then
    // BuildExternalNetLayer makes its items from the points.
    CLayer* layer = design.GetFreeLayer(true);
    layer->SetType(LT_EXTERNAL_NET, false);
    ASSERT_TRUE(BuildExternalNetLayer(*nets, *layer));
    // Kept as a plain number, because Fresh below resets the table this layer belongs to.
    const int layerNumber = layer->GetNumber();
    const std::string first = DesignFileText(NewContext(design));
    EXPECT_NE(first.find("$ExternalNetData\n"), std::string::npos);
    // The net name contains quotes, which are written with a backslash before each.
    EXPECT_NE(first.find("E \"NET \\\"ONE\\\"\" \"\" N\n"), std::string::npos) << first;

    CLayerTable& back = Fresh();
    ASSERT_EQ(ReadDesignText(NewContext(back), first), 1);
    ASSERT_NE(GetExternalNets(), nullptr);
    ASSERT_EQ(GetExternalNets()->Nets().size(), 1u);
    EXPECT_NE(GetExternalNets()->FindNet(StringId("NET \"ONE\"")), nullptr);
    CLayer* exLayer = back.FindLayerByType(LT_EXTERNAL_NET);
    ASSERT_NE(exLayer, nullptr);
    EXPECT_EQ(exLayer->GetNumber(), layerNumber);
    // The one point gives one item, and that item carries the point's net name.
    EXPECT_EQ(exLayer->CountItems(true, ITEM_LIST_END), 1);
    EXPECT_EQ(exLayer->GetItem(0)->GetNet(), StringId("NET \"ONE\""));
}

TEST_F(ExternalNetSectionFileTest, HeaderAndEndAloneGiveAnEmptyLayer)
{
    CLayerTable& design = *GetMainLayerTable();
    design.GetLayer(2)->SetType(LT_EXTERNAL_NET, false);
    // The header line is what separates a present but empty set of nets from a design with none:
    // with it, GetExternalNets is not null and its list is empty.
    const std::string text = Replace(DesignFileText(NewContext(design)), "$ExternalNetData\n$End\n",
                                     "$ExternalNetData\n0 0 0 0 0 -1\n$End\n");
    CLayerTable& back = Fresh();
    ASSERT_EQ(ReadDesignText(NewContext(back), text), 1);
    ASSERT_NE(GetExternalNets(), nullptr);
    EXPECT_TRUE(GetExternalNets()->Nets().empty());
    ASSERT_NE(back.FindLayerByType(LT_EXTERNAL_NET), nullptr);
    EXPECT_EQ(back.FindLayerByType(LT_EXTERNAL_NET)->CountItems(true, ITEM_LIST_END), 0);
}

TEST_F(ExternalNetSectionFileTest, DamagedSectionCostsOnlyTheExternalNets)
{
    CLayerTable& design = *GetMainLayerTable();
    design.GetLayer(2)->SetType(LT_EXTERNAL_NET, false);
    // Net A is well formed and stands before the unknown WHAT line, so the test shows that a
    // section is dropped as a whole and not kept up to the damage.
    const std::string text = Replace(DesignFileText(NewContext(design)), "$ExternalNetData\n$End\n",
                                     "$ExternalNetData\n0 0 0 0 0 -1\nE \"A\" \"\" N\nWHAT\n$End\n");
    CLayerTable& back = Fresh();
    // The read still returns 1: a broken section does not fail the design around it.
    ASSERT_EQ(ReadDesignText(NewContext(back), text), 1);
    EXPECT_EQ(GetExternalNets(), nullptr);
    EXPECT_EQ(back.GetLayer(0)->Type, LT_TOP);
}

// The section is added after a complete saved design. Its P line names the layer \"TOP\", so the
// first layer is given that name before saving.
TEST_F(ExternalNetSectionFileTest, PhysicalNetsBecomeExternalNetsReadInHexadecimal)
{
    CLayerTable& design = *GetMainLayerTable();
    design.GetLayer(0)->SetLyrName("TOP");
    const std::string phy = "$PhyNetData \"G\" N\nN \"SIG\"\n"
                            "P 64 c8 Round 1f4 0 \"TOP\" \" \" \" \" \"NET_SHORT = SIG:GND\" 1a N Y N Y 0 0 3\n$End\n";
    const std::string text = DesignFileText(NewContext(design)) + phy;
    CLayerTable& back = Fresh();
    ASSERT_EQ(ReadDesignText(NewContext(back), text), 1);
    CExternalNets* nets = GetExternalNets();
    ASSERT_NE(nets, nullptr);
    CExternalNet* sig = nets->FindNet(StringId("SIG"));
    ASSERT_NE(sig, nullptr);
    ASSERT_EQ(sig->points.size(), 1u);
    const CExternalNetPt& p = *sig->points[0];
    // The numbers are hexadecimal: 1a is 26, 64 c8 is the location (100, 200) and 1f4 is a pad
    // width of 500.
    EXPECT_EQ(p.numberA, 26);
    EXPECT_EQ(p.location, TPt<int>(100, 200));
    EXPECT_EQ(p.padWidth, 500);
    EXPECT_EQ(p.side, ExNetTop);
    EXPECT_TRUE(p.accessFlag2);  // N inverted
    EXPECT_TRUE(p.flagA);
    EXPECT_TRUE(p.accessFlag1);
    EXPECT_EQ(p.numberB, 3);
    EXPECT_TRUE(p.physicalNet);
    // Comes from the NET_SHORT text in the P line, which pairs SIG with GND.
    EXPECT_EQ(nets->LegalShorts().size(), 1u);
    CLayer* layer = back.FindLayerByType(LT_EXTERNAL_NET);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->LyrName, "IPC2581 PhyNet");
    // Saved again, the points are P2 records of the external-net section.
    const std::string again = DesignFileText(NewContext(back));
    EXPECT_NE(again.find("P2 "), std::string::npos);
    // The physical section is read but not written again; its points live on as external nets, so
    // a further save does not hold them twice.
    EXPECT_EQ(again.find("$PhyNetData"), std::string::npos);
}


// A block is loaded beside the current design, so its nets must land in the context and leave the
// global set alone.
TEST_F(ExternalNetSectionFileTest, ABlockReadsItsExternalNetsAsideWithApertures)
{
    CLayerTable& design = *GetMainLayerTable();
    CExternalNets* nets = CreateExternalNets();
    auto pt = std::make_unique<CExternalNetPt>();
    pt->location = TPt<int>(1000, 2000);
    pt->side = ExNetTop;
    pt->padWidth = 5000;
    nets->AddPt(std::move(pt), StringId("B1"));
    // With a height of its own this pad is a rectangle of 4000 by 2000, while the first point,
    // with a width alone, is round. The two shapes are checked through their apertures below.
    auto rect = std::make_unique<CExternalNetPt>();
    rect->location = TPt<int>(3000, 2000);
    rect->side = ExNetTop;
    rect->padWidth = 4000;
    rect->padHeight = 2000;
    nets->AddPt(std::move(rect), StringId("B1"));
    CLayer* layer = design.GetFreeLayer(true);
    layer->SetType(LT_EXTERNAL_NET, false);
    ASSERT_TRUE(BuildExternalNetLayer(*nets, *layer));
    const std::string path = m_folder.Path() + "/block.prdx";
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before it is loaded. Binary mode keeps the line ends as written.
    std::ofstream(path, std::ios::binary) << DesignFileText(NewContext(design));

    // The current design has nets of its own, which the block leaves alone.
    Fresh();
    CreateExternalNets()->AppendNet(StringId("MINE"));
    CDesignFileContext block(GetMainLayerTable());
    ASSERT_TRUE(LoadDesignBlock(block, path, false));
    ASSERT_NE(GetExternalNets(), nullptr);
    EXPECT_NE(GetExternalNets()->FindNet(StringId("MINE")), nullptr);
    // Nets are missing from the global set when they went to the block, and MINE above shows that
    // the set was not replaced either.
    EXPECT_EQ(GetExternalNets()->FindNet(StringId("B1")), nullptr);
    ASSERT_NE(block.blockExternalNets, nullptr);
    const CExternalNet* b1 = block.blockExternalNets->FindNet(StringId("B1"));
    ASSERT_NE(b1, nullptr);
    ASSERT_EQ(b1->points.size(), 2u);
    // The points' D-codes refer to the block's own aperture list, so they are looked up through
    // the context's table and not in the current design.
    CApertureList& aps = *block.Table().GetApertureList();
    const CAperture* round = aps.GetAt(b1->points[0]->layerDCode);
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->GetShapeType(), ApShapeRound);
    EXPECT_EQ(round->GetWidth(), 5000);
    // The use count shows that the point holds the aperture; at zero it would count as unused.
    EXPECT_GE(round->GetUseCount(), 1);
    const CAperture* r = aps.GetAt(b1->points[1]->layerDCode);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetShapeType(), ApShapeRectangle);
    EXPECT_EQ(r->GetHeight(), 2000);
    // Nothing of the section is kept as text for the block.
    EXPECT_EQ(block.Kept().sections.count("$ExternalNetData"), 0u);
}


TEST_F(ExternalNetSectionFileTest, PadsUnderPhysicalNetPointsAreTagged)
{
    CLayerTable& design = *GetMainLayerTable();
    design.GetLayer(0)->SetLyrName("TOP");
    CApertureList& aps = *design.GetApertureList();
    aps.SetAperture(10, aps.CreateAperture(ApShapeRound, 500, 500, 0, -1));
    // The first flash lies exactly under the point read below, 64 c8 being (100, 200). The second
    // is on the same layer with the same aperture but far away, so position alone decides which
    // one is tagged.
    ASSERT_TRUE(design.GetLayer(0)->AddFlash(TPt<int>(100, 200), 10, 0, 0, 0, false));
    ASSERT_TRUE(design.GetLayer(0)->AddFlash(TPt<int>(5000, 200), 10, 0, 0, 0, false));
    const std::string phy = "$PhyNetData \"G\" N\nN \"SIG\"\n"
                            "P 64 c8 Round 1f4 0 \"TOP\" \" \" \" \" \" \" 0 N Y N Y 0 0 3\n$End\n";
    const std::string text = DesignFileText(NewContext(design)) + phy;
    CLayerTable& back = Fresh();
    ASSERT_EQ(ReadDesignText(NewContext(back), text), 1);
    ASSERT_NE(GetExternalNets(), nullptr);
    const CExternalNet* sig = GetExternalNets()->FindNet(StringId("SIG"));
    ASSERT_NE(sig, nullptr);
    const CDbItem* under = back.GetLayer(0)->GetItem(0);
    ASSERT_NE(under, nullptr);
    ASSERT_TRUE(CarriesExNetUniqueId(*under));
    // Pad and point are tied together by the same number. It must also be other than 0, or two
    // values that were never set would compare as equal.
    EXPECT_EQ(under->GetPropertyList()->Find(ExNetUniqueIdPropName())->GetInteger(), sig->points[0]->uniqueId);
    EXPECT_NE(sig->points[0]->uniqueId, 0);
    EXPECT_FALSE(CarriesExNetUniqueId(*back.GetLayer(0)->GetItem(1)));
}

TEST_F(ExternalNetSectionFileTest, ItemsGivenForTheExternalNetLayerAreSaidAndNotRead)
{
    // The save writes the layer's nets, never its items: items read onto it would be lost.
    CLayerTable& design = *GetMainLayerTable();
    CExternalNets* nets = CreateExternalNets();
    auto pt = std::make_unique<CExternalNetPt>();
    pt->location = TPt<int>(1000, 2000);
    pt->side = ExNetTop;
    pt->padWidth = 5000;
    pt->layerId = design.GetLayer(0)->ID;
    nets->AddPt(std::move(pt), StringId("SIG"));
    CLayer* layer = design.GetLayer(2);
    layer->SetType(LT_EXTERNAL_NET, false);
    ASSERT_TRUE(BuildExternalNetLayer(*nets, *layer));
    const std::string saved = DesignFileText(NewContext(design));
    // A flash, a polygon with a void, a draw and a mill path on layer 3.
    const std::string items = "$LayerData\nL3\nA10\nD1\n3e8 7d0\nD4\n4 1 0\n0 0 N\n64 0 N\n64 64 N\n0 64 N\n"
                              "3 1 1\n1 1 N\n2 1 N\n2 2 N\nD2\n0 0 3e8 3e8\nT1\nD15\n"
                              "0 0 0 N N 0 0 0 0 0.0 N N N N Y -1\n";
    struct Case {
        const char* what;
        bool withNets;
        // The one item with nets is the point's own, rebuilt from the section. Items from
        // $LayerData would raise either count.
        int items;
    } const cases[] = {{"with its nets", true, 1}, {"without nets", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = Replace(saved, "$LayerData\n", items);
        // 17 is the length of \"$ExternalNetData\" plus its line end. The text is kept up to
        // there, the body is dropped, a new $End closes the section, and the rest follows from
        // $NCOrderLists.
        if (!c.withNets)
            text = text.substr(0, text.find("$ExternalNetData\n") + 17) + "$End\n" +
                text.substr(text.find("$NCOrderLists\n"));
        CLayerTable& back = Fresh();
        ASSERT_EQ(ReadDesignText(NewContext(back), text), 1);
        CLayer* exLayer = back.FindLayerByType(LT_EXTERNAL_NET);
        ASSERT_NE(exLayer, nullptr);
        EXPECT_EQ(exLayer->CountItems(true, ITEM_LIST_END), c.items);
        bool said = false;
        for (const auto& e : LogEntries())
            said = said || e.text.find("Items of External Net layer 3 at line ") == 0;
        EXPECT_TRUE(said);
        const std::string first = DesignFileText(NewContext(back));
        CLayerTable& again = Fresh();
        ASSERT_EQ(ReadDesignText(NewContext(again), first), 1);
        // What was dropped must stay dropped: the first save is already in its final form, and
        // reading it once more changes nothing.
        EXPECT_EQ(DesignFileText(NewContext(again)), first);
    }
}

}  // namespace
