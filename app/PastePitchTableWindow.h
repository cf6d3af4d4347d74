// The "Paste Pitch Table" window over its model: the rules in the shared rule grid (edited in
// place, sorted by a heading click, the heading actions on a right click), "Add Rule...", "Delete
// Rule", OK and Cancel as the model decides. The window opens at its stored place and cannot be
// made smaller than it opens.
#pragma once

#include <QDialog>

#include "stencil/PitchRules.h"

class CPastePitchTableDlg;
class CPitchRuleGrid;
class QLineEdit;
class QTableWidget;

class CPastePitchTableWindow final : public QDialog {
public:
    CPastePitchTableWindow(CPastePitchTableDlg& model, QWidget* parent);

    QTableWidget& Table();
    // The model's rows shown anew, its selection selected.
    void Refill();
    // A click on a cell: the model opens its edit and the cell's editor shows it.
    void EditCell(int row, int column);
    QLineEdit* EditBox();

    void accept() override;
    void reject() override;

private:
    CPastePitchTableDlg& m_model;
    CPitchRuleGrid* m_grid = nullptr;
};

// Runs the dialog modal over the owner's rules; true when it ended with OK.
bool RunPastePitchTable(PitchRuleList& rules, int reportThickness, QWidget* parent);
