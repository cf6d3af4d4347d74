// The "HPGL Import" window on the offscreen platform: the model's values shown, a pen field
// read when it is left, and OK through the model's question.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "QtWidgetsApp.h"
#include "app/ImportHpglWindow.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "io/hpgl/ImportHpglDialog.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Builds the import model and its window on a clean session, edits the widgets, and reads the
// outcome from the design environment's HpglIn record. Both tests run the model's OnInitDialog
// before constructing the window, then call Accept directly instead of clicking a button. One test
// follows valid edits into the record; the other answers No to the model's question and expects
// the stored pen size unchanged.
class ImportHpglWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"hpglwindow"};
};

}  // namespace

TEST_F(ImportHpglWindowTest, ShowsAndStoresThroughTheModel)
{
    CImportHPGLDlg model;
    model.OnInitDialog();
    CImportHpglWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "HPGL Import");
    EXPECT_TRUE(window.LargePlot().isChecked());
    EXPECT_EQ(window.PenSize(0).text().toStdString(), FormatCoord(25400));
    // setText raises no editingFinished, so this text has to reach the record without the field
    // ever being left.
    window.PenSize(3).setText("0.05");
    window.SmallPlot().setChecked(true);
    window.Rotate().setChecked(true);
    window.Accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(GetDesignEnv().HpglIn.PenSizes[3], UserToDbUnits(0.05, false));
    EXPECT_EQ(GetDesignEnv().HpglIn.SmallPlotSize, 1);
    EXPECT_EQ(GetDesignEnv().HpglIn.Rotate, 1);
}

TEST_F(ImportHpglWindowTest, NoToTheQuestionKeepsItOpen)
{
    CImportHPGLDlg model;
    model.OnInitDialog();
    CImportHpglWindow window(model, nullptr);
    window.PenSize(0).setText("x");
    // The answer is queued first because the question comes up inside Accept.
    HeadlessUiPort().PushAnswer(IdNo);
    window.Accept();
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_EQ(GetDesignEnv().HpglIn.PenSizes[0], 25400);
}
