// The Commands tab's tree widget.
#include "navigator/ui/CommandsTreeView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>
#include <QTimer>

CCommandsTreeView::CCommandsTreeView(CCommandsTree& tree, QWidget* parent) : QTreeWidget(parent), m_tree(tree)
{
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::CopyAction);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (tagCMDNODE* n = NodeOf(item))
            m_tree.Run(*n);
    });
    // This signal comes for any change of an item's data, including the texts, icons and flags set
    // by Add. The building flag shuts those out, and the comparison with the node's label drops
    // changes that leave the text as it was.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (m_building)
            return;
        tagCMDNODE* n = NodeOf(item);
        if (n && n->IsMine() && item->text(0).toStdString() != n->label) {
            m_tree.Rename(*n, item->text(0).toStdString());
            // Rebuilt after the editor has closed: the item may not go while it edits.
            QTimer::singleShot(0, this, [this] { Rebuild(); });
        }
    });
    Rebuild();
}

tagCMDNODE* CCommandsTreeView::NodeOf(const QTreeWidgetItem* item)
{
    // The item carries the bare address of its model node and does not own it, so the tree must be
    // rebuilt once the model has removed nodes. An item without the data gives 0, hence null.
    return item ? reinterpret_cast<tagCMDNODE*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

void CCommandsTreeView::Add(QTreeWidgetItem* parent, tagCMDNODE& node)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, QString::fromStdString(node.label));
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
    // What the user can do with a row is decided here. One of the user's own nodes can be renamed
    // and dropped on, and dragged unless it is the root without parent. Of the others, a leaf can
    // only be dragged, and a branch neither dragged nor dropped on.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (node.IsMine()) {
        flags |= Qt::ItemIsEditable | Qt::ItemIsDropEnabled;
        if (node.parent)
            flags |= Qt::ItemIsDragEnabled;
    } else if (!node.branch) {
        flags |= Qt::ItemIsDragEnabled;
    }
    item->setFlags(flags);
    item->setIcon(0, style()->standardIcon(node.branch ? QStyle::SP_DirIcon : QStyle::SP_CommandLink));
    for (auto& c : node.children)
        Add(item, *c);
}

void CCommandsTreeView::Rebuild()
{
    m_building = true;
    clear();
    // Mine() goes in first because the code below opens top item 0.
    Add(nullptr, m_tree.Mine());
    Add(nullptr, m_tree.System());
    Add(nullptr, m_tree.Macros());
    if (QTreeWidgetItem* mine = topLevelItem(0))
        mine->setExpanded(true);
    m_building = false;
}

bool CCommandsTreeView::SyncMacros()
{
    // Not while a label is edited: the item may not go under its editor.
    if (state() == QAbstractItemView::EditingState || !m_tree.RefreshMacrosAfterLoad())
        return false;
    Rebuild();
    return true;
}

QTreeWidgetItem* CCommandsTreeView::ItemOf(const tagCMDNODE* node) const
{
    // Compares node addresses, not labels, so two nodes with the same text are told apart. The
    // iterator wants a non-const widget, though nothing is changed.
    for (QTreeWidgetItemIterator it(const_cast<CCommandsTreeView*>(this)); *it; ++it)
        if (NodeOf(*it) == node)
            return *it;
    return nullptr;
}

bool CCommandsTreeView::DropNode(const tagCMDNODE& dragged, tagCMDNODE& target)
{
    // A null result means the model placed nothing: the tree stays as it is and the user hears a
    // beep. Otherwise the placed node's item is looked up after the rebuild, which deletes the
    // earlier items; scrolling to it also opens its parents.
    const tagCMDNODE* placed = m_tree.Drop(dragged, target);
    if (!placed) {
        QApplication::beep();
        return false;
    }
    Rebuild();
    if (QTreeWidgetItem* item = ItemOf(placed))
        scrollToItem(item);
    return true;
}

void CCommandsTreeView::dropEvent(QDropEvent* event)
{
    // The model moves or copies; the widget's own move is not used.
    tagCMDNODE* dragged = NodeOf(currentItem());
    tagCMDNODE* target = NodeOf(itemAt(event->position().toPoint()));
    // IgnoreAction tells the view that started the drag that no move took place, so it does not
    // remove the dragged row on its own.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (dragged && target)
        DropNode(*dragged, *target);
    else
        QApplication::beep();
}

void CCommandsTreeView::keyPressEvent(QKeyEvent* event)
{
    // Delete is used up here even when no node is current or the model deletes nothing. During an
    // edit it goes to the base class like any other key.
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        if (tagCMDNODE* n = NodeOf(currentItem()); n && m_tree.Delete(*n))
            Rebuild();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CCommandsTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->pos());
    tagCMDNODE* n = NodeOf(item);
    if (!n || !n->IsMine())
        return;
    setCurrentItem(item);
    QMenu menu(this);
    // Entries that do not fit the node stay null: a leaf gets no "Add Branch" and a root no
    // "Delete". The early return on a null choice below is needed for this, as a dismissed menu
    // would otherwise equal one of these null entries.
    QAction* addBranch = n->branch ? menu.addAction(QStringLiteral("Add Branch")) : nullptr;
    QAction* remove = n->parent ? menu.addAction(QStringLiteral("Delete")) : nullptr;
    QAction* rename = menu.addAction(QStringLiteral("Rename"));
    QAction* chosen = menu.exec(event->globalPos());
    if (!chosen)
        return;
    if (chosen == addBranch) {
        if (const tagCMDNODE* added = m_tree.AddBranch(*n)) {
            Rebuild();
            if (QTreeWidgetItem* a = ItemOf(added))
                scrollToItem(a);
        } else {
            QApplication::beep();
        }
    } else if (chosen == remove) {
        if (m_tree.Delete(*n))
            Rebuild();
    } else if (chosen == rename) {
        // Only opens the editor; the new text arrives later through the itemChanged connection,
        // which renames the node.
        editItem(item);
    }
}

void CCommandsTreeView::showEvent(QShowEvent* event)
{
    // The macros are read again each time the tab is shown, and the rows are rebuilt before the
    // base class handles the event, so the items point at the refreshed nodes.
    m_tree.RefreshMacros();
    Rebuild();
    QTreeWidget::showEvent(event);
}
