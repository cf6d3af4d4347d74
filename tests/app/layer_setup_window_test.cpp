// The Layer Setup window on the offscreen platform: its rows, Cut and the paste buttons, the
// visibility box, the name editor's keys, the walk from cell to cell, the drawing of the colour
// cells, the resizing rules, OK committing with its layout saved, Cancel restoring the table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "QtWidgetsApp.h"
#include "app/LayerSetupWindow.h"
#include "appsvc/Color.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "navigator/ui/DropList.h"
#include "platform/UiPort.h"
#include "shell/LayerSetup.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Works the Layer Setup window with mouse and key events and checks the layer table behind it.
// Edits reach the table while the window is open; accept() keeps them, reject() puts the old state
// back, and both end the table's layer edit, so every test finishes with one of the two. Pop-ups
// need a helper: the layer-type list is caught by a polling timer, while colour choices are
// answers queued in the headless UI port. The names L1 to L4 from the fixture identify the rows.
class LayerSetupWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        ASSERT_TRUE(InitializeProgram());
        for (int i = 0; i < 4; ++i)
            GetLayerTable()->GetLayer(i)->SetLyrName(("L" + std::to_string(i + 1)).c_str());
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"layer-setup-window"};
};

// The event goes to the viewport because the cell rectangles are in viewport coordinates, which
// leave out the headers.
void ClickAt(QTableWidget& table, const QPoint& at) { QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, at); }

// The cell must have an item, since the rectangle is looked up through it.
QPoint CellCentre(QTableWidget& table, int row, int column)
{
    return table.visualItemRect(table.item(row, column)).center();
}

// Runs the action on the layer-type pick list once it has opened; false when none opened.
bool OnTypeList(const std::function<void(CDropList&)>& action, const std::function<void()>& open)
{
    bool seen = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* list = dynamic_cast<CDropList*>(QApplication::activePopupWidget())) {
            // Stopped before the action runs, because the action may process events and a further
            // tick would then run it a second time.
            timer.stop();
            seen = true;
            action(*list);
        }
    });
    // The timer starts before open() so that the list is caught whether it appears during that
    // call or later from the event loop.
    timer.start();
    open();
    // Waits for at most 100 rounds of 10 ms, about one second, so a list that never opens gives
    // false and not a hang.
    for (int i = 0; i < 100 && !seen; ++i)
        QTest::qWait(10);
    // Lets the work that follows the list's closing run before the caller looks at the result.
    QTest::qWait(10);
    return seen;
}

// The key goes to the list widget inside the pop-up, not to the pop-up itself.
void EscapeList(CDropList& list) { QTest::keyClick(&list.List(), Qt::Key_Escape); }

}  // namespace

TEST_F(LayerSetupWindowTest, CutPasteAndOkCommit)
{
    CLayerSetupModel model(*GetLayerTable());
    CLayerSetupWindow window(model, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTableWidget& table = window.Table();
    ASSERT_EQ(table.rowCount(), GetLayerTable()->GetCount());
    EXPECT_EQ(table.item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(table.item(1, 1)->text(), QStringLiteral("L2"));
    EXPECT_EQ(table.horizontalHeaderItem(4)->text(), QStringLiteral("Draw"));
    // Nothing has been cut yet, so there is nothing to paste.
    EXPECT_FALSE(window.PasteAboveButton().isEnabled());

    window.SelectRow(0);
    window.CutButton().click();
    // The cut row closes up at once: L2 moves from row 1 to row 0.
    EXPECT_EQ(table.item(0, 1)->text(), QStringLiteral("L2"));
    EXPECT_TRUE(window.PasteAboveButton().isEnabled());
    window.SelectRow(table.rowCount() - 1);
    // With a layer cut, Paste Below is still refused on the last row.
    EXPECT_FALSE(window.PasteBelowButton().isEnabled());
    window.SelectRow(1);
    // After the cut the rows run L2, L3 and on; pasting below row 1 gives L2, L3, L1, so L1 ends
    // at row 2.
    window.PasteBelowButton().click();
    EXPECT_EQ(table.item(2, 1)->text(), QStringLiteral("L1"));
    // The paste uses up the cut layer, which turns the paste buttons off again.
    EXPECT_FALSE(window.PasteAboveButton().isEnabled());

    // A click on the box of the first column toggles the layer's visibility.
    const bool before = model.IsVisible(0);
    ClickAt(table, window.VisibilityBoxRect(0).center());
    EXPECT_NE(model.IsVisible(0), before);

    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(GetLayerTable()->InLayerEdit());
    // The table's own order has to match the rows: L1 is now the layer at index 2.
    EXPECT_STREQ(GetLayerTable()->GetLayer(2)->GetName(), "L1");
    EXPECT_FALSE(ProfileGetString("Settings", "LayerSetupDialogPos").empty());
    EXPECT_FALSE(ProfileGetString("Settings", "LayerTable Columns").empty());
}

TEST_F(LayerSetupWindowTest, CancelRestores)
{
    {
        CLayerSetupModel model(*GetLayerTable());
        CLayerSetupWindow window(model, nullptr);
        window.SelectRow(0);
        window.CutButton().click();
        // Cancel comes while L1 is cut and not pasted, so the restore has to bring back a layer
        // that is in no row.
        window.reject();
        EXPECT_EQ(window.result(), QDialog::Rejected);
    }
    // Window and model are already destroyed here; the restored state must be in the table itself.
    EXPECT_FALSE(GetLayerTable()->InLayerEdit());
    EXPECT_STREQ(GetLayerTable()->GetLayer(0)->GetName(), "L1");
}

TEST_F(LayerSetupWindowTest, VisibilityBoxAndColourCellsKeepTheSelection)
{
    CLayerSetupModel model(*GetLayerTable());
    CLayerSetupWindow window(model, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTableWidget& table = window.Table();
    // All four start visible, so a toggle that reaches a row shows as 0.
    for (int r = 0; r < 4; ++r)
        GetLayerTable()->GetLayer(r)->Visibility = 1;
    table.selectRow(0);
    // Select without a clear flag adds to the selection, whereas selectRow() above replaced it.
    table.selectionModel()->select(table.model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table.selectionModel()->select(table.model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(window.SelectedRows(), (std::vector<int>{0, 1, 2}));

    // The clicked row among several selected: every selected row takes its inverted state.
    ClickAt(table, window.VisibilityBoxRect(1).center());
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(GetLayerTable()->GetLayer(r)->Visibility, 0) << r;
    EXPECT_EQ(GetLayerTable()->GetLayer(3)->Visibility, 1);
    EXPECT_EQ(window.SelectedRows(), (std::vector<int>{0, 1, 2}));
    // A row outside the selection alone.
    ClickAt(table, window.VisibilityBoxRect(3).center());
    EXPECT_EQ(GetLayerTable()->GetLayer(3)->Visibility, 0);
    // Still 0: had the click on row 3 also toggled the selected rows, this one would be back at 1.
    EXPECT_EQ(GetLayerTable()->GetLayer(0)->Visibility, 0);

    // A colour chosen with the mouse: every selected row, the selection stays, nothing opens next.
    HeadlessUiPort().PushColorAnswer(6, false);
    // Column 4 is Draw and column 3 is Flash. The false in the queued answer marks a mouse choice,
    // true a keyboard choice, and only the latter moves on to the next cell.
    ClickAt(table, CellCentre(table, 2, 4));
    // Gives a following editor time to open, so that a null editor below means none came.
    QTest::qWait(20);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(GetLayerTable()->GetLayer(r)->DrawColor, 6u) << r;
    EXPECT_NE(GetLayerTable()->GetLayer(3)->DrawColor, 6u);
    EXPECT_EQ(window.SelectedRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(window.NameEditor(), nullptr);
    // Escape in the colour pop-up leaves everything.
    const uint32_t flash = GetLayerTable()->GetLayer(0)->FlashColor;
    // An empty answer stands for Escape in the colour pop-up.
    HeadlessUiPort().PushColorAnswer(std::nullopt);
    ClickAt(table, CellCentre(table, 0, 3));
    QTest::qWait(20);
    EXPECT_EQ(GetLayerTable()->GetLayer(0)->FlashColor, flash);
    EXPECT_EQ(window.NameEditor(), nullptr);
    window.reject();
}

TEST_F(LayerSetupWindowTest, NameEditorKeys)
{
    CLayerSetupModel model(*GetLayerTable());
    CLayerSetupWindow window(model, nullptr);
    window.show();
    // Waits for an active window, not just an exposed one, because the editor depends on keyboard
    // focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTableWidget& table = window.Table();

    // Escape: the name is not stored, the dialog stays.
    ClickAt(table, CellCentre(table, 1, 1));
    ASSERT_NE(window.NameEditor(), nullptr);
    EXPECT_EQ(window.NameEditor()->text(), QStringLiteral("L2"));
    // The whole name is selected when the editor opens, so the typed text replaces it and is not
    // added to it.
    EXPECT_EQ(window.NameEditor()->selectedText(), QStringLiteral("L2"));
    QTest::keyClicks(window.NameEditor(), "Gone");
    QTest::keyClick(window.NameEditor(), Qt::Key_Escape);
    EXPECT_EQ(window.NameEditor(), nullptr);
    EXPECT_STREQ(GetLayerTable()->GetLayer(1)->GetName(), "L2");
    EXPECT_TRUE(window.isVisible());

    // Enter: the name is stored and the same row's type list opens, preset to its type.
    int preset = -1;
    ASSERT_TRUE(OnTypeList(
        [&](CDropList& list) {
            // The row is compared with the layer's Type below, so the list's rows must stand in
            // the order of the type numbers.
            preset = list.List().currentRow();
            EscapeList(list);
        },
        [&] {
            ClickAt(table, CellCentre(table, 1, 1));
            // A failed assertion here leaves only the lambda; no type list then opens, and the
            // outer assertion ends the test.
            ASSERT_NE(window.NameEditor(), nullptr);
            QTest::keyClicks(window.NameEditor(), "Top Copper");
            QTest::keyClick(window.NameEditor(), Qt::Key_Return);
        }));
    EXPECT_EQ(preset, GetLayerTable()->GetLayer(1)->Type);
    EXPECT_STREQ(GetLayerTable()->GetLayer(1)->GetName(), "Top Copper");
    EXPECT_EQ(table.item(1, 1)->text(), QStringLiteral("Top Copper"));
    EXPECT_TRUE(window.isVisible());

    // OK with the editor open stores the name and moves on; Cancel drops it. Neither closes.
    ASSERT_TRUE(OnTypeList(EscapeList, [&] {
        ClickAt(table, CellCentre(table, 2, 1));
        QTest::keyClicks(window.NameEditor(), "Kept");
        // OK serves the open editor first: the name is stored and the walk goes on to the type
        // list, just as with Enter.
        window.OkButton().click();
    }));
    EXPECT_STREQ(GetLayerTable()->GetLayer(2)->GetName(), "Kept");
    EXPECT_TRUE(window.isVisible());
    ClickAt(table, CellCentre(table, 3, 1));
    QTest::keyClicks(window.NameEditor(), "Dropped");
    // With an editor open the first reject() only drops the editor; the table stays in its edit.
    window.reject();
    EXPECT_EQ(window.NameEditor(), nullptr);
    EXPECT_STREQ(GetLayerTable()->GetLayer(3)->GetName(), "L4");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(GetLayerTable()->InLayerEdit());
    // No editor is open now, so this one cancels the dialog. "Top Copper" was already in the table
    // and is rolled back to "L2".
    window.reject();
    EXPECT_FALSE(GetLayerTable()->InLayerEdit());
    EXPECT_STREQ(GetLayerTable()->GetLayer(1)->GetName(), "L2");
}

TEST_F(LayerSetupWindowTest, KeyboardChoicesWalkToTheNextCell)
{
    CLayerSetupModel model(*GetLayerTable());
    CLayerSetupWindow window(model, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTableWidget& table = window.Table();
    window.SelectRow(1);

    // A type chosen from the keyboard opens the flash colour, a keyboard colour the draw colour,
    // and past the Draw column the next row's name.
    HeadlessUiPort().PushColorAnswer(5, true);
    // Answers are used in the order they were queued: 5 goes to the flash colour, 9 to the draw
    // colour. Both must be there before the type is chosen, since the pickers follow without
    // another call from the test.
    HeadlessUiPort().PushColorAnswer(9, true);
    ASSERT_TRUE(OnTypeList(
        [](CDropList& list) {
            // The type number doubles as the row number in the list.
            list.List().setCurrentRow(LT_DRAWING);
            QTest::keyClick(&list.List(), Qt::Key_Return);
        },
        [&] { ClickAt(table, CellCentre(table, 1, 2)); }));
    // The name editor is the last stop of the walk and may open late, so it is given up to 500 ms.
    for (int i = 0; i < 50 && !window.NameEditor(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(GetLayerTable()->GetLayer(1)->Type, LT_DRAWING);
    EXPECT_EQ(GetLayerTable()->GetLayer(1)->FlashColor, 5u);
    EXPECT_EQ(GetLayerTable()->GetLayer(1)->DrawColor, 9u);
    ASSERT_NE(window.NameEditor(), nullptr);
    // The walk began in row 1, so past its Draw column comes row 2, whose name is L3.
    EXPECT_EQ(window.NameEditor()->text(), QStringLiteral("L3"));
    EXPECT_EQ(HeadlessUiPort().ColorPicks().size(), 2u);
    QTest::keyClick(window.NameEditor(), Qt::Key_Escape);

    // A type clicked with the mouse opens nothing after it.
    ASSERT_TRUE(OnTypeList(
        [](CDropList& list) {
            QListWidgetItem* item = list.List().item(LT_SILK_TOP);
            QTest::mouseClick(list.List().viewport(), Qt::LeftButton, {},
                              list.List().visualItemRect(item).center());
        },
        [&] { ClickAt(table, CellCentre(table, 0, 2)); }));
    QTest::qWait(20);
    EXPECT_EQ(GetLayerTable()->GetLayer(0)->Type, LT_SILK_TOP);
    // The count is still the two picks of the keyboard walk, so the mouse choice asked for no
    // colour.
    EXPECT_EQ(HeadlessUiPort().ColorPicks().size(), 2u);
    EXPECT_EQ(window.NameEditor(), nullptr);

    // After the last row's Draw column, the first row's name.
    window.EditNextCell(table.rowCount() - 1, 4);
    // The walk wraps round: from the last row's last column it goes on to row 0 and does not stop.
    ASSERT_NE(window.NameEditor(), nullptr);
    EXPECT_EQ(window.NameEditor()->text(), QStringLiteral("L1"));
    // The editor has to go first, as a reject() with it open would leave the dialog standing.
    QTest::keyClick(window.NameEditor(), Qt::Key_Escape);
    window.reject();
}

TEST_F(LayerSetupWindowTest, ColourCellsAndTheirDot)
{
    CLayerTable& t = *GetLayerTable();
    // Two different colours, so that a swap of the Flash and Draw cells would show.
    t.GetLayer(0)->FlashColor = 2;
    t.GetLayer(0)->DrawColor = 3;
    // A layer with items that draws clear gets the dot, a dark one without clear items none.
    t.GetLayer(1)->AddFlash({0, 0}, 10, 0, 0, 0, false);
    // Layers 1 and 2 get the same flash; only the polarity set here tells them apart, and it is
    // what brings the dot.
    t.GetLayer(1)->Polarity = 0;
    t.GetLayer(2)->AddFlash({0, 0}, 10, 0, 0, 0, false);
    ASSERT_TRUE(t.GetLayer(1)->HasStorage());
    CLayerSetupModel model(t);
    CLayerSetupWindow window(model, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTableWidget& table = window.Table();
    // Row 0 is selected on purpose: a selection highlight painted over the swatches would change
    // the pixels read below.
    window.SelectRow(0);
    QTest::qWait(10);
    const QImage image = table.viewport()->grab().toImage();
    auto rgb = [](uint32_t index) {
        // The colour holds red in its lowest byte, then green, then blue: 0x0000FF is pure red.
        const uint32_t c = ColorFromIndex(static_cast<int>(index));
        return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF).rgb();
    };
    const qreal scale = image.devicePixelRatio();
    // The grabbed image is in device pixels. At a ratio of 2 the widget point (4, 4) is read at
    // (8, 8).
    auto pixel = [&](const QPoint& p) { return image.pixel((p * scale).x(), (p * scale).y()); };
    // The selected row's swatches keep the layer's colours.
    const QRect flash0 = table.visualItemRect(table.item(0, 3));
    // Four pixels in from the corner lies inside the swatch but away from the centre, where a dot
    // would be.
    EXPECT_EQ(pixel(flash0.topLeft() + QPoint(4, 4)), rgb(2));
    EXPECT_EQ(pixel(table.visualItemRect(table.item(0, 4)).topLeft() + QPoint(4, 4)), rgb(3));
    const QRect flash1 = table.visualItemRect(table.item(1, 3));
    const QRect flash2 = table.visualItemRect(table.item(2, 3));
    const uint32_t swatch1 = ColorFromIndex(static_cast<int>(t.GetLayer(1)->FlashColor));
    // The dot contrasts with its swatch: black on a light colour, white on a dark one.
    const QRgb dot = IsLightColor(swatch1) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    EXPECT_EQ(pixel(flash1.center()), dot);
    EXPECT_EQ(pixel(flash1.topLeft() + QPoint(4, 4)), rgb(t.GetLayer(1)->FlashColor));
    EXPECT_EQ(pixel(flash2.center()), rgb(t.GetLayer(2)->FlashColor));
    window.reject();
}

TEST_F(LayerSetupWindowTest, LayoutFillsAndFollowsTheEdges)
{
    CLayerSetupModel model(*GetLayerTable());
    CLayerSetupWindow window(model, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTableWidget& table = window.Table();
    // Without a saved layout the five columns fill the list, Draw as wide as Flash.
    int used = 0;
    for (int c = 0; c < 5; ++c)
        used += table.columnWidth(c);
    // The sum is held against the viewport, which leaves out the table's frame and any vertical
    // scroll bar.
    EXPECT_EQ(used, table.viewport()->width());
    EXPECT_EQ(table.columnWidth(4), table.columnWidth(3));
    // The opening size is also the minimum, and that is what stops the shrinking tried at the end.
    EXPECT_EQ(window.minimumSize(), window.size());

    const QSize before = window.size();
    const QRect cut = window.CutButton().geometry();
    const QRect ok = window.OkButton().geometry();
    const QSize list = table.size();
    window.resize(before + QSize(120, 90));
    QTest::qWait(20);
    // The list takes up all the growth, 120 across and 90 down. Cut follows the right edge only,
    // and OK follows the bottom right corner.
    EXPECT_EQ(table.size(), list + QSize(120, 90));
    EXPECT_EQ(window.CutButton().geometry(), cut.translated(120, 0));
    EXPECT_EQ(window.OkButton().geometry(), ok.translated(120, 90));
    // Never smaller than it opened.
    window.resize(before - QSize(100, 100));
    QTest::qWait(20);
    EXPECT_GE(window.width(), before.width());
    EXPECT_GE(window.height(), before.height());
    window.reject();
}

TEST_F(LayerSetupWindowTest, GoToSelectsTheLayersRow)
{
    CLayerSetupModel model(*GetLayerTable());
    CLayerSetupWindow window(model, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPushButton* goTo = nullptr;
    // The button is looked up by its caption, so a changed caption ends the test at the assertion
    // below.
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Go To..."))
            goTo = b;
    ASSERT_NE(goTo, nullptr);
    struct Case {
        const char* typed;
        // The typed number counts from 1, so "3" selects row 2. The second case relies on the
        // first: "999" matches no layer and row 2 stays selected.
        std::vector<int> selected;
    } cases[] = {{"3", {2}}, {"999", {2}}};  // past the table: the selection stays
    for (const Case& c : cases) {
        // Must be set before the click, because click() does not return until the modal dialog has
        // closed.
        pxtest::WhenModal([&c](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Go To Layer"));
            dialog->findChild<QLineEdit*>()->setText(QString::fromLatin1(c.typed));
            static_cast<QDialog*>(dialog)->accept();
        });
        goTo->click();
        EXPECT_EQ(window.SelectedRows(), c.selected) << c.typed;
    }
    window.reject();
}
