// Layer to Polygons: a layer's items merged into polygon items of D-code 0 on the destination, a
// composite's dark members added and clear ones cut out in table order, the failure of an empty
// source, the first unused layer for an invalid destination, and one undo frame.
#include <cmath>
#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "fab/LayerToPolygons.h"
#include "layers/LayerFixture.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

// Layers are numbered from 0 here, while the logged text counts from 1: source 0 and destination 2
// read as "layer 1" and "layer 3". Composite keys are shifted the same way, so Key 1 is logged as
// "composite 2".
class LayerToPolygonsTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        SetUndoRecorder(&undo);
        m_table = NewTable();
    }
    void Rect(int layer, int x1, int y1, int x2, int y2)
    {
        CDbPoly poly(x1, y1, x2, y2);
        poly.SetOwner(m_table);
        poly.SetRaster(true);
        // The polygon is a local that ends with this call, so tests read the stored items back
        // through Items() and never keep its address.
        ASSERT_TRUE(m_table->GetLayer(layer)->AddItem(&poly, 0, false, false));
    }
    std::vector<CDbItem*> Items(int layer) const
    {
        std::vector<CDbItem*> out;
        CLayer* l = m_table->GetLayer(layer);
        // A layer without storage counts as empty, so the storage test comes before the slot
        // count. NothingToConvertFailsAndChangesNothing can therefore ask for the items of a
        // destination that was never written.
        for (int64_t i = 0; l->HasStorage() && i < l->GetSlotCount(); ++i)
            if (const CItemSlot* s = l->GetSlot(i); s && s->HasLiveItem())
                out.push_back(s->item);
        return out;
    }
    double Area(int layer) const
    {
        double a = 0;
        for (CDbItem* item : Items(layer))
            a += std::fabs(item->GetArea());
        return a;
    }
    static bool Logged(const std::string& text)
    {
        for (const auto& e : LogEntries())
            if (e.text == text)
                return true;
        return false;
    }
    CLayerTable* m_table = nullptr;
};

}  // namespace

TEST_F(LayerToPolygonsTest, ALayerBecomesMergedPolygonsOfDCodeZero)
{
    Rect(0, 0, 0, 1000, 1000);
    Rect(0, 500, 0, 1500, 1000);
    // Whatever was recorded while the source was set up is dropped, so the exact comparison of
    // frames below sees the conversion alone.
    undo.frames.clear();
    const tagLAYERTOPOLYGONS r = LayerToPolygons(*m_table, 0, 2);
    ASSERT_TRUE(r.converted) << r.warning;
    EXPECT_EQ(r.destination, 2);
    ASSERT_EQ(Items(2).size(), 1u);
    EXPECT_EQ(Items(2)[0]->GetType(), ITEM_POLY);
    EXPECT_EQ(Items(2)[0]->GetDCodeValue(), 0);
    // The squares overlap by 500 x 1000, so the union is 2,000,000 - 500,000 = 1,500,000. Two
    // unmerged copies would sum to 2,000,000.
    EXPECT_NEAR(Area(2), 1500.0 * 1000, 1);
    EXPECT_EQ(Items(0).size(), 2u);  // the source stays
    EXPECT_EQ(undo.frames, std::vector<std::string>{"Layer To Polygons"});
    EXPECT_TRUE(Logged("Layer To Polygons: converted layer 1 to polygons on layer 3."));
}

TEST_F(LayerToPolygonsTest, ACompositeAddsDarkAndSubtractsClearInTableOrder)
{
    // Member order: clear (before anything dark: skipped), dark, clear, dark.
    const int members[] = {3, 4, 5, 6};
    const int polarity[] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        CLayer* l = m_table->GetLayer(members[i]);
        l->Type = LT_COMPOSITE;
        l->Key = 1;
        l->Polarity = polarity[i];
    }
    Rect(3, -500, -500, 2000, 2000);
    Rect(4, 0, 0, 1000, 1000);
    Rect(5, 250, 250, 750, 750);
    Rect(6, 400, 400, 600, 600);
    // The source is the composite's second member, yet all four members take part in the result.
    const tagLAYERTOPOLYGONS r = LayerToPolygons(*m_table, 4, 8);
    ASSERT_TRUE(r.converted) << r.warning;
    // 1,000,000 - 250,000 + 40,000 = 790,000. Adding both dark members before cutting would lose
    // the small square and give 750,000, and cutting layer 3 last would leave nothing.
    EXPECT_NEAR(Area(8), 1000.0 * 1000 - 500.0 * 500 + 200.0 * 200, 1);
    EXPECT_TRUE(Logged("Layer To Polygons: converted composite 2 to polygons on layer 9."));
}

TEST_F(LayerToPolygonsTest, NothingToConvertFailsAndChangesNothing)
{
    undo.frames.clear();
    const tagLAYERTOPOLYGONS r = LayerToPolygons(*m_table, 0, 2);
    EXPECT_FALSE(r.converted);
    EXPECT_EQ(r.warning, "Layer To Polygons: conversion failed.");
    EXPECT_TRUE(Items(2).empty());
    EXPECT_TRUE(undo.frames.empty());
    // An invalid source does nothing at all.
    EXPECT_FALSE(LayerToPolygons(*m_table, 9999, 2).converted);
}

TEST_F(LayerToPolygonsTest, AnInvalidDestinationTakesTheFirstUnusedLayer)
{
    Rect(1, 0, 0, 100, 100);
    // The source sits on layer 1 so that layer 0 is still unused and is the first one found.
    const tagLAYERTOPOLYGONS r = LayerToPolygons(*m_table, 1, -1);
    ASSERT_TRUE(r.converted);
    EXPECT_EQ(r.destination, 0);
    EXPECT_NEAR(Area(0), 100.0 * 100, 1);
}
