// "Generate Paste Mask" / "Optimize Paste Mask" on the screen over the dialog's model: every
// control of the dialog by its number, the edits handed to the model when they lose the focus, the
// check boxes and radio buttons at once, and the drill layer's pick list under its button.
#pragma once

#include <QDialog>

#include "app/ModelControls.h"

class CPasteMaskDlg;
class QAbstractButton;
class QGroupBox;
class QLineEdit;
class QPushButton;

class CPasteMaskWindow final : public QDialog {
public:
    CPasteMaskWindow(CPasteMaskDlg& model, QWidget* parent);

    // The check box or radio button, and the edit, of a control number; null for another number.
    QAbstractButton* Button(int control) const { return m_controls.Button(control); }
    QLineEdit* Edit(int control) const { return m_controls.Edit(control); }
    QGroupBox& SideGroup() { return *m_sideGroup; }
    QPushButton& LayerButton() { return *m_layerButton; }
    void accept() override;

private:
    void PickDrillLayer();

    CPasteMaskDlg& m_model;
    QGroupBox* m_sideGroup = nullptr;
    QPushButton* m_layerButton = nullptr;
    CModelControls m_controls;
};
