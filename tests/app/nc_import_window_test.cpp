// The NC import windows on the offscreen platform: the format window shows its model, draws the
// preview through the view, colours an out-of-range size red and leaves Apply alone for the
// plating; the tool-list window offers no converter editor; the layer pick list lists the layers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <fstream>

#include "QtWidgetsApp.h"
#include "navigator/PickListRows.h"
#include "app/NcImportWindow.h"
#include "core/Session.h"
#include "io/gerber/FileFormat.h"
#include "io/nc/NcImportDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support/Units.h"

namespace {

// Starts the program's ports and settings for each test and prepares a drill format with a 25-inch
// board limit. The tests then vary the width of a small drill file to fall on either side of that
// limit.
class NcImportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to use a
        // layer table that was not set up.
        ASSERT_TRUE(InitializeProgram());
        // The member is a copy, so the dialect and board limit set next do not alter the program's
        // own drill format.
        format = EnvFormats().Input(kFormatKindDrill);
        format.dialect = kNcExcellon;
        format.maxBoardSize = 25 * kInch;
    }
    void TearDown() override { ResetSession(); }
    // Writes an Excellon file with two holes, at 0,0 and at width,5 inches. Drill(30) therefore
    // gives a board 30 inches wide and Drill(10) one that is 10.
    std::string Drill(int width)
    {
        const std::string path = m_folder / "board.drl";
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file before the caller opens it.
        std::ofstream(path) << "M48\nINCH\nT1C0.0400\n%\nT1\nX0.0Y0.0\nX" << width << ".0Y5.0\nM30\n";
        return path;
    }

    pxtest::TempFolder m_folder{"nc-import-window"};
    tagFILEFORMAT format;
};

// True as soon as one pixel is not black. The mask drops the alpha byte: opaque black is
// 0xFF000000 and becomes 0, where an unmasked comparison would count it as a colour.
bool HasColour(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                return true;
    return false;
}

}  // namespace

TEST_F(NcImportWindowTest, TheFormatWindowShowsTheModelAndItsPreview)
{
    CLayerTable& design = *GetLayerTable();
    CNCImportDlg model(design, format, Drill(30));
    ASSERT_TRUE(model.Open());
    CNCImportWindow window(model, design, nullptr);
    EXPECT_EQ(window.Destination().text().toInt(), model.destination);
    EXPECT_EQ(window.Dialect().currentIndex(), 0);
    EXPECT_EQ(window.DigitsLabel().text(), QStringLiteral("m.n:"));
    EXPECT_FALSE(window.Apply().isEnabled());
    // 30 inches wide with a 25-inch limit: red.
    EXPECT_TRUE(window.Size().styleSheet().contains(QStringLiteral("red")));
    EXPECT_TRUE(window.Size().text().startsWith(QStringLiteral("Size: ")));
    ASSERT_FALSE(window.Picture().pixmap().isNull());
    EXPECT_TRUE(HasColour(window.Picture().pixmap()));
    // The file from Drill has eight lines, from M48 to M30, so the sample must show at least all
    // of them.
    EXPECT_GE(window.Sample().count(), 8);
    EXPECT_EQ(window.Sample().item(0)->text(), QStringLiteral("M48"));

    // The plating alone leaves Apply off; the mode turns it on.
    window.Plating().button(2)->click();
    EXPECT_EQ(model.plating, 2);
    EXPECT_FALSE(window.Apply().isEnabled());
    window.Mode().button(1)->click();
    EXPECT_TRUE(window.Apply().isEnabled());

    // Sieb & Meyer 3000/5000: units, board size and RnM02 off, metric shown.
    window.Dialect().setCurrentIndex(3);
    EXPECT_FALSE(window.Units().button(0)->isEnabled());
    EXPECT_TRUE(window.Units().button(1)->isChecked());
    EXPECT_FALSE(window.BoardSize().isEnabled());
    EXPECT_FALSE(window.RnM02().isEnabled());
    // Going back to another dialect must free the fields again, so the locks follow the current
    // choice and do not stay on.
    window.Dialect().setCurrentIndex(1);
    EXPECT_TRUE(window.Units().button(0)->isEnabled());
    EXPECT_TRUE(window.BoardSize().isEnabled());
}

// The counterpart of the red case: 10 inches is under the 25-inch limit.
TEST_F(NcImportWindowTest, AnInRangePreviewIsBlack)
{
    CLayerTable& design = *GetLayerTable();
    CNCImportDlg model(design, format, Drill(10));
    ASSERT_TRUE(model.Open());
    CNCImportWindow window(model, design, nullptr);
    EXPECT_FALSE(window.Size().styleSheet().contains(QStringLiteral("red")));
}

TEST_F(NcImportWindowTest, TheToolListWindowOffersNewConvertersAndEditsReadableOnes)
{
    CLayerTable& design = *GetLayerTable();
    // The entry with an empty description is left out of the list, so three converters give two
    // rows and "Other 2" moves from index 2 to row 1.
    ToolListConverters() = {{"Drill Tools 1.0", "tools.acr"}, {"", "broken.acr"}, {"Other 2", "other.acr"}};
    CNCImportToolsDlg model(design);
    // The model is filled before the window is built, because the window takes its first contents
    // from it.
    model.fileName = "/tmp/list.txt";
    model.converter = 1;
    CNCImportToolsWindow window(model, nullptr);
    ASSERT_EQ(window.Format().count(), 2);
    EXPECT_EQ(window.Format().itemText(1), QStringLiteral("Other 2"));
    EXPECT_EQ(window.Destination().itemText(0), QStringLiteral("<New Table>"));
    EXPECT_TRUE(window.NewConverter().isEnabled());
    // other.acr is not in the tool converter folder: nothing to edit.
    EXPECT_FALSE(window.EditConverter().isEnabled());
    window.FileName().setText(QStringLiteral("/tmp/other.txt"));
    window.accept();
}

TEST_F(NcImportWindowTest, TheDestinationPickListsEveryLayerWithoutASpecialRow)
{
    CLayerTable& design = *GetLayerTable();
    design.GetLayer(2)->Type = LT_NC;
    design.GetLayer(2)->SetLyrName("drills");
    // The flags the window's pick button passes.
    const PickRows rows = BuildLayerPickRows(design, 2, 0x2FFFFC1);
    // One row for each layer and nothing added means a row's index equals its layer's index. An
    // extra row would shift the checks below, where row 2 is the layer shown as number 3.
    ASSERT_EQ(static_cast<int>(rows.rows.size()), design.GetCount());
    EXPECT_EQ(rows.rows[2].text, "3 drills");
    EXPECT_EQ(rows.selected, 2);
}
