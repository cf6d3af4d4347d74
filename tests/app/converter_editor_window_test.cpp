// The converter editor window on the offscreen platform: the sample under the format's columns,
// the settings driving the matching, the format tabs, and a save that fails keeping it open.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableWidget>

#include "QtWidgetsApp.h"
#include "app/ConverterEditorWindow.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "io/convert/AcrConverterList.h"
#include "io/convert/ApConverterEditor.h"
#include "io/nc/ToolConverterEditor.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Drives the converter editor window over its aperture and tool models. Each test writes a small
// sample list, builds a model from it, lays the window over the model and then acts through the
// window's own widgets and commands. The results are read from both sides, the tables and labels
// as well as the model's settings. The converter lists and the data folder are global, so SetUp
// prepares them inside the temporary folder and TearDown empties the lists again.
class ConverterEditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        SetApplicationDataFolder(m_folder / "data");
        // The save test writes x.acr into this folder, so it has to be there first. The call makes
        // the data folder above it too.
        std::filesystem::create_directories(m_folder / "data/ApConv");
        Options().apConverters.clear();
    }
    void TearDown() override
    {
        Options().apConverters.clear();
        ToolListConverters().clear();
        SetApplicationDataFolder("");
        ResetSession();
    }
    // Each call overwrites the same list.rep, so a test has one sample at a time. Binary mode
    // keeps "\n" a single byte on every platform. The unnamed stream is closed at the end of its
    // statement, so the text is on disk before the path is returned.
    std::string Sample(const std::string& text)
    {
        const std::string path = m_folder / "list.rep";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    pxtest::TempFolder m_folder{"converter-editor-window"};
};

TEST_F(ConverterEditorWindowTest, ShowsTheSampleAndMatchesAsTheSettingsChange)
{
    // One line is parted by commas and the other by spaces, so a single delimiter fits just one of
    // them: two rows, a count of 1, and the second row in red.
    CApertureConverterDialog model(Sample("D10,ROUND,1,1,0\nD11 ROUND 2 2 0\n"), "");
    CConverterEditorWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Create Aperture List Converter");
    ASSERT_EQ(window.Tabs().count(), 1);
    EXPECT_EQ(window.Tabs().tabText(0).toStdString(), "Format 1");
    ASSERT_EQ(window.Lines().columnCount(), 5);
    EXPECT_EQ(window.Lines().horizontalHeaderItem(0)->text().toStdString(), "D-code");
    ASSERT_EQ(window.Lines().rowCount(), 2);
    EXPECT_EQ(window.MatchedLabel().text().toStdString(), "Matched Apertures:  1");
    EXPECT_EQ(window.Lines().item(1, 0)->foreground().color(), QColor(255, 0, 0));

    window.Delimiters().button(1)->click();
    EXPECT_EQ(model.settings.delimiter, 1);
    EXPECT_EQ(window.MatchedLabel().text().toStdString(), "Matched Apertures:  1");
    // The count is 1 before and after the click, so the matched table is read as well: it holds
    // D-code 10, from the comma line.
    ASSERT_EQ(window.Matched().rowCount(), 1);
    EXPECT_EQ(window.Matched().item(0, 0)->text().toStdString(), "10");

    // The button's id in its group is the value stored: button 3 gives units 3.
    window.Units().button(3)->click();
    EXPECT_EQ(model.settings.units, 3);
}

TEST_F(ConverterEditorWindowTest, FormatTabsAreAddedAndDeleted)
{
    CApertureConverterDialog model(Sample("D10 ROUND 1 1 0\n"), "");
    CConverterEditorWindow window(model, nullptr);
    window.AddFormat();
    ASSERT_EQ(window.Tabs().count(), 2);
    EXPECT_EQ(window.Tabs().tabText(1).toStdString(), "Format 2");
    window.Tabs().setCurrentIndex(1);
    EXPECT_EQ(model.current, 1);
    // The first line is grey under the new format, not the red that marks an unmatched line in the
    // test above.
    EXPECT_EQ(window.Lines().item(0, 0)->foreground().color(), QColor(200, 200, 200));
    window.DeleteFormat(0);
    EXPECT_EQ(window.Tabs().count(), 1);
    // The last format cannot be deleted: the count goes from 2 to 1 and then stays at 1.
    window.DeleteFormat(0);
    EXPECT_EQ(window.Tabs().count(), 1);
}

TEST_F(ConverterEditorWindowTest, ColumnCommandsRebuildTheColumns)
{
    CApertureConverterDialog model(Sample("D10 ROUND 1 1 0\n"), "");
    CConverterEditorWindow window(model, nullptr);
    // The command is a base number plus the kind of column to add. Run on column 0, it puts Skip
    // in front: five columns become six, D10 now falls under Skip, and the line no longer matches.
    window.RunColumnMenuCommand(0, CApertureConverterDialog::kAddColumnCommand + kApColSkip);
    ASSERT_EQ(window.Lines().columnCount(), 6);
    EXPECT_EQ(window.Lines().horizontalHeaderItem(0)->text().toStdString(), "Skip");
    EXPECT_EQ(window.MatchedLabel().text().toStdString(), "Matched Apertures:  0");
    // A drag of the header puts the D-code column back in front.
    window.Lines().horizontalHeader()->moveSection(1, 0);
    // The events are run before the result is read. moveSection() changes just the visual order,
    // while horizontalHeaderItem() goes by logical index, so "D-code" at item 0 shows that the
    // columns were really rebuilt in the new order.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.ColumnTitles()[0], "D-code");
    EXPECT_EQ(window.Lines().horizontalHeaderItem(0)->text().toStdString(), "D-code");
}

TEST_F(ConverterEditorWindowTest, AFailedSaveKeepsTheEditorOpen)
{
    CApertureConverterDialog model(Sample("D10 ROUND 1 1 0\n"), "");
    CConverterEditorWindow window(model, nullptr);
    // The folder "missing" does not exist, so the file cannot be written. No converter is listed,
    // an error is reported, and the same window can save elsewhere.
    window.SaveTo(m_folder / "missing/x.acr");
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_TRUE(Options().apConverters.empty());
    // Stops the test here when nothing was reported, since back() on an empty list is undefined.
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Error");
    window.SaveTo(m_folder / "data/ApConv/x.acr");
    EXPECT_EQ(window.result(), QDialog::Accepted);
    const auto& list = Options().apConverters;
    // The entry holds the bare file name without its folder. Counting, and not just finding, also
    // catches an entry added twice.
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const ApConverterEntry& e) { return e.file == "x.acr"; }), 1);
}

TEST_F(ConverterEditorWindowTest, TheToolEditorShowsItsOwnTexts)
{
    // The same window class runs over the tool model here, so the caption, the count's wording and
    // the column heads have to come from the model.
    CToolConverterEditor model(Sample("T1 0.8\n"), "");
    CConverterEditorWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Create Tool List Converter");
    EXPECT_EQ(window.MatchedLabel().text().toStdString(), "Matched Tools:  1");
    EXPECT_EQ(window.Matched().columnCount(), 12);
    EXPECT_EQ(window.Matched().horizontalHeaderItem(11)->text().toStdString(), "Plated");
}

}  // namespace
