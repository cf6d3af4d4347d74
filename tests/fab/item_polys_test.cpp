// Items and design polygons into polygon-library lists and back: stroke shapes by aperture, the
// full-circle arc, polygon items with voids, parallel fill draws, dot grids, custom apertures of
// polygons, the failure reports and the program's item-polygon answers.
#include <climits>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApPorts.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "core/Exceptions.h"
#include "fab/ItemPolys.h"
#include "fab/PolyItemConvert.h"
#include "fab/PolyListItems.h"
#include "fab/ZandroAlloc.h"
#include "layers/LayerFixture.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ArcItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/NcItems.h"
#include "model/PolyItem.h"
#include "geom/Polygon.h"

namespace {

// Lists the start point of each edge in the contour's order, so a comparison also pins where the
// contour begins and which way it runs. A null contour gives an empty list.
std::vector<TPt<int>> Corners(const CZandroPEdgeList* c)
{
    std::vector<TPt<int>> out;
    for (auto* n = c ? c->GetStart() : nullptr; n; n = c->GetNext(n))
        out.emplace_back(n->Obj()->GetStart().x, n->Obj()->GetStart().y);
    return out;
}

class ItemPolysTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
    }
    int Shape(int shape, int w, int h) { return Apertures().FindOrAddShape(shape, w, h, 0, 0, true); }
    CDbItem* Last() { return m_layer->GetLastItem(); }

    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
};

using V = std::vector<TPt<int>>;

}  // namespace

TEST(RectStroke, AxisStrokesAreRectanglesAndDiagonalsHexagons)
{
    // A 100 x 50 rectangle dragged from p to q without turning. Along an axis it covers a longer
    // rectangle: half sizes 50 and 25 extend (0, 0)-(1000, 0) to x -50..1050 and y -25..25. On a
    // slant it covers a hexagon, made of three corners of the rectangle at one end and three at
    // the other.
    const struct {
        const char* name;
        TPt<int> p, q;
        V corners;
    } cases[] = {
        {"horizontal", {0, 0}, {1000, 0}, {{1050, -25}, {1050, 25}, {-50, 25}, {-50, -25}}},
        {"vertical, ends either way", {0, 1000}, {0, 0}, {{50, -25}, {50, 1025}, {-50, 1025}, {-50, -25}}},
        {"rising to the right",
         {0, 0},
         {1000, 500},
         {{-50, 25}, {-50, -25}, {50, -25}, {1050, 475}, {1050, 525}, {950, 525}}},
        {"rising to the left",
         {1000, 0},
         {0, 500},
         {{950, -25}, {1050, -25}, {1050, 25}, {50, 525}, {-50, 525}, {-50, 475}}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CZandroPEdgeList> contour(MakeRectStrokeContour(c.p, c.q, 100, 50));
        ASSERT_NE(contour, nullptr) << c.name;
        EXPECT_EQ(Corners(contour.get()), c.corners) << c.name;
        EXPECT_FALSE(contour->IsCW()) << c.name;
    }
}

TEST_F(ItemPolysTest, DrawShapesByAperture)
{
    const int rect = Shape(ApShapeRectangle, 100, 50);
    const int oblong = Shape(ApShapeOblong, 80, 40);

    const struct {
        const char* name;
        int dcode;
        TPt<int> a, b;
        TRct<int> box;
        // 0 leaves the edge count unchecked: a disc's outline is not pinned to a number of edges.
        int edges;
    } cases[] = {
        {"diagonal rectangle stroke: the hexagon", rect, {0, 0}, {1000, 500}, {-50, -25, 1050, 525}, 6},
        {"horizontal rectangle stroke: the axis rectangle", rect, {0, 0}, {1000, 0}, {-50, -25, 1050, 25}, 4},
        {"zero-length oblong: a disc of its first size", oblong, {500, 500}, {500, 500}, {460, 460, 540, 540}, 0},
        {"zero-length rectangle: the rectangle at the point", rect, {500, 500}, {500, 500}, {450, 475, 550, 525}, 4},
    };
    // A draw of zero length has no direction to follow. An oblong then gives a disc of its first
    // size, 80, hence the box 460 to 540, while a rectangle keeps both sizes.
    for (const auto& c : cases) {
        ASSERT_TRUE(m_layer->AddDraw(c.a, c.b, c.dcode, 0, 0, 0, false)) << c.name;
        std::unique_ptr<CZandroPolyList> list = MakeItemPolyList(Last());
        ASSERT_EQ(list->NumPolys(), 1) << c.name;
        const CZandroRect box = list->GetFirstPoly()->BBox();
        EXPECT_EQ(TRct<int>(box.minX, box.minY, box.maxX, box.maxY), c.box) << c.name;
        if (c.edges) {
            EXPECT_EQ(list->GetFirstPoly()->GetOutline()->NumEdges(), c.edges) << c.name;
        }
        EXPECT_FALSE(list->GetFirstPoly()->IsNeg()) << c.name;
    }
}

TEST_F(ItemPolysTest, FullCircleArcIsADiscOrARing)
{
    // Radius 100 with widths giving inner radii 10 (a disc) and 11 (a ring).
    const struct {
        int width;
        int voids;
    } cases[] = {{180, 0}, {178, 1}};
    for (const auto& c : cases) {
        // Apertures within the equality tolerance would be found as one: each its own D-code.
        const int d = c.width == 180 ? 20 : 21;
        ASSERT_TRUE(Apertures().SetAperture(d, new CApRound(c.width)));
        ASSERT_TRUE(m_layer->AddArc(TPt<int>(100, 0), TPt<int>(0, 0), TPt<int>(100, 0), false, d, 0, 0, 0, false));
        std::unique_ptr<CZandroPolyList> list = MakeItemPolyList(Last());
        ASSERT_EQ(list->NumPolys(), 1) << c.width;
        EXPECT_EQ(list->GetFirstPoly()->NumVoids(), c.voids) << c.width;
        const CZandroRect box = list->GetFirstPoly()->BBox();
        // Half the width lies outside the radius of 100, so the box ends at 190 or 189 whether or
        // not the hole is kept.
        EXPECT_EQ(box.maxX, 100 + c.width / 2) << c.width;
    }
}

TEST_F(ItemPolysTest, ClearItemsGiveNegativePolygons)
{
    const int round = Shape(ApShapeRound, 100, 0);
    ASSERT_TRUE(m_layer->AddFlash(TPt<int>(0, 0), round, IF_CLEAR, 0, 0, false));
    std::unique_ptr<CZandroPolyList> list = MakeItemPolyList(Last());
    ASSERT_EQ(list->NumPolys(), 1);
    EXPECT_TRUE(list->GetFirstPoly()->IsNeg());
    EXPECT_NEAR(std::fabs(list->Area()), std::fabs(Apertures().GetAt(round)->GetOutline()->Area()), 1);

    // A round stroke: the band with its round ends.
    const int pen = Shape(ApShapeRound, 60, 0);
    ASSERT_TRUE(m_layer->AddDraw(TPt<int>(0, 0), TPt<int>(1000, 0), pen, 0, 0, 0, false));
    EXPECT_NEAR(MakeItemPolyList(Last())->Area(), 1000 * 60 + M_PI * 30 * 30, 600);
}

TEST_F(ItemPolysTest, ScratchingFlashesKeepTheirHoleNegativeWhateverWasBuiltBefore)
{
    // A dark disc of 1000 with a clear hole of 500 that scratches what lies below.
    auto* donut = new CApDonut(1000, 500, ApShapeRound);
    donut->SetNegDrawMode(AP_DRAW_SCRATCH);
    Apertures().SetAperture(11, donut);
    ASSERT_TRUE(m_layer->AddFlash(TPt<int>(0, 0), 11, 0, 0, 0, false));
    const double ring = M_PI * (500.0 * 500.0 - 250.0 * 250.0);
    // Once before and once after the aperture's graphic is built: the same shapes.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CZandroPolyList layered;
        // With false the layers stay apart: the dark disc comes first and the hole follows as a
        // polygon of its own. MakeItemPolyList on the same flash gives one dark polygon instead,
        // whose area is the ring, pi * (250000 - 62500), about 589049.
        AddItemPolys(layered, Last(), false);
        ASSERT_EQ(layered.NumPolys(), 2);
        EXPECT_FALSE(layered.GetFirstPoly()->IsNeg());
        std::unique_ptr<CZandroPolyList> flat = MakeItemPolyList(Last());
        ASSERT_EQ(flat->NumPolys(), 1);
        EXPECT_FALSE(flat->GetFirstPoly()->IsNeg());
        EXPECT_NEAR(std::fabs(flat->Area()), ring, ring / 100);
    }
}

namespace {

// NC items whose tool hits with a square of 1000 about the origin.
class CPatternNcItems : public CNullNcItems {
public:
    CPatternNcItems()
    {
        auto* square = new tagADPOLYGON();
        square->exposure = 1;
        square->n = 4;
        for (ADPoint p : {ADPoint{-500, -500}, {500, -500}, {500, 500}, {-500, 500}, {-500, -500}})
            square->pts.push_back(p);
        pattern.Append(square);
    }
    // Returns a pointer into this object, so the object must outlive its use by the polygon code;
    // null says that the tool has no pattern and the plain size applies.
    const CGraphic* ToolPattern(const CDbItem&) override { return withPattern ? &pattern : nullptr; }
    CGraphic pattern;
    bool withPattern = true;
};

}  // namespace

TEST_F(ItemPolysTest, DrillsHitWithTheirToolsShape)
{
    CPatternNcItems nc;
    // nc is a local object known to the program by address, so it is taken out again with
    // SetNcItems(nullptr) before it goes out of scope.
    SetNcItems(&nc);
    CDbDrill drill(TPt<int>(3000, 4000), 1);
    std::unique_ptr<CZandroPolyList> square = MakeItemPolyList(&drill);
    ASSERT_EQ(square->NumPolys(), 1);
    EXPECT_NEAR(std::fabs(square->Area()), 1e6, 1);
    // The pattern's square of 500 to each side is moved to the drill at (3000, 4000), so it starts
    // at x 2500 and ends at y 4500. The list's box is brought up to date before it is read.
    square->RecomputeBBox();
    EXPECT_EQ(square->BBox().minX, 2500);
    EXPECT_EQ(square->BBox().maxY, 4500);
    // Without a pattern: one disc of the tool size.
    nc.withPattern = false;
    std::unique_ptr<CZandroPolyList> disc = MakeItemPolyList(&drill);
    ASSERT_EQ(disc->NumPolys(), 1);
    const double r = drill.GetWidth() / 2.0;
    EXPECT_NEAR(std::fabs(disc->Area()), M_PI * r * r, M_PI * r * r / 100);
    SetNcItems(nullptr);
}

TEST_F(ItemPolysTest, CustomDefinitionsFlattenThroughTheProgramsPolygons)
{
    // The flattening and the custom-graphic route go through the installed polygon service; it is
    // removed at the end so that no later test finds it in place.
    SetAperturePolygons(&ProgramAperturePolygons());
    // A donut as a custom definition: a dark disc with a clear hole.
    CApDonut donut(100000, 50000, ApShapeRound);
    CCustomAp custom;
    custom.SetGraphic(new CGraphic(*donut.GetGraphic()));
    ASSERT_TRUE(custom.Flatten(Apertures()));
    ASSERT_NE(custom.graphic, nullptr);
    // After flattening, the graphic consists of dark polygons. The hole is no clear primitive any
    // more but a gap in the shape, which the area below confirms.
    for (const tagADPRIM* p = custom.graphic->Head(); p; p = p->next) {
        EXPECT_EQ(p->type, ADP_POLYGON);
        EXPECT_EQ(static_cast<const tagADPOLYGON*>(p)->exposure, 1);
    }
    std::unique_ptr<CZandroPolyList> back(custom.graphic->MakePolyList(nullptr, true));
    const double ring = M_PI * (50000.0 * 50000.0 - 25000.0 * 25000.0);
    EXPECT_NEAR(std::fabs(back->Area()), ring, ring / 100);

    // The custom-graphic route keeps a void as a clear primitive.
    CZandroPolyList holed;
    auto* square = new CZandroPoly(CZandroRect(0, 0, 1000, 1000));
    // The hole runs clockwise, against the outer contour, which is how the polygon takes a void
    // here.
    const CZandroPt hole[4] = {{200, 200}, {200, 400}, {400, 400}, {400, 200}};
    square->AddVoid(new CZandroPEdgeList(hole, 4));
    holed.Add(square);
    std::unique_ptr<CGraphic> g(AperturePolygons().PolyListToCustomGraphic(holed, Apertures()));
    ASSERT_NE(g, nullptr);
    // The dark square comes first and the clear hole after it; in the other order the square would
    // cover the hole.
    ASSERT_EQ(g->GetCount(), 2);
    EXPECT_EQ(static_cast<const tagADPOLYGON*>(g->Head())->exposure, 1);
    EXPECT_EQ(static_cast<const tagADPOLYGON*>(g->Head()->next)->exposure, 0);
    SetAperturePolygons(nullptr);
}

TEST_F(ItemPolysTest, StrokedAndFilledPolygonItems)
{
    const int round = Shape(ApShapeRound, 20, 0);
    // An open outline with an arc: one band per segment, voids ignored.
    CDbPoly stroked;
    // A line to (1000, 0), then an arc about (1000, 500) to (1000, 1000): two segments from four
    // corners, as a centre adds no segment.
    stroked.AddCorner(TPt<int>(0, 0), false, false);
    stroked.AddCorner(TPt<int>(1000, 0), false, false);
    stroked.AddCorner(TPt<int>(1000, 500), true, false);
    stroked.AddCorner(TPt<int>(1000, 1000), false, false);
    stroked.SetRaster(false);
    // An empty void, there to show that stroking adds no band for it.
    stroked.AddVoid(std::make_unique<CPolygon>());
    stroked.SetDCode(round);
    ASSERT_TRUE(m_layer->AddItem(&stroked, 0, false, false));
    CZandroPolyList bands;
    AddItemPolys(bands, Last(), false);
    EXPECT_EQ(bands.NumPolys(), 2);

    // Flagged filled on the item although its outline is not.
    CDbPoly flagged(0, 0, 1000, 1000);
    flagged.SetRaster(false);
    flagged.SetDCode(round);
    flagged.SetFlag(kItemFilledFlag);
    ASSERT_TRUE(m_layer->AddItem(&flagged, 0, false, false));
    std::unique_ptr<CZandroPolyList> filled = MakeItemPolyList(Last());
    ASSERT_EQ(filled->NumPolys(), 1);
    // The bare square of 1000 x 1000: the pen of 20 adds nothing to a filled item unless its width
    // is asked for.
    EXPECT_NEAR(filled->Area(), 1e6, 1);
}

TEST_F(ItemPolysTest, StrokedArcBackToItsStartIsTheWholeRing)
{
    // Radius 1000 stroked 200 wide: the ring from 900 to 1100, for a round and a square pen.
    for (const int shape : {ApShapeRound, ApShapeSquare}) {
        CDbPoly circle;
        circle.AddCorner(TPt<int>(1000, 0), false, false);
        circle.AddCorner(TPt<int>(0, 0), true, false);
        circle.AddCorner(TPt<int>(1000, 0), false, false);
        circle.SetRaster(false);
        circle.SetDCode(Shape(shape, 200, 200));
        ASSERT_TRUE(m_layer->AddItem(&circle, 0, false, false));
        CZandroPolyList bands;
        AddItemPolys(bands, Last(), false);
        // The stroke arrives as separate bands, so they are merged before the ring is judged. One
        // polygon with one void shows that the bands close all the way round; a gap would leave no
        // void.
        const std::unique_ptr<CZandroPolyList> ring(bands.Merge(6));
        ASSERT_TRUE(ring) << shape;
        ASSERT_EQ(ring->NumPolys(), 1) << shape;
        EXPECT_EQ(ring->GetFirstPoly()->NumVoids(), 1) << shape;
        EXPECT_NEAR(std::fabs(ring->Area()), M_PI * (1100.0 * 1100.0 - 900.0 * 900.0), 0.1 * M_PI * 400000.0) << shape;
    }
}

TEST(PolyToItem, OneVoidGivesOneFilledItem)
{
    CZandroPoly poly(CZandroRect(0, 0, 1000, 1000));
    const CZandroPt hole[4] = {{200, 200}, {200, 400}, {400, 400}, {400, 200}};
    poly.AddVoid(new CZandroPEdgeList(hole, 4));
    // The void stays with the item instead of becoming a second one; item and void are told apart
    // by POLY_VOID, and both carry POLY_RASTER.
    std::unique_ptr<CDbPoly> item = PolyToPolyItem(&poly);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetOutline()->GetFlags() & POLY_VOID, 0);
    EXPECT_NE(item->GetOutline()->GetFlags() & POLY_RASTER, 0);
    ASSERT_EQ(item->GetVoidCount(), 1);
    EXPECT_EQ((*item->GetVoids())[0]->GetFlags() & (POLY_VOID | POLY_RASTER), POLY_VOID | POLY_RASTER);
    EXPECT_FALSE(item->IsClear());

    // Each contour as its own outline item.
    ItemList simple;
    // Here the void loses its role: outline and void each become an unfilled item with D-code 12,
    // which draws their contours.
    PolyToSimplePolys(simple, 12, &poly);
    ASSERT_EQ(simple.size(), 2u);
    for (const auto& s : simple) {
        EXPECT_FALSE(static_cast<CDbPoly&>(*s).IsRaster());
        EXPECT_EQ(static_cast<CDbPoly&>(*s).GetDCode(), 12);
    }
}

TEST(PolyToItem, LayeredListsGiveClearItemsForTheirNegativePolygons)
{
    // A dark square with a clear square over its middle, as an aperture's layered graphic gives them.
    CZandroPolyList list;
    list.Add(new CZandroPoly(CZandroRect(0, 0, 1000, 1000)));
    auto* clear = new CZandroPoly(CZandroRect(200, 200, 400, 400));
    clear->SetNeg(true);
    list.Add(clear);
    ItemList items;
    // The order of the list is kept, as the clear item has to follow the dark one that it cuts
    // into. Its area, 200 x 200, is reported as positive.
    PolyListToItems(items, &list);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FALSE(items[0]->GetFlags() & IF_CLEAR);
    EXPECT_TRUE(items[1]->GetFlags() & IF_CLEAR);
    EXPECT_NEAR(items[1]->GetArea(), 40000, 1);
}

TEST_F(ItemPolysTest, FillDrawsAreSpacedAtRightAngles)
{
    const int d = Shape(ApShapeRound, 10, 0);
    // Without perpendicular the spacing of 1000 is measured along an axis, so the real gap between
    // draws shrinks to 1000 times the larger of |cos| and |sin|: 866 at 30, 150 and 60 degrees,
    // 707 at 45, and the full 1000 at 0. With perpendicular the gap is the spacing itself.
    const struct {
        double angle;
        bool perpendicular;
        double gap;
    } cases[] = {{30, false, 866}, {150, false, 866}, {60, false, 866},
                 {45, false, 707}, {0, false, 1000},  {30, true, 1000}};
    for (const auto& c : cases) {
        std::unique_ptr<CZandroPolyList> square = RctToPolyList(TRct<int>(0, 0, 20000, 20000));
        ItemList draws;
        const double current =
            FillPolyListWithDraws(square.get(), d, 1000, c.angle, 0, c.perpendicular, draws, &Apertures());
        EXPECT_DOUBLE_EQ(current, c.angle) << c.angle;
        ASSERT_GE(draws.size(), 3u) << c.angle;
        // Every draw at the angle (clockwise from x), inside the square, neighbours gap apart.
        const double r = c.angle * M_PI / 180.0;
        const double dx = std::cos(r), dy = -std::sin(r);
        std::vector<double> offsets;
        for (const auto& item : draws) {
            const TLine<int> s = item->GetSegment();
            const double ux = s.p2.x - s.p1.x, uy = s.p2.y - s.p1.y;
            // The cross product over the length is the sine of the angle between the draw and the
            // wanted direction, so 0.01 allows about half a degree. It ignores which end comes
            // first.
            EXPECT_NEAR(std::fabs(ux * dy - uy * dx) / std::hypot(ux, uy), 0.0, 0.01) << c.angle;
            EXPECT_TRUE(s.p1.x >= -2 && s.p1.x <= 20002 && s.p1.y >= -2 && s.p1.y <= 20002) << c.angle;
            // The cross product with the unit direction is the draw's signed distance from the
            // parallel line through the origin, so sorted differences are the gaps between
            // neighbours.
            offsets.push_back(s.p1.x * dy - s.p1.y * dx);
        }
        std::sort(offsets.begin(), offsets.end());
        // Draws on one line have the same offset up to rounding and would show as a gap near 0, so
        // they are reduced to one. unique compares neighbours, hence the sort before it.
        offsets.erase(
            std::unique(offsets.begin(), offsets.end(), [](double a, double b) { return std::fabs(a - b) < 3; }),
            offsets.end());
        for (size_t i = 1; i < offsets.size(); ++i)
            EXPECT_NEAR(offsets[i] - offsets[i - 1], c.gap, 3) << c.angle;
    }
}

TEST_F(ItemPolysTest, FillDrawsKeepTheListTurnedOnceAndRefuseBadInput)
{
    const int d = Shape(ApShapeRound, 10, 0);
    std::unique_ptr<CZandroPolyList> square = RctToPolyList(TRct<int>(0, 0, 10000, 10000));
    ItemList first, second;
    // The call turns the list itself to the fill angle and returns the angle it now has. The
    // second call is told that angle, so it does not turn the list again and yields the same
    // draws; passing 0 once more would turn it twice.
    const double a = FillPolyListWithDraws(square.get(), d, 1000, 30, 0, true, first, &Apertures());
    const double b = FillPolyListWithDraws(square.get(), d, 1000, 30, a, true, second, &Apertures());
    EXPECT_EQ(a, b);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i]->GetSegment(), second[i]->GetSegment());

    ItemList none;
    // Refused input returns the current angle it was given, 7, unchanged, so a caller that stores
    // the result still knows how the list lies.
    for (int spacing : {0, -5})
        EXPECT_EQ(FillPolyListWithDraws(square.get(), d, spacing, 45, 7, true, none, &Apertures()), 7);
    EXPECT_EQ(FillPolyListWithDraws(square.get(), -1, 1000, 45, 7, true, none, &Apertures()), 7);
    EXPECT_EQ(FillPolyListWithDraws(nullptr, d, 1000, 45, 7, true, none, &Apertures()), 7);
    EXPECT_TRUE(none.empty());
}

TEST(GridPoints, OnALineAndStaggered)
{
    // Points lie at origin + k * pitch, from the first one at or after the start up to and
    // including the end. From -150 that is -100 and 0, as 100 is past 60. A pitch of 0 or less
    // could never reach the end, so it gives no points.
    const struct {
        const char* name;
        TPt<int> start;
        int endX, origin, pitch;
        std::vector<int> xs;
    } cases[] = {
        {"from 150 to 420 on 100", {150, 7}, 420, 0, 100, {200, 300, 400}},
        {"a start on the grid is taken", {200, 7}, 400, 0, 100, {200, 300, 400}},
        {"negative start", {-150, 7}, 60, 0, 100, {-100, 0}},
        {"pitch 0 is refused", {0, 7}, 400, 0, 0, {}},
        {"negative pitch is refused", {0, 7}, 400, 0, -100, {}},
    };
    for (const auto& c : cases) {
        std::vector<TPt<int>> pts;
        AddGridPointsOnLine(c.start, c.endX, c.origin, c.pitch, pts);
        std::vector<int> xs;
        for (const TPt<int>& p : pts) {
            xs.push_back(p.x);
            EXPECT_EQ(p.y, 7) << c.name;
        }
        EXPECT_EQ(xs, c.xs) << c.name;
    }
    // Odd rows take the odd origin.
    ItemList dots;
    // With the odd origin 50 and a step of 100 the dots stand at 50, 150 and 250, as the next one
    // would pass 300; with the even origin 0 the first would be at 0.
    AddDotFlashesToList(TPt<int>(0, 150), 300, 11, 0, 100, 0, 50, 100, dots);
    ASSERT_EQ(dots.size(), 3u);
    EXPECT_EQ(dots[0]->GetLocation(), TPt<int>(50, 150));
    ItemList refused;
    AddDotFlashesToList(TPt<int>(0, 150), 300, 11, 0, 0, 0, 50, 100, refused);
    EXPECT_TRUE(refused.empty());
}

TEST(CustomAp, ArcsOfAnyRadiusAreChordedWithinTheError)
{
    for (int radius : {5, 20, 50, 99, 100, 150, 1000, 50000}) {
        CZandroPEdgeList circle(radius, CZandroPt(1000, 2000));
        // The offset moves the centre to the origin, so a point's distance from it is its radius.
        // 200 is the allowed error, more than several of the radii tested; even then at least
        // three chords must come out, closed by a repeat of the first point.
        const std::vector<TPt<int>> pts = ContourToChordPoints(circle, TPt<int>(-1000, -2000), 200);
        ASSERT_GE(pts.size(), 4u) << radius;
        EXPECT_EQ(pts.front(), pts.back()) << radius;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const double mx = (pts[i].x + pts[i + 1].x) / 2.0, my = (pts[i].y + pts[i + 1].y) / 2.0;
            EXPECT_NEAR(std::hypot(pts[i].x, pts[i].y), radius, 1.5) << radius;
            // The middle of a chord is where it lies farthest inside the circle, so this one
            // distance checks the error of the whole chord.
            EXPECT_LE(radius - std::hypot(mx, my), 200.5) << radius;
        }
    }
}

TEST_F(ItemPolysTest, CustomApertureOfADiscAroundThePoint)
{
    std::unique_ptr<CZandroPolyList> disc = CircleToPolyList(TPt<int>(5000, 5000), 4000);
    ASSERT_EQ(disc->NumPolys(), 1);
    // The last argument is the reference point: the aperture's shape is the disc relative to
    // (5000, 5000), so it reaches from -2000 to 2000.
    std::unique_ptr<CApCustom> ap(PolyListToCustomAp(disc.get(), &Apertures(), "DISC", TPt<int>(5000, 5000)));
    ASSERT_NE(ap, nullptr);
    const CGraphic* g = ap->GetGraphic();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->GetCount(), 1);
    const TRct<int> box = g->GetExtents();
    EXPECT_NEAR(box.x1, -2000, 2);
    EXPECT_NEAR(box.x2, 2000, 2);
    EXPECT_EQ(PolyListToCustomAp(nullptr, &Apertures(), "NONE", TPt<int>(0, 0)), nullptr);

    // Tiny discs: nothing or a disc, never a crash.
    for (int diameter : {0, 1, 10, 21}) {
        std::unique_ptr<CZandroPolyList> tiny = CircleToPolyList(TPt<int>(0, 0), diameter);
        EXPECT_LE(tiny->NumPolys(), diameter < 2 ? 0 : 1) << diameter;
        if (!tiny->IsEmpty()) {
            EXPECT_NE(tiny->GetFirstPoly()->GetOutline(), nullptr);
        }
    }
}

TEST_F(ItemPolysTest, ZandroFailuresAreLoggedAndShown)
{
    const struct {
        CZandroException e;
        std::string text;
        LOGENTRYTYPE type;
        MsgIcon icon;
    } cases[] = {
        {CZandroException(nullptr, MSGICON_STOP, LOG_ERROR), "Unknown Zandro Exception", LOG_ERROR, MsgIcon::Error},
        {CZandroException("", MSGICON_EXCLAMATION, LOG_WARNING), "", LOG_WARNING, MsgIcon::Warning},
        {CZandroException("Zandro Memory Corruption - command aborted", MSGICON_EXCLAMATION, LOG_WARNING),
         "Zandro Memory Corruption - command aborted", LOG_WARNING, MsgIcon::Warning},
    };
    for (const auto& c : cases) {
        ResetLogList();
        HeadlessUiPort().Clear();
        // A failure without text gets a default one, and the exception's own log type and icon
        // decide how it is logged and shown.
        ReportZandroException(c.e);
        const std::vector<tagBXLOG> log = LogEntries();
        ASSERT_EQ(log.size(), 1u) << c.text;
        EXPECT_EQ(log[0].text, c.text);
        EXPECT_EQ(log[0].type, c.type);
        const auto shown = HeadlessUiPort().Messages();
        ASSERT_EQ(shown.size(), 1u) << c.text;
        EXPECT_EQ(shown[0].request.caption, "Zandro");
        EXPECT_EQ(shown[0].request.text, c.text);
        EXPECT_EQ(shown[0].request.icon, c.icon);
    }
}

TEST_F(ItemPolysTest, ExposeVoidsOpensTheVoid)
{
    CDbPoly item(0, 0, 1000, 1000);
    item.GetOutline()->SetFlagBits(POLY_RASTER, true);
    auto v = std::make_unique<CPolygon>();
    for (TPt<int> p : {TPt<int>(200, 200), {400, 200}, {400, 400}, {200, 400}, {200, 200}})
        v->AddCrn(p);
    v->SetFlagBits(POLY_VOID | POLY_RASTER, true);
    item.AddVoid(std::move(v));
    ASSERT_TRUE(m_layer->AddItem(&item, 0, false, false));
    ItemList out;
    ResetLogList();
    // Success means items without voids and a silent log, which was emptied just before so that
    // older entries cannot spoil the check.
    ASSERT_TRUE(ExposePolyVoids(static_cast<CDbPoly&>(*Last()), out, false, 0));
    double area = 0;
    for (const auto& o : out) {
        EXPECT_EQ(static_cast<CDbPoly&>(*o).GetVoidCount(), 0);
        area += o->GetArea();
    }
    EXPECT_TRUE(LogEntries().empty());
}

TEST_F(ItemPolysTest, ProgramItemDistancesAndOutlines)
{
    const int round = Shape(ApShapeRound, 200, 0);
    ASSERT_TRUE(m_layer->AddFlash(TPt<int>(0, 0), round, 0, 0, 0, false));
    CDbItem* a = Last();
    ASSERT_TRUE(m_layer->AddFlash(TPt<int>(400, 0), round, IF_CLEAR, 0, 0, false));
    CDbItem* b = Last();
    ASSERT_TRUE(m_layer->AddFlash(TPt<int>(180, 0), round, 0, 0, 0, false));
    CDbItem* c = Last();
    CDbPoly plane(-1000, -1000, 1000, 1000);
    ASSERT_TRUE(m_layer->AddItem(&plane, 0, false, false));
    CDbItem* p = Last();

    CItemPolygonOps& ops = ProgramItemPolygons();
    EXPECT_NEAR(ops.ItemDistance(a, b), 200, 1);
    EXPECT_EQ(ops.ItemDistance(a, c), 0);
    // 0 covers overlap, the plane around the flash included, where MeasureItemGap would give a
    // negative depth. -1 is kept for a missing item, so a caller must not take it as a touch.
    EXPECT_EQ(ops.ItemDistance(a, p), 0) << "inside the plane";
    EXPECT_EQ(ops.ItemDistance(a, nullptr), -1);
    EXPECT_NEAR(ops.ItemArea(p), 4e6, 1);

    // The rectangles overlap from x 500 to 1000, so their union is one outline from 0 to 2000.
    // With true and 100 it grows by 100 on each side. The two items are not on a layer.
    CDbPoly r1(0, 0, 1000, 500), r2(500, 0, 2000, 500);
    std::unique_ptr<CPolygon> outline = ops.OutlineFromItems({&r1, &r2}, false, 0);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->GetExtents(), TRct<int>(0, 0, 2000, 500));
    std::unique_ptr<CPolygon> grown = ops.OutlineFromItems({&r1, &r2}, true, 100);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->GetExtents(), TRct<int>(-100, -100, 2100, 600));
    EXPECT_EQ(ops.OutlineFromItems({}, false, 0), nullptr);
}

TEST_F(ItemPolysTest, ExposeVoidsFailureReports)
{
    const struct {
        const char* name;
        // Each case throws on demand; ReportExposeVoidsFailure takes no argument and works on the
        // exception in flight, so it has to be called inside a catch block.
        std::function<void()> raise;
        std::string log;
        LOGENTRYTYPE type;
        // 0 for the user's own abort, which is logged as a warning but shows no box.
        int boxes;
        std::string box;
    } cases[] = {
        {"unexpected", [] { throw std::runtime_error("x"); }, "Unknown exception failure while exposing polygon voids.",
         LOG_ERROR, 1, "Unknown exception failure while exposing polygon voids."},
        {"user abort", [] { throw CCommandAbortException(); }, "User Abort.", LOG_WARNING, 0, ""},
        {"memory", [] { throw CMallocException(); }, "Memory allocation failure.", LOG_ERROR, 1,
         "Memory allocation failure."},
        {"library", [] { throw CZandroException(nullptr, MSGICON_EXCLAMATION, LOG_WARNING); },
         "Unknown Zandro Exception", LOG_WARNING, 1, "Unknown Zandro Exception"},
    };
    for (const auto& c : cases) {
        ResetLogList();
        HeadlessUiPort().Clear();
        try {
            c.raise();
        } catch (...) {
            ReportExposeVoidsFailure();
        }
        const std::vector<tagBXLOG> log = LogEntries();
        ASSERT_EQ(log.size(), 1u) << c.name;
        EXPECT_EQ(log[0].text, c.log) << c.name;
        EXPECT_EQ(log[0].type, c.type) << c.name;
        const auto shown = HeadlessUiPort().Messages();
        ASSERT_EQ(static_cast<int>(shown.size()), c.boxes) << c.name;
        if (c.boxes) {
            EXPECT_EQ(shown[0].request.text, c.box) << c.name;
        }
    }
}

TEST(ZandroConversions, PointsAndRectangles)
{
    EXPECT_EQ(PtFromZandroPtPtr(nullptr), TPt<int>(0, 0));
    const CZandroPt p(3, -4);
    EXPECT_EQ(PtFromZandroPtPtr(&p), TPt<int>(3, -4));
    // Halves are rounded away from zero, so negative coordinates mirror positive ones.
    const CZandroPt rounded = ZandroDPtToPt(CZandroDPt(2.5, -2.5));
    EXPECT_EQ(rounded.x, 3);
    EXPECT_EQ(rounded.y, -3);
    const CZandroDPt d = ZandroDPtDiff(CZandroDPt(5.0, 7.0), CZandroDPt(1.5, 2.0));
    EXPECT_DOUBLE_EQ(d.x, 3.5);
    EXPECT_DOUBLE_EQ(d.y, 5);
    const CZandroRect z = ZandroRectFromRct(TRct<int>(1, 2, 3, 4));
    EXPECT_EQ(z.minX, 1);
    EXPECT_EQ(z.maxY, 4);
    EXPECT_EQ(RctFromZandroRect(CZandroRect(30, 40, 10, 20)), TRct<int>(10, 20, 30, 40));
    // The empty box has its minimum above its maximum and must come through as it is; ordering it
    // like the swapped one before it would turn nothing into nearly the whole range.
    const CZandroRect empty(INT_MAX, INT_MAX, INT_MIN + 1, INT_MIN + 1);
    EXPECT_EQ(RctFromZandroRect(empty), TRct<int>(INT_MAX, INT_MAX, INT_MIN + 1, INT_MIN + 1));
    EXPECT_EQ(RctFromZandroRect(nullptr), TRct<int>(0, 0, 0, 0));

    EXPECT_NEAR(std::fabs(RectToPolyList(CZandroRect(0, 0, 100, 50))->Area()), 5000, 1);
    const TPt<int> tri[3] = {{0, 0}, {100, 0}, {0, 100}};
    std::unique_ptr<CZandroPoly> poly(MakePointsPoly(tri, 3));
    ASSERT_NE(poly, nullptr);
    // Two points enclose nothing, so null comes back and callers have to check.
    EXPECT_EQ(MakePointsPoly(tri, 2), nullptr);

    // A square as bare corners, closed by its first corner again; two corners 1 unit apart
    // collapse into one node.
    std::vector<CPolyCrn> corners;
    for (TPt<int> c : {TPt<int>(0, 0), {1000, 0}, {1001, 0}, {1000, 1000}, {0, 1000}, {0, 0}})
        corners.emplace_back(c, false, false);
    std::unique_ptr<CZandroPolyList> square = CornerListToPolyList(corners);
    ASSERT_EQ(square->NumPolys(), 1);
    // The margin allows either of the two close corners, (1000, 0) or (1001, 0), to survive: the
    // second gives 1000500.
    EXPECT_NEAR(std::fabs(square->Area()), 1e6, 1000);
}

namespace {

// A type whose construction runs out of memory.
struct CStarved {
    CStarved() { throw CMallocException(); }
};

}  // namespace

TEST(ZandroAllocation, NullInsteadOfTheOutOfMemoryException)
{
    std::unique_ptr<CZandroPEdge> edge(
        NewZandroPEdge(CZandroPt(0, 0), CZandroPt(100, 0), false, false, static_cast<const CZandroPt*>(nullptr)));
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->GetEnd().x, 100);
    const CZandroRect box(0, 0, 1000, 1000);
    std::unique_ptr<CZandroNodeTree> nodes(NewZandroNodeTree(1, box, nullptr, nullptr));
    // The edge tree is given the node tree, so nodes is declared first; the pointers are released
    // in reverse order and the edges go before the nodes they were given.
    std::unique_ptr<CZandroEdgeTree> edges(NewZandroEdgeTree(1, box, nullptr, nodes.get()));
    EXPECT_NE(nodes, nullptr);
    EXPECT_NE(edges, nullptr);
    // The exception is turned into a null pointer, so callers of these functions must test the
    // result instead of catching.
    EXPECT_EQ(NewZandro<CStarved>(), nullptr);
}

TEST(CornerGraph, FullCirclesAndCollapsedCorners)
{
    // A full circle written as one arc back to its start: radius above 20 keeps it as two half
    // arcs, 20 or less makes it vanish.
    for (const auto& [radius, loops] : {std::pair<int, int>{100, 1}, {20, 0}}) {
        CPolygon circle;
        circle.AddCrn(TPt<int>(radius, 0));
        circle.AddCrn(TPt<int>(0, 0), true, false);
        circle.AddCrn(TPt<int>(radius, 0));
        CZandroPolyList graph(2, CZandroRect(-200, -200, 200, 200));
        TZandroList<CZandroPEdgeList*> found;
        AddCornerEdges(graph, circle, found, false);
        EXPECT_EQ(found.GetCount(), loops) << radius;
        if (loops == 1) {
            int arcs = 0;
            for (auto* n = found.GetStart()->Obj()->GetStart(); n; n = found.GetStart()->Obj()->GetNext(n))
                arcs += n->Obj()->IsArc() ? 1 : 0;
            EXPECT_EQ(arcs, 2);
        }
        // found holds bare pointers that are the test's to free, so the contours are popped and
        // deleted one by one.
        while (CZandroPEdgeList* c = found.PopObj())
            delete c;
    }
}
