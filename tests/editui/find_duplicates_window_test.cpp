// The Find Duplicates window on the offscreen platform: the layer choice opens with the layers the
// edit names and writes the ticked ones back; OK takes the edit into the model.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "commands/edit/FindDuplicatesDialog.h"
#include "commands/edit/ui/FindDuplicatesWindow.h"
#include "editui/OffscreenApplication.h"
#include "layers/LayerFixture.h"

TEST_F(LayerTest, TheFindDuplicatesWindowChoosesLayersFromItsText)
{
    EnsureOffscreenApplication();
    CLayerTable* table = NewTable();
    table->GetLayer(2)->LyrName = "Inner";
    CFDupDlg model("1,3:5");
    CFindDuplicatesWindow window(model, *table, nullptr);
    EXPECT_EQ("Find Duplicates", window.windowTitle().toStdString());
    EXPECT_EQ("1,3:5", window.LayerEdit()->text().toStdString());

    // The window's own choice lists every layer, ticked as the text says.
    CLayerChoiceWindow choice(*table, {0, 2, 3, 4}, nullptr);
    ASSERT_EQ(table->GetCount(), choice.List()->topLevelItemCount());
    EXPECT_EQ("L3: Inner", choice.List()->topLevelItem(2)->text(0).toStdString());
    EXPECT_EQ(std::vector<int>({0, 2, 3, 4}), choice.Ticked());

    std::vector<int> offered;
    window.chooser = [&](std::vector<int>& layers) {
        offered = layers;
        layers = {1, 2};
        return true;
    };
    window.LayerEdit()->setText(QStringLiteral("2"));
    window.ChooseButton()->click();
    EXPECT_EQ(std::vector<int>({1}), offered);
    EXPECT_EQ("2:3", window.LayerEdit()->text().toStdString());
    window.accept();
    EXPECT_EQ("2:3", model.LayerText);
}
