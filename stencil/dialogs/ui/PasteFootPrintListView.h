// The Paste page's list of footprints and devices over its model (stencil/dialogs/
// PasteFootPrintList.h): the visible columns in their order and widths, the rows and their
// selection by the list's own rules, header clicks that sort, and the two pop-up menus.
#pragma once

#include <functional>

#include <QTreeWidget>

#include "stencil/dialogs/PasteFootPrintList.h"

class QLineEdit;
class QMenu;

class CPasteFootPrintListView final : public QTreeWidget {
public:
    CPasteFootPrintListView(CPasteFootPrintList& list, QWidget* parent);

    // Columns and rows again from the model; the current row selected.
    void Refill();
    // The column of a kind, -1 when hidden, and the kind of a column.
    int ColumnOf(int kind) const;
    int KindOf(int column) const;
    // The menus as they would pop up (for tests and the context menu handlers).
    QMenu* BuildListMenu(int row, QWidget* parent);
    QMenu* BuildColumnMenu(QWidget* parent);
    const PasteListSelection& Selection() const { return m_selection; }
    // A menu command as the pop-up runs it; the list filled again when it changed.
    void RunCommand(int id, int row, bool shiftHeld);
    // After the list or its current row changed (the window's preview follows).
    std::function<void()> changed;
    // A rename starts (true) or ends (false).
    std::function<void(bool)> renaming;
    bool Renaming() const { return m_rename != nullptr; }
    QLineEdit* RenameEdit() const { return m_rename; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override {}
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // In the rename edit Enter ends the rename with its text and Escape keeps the old name;
    // neither reaches the window's OK or Cancel.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplySelection();
    // The in-place edit over the cell; losing the focus ends it with its text.
    void StartRename(size_t row, bool device, const QModelIndex& index);
    void ShowSelection();

    CPasteFootPrintList& m_list;
    PasteListSelection m_selection;
    std::vector<int> m_kinds;  // kind of each column
    bool m_filling = false;
    QLineEdit* m_rename = nullptr;
    bool m_renameCancelled = false;
};
