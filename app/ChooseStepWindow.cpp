/*
 * Offers the model's entries in a list and reports the picked row back to it. OK, a double click
 * and the default button all ask the model's OnOK, which can keep the dialog open. Cancelling
 * tells the model before the dialog ends.
 */
#include "app/ChooseStepWindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CChooseStepWindow::CChooseStepWindow(CChooseStep& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CChooseStep::kCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // 287 x 145 dialog units of the 8-point dialog font.
    resize(431, 236);
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    // The list mode of a list view: entries run down in columns, one selected at a time.
    m_list->setViewMode(QListView::ListMode);
    // Wrapping starts a new column when one is full, and Adjust lays the columns out again when
    // the window is resized.
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows must stay in the order of GetEntries, because the row number is what Select receives:
    // the second entry is 1.
    m_list->setSortingEnabled(false);
    for (const std::string& entry : m_model.GetEntries())
        m_list->addItem(QString::fromStdString(entry));
    // An empty list has no item 0 to select. This runs before the selection signal is connected,
    // so Select is not called for it.
    if (m_list->count() > 0) {
        m_list->setCurrentRow(0);
        m_list->item(0)->setSelected(true);
    }
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_ok->setDefault(true);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = m_list->selectedItems();
        // No selection is passed on as -1.
        m_model.Select(selected.isEmpty() ? -1 : m_list->row(selected.front()));
    });
    connect(m_ok, &QPushButton::clicked, this, &CChooseStepWindow::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &CChooseStepWindow::reject);
    // A double click anywhere in the list is OK.
    m_list->viewport()->installEventFilter(this);
    m_list->setFocus();
}

// When the model refuses, the window stays open for another choice.
void CChooseStepWindow::OnOK()
{
    if (m_model.OnOK())
        accept();
}

// Escape and the window's close button come here as well as Cancel, so OnCancel is not missed.
void CChooseStepWindow::reject()
{
    m_model.OnCancel();
    QDialog::reject();
}

bool CChooseStepWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A scrolling widget gets its mouse events on the viewport, so the filter sits there and not
    // on the list. Returning true keeps the double click from the list itself.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        OnOK();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool CQtStepChoiceWindow::ShowChooseStep(CChooseStep& model)
{
    CChooseStepWindow window(model, m_parent);
    // An accepted dialog is not enough: the model must also report OK.
    return window.exec() == QDialog::Accepted && model.IsOK();
}
