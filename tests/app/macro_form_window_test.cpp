// The macro form dialog on the offscreen platform: its windows where the layout puts them, OK
// reading them back, a button click and Cancel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "QtWidgetsApp.h"
#include "app/MacroFormWindow.h"
#include "core/Session.h"

namespace {

// SetUp builds a form with an edit, a multi-line edit, a drop list, a check box, a group of three
// radio buttons and two push buttons. The ids returned by the Add calls serve twice:
// form->FindControl(id) gives the form's stored record and dialog.Window(id) the widget, so a test
// can change one side and check the other.
class MacroFormWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object has to exist before a widget is made, and the session is reset
        // before the form is created so that the new form belongs to the fresh session.
        pxtest::EnsureQtWidgetsApplication();
        ResetSession();
        form = FindMacroForm(CreateMacroForm());
        form->SetMargin(0.25);
        edit = AddFormEdit(form, {1, 1, 2, 0.3, -1}, "seed");
        lines = AddFormMultiLineEdit(form, {1, 1.5, 2, 1, -1}, {"one"});
        drop = AddFormDropList(form, {1, 3, 2, 0.3, -1}, {"a", "b", "c", "d"}, 1);
        check = AddFormCheckBox(form, {1, 3.5, 2, 0.3, -1}, "Check", false);
        // The whole group has one id. Its buttons are reached as Window(radio), Window(radio + 1)
        // and Window(radio + 2), while FindControl(radio)->selected holds the index of the chosen
        // one.
        radio = AddFormRadioButtons(form, {1, 4, 4, 1, -1}, 3, {"x", "y", "z"}, false, true);
        first = AddFormButton(form, {1, 5.5, 1, 0.3, -1}, "OK");
        second = AddFormButton(form, {2.5, 5.5, 1, 0.3, -1}, "Other");
        RunMacroFormDefaults();
    }
    void TearDown() override { ResetSession(); }
    // What RunMacroForm prepares before the dialog: the first button is the default.
    void RunMacroFormDefaults()
    {
        form->FindControl(first)->isDefault = true;
        form->FindControl(second)->isDefault = false;
    }
    CMacroForm* form = nullptr;
    int edit = 0, lines = 0, drop = 0, check = 0, radio = 0, first = 0, second = 0;
};

TEST_F(MacroFormWindowTest, WindowsSitWhereTheLayoutPutsThem)
{
    CMacroFormDialog dialog(*form, nullptr);
    QWidget* e = dialog.Window(edit);
    ASSERT_NE(e, nullptr);
    // The edit lies at 1, 1, the smallest x and y on the form, so the layout moves it to the 0.25
    // margin instead of leaving it at 1.
    EXPECT_EQ(e->geometry().left(), FormUnitsToPixelsX(0.25));
    EXPECT_EQ(e->geometry().top(), FormUnitsToPixelsY(0.25));
    const tagFORMLAYOUT l = LayOutMacroForm(*form, 0, 0);
    for (int i = 0; i < 3; ++i) {
        QWidget* r = dialog.Window(radio + i);
        ASSERT_NE(r, nullptr) << i;
        // The radio group was the fifth control added, hence index 4; the second index is the
        // button within the group.
        EXPECT_EQ(r->geometry().left(), l.windows[4][static_cast<size_t>(i)].left) << i;
    }
    EXPECT_TRUE(static_cast<QPushButton*>(dialog.Window(first))->isDefault());
    EXPECT_EQ(static_cast<QComboBox*>(dialog.Window(drop))->currentIndex(), 1);
}

TEST_F(MacroFormWindowTest, OkReadsTheWindowsBack)
{
    CMacroFormDialog dialog(*form, nullptr);
    static_cast<QLineEdit*>(dialog.Window(edit))->setText("typed");
    // The empty middle line is dropped on reading back, so three typed lines become the two
    // entries "a" and "c".
    static_cast<QPlainTextEdit*>(dialog.Window(lines))->setPlainText("a\n\nc");
    static_cast<QComboBox*>(dialog.Window(drop))->setCurrentIndex(3);
    static_cast<QCheckBox*>(dialog.Window(check))->setChecked(true);
    static_cast<QRadioButton*>(dialog.Window(radio + 2))->setChecked(true);
    // click() runs the handler at once, so no event loop is needed. The clicked button is marked
    // pressed, not the default one.
    static_cast<QPushButton*>(dialog.Window(second))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(form->FindControl(edit)->text, "typed");
    EXPECT_EQ(form->FindControl(lines)->lines, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(form->FindControl(drop)->selected, 3);
    EXPECT_TRUE(form->FindControl(check)->checked);
    EXPECT_EQ(form->FindControl(radio)->selected, 2);
    EXPECT_TRUE(form->FindControl(second)->pressed);
    EXPECT_FALSE(form->FindControl(first)->pressed);
}

TEST_F(MacroFormWindowTest, CancelReadsNothing)
{
    CMacroFormDialog dialog(*form, nullptr);
    static_cast<QLineEdit*>(dialog.Window(edit))->setText("typed");
    dialog.reject();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(form->FindControl(edit)->text, "seed");
}

TEST_F(MacroFormWindowTest, ThePortShowsTheFormModally)
{
    CQtMacroFormWindow port(nullptr);
    InstallMacroFormPort(&port);
    // RunMacroForm blocks while the dialog is up, so what closes it has to be arranged beforehand.
    pxtest::WhenModal([](QWidget* w) {
        if (auto* d = dynamic_cast<CMacroFormDialog*>(w))
            d->accept();  // as Enter does without a button
    });
    EXPECT_TRUE(RunMacroForm(form->id));
    // The port is a local of this test and must be uninstalled before it goes out of scope.
    InstallMacroFormPort(nullptr);
    // No button was clicked, so accepting the dialog counts as pressing the default one.
    EXPECT_TRUE(form->FindControl(first)->pressed);
    EXPECT_FALSE(form->FindControl(second)->pressed);
}

}  // namespace
