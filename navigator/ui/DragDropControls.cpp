/*
 * Carries out drags between lists and trees by hand: a control grabs the mouse, follows the cursor
 * with DragMove and acts in DragRelease according to the widget under it. The target row is
 * highlighted by swapping its background, and CDragScroller scrolls a tree by timer while the
 * cursor stays in a scroll zone. During a drag the controls hold bare pointers to rows, so code
 * that deletes rows in mid-drag has to call ForgetItems. The DropOn methods decide what a drop
 * does; several are empty here.
 */
#include "navigator/ui/DragDropControls.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include "navigator/ui/DragSupport.h"

namespace {

// Two roles are in use: this one flags a highlighted item and the next one holds its own
// background.
constexpr int kDropHighlightRole = Qt::UserRole + 11;

// The drop highlight of a tree item or list row: the highlight colour behind it, the item's own
// background kept aside meanwhile.
template <typename Item>
void MarkDropTarget(Item* item, bool on)
{
    if (!item)
        return;
    if (on) {
        // Marking twice would store the highlight colour as the item's own background, and it
        // could never be restored.
        if (item->data(kDropHighlightRole).toBool())
            return;
        item->setData(kDropHighlightRole, true);
        item->setData(kDropHighlightRole + 1, item->background());
        item->setBackground(QApplication::palette().highlight());
    } else if (item->data(kDropHighlightRole).toBool()) {
        // Only a flagged item is restored, so unmarking one that was never marked changes nothing.
        // Both roles are emptied afterwards.
        item->setData(kDropHighlightRole, QVariant());
        item->setBackground(item->data(kDropHighlightRole + 1).template value<QBrush>());
        item->setData(kDropHighlightRole + 1, QVariant());
    }
}

// The same for tree items, whose data and background calls take a column and so do not fit the
// template. Null is accepted, which lets callers pass the result of itemAt straight in.
void MarkTreeItem(QTreeWidgetItem* item, bool on)
{
    if (!item)
        return;
    if (on) {
        if (item->data(0, kDropHighlightRole).toBool())
            return;
        item->setData(0, kDropHighlightRole, true);
        item->setData(0, kDropHighlightRole + 1, item->background(0));
        item->setBackground(0, QApplication::palette().highlight());
    } else if (item->data(0, kDropHighlightRole).toBool()) {
        item->setData(0, kDropHighlightRole, QVariant());
        item->setBackground(0, item->data(0, kDropHighlightRole + 1).value<QBrush>());
        item->setData(0, kDropHighlightRole + 1, QVariant());
    }
}

}  // namespace

// --- scrolling

CDragScroller::CDragScroller()
{
    m_timer.setInterval(DragSupport::kScrollIntervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Step(); });
}

// Called with each mouse move: a negative direction scrolls up, a positive one down, and zero or
// no tree stops.
void CDragScroller::Follow(QTreeWidget* tree, int direction)
{
    if (!tree || direction == 0) {
        Stop();
        return;
    }
    m_tree = tree;
    m_up = direction < 0;
    m_scrolling = true;
    // A running timer is left alone; restarting it with each move would put off the next step for
    // as long as the mouse keeps moving.
    if (!m_timer.isActive())
        m_timer.start();
}

void CDragScroller::Stop()
{
    m_timer.stop();
    m_scrolling = false;
    m_tree = nullptr;
}

void CDragScroller::Step()
{
    if (!m_scrolling || !m_tree)
        return;
    QScrollBar* bar = m_tree->verticalScrollBar();
    // One single step per tick; the scroll bar stops by itself at either end.
    bar->triggerAction(m_up ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    m_tree->viewport()->update();
}

// --- the list

CDragDropListCtrl::CDragDropListCtrl(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
}

// A control destroyed in mid-drag gives the mouse back first.
CDragDropListCtrl::~CDragDropListCtrl()
{
    m_scroller.Stop();
    if (m_dragging)
        releaseMouse();
}

void CDragDropListCtrl::ResetItems() { clear(); }
// Called by the tree's DropOnList, which deletes the dragged item right after; the argument holds
// copies of its text and icon.
void CDragDropListCtrl::AcceptTreeItem(const DraggedTreeItem&, QTreeWidget&) {}
void CDragDropListCtrl::DropOnTree(QTreeWidget&) {}
void CDragDropListCtrl::DropOnList(QListWidget&) {}

// Drops the pointers without unmarking anything, because the rows may already be deleted and
// touching them would be an access to freed memory.
void CDragDropListCtrl::ForgetItems()
{
    m_highlightTree = nullptr;
    m_highlightTreeOwner = nullptr;
    m_highlightRow = -1;
}

// Returns false, with nothing changed, for a row outside 0 to count() - 1.
bool CDragDropListCtrl::BeginRowDrag(int row)
{
    if (row < 0 || row >= count())
        return false;
    m_draggedRow = row;
    m_dragging = true;
    m_highlightTree = nullptr;
    m_highlightTreeOwner = nullptr;
    m_highlightRow = -1;
    // The drag starts over the list itself, so the first DragMove sees a change of target only
    // once the cursor has left it.
    m_target = this;
    // The row's icon becomes the cursor, with its centre (8, 8) as the hot spot. A row without an
    // icon gets a transparent picture.
    QPixmap image = item(row)->icon().pixmap(16, 16);
    if (image.isNull()) {
        image = QPixmap(16, 16);
        image.fill(Qt::transparent);
    }
    // With the mouse grabbed, moves and the release arrive here even when the cursor is over
    // another widget.
    grabMouse(QCursor(image, 8, 8));
    return true;
}

void CDragDropListCtrl::DragMove(const QPoint& global)
{
    QWidget* target = DragSupport::ControlAt(global);
    if (target != m_target) {
        // Unmarks the row only if it belongs to the widget being left.
        if (m_highlightTree && m_highlightTreeOwner == m_target)
            MarkTreeItem(m_highlightTree, false);
        m_highlightTree = nullptr;
        m_highlightTreeOwner = nullptr;
        m_target = target;
    }
    if (QTreeWidget* tree = DragSupport::AsTree(target)) {
        const QPoint at = tree->viewport()->mapFromGlobal(global);
        // Zone and hit are both worked out in viewport coordinates. Away from the scroll zones the
        // direction is 0, which stops the scrolling.
        m_scroller.Follow(tree, DragSupport::ScrollZone(at.y(), tree->viewport()->height()));
        QTreeWidgetItem* hit = tree->itemAt(at);
        // Repainting happens only when the row changes. Over empty space the hit is null, so the
        // old row is unmarked and none is marked.
        if (hit != m_highlightTree) {
            MarkTreeItem(m_highlightTree, false);
            MarkTreeItem(hit, true);
            m_highlightTree = hit;
            m_highlightTreeOwner = tree;
        }
    }
}

void CDragDropListCtrl::DragRelease(const QPoint& global)
{
    if (!m_dragging)
        return;
    // The drag ends and the mouse is free before the drop method runs, so that method may open a
    // window.
    m_dragging = false;
    releaseMouse();
    QWidget* target = DragSupport::ControlAt(global);
    if (QTreeWidget* tree = DragSupport::AsTree(target))
        DropOnTree(*tree);
    else if (QListWidget* list = DragSupport::AsList(target))
        DropOnList(*list);
    // The highlight lasts until the drop method is done, so that it can read the target from
    // m_highlightTree. If it deletes that row, it must call ForgetItems, or this line would touch
    // a dead pointer.
    if (m_highlightTree)
        MarkTreeItem(m_highlightTree, false);
    m_highlightTree = nullptr;
    m_highlightTreeOwner = nullptr;
    m_scroller.Stop();
}

void CDragDropListCtrl::mousePressEvent(QMouseEvent* event)
{
    m_pressPos = event->position().toPoint();
    QListWidgetItem* hit = itemAt(m_pressPos);
    // -1 after a press on empty space, which keeps mouseMoveEvent from starting a drag.
    m_pressRow = hit ? row(hit) : -1;
    QListWidget::mousePressEvent(event);
}

void CDragDropListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        DragMove(event->globalPosition().toPoint());
        return;
    }
    if ((event->buttons() & Qt::LeftButton) && m_pressRow >= 0 &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const int dragged = m_pressRow;
        // Cleared so that one press starts at most one drag.
        m_pressRow = -1;
        BeginRowDrag(dragged);
        return;
    }
    QListWidget::mouseMoveEvent(event);
}

void CDragDropListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressRow = -1;
    if (m_dragging && event->button() == Qt::LeftButton) {
        DragRelease(event->globalPosition().toPoint());
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

// --- the tree

CDragDropTreeCtrl::CDragDropTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setIconSize(QSize(16, 16));
}

CDragDropTreeCtrl::~CDragDropTreeCtrl()
{
    m_scroller.Stop();
    if (m_dragging)
        releaseMouse();
}

// Also forgets the dragged item; the drop methods then find m_dragged null and return without a
// change.
void CDragDropTreeCtrl::ForgetItems()
{
    m_dragged = nullptr;
    m_highlightTree = nullptr;
    m_highlightTreeOwner = nullptr;
    m_highlightRow = -1;
    m_highlightList = nullptr;
}

bool CDragDropTreeCtrl::BeginItemDrag(QTreeWidgetItem* item)
{
    if (!item || !item->parent())
        return false;  // only items with a parent are dragged
    m_dragged = item;
    m_dragging = true;
    m_highlightTree = nullptr;
    m_highlightTreeOwner = nullptr;
    m_highlightRow = -1;
    m_highlightList = nullptr;
    // As in the list, the tree itself counts as the first target.
    m_target = this;
    QPixmap image = item->icon(0).pixmap(16, 16);
    if (image.isNull()) {
        image = QPixmap(16, 16);
        image.fill(Qt::transparent);
    }
    grabMouse(QCursor(image, 8, 8));
    return true;
}

// The list's highlight is kept as a row number, so a row that has gone meanwhile gives a null
// item, which MarkDropTarget skips. The tree's highlight is a pointer and needs its row alive.
void CDragDropTreeCtrl::ClearTargetHighlight()
{
    MarkTreeItem(m_highlightTree, false);
    m_highlightTree = nullptr;
    m_highlightTreeOwner = nullptr;
    if (m_highlightList && m_highlightRow >= 0)
        MarkDropTarget(m_highlightList->item(m_highlightRow), false);
    m_highlightRow = -1;
    m_highlightList = nullptr;
}

void CDragDropTreeCtrl::DragMove(const QPoint& global)
{
    QWidget* target = DragSupport::ControlAt(global);
    // Leaving a widget clears its highlight and stops its scrolling before the new one is looked
    // at.
    if (target != m_target) {
        ClearTargetHighlight();
        m_scroller.Stop();
        m_target = target;
    }
    if (QListWidget* list = DragSupport::AsList(target)) {
        QListWidgetItem* hit = list->itemAt(list->viewport()->mapFromGlobal(global));
        const int row = hit ? list->row(hit) : -1;
        // Row and list are compared together: row 3 of one list is not row 3 of another.
        if (row != m_highlightRow || list != m_highlightList) {
            if (m_highlightList && m_highlightRow >= 0)
                MarkDropTarget(m_highlightList->item(m_highlightRow), false);
            MarkDropTarget(hit, true);
            m_highlightRow = row;
            m_highlightList = list;
        }
        return;
    }
    QTreeWidget* tree = DragSupport::AsTree(target);
    // dropOntoOthers governs other trees and dropWithin this one; a tree that is ruled out is
    // neither scrolled nor highlighted.
    if (!tree || (tree != this && !dropOntoOthers) || (tree == this && !dropWithin))
        return;
    const QPoint at = tree->viewport()->mapFromGlobal(global);
    m_scroller.Follow(tree, DragSupport::ScrollZone(at.y(), tree->viewport()->height()));
    QTreeWidgetItem* hit = tree->itemAt(at);
    if (hit != m_highlightTree) {
        MarkTreeItem(m_highlightTree, false);
        MarkTreeItem(hit, true);
        m_highlightTree = hit;
        m_highlightTreeOwner = tree;
    }
}

void CDragDropTreeCtrl::DragRelease(const QPoint& global)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    releaseMouse();
    QWidget* target = DragSupport::ControlAt(global);
    // Tested first, since this control is a tree as well and would otherwise be handed to
    // DropOnTree as its own target.
    if (target == this)
        DropOnItself();
    else if (QTreeWidget* tree = DragSupport::AsTree(target))
        DropOnTree(*tree);
    else if (QListWidget* list = DragSupport::AsList(target))
        DropOnList(*list);
    ClearTargetHighlight();
    m_dragged = nullptr;
    m_scroller.Stop();
}

// Copies what a target needs, so the result outlives the item. The text is cut to 255 characters:
// of 300, the first 255 remain. Without a dragged item the result is empty.
DraggedTreeItem CDragDropTreeCtrl::ReadDragged() const
{
    DraggedTreeItem out;
    if (m_dragged) {
        out.text = m_dragged->text(0).left(255);
        out.image = m_dragged->icon(0);
        out.selectedImage = out.image;
    }
    return out;
}

void CDragDropTreeCtrl::DropOnTree(QTreeWidget& target)
{
    // A highlight left in another tree does not count as the target.
    QTreeWidgetItem* highlighted = m_highlightTreeOwner == &target ? m_highlightTree : nullptr;
    MarkTreeItem(m_highlightTree, false);
    if (!m_dragged)
        return;
    if (!dropOntoOthers && move) {
        // Dragging an item out of the tree removes it; it is gone, nothing is left to copy.
        delete m_dragged;
        m_dragged = nullptr;
        return;
    }
    // Without a highlighted row there is no place for the copy, and the item stays where it was,
    // even with move set.
    if (!highlighted)
        return;
    // Read while the item still exists; the move below deletes it.
    const DraggedTreeItem dragged = ReadDragged();
    auto* copy = new QTreeWidgetItem(QStringList{dragged.text});
    auto* targetTree = dynamic_cast<CDragDropTreeCtrl*>(&target);
    // A tree of this class gives the new row its own dropImage; any other tree gets the dragged
    // item's icon.
    copy->setIcon(0, targetTree ? targetTree->dropImage : dragged.image);
    // On a child row the copy goes in just before it: dropped on index 2, the copy takes index 2
    // and the old row becomes 3. On a root it is appended as the last child.
    if (QTreeWidgetItem* parent = highlighted->parent())
        parent->insertChild(parent->indexOfChild(highlighted), copy);
    else
        highlighted->addChild(copy);
    target.setCurrentItem(copy);
    if (move) {
        // Deleting a QTreeWidgetItem also takes it out of its tree.
        delete m_dragged;
        m_dragged = nullptr;
    }
}

// A release over the tree itself changes nothing here.
void CDragDropTreeCtrl::DropOnItself() {}

void CDragDropTreeCtrl::DropOnList(QListWidget& target)
{
    // Unmarked here, before the list can change its rows and shift the row number.
    if (m_highlightList == &target && m_highlightRow >= 0)
        MarkDropTarget(target.item(m_highlightRow), false);
    m_highlightRow = -1;
    m_highlightList = nullptr;
    if (!m_dragged)
        return;
    const DraggedTreeItem dragged = ReadDragged();
    if (auto* list = dynamic_cast<CDragDropListCtrl*>(&target))
        list->AcceptTreeItem(dragged, *this);
    // The item leaves the tree whatever move says; the list has had its copy by now.
    delete m_dragged;
    m_dragged = nullptr;
}

// Only the top rows open or close; deeper branches keep their state.
void CDragDropTreeCtrl::ExpandRoots(bool expand)
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setExpanded(expand);
}

void CDragDropTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    m_pressPos = event->position().toPoint();
    // Only a left press on a row can become a drag; any other press clears the item.
    m_pressItem = event->button() == Qt::LeftButton ? itemAt(m_pressPos) : nullptr;
    QTreeWidget::mousePressEvent(event);
}

void CDragDropTreeCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        DragMove(event->globalPosition().toPoint());
        return;
    }
    if ((event->buttons() & Qt::LeftButton) && m_pressItem &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        QTreeWidgetItem* item = m_pressItem;
        // Forgotten before the drag starts, so the pointer is not used for a second one.
        m_pressItem = nullptr;
        BeginItemDrag(item);
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void CDragDropTreeCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressItem = nullptr;
    if (m_dragging && event->button() == Qt::LeftButton) {
        DragRelease(event->globalPosition().toPoint());
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void CDragDropTreeCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // exec waits for the choice and returns null when the menu is dismissed, so the actions only
    // need to live as long as this call.
    QMenu menu(this);
    QAction* expandAll = menu.addAction(QStringLiteral("Expand All"));
    menu.addAction(QStringLiteral("Collapse All"));
    // Anything but "Expand All", a dismissed menu included, collapses.
    ExpandRoots(menu.exec(event->globalPos()) == expandAll);
}
