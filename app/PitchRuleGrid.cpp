/*
 * Shows the rule list in a table and edits one cell at a time in a line edit laid over it, while
 * the list keeps the rows, selection, sort order and edit state. A click goes through EditCell to
 * the list's BeginEdit; Return, loss of focus or another action ends in FinishEdit, which stores
 * the text and calls Changed. Fill only redraws, whereas Changed also notifies the owner through
 * afterChange.
 */
#include "app/PitchRuleGrid.h"

#include <QColor>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <QTableWidget>

#include "stencil/report/PitchTable.h"

CPitchRuleGrid::CPitchRuleGrid(CPastePitchListCtrl& list, QWidget* parent) : QObject(parent), m_list(list)
{
    m_table = new QTableWidget(0, CPastePitchListCtrl::kColumnCount, parent);
    QStringList titles;
    for (const char* title : CPastePitchListCtrl::kTitles)
        titles << QString::fromLatin1(title);
    m_table->setHorizontalHeaderLabels(titles);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setShowGrid(true);
    // A child of the viewport, so the rectangle from visualItemRect can be used as its geometry
    // unchanged.
    m_edit = new QLineEdit(m_table->viewport());
    m_edit->hide();
    m_edit->installEventFilter(this);

    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // Selected first, because finishing a previous edit refills the table and restores the
        // selection from the list.
        m_list.Select(row);
        EditCell(row, column);
    });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        FinishEdit();
        m_list.SortBy(column);
        Fill();
    });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { m_list.SetColumnWidth(column, width); });
    m_table->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        FinishEdit();
        // The index is -1 when the click lies beyond the last column.
        m_list.HeaderRightClick(m_table->horizontalHeader()->logicalIndexAt(at));
        Changed();
    });
}

void CPitchRuleGrid::Fill()
{
    m_table->setRowCount(m_list.RowCount());
    for (int r = 0; r < m_list.RowCount(); ++r)
        for (int c = 0; c < CPastePitchListCtrl::kColumnCount; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(m_list.CellText(r, c)));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            item->setForeground(m_list.IsCellRed(r, c) ? QColor(255, 0, 0) : QColor(0, 0, 0));
            m_table->setItem(r, c, item);
        }
    m_table->clearSelection();
    if (m_list.SelectedRow() >= 0) {
        m_table->selectRow(m_list.SelectedRow());
        m_table->scrollToItem(m_table->item(m_list.SelectedRow(), 0));
    }
}

void CPitchRuleGrid::EditCell(int row, int column)
{
    // This may refill the table and replace its items, so the cell's item is looked up only
    // afterwards.
    FinishEdit();
    if (!m_list.BeginEdit(row, column))
        return;
    m_edit->setGeometry(m_table->visualItemRect(m_table->item(row, column)));
    m_edit->setFont(m_table->font());
    m_edit->setText(QString::fromStdString(m_list.editText));
    m_edit->show();
    m_edit->setFocus();
    m_edit->selectAll();
}

void CPitchRuleGrid::FinishEdit()
{
    // Hiding the focused box sends FocusOut, which calls this method again through eventFilter;
    // the flag stops that inner call.
    if (m_finishing)
        return;
    m_finishing = true;
    // Remembered before EndEdit ends the edit, so that Changed runs only if something was being
    // edited.
    const bool editing = m_list.IsEditing();
    if (editing) {
        m_list.editText = m_edit->text().toStdString();
        m_list.EndEdit();
    }
    m_edit->hide();
    m_finishing = false;
    if (editing)
        Changed();
}

void CPitchRuleGrid::CancelEdit()
{
    // Ended in the list first, so FinishEdit finds no edit to store and just hides the box. The
    // owner is not notified.
    m_list.CancelEdit();
    FinishEdit();
    Fill();
}

// True means an edit was open and has now been ended, which tells the window to stay open.
bool CPitchRuleGrid::EndOpenEdit(bool store)
{
    if (!m_list.IsEditing())
        return false;
    if (store)
        FinishEdit();
    else
        CancelEdit();
    return true;
}

void CPitchRuleGrid::Changed()
{
    Fill();
    if (afterChange)
        afterChange();
}

bool CPitchRuleGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                CancelEdit();
                // Consumed here, so Escape does not also reach the dialog and reject it; likewise
                // Return below does not press its default button.
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                FinishEdit();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the box stores the text, also when the whole window loses focus. The event
            // still goes on to the line edit.
            FinishEdit();
        }
    }
    return QObject::eventFilter(watched, event);
}
