// The graphics of ODB++ standard symbols drawn inside user symbols: the program's aperture of the
// symbol's values, its outline as polygons, and nothing for the symbols without an aperture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApPorts.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "core/StringTable.h"
#include "fab/PolyItemConvert.h"
#include "io/import/cad/ApertureCallbacks.h"
#include "layers/LayerTable.h"
#include "native/DesignTableFixture.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/PropNumbers.h"
#include "pxdb/Props.h"

namespace {

// Checks how a standard symbol's number and values become an aperture, and how that aperture
// becomes a graphic. StandardSymbolAperture gives the aperture, whose shape and sizes are compared
// directly. SymbolGraphic gives the drawing, either as the aperture's own elements or flattened to
// polygons. Flattening relies on global state, the polygon operations and the current layer table,
// which the fixture sets before each test. The butterfly property test at the end works on a pxdb
// primitive instead and needs no fixture.
class StandardSymbols : public DesignTableFixture {
protected:
    StandardSymbols() : DesignTableFixture("standard-symbols") {}
    void SetUp() override
    {
        DesignTableFixture::SetUp();
        // Flattening goes through the program's polygon operations and needs a design's list.
        SetAperturePolygons(&ProgramAperturePolygons());
        SetCurrentLayerTable(&NewTable());
    }
    void TearDown() override
    {
        // The polygon operations are registered through a global pointer, so it is cleared here
        // and a later test in the same process does not inherit it.
        SetAperturePolygons(nullptr);
        DesignTableFixture::TearDown();
    }
};

// Wraps the raw pointer so that each test frees its graphic. The two flags change places on the
// way: this helper takes metric and then flatten, the function it calls takes flatten and then
// metric. Both are bool, so a swapped pair would still compile.
std::unique_ptr<pxdb::CGraphic> SymbolGraphic(int symbol, const std::vector<double>& values, bool metric,
                                              bool flatten = true)
{
    return std::unique_ptr<pxdb::CGraphic>(
        CreateStandardSymbolGraphic(symbol, (int)values.size(), values.data(), flatten, metric));
}

}  // namespace

TEST_F(StandardSymbols, RoundInMilsAndMicrons)
{
    // Both passes must give the same sizes, since 254 microns are 10 mils. A mil is 2540 units and
    // a micron 100, so 10 * 2540 = 254 * 100 = 25400.
    for (const bool metric : {false, true}) {
        SCOPED_TRACE(metric ? "r254 metric" : "r10 imperial");
        const std::vector<double> v{metric ? 254.0 : 10.0};
        std::unique_ptr<CAperture> ap = StandardSymbolAperture(1, 1, v.data(), metric);
        ASSERT_NE(ap, nullptr);
        EXPECT_EQ(ap->GetShapeType(), ApShapeRound);
        EXPECT_EQ(ap->GetWidth(), 25400);
        EXPECT_EQ(ap->GetType(), ApTypeThruHole);
        // As drawn: one dark circle across the diameter.
        std::unique_ptr<pxdb::CGraphic> drawn = SymbolGraphic(1, v, metric, false);
        // Stops the test on any other count, because the lines below dereference the first
        // primitive.
        ASSERT_EQ(drawn->GetPrimCount(), 1);
        EXPECT_EQ(drawn->GetPrimitives()->kind, pxdb::CGraphic::EK_CIRCLE);
        EXPECT_EQ(drawn->GetPrimitives()->width, 25400);
        EXPECT_TRUE(drawn->GetPrimitives()->exposure);
        // Flattened: polygons about as wide (their corners lie on the circle).
        std::unique_ptr<pxdb::CGraphic> g = SymbolGraphic(1, v, metric);
        ASSERT_GT(g->GetPrimCount(), 0);
        TRct<int> box;
        ASSERT_TRUE(g->GetBounds(box));
        // The tolerance of 508 units is 2% of the diameter, or 0.2 mil. A polygon with its corners
        // on the circle can measure slightly less than the full width.
        EXPECT_NEAR(box.x2 - box.x1, 25400, 508);
        EXPECT_NEAR(box.y2 - box.y1, 25400, 508);
        for (const pxdb::tagADPRIM* e = g->GetPrimitives(); e; e = e->next)
            EXPECT_EQ(e->kind, pxdb::CGraphic::EK_POLYGON);
    }
}

TEST_F(StandardSymbols, RectangleCorners)
{
    struct Case {
        const char* what;
        int symbol;
        std::vector<double> values;
        int kind;
        // One bit per corner, 15 meaning all four. The bits do not follow the corner digits in
        // order: corners 1 and 3 give 9 (bits 0 and 3), not 5, and corners 2 and 4 give the other
        // two bits, 6.
        uint32_t mask;
        // Radius or chamfer in units: 2 mils are 5080. A radius of 8 mils would be 20320, but it
        // is held to half the smaller side, 10 / 2 = 5 mils, which is 12700.
        int size;
    };
    const Case cases[] = {
        {"rounded, no corner list: all four", 3, {20, 10, 2}, AP_CORNER_ROUNDED, 15u, 5080},
        {"rounded, corners 1 and 3", 3, {20, 10, 2, 13}, AP_CORNER_ROUNDED, 9u, 5080},
        {"radius past half the smaller side", 3, {20, 10, 8}, AP_CORNER_ROUNDED, 15u, 12700},
        {"chamfered", 4, {20, 10, 2, 24}, AP_CORNER_CHAMFERED, 6u, 5080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CAperture> ap = StandardSymbolAperture(c.symbol, (int)c.values.size(), c.values.data(), false);
        ASSERT_NE(ap, nullptr);
        EXPECT_EQ(ap->GetShapeType(), ApShapeRectangle);
        EXPECT_EQ(ap->GetType(), ApTypeSMT);
        EXPECT_EQ(ap->GetWidth(), 50800);
        EXPECT_EQ(ap->GetHeight(), 25400);
        int kind = 0, size = 0;
        uint32_t mask = 0;
        ap->GetCorners(kind, mask, size);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(mask, c.mask);
        EXPECT_EQ(size, c.size);
    }
}

TEST_F(StandardSymbols, RoundThermal)
{
    // Outer and inner diameter, spoke angle in degrees, spoke count and spoke width. The ring
    // width is derived: (40 - 20) / 2 = 10 mils, or 25400 units. The angle comes back in
    // thousandths of a degree, 45 as 45000.
    const std::vector<double> v{40, 20, 45, 4, 5};
    std::unique_ptr<CAperture> ap = StandardSymbolAperture(20, 5, v.data(), false);
    ASSERT_NE(ap, nullptr);
    // The shape type must be settled before the unchecked downcast below.
    ASSERT_EQ(ap->GetShapeType(), ApShapeThermal);
    auto& t = static_cast<CApThermal&>(*ap);
    EXPECT_EQ(t.GetWidth(), 101600);
    EXPECT_EQ(t.GetRingWidth(), 25400);
    EXPECT_EQ(t.GetSpokeCount(), 4);
    EXPECT_EQ(t.GetSpokeAngle(), 45000);
    EXPECT_EQ(t.GetSpokeWidth(), 12700);
    EXPECT_EQ(t.GetStyle(), ApThermalRound);
    EXPECT_EQ(t.GetOuterShape(), ApShapeRound);
    EXPECT_EQ(t.GetType(), ApTypeThermal);
    // The square thermal with open corners, square inside.
    const std::vector<double> s{40, 20, 0, 4, 5, 3};
    std::unique_ptr<CAperture> sq = StandardSymbolAperture(23, 6, s.data(), false);
    ASSERT_NE(sq, nullptr);
    auto& st = static_cast<CApThermal&>(*sq);
    EXPECT_EQ(st.GetOuterShape(), ApShapeSquare);
    EXPECT_EQ(st.GetInnerShape(), ApShapeSquare);
    EXPECT_EQ(st.GetStyle(), ApThermalSquare);
}

TEST_F(StandardSymbols, EveryShapeOfTheTable)
{
    struct Case {
        int symbol;
        std::vector<double> values;
        int shape;
    };
    // Symbols 1 to 29, one row each, with sizes in mils. A symbol added to the conversion needs
    // its own row here.
    const Case cases[] = {
        {1, {10}, ApShapeRound},
        {2, {10}, ApShapeSquare},
        {3, {20, 10, 2}, ApShapeRectangle},
        {4, {20, 10, 2}, ApShapeRectangle},
        {5, {20, 10}, ApShapeRectangle},
        {6, {20, 10}, ApShapeOblong},
        {7, {20, 10}, ApShapeDiamond},
        {8, {20, 10, 3}, ApShapeOctagon},
        {9, {20, 10}, ApShapeDonut},
        {10, {20, 10}, ApShapeDonut},
        {11, {20, 10, 2, 13}, ApShapeDonut},
        {12, {30, 20, 4, 2}, ApShapeDonut},
        {13, {30, 20, 4}, ApShapeDonut},
        {14, {30, 20, 5}, ApShapeHexagon},
        {15, {30, 20, 5}, ApShapeHexagon},
        {16, {20}, ApShapeButterFly},
        {17, {20}, ApShapeButterFly},
        {18, {20, 10}, ApShapeTriangle},
        {19, {20, 10}, ApShapeBullet},
        {20, {40, 20, 45, 4, 5}, ApShapeThermal},
        {21, {40, 20, 45, 4, 5}, ApShapeThermal},
        {22, {40, 20, 45, 4, 5, 2}, ApShapeThermal},
        {23, {40, 20, 45, 4, 5}, ApShapeThermal},
        {24, {40, 20, 45, 4, 5}, ApShapeThermal},
        {25, {40, 30, 0, 4, 5, 6}, ApShapeThermal},
        {26, {40, 30, 0, 4, 5, 6, 2}, ApShapeThermal},
        {27, {40, 30, 0, 4, 5, 6}, ApShapeThermal},
        {28, {20, 10}, ApShapeEllipse},
        {29, {4, 4, 2, 2, 40, 0}, ApShapeMoire},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("symbol " + std::to_string(c.symbol));
        std::unique_ptr<CAperture> ap = StandardSymbolAperture(c.symbol, (int)c.values.size(), c.values.data(), false);
        ASSERT_NE(ap, nullptr);
        EXPECT_EQ(ap->GetShapeType(), c.shape);
        std::unique_ptr<pxdb::CGraphic> g = SymbolGraphic(c.symbol, c.values, false);
        // Only asks that flattening leaves something to draw; the form of the polygons is not
        // compared.
        EXPECT_GT(g->GetPrimCount(), 0);
    }
    // hex_s is hex_l turned a quarter; bfr is round, bfs square.
    const std::vector<double> hex{30, 20, 5}, bf{20};
    // These calls dereference the result without a null check. The loop has already built symbols
    // 14 to 17 from the same values and would have ended the test on a null. Angles are in
    // thousandths of a degree, so 90000 is a quarter turn.
    EXPECT_EQ(StandardSymbolAperture(15, 3, hex.data(), false)->GetRotation(), 90000);
    EXPECT_EQ(StandardSymbolAperture(14, 3, hex.data(), false)->GetRotation(), 0);
    EXPECT_EQ(static_cast<CApButterFly&>(*StandardSymbolAperture(16, 1, bf.data(), false)).GetStyle(), 0);
    EXPECT_EQ(static_cast<CApButterFly&>(*StandardSymbolAperture(17, 1, bf.data(), false)).GetStyle(), 1);
}

TEST_F(StandardSymbols, HoleNullAndUnknownGiveAnEmptyGraphic)
{
    // Two usable sizes, so that an empty result comes from the symbol number and not from missing
    // values.
    const std::vector<double> v{10, 10};
    // Numbers on both sides of the range 1 to 29. The aperture is null for them, but the graphic
    // is still an object, one with no primitives, so callers can read its count.
    for (int symbol : {0, 30, 31, 32, -1}) {
        SCOPED_TRACE(symbol);
        EXPECT_EQ(StandardSymbolAperture(symbol, 2, v.data(), false), nullptr);
        std::unique_ptr<pxdb::CGraphic> g = SymbolGraphic(symbol, v, false);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetPrimCount(), 0);
    }
    // Values that are not given read as 0; no values at all draw nothing and do not fail.
    std::unique_ptr<pxdb::CGraphic> none(CreateStandardSymbolGraphic(1, 0, nullptr, true, false));
    ASSERT_NE(none, nullptr);
}

TEST_F(StandardSymbols, WithoutFlatteningTheAperturesOwnElements)
{
    const std::vector<double> v{20, 10};
    std::unique_ptr<CAperture> ap = StandardSymbolAperture(9, 2, v.data(), false);
    ASSERT_NE(ap, nullptr);
    ASSERT_NE(ap->GetGraphic(true, false), nullptr);
    // The expected count is taken from the aperture itself, so the test holds however many
    // elements a donut is drawn with.
    const int count = ap->GetGraphic(true, false)->GetCount();
    std::unique_ptr<pxdb::CGraphic> g = SymbolGraphic(9, v, false, false);
    EXPECT_EQ(g->GetPrimCount(), count);
}

TEST(ApertureProperties, ButterflyStyleFollowsTheInnerKind)
{
    pxdb::CPcbDomain owner;
    for (const int inner : {0, 1}) {
        SCOPED_TRACE(inner);
        auto* fly = new pxdb::CPrimitive(StringId(inner ? "BS" : "BR"));
        owner.AddObject(fly);
        pxdb::VARIABLE v = pxdb::VARIABLE::Int(pxdb::CPrimitive::PS_BUTTERFLY);
        fly->Do(pxdb::DoAction::Set, pxdb::PropId::Shape, v);
        v = pxdb::VARIABLE::Int(25400);
        fly->Do(pxdb::DoAction::Set, pxdb::PropId::Width, v);
        v = pxdb::VARIABLE::Int(inner);
        // The inner kind is set by property number, and this Set must succeed, or the text below
        // would not reflect the value under test.
        ASSERT_TRUE(fly->Do(pxdb::DoAction::Set, *pxdb::PropIdOfNumber(79), v));
        char* text = GetApProperties(fly);
        ASSERT_NE(text, nullptr);
        // Round when the inner kind is 0, square otherwise.
        EXPECT_EQ(std::string(text), inner ? "6338 Square" : "6338 Round");
        // The text is a C allocation that the caller owns, so it is released with free, not
        // delete.
        std::free(text);
    }
}
