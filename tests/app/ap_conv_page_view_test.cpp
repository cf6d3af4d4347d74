// The "Ap List Converters" page on the offscreen platform: rows with their check marks, the
// select-all button, the folder edit rescanning when it ends, and the sheet's OK and Cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "QtWidgetsApp.h"
#include "app/ApConvPageView.h"
#include "app/ConfigurationWindow.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "io/convert/ApConvPage.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "shell/ConfigurationSheet.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Checks the converter list page against real files in a temporary folder. SetUp writes two
// converter files into one folder and one into another, points the folder setting at the first and
// stores one converter as already chosen. Two tests drive the page view directly over its model;
// the other two go through the configuration sheet and its window, which decide whether an edit
// ends up in Options(). Options() and the application folder are shared program state, so TearDown
// takes back what SetUp put there.
class ApConvPageViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        SetApplicationFolder(m_folder / "app");
        std::filesystem::create_directories(m_folder / "app");
        std::filesystem::create_directories(m_folder / "one");
        std::filesystem::create_directories(m_folder / "two");
        std::ofstream(m_folder / "one/a.acr") << "NAME Alpha\nVERSION 1\n";
        std::ofstream(m_folder / "one/b.acr") << "NAME Beta\nVERSION 2\n";
        std::ofstream(m_folder / "two/b.acr") << "NAME Beta\nVERSION 2\n";
        Options().paths.SetText("Aperture Converters", m_folder / "one");
        // The stored entry names b.acr, which lies in both folders, while a.acr lies just in
        // "one". The tests lean on this: the row for b.acr is checked and comes first, and a.acr
        // follows unchecked with a count of 0.
        Options().apConverters = {{"Beta 2", "b.acr", 4}};
    }
    void TearDown() override
    {
        Options().apConverters.clear();
        SetApplicationFolder("");
        ResetSession();
    }
    pxtest::TempFolder m_folder{"ap-conv-page-view"};
};

TEST_F(ApConvPageViewTest, RowsShowStateAndCounts)
{
    CCfgApConvPage model;
    CApConvPageView page(model, nullptr);
    ASSERT_EQ(page.List().topLevelItemCount(), 2);
    EXPECT_EQ(page.List().headerItem()->text(0).toStdString(), "Description");
    EXPECT_EQ(page.List().topLevelItem(0)->text(0).toStdString(), "Beta 2");
    EXPECT_EQ(page.List().topLevelItem(0)->text(2).toStdString(), "4");
    EXPECT_EQ(page.List().topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(page.List().topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(page.List().topLevelItem(1)->text(2).toStdString(), "0");
    // One of the two rows is checked at this point, so the click clears marks instead of setting
    // them, and the button then reads "Select All".
    page.SelectAll().click();
    EXPECT_EQ(page.SelectAll().text().toStdString(), "Select All");
    EXPECT_EQ(page.List().topLevelItem(0)->checkState(0), Qt::Unchecked);
    // A click on a check mark and an edited description reach the model.
    page.List().topLevelItem(1)->setCheckState(0, Qt::Checked);
    page.List().topLevelItem(1)->setText(0, QStringLiteral("Alpha renamed"));
    // Row 1 of the list corresponds to rows[1] of the model, so list and model must keep the same
    // order.
    EXPECT_TRUE(model.rows[1].selected);
    EXPECT_EQ(model.rows[1].entry.name, "Alpha renamed");
}

TEST_F(ApConvPageViewTest, TheFolderIsScannedWhenItsEditEnds)
{
    CCfgApConvPage model;
    CApConvPageView page(model, nullptr);
    // Setting the text alone must not rescan: the list still has the two rows of the old folder.
    // The scan waits for FolderEditEnded().
    page.Folder().setText(QStringLiteral("/"));
    EXPECT_EQ(page.List().topLevelItemCount(), 2);
    page.Folder().setText(QString::fromStdString(m_folder / "two"));
    page.FolderEditEnded();
    // Folder "two" holds b.acr alone, hence one row, and it is checked because the stored entry
    // names that file.
    ASSERT_EQ(page.List().topLevelItemCount(), 1);
    EXPECT_EQ(page.List().topLevelItem(0)->checkState(0), Qt::Checked);
    page.Activate();
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, CCfgApConvPage::kFilesMissing);
}

TEST_F(ApConvPageViewTest, TheSheetShowsItFourthAndStoresItOnOk)
{
    CConfigurationSheet sheet(CConfigurationSheet::kApConvPage);
    CConfigurationWindow window(sheet, nullptr);
    EXPECT_EQ(window.Tabs().currentWidget(), &window.ApConvPage());
    EXPECT_EQ(window.Tabs().tabText(window.Tabs().currentIndex()).toStdString(), "Ap List Converters");
    // Row 1 is a.acr. The tick stays in the page until Apply() stores it behind the existing b.acr
    // entry, which makes two.
    window.ApConvPage().List().topLevelItem(1)->setCheckState(0, Qt::Checked);
    sheet.Apply();
    ASSERT_EQ(Options().apConverters.size(), 2u);
    EXPECT_EQ(Options().apConverters[1].file, "a.acr");
}

TEST_F(ApConvPageViewTest, CancelKeepsTheFolderSetting)
{
    CConfigurationSheet sheet(CConfigurationSheet::kApConvPage);
    CConfigurationWindow window(sheet, nullptr);
    window.ApConvPage().Folder().setText(QString::fromStdString(m_folder / "two"));
    window.ApConvPage().FolderEditEnded();
    // The end of the edit writes the new folder to Options() at once, before OK. Cancel therefore
    // has to put the earlier folder back, not just drop the page.
    EXPECT_EQ(Options().paths.Text("Aperture Converters"), m_folder / "two");
    sheet.Cancel();
    EXPECT_EQ(Options().paths.Text("Aperture Converters"), m_folder / "one");
    EXPECT_EQ(Options().apConverters.size(), 1u);
}

}  // namespace
