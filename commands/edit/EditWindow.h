// A multi-line edit window as the engine sees it: what the keyboard would send it, its selection
// and lines, and its own editing commands. The user interface gives its edit control this face;
// CEditBuffer is the one without a window (jobs and tests).
#pragma once

#include <string>
#include <string_view>

enum class EditKey { Return, Backspace, Left, Right, Up, End };

class IEditWindow {
public:
    virtual ~IEditWindow();
    // Keyboard messages: a key-down with its repeat count, a key-up, a typed character.
    virtual void KeyDown(EditKey key, int repeat) = 0;
    virtual void KeyUp(EditKey key) = 0;
    virtual void Char(char c) = 0;
    // The selection [start, end) in characters of the text.
    virtual void GetSelection(long& start, long& end) const = 0;
    virtual void SetSelection(long start, long end) = 0;
    // The line of a character index (-1: of the selection start) and the first character of a line.
    virtual long LineFromChar(long index) const = 0;
    virtual long LineIndex(long line) const = 0;
    // The whole text, lines ended with CR LF, and replacing it (which clears the window's undo).
    virtual std::string GetText() const = 0;
    virtual void SetText(std::string_view text) = 0;
    // The window's own editing commands.
    virtual void Undo() = 0;
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;
    virtual void ReplaceSelection(std::string_view text) = 0;
};

// An edit window without a window: a text with CR LF line ends, a selection, a one-step undo and a
// clipboard of its own. Return types CR LF; Left and Right step over a CR LF as one; Up keeps the
// column where the line above is long enough.
class CEditBuffer : public IEditWindow {
public:
    void KeyDown(EditKey key, int repeat) override;
    void KeyUp(EditKey) override {}
    void Char(char c) override;
    void GetSelection(long& start, long& end) const override;
    void SetSelection(long start, long end) override;
    long LineFromChar(long index) const override;
    long LineIndex(long line) const override;
    std::string GetText() const override { return m_text; }
    void SetText(std::string_view text) override;
    void Undo() override;
    void Cut() override;
    void Copy() override;
    void Paste() override;
    void ReplaceSelection(std::string_view text) override;

    const std::string& Clipboard() const { return m_clipboard; }
    void SetClipboard(std::string_view text) { m_clipboard = text; }

private:
    void Replace(long start, long end, std::string_view text);
    void Press(EditKey key);

    std::string m_text;
    long m_start = 0;
    long m_end = 0;
    std::string m_undoText;
    long m_undoCaret = 0;
    bool m_canUndo = false;
    std::string m_clipboard;
};

// Typing into an edit window through the keyboard messages, so that its own editing rules and
// undo apply. A key press is a key-down with a repeat count of 1 and its key-up.
void TypeText(IEditWindow& w, std::string_view text);  // a line feed types Return
void TypeChar(IEditWindow& w, char c);
void TypeReturn(IEditWindow& w, int n);
void TypeTabs(IEditWindow& w, int n);
void TypeBackspace(IEditWindow& w, int n);
void TypeLeft(IEditWindow& w, int n);
void TypeRight(IEditWindow& w, int n);
void TypeUp(IEditWindow& w, int n);
void TypeEnd(IEditWindow& w);
// The caret's line and column (from the selection start).
void GetCaretLineColumn(const IEditWindow& w, long& column, long& line);
// The caret's column and line, and whether it stands at the end of its line (found by stepping
// right and back).
void IsCaretAtLineEnd(IEditWindow& w, long& column, long& line, bool& atEnd);
void SelectRange(IEditWindow& w, long first, long last);
// [s + from, s + to), s the selection start.
void SelectFromCaret(IEditWindow& w, long from, long to);
void SelectInLine(IEditWindow& w, long column, long line);
// "$$YES" / "$$NO", then Return when asked.
void TypeYesNo(IEditWindow& w, bool yes, bool withReturn);
// The macro constant of a stencil shape kind with its extra "$" ("$$SSBULLET" for unknown kinds).
std::string StencilShapeKindText(int kind);
void TypeStencilShapeKind(IEditWindow& w, int kind, bool withReturn);
