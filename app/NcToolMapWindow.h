// "NC Tool Mapping" over its model: the tree with drag and drop of source tools onto destination
// numbers, the status line and the four mapping buttons. Installed as the tool map dialog.
#pragma once

#include <QDialog>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include "io/nc/NcToolMapDialog.h"
#include "layers/ToolMapDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

class CNCMapTreeCtrl final : public QTreeWidget {
public:
    explicit CNCMapTreeCtrl(CNCToolMapDlg& model, QWidget* parent);

    // Refills from the model, all top-level rows expanded.
    void Fill();
    // The zone of the pointer: -1 the top 20 pixels (scroll up), 1 the bottom 20, 0 elsewhere.
    int ScrollZone(const QPoint& viewportPos) const;
    // Starts, turns or stops the 150 ms auto-scroll for the zone.
    void FollowPointer(const QPoint& viewportPos);
    QTimer& ScrollTimer() { return m_scroll; }
    // The drop of `dragged` on `target` (any row; its top-level row takes the tool). True when
    // the tool moved; the moved row is selected.
    bool DropOn(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    // Called after a drop changed the mapping.
    std::function<void()> onDropped;

protected:
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void EndDrag();

    CNCToolMapDlg& m_model;
    QTreeWidgetItem* m_dragged = nullptr;
    QTreeWidgetItem* m_target = nullptr;
    QTimer m_scroll;
    int m_direction = 0;
};

class CNCToolMapWindow final : public QDialog {
public:
    CNCToolMapWindow(CNCToolMapDlg& model, QWidget* parent);

    CNCMapTreeCtrl& Tree() { return *m_tree; }
    QLabel& Status() { return *m_status; }
    QCheckBox& Overwrite() { return *m_overwrite; }
    QPushButton& MapButton() { return *m_map; }
    QPushButton& OverwriteButton() { return *m_overwriteButton; }
    QPushButton& IgnoreButton() { return *m_ignore; }
    QPushButton& AddButton() { return *m_add; }

private:
    void ShowModel();

    CNCToolMapDlg& m_model;
    CNCMapTreeCtrl* m_tree = nullptr;
    QLabel* m_status = nullptr;
    QCheckBox* m_overwrite = nullptr;
    QPushButton* m_map = nullptr;
    QPushButton* m_overwriteButton = nullptr;
    QPushButton* m_ignore = nullptr;
    QPushButton* m_add = nullptr;
    bool m_filling = false;
};

// The tool map dialog of the window program: true on OK.
class CQtToolMapDialog final : public IToolMapDialog {
public:
    explicit CQtToolMapDialog(QWidget* parent) : m_parent(parent) {}
    bool MapTools(CNCToolTable* newTable, CNCToolTable* oldTable) override;
    // Shows the opened window; by default modally.
    std::function<bool(CNCToolMapWindow&)> show;

private:
    QWidget* m_parent;
};
