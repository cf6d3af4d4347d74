// The "Set Paste Shape by Pitch" window over its model: the rules of the chosen thickness as the
// pitch table's grid (edited in place the same way), the thickness list, the proposals with their
// ticks and colours, "Show footprints with paste shapes assigned", the tolerance, Select All, OK
// and Cancel. The window cannot be made smaller than it opens.
#pragma once

#include <QDialog>

#include "stencil/dialogs/PastePage.h"

class CPasteSetByPitchDlg;
class CPitchRuleGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CPasteSetByPitchWindow final : public QDialog {
public:
    CPasteSetByPitchWindow(CPasteSetByPitchDlg& model, QWidget* parent);

    QTableWidget& RuleTable();
    QTableWidget& Proposals() { return *m_proposals; }
    QComboBox& ThicknessBox() { return *m_thickness; }
    QCheckBox& ShowAllBox() { return *m_showAll; }
    QLineEdit& ToleranceBox() { return *m_tolerance; }
    QPushButton& SelectAllButton() { return *m_selectAll; }
    QLineEdit* RuleEditBox();
    // The model shown anew: the thickness list, the rules and the proposals.
    void Refill();
    void EditRuleCell(int row, int column);

    void accept() override;
    void reject() override;

private:
    void FillProposals();

    CPasteSetByPitchDlg& m_model;
    CPitchRuleGrid* m_grid = nullptr;
    QTableWidget* m_proposals = nullptr;
    QComboBox* m_thickness = nullptr;
    QCheckBox* m_showAll = nullptr;
    QLineEdit* m_tolerance = nullptr;
    QPushButton* m_selectAll = nullptr;
    bool m_filling = false;
};

// The Paste page's "Set By Pitch..." as this window, modal over the parent.
class CQtPasteSetByPitch final : public IPasteSetByPitchWindow {
public:
    explicit CQtPasteSetByPitch(QWidget* parent) : m_parent(parent) {}
    bool Run(PitchRuleList& rules, CFootPrintLibrary& library, STRID shapeSet) override;

private:
    QWidget* m_parent;
};
