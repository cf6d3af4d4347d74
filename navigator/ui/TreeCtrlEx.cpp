/*
 * Adds list-like multiple selection to a navigator tree by handling mouse and keyboard itself and
 * setting the selected state item by item. The caret is Qt's current item and is moved separately
 * from the selection, while m_anchor remembers where a Shift range begins. A press on an
 * unselected item selects at once, and a press on a selected one waits for the release so that a
 * drag can take the whole selection along. A plain press on the caret's label instead arms a timer
 * that starts label editing unless another left press or a double click cancels it.
 */
#include "navigator/ui/TreeCtrlEx.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : CNavTreeCtrl(parent)
{
    // The control keeps the selected states itself.
    setSelectionMode(QAbstractItemView::MultiSelection);
    m_labelEditTimer.setSingleShot(true);
    QObject::connect(&m_labelEditTimer, &QTimer::timeout, this, [this] { LabelEditTimeout(); });
    // The selection helpers walk visible items only, so a selected item hidden under a collapsed
    // parent would escape ClearSelection and the counts.
    QObject::connect(this, &QTreeWidget::itemCollapsed, this,
                     [this](QTreeWidgetItem* item) { CollapseClearsBelow(item); });
}

// Lists the items from top to bottom with an explicit stack. Siblings are pushed last to first so
// that they pop in display order: with roots A (open, children A1 and A2) and B, the stack B, A
// gives A, then A1, A2 and finally B.
std::vector<QTreeWidgetItem*> CTreeCtrlEx::VisibleItems() const
{
    std::vector<QTreeWidgetItem*> out;
    std::vector<QTreeWidgetItem*> stack;
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        stack.push_back(topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        out.push_back(item);
        if (item->isExpanded())
            for (int i = item->childCount() - 1; i >= 0; --i)
                stack.push_back(item->child(i));
    }
    return out;
}

int CTreeCtrlEx::GetSelectedCount() const
{
    int count = 0;
    for (QTreeWidgetItem* item : VisibleItems())
        count += item->isSelected() ? 1 : 0;
    return count;
}

QTreeWidgetItem* CTreeCtrlEx::GetFirstSelectedItem() const
{
    for (QTreeWidgetItem* item : VisibleItems())
        if (item->isSelected())
            return item;
    return nullptr;
}

// The flag is raised after the test, so the given item itself is never returned. A null item, or
// one inside a collapsed parent, is never met and the result is null. Every call walks the tree
// from the top again.
QTreeWidgetItem* CTreeCtrlEx::GetNextSelectedItem(QTreeWidgetItem* after) const
{
    bool past = false;
    for (QTreeWidgetItem* item : VisibleItems()) {
        if (past && item->isSelected())
            return item;
        past = past || item == after;
    }
    return nullptr;
}

void CTreeCtrlEx::ClearSelection()
{
    for (QTreeWidgetItem* item : VisibleItems())
        if (item->isSelected())
            item->setSelected(false);
}

// The list is not emptied first, so the returned count includes whatever it already held. A null
// exception leaves out nothing.
int CTreeCtrlEx::CollectSelectedItemsExcept(std::vector<QTreeWidgetItem*>& list, QTreeWidgetItem* except) const
{
    for (QTreeWidgetItem* item : VisibleItems())
        if (item->isSelected() && item != except)
            list.push_back(item);
    return static_cast<int>(list.size());
}

// NoUpdate moves the current item without touching the selection, which the callers set on their
// own. A null item clears the caret.
void CTreeCtrlEx::SetCaret(QTreeWidgetItem* item)
{
    selectionModel()->setCurrentIndex(item ? indexFromItem(item) : QModelIndex(), QItemSelectionModel::NoUpdate);
}

// Selects the range and deselects every other visible item, whichever end comes first. With A, B,
// C, D visible, anchor D and item B, the first loop finds start B and end D, so B to D become
// selected and A is cleared. When both ends are the same item, just that one is selected.
bool CTreeCtrlEx::SelectRange(QTreeWidgetItem* anchor, QTreeWidgetItem* item)
{
    const std::vector<QTreeWidgetItem*> visible = VisibleItems();
    QTreeWidgetItem* start = nullptr;
    QTreeWidgetItem* end = nullptr;
    for (QTreeWidgetItem* v : visible) {
        if (v == anchor || v == item) {
            start = v;
            end = v == anchor ? item : anchor;
            break;
        }
    }
    if (!start)
        return false;
    SetCaret(item);
    bool inside = false;
    for (QTreeWidgetItem* v : visible) {
        const bool first = v == start;
        if (first)
            inside = true;
        const bool selected = inside;
        if (v == end)
            inside = false;
        // Items already in the right state are left alone, so they raise no selection change.
        if (v->isSelected() != selected)
            v->setSelected(selected);
    }
    return true;
}

void CTreeCtrlEx::SendSelChanged(QTreeWidgetItem* oldItem, QTreeWidgetItem* newItem)
{
    RouteSelChanged(oldItem, newItem, kTreeActionUnknown);
}

void CTreeCtrlEx::SelectItemByMouse(QTreeWidgetItem* item, Qt::KeyboardModifiers keys, const QPoint&)
{
    if (!item)
        return;
    // The old caret is read before anything moves, because the report at the end names both the
    // old and the new one.
    QTreeWidgetItem* oldCaret = currentItem();
    m_selectionNotify = false;
    if (keys & Qt::ShiftModifier) {
        // The anchor stays put over repeated Shift clicks, so each one draws a new range from the
        // same place. Without an anchor the caret serves, or the clicked item when there is no
        // caret either.
        if (!m_anchor)
            m_anchor = oldCaret ? oldCaret : item;
        SelectRange(m_anchor, item);
    } else if (keys & Qt::ControlModifier) {
        const bool wasSelected = item->isSelected();
        std::vector<QTreeWidgetItem*> others;
        // The other selected items are collected before the caret moves and selected again
        // afterwards, so a Ctrl click changes the clicked item alone.
        CollectSelectedItemsExcept(others, item);
        if (!wasSelected) {
            SetCaret(item);
            item->setSelected(true);
        } else if (!others.empty()) {
            item->setSelected(false);  // the only selected item stays selected
        }
        for (QTreeWidgetItem* other : others)
            other->setSelected(true);
        if (!m_anchor)
            m_anchor = item;
    } else {
        ClearSelection();
        SetCaret(item);
        item->setSelected(true);
        m_anchor = item;
    }
    m_selectionNotify = true;
    SendSelChanged(oldCaret, item);
}

void CTreeCtrlEx::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CNavTreeCtrl::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const TreeHit hit = HitTest(pos);
    QTreeWidgetItem* item = ItemOf(hit.item);
    const Qt::KeyboardModifiers keys = event->modifiers();
    // Only a click without Ctrl or Shift on the label of the item that is already the caret gets
    // here. If several items were selected, the same click reduces them to this one. m_pressed is
    // not set, so this press starts neither a drag nor a deferred selection.
    if (!(keys & (Qt::ControlModifier | Qt::ShiftModifier)) && m_allowLabelEdit && item && item == currentItem() &&
        (hit.flags & kTreeHitOnLabel) && Handler(item)) {
        m_selectionNotify = false;
        ClearSelection();
        SetCaret(item);
        item->setSelected(true);
        m_selectionNotify = true;
        m_labelEditPending = true;
        // Waiting for the double-click interval lets a second click arrive first and cancel the
        // edit.
        m_labelEditTimer.start(QApplication::styleHints()->mouseDoubleClickInterval());
        event->accept();
        return;
    }
    // The timer may still be running, but its tick does nothing once this flag is down.
    m_labelEditPending = false;
    if (item && (hit.flags & kTreeHitOnItem)) {
        setFocus();
        m_pressed = item;
        m_pressItem = item;
        m_pressPos = pos;
        if (!item->isSelected()) {
            SelectItemByMouse(item, keys, pos);
            m_deferredSelection = false;
        } else {
            m_deferredSelection = true;  // a drag of several selected items keeps them
        }
        event->accept();
        return;
    }
    // The expand button and the empty area: the control's own handling.
    QTreeView::mousePressEvent(event);
}

void CTreeCtrlEx::mouseReleaseEvent(QMouseEvent* event)
{
    // The selection put off by the press happens now, with the keys held at release. It has to run
    // before m_pressed is cleared below.
    if (m_deferredSelection && m_pressed)
        SelectItemByMouse(m_pressed, event->modifiers(), event->position().toPoint());
    m_deferredSelection = false;
    m_pressed = nullptr;
    if (IsDragging() && event->button() == Qt::LeftButton) {
        DragRelease(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    m_pressItem = nullptr;
    QTreeView::mouseReleaseEvent(event);
}

void CTreeCtrlEx::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed && (event->buttons() & Qt::LeftButton)) {
        const QPoint d = event->position().toPoint() - m_pressPos;
        // Moving farther than the start distance along either axis is enough. With a distance of
        // 10, a move of 10 pixels is still a click and 11 begins a drag.
        if (std::abs(d.x()) > QApplication::startDragDistance() ||
            std::abs(d.y()) > QApplication::startDragDistance()) {
            // Dropping the deferred selection here keeps the release that ends the drag from
            // reducing the selection to one item.
            m_deferredSelection = false;
            QTreeWidgetItem* item = m_pressed;
            m_pressed = nullptr;
            m_pressItem = nullptr;
            BeginDrag(item, event->position().toPoint());
            event->accept();
            return;
        }
    }
    CNavTreeCtrl::mouseMoveEvent(event);
}

void CTreeCtrlEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_labelEditPending = false;
    m_labelEditTimer.stop();
    CNavTreeCtrl::mouseDoubleClickEvent(event);
}

void CTreeCtrlEx::LabelEditTimeout()
{
    m_labelEditTimer.stop();
    if (m_labelEditPending)
        StartLabelEdit(currentItem());
    m_labelEditPending = false;
}

void CTreeCtrlEx::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    QTreeWidgetItem* caret = currentItem();
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        if (shift) {
            m_selectionNotify = false;
            QTreeView::keyPressEvent(event);
            if (!m_anchor)
                m_anchor = caret;
            // The base class has moved the caret by a page; the range is then set from the anchor
            // to wherever it landed.
            SelectRange(m_anchor, currentItem());
            m_selectionNotify = true;
            SendSelChanged(caret, currentItem());
        } else {
            if (GetSelectedCount() > 1)
                ClearSelection();
            m_selectionAction = kTreeActionByKeyboard;
            QTreeView::keyPressEvent(event);
            m_selectionAction = kTreeActionUnknown;
            if (currentItem())
                currentItem()->setSelected(true);
            m_anchor = currentItem();
        }
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // The target is null at the first or last visible row and when there is no caret, in which
        // case the selection is not extended.
        QTreeWidgetItem* target = caret ? (key == Qt::Key_Up ? itemAbove(caret) : itemBelow(caret)) : nullptr;
        if (shift) {
            if (target) {
                m_selectionNotify = false;
                const bool wasSelected = target->isSelected();
                const bool caretSelected = caret->isSelected();
                SetCaret(target);
                if (!m_anchor)
                    m_anchor = caret;
                // If caret and target are both selected, the caret is moving back over the range.
                // With anchor B and caret D, Shift+Up finds C selected and only deselects D,
                // leaving B and C. In the other cases the range is drawn anew from the anchor.
                if (!wasSelected || !caretSelected)
                    SelectRange(m_anchor, target);
                else
                    caret->setSelected(false);  // moving back into the range shrinks it
                m_selectionNotify = true;
                SendSelChanged(caret, target);
            }
            RouteKeyDown(VirtualKey(*event));
            return;
        }
        if (GetSelectedCount() > 1)
            ClearSelection();
        if (target) {
            m_selectionAction = kTreeActionByKeyboard;
            SetCaret(target);
            ClearSelection();
            target->setSelected(true);
            m_selectionAction = kTreeActionUnknown;
            // Reported directly, since SendSelChanged would give the action as unknown instead of
            // by keyboard.
            RouteSelChanged(caret, target, kTreeActionByKeyboard);
        }
        // A move without Shift brings the anchor along, so the next Shift range starts from here.
        m_anchor = currentItem();
        return;
    }
    CNavTreeCtrl::keyPressEvent(event);
}

void CTreeCtrlEx::OnCaretChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    // Selections the control makes itself are told once it has made them.
    (void)current;
    (void)previous;
}

// The children are passed on, not the collapsed item, which remains visible and may stay selected.
void CTreeCtrlEx::CollapseClearsBelow(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        ClearSelectionBelow(item->child(i));
}
