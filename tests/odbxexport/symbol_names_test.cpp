// Symbol names of apertures in the ODB++(X) features: standard names with their sizes in mils,
// "usersymb-" for the rest.
#include <gtest/gtest.h>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "io/export/odbx/OdbxSymbolNames.h"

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
    ASSERT_TRUE(list.SetShape(17, ApShapeThermal, 60 * kSymbolMil, 60 * kSymbolMil, ApTypeThruHole, -1));
    auto* rounded = dynamic_cast<CRectCorners*>(list.GetAperture(13));
    ASSERT_NE(rounded, nullptr);
    rounded->SetCorners(AP_CORNER_ROUNDED, 8 | 2 | 1 | 4, 5 * kSymbolMil);
    auto* chamfered = dynamic_cast<CRectCorners*>(list.GetAperture(16));
    ASSERT_NE(chamfered, nullptr);
    chamfered->SetCorners(AP_CORNER_CHAMFERED, 8 | 4, 5 * kSymbolMil);
    list.GetAperture(15)->SetRotationField(90000);
    ASSERT_TRUE(list.SetShape(18, ApShapeRectangle, 60 * kSymbolMil, 40 * kSymbolMil, ApTypeThruHole, -1));
    list.GetAperture(18)->SetRotationField(30000);

    const std::pair<int, const char*> cases[] = {
        {10, "r10.000"},
        {11, "s20.000"},
        {12, "rect60.000x40.000"},
        {13, "rect60.000x40.000xr5.000x1234"},
        {14, "oval60.000x30.000"},
        {15, "r10.000"},  // a turned round is the same round
        {18, "usersymb-18"},  // a rectangle turned by 30 degrees
        {16, "rect60.000x40.000xc5.000x14"},
        {17, "usersymb-17"},  // no standard name here
        {99, "usersymb-99"},  // undefined
    };
    for (const auto& [dcode, name] : cases) {
        EXPECT_EQ(OdbxSymbolName(dcode, &list), name) << dcode;
        EXPECT_EQ(OdbxHasStandardSymbol(dcode, &list), std::string(name).rfind("usersymb-", 0) != 0 || dcode == 18)
            << dcode;
    }
}

TEST(OdbxSymbolNames, CornerDigits)
{
    const std::pair<unsigned, const char*> cases[] = {{0, ""}, {8, "1"}, {2, "2"}, {1, "3"}, {4, "4"},
                                                      {8 | 4, "14"}, {15, "1234"}, {16, ""}};
    for (const auto& [flags, digits] : cases)
        EXPECT_EQ(OdbxCornerList(flags), digits) << flags;
}
