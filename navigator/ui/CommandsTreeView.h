#pragma once
// The Commands tab: the three branches of the Commands tree as a tree widget. A double click runs
// an item, Delete deletes a My Commands item, items are dragged into My Commands, and My Commands
// labels are edited in place; the model saves after each change.

#include <QTreeWidget>

#include "navigator/CommandsTree.h"

class CCommandsTreeView : public QTreeWidget {
public:
    CCommandsTreeView(CCommandsTree& tree, QWidget* parent = nullptr);
    // Shows the model as it is now.
    void Rebuild();
    // At every idle pass: rebuilt when a macro file has loaded since; true then.
    bool SyncMacros();
    // The item of a node, or null.
    QTreeWidgetItem* ItemOf(const tagCMDNODE* node) const;
    static tagCMDNODE* NodeOf(const QTreeWidgetItem* item);
    // Runs the drop of one node on another as a drag would end; false when refused (beeps).
    bool DropNode(const tagCMDNODE& dragged, tagCMDNODE& target);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The macros loaded since the last showing are there when the tab shows.
    void showEvent(QShowEvent* event) override;

private:
    void Add(QTreeWidgetItem* parent, tagCMDNODE& node);
    CCommandsTree& m_tree;
    bool m_building = false;
};
