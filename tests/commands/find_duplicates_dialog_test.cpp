// The Find Duplicates layer dialog: the layer choice starts from the layers the text names and
// OK writes the chosen ones back as range text; Cancel keeps the text.
#include <gtest/gtest.h>

#include "UndoFixture.h"
#include "commands/edit/FindDuplicatesDialog.h"
#include "layers/LayerTable.h"

TEST_F(UndoTest, TheFindDuplicatesLayerChoiceStartsFromTheTextAndWritesItBack)
{
    CFDupDlg dialog("1,3:5");
    EXPECT_EQ("Find Duplicates", std::string(CFDupDlg::kCaption));
    std::vector<int> offered;
    ASSERT_TRUE(dialog.ChooseLayers(*m_table, [&](std::vector<int>& layers) {
        offered = layers;
        layers = {1, 2, 6};
        return true;
    }));
    EXPECT_EQ(std::vector<int>({0, 2, 3, 4}), offered);
    EXPECT_EQ("2:3, 7", dialog.LayerText);
    EXPECT_FALSE(dialog.ChooseLayers(*m_table, [](std::vector<int>& layers) {
        layers.clear();
        return false;
    }));
    EXPECT_EQ("2:3, 7", dialog.LayerText);
}
