// "Stencil Quick Convert" offscreen: the widgets follow the model (labels, modes, the pattern
// section, the destination), their edits reach it, OK stores the settings and Cancel does not.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <clocale>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "platform/Settings.h"
#include "stencil/dialogs/QuickConvert.h"
#include "stencil/dialogs/QuickConvertDlg.h"
#include "stencil/dialogs/ui/QuickConvertWindow.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Runs the quick convert window over a model made for one rectangular flash on a fresh layer
// table. A test opens the model, builds the window on it, clicks or types in the widgets, and
// checks both the widgets and the model. Most tests work on the window directly and close with the
// model's Cancel, while one goes through the registered window and the modal dialog call to see
// what reaches the settings. The application object is made on first need and shared by the tests.
constexpr int kMil = 2540;

struct QuickConvertUiApp {
    QuickConvertUiApp()
    {
        // QApplication keeps referring to argc and argv for as long as it lives, so they are
        // static.
        static int argc = 1;
        static char name[] = "stencildialogsui_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            // Qt picks its platform plugin while the application is constructed, so the variable
            // must be set before that.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            new QApplication(argc, argv);
            // Qt may take over the environment's locale on construction. Setting it back
            // afterwards keeps the point as decimal separator in C number conversions.
            std::setlocale(LC_NUMERIC, "C");
        }
    }
};

// QuickConvertUiApp is the first base, so the application exists before the rest of the fixture is
// built.
class QuickConvertWindowTest : public QuickConvertUiApp, public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        SetDesignApertureList(m_apertures.get());
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        // 20 mil wide and 50 mil high, the sizes the percentages below are worked from.
        const int d = m_apertures->FindOrAddShape(ApShapeRectangle, 20 * kMil, 50 * kMil, 0, 0, true);
        CLayer* layer = m_table->GetLayer(1);
        ASSERT_TRUE(layer->AddFlash(TPt<int>(0, 0), d, 0, 0, 0, false));
        // Fetched straight after AddFlash, while the flash is still the layer's last item. The
        // pointer is good until TearDown resets the table.
        m_flash = layer->GetLastItem();
    }
    void TearDown() override
    {
        // A test may have registered a window that is local to it, so the global pointer is
        // cleared.
        SetQuickConvertWindow(nullptr);
        m_table.reset();
        SetDesignApertureList(nullptr);
        ResetSession();
        SetDesignLayers(nullptr);
    }
    pxtest::TempFolder m_folder{"quickconvertwindow"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    CDbItem* m_flash = nullptr;
};

TEST_F(QuickConvertWindowTest, RadiosAndEditsReachTheModel)
{
    CQuickConvertDlg model(*m_table, *m_flash);
    model.Open();
    CQuickConvertWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Stencil Quick Convert");
    EXPECT_TRUE(window.ModeRadio(CQuickConvertDlg::kRowHeight, kModPercent)->isChecked());
    EXPECT_EQ(window.RowLabel(CQuickConvertDlg::kRowHeight).text().toStdString(), "Increase/Decrease Height:");
    window.ModeRadio(CQuickConvertDlg::kRowHeight, kModAbsolute)->click();
    EXPECT_EQ(window.RowLabel(CQuickConvertDlg::kRowHeight).text().toStdString(), "Height:");
    EXPECT_FALSE(window.ModeRadio(CQuickConvertDlg::kRowHeight, kModPercent)->isChecked());
    QLineEdit& height = window.RowEdit(CQuickConvertDlg::kRowHeight);
    // Formatted by the program's own function, so the typed text suits whatever display unit is in
    // force.
    height.setText(QString::fromStdString(FormatCoord(40 * kMil)));
    emit height.editingFinished();
    window.ModeRadio(CQuickConvertDlg::kRowHeight, kModPercent)->click();
    // 40 mil against the original 50 is 20 percent less. The width stays at 20, so the area is 800
    // of 1000 square mil, or 80 percent.
    EXPECT_EQ(height.text().toStdString(), "-20.000");
    EXPECT_EQ(window.AreaText().text().toStdString(), "80.000%");
    // the corner row has no amount radio
    EXPECT_EQ(window.ModeRadio(CQuickConvertDlg::kRowCorner, kModAmount), nullptr);
    model.Cancel();
}

TEST_F(QuickConvertWindowTest, DotGridClearsWindowPaneAndSwapsTheSections)
{
    CQuickConvertDlg model(*m_table, *m_flash);
    model.Open();
    CQuickConvertWindow window(model, nullptr);
    // isVisible is true only when the parents are shown too, so the window has to be on screen
    // here.
    window.show();
    window.WindowPane().click();
    EXPECT_TRUE(window.WindowPane().isChecked());
    EXPECT_TRUE(window.RowEdit(CQuickConvertDlg::kRowGap).isVisible());
    window.DotGrid().click();
    EXPECT_TRUE(window.DotGrid().isChecked());
    // The two patterns exclude each other: choosing the dot grid unticks the window pane and hides
    // its gap row.
    EXPECT_FALSE(window.WindowPane().isChecked());
    EXPECT_FALSE(window.RowEdit(CQuickConvertDlg::kRowGap).isVisible());
    EXPECT_TRUE(window.DotsPerColumn().isVisible());
    // The corner row is used again for the dot grid, under another label.
    EXPECT_EQ(window.RowLabel(CQuickConvertDlg::kRowCorner).text().toStdString(), "Min Space Between Dots:");
    window.hide();
    model.Cancel();
}

TEST_F(QuickConvertWindowTest, OwnLayerForcesDeleteOriginal)
{
    CQuickConvertDlg model(*m_table, *m_flash);
    model.Open();
    CQuickConvertWindow window(model, nullptr);
    // The flash is on layer index 1, which the window shows as 2: layers count from 1 on screen.
    // While the destination is the flash's own layer, deleting the original is ticked and locked.
    EXPECT_EQ(window.Destination().text().toStdString(), "2");
    EXPECT_TRUE(window.DeleteOriginal().isChecked());
    EXPECT_FALSE(window.DeleteOriginal().isEnabled());
    window.Destination().setText("4");
    emit window.Destination().editingFinished();
    EXPECT_TRUE(window.DeleteOriginal().isEnabled());
    window.DeleteOriginal().click();
    // On another layer the box is free, and unticking it reaches the model.
    EXPECT_FALSE(model.DeleteOriginal());
    window.Destination().setText("2");
    emit window.Destination().editingFinished();
    // Going back to the flash's own layer ticks the box again, although it was unticked a moment
    // ago.
    EXPECT_TRUE(window.DeleteOriginal().isChecked());
    EXPECT_FALSE(window.DeleteOriginal().isEnabled());
    EXPECT_EQ(window.Overlay().toolTip().toStdString(), "Toggle Overlay mode viewing on or off");
    model.Cancel();
}

TEST_F(QuickConvertWindowTest, ItemModeDisablesTheDestinationAndTheAnalysis)
{
    CQuickConvertDlg model(*m_table, *m_flash);
    // Set before Open and before the window is built, so that both start out in item mode.
    model.itemMode = true;
    model.Open();
    CQuickConvertWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Item Quick Convert");
    EXPECT_FALSE(window.Destination().isEnabled());
    EXPECT_FALSE(window.DestinationDrop().isEnabled());
    EXPECT_FALSE(window.DeleteOriginal().isEnabled());
    EXPECT_FALSE(window.AnalysisInfo().isEnabled());
    model.Cancel();
}

TEST_F(QuickConvertWindowTest, OkStoresTheSettingsCancelLeavesThem)
{
    CQtQuickConvertWindow qt(nullptr);
    SetQuickConvertWindow(&qt);
    // Cancel has to come first. The OK pass stores DotGrid as 1, and a later Cancel pass would
    // find that value instead of the default -1 for a missing key.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        CQuickConvertDlg model(*m_table, *m_flash);
        // Queued before the dialog call, which blocks until the window closes. Both passes tick
        // the dot grid, so they differ just in the closing button.
        QTimer::singleShot(0, [ok] {
            auto* w = dynamic_cast<CQuickConvertWindow*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            w->DotGrid().click();
            (ok ? w->Ok() : w->Cancel()).click();
        });
        EXPECT_EQ(RunQuickConvertDialog(model), ok);
        EXPECT_EQ(AppSettings().GetInt("QuickConvert", "DotGrid", -1), ok ? 1 : -1);
    }
}

TEST_F(QuickConvertWindowTest, PreviewPaintsWithoutFault)
{
    CQuickConvertDlg model(*m_table, *m_flash);
    model.Open();
    CQuickConvertWindow window(model, nullptr);
    window.resize(700, 450);
    window.show();
    // grab renders the widgets into a pixmap, which runs the preview's painting. The image is
    // checked for being there, not for its pixels.
    const QImage shot = window.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // Overlay is switched on before the second grab, so the preview is painted in that mode as
    // well.
    window.Overlay().click();
    EXPECT_TRUE(model.Overlay());
    EXPECT_FALSE(window.Preview().grab().toImage().isNull());
    window.hide();
    model.Cancel();
}

}  // namespace
