// The Layer Compare, Compare Layers and Map Inter-Design Layers windows on the offscreen platform:
// their controls by mode, edits and buttons reaching the models, and the rows shown again.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "QtWidgetsApp.h"
#include "analysis/DesignCompareLayerMap.h"
#include "analysis/LayerCompare.h"
#include "analysis/LayerCompareDialogs.h"
#include "app/LayerCompareWindows.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Exercises three windows over two designs: the session's own layer table and a second one wrapped
// in a CDesignCompareContext. Both tables get data on layers 0 to 2, so the designs match layer
// for layer and automatic mapping can pair them all. A null context gives the list window its
// single-design mode; passing m_other switches it to comparing designs. Edits go through the
// widgets to the models, and results are read from the models, the design environment or the entry
// list.
class LayerCompareWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        // The program must be up before GetLayerTable is used below; a failure here ends SetUp and
        // the test body is not run.
        ASSERT_TRUE(InitializeProgram());
        for (int n : {0, 1, 2})
            Data(*GetLayerTable(), n, n == 0 ? LT_TOP : LT_INNER);
        m_otherApertures = std::make_unique<CApertureList>(false);
        m_otherTable = std::make_unique<CLayerTable>(m_otherApertures.get());
        m_otherTable->Reset(0);
        m_otherTable->InitAllLayers(false);
        for (int n : {0, 1, 2})
            Data(*m_otherTable, n, n == 0 ? LT_TOP : LT_INNER);
        m_other = std::make_unique<CDesignCompareContext>(m_otherTable.get(), "/boards/other.pdx");
    }
    void TearDown() override
    {
        // Torn down in reverse of construction: the context was built on the table, and the table
        // on the apertures.
        m_other.reset();
        m_otherTable.reset();
        ResetSession();
    }
    // Puts one flash on the layer, so that it counts as holding data, and then sets its type. A
    // failed ASSERT returns from this helper only, not from the SetUp that called it.
    static void Data(CLayerTable& table, int n, int type)
    {
        ASSERT_TRUE(table.GetLayer(n)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        table.GetLayer(n)->SetType(type, false);
    }
    // Finds the first button at any depth whose text matches exactly. It returns null when none
    // does, and the tests click the result unchecked, so the text must be that of an existing
    // button.
    static QPushButton* Button(QWidget& w, const QString& text)
    {
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }

    pxtest::TempFolder m_folder{"layer-compare-windows"};
    std::unique_ptr<CApertureList> m_otherApertures;
    std::unique_ptr<CLayerTable> m_otherTable;
    std::unique_ptr<CDesignCompareContext> m_other;
};

TEST_F(LayerCompareWindowsTest, ListWindowShowsItsModeAndTheOptionsExcludeEachOther)
{
    CCompareMultipleLayersDialog model(nullptr);
    // Layers count from zero here and from one in the list: source layer 0 appears as text
    // starting with "1 ". The last value, 10, fills column 3.
    model.Entries() = {{0, 1, 2540, 10}, {-1, -1, -1, -1}};
    CLayerCompareWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), "Layer Compare");
    EXPECT_EQ(window.LayersLabel().text(), "Layers to Compare");
    // The window is never shown in this test, so isVisible() would be false for every control;
    // isHidden() tells whether the control itself was hidden.
    EXPECT_FALSE(window.WindowBox().isHidden());
    EXPECT_TRUE(window.MapButton().isHidden());
    ASSERT_EQ(window.List().topLevelItemCount(), 1);  // the entry without layers is not shown
    EXPECT_EQ(window.List().headerItem()->text(1), "Comparison Layer");
    EXPECT_TRUE(window.List().topLevelItem(0)->text(0).startsWith("1 "));
    EXPECT_EQ(window.List().topLevelItem(0)->text(3), "10");

    window.WindowBox().setChecked(true);
    window.SelectGroupBox().setChecked(true);
    EXPECT_FALSE(window.WindowBox().isChecked());
    EXPECT_TRUE(model.SelectGroupOption());
    // Checked a second time to test the exclusion the other way round, which also leaves the
    // window option as the one kept on Close.
    window.WindowBox().setChecked(true);
    EXPECT_FALSE(window.SelectGroupBox().isChecked());

    // Delete on the selected row, then Close: kept for the next opening, the dialog cancelled.
    window.List().setCurrentItem(window.List().topLevelItem(0));
    Button(window, "Delete")->click();
    EXPECT_EQ(window.List().topLevelItemCount(), 0);
    window.CloseButton().click();
    EXPECT_EQ(window.result(), QDialog::Rejected);
    // A fresh model picks up what Close kept. Two entries were set and one deleted, so one remains
    // although the list showed no rows.
    CCompareMultipleLayersDialog again(nullptr);
    EXPECT_EQ(again.Entries().size(), 1u);
    EXPECT_TRUE(again.WindowOption());
}

TEST_F(LayerCompareWindowsTest, DesignModeHidesTheOptionsAndOffersTheMap)
{
    CCompareMultipleLayersDialog model(m_other.get());
    CLayerCompareWindow window(model, nullptr);
    // Only the file name of the context's path "/boards/other.pdx" goes into the title.
    EXPECT_EQ(window.windowTitle(), "Design Compare - other.pdx");
    EXPECT_EQ(window.LayersLabel().text(), "Inter-Design Layers to Compare");
    EXPECT_TRUE(window.WindowBox().isHidden());
    EXPECT_TRUE(window.SelectGroupBox().isHidden());
    EXPECT_FALSE(window.MapButton().isHidden());
    EXPECT_EQ(window.List().headerItem()->text(0), "Internal Layer");
}

TEST_F(LayerCompareWindowsTest, PairWindowTakesEditsAndStaysOpenOnARefusedOk)
{
    // Set before the model is built: -1 is shown as "None" and later makes OK refuse.
    GetDesignEnv().LayerCompare.Layer2 = -1;
    CCmpLyrsDlg model("Add Entry", m_other.get());
    CCompareLayersWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), "Add Entry");
    EXPECT_EQ(window.ComparisonEdit().text(), "None");
    EXPECT_EQ(window.Spin().maximum(), 1000);

    window.SourceEdit().setText("0");
    // setText does not emit editingFinished, so the test emits it to have the typed layer read.
    emit window.SourceEdit().editingFinished();
    EXPECT_EQ(window.SourceEdit().text(), "0 All With Data");
    EXPECT_FALSE(window.ComparisonEdit().isEnabled());
    EXPECT_FALSE(window.ComparisonPick().isEnabled());
    window.SourceEdit().setText("2");
    emit window.SourceEdit().editingFinished();
    EXPECT_TRUE(window.ComparisonEdit().isEnabled());

    window.MaxErrorsEdit().setText("");
    // Real key events make the line edit emit textEdited, which setText does not. The 5000 typed
    // is above the spin box's maximum of 1000, so the spin box stops there.
    QTest::keyClicks(&window.MaxErrorsEdit(), "5000");
    EXPECT_EQ(window.Spin().value(), 1000);
    window.Spin().setValue(40);
    EXPECT_EQ(window.MaxErrorsEdit().text(), "40");

    // Emptied so that the single message counted below can only come from this accept.
    HeadlessUiPort().Clear();
    window.accept();
    EXPECT_NE(window.result(), QDialog::Accepted);
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "A comparison layer must be specified!");

    window.ComparisonEdit().setText("2");
    emit window.ComparisonEdit().editingFinished();
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // Both edits read "2", which is layer 1 counted from zero.
    EXPECT_EQ(GetDesignEnv().LayerCompare.Layer1, 1);
    EXPECT_EQ(GetDesignEnv().LayerCompare.Layer2, 1);
    EXPECT_EQ(GetDesignEnv().LayerCompare.Value, 40);
}

TEST_F(LayerCompareWindowsTest, MapWindowFollowsDropsAutoMapAndOk)
{
    CLayerComparisonEntries entries;
    CDesignCompareLayerMapDialog model(*m_other, entries);
    CLayerMapWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), "Map Inter-Design Layers");
    ASSERT_EQ(window.Tree().topLevelItemCount(), 3);
    ASSERT_EQ(window.List().count(), 3);

    // A row dropped on a root's child maps it to that root; dragged back it is listed again.
    window.DropRowOn(2, window.Tree().topLevelItem(1));
    EXPECT_EQ(window.List().count(), 2);
    ASSERT_EQ(window.Tree().topLevelItem(1)->childCount(), 1);
    EXPECT_EQ(window.Tree().currentItem(), window.Tree().topLevelItem(1)->child(0));
    // Root 1 holds one child, so the drop replaces it. The list held 0 and 1; layer 0 leaves, the
    // displaced layer 2 comes back, and the list reads 1, 2.
    window.DropRowOn(0, window.Tree().topLevelItem(1)->child(0));
    EXPECT_EQ(window.Tree().topLevelItem(1)->child(0)->data(0, Qt::UserRole).toInt(), 0);
    EXPECT_EQ(window.List().item(1)->data(Qt::UserRole).toInt(), 2);
    window.DropBack(window.Tree().topLevelItem(1)->child(0));
    EXPECT_EQ(window.List().count(), 3);

    Button(window, "Auto Map")->click();
    EXPECT_EQ(window.List().count(), 0);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(window.Tree().topLevelItem(r)->childCount(), 1) << r;
    Button(window, "OK")->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // OK fills the caller's list, empty until now, with one entry for each mapped root. Layer
    // numbers here count from zero.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].sourceLayer, 2);
    EXPECT_EQ(entries[2].comparisonLayer, 2);
    EXPECT_EQ(entries[2].tolerance, GetDesignEnv().LayerCompare.Tolerance);
}

}  // namespace
