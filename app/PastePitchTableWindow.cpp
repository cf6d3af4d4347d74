/*
 * Shows a model's pitch rules in the shared grid and lets the model decide on adding, deleting, OK
 * and Cancel. A cell edit may still be open when a button is pressed, so the button handlers first
 * end it and then call the model. After the model has changed its rows the grid is filled again
 * from it.
 */
#include "app/PastePitchTableWindow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/PitchRuleGrid.h"
#include "stencil/report/PitchTable.h"

CPastePitchTableWindow::CPastePitchTableWindow(CPastePitchTableDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Paste Pitch Table"));
    auto* layout = new QVBoxLayout(this);
    m_grid = new CPitchRuleGrid(m_model.List(), this);
    m_grid->Table().setMinimumSize(536 * 2, 173 * 2);
    layout->addWidget(&m_grid->Table(), 1);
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

    // Needs the table's minimum width, 536 * 2 = 1072, so that is set earlier; the column widths
    // are read from the model's list after this call.
    m_model.OnInitDialog(m_grid->Table().minimumWidth());
    for (int c = 0; c < CPastePitchListCtrl::kColumnCount; ++c)
        m_grid->Table().setColumnWidth(c, m_model.List().ColumnWidths()[std::size_t(c)]);
    // The stored position is used even when the stored width or height is zero or less; the size
    // then stays as the layout gives it.
    if (const auto& place = m_model.StoredPlace()) {
        move(place->Left, place->Top);
        if (place->Width > 0 && place->Height > 0)
            resize(place->Width, place->Height);
    }
    Refill();

    connect(add, &QPushButton::clicked, this, [this] {
        m_grid->FinishEdit();
        m_model.OnAddRule();
        Refill();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        m_grid->FinishEdit();
        m_model.OnDeleteRule();
        Refill();
    });
    connect(ok, &QPushButton::clicked, this, &CPastePitchTableWindow::accept);
    connect(cancel, &QPushButton::clicked, this, &CPastePitchTableWindow::reject);
    // Set last, when the layout holds its controls. A stored size below this hint is enlarged to
    // it.
    setMinimumSize(sizeHint());
}

QTableWidget& CPastePitchTableWindow::Table() { return m_grid->Table(); }

QLineEdit* CPastePitchTableWindow::EditBox() { return m_grid->EditBox(); }

void CPastePitchTableWindow::Refill() { m_grid->Fill(); }

void CPastePitchTableWindow::EditCell(int row, int column) { m_grid->EditCell(row, column); }

void CPastePitchTableWindow::accept()
{
    // A true result means that the open edit used up the click: the dialog stays open and the
    // model is not asked.
    if (m_grid->EndOpenEdit(true))
        return;
    const QRect frame = geometry();
    if (m_model.OnOK({frame.x(), frame.y(), frame.width(), frame.height()}))
        QDialog::accept();
    else
        Refill();
}

void CPastePitchTableWindow::reject()
{
    if (m_grid->EndOpenEdit(false))
        return;
    // The model can refuse Cancel too, and the window then stays open.
    if (m_model.OnCancel())
        QDialog::reject();
}

bool RunPastePitchTable(PitchRuleList& rules, int reportThickness, QWidget* parent)
{
    // Without a parent window the model gets a report thickness of 0, whatever the caller passed.
    CPastePitchTableDlg model(rules, parent ? reportThickness : 0);
    CPastePitchTableWindow window(model, parent);
    return window.exec() == QDialog::Accepted;
}
