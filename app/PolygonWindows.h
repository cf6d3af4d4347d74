// The polygon commands' windows: "Polygon Oversize/Undersize" and "Join".
#pragma once

#include <QDialog>

class CJoinDialog;
class CPolyOverUnderDlg;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

class CPolyOverUnderWindow final : public QDialog {
public:
    CPolyOverUnderWindow(CPolyOverUnderDlg& model, QWidget* parent);
    QRadioButton& Outer(bool oversize) { return *m_outer[oversize ? 0 : 1]; }
    QRadioButton& Voids(bool oversize) { return *m_voids[oversize ? 0 : 1]; }
    QRadioButton& ByAmount() { return *m_byAmount; }
    QRadioButton& ByPercent() { return *m_byPercent; }
    QRadioButton& Basis(int basis) { return *m_basis[basis]; }
    QLineEdit& AmountField() { return *m_amount; }
    QLineEdit& PercentField() { return *m_percent; }
    QGroupBox& SizeGroup() { return *m_group; }
    void accept() override;

private:
    // The group's title and which fields take input, from the choices shown.
    void Refresh();
    CPolyOverUnderDlg& m_model;
    QRadioButton* m_outer[2] = {};
    QRadioButton* m_voids[2] = {};
    QRadioButton* m_byAmount = nullptr;
    QRadioButton* m_byPercent = nullptr;
    QRadioButton* m_basis[3] = {};
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_percent = nullptr;
    QGroupBox* m_group = nullptr;
};


// "Join": the mode, the trim check box (Normal only) and the size (Chamfer and Fillet).
class CJoinWindow final : public QDialog {
public:
    CJoinWindow(CJoinDialog& model, QWidget* parent);
    QRadioButton& Mode(int mode) { return *m_mode[mode - 1]; }
    QCheckBox& Trim() { return *m_trim; }
    QLineEdit& Size() { return *m_size; }
    void accept() override;

private:
    void Refresh();
    CJoinDialog& m_model;
    QRadioButton* m_mode[3] = {};  // Chamfer, Normal, Fillet
    QCheckBox* m_trim = nullptr;
    QLineEdit* m_size = nullptr;
};
