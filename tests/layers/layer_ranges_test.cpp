// Layer range text: the layers a text names, and the text of a list of layers.
#include <gtest/gtest.h>

#include "LayerFixture.h"
#include "layers/Layer.h"
#include "layers/LayerRanges.h"
#include "layers/LayerTypes.h"

TEST_F(LayerTest, RangeTextNamesLayersAndReadsBack)
{
    CLayerTable* table = NewTable();
    const int count = table->GetCount();
    ASSERT_GT(count, 9);
    const struct {
        const char* text;
        std::vector<int> layers;
    } cases[] = {
        {"1,3:5", {0, 2, 3, 4}},
        {"5:3 1", {0, 2, 3, 4}},  // a range either way, spaces between entries
        {" 2 : 4", {1, 2, 3}},
        {"None", {}},
        {"", {}},
        {"0, 99999999999999999999, 2", {1}},  // numbers outside the table are left out
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.layers, LayerListFromText(c.text, *table, true, 0)) << c.text;
    EXPECT_EQ(count, static_cast<int>(LayerListFromText("all", *table, true, 0).size()));

    EXPECT_EQ("1, 3:5", LayerIndexListToText({4, 0, 2, 3}, count));
    EXPECT_EQ("None", LayerIndexListToText({}, count));
    std::vector<int> every;
    for (int k = 0; k < count; ++k)
        every.push_back(k);
    EXPECT_EQ("All", LayerIndexListToText(every, count));
    EXPECT_EQ(std::vector<int>({0, 2, 3, 4}),
              LayerListFromText(LayerIndexListToText({0, 2, 3, 4}, count), *table, true, 0));
}

TEST_F(LayerTest, RangeTextKeepsTheLayersOfTheTypeMask)
{
    CLayerTable* table = NewTable();
    table->GetLayer(0)->Type = LT_TOP;
    table->GetLayer(1)->Type = LT_NC;
    table->GetLayer(2)->Type = LT_TOP;
    EXPECT_EQ(std::vector<int>({0, 2}), LayerListFromText("1:3", *table, true, 1u << LT_TOP));
}
