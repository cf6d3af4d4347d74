// The "Export Bitmap" window on the offscreen platform: it shows the stored settings, a new
// format renames the output file, and OK hands every choice to the model, which stores them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <filesystem>

#include "QtWidgetsApp.h"
#include "app/ExportBitmapWindow.h"
#include "core/Session.h"
#include "io/export/image/BitmapLayout.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Gives each test its own folder and a clean session, so the settings that OK stores do not leak
// into the next test.
class ExportBitmapWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
    }
    void TearDown() override { ResetSession(); }

    pxtest::TempFolder m_folder{"export-bitmap-window"};
};

}  // namespace

TEST_F(ExportBitmapWindowTest, TheWindowShowsTheSettingsAndOkStoresTheChoices)
{
    tagBITMAPSETTINGS stored;
    stored.fileName = (std::filesystem::path(m_folder.Path()) / "board.bmp").string();
    stored.dpi = 250;
    // Batch is switched off because these tests deal with a single output file name.
    stored.batch = false;
    CExportBitmapModel model(stored);
    // The window takes its values from the model when it is constructed, so the record has to be
    // filled in before both.
    CExportBitmapWindow window(model, nullptr, TRct<int>(), nullptr);
    EXPECT_EQ(window.File().text().toStdString(), stored.fileName);
    EXPECT_EQ(window.Format().currentIndex(), 0);
    EXPECT_EQ(window.Dpi().value(), 250);
    EXPECT_FALSE(window.Batch().isChecked());

    // TIFF makes board.bmp board.tiff.
    window.Format().setCurrentIndex(3);
    EXPECT_EQ(window.File().text().toStdString(), (std::filesystem::path(m_folder.Path()) / "board.tiff").string());
    window.Dpi().setValue(600);
    window.BlackWhite().setChecked(false);
    window.DataExtents().setChecked(true);
    // Clicks the real OK button, found by its type among the window's children, so the connection
    // from button to model is tested too.
    window.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);

    // Loads the settings afresh instead of looking at the model, which proves that OK saved them.
    const tagBITMAPSETTINGS now = tagBITMAPSETTINGS::Load();
    EXPECT_EQ(now.fileName, (std::filesystem::path(m_folder.Path()) / "board.tiff").string());
    EXPECT_EQ(now.FormatName(), "TIFF");
    EXPECT_EQ(now.dpi, 600);
    EXPECT_FALSE(now.blackWhite);
    // The data extents choice is stored as the number 1.
    EXPECT_EQ(now.useExtentsFrom, 1);
}

TEST_F(ExportBitmapWindowTest, WithoutAFileOkKeepsTheWindowOpen)
{
    tagBITMAPSETTINGS stored;
    stored.batch = false;
    CExportBitmapModel model(stored);
    CExportBitmapWindow window(model, nullptr, TRct<int>(), nullptr);
    // Emptied by hand, so the test does not depend on a name the window may have filled in.
    window.File().clear();
    window.Confirm();
    EXPECT_NE(window.result(), QDialog::Accepted);
    // Taking the last element of an empty list is undefined, so the test stops here if no message
    // was recorded.
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "No output filename specified.");
}
