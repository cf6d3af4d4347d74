// The "Create Mill Path From" window over its model; OK hands the fields to the model, which keeps
// the window open while it refuses them.
#pragma once

#include <QDialog>

class CCreateMillingDialog;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CCreateMillingWindow final : public QDialog {
public:
    CCreateMillingWindow(CCreateMillingDialog& model, QWidget* parent);
    void accept() override;

private:
    void Refresh();
    void Store();

    CCreateMillingDialog& m_model;
    QLineEdit *m_layer, *m_tool, *m_gap, *m_plunge, *m_angle, *m_overshoot;
    QRadioButton *m_auto, *m_interactive, *m_manual, *m_right, *m_left;
    QCheckBox *m_arcs, *m_specify, *m_skip, *m_double;
    QPushButton* m_arcSetup;
};
