// "Stencil Footprint/Device Report" offscreen: the model's rows and red cells shown, "Show
// Unused" refilling, "Print" handing the report's text to the printer, and Close keeping the
// window's place and columns.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>
#include <string>

#include "QtWidgetsApp.h"
#include "app/StencilPartReportWindow.h"
#include "appsvc/Options.h"
#include "stencilgen/generation_fixture.h"

namespace {

// Drives the part report window through one full use on top of the shared generation fixture,
// which supplies the table, the library and the shape set. The model yields the rows, the window
// shows them and refills on "Show Unused", and closing writes the layout to the profile. Column
// choice and printing go through replaceable callbacks, so the test can read the printed text
// without a dialog or a printer.
class StencilPartReportWindowTest : public stencilgentest::GenerationTest {
protected:
    void SetUp() override
    {
        // The application object has to exist before any widget is created, so it comes ahead of
        // the base fixture's own setup.
        pxtest::EnsureQtWidgetsApplication();
        GenerationTest::SetUp();
    }
};

}  // namespace

TEST_F(StencilPartReportWindowTest, RowsShowUnusedPrintAndClose)
{
    Footprint(m_keep);  // R0603, no part
    CStencilPartReportDlg model(GetFootPrintLibrary(*m_table), m_table.get(), m_set);
    CStencilPartReportWindow window(model, nullptr);
    EXPECT_EQ(window.Table().columnCount(), kStencilPartColumns);
    EXPECT_EQ(window.Table().horizontalHeaderItem(SpcAspectRatio)->text(), "Aspect Ratio");
    // The footprint has no part, so it counts as unused and the table starts empty until the box
    // is clicked.
    EXPECT_EQ(window.Table().rowCount(), 0);
    window.ShowUnusedBox().click();
    ASSERT_EQ(window.Table().rowCount(), 1);
    EXPECT_EQ(window.Table().item(0, SpcFootprint)->text(), "R0603");
    // Both pins share one row, written as the range "1-2".
    EXPECT_EQ(window.Table().item(0, SpcPin)->text(), "1-2");
    std::string printed;
    // Answers the column question in place of the dialog: all columns ticked, and true to go on
    // with printing.
    window.chooseColumns = [](const std::string&, std::vector<bool>& ticks) {
        ticks.assign(kStencilPartColumns, true);
        return true;
    };
    // Receives the finished report text instead of the printer; it has to be set before the button
    // is clicked.
    window.printText = [&printed](const std::string& text) {
        printed = text;
        return true;
    };
    window.PrintButton().click();
    EXPECT_NE(printed.find("R0603"), std::string::npos);
    window.Table().setColumnWidth(SpcPin, 180);
    // Closing this window goes through reject, and that still stores the column width, the "Show
    // Unused" state and the window position.
    window.reject();
    EXPECT_EQ(ProfileGetInt(CStencilPartReportDlg::kSection, "Col Width 3", 0), 180);
    EXPECT_EQ(ProfileGetInt(CStencilPartReportDlg::kSection, "Show Unused", 0), 1);
    EXPECT_FALSE(ProfileGetString(CStencilPartReportDlg::kSection, "StencilPartPos").empty());
}
