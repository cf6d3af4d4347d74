// The pick list that drops under a dialog's layer, D-code or tool button (or opens at a point
// for layer types): a borderless list of rows, closed by a click on a row, Enter or Escape.
#pragma once

#include <QDialog>
#include <cstdint>

#include "navigator/PickListRows.h"

class QAbstractButton;
class QLineEdit;
class QListWidget;
class CLayerTable;
class CApertureList;
class CNCToolTable;

class CDropList : public QDialog {
public:
    // Under the anchor's bottom right corner; or at a point (right edge there, left with leftAlign).
    CDropList(PickListKind kind, PickRows rows, QWidget* anchor, QWidget* parent);
    CDropList(PickListKind kind, PickRows rows, const QPoint& at, bool leftAlign, QWidget* parent);

    QListWidget& List() { return *m_list; }
    const PickRows& Rows() const { return m_rows; }
    // After OK: what the selected row stands for.
    const PickChoice& Choice() const { return m_choice; }
    int SelectedRow() const { return m_selectedRow; }
    bool RowClicked() const { return m_rowClicked; }
    // Shows the note and returns Rejected when there is no row.
    int exec() override;
    void accept() override;

private:
    void Build();
    void Place();

    PickListKind m_kind;
    PickRows m_rows;
    QWidget* m_anchor = nullptr;
    QPoint m_at;
    bool m_leftAlign = false;
    QListWidget* m_list = nullptr;
    PickChoice m_choice;
    int m_selectedRow = -1;
    bool m_rowClicked = false;
};

// The pickers: the list under the button, the choice written into the edit (null: none) and
// the focus back on the dialog. Each returns 0 when cancelled.
// The chosen layer number (index + 1); 0 also for a row that is no layer. `picked` true after OK.
int PickLayerDropList(const CLayerTable& table, QAbstractButton* button, QLineEdit* edit, int currentIndex,
                      uint64_t flags, bool* picked = nullptr);
// Only the NC layers that use the tool table.
int PickNCLayerDropList(const CLayerTable& table, QAbstractButton* button, QLineEdit* edit, int currentIndex,
                        uint64_t flags, const CNCToolTable* toolTable);
int PickDcodeDropList(const CApertureList& list, QAbstractButton* button, QLineEdit* edit, int currentDcode,
                      uint64_t flags);
int PickToolDropList(const CNCToolTable* table, QAbstractButton* button, QLineEdit* edit, int toolKind, bool allTools,
                     int currentTool, bool includeMarked);
// The list under the control itself; after OK the chosen 0-based index (-1 for no layer), true.
bool PickLayerForControl(const CLayerTable& table, QWidget* control, int& index, uint64_t flags);
