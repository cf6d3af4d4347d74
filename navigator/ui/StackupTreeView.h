// The Stackup tab: the two columns of the toolkit-free stack-up tree, its open rows, the context
// menus of a right click and in-place editing of the value column (double click or F2 on a row
// the tree lets edit; Enter commits, Escape cancels).
#pragma once

#include <QTreeWidget>
#include <cstdint>
#include <unordered_map>

#include "navigator/StackupTree.h"

class CStackupTreeView : public QTreeWidget {
public:
    explicit CStackupTreeView(CNavStackupTree& tree, QWidget* parent = nullptr);

    // Shows the rows as they are now.
    void Rebuild();
    // Rebuilds when the tree changed since it was last shown.
    void Sync();
    CNavStackupTree::Row RowOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* ItemOf(CNavStackupTree::Row row) const;
    // Opens the editor on the value of a row the tree lets edit.
    bool StartEdit(QTreeWidgetItem* item);
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddItems(QTreeWidgetItem* parent, CNavStackupTree::Row row);
    void OnContextMenu(const QPoint& at);
    void OnItemChanged(QTreeWidgetItem* item, int column);

    CNavStackupTree& m_tree;
    std::unordered_map<const QTreeWidgetItem*, CNavStackupTree::Row> m_rows;
    std::unordered_map<CNavStackupTree::Row, QTreeWidgetItem*> m_items;
    uint64_t m_shown = ~uint64_t(0);
    bool m_building = false;
};
