// Conversions between item kinds: draw chains to polylines and back, close and fill, flashes to
// polygon items and polygon items to flashes, and the all-layers commands with their note.
#include <cmath>

#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "fab/ItemConversions.h"
#include "fab/ItemPolys.h"
#include "layers/LayerFixture.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ArcItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "geom/Polygon.h"

namespace {

// Gives the tests a fresh table and two round pens, on which they add items, run conversions and
// read back the counts and the live items left on the layer. Table and layer pointers are
// borrowed, so the fixture frees nothing itself.
class ItemConversionsTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        SetUndoRecorder(&undo);
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
        // The sizes differ, so m_pen and m_other are two D-codes; the chain test needs that to
        // show that touching draws with unequal D-codes are not joined.
        m_pen = Apertures().FindOrAddShape(ApShapeRound, 100, 0, 0, 0, true);
        m_other = Apertures().FindOrAddShape(ApShapeRound, 200, 0, 0, 0, true);
    }
    // A dcode of 0 stands for m_pen, so D-code 0 itself cannot be passed. A failed ASSERT_TRUE
    // leaves just this helper: the test that called it runs on without the draw.
    void Draw(TPt<int> a, TPt<int> b, int dcode = 0)
    {
        ASSERT_TRUE(m_layer->AddDraw(a, b, dcode ? dcode : m_pen, 0, 0, 0, false));
    }
    // Live items of a kind on the layer.
    int Count(CLayer* layer, int type) const
    {
        int n = 0;
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
            CItemSlot* s = layer->GetSlot(i);
            // Null slots and slots whose item is no longer live are passed over, so an item that a
            // conversion replaced drops out of the count even if its slot remains. The condition
            // is a bool and adds 0 or 1.
            n += s && s->HasLiveItem() && s->item->GetType() == type;
        }
        return n;
    }
    CDbPoly* FirstPoly(CLayer* layer) const
    {
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
            CItemSlot* s = layer->GetSlot(i);
            if (s && s->HasLiveItem() && s->item->GetType() == ITEM_POLY)
                return static_cast<CDbPoly*>(s->item);
        }
        return nullptr;
    }
    // A corner with its arc flag set holds the arc's centre, and the corner after it is the arc's
    // end. The returned pointer is the layer's last item, not the local poly, which is gone once
    // the helper returns.
    CDbPoly* AddPolyline(std::initializer_list<CPolyCrn> corners, bool filled = false)
    {
        CDbPoly poly;
        poly.SetOwner(m_table);
        poly.SetDCode(m_pen);
        for (const CPolyCrn& c : corners)
            poly.AddCorner(c.Loc(), c.IsArc(), c.IsCW());
        poly.SetRaster(filled);
        EXPECT_TRUE(m_layer->AddItem(&poly, 0, false, false));
        return static_cast<CDbPoly*>(m_layer->GetLastItem());
    }

    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
    int m_pen = 0, m_other = 0;
};

}  // namespace

TEST_F(ItemConversionsTest, DrawChainsBecomePolylines)
{
    Draw({0, 0}, {1000, 0});
    Draw({1000, 0}, {1000, 1000});
    ASSERT_TRUE(m_layer->AddArc({1000, 1000}, {500, 1000}, {0, 1000}, false, m_pen, 0, 0, 0, false));
    Draw({0, 1000}, {0, 2000}, m_other);  // touches, other D-code
    Draw({5000, 0}, {6000, 0});
    Draw({5000, 0}, {5000, 1000});  // starts where the previous one starts: no join
    Draw({9000, 0}, {9500, 0});  // alone

    // The null start item asks for the whole layer. Two draws and the arc share the pen and run
    // end to end, so three items become one polyline. Four draws stay: the one with m_other, the
    // two that share their start and the lone one.
    const ConversionCounts c = DrawsToPolylines(*m_layer, nullptr, false);
    EXPECT_EQ(c.converted, 3);
    EXPECT_EQ(c.made, 1);
    EXPECT_EQ(Count(m_layer, ITEM_DRAW), 4);
    EXPECT_EQ(Count(m_layer, ITEM_ARC), 0);
    CDbPoly* poly = FirstPoly(m_layer);
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->GetDCode(), m_pen);
    const CPolygon& outline = *poly->GetOutline();
    // Start, corner, end of the second draw, the arc's centre, its end.
    ASSERT_EQ(outline.GetCount(), 5);
    EXPECT_EQ(outline.GetCrn(3).Loc(), TPt<int>(500, 1000));
    EXPECT_TRUE(outline.GetCrn(3).IsArc());
    EXPECT_EQ(outline.GetCrn(4).Loc(), TPt<int>(0, 1000));
    EXPECT_FALSE(IsFilledItem(*poly));
    ASSERT_FALSE(undo.frames.empty());
    EXPECT_EQ(undo.frames.back(), "Draw to Polyline");
}

TEST_F(ItemConversionsTest, StartItemConvertsOnlyItsChain)
{
    Draw({0, 0}, {1000, 0});
    Draw({1000, 0}, {1000, 1000});
    Draw({5000, 0}, {6000, 0});
    Draw({6000, 0}, {6000, 1000});
    // Item 1 is the second draw of the first chain, so its predecessor has to be found as well as
    // what follows it. The second chain, at x 5000, keeps its two draws.
    const ConversionCounts c = DrawsToPolylines(*m_layer, m_layer->GetItem(1), false);
    EXPECT_EQ(c.converted, 2);
    EXPECT_EQ(c.made, 1);
    EXPECT_EQ(Count(m_layer, ITEM_DRAW), 2);

    // A start item alone in its chain changes nothing.
    Draw({9000, 0}, {9500, 0});
    const ConversionCounts none = DrawsToPolylines(*m_layer, m_layer->GetLastItem(), true);
    EXPECT_EQ(none.made, 0);
    EXPECT_EQ(Count(m_layer, ITEM_DRAW), 3);
}

TEST_F(ItemConversionsTest, CloseAndFillCoversWhatTheOutlineCovered)
{
    Draw({0, 0}, {1000, 0});
    Draw({1000, 0}, {1000, 1000});
    Draw({1000, 1000}, {0, 1000});
    Draw({0, 1000}, {0, 0});
    // The fourth draw ends where the first began; true asks for the joined outline to be closed
    // and filled.
    ASSERT_EQ(DrawsToPolylines(*m_layer, nullptr, true).made, 1);
    CDbPoly* poly = FirstPoly(m_layer);
    ASSERT_NE(poly, nullptr);
    EXPECT_TRUE(IsFilledItem(*poly));
    EXPECT_TRUE(poly->GetOutline()->IsClosed());
    // Grown by half the pen: 1100 square with rounded corners of radius 50.
    auto list = MakeItemPolyList(poly, true);
    // The pen of 100 adds 50 on each side of the 1000 square. The rounding takes about 2146 off
    // the four corners together, so the area is near 1207854; fabs keeps its sign out of the
    // check.
    EXPECT_NEAR(std::fabs(list->Area()), 1100.0 * 1100 - (4 - M_PI) * 50 * 50, 100);
}

TEST_F(ItemConversionsTest, PolylinesBecomeDrawsAndArcs)
{
    AddPolyline({CPolyCrn({0, 0}, false, false), CPolyCrn({1000, 0}, false, false), CPolyCrn({1000, 500}, true, false),
                 CPolyCrn({1000, 1000}, false, false), CPolyCrn({0, 1000}, false, false)});
    AddPolyline({CPolyCrn({0, 0}, false, false), CPolyCrn({10, 0}, false, false), CPolyCrn({10, 10}, false, false)},
                true);
    // The open polyline has three segments, a line, a half circle about (1000, 500) and a line, so
    // one item converts into two draws and one arc.
    const ConversionCounts c = PolylinesToDraws(*m_layer, nullptr);
    EXPECT_EQ(c.converted, 1);
    EXPECT_EQ(c.made, 3);
    EXPECT_EQ(Count(m_layer, ITEM_DRAW), 2);
    EXPECT_EQ(Count(m_layer, ITEM_ARC), 1);
    EXPECT_EQ(Count(m_layer, ITEM_POLY), 1);  // the filled one stays
    EXPECT_EQ(undo.frames.back(), "Polyline to Draw");

    CDbPoly* filled = FirstPoly(m_layer);
    // Called directly, the conversion refuses a filled polygon too and reports 0 steps.
    EXPECT_EQ(PolylineToDraws(*filled, nullptr, 0, true), 0);
}

TEST_F(ItemConversionsTest, OnAnNcLayerArcsAreDroppedAndLinesBecomeSlots)
{
    CDbPoly* poly = AddPolyline({CPolyCrn({0, 0}, false, false), CPolyCrn({1000, 0}, false, false),
                                 CPolyCrn({1000, 500}, true, false), CPolyCrn({1000, 1000}, false, false),
                                 CPolyCrn({0, 1000}, false, false)});
    CLayer* nc = m_table->GetLayer(1);
    // The type is set before the conversion, because the target layer's type decides that lines
    // turn into slots and the arc yields nothing.
    ASSERT_TRUE(nc->SetType(LT_NC, false));
    // The result is 3 while just 2 slots appear, so on such a layer it must not be taken as the
    // number of items made.
    EXPECT_EQ(PolylineToDraws(*poly, nc, 1, false), 3);  // the arc counts as a step
    EXPECT_EQ(Count(nc, ITEM_SLOT), 2);
    EXPECT_EQ(Count(nc, ITEM_ARC), 0);
    EXPECT_EQ(Count(m_layer, ITEM_POLY), 1);  // kept: deleteItem was not asked
}

TEST_F(ItemConversionsTest, FlashesAndPolygons)
{
    const int square = Apertures().FindOrAddShape(ApShapeSquare, 1000, 1000, 0, 0, true);
    ASSERT_TRUE(m_layer->AddFlash({5000, 5000}, square, IF_CLEAR, 0, 0, false));
    ASSERT_TRUE(FlashToPolygon(*m_layer->GetLastItem()));
    EXPECT_EQ(Count(m_layer, ITEM_FLASH), 0);
    CDbPoly* poly = FirstPoly(m_layer);
    ASSERT_NE(poly, nullptr);
    EXPECT_TRUE(poly->IsClear());
    EXPECT_EQ(undo.frames.back(), "Convert Flash to Polygon");

    // A 1000 x 1000 square polygon item becomes a flash at its centre.
    CDbPoly item(0, 0, 1000, 1000);
    item.SetOwner(m_table);
    item.SetRaster(true);
    ASSERT_TRUE(m_layer->AddItem(&item, 0, false, false));
    ASSERT_TRUE(PolygonToFlash(*m_layer->GetLastItem()));
    CDbItem* flash = m_layer->GetLastItem();
    ASSERT_EQ(flash->GetType(), ITEM_FLASH);
    EXPECT_EQ(flash->GetLocation(), TPt<int>(500, 500));
    CAperture* ap = flash->GetAperture(flash->GetDCodeValue());
    ASSERT_NE(ap, nullptr);
    EXPECT_EQ(ap->GetShapeType(), ApShapeSquare);
    EXPECT_EQ(ap->GetWidth(), 1000);
    EXPECT_EQ(undo.frames.back(), "Convert Polygon to Flash");

    // A triangle is no standard shape: nothing changes.
    CDbPoly triangle;
    triangle.SetOwner(m_table);
    for (TPt<int> p : {TPt<int>(0, 0), TPt<int>(1000, 0), TPt<int>(0, 1000), TPt<int>(0, 0)})
        triangle.AddCorner(p, false, false);
    triangle.SetRaster(true);
    ASSERT_TRUE(m_layer->AddItem(&triangle, 0, false, false));
    EXPECT_FALSE(PolygonToFlash(*m_layer->GetLastItem()));
    EXPECT_EQ(m_layer->GetLastItem()->GetType(), ITEM_POLY);
}

TEST_F(ItemConversionsTest, AllShownLayersAndTheNote)
{
    Draw({0, 0}, {1000, 0});
    Draw({1000, 0}, {1000, 1000});
    CLayer* hidden = m_table->GetLayer(1);
    ASSERT_TRUE(hidden->AddDraw({0, 0}, {1000, 0}, m_pen, 0, 0, 0, false));
    ASSERT_TRUE(hidden->AddDraw({1000, 0}, {1000, 1000}, m_pen, 0, 0, 0, false));
    // The hidden layer holds the same chain. If its visibility were ignored, the counts would be 4
    // and 2 instead of 2 and 1.
    m_layer->Visibility = 1;
    hidden->Visibility = 0;
    HeadlessUiPort().Clear();
    const ConversionCounts c = ConvertAllDrawsToPolylines(*m_table, false);
    EXPECT_EQ(c.converted, 2);
    EXPECT_EQ(c.made, 1);
    auto messages = HeadlessUiPort().Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].request.caption, "Note");
    EXPECT_EQ(messages[0].request.text, "2 draws converted into 1 polylines.");

    // A running macro silences the note, while the conversion itself still takes place: the
    // polyline goes back into its two draws.
    GetDesignEnv().MacroRunning = 1;
    HeadlessUiPort().Clear();
    const ConversionCounts back = ConvertAllPolylinesToDraws(*m_table);
    EXPECT_EQ(back.converted, 1);
    EXPECT_EQ(back.made, 2);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    // The flag sits in the design environment and not in the fixture, so it is put back to keep it
    // from silencing later notes.
    GetDesignEnv().MacroRunning = 0;
}
