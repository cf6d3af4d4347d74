// Raster to Vector: which layers a run converts, which items count as raster polygons, the order
// kept on a layer with clear items, the too-small warning, and the starting values.
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "fab/PolygonFill.h"
#include "fab/RasterToVector.h"
#include "geom/Polygon.h"
#include "layers/LayerFixture.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "support/CleanSession.h"

namespace {

// The conversion is given a layer number but no table, so the fixture works through session-wide
// state: the current layer table, the design environment, the settings record, the message port
// and the log. SetUp() puts each of these in a known state, and the tests then count notes and
// read the last log line without leftovers from an earlier test.
class RasterToVectorTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        SetUndoRecorder(&undo);
        m_table = NewTable();
        SetCurrentLayerTable(m_table);
        GetDesignEnv().ActiveLayer = 0;
        GetDesignEnv().MacroRunning = 0;
        ASSERT_TRUE(Apertures().SetAperture(10, new CApRound(100)));
        ASSERT_TRUE(Apertures().SetAperture(13, new CApRound(30000)));
        GetRasterToVectorSettings() = tagAP_POUR();
        // With -1 the record counts as unset, which lets ResetRasterToVectorSettings() write its
        // starting values over it.
        GetRasterToVectorSettings().BorderSource = -1;
        HeadlessUiPort().Clear();
        ResetLogList();
    }
    void TearDown() override
    {
        // The current table is a global pointer, so it is taken back before the base fixture tears
        // down.
        SetCurrentLayerTable(nullptr);
        LayerTest::TearDown();
    }
    // Adds a raster rectangle, shows its layer and returns the item held by the layer, not the
    // local poly, so a caller may change it afterwards. The check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value.
    CDbItem* Rect(int layer, TRct<int> r, bool clear = false)
    {
        CDbPoly poly(r.x1, r.y1, r.x2, r.y2);
        poly.SetOwner(m_table);
        poly.SetRaster(true);
        if (clear)
            poly.SetPolarityFrom(uint32_t(IF_CLEAR));
        EXPECT_TRUE(m_table->GetLayer(layer)->AddItem(&poly, 0, false, false));
        m_table->GetLayer(layer)->Visibility = 1;
        return m_table->GetLayer(layer)->GetLastItem();
    }
    // Lists live items in slot order, which is what the test of clear items relies on.
    std::vector<CDbItem*> Items(int layer) const
    {
        std::vector<CDbItem*> out;
        CLayer* l = m_table->GetLayer(layer);
        for (int64_t i = 0; i < l->GetSlotCount(); ++i)
            if (l->GetSlot(i)->HasLiveItem())
                out.push_back(l->GetSlot(i)->item);
        return out;
    }
    int Notes() const
    {
        int n = 0;
        for (const auto& m : HeadlessUiPort().Messages())
            n += m.request.caption == "Note";
        return n;
    }
    CLayerTable* m_table = nullptr;
};

}  // namespace

TEST_F(RasterToVectorTest, StartingValuesAndTheResetOfAnUnsetRecord)
{
    tagAP_POUR s = GetRasterToVectorSettings();
    s.BorderSource = 0;
    EXPECT_EQ(s.RowSpacing, 101600);
    s.BorderSource = -1;
    // A value that is no starting value, to show that the reset overwrites what the record held.
    // The reset values differ from those of a session start: angles 90 and 45 for Hatch[1] and
    // Hatch[2] here, 45 and 90 there, and 1 instead of 0 for BorderSource and FillType.
    s.Hatch[1].Angle = 10;
    ResetRasterToVectorSettings(s);
    EXPECT_EQ(s.BorderSource, 1);
    EXPECT_EQ(s.FillType, 1);
    EXPECT_EQ(s.Hatch[1].Angle, 90.0);
    EXPECT_EQ(s.Hatch[2].Angle, 45.0);
}

// The record a session starts with, field by field.
TEST(RasterToVectorRecord, ASessionStartsWithTheStatedValues)
{
    // Declared first so that the folder outlives the session, which is reset at the end of the
    // test.
    pxtest::TempFolder folder;
    pxtest::StartCleanSession(folder);
    const tagAP_POUR& s = GetRasterToVectorSettings();
    EXPECT_EQ(s.BorderSource, 0);
    EXPECT_EQ(s.FillMethod, 1);
    EXPECT_EQ(s.FillType, 0);
    EXPECT_EQ(s.VectorPattern, 1);
    EXPECT_EQ(s.DestLayer, -1);
    EXPECT_EQ(s.FlashClearance, 50800);
    EXPECT_EQ(s.DrawClearance, 50800);
    EXPECT_EQ(s.MinimumSize, 10160);
    EXPECT_TRUE(s.Smooth);
    EXPECT_FALSE(s.Outset);
    EXPECT_EQ(s.BorderDcode, 10);
    EXPECT_EQ(s.FillDcode, 10);
    EXPECT_EQ(s.FillStyle, 0);
    const double angles[] = {0.0, 45.0, 90.0};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s.Hatch[i].Dcode, 10) << i;
        EXPECT_EQ(s.Hatch[i].Step, 50800) << i;
        EXPECT_EQ(s.Hatch[i].Angle, angles[i]) << i;
        EXPECT_FALSE(s.Hatch[i].Absolute) << i;
    }
    EXPECT_EQ(s.DotDcode, 10);
    EXPECT_EQ(s.RowSpacing, 101600);
    EXPECT_EQ(s.ColumnSpacing, 101600);
    EXPECT_EQ(s.OffsetRow1, 0);
    EXPECT_EQ(s.OffsetRow2, 50800);
    EXPECT_TRUE(s.CentreToCentre);
    EXPECT_TRUE(s.RowStagger);
    EXPECT_FALSE(s.CheckDifferences);
    EXPECT_EQ(s.DifferenceTolerance, 0);
    ResetSession();
}

TEST_F(RasterToVectorTest, LayerZeroConvertsEveryShownLayerAndOnePastTheLastNothing)
{
    Rect(0, {0, 0, 100000, 100000});
    Rect(1, {0, 0, 100000, 100000});
    Rect(2, {0, 0, 100000, 100000});
    // Must follow Rect(), which makes the layer visible again.
    m_table->GetLayer(2)->Visibility = 0;

    // Layer numbers count from 1 here, with 0 for all shown layers, so GetCount() is the last
    // valid number and one more matches no layer. ConvertLayerToVector() takes an index from 0
    // instead.
    const RasterToVectorCounts none = RunRasterToVector(m_table->GetCount() + 1);
    EXPECT_EQ(none.converted, 0);
    EXPECT_EQ(Notes(), 0);

    const RasterToVectorCounts all = RunRasterToVector(0);
    EXPECT_EQ(all.converted, 2);
    ASSERT_EQ(Notes(), 1);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Completed 2 raster to vector conversion(s).");
    for (int layer : {0, 1})
        for (CDbItem* i : Items(layer))
            EXPECT_FALSE(i->GetType() == ITEM_POLY && IsRasterPolygonItem(*i));
    ASSERT_EQ(Items(2).size(), 1u);
    EXPECT_TRUE(IsRasterPolygonItem(*Items(2)[0]));
}

TEST_F(RasterToVectorTest, OutlineOnlyPolygonsAreNeverConverted)
{
    CDbItem* outline = Rect(0, {0, 0, 100000, 100000});
    static_cast<CDbPoly*>(outline)->SetRaster(false);
    EXPECT_FALSE(IsRasterPolygonItem(*outline));
    const RasterToVectorCounts c = RunRasterToVector(1);
    EXPECT_EQ(c.converted, 0);
    EXPECT_EQ(Notes(), 0);
}

// A clear item erases what was drawn before it, so vector items put at the end of the layer, and
// not in their polygon's place, would change the image.
TEST_F(RasterToVectorTest, ClearItemsKeepTheirOrderAroundTheVectorItems)
{
    CDbItem* dark = Rect(0, {0, 0, 100000, 100000});
    (void)dark;
    ASSERT_TRUE(m_table->GetLayer(0)->AddFlash({50000, 50000}, 10, IF_CLEAR, 0, 0, false));
    Rect(0, {40000, 40000, 60000, 60000}, true);
    ASSERT_TRUE(m_table->GetLayer(0)->AddFlash({45000, 45000}, 10, 0, 0, 0, false));
    CPolygonFill filler(&GetRasterToVectorSettings());
    EXPECT_EQ(ConvertLayerToVector(filler, 0), 2);
    const std::vector<CDbItem*> items = Items(0);
    // The dark polygon's vector items, the clear flash, the clear polygon's (clear) vector items,
    // the dark flash.
    ASSERT_GE(items.size(), 4u);
    size_t i = 0;
    for (; i < items.size() && items[i]->GetType() != ITEM_FLASH; ++i)
        EXPECT_FALSE(items[i]->IsClear());
    ASSERT_LT(i, items.size());
    EXPECT_TRUE(items[i]->IsClear());
    // Steps over the clear flash; otherwise the next loop would stop at once and count no vector
    // items.
    ++i;
    size_t clearVector = 0;
    for (; i < items.size() && items[i]->GetType() != ITEM_FLASH; ++i, ++clearVector)
        EXPECT_TRUE(items[i]->IsClear());
    // Guards against an empty group, for which the loop above would check nothing.
    EXPECT_GT(clearVector, 0u);
    ASSERT_EQ(i + 1, items.size());
    EXPECT_FALSE(items[i]->IsClear());
}

TEST_F(RasterToVectorTest, TooSmallPolygonsStayAndAreReported)
{
    tagAP_POUR& s = GetRasterToVectorSettings();
    // The reset comes before the D-code is set, since it could write its starting value over it.
    // D-code 13 is a round of 30000, wider than the 20000 square, so its border cannot fit inside.
    ResetRasterToVectorSettings(s);
    s.BorderDcode = 13;
    Rect(0, {0, 0, 20000, 20000});
    EXPECT_EQ(ConvertCurrentLayerToVector(), 0);
    ASSERT_EQ(Items(0).size(), 1u);
    EXPECT_TRUE(IsRasterPolygonItem(*Items(0)[0]));
    ASSERT_FALSE(LogEntries().empty());
    EXPECT_EQ(LogEntries().back().text,
              "Raster polygon(s) too small to convert with border DCode 13 were left unchanged.");
}
