// Hostile inputs whose coordinates reach the int limits: each must give saturated geometry or a
// refusal, never signed overflow (the sanitizer build aborts on it).
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include "apertures/ApMacro.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "aplist_fixture.h"
#include "aplist_items.h"
#include "support/Units.h"

namespace {

class HostileInputTest : public ApListTest {};

constexpr int kSaturated = 2147483646;  // twice the largest half-size a graphic keeps

struct MacroCase {
    const char* body;  // the macro's one primitive, in inches
    int width, height;
};

TEST_F(HostileInputTest, GerberMacroLinesAtTheIntLimitsSaturate)
{
    const MacroCase cases[] = {
        {"20,1,1,-1E9,0,1E9,1,0", kSaturated, 3 * kInch},  // slanted across the whole range
        {"20,1,1,0,1E9,1,1E9,0", 2 * kInch, kSaturated},  // level, at the top edge
        {"20,1,1,1E9,0,1E9,1,0", kSaturated, 2 * kInch},  // upright, at the right edge
        {"20,1,0.001,0,0,-1E9,0,0", kSaturated, 2540},  // ends at the lowest coordinate
    };
    for (const auto& c : cases) {
        CApertureList list(true);
        tagAPMACRO* macro = list.FindOrAddMacro("Y", 1);
        ASSERT_NE(macro, nullptr);
        macro->AddPrimitive(c.body);
        EXPECT_EQ(list.DefineGerberAperture("ADD11Y", true, true), 11) << c.body;
        CAperture* ap = list.GetAt(11);
        ASSERT_NE(ap, nullptr) << c.body;
        EXPECT_EQ(ap->GetShapeType(), ApShapeCustom) << c.body;
        EXPECT_EQ(ap->GetWidth(), c.width) << c.body;
        EXPECT_EQ(ap->GetHeight(), c.height) << c.body;
        CGraphic* g = ap->GetGraphic();
        ASSERT_NE(g, nullptr) << c.body;
        auto b = g->GetExtents();
        EXPECT_LT(b.x1, b.x2) << c.body;
        EXPECT_LT(b.y1, b.y2) << c.body;
    }
}

TEST_F(HostileInputTest, CustomCircleAtTheIntLimitKeepsItsSizeWhenCentred)
{
    CApertureList list(true);
    CApTextFile f("$CustomApertureData\nPAD 3e030 3e030 1 0\n1\n14 1 3e030 7fffffff 0 0\n$End\n");
    ASSERT_EQ(ReadCustomApertures(f, list), 1);
    int k = list.FindCustomAp("PAD");
    ASSERT_GE(k, 0);
    list.SetShape(10, ApShapeCustom, 0, 0, 0, k);
    FakeItemSource items;
    items.Add(10);
    EXPECT_TRUE(list.CenterCustomAps(&items, false));
    auto b = list.GetCustomApAt(k)->graphic->GetExtents();
    EXPECT_EQ(b.x2 - b.x1, 254000);
    EXPECT_EQ(b.y2 - b.y1, 254000);
    EXPECT_TRUE(Logged("Custom aperture origin correction applied to \"PAD\" and all items that reference it."));
}

TEST_F(HostileInputTest, RingWiderThanTheShapeInRecordTexts)
{
    CApThermal thermal(100, 60, false, ApShapeRound, ApTypeThermal, 0);
    thermal.SetSizeText("Thermal,64 64 60000000 Parallel Round Round 4 8 0 0 0");
    CGraphic* tg = thermal.GetGraphic();
    ASSERT_NE(tg, nullptr);
    auto tb = tg->GetExtents();
    EXPECT_LE(std::abs(tb.x1), 0x64 / 2 + 1);
    EXPECT_LE(std::abs(tb.x2), 0x64 / 2 + 1);

    CApDonut donut(0, 0, ApShapeOblong);
    donut.SetSizeText("Donut,Oblong Oblong 26c0e0 135f00 60000000 0 0");
    CGraphic* dg = donut.GetGraphic();
    ASSERT_NE(dg, nullptr);
    auto db = dg->GetExtents();
    EXPECT_LE(std::abs(db.x1), 0x26c0e0 / 2);
    EXPECT_LE(std::abs(db.y2), 0x135f00 / 2);
}

TEST_F(HostileInputTest, PolygonSizesAtTheIntEndsAreNotTheRegularForm)
{
    // A height read as the most negative ints: far from the regular height, with no overflow.
    CApHexagon hexagon(100, 100, 0, ApTypeSMT);
    hexagon.SetSizeText("Hex,1117a1 80011170 4e20");
    EXPECT_FALSE(hexagon.IsRegular());
    CApOctagon octagon(100, 100, 0, ApTypeSMT);
    octagon.SetSizeText("Octagon,7fffffff 80000000 80000000");
    EXPECT_FALSE(octagon.IsRegular());
    const std::string written = octagon.GetSizeText(false, true);
    CApOctagon back(300, 300, 0, ApTypeSMT);
    back.SetSizeText(written);
    EXPECT_EQ(back.GetSizeText(false, true), written);
}

TEST_F(HostileInputTest, ThermalCornersClampedToNothingAreWrittenAsNone)
{
    // A height past the int range leaves no room for corners: the record written then keeps no
    // corner mask either, and reads back as it was written.
    CApThermal first(100, 60, false, ApShapeRound, ApTypeThermal, 0);
    first.SetSizeText("Thermal,187a0 c3c350bb 2710 Parallel Square Square 4 f 40c8 f 20");
    EXPECT_EQ(first.GetCornerSize(), 0);
    EXPECT_EQ(first.GetCornerMask(), 0u);
    const std::string written = first.GetSizeText(false, true);
    CApThermal second(300, 200, false, ApShapeRound, ApTypeThermal, 0);
    second.SetSizeText(written);
    EXPECT_EQ(second.GetSizeText(false, true), written);
}

TEST_F(HostileInputTest, StandardTemplatesWithSizesFarApartAtTheIntLimit)
{
    // The first size saturates, the second is negative: their difference is past the int range.
    CApertureList list(true);
    EXPECT_EQ(list.DefineGerberAperture("ADD20O,99999999X-1.1", true, true), 20);
    EXPECT_EQ(list.GetShape(20), ApShapeOblong);
    EXPECT_EQ(list.DefineGerberAperture("ADD21R,99999999X-1.1", true, true), 21);
    EXPECT_EQ(list.GetShape(21), ApShapeRectangle);
}

TEST_F(HostileInputTest, DonutRingsAtTheIntLimits)
{
    // Each case: outer shape, width, height, ring; the hole is never negative, the ring area
    // never more than the outer area, the perimeter never less than the outer one.
    struct Case {
        int shape, width, height, ring;
        int inner;
    };
    const Case cases[] = {
        {ApShapeRound, INT_MAX, INT_MAX, INT_MIN, INT_MAX},   {ApShapeRound, 1000, 1000, INT_MAX, -INT_MAX},
        {ApShapeRectangle, INT_MAX, 1000, -INT_MAX, INT_MAX}, {ApShapeRectangle, 1000, 600, 400, 200},
        {ApShapeOblong, 1000, 600, INT_MAX, -INT_MAX},        {ApShapeSquare, 1000, 1000, 100, 800},
        {ApShapeOctagon, 1000, 1000, INT_MAX, -INT_MAX},      {ApShapeHexagon, INT_MAX, INT_MAX, 10, INT_MAX - 20},
    };
    for (const Case& c : cases) {
        CApDonut donut(c.width, c.height, c.ring, c.shape, 0, 0, ApTypeThruHole, 0, false);
        EXPECT_EQ(donut.GetInnerSize(), c.inner) << c.shape << " " << c.ring;
        const double area = donut.GetArea();
        EXPECT_GE(area, 0.0) << c.shape << " " << c.ring;
        EXPECT_LE(area, static_cast<double>(c.width) * c.height) << c.shape << " " << c.ring;
        EXPECT_GE(donut.GetPerimeter(true), donut.GetPerimeter(false)) << c.shape << " " << c.ring;
    }
    // A rectangle whose ring leaves no hole is solid.
    CApDonut solid(1000, 600, 400, ApShapeRectangle, 0, 0, ApTypeThruHole, 0, false);
    EXPECT_DOUBLE_EQ(solid.GetArea(), 1000.0 * 600.0 - 200.0 * 0.0);
}

TEST_F(HostileInputTest, HexagonAndOctagonWithAHugeInsetStayInTheRange)
{
    // Records whose inset or height field is 80000000 (hex), the lowest int: the corners, sums of
    // half-sizes and the inset, stop at the range instead of wrapping round to the other side.
    struct Case {
        int shape;
        const char* record;
        int x1, y1, x2, y2;
    } const cases[] = {
        {ApShapeHexagon, "Hexagon,3e8 3e8 80000000", -INT_MAX, -500, INT_MAX, 500},
        {ApShapeOctagon, "Octagon,3e8 3e8 80000000", -INT_MAX, -INT_MAX, INT_MAX, INT_MAX},
        {ApShapeOctagon, "Octagon,3e8 80000000 7fffffff", 500 - INT_MAX, -INT_MAX, INT_MAX - 500, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        CApertureList list(false);
        std::unique_ptr<CAperture> ap(list.CreateAperture(c.shape, 1000, 500, ApTypeThruHole, -1));
        ASSERT_NE(ap, nullptr);
        ap->SetSizeText(c.record);
        CGraphic* g = ap->GetGraphic();
        ASSERT_NE(g, nullptr);
        const auto b = g->GetExtents();
        EXPECT_EQ(b.x1, c.x1);
        EXPECT_EQ(b.y1, c.y1);
        EXPECT_EQ(b.x2, c.x2);
        EXPECT_EQ(b.y2, c.y2);
    }
}

}  // namespace
