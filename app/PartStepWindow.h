// "Part Step Generation" on the screen over its model: the shape set list and the two side boxes,
// a side without parts that have step data for the chosen set disabled.
#pragma once

#include <QDialog>

class CLayerTable;
class QCheckBox;
class QComboBox;
struct CPartStepDialogModel;

class CPartStepWindow final : public QDialog {
public:
    CPartStepWindow(CPartStepDialogModel& model, const CLayerTable& table, QWidget* parent);
    QComboBox* ShapeSets() const { return m_sets; }
    QCheckBox* Top() const { return m_top; }
    QCheckBox* Bottom() const { return m_bottom; }

private:
    // The model's side state shown again (after a new shape set).
    void ShowSides();
    CPartStepDialogModel& m_model;
    const CLayerTable& m_table;
    QComboBox* m_sets = nullptr;
    QCheckBox* m_top = nullptr;
    QCheckBox* m_bottom = nullptr;
};

// The runner the composition root installs: the window over the active window; true on OK.
bool RunPartStepWindow(CPartStepDialogModel& model, const CLayerTable& table);
