// "Stackup Setup" offscreen: the "Stackup" tab with the nine columns, a second click on a
// selected row's Dk cell opens the edit box, Enter (OK) commits the cell and keeps the window,
// Escape never closes it, "Print Report..." printing the working copy; the drill-span marks painted; the
// "Impedance" tab with its buttons and headers of three lines; "Set Value" with the value locked;
// "Impedance Assignment" sorting by a header click and picking a reference plane.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QPlainTextEdit>
#include <QImage>
#include <QHeaderView>
#include <memory>

#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/Stackup.h"
#include "layers/ui/StackupEditorWindow.h"
#include "platform/UiPort.h"
#include "model/DesignLayers.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

using namespace pxdb;

namespace {

// Sets up a two-layer board in the session, loads the editor's working copy from it and drives
// each window through its widgets, comparing what the widgets show with what the models and the
// working copy hold. Windows refer to models and models to the working copy, so they are created
// in that order and destroyed in reverse. The current layer table, the report printer and the sort
// settings are global: a test that depends on one sets it first, and pointers to short-lived
// objects are taken back.
struct StackupUiApp {
    StackupUiApp()
    {
        static int argc = 1;
        static char name[] = "layersui_tests";
        static char* argv[] = {name, nullptr};
        // A process can hold only one application object. The first fixture to get here creates
        // it, and it is left alive for the tests that follow.
        if (!QCoreApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            new QApplication(argc, argv);
        }
    }
};

// The application base comes first so that it is constructed before the members and before a test
// body creates a widget.
class StackupEditorWindowTest : public StackupUiApp, public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        // The table gets a bare pointer to the aperture list, so the list is declared before the
        // table and outlives it.
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        // Clears whatever types the layers were given, so that TOP and BOT below are the only
        // typed layers a test starts with.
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
        // Load takes no arguments and finds the layer table and the stack-up through the session,
        // so both must be installed before this point.
        m_data = std::make_unique<CStackupEditorData>();
        m_data->Load();
    }
    void TearDown() override
    {
        // The working copy goes first, while the table and the stack-up it was loaded from still
        // exist. The current-table pointer is cleared before the table is destroyed, so that the
        // session is not reset with a dangling pointer.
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
    // The counts are asserted, not just expected, because the lines below index by them.
    ASSERT_EQ(window.Tabs()->count(), 6);
    const char* tabs[] = {"Stackup", "Impedance", "Designer Notes", "Standard Notes", "Board Information", "Compliance"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(window.Tabs()->tabText(i), tabs[i]);
    CStackupListView* list = window.StackupList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->columnCount(), 9);
    EXPECT_EQ(list->horizontalHeaderItem(6)->text(), "Dk");
    EXPECT_EQ(list->horizontalHeaderItem(7)->text(), "Df");
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(0, 0)->text(), "TOP");
    // The button is found by its text among the window's children; a changed label therefore shows
    // up as a null pointer here.
    QPushButton* print = nullptr;
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == "Print Report...")
            print = b;
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->isEnabled());
    // The report is printed from the working copy and the stack-up page's drill spans.
    struct FakeReportPrinter final : IStackupReportPrinter {
        void PrintStackupReport(CStackupEditorData& data, const DrillLanes& lanes) override
        {
            // Only the addresses are kept. Comparing them afterwards proves that the printer was
            // handed the working copy and the page's lanes themselves, not copies with equal
            // contents.
            printedData = &data;
            printedLanes = &lanes;
        }
        const CStackupEditorData* printedData = nullptr;
        const DrillLanes* printedLanes = nullptr;
    } printer;
    SetStackupReportPrinter(&printer);
    print->click();
    // The printer is a local object, so the global pointer is taken back before anything can end
    // the test.
    SetStackupReportPrinter(nullptr);
    EXPECT_EQ(printer.printedData, m_data.get());
    EXPECT_EQ(printer.printedLanes, &model.StackupPage()->Lanes());

    // Selecting the row from code does not count as the first click: the first ClickCell still
    // leaves the edit box closed, and the second opens it.
    list->selectRow(0);
    list->ClickCell(0, 6, Qt::NoModifier);  // selects
    // No box at all and a hidden box both count as closed.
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
    // The same call as above, but no cell is being edited now, so this time it closes the window
    // with Accepted.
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
    // The tolerance starts switched on, so this click switches it off: the plus field is disabled
    // and also emptied.
    window.UseTolerance()->click();
    EXPECT_FALSE(window.PlusEdit()->isEnabled());
    EXPECT_EQ(window.PlusEdit()->text(), "");
}

TEST_F(StackupEditorWindowTest, ImpedanceTabAddsDefinitionsUnderHeadersOfThreeLines)
{
    CStackupEditorDlg model(m_data.get());
    CStackupEditorWindow window(model);
    window.show();
    window.Tabs()->setCurrentIndex(1);
    CStackupListView* list = window.ImpedanceList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->columnCount(), 8);
    EXPECT_EQ(list->horizontalHeaderItem(4)->text(), "Line\nWidth\nMM");
    EXPECT_EQ(window.ImpedanceButton(0)->text(), "Add");
    EXPECT_EQ(window.ImpedanceButton(3)->text(), "Save...");
    // Three lines need a header higher than one line.
    const int oneLine = window.StackupList()->horizontalHeader()->sizeHint().height();
    // Asking for one and a half times the single-line height leaves room for padding: with a
    // single line of 20 pixels the header must exceed 30, which one line cannot reach.
    EXPECT_GT(list->horizontalHeader()->sizeHint().height(), oneLine + oneLine / 2);
    // Adding twice shows that the second definition gets a name of its own, which the comparison
    // of the two first cells checks.
    window.ImpedanceButton(0)->click();
    window.ImpedanceButton(0)->click();
    ASSERT_EQ(m_data->impDefs.size(), 2u);
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(1, 1)->text(), "OTHER");
    EXPECT_NE(list->item(0, 0)->text(), list->item(1, 0)->text());
    list->selectRow(1);
    // Removes the selected row; the definition and its table row must go together.
    window.ImpedanceButton(1)->click();
    EXPECT_EQ(m_data->impDefs.size(), 1u);
    EXPECT_EQ(list->rowCount(), 1);
    // A header click sorts by it (the model keeps the order).
    list->horizontalHeader()->sectionClicked(0);
    // The sort column is static: it belongs to the page class, not to this window, and keeps its
    // value after the window is gone.
    EXPECT_EQ(CStackupEditorImpedancePropPage::SortColumn(), 0);
}

TEST_F(StackupEditorWindowTest, NoteWindowAndNotesManagerWindow)
{
    CStackupEditorNoteDlg compliance(2);
    CNoteWindow note(compliance);
    EXPECT_EQ(note.windowTitle(), "New Compliance Note");
    EXPECT_EQ(note.TypeBox()->count(), 6);
    EXPECT_TRUE(note.TypeBox()->isEnabled());
    note.TypeBox()->setCurrentIndex(3);
    // The line break typed here comes back as a space, so the stored note is a single line.
    note.TextEdit()->setPlainText("no\nlead");
    note.accept();
    EXPECT_EQ(compliance.Note().complianceType, 3);
    EXPECT_EQ(compliance.Note().Text(), "no lead");

    CStackupEditorNotesManagerDlg model(0);
    CNotesManagerWindow manager(model);
    EXPECT_EQ(manager.windowTitle(), "Notes Manager: Designer Notes");
    EXPECT_TRUE(manager.SaveButton()->isEnabled());
    EXPECT_EQ(manager.List()->columnCount(), 2);
    auto note1 = std::make_unique<CSUENote>(0);
    note1->SetText("kept");
    note1->flag = false;
    model.Notes().push_back(std::move(note1));
    // The note was added behind the window's back: the model's rows have to be rebuilt first, and
    // only then can the table be refreshed from them.
    model.FillNoteRows();
    manager.List()->Refresh();
    ASSERT_EQ(manager.List()->rowCount(), 1);
    EXPECT_EQ(manager.List()->item(0, 0)->checkState(), Qt::Unchecked);
    // A tick survives the click that follows it; OK hands it over.
    manager.List()->item(0, 0)->setCheckState(Qt::Checked);
    manager.List()->ClickCell(0, 1, Qt::NoModifier);
    EXPECT_EQ(manager.List()->item(0, 0)->checkState(), Qt::Checked);
    manager.accept();
    EXPECT_TRUE(model.Notes()[0]->flag);
}

TEST_F(StackupEditorWindowTest, DrillSpanCellsShowTheirMarks)
{
    // A drill from TOP to BOT: one lane covering both rows.
    CLayer* nc = m_table->GetLayer(2);
    // The drill arrives after SetUp has loaded the working copy and before the model is built, so
    // its lane has to come from a later reading of the layer table.
    ASSERT_TRUE(nc->SetType(LT_NC, false));
    ASSERT_TRUE(nc->AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false));
    CStackupEditorDlg model(m_data.get());
    CStackupEditorWindow window(model);
    window.resize(1000, 500);
    window.show();
    CStackupListView* list = window.StackupList();
    // The list is asked where it shows the drill-span column instead of using the column's
    // identifier as a position.
    const int column = model.StackupPage()->ListCtrl().ListColumn(CStackupPageListCtrl::kDrillSpanCol);
    const QRect cell = list->visualRect(list->model()->index(0, column));
    const CSUEStackupData* top = model.StackupPage()->ListCtrl().Row(0);
    // The marks are computed for the rectangle the cell really occupies in the viewport. The
    // picture below has the viewport's size, so the marks' coordinates can be used as pixel
    // positions directly.
    const std::vector<CRect> marks =
        model.StackupPage()->DrillSpanMarks(*top, CRect(cell.left(), cell.top(), cell.right(), cell.bottom()));
    QImage shot(list->viewport()->size(), QImage::Format_RGB32);
    list->viewport()->render(&shot);
    ASSERT_EQ(marks.size(), 1u);
    const CRect& m = marks.front();
    // One sample just inside the mark's left edge must have the mark's grey, and one two pixels to
    // the left of it must not, so a cell filled entirely with grey fails.
    EXPECT_EQ(shot.pixelColor(m.left + 1, m.bottom - 3), QColor(132, 132, 130));
    EXPECT_NE(shot.pixelColor(m.left - 2, m.top + 2), QColor(132, 132, 130));
}

TEST_F(StackupEditorWindowTest, AssignmentSortsByHeaderAndPicksAPlane)
{
    auto* a = new CSUEImpDef();
    a->SetName(StringId("B_DEF"));
    a->comment = "b";
    auto* b = new CSUEImpDef();
    b->SetName(StringId("A_DEF"));
    b->comment = "";
    m_data->impDefs = {a, b};
    // The sort settings are static and may hold what an earlier window left, so both are set
    // before the model is built. By name in direction 0, A_DEF comes first although it was added
    // second.
    CImpedanceAssignment::SortColumn() = 0;
    CImpedanceAssignment::SortDirection() = 0;
    CImpedanceAssignment model(1, m_data->impDefs, *m_data->rows[1]);
    CImpedanceAssignmentWindow window(model);
    window.show();
    QTableWidget* t = window.Table();
    EXPECT_EQ(window.windowTitle(), "Impedance Assignment for BOT");
    EXPECT_EQ(t->item(0, 0)->text(), "A_DEF");
    // Layer 1 (BOT): only TOP below it is proposed.
    EXPECT_EQ(t->item(0, 1)->text(), "TOP");
    EXPECT_EQ(t->item(0, 2)->text(), "");
    // The first click on this header sorts by comment in direction 0, giving "b" and then the
    // empty one; the second click turns the direction to 1. A plain reversal would put the empty
    // comment on top.
    t->horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(t->item(0, 3)->text(), "b");
    t->horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(t->item(0, 3)->text(), "b");  // the empty comment stays last
    EXPECT_EQ(CImpedanceAssignment::SortDirection(), 1);

    // A click on a selected row's plane cell: the pick list of copper layers.
    t->selectRow(1);
    window.ClickCell(1, 2);
    // The answer is queued before the click, because the headless menu takes it while the click is
    // still being handled. The click before this one only prepares the row, as in the stack-up
    // list.
    HeadlessUiPort().PushMenuAnswer("BOT");
    window.ClickCell(1, 2);
    const auto menus = HeadlessUiPort().PopupMenus();
    ASSERT_FALSE(menus.empty());
    ASSERT_EQ(menus.back().entries.size(), 2u);
    EXPECT_EQ(menus.back().entries[0].text, "TOP");
    EXPECT_EQ(t->item(1, 2)->text(), "BOT");
    // The reference is stored as a zero-based layer index, so BOT is 1.
    EXPECT_EQ(model.Rows()[1].ref.refLayer2, 1);
    for (CSUEImpDef* d : m_data->impDefs)
        delete d;
    // The definitions were created by this test and are deleted by it; the list is emptied so that
    // TearDown does not destroy a working copy that still names them.
    m_data->impDefs.clear();
}

}  // namespace
