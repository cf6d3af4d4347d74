// The DXF import's destination layer tree: the layers with the DXF layer names mapped onto them.
// A name row is dragged onto another layer (or one of its names) to move it, or onto a list to
// unmap it; the view shows the toolkit-free tree again after each change.
#pragma once

#include <QTreeWidget>

#include "navigator/DestLayerTree.h"

class QListWidget;

class CDestLayerTreeView : public QTreeWidget {
public:
    CDestLayerTreeView(CDestLayerTree& tree, QWidget* parent = nullptr);

    // Shows the layers open, the first one scrolled into view.
    void Rebuild();
    // A list a name may be dropped on to unmap it.
    void SetRemoveList(QListWidget* list) { m_removeList = list; }
    CDestLayerTree::tagPLACE PlaceOf(const QTreeWidgetItem* row) const;
    // The drop of a dragged row at a global point: onto a row of this tree, or onto the list.
    bool DropAt(const CDestLayerTree::tagPLACE& dragged, const QPoint& global);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CDestLayerTree& m_tree;
    QListWidget* m_removeList = nullptr;
    CDestLayerTree::tagPLACE m_dragged;
    bool m_dragging = false;
    QPoint m_pressAt;
};
