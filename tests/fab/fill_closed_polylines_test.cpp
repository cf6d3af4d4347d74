// Fill Closed Polylines: closed (or closed-on-request) polylines become filled polygons, grown by
// half their line on request; nested shapes become voids; the dialog's boxes follow each other.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "appsvc/LogList.h"
#include "fab/FillClosedPolylines.h"
#include "fab/VectorConsolidate.h"
#include "layers/LayerFixture.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"

namespace {

// Database units in one millimetre. The 0.2 mm line is 20000 units wide, so half of it, the
// outset, is 10000.
constexpr int kFcpMm = 100000;

class FillClosedPolylinesTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        SetUndoRecorder(&undo);
        m_table = NewTable();
        // A drill layer among the layers of the table, used to show that the fill skips it even
        // when it is asked for.
        m_table->GetLayer(2)->Type = LT_NC;
        m_line = Apertures().FindOrAddShape(ApShapeRound, kFcpMm / 5, 0, 0, 0, true);  // 0.2 mm
        m_pad = Apertures().FindOrAddShape(ApShapeRound, kFcpMm / 2, 0, 0, 0, true);
        // The options are one shared object that outlives a test, so they are reset to their
        // defaults here; otherwise the choices of one test would carry over into the next.
        FillClosedPolylinesOptions() = tagFILLCLOSEDPOLYLINES{};
    }
    CLayer& L(int n) { return *m_table->GetLayer(n); }
    // A square polyline from (x, y) with sides of the size, closed or open (three sides).
    CDbItem* Polyline(int layer, int x, int y, int size, bool closed, bool filled = false)
    {
        // Four corners draw three sides. The closed form repeats the first corner as a fifth point
        // and also sets the closed flag on the outline.
        std::vector<TPt<int>> pts{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
        if (closed)
            pts.push_back(pts.front());
        auto outline = std::make_unique<CPolygon>(pts.data(), static_cast<unsigned>(pts.size()));
        if (closed)
            outline->Close(true);
        CDbPoly poly(std::move(outline));
        // The D-code gives the polyline its line width, and half of that width is what the outset
        // adds.
        poly.SetDCode(m_line);
        poly.SetRaster(filled);
        // A fatal assertion can't be used here, because those need a function that returns void.
        EXPECT_TRUE(L(layer).AddItem(&poly, 0, false, false));
        return L(layer).GetLastItem();
    }
    std::vector<CDbItem*> Live(int n)
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < L(n).GetSlotCount(); ++i)
            if (CItemSlot* s = L(n).GetSlot(i); s && s->HasLiveItem())
                out.push_back(s->item);
        return out;
    }
    CLayerTable* m_table = nullptr;
    int m_line = -1, m_pad = -1;
};

TEST_F(FillClosedPolylinesTest, ClosedPolylinesFillAndOutsetGrowsByHalfTheLine)
{
    // grown is how far each side moves outwards. For the outset row it is 10000, so the 500000
    // square ends up reaching from -10000 to 510000 on both axes.
    struct Case {
        const char* name;
        bool closed, close, outset;
        bool filled;
        int grown;
    } cases[] = {
        {"closed, centre line", true, false, false, true, 0},
        {"closed, outset", true, false, true, true, kFcpMm / 10},
        {"open, left open", false, false, false, false, 0},
        {"open, closed on request", false, true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows use the same layer, so it is emptied first; otherwise the check for exactly one
        // live item would fail from the second row on.
        L(0).Clear(false);
        L(0).Init(false);
        Polyline(0, 0, 0, 5 * kFcpMm, c.closed);
        FillClosedPolylinesOptions().close = c.close;
        FillClosedPolylinesOptions().outset = c.outset;
        EXPECT_EQ(FillClosedPolylines(*m_table, {0}), c.filled ? 1 : 0);
        const auto items = Live(0);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0]->IsRasterPoly(), c.filled);
        // The box is only read for filled items. A polyline that stays open gets an empty one.
        const TRct<int> box = items[0]->IsRasterPoly() ? items[0]->GetExtents() : TRct<int>();
        if (c.filled) {
            EXPECT_NEAR(box.x1, -c.grown, 2);
            EXPECT_NEAR(box.y1, -c.grown, 2);
            EXPECT_NEAR(box.x2, 5 * kFcpMm + c.grown, 2);
            EXPECT_NEAR(box.y2, 5 * kFcpMm + c.grown, 2);
            EXPECT_TRUE(static_cast<CDbPoly*>(items[0])->GetOutline()->IsClosed());
        }
        ASSERT_FALSE(undo.frames.empty());
        EXPECT_EQ(undo.frames.back(), "Fill Closed Polylines");
    }
}

TEST_F(FillClosedPolylinesTest, AFilledPolygonGrowsAgainEachRunAndNcLayersAreIgnored)
{
    // Being filled already doesn't exempt a polygon: it keeps its line, so each run adds another
    // 10000. After two runs the left side is at -20000, and the tolerance is 4, twice that of a
    // single run.
    Polyline(0, 0, 0, 5 * kFcpMm, true, true);
    Polyline(2, 0, 0, 5 * kFcpMm, true);
    FillClosedPolylinesOptions().outset = true;
    FillClosedPolylines(*m_table, {0, 2});
    FillClosedPolylines(*m_table, {0, 2});
    EXPECT_NEAR(Live(0)[0]->GetExtents().x1, -2 * kFcpMm / 10, 4);
    EXPECT_FALSE(Live(2)[0]->IsRasterPoly());
}

TEST_F(FillClosedPolylinesTest, NestedShapesBecomeVoids)
{
    // An outer square, a square inside it, an island inside that, and a flash in the outer ring.
    Polyline(0, 0, 0, 10 * kFcpMm, true, true);
    // In millimetres the outer square spans 0 to 10, this one 2 to 8 and the island 4 to 6, so
    // filled and empty areas alternate going inwards.
    Polyline(0, 2 * kFcpMm, 2 * kFcpMm, 6 * kFcpMm, true, true);
    Polyline(0, 4 * kFcpMm, 4 * kFcpMm, 2 * kFcpMm, true, true);
    L(0).AddFlash(TPt<int>(kFcpMm, kFcpMm), m_pad, 0, 0, 0, false);
    L(0).AddFlash(TPt<int>(5 * kFcpMm, 5 * kFcpMm), m_pad, 0, 0, 0, false);  // on the island
    L(0).AddFlash(TPt<int>(3 * kFcpMm, 3 * kFcpMm), m_pad, 0, 0, 0, false);  // in the hole
    // Three of the six items turn into voids: the middle square, the flash in the ring and the
    // flash on the island. That leaves three live items.
    EXPECT_EQ(NestedShapesToVoids(L(0), true), 3);
    const auto items = Live(0);
    ASSERT_EQ(items.size(), 3u);
    // The survivors keep their order: outer square, island, remaining flash. The last one lies in
    // the hole with no filled area round it, so there is nothing to cut it from.
    EXPECT_EQ(static_cast<CDbPoly*>(items[0])->GetVoidCount(), 2);  // the square and the flash
    EXPECT_EQ(static_cast<CDbPoly*>(items[1])->GetVoidCount(), 1);  // the island's flash
    EXPECT_EQ(items[2]->GetType(), ITEM_FLASH);
    EXPECT_EQ(items[2]->GetLocation(), TPt<int>(3 * kFcpMm, 3 * kFcpMm));
}

TEST_F(FillClosedPolylinesTest, RunLogsTheOptions)
{
    Polyline(0, 0, 0, 5 * kFcpMm, true);
    // Layer numbers in this text count from 1, so "1" is the layer with index 0 that holds the
    // polyline.
    FillClosedPolylinesOptions().layers = "1";
    FillClosedPolylinesOptions().consolidate = true;
    // The unit settings are fixed here because the tolerance is logged as text, and the expected
    // line spells it out as 0.0005.
    GetDesignEnv().Units = 0;
    GetDesignEnv().ViewMetric = 0;
    GetDesignEnv().Precision = 4;
    EXPECT_EQ(RunFillClosedPolylines(*m_table), 1);
    std::vector<std::string> texts;
    for (const tagBXLOG& e : LogEntries())
        texts.push_back(e.text);
    const std::vector<std::string> want{"Layers: 1", "Outset: No", "Close polylines: No",
                                        "Consolidate Vectored Items: Yes, Tolerance: 0.0005, Combine D-Codes: Yes",
                                        "Convert Nested Polys To Voids: No",
                                        "Convert Nested Draws/Flashes To Voids: No"};
    // Each line may stand anywhere in the log, so the order and any further entries don't matter.
    for (const std::string& w : want)
        EXPECT_NE(std::find(texts.begin(), texts.end(), w), texts.end()) << w;
}

TEST_F(FillClosedPolylinesTest, DialogBoxesFollowEachOther)
{
    CFillClosedPolylinesDialog dialog(*m_table);
    dialog.Open();
    EXPECT_STREQ(dialog.OkText(), "OK");
    // The box for nested draws and flashes depends on this one: it can be used only while nested
    // polygons are turned on.
    dialog.NestedPolysClicked(true);
    EXPECT_TRUE(dialog.NestedItemsEnabled());
    dialog.nestedItems = true;
    // Consolidating adds a further step, so the button changes from OK to Next. The nested choice
    // already made must survive this click.
    dialog.ConsolidateClicked(true);
    EXPECT_TRUE(dialog.nestedItems);
    EXPECT_STREQ(dialog.OkText(), "Next");
    // Turning nested polygons off also clears the dependent box, not just disables it, so a hidden
    // choice can't reach the options.
    dialog.NestedPolysClicked(false);
    EXPECT_FALSE(dialog.nestedItems);
    EXPECT_FALSE(dialog.NestedItemsEnabled());
    // Indices become numbers counted from 1 and neighbours are joined to a range: 0 and 1 give
    // 1:2, and 3 gives 4.
    dialog.LayersPicked({0, 1, 3});
    EXPECT_EQ(dialog.layers, "1:2, 4");
    dialog.outset = true;
    // Accept copies the dialog's fields into the shared options. nestedItems arrives as false
    // because it was cleared above, although it had been set earlier.
    dialog.Accept();
    EXPECT_TRUE(FillClosedPolylinesOptions().outset);
    EXPECT_TRUE(FillClosedPolylinesOptions().consolidate);
    EXPECT_FALSE(FillClosedPolylinesOptions().nestedItems);
    EXPECT_EQ(FillClosedPolylinesOptions().layers, "1:2, 4");
}

}  // namespace
