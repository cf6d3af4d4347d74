/*
 * Shows the navigator's bill rows as a tree and keeps the user's open rows across rebuilds. Rows
 * are named by paths of child indexes, because a rebuild deletes the items: the expand and
 * collapse signals record paths in m_open, AddItems reads them back, and the menu's reply names
 * its row the same way. Sync rebuilds only when the navigator's BOM revision differs from the one
 * last shown.
 */
#include "navigator/ui/BomTreeView.h"

#include <QHeaderView>
#include <QStyle>

#include "appsvc/StatusServices.h"

namespace {

// The path of child indexes from the top item down to the item.
std::vector<size_t> PathOf(const QTreeWidgetItem* item)
{
    // The walk goes upwards, so each index is put in front. The third child of the top item's
    // first child gives {0, 2}; the top item itself gives an empty path.
    std::vector<size_t> path;
    for (; item && item->parent(); item = item->parent())
        path.insert(path.begin(), static_cast<size_t>(item->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(item))));
    return path;
}

}  // namespace

CBomTreeView::CBomTreeView(CNavigatorWnd& navigator, QWidget* parent) : QTreeWidget(parent), m_navigator(navigator)
{
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    setContextMenuPolicy(Qt::CustomContextMenu);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint&) { RunMenu(); });
    // AddItems sets the expansion in code, which raises these signals too; m_building keeps m_open
    // a record of changes made outside a rebuild.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (!m_building)
            m_open.insert(PathOf(item));
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (!m_building)
            m_open.erase(PathOf(item));
    });
    Rebuild();
}

void CBomTreeView::AddItems(QTreeWidgetItem* parent, const tagBOMROW& row, std::vector<size_t>& path)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, QString::fromStdString(row.label));
    item->setText(1, QString::fromStdString(row.value));
    item->setIcon(0, style()->standardIcon(parent ? QStyle::SP_FileIcon : QStyle::SP_FileDialogDetailedView));
    for (size_t i = 0; i < row.children.size(); ++i) {
        path.push_back(i);
        AddItems(item, row.children[i], path);
        path.pop_back();
    }
    // Each push above has its pop, so the path names this row again once its children are done.
    item->setExpanded(m_open.count(path) != 0);
}

void CBomTreeView::Rebuild()
{
    m_building = true;
    clear();
    const std::optional<tagBOMROW>& rows = m_navigator.BomRows();
    // Another bill (or none) opens as it was built: the "Bom" row one level.
    if (!rows)
        m_open.clear();
    else if (m_open.empty())
        m_open.insert(std::vector<size_t>());
    if (rows) {
        std::vector<size_t> path;
        AddItems(nullptr, *rows, path);
        scrollToItem(topLevelItem(0));
    }
    m_shown = m_navigator.BomRevision();
    m_building = false;
}

void CBomTreeView::Sync()
{
    if (m_shown != m_navigator.BomRevision())
        Rebuild();
}

QTreeWidgetItem* CBomTreeView::ItemAt(const std::vector<size_t>& path) const
{
    // The reverse of PathOf: {0, 2} takes the first child, then that child's third. An index past
    // the last child gives null, as does an empty tree.
    QTreeWidgetItem* item = topLevelItem(0);
    for (size_t i : path) {
        if (!item || i >= static_cast<size_t>(item->childCount()))
            return nullptr;
        item = item->child(static_cast<int>(i));
    }
    return item;
}

void CBomTreeView::RunMenu()
{
    const CNavigatorWnd::tagBOMMENUREPLY reply = m_navigator.OnBomRightClick();
    // The rows are brought up to date before the reply's path is looked up in them.
    Sync();
    if (reply.action == CNavigatorWnd::tagBOMMENUREPLY::kSelect) {
        if (QTreeWidgetItem* item = ItemAt(reply.path)) {
            // m_building is false here, so the rows opened on the way to the found one are
            // remembered for the next rebuild.
            for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
                p->setExpanded(true);
            setCurrentItem(item);
            scrollToItem(item);
        }
    } else if (reply.action == CNavigatorWnd::tagBOMMENUREPLY::kExpandAll) {
        SetBusy(true, false);
        expandAll();
        SetBusy(false, false);
    }
}
