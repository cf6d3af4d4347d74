// The Aperture Setup window on the offscreen platform: the shape tree and pages over the model,
// a tree click selecting a D-code's page, Quick Add leaving what it could not use, OK keeping and
// Cancel giving back the list.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "QtWidgetsApp.h"
#include "app/ApertureSetupWindow.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "commands/edit/ApertureSetup.h"
#include "commands/edit/CustomApPicker.h"
#include "commands/edit/ui/ApShapeTreeView.h"
#include "appsvc/Color.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Exercises the setup window on a small aperture list that belongs to the fixture. The model edits
// that list in place while the window is open and keeps a backup of it: reject() restores the
// backup, accept() discards it, and neither leaves one behind. Most tests make a change through a
// button, box or menu and look at the model, the widgets and the list together, since all three
// have to agree. Prompts and menus are answered by the headless port, whose answers must be queued
// before the click that asks for them.
class ApertureSetupWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
        list.SetAperture(10, new CApRound(1000));
        list.SetAperture(11, new CApRound(1000));
        list.SetAperture(12, new CApRectangle(3000, 2000));
    }
    void TearDown() override
    {
        HeadlessUiPort().Clear();
        ResetSession();
    }
    pxtest::TempFolder m_folder{"aperture-setup-window"};
    // Models and windows are locals of the tests and refer to this list, so it outlives them. It
    // is also destroyed after TearDown.
    CApertureList list{false};
};

}  // namespace

TEST_F(ApertureSetupWindowTest, TheTreeSelectsAPageAndQuickAddKeepsWhatItCannotUse)
{
    // A starting D-code of 0 means that none is selected, hence the prompt on the page and the
    // disabled Delete button.
    CApertureSetupModel model(list, 0);
    CApertureSetupWindow window(model, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "Aperture Setup");
    // No custom definitions: fourteen shape tabs.
    EXPECT_EQ(window.ShapeTabs()->count(), 14);
    EXPECT_EQ(window.PageMessage()->text(), "Select D-Code to begin editing.");
    EXPECT_FALSE(window.Button("Delete D-Code...")->isEnabled());

    CApShapeTreeCtrl& tree = *window.Tree();
    // Two lookups are needed: FindDCodeItem() finds the item in the model's tree, and ItemOf()
    // finds the widget item that stands for it. Changing the current item is enough to select the
    // page.
    tree.setCurrentItem(tree.ItemOf(model.Tree().FindDCodeItem(12)));
    EXPECT_EQ(model.CurrentDCode(), 12);
    EXPECT_EQ(window.ShapeTabs()->tabText(window.ShapeTabs()->currentIndex()), "Rectangle");
    EXPECT_EQ(window.SelectionLabel()->text(), "D12");
    EXPECT_TRUE(window.Button("Delete D-Code...")->isEnabled());

    // The D-Code View follows, and a click on its row selects that D-code.
    QTableWidget& table = *window.DcodeTable();
    EXPECT_EQ(window.ViewTabs()->tabText(0), "D-Code View");
    ASSERT_EQ(table.rowCount(), 3);
    // The rows follow the D-codes 10, 11 and 12, so D12 is at row 2.
    EXPECT_EQ(table.currentRow(), 2);
    EXPECT_EQ(table.item(0, 2)->text(), "n/a");
    EXPECT_EQ(table.item(2, 1)->text(), "D12");
    // Emitting the signal runs the click handler without a mouse event. Row 0 is D10, so the
    // selection moves there from D12.
    emit table.cellClicked(0, 1);
    EXPECT_EQ(model.CurrentDCode(), 10);
    EXPECT_EQ(window.SelectionLabel()->text(), "D10");

    // D20 is free, so its line is used and removed from the box. D10 is already defined and the
    // last line is no definition, so both stay for the user to see.
    window.QuickAddBox()->setPlainText("20 R .01\n10 R .02\nnothing here");
    // The button is looked up by its object name, so a new name in the window must be carried over
    // here.
    window.findChild<QPushButton*>("quickAddApply")->click();
    EXPECT_EQ(window.QuickAddBox()->toPlainText(), "10 R .02\nnothing here");
    EXPECT_TRUE(list.IsShapeDefined(20));
    EXPECT_NE(model.Tree().FindDCodeItem(20), nullptr);

    window.reject();
    // D20 was already in the list while the window was open; reject() takes it out again by
    // restoring the backup.
    EXPECT_FALSE(list.IsDefined(20));
    EXPECT_FALSE(list.HasBackup());
}

TEST_F(ApertureSetupWindowTest, OkKeepsAnAddedDCode)
{
    CApertureSetupModel model(list, 11);
    CApertureSetupWindow window(model, nullptr);
    EXPECT_EQ(model.CurrentDCode(), 11);
    EXPECT_EQ(window.ShapeTabs()->tabText(window.ShapeTabs()->currentIndex()), "Round");
    // The answer "30:31" is a range, so a single prompt adds both D30 and D31. The last one added
    // becomes the selection.
    HeadlessUiPort().PushStringAnswer(std::string("30:31"));
    window.Button("Add D-Code...")->click();
    EXPECT_EQ(window.SelectionLabel()->text(), "D31");
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(ProfileGetString("Settings", "ApSetupDialogPos").empty());
    EXPECT_TRUE(list.IsDefined(30));
    EXPECT_TRUE(list.IsDefined(31));
    EXPECT_FALSE(list.HasBackup());
}

namespace {

// Every offered row chosen.
class CAllRowsPicker final : public ICustomApPickerView {
public:
    // Answers the picker without showing a window: it selects the rows one by one through the
    // dialog and passes on the result of Ok().
    bool Run(COpenCustomApDialog& dialog) override
    {
        for (size_t r = 0; r < dialog.Rows().size(); ++r)
            dialog.SetSelected(static_cast<int>(r), true);
        return dialog.Ok();
    }
};

}  // namespace

TEST_F(ApertureSetupWindowTest, TheCustomApMenuAddsAndTakesTheCustomTab)
{
    auto* disc = new tagADCIRCLE;
    disc->diameter = 500;
    // The custom aperture has to exist before the window is built, because it is what makes the
    // fifteenth tab appear.
    list.AddCustomAp("PAD", CGraphic(disc), -1);
    CAllRowsPicker picker;
    SetCustomApPickerView(&picker);
    {
        CApertureSetupModel model(list, 10);
        CApertureSetupWindow window(model, nullptr);
        ASSERT_EQ(window.ShapeTabs()->count(), 15);
        auto* names = window.findChild<QComboBox*>("Custom Aperture Name");
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(names->count(), 1);

        // Copy takes two answers, first the menu item and then the new name. Both are queued ahead
        // because the click runs the whole exchange.
        HeadlessUiPort().PushMenuAnswer("&Copy...");
        HeadlessUiPort().PushStringAnswer(std::string("PAD2"));
        window.Button("Custom Ap")->click();
        EXPECT_EQ(HeadlessUiPort().PopupMenus().size(), 1u);
        EXPECT_EQ(names->count(), 2);
        EXPECT_EQ(names->itemText(1), "PAD2");

        // neither is used: both go, and with them the Custom tab
        HeadlessUiPort().PushMenuAnswer("&Delete...");
        window.Button("Custom Ap")->click();
        // The delete command asks the registered picker, which chooses both PAD and PAD2. That
        // takes the tabs from 15 to 14, so index 13 is now the last one and no longer "Custom".
        EXPECT_EQ(list.CountCustomAps(false), 0);
        EXPECT_EQ(window.ShapeTabs()->count(), 14);
        EXPECT_NE(window.ShapeTabs()->tabText(13), "Custom");
        window.reject();
    }
    // The picker is a local registered by its address, so the registration has to be cleared
    // before this function returns. The window and model are gone by then, as their scope has
    // closed.
    SetCustomApPickerView(nullptr);
    // Cancel brings PAD back from the backup but not PAD2, which was made while the window was
    // open.
    EXPECT_EQ(list.CountCustomAps(false), 1);
}

TEST_F(ApertureSetupWindowTest, PreviewFindTextAndTheDCodeViewsMenu)
{
    // the preview draws in colour 1, which a fresh session leaves black
    CColorTable& colours = ProgramColors();
    colours.entries[1].defined = true;
    colours.entries[1].rgb = 0x00FF00;
    CApertureSetupModel model(list, 0);
    CApertureSetupWindow window(model, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // nothing selected: nothing drawn, and the find buttons are there for a list that is not empty
    EXPECT_TRUE(window.Preview()->Render().isNull());
    EXPECT_TRUE(window.Button("Find D-Code...")->isEnabled());
    EXPECT_TRUE(window.Button("Find Text...")->isEnabled());

    window.Button("Find Text...")->click();
    CApSetupFindText* find = window.FindTextWindow();
    ASSERT_NE(find, nullptr);
    window.Button("Find Text...")->click();
    EXPECT_EQ(window.FindTextWindow(), find);  // one at a time
    find->Text()->setText("D12");
    EXPECT_TRUE(find->FindNext());
    EXPECT_EQ(model.CurrentDCode(), 12);
    EXPECT_EQ(window.SelectionLabel()->text(), "D12");
    EXPECT_EQ(window.DcodeTable()->currentRow(), 2);
    // the rectangle drawn: some pixel is not the black ground
    const QImage image = window.Preview()->Render();
    ASSERT_FALSE(image.isNull());
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y)
        for (int x = 0; x < image.width() && !drawn; ++x)
            drawn = image.pixel(x, y) != image.pixel(0, 0);
    EXPECT_TRUE(drawn);
    find->Text()->setText("nowhere");
    // A search without a match must leave the selection alone; the menu test further down relies
    // on D12 still being selected.
    EXPECT_FALSE(find->FindNext());
    EXPECT_EQ(model.CurrentDCode(), 12);
    find->close();
    // Closing the find window deletes it by a deferred delete event, and no event loop runs here
    // to deliver it. Sending those events by hand lets the window go, after which FindTextWindow()
    // gives null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.FindTextWindow(), nullptr);

    // the right-click menu of the D-Code View
    HeadlessUiPort().PushMenuAnswer("Delete D-Code");
    // The menu command acts on the selected D-code, D12, so the table drops from three rows to
    // two.
    emit window.DcodeTable()->customContextMenuRequested(QPoint(5, 5));
    ASSERT_FALSE(HeadlessUiPort().PopupMenus().empty());
    EXPECT_EQ(HeadlessUiPort().PopupMenus().back().Texts(),
              (std::vector<std::string>{"Find D-Code...", "Add D-Code...", "Delete D-Code", "Refresh"}));
    EXPECT_FALSE(list.IsDefined(12));
    EXPECT_EQ(window.DcodeTable()->rowCount(), 2);
    window.reject();
    EXPECT_TRUE(list.IsDefined(12));
}
