// The "Import IDF" window on the offscreen platform: the model's rows shown, a layer picked, a
// fill toggled, the header menus' actions, and OK writing the records.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTableWidget>

#include "QtWidgetsApp.h"
#include "app/ImportIdfWindow.h"
#include "core/Session.h"
#include "io/idf/IdfReader.h"
#include "io/idf/ImportIdfDialog.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Reads a small in-memory board, shows its records as table rows, and checks that layer and fill
// choices are in the reader's records after Accept. The text goes through CImportIDF::Read, the
// model wraps the reader, and the window works on the model, so each stage is made ready before
// the next is built. Rows follow the sections below: the outline is row 0, the drilled holes row
// 1.
const char* kIdfWindowBoard =
    ".HEADER\nBOARD_FILE 3.0 \"x\" d 1\nboard THOU\n.END_HEADER\n"
    ".BOARD_OUTLINE MCAD\n62\n0 0 0 0\n0 100 0 0\n0 100 100 0\n0 0 0 0\n.END_BOARD_OUTLINE\n"
    ".DRILLED_HOLES ECAD\n30 100 100 PTH J1 VIA ECAD\n.END_DRILLED_HOLES\n";

class ImportIdfWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"idfwindow"};
};

}  // namespace

TEST_F(ImportIdfWindowTest, ShowsAndStoresThroughTheModel)
{
    CImportIDF reader(std::string(kIdfWindowBoard), true);
    ASSERT_TRUE(reader.Read());
    // The check accepts 0 to 7, in step with the layer count of 8 set below.
    CImportIDFDialog model(reader, "board.emn", [](int n) { return n >= 0 && n < 8; });
    model.OnInitDialog();
    model.layerCount = 8;
    CImportIdfWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Import IDF (board.emn)");
    QTableWidget& t = window.Table();
    // Fatal on a mismatch, since item() returns null for a row that does not exist and the lines
    // below dereference it.
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.horizontalHeaderItem(0)->text().toStdString(), "Data Type");
    EXPECT_EQ(t.item(0, 0)->text().toStdString(), "BOARD_OUTLINE - MCAD");
    EXPECT_EQ(t.item(1, 2)->text().toStdString(), "n/a");
    EXPECT_EQ(t.item(1, 3)->text().toStdString(), "1");
    window.PickLayer(0, 3);
    // The layer column holds combo boxes, so it is read through cellWidget and not through item.
    EXPECT_EQ(qobject_cast<QComboBox*>(t.cellWidget(0, 1))->currentText().toStdString(), "3");
    window.ClickFill(0);
    EXPECT_EQ(t.item(0, 2)->text().toStdString(), "Yes");
    window.FillAll(false);
    EXPECT_EQ(t.item(0, 2)->text().toStdString(), "No");
    EXPECT_EQ(t.item(1, 2)->text().toStdString(), "n/a");
    // The holes start on a new NC layer of their own, and "None" for them picks that again.
    EXPECT_EQ(qobject_cast<QComboBox*>(t.cellWidget(1, 1))->currentText().toStdString(), "New NC layer");
    window.PickLayer(1, 2);
    EXPECT_EQ(qobject_cast<QComboBox*>(t.cellWidget(1, 1))->currentText().toStdString(), "2");
    window.PickLayer(1, 0);
    EXPECT_EQ(qobject_cast<QComboBox*>(t.cellWidget(1, 1))->currentText().toStdString(), "New NC layer");
    window.Accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // Target layers count from zero: the 3 shown in the combo box is stored as 2.
    EXPECT_EQ(reader.FindRecord("BOARD_OUTLINE - MCAD")->targetLayer, 2);
    EXPECT_FALSE(reader.FindRecord("BOARD_OUTLINE - MCAD")->fill);
    EXPECT_EQ(reader.FindRecord("DRILLED_HOLES - ECAD")->targetLayer, CImportIDF::kNewNcLayer);

    // Accept does not destroy the window, so its table can still be used. Start 4 plus row 1 gives
    // layer 5 counted from zero, shown as 6.
    window.MapAllSequential(4);
    EXPECT_EQ(qobject_cast<QComboBox*>(t.cellWidget(1, 1))->currentText().toStdString(), "6");
}
