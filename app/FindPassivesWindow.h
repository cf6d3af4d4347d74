// The "Find Embedded Passives" window over its model: the two layers with their drop lists, the
// material constant, layer or window, and the three steps with their tolerances.
#pragma once

#include <QDialog>

class CEPFindDlgModel;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CFindPassivesWindow final : public QDialog {
public:
    CFindPassivesWindow(CEPFindDlgModel& model, QWidget* parent);
    QLineEdit& PassiveLayerField() { return *m_passive; }
    QLineEdit& ConductiveLayerField() { return *m_conductive; }
    QLineEdit& MaterialConstantField() { return *m_constant; }
    QLineEdit& ConversionToleranceField() { return *m_convertTol; }
    QLineEdit& BuildToleranceField() { return *m_buildTol; }
    QPushButton& PassiveDropButton() { return *m_passiveDrop; }
    QPushButton& ConductiveDropButton() { return *m_conductiveDrop; }
    QRadioButton& LayerButton() { return *m_byLayer; }
    QRadioButton& WindowButton() { return *m_byWindow; }
    QCheckBox& ConvertBox() { return *m_convert; }
    QCheckBox& IdentifyBox() { return *m_identify; }
    QCheckBox& ClearBox() { return *m_clear; }
    QCheckBox& BuildBox() { return *m_build; }
    // The fields into the model; a refusal keeps the window open.
    void accept() override;

private:
    // The model's check states and enabled states shown again.
    void ShowChecks();

    CEPFindDlgModel& m_model;
    QLineEdit* m_passive = nullptr;
    QLineEdit* m_conductive = nullptr;
    QLineEdit* m_constant = nullptr;
    QLineEdit* m_convertTol = nullptr;
    QLineEdit* m_buildTol = nullptr;
    QPushButton* m_passiveDrop = nullptr;
    QPushButton* m_conductiveDrop = nullptr;
    QRadioButton* m_byLayer = nullptr;
    QRadioButton* m_byWindow = nullptr;
    QCheckBox* m_convert = nullptr;
    QCheckBox* m_identify = nullptr;
    QCheckBox* m_clear = nullptr;
    QCheckBox* m_build = nullptr;
};
