/*
 * A tree whose items carry a CTreeItemEventHandler pointer in their data: mouse, key, selection,
 * expand and label events become calls of that handler, and its answer often decides whether Qt
 * goes on. The tree owns the handlers and deletes them with their items. Removing or expanding a
 * branch holds selection events back through a shared counter. A drag starts in mouseMoveEvent and
 * passes through BeginDrag, DragMove and DragRelease; its state stays in the tree it began in,
 * while the highlighted target is stored in the tree under the cursor.
 */
#include "navigator/ui/NavTreeCtrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "navigator/ui/DragSupport.h"

namespace {
// The data role of column 0 that holds the handler's address as an integer.
constexpr int kHandlerRole = Qt::UserRole + 7;
}  // namespace

// Holds selection events back while branches are removed or expanded; nested uses count.
class CNavTreeCtrl::SuppressSelection {
public:
    // RemoveBranch and ExpandBranch recurse with a guard in each call: three levels raise the
    // counter to 3, and it is back at 0 only when the outermost guard ends.
    explicit SuppressSelection(CNavTreeCtrl& tree) : m_tree(tree) { ++m_tree.m_suppressSelection; }
    ~SuppressSelection() { --m_tree.m_suppressSelection; }
    // A copy would decrement the counter without having raised it.
    SuppressSelection(const SuppressSelection&) = delete;
    SuppressSelection& operator=(const SuppressSelection&) = delete;

private:
    CNavTreeCtrl& m_tree;
};

// The in-place label editor: the text goes to the handler, which decides whether it stays.
class CNavTreeCtrl::LabelDelegate : public QStyledItemDelegate {
public:
    explicit LabelDelegate(CNavTreeCtrl& tree) : QStyledItemDelegate(&tree), m_tree(tree) {}
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* edit = dynamic_cast<QLineEdit*>(editor);
        QTreeWidgetItem* item = m_tree.itemFromIndex(index);
        // Text from an editor that does not belong to the item StartLabelEdit opened is ignored.
        if (!edit || !item || item != m_tree.m_editing)
            return;
        // Set first, because Qt closes the editor after the commit, and the closeEditor slot would
        // otherwise report the same edit again as cancelled.
        m_tree.m_editCommitted = true;
        m_tree.EndLabelEdit(item, edit->text().toStdString());
    }

private:
    CNavTreeCtrl& m_tree;
};

CNavTreeCtrl::CNavTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    // Qt's own triggers are off, so that editing goes through StartLabelEdit, which asks the
    // handler first.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    m_delegate = new LabelDelegate(*this);
    setItemDelegate(m_delegate);
    m_autoScrollTimer.setInterval(DragSupport::kScrollIntervalMs);
    QObject::connect(&m_autoScrollTimer, &QTimer::timeout, this, [this] { AutoScrollStep(); });
    QObject::connect(this, &QTreeWidget::currentItemChanged, this,
                     [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                         if (!SelectionEventsSuppressed())
                             OnCaretChanged(current, previous);
                     });
    QObject::connect(this, &QTreeWidget::itemExpanded, this,
                     [this](QTreeWidgetItem* item) { OnExpandedOrCollapsed(item, true); });
    QObject::connect(this, &QTreeWidget::itemCollapsed, this,
                     [this](QTreeWidgetItem* item) { OnExpandedOrCollapsed(item, false); });
    // The signal comes after a commit and after a cancel alike: only an edit that was not
    // committed is reported here, without a text, and m_editing is cleared in both cases.
    QObject::connect(m_delegate, &QAbstractItemDelegate::closeEditor, this, [this](QWidget*) {
        QTreeWidgetItem* item = m_editing;
        if (item && !m_editCommitted)
            EndLabelEdit(item, std::nullopt);
        m_editing = nullptr;
    });
}

CNavTreeCtrl::~CNavTreeCtrl()
{
    m_autoScrollTimer.stop();
    // The base class would delete the items but not the handlers, which it knows only as integers
    // in the item data.
    DeleteAllItems();
}

CTreeItemEventHandler* CNavTreeCtrl::Handler(QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    // An item that never got a handler has no value under the role; that converts to 0 and so to a
    // null pointer.
    return reinterpret_cast<CTreeItemEventHandler*>(item->data(0, kHandlerRole).value<quintptr>());
}

void CNavTreeCtrl::SetHandler(QTreeWidgetItem* item, CTreeItemEventHandler* handler)
{
    // For a null item the handler is not taken over and stays with the caller.
    if (!item)
        return;
    // The item owns its handler and the previous one is deleted here, so the new pointer must not
    // be the one already stored.
    delete Handler(item);
    item->setData(0, kHandlerRole, QVariant::fromValue(reinterpret_cast<quintptr>(handler)));
}

void CNavTreeCtrl::DeleteAllItems()
{
    SuppressSelection hold(*this);
    // Each removal shifts the remaining roots up, so index 0 is taken until none is left.
    while (topLevelItemCount() > 0)
        RemoveBranch(topLevelItem(0), true);
}

TreeItem CNavTreeCtrl::ParentOf(TreeItem item) const { return item ? ItemOf(item)->parent() : nullptr; }

TreeItem CNavTreeCtrl::FirstChildOf(TreeItem item) const
{
    // A null item stands for the level above the roots, whose first child is the first root.
    if (!item)
        return topLevelItemCount() ? topLevelItem(0) : nullptr;
    return ItemOf(item)->childCount() ? ItemOf(item)->child(0) : nullptr;
}

std::string CNavTreeCtrl::TextOf(TreeItem item) const
{
    return item ? ItemOf(item)->text(0).toStdString() : std::string();
}

void CNavTreeCtrl::SetTextOf(TreeItem item, const std::string& text)
{
    if (item)
        ItemOf(item)->setText(0, QString::fromStdString(text));
}

TreeItem CNavTreeCtrl::InsertItem(TreeItem parent, const std::string& text, CTreeItemEventHandler* handler)
{
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(text)});
    if (parent)
        ItemOf(parent)->addChild(item);
    else
        addTopLevelItem(item);
    SetHandler(item, handler);
    return item;
}

// Deletes everything below the item depth first, then the item's handler, and the item itself only
// with removeItem; otherwise it stays as an empty node without a handler. A drag or highlight that
// points at an item is ended or cleared before that item is deleted.
void CNavTreeCtrl::RemoveBranch(TreeItem handle, bool removeItem)
{
    QTreeWidgetItem* item = ItemOf(handle);
    if (!item)
        return;
    SuppressSelection hold(*this);
    while (item->childCount() > 0) {
        QTreeWidgetItem* child = item->child(0);
        if (child->childCount() > 0) {
            RemoveBranch(child, true);
            continue;
        }
        if (m_dropTarget == child)
            m_dropTarget = nullptr;
        if (m_dragged == child)
            EndDrag();
        // The address lives in the item's data, so it is read before the item goes; deleting the
        // handler second means that no item ever refers to a deleted one.
        CTreeItemEventHandler* handler = Handler(child);
        delete child;
        delete handler;
    }
    CTreeItemEventHandler* handler = Handler(item);
    // The item may stay in the tree, and Handler must then give null instead of the deleted
    // object.
    item->setData(0, kHandlerRole, QVariant());
    delete handler;
    if (removeItem) {
        if (m_dropTarget == item)
            m_dropTarget = nullptr;
        if (m_dragged == item)
            EndDrag();
        delete item;
    }
}

void CNavTreeCtrl::StartLabelEdit(TreeItem handle)
{
    QTreeWidgetItem* item = ItemOf(handle);
    CTreeItemEventHandler* handler = Handler(item);
    if (!handler)
        return;  // an item without handler refuses
    TreeLabelRecord record{item, item->text(0).toStdString()};
    // Any answer but 0 refuses the edit.
    if (handler->OnBeginLabelEdit(record, *this) != 0)
        return;
    // Set before the editor opens, because both the delegate and the closeEditor slot work on
    // m_editing.
    m_editing = item;
    m_editCommitted = false;
    // Qt opens an editor only for an editable item, so the flag is set for this one call and taken
    // back at once.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    editItem(item, 0);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
}

void CNavTreeCtrl::EndLabelEdit(QTreeWidgetItem* item, std::optional<std::string> text)
{
    CTreeItemEventHandler* handler = Handler(item);
    // A cancelled edit has no text: the handler still hears of it, but the label stays. The same
    // holds when the handler answers 0 or there is none.
    TreeLabelRecord record{item, text};
    const int keep = handler ? handler->OnEndLabelEdit(record, *this) : 0;
    // The handler may have removed the item: look it up before touching it.
    if (keep && text && m_editing == item && Handler(item) == handler)
        item->setText(0, QString::fromStdString(*text));
}

void CNavTreeCtrl::ExpandBranch(QTreeWidgetItem* item)
{
    if (!item)
        return;
    SuppressSelection hold(*this);
    // An open branch is closed first, so that opening it is a real change and Qt emits
    // itemExpanded, through which the handler hears of it.
    if (item->isExpanded())
        item->setExpanded(false);
    item->setExpanded(true);
    // The children are counted after the expansion, so those a handler adds while its item opens
    // are visited too.
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->childCount() > 0)
            ExpandBranch(item->child(i));
}

// Counts the items without children below the item, not the item itself: two leaves and a child
// holding three give 5, a lone leaf gives 0.
int CNavTreeCtrl::CountLeaves(QTreeWidgetItem* item) const
{
    if (!item)
        return 0;
    int count = 0;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        count += child->childCount() ? CountLeaves(child) : 1;
    }
    return count;
}

void CNavTreeCtrl::ClearSelectionBelow(QTreeWidgetItem* item)
{
    if (!item)
        return;
    item->setSelected(false);
    for (int i = 0; i < item->childCount(); ++i)
        ClearSelectionBelow(item->child(i));
}

bool CNavTreeCtrl::EnsureItemVisible(QTreeWidgetItem* item)
{
    if (!item)
        return false;
    // Taken before the parents open, so the result covers any movement of the view by either step
    // below.
    const int before = verticalScrollBar()->value();
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        up->setExpanded(true);
    scrollToItem(item);
    return verticalScrollBar()->value() != before;
}

TreeHit CNavTreeCtrl::HitTest(const QPoint& pos) const
{
    TreeHit hit;
    hit.x = pos.x();
    hit.y = pos.y();
    QTreeWidgetItem* item = itemAt(pos);
    if (!item) {
        hit.flags = kTreeHitNowhere;
        return hit;
    }
    hit.item = item;
    const QRect cell = visualItemRect(item);
    if (pos.x() < cell.left()) {
        const bool hasButton = item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
        // With an indentation of 20 and a cell starting at x = 60, x = 40 to 59 hits the button of
        // an item with children; further left, or without a button, it is the indent.
        hit.flags = hasButton && pos.x() >= cell.left() - indentation() ? kTreeHitOnButton : kTreeHitOnIndent;
        return hit;
    }
    int x = cell.left();
    if (!item->icon(0).isNull()) {
        // For a cell at 60 the label starts at 80, both with 16-pixel icons (60 + 16 + 4) and when
        // no icon size is set.
        x += iconSize().isValid() ? iconSize().width() + 4 : 20;
        if (pos.x() < x) {
            hit.flags = kTreeHitOnIcon;
            return hit;
        }
    }
    // The label reaches 8 pixels past its text: from 80 with a text 50 wide, x = 137 still hits it
    // and 138 is to its right.
    const int textWidth = fontMetrics().horizontalAdvance(item->text(0)) + 8;
    hit.flags = pos.x() < x + textWidth ? kTreeHitOnLabel : kTreeHitOnRight;
    return hit;
}

int CNavTreeCtrl::OnRClickNowhere(const TreeHit&) { return 0; }

int CNavTreeCtrl::RouteClick(const TreeHit& hit)
{
    if (hit.flags & kTreeHitOnItem)
        if (CTreeItemEventHandler* handler = Handler(ItemOf(hit.item)))
            handler->OnClick(hit, *this);
    return 0;
}

int CNavTreeCtrl::RouteKeyDown(int key)
{
    // Without a current item Handler gives null and the result is 0, so keyPressEvent passes the
    // key on to Qt.
    QTreeWidgetItem* caret = currentItem();
    CTreeItemEventHandler* handler = Handler(caret);
    if (!handler)
        return 0;
    return handler->OnKeyDown(TreeKeyRecord{0, caret, key}, *this);
}

int CNavTreeCtrl::RouteSelChanged(QTreeWidgetItem* oldItem, QTreeWidgetItem* newItem, int action)
{
    if (SelectionEventsSuppressed())
        return 0;
    // Only the newly current item's handler is told; the old item just travels along in the
    // record.
    CTreeItemEventHandler* handler = Handler(newItem);
    if (!handler)
        return 0;
    TreeViewRecord record;
    record.action = action;
    record.oldItem = oldItem;
    record.newItem = newItem;
    return handler->OnSelChanged(record, *this);
}

void CNavTreeCtrl::OnCaretChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    RouteSelChanged(previous, current, m_selectionAction);
}

void CNavTreeCtrl::OnExpandedOrCollapsed(QTreeWidgetItem* item, bool expanded)
{
    // Turning a refused change back emits the opposite signal; the flag keeps the handler from
    // being asked about that one.
    if (m_revertingExpand)
        return;
    CTreeItemEventHandler* handler = Handler(item);
    if (!handler)
        return;
    TreeViewRecord record;
    record.action = expanded ? kTreeExpand : kTreeCollapse;
    record.newItem = item;
    // Qt tells after the change: a refusal turns it back.
    if (handler->OnItemExpanding(record, *this) != 0) {
        m_revertingExpand = true;
        item->setExpanded(!expanded);
        m_revertingExpand = false;
        return;
    }
    if (Handler(item) == handler)
        handler->OnItemExpanded(record, *this);
}

int CNavTreeCtrl::VirtualKey(const QKeyEvent& event)
{
    const int key = event.key();
    switch (key) {
    case Qt::Key_Delete:
        return kTreeKeyDelete;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_F2:
        return 113;
    default:
        break;
    }
    // Qt's codes for digits and capital letters equal their character codes (A is 65) and pass
    // unchanged; any key without a mapping gives 0 and is not routed to a handler.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;
    return 0;
}

void CNavTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        const TreeHit hit = HitTest(pos);
        if (!hit.item)
            OnRClickNowhere(hit);
        else if (CTreeItemEventHandler* handler = Handler(ItemOf(hit.item)))
            handler->OnContextMenu(hit, *this);
        // The base class never sees a right press, so it moves neither the caret nor the
        // selection.
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_pressPos = pos;
        m_pressItem = itemAt(pos);
    }
    // currentItemChanged fires inside the base call, and OnCaretChanged hands this value to the
    // handler as the cause; afterwards it returns to unknown for changes made by code.
    m_selectionAction = kTreeActionByMouse;
    QTreeWidget::mousePressEvent(event);
    m_selectionAction = kTreeActionUnknown;
}

void CNavTreeCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        DragRelease(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    // A click is a left press on an item that did not become a drag. The hit is taken at the
    // release point, so the handler called can belong to another item than the one pressed.
    const bool click = event->button() == Qt::LeftButton && m_pressItem;
    m_pressItem = nullptr;
    QTreeWidget::mouseReleaseEvent(event);
    if (click)
        RouteClick(HitTest(event->position().toPoint()));
}

void CNavTreeCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        DragMove(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    if ((event->buttons() & Qt::LeftButton) && m_pressItem &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        QTreeWidgetItem* item = m_pressItem;
        // Cleared even if BeginDrag then refuses, so this press leads neither to a second attempt
        // nor to a click.
        m_pressItem = nullptr;
        BeginDrag(item, event->position().toPoint());
        event->accept();
        return;
    }
    // With the left button held Qt would move the selection along with the cursor, so such moves
    // stop here.
    if (!(event->buttons() & Qt::LeftButton))
        QTreeWidget::mouseMoveEvent(event);
}

void CNavTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const TreeHit hit = HitTest(event->position().toPoint());
        if (CTreeItemEventHandler* handler = Handler(ItemOf(hit.item))) {
            // A non-zero answer keeps the double click from Qt, which by default expands or
            // collapses the item.
            if (handler->OnDblClick(hit, *this) != 0) {
                event->accept();
                return;
            }
        }
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CNavTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    if (m_dragging && event->key() == Qt::Key_Escape) {
        EndDrag();
        return;
    }
    const int key = VirtualKey(*event);
    // 113 is VirtualKey's value for F2; F2 with a modifier goes to the handler like any other key.
    if (key == 113 && !event->modifiers()) {
        StartLabelEdit(currentItem());
        return;
    }
    if (key && RouteKeyDown(key) != 0) {
        event->accept();
        return;
    }
    m_selectionAction = kTreeActionByKeyboard;
    QTreeWidget::keyPressEvent(event);
    m_selectionAction = kTreeActionUnknown;
}

void CNavTreeCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTreeWidget::drawRow(painter, option, index);
    // Drawn after the row so that the frame lies on top. The target may have been set by another
    // tree whose item is being dragged over this one.
    if (m_dropTarget && itemFromIndex(index) == m_dropTarget) {
        painter->save();
        painter->setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

bool CNavTreeCtrl::BeginDrag(QTreeWidgetItem* item, const QPoint& pos)
{
    CTreeItemEventHandler* handler = Handler(item);
    if (!handler)
        return false;
    TreeViewRecord record;
    record.newItem = item;
    record.x = pos.x();
    record.y = pos.y();
    // The handler is asked before the test for a root, so it also hears of a root's drag that is
    // then refused.
    if (handler->OnBeginDrag(record, *this) == 0)
        return false;
    if (!item->parent())
        return false;  // a branch root is never dragged
    m_dragged = item;
    m_dragging = true;
    m_dropTarget = nullptr;
    m_dropTree = nullptr;
    m_lastWindow = this;
    // The dragged item's look as the cursor, its hot spot at (8, 8).
    QPixmap image = item->icon(0).pixmap(16, 16);
    if (image.isNull()) {
        image = QPixmap(16, 16);
        image.fill(Qt::transparent);
    }
    // With the grab, moves and the release arrive here even over other widgets; EndDrag gives the
    // mouse back.
    grabMouse(QCursor(image, 8, 8));
    return true;
}

void CNavTreeCtrl::SetDropTarget(QTreeWidgetItem* item)
{
    if (m_dropTree && m_dropTree->m_dropTarget != item) {
        m_dropTree->m_dropTarget = nullptr;
        m_dropTree->viewport()->update();
    }
    m_dropTarget = item;
    viewport()->update();
}

void CNavTreeCtrl::DragMove(const QPoint& global)
{
    QWidget* window = DragSupport::ControlAt(global);
    // On leaving a window the tree there loses its highlight, since no later move would reach it
    // to clear it.
    if (window != m_lastWindow) {
        if (m_dropTree) {
            m_dropTree->m_dropTarget = nullptr;
            m_dropTree->viewport()->update();
            m_dropTree = nullptr;
        }
        m_lastWindow = window;
    }
    bool canDrop = false;
    if (auto* tree = dynamic_cast<CNavTreeCtrl*>(window)) {
        const QPoint own = viewport()->mapFromGlobal(global);
        const int zone = DragSupport::ScrollZone(own.y(), viewport()->height());
        if (zone != 0) {
            m_scrollUp = zone < 0;
            SetAutoScroll(true);
        } else {
            SetAutoScroll(false);
        }
        QTreeWidgetItem* target = tree->itemAt(tree->viewport()->mapFromGlobal(global));
        // The target's handler decides, and it gets the tree it belongs to, which may differ from
        // the one the drag began in.
        if (target && m_dragged)
            if (CTreeItemEventHandler* handler = tree->Handler(target))
                canDrop = handler->CanDrop(m_dragged, *tree);
        if (tree->m_dropTarget != target) {
            tree->m_dropTarget = target;
            tree->viewport()->update();
        }
        m_dropTree = tree;
    } else if (window && window == m_drawingView) {
        if (CTreeItemEventHandler* handler = Handler(m_dragged))
            if (handler->OnDragOverView(m_drawingView)) {
                // A true answer ends the drag with no OnDrop, and returning skips the grab below.
                EndDrag();
                return;
            }
    }
    // Grabbing again changes just the cursor. The test is needed because a handler called above
    // may have ended the drag, for instance by removing the dragged item.
    if (m_dragging)
        grabMouse(canDrop ? QCursor(Qt::DragMoveCursor) : QCursor(Qt::ForbiddenCursor));
}

void CNavTreeCtrl::DragRelease(const QPoint& global)
{
    // Kept aside because EndDrag clears m_dragged; ending first means that OnDrop runs with the
    // mouse released and no drag state left.
    QTreeWidgetItem* dragged = m_dragged;
    EndDrag();
    auto* tree = dynamic_cast<CNavTreeCtrl*>(DragSupport::ControlAt(global));
    if (!tree)
        return;
    QTreeWidgetItem* target = tree->itemAt(tree->viewport()->mapFromGlobal(global));
    // The release point can differ from the last move, so the target is looked up and CanDrop
    // asked afresh.
    if (target && dragged)
        if (CTreeItemEventHandler* handler = tree->Handler(target))
            if (handler->CanDrop(dragged, *tree))
                handler->OnDrop(dragged, *tree);
    tree->m_dropTarget = nullptr;
    tree->viewport()->update();
}

void CNavTreeCtrl::EndDrag()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    m_dragged = nullptr;
    releaseMouse();
    SetAutoScroll(false);
    // The highlight may lie in another tree, so it is cleared through m_dropTree.
    if (m_dropTree) {
        m_dropTree->m_dropTarget = nullptr;
        m_dropTree->viewport()->update();
        m_dropTree = nullptr;
    }
}

void CNavTreeCtrl::SetAutoScroll(bool on)
{
    if (on) {
        // DragMove calls this on each move within a scroll zone; restarting a running timer would
        // put the next tick off every time.
        if (!m_autoScrollTimer.isActive())
            m_autoScrollTimer.start();
        m_autoScrolling = true;
    } else {
        m_autoScrollTimer.stop();
        m_autoScrolling = false;
    }
}

void CNavTreeCtrl::AutoScrollStep()
{
    if (!m_autoScrolling)
        return;
    QTreeWidgetItem* first = itemAt(QPoint(1, 1));
    if (!first)
        return;
    if (m_scrollUp) {
        if (QTreeWidgetItem* above = itemAbove(first))
            scrollToItem(above, QAbstractItemView::PositionAtTop);
        return;
    }
    // With a viewport of 200 and rows of 20, count is 10: nine steps down from the first visible
    // row reach the tenth, and the row after it is brought to the bottom, a scroll of one line. If
    // the rows end earlier, nothing moves. The minimum of 1 prevents a division by zero.
    const int rowHeight = std::max(1, visualItemRect(first).height());
    const int count = viewport()->height() / rowHeight;
    QTreeWidgetItem* walk = first;
    for (int i = 0; count >= 2 && i < count - 1 && walk; ++i)
        walk = itemBelow(walk);
    if (walk)
        if (QTreeWidgetItem* next = itemBelow(walk))
            scrollToItem(next, QAbstractItemView::PositionAtBottom);
}
