/*
 * Shows a model's title and name/value rows in a two-column tree and copies its text to the
 * clipboard. Refresh compares revision numbers, so it has to be called after a model change;
 * nothing here listens for one. The model is held by reference and must outlive the widget.
 */
#include "view/ui/PropertiesBarView.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "view/ItemQuery.h"

CPropertiesBarView::CPropertiesBarView(CPropertiesBarModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    m_tree->setRootIsDecorated(false);
    m_tree->header()->setStretchLastSection(true);
    layout->addWidget(m_tree);
    // The right button copies every row as plain text.
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* copy = menu.addAction(QStringLiteral("&Copy to Clipboard"));
        // The position is relative to the tree's viewport, not to this widget. Dismissing the menu
        // returns null, which matches no action.
        if (menu.exec(m_tree->viewport()->mapToGlobal(at)) == copy)
            CopyToClipboard();
    });
    Refresh();
}

bool CPropertiesBarView::Refresh()
{
    if (m_model.Revision() == m_revision)
        return false;
    m_revision = m_model.Revision();
    // The pane that holds the view takes this title.
    setWindowTitle(QString::fromStdString(m_model.Title()));
    // clear() deletes the old items; the new ones belong to the tree.
    m_tree->clear();
    for (const tagPROPERTYROW& row : m_model.Rows())
        new QTreeWidgetItem(m_tree, {QString::fromStdString(row.name), QString::fromStdString(row.value)});
    return true;
}

void CPropertiesBarView::CopyToClipboard() const
{
    const std::string text = m_model.ClipboardText();
    // With no text, the clipboard keeps what it held.
    if (!text.empty())
        QApplication::clipboard()->setText(QString::fromStdString(text));
}
