// A list whose rows and a tree whose child items can be dragged onto another tree or a list
// (layers between the mapping dialogs' controls). The entry under the cursor in the target is
// highlighted, a target tree scrolls while the cursor rests near its top or bottom edge, and the
// drop goes to virtual operations that the dialogs fill in. Each control owns its scroll timer.
#pragma once

#include <QIcon>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>

class CDragDropTreeCtrl;

// A dragged tree item as a list receives it.
struct DraggedTreeItem {
    QString text;  // at most 255 characters
    QIcon image;
    QIcon selectedImage;
};

// What the two controls share while they drag: the target under the cursor and its highlight,
// and the scrolling of a target tree.
class CDragScroller {
public:
    CDragScroller();
    // Scrolls the tree one line a tick in the direction (-1 up, 1 down); 0 stops.
    void Follow(QTreeWidget* tree, int direction);
    void Stop();
    bool Scrolling() const { return m_scrolling; }
    int Direction() const { return m_up ? -1 : 1; }
    const QTimer& Timer() const { return m_timer; }
    // One tick of the timer.
    void Step();

private:
    QTimer m_timer;
    QTreeWidget* m_tree = nullptr;
    bool m_up = false;
    bool m_scrolling = false;
};

class CDragDropListCtrl : public QListWidget {
public:
    explicit CDragDropListCtrl(QWidget* parent = nullptr);
    ~CDragDropListCtrl() override;

    // Deletes all rows.
    virtual void ResetItems();
    // A tree's item dropped onto this list.
    virtual void AcceptTreeItem(const DraggedTreeItem& item, QTreeWidget& source);
    // A drag of this list ended over a tree, or over a list (this one included).
    virtual void DropOnTree(QTreeWidget& target);
    virtual void DropOnList(QListWidget& target);

    bool IsDragging() const { return m_dragging; }
    int DraggedRow() const { return m_draggedRow; }
    QTreeWidgetItem* HighlightedTreeItem() const { return m_highlightTree; }
    CDragScroller& Scroller() { return m_scroller; }
    // The rows are about to be rebuilt: the drag forgets the items it points at.
    void ForgetItems();
    // Starts a drag of the row (no row: none).
    bool BeginRowDrag(int row);
    void DragMove(const QPoint& global);
    void DragRelease(const QPoint& global);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_dragging = false;
    int m_draggedRow = -1;
    int m_highlightRow = -1;
    QTreeWidgetItem* m_highlightTree = nullptr;
    QTreeWidget* m_highlightTreeOwner = nullptr;
    QWidget* m_target = nullptr;
    QPoint m_pressPos;
    int m_pressRow = -1;
    CDragScroller m_scroller;
};

class CDragDropTreeCtrl : public QTreeWidget {
public:
    explicit CDragDropTreeCtrl(QWidget* parent = nullptr);
    ~CDragDropTreeCtrl() override;

    virtual void DropOnTree(QTreeWidget& target);
    virtual void DropOnList(QListWidget& target);
    // A drag that ended over this tree itself; the base does nothing.
    virtual void DropOnItself();

    // Options: highlight and scroll over other trees; over itself; delete the dragged item
    // after a drop onto another tree. All off at first.
    bool dropOntoOthers = false;
    bool dropWithin = false;
    bool move = false;
    // The image that items dropped into this tree get.
    QIcon dropImage;

    bool IsDragging() const { return m_dragging; }
    QTreeWidgetItem* DraggedItem() const { return m_dragging ? m_dragged : nullptr; }
    QTreeWidgetItem* HighlightedTreeItem() const { return m_highlightTree; }
    int HighlightedListRow() const { return m_highlightRow; }
    CDragScroller& Scroller() { return m_scroller; }
    // The items are about to be rebuilt (this tree's or a target's): the drag forgets them.
    void ForgetItems();
    // Starts a drag of the item; a root item is never dragged.
    bool BeginItemDrag(QTreeWidgetItem* item);
    void DragMove(const QPoint& global);
    void DragRelease(const QPoint& global);
    // Expands every root item ("Expand All") or collapses them.
    void ExpandRoots(bool expand);

protected:
    // The dragged item while its drop is handed out (the drag itself has ended).
    QTreeWidgetItem* DropSource() const { return m_dragged; }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    DraggedTreeItem ReadDragged() const;
    void ClearTargetHighlight();

    bool m_dragging = false;
    QTreeWidgetItem* m_dragged = nullptr;
    QTreeWidgetItem* m_highlightTree = nullptr;
    QTreeWidget* m_highlightTreeOwner = nullptr;
    int m_highlightRow = -1;
    QListWidget* m_highlightList = nullptr;
    QWidget* m_target = nullptr;
    QPoint m_pressPos;
    QTreeWidgetItem* m_pressItem = nullptr;
    CDragScroller m_scroller;
};
