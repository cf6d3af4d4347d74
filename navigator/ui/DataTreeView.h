// The Data tab: shows the Data tree's items with their images, draws each label grey and then
// its name part over it in the text colour, gives the item's tip only while the cursor rests on
// its icon, and passes expansions, clicks, double clicks, right clicks and selection moves to the
// items' handlers with the toolkit-free tree as their tree.
#pragma once

#include <QTreeWidget>

#include "navigator/DataTree.h"
#include "navigator/NavItemTree.h"

class CDataTreeView : public QTreeWidget {
public:
    CDataTreeView(CNavDataTree& data, CNavItemTree& items, QWidget* parent = nullptr);

    // Shows the items as they are now.
    void Rebuild();
    // Rebuilds when the tree changed since it was last shown.
    void Sync();
    static TreeItem ItemOf(const QTreeWidgetItem* row);
    QTreeWidgetItem* RowOf(TreeItem item) const;
    // Where a point (viewport coordinates) lies on its row, as the handlers read it.
    TreeHit HitTest(const QPoint& at) const;
    // The tip at a point: the item's tip over its icon only, else none.
    QString TipAt(const QPoint& at) const;
    // The text drawn in the text colour over the grey label (empty: the label stays wholly grey).
    QString NormalPart(const QTreeWidgetItem* row, bool selected) const;

    // Opens the in-place editor on the row when the item's handler lets it (an item without
    // handler refuses); the edit ends in the handler, whose text the row then shows.
    bool StartLabelEdit(QTreeWidgetItem* row);

    // --- drag: an item whose handler agrees (never a root) is dragged onto another item of the
    // tree (its handler's drop) or over the drawing view (the dragged handler's view operation).
    void SetDrawingView(QWidget* view) { m_drawingView = view; }
    bool IsDragging() const { return m_dragged != nullptr; }
    TreeItem DropTarget() const { return m_dropTarget; }
    // The steps a mouse takes, by global position (the mouse events call them).
    bool BeginDrag(QTreeWidgetItem* row);
    void DragMove(const QPoint& global);
    void DragRelease(const QPoint& global);
    void EndDrag();

protected:
    bool viewportEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class LabelDelegate;
    void AddRows(QTreeWidgetItem* parent, TreeItem item);
    void OnExpanded(QTreeWidgetItem* row, bool expanded);
    void OnCurrentChanged(QTreeWidgetItem* current);
    void AfterEvent();
    void OnItemChanged(QTreeWidgetItem* row);

    CNavDataTree& m_data;
    CNavItemTree& m_items;
    uint64_t m_shown = ~uint64_t(0);
    bool m_building = false;
    bool m_byMouse = false;
    QWidget* m_drawingView = nullptr;
    TreeItem m_dragged = nullptr;
    TreeItem m_dropTarget = nullptr;
    QPoint m_pressAt;
    bool m_pressed = false;
    TreeItem m_editing = nullptr;
};
