// The nets of imported CAD data as external nets: through points over plated holes, the mapping of
// an imported file's layers onto the design's, and the conversion's replacement of the set.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ExternalNetFixture.h"
#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "netlist/NetFollowUps.h"
#include "netlist/external/ImportedNets.h"

namespace {

// Runs net conversion on small hand-built layer tables and checks the external nets that result.
// Flashes become points and draws become segments, either from the design's own layers or from an
// imported table whose layers are first matched to the design's. The fixture supplies the design
// and the two apertures that the flashes and draws refer to by number, and the helper here counts
// log entries whose text matches exactly, so a repeated warning shows up as a count above one.
int CountConvertLog(const std::string& text)
{
    int n = 0;
    for (const tagBXLOG& e : LogEntries())
        n += e.text == text ? 1 : 0;
    return n;
}

class ImportedNetsTest : public ExternalNetTest {
protected:
    void SetUp() override
    {
        ExternalNetTest::SetUp();
        // Aperture 11 is wider than it is high, so a swap of pad width and height would show in
        // the point made from it.
        m_design->GetApertureList()->SetAperture(10, new CApRound(1000));
        m_design->GetApertureList()->SetAperture(11, new CApRectangle(2000, 1000));
    }
};

TEST_F(ImportedNetsTest, FlashesOfOneNetOverOnePlatedHoleGiveOneThroughPoint)
{
    CLayer* nc = Layer(6);
    nc->Type = LT_NC;
    // The layer type alone is not relied on here: the netlist entry also names layer 6 as the
    // drill layer before the conversion runs.
    GetDesignEnv().Netlists[0].DrillLayer = 6;  // the design's drill layer
    // The tool has to exist before the next line sets its size and before the drill hit refers to
    // it as tool 1.
    ASSERT_NE(nc->GetNCTool(1), nullptr);
    nc->GetNCToolTable()->FindTool(1)->size = 500;
    ASSERT_TRUE(nc->AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false));
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, StringId("GND"), 0, false));
    ASSERT_TRUE(Layer(3)->AddFlash(TPt<int>(0, 0), 10, 0, StringId("GND"), 0, false));
    // No drill hit lies at x = 500000, so this pad has to stay a point on one side.
    ASSERT_TRUE(Layer(3)->AddFlash(TPt<int>(500000, 0), 11, 0, StringId("GND"), 0, false));
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(9000, 0), 10, 0, StringId("SIG"), 0, false));
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(9000, 0), 10, 0, 0, 0, false));  // no net
    // With a null table the conversion takes the design's own layers.
    ASSERT_TRUE(ConvertNetsToExternal(nullptr, 0));
    CExternalNets* nets = GetExternalNets();
    ASSERT_NE(nets, nullptr);
    CExternalNet* gnd = nets->FindNet(StringId("GND"));
    ASSERT_NE(gnd, nullptr);
    // Three GND flashes give two points: the pair at (0, 0) on layers 0 and 3 merges over the
    // hole, and the one at 500000 stays separate. The size is asserted first because the lines
    // below index both points.
    ASSERT_EQ(gnd->points.size(), 2u);
    EXPECT_EQ(gnd->points[0]->side, ExNetThrough);
    EXPECT_EQ(gnd->points[1]->side, ExNetBottom);
    EXPECT_EQ(gnd->points[1]->padWidth, 2000);
    EXPECT_EQ(gnd->points[1]->padHeight, 1000);
    // layerIndex counts from one, so Layer(3) is reported as 4.
    EXPECT_EQ(gnd->points[1]->layerIndex, 4);
    EXPECT_EQ(gnd->points[0]->reference, 0u);
    CExternalNet* sig = nets->FindNet(StringId("SIG"));
    ASSERT_NE(sig, nullptr);
    ASSERT_EQ(sig->segments.size(), 1u);
    EXPECT_EQ(sig->segments[0]->layerId, 0u);  // the design's own copper is not drawn again
    CLayer* layer = ExNetLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->LyrName, "External Net");
    // The two items match the two GND points; the SIG segment adds none.
    EXPECT_EQ(CountItems(layer), 2);
}

TEST_F(ImportedNetsTest, ImportedLayersMapByTypeNameWithoutCaseAndRank)
{
    MakeDesign(6);
    Layer(2)->SetLyrName("Signal2");
    CLayerTable* imported = NewTable();
    CLayer* top = imported->GetLayer(0);
    top->Type = LT_TOP;
    CLayer* a = imported->GetLayer(1);
    a->Type = LT_INNER;
    // Differs from the design's "Signal2" only in case. By rank this first inner layer would go to
    // Layer(1), so getting Layer(2) proves that the name is tried before the rank.
    a->SetLyrName("SIGNAL2");
    CLayer* b = imported->GetLayer(2);
    b->Type = LT_INNER;
    b->SetLyrName("<unnamed>");
    CLayer* silk = imported->GetLayer(3);
    silk->Type = LT_SILK_TOP;
    EXPECT_EQ(FindDesignLayerForImportLayer(*m_design, *top), Layer(0));
    EXPECT_EQ(FindDesignLayerForImportLayer(*m_design, *a), Layer(2));
    // Layer(2) was already the answer for the layer above, so a design layer can be matched by
    // more than one imported layer.
    EXPECT_EQ(FindDesignLayerForImportLayer(*m_design, *b), Layer(2));  // second inner layer by rank
    EXPECT_EQ(FindDesignLayerForImportLayer(*m_design, *silk), nullptr);
}

TEST_F(ImportedNetsTest, ForeignTableNetsLandOnMappedLayersAndAnUnmappedLayerWarnsOnce)
{
    CLayerTable* imported = NewTable();
    imported->GetLayer(0)->Type = LT_TOP;
    imported->GetLayer(1)->Type = LT_PLANE_POS;  // the design has no plane
    ASSERT_TRUE(imported->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, StringId("A"), 0, false));
    ASSERT_TRUE(imported->GetLayer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(10, 0), 10, 0, StringId("A"), 0, false));
    ASSERT_TRUE(imported->GetLayer(1)->AddFlash(TPt<int>(5, 0), 10, 0, StringId("B"), 0, false));
    // A second flash on the same unmapped layer, so that a warning given per item instead of per
    // layer would be counted twice.
    ASSERT_TRUE(imported->GetLayer(1)->AddFlash(TPt<int>(6, 0), 10, 0, StringId("B"), 0, false));
    imported->GetLayer(2)->Type = LT_SILK_TOP;
    ASSERT_TRUE(imported->GetLayer(2)->AddFlash(TPt<int>(7, 0), 10, 0, StringId("C"), 0, false));
    ASSERT_TRUE(imported->GetLayer(2)->AddFlash(TPt<int>(8, 0), 10, 0, StringId("C"), 0, false));
    ASSERT_TRUE(ConvertInternalNetsToExternal(imported));
    CExternalNets* nets = GetExternalNets();
    ASSERT_NE(nets, nullptr);
    ASSERT_NE(nets->FindNet(StringId("A")), nullptr);
    // The point carries the ID of the design layer, not that of the imported layer it came from.
    EXPECT_EQ(nets->FindNet(StringId("A"))->points[0]->layerId, Layer(0)->ID);
    EXPECT_EQ(nets->FindNet(StringId("A"))->segments[0]->layerId, Layer(0)->ID);
    // B has items only on the unmapped layer, so no empty net may be left behind for it.
    EXPECT_EQ(nets->FindNet(StringId("B")), nullptr);
    // The message numbers layers from one: index 1 in the imported table is "layer 2".
    EXPECT_EQ(CountConvertLog("Import layer 2:" + std::string(imported->GetLayer(1)->GetName()) +
                              " does not map to a design layer, ignoring external net data on it."),
              1);
    EXPECT_EQ(nets->FindNet(StringId("C")), nullptr);
    EXPECT_EQ(CountConvertLog("Import layer 3:" + std::string(imported->GetLayer(2)->GetName()) +
                              " does not map to a design layer, ignoring external net data on it."),
              1);
}

TEST_F(ImportedNetsTest, TableWithoutNetsKeepsTheExternalNets)
{
    CExternalNets* nets = CreateExternalNets();
    nets->AppendNet(StringId("KEEP"));
    // A table with no nets still counts as success, and the existing set must remain the same
    // object, which the pointer comparison below checks.
    ASSERT_TRUE(ConvertInternalNetsToExternal(NewTable()));
    ASSERT_EQ(GetExternalNets(), nets);
}

}  // namespace
