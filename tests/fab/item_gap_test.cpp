// The item gap: the closed formulas of round, rectangle and oblong flashes and strokes, the
// polygon measure for the rest, the quick drill-touch distances and the point-to-point text.
#include <cmath>

#include "apertures/ApShapes.h"
#include "fab/ItemGap.h"
#include "fab/ItemPolys.h"
#include "layers/LayerFixture.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"

namespace {

// Collects apertures and items on layer 0 of a fresh table for the tests that measure whole items;
// the formula tests need no layer and use plain TEST.
class ItemGapTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
    }
    int Ap(int d, CAperture* ap)
    {
        EXPECT_TRUE(Apertures().SetAperture(d, ap));
        return d;
    }
    // Returns the layer's own item, so the call can stand inside a table of cases. Entries of a
    // braced list are evaluated in order, which makes the first flash of such a table item 0 of
    // the layer.
    CDbItem* Flash(TPt<int> at, int d)
    {
        EXPECT_TRUE(m_layer->AddFlash(at, d, 0, 0, 0, false));
        return m_layer->GetLastItem();
    }
    CDbItem* Draw(TPt<int> a, TPt<int> b, int d)
    {
        EXPECT_TRUE(m_layer->AddDraw(a, b, d, 0, 0, 0, false));
        return m_layer->GetLastItem();
    }

    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
};

}  // namespace

TEST(GapFormulas, RoundRound)
{
    // The gap is the distance of the centres less both radii, and dx and dy are the centre offsets
    // scaled by gap over distance: for (300, 400) with diameters 100 the distance is 500, the gap
    // 400, and the offsets become 240 and 320. Overlap gives 0, not a negative value. An odd 11
    // halves to 5, so centres 100 apart leave 90.
    const struct {
        const char* name;
        TPt<int> a, b;
        int da, db;
        double dx, dy, distance;
    } cases[] = {
        {"30 apart on a line", {0, 0}, {30, 0}, 10, 10, 20, 0, 20},
        {"8 apart: overlap", {0, 0}, {8, 0}, 10, 10, 0, 0, 0},
        {"on a vertical line", {5, 0}, {5, 100}, 20, 40, 0, 70, 70},
        {"diagonal: scaled by the gap", {0, 0}, {300, 400}, 100, 100, 240, 320, 400},
        {"diagonal overlap", {0, 0}, {30, 40}, 100, 100, 0, 0, 0},
        {"odd diameters halve as integers", {0, 0}, {100, 0}, 11, 11, 90, 0, 90},
    };
    for (const auto& c : cases) {
        CItemGap g;
        RoundRoundGap(g, c.a, c.da, c.b, c.db);
        EXPECT_NEAR(g.dx, c.dx, 1e-9) << c.name;
        EXPECT_NEAR(g.dy, c.dy, 1e-9) << c.name;
        EXPECT_NEAR(g.distance, c.distance, 1e-9) << c.name;
        EXPECT_EQ(g.roundedDistance, std::lround(c.distance)) << c.name;
    }
}

TEST(GapFormulas, RoundRectAndRoundStroke)
{
    // To the side of the rectangle the gap runs along one axis: 200 - 50 - 10 is 140. Beyond a
    // corner it runs to the corner: offsets 60 and 80 make 100, less the radius 10 is 90, and
    // scaling by 0.9 gives 54 and 72.
    const struct {
        const char* name;
        TPt<int> circle;
        double dx, dy, distance;
    } rects[] = {
        {"above, inside the x span", {10, 200}, 0, 140, 140},
        {"beside, inside the y span", {300, 10}, 190, 0, 190},
        {"beyond a corner: to the corner", {100 + 60, 50 + 80}, 54, 72, 90},
        {"centre inside", {0, 0}, 0, 0, 0},
    };
    for (const auto& c : rects) {
        CItemGap g;
        // A 200 x 100 rectangle at the origin, a circle of diameter 20.
        RoundRectGap(g, TPt<int>(0, 0), 200, 100, c.circle, 20);
        EXPECT_NEAR(g.dx, c.dx, 1) << c.name;
        EXPECT_NEAR(g.dy, c.dy, 1) << c.name;
        EXPECT_NEAR(g.distance, c.distance, 1) << c.name;
    }

    // The circle's radius is 10 and half the stroke is 5, so 15 comes off the distance to the
    // centre line. In the oblique case the point lies 1000 / sqrt(2), about 707.1, from the line,
    // which leaves 692.1.
    const struct {
        const char* name;
        TPt<int> circle, a, b;
        double distance;
    } strokes[] = {
        {"beside the middle", {500, 100}, {0, 0}, {1000, 0}, 100 - 10 - 5},
        {"beyond an end: to that end", {1100, 0}, {0, 0}, {1000, 0}, 100 - 15},
        {"vertical stroke", {100, 500}, {0, 0}, {0, 1000}, 85},
        {"oblique stroke turned level", {0, 1000}, {0, 0}, {1000, 1000}, 1000 / std::sqrt(2.0) - 15},
        {"touching", {500, 10}, {0, 0}, {1000, 0}, 0},
    };
    for (const auto& c : strokes) {
        CItemGap g;
        RoundStrokeGap(g, c.circle, 20, c.a, c.b, 10);
        EXPECT_NEAR(g.distance, c.distance, 1.5) << c.name;
        EXPECT_NEAR(std::hypot(g.dx, g.dy), c.distance, 2) << c.name;
    }
}

TEST_F(ItemGapTest, FlashesAndDrawsByFormula)
{
    const int round10 = Ap(10, new CApRound(10));
    const int round20 = Ap(11, new CApRound(20));
    const int rect = Ap(12, new CApRectangle(200, 100));
    const int oblong = Ap(13, new CApOblong(300, 100));
    // The flashes and draws are added to the layer while this table is built. The oblong reaches
    // 150 to the right and the round flash 10 to the left, so 400 between centres leaves 240.
    const struct {
        const char* name;
        CDbItem* a;
        CDbItem* b;
        double dx, dy, distance;
    } cases[] = {
        {"round flashes 30 apart", Flash({0, 0}, round10), Flash({30, 0}, round10), 20, 0, 20},
        {"round flashes 8 apart", Flash({0, 0}, round10), Flash({8, 0}, round10), 0, 0, 0},
        {"round beside a rectangle", Flash({0, 0}, rect), Flash({0, 200}, round20), 0, 140, 140},
        {"touching rectangles", Flash({0, 0}, rect), Flash({200, 0}, rect), 0, 0, 0},
        {"round flash and a round draw", Flash({500, 100}, round20), Draw({0, 0}, {1000, 0}, round10), 0, 85, 85},
        {"beyond the draw's end", Flash({1100, 0}, round20), Draw({0, 0}, {1000, 0}, round10), 85, 0, 85},
        {"crossing round draws", Draw({0, 0}, {1000, 1000}, round10), Draw({0, 1000}, {1000, 0}, round10), 0, 0, 0},
        {"oblong and round", Flash({0, 0}, oblong), Flash({400, 0}, round20), 240, 0, 240},
        {"flash inside a square-ended stroke", Flash({500, 0}, round10), Draw({0, 0}, {1000, 0}, rect), 0, 0, 0},
        {"an item against itself", nullptr, nullptr, 0, 0, 0},
    };
    for (const auto& c : cases) {
        CItemGap g;
        // The case with two nulls stands for item 0 on both sides, since the helpers cannot name
        // one item twice in the table.
        const CDbItem* a = c.a ? c.a : m_layer->GetItem(0);
        const CDbItem* b = c.b ? c.b : m_layer->GetItem(0);
        MeasureItemGap(g, a, b);
        EXPECT_NEAR(g.dx, c.dx, 1) << c.name;
        EXPECT_NEAR(g.dy, c.dy, 1) << c.name;
        EXPECT_NEAR(g.distance, c.distance, 1) << c.name;
        EXPECT_EQ(g.roundedDistance, std::lround(g.distance)) << c.name;
    }
}

TEST_F(ItemGapTest, PolygonMeasure)
{
    const int round = Ap(10, new CApRound(2000));
    const int rect = Ap(11, new CApRectangle(2000, 1000));
    CDbPoly plane(-100000, -100000, 100000, 100000);
    plane.GetOutline()->SetFlagBits(POLY_RASTER, true);
    ASSERT_TRUE(m_layer->AddItem(&plane, 0, false, false));
    CDbItem* p = m_layer->GetLastItem();
    CDbItem* inside = Flash({0, 50000}, round);
    CItemGap g;
    MeasureItemGap(g, inside, p);
    EXPECT_LT(g.distance, 0) << "wholly inside the plane";
    // The centre is 50000 from the nearest edge, at y 100000, and the disc takes 1000 of that. The
    // depth inside is returned as a negative gap; ItemDistance, in contrast, gives 0 for a flash
    // inside a plane.
    EXPECT_NEAR(g.distance, -(50000 - 1000), 50);

    // Two rectangles apart fall back on the polygons.
    CItemGap r;
    MeasureItemGap(r, Flash({200000, 0}, rect), Flash({205000, 0}, rect));
    EXPECT_NEAR(r.distance, 3000, 2);
    EXPECT_NEAR(r.dx, 3000, 2);

    // A missing item keeps the starting distance.
    CItemGap none;
    // The starting distance means that nothing was measured; GetDistance shows it as 60.0, so a
    // caller must not read that as a real gap.
    EXPECT_EQ(MeasureItemGap(none, inside, nullptr), static_cast<int>(kGapStartDistance));
    EXPECT_NEAR(none.GetDistance(), 60.0, 1e-9);
}

TEST_F(ItemGapTest, ArcsAreMeasuredThroughPieces)
{
    const int round = Ap(10, new CApRound(100));
    // Start and end are the same point, which makes a full circle of radius 10000 and not an empty
    // arc.
    ASSERT_TRUE(m_layer->AddArc(TPt<int>(10000, 0), TPt<int>(0, 0), TPt<int>(10000, 0), false, round, 0, 0, 0, false));
    CDbItem* circle = m_layer->GetLastItem();
    // A full circle has pieces all round: a flash beyond its left side is near.
    CItemGap g;
    // 10500 - 10000 leaves 500 between the flash's centre and the arc's centre line, less 50 for
    // the flash and 50 for the pen.
    MeasureItemGap(g, circle, Flash({-10500, 0}, round));
    EXPECT_NEAR(g.distance, 400, 3);
    CItemGap h;
    MeasureItemGap(h, Flash({0, 10000}, round), circle);
    EXPECT_EQ(h.distance, 0);
}

TEST(GapFormulas, QuickDistancesAndOutlines)
{
    EXPECT_EQ(RoundRoundDistance({0, 0}, 10, {30, 0}, 10), 20);
    EXPECT_EQ(RoundRoundDistance({0, 0}, 10, {8, 0}, 10), 0);
    EXPECT_EQ(RoundRoundDistance({0, 0}, 100, {300, 400}, 100), 400);
    EXPECT_EQ(SquareRoundDistance({0, 0}, 100, {0, 200}, 20), 140);
    // Unlike RoundRoundDistance, the square's distance is not cut off at 0: 10 - 50 - 10 is -50. A
    // touch test has to compare with <= 0.
    EXPECT_EQ(SquareRoundDistance({0, 0}, 100, {0, 10}, 20), -50) << "may be negative";
    EXPECT_EQ(SquareRoundDistance({0, 0}, 100, {80, 90}, 20), 40);

    // The outline is not closed by a repeated first corner, and a point on the lower edge counts
    // as inside.
    const std::vector<TPt<int>> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const struct {
        TPt<int> p;
        bool inside;
    } pts[] = {{{50, 50}, true}, {{150, 50}, false}, {{-1, 50}, false}, {{50, 0}, true}};
    for (const auto& c : pts)
        EXPECT_EQ(PointInOutline(c.p, square), c.inside) << c.p.x << "," << c.p.y;
}

TEST(GapFormulas, PointToPointText)
{
    const struct {
        TPt<int> base, end;
        const char* angle;
        const char* dx;
    } cases[] = {
        {{0, 0}, {0, -100000}, "Angle:270.00", "DX:0.0000"},
        {{0, 0}, {100000, 0}, "Angle:0.00", "DX:-1.0000"},
        {{0, 0}, {-100000, 100000}, "Angle:135.00", "DX:1.0000"},
        {{0, 0}, {-100000, -100000}, "Angle:225.00", "DX:1.0000"},
    };
    for (const auto& c : cases) {
        const std::string text = PointDistanceText(c.base, c.end);
        // The angle ends the text and runs counterclockwise from the x axis at the base point: an
        // end at (-100000, -100000) gives 225.
        EXPECT_EQ(text.substr(text.size() - std::string(c.angle).size()), c.angle) << text;
        EXPECT_EQ(text.rfind(" DX:", 0), 0u) << text;
        EXPECT_NE(text.find("  DY:"), std::string::npos) << text;
        EXPECT_NE(text.find("  Distance:"), std::string::npos) << text;
    }
}

TEST_F(ItemGapTest, CachedListsWhileAnAnalysisRuns)
{
    const int round = Ap(10, new CApRound(1000));
    CDbItem* a = Flash(TPt<int>(0, 0), round);
    CDbItem* b = Flash(TPt<int>(600, 0), round);
    CDbItem* c = Flash(TPt<int>(5000, 0), round);
    const std::vector<const CDbItem*> items{a, b, c};
    // The union: two overlapping discs and one apart.
    const double want = std::fabs(MakeCachedPolyList(items)->Area());
    EXPECT_EQ(MakeCachedPolyList(items)->NumPolys(), 2);
    EXPECT_EQ(CachedPolyListCount(), 0u);

    SetAnalysisCache(true);
    // The first pass fills the cache and the second reads from it; both must give the same union,
    // so using a kept list must not alter it.
    for (int round2 = 0; round2 < 2; ++round2) {
        std::unique_ptr<CZandroPolyList> cached = MakeCachedPolyList(items);
        EXPECT_EQ(cached->NumPolys(), 2);
        EXPECT_NEAR(std::fabs(cached->Area()), want, 1);
    }
    EXPECT_EQ(CachedPolyListCount(), 3u);
    CItemGap gap;
    // 5000 between centres less two radii of 500. The gap adds no list beyond the three already
    // kept.
    EXPECT_EQ(MeasureItemGap(gap, a, c), 4000);
    EXPECT_EQ(CachedPolyListCount(), 3u);
    // An item outside a layer is measured but never kept.
    CDbFlash loose(TPt<int>(0, 3000), round);
    (void)MakeCachedPolyList({&loose});
    EXPECT_EQ(CachedPolyListCount(), 3u);
    SetAnalysisCache(false);
    EXPECT_EQ(CachedPolyListCount(), 0u);
}

// A layer's kept lists go with that layer's clear; the design's clear takes the rest; a layer
// with nothing kept leaves the others alone. The next request converts again.
TEST_F(ItemGapTest, KeptListsAreClearedPerLayerAndForTheDesign)
{
    const int round = Ap(10, new CApRound(1000));
    CDbItem* a = Flash(TPt<int>(0, 0), round);
    CDbItem* b = Flash(TPt<int>(5000, 0), round);
    CLayer* second = m_table->GetLayer(1);
    ASSERT_TRUE(second->AddFlash(TPt<int>(0, 0), round, 0, 0, 0, false));
    CDbItem* c = second->GetLastItem();
    SetAnalysisCache(true);
    (void)MakeCachedPolyList({a, b, c});
    ASSERT_EQ(CachedPolyListCount(), 3u);
    // Neither call matches a kept list: layer 5 holds none, and the second names no table.
    ClearItemPolyCache(m_table, 5);
    ClearItemPolyCache(nullptr, 0);
    EXPECT_EQ(CachedPolyListCount(), 3u);
    // Drops the lists of a and b; the one left belongs to c on layer 1.
    ClearItemPolyCache(m_table, 0);
    EXPECT_EQ(CachedPolyListCount(), 1u);
    (void)MakeCachedPolyList({a});
    EXPECT_EQ(CachedPolyListCount(), 2u);
    ClearAllItemPolyCaches(m_table);
    EXPECT_EQ(CachedPolyListCount(), 0u);
    // Clearing empties the cache but leaves it switched on.
    EXPECT_TRUE(IsAnalysisCacheOn());
    // The switch takes no table, so it would stay on after this test.
    SetAnalysisCache(false);
}

// The set-up record measures with arcs cut every 5 degrees, whatever the record held before.
TEST_F(ItemGapTest, AnItemGapSetUpAfreshMeasuresTheTwoItems)
{
    const int round = Ap(10, new CApRound(1000));
    CDbItem* a = Flash(TPt<int>(0, 0), round);
    CDbItem* b = Flash(TPt<int>(5000, 0), round);
    CItemGap gap;
    // Stale settings that the set-up has to overwrite; the 5000 expected for arcStep is 5 degrees
    // in thousandths.
    gap.invertThermals = true;
    gap.arcStep = 1;
    gap.dx = 77;
    EXPECT_EQ(&InitItemGap(gap, a, b), &gap);
    EXPECT_EQ(gap.arcStep, 5000);
    EXPECT_FALSE(gap.invertThermals);
    EXPECT_EQ(gap.first, a);
    EXPECT_EQ(gap.second, b);
    EXPECT_EQ(gap.roundedDistance, 4000);
    EXPECT_NEAR(gap.distance, 4000, 1e-6);
}
