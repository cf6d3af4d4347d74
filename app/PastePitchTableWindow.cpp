#include "app/PastePitchTableWindow.h"

#include <QColor>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "stencil/report/PitchTable.h"

namespace {

// Escape in the edit box closes only the box; leaving it stores.
class PitchEditFilter final : public QObject {
public:
    PitchEditFilter(CPastePitchTableWindow& window, CPastePitchTableDlg& model)
        : QObject(&window), m_window(window), m_model(model)
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                m_model.List().CancelEdit();
                m_window.FinishEdit();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_window.FinishEdit();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            m_window.FinishEdit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CPastePitchTableWindow& m_window;
    CPastePitchTableDlg& m_model;
};

}  // namespace

CPastePitchTableWindow::CPastePitchTableWindow(CPastePitchTableDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Paste Pitch Table"));
    auto* layout = new QVBoxLayout(this);
    m_table = new QTableWidget(0, CPastePitchListCtrl::kColumnCount, this);
    QStringList titles;
    for (const char* title : CPastePitchListCtrl::kTitles)
        titles << QString::fromLatin1(title);
    m_table->setHorizontalHeaderLabels(titles);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setShowGrid(true);
    m_table->setMinimumSize(536 * 2, 173 * 2);
    layout->addWidget(m_table, 1);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add Rule..."), this);
    auto* remove = new QPushButton(QStringLiteral("Delete Rule"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    m_edit = new QLineEdit(m_table->viewport());
    m_edit->hide();
    m_edit->installEventFilter(new PitchEditFilter(*this, m_model));

    m_model.OnInitDialog(m_table->minimumWidth());
    for (int c = 0; c < CPastePitchListCtrl::kColumnCount; ++c)
        m_table->setColumnWidth(c, m_model.List().ColumnWidths()[std::size_t(c)]);
    if (const auto& place = m_model.StoredPlace()) {
        move(place->Left, place->Top);
        if (place->Width > 0 && place->Height > 0)
            resize(place->Width, place->Height);
    }
    m_model.List().onRuleChanged = [] {};
    Refill();

    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int column) {
        m_model.List().Select(row);
        EditCell(row, column);
    });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        FinishEdit();
        m_model.List().SortBy(column);
        Refill();
    });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { m_model.List().SetColumnWidth(column, width); });
    m_table->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        FinishEdit();
        m_model.List().HeaderRightClick(m_table->horizontalHeader()->logicalIndexAt(at));
        Refill();
    });
    connect(add, &QPushButton::clicked, this, [this] {
        FinishEdit();
        m_model.OnAddRule();
        Refill();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        FinishEdit();
        m_model.OnDeleteRule();
        Refill();
    });
    connect(ok, &QPushButton::clicked, this, &CPastePitchTableWindow::accept);
    connect(cancel, &QPushButton::clicked, this, &CPastePitchTableWindow::reject);
    setMinimumSize(sizeHint());
}

void CPastePitchTableWindow::Refill()
{
    CPastePitchListCtrl& list = m_model.List();
    m_table->setRowCount(list.RowCount());
    for (int r = 0; r < list.RowCount(); ++r)
        for (int c = 0; c < CPastePitchListCtrl::kColumnCount; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(list.CellText(r, c)));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            item->setForeground(list.IsCellRed(r, c) ? QColor(255, 0, 0) : QColor(0, 0, 0));
            m_table->setItem(r, c, item);
        }
    m_table->clearSelection();
    if (list.SelectedRow() >= 0) {
        m_table->selectRow(list.SelectedRow());
        m_table->scrollToItem(m_table->item(list.SelectedRow(), 0));
    }
}

void CPastePitchTableWindow::EditCell(int row, int column)
{
    FinishEdit();
    if (!m_model.List().BeginEdit(row, column))
        return;
    m_edit->setGeometry(m_table->visualItemRect(m_table->item(row, column)));
    m_edit->setFont(m_table->font());
    m_edit->setText(QString::fromStdString(m_model.List().editText));
    m_edit->show();
    m_edit->setFocus();
    m_edit->selectAll();
}

void CPastePitchTableWindow::FinishEdit()
{
    if (m_finishing)
        return;
    m_finishing = true;
    if (m_model.List().IsEditing()) {
        m_model.List().editText = m_edit->text().toStdString();
        m_model.List().EndEdit();
    }
    m_edit->hide();
    m_finishing = false;
    Refill();
}

void CPastePitchTableWindow::accept()
{
    if (m_model.List().IsEditing()) {
        FinishEdit();
        return;
    }
    const QRect frame = geometry();
    if (m_model.OnOK({frame.x(), frame.y(), frame.width(), frame.height()}))
        QDialog::accept();
    else
        Refill();
}

void CPastePitchTableWindow::reject()
{
    if (m_model.List().IsEditing()) {
        m_model.List().CancelEdit();
        FinishEdit();
        return;
    }
    if (m_model.OnCancel())
        QDialog::reject();
}

bool RunPastePitchTable(PitchRuleList& rules, int reportThickness, QWidget* parent)
{
    CPastePitchTableDlg model(rules, parent ? reportThickness : 0);
    CPastePitchTableWindow window(model, parent);
    return window.exec() == QDialog::Accepted;
}
