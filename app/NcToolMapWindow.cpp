/*
 * Lets the user map tools by dragging rows in a tree or by pressing one of four algorithm buttons,
 * with a dialog model holding the mapping. A drop asks the model first and moves the single row
 * only if it agrees, while a button changes the model and ShowModel then rebuilds everything. Tree
 * positions are passed to the model as indexes, so both must keep the same order. MapTools creates
 * the model, opens it and runs the window over it.
 */
#include "app/NcToolMapWindow.h"

#include <QCheckBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "nc/tools/NCTool.h"

namespace {

constexpr int kScrollZone = 20;
constexpr int kScrollMs = 150;
// Marks drags begun by this tree; dragEnterEvent turns away data without this format.
constexpr const char* kMapMime = "application/x-pradelix-nc-map-tool";

// Both: a ring with a cross; Drill: a filled hit; Mill: a rout stroke.
QIcon ToolTypeIcon(int type)
{
    // Icons are drawn on first use and then shared by all rows. A type outside 0..2 falls back to
    // the icon of type 0.
    static QIcon icons[3];
    const int k = (type >= 0 && type <= 2) ? type : 0;
    if (icons[k].isNull()) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1.5));
        if (k == NC_TOOL_DRILL) {
            p.setBrush(Qt::black);
            p.drawEllipse(QRectF(3, 3, 10, 10));
        } else if (k == NC_TOOL_MILL) {
            p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(3, 12), QPointF(13, 4));
        } else {
            p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
            p.drawLine(QPointF(8, 4), QPointF(8, 12));
            p.drawLine(QPointF(4, 8), QPointF(12, 8));
        }
        // Painting must end before the pixmap is copied into the icon.
        p.end();
        icons[k] = QIcon(pixmap);
    }
    return icons[k];
}

// Climbs from any row to its top-level row, so a drop on a child counts for its parent. Null gives
// null.
QTreeWidgetItem* TopOf(QTreeWidgetItem* item)
{
    while (item && item->parent())
        item = item->parent();
    return item;
}

}  // namespace

CNCMapTreeCtrl::CNCMapTreeCtrl(CNCToolMapDlg& model, QWidget* parent) : QTreeWidget(parent), m_model(model)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // The tree scrolls by its own zones and timer.
    setAutoScroll(false);
    m_scroll.setInterval(kScrollMs);
    // Each tick moves the bar one single step in the direction last set by FollowPointer; the bar
    // itself stops at its ends.
    connect(&m_scroll, &QTimer::timeout, this, [this] {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(bar->value() + (m_direction < 0 ? -1 : 1) * bar->singleStep());
    });
}

// clear() deletes all items, so item pointers held from before are dead after this call. Top-level
// rows lack the drag flag because only their children can be moved.
void CNCMapTreeCtrl::Fill()
{
    clear();
    for (const tagNCMapTreeItem& row : m_model.Tree()) {
        auto* top = new QTreeWidgetItem(this, QStringList(QString::fromStdString(row.text)));
        top->setIcon(0, ToolTypeIcon(row.type));
        top->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled);
        for (const tagNCMapTreeItem& tool : row.children) {
            auto* child = new QTreeWidgetItem(top, QStringList(QString::fromStdString(tool.text)));
            child->setIcon(0, ToolTypeIcon(tool.type));
            child->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        }
    }
    expandAll();
}

// With a height of 200, y = 19 gives -1, 20 to 179 give 0 and 180 gives 1. In a very low viewport
// the zones overlap and the top one wins.
int CNCMapTreeCtrl::ScrollZone(const QPoint& pos) const
{
    if (pos.y() < kScrollZone)
        return -1;
    if (pos.y() >= viewport()->height() - kScrollZone)
        return 1;
    return 0;
}

void CNCMapTreeCtrl::FollowPointer(const QPoint& pos)
{
    m_direction = ScrollZone(pos);
    // A running timer is left alone, because restarting it on every pointer move would keep
    // putting off the next tick. A change of zone only changes the direction.
    if (m_direction == 0)
        m_scroll.stop();
    else if (!m_scroll.isActive())
        m_scroll.start();
}

// Fails with the tree untouched if the dragged row is top-level or null, the target is null or the
// model refuses. On success `dragged` has been deleted and a clone takes its place, so callers
// must not use the pointer again.
bool CNCMapTreeCtrl::DropOn(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    QTreeWidgetItem* from = dragged ? dragged->parent() : nullptr;
    QTreeWidgetItem* to = TopOf(target);
    if (!from || !to)
        return false;
    // Both indexes are read before the row is taken out, as the model expects positions in the
    // current tree.
    const int top = indexOfTopLevelItem(from);
    const int child = from->indexOfChild(dragged);
    int at = -1;
    if (!m_model.Drop(top, child, indexOfTopLevelItem(to), &at))
        return false;
    QTreeWidgetItem* copy = dragged->clone();
    // removeChild only detaches the row; the delete is what frees it.
    from->removeChild(dragged);
    delete dragged;
    to->addChild(copy);
    to->setExpanded(true);
    setCurrentItem(copy);
    if (onDropped)
        onDropped();
    return true;
}

void CNCMapTreeCtrl::startDrag(Qt::DropActions)
{
    QTreeWidgetItem* item = currentItem();
    if (!item || !item->parent())
        return;
    // Kept apart from the current item, which dragMoveEvent moves to the row under the pointer.
    m_dragged = item;
    auto* data = new QMimeData;
    // The data is empty; the format alone marks the drag, and the row itself travels in m_dragged.
    data->setData(kMapMime, QByteArray());
    QDrag drag(this);
    drag.setMimeData(data);
    const QRect rect = visualItemRect(item);
    drag.setPixmap(viewport()->grab(rect));
    drag.setHotSpot(QPoint(rect.width() / 2, rect.height() / 2));
    // exec returns only when the drag is over, and a drop runs inside it and may delete the row,
    // so `item` is not touched afterwards. EndDrag also clears up after a cancelled drag.
    drag.exec(Qt::MoveAction);
    EndDrag();
}

void CNCMapTreeCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_dragged && event->mimeData()->hasFormat(kMapMime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CNCMapTreeCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    // m_dragged is set only while this tree runs its own drag, so drags from elsewhere are
    // ignored.
    if (!m_dragged) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_target = itemAt(pos);
    setCurrentItem(m_target);
    FollowPointer(pos);
    event->acceptProposedAction();
}

void CNCMapTreeCtrl::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_target = nullptr;
    m_scroll.stop();
    // Puts the highlight back on the dragged row, since the moves had shown possible targets as
    // current.
    if (m_dragged)
        setCurrentItem(m_dragged);
    event->accept();
}

void CNCMapTreeCtrl::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    QTreeWidgetItem* dragged = m_dragged;
    // The drag removes nothing itself: the tree moves the row.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // Cleared before DropOn, which deletes the row on success; later events must not find the old
    // pointer.
    m_dragged = nullptr;
    if (target && dragged)
        DropOn(dragged, target);
    EndDrag();
}

void CNCMapTreeCtrl::EndDrag()
{
    m_dragged = nullptr;
    m_target = nullptr;
    m_scroll.stop();
}

CNCToolMapWindow::CNCToolMapWindow(CNCToolMapDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromStdString(model.Title()));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_status = new QLabel(this);
    m_tree = new CNCMapTreeCtrl(model, this);
    // After a drop the tree has already moved its row, so only the status line's enabled state
    // needs updating.
    m_tree->onDropped = [this] { m_status->setEnabled(m_model.StatusEnabled()); };
    auto* group = new QGroupBox("Automatic Tool Mapping Algorithms", this);
    m_overwrite = new QCheckBox("Overwrite existing tool data of mapped tools", group);
    m_map = new QPushButton("Map", group);
    m_overwriteButton = new QPushButton("Overwrite", group);
    m_ignore = new QPushButton("Ignore", group);
    m_add = new QPushButton("Add", group);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_map, m_overwriteButton, m_ignore, m_add})
        buttons->addWidget(b);
    auto* inGroup = new QVBoxLayout(group);
    inGroup->addWidget(m_overwrite);
    inGroup->addLayout(buttons);
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    ok->setDefault(true);
    auto* end = new QHBoxLayout;
    end->addStretch();
    end->addWidget(ok);
    end->addWidget(cancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_status);
    column->addWidget(m_tree, 1);
    column->addWidget(group);
    column->addLayout(end);
    resize(420, 480);

    // Builds one click handler per button from a model method: run it, then show the result. The
    // pointer is captured by value, so the handler outlives this call.
    auto method = [this](void (CNCToolMapDlg::*button)()) {
        return [this, button] {
            (m_model.*button)();
            ShowModel();
        };
    };
    connect(m_map, &QPushButton::clicked, this, method(&CNCToolMapDlg::Map));
    connect(m_overwriteButton, &QPushButton::clicked, this, method(&CNCToolMapDlg::Overwrite));
    connect(m_ignore, &QPushButton::clicked, this, method(&CNCToolMapDlg::Ignore));
    connect(m_add, &QPushButton::clicked, this, method(&CNCToolMapDlg::Add));
    connect(m_overwrite, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_model.SetOverwriteChecked(on);
        m_status->setEnabled(m_model.StatusEnabled());
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because ShowModel uses the status, tree and check box, and the model must already
    // be open.
    ShowModel();
}

void CNCToolMapWindow::ShowModel()
{
    // setChecked emits toggled when the value changes; the flag keeps that from being written back
    // as if the user had clicked.
    m_filling = true;
    m_overwrite->setChecked(m_model.OverwriteChecked());
    m_tree->Fill();
    m_status->setText(QString::fromStdString(m_model.Status()));
    m_status->setEnabled(m_model.StatusEnabled());
    m_filling = false;
}

bool CQtToolMapDialog::MapTools(CNCToolTable* newTable, CNCToolTable* oldTable)
{
    // A missing table counts as not confirmed, and no window is opened.
    if (!newTable || !oldTable)
        return false;
    // Declared before the window, so it is destroyed after it; the window and its tree keep
    // references to the model.
    CNCToolMapDlg model(*newTable, *oldTable);
    model.Open();
    CNCToolMapWindow window(model, m_parent);
    // When set, this callback replaces the modal loop and its answer becomes the result.
    if (show)
        return show(window);
    return window.exec() == QDialog::Accepted;
}
