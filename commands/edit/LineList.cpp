/*
 * Joins a list of lines into one CR LF text, lets a view edit it and splits it again. EditLineList
 * drives this: it builds a CLineListEditor on the joined text, has the installed view run it, and
 * takes the text back if the editor ended in state Ok. ForEachLine holds the line-end rules that
 * joining, splitting and saving share. Init must come before the menu commands, which do nothing
 * without a window; the editor borrows that window and doesn't own it.
 */
#include "commands/edit/LineList.h"

#include "appsvc/Messages.h"
#include "core/Session.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

// ---- lines and text ----------------------------------------------------------------------------

namespace {

// Calls take(line) for each line of the text; the ends CR CR LF, CR LF, LF and CR each end one.
template <class Take>
void ForEachLine(std::string_view text, Take take)
{
    size_t at = 0;
    // A final line end opens no further line: "a\n" gives one line, "a\n\n" gives "a" and an empty
    // one, and empty text gives none.
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        take(text.substr(at, end - at));
        if (end >= text.size())
            break;
        // The longest end is tested first. Otherwise the first CR of CR CR LF would end the line
        // alone and the remaining CR LF would add an empty line.
        if (text.compare(end, 3, "\r\r\n") == 0)
            end += 3;
        else if (text.compare(end, 2, "\r\n") == 0)
            end += 2;
        else
            end += 1;
        at = end;
    }
}

}  // namespace

std::string JoinLines(const std::vector<std::string>& lines)
{
    size_t size = 0;
    for (const std::string& l : lines)
        size += l.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& l : lines) {
        // ForEachLine makes no call for empty text, so an empty line would vanish without this
        // case.
        if (l.empty()) {
            text += "\r\n";
            continue;
        }
        ForEachLine(l, [&](std::string_view piece) {
            text.append(piece);
            text += "\r\n";
        });
    }
    return text;
}

int SplitLines(std::vector<std::string>& lines, std::string_view text)
{
    // The text must not point into the list, whose strings are destroyed here before the text is
    // read.
    lines.clear();
    ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return static_cast<int>(lines.size());
}

int SplitLines(std::vector<std::string>& lines, const char* text)
{
    if (!text)
        return 0;
    // The explicit string_view picks the other overload; passing the pointer on would call this
    // function again without end.
    return SplitLines(lines, std::string_view(text));
}

// ---- the editor --------------------------------------------------------------------------------

tagEDITORSAVE& EditorSaveState()
{
    static CSessionValue<tagEDITORSAVE> state(SessionTier::Commands, "commands.lineListSave");
    return *state;
}

// m_original is copied from m_text because the parameter has been moved from by then; this relies
// on m_text being declared first in the class.
CLineListEditor::CLineListEditor(std::string title, std::string text, bool fileMode)
    : m_title(std::move(title)), m_text(std::move(text)), m_original(m_text), m_fileMode(fileMode)
{}

void CLineListEditor::Init(IEditWindow& window)
{
    m_window = &window;
    m_window->SetText(m_text);
    // Cleared after SetText, so a change notification sent while the window is filled doesn't
    // count as an edit. Restore keeps the same order.
    m_modified = false;
    m_state = State::Running;
}

void CLineListEditor::OnOutOfSpace() { UiPort().ShowMessage(MsgOk, m_title, "Out of Space"); }

// True means go ahead, which an unmodified text gets without a question. Menu commands ask
// OK/Cancel with Cancel as the default answer, the close box asks Yes/No.
bool CLineListEditor::DiscardAsked(bool okCancel)
{
    if (!m_modified)
        return true;
    MessageRequest r;
    r.caption = "Confirm";
    r.text = "Discard edits?";
    r.icon = MsgIcon::Warning;
    r.buttons = okCancel ? MsgButtons::OkCancel : MsgButtons::YesNo;
    if (okCancel)
        r.defaultAnswer = IdCancel;
    const int answer = UiPort().MessageBox(r).answer;
    return okCancel ? answer == IdOk : answer == IdYes;
}

void CLineListEditor::OnClose()
{
    if (DiscardAsked(false))
        m_state = State::Cancel;
}

void CLineListEditor::OnCommand(int command)
{
    if (!m_window)
        return;
    switch (command) {
    case kEditorSave:
        // A file save leaves the state at Running, so the window stays open; in list mode the text
        // is taken over and the state Ok ends the run.
        if (m_fileMode) {
            SaveEditorText();
        } else {
            m_text = m_window->GetText();
            m_state = State::Ok;
        }
        break;
    case kEditorCancel:
        if (DiscardAsked(true))
            m_state = State::Cancel;
        break;
    case kEditorRestore:
        if (m_modified && DiscardAsked(true)) {
            m_window->SetText(m_original);
            m_modified = false;
        }
        break;
    case kEditorPrint:
        LineListEditorView().PrintEditText(m_title, m_window->GetText());
        break;
    case kEditorUndo:
        m_window->Undo();
        break;
    case kEditorCut:
        m_window->Cut();
        break;
    case kEditorCopy:
        m_window->Copy();
        break;
    case kEditorPaste:
        m_window->Paste();
        break;
    case kEditorClear:
        m_window->ReplaceSelection({});
        break;
    default:
        break;
    }
}

bool CLineListEditor::SaveEditorText()
{
    if (!m_window)
        return false;
    const std::string text = m_window->GetText();
    tagEDITORSAVE& saved = EditorSaveState();
    FileDialogRequest request;
    request.title = "Save File";
    request.folder = saved.folder.empty() ? CurrentFolder() : saved.folder;
    request.fileName = saved.fileName;
    request.save = true;
    const std::optional<std::string> path = UiPort().FileDialog(request);
    if (!path || path->empty())
        return false;
    // Remembered before the write, so the next dialog starts at this folder and name even if
    // writing fails.
    saved.folder = FolderOf(*path);
    saved.fileName = NameOf(*path);
    std::string out;
    out.reserve(text.size());
    // Line ends become LF, and a last line without an end gets one: "a\r\nb" is written as
    // "a\nb\n".
    ForEachLine(text, [&](std::string_view line) {
        out.append(line);
        out += '\n';
    });
    if (!WriteFileAtomically(*path, out)) {
        ReportError("Can't open " + *path, -3);
        return false;
    }
    return true;
}

// ---- the view ----------------------------------------------------------------------------------

ILineListEditorView::~ILineListEditorView() = default;

void CHeadlessLineListEditorView::Run(CLineListEditor& editor)
{
    CEditBuffer buffer;
    editor.Init(buffer);
    // Init has just cleared the modified flag, so this asks nothing and ends in Cancel.
    editor.OnClose();
}

namespace {

// Returned by reference so that the getter and the setter work on the same pointer.
ILineListEditorView*& InstalledView()
{
    static ILineListEditorView* view = nullptr;
    return view;
}

}  // namespace

ILineListEditorView& LineListEditorView()
{
    static CHeadlessLineListEditorView headless;
    ILineListEditorView* v = InstalledView();
    return v ? *v : headless;
}

void SetLineListEditorView(ILineListEditorView* view) { InstalledView() = view; }

int EditLineList(const std::string& title, std::vector<std::string>& lines, bool fileMode)
{
    CLineListEditor editor(title, JoinLines(lines), fileMode);
    LineListEditorView().Run(editor);
    // State and text are held by the editor itself, so reading them doesn't need the window, which
    // may be gone after Run. A text saved empty gives 0 and an empty list, unlike the -1 here.
    if (fileMode || editor.GetState() != CLineListEditor::State::Ok)
        return -1;
    return SplitLines(lines, editor.Text());
}
