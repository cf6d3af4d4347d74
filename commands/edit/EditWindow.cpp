#include "commands/edit/EditWindow.h"

#include <algorithm>

IEditWindow::~IEditWindow() = default;

// ---- the edit window without a window ---------------------------------------------------------

void CEditBuffer::SetText(std::string_view text)
{
    m_text.assign(text);
    m_start = m_end = 0;
    m_canUndo = false;
}

void CEditBuffer::GetSelection(long& start, long& end) const
{
    start = m_start;
    end = m_end;
}

void CEditBuffer::SetSelection(long start, long end)
{
    const long n = static_cast<long>(m_text.size());
    // A negative start selects nothing and leaves the caret; an end past the text means its end.
    if (start < 0)
        return;
    m_start = std::min(start, n);
    m_end = (end < 0 || end > n) ? n : std::max(end, m_start);
}

long CEditBuffer::LineFromChar(long index) const
{
    if (index < 0)
        index = m_start;
    index = std::min(index, static_cast<long>(m_text.size()));
    return static_cast<long>(std::count(m_text.begin(), m_text.begin() + index, '\n'));
}

long CEditBuffer::LineIndex(long line) const
{
    if (line < 0)
        line = LineFromChar(-1);
    long at = 0;
    for (long l = 0; l < line; ++l) {
        const size_t nl = m_text.find('\n', static_cast<size_t>(at));
        if (nl == std::string::npos)
            return -1;
        at = static_cast<long>(nl) + 1;
    }
    return at;
}

void CEditBuffer::Replace(long start, long end, std::string_view text)
{
    m_undoText = m_text;
    m_undoCaret = m_start;
    m_canUndo = true;
    m_text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), text);
    m_start = m_end = start + static_cast<long>(text.size());
}

void CEditBuffer::ReplaceSelection(std::string_view text) { Replace(m_start, m_end, text); }

void CEditBuffer::Undo()
{
    if (!m_canUndo)
        return;
    std::swap(m_text, m_undoText);
    std::swap(m_start, m_undoCaret);
    m_start = std::min(m_start, static_cast<long>(m_text.size()));
    m_end = m_start;
}

void CEditBuffer::Copy()
{
    if (m_end > m_start)
        m_clipboard = m_text.substr(static_cast<size_t>(m_start), static_cast<size_t>(m_end - m_start));
}

void CEditBuffer::Cut()
{
    if (m_end <= m_start)
        return;
    Copy();
    ReplaceSelection({});
}

void CEditBuffer::Paste() { ReplaceSelection(m_clipboard); }

void CEditBuffer::Char(char c)
{
    if (c == '\r' || c == '\n')
        ReplaceSelection("\r\n");
    else
        ReplaceSelection(std::string_view(&c, 1));
}

void CEditBuffer::Press(EditKey key)
{
    const long n = static_cast<long>(m_text.size());
    const auto crlfBefore = [&](long at) { return at >= 2 && m_text.compare(at - 2, 2, "\r\n") == 0; };
    const auto crlfAt = [&](long at) { return at + 2 <= n && m_text.compare(at, 2, "\r\n") == 0; };
    const auto lineEnd = [&](long at) {
        size_t e = m_text.find('\n', static_cast<size_t>(at));
        long end = e == std::string::npos ? n : static_cast<long>(e);
        if (end > at && end <= n && end > 0 && m_text[end - 1] == '\r' && e != std::string::npos)
            --end;
        return end;
    };
    switch (key) {
    case EditKey::Return:
        ReplaceSelection("\r\n");
        break;
    case EditKey::Backspace:
        if (m_end > m_start)
            ReplaceSelection({});
        else if (m_start > 0)
            Replace(m_start - (crlfBefore(m_start) ? 2 : 1), m_start, {});
        break;
    case EditKey::Left:
        if (m_end == m_start && m_start > 0)
            m_start -= crlfBefore(m_start) ? 2 : 1;
        m_end = m_start;
        break;
    case EditKey::Right:
        if (m_end > m_start)
            m_start = m_end;
        else if (m_start < n)
            m_start += crlfAt(m_start) ? 2 : 1;
        m_end = m_start;
        break;
    case EditKey::Up: {
        const long line = LineFromChar(m_start);
        if (line > 0) {
            const long column = m_start - LineIndex(line);
            const long above = LineIndex(line - 1);
            m_start = std::min(above + column, lineEnd(above));
        }
        m_end = m_start;
        break;
    }
    case EditKey::End:
        m_start = m_end = lineEnd(LineIndex(LineFromChar(m_start)));
        break;
    }
}

void CEditBuffer::KeyDown(EditKey key, int repeat)
{
    for (int i = 0; i < std::max(repeat, 1); ++i)
        Press(key);
}

// ---- typing ------------------------------------------------------------------------------------

namespace {

void PressKey(IEditWindow& w, EditKey key, int n)
{
    for (int i = 0; i < n; ++i) {
        w.KeyDown(key, 1);
        w.KeyUp(key);
    }
}

}  // namespace

void TypeChar(IEditWindow& w, char c)
{
    if (c == '\n')
        TypeReturn(w, 1);
    else
        w.Char(c);
}

void TypeText(IEditWindow& w, std::string_view text)
{
    for (char c : text)
        TypeChar(w, c);
}

void TypeReturn(IEditWindow& w, int n) { PressKey(w, EditKey::Return, n); }

void TypeTabs(IEditWindow& w, int n)
{
    for (int i = 0; i < n; ++i)
        TypeText(w, "\t");
}

void TypeBackspace(IEditWindow& w, int n) { PressKey(w, EditKey::Backspace, n); }
void TypeLeft(IEditWindow& w, int n) { PressKey(w, EditKey::Left, n); }
void TypeRight(IEditWindow& w, int n) { PressKey(w, EditKey::Right, n); }
void TypeUp(IEditWindow& w, int n) { PressKey(w, EditKey::Up, n); }
void TypeEnd(IEditWindow& w) { PressKey(w, EditKey::End, 1); }

void GetCaretLineColumn(const IEditWindow& w, long& column, long& line)
{
    long start = 0, end = 0;
    w.GetSelection(start, end);
    line = w.LineFromChar(-1);
    column = start - w.LineIndex(line);
}

void IsCaretAtLineEnd(IEditWindow& w, long& column, long& line, bool& atEnd)
{
    GetCaretLineColumn(w, column, line);
    TypeRight(w, 1);
    long column2 = 0, line2 = 0;
    GetCaretLineColumn(w, column2, line2);
    if (column2 != column) {
        atEnd = line2 != line;
        TypeLeft(w, 1);
    } else if (line2 != line) {
        atEnd = true;
        TypeLeft(w, 1);
    } else {
        atEnd = true;
    }
}

void SelectRange(IEditWindow& w, long first, long last) { w.SetSelection(first, last); }

void SelectFromCaret(IEditWindow& w, long from, long to)
{
    long start = 0, end = 0;
    w.GetSelection(start, end);
    w.SetSelection(start + from, start + to);
}

void SelectInLine(IEditWindow& w, long column, long line)
{
    const long first = w.LineIndex(line);
    if (first < 0)
        return;
    w.SetSelection(first + column, first + column);
}

void TypeYesNo(IEditWindow& w, bool yes, bool withReturn)
{
    TypeText(w, yes ? "$$YES" : "$$NO");
    if (withReturn)
        TypeReturn(w, 1);
}

std::string StencilShapeKindText(int kind)
{
    static const char* const kNames[] = {
        "SSHOMEPLATE", "SSINVERTED", "SSMELF",          "SSBULLET",    "SSSNUBNOSE", "SSDOGBONE", "SSORIGINAL",
        "SSAPERTURE",  "SSROUND",    "SSSQUARE",        "SSRECTANGLE", "SSOBLONG",   "SSELLIPSE", "SSTRIANGLE",
        "SSDIAMOND",   "SSARRAY",    "SSPERIMETERBAND", "SSVNOTCH",    "SSCNOTCH",   nullptr,     "SSFIXEDARRAY",
    };
    // 19, the pillow shape, has no constant of its own.
    const char* name = (kind >= 0 && kind <= 20 && kNames[kind]) ? kNames[kind] : "SSBULLET";
    return std::string("$$") + name;
}

void TypeStencilShapeKind(IEditWindow& w, int kind, bool withReturn)
{
    TypeText(w, StencilShapeKindText(kind));
    if (withReturn)
        TypeReturn(w, 1);
}
