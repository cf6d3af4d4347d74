// "Generate Solder Mask" / "Optimize Solder Mask" on the screen over the dialog's model: every
// control of the dialog by its number, the edits handed to the model when they lose the focus and
// the check boxes and radio buttons at once.
#pragma once

#include <QDialog>
#include <map>

class CSolderMaskDlg;
class QAbstractButton;
class QGroupBox;
class QLineEdit;

class CSolderMaskWindow final : public QDialog {
public:
    CSolderMaskWindow(CSolderMaskDlg& model, QWidget* parent);

    // The check box or radio button, and the edit, of a control number; null for another number.
    QAbstractButton* Button(int control) const;
    QLineEdit* Edit(int control) const;
    QGroupBox& SideGroup() { return *m_sideGroup; }
    void accept() override;

private:
    void EditDone(int control);
    void Refresh();

    CSolderMaskDlg& m_model;
    QGroupBox* m_sideGroup = nullptr;
    std::map<int, QAbstractButton*> m_buttons;
    std::map<int, QLineEdit*> m_edits;
    bool m_filling = false;
};
