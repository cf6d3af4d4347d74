// The Paste page's list offscreen: columns, headers and cells from the model, a header click
// sorting, the column menu hiding a column, clicks selecting by the list's rules and the pop-up
// menu's entries. (The widgets application is made by footprint_window_view_test.cpp.)
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTest>

#include "assembly/footprints/FootPrintLibrary.h"
#include "platform/UiPort.h"
#include "stencil/dialogs/PasteFootPrintList.h"
#include "stencil/dialogs/ui/PasteFootPrintListView.h"

namespace {

// Drives the Paste page's list view against a real list model over a two-footprint library. The
// model is filled first, the view is built over it, and each test then compares rows, columns,
// selection or menu entries with what the fixture put in. Footprint A has two pins and three
// devices, B has no pins and one device, which gives five rows: A's own footprint row, A1, A2, A3
// and B1. Sort order, question state and the headless message port outlive a single list, so they
// are reset on both sides of each test.
class PasteListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The resets are static calls, not tied to one list object, so a header click in one test
        // would otherwise change the starting order of the next.
        CPasteFootPrintList::ResetSort();
        CPasteFootPrintList::ResetQuestions();
        HeadlessUiPort().Clear();
        Add("A", 2, {"A1", "A2", "A3"});
        Add("B", 0, {"B1"});
    }
    void TearDown() override
    {
        CPasteFootPrintList::ResetSort();
        CPasteFootPrintList::ResetQuestions();
        HeadlessUiPort().Clear();
    }
    void Add(const std::string& name, int pins, std::vector<std::string> devices)
    {
        CFootPrint* fp = m_library.NewFootPrint();
        std::vector<CPin> list(static_cast<size_t>(pins));
        // Pins sit in a row 50000 units apart. With a count of 0 the loop is skipped and the
        // footprint gets an empty pin list, as for B.
        for (int i = 0; i < pins; ++i)
            list[static_cast<size_t>(i)].location = TPt<int>(i * 50000, 0);
        fp->SetPins(std::move(list));
        fp->Rename(name);
        // The footprint is created without a name and named afterwards, so it is re-sorted once
        // the name is known.
        m_library.Resort(fp);
        for (const std::string& d : devices)
            fp->NewDevice(d);
    }
    // The index is the view's column, not a column kind: once Device is hidden, index 1 means
    // Pins.
    static std::vector<std::string> Column(const CPasteFootPrintListView& view, int column)
    {
        std::vector<std::string> out;
        for (int i = 0; i < view.topLevelItemCount(); ++i)
            out.push_back(view.topLevelItem(i)->text(column).toStdString());
        return out;
    }
    CFootPrintLibrary m_library;
};

TEST_F(PasteListViewTest, ColumnsHeadersAndCellsComeFromTheModel)
{
    CPasteFootPrintList list(m_library);
    // The width is given before Fill. The sections checked below come to 100 and 50, a fifth and a
    // tenth of these 500.
    list.SetClientWidth(500);
    list.Fill();
    CPasteFootPrintListView view(list, nullptr);
    ASSERT_EQ(view.columnCount(), kPasteColumnCount);
    // Five rows over two footprints. The Device header sets the same five rows against four
    // devices, as A's footprint row is not a device.
    EXPECT_EQ(view.headerItem()->text(0).toStdString(), "Footprint (5/2)");
    EXPECT_EQ(view.headerItem()->text(1).toStdString(), "Device (5/4)");
    EXPECT_EQ(view.headerItem()->text(5).toStdString(), "Pitch");
    EXPECT_EQ(view.header()->sectionSize(0), 100);
    EXPECT_EQ(view.header()->sectionSize(2), 50);
    EXPECT_EQ(Column(view, 0), (std::vector<std::string>{"A", "A", "A", "A", "B"}));
    EXPECT_EQ(Column(view, 1), (std::vector<std::string>{"<Footprint>", "A1", "A2", "A3", "B1"}));
    // Row 4 is B1. B has no pins, so there is no distance between pins to show.
    EXPECT_EQ(Column(view, 5)[4], "N/A");

    // The Footprint header on a fresh start sorts descending, the footprint row stays on top.
    emit view.header()->sectionClicked(0);
    EXPECT_EQ(Column(view, 0), (std::vector<std::string>{"B", "A", "A", "A", "A"}));
    EXPECT_EQ(Column(view, 1)[1], "<Footprint>");
}

TEST_F(PasteListViewTest, TheColumnMenuHidesTheDeviceColumn)
{
    CPasteFootPrintList list(m_library);
    list.Fill();
    CPasteFootPrintListView view(list, nullptr);
    // The menu is built without a parent, so the unique_ptr must own it.
    std::unique_ptr<QMenu> menu(view.BuildColumnMenu(nullptr));
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->text().toStdString(), "Device");
    EXPECT_TRUE(actions[0]->isChecked());
    // The action's data is the command id. It goes to the model, and Refill then brings the view
    // into line with the changed columns.
    list.RunColumnMenu(actions[0]->data().toInt());
    view.Refill();
    EXPECT_EQ(view.columnCount(), kPasteColumnCount - 1);
    // A hidden kind maps to -1, and the kinds after it move one place left, which puts Pins at
    // view column 1.
    EXPECT_EQ(view.ColumnOf(kPasteColDevice), -1);
    EXPECT_EQ(view.KindOf(1), kPasteColPins);
    // Without the Device column the list falls to one row per footprint. A carries its device
    // count of 3, and B with a single device shows no count.
    EXPECT_EQ(Column(view, 0), (std::vector<std::string>{"A (3)", "B"}));
}

TEST_F(PasteListViewTest, ClicksSelectByTheListsRulesAndTheMenuFollowsTheSelection)
{
    CPasteFootPrintList list(m_library);
    list.SetClientWidth(500);
    list.Fill();
    CPasteFootPrintListView view(list, nullptr);
    view.resize(600, 300);
    view.show();
    int changes = 0;
    view.changed = [&changes] { ++changes; };
    QCoreApplication::processEvents();
    // The ASSERT inside leaves just the lambda, so the test body goes on after a bad row. The
    // click goes to the viewport because visualRect gives viewport coordinates.
    auto click = [&view](int row, Qt::KeyboardModifiers mods) {
        // The Pins cell: no rename starts there.
        const QRect r = view.visualRect(view.model()->index(row, view.ColumnOf(kPasteColPins)));
        ASSERT_TRUE(r.isValid()) << row;
        QTest::mouseClick(view.viewport(), Qt::LeftButton, mods, r.center());
    };
    // Rows count from A's footprint row at 0, so row 2 is device A2.
    click(2, Qt::NoModifier);
    EXPECT_EQ(view.Selection().SelectedRows(), (std::vector<size_t>{2}));
    ASSERT_NE(list.CurrentDevice(), nullptr);
    EXPECT_EQ(list.CurrentDevice()->name, "A2");
    click(4, Qt::ControlModifier);
    EXPECT_EQ(view.Selection().SelectedRows(), (std::vector<size_t>{2, 4}));
    EXPECT_EQ(list.CurrentFootPrint()->name, "B");
    // A lower bound: one click may report more than one change.
    EXPECT_GE(changes, 2);
    std::unique_ptr<QMenu> menu(view.BuildListMenu(4, nullptr));
    std::vector<int> ids;
    // Entries without data, such as separators, carry no command id and are skipped.
    for (QAction* a : menu->actions())
        if (a->data().isValid())
            ids.push_back(a->data().toInt());
    EXPECT_EQ(ids, (std::vector<int>{40000, 40005, 40008}));  // A's pins have no shape
    // Deleting the two from the menu asks the mixed question.
    HeadlessUiPort().PushAnswer(IdYes);
    // The answer has to be queued before this call, because the question is asked while the
    // command runs.
    view.RunCommand(40005, 4, false);
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Delete selected footprint and device?");
    // B1's row stands for footprint B as a whole, while row 2 is a device of A. Deleting both
    // leaves A's footprint row, A1 and A3.
    EXPECT_EQ(Column(view, 0), (std::vector<std::string>{"A", "A", "A"}));
}

}  // namespace
