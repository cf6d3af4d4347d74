/*
 * Shows the rows of a CNavStackupTree as Qt items and hands right clicks and edited values back to
 * that tree, which owns the data. Rebuild recreates the items and refills two maps, row to item
 * and item to row, so an item pointer must not be kept across it. After each call that may change
 * the tree, Sync compares revisions and rebuilds only when they differ.
 */
#include "navigator/ui/StackupTreeView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>

CStackupTreeView::CStackupTreeView(CNavStackupTree& tree, QWidget* parent) : QTreeWidget(parent), m_tree(tree)
{
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    setContextMenuPolicy(Qt::CustomContextMenu);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { OnContextMenu(at); });
    connect(this, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { OnItemChanged(item, column); });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) { StartEdit(item); });
    // Open and closed states are stored in the row itself, because a rebuild deletes the items and
    // AddItems restores the state from the row.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (CNavStackupTree::Row r = RowOf(item); r && !m_building)
            r->expanded = true;
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (CNavStackupTree::Row r = RowOf(item); r && !m_building)
            r->expanded = false;
    });
    Rebuild();
}

CNavStackupTree::Row CStackupTreeView::RowOf(const QTreeWidgetItem* item) const
{
    const auto it = m_rows.find(item);
    return it == m_rows.end() ? nullptr : it->second;
}

QTreeWidgetItem* CStackupTreeView::ItemOf(CNavStackupTree::Row row) const
{
    const auto it = m_items.find(row);
    return it == m_items.end() ? nullptr : it->second;
}

void CStackupTreeView::AddItems(QTreeWidgetItem* parent, CNavStackupTree::Row row)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, QString::fromStdString(row->label));
    item->setText(1, QString::fromStdString(row->value));
    item->setIcon(0, style()->standardIcon(row->image == 86 ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
    if (m_tree.CanEdit(row))
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_rows[item] = row;
    m_items[row] = item;
    for (auto& child : row->children)
        AddItems(item, child.get());
    item->setExpanded(row->expanded);
}

void CStackupTreeView::Rebuild()
{
    // While this is set, itemChanged and the expansion signals raised by filling the items are
    // ignored. Otherwise they would be taken for user edits and clicks.
    m_building = true;
    clear();
    m_rows.clear();
    m_items.clear();
    for (auto& root : m_tree.Roots())
        AddItems(nullptr, root.get());
    if (QTreeWidgetItem* selected = ItemOf(m_tree.Selected())) {
        setCurrentItem(selected);
        scrollToItem(selected);
    }
    m_shown = m_tree.Revision();
    m_building = false;
    // This comes last because StartEdit finds the row through the refilled maps. ItemOf gives null
    // when the row has no item, and then no editor opens.
    if (QTreeWidgetItem* edit = ItemOf(m_tree.TakeEditRequest()))
        StartEdit(edit);
}

void CStackupTreeView::Sync()
{
    if (m_tree.Revision() != m_shown)
        Rebuild();
}

bool CStackupTreeView::StartEdit(QTreeWidgetItem* item)
{
    CNavStackupTree::Row row = RowOf(item);
    if (!row || !m_tree.CanEdit(row))
        return false;
    setCurrentItem(item, 1);
    editItem(item, 1);
    return true;
}

void CStackupTreeView::keyPressEvent(QKeyEvent* event)
{
    // When F2 finds no editable row, the key goes on to the base class like any other.
    if (event->key() == Qt::Key_F2 && state() != QAbstractItemView::EditingState && StartEdit(currentItem()))
        return;
    QTreeWidget::keyPressEvent(event);
}

void CStackupTreeView::OnContextMenu(const QPoint& at)
{
    CNavStackupTree::Row row = RowOf(itemAt(at));
    if (!row)
        return;
    const QPoint global = viewport()->mapToGlobal(at);
    const bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    m_tree.OnContextMenu(row, global.x(), global.y(), shift);
    Sync();
}

void CStackupTreeView::OnItemChanged(QTreeWidgetItem* item, int column)
{
    if (m_building || column != 1)
        return;
    CNavStackupTree::Row row = RowOf(item);
    // Committing an unchanged text stops here, so the tree sees no edit and its revision is not
    // touched.
    if (!row || row->value == item->text(1).toStdString())
        return;
    m_tree.EndEdit(row, item->text(1).toStdString());
    // Sync may delete the item that was just edited, so item must not be used after this call.
    Sync();
}
