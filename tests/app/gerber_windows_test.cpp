// The Gerber commands' windows on the offscreen platform: each shows its model and hands every
// change back to it.
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>
#include <fstream>
#include <QPushButton>
#include <QSpinBox>
#include <QFontMetrics>
#include <QTableWidget>

#include <QCoreApplication>

#include "appsvc/Units.h"
#include "app/BoardSizeWindow.h"
#include "QtWidgetsApp.h"
#include "platform/UiPort.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Options.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "app/GerberWindows.h"
#include "core/Session.h"
#include "io/dpf/write/DpfExport.h"
#include "io/gerber/GerberExport.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/FormatDialogs.h"
#include "io/gerber/GerberToCustom.h"
#include "io/gerber/GerberToNC.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Runs the Gerber dialogs inside a started program and not over a bare table: SetUp installs the
// ports, initializes the program and works on the layer table that results. Its layer 0 becomes a
// top layer named TOP.GB with one flash, which is the single row of the export windows. A test
// prepares a model, builds a window over it, works the controls and checks the model or the format
// behind it. Some tests edit the program's own format by reference and others a local copy.
class GerberWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        // The ports go in before InitializeProgram, and the layer table is fetched after it; this
        // order has to stay.
        InstallProgramPorts();
        ASSERT_TRUE(InitializeProgram());
        design = GetLayerTable();
        ASSERT_NE(nullptr, design);
        // The flash added further down uses aperture 10, so its shape is set first.
        design->GetApertureList()->SetShape(10, ApShapeRound, 2540, 2540, ApTypeThruHole, -1);
        top = design->GetLayer(0);
        top->Init(false);
        top->Type = LT_TOP;
        top->SetLyrName("TOP.GB");
        ASSERT_TRUE(top->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    }
    void TearDown() override { ResetSession(); }

    pxtest::TempFolder m_folder{"gerber-windows"};
    // Both pointers are borrowed from the session and are set in SetUp. They must not be used once
    // ResetSession has run.
    CLayerTable* design = nullptr;
    CLayer* top = nullptr;
};

}  // namespace

TEST_F(GerberWindowsTest, ExportGerberShowsTheRowsAndHandsEveryChangeBack)
{
    // This is a reference to the program's export format, so a change made through the dialog can
    // be read here directly.
    tagFILEFORMAT& format = EnvFormats().Output(kFormatKindGerber);
    format.dialect = kDialectRS274X;
    CExportGerberModel model(*design, format);
    model.Open();
    CExportGerberWindow window(model, nullptr);
    ASSERT_EQ(window.Files().rowCount(), 1);
    // The suggested file name keeps the layer's base name and replaces its extension: TOP.GB
    // becomes TOP.gbr.
    EXPECT_EQ(window.Files().item(0, 0)->text(), "TOP.gbr");
    EXPECT_EQ(window.Files().item(0, 1)->text(), "TOP.GB");
    EXPECT_EQ(window.Files().item(0, 2)->text(), "1");
    EXPECT_FALSE(window.Files().item(0, 0)->icon().isNull());
    EXPECT_EQ(window.Summary().text().toStdString(), FormatSummary(format));

    // Editing the cell and its tick box reaches the model at once, with no OK in between.
    window.Files().item(0, 0)->setText("top.pho");
    window.Files().item(0, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(model.Rows()[0].file, "top.pho");
    EXPECT_FALSE(model.Rows()[0].checked);
    window.ToggleAll().click();
    EXPECT_EQ(window.ToggleAll().text(), "Select All");

    // "Data Format..." edits the export format; the summary follows.
    window.showFormat = [](CGerberExportFormatModel& f) {
        f.dialectIndex = 0;
        return true;
    };
    window.DataFormat().click();
    EXPECT_EQ(format.dialect, kDialectRS274D);
    EXPECT_EQ(window.Summary().text().toStdString(), FormatSummary(format));

    // "..." stores the folder at once; OK keeps the window's place.
    window.chooseFolder = [this](const QString&) { return QString::fromStdString(m_folder.Path()); };
    // The folder button is found by its text. Its click runs the chooseFolder hook, which answers
    // with the temporary folder.
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == "...")
            b->click();
    EXPECT_EQ(window.Folder().text().toStdString(), m_folder.Path());
    EXPECT_EQ(ExportGerberFolder(), m_folder.Path());
    // Closing with Accepted is the step that stores the place and the column widths; the two Load
    // calls tell whether they can be read back.
    window.done(QDialog::Accepted);
    EXPECT_TRUE(LoadExportGerberPlace());
    EXPECT_TRUE(LoadExportGerberColumns());
}

TEST_F(GerberWindowsTest, ExportBarcoShowsTheRowsWithoutADataFormat)
{
    CExportDpfDialog model(*design);
    model.Open();
    CExportDpfWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), "Export BARCO");
    EXPECT_EQ(window.Summary().text(), "BARCO Dpf");
    // The summary is a fixed text in this window, and there is no data format to choose, so the
    // button is off.
    EXPECT_FALSE(window.DataFormat().isEnabled());
    ASSERT_EQ(window.Files().rowCount(), 1);
    EXPECT_EQ(window.Files().item(0, 0)->text(), "TOP.dpf");
    EXPECT_EQ(window.Files().item(0, 1)->text(), "TOP.GB");
    window.Files().item(0, 0)->setText("board.dpf");
    EXPECT_EQ(model.Rows()[0].file, "board.dpf");
    // The press leaves the row unticked, and the button then offers the opposite.
    window.ToggleAll().click();
    EXPECT_EQ(window.ToggleAll().text(), "Select All");
    EXPECT_FALSE(model.Rows()[0].checked);
    window.done(QDialog::Accepted);
    EXPECT_TRUE(CExportDpfDialog::LoadPlace());
    EXPECT_TRUE(CExportDpfDialog::LoadColumns());
}

TEST_F(GerberWindowsTest, TheExportFormatWindowLoadsAndTakesTheControls)
{
    // A copy, unlike the reference in the export test, so the settings made here stay out of the
    // program's own format.
    tagFILEFORMAT format = EnvFormats().Output(kFormatKindGerber);
    format.dialect = kDialectFire9000;
    format.metric = 1;
    format.zeroSuppression = kZeroTrailing;
    CGerberExportFormatModel model(format, "All Selected");
    CGerberExportFormatWindow window(model, nullptr);
    EXPECT_EQ(window.Dialect().currentText(), "FIRE9000");
    EXPECT_TRUE(window.Metric().isChecked());
    // The button ids stand for the kinds of zero suppression, and id 2 belongs to kZeroTrailing.
    EXPECT_EQ(window.Zeros().checkedId(), 2);

    // The line under m.n follows the digits and the units.
    EXPECT_EQ(window.DigitsNote().text().toStdString(),
              CGerberExportFormatModel::DigitsNote(window.Digits().currentText().toStdString(), true));
    window.Dialect().setCurrentIndex(1);
    window.Metric().setChecked(false);
    EXPECT_EQ(window.DigitsNote().text().toStdString(),
              CGerberExportFormatModel::DigitsNote(window.Digits().currentText().toStdString(), false));
    window.Digits().setCurrentText("3.5");
    EXPECT_EQ(window.DigitsNote().text().toStdString(), CGerberExportFormatModel::DigitsNote("3.5", false));
    // Values travel in two steps. Take copies the controls into the model, and Ok then writes the
    // model to the format, where the text 3.5 becomes 3 integer and 5 decimal digits.
    window.Take();
    EXPECT_EQ(model.dialectIndex, 1);
    EXPECT_FALSE(model.metric);
    EXPECT_EQ(model.digits, "3.5");
    ASSERT_TRUE(model.Ok());
    EXPECT_EQ(format.dialect, kDialectRS274X);
    EXPECT_EQ(format.integerDigits, 3);
    EXPECT_EQ(format.decimalDigits, 5);
}

TEST_F(GerberWindowsTest, GerberToCustomAndGerberToNcWindows)
{
    CGerberToCustomModel custom;
    CGerberToCustomWindow customWindow(custom, nullptr);
    EXPECT_EQ(customWindow.Name().text(), "g2c");
    EXPECT_EQ(customWindow.Name().maxLength(), 72);
    customWindow.Name().setText("pads");
    customWindow.Replace().setChecked(true);
    // The button is reached through the dialog's button box, and its click is what copies the name
    // and the tick into the model.
    customWindow.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(custom.name, "pads");
    EXPECT_TRUE(custom.replace);

    CGerberToDrillModel toNc(*design, 0);
    // The source and target the window shows are compared with the model's, so the model has to be
    // opened before the window is built.
    ASSERT_TRUE(toNc.Open());
    CGerberToDrillWindow ncWindow(toNc, nullptr);
    EXPECT_EQ(ncWindow.Source().value(), toNc.source + 1);
    EXPECT_EQ(ncWindow.Target().value(), toNc.target + 1);
    EXPECT_EQ(ncWindow.Table().itemText(0), kNewToolTableChoice);
    EXPECT_TRUE(ncWindow.Table().isEnabled());
    // The spin boxes count layers from 1 and the model from 0, so 5 is kept as 4. The model
    // changes as soon as the value does, without OK.
    ncWindow.Target().setValue(5);
    EXPECT_EQ(toNc.target, 4);
    ncWindow.Source().setValue(1);
    EXPECT_EQ(toNc.source, 0);
}

TEST_F(GerberWindowsTest, TheImportFormatWindowShowsTheSampleAndFollowsItsControls)
{
    const std::string path = m_folder.Path() + "/sample.gbr";
    // The stream is a temporary, so the file is closed at the end of the statement, before the
    // model reads it. Coordinates have two integer and four decimal digits in inches, so
    // X20000Y10000 puts the second pad at 2.0, 1.0. The text has seven lines, the number expected
    // in the list.
    std::ofstream(path) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.1*%\nD10*\nX0Y0D03*\nX20000Y10000D03*\nM02*\n";
    tagFILEFORMAT format = EnvFormats().Input(kFormatKindGerber);
    format.srCommandCount = 2;
    // With both step and repeat flags off, the window starts on Virtual Panels with To Customs
    // unticked.
    format.SetFlag(kFmtFlattenSR, false);
    format.SetFlag(kFmtSRToCustoms, false);
    CGerberImportFormatModel model(format);
    model.SetFile(path, m_folder.Path(), false, 1);
    ASSERT_TRUE(model.ReadSample());
    CGerberImportFormatWindow window(model, nullptr);
    EXPECT_EQ(window.Size().text().toStdString(), model.SizeText());
    ASSERT_FALSE(window.Picture().pixmap().isNull());
    // Something green was drawn.
    const QImage picture = window.Picture().pixmap().toImage();
    // The scan stops at the first pixel whose green is above 200, so it proves that something was
    // drawn but not where.
    bool green = false;
    for (int y = 0; y < picture.height() && !green; ++y)
        for (int x = 0; x < picture.width() && !green; ++x)
            green = qGreen(picture.pixel(x, y)) > 200;
    EXPECT_TRUE(green);
    ASSERT_EQ(window.Lines().count(), 7);
    EXPECT_EQ(window.Lines().item(0)->text(), "%FSLAX24Y24*%");
    EXPECT_FALSE(window.Apply().isEnabled());

    // "Virtual Panels" unticks and disables "To Customs"; "Flatten" enables it again.
    window.StepRepeat().button(1)->click();
    EXPECT_TRUE(window.ToCustoms().isEnabled());
    window.ToCustoms().setChecked(true);
    EXPECT_TRUE(window.Apply().isEnabled());
    window.StepRepeat().button(0)->click();
    EXPECT_FALSE(window.ToCustoms().isEnabled());
    EXPECT_FALSE(window.ToCustoms().isChecked());

    // Apply writes the controls to the format and then turns itself off until something changes.
    // Virtual Panels was pressed last, so the flatten flag stays clear.
    window.Apply().click();
    EXPECT_FALSE(window.Apply().isEnabled());
    EXPECT_FALSE(format.HasFlag(kFmtFlattenSR));

    // "Set Min/Max Board Size..." opens the board size dialog; its OK sets the largest board.
    GetDesignEnv().Units = 0;
    // With both unit settings at 0, the 40 typed below stands for 40 * 2540000 internal units, and
    // the smallest board is shown as 4 of the same units.
    GetDesignEnv().ViewMetric = 0;
    bool shown = false;
    // The board size dialog runs its own event loop inside the click below, so the work on it must
    // be queued beforehand. The timer fires once that loop is running, finds the visible dialog
    // among the top-level windows, fills it in and accepts it, which lets the click return.
    QTimer::singleShot(0, [&shown] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* board = dynamic_cast<CBoardSizeWindow*>(w); board && board->isVisible()) {
                shown = true;
                board->Maximum().setText("40");
                emit board->Maximum().editingFinished();
                EXPECT_EQ(board->Minimum().text().toStdString(), FormatCoord(4 * 2540000));
                board->accept();
            }
    });
    window.BoardSize().click();
    // The checks in the timer's function count for nothing if it found no dialog, so the flag
    // proves that it did.
    EXPECT_TRUE(shown);
    EXPECT_EQ(format.maxBoardSize, 40 * 2540000);
    EXPECT_EQ(window.Size().text().toStdString(), model.SizeText());
}

TEST_F(GerberWindowsTest, TheFormatsDifferWindowSelectsTheOfferedRow)
{
    tagFILEFORMAT a = EnvFormats().Input(kFormatKindGerber);
    const auto rows = FormatsDifferRows({"a.gbr", "b.gbr"}, {&a, &a});
    // The second argument is the row offered at the start, counted from 0, so b.gbr is the
    // selected one.
    CFormatsDifferWindow window(rows, 1, nullptr);
    ASSERT_EQ(window.Rows().rowCount(), 2);
    EXPECT_EQ(window.Rows().horizontalHeaderItem(6)->text(), "Zero Suppression");
    EXPECT_EQ(window.Rows().item(1, 0)->text(), "b.gbr");
    EXPECT_EQ(window.Selected(), 1);

    // Long file names show whole, and the window is wide enough for every column.
    const std::string name = "MinnowMax_lyr10_GAF.art";
    CFormatsDifferWindow wide(FormatsDifferRows({name, "MinnowMax_smc_GAF.art"}, {&a, &a}), 0, nullptr);
    // The texts are measured in the table's own font, so the bounds hold with whatever font the
    // platform supplies.
    const QFontMetrics metrics(wide.Rows().font());
    EXPECT_GE(wide.Rows().columnWidth(0), metrics.horizontalAdvance(QString::fromStdString(name)));
    EXPECT_GE(wide.Rows().columnWidth(6), metrics.horizontalAdvance(QStringLiteral("Leading")));
    // The window has to be wider than the columns together, which leaves some room for the frame
    // around them.
    int columns = 0;
    for (int c = 0; c < wide.Rows().columnCount(); ++c)
        columns += wide.Rows().columnWidth(c);
    EXPECT_GT(wide.width(), columns);
}

TEST_F(GerberWindowsTest, TheImportFormatWindowAdvisesOnceWhenIdle)
{
    const std::string path = m_folder.Path() + "/plain.gbr";
    std::ofstream(path) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.1*%\nD10*\nX0Y0D03*\nM02*\n";
    tagFILEFORMAT format = EnvFormats().Input(kFormatKindGerber);
    // This is the case the advice is about: flattening is on, To Customs is off, and the step and
    // repeat commands would give a great many items.
    format.SetFlag(kFmtFlattenSR, true);
    format.SetFlag(kFmtSRToCustoms, false);
    format.srCommandCount = 3;
    format.srItemCount = 600000;
    CGerberImportFormatModel model(format);
    model.SetFile(path, m_folder.Path(), false, 1);
    CGerberImportFormatWindow window(model, nullptr);
    // The read of this file found no SR statements: set the counts the advice is about again.
    format.srCommandCount = 3;
    format.srItemCount = 600000;
    // Counting from here leaves out messages that came while the window was being built.
    const std::size_t before = HeadlessUiPort().Messages().size();
    // The advice waits until the event loop is idle. The first pass gives it the chance to appear
    // and the second the chance to appear again, so exactly one new message shows that it is given
    // once.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(before + 1, HeadlessUiPort().Messages().size());
    EXPECT_EQ("3 SR commands will produce 600000 db items.\nConsider enabling \"To Customs\" option.",
              HeadlessUiPort().Messages().back().request.text);
}
