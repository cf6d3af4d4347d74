// The "Export HPGL", "Export PostScript" and "HPGL Pen Setup" windows on the offscreen platform:
// they show the stored settings, OK hands every control to the model, Cancel keeps the design's
// settings, and the menu commands run through them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "QtWidgetsApp.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "app/ExportNcWindow.h"
#include "app/LayerSpreadWindows.h"
#include "app/PlotSpreadWindow.h"
#include "app/PlotWindows.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "io/export/LayerSpread.h"
#include "io/export/plot/HpglPlot.h"
#include "io/export/plot/HpglWriter.h"
#include "io/export/plot/PlotDialogs.h"
#include "io/export/plot/PlotSpread.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support/Units.h"

namespace fs = std::filesystem;

namespace {

class PlotWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        tagDESIGNENV& env = GetDesignEnv();
        env.Units = 0;
        env.ViewMetric = 0;
        env.Precision = 4;
        m_apertures = std::make_unique<CApertureList>(true);
        m_apertures->SetShape(10, ApShapeRound, kInch / 100, kInch / 100, ApTypeThruHole, -1);
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        env.ResizePlotLayerTables(kPlotHpgl, m_design->GetCount(), 0);
        hpgl().ResetHpgl();
        hpgl().OutFile = Path("plot.plt");
        postScript().ResetPostScript();
        postScript().OutFile = Path("plot.ps");
    }
    void TearDown() override
    {
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    static tagPLOT& hpgl() { return GetDesignEnv().Plots[kPlotHpgl]; }
    static tagPLOT& postScript() { return GetDesignEnv().Plots[kPlotPostScript]; }
    std::string Path(const char* name) const { return (fs::path(m_folder.Path()) / name).string(); }
    static void ClickOk(QDialog& window)
    {
        window.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }

    std::unique_ptr<CLayerTable> m_design;

private:
    pxtest::TempFolder m_folder{"plot-windows"};
    std::unique_ptr<CApertureList> m_apertures;
};

}  // namespace

TEST_F(PlotWindowsTest, HpglWindowShowsTheSettingsAndOkStoresThem)
{
    hpgl().Border = 0;
    hpgl().MediaWidth = 11 * kInch;
    hpgl().Scale = 2;
    CPlotDialogModel model(GetDesignEnv(), kPlotHpgl);
    CExportHpglWindow window(model, m_design.get(), nullptr);
    EXPECT_EQ(window.File().text().toStdString(), Path("plot.plt"));
    EXPECT_EQ(window.MediaX().text().toStdString(), "11.0000");
    EXPECT_EQ(window.Scale().text().toStdString(), "2.0000");
    // No border pen yet: pen 1 is shown.
    EXPECT_EQ(window.BorderPen().text().toStdString(), "1");
    EXPECT_FALSE(window.AddBorder().isChecked());

    window.MediaY().setText(QStringLiteral("7.5"));
    window.OffsetX().setText(QStringLiteral("0.25"));
    window.Scale().setText(QStringLiteral("1.5"));
    window.ModeButton(kPlotOutline).setChecked(true);
    window.LargeMedia().setChecked(true);
    window.Rotate().setChecked(true);
    window.PadsOnly().setChecked(true);
    window.Interactive().setChecked(true);
    window.BorderPen().setText(QStringLiteral("3"));
    window.AddBorder().setChecked(true);
    ClickOk(window);
    EXPECT_EQ(window.result(), QDialog::Accepted);

    const tagPLOT& stored = hpgl();
    EXPECT_EQ(stored.MediaHeight, 75 * kInch / 10);
    EXPECT_EQ(stored.OffsetX, kInch / 4);
    EXPECT_DOUBLE_EQ(stored.Scale, 1.5);
    EXPECT_EQ(stored.Options & kPlotModeMask, static_cast<unsigned>(kPlotOutline));
    EXPECT_NE(stored.Options & kPlotLargeMedia, 0u);
    EXPECT_NE(stored.Options & kPlotSpread, 0u);
    EXPECT_EQ(stored.Rotate, 1);
    EXPECT_EQ(stored.PadsOnly, 1);
    EXPECT_EQ(stored.Border, 1 + 2 * 3);
}

TEST_F(PlotWindowsTest, HpglCancelKeepsTheSettingsAfterSetupPens)
{
    ASSERT_TRUE(m_design->GetLayer(1)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    hpgl().Pens[1] = tagPLOTPEN{2, 3};
    CPlotDialogModel model(GetDesignEnv(), kPlotHpgl);
    CExportHpglWindow window(model, m_design.get(), nullptr);
    window.runPenSetup = [](CHpglPenSetupModel& pens) {
        EXPECT_EQ(pens.Layers(), std::vector<int>{1});
        pens.SetPens(5, 6);
        return true;
    };
    window.SetupPens();
    EXPECT_EQ(model.work.Pens[1].Pen, 5);
    EXPECT_EQ(model.work.Pens[1].Speed, 6);
    window.reject();
    EXPECT_EQ(hpgl().Pens[1].Pen, 2);
    EXPECT_EQ(hpgl().Pens[1].Speed, 3);
}

TEST_F(PlotWindowsTest, ExistingFileAsksUnlessBatch)
{
    std::ofstream(Path("plot.plt")) << "old";
    CPlotDialogModel model(GetDesignEnv(), kPlotHpgl);
    CExportHpglWindow window(model, m_design.get(), nullptr);
    window.PadsOnly().setChecked(true);
    // No to "Replace existing", then the Save As dialog cancelled: the window stays open.
    HeadlessUiPort().PushAnswer(IdNo);
    window.Confirm();
    EXPECT_NE(window.result(), QDialog::Accepted);
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Replace existing " + Path("plot.plt") + "?");
    EXPECT_EQ(hpgl().PadsOnly, 0);

    HeadlessUiPort().Clear();
    window.Batch().setChecked(true);
    window.Confirm();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(hpgl().PadsOnly, 1);
}

TEST_F(PlotWindowsTest, LeavingALengthFieldRoundsIt)
{
    CPlotDialogModel model(GetDesignEnv(), kPlotHpgl);
    CExportHpglWindow window(model, m_design.get(), nullptr);
    window.OffsetY().setText(QStringLiteral("1.23456"));
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&window.OffsetY(), &out);
    EXPECT_EQ(window.OffsetY().text().toStdString(), "1.2346");
    window.OffsetY().setText(QStringLiteral("abc"));
    QCoreApplication::sendEvent(&window.OffsetY(), &out);
    EXPECT_EQ(window.OffsetY().text().toStdString(), "abc");
}

TEST_F(PlotWindowsTest, PostScriptFitToPageAndGreyScale)
{
    postScript().Options = 0x10;  // grey scale without fill: fill is forced on
    postScript().Scale = 3;
    CPlotDialogModel model(GetDesignEnv(), kPlotPostScript);
    CExportPostScriptWindow window(model, nullptr);
    EXPECT_TRUE(window.Fill().isChecked());
    EXPECT_TRUE(window.GreyScale().isChecked());
    EXPECT_FALSE(window.FitToPage().isChecked());
    window.GreyScale().setChecked(false);
    window.FitToPage().setChecked(true);
    window.AddBorder().setChecked(true);
    ClickOk(window);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(postScript().Scale, 0.0);
    EXPECT_EQ(postScript().Options & 0x11u, 1u);
    EXPECT_EQ(postScript().Border, 1);
}

TEST_F(PlotWindowsTest, PenSetupListsLayersAndRefusesUnknownNumbers)
{
    ASSERT_TRUE(m_design->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(m_design->GetLayer(2)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    hpgl().Pens[2] = tagPLOTPEN{4, 7};
    hpgl().PenSpeed = 60;
    CHpglPenSetupModel model(*m_design, hpgl());
    CHpglPenSetupWindow window(model, nullptr);
    ASSERT_EQ(window.List().count(), 2);
    const std::string name = m_design->GetLayer(2)->GetName() ? m_design->GetLayer(2)->GetName() : "";
    char line[80];
    std::snprintf(line, sizeof line, " L3 :%-12s  F4   D7 ", name.c_str());
    EXPECT_EQ(window.List().item(1)->text().toStdString(), line);
    EXPECT_EQ(window.PenSpeed().text().toStdString(), "60");

    window.LayerNumber().setText(QStringLiteral("2"));  // an empty layer: refused
    emit window.LayerNumber().editingFinished();
    EXPECT_EQ(model.Selected(), 0);
    window.LayerNumber().setText(QStringLiteral("3"));
    emit window.LayerNumber().editingFinished();
    EXPECT_EQ(model.Selected(), 2);
    EXPECT_EQ(window.FlashPen().text().toStdString(), "4");
    window.DrawPen().setText(QStringLiteral("9"));
    window.PenWidth().setText(QStringLiteral("0.02"));
    ClickOk(window);
    ASSERT_EQ(window.result(), QDialog::Accepted);
    // The caller (the plot dialog) writes the choices back.
    EXPECT_EQ(hpgl().Pens[2].Speed, 7);
    model.Apply();
    EXPECT_EQ(hpgl().Pens[2].Pen, 4);
    EXPECT_EQ(hpgl().Pens[2].Speed, 9);
    EXPECT_EQ(hpgl().PenWidth, kInch / 50);
}

TEST_F(PlotWindowsTest, TheWindowDialogsRunThePlotWindows)
{
    CQtWindowDialogs dialogs(nullptr);
    for (int kind : {kPlotHpgl, kPlotPostScript}) {
        CPlotDialogModel model(GetDesignEnv(), kind);
        pxtest::WhenModal([](QWidget* modal) {
            auto* window = dynamic_cast<CPlotWindowBase*>(modal);
            ASSERT_NE(window, nullptr);
            window->PadsOnly().setChecked(true);
            window->Confirm();
        });
        const bool ok = kind == kPlotHpgl ? dialogs.ShowExportHpgl(model) : dialogs.ShowExportPostScript(model);
        EXPECT_TRUE(ok);
        EXPECT_EQ(GetDesignEnv().Plots[static_cast<size_t>(kind)].PadsOnly, 1);
    }
}

TEST_F(PlotWindowsTest, SpreadWindowDragsALayerAndKeepsTheArrangement)
{
    for (int n : {0, 1}) {
        CLayer* layer = m_design->GetLayer(n);
        ASSERT_TRUE(layer->AddFlash(TPt<int>(kInch * (4 * n + 1), kInch), 10, 0, 0, 0, false));
        ASSERT_TRUE(layer->AddFlash(TPt<int>(kInch * (4 * n + 3), 2 * kInch), 10, 0, 0, 0, false));
        layer->Visibility = 1;
        layer->GetExtents(true);
    }
    CPlotSpreadModel model(*m_design, hpgl());
    model.LayoutLayers(false);
    CPlotSpreadWindow window(model, nullptr);
    window.show();
    QCoreApplication::processEvents();
    CPlotSpreadCanvas& canvas = window.Canvas();
    ASSERT_GT(model.Factor(), 0.0);
    const int defaultX = model.Layout()[1].x;
    QPoint centre;
    for (const tagSPREADBOX& box : model.DrawLayout())
        if (box.layer == 1)
            centre = QPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    // A click picks the layer up; the next click drops it where the cursor went.
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, centre);
    EXPECT_EQ(model.Selected(), 1);
    EXPECT_EQ(window.LayerNumber().text().toStdString(), "2");
    QTest::mouseMove(&canvas, centre + QPoint(40, 0));
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, centre + QPoint(40, 0));
    EXPECT_EQ(model.Selected(), -1);
    EXPECT_TRUE(window.LayerNumber().text().isEmpty());
    EXPECT_NEAR(model.Layout()[1].x - defaultX, 40 / model.Factor(), 2 / model.Factor());
    const int moved = model.Layout()[1].x;

    // "I" puts the default arrangement back, "Reset" the kept one (none kept yet: the default).
    QTest::keyClick(&canvas, Qt::Key_I);
    EXPECT_EQ(model.Layout()[1].x, defaultX);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, centre);
    QTest::mouseClick(&canvas, Qt::RightButton, {}, centre);
    EXPECT_EQ(model.Selected(), -1);

    QTest::mouseClick(&canvas, Qt::LeftButton, {}, centre);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, centre + QPoint(40, 0));
    EXPECT_EQ(model.Layout()[1].x, moved);
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("OK"))
            button->click();
    EXPECT_EQ(window.End(), PlotSpreadEnd::Keep);
}

TEST_F(PlotWindowsTest, LayerSpreadWindowSwitchesAutoModeAndStoresOnOk)
{
    tagLYRSPREAD& stored = GetDesignEnv().LayerSpread;
    stored.Options = kSpreadAutoMode;  // column major stored: the window opens on "Row Major"
    stored.Layer = 1;
    stored.TabX = kInch;
    CLayerSpreadDialogModel model(*m_design, stored);
    CLayerSpreadWindow window(model, m_design.get(), nullptr);
    EXPECT_EQ(window.Spacing().title().toStdString(), "Edge to Edge Spacing");
    EXPECT_FALSE(window.Columns().isEnabled());
    EXPECT_EQ(window.TargetLayer().text().toStdString(), "2");
    EXPECT_EQ(window.SpacingX().text().toStdString(), "1.0000");
    window.AutoMode().setChecked(false);
    EXPECT_EQ(window.Spacing().title().toStdString(), "Point to Point Spacing");
    EXPECT_TRUE(window.Columns().isEnabled());
    window.Columns().setText(QStringLiteral("4"));
    window.Rows().setText(QStringLiteral("3"));
    window.SpacingY().setText(QStringLiteral("0.5"));
    window.ColumnMajor().setChecked(true);
    ClickOk(window);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(stored.Options, 0u);
    EXPECT_EQ(stored.Columns, 4);
    EXPECT_EQ(stored.Rows, 3);
    EXPECT_EQ(stored.TabY, kInch / 2);
    EXPECT_EQ(stored.Layer, 1);
}

TEST_F(PlotWindowsTest, LayerChooserGivesTheChosenEntriesInListOrder)
{
    CLayerSpreadChooserWindow window({"1 Top", "2 Inner", "3 Bottom"}, nullptr);
    window.List().item(2)->setSelected(true);
    window.List().item(0)->setSelected(true);
    EXPECT_EQ(window.Chosen(), (std::vector<std::string>{"1 Top", "3 Bottom"}));
}
