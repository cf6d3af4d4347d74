// "Drawn Text Conversion" on the offscreen platform: three pages, Convert enabled only with
// definitions, the hidden slots of the digits page and the ampersand label.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "QtWidgetsApp.h"
#include "app/DrawnTextWindow.h"
#include "apertures/ApertureList.h"
#include "commands/edit/CustomExplode.h"
#include "core/Session.h"
#include "fab/drawn/DrawnTextDialogs.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Opens the conversion sheet over a small layer table and checks the window before and after a
// character definition exists. The definition goes directly into the sheet's set, so the window
// has to be refreshed before its button and slot show it. The fixture also installs a global
// callback that adds a character's graphic to a layer, and takes it away again afterwards.
class DrawnTextWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        m_design.Reset(0);
        m_design.InitAllLayers(false);
        SetCharGraphicExploder([](CLayer& layer, const CCustomAp& def) {
            return AddCustomGraphic(layer, def, TPt<int>(0, 0), 0, false, false);
        });
    }
    void TearDown() override
    {
        SetCharGraphicExploder(nullptr);
        ResetSession();
    }
    pxtest::TempFolder m_folder{"drawntextwindow"};
    CApertureList m_apertures{false};
    // Keeps the address of the aperture list, which therefore has to be declared first.
    CLayerTable m_design{&m_apertures};
};

TEST_F(DrawnTextWindowTest, PagesAndSlots)
{
    CDrawToTextDlg sheet(m_design);
    sheet.OpenConversionPage();
    CDrawnTextSheetWindow window(sheet, nullptr);
    EXPECT_EQ(window.windowTitle(), "Drawn Text Conversion");
    ASSERT_EQ(window.Tabs().count(), 3);
    EXPECT_EQ(window.Tabs().tabText(0), "Conversion Control");
    EXPECT_EQ(window.Tabs().tabText(2), "Digits and Symbols");
    EXPECT_FALSE(window.ConvertButton().isEnabled());
    // isVisible is true only when all parents are shown too. Without the window shown and the
    // digits tab current, slot 9 would fail and slot 10 would pass for the wrong reason.
    window.show();
    window.Tabs().setCurrentIndex(2);
    EXPECT_FALSE(window.SlotButton(1, 10).isVisible());  // after the 9
    EXPECT_TRUE(window.SlotButton(1, 9).isVisible());
    // a definition enables Convert and shows on its slot
    const int pen = m_apertures.FindOrAddRound(1000, true);
    CLayer& layer = *m_design.GetLayer(0);
    // Two strokes from the origin, 6000 up and 4000 to the right, serve as the character; its
    // shape need not resemble an ampersand. Each item is fetched right after it is added, while it
    // is still the last one.
    layer.AddDraw(TPt<int>(0, 0), TPt<int>(0, 6000), pen, 0, 0, 0, false);
    CDbItem* a = layer.GetLastItem();
    layer.AddDraw(TPt<int>(0, 0), TPt<int>(4000, 0), pen, 0, 0, 0, false);
    ASSERT_TRUE(sheet.Set().AddCharDef('&', {a, layer.GetLastItem()}, false, 0));
    window.Refresh();
    EXPECT_TRUE(window.ConvertButton().isEnabled());
    // The slot is asked of the model, so the check does not depend on the order of the symbols.
    const int amp = sheet.DigitsSymbols().SlotOf('&');
    EXPECT_EQ(window.SlotButton(1, amp).text(), "1/1");
    window.Detach();
}

}  // namespace
