// "Export Stencil Gerber Files" on the offscreen platform: the rows of the paste layer and its
// step with their ticks, a folder that does not exist refused, and OK handing the ticks over as
// the export's selection.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <memory>
#include <string>
#include <vector>

#include "QtWidgetsApp.h"
#include "app/SteppedStencilExportWindow.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "io/gerber/GerberExport.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/FormatDialogs.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "layers/StepExport.h"
#include "model/DesignLayers.h"
#include "model/PolyItem.h"
#include "platform/Settings.h"
#include "support/CleanSession.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

namespace {

// Tests the stepped stencil export window from its rows to what it hands back and remembers. The
// fixture puts one raster area on a top paste layer and ties it to a step, which gives two rows:
// the paste file and the step file. Tests pass the window copies of the settings and steps plus a
// folder string, and it writes its results into these. Name edits and the separate-files box act
// at once, while the folder, window place and column widths are checked after OK. Place and widths
// live in the application settings, so they outlast a window.
class SteppedStencilExportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        m_previousLayers = &DesignLayers();
        // The layer table's design layers are installed before the table is built, and the earlier
        // ones are remembered for TearDown.
        SetDesignLayers(&LayerTableDesignLayers());
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        CLayer* paste = m_table->GetLayer(0);
        paste->Type = LT_PASTE_TOP;
        m_table->stepThicknesses = {NewStepThickness(12700)};
        CDbPoly area(0, 0, 100000, 100000);
        area.SetRaster(true);
        // The area refers to its step by the step's Id, not by its position in the list, so the
        // step has to exist first.
        area.SetStepIndex(m_table->stepThicknesses[0].Id);
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a table
        // without its step area.
        ASSERT_TRUE(paste->AddItem(&area, 0, false, false));
        // Fixed names are set in advance so that the tests can compare the row labels with known
        // text.
        m_table->stepExport.TopCutFileName = "paste.gbr";
        m_table->stepThicknesses[0].TopStepName = "step.gbr";
    }
    void TearDown() override
    {
        // The table is destroyed while the layers it was used with are still installed; these are
        // swapped back afterwards.
        m_table.reset();
        SetDesignLayers(m_previousLayers);
        ResetSession();
    }
    pxtest::TempFolder m_folder{"steppedexportwindow"};
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
    IDesignLayers* m_previousLayers = nullptr;
};

}  // namespace

TEST_F(SteppedStencilExportWindowTest, TheRowsTicksAndFolderReachTheExport)
{
    // Settings and steps are copied, so edits made through the window leave the fixture's table
    // alone.
    CStepExportSettings settings = m_table->stepExport;
    std::vector<CST_Data> steps = m_table->stepThicknesses;
    std::string folder;
    CSteppedStencilExportWindow window(*m_table, settings, steps, folder, nullptr);
    EXPECT_EQ(window.windowTitle(), "Export Stencil Gerber Files");
    ASSERT_EQ(window.Rows().rowCount(), 2);
    EXPECT_EQ(window.Rows().item(0, 0)->text(), "paste.gbr");
    EXPECT_EQ(window.Rows().item(1, 0)->text(), "step.gbr");
    EXPECT_EQ(window.Rows().item(1, 0)->checkState(), Qt::Checked);

    // A path inside the temporary folder that was never created; OK has to refuse it, show one
    // message and leave the output string empty.
    window.FolderBox().setText(QString::fromStdString(m_folder / "missing"));
    window.accept();
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_EQ(pxtest::TakeShownTexts(),
              std::vector<std::string>{"The folder for the stencil files does not exist."});
    EXPECT_TRUE(folder.empty());

    // The refused window stays usable: the same object now gets an existing folder and one row
    // unticked.
    window.Rows().item(1, 0)->setCheckState(Qt::Unchecked);
    window.FolderBox().setText(QString::fromStdString(m_folder.Path()));
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(folder, m_folder.Path());
    // The unticked row 1 arrives as the step's own export flag, since the step's file is what that
    // row stands for.
    EXPECT_FALSE(steps[0].ExportTopStep);
}

// A row's edited label names its file, reduced to a bare name; nothing usable keeps the old name.
TEST_F(SteppedStencilExportWindowTest, ALabelEditRenamesTheRowsFile)
{
    CStepExportSettings settings = m_table->stepExport;
    std::vector<CST_Data> steps = m_table->stepThicknesses;
    std::string folder;
    CSteppedStencilExportWindow window(*m_table, settings, steps, folder, nullptr);
    ASSERT_EQ(window.Rows().rowCount(), 2);
    EXPECT_TRUE(window.Rows().item(1, 0)->flags() & Qt::ItemIsEditable);
    // Setting the item's text takes the same path as a finished edit. The folder part is cut off
    // and the space kept, so "../thin step.gbr" becomes "thin step.gbr" in both the cell and the
    // step.
    window.Rows().item(1, 0)->setText(QStringLiteral("../thin step.gbr"));
    EXPECT_EQ(window.Rows().item(1, 0)->text(), QStringLiteral("thin step.gbr"));
    EXPECT_EQ(steps[0].TopStepName, "thin step.gbr");
    // Nothing is left of ".." as a file name, so the cell goes back to "paste.gbr" and the setting
    // is unchanged.
    window.Rows().item(0, 0)->setText(QStringLiteral(".."));
    EXPECT_EQ(window.Rows().item(0, 0)->text(), QStringLiteral("paste.gbr"));
    EXPECT_EQ(settings.TopCutFileName, "paste.gbr");
    // A tick is no rename.
    window.Rows().item(1, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(steps[0].TopStepName, "thin step.gbr");
}

// "Data Format..." edits the program's Gerber output format on OK and the summary follows; the
// format window's Cancel changes nothing.
TEST_F(SteppedStencilExportWindowTest, DataFormatEditsTheOutputFormatAndItsSummary)
{
    // This is a reference to the program-wide format, not a copy, so an accepted edit is visible
    // through it straight away.
    tagFILEFORMAT& out = EnvFormats().Output(kFormatKindGerber);
    // A copy of the values, used for the Cancel comparison and for putting the format back at the
    // end.
    const tagFILEFORMAT before = out;
    CStepExportSettings settings = m_table->stepExport;
    std::vector<CST_Data> steps = m_table->stepThicknesses;
    std::string folder;
    CSteppedStencilExportWindow window(*m_table, settings, steps, folder, nullptr);
    EXPECT_EQ(window.FormatSummaryText().text().toStdString(), FormatSummary(out));
    std::string applyTo;
    // Stands in for the format window. Returning false plays Cancel, and ApplyTo is recorded to
    // show which files the format is said to cover.
    window.showFormat = [&](CGerberExportFormatModel& format) {
        applyTo = format.ApplyTo();
        return false;
    };
    window.EditDataFormat();
    EXPECT_EQ(applyTo, "All Selected");
    EXPECT_EQ(out.integerDigits, before.integerDigits);
    // Returning true plays OK. The text "3.5" is split at the point into 3 integer and 5 decimal
    // digits.
    window.showFormat = [](CGerberExportFormatModel& format) {
        format.digits = "3.5";
        format.metric = true;
        return true;
    };
    window.EditDataFormat();
    EXPECT_EQ(out.integerDigits, 3);
    EXPECT_EQ(out.decimalDigits, 5);
    EXPECT_EQ(window.FormatSummaryText().text().toStdString(), FormatSummary(out));
    EXPECT_NE(window.FormatSummaryText().text().toStdString().find(",3.5,"), std::string::npos);
    EXPECT_NE(window.FormatSummaryText().text().toStdString().find("Metric"), std::string::npos);
    // Restores the shared format for later tests; the cast limits the assignment to the fields of
    // the base structure.
    static_cast<tagFILEFORMATFIELDS&>(out) = before;
}

// OK keeps the window's place and size for the next opening; Cancel keeps nothing.
TEST_F(SteppedStencilExportWindowTest, OkKeepsThePlaceForTheNextOpening)
{
    // Starts without a stored place, so the empty string after reject proves that Cancel wrote
    // nothing.
    AppSettings().DeleteEntry("Settings", "ExportSteppedStencilDialogPos");
    CStepExportSettings settings = m_table->stepExport;
    std::vector<CST_Data> steps = m_table->stepThicknesses;
    std::string folder;
    {
        CSteppedStencilExportWindow window(*m_table, settings, steps, folder, nullptr);
        window.setGeometry(40, 50, 610, 420);
        window.reject();
        EXPECT_EQ(AppSettings().GetString("Settings", "ExportSteppedStencilDialogPos"), "");
        // OK needs an existing folder; without this line accept would be refused and no place
        // stored.
        window.FolderBox().setText(QString::fromStdString(m_folder.Path()));
        window.accept();
        ASSERT_EQ(window.result(), QDialog::Accepted);
    }
    // The entry holds x, y, width and height separated by blanks, in the order given to
    // setGeometry.
    EXPECT_EQ(AppSettings().GetString("Settings", "ExportSteppedStencilDialogPos"), "40 50 610 420");
    CSteppedStencilExportWindow again(*m_table, settings, steps, folder, nullptr);
    EXPECT_EQ(again.geometry(), QRect(40, 50, 610, 420));
    // The third value is no number and the fourth is absent; such an entry is not applied as the
    // old place.
    AppSettings().PutString("Settings", "ExportSteppedStencilDialogPos", "40 50 x");
    CSteppedStencilExportWindow malformed(*m_table, settings, steps, folder, nullptr);
    EXPECT_NE(malformed.geometry(), QRect(40, 50, 610, 420));
    // The entry is removed again so that windows opened by later tests do not pick it up.
    AppSettings().DeleteEntry("Settings", "ExportSteppedStencilDialogPos");
}

// Three columns; "Unselect All" and "Select All" by turns; the column widths kept from OK.
TEST_F(SteppedStencilExportWindowTest, ColumnsSelectAllAndStoredWidths)
{
    CStepExportSettings settings = m_table->stepExport;
    std::vector<CST_Data> steps = m_table->stepThicknesses;
    std::string folder;
    {
        CSteppedStencilExportWindow window(*m_table, settings, steps, folder, nullptr);
        ASSERT_EQ(window.Rows().columnCount(), 3);
        EXPECT_EQ(window.Rows().horizontalHeaderItem(0)->text(), "Filename");
        EXPECT_EQ(window.Rows().horizontalHeaderItem(1)->text(), "Layer Name");
        EXPECT_EQ(window.Rows().horizontalHeaderItem(2)->text(), "Thickness");
        // The thickness column uses the same naming function as the rest of the program, so the
        // expected text is computed and not spelled out.
        EXPECT_EQ(window.Rows().item(1, 2)->text().toStdString(), GetStepThicknessName(&steps[0]));
        // The button names what the next press will do: with all rows ticked it offers to untick
        // them, and the caption flips on each ToggleAll.
        EXPECT_EQ(window.SelectAllButton().text(), "Unselect All");
        window.ToggleAll();
        EXPECT_EQ(window.SelectAllButton().text(), "Select All");
        EXPECT_EQ(window.Rows().item(0, 0)->checkState(), Qt::Unchecked);
        EXPECT_EQ(window.Rows().item(1, 0)->checkState(), Qt::Unchecked);
        window.ToggleAll();
        EXPECT_EQ(window.SelectAllButton().text(), "Unselect All");
        EXPECT_EQ(window.Rows().item(1, 0)->checkState(), Qt::Checked);
        window.show();
        // Once shown, the window takes its current size as its minimum, so it can grow but not
        // shrink below it.
        EXPECT_EQ(window.minimumSize(), window.size());
        // Three different widths, so that a mix-up of columns would show in the stored text.
        window.Rows().setColumnWidth(0, 211);
        window.Rows().setColumnWidth(1, 90);
        window.Rows().setColumnWidth(2, 70);
        window.FolderBox().setText(QString::fromStdString(m_folder.Path()));
        window.accept();
    }
    // A blank follows each width, the last one included, hence the blank at the end.
    EXPECT_EQ(AppSettings().GetString("Stencil Step Export", "ExportSteppedStencilFileListColumns"), "211 90 70 ");
    CSteppedStencilExportWindow again(*m_table, settings, steps, folder, nullptr);
    // The stored widths are compared after the second window has been shown.
    again.show();
    EXPECT_EQ(again.Rows().columnWidth(0), 211);
    EXPECT_EQ(again.Rows().columnWidth(2), 70);
    again.hide();
}

// The separate check box rebuilds the rows at once; without step outlines the outline naming is
// blank and off; "Refresh Filenames" replaces a renamed row's name by the one made.
TEST_F(SteppedStencilExportWindowTest, SeparateFilesAndRefreshedNames)
{
    CStepExportSettings settings = m_table->stepExport;
    // The flag is cleared before the window is built so that ticking the box is a real change; Qt
    // sends no toggled signal when the state stays the same.
    settings.SeparateCut = 0;
    std::vector<CST_Data> steps = m_table->stepThicknesses;
    std::string folder;
    CSteppedStencilExportWindow window(*m_table, settings, steps, folder, nullptr);
    ASSERT_EQ(window.Rows().rowCount(), 2);
    window.SeparateBox().setChecked(true);
    // The setting changes with the click and does not wait for OK.
    EXPECT_EQ(settings.SeparateCut, 1);
    ASSERT_EQ(window.Rows().rowCount(), 3) << "the step's cut file; no outline rows without outlines";
    EXPECT_FALSE(window.OutlineBase().isEnabled());
    EXPECT_EQ(window.OutlineBase().count(), 0);
    // This edit belongs to the outline naming, so it is blank and disabled along with the outline
    // base box.
    EXPECT_FALSE(window.NamingEdit(11).isEnabled());
    EXPECT_TRUE(window.NamingEdit(11).text().isEmpty());
    EXPECT_EQ(window.StepBase().itemText(0), "<Design Name>");
    EXPECT_EQ(window.StepBase().itemText(1), "<Layer Name>");

    // The path is set before RefreshNames because the made name is computed from it.
    window.designPath = "/boards/demo.pcb";
    // The hand-given name makes sure the refresh has something to replace.
    window.Rows().item(1, 0)->setText(QStringLiteral("renamed.gbr"));
    ASSERT_EQ(steps[0].TopStepName, "renamed.gbr");
    window.RefreshNames();
    // The expected name comes from the same function with the same settings, table, path and
    // thickness, so the test does not depend on the exact naming pattern.
    const std::string made = MakeStepFileName(settings, *m_table, "/boards/demo.pcb", true, false, steps[0].Thickness);
    EXPECT_EQ(steps[0].TopStepName, made);
    EXPECT_EQ(window.Rows().item(1, 0)->text().toStdString(), made);
    // Clearing the box takes the cut file's row away, from three rows back to two, while its name
    // remains in the step data.
    window.SeparateBox().setChecked(false);
    EXPECT_EQ(window.Rows().rowCount(), 2);
    EXPECT_FALSE(steps[0].TopCutName.empty()) << "the cut file's name stays in the step";
}
