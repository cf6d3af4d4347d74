// The navigator bar's contents: the tab strip with the five trees. The Analysis tree shows the
// toolkit-free tree's nodes and passes expansions, collapses and right clicks to it; the Data,
// Commands, Stackup and BOM tabs show their own models.
#pragma once

#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "navigator/NavigatorWindow.h"
#include "navigator/ui/AnalysisSheetView.h"
#include "navigator/ui/BomTreeView.h"
#include "navigator/ui/DataTreeView.h"
#include "navigator/ui/StackupTreeView.h"

class CAnalysisTreeView : public QTreeWidget {
public:
    CAnalysisTreeView(CNavAnalysisTree& tree, QWidget* parent = nullptr);

    // Shows the nodes as they are now (expanded nodes open, unloaded ones with an expander).
    void Rebuild();
    // Rebuilds when the tree changed since it was last shown.
    void Sync();
    // The tree's node of a row, 0 for none.
    static AnaNode NodeOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* ItemOf(AnaNode node) const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Where on its row a point lies, as the items' handlers read it.
    unsigned HitFlags(const QPoint& at) const;
    void AfterCommand();
    void OnSelectionChanged();
    void OnItemChanged(QTreeWidgetItem* item);
    void AddItems(QTreeWidgetItem* parent, AnaNode node);
    void OnExpanded(QTreeWidgetItem* item);
    void OnCollapsed(QTreeWidgetItem* item);

    CNavAnalysisTree& m_tree;
    uint64_t m_shown = ~uint64_t(0);
    bool m_building = false;
    // A mouse press of the tree itself is changing the selection (its click handles it then).
    bool m_mouseSelecting = false;
};

class CCommandsTreeView;

class CNavigatorView : public QTabWidget {
public:
    CNavigatorView(CNavigatorWnd& navigator, QWidget* parent = nullptr);
    ~CNavigatorView() override;

    CAnalysisTreeView& AnalysisView() { return *m_analysis; }
    CDataTreeView& DataView() { return *m_dataView; }
    CStackupTreeView& StackupView() { return *m_stackupView; }
    CBomTreeView& BomView() { return *m_bomView; }
    CCommandsTreeView& CommandsView() { return *m_commandsView; }
    bool HasCommandsView() const { return m_commandsView != nullptr; }
    QTreeWidget* TreeOf(int tab) const;
    // The "Analysis Properties" window, made once the tree first asked for its sheet; null before.
    CAnalysisSheetView* SheetView() const { return m_sheet; }
    // Brings the tree and the properties window up to date with the models.
    void SyncAnalysis();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CNavigatorWnd& m_navigator;
    CAnalysisTreeView* m_analysis = nullptr;
    CDataTreeView* m_dataView = nullptr;
    CStackupTreeView* m_stackupView = nullptr;
    CBomTreeView* m_bomView = nullptr;
    CCommandsTreeView* m_commandsView = nullptr;
    // A window of the main window: whichever of the two goes first takes it along.
    QPointer<CAnalysisSheetView> m_sheet;
    QTimer m_sync;
};
