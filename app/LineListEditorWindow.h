// The line-list editor's window: a modal dialog whose text control fills it, in a fixed-pitch font,
// with the editor's menu (Save, Cancel, Restore, Print, Undo, Cut, Copy, Paste, Clear). The
// engine's model answers the menu, the close box and the changes; the window only shows it.
#pragma once

#include <QDialog>
#include <string>
#include <string_view>

#include "commands/edit/EditWindow.h"
#include "commands/edit/LineList.h"

class QPlainTextEdit;
class QMenuBar;
class QAction;

// A text control as the engine's edit window: CR LF line ends outside, one character per line
// break inside; keys and characters go to the control as the keyboard sends them.
class CQtEditWindow final : public IEditWindow {
public:
    explicit CQtEditWindow(QPlainTextEdit& edit) : m_edit(edit) {}

    void KeyDown(EditKey key, int repeat) override;
    void KeyUp(EditKey key) override;
    void Char(char c) override;
    void GetSelection(long& start, long& end) const override;
    void SetSelection(long start, long end) override;
    long LineFromChar(long index) const override;
    long LineIndex(long line) const override;
    std::string GetText() const override;
    // Replacing the text is no change of the user's (it leaves the modified flag alone).
    void SetText(std::string_view text) override;
    void Undo() override;
    void Cut() override;
    void Copy() override;
    void Paste() override;
    void ReplaceSelection(std::string_view text) override;

private:
    // Positions in the engine's text (CR LF) and in the control's (one character per break).
    long EngineIndex(int position) const;
    int ControlPosition(long index) const;

    QPlainTextEdit& m_edit;
};

class CLineListEditorWindow final : public QDialog {
public:
    // The font takes 0.9 times the height of the parent's text.
    CLineListEditorWindow(CLineListEditor& editor, QWidget* parent);

    QPlainTextEdit& Edit() { return *m_edit; }
    IEditWindow& Window() { return m_window; }
    // The menu's action of an editor command (kEditorSave ...), null for another number.
    QAction* Action(int command) const;

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Command(int command);
    void CloseWhenEnded();

    CLineListEditor& m_editor;
    QPlainTextEdit* m_edit;
    QMenuBar* m_menu;
    CQtEditWindow m_window;
    bool m_ending = false;
};

// The window as the editor's view; prints through the program's printer.
class CQtLineListEditorView final : public ILineListEditorView {
public:
    explicit CQtLineListEditorView(QWidget* parent) : m_parent(parent) {}
    void Run(CLineListEditor& editor) override;
    void PrintEditText(const std::string& title, const std::string& text) override;

private:
    QWidget* m_parent;
};
