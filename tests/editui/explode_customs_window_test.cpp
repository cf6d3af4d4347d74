// The Explode Custom D-Codes window on the offscreen platform: the model's texts shown, OK writes
// the edited fields into the select filter.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "commands/edit/ExpandCustoms.h"
#include "commands/edit/ui/ExplodeCustomsWindow.h"
#include "editui/OffscreenApplication.h"
#include "layers/LayerFixture.h"
#include "model/Browse.h"

// Opens the explode window on its model, checks that both texts and the length limit are shown,
// then types a layer and accepts, which carries the text through the model into the shared select
// filter.
TEST_F(LayerTest, TheExplodeCustomsWindowWritesItsFieldsIntoTheFilter)
{
    EnsureOffscreenApplication();
    CLayerTable* table = NewTable();
    // The filter is shared by the whole program, so a copy is kept and put back at the end.
    CSelectFilter saved = CurrentSelectFilter();
    CExplodeCustomsDlg model(*table);
    CExplodeCustomsWindow window(model, nullptr);
    EXPECT_EQ("Explode Custom D-Codes", window.windowTitle().toStdString());
    EXPECT_EQ(model.layerText, window.LayerEdit().text().toStdString());
    EXPECT_EQ(model.dcodeText, window.DCodeEdit().text().toStdString());
    EXPECT_EQ(80, window.LayerEdit().maxLength());
    window.LayerEdit().setText(QStringLiteral("2"));
    window.accept();
    EXPECT_EQ("2", model.layerText);
    const CSelectFilter& filter = CurrentSelectFilter();
    // Guards the two indexed reads that follow.
    ASSERT_GE(filter.layers.size(), 2u);
    EXPECT_EQ(0, filter.layers[0]);
    EXPECT_EQ(1, filter.layers[1]);
    CurrentSelectFilter() = saved;
}
