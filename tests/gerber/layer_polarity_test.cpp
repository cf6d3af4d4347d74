// Polarity levels of a layer: dark and clear items regrouped so that items which do not touch
// share a level, and the scratch layer that holds them level by level.
#include "apertures/ApShapes.h"
#include "io/gerber/LayerPolarity.h"
#include "layers/LayerFixture.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

class LayerPolarityTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
        Apertures().SetAperture(10, new CApRound(2000));
    }
    // A round dot of 2000 at x (dark or clear): a draw of no length, whose extents come from its
    // own aperture list.
    void Flash(int x, bool clear)
    {
        ASSERT_TRUE(m_layer->AddDraw(TPt<int>(x, 0), TPt<int>(x, 0), 10, clear ? uint32_t(IF_CLEAR) : 0u, 0, 0, false));
    }
    // The x of the items of each level.
    std::vector<std::vector<int>> Levels()
    {
        std::vector<std::vector<int>> out;
        for (const tagPOLARITYLEVEL& l : BuildPolarityLevels(*m_layer)) {
            out.emplace_back();
            for (const auto& item : l.items)
                out.back().push_back(item->GetLocation().x);
        }
        return out;
    }

    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
};

}  // namespace

TEST_F(LayerPolarityTest, LevelsFollowTheOverlaps)
{
    const struct {
        const char* name;
        std::vector<std::pair<int, bool>> items;  // x, clear
        std::vector<std::vector<int>> levels;
    } cases[] = {
        {"clears touching no dark item: one change",
         {{0, false}, {10000, true}, {20000, false}, {30000, true}},
         {{0, 20000}, {10000, 30000}}},
        {"dark A, clear B over A, dark C over B", {{0, false}, {1000, true}, {2000, false}}, {{0}, {1000}, {2000}}},
        {"dark C apart from B joins A", {{0, false}, {1000, true}, {50000, false}}, {{0, 50000}, {1000}}},
        {"only dark items", {{0, false}, {1000, false}}, {{0, 1000}}},
        {"a clear item first", {{0, true}, {1000, false}}, {{}, {0}, {1000}}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        for (auto [x, clear] : c.items)
            Flash(x, clear);
        EXPECT_EQ(Levels(), c.levels) << c.name;
    }
}

TEST_F(LayerPolarityTest, ScratchLayerHoldsTheLevelsInOrder)
{
    Flash(0, false);
    Flash(1000, true);
    Flash(50000, false);
    std::unique_ptr<CLayer> scratch = OptimizeLayerPolarity(*m_layer);
    ASSERT_NE(scratch, nullptr);
    EXPECT_TRUE(scratch->IsTemporary());
    std::vector<std::pair<int, bool>> got;
    for (int64_t i = 0; i < scratch->GetSlotCount(); ++i)
        if (const CItemSlot* s = scratch->GetSlot(i); s && s->HasLiveItem())
            got.emplace_back(s->item->GetLocation().x, s->item->IsClear());
    const std::vector<std::pair<int, bool>> want{{0, false}, {50000, false}, {1000, true}};
    EXPECT_EQ(got, want);
    // The layer itself is left as it was.
    EXPECT_EQ(m_layer->GetItem(1)->GetLocation().x, 1000);
}

TEST_F(LayerPolarityTest, PolygonsWithVoidsAreSplit)
{
    CDbPoly plane(0, 0, 100000, 100000);
    plane.GetOutline()->SetFlagBits(POLY_RASTER, true);
    auto v = std::make_unique<CPolygon>();
    for (TPt<int> p : {TPt<int>(40000, 40000), {60000, 40000}, {60000, 60000}, {40000, 60000}, {40000, 40000}})
        v->AddCrn(p);
    v->SetFlagBits(POLY_VOID | POLY_RASTER, true);
    plane.AddVoid(std::move(v));
    ASSERT_TRUE(m_layer->AddItem(&plane, 0, false, false));
    const std::vector<tagPOLARITYLEVEL> levels = BuildPolarityLevels(*m_layer);
    ASSERT_EQ(levels.size(), 1u);
    ASSERT_GE(levels[0].items.size(), 1u);
    double area = 0;
    for (const auto& item : levels[0].items) {
        EXPECT_EQ(static_cast<const CDbPoly&>(*item).GetVoidCount(), 0);
        area += item->GetArea();
    }
    EXPECT_NEAR(area, 1e10 - 4e8, 1e6);
}
