// Polygon nesting into voids: squares side by side, inside each other, three deep, touching from
// inside; holes cut for a flash inside a square.
#include <gtest/gtest.h>

#include <vector>

#include "apertures/ApShapes.h"
#include "fab/PolygonNesting.h"
#include "layers/LayerFixture.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

// Each test starts from a new table and works on its layer 0: Square() fills it, the nesting or
// hole cutting runs, and Polys() reads the layer again. The second reading is needed because a
// square that became a void is no longer an item of its own.
class PolygonNestingTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
    }
    void Square(int x1, int y1, int x2, int y2)
    {
        // p ends with this call, so a test gets its polygons from Polys() after the run. A failed
        // ASSERT here leaves just this helper; the test itself goes on.
        CDbPoly p(x1, y1, x2, y2);
        ASSERT_TRUE(m_layer->AddItem(&p, SLOT_INDEXED, false, false));
    }
    std::vector<CDbPoly*> Polys()
    {
        std::vector<CDbPoly*> out;
        m_layer->ResetBrowser(false);
        for (CDbItem* i = m_layer->BrowseNext(); i; i = m_layer->BrowseNext())
            if (i->GetType() == ITEM_POLY)
                out.push_back(static_cast<CDbPoly*>(i));
        return out;
    }

    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
};

TEST_F(PolygonNestingTest, SquaresByCase)
{
    const struct {
        const char* name;
        std::vector<std::vector<int>> squares;
        // The length of the list is also the number of polygons expected. In "three deep" three
        // squares leave two polygons: the outer one with the middle square as its void (1), and
        // the innermost as a polygon of its own (0).
        std::vector<int> voidsLeft;  // per polygon left, largest first
    } cases[] = {
        {"disjoint", {{0, 0, 100, 100}, {200, 0, 300, 100}}, {0, 0}},
        {"inside", {{0, 0, 1000, 1000}, {100, 100, 200, 200}}, {1}},
        {"three deep", {{0, 0, 3000, 3000}, {500, 500, 2500, 2500}, {1000, 1000, 2000, 2000}}, {1, 0}},
        {"touching from inside", {{0, 0, 1000, 1000}, {0, 100, 500, 500}}, {1}},
        {"one alone", {{0, 0, 100, 100}}, {0}},
    };
    for (const auto& c : cases) {
        // Without this the squares of the case before would nest with the new ones.
        m_layer->Clear(false);
        for (const auto& s : c.squares)
            Square(s[0], s[1], s[2], s[3]);
        EXPECT_TRUE(NestLayerPolygons(m_layer)) << c.name;
        std::vector<CDbPoly*> polys = Polys();
        ASSERT_EQ(polys.size(), c.voidsLeft.size()) << c.name;
        for (std::size_t i = 0; i < polys.size(); ++i) {
            EXPECT_EQ(polys[i]->GetVoidCount(), c.voidsLeft[i]) << c.name << " " << i;
            EXPECT_TRUE(polys[i]->IsRaster()) << c.name;
        }
    }
    EXPECT_FALSE(NestLayerPolygons(nullptr));
}

TEST_F(PolygonNestingTest, MiddleSquareIsTheVoidOfTheOuter)
{
    Square(1000, 1000, 2000, 2000);  // inner first: the order of the layer does not matter
    Square(0, 0, 3000, 3000);
    Square(500, 500, 2500, 2500);
    ASSERT_TRUE(NestLayerPolygons(m_layer));
    std::vector<CDbPoly*> polys = Polys();
    ASSERT_EQ(polys.size(), 2u);
    // Of the two polygons left, the outer one alone has its left edge at 0, so this pick works in
    // whichever order the layer returns them.
    const CDbPoly* outer = polys[0]->GetPolyExtents().x1 == 0 ? polys[0] : polys[1];
    const CDbPoly* inner = outer == polys[0] ? polys[1] : polys[0];
    ASSERT_EQ(outer->GetVoidCount(), 1);
    EXPECT_EQ((*outer->GetVoids())[0]->GetExtents().x1, 500);
    EXPECT_EQ(inner->GetPolyExtents().x1, 1000);
    EXPECT_EQ(inner->GetVoidCount(), 0);
}

TEST_F(PolygonNestingTest, FlashInsideASquareBecomesAHole)
{
    ASSERT_TRUE(Apertures().SetAperture(10, new CApRound(200)));
    Square(0, 0, 1000, 1000);
    // The round of 200 at (500, 500) covers 400 to 600 both ways, wholly inside the square.
    ASSERT_TRUE(m_layer->AddFlash({500, 500}, 10, 0, 0, 0, false));
    EXPECT_TRUE(CutHolesInLayer(m_layer, true));
    std::vector<CDbPoly*> polys = Polys();
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0]->GetVoidCount(), 1);
    EXPECT_EQ(m_layer->CountItems(false, ITEM_FLASH), 0);
    EXPECT_FALSE(CutHolesInLayer(nullptr, true));
    EXPECT_FALSE(CutHolesInLayerByNumber(m_table, -5, true));
    // The flash is gone by now, so success does not depend on a hole being cut.
    EXPECT_TRUE(CutHolesInLayerByNumber(m_table, 0, false));
}

}  // namespace
