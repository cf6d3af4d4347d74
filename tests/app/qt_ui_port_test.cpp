// The window's dialogs on the offscreen platform: each test answers the open dialog the way a
// user would (a timer finds it and presses a button) and checks what the engine is told.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <memory>

#include "QtWidgetsApp.h"
#include "appsvc/Messages.h"
#include "app/QtUiPort.h"
#include "core/Session.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

using pxtest::WhenModal;

// The comparison is exact, so the caller must include the mnemonic ampersand: "&No" finds the
// button, "No" does not. The first match wins, and null means no button of this widget has the
// text, which the callers assert on before they click.
QPushButton* ButtonWithText(QWidget* w, const QString& text)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Runs each test against a real port with a bare, never shown widget as the dialogs' parent. The
// widget application has to exist before that parent is built, because Qt cannot construct a
// QWidget without one.
class QtUiPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        m_parent = std::make_unique<QWidget>();
        m_ui = std::make_unique<CQtUiPort>(m_parent.get());
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the port was given a raw pointer to the parent widget, so it
        // goes first and never holds a pointer to a destroyed widget.
        m_ui.reset();
        m_parent.reset();
        ResetSession();
    }
    CQtUiPort& Port() { return *m_ui; }

    pxtest::TempFolder m_folder{"qtuiport"};
    std::unique_ptr<QWidget> m_parent;
    std::unique_ptr<CQtUiPort> m_ui;
};

TEST(QtNameFiltersTest, TheEngineFiltersBecomeQtNameFilters)
{
    // For example, "gbr,pho" becomes one filter with the two patterns *.gbr and *.pho, and a
    // catch-all filter follows it. An empty or malformed filter string gives an empty list,
    // without the catch-all.
    const struct {
        std::string filter;
        std::vector<QString> expected;
    } cases[] = {
        {BuildFileFilter("Gerber Files", "gbr,pho"), {"Gerber Files (*.gbr *.pho)", "All Files (*)"}},
        {BuildFileFilter("Designs", "prdx"), {"Designs (*.prdx)", "All Files (*)"}},
        {"", {}},
        {"Broken(", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtNameFilters(c.filter), c.expected) << c.filter;
}

TEST_F(QtUiPortTest, AMessageBoxAnswersWithThePressedButtonOrItsEscapeAnswer)
{
    MessageRequest request = MessageRequest::FromStyle(MsgYesNoCancel | MsgIconWarning, "Warning", "Save?");
    request.showCheckBox = true;
    // The answer has to be arranged before the call below, because MessageBox does not return
    // until the box has been closed.
    WhenModal([](QWidget* w) {
        ASSERT_NE(qobject_cast<QMessageBox*>(w), nullptr);
        ASSERT_NE(w->findChild<QCheckBox*>(), nullptr);
        // The box shows again while Shift is held, as its check box says.
        EXPECT_EQ(w->findChild<QCheckBox*>()->text().toStdString(), "Display this dialog only if shift key is pressed.");
        w->findChild<QCheckBox*>()->setChecked(true);
        QPushButton* no = ButtonWithText(w, "&No");
        ASSERT_NE(no, nullptr);
        no->click();
    });
    MessageReply reply = Port().MessageBox(request);
    EXPECT_EQ(reply.answer, IdNo);
    EXPECT_TRUE(reply.checkState);

    // Escape: the box's own escape answer.
    WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(Port().MessageBox(request).answer, request.EscapeAnswer());
}

TEST_F(QtUiPortTest, ABoxMayNameWhatClosingItAnswers)
{
    MessageRequest request;
    request.caption = "Add Step Area";
    request.text = "Which should be done?";
    request.buttons = MsgButtons::Custom;
    request.customButtons = {"Leave", "Delete", "Merge"};
    // The answers stand in the order of customButtons: index 0 is "Leave", 1 is "Delete" and 2 is
    // "Merge".
    const std::vector<int> answers = request.Answers();
    EXPECT_EQ(request.EscapeAnswer(), answers[2]);  // the third slot by the box's own rule
    // Only the answer for closing changes here. Before this line closing the box means answers[2],
    // after it answers[0], while pressing "Merge" must still give answers[2].
    request.escapeAnswer = answers[0];
    EXPECT_EQ(request.EscapeAnswer(), answers[0]);
    WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(Port().MessageBox(request).answer, answers[0]);
    // The third button still answers for itself.
    WhenModal([](QWidget* w) {
        QPushButton* merge = ButtonWithText(w, "Merge");
        ASSERT_NE(merge, nullptr);
        merge->click();
    });
    EXPECT_EQ(Port().MessageBox(request).answer, answers[2]);
}

TEST_F(QtUiPortTest, TheStringDialogGivesTheTextAndStoresItsShiftOption)
{
    bool stored = false;
    StringDialogRequest request;
    request.title = "Reference Designator";
    request.initial = "R1";
    request.maxLength = 5;
    request.showShiftOption = true;
    // The callback writes to a local by reference, so stored has to outlive both StringDialog
    // calls that use this request. It starts false, so a true afterwards can only have come from
    // the callback.
    request.storeShiftOption = [&stored](bool on) { stored = on; };
    WhenModal([](QWidget* w) {
        // Nine characters against a maxLength of 5: the reply must be cut to the first five,
        // "R1234".
        w->findChild<QLineEdit*>()->setText("R12345678");
        w->findChild<QCheckBox*>()->setChecked(true);
        static_cast<QDialog*>(w)->accept();
    });
    EXPECT_EQ(Port().StringDialog(request), std::optional<std::string>("R1234"));
    EXPECT_TRUE(stored);

    WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    // A cancelled dialog gives no value at all, which a caller can tell apart from an accepted
    // empty text.
    EXPECT_EQ(Port().StringDialog(request), std::nullopt);
}

TEST_F(QtUiPortTest, TheListDialogLetsItsModelShapeTheSelection)
{
    ListDialogRequest request;
    request.caption = "Layers";
    request.entries = {"Top", "Inner", "Bottom"};
    request.multiple = true;
    // The model keeps the first entry chosen whatever the user picks.
    request.selectionChanged = [](std::vector<int>& rows, std::string& status) {
        // Selecting only "Bottom" offers the rows {2}. Row 0 is missing, so it is put in front and
        // the dialog must return {0, 2}, the rows as changed here and not as the user picked them.
        if (std::find(rows.begin(), rows.end(), 0) == rows.end())
            rows.insert(rows.begin(), 0);
        status = std::to_string(rows.size()) + " chosen";
    };
    WhenModal([](QWidget* w) {
        auto* list = w->findChild<QListWidget*>();
        list->item(2)->setSelected(true);
        static_cast<QDialog*>(w)->accept();
    });
    EXPECT_EQ(Port().ListDialog(request), std::optional<std::vector<int>>({0, 2}));
}

}  // namespace

TEST(QtPopupMenuTest, EntriesBecomeActionsWithTheirMarksAndSubMenus)
{
    pxtest::EnsureQtWidgetsApplication();
    std::vector<PopupMenuEntry> entries(6);
    entries[0].id = 7;
    entries[0].text = "Properties...";
    entries[1] = PopupMenuEntry::Separator();
    entries[2].id = 8;
    entries[2].text = "Dark";
    entries[2].radio = true;
    entries[3].id = 9;
    entries[3].text = "Clear";
    entries[3].radio = true;
    entries[3].checked = true;
    entries[4].text = "Rotate";
    entries[4].subMenu.resize(1);
    entries[4].subMenu[0].id = 20;
    entries[4].subMenu[0].text = "90.0";
    entries[5].id = 10;
    entries[5].text = "Grid Snap";
    entries[5].checked = true;
    entries[5].enabled = false;
    QMenu menu;
    FillQtPopupMenu(menu, entries);
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 6);
    EXPECT_EQ(actions[0]->text(), "Properties...");
    EXPECT_EQ(QtPopupMenuChoice(actions[0]), 7);
    EXPECT_TRUE(actions[1]->isSeparator());
    // Checked before the comparison below, since two actions without a group would both give null
    // and compare equal.
    ASSERT_NE(actions[2]->actionGroup(), nullptr);
    EXPECT_EQ(actions[2]->actionGroup(), actions[3]->actionGroup());
    EXPECT_TRUE(actions[3]->isChecked());
    EXPECT_FALSE(actions[2]->isChecked());
    ASSERT_NE(actions[4]->menu(), nullptr);
    // value(0) yields null for an empty submenu instead of reading past its end. The choice is
    // then 0, so the test fails cleanly against 20.
    EXPECT_EQ(QtPopupMenuChoice(actions[4]->menu()->actions().value(0)), 20);
    EXPECT_TRUE(actions[5]->isChecked());
    EXPECT_FALSE(actions[5]->isEnabled());
    // QMenu::exec returns a null action when the menu is dismissed, so null has to translate to 0,
    // "nothing chosen".
    EXPECT_EQ(QtPopupMenuChoice(nullptr), 0);
}

TEST_F(QtUiPortTest, ThePopupMenuAnswersTheChosenEntryOrNothing)
{
    PopupMenuRequest request;
    request.entries.resize(2);
    request.entries[0].id = 31;
    request.entries[0].text = "Copy";
    request.entries[1].id = 32;
    request.entries[1].text = "Move";
    // The timer is started first because PopupMenu blocks; it fires inside the menu's own event
    // loop. A menu is a popup, so it is looked up as the active popup widget.
    QTimer::singleShot(50, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        // As a user would: the entry made current, then Return.
        menu->setActiveAction(menu->actions().value(1));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    EXPECT_EQ(Port().PopupMenu(request), 32);
    QTimer::singleShot(50, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    // 0 is not the id of either entry, so it can only mean that the menu was closed without a
    // choice.
    EXPECT_EQ(Port().PopupMenu(request), 0);
}

TEST_F(QtUiPortTest, TheColourPopupTellsAKeyboardChoiceFromAClick)
{
    struct Case {
        bool byKey;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        QTimer::singleShot(50, [c] {
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_NE(popup, nullptr);
            const QList<QPushButton*> swatches = popup->findChildren<QPushButton*>();
            ASSERT_GT(swatches.size(), 2);
            // Space presses a focused push button just as a click does, so both branches choose
            // the same swatch and differ only in the input device.
            if (c.byKey)
                QTest::keyClick(swatches[2], Qt::Key_Space);
            else
                QTest::mouseClick(swatches[2], Qt::LeftButton);
        });
        // Starts as the opposite of the expected result, so a port that leaves the flag untouched
        // fails in both cases: with byKey true it starts false and must end true.
        bool byKeyboard = !c.byKey;
        ColorPickRequest request;
        request.byKeyboard = &byKeyboard;
        EXPECT_TRUE(Port().PickColor(request).has_value());
        EXPECT_EQ(byKeyboard, c.byKey);
    }
}
