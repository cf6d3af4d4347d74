// The "Import Aperture List" window on the offscreen platform: the model's file and formats shown,
// the chosen format stored by OK and the list read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "QtWidgetsApp.h"
#include "app/ImportApListWindow.h"
#include "apertures/ApListFile.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "io/convert/ApListImport.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class ImportApListWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"aplistwindow"};
};

}  // namespace

TEST_F(ImportApListWindowTest, ShowsTheFormatsAndStoresTheChoiceOnOk)
{
    const std::string list = m_folder / "list.txt";
    std::ofstream(list) << "D10 ROUND 10\n";
    ApertureListImportSettings().file = list;
    ApertureListImportSettings().converter = kApListOwnFormat;
    CImportApListDlg model;
    model.Open();
    CImportApListWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Import Aperture List");
    EXPECT_EQ(window.FileName().text().toStdString(), list);
    ASSERT_EQ(window.Format().count(), static_cast<int>(model.formats.size()));
    ASSERT_GE(window.Format().count(), 2);
    EXPECT_EQ(window.Format().itemText(0).toStdString(), "Pradelix");
    EXPECT_EQ(window.Format().itemText(1).toStdString(), "Auto Detect");
    EXPECT_EQ(window.Format().currentIndex(), 0);
    // A new converter can always be made; the own format has no converter to edit.
    EXPECT_TRUE(window.NewConverter().isEnabled());
    EXPECT_FALSE(window.EditConverter().isEnabled());

    window.Format().setCurrentIndex(1);
    window.Accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(ApertureListImportSettings().converter, kApListFindConverter);
    EXPECT_EQ(ApertureListImportSettings().file, list);
}
