// Which drill sits under a flash, duplicate drills, and the plated-drill association of a pass.
#include "NcLayerFixture.h"

#include <array>

#include "analysis/AnalysisSetup.h"
#include "apertures/ApShapes.h"
#include "layers/LayerSet.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/MillRout.h"
#include "nc/DrillData.h"
#include "nc/DrillLookup.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"

namespace {

class DrillLookupTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        SetNcItems(&ProgramNcItemKinds());
        SetMillRouts(&ProgramMillRouts());
        m_table = NewTable();
        SetCurrentLayerTable(m_table);
        m_top = m_table->GetLayer(0);
        m_top->Type = LT_TOP;
        m_nc = m_table->GetLayer(3);
        m_nc->Type = LT_NC;
        for (auto [number, size] : {std::pair{1, 1000}, {2, 300}, {3, 500}})
            m_nc->GetNCToolTable()->AddSimpleTool(number, NC_TOOL_DRILL, size, NC_USAGE_BOTH, 0);
        Apertures().SetAperture(10, new CApRound(40000));
    }
    void TearDown() override
    {
        SetCurrentLayerTable(nullptr);
        SetPassDrillDataSource(nullptr);
        SetMillRouts(nullptr);
        NcLayerTest::TearDown();
    }
    CDbItem* AddFlash(int x, int y)
    {
        EXPECT_TRUE(m_top->AddFlash(TPt<int>(x, y), 10, 0, 0, 0, false));
        return m_top->GetItem(static_cast<int>(m_top->GetSlotCount()) - 1);
    }
    CDbItem* AddDrill(int x, int y, int tool, int plating = 1)
    {
        EXPECT_TRUE(m_nc->AddDrill(TPt<int>(x, y), tool, plating, 0, 0, 0, false));
        return m_nc->GetItem(static_cast<int>(m_nc->GetSlotCount()) - 1);
    }
    // The through drill data of the NC layer.
    std::unique_ptr<CDrillData> Build()
    {
        auto data = std::make_unique<CDrillData>(m_table);
        data->keepExtra = true;
        tagNETLIST_SETTINGS settings;
        settings.DrillLayer = 3;
        EXPECT_EQ(data->Build(&settings), 1);
        return data;
    }

    CLayerTable* m_table = nullptr;
    CLayer* m_top = nullptr;
    CLayer* m_nc = nullptr;
};

TEST_F(DrillLookupTest, FlashOnADrill)
{
    CDbItem* centred = AddFlash(0, 0);
    CDbItem* offCentre = AddFlash(50000, 0);
    CDbItem* onNonPlated = AddFlash(100000, 0);
    CDbItem* apart = AddFlash(200000, 0);
    AddDrill(0, 0, 1);
    AddDrill(65000, 0, 3);  // under the pad, beyond the match tolerance of its centre
    AddDrill(100000, 0, 1, 0);  // non-plated
    std::unique_ptr<CDrillData> data = Build();
    tagDRILLDATAENTRY* e = data->GetEntry(0);
    CDrillLayerData lookup(m_table, *e);

    // Centred: found without the cell search (no index is built).
    const tagDRILLREC* r = lookup.FindPadDrill(centred);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->pt, TPt<int>(0, 0));
    EXPECT_TRUE(e->cells.empty());
    // A non-plated drill at the centre: none, and no search either.
    EXPECT_EQ(lookup.FindPadDrill(onNonPlated), nullptr);
    EXPECT_TRUE(e->cells.empty());
    // Off centre but under the pad: through the cell search.
    r = lookup.FindPadDrill(offCentre);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->pt, TPt<int>(65000, 0));
    EXPECT_FALSE(e->cells.empty());
    EXPECT_EQ(lookup.FindPadDrill(apart), nullptr);

    EXPECT_EQ(FindPadDrill(*data, centred), &e->points[0]);
    EXPECT_EQ(FindDrillRecord(*data, TPt<int>(100000, 0), 1), &e->points[2]);
    EXPECT_EQ(FindDrillRecord(*data, TPt<int>(100000, 0), 0), nullptr);  // the entry is a through one
    EXPECT_EQ(FindDrillRecord(*data, TPt<int>(100000, 0), -1), &e->points[2]);
    EXPECT_TRUE(lookup.SpansLayer(7));
}

TEST_F(DrillLookupTest, DuplicatesAreComparedWithTheirNeighbourOnly)
{
    struct Case {
        std::vector<std::array<int, 3>> drills;  // x, y, tool
        size_t kept;
    } cases[] = {
        // The first lies inside the third only (the second is far off in y): all stay.
        {{{0, 0, 2}, {100, 20000, 2}, {340, 0, 1}}, 3},
        // The first lies inside the second: the first goes.
        {{{0, 0, 2}, {100, 0, 1}, {5000, 0, 2}}, 2},
        // Equal and concentric: one goes.
        {{{0, 0, 1}, {0, 0, 1}}, 1},
    };
    for (const Case& c : cases) {
        m_nc->Clear(false);
        for (auto [x, y, tool] : c.drills)
            AddDrill(x, y, tool);
        std::unique_ptr<CDrillData> data = Build();
        RemoveDuplicateDrills(*data);
        EXPECT_EQ(data->GetEntry(0)->points.size(), c.kept) << c.drills.size();
    }
}

TEST_F(DrillLookupTest, PassAssociationLastsUntilRemoved)
{
    CDbItem* onDrill = AddFlash(0, 0);
    CDbItem* alone = AddFlash(300000, 0);
    CDbItem* drill = AddDrill(0, 0, 1);
    SetPassDrillDataSource(&NcPassDrillDataSource());
    CAnalysisPass pass;
    pass.layers = {0};
    pass.drillLayer = 3;
    AssociatePTHDrills(pass);
    EXPECT_EQ(GetPadDrillId(onDrill), drill->GetUniqueId());
    EXPECT_EQ(GetPadDrillId(alone), 0u);
    RemovePTHDrillIds(m_table);
    EXPECT_EQ(GetPadDrillId(onDrill), 0u);
}

TEST_F(DrillLookupTest, SpanningDrillNeedsTheSamePlace)
{
    CLayer* bottom = m_table->GetLayer(1);
    bottom->Type = LT_BOTTOM;
    CDbItem* a = AddFlash(0, 0);
    ASSERT_TRUE(bottom->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    CDbItem* b = bottom->GetItem(0);
    ASSERT_TRUE(bottom->AddFlash(TPt<int>(1, 0), 10, 0, 0, 0, false));
    CDbItem* shifted = bottom->GetItem(1);
    AddDrill(0, 0, 1);
    std::unique_ptr<CDrillData> data = Build();
    const tagDRILLREC* r = nullptr;
    EXPECT_TRUE(FindDrillSpanning(*data, a, b, &r));
    EXPECT_EQ(r, &data->GetEntry(0)->points[0]);
    EXPECT_FALSE(FindDrillSpanning(*data, a, shifted, &r));
}

}  // namespace
