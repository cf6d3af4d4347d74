// Polygon lists added to layers: polygon items and outlines, the aperture a list stands for,
// line fills and dot rows.
#include <cmath>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "fab/PolyListLayers.h"
#include "layers/LayerFixture.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

// Items() and Draws() read the layer anew at each call and see everything added so far, so counts
// and indexes in a test build up from one step to the next.
class PolyListLayersTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
    }
    std::vector<CDbItem*> Items() const
    {
        std::vector<CDbItem*> out;
        // The storage test comes first, so a layer that has none yields an empty list. Null slots
        // and slots without a live item are skipped.
        for (int64_t i = 0; m_layer->HasStorage() && i < m_layer->GetSlotCount(); ++i)
            if (const CItemSlot* s = m_layer->GetSlot(i); s && s->HasLiveItem())
                out.push_back(s->item);
        return out;
    }
    // (start, end) of every draw.
    std::vector<std::pair<TPt<int>, TPt<int>>> Draws() const
    {
        std::vector<std::pair<TPt<int>, TPt<int>>> out;
        for (CDbItem* item : Items())
            if (item->GetType() == ITEM_DRAW)
                out.emplace_back(item->GetSegment().p1, item->GetSegment().p2);
        return out;
    }

    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
};

// The polygon is allocated with new and returned as a raw pointer, so each caller has to hand it
// to an owner: a polygon list in one test, a unique_ptr in the other.
CZandroPoly* SquareWithHole()
{
    auto* p = new CZandroPoly(CZandroRect(0, 0, 1000, 1000));
    const CZandroPt hole[4] = {{200, 200}, {200, 400}, {400, 400}, {400, 200}};
    p->AddVoid(new CZandroPEdgeList(hole, 4));
    return p;
}

using Points = std::vector<int>;

// Only x is taken, as the crossings of one scan line differ in nothing else. The test checks y
// separately.
Points Xs(const TZandroList<CZandroPt*>& list)
{
    Points out;
    for (auto* n = list.GetStart(); n; n = list.GetNext(n))
        out.push_back(n->Obj()->x);
    return out;
}

}  // namespace

TEST_F(PolyListLayersTest, ListsBecomeItemsWithTheirFlagsAndPolarity)
{
    // This table is made so that its layers have no storage, which the add has to create before it
    // can place an item.
    CLayerTable* bare = NewTable(false);
    CLayer* layer = bare->GetLayer(0);
    ASSERT_FALSE(layer->HasStorage());
    CZandroPolyList list;
    list.Add(SquareWithHole());
    auto* clear = new CZandroPoly(CZandroRect(2000, 0, 3000, 1000));
    clear->SetNeg(true);
    list.Add(clear);
    // The result is the number of items added, one per polygon. The hole does not count, as it
    // becomes a void of the first item.
    EXPECT_EQ(AddPolyListToLayer(list, *layer, 0x40000, false), 2);
    ASSERT_TRUE(layer->HasStorage());
    std::vector<const CDbItem*> items;
    for (int64_t i = 0; i < layer->GetSlotCount(); ++i)
        if (const CItemSlot* s = layer->GetSlot(i); s && s->HasLiveItem())
            items.push_back(s->item);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0]->GetFlags() & 0x40000);
    EXPECT_FALSE(items[0]->GetFlags() & IF_CLEAR);
    EXPECT_EQ(static_cast<const CDbPoly*>(items[0])->GetVoidCount(), 1);
    // The negative polygon becomes a clear item through its own flag, while the flags passed in
    // are the same for the whole list.
    EXPECT_TRUE(items[1]->GetFlags() & IF_CLEAR);

    EXPECT_EQ(AddPolyListToLayerIfAny(nullptr, layer, 0, false), 0);
    // The same list is added a second time and again gives 2, so adding leaves its polygons in
    // place.
    EXPECT_EQ(AddPolyListToLayerNumber(&list, *bare, 1), 2);
    EXPECT_EQ(AddPolyListToLayerNumber(&list, *bare, -1), 0);
    // The count is the first number past the end and -1 the last one before the start. Both add
    // nothing and return 0.
    EXPECT_EQ(AddPolyListToLayerNumber(&list, *bare, bare->GetCount()), 0);
}

TEST_F(PolyListLayersTest, ContoursAndOutlines)
{
    std::unique_ptr<CZandroPoly> p(SquareWithHole());
    ASSERT_TRUE(ContourToLayer(p->GetOutline(), *m_layer));
    ASSERT_TRUE(ContourToLayerWithDcode(p->GetOutline(), *m_layer, 12));
    // Every contour becomes an item of its own, so the square and its hole give 2.
    EXPECT_EQ(PolyOutlinesToLayer(p.get(), *m_layer, 13), 2);
    EXPECT_FALSE(ContourToLayer(nullptr, *m_layer));
    const std::vector<CDbItem*> items = Items();
    // Four items are one from each contour call and two from the outlines. The null contour has
    // added none.
    ASSERT_EQ(items.size(), 4u);
    const struct {
        bool filled;
        int dcode;
    } want[] = {{true, -1}, {false, 12}, {false, 13}, {false, 13}};
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& poly = static_cast<const CDbPoly&>(*items[i]);
        EXPECT_EQ(poly.IsRaster(), want[i].filled) << i;
        EXPECT_EQ(poly.GetDCode(), want[i].dcode) << i;
    }
    EXPECT_TRUE(AddPolyToLayer(p.get(), *m_layer));
    // Adding the whole polygon keeps the hole as a void of a single item, unlike the separate
    // outlines above.
    EXPECT_EQ(static_cast<const CDbPoly&>(*Items().back()).GetVoidCount(), 1);

    std::unique_ptr<CPolygon> outline = ZandroPolyToPolygon(p.get());
    ASSERT_NE(outline, nullptr);
    // Four corners and the closing one make 5. The hole adds no corners to this outline.
    EXPECT_EQ(outline->GetCount(), 5);
    EXPECT_EQ(ZandroPolyToPolygon(nullptr), nullptr);
}

TEST_F(PolyListLayersTest, ApertureOfAList)
{
    CZandroPolyList disc;
    disc.Add(new CZandroPoly(CZandroPt(5000, 5000), 1000, 0));
    // The point passed is the disc's own centre. The disc has radius 1000, so the round aperture
    // is expected to be 2000 wide, within one percent.
    std::unique_ptr<CAperture> round = PolyListToAperture(&disc, "DISC", TPt<int>(5000, 5000));
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->GetShapeType(), ApShapeRound);
    EXPECT_NEAR(round->GetWidth(), 2000, 20);

    // An L: no standard shape, so a custom aperture about the point.
    CZandroPolyList ell;
    const CZandroPt l[6] = {{0, 0}, {3000, 0}, {3000, 1000}, {1000, 1000}, {1000, 3000}, {0, 3000}};
    ell.Add(new CZandroPoly(new CZandroPEdgeList(l, 6), false));
    std::unique_ptr<CAperture> custom = PolyListToAperture(&ell, "ELL", TPt<int>(0, 0));
    ASSERT_NE(custom, nullptr);
    EXPECT_TRUE(custom->IsCustom());

    CZandroPolyList empty;
    // An empty list gives no aperture at all, so callers have to test the result for null just as
    // they do for a null list.
    EXPECT_EQ(PolyListToAperture(&empty, "NONE", TPt<int>()), nullptr);
    EXPECT_EQ(PolyListToAperture(nullptr, "NONE", TPt<int>()), nullptr);
}

TEST(MergeCrossings, UnionOfTheInsideStretches)
{
    const struct {
        const char* name;
        // The values are x positions in ascending pairs, where a stretch begins and where it ends:
        // {0, 10, 20, 30} means 0 to 10 and 20 to 30. Each list therefore has an even number of
        // points.
        Points a, b, want;
    } cases[] = {
        {"overlapping", {0, 10}, {5, 20}, {0, 20}},
        {"touching pieces join", {0, 10}, {10, 20}, {0, 20}},
        {"one list empty", {0, 10}, {}, {0, 10}},
        {"apart", {0, 10, 20, 30}, {12, 18}, {0, 10, 12, 18, 20, 30}},
        {"one inside the other", {0, 100}, {20, 30, 40, 50}, {0, 100}},
    };
    for (const auto& c : cases) {
        TZandroList<CZandroPt*> a, b, out;
        for (int x : c.a)
            a.Add(new CZandroPt(x, 0));
        for (int x : c.b)
            b.Add(new CZandroPt(x, 0));
        // The inputs lie at y = 0 and 7 is passed in, so the check below shows that the merged
        // points take their y from the argument and not from the inputs.
        MergeCrossingLists(a, b, 7, out);
        EXPECT_EQ(Xs(out), c.want) << c.name;
        for (auto* n = out.GetStart(); n; n = out.GetNext(n))
            EXPECT_EQ(n->Obj()->y, 7) << c.name;
        // The lists hold plain pointers, and the points left in all three are deleted here. This
        // works only if the merge leaves no point in two lists, as it would then be deleted twice.
        for (auto* l : {&a, &b, &out})
            while (CZandroPt* p = l->PopObj())
                delete p;
    }
}

TEST_F(PolyListLayersTest, LineFillsOfAPolygon)
{
    // A rectangle three pitches high.
    CZandroPolyList list;
    list.Add(new CZandroPoly(CZandroRect(0, 0, 5000, 3000)));
    // Lines at 1000 and 2000 are drawn, but none on the edges at 0 and 3000.
    EXPECT_EQ(FillPolysWithLines(list, *m_layer, 100, 1000, true), 2);
    std::vector<int> ys;
    for (const auto& [a, b] : Draws()) {
        ys.push_back(a.y);
        EXPECT_EQ(a.y, b.y);
        // The draws run the full width of the rectangle and are not shortened by half the line
        // width. Their direction is left open.
        EXPECT_EQ(std::abs(b.x - a.x), 5000);
    }
    EXPECT_EQ(ys, (std::vector<int>{1000, 2000}));
    // All draws share one round aperture of the width.
    const int dcode = static_cast<const CDbGerber&>(*Items()[0]).GetDCode();
    EXPECT_EQ(Apertures().GetAt(dcode)->GetShapeType(), ApShapeRound);
    EXPECT_EQ(Apertures().GetAt(dcode)->GetWidth(), 100);

    // Merged lines: every line from the bottom edge to the top one.
    EXPECT_EQ(FillPolysWithLines(list, *m_layer, 100, 1000, false), 4);
    // A pitch or width of 0 draws nothing.
    EXPECT_EQ(FillPolysWithLines(list, *m_layer, 100, 0, true), 0);
    EXPECT_EQ(FillPolysWithLines(list, *m_layer, 0, 1000, false), 0);
    // Two draws and then four make 6, so the calls with a pitch or width of 0 have added nothing.
    EXPECT_EQ(Draws().size(), 6u);
}

TEST_F(PolyListLayersTest, DotRowsOnTheGrid)
{
    const int dcode = Apertures().FindOrAddRound(50, true);
    // The row's grid is 0, 100, 200 and so on. The first point from 150 on is 200 and the last up
    // to 420 is 400, which makes three dots.
    EXPECT_EQ(AddDotFlashesToLayer(TPt<int>(150, 0), 420, *m_layer, dcode, 0, 100, 0, 50, 100), 3);
    // Row 1 (odd) takes the odd origin.
    EXPECT_EQ(AddDotFlashesToLayer(TPt<int>(150, 100), 420, *m_layer, dcode, 0, 100, 0, 50, 100), 3);
    std::vector<TPt<int>> at;
    for (CDbItem* item : Items())
        at.push_back(item->GetLocation());
    EXPECT_EQ(at, (std::vector<TPt<int>>{{200, 0}, {300, 0}, {400, 0}, {150, 100}, {250, 100}, {350, 100}}));
    // A step of 0 would never move past the start, so the call has to refuse it and return 0.
    EXPECT_EQ(AddDotFlashesToLayer(TPt<int>(150, 0), 420, *m_layer, dcode, 0, 0, 0, 50, 100), 0);
}
