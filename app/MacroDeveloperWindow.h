// "Pradelix Macro Developer": the macro text, the keyword list to drag from and the two watch lists
// in a fixed 2 x 2 split, with the commands to load, save, format, run and step through a macro.
// At most one exists; while it does it is the run loop's debug pause.
#pragma once

#include <QDialog>
#include <QMainWindow>
#include <string>
#include <vector>

#include "macro/MacroDeveloper.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QEventLoop;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QTreeWidget;

// What Find and Replace look for.
struct tagMACROFIND {
    std::string what;
    bool matchCase = false;
    bool wholeWord = false;
};

class CMacroDeveloperWindow;

// Edit > Find and Replace: one modeless box over the text, its replace row shown for Replace.
class CMacroFindDialog final : public QDialog {
public:
    explicit CMacroFindDialog(CMacroDeveloperWindow& owner);
    void ShowFor(bool replace, const std::string& selected);
    tagMACROFIND Find() const;
    QLineEdit* FindEdit() const { return m_find; }
    QLineEdit* ReplaceEdit() const { return m_replace; }
    QCheckBox* MatchCase() const { return m_case; }
    QCheckBox* WholeWord() const { return m_word; }
    QPushButton* FindNextButton() const { return m_next; }
    QPushButton* ReplaceButton() const { return m_replaceOne; }
    QPushButton* ReplaceAllButton() const { return m_replaceAll; }

private:
    void Refresh();
    CMacroDeveloperWindow& m_owner;
    QLineEdit* m_find = nullptr;
    QLineEdit* m_replace = nullptr;
    QCheckBox* m_case = nullptr;
    QCheckBox* m_word = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_replaceOne = nullptr;
    QPushButton* m_replaceAll = nullptr;
    QWidget* m_replaceRow = nullptr;
};

class CMacroDeveloperWindow final : public QMainWindow, public IMacroDebugPause {
public:
    explicit CMacroDeveloperWindow(QWidget* parent = nullptr);
    ~CMacroDeveloperWindow() override;

    // Commands (also on the menus and the tool bar).
    void New();
    void Open();
    bool Save();
    void SaveAs();
    void Beautify();
    void Run();
    void Step();
    void Stop();
    void UpdateWatch();
    void GoToLine(int zeroBasedLine);
    void SetParameterDialogs(bool on);
    // The text on the report printer (a PDF file at pdfPath without a display, else beside the
    // report's name); false when cancelled or the job failed.
    bool Print(const std::string& pdfPath = {});
    void About();
    // Opens the Find (or Replace) box with the selection as what to look for.
    void ShowFind(bool replace);
    // The next match after the selection, wrapping once to the start, selected; false (a beep)
    // when there is none.
    bool FindNext(const tagMACROFIND& find);
    // A selection that is the match becomes `with`; then the next match is selected.
    bool ReplaceNext(const tagMACROFIND& find, const std::string& with);
    // Every match from the start replaced as one undo step; how many.
    int ReplaceAll(const tagMACROFIND& find, const std::string& with);
    CMacroFindDialog* FindDialog() const { return m_findDialog; }
    // Loads the file; false (silently) when it cannot be read.
    bool LoadFile(const std::string& path);
    // Asks to save a modified text: false when the user cancels.
    bool QuerySave();

    // Steps 4-9 of a keyword drop, once the text view has taken the keyword at its caret.
    void KeywordDropped(const std::string& keyword);
    // Starts the drag of the keyword list's row (the drop runs KeywordDropped).
    void DragKeywordRow(int row);

    // Every idle pass: status bar, read-only while a run from here goes on, the end of a run.
    void Sync();
    // What the recorder typed since the last look, inserted at the caret.
    void TakeRecordedText();
    void RefreshTitle();
    void RefreshEnabling();

    bool PauseAtLine(int zeroBasedLine) override;

    QPlainTextEdit* TextView() const { return m_text; }
    QTreeWidget* KeywordList() const { return m_keywords; }
    QTreeWidget* UserWatch() const { return m_userWatch; }
    QTreeWidget* SystemWatch() const { return m_systemWatch; }
    QSplitter* Splitter() const { return m_rows; }
    QLabel* StatusPane() const { return m_status; }
    QAction* Action(const char* name) const;
    const tagMACRODEVELOPER& Model() const { return m_model; }
    std::string Text() const;
    void SetText(const std::string& text, bool modified);

    // The open window, or null.
    static CMacroDeveloperWindow* Instance();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void ShowRows(QTreeWidget* view, const std::vector<tagMACROWATCHROW>& rows);
    void UserWatchEdited(int row, const std::string& text);
    bool SaveTo(const std::string& path);
    std::string MacroFolder() const;
    void StartRun();
    void EndPause();
    tagMACROEDIT Edit() const;
    void Apply(const tagMACROEDIT& edit);

    tagMACRODEVELOPER m_model;
    QPlainTextEdit* m_text = nullptr;
    QTreeWidget* m_keywords = nullptr;
    QTreeWidget* m_userWatch = nullptr;
    QTreeWidget* m_systemWatch = nullptr;
    QSplitter* m_rows = nullptr;
    QSplitter* m_top = nullptr;
    QSplitter* m_bottom = nullptr;
    QLabel* m_status = nullptr;
    QEventLoop* m_pause = nullptr;
    CMacroFindDialog* m_findDialog = nullptr;
    std::vector<tagMACROWATCHROW> m_userRows;
    std::vector<tagMACROWATCHROW> m_systemRows;
    int m_lastNamedRow = 0;
    bool m_showingRows = false;
    size_t m_recordedShown = 0;  // how much of the recorder's text the view holds
};

// The run loop's debug pause as the program installs it: the open developer waits, else the
// macro goes on.
class CMacroDeveloperPause final : public IMacroDebugPause {
public:
    bool PauseAtLine(int zeroBasedLine) override;
};

// Command 504: recording switched off (the open recorded command ended first), or on with the
// interactive command ended and the developer opened minimised when it is not open; the title
// then tells which.
void ToggleMacroRecording(QWidget* parent = nullptr);

// Command 2010: the window shown (restored when it is open, else made with the open template).
CMacroDeveloperWindow* OpenMacroDeveloper(QWidget* parent = nullptr);
