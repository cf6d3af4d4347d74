/*
 * Mirrors the toolkit-free item tree as tree rows and passes user actions on to the items'
 * handlers. A row carries its item's handle as data, so Rebuild can throw the rows away and
 * everything else finds its way back through ItemOf and RowOf. An event handler looks up the
 * item's handler, calls it with m_items, and ends in AfterEvent, which queues a Sync; Sync
 * compares the tree's revision with m_shown and rebuilds when they differ. While m_building is
 * set, the signals that the view's own changes raise are ignored. Dragging is done by hand from
 * the mouse events, with m_dragged as its state.
 */
#include "navigator/ui/DataTreeView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {
// The role under which a row keeps its TreeItem, stored as a pointer-sized integer.
constexpr int kDataItemRole = Qt::UserRole + 2;
const QColor kDataGrey(150, 150, 150);

// The images the tree's indexes stand for, from the style.
QIcon DataImage(const QStyle* style, int image)
{
    // The file icon is the fallback for an index that no test below matches.
    QStyle::StandardPixmap pixmap = QStyle::SP_FileIcon;
    // The tests run in order and the first match wins. The layer range is half open:
    // kDataImageLayerBase belongs to it, kDataImageComposite does not.
    if (image == kDataImageLayersRoot || image == kDataImageAperturesRoot || image == kDataImageToolsRoot ||
        image == kDataImageNetsRoot || image == kDataImageExtNetsRoot || image == kDataImageCompositesRoot ||
        image == kDataImageLayerSetsRoot || image == kDataImageAssembly || image == kDataImagePassives ||
        image == kDataImageCustomAps || image == kDataImageParts || image == kDataImageFiducials)
        pixmap = QStyle::SP_DirIcon;
    else if (image == kDataImageUnusedLayer)
        pixmap = QStyle::SP_FileDialogListView;
    else if (image >= kDataImageLayerBase && image < kDataImageComposite)
        pixmap = QStyle::SP_DriveHDIcon;
    else if (image == kDataImageRow)
        pixmap = QStyle::SP_FileDialogInfoView;
    return style->standardIcon(pixmap);
}
}  // namespace

// Grey first, then the name part over it in the text colour (or the selected text colour).
class CDataTreeView::LabelDelegate : public QStyledItemDelegate {
public:
    // The view is the delegate's parent and so deletes it; setItemDelegate does not take
    // ownership.
    explicit LabelDelegate(CDataTreeView& view) : QStyledItemDelegate(&view), m_view(view) {}
    // The style draws the complete row with a grey label, then the name part is painted over the
    // start of that label. Working on top of the style's own drawing keeps the icon, the selection
    // and the focus frame as the platform shows them.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QTreeWidgetItem* row = m_view.itemFromIndex(index);
        // Rows whose item has no handler get the ordinary drawing, without grey.
        if (!row || !m_view.m_items.HandlerOf(ItemOf(row))) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The changes go into a copy; the untouched option still holds the real text colours,
        // which the pen below needs.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const bool selected = opt.state & QStyle::State_Selected;
        // Both text roles turn grey, because the style picks one or the other by the selection
        // state.
        opt.palette.setColor(QPalette::Text, kDataGrey);
        opt.palette.setColor(QPalette::HighlightedText, kDataGrey);
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QString normal = m_view.NormalPart(row, selected);
        if (normal.isEmpty())
            return;
        QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        if (text.isEmpty())
            return;
        // The overlay has to begin where the style began the grey text, otherwise the two would
        // show side by side.
        text.adjust(2, 0, 0, 0);
        painter->save();
        const QString shown = opt.fontMetrics.elidedText(normal, Qt::ElideRight, text.width());
        // Only the width of the name part is cleared, so the rest of the grey label stays visible.
        // With a label 100 pixels wide and a name part of 40, 41 pixels are cleared and the
        // remainder stays grey.
        const QRect covered(text.left(), text.top(), opt.fontMetrics.horizontalAdvance(shown) + 1, text.height());
        // The grey letters are erased first; drawing over them would leave their smoothed edges
        // showing. Only the text roles of opt were changed, so Highlight and Base are still the
        // view's own colours.
        painter->fillRect(covered, selected ? opt.palette.color(QPalette::Highlight) : opt.palette.color(QPalette::Base));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
        painter->restore();
    }

private:
    CDataTreeView& m_view;
};

// The signals are connected before the first Rebuild, which is harmless because m_building
// silences them while the rows are made.
CDataTreeView::CDataTreeView(CNavDataTree& data, CNavItemTree& items, QWidget* parent)
    : QTreeWidget(parent), m_data(data), m_items(items)
{
    setHeaderHidden(true);
    setItemDelegate(new LabelDelegate(*this));
    setMouseTracking(true);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* row) { OnExpanded(row, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* row) { OnExpanded(row, false); });
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentChanged(current); });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row) { OnItemChanged(row); });
    Rebuild();
}

// Null for a null row, and also for a row without the data, since an empty variant reads as 0.
TreeItem CDataTreeView::ItemOf(const QTreeWidgetItem* row)
{
    return row ? reinterpret_cast<TreeItem>(row->data(0, kDataItemRole).value<quintptr>()) : nullptr;
}

// A linear walk over all rows. Look a row up by its item after a rebuild instead of keeping row
// pointers, which Rebuild invalidates.
QTreeWidgetItem* CDataTreeView::RowOf(TreeItem item) const
{
    for (QTreeWidgetItemIterator it(const_cast<CDataTreeView*>(this)); *it; ++it)
        if (ItemOf(*it) == item)
            return *it;
    return nullptr;
}

// Adds the item's row and then, recursively, those of its children, in the order the item tree
// gives them.
void CDataTreeView::AddRows(QTreeWidgetItem* parent, TreeItem item)
{
    auto* row = new QTreeWidgetItem();
    row->setText(0, QString::fromStdString(m_items.TextOf(item)));
    row->setData(0, kDataItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
    row->setIcon(0, DataImage(style(), m_items.ImageOf(item)));
    // The row joins the widget before its state is set: expanding a row or making it current works
    // only once it belongs to a view.
    if (parent)
        parent->addChild(row);
    else
        addTopLevelItem(row);
    for (TreeItem c : m_items.ChildrenOf(item))
        AddRows(row, c);
    if (m_items.IsExpanded(item))
        row->setExpanded(true);
    if (m_items.IsSelected(item))
        setCurrentItem(row);
}

// Deletes every row and makes new ones, so no QTreeWidgetItem pointer survives this call.
// Expansion and selection come back from the item tree, not from the old rows.
void CDataTreeView::Rebuild()
{
    // Clearing, expanding and selecting raise the same signals as the user's actions; without the
    // flag they would reach the handlers as such.
    m_building = true;
    clear();
    for (TreeItem r : m_items.ChildrenOf(nullptr))
        AddRows(nullptr, r);
    m_shown = m_items.Revision();
    m_building = false;
}

void CDataTreeView::Sync()
{
    if (m_items.Revision() != m_shown)
        Rebuild();
}

// Rebuilding at once would delete the row that Qt is still working on further up the call stack.
// Several calls within one event are cheap: the first queued Sync rebuilds and the later ones find
// the revision already shown.
void CDataTreeView::AfterEvent()
{
    // Handlers change the items; the rows follow once the event is done, and an edit a menu asked
    // for starts then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Sync comes first, so that RowOf searches the new rows and the editor opens on one
            // that stays.
            Sync();
            if (const TreeItem edit = m_items.TakeLabelEditRequest())
                if (QTreeWidgetItem* row = RowOf(edit))
                    StartLabelEdit(row);
        },
        Qt::QueuedConnection);
}

bool CDataTreeView::StartLabelEdit(QTreeWidgetItem* row)
{
    const TreeItem item = ItemOf(row);
    CTreeItemEventHandler* h = item ? m_items.HandlerOf(item) : nullptr;
    // Zero from the handler allows the edit and anything else refuses it, the reverse of
    // OnBeginDrag.
    if (!h || h->OnBeginLabelEdit({item, std::nullopt}, m_items) != 0)
        return false;
    // Changing the flags raises itemChanged, which must not be taken for the end of an edit.
    m_building = true;
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    m_building = false;
    m_editing = item;
    editItem(row);
    return true;
}

// itemChanged comes for any change to a row's data; it counts as a finished edit only when the
// row's item is the one in m_editing and is still in the tree.
void CDataTreeView::OnItemChanged(QTreeWidgetItem* row)
{
    if (m_building)
        return;
    const TreeItem item = ItemOf(row);
    if (!item || item != m_editing || !m_items.Contains(item))
        return;
    m_editing = nullptr;
    // Kept to find out whether the handler writes a text of its own. Say the label was "A" and "B"
    // was typed: if the handler accepts and sets "B1", the texts differ and "B1" stays; if it
    // accepts without writing, the item still reads "A" and gets "B".
    const std::string before = m_items.TextOf(item);
    CTreeItemEventHandler* h = m_items.HandlerOf(item);
    const std::string typed = row->text(0).toStdString();
    const int kept = h ? h->OnEndLabelEdit({item, typed}, m_items) : 0;
    // Kept: the handler's text, when it wrote one back, else the typed text; refused: the old one.
    if (kept && m_items.Contains(item) && m_items.TextOf(item) == before)
        m_items.SetTextOf(item, typed);
    // Forces a rebuild even when the revision has not moved, as after a refused edit, where the
    // row still shows the typed text.
    m_shown = ~uint64_t(0);
    AfterEvent();
}

// A point on no row returns with a null item and the default flags.
TreeHit CDataTreeView::HitTest(const QPoint& at) const
{
    TreeHit hit;
    hit.x = at.x();
    hit.y = at.y();
    QTreeWidgetItem* row = itemAt(at);
    if (!row)
        return hit;
    hit.item = ItemOf(row);
    // The option is filled in by hand, much as a delegate would do it, so that the style can tell
    // where it puts the icon. Without a set icon size, 16 by 16 is assumed.
    QStyleOptionViewItem opt;
    opt.initFrom(this);
    opt.rect = visualItemRect(row);
    opt.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    opt.decorationSize = iconSize().isValid() ? iconSize() : QSize(16, 16);
    opt.text = row->text(0);
    opt.icon = row->icon(0);
    const QRect icon = style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, this);
    // The label's right end is an estimate: icon edge, 6 pixels, text width. With the icon ending
    // at 35 and a text of 80 pixels it is 121, so x = 121 is on the label and x = 122 to its
    // right.
    const int textRight = icon.right() + 6 + fontMetrics().horizontalAdvance(row->text(0));
    // The row's rectangle begins after the indentation, so anything left of it is the indent. A
    // narrow gap between that edge and the icon counts as label.
    if (at.x() < opt.rect.left())
        hit.flags = kTreeHitOnIndent;
    else if (icon.contains(at))
        hit.flags = kTreeHitOnIcon;
    else if (at.x() <= textRight)
        hit.flags = kTreeHitOnLabel;
    else
        hit.flags = kTreeHitOnRight;
    return hit;
}

QString CDataTreeView::TipAt(const QPoint& at) const
{
    const TreeHit hit = HitTest(at);
    if (!(hit.flags & kTreeHitOnIcon) || !hit.item)
        return {};
    const std::optional<std::string> tip = m_data.InfoTip(hit.item);
    return tip ? QString::fromStdString(*tip) : QString();
}

// Selected rows get the whole label, so no grey shows through the highlight; others get the
// shortened label.
QString CDataTreeView::NormalPart(const QTreeWidgetItem* row, bool selected) const
{
    const TreeItem item = ItemOf(row);
    if (m_data.IsWhollyGrey(item))
        return {};
    const std::string label = m_items.TextOf(item);
    return QString::fromStdString(selected ? label : CNavDataTree::ShortenLabel(label));
}

// Tooltip events end here, even without a tip, so the base class shows none of its own. The
// event's position is already in viewport coordinates, as HitTest expects.
bool CDataTreeView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = TipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

// Qt sends the signal after the row has opened or closed, so a refusal has to turn the row back.
void CDataTreeView::OnExpanded(QTreeWidgetItem* row, bool expanded)
{
    if (m_building)
        return;
    const TreeItem item = ItemOf(row);
    TreeViewRecord record;
    record.action = expanded ? kTreeExpand : kTreeCollapse;
    record.newItem = item;
    CTreeItemEventHandler* h = m_items.HandlerOf(item);
    if (h && h->OnItemExpanding(record, m_items)) {
        // Turning the row back raises the opposite signal, which would otherwise come in here as a
        // new request.
        m_building = true;
        row->setExpanded(!expanded);
        m_building = false;
        AfterEvent();
        return;
    }
    m_items.SetExpanded(item, expanded);
    // The handler is looked up afresh because OnItemExpanding was given the tree and could have
    // changed it.
    if (CTreeItemEventHandler* after = m_items.HandlerOf(item))
        after->OnItemExpanded(record, m_items);
    AfterEvent();
}

void CDataTreeView::OnCurrentChanged(QTreeWidgetItem* current)
{
    if (m_building)
        return;
    // Read before Select moves the caret, or the handler would get the new item as the old one.
    const TreeItem old = m_items.Caret();
    const TreeItem item = ItemOf(current);
    m_items.Select(item);
    // The widget already shows this selection, so the revision it leaves needs no rebuild. Changes
    // OnSelChanged makes afterwards still raise one.
    m_shown = m_items.Revision();
    if (CTreeItemEventHandler* h = m_items.HandlerOf(item)) {
        TreeViewRecord record;
        record.action = m_byMouse ? kTreeActionByMouse : kTreeActionByKeyboard;
        record.oldItem = old;
        record.newItem = item;
        h->OnSelChanged(record, m_items);
    }
    AfterEvent();
}

void CDataTreeView::mousePressEvent(QMouseEvent* event)
{
    m_pressAt = event->position().toPoint();
    m_pressed = event->button() == Qt::LeftButton && itemAt(m_pressAt);
    // The base class moves the current row within this call, so OnCurrentChanged runs while the
    // flag is set and reports the mouse as the cause. The selection handler therefore runs before
    // OnClick.
    m_byMouse = true;
    QTreeWidget::mousePressEvent(event);
    m_byMouse = false;
    if (event->button() != Qt::LeftButton)
        return;
    const TreeHit hit = HitTest(event->position().toPoint());
    if (hit.item && (hit.flags & kTreeHitOnItem))
        if (CTreeItemEventHandler* h = m_items.HandlerOf(hit.item)) {
            h->OnClick(hit, m_items);
            AfterEvent();
        }
}

void CDataTreeView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragged) {
        DragMove(event->globalPosition().toPoint());
        return;
    }
    // The row is found again: a rebuild since the press replaced the rows.
    if ((event->buttons() & Qt::LeftButton) && m_pressed &&
        (event->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before asking, so one press tries to start a drag only once; after a refusal the
        // moves go to the base class.
        m_pressed = false;
        if (QTreeWidgetItem* row = itemAt(m_pressAt); row && BeginDrag(row))
            return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void CDataTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    if (m_dragged && event->button() == Qt::LeftButton) {
        DragRelease(event->globalPosition().toPoint());
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

// Roots, items without a handler and items whose handler returns zero are not dragged. The cursor
// shows "forbidden" until DragMove finds a row that accepts the item.
bool CDataTreeView::BeginDrag(QTreeWidgetItem* row)
{
    const TreeItem item = ItemOf(row);
    CTreeItemEventHandler* h = item ? m_items.HandlerOf(item) : nullptr;
    if (!h || !m_items.ParentOf(item))
        return false;
    TreeViewRecord record;
    record.newItem = item;
    if (!h->OnBeginDrag(record, m_items))
        return false;
    m_dragged = item;
    m_dropTarget = nullptr;
    setCursor(Qt::ForbiddenCursor);
    return true;
}

void CDataTreeView::DragMove(const QPoint& global)
{
    // The item can leave the tree in the middle of a drag; the drag then ends without a drop.
    if (m_dragged && !m_items.Contains(m_dragged))
        EndDrag();
    if (!m_dragged)
        return;
    QWidget* under = QApplication::widgetAt(global);
    m_dropTarget = nullptr;
    bool allowed = false;
    if (under && (under == viewport() || under == this)) {
        if (QTreeWidgetItem* row = itemAt(viewport()->mapFromGlobal(global))) {
            // Set even when the row refuses the drop; only the cursor tells the two cases apart.
            m_dropTarget = ItemOf(row);
            CTreeItemEventHandler* target = m_items.HandlerOf(m_dropTarget);
            allowed = target && target->CanDrop(m_dragged, m_items);
        }
    } else if (under && m_drawingView && (under == m_drawingView || m_drawingView->isAncestorOf(under))) {
        // Over the drawing view the dragged item's own handler is asked, whereas over the tree it
        // is the target's.
        CTreeItemEventHandler* h = m_items.HandlerOf(m_dragged);
        // True: the handler started something with the item; the drag is over.
        if (h && h->OnDragOverView(m_drawingView)) {
            EndDrag();
            AfterEvent();
            return;
        }
    }
    setCursor(allowed ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void CDataTreeView::DragRelease(const QPoint& global)
{
    // Taken out before EndDrag clears it. The drag state is gone by the time OnDrop runs, so a
    // handler that opens a dialog does not do so in mid-drag.
    const TreeItem dragged = m_items.Contains(m_dragged) ? m_dragged : nullptr;
    EndDrag();
    if (!dragged)
        return;
    QWidget* under = QApplication::widgetAt(global);
    if (!under || (under != viewport() && under != this))
        return;
    QTreeWidgetItem* row = itemAt(viewport()->mapFromGlobal(global));
    const TreeItem target = ItemOf(row);
    CTreeItemEventHandler* h = target ? m_items.HandlerOf(target) : nullptr;
    // Asked again, since the release point may lie on another row than the last move did.
    if (h && h->CanDrop(dragged, m_items))
        h->OnDrop(dragged, m_items);
    AfterEvent();
}

void CDataTreeView::EndDrag()
{
    m_dragged = nullptr;
    m_dropTarget = nullptr;
    unsetCursor();
}

void CDataTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const TreeHit hit = HitTest(event->position().toPoint());
    CTreeItemEventHandler* h = hit.item ? m_items.HandlerOf(hit.item) : nullptr;
    // Non-zero: the handler acted, the branch neither opens nor closes.
    if (h && h->OnDblClick(hit, m_items)) {
        AfterEvent();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

// Without a row or a handler the click does nothing; the base class is not called.
void CDataTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    const TreeHit hit = HitTest(event->pos());
    if (CTreeItemEventHandler* h = hit.item ? m_items.HandlerOf(hit.item) : nullptr) {
        h->OnContextMenu(hit, m_items);
        AfterEvent();
    }
}

// Keys go to the handler of the item tree's caret. Delete is translated to kTreeKeyDelete and
// other keys keep their Qt code. A non-zero answer uses the key up, so it no longer moves the
// selection.
void CDataTreeView::keyPressEvent(QKeyEvent* event)
{
    const TreeItem caret = m_items.Caret();
    if (CTreeItemEventHandler* h = caret ? m_items.HandlerOf(caret) : nullptr) {
        TreeKeyRecord record;
        record.key = event->key() == Qt::Key_Delete ? kTreeKeyDelete : event->key();
        if (h->OnKeyDown(record, m_items)) {
            AfterEvent();
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}
