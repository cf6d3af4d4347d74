#include "app/LineListEditorWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

#include "appsvc/LogList.h"
#include "app/ViewPrint.h"
#include "platform/AtomicFile.h"

namespace {

QString QLines(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The control keeps one character per line break.
QString ToControl(std::string_view text)
{
    QString s = QLines(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

}  // namespace

// ---- the edit window ------------------------------------------------------------------------

long CQtEditWindow::EngineIndex(int position) const
{
    const QString text = m_edit.toPlainText();
    position = std::clamp(position, 0, static_cast<int>(text.size()));
    return position + static_cast<long>(QStringView(text).left(position).count(QLatin1Char('\n')));
}

int CQtEditWindow::ControlPosition(long index) const
{
    const QString text = m_edit.toPlainText();
    long engine = 0;
    int position = 0;
    for (; position < text.size() && engine < index; ++position)
        engine += text[position] == QLatin1Char('\n') ? 2 : 1;
    return position;
}

void CQtEditWindow::KeyDown(EditKey key, int repeat)
{
    QTextCursor c = m_edit.textCursor();
    for (int i = 0; i < repeat; ++i) {
        switch (key) {
        case EditKey::Return:
            c.insertBlock();
            break;
        case EditKey::Backspace:
            c.deletePreviousChar();
            break;
        case EditKey::Left:
            c.movePosition(QTextCursor::Left);
            break;
        case EditKey::Right:
            c.movePosition(QTextCursor::Right);
            break;
        case EditKey::Up:
            c.movePosition(QTextCursor::Up);
            break;
        case EditKey::End:
            c.movePosition(QTextCursor::EndOfLine);
            break;
        }
    }
    m_edit.setTextCursor(c);
}

void CQtEditWindow::KeyUp(EditKey) {}

void CQtEditWindow::Char(char c)
{
    QTextCursor cursor = m_edit.textCursor();
    if (c == '\b')
        cursor.deletePreviousChar();
    else if (c == '\r' || c == '\n')
        cursor.insertBlock();
    else
        cursor.insertText(QString(QChar::fromLatin1(c)));
    m_edit.setTextCursor(cursor);
}

void CQtEditWindow::GetSelection(long& start, long& end) const
{
    const QTextCursor c = m_edit.textCursor();
    start = EngineIndex(c.selectionStart());
    end = EngineIndex(c.selectionEnd());
}

void CQtEditWindow::SetSelection(long start, long end)
{
    QTextCursor c = m_edit.textCursor();
    c.setPosition(ControlPosition(start));
    c.setPosition(ControlPosition(end), QTextCursor::KeepAnchor);
    m_edit.setTextCursor(c);
}

long CQtEditWindow::LineFromChar(long index) const
{
    const int position = index < 0 ? m_edit.textCursor().selectionStart() : ControlPosition(index);
    return m_edit.document()->findBlock(position).blockNumber();
}

long CQtEditWindow::LineIndex(long line) const
{
    const QTextBlock block = m_edit.document()->findBlockByNumber(static_cast<int>(line));
    return block.isValid() ? EngineIndex(block.position()) : -1;
}

std::string CQtEditWindow::GetText() const
{
    QString text = m_edit.toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toStdString();
}

void CQtEditWindow::SetText(std::string_view text)
{
    const QSignalBlocker quiet(m_edit);
    m_edit.setPlainText(ToControl(text));
}

void CQtEditWindow::Undo() { m_edit.undo(); }
void CQtEditWindow::Cut() { m_edit.cut(); }
void CQtEditWindow::Copy() { m_edit.copy(); }
void CQtEditWindow::Paste() { m_edit.paste(); }

void CQtEditWindow::ReplaceSelection(std::string_view text)
{
    QTextCursor c = m_edit.textCursor();
    c.insertText(ToControl(text));
    m_edit.setTextCursor(c);
}

// ---- the window -----------------------------------------------------------------------------

CLineListEditorWindow::CLineListEditorWindow(CLineListEditor& editor, QWidget* parent)
    : QDialog(parent), m_editor(editor), m_edit(new QPlainTextEdit(this)), m_menu(new QMenuBar(this)), m_window(*m_edit)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(m_menu);
    layout->addWidget(m_edit);
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFontMetrics parentText(parent ? parent->font() : QDialog::font());
    font.setPixelSize(std::max(1, static_cast<int>(parentText.height() * 0.9)));
    m_edit->setFont(font);

    const struct {
        int command;
        const char* text;
    } items[] = {
        {kEditorSave, "&Save"},     {kEditorCancel, "&Cancel"}, {kEditorRestore, "&Restore"},
        {kEditorPrint, "&Print"},   {kEditorUndo, "&Undo"},     {kEditorCut, "&Cut"},
        {kEditorCopy, "C&opy"},     {kEditorPaste, "&Paste"},   {kEditorClear, "C&lear"},
    };
    for (const auto& item : items) {
        QAction* action = m_menu->addAction(QString::fromLatin1(item.text));
        action->setData(item.command);
        const int command = item.command;
        connect(action, &QAction::triggered, this, [this, command] { Command(command); });
    }
    resize(560, 360);

    m_editor.Init(m_window);
    setWindowTitle(QLines(m_editor.Title()));
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] { m_editor.OnChange(); });
    m_edit->setFocus();
}

QAction* CLineListEditorWindow::Action(int command) const
{
    for (QAction* a : m_menu->actions())
        if (a->data().toInt() == command)
            return a;
    return nullptr;
}

void CLineListEditorWindow::Command(int command)
{
    m_editor.OnCommand(command);
    CloseWhenEnded();
}

void CLineListEditorWindow::CloseWhenEnded()
{
    if (m_editor.GetState() == CLineListEditor::State::Running)
        return;
    m_ending = true;
    QDialog::done(m_editor.GetState() == CLineListEditor::State::Ok ? Accepted : Rejected);
}

void CLineListEditorWindow::done(int result)
{
    // Only the editor ends the dialog; anything else is the close box.
    if (m_ending) {
        QDialog::done(result);
        return;
    }
    m_editor.OnClose();
    CloseWhenEnded();
}

void CLineListEditorWindow::closeEvent(QCloseEvent* event)
{
    if (!m_ending) {
        m_editor.OnClose();
        if (m_editor.GetState() == CLineListEditor::State::Running) {
            event->ignore();
            return;
        }
        m_ending = true;
    }
    QDialog::closeEvent(event);
    if (result() != Accepted)
        setResult(Rejected);
}

void CLineListEditorWindow::reject() { done(Rejected); }

// ---- the view -------------------------------------------------------------------------------

void CQtLineListEditorView::Run(CLineListEditor& editor)
{
    CLineListEditorWindow window(editor, m_parent);
    window.exec();
    if (editor.GetState() == CLineListEditor::State::Running)
        editor.OnClose();
}

void CQtLineListEditorView::PrintEditText(const std::string& title, const std::string& text)
{
    QPrinter printer;
    bool showDialog = false;
    std::string pdfPath;
    if (!PrepareViewPrinter(printer, showDialog, pdfPath))
        return;
    printer.setDocName(QLines(title));
    if (showDialog) {
        QPrintDialog dialog(&printer, m_parent);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    QTextDocument document;
    document.setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    document.setPlainText(ToControl(text));
    if (pdfPath.empty()) {
        document.print(&printer);
        return;
    }
    // The PDF goes whole into its place or not at all.
    CAtomicFile file;
    if (!file.Open(pdfPath)) {
        AddLogLine("Can't create \"" + pdfPath + "\": " + file.Error(), LOG_ERROR);
        return;
    }
    printer.setOutputFileName(QString::fromStdString(file.TempPath()));
    document.print(&printer);
    if (!file.Commit()) {
        AddLogLine("Printing to \"" + pdfPath + "\" failed." + (file.Error().empty() ? "" : " " + file.Error()),
                   LOG_ERROR);
        file.Discard();
        return;
    }
    AddLogLine("Printed to \"" + pdfPath + "\".", LOG_INFORMATION);
}
