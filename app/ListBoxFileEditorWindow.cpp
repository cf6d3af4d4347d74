/*
 * Shows the entries of a CListBoxFileEditor and passes the user's actions on to it; the entries
 * live in the editor, and the list widget is a copy that Refill rebuilds after a change. The
 * editor's editRow says which row the edit line belongs to. Selecting a row sets it, and a value
 * equal to the number of entries means that no existing row is being edited.
 */
#include "app/ListBoxFileEditorWindow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* Button(QWidget* parent, const char* text, const char* tip)
{
    auto* b = new QToolButton(parent);
    b->setText(QString::fromLatin1(text));
    b->setToolTip(QString::fromLatin1(tip));
    return b;
}

}  // namespace

CListBoxFileEditorWindow::CListBoxFileEditorWindow(CListBoxFileEditor& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor)
{
    auto* column = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    QToolButton* add = Button(this, "New", "New entry");
    QToolButton* remove = Button(this, "Delete", "Delete the entry");
    QToolButton* up = Button(this, "Up", "Move the entry up");
    QToolButton* down = Button(this, "Down", "Move the entry down");
    for (QToolButton* b : {add, remove, up, down})
        buttons->addWidget(b);
    buttons->addStretch(1);
    column->addLayout(buttons);
    m_list = new QListWidget(this);
    column->addWidget(m_list, 1);
    auto* line = new QHBoxLayout;
    m_edit = new QLineEdit(this);
    QToolButton* browse = Button(this, "...", "Browse");
    line->addWidget(m_edit, 1);
    line->addWidget(browse);
    column->addLayout(line);

    connect(add, &QToolButton::clicked, this, [this] { NewEntry(); });
    connect(remove, &QToolButton::clicked, this, [this] { DeleteCurrent(); });
    connect(up, &QToolButton::clicked, this, [this] { Move(-1); });
    connect(down, &QToolButton::clicked, this, [this] { Move(1); });
    connect(browse, &QToolButton::clicked, this, [this] { Browse(); });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { Enter(); });
    // Losing the selection must not touch editRow: NewEntry sets it first and then deselects,
    // which comes through here with row -1.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0)
            return;
        m_editor.editRow = row;
        m_edit->setText(m_list->item(row)->text());
    });
    Refill(-1);
    m_editor.editRow = static_cast<int>(m_editor.Entries().size());
}

void CListBoxFileEditorWindow::Refill(int current)
{
    // Without the blocker, clear() and setCurrentRow() would run the row handler, which overwrites
    // editRow and the edit line.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (const std::string& e : m_editor.Entries())
        m_list->addItem(QString::fromStdString(e));
    m_list->setCurrentRow(current);
}

void CListBoxFileEditorWindow::Browse()
{
    std::string text = m_edit->text().toStdString();
    const int row = m_editor.editRow;
    if (!m_editor.Browse(text))
        return;
    m_edit->setText(QString::fromStdString(text));
    // The clamp keeps the selection inside a list that may have changed: row 3 with three entries
    // selects row 2, and an empty list gives -1, no selection.
    Refill(std::min(row, static_cast<int>(m_editor.Entries().size()) - 1));
}

void CListBoxFileEditorWindow::Enter()
{
    const int row = m_editor.editRow;
    if (m_editor.TakeEntry(row, m_edit->text().toStdString()))
        Refill(std::min(row, static_cast<int>(m_editor.Entries().size()) - 1));
}

void CListBoxFileEditorWindow::NewEntry()
{
    m_editor.editRow = static_cast<int>(m_editor.Entries().size());
    m_list->setCurrentRow(-1);
    m_edit->clear();
    m_edit->setFocus();
}

void CListBoxFileEditorWindow::DeleteCurrent()
{
    const int row = m_list->currentRow();
    if (!m_editor.DeleteEntry(row))
        return;
    m_editor.editRow = static_cast<int>(m_editor.Entries().size());
    m_edit->clear();
    Refill(-1);
}

void CListBoxFileEditorWindow::Move(int step)
{
    const int row = m_list->currentRow();
    if (m_editor.MoveEntry(row, step)) {
        Refill(row + step);
        // Refill is silent, so editRow has to follow the moved entry by hand; the edit line
        // already shows its text.
        m_editor.editRow = row + step;
    }
}
