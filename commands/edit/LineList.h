// The line-list editor: a list of text lines (a layer's G04 comments, a report) edited as one text
// in a plain editor window, given back line by line, or saved to a file. The model here answers
// the window's menu and notifications; the window itself belongs to the user interface, which
// runs it modally (ILineListEditorView). Questions go through the UI port.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commands/edit/EditWindow.h"

// Menu commands of the editor window.
enum : int {
    kEditorSave = 4142,
    kEditorCancel = 4143,
    kEditorRestore = 4144,
    kEditorPrint = 4145,
    kEditorUndo = 4146,
    kEditorCut = 4147,
    kEditorCopy = 4148,
    kEditorPaste = 4149,
    kEditorClear = 4150,
};

// The lines joined, each ended with CR LF; empty lines are kept. A line that holds line breaks of
// its own gives one line per piece.
std::string JoinLines(const std::vector<std::string>& lines);
// Replaces the list by the lines of the text and returns their count. A line ends at CR LF, LF, a
// lone CR or the CR CR LF of a soft line break; empty lines are kept; a last line without its end
// counts. A null text leaves the list and gives 0.
int SplitLines(std::vector<std::string>& lines, const char* text);
int SplitLines(std::vector<std::string>& lines, std::string_view text);

class CLineListEditor {
public:
    enum class State { Running, Ok, Cancel };

    CLineListEditor(std::string title, std::string text, bool fileMode);

    // Dialog start: the title, and the text into the edit window the view made.
    void Init(IEditWindow& window);
    // Notifications of the edit window: its text changed; it ran out of space.
    void OnChange() { m_modified = true; }
    void OnOutOfSpace();
    // The window's close box.
    void OnClose();
    // A menu command (kEditorSave ...).
    void OnCommand(int command);

    State GetState() const { return m_state; }
    const std::string& Title() const { return m_title; }
    // The text the editor holds: the one it started with, or the one taken by "&Save".
    const std::string& Text() const { return m_text; }
    const std::string& OriginalText() const { return m_original; }
    bool IsModified() const { return m_modified; }
    bool IsFileMode() const { return m_fileMode; }

    // File mode "&Save": asks for a file (in the folder of the last save) and writes every line.
    bool SaveEditorText();

private:
    bool DiscardAsked(bool okCancel);

    std::string m_title;
    std::string m_text;
    std::string m_original;
    bool m_fileMode = false;
    bool m_modified = false;
    State m_state = State::Running;
    IEditWindow* m_window = nullptr;
};

// The editor window of the user interface. Run shows it modally: it calls Init with its edit
// control, passes on the control's notifications and the menu commands, and returns when the
// editor's state is no longer Running. Printing is the window's own (its report printer).
class ILineListEditorView {
public:
    virtual ~ILineListEditorView();
    virtual void Run(CLineListEditor& editor) = 0;
    virtual void PrintEditText(const std::string& title, const std::string& text) = 0;
};

// Without a window: the editor opens on a buffer and is closed with the close box at once, so a
// list stays as it was.
class CHeadlessLineListEditorView : public ILineListEditorView {
public:
    void Run(CLineListEditor& editor) override;
    void PrintEditText(const std::string&, const std::string&) override {}
};

// The installed view (never null); null installs the headless one. The caller keeps ownership.
ILineListEditorView& LineListEditorView();
void SetLineListEditorView(ILineListEditorView* view);

// Edits the lines. List mode: after "&Save" the list holds the edited lines and their count is
// returned; otherwise -1 and the list is untouched. File mode always ends with -1.
int EditLineList(const std::string& title, std::vector<std::string>& lines, bool fileMode);

// The folder and file name of the last file-mode save (kept for the session).
struct tagEDITORSAVE {
    std::string folder;
    std::string fileName;
};
tagEDITORSAVE& EditorSaveState();
