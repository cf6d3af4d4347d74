// Symbol names of apertures in the ODB++(X) features: the ODB++ job's standard names with their
// sizes in mils, "usersymb-" and the D-code for the rest.
#include <gtest/gtest.h>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "io/odb/write/OdbSymbolNames.h"
#include "io/odbx/write/OdbxSymbolNames.h"

namespace {

constexpr int kSymbolMil = 2540;

}  // namespace

TEST(OdbxSymbolNames, StandardAndUserSymbols)
{
    CApertureList list(true);
    ASSERT_TRUE(list.SetShape(10, ApShapeRound, 25400, 25400, ApTypeThruHole, -1));
    ASSERT_TRUE(list.SetShape(11, ApShapeSquare, 20 * kSymbolMil, 20 * kSymbolMil, ApTypeThruHole, -1));
    ASSERT_TRUE(list.SetShape(12, ApShapeRectangle, 60 * kSymbolMil, 40 * kSymbolMil, ApTypeThruHole, -1));
    ASSERT_TRUE(list.SetShape(13, ApShapeRectangle, 60 * kSymbolMil, 40 * kSymbolMil, ApTypeThruHole, -1));
    ASSERT_TRUE(list.SetShape(14, ApShapeOblong, 60 * kSymbolMil, 30 * kSymbolMil, ApTypeThruHole, -1));
    ASSERT_TRUE(list.SetShape(15, ApShapeRound, 25400, 25400, ApTypeThruHole, -1));
    ASSERT_TRUE(list.SetShape(16, ApShapeRectangle, 60 * kSymbolMil, 40 * kSymbolMil, ApTypeThruHole, -1));
    // Outer 60, inner 40 mils: four spokes of 24 per cent of the outer diameter, at 45 degrees.
    ASSERT_TRUE(list.SetAperture(
        17, new CApThermal(60 * kSymbolMil, 40 * kSymbolMil, false, ApShapeRound, ApTypeThruHole, 45000)));
    auto* rounded = dynamic_cast<CRectCorners*>(list.GetAperture(13));
    ASSERT_NE(rounded, nullptr);
    rounded->SetCorners(AP_CORNER_ROUNDED, 8 | 2 | 1 | 4, 5 * kSymbolMil);
    auto* chamfered = dynamic_cast<CRectCorners*>(list.GetAperture(16));
    ASSERT_NE(chamfered, nullptr);
    chamfered->SetCorners(AP_CORNER_CHAMFERED, 8 | 4, 5 * kSymbolMil);
    list.GetAperture(15)->SetRotationField(90000);
    ASSERT_TRUE(list.SetShape(18, ApShapeRectangle, 60 * kSymbolMil, 40 * kSymbolMil, ApTypeThruHole, -1));
    list.GetAperture(18)->SetRotationField(30000);
    ASSERT_TRUE(list.SetAperture(19, new CApOctagon(60 * kSymbolMil, 40 * kSymbolMil, 10 * kSymbolMil)));
    ASSERT_TRUE(list.SetAperture(20, new CApDiamond(60 * kSymbolMil, 40 * kSymbolMil)));
    ASSERT_TRUE(list.SetAperture(21, new CApDonut(60 * kSymbolMil, 30 * kSymbolMil, ApShapeRound)));
    ASSERT_TRUE(list.SetAperture(22, new CApButterFly(40 * kSymbolMil, 0)));
    ASSERT_TRUE(list.SetShape(23, ApShapeCustom, 60 * kSymbolMil, 60 * kSymbolMil, ApTypeThruHole, -1));
    ASSERT_TRUE(list.SetAperture(24, new CApDiamond(60 * kSymbolMil, 40 * kSymbolMil)));
    list.GetAperture(24)->SetRotationField(90000);

    const std::pair<int, const char*> cases[] = {
        {10, "r10.000"},
        {11, "s20.000"},
        {12, "rect60.000x40.000"},
        {13, "rect60.000x40.000xr5.000x1234"},
        {14, "oval60.000x30.000"},
        {15, "r10.000"},  // a turned round is the same round
        {18, "usersymb-18"},  // a rectangle turned by 30 degrees
        {16, "rect60.000x40.000xc5.000x14"},
        {17, "ths60.000x40.000x45x4x14.400"},
        {19, "oct60.000x40.000x10.000"},
        {20, "di60.000x40.000"},
        {21, "donut_r60.000x30.000"},
        {22, "bfr40.000"},
        {23, "usersymb-23"},  // a custom has no standard name
        {24, "usersymb-24"},  // a turned diamond
        {99, "usersymb-99"},  // undefined
    };
    for (const auto& [dcode, name] : cases) {
        EXPECT_EQ(OdbxSymbolName(dcode, &list), name) << dcode;
        // The symbol list defines exactly the user symbols the features name.
        if (const CAperture* ap = list.GetAperture(dcode)) {
            EXPECT_EQ(NeedsOdbUserSymbol(ap), std::string(name).rfind("usersymb-", 0) == 0) << dcode;
        }
    }
}
