/*
 * Shows each layer as a top row with its mapped names below, and turns mouse drags into moves or
 * removals in m_tree. Rows carry index pairs into that tree instead of pointers, and PlaceOf reads
 * them back. A press notes the point, a long enough move starts the drag, and the release hands
 * over to DropAt, which rebuilds the rows when the tree changed.
 */
#include "navigator/ui/DestLayerTreeView.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyle>

namespace {
constexpr int kDestRootRole = Qt::UserRole + 3;
constexpr int kDestChildRole = Qt::UserRole + 4;
}  // namespace

CDestLayerTreeView::CDestLayerTreeView(CDestLayerTree& tree, QWidget* parent) : QTreeWidget(parent), m_tree(tree)
{
    setHeaderHidden(true);
    Rebuild();
}

void CDestLayerTreeView::Rebuild()
{
    clear();
    const auto& roots = m_tree.Roots();
    for (size_t r = 0; r < roots.size(); ++r) {
        auto* root = new QTreeWidgetItem(this);
        root->setText(0, QString::fromStdString(roots[r].text));
        root->setIcon(0, style()->standardIcon(QStyle::SP_DriveHDIcon));
        root->setData(0, kDestRootRole, static_cast<int>(r));
        // A child index of -1 marks the layer row itself.
        root->setData(0, kDestChildRole, -1);
        for (size_t c = 0; c < roots[r].names.size(); ++c) {
            auto* child = new QTreeWidgetItem(root);
            child->setText(0, QString::fromStdString(roots[r].names[c]));
            child->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
            child->setData(0, kDestRootRole, static_cast<int>(r));
            child->setData(0, kDestChildRole, static_cast<int>(c));
        }
        root->setExpanded(true);
    }
    if (topLevelItemCount())
        scrollToItem(topLevelItem(0));
}

CDestLayerTree::tagPLACE CDestLayerTreeView::PlaceOf(const QTreeWidgetItem* row) const
{
    if (!row)
        return {};
    // The third name of the second layer gives {1, 2}; that layer's own row gives {1, -1}.
    return {row->data(0, kDestRootRole).toInt(), row->data(0, kDestChildRole).toInt()};
}

bool CDestLayerTreeView::DropAt(const CDestLayerTree::tagPLACE& dragged, const QPoint& global)
{
    QWidget* under = QApplication::widgetAt(global);
    bool changed = false;
    if (under && (under == viewport() || under == this)) {
        if (QTreeWidgetItem* row = itemAt(viewport()->mapFromGlobal(global)))
            changed = m_tree.MoveName(dragged, PlaceOf(row));
    } else if (under && m_removeList && (under == m_removeList || m_removeList->isAncestorOf(under))) {
        changed = m_tree.RemoveName(dragged);
    }
    // After a change the indexes kept in the rows no longer match the tree, so all rows are made
    // anew.
    if (changed)
        Rebuild();
    return changed;
}

void CDestLayerTreeView::mousePressEvent(QMouseEvent* event)
{
    m_pressAt = event->position().toPoint();
    m_dragging = false;
    QTreeWidget::mousePressEvent(event);
}

void CDestLayerTreeView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        // The row comes from the press point, because the cursor may have left it by the time the
        // distance is reached.
        const CDestLayerTree::tagPLACE place = PlaceOf(itemAt(m_pressAt));
        // Layer rows stay where they are.
        if (m_tree.CanDrag(place)) {
            m_dragged = place;
            m_dragging = true;
            setCursor(Qt::DragMoveCursor);
            return;
        }
    }
    if (!m_dragging)
        QTreeWidget::mouseMoveEvent(event);
}

void CDestLayerTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        // The drag is over before DropAt rebuilds the rows.
        m_dragging = false;
        unsetCursor();
        DropAt(m_dragged, event->globalPosition().toPoint());
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}
