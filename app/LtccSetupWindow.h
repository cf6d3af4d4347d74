// "MCM / LTCC Setup" over its model: the stack-up rows, top first; a click on a row drops the
// layer pick list of the layers that may stand there, "Clear"/"Reset" empties or proposes anew.
#pragma once

#include <QDialog>

#include "navigator/PickListRows.h"

class CLtccSetupModel;
class QPushButton;
class QTreeWidget;

class CLtccSetupWindow final : public QDialog {
public:
    CLtccSetupWindow(CLtccSetupModel& model, QWidget* parent);

    QTreeWidget& List() { return *m_list; }
    QPushButton& ClearButton() { return *m_clear; }
    // The pick list's rows for a stack-up row, its layer preset.
    PickRows PickRowsFor(int row) const;
    // The pick list's row chosen for a stack-up row.
    void Choose(int row, int pickRow);
    void Refill();
    void accept() override;

private:
    void RowClicked(int row);

    CLtccSetupModel& m_model;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_clear = nullptr;
};
