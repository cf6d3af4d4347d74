// The colour index: base colours, hue sectors and shades, greys, and back to an index.
#include <gtest/gtest.h>

#include "libs/dxf/DxfColour.h"

namespace {

// The pairs sit on the edges of the index's ranges. Index 20 shows the rounding: each blend step
// cuts its share down on its own, so red is 191 + 63 = 254 and green is 63. Outside 0 to 255, 256
// gives the white of 255 and -4 the red of 0.
TEST(DxfColour, IndexToColour)
{
    const struct {
        int aci;
        DxfColour rgb;
    } cases[] = {
        {0, DxfRgb(255, 0, 0)},      {1, DxfRgb(255, 0, 0)},       {3, DxfRgb(0, 255, 0)},
        {7, DxfRgb(255, 255, 255)},  {8, DxfRgb(128, 128, 128)},   {9, DxfRgb(192, 192, 192)},
        {10, DxfRgb(255, 0, 0)},     {20, DxfRgb(254, 63, 0)},     {12, DxfRgb(191, 0, 0)},
        {50, DxfRgb(255, 255, 0)},   {250, DxfRgb(25, 25, 25)},    {251, DxfRgb(51, 51, 51)},
        {252, DxfRgb(102, 102, 102)}, {253, DxfRgb(153, 153, 153)}, {254, DxfRgb(204, 204, 204)},
        {255, DxfRgb(255, 255, 255)}, {256, DxfRgb(255, 255, 255)}, {-4, DxfRgb(255, 0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AciToRgb(c.aci), c.rgb) << c.aci;
    // 20: three quarters red, a quarter yellow.
    EXPECT_EQ(AciToRgb(20), BlendColour(BlendColour(0, DxfRgb(255, 0, 0), 75), DxfRgb(255, 255, 0), 25));
    // An odd shade starts from a grey of half the mixture's largest channel.
    const DxfColour odd = AciToRgb(13);
    EXPECT_GT((odd >> 8) & 0xFF, 0u);
}

TEST(DxfColour, ColourToIndex)
{
    EXPECT_EQ(RgbToAci(DxfRgb(255, 0, 0)), 1);
    EXPECT_EQ(RgbToAci(DxfRgb(0, 0, 255)), 5);
    EXPECT_EQ(RgbToAci(DxfRgb(128, 128, 128)), 8);
    // The round trip compares colours, not indexes, because several indexes share one colour: 1
    // and 10 are both pure red, and red goes back to 1.
    for (int aci = 1; aci <= 255; ++aci)
        EXPECT_EQ(AciToRgb(RgbToAci(AciToRgb(aci))), AciToRgb(aci)) << aci;
}

TEST(DxfColour, SimilarityAndPalette)
{
    // Equal colours score 1000, above the 255 that the weighted sum of unequal ones can approach.
    EXPECT_EQ(ColourSimilarity(5, 5), 1000);
    EXPECT_DOUBLE_EQ(ColourSimilarity(DxfRgb(0, 0, 0), DxfRgb(255, 255, 255)), 0);
    EXPECT_DOUBLE_EQ(ColourSimilarity(DxfRgb(10, 0, 0), DxfRgb(0, 0, 0)), 0.59 * 255 + 0.3 * 245 + 0.11 * 255);
    const DxfColour table[] = {DxfRgb(0, 0, 0), DxfRgb(250, 0, 0), DxfRgb(255, 0, 0), DxfRgb(255, 0, 0)};
    // Red stands at 2 and 3, and the first match wins. An empty table gives -1.
    EXPECT_EQ(AciToPaletteIndex(1, table, 4), 2);
    EXPECT_EQ(AciToPaletteIndex(250, table, 4), 0);
    EXPECT_EQ(AciToPaletteIndex(1, table, 0), -1);
}

}  // namespace
