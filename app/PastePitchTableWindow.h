// The "Paste Pitch Table" window over its model: the rules as a grid of cells edited in place (a
// click opens the cell's edit, leaving it stores, Escape drops it), a heading click sorts, a right
// click on "Nominal Paste Width" or "Maximum Reduction" acts on the shown rules; "Add Rule...",
// "Delete Rule", OK and Cancel as the model decides. The window opens at its stored place and
// cannot be made smaller than it opens.
#pragma once

#include <QDialog>

#include "stencil/PitchRules.h"

class CPastePitchTableDlg;
class QLineEdit;
class QTableWidget;

class CPastePitchTableWindow final : public QDialog {
public:
    CPastePitchTableWindow(CPastePitchTableDlg& model, QWidget* parent);

    QTableWidget& Table() { return *m_table; }
    // The model's rows shown anew, its selection selected.
    void Refill();
    // A click on a cell: the model opens its edit and the cell's editor shows it.
    void EditCell(int row, int column);
    // The open edit box's text handed to the model and the edit ended (stored or refused).
    void FinishEdit();
    QLineEdit* EditBox() { return m_edit; }

    void accept() override;
    void reject() override;

private:
    CPastePitchTableDlg& m_model;
    QTableWidget* m_table = nullptr;
    QLineEdit* m_edit = nullptr;
    bool m_finishing = false;
};

// Runs the dialog modal over the owner's rules; true when it ended with OK.
bool RunPastePitchTable(PitchRuleList& rules, int reportThickness, QWidget* parent);
