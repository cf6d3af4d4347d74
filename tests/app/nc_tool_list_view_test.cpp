// The NC tool setup lists on the offscreen platform: a click opens the model's editor in place,
// Enter commits and Esc cancels, a list box choice applies, a heading click sorts, and the column
// layout goes to the settings and back.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "QtWidgetsApp.h"
#include "apertures/ApertureList.h"
#include "app/NcToolListView.h"
#include "app/NcToolSetupWindow.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "io/nc/NcToolListModel.h"
#include "ionc/NcReaderFixture.h"
#include "layers/LayerTable.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "shell/NcToolSetup.h"
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Supplies a table of three drills whose number, size and export order all rise together: tool 2
// has size 2000 and export order 2. Before any sort, row n shows tool n + 1.
class NcToolListViewTest : public NcReaderTest {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        NcReaderTest::SetUp();
        for (int i = 1; i <= 3; ++i)
            table.AddSimpleTool(i, NC_TOOL_DRILL, 1000 * i, NC_USAGE_BOTH, 0)->exportOrder = i;
    }
    CNCToolTable table{"W", NC_TOOL_BOTH};
};

}  // namespace

TEST_F(NcToolListViewTest, EnterCommitsAndEscCancels)
{
    CNCToolDesignListModel model;
    model.AttachTables(&table, nullptr);
    CNCToolListView view(model, nullptr);
    view.resize(900, 300);
    // Qt reports a child as visible only while its parents are shown, so without this the checks
    // on the edit box would fail even with an editor open.
    view.show();
    view.Fill();
    ASSERT_EQ(view.rowCount(), 3);
    EXPECT_EQ(view.horizontalHeaderItem(13)->text(), "Tol Minus");
    view.ClickCell(1, CNCToolDesignListModel::kLegend);
    ASSERT_TRUE(view.EditBox().isVisible());
    view.EditBox().setText("AB");
    // The key goes to the view, not to the edit box, so the view itself has to finish or drop the
    // edit.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_FALSE(view.EditBox().isVisible());
    EXPECT_EQ(table.GetToolAt(1)->GetLegendText(), "AB");
    EXPECT_EQ(view.item(1, CNCToolDesignListModel::kLegend)->text(), "AB");

    view.ClickCell(1, CNCToolDesignListModel::kLegend);
    view.EditBox().setText("ZZ");
    QTest::keyClick(&view, Qt::Key_Escape);
    // Tool 2 keeps the text committed before; the "ZZ" typed meanwhile is thrown away.
    EXPECT_EQ(table.GetToolAt(1)->GetLegendText(), "AB");

    view.ClickCell(2, CNCToolDesignListModel::kUsage);
    ASSERT_TRUE(view.ListBox().isVisible());
    ASSERT_EQ(view.ListBox().count(), 3);
    // The usage constant serves as the row number, so the three entries must stay in the order of
    // the constants. The choice reaches the table through the CommitEdit below.
    view.ListBox().setCurrentRow(NC_USAGE_PLATED);
    EXPECT_TRUE(view.CommitEdit());
    EXPECT_EQ(table.GetToolAt(2)->usage, NC_USAGE_PLATED);
    EXPECT_EQ(view.item(2, CNCToolDesignListModel::kUsage)->text(), "Plated");

    // The rows already stand in rising order, so the first click on the number heading turns them
    // round to 3, 2, 1.
    view.horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(view.item(0, 0)->text(), "3");
    // Takes a tool number, not a row, so the selection still finds the right tool after a sort.
    view.SelectTool(2);
    EXPECT_EQ(view.SelectedToolNumber(), 2);
}

TEST_F(NcToolListViewTest, ColumnLayoutRoundTrips)
{
    CNCToolExportListModel model;
    model.AttachTables(&table, nullptr);
    CNCToolListView view(model, nullptr);
    view.Fill();
    view.setColumnWidth(2, 77);
    view.SaveColumnLayout();
    const std::string stored = ProfileGetString("Settings", "NCToolSetupExport Columns");
    EXPECT_EQ(ParseColumnLayout(stored, 11).size(), 11u);
    // The stored layout ends with a blank, and ParseColumnLayout must still find exactly eleven
    // columns in it.
    EXPECT_EQ(stored.back(), ' ');
    // A second view on the same model has a header of its own, so the width of 77 has to come from
    // the stored settings.
    CNCToolListView again(model, nullptr);
    again.LoadColumnLayout();
    EXPECT_EQ(again.columnWidth(2), 77);
}

TEST_F(NcToolListViewTest, CompensationValueEdits)
{
    CNCCompIdxListModel model;
    model.AttachTables(&table, nullptr);
    CNCCompIdxListView view(model, nullptr);
    view.resize(400, 300);
    view.show();
    view.Fill();
    ASSERT_EQ(view.rowCount(), 99);
    // Column 0 opens no editor; the value in column 1 can be changed.
    view.ClickCell(1, 0);
    EXPECT_FALSE(view.EditBox().isVisible());
    view.ClickCell(1, 1);
    ASSERT_TRUE(view.EditBox().isVisible());
    view.EditBox().setText(QString::fromStdString(FormatCoord(1234)));
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_TRUE(table.IsCompensationInUse());
    // Row 1 stands for compensation index 2, as the indexes start at 1. The stored value is
    // formatted again instead of being compared with 1234, so rounding in the text form does not
    // matter.
    EXPECT_EQ(view.item(1, 1)->text().toStdString(), FormatCoord(table.GetCompensationValue(2)));
}

// The window edits a working table held by its model. The design's own table must stay as it was
// when the window is cancelled.
TEST_F(NcToolListViewTest, SetupWindowPagesAndButtons)
{
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    CNCToolTable* tools = design.NewNCToolTable("Drill", 0);
    tools->AddSimpleTool(7, NC_TOOL_DRILL, 7000, NC_USAGE_BOTH, 0)->exportOrder = 1;
    tools->AddSimpleTool(8, NC_TOOL_DRILL, 8000, NC_USAGE_BOTH, 0)->exportOrder = 2;
    CNCToolTblDlg model(design, tools, 7);
    model.Init();
    CNCToolSetupWindow window(model, nullptr);
    window.show();
    EXPECT_EQ(window.windowTitle(), "NC Tool Setup");
    EXPECT_EQ(window.Tables().currentText(), "Drill");
    EXPECT_EQ(window.Pages().tabText(2), "Compensation Index Table");
    EXPECT_EQ(window.DesignList().rowCount(), 2);
    EXPECT_EQ(window.DesignList().SelectedToolNumber(), 7);
    window.Pages().setCurrentIndex(1);
    // The tool selected on the first page is also the selected one on the export page.
    EXPECT_EQ(window.ExportList().SelectedToolNumber(), 7);
    window.Pages().setCurrentIndex(2);
    EXPECT_FALSE(window.Button("Add Tool").isEnabled());
    // The Insert key adds a tool from this page although the Add Tool button is off there. The
    // working table goes from two tools to three.
    QTest::keyClick(&window.CompensationList(), Qt::Key_Insert);
    EXPECT_EQ(model.Working().GetToolCount(), 3);
    window.Pages().setCurrentIndex(0);
    EXPECT_TRUE(window.Button("Delete Tool").isEnabled());
    window.Button("Cancel").click();
    // Cancel drops the added tool: the working table had three, while the design's table still has
    // two.
    EXPECT_EQ(tools->GetToolCount(), 2);
    EXPECT_TRUE(ProfileGetString("Settings", "NCToolSetupDialogPos").empty());
}
