// Drill hits and opposite pads of through-hole parts found by window: the nearest item meeting the
// square (its edges both sides), the first of equals, the drill layer with the most hits, and the
// same answers with and without a run's indexes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/parts/ThroughHoleSearch.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class ThroughHoleSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(true);
            m_apertures->SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
        SetDesignApertureList(m_apertures.get());
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        bottom = Layer(1, LT_BOTTOM);
    }
    void TearDown() override
    {
        m_table.reset();
        SetDesignApertureList(nullptr);
        ResetSession();
        SetDesignLayers(nullptr);
    }
    CLayer* Layer(int index, int type)
    {
        CLayer* layer = m_table->GetLayer(index);
        layer->Type = type;
        return layer;
    }
    void Flash(int x, int y)
    {
        CDbFlash flash(TPt<int>(x, y), 10);
        ASSERT_TRUE(bottom->AddItem(&flash, 0, false, false));
    }
    static void Drill(CLayer* layer, int x, int y)
    {
        CDbDrill hit(TPt<int>(x, y), 1);
        ASSERT_TRUE(layer->AddItem(&hit, 0, false, false));
    }
    // The x of the flash found, or -1.
    int FoundX(const TPt<int>& at, int size)
    {
        const CDbItem* item = NearestItemInSquare(*bottom, false, at, size);
        return item ? item->GetLocation().x : -1;
    }

    pxtest::TempFolder m_folder{"through_hole_search"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    CLayer* bottom = nullptr;
};

TEST_F(ThroughHoleSearchTest, TheNearestItemMeetingTheSquareIsFoundWithAndWithoutARun)
{
    Flash(10000, 0);
    Flash(12000, 0);
    Flash(8000, 0);  // as near to 10000 as 12000 but later in the layer
    Flash(0, 50000);
    struct Case {
        TPt<int> at;
        int size;
        int x;
    } const cases[] = {
        {{10100, 0}, 2540, 10000},
        {{11000, 0}, 2540, 10000},  // 12000 as near: the first of equals
        {{10000, 1270}, 2540, 10000},  // a flash's extents here are its point: on the square's edge
        {{10000, 1271}, 2540, -1},
        {{0, 48730}, 2540, 0},
        {{0, 48729}, 2540, -1},
        {{30000, 0}, 2540, -1},
        {{30000, 0}, 50000, 12000},
    };
    for (const bool run : {false, true}) {
        std::unique_ptr<CThroughHoleRun> scope = run ? std::make_unique<CThroughHoleRun>() : nullptr;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (run ? "run " : "") << c.at.x << "," << c.at.y << " size " << c.size);
            EXPECT_EQ(FoundX(c.at, c.size), c.x);
        }
    }
}

TEST_F(ThroughHoleSearchTest, TheDrillLayerWithTheMostHitsInTheBoxIsChosen)
{
    CLayer* first = Layer(4, LT_NC);
    CLayer* second = Layer(5, LT_NC);
    Layer(6, LT_NC);  // no hits: never chosen
    Drill(first, 0, 0);
    Drill(first, 90000, 0);
    Drill(second, 10000, 0);
    Drill(second, 20000, 0);
    struct Case {
        TRct<int> box;
        CLayer* layer;
    } const cases[] = {
        {TRct<int>(5000, -10, 25000, 10), second},
        {TRct<int>(-10, -10, 10, 10), first},
        {TRct<int>(-10, -10, 10000, 10), first},  // one each: the first of equals
        {TRct<int>(500000, 500000, 600000, 600000), first},  // none in the box: the first with hits
        {TRct<int>::Empty(), first},
    };
    for (const bool run : {false, true}) {
        std::unique_ptr<CThroughHoleRun> scope = run ? std::make_unique<CThroughHoleRun>() : nullptr;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (run ? "run " : "") << c.box.x1 << "," << c.box.y1 << "," << c.box.x2);
            EXPECT_EQ(DrillLayerForBox(*m_table, c.box), c.layer);
        }
    }
    // A hit without a tool size is its point: 3000 away it is on the edge of a 6000 square.
    EXPECT_EQ(NearestItemInSquare(*second, true, TPt<int>(17000, 0), 5998), nullptr);
    const CDbItem* hit = NearestItemInSquare(*second, true, TPt<int>(17000, 0), 6000);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->GetExtents().x1, 20000);
}

TEST_F(ThroughHoleSearchTest, WithoutDrillLayersNoneIsChosen)
{
    EXPECT_EQ(DrillLayerForBox(*m_table, TRct<int>(0, 0, 10, 10)), nullptr);
    Layer(4, LT_NC);
    EXPECT_EQ(DrillLayerForBox(*m_table, TRct<int>(0, 0, 10, 10)), nullptr);
}

}  // namespace
