// The line-list editor's window and the undo dialog's window on the offscreen platform: the
// editor's model answers the window's menu, close box and changes; the undo dialog's model shapes
// the selection the user makes in the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QtWidgetsApp.h"
#include "appsvc/Env.h"
#include "app/LineListEditorWindow.h"
#include "app/QtUiPort.h"
#include "apertures/ApertureList.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoDialog.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

using pxtest::WhenModal;

// Runs the line-list editor and the undo dialog in real windows. EditLineList() and
// RunUndoDialog() return only when their window has closed, so a test first hands WhenModal() the
// actions to perform in it, then makes the call and checks the result. The editor reaches its
// window through an installed view, and its questions go to the headless port; the undo fixture
// installs a Qt port to get a real dialog. Both fixtures lend the program pointers to objects they
// own and withdraw them before freeing those objects.
class LineListWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        m_parent = std::make_unique<QWidget>();
        m_view = std::make_unique<CQtLineListEditorView>(m_parent.get());
        SetLineListEditorView(m_view.get());
    }
    void TearDown() override
    {
        // The view is withdrawn before it is destroyed, and it goes before the parent widget it
        // was built on; otherwise a stale pointer would remain.
        SetLineListEditorView(nullptr);
        m_view.reset();
        m_parent.reset();
        ResetSession();
    }

    pxtest::TempFolder m_folder{"linelistwindow"};
    std::unique_ptr<QWidget> m_parent;
    std::unique_ptr<CQtLineListEditorView> m_view;
};

TEST_F(LineListWindowTest, TheWindowShowsTheTextWithTheEditorsMenu)
{
    CLineListEditor editor("Edit G04 Comments - Layer 3", JoinLines({"first", "", "third"}), false);
    CLineListEditorWindow window(editor, m_parent.get());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Edit G04 Comments - Layer 3"));
    // Every line ends with a break, the last one too, and the empty string survives as a blank
    // line.
    EXPECT_EQ(window.Edit().toPlainText(), QStringLiteral("first\n\nthird\n"));
    EXPECT_TRUE(QFontInfo(window.Edit().font()).fixedPitch());
    // Showing the text is no change.
    EXPECT_FALSE(editor.IsModified());

    QStringList texts;
    for (QAction* a : window.findChild<QMenuBar*>()->actions())
        texts << a->text();
    EXPECT_EQ(texts, QStringList({"&Save", "&Cancel", "&Restore", "&Print", "&Undo", "&Cut", "C&opy", "&Paste",
                                  "C&lear"}));
    EXPECT_EQ(window.Action(kEditorPaste)->text(), QStringLiteral("&Paste"));
    // An id without a menu entry gives null.
    EXPECT_EQ(window.Action(1), nullptr);

    window.Edit().appendPlainText(QStringLiteral("more"));
    EXPECT_TRUE(editor.IsModified());
}

TEST_F(LineListWindowTest, SaveGivesTheEditedLinesBack)
{
    std::vector<std::string> lines = {"G04 one*", "", "G04 three*"};
    WhenModal([](QWidget* w) {
        auto* window = static_cast<CLineListEditorWindow*>(w);
        QTextCursor c = window->Edit().textCursor();
        // The text ends with a line break, so the end position is on a new empty line and the
        // insertion becomes a fourth line, not a tail of the third.
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral("G04 four*"));
        window->Edit().setTextCursor(c);
        window->Action(kEditorSave)->trigger();
    });
    // A save returns the number of lines and replaces the caller's vector; the blank line counts.
    EXPECT_EQ(EditLineList("Comments", lines, false), 4);
    EXPECT_EQ(lines, (std::vector<std::string>{"G04 one*", "", "G04 three*", "G04 four*"}));
}

TEST_F(LineListWindowTest, ClosingAnUnchangedTextEndsAtOnceAndAChangedOneAsksFirst)
{
    std::vector<std::string> lines = {"a", "b"};
    WhenModal([](QWidget* w) { w->close(); });
    // -1 means nothing was saved, and the caller's lines stay as they were.
    EXPECT_EQ(EditLineList("Comments", lines, false), -1);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());

    // Changed: "Discard edits?" in a Yes/No box; No keeps the window, Yes closes it.
    HeadlessUiPort().PushAnswer(IdNo);
    // The answers are used in order: close() meets No and the window stays, then reject() meets
    // Yes and it goes. Without the second one the modal call would have no way to end.
    HeadlessUiPort().PushAnswer(IdYes);
    bool stayed = false;
    WhenModal([&stayed](QWidget* w) {
        auto* window = static_cast<CLineListEditorWindow*>(w);
        window->Edit().insertPlainText(QStringLiteral("x"));
        w->close();
        // Read between the two attempts, as this is the only moment at which the effect of No can
        // be seen.
        stayed = w->isVisible();
        static_cast<QDialog*>(w)->reject();  // Escape acts as the close box
    });
    EXPECT_EQ(EditLineList("Comments", lines, false), -1);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
    const std::vector<HeadlessMessageRecord> boxes = HeadlessUiPort().Messages();
    // One box for each attempt to close: the No does not silence the next question.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].request.caption, "Confirm");
    EXPECT_EQ(boxes[0].request.text, "Discard edits?");
}

TEST_F(LineListWindowTest, RestorePutsBackTheStartingText)
{
    CLineListEditor editor("Report", JoinLines({"one", "two"}), true);
    CLineListEditorWindow window(editor, m_parent.get());
    window.Edit().setPlainText(QStringLiteral("changed"));
    // Restoring over a changed text is confirmed first, so the OK is queued ahead of the trigger.
    HeadlessUiPort().PushAnswer(IdOk);
    window.Action(kEditorRestore)->trigger();
    EXPECT_EQ(window.Edit().toPlainText(), QStringLiteral("one\ntwo\n"));
    EXPECT_FALSE(editor.IsModified());
    // Clear empties the selection; Undo takes it back.
    window.Edit().selectAll();
    window.Action(kEditorClear)->trigger();
    EXPECT_EQ(window.Edit().toPlainText(), QString());
    window.Action(kEditorUndo)->trigger();
    EXPECT_EQ(window.Edit().toPlainText(), QStringLiteral("one\ntwo\n"));
}

TEST_F(LineListWindowTest, TheEditWindowCountsLineBreaksAsCrLf)
{
    QPlainTextEdit edit;
    CQtEditWindow w(edit);
    w.SetText("ab\r\ncd\r\nef");
    EXPECT_EQ(w.GetText(), "ab\r\ncd\r\nef");
    EXPECT_EQ(w.LineIndex(1), 4);
    EXPECT_EQ(w.LineIndex(2), 8);
    EXPECT_EQ(w.LineFromChar(5), 1);
    w.SetSelection(4, 6);
    long start = 0, end = 0;
    w.GetSelection(start, end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 6);
    EXPECT_EQ(w.LineFromChar(-1), 1);
    // The selection covers exactly "cd", so the breaks around it stay and the text grows by one
    // line.
    w.ReplaceSelection("XY\r\nZ");
    EXPECT_EQ(w.GetText(), "ab\r\nXY\r\nZ\r\nef");

    // Typing as the keyboard would: a line feed is a Return.
    w.SetText("");
    TypeText(w, "a\nb");
    EXPECT_EQ(w.GetText(), "a\r\nb");
    w.KeyDown(EditKey::Backspace, 1);
    // After Backspace the text is "a" and a break with the caret behind it. One Left step crosses
    // the whole break, so the "c" lands next to the "a".
    w.KeyDown(EditKey::Left, 1);
    w.Char('c');
    EXPECT_EQ(w.GetText(), "ac\r\n");
}

class UndoWindowTest : public ::testing::Test {
protected:
    // A record kind of the test's own. Its undo and redo do nothing, so only the counting of steps
    // is put to the test.
    static constexpr int kNote = 41;
    static void Nothing(UndoData&) {}

    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        // What the program installed comes back afterwards, for the tests after these.
        m_layers = &DesignLayers();
        m_oldRecorder = &UndoRecorder();
        SetDesignLayers(&LayerTableDesignLayers());
        SetUndoRecorder(&m_recorder);
        // The layer table is given a pointer to this list, so the list is created first and
        // outlives the table.
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        GetDesignEnv().Undo = 1;
        GetDesignEnv().DesignLoaded = 1;
        // A failure here skips the test body, but TearDown() still runs, which is why it copes
        // with members that are still null.
        ASSERT_TRUE(ResetUndo());
        RegisterUndoKind(kNote, tagUNDOKIND{"note", Nothing, Nothing, nullptr});
        // Four frames of one record each. The third has no caption, so the dialog has to make up a
        // label for it.
        for (const char* caption : {"First", "Second", "", "Fourth"}) {
            BeginUndoFrame();
            AddUndoRecord(kNote, nullptr);
            EndUndoFrame(caption);
        }
        m_parent = std::make_unique<QWidget>();
        m_ui = std::make_unique<CQtUiPort>(m_parent.get());
        SetUiPort(m_ui.get());
    }
    void TearDown() override
    {
        // The port is withdrawn first, then freed, and only then the widget it was built on.
        SetUiPort(nullptr);
        m_ui.reset();
        m_parent.reset();
        // The session is reset while the fixture's table and recorder are still installed; they
        // are taken out afterwards, and the table is withdrawn before it is freed.
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetUndoRecorder(m_oldRecorder);
        SetDesignLayers(m_layers);
    }

    IDesignLayers* m_layers = nullptr;
    IUndoRecorder* m_oldRecorder = nullptr;
    pxtest::TempFolder m_folder{"undowindow"};
    CUndoRecorder m_recorder;
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    std::unique_ptr<QWidget> m_parent;
    std::unique_ptr<CQtUiPort> m_ui;
};

TEST_F(UndoWindowTest, PickingAnEntrySelectsTheRunAboveItAndOkUndoesIt)
{
    QStringList entries;
    QString status, okText, title;
    std::vector<int> shown;
    WhenModal([&](QWidget* w) {
        title = w->windowTitle();
        auto* list = w->findChild<QListWidget*>();
        for (int i = 0; i < list->count(); ++i)
            entries << list->item(i)->text();
        // The newest step is on top, so row 2 is "Second". Steps can only be undone from the
        // newest down, so choosing it also selects rows 0 and 1.
        list->item(2)->setSelected(true);
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected())
                shown.push_back(i);
        // The texts of all labels are run together, so the check below also requires that no other
        // label shows any text.
        for (QLabel* l : w->findChildren<QLabel*>())
            status += l->text();
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->isDefault())
                okText = b->text();
        static_cast<QDialog*>(w)->accept();
    });
    EXPECT_TRUE(RunUndoDialog(false));
    EXPECT_EQ(title, QStringLiteral("Undo"));
    EXPECT_EQ(okText, QStringLiteral("&Undo"));
    EXPECT_EQ(entries, QStringList({"Fourth", "<frame 3>", "Second", "First"}));
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(status, QStringLiteral("3 items selected"));
    // Three of the four steps were undone, which leaves "First".
    EXPECT_EQ(GetUndoCount(), 1);

    // Redo: Select All, then OK redoes every step.
    WhenModal([&](QWidget* w) {
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("&Select All"))
                b->click();
        // The dialog now lists the three undone steps; taking all of them brings the count from 1
        // back to 4.
        static_cast<QDialog*>(w)->accept();
    });
    EXPECT_TRUE(RunUndoDialog(true));
    EXPECT_EQ(GetUndoCount(), 4);

    // Cancel changes nothing.
    WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(RunUndoDialog(false));
    EXPECT_EQ(GetUndoCount(), 4);
}

}  // namespace
