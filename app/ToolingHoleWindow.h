// The "Add Panel Tooling Hole" window: size, mask clearance and plane clearance over the model;
// OK stays open while the model refuses the values.
#pragma once

#include <QDialog>

class CToolingHoleDlg;
class QLineEdit;

class CToolingHoleWindow final : public QDialog {
public:
    CToolingHoleWindow(CToolingHoleDlg& model, QWidget* parent);
    QLineEdit& SizeField() { return *m_size; }
    QLineEdit& MaskField() { return *m_mask; }
    QLineEdit& PlaneField() { return *m_plane; }
    void accept() override;

private:
    CToolingHoleDlg& m_model;
    QLineEdit* m_size = nullptr;
    QLineEdit* m_mask = nullptr;
    QLineEdit* m_plane = nullptr;
};
