// "Stencil Shape Set Name Conflict" on the screen over its model: Replace, Rename (with the new
// name) or Merge (with what a rule of the same name does).
#pragma once

#include <QDialog>

class CShapeSetConflictDialog;
class QLineEdit;
class QRadioButton;

class CShapeSetConflictWindow final : public QDialog {
public:
    CShapeSetConflictWindow(CShapeSetConflictDialog& model, QWidget* parent);
    QRadioButton* Action(int choice) const { return m_actions[choice]; }
    QRadioButton* MergeMode(int mode) const { return m_modes[mode]; }
    QLineEdit* NewName() const { return m_newName; }
    void done(int result) override;

private:
    // The model takes the controls' values; the name edit and the merge modes follow the choice.
    void Take();
    void Enable();

    CShapeSetConflictDialog& m_model;
    QRadioButton* m_actions[3] = {};
    QRadioButton* m_modes[3] = {};
    QLineEdit* m_newName = nullptr;
};

// The runner the composition root installs: the window over the active window; true on OK.
bool RunShapeSetConflictWindow(CShapeSetConflictDialog& model);
