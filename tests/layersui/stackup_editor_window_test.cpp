// "Stackup Setup" offscreen: its one tab "Stackup" with the nine columns, a second click on a
// selected row's Dk cell opens the edit box, Enter (OK) commits the cell and keeps the window,
// Escape never closes it, the disabled "Print Report..."; "Set Value" with the value locked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/Stackup.h"
#include "layers/ui/StackupEditorWindow.h"
#include "model/DesignLayers.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

using namespace pxdb;

namespace {

struct StackupUiApp {
    StackupUiApp()
    {
        static int argc = 1;
        static char name[] = "layersui_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            new QApplication(argc, argv);
        }
    }
};

class StackupEditorWindowTest : public StackupUiApp, public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        for (int i = 0; i < m_table->GetCount(); ++i)
            m_table->GetLayer(i)->Type = LT_UNDEFINED;
        m_table->GetLayer(0)->SetLyrName("TOP");
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->SetLyrName("BOT");
        m_table->GetLayer(1)->Type = LT_BOTTOM;
        auto* st = new CStackup("Board", 62000, 0, 0, kMeasuredLaminate, nullptr);
        SetDesignStackup(st);
        auto* g = new CStackupGroup("G", 0, 0, 0, nullptr);
        st->groups.AddTail(g);
        g->layers.AddTail(new CStackupLayer("TOP", 1400, 0, 0, 1, nullptr));
        g->layers.AddTail(new CStackupLayer("BOT", 1400, 0, 0, 2, nullptr));
        m_data = std::make_unique<CStackupEditorData>();
        m_data->Load();
    }
    void TearDown() override
    {
        m_data.reset();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        ResetSession();
        SetDesignLayers(nullptr);
    }
    pxtest::TempFolder m_folder{"stackupeditorwindow"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    std::unique_ptr<CStackupEditorData> m_data;
};

TEST_F(StackupEditorWindowTest, EnterCommitsTheCellAndEscapeNeverCloses)
{
    CStackupEditorDlg model(m_data.get());
    CStackupEditorWindow window(model);
    window.show();
    ASSERT_EQ(window.Tabs()->count(), 1);
    EXPECT_EQ(window.Tabs()->tabText(0), "Stackup");
    CStackupListView* list = window.StackupList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->columnCount(), 9);
    EXPECT_EQ(list->horizontalHeaderItem(6)->text(), "Dk");
    EXPECT_EQ(list->horizontalHeaderItem(7)->text(), "Df");
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(0, 0)->text(), "TOP");
    QPushButton* print = nullptr;
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == "Print Report...")
            print = b;
    ASSERT_NE(print, nullptr);
    EXPECT_FALSE(print->isEnabled());

    list->selectRow(0);
    list->ClickCell(0, 6, Qt::NoModifier);  // selects
    EXPECT_TRUE(list->EditBox() == nullptr || !list->EditBox()->isVisible());
    list->ClickCell(0, 6, Qt::NoModifier);  // a selected row: edits
    ASSERT_NE(list->EditBox(), nullptr);
    ASSERT_TRUE(list->EditBox()->isVisible());
    list->EditBox()->setText("4.4");
    window.accept();  // Enter: the cell only
    EXPECT_TRUE(window.isVisible());
    EXPECT_DOUBLE_EQ(m_data->rows[0]->dk, 4.4);
    EXPECT_EQ(list->item(0, 6)->text(), "4.4");

    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    window.accept();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(StackupEditorWindowTest, SetValueLockedEnablesOnlyTheTolerances)
{
    SUEValue thickness(62000, 5, 5, true, {SUE_INCHES, SUE_MILS, SUE_MM}, false);
    CStackupEditorSetValueDlg model(thickness, false, true, "Board Thickness");
    CSetValueWindow window(model);
    EXPECT_EQ(window.windowTitle(), "Board Thickness");
    EXPECT_FALSE(window.ValueEdit()->isEnabled());
    EXPECT_FALSE(window.UnitBox()->isEnabled());
    EXPECT_TRUE(window.UseTolerance()->isEnabled());
    EXPECT_TRUE(window.PlusEdit()->isEnabled());
    window.UseTolerance()->click();
    EXPECT_FALSE(window.PlusEdit()->isEnabled());
    EXPECT_EQ(window.PlusEdit()->text(), "");
}

}  // namespace
