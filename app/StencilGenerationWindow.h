// "Stencil Generation" (and its "Options" form) and "Pad to Pad Analysis" on the screen over their
// models: every control by its number, a check box handed to the model at once, an edit when it
// loses the focus, the shape set when it is chosen.
#pragma once

#include <QDialog>

#include "app/ModelControls.h"

class CAnalysisP2PDialog;
class CStencilGenerationDlg;
class QComboBox;
class QLineEdit;
class QToolButton;

class CStencilGenerationWindow final : public QDialog {
public:
    CStencilGenerationWindow(CStencilGenerationDlg& model, QWidget* parent);
    QAbstractButton* Button(int control) const { return m_controls.Button(control); }
    QLineEdit* Edit(int control) const { return m_controls.Edit(control); }
    QComboBox* ShapeSets() const { return m_sets; }
    void accept() override;

private:
    QToolButton* PickButton(bool top);
    CStencilGenerationDlg& m_model;
    CModelControls m_controls;
    QComboBox* m_sets = nullptr;
    QToolButton* m_topPick = nullptr;
    QToolButton* m_bottomPick = nullptr;
};

class CPadToPadWindow final : public QDialog {
public:
    CPadToPadWindow(CAnalysisP2PDialog& model, QWidget* parent);
    QLineEdit* Edit(int control) const { return m_controls.Edit(control); }
    void accept() override;

private:
    CAnalysisP2PDialog& m_model;
    CModelControls m_controls;
};
