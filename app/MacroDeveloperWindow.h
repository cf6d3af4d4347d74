// "Pradelix Macro Developer": the macro text, the keyword list to drag from and the two watch lists
// in a fixed 2 x 2 split, with the commands to load, save, format, run and step through a macro.
// At most one exists; while it does it is the run loop's debug pause.
#pragma once

#include <QMainWindow>
#include <string>
#include <vector>

#include "macro/MacroDeveloper.h"

class QAction;
class QEventLoop;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QTreeWidget;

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
    void RefreshTitle();
    void RefreshEnabling();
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

// Command 2010: the window shown (restored when it is open, else made with the open template).
CMacroDeveloperWindow* OpenMacroDeveloper(QWidget* parent = nullptr);
