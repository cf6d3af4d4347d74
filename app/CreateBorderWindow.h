// The "Create Border" window: source layer, destination layer and border D-code over the model,
// with the two outline switches; OK stays open while the model refuses the values.
#pragma once

#include <QDialog>

class CCreateBorderDlg;
class QCheckBox;
class QLineEdit;

class CCreateBorderWindow final : public QDialog {
public:
    CCreateBorderWindow(CCreateBorderDlg& model, QWidget* parent);
    QLineEdit& SourceField() { return *m_source; }
    QLineEdit& DestinationField() { return *m_destination; }
    QLineEdit& DcodeField() { return *m_dcode; }
    QCheckBox& UseSelectedBox() { return *m_useSelected; }
    QCheckBox& SelectExistingBox() { return *m_selectExisting; }
    void accept() override;

private:
    // The switches as the model holds them (each clears the other).
    void ShowSwitches();

    CCreateBorderDlg& m_model;
    QLineEdit* m_source = nullptr;
    QLineEdit* m_destination = nullptr;
    QLineEdit* m_dcode = nullptr;
    QCheckBox* m_useSelected = nullptr;
    QCheckBox* m_selectExisting = nullptr;
};
