/*
 * Mirrors the shape tree model in a tree widget and sends selection, key commands and label edits
 * back to it. Items hold a path of child indexes instead of a node pointer, and NodeOf walks the
 * model along that path when a node is needed. Reshow rebuilds all items, so it has to follow
 * every change in the model's structure, and item pointers do not survive it. m_showing mutes the
 * widget's own signals while items are filled.
 */
#include "commands/edit/ui/ApShapeTreeView.h"

#include <QKeyEvent>
#include <QStyle>
#include <functional>

#include "view/ui/ItemIcons.h"

namespace {

// An item's path of child indexes from its root: the model's nodes are found anew after every
// change instead of being held.
constexpr int kPathRole = Qt::UserRole;

// The path {2, 0, 1} means the third root, its first child and that child's second child.
QList<QVariant> PathOf(const std::vector<int>& path)
{
    QList<QVariant> out;
    for (int i : path)
        out.push_back(i);
    return out;
}

}  // namespace

CApShapeTreeCtrl::CApShapeTreeCtrl(CApShapeTree& model, QWidget* parent) : QTreeWidget(parent), m_model(model)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Shape roots may be dragged; nothing here takes a drop.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // clear in Reshow can change the current item; unmuted, that would overwrite the model's
        // selection before Reshow had looked it up.
        if (!m_showing)
            m_model.SelectionChanged(NodeOf(item));
    });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { ItemEdited(item); });
    Reshow();
}

void CApShapeTreeCtrl::Reshow()
{
    m_showing = true;
    clear();
    QTreeWidgetItem* current = nullptr;
    const QIcon dcodeIcon = style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon propertyIcon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    std::vector<int> path;
    std::function<void(const CApShapeTree::Node&, QTreeWidgetItem*)> add = [&](const CApShapeTree::Node& node,
                                                                               QTreeWidgetItem* item) {
        item->setText(0, QString::fromStdString(node.text));
        item->setData(0, kPathRole, PathOf(path));
        item->setIcon(0, node.icon == -1 ? dcodeIcon : node.icon == -2 ? propertyIcon : ApertureShapeIcon(node.icon));
        if (node.kind == CApShapeTree::kRotation)
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        // A new QTreeWidgetItem is draggable by default, so the flag has to be cleared as well as
        // set.
        item->setFlags(m_model.CanDrag(&node) ? item->flags() | Qt::ItemIsDragEnabled
                                               : item->flags() & ~Qt::ItemIsDragEnabled);
        if (&node == m_model.Selected())
            current = item;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            // One path vector serves the whole recursion: it must name the child before add stores
            // it, and be back at the parent's path for the next sibling.
            path.push_back(static_cast<int>(i));
            add(*node.children[i], new QTreeWidgetItem(item));
            path.pop_back();
        }
    };
    const auto& roots = m_model.Roots();
    for (std::size_t r = 0; r < roots.size(); ++r) {
        path = {static_cast<int>(r)};
        add(*roots[r], new QTreeWidgetItem(this));
    }
    expandAll();
    if (current)
        setCurrentItem(current);
    m_showing = false;
}

// The range checks catch a path that has run off a shrunken tree, but a path is only a position:
// after root 0 is removed, {2} leads to the former root 3 until Reshow renumbers the items.
CApShapeTree::Node* CApShapeTreeCtrl::NodeOf(const QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    const QList<QVariant> path = item->data(0, kPathRole).toList();
    if (path.isEmpty())
        return nullptr;
    const auto& roots = m_model.Roots();
    const int r = path[0].toInt();
    if (r < 0 || r >= static_cast<int>(roots.size()))
        return nullptr;
    CApShapeTree::Node* node = roots[static_cast<std::size_t>(r)].get();
    for (qsizetype i = 1; i < path.size(); ++i) {
        const int c = path[i].toInt();
        if (c < 0 || c >= static_cast<int>(node->children.size()))
            return nullptr;
        node = node->children[static_cast<std::size_t>(c)].get();
    }
    return node;
}

QTreeWidgetItem* CApShapeTreeCtrl::ItemOf(const CApShapeTree::Node* node) const
{
    if (!node)
        return nullptr;
    // The iterator takes a non-const tree, hence the cast; nothing is changed.
    for (QTreeWidgetItemIterator it(const_cast<CApShapeTreeCtrl*>(this)); *it; ++it)
        if (NodeOf(*it) == node)
            return *it;
    return nullptr;
}

void CApShapeTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key() == Qt::Key_Delete   ? CApShapeTree::kKeyDelete
                    : event->key() == Qt::Key_Insert ? CApShapeTree::kKeyInsert
                                                     : 0;
    // With no current item the model is handed null. Both outcomes rebuild the tree and keep the
    // key from the base class.
    if (key && m_model.KeyDown(NodeOf(currentItem()), key)) {
        Reshow();
        return;
    }
    if (key) {
        Reshow();  // a refused deletion leaves the tree as it was
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CApShapeTreeCtrl::ItemEdited(QTreeWidgetItem* item)
{
    if (m_showing)
        return;
    CApShapeTree::Node* node = NodeOf(item);
    if (!node || !m_model.CanEditLabel(node))
        return;
    m_model.EndLabelEdit(node, item->text(0).toStdString());
    // setText emits itemChanged, which would bring this method straight back in.
    m_showing = true;
    item->setText(0, QString::fromStdString(node->text));  // a refused text goes back
    m_showing = false;
}
