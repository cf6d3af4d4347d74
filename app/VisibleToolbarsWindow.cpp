/*
 * Fills a checkable list from the model's rows and lets the user change the marks freely. The
 * constructor adds one item per row in the order of Rows(), so an item's position is the index
 * that accept() hands to Set(). The model is written in accept() alone, so Cancel leaves it as it
 * was.
 */
#include "app/VisibleToolbarsWindow.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CVisibleToolbarsWindow::CVisibleToolbarsWindow(CVisibleToolbars& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Visible Toolbars"));
    auto* column = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("1351"));
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({QStringLiteral("Toolbar")});
    m_list->setRootIsDecorated(false);
    for (const tagVISIBLEBAR& row : model.Rows()) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, QString::fromLatin1(row.name));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.visible ? Qt::Checked : Qt::Unchecked);
    }
    column->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // A button with the action role raises neither accepted nor rejected, so the window stays open
    // after a click and the button needs its own connection.
    QPushButton* allOn = buttons->addButton(QStringLiteral("All On"), QDialogButtonBox::ActionRole);
    allOn->setObjectName(QStringLiteral("1352"));
    connect(allOn, &QPushButton::clicked, this, &CVisibleToolbarsWindow::AllOn);
    connect(buttons, &QDialogButtonBox::accepted, this, &CVisibleToolbarsWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

void CVisibleToolbarsWindow::AllOn()
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void CVisibleToolbarsWindow::accept()
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_model.Set(i, m_list->topLevelItem(i)->checkState(0) == Qt::Checked);
    // The base class closes the window with the Accepted result, after the model already holds the
    // new marks.
    QDialog::accept();
}
