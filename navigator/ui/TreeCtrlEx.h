// A navigator tree in which several items can be selected at once, as in a list: Ctrl-click adds
// or removes one item, Shift-click and Shift with the arrow and page keys select a range of
// visible items, a plain click selects one. A click on the label of the sole selected caret item
// starts label editing once the double-click time has passed without a second click.
#pragma once

#include <QTimer>
#include <vector>

#include "navigator/ui/NavTreeCtrl.h"

class CTreeCtrlEx : public CNavTreeCtrl {
public:
    explicit CTreeCtrlEx(QWidget* parent = nullptr);

    // Visible items: those reached from the first root without entering collapsed parents.
    int GetSelectedCount() const;
    QTreeWidgetItem* GetFirstSelectedItem() const;
    QTreeWidgetItem* GetNextSelectedItem(QTreeWidgetItem* item) const;
    void ClearSelection();
    // Appends every selected visible item but the given one; the list's count.
    int CollectSelectedItemsExcept(std::vector<QTreeWidgetItem*>& list, QTreeWidgetItem* except) const;
    // Selects the visible items from the one met first to the other; false when neither is visible.
    bool SelectRange(QTreeWidgetItem* anchor, QTreeWidgetItem* item);
    void SelectItemByMouse(QTreeWidgetItem* item, Qt::KeyboardModifiers keys, const QPoint& point);

    QTreeWidgetItem* Anchor() const { return m_anchor; }
    bool LabelEditPending() const { return m_labelEditPending; }
    const QTimer& LabelEditTimer() const { return m_labelEditTimer; }
    // The label-edit timer's tick.
    void LabelEditTimeout();
    // Whether a click on the caret's label may start an edit.
    void SetLabelEditing(bool on) { m_allowLabelEdit = on; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void OnCaretChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) override;

private:
    std::vector<QTreeWidgetItem*> VisibleItems() const;
    void SetCaret(QTreeWidgetItem* item);
    void SendSelChanged(QTreeWidgetItem* oldItem, QTreeWidgetItem* newItem);
    void CollapseClearsBelow(QTreeWidgetItem* item);

    bool m_deferredSelection = false;
    QTreeWidgetItem* m_pressed = nullptr;
    QTreeWidgetItem* m_anchor = nullptr;
    bool m_selectionNotify = true;
    bool m_labelEditPending = false;
    bool m_allowLabelEdit = true;
    QTimer m_labelEditTimer;
};
