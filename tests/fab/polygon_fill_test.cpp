// The polygon filler: raster clean-up, the vector patterns and their D-code checks, the steps of
// no length refused, clear polarity for every pattern, the differences check, the Add Polygon
// generation with pour-around and Raster to Polyline.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "appsvc/LogList.h"
#include "fab/ItemPolys.h"
#include "fab/PolygonFill.h"
#include "geom/Polygon.h"
#include "layers/LayerFixture.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

// Holds one settings record that the tests adjust before they build a filler, along with helpers
// that look at what was put on the layer, into the log and into the message boxes.
class PolygonFillTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        SetUndoRecorder(&undo);
        m_table = NewTable();
        // The test table is made the current one and layer 0 the active one, so that what a filler
        // adds lands on the layer the helpers look at.
        SetCurrentLayerTable(m_table);
        m_layer = m_table->GetLayer(0);
        GetDesignEnv().ActiveLayer = 0;
        GetDesignEnv().MacroRunning = 0;
        // Three round apertures serve the tests: 10 is 100 wide, 11 is 1 wide and 12 is 1000 wide.
        // Other numbers such as 98 and 99 are left undefined for the tests of invalid codes.
        ASSERT_TRUE(Apertures().SetAperture(10, new CApRound(100)));
        ASSERT_TRUE(Apertures().SetAperture(11, new CApRound(1)));
        ASSERT_TRUE(Apertures().SetAperture(12, new CApRound(1000)));
        // The record starts from its defaults for each test. The values after it suit the vector
        // patterns; tests of raster polygons set the fill type to 0.
        settings = tagAP_POUR();
        settings.FillType = 1;
        settings.FillMethod = 0;
        settings.RowSpacing = settings.ColumnSpacing = 1000;
        // Messages and log entries live outside the fixture, so what an earlier test left there
        // would spoil the counts and the searches.
        HeadlessUiPort().Clear();
        ResetLogList();
    }
    void TearDown() override
    {
        // The current table is unset before the base class takes its own state down, so no pointer
        // to the test's table stays behind.
        SetCurrentLayerTable(nullptr);
        LayerTest::TearDown();
    }
    static std::unique_ptr<CZandroPolyList> Square(int x1, int y1, int x2, int y2)
    {
        return RctToPolyList(TRct<int>(x1, y1, x2, y2));
    }
    // Type 0 stands for items of any type. The result is a separate vector, so callers can delete
    // the items while they loop over it.
    std::vector<CDbItem*> Items(int type = 0) const
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < m_layer->GetSlotCount(); ++i) {
            CItemSlot* s = m_layer->GetSlot(i);
            if (s && s->HasLiveItem() && (type == 0 || s->item->GetType() == type))
                out.push_back(s->item);
        }
        return out;
    }
    // The whole text must match, not a part of it, so a changed wording makes the test fail.
    bool Logged(const std::string& text) const
    {
        for (const auto& e : LogEntries())
            if (e.text == text)
                return true;
        return false;
    }

    tagAP_POUR settings;
    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
};

}  // namespace

// Angles are folded into 0 up to but not including 180. Unless the spacing is fixed, it is
// multiplied by the larger of the sine and cosine sizes: 866 of 1000 at 30 and at 60 degrees, and
// the full 1000 at 0.
TEST(HatchSpacingTest, AngleFoldsIntoHalfTurnAndProportionalStepFollowsNearerAxis)
{
    EXPECT_DOUBLE_EQ(HatchAngle(225.0), 45.0);
    EXPECT_DOUBLE_EQ(HatchAngle(270.0), 90.0);
    EXPECT_DOUBLE_EQ(HatchAngle(180.0), 0.0);
    EXPECT_DOUBLE_EQ(HatchAngle(-45.0), 135.0);
    EXPECT_EQ(HatchSpacing(1000, 60.0, false), 866);
    EXPECT_EQ(HatchSpacing(1000, 30.0, false), 866);
    EXPECT_EQ(HatchSpacing(1000, 0.0, false), 1000);
    EXPECT_EQ(HatchSpacing(1000, 60.0, true), 1000);
    // At 225 degrees the step becomes 707, and passing it on as a fixed spacing must not scale it
    // again. The same 707 comes out for 45 degrees.
    EXPECT_EQ(HatchSpacing(HatchSpacing(1000, 225.0, false), 0, true), HatchSpacing(1000, 45.0, false));
}

TEST_F(PolygonFillTest, RasterMinimumSizeBelowHundredActsAsHundred)
{
    settings.FillType = 0;
    settings.Smooth = false;
    settings.MinimumSize = 50;
    CPolygonFill filler(&settings);
    // 60 units across survives a clean-up of 25 but not one of 50.
    std::unique_ptr<CZandroPolyList> small = Square(0, 0, 60, 60);
    // A limit of 100 takes 50 off each side, 100 in total, which is more than the 60 there are.
    EXPECT_FALSE(filler.AddRaster(small.get()));
    EXPECT_TRUE(Items().empty());
    EXPECT_TRUE(Logged("Drawn border formed a polygon that was smaller than the minimum size!"));
    // On the edge: shrunk by 50 a side, 119 across leaves less than the polygon library keeps, 120
    // leaves its least.
    std::unique_ptr<CZandroPolyList> edge = Square(0, 0, 119, 119);
    // This leaves 19 across, and the 120 below leaves 20, so the pair marks the exact border
    // between dropped and kept.
    EXPECT_FALSE(filler.AddRaster(edge.get()));
    EXPECT_TRUE(Items().empty());
    std::unique_ptr<CZandroPolyList> kept = Square(0, 0, 120, 120);
    EXPECT_TRUE(filler.AddRaster(kept.get()));
    EXPECT_EQ(Items(ITEM_POLY).size(), 1u);
    // The layer is emptied so that the next count sees only the polygon added after this point.
    m_layer->Clear(false);

    std::unique_ptr<CZandroPolyList> big = Square(0, 0, 1000, 1000);
    // The flag belongs to the filler, not to the settings, and can be set between two calls.
    filler.clear = true;
    EXPECT_TRUE(filler.AddRaster(big.get()));
    ASSERT_EQ(Items(ITEM_POLY).size(), 1u);
    EXPECT_TRUE(Items(ITEM_POLY)[0]->IsClear());
}

// A code is checked only if the pattern uses it. In the fourth case the border code is invalid
// too, yet the message names the dot code, because dots have no outline.
TEST_F(PolygonFillTest, InvalidDcodesStopTheGenerationNamingTheirRole)
{
    struct Case {
        int pattern;
        int border, fill, dot, hatch1;
        const char* text;
    } cases[] = {
        {0, 99, 10, 10, 10, "The outline DCode is invalid, aborting vector polygon generation."},
        {1, 10, 99, 10, 10, "The fill DCode is invalid, aborting vector polygon generation."},
        {2, 10, 10, 10, 98, "The hatch line 1 DCode is invalid, aborting vector polygon generation."},
        {3, 99, 10, 98, 10, "The dot DCode is invalid, aborting vector polygon generation."},
        {7, 10, 10, 10, 10, "Invalid vector polygon pattern, aborting vector polygon generation."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Clearing per case makes the text and the single message box below belong to this case
        // alone.
        ResetLogList();
        HeadlessUiPort().Clear();
        settings.VectorPattern = c.pattern;
        settings.BorderDcode = c.border;
        settings.FillDcode = c.fill;
        settings.DotDcode = c.dot;
        settings.Hatch[0].Dcode = c.hatch1;
        CPolygonFill filler(&settings);
        std::unique_ptr<CZandroPolyList> area = Square(0, 0, 10000, 10000);
        // A refusal has to come before the first item is added, so a failed run leaves the layer
        // as it was.
        EXPECT_FALSE(filler.GenerateVector(area.get(), true, true));
        EXPECT_TRUE(Items().empty());
        EXPECT_TRUE(Logged(c.text));
        // The user is told once, in one box, even though the text is also logged.
        ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
        EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Warning");
    }
    // A dotted polygon never asks for its border D-code.
    settings.VectorPattern = 3;
    settings.BorderDcode = 99;
    settings.DotDcode = 10;
    CPolygonFill filler(&settings);
    std::unique_ptr<CZandroPolyList> area = Square(0, 0, 10000, 10000);
    EXPECT_TRUE(filler.GenerateVector(area.get(), true, true));
    EXPECT_FALSE(Items(ITEM_FLASH).empty());
    // No polygon item means that no border was drawn.
    EXPECT_TRUE(Items(ITEM_POLY).empty());
}

// A pattern that advances by 0 would never get across the area, so such steps must be caught
// before the generation begins.
TEST_F(PolygonFillTest, StepsOfNoLengthAreRefusedWithNothingAdded)
{
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers and the table
        // stays a simple array.
        void (*set)(tagAP_POUR&);
    } cases[] = {
        {"dot row spacing 0", [](tagAP_POUR& s) { s.VectorPattern = 3, s.RowSpacing = 0; }},
        {"dot column spacing 0", [](tagAP_POUR& s) { s.VectorPattern = 3, s.ColumnSpacing = 0; }},
        {"hatch spacing rounds to 0",
         [](tagAP_POUR& s) {
             // The second hatch is the near miss: 1 * 0.707 is rounded to 1 and remains usable.
             // The third one has a spacing of 0 and is what makes the run fail.
             s.VectorPattern = 2;
             s.Hatch[1] = {10, 1, 45.0, false};  // 0.707 rounds to 1, stays
             s.Hatch[2] = {10, 0, 90.0, false};
         }},
        {"inset fill aperture of 1 unit", [](tagAP_POUR& s) { s.VectorPattern = 1, s.FillStyle = 1, s.FillDcode = 11; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case works on its own copy, so a spacing set to 0 does not carry over to the next
        // one.
        tagAP_POUR s = settings;
        s.RowSpacing = s.ColumnSpacing = 1000;
        c.set(s);
        ResetLogList();
        CPolygonFill filler(&s);
        std::unique_ptr<CZandroPolyList> area = Square(0, 0, 10000, 10000);
        EXPECT_FALSE(filler.GenerateVector(area.get(), true, true));
        EXPECT_TRUE(Items().empty());
        ASSERT_FALSE(LogEntries().empty());
        // The refusal is logged as a warning.
        EXPECT_EQ(LogEntries().back().type, LOG_WARNING);
    }
}

TEST_F(PolygonFillTest, SolidFillsDrawOutlineAndLinesOrRings)
{
    settings.VectorPattern = 1;
    settings.BorderDcode = 10;
    settings.FillDcode = 10;
    settings.FillStyle = 0;
    {
        CPolygonFill filler(&settings);
        std::unique_ptr<CZandroPolyList> area = Square(0, 0, 10000, 10000);
        ASSERT_TRUE(filler.GenerateVector(area.get(), true, true));
    }
    ASSERT_EQ(Items(ITEM_POLY).size(), 1u);
    // The outline's stroke edge lies on the area's edge.
    EXPECT_EQ(Items(ITEM_POLY)[0]->GetExtents(), TRct<int>(50, 50, 9950, 9950));
    const size_t lines = Items(ITEM_DRAW).size();
    EXPECT_GT(lines, 90u);
    EXPECT_LT(lines, 102u);
    for (CDbItem* d : Items(ITEM_DRAW))
        EXPECT_EQ(d->GetDCodeValue(), 10);

    // The outline and lines of the first run are removed, so the rings can be counted from zero.
    for (CDbItem* i : Items())
        m_layer->DeleteItem(i, false, false, false);
    settings.FillStyle = 1;
    settings.FillDcode = 12;
    CPolygonFill filler(&settings);
    std::unique_ptr<CZandroPolyList> area = Square(0, 0, 10000, 10000);
    ASSERT_TRUE(filler.GenerateVector(area.get(), true, true));
    // Rings 500 apart inside the outline until nothing is left.
    const std::vector<CDbItem*> rings = Items(ITEM_POLY);
    // The first polygon is the outline itself. The rings then start 100 in and go on in steps of
    // 500 while anything is left, the last at 4600, which is ten rings and eleven polygons in all.
    ASSERT_GE(rings.size(), 9u);
    EXPECT_LE(rings.size(), 11u);
    // The first ring lies in by 100, the width of the outline's aperture.
    EXPECT_EQ(rings[1]->GetExtents(), TRct<int>(100, 100, 9900, 9900));
    // The next one is 500 further in, half the width of the fill aperture. That is also why an
    // aperture of 1 unit gives no usable step.
    EXPECT_EQ(rings[2]->GetExtents(), TRct<int>(600, 600, 9400, 9400));
}

TEST_F(PolygonFillTest, HatchAndDotsTakeTheClearFlag)
{
    // The three patterns build different items, namely lines, hatches and flashes, and the flag
    // has to reach them on each route.
    for (int pattern : {1, 2, 3}) {
        SCOPED_TRACE(pattern);
        for (CDbItem* i : Items())
            m_layer->DeleteItem(i, false, false, false);
        settings.VectorPattern = pattern;
        settings.Hatch[0] = {10, 1000, 0.0, true};
        // A code of -1 switches this hatch off. It is not treated as an invalid code, or the run
        // would be refused.
        settings.Hatch[1] = {-1, 1000, 45.0, true};
        // The angle of 225 degrees is the same direction as 45, and the spacing is scaled here
        // rather than fixed.
        settings.Hatch[2] = {10, 1000, 225.0, false};
        CPolygonFill filler(&settings);
        filler.clear = true;
        std::unique_ptr<CZandroPolyList> area = Square(0, 0, 10000, 10000);
        ASSERT_TRUE(filler.GenerateVector(area.get(), true, true));
        ASSERT_FALSE(Items().empty());
        // The check covers whatever was added, so outlines must be clear as well as the pattern
        // inside them.
        for (CDbItem* i : Items())
            EXPECT_TRUE(i->IsClear());
    }
}

TEST_F(PolygonFillTest, HatchLinesRunAtTheirAngles)
{
    settings.VectorPattern = 2;
    settings.Hatch[0] = {10, 1000, 0.0, true};
    settings.Hatch[1] = {-1, 1000, 0.0, true};
    settings.Hatch[2] = {10, 1000, 45.0, true};
    CPolygonFill filler(&settings);
    std::unique_ptr<CZandroPolyList> area = Square(0, 0, 10000, 10000);
    ASSERT_TRUE(filler.GenerateVector(area.get(), true, true));
    int flat = 0, slanted = 0;
    for (CDbItem* d : Items(ITEM_DRAW)) {
        // The filter on the item type in the loop is what allows this cast.
        const auto* draw = static_cast<CDbDraw*>(d);
        // The coordinates are turned into doubles before the subtraction, so a large difference
        // cannot overflow an int.
        const double dx = double(draw->GetEnd().x) - draw->GetStart().x, dy = double(draw->GetEnd().y) - draw->GetStart().y;
        // The direction in which a line was drawn does not matter: adding 360 keeps the value
        // positive and the remainder by 180 makes both directions equal.
        const double angle = std::fmod(std::atan2(dy, dx) * 180 / M_PI + 360.0, 180.0);
        // A tiny negative slope ends up just below 180 instead of near 0, so both ends of the
        // range count as flat.
        if (std::fabs(angle) < 0.01 || std::fabs(angle - 180) < 0.01)
            ++flat;
        else if (std::fabs(angle - 45) < 0.5 || std::fabs(angle - 135) < 0.5)
            ++slanted;
        else
            ADD_FAILURE() << angle;
    }
    // With a spacing of 1000 there is room for nine lines strictly inside a height of 10000.
    EXPECT_GE(flat, 9);
    // Across the 45 degree direction the square measures about 14142, so at least ten lines of
    // that spacing fit.
    EXPECT_GE(slanted, 10);
}

TEST_F(PolygonFillTest, DotsFormAGridInsideTheArea)
{
    settings.VectorPattern = 3;
    settings.DotDcode = 10;
    settings.RowSpacing = 1000;
    settings.ColumnSpacing = 1000;
    settings.RowStagger = false;
    CPolygonFill filler(&settings);
    std::unique_ptr<CZandroPolyList> area = Square(0, 0, 10000, 10000);
    ASSERT_TRUE(filler.GenerateVector(area.get(), true, true));
    const std::vector<CDbItem*> dots = Items(ITEM_FLASH);
    ASSERT_FALSE(dots.empty());
    // The extents are checked rather than the positions, so a dot centred too close to the edge to
    // fit in the area would fail.
    for (CDbItem* d : dots) {
        const TRct<int> e = d->GetExtents();
        EXPECT_GE(e.x1, 0);
        EXPECT_LE(e.x2, 10000);
        EXPECT_GE(e.y1, 0);
        EXPECT_LE(e.y2, 10000);
        EXPECT_FALSE(d->IsClear());
    }
    // Nine rows of nine at 1000 to 9000 is the least that a grid of this spacing must give.
    EXPECT_GE(dots.size(), 81u);
}

TEST_F(PolygonFillTest, DifferencesBelowTheToleranceMakeNoList)
{
    // The result lists are shared beyond this test, so only the change in their number is
    // meaningful.
    const size_t before = AnalysisResults().lists.size();
    settings.VectorPattern = 1;
    settings.CheckDifferences = true;
    settings.DifferenceTolerance = 2540;
    {
        CPolygonFill filler(&settings);
        std::unique_ptr<CZandroPolyList> area = Square(0, 0, 10000, 10000);
        ASSERT_TRUE(filler.GenerateVector(area.get(), true, true));
        // The solid fill misses nothing as large as 2540, and then neither a list is made nor an
        // empty one added to the results.
        EXPECT_EQ(filler.Differences(), nullptr);
    }
    EXPECT_EQ(AnalysisResults().lists.size(), before);

    // The outline only covers a band of the area: the inside is one difference.
    for (CDbItem* i : Items())
        m_layer->DeleteItem(i, false, false, false);
    // Only the outline is drawn now, 100 wide, so the area from 100 to 9900 stays uncovered. That
    // is far above the lowered tolerance.
    settings.VectorPattern = 0;
    settings.DifferenceTolerance = 254;
    {
        CPolygonFill filler(&settings);
        std::unique_ptr<CZandroPolyList> area = Square(0, 0, 10000, 10000);
        ASSERT_TRUE(filler.GenerateVector(area.get(), true, true));
        ASSERT_NE(filler.Differences(), nullptr);
        ASSERT_EQ(filler.Differences()->GetCount(), 1);
        auto* e = static_cast<CR2VDiffError*>(filler.Differences()->GetAt(0));
        EXPECT_EQ(e->GetType(), 173);
        // The size stored is the tolerance used, not the size of the gap.
        EXPECT_EQ(e->size, 254);
        EXPECT_EQ(e->StoredExtents(), TRct<int>(100, 100, 9900, 9900));
        EXPECT_EQ(e->layer.index, 0);
    }
    // The filler is gone at this point and the list has to be among the results still.
    ASSERT_EQ(AnalysisResults().lists.size(), before + 1);
    EXPECT_STREQ(AnalysisResults().lists.back()->GetName(), "Raster to Vector Conversion Differences");
}

TEST_F(PolygonFillTest, BuildPolygonPoursAroundFlashesAndGrowsForTheBorder)
{
    settings.FillType = 0;
    settings.FillMethod = 1;
    settings.FlashClearance = 500;
    settings.MinimumSize = 100;
    settings.Smooth = false;
    // The flash must be on the layer before the polygon is built, since the pour reads the
    // obstacles from there.
    ASSERT_TRUE(m_layer->AddFlash(TPt<int>(5000, 5000), 12, 0, 0, 0, false));
    CPolygon border;
    for (TPt<int> p : {TPt<int>(0, 0), TPt<int>(10000, 0), TPt<int>(10000, 10000), TPt<int>(0, 10000), TPt<int>(0, 0)})
        border.AddCrn(p);
    CPolygonFill filler(&settings);
    // On a failure the last log text is shown, as it usually names the reason.
    ASSERT_TRUE(filler.BuildPolygon(&border, {}, false)) << (LogEntries().empty() ? "" : LogEntries().back().text);
    const std::vector<CDbItem*> polys = Items(ITEM_POLY);
    ASSERT_EQ(polys.size(), 1u);
    std::unique_ptr<CZandroPolyList> list = MakeItemPolyList(polys[0]);
    // The flash of 1000 and its clearance of 500 make a hole of about 2000 across.
    const double hole = 1e8 - list->GetFirstPoly()->Area();
    // The radius is 500 of the flash plus 500 of clearance, so the hole is about 3,141,593 in
    // area. The 2 percent allow for a circle made of straight pieces.
    EXPECT_NEAR(hole, M_PI * 1000 * 1000, 0.02 * M_PI * 1000 * 1000);

    // A border that encloses nothing.
    CPolygon flat;
    flat.AddCrn({0, 0});
    flat.AddCrn({1000, 0});
    flat.AddCrn({0, 0});
    EXPECT_FALSE(filler.BuildPolygon(&flat, {}, false));
    EXPECT_TRUE(Logged("Drawn border did not form a valid polygon!"));
}

TEST_F(PolygonFillTest, RasterToPolylineDrawsTheOutlineInsideOrDeletesOnYes)
{
    CDbPoly poly(0, 0, 10000, 10000);
    poly.SetOwner(m_table);
    poly.SetRaster(true);
    ASSERT_TRUE(m_layer->AddItem(&poly, 0, false, false));
    // The outline is drawn with the current D-code, here the aperture 1000 wide.
    GetDesignEnv().CurrentDcode = 12;
    CPolygonFill filler(&settings);
    ASSERT_TRUE(RasterToPolyline(filler, *Items()[0]));
    // Still one item: the outline has taken the place of the raster polygon.
    ASSERT_EQ(Items().size(), 1u);
    CDbItem* outline = Items()[0];
    EXPECT_TRUE(outline->IsStroked());
    EXPECT_EQ(outline->GetDCodeValue(), 12);
    // The line's centre runs 500 inside the old edge, so the stroke's outer side falls exactly on
    // it.
    EXPECT_EQ(outline->GetExtents(), TRct<int>(500, 500, 9500, 9500));

    // An aperture wider than the polygon: asked, and No keeps it.
    CDbPoly small(0, 0, 600, 600);
    small.SetOwner(m_table);
    small.SetRaster(true);
    ASSERT_TRUE(m_layer->AddItem(&small, 0, false, false));
    // The pointer is used for both calls below, which works because answering No leaves the item
    // untouched.
    CDbItem* item = Items().back();
    // The answer has to be queued before the call, which asks its question at once.
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(RasterToPolyline(filler, *item));
    EXPECT_EQ(Items().size(), 2u);
    HeadlessUiPort().PushAnswer(IdYes);
    // With Yes the polygon is deleted and the call reports success, though no outline is drawn.
    // Only the first outline remains.
    EXPECT_TRUE(RasterToPolyline(filler, *item));
    EXPECT_EQ(Items().size(), 1u);
    const auto messages = HeadlessUiPort().Messages();
    // One question per attempt, and none for the first polygon, which had room for the aperture.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].request.caption, "Raster Polygon to Polyline");
}
