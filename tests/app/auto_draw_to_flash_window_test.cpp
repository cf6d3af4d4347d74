// The "Automatic Drawn Pad Conversion" window: its fields from the model, the paste expansion
// only for a paste control layer, and OK storing what was typed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include "DesignWindowFixture.h"
#include "QtWidgetsApp.h"
#include "apertures/ApShapes.h"
#include "app/AutoDrawToFlashWindow.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

// Opens the conversion window on three layers, a top layer, its mask and its paste, each with one
// round pad. The window takes its first values from the model, switches the paste expansion as the
// control layer changes, and writes to the settings on OK. Layer numbers are typed from one but
// stored from zero.
class AutoDrawToFlashWindowTest : public DesignWindowTest {
protected:
    AutoDrawToFlashWindowTest() : DesignWindowTest("auto-draw-to-flash-window") {}
    void Fill(int n, int type)
    {
        CLayer* layer = m_table->GetLayer(n);
        layer->Type = type;
        const int pad = m_table->GetApertureList()->FindOrAddShape(ApShapeRound, 2540, 0, 0, -1, true);
        layer->AddFlash(TPt<int>(0, 0), pad, 0, 0, 0, false);
    }
};

}  // namespace

TEST_F(AutoDrawToFlashWindowTest, PasteExpansionFollowsTheControlLayerAndOkStores)
{
    Fill(0, LT_TOP);
    Fill(1, LT_MASK_TOP);
    Fill(2, LT_PASTE_TOP);
    tagAUTODPC settings;
    CDrawToFlashAutoDlg model(*m_table, settings, 0);
    // The model has to open successfully before a view is built on it.
    ASSERT_TRUE(model.Open());
    CAutoDrawToFlashView window(model, *m_table, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Automatic Drawn Pad Conversion");
    // The model proposes layer index 1, the mask, which the window shows as 2. Since that is no
    // paste layer, the expansion is disabled.
    EXPECT_EQ(window.Control().text().toStdString(), "2");
    EXPECT_FALSE(window.PasteExpansion().isEnabled());
    // Layer 3 is index 2, the paste layer, so the field is enabled as soon as the text changes.
    window.Control().setText(QStringLiteral("3"));
    EXPECT_TRUE(window.PasteExpansion().isEnabled());
    window.Conversion().setText(QStringLiteral("1"));
    window.UseCustom().setChecked(true);
    window.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    // The typed 3 is stored as index 2, and Layers holds just index 0, the top layer.
    EXPECT_EQ(settings.ControlLayer, 2);
    EXPECT_EQ(settings.Layers, std::vector<int>{0});
    EXPECT_TRUE(settings.UseCustom);
}
