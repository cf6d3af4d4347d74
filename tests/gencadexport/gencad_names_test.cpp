// Names and numbers as the GenCAD file writes them.
#include <gtest/gtest.h>

#include <string>

#include "GenCADFixture.h"
#include "io/gencad/write/GenCADNames.h"

namespace {

using gencadtest::GenCADTest;

// Pins down the text forms the exporter relies on: net names, inch values and layer names, each
// checked as input against expected string.
TEST(GenCADNames, NetNamesKeepLettersDigitsUnderscoreAndDash)
{
    // Each byte outside the kept set becomes an underscore, and a result that does not start with
    // a letter gets "N_" in front: "+5V" turns into "_5V", then "N__5V". The accented letter is
    // two bytes, hence two underscores after the prefix.
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"3V3", "N_3V3"}, {"+5V", "N__5V"}, {"GND/1", "GND_1"}, {"", "N_"},
        {"VCC-IO_2", "VCC-IO_2"}, {"_RESET", "N__RESET"}, {"a b", "a_b"}, {"\xc3\xa9t", "N___t"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeGenCADName(c.text), c.name) << c.text;
}

TEST(GenCADNames, InchesWithSixDecimalsTrailingZerosCut)
{
    // Values are rounded to six decimals before the zeros are cut: 3 / 2540000 is 0.00000118, so
    // "0.000001", while 1 rounds to "0". A negative value that rounds to zero keeps its sign, so
    // -1 gives "-0".
    const struct {
        long long v;
        const char* text;
    } cases[] = {
        {2540000, "1"}, {3810000, "1.5"}, {0, "0"}, {-1, "-0"}, {1270000, "0.5"}, {-2540000, "-1"},
        {254, "0.0001"}, {1, "0"}, {3, "0.000001"}, {-3810000, "-1.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatInch(c.v), c.text) << c.v;
    EXPECT_EQ(FormatInchPoint(2540000, -1270000), "1 -0.5");
}

TEST_F(GenCADTest, LayerNamesCountTheNonEmptyLayersBefore)
{
    CLayerTable& t = Table();
    // 3 inner, 4 drawing, 5 inner, 6 drawing (empty), 7 plane, 8 border, 9 silk top.
    ASSERT_TRUE(Layer(3).SetType(LT_INNER, false));
    ASSERT_TRUE(Layer(4).SetType(LT_DRAWING, false));
    ASSERT_TRUE(Layer(5).SetType(LT_INNER, false));
    ASSERT_TRUE(Layer(6).SetType(LT_DRAWING, false));
    ASSERT_TRUE(Layer(7).SetType(LT_PLANE_POS, false));
    ASSERT_TRUE(Layer(8).SetType(LT_BORDER, false));
    ASSERT_TRUE(Layer(9).SetType(LT_SILK_TOP, false));
    const int d = Round(2540);
    // One flash makes a layer non-empty; 2 and 6 stay empty. Layer 8 is therefore "LAYER2" like
    // layer 6, since only layer 4 counts before it.
    for (int n : {0, 1, 3, 4, 5, 7, 8, 9})
        Flash(n, 0, 0, d);
    EXPECT_EQ(GenCADLayerName(t, 0, false), "TOP");
    EXPECT_EQ(GenCADLayerName(t, 1, false), "BOTTOM");
    EXPECT_EQ(GenCADLayerName(t, 3, false), "INNER1");
    EXPECT_EQ(GenCADLayerName(t, 4, false), "LAYER1");
    EXPECT_EQ(GenCADLayerName(t, 5, false), "INNER2");
    EXPECT_EQ(GenCADLayerName(t, 6, false), "LAYER2") << "an empty layer counts itself, not for the later ones";
    EXPECT_EQ(GenCADLayerName(t, 7, false), "INNER3");
    EXPECT_EQ(GenCADLayerName(t, 8, false), "LAYER2");
    EXPECT_EQ(GenCADLayerName(t, 8, true), "") << "the border the board comes from has no layer name";
    EXPECT_EQ(GenCADLayerName(t, 9, false), "SILKSCREEN_TOP");
    EXPECT_EQ(GenCADLayerName(t, t.GetCount(), false), "");
    EXPECT_EQ(GenCADLayerName(t, -1, false), "");
}

}  // namespace
