// The tree from which every navigator tree derives: each item carries a handler
// (CTreeItemEventHandler) that the tree owns, and every mouse, key, label edit, expand, selection
// and drag event goes to the handler of the item concerned. While an item is dragged the tree
// highlights the drop target, asks the handlers' drop operations and scrolls itself while the
// cursor rests near its top or bottom edge.
#pragma once

#include <QTimer>
#include <QTreeWidget>

#include "navigator/TreeItemEventHandler.h"

class CNavTreeCtrl : public QTreeWidget, public INavTree {
public:
    explicit CNavTreeCtrl(QWidget* parent = nullptr);
    ~CNavTreeCtrl() override;

    // --- items and their handlers
    static QTreeWidgetItem* ItemOf(TreeItem item) { return static_cast<QTreeWidgetItem*>(item); }
    static TreeItem Handle(QTreeWidgetItem* item) { return item; }
    CTreeItemEventHandler* Handler(QTreeWidgetItem* item) const;
    // The tree takes the handler (null: an item that ignores every event).
    void SetHandler(QTreeWidgetItem* item, CTreeItemEventHandler* handler);
    // Removes every item with its handler.
    void DeleteAllItems();

    // --- INavTree
    TreeItem Caret() const override { return currentItem(); }
    TreeItem ParentOf(TreeItem item) const override;
    TreeItem FirstChildOf(TreeItem item) const override;
    std::string TextOf(TreeItem item) const override;
    void SetTextOf(TreeItem item, const std::string& text) override;
    CTreeItemEventHandler* HandlerOf(TreeItem item) const override { return Handler(ItemOf(item)); }
    TreeItem InsertItem(TreeItem parent, const std::string& text, CTreeItemEventHandler* handler) override;
    void RemoveBranch(TreeItem item, bool removeItem) override;
    // Starts editing the label when the item's handler lets it; an item without one refuses.
    void StartLabelEdit(TreeItem item) override;
    void SetHandlerOf(TreeItem item, CTreeItemEventHandler* handler) override { SetHandler(ItemOf(item), handler); }
    bool IsEditingLabel() const { return m_editing != nullptr; }

    // --- branch operations
    // Expands the item and every descendant with children, so that lazy branches load.
    void ExpandBranch(QTreeWidgetItem* item);
    int CountLeaves(QTreeWidgetItem* item) const;
    void ClearSelectionBelow(QTreeWidgetItem* item);
    bool IsItemSelected(QTreeWidgetItem* item) const { return item && item->isSelected(); }
    // True when the tree scrolled.
    bool EnsureItemVisible(QTreeWidgetItem* item);
    bool SelectionEventsSuppressed() const { return m_suppressSelection > 0; }

    // --- drag
    bool IsDragging() const { return m_dragging; }
    QTreeWidgetItem* DraggedItem() const { return m_dragging ? m_dragged : nullptr; }
    QTreeWidgetItem* DropHighlight() const { return m_dropTarget; }
    // Ends a drag in progress without a drop.
    void EndDrag();
    void SetAutoScroll(bool on);
    bool AutoScrolling() const { return m_autoScrolling; }
    int AutoScrollDirection() const { return m_scrollUp ? -1 : 1; }
    const QTimer& AutoScrollTimer() const { return m_autoScrollTimer; }
    // One tick of the auto-scroll timer: one line up or down.
    void AutoScrollStep();
    // The drawing window, over which a dragged item's handler is asked OnDragOverView.
    void SetDrawingView(QWidget* view) { m_drawingView = view; }

    // Where a point (viewport coordinates) hits.
    TreeHit HitTest(const QPoint& pos) const;

    // A right click on no item.
    virtual int OnRClickNowhere(const TreeHit& hit);

protected:
    // Each event in the tree's terms; the multi-selection tree overrides the mouse.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Routing of the notifications.
    int RouteClick(const TreeHit& hit);
    int RouteKeyDown(int key);
    int RouteSelChanged(QTreeWidgetItem* oldItem, QTreeWidgetItem* newItem, int action);
    // Asks the item's handler and starts the drag when it agrees (never for a root).
    bool BeginDrag(QTreeWidgetItem* item, const QPoint& pos);
    void DragMove(const QPoint& global);
    void DragRelease(const QPoint& global);
    // The caret changed without the tree's own notification being suppressed.
    virtual void OnCaretChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    // The key's virtual-key code (letters and digits as themselves).
    static int VirtualKey(const QKeyEvent& event);

    int m_selectionAction = kTreeActionUnknown;
    QPoint m_pressPos;
    QTreeWidgetItem* m_pressItem = nullptr;

private:
    class SuppressSelection;
    class LabelDelegate;
    void OnExpandedOrCollapsed(QTreeWidgetItem* item, bool expanded);
    void EndLabelEdit(QTreeWidgetItem* item, std::optional<std::string> text);
    void SetDropTarget(QTreeWidgetItem* item);

    bool m_dragging = false;
    QTreeWidgetItem* m_dragged = nullptr;
    QTreeWidgetItem* m_dropTarget = nullptr;
    CNavTreeCtrl* m_dropTree = nullptr;  // the tree whose item is drop-highlighted
    QWidget* m_lastWindow = nullptr;
    QWidget* m_drawingView = nullptr;
    QTimer m_autoScrollTimer;
    bool m_scrollUp = false;
    bool m_autoScrolling = false;
    int m_suppressSelection = 0;
    bool m_revertingExpand = false;
    QTreeWidgetItem* m_editing = nullptr;
    bool m_editCommitted = false;
    LabelDelegate* m_delegate = nullptr;
};
