// The BOM tab: the design's bill as read-only rows in the columns "Property" and "Value", the
// "Bom" row open one level; a right click anywhere gives the navigator's BOM menu, whose Find
// selects the row found and whose Expand opens every row.
#pragma once

#include <QTreeWidget>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "navigator/NavigatorWindow.h"

class CBomTreeView : public QTreeWidget {
public:
    explicit CBomTreeView(CNavigatorWnd& navigator, QWidget* parent = nullptr);

    // Shows the rows as they are now; rows the user opened stay open.
    void Rebuild();
    // Rebuilds when the rows changed since they were last shown.
    void Sync();
    // The item at the child indexes below the "Bom" item (empty: that item); null when none.
    QTreeWidgetItem* ItemAt(const std::vector<size_t>& path) const;
    // The right click's menu and what it asks of the view.
    void RunMenu();

private:
    void AddItems(QTreeWidgetItem* parent, const tagBOMROW& row, std::vector<size_t>& path);

    CNavigatorWnd& m_navigator;
    std::set<std::vector<size_t>> m_open;
    uint64_t m_shown = ~uint64_t(0);
    bool m_building = false;
};
