/*
 * Shows the tool table names in a modal window and hands each newly picked row to the dialog
 * object at once, so the caller reads the choice from that object. The result of Run tells only
 * whether OK was pressed.
 */
#include "app/SelectToolTableWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

CSelectToolTableWindow::CSelectToolTableWindow(CSelectToolTableDialog& dialog, QWidget* parent)
    : QDialog(parent), m_dialog(dialog)
{
    setWindowTitle(QString::fromStdString(dialog.Caption()));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_tables = new QComboBox(this);
    for (const std::string& name : dialog.Rows())
        m_tables->addItem(QString::fromStdString(name));
    m_tables->setCurrentIndex(dialog.SelectedRow());
    // Connected after the list is filled and set, so building it never calls SelectRow; adding the
    // first item alone would move the index from -1 to 0.
    connect(m_tables, &QComboBox::currentIndexChanged, this, [this](int row) { m_dialog.SelectRow(row); });
    auto* form = new QFormLayout;
    form->addRow("Tool Table:", m_tables);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(buttons);
}

bool CQtSelectToolTableView::Run(CSelectToolTableDialog& dialog)
{
    CSelectToolTableWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
