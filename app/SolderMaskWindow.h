// "Generate Solder Mask" / "Optimize Solder Mask" on the screen over the dialog's model: every
// control of the dialog by its number, the edits handed to the model when they lose the focus and
// the check boxes and radio buttons at once.
#pragma once

#include <QDialog>

#include "app/ModelControls.h"

class CSolderMaskDlg;
class QAbstractButton;
class QGroupBox;
class QLineEdit;

class CSolderMaskWindow final : public QDialog {
public:
    CSolderMaskWindow(CSolderMaskDlg& model, QWidget* parent);

    // The check box or radio button, and the edit, of a control number; null for another number.
    QAbstractButton* Button(int control) const { return m_controls.Button(control); }
    QLineEdit* Edit(int control) const { return m_controls.Edit(control); }
    QGroupBox& SideGroup() { return *m_sideGroup; }
    void accept() override;

private:
    CSolderMaskDlg& m_model;
    QGroupBox* m_sideGroup = nullptr;
    CModelControls m_controls;
};
