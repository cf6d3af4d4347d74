// The NC export window on the offscreen platform: it shows the model's rows and options and hands
// each change back to the model.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <clocale>
#include <cstdlib>

#include "QtWidgetsApp.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "app/ExportNcWindow.h"
#include "core/Session.h"
#include "io/gerber/FileFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DrillItems.h"
#include "io/nc/NcExportDialog.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// The window is tested on the program's own layer table, which is why the whole program is
// initialized and not just a session.
class ExportNCWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use the layer table without checking it.
        ASSERT_TRUE(InitializeProgram());
    }
    void TearDown() override { ResetSession(); }

    pxtest::TempFolder m_folder{"export-nc-window"};
};

}  // namespace

TEST_F(ExportNCWindowTest, TheWindowShowsTheModelAndHandsEveryChangeBack)
{
    CLayerTable& design = *GetLayerTable();
    CLayer* drills = design.GetLayer(2);
    drills->Init(false);
    drills->Type = LT_NC;
    drills->SetLyrName("drills.txt");
    CDbDrill hit(TPt<int>(0, 0), 1);
    // The single drill hit gives the layer something to export, and with it a row in the list.
    ASSERT_TRUE(drills->AddItem(&hit, false, false, true));

    CExportNCDlg model(design, tagNCEXPORTOPTIONS{}, EnvFormats().Output(kFormatKindDrill));
    model.Open();
    CExportNCWindow window(model, nullptr);
    ASSERT_EQ(window.Files().rowCount(), 1);
    ASSERT_EQ(window.Files().columnCount(), 3);
    const char* titles[] = {"Filename", "Layer Name", "Layer"};
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(window.Files().horizontalHeaderItem(c)->text(), titles[c]);
    EXPECT_EQ(window.Files().item(0, 1)->text(), "drills.txt");
    EXPECT_FALSE(window.Files().item(0, 1)->icon().isNull());
    // The layer column counts from 1, so the layer at index 2 is "3".
    EXPECT_EQ(window.Files().item(0, 2)->text(), "3");

    // Changing the item's text or check state makes the table widget signal a change, which the
    // window passes on to the model's row.
    window.Files().item(0, 0)->setText("top.drl");
    window.Files().item(0, 0)->setCheckState(Qt::Unchecked);
    ASSERT_EQ(model.Rows().size(), 1u);
    EXPECT_EQ(model.Rows()[0].file, "top.drl");
    EXPECT_FALSE(model.Rows()[0].checked);

    window.ToggleAll().click();
    // The button's text names what the next click will do, so it changes with each state.
    EXPECT_EQ(window.ToggleAll().text(), "Select All");

    // Without drill data the layer of drills has nothing to write; drill and mill data are never
    // both off.
    window.DrillData().setChecked(false);
    EXPECT_FALSE(model.Options().drillData);
    EXPECT_EQ(window.Files().rowCount(), 0);
    // Turning off the second kind of data turns the first back on, in the model and in the check
    // box, and the row returns.
    window.MillData().setChecked(false);
    EXPECT_TRUE(model.Options().drillData);
    EXPECT_TRUE(window.DrillData().isChecked());
    EXPECT_EQ(window.Files().rowCount(), 1);
}

// Follows a format from the export window into the format window and back, ending with the summary
// line.
TEST_F(ExportNCWindowTest, TheFormatWindowShowsTheFormatAndTheDataFormatButtonOpensIt)
{
    // Sets each property that is checked below, so the test does not depend on the program's
    // default drill format.
    tagFILEFORMAT format = EnvFormats().Output(kFormatKindDrill);
    format.dialect = kNcExcellon2;
    format.integerDigits = 2;
    format.decimalDigits = 4;
    format.zeroSuppression = kZeroLeading;
    format.metric = 0;
    // The model works on this very variable, as the check of its dialect at the end shows, so it
    // must outlive the model and the window.
    CExportNCDlg model(*GetLayerTable(), tagNCEXPORTOPTIONS{}, format);
    model.Open();
    CExportNCWindow window(model, nullptr);
    // The button runs the format window; here it picks Sieb & Meyer 1000 and presses OK.
    window.showFormat = [](CExportDrillFormatDialog& dialog) {
        CExportDrillFormatWindow formatWindow(dialog, nullptr);
        EXPECT_EQ(formatWindow.Dialect().currentIndex(), 1);
        // Two integer and four decimal digits are shown as one entry, "2.4".
        EXPECT_EQ(formatWindow.Digits().currentText(), "2.4");
        EXPECT_TRUE(formatWindow.Digits().isEnabled());
        EXPECT_EQ(formatWindow.Zeros().checkedId(), kZeroLeading);
        // This dialect fixes its format: 3.2 digits, metric, no zero suppression. The fields for
        // digits and metric are locked to show it.
        formatWindow.Dialect().setCurrentIndex(2);
        EXPECT_EQ(formatWindow.Digits().currentText(), "3.2");
        EXPECT_FALSE(formatWindow.Digits().isEnabled());
        EXPECT_FALSE(formatWindow.Metric().isEnabled());
        EXPECT_TRUE(formatWindow.Metric().isChecked());
        EXPECT_EQ(formatWindow.Zeros().checkedId(), kZeroNone);
        // Back to Excellon: typed digits out of range leave the old ones.
        formatWindow.Dialect().setCurrentIndex(0);
        EXPECT_TRUE(formatWindow.Digits().isEnabled());
        // The signal is emitted by hand because a combo box sends textActivated only when a user
        // makes the choice.
        emit formatWindow.Digits().textActivated(QStringLiteral("5.2"));
        // The digits are still those of the fixed format, not the earlier 2.4, since changing the
        // dialect back only unlocked the field.
        EXPECT_EQ(formatWindow.Digits().currentText(), "3.2");
        formatWindow.Dialect().setCurrentIndex(2);
        // True tells the caller that the dialog was accepted, so the format is taken over.
        return true;
    };
    // The click runs the function above before it returns, so the results can be read right after
    // it.
    window.DataFormat().click();
    EXPECT_EQ(format.dialect, kNcSiebMeyer1000);
    EXPECT_EQ(window.Summary().text(), "Format: Sieb & Meyer 1000,3.2,Abs,Metric,None");
}
