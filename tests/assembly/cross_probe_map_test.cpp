// The cross-probe layer map: built from film records and by defaults, its emptiness, and its
// section text read back, bare names as quoted ones.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "assembly/parts/CrossProbeLayerMap.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Gives each test a current layer table whose first three layers are TOP, GND2 and BOTTOM, with
// matching types. The maps built from it hold their entries in that order, so map[0] to map[2] are
// those layers.
class CrossProbeMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        const struct {
            const char* name;
            int type;
        } layers[] = {{"TOP", LT_TOP}, {"GND2", LT_INNER}, {"BOTTOM", LT_BOTTOM}};
        for (int n = 0; n < 3; ++n) {
            // Name and type are both set, since film records are matched by layer name and the
            // defaults depend on what kind of layer it is.
            m_table->GetLayer(n)->LyrName = layers[n].name;
            m_table->GetLayer(n)->Type = layers[n].type;
        }
    }
    void TearDown() override
    {
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignLayers(nullptr);
    }
    // Map entries refer to a layer by its ID, not by its index in the table.
    uint32_t Id(int n) const { return static_cast<uint32_t>(m_table->GetLayer(n)->ID); }

    pxtest::TempFolder m_folder{"cross-probe-map"};
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
};

TEST_F(CrossProbeMapTest, DefaultsTakeOnlyWhatTheCadSideListed)
{
    // Names come only from this list: PIN/TOP is not in it, so the top layer gets ETCH/TOP alone.
    const CrossProbeLayerMap map = CrossProbeDefaultMap(*m_table, {"ETCH/TOP", "ETCH/GND2", "PIN/BOTTOM"});
    // Guards the three indexed reads below; the map may hold more entries than these.
    ASSERT_GE(map.size(), 3u);
    EXPECT_EQ(map[0].cadLayers, (std::vector<std::string>{"ETCH/TOP"}));
    EXPECT_EQ(map[1].cadLayers, (std::vector<std::string>{"ETCH/GND2"}));
    EXPECT_EQ(map[2].cadLayers, (std::vector<std::string>{"PIN/BOTTOM"}));
    EXPECT_FALSE(CrossProbeLayerMapIsEmpty(map, *m_table));
}

TEST_F(CrossProbeMapTest, AutoMapByFilmNameAndEmptiness)
{
    const CrossProbeLayerMap none = CrossProbeAutoMap(*m_table, {});
    EXPECT_GE(none.size(), 3u);  // one entry per layer in use, without names
    EXPECT_TRUE(CrossProbeLayerMapIsEmpty(none, *m_table));
    // Film TOP goes to the layer of the same name with all its CAD layers, in order. No layer is
    // called X, and the TOP entry must not pick up that film's names.
    const CrossProbeLayerMap map = CrossProbeAutoMap(*m_table, {{"TOP", {"ETCH/TOP", "PIN/TOP"}}, {"X", {"ETCH/X"}}});
    EXPECT_EQ(map[0].cadLayers, (std::vector<std::string>{"ETCH/TOP", "PIN/TOP"}));
    // An entry of a layer that is gone does not count.
    EXPECT_TRUE(CrossProbeLayerMapIsEmpty({{999999, false, {"ETCH/TOP"}}}, *m_table));
}

TEST_F(CrossProbeMapTest, SectionTextReadsBack)
{
    // The three entries cover a name mapped twice, a layer with no names and an ID the table does
    // not have. The first two must survive the round trip unchanged, duplicate included.
    const CrossProbeLayerMap map = {{Id(0), false, {"ETCH/TOP", "ETCH/TOP"}}, {Id(2), false, {}}, {999999, false, {"A/B"}}};
    const std::string text = WriteCrossProbeLayerMap(map, *m_table);
    const CrossProbeLayerMap back = ReadCrossProbeLayerMap(text + "$End\n");
    // The entry of a missing layer is not saved.
    EXPECT_EQ(back, (CrossProbeLayerMap{map[0], map[1]}));
    // Here the first $End closes the layer's block and the second the section around it.
    const CrossProbeLayerMap bare = ReadCrossProbeLayerMap("\t$LayerMap\t" + std::string("a") + "\n\t\tETCH/TOP\n\t$End\n$End\n");
    ASSERT_EQ(bare.size(), 1u);
    // The layer ID is read as hexadecimal, so the text "a" gives 10.
    EXPECT_EQ(bare[0].layerId, 0xau);
    EXPECT_EQ(bare[0].cadLayers, (std::vector<std::string>{"ETCH/TOP"}));
}

}  // namespace
