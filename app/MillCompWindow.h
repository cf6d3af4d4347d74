// The "Mill Compensation" window: the side a compensation command sets, in one drop list.
#pragma once

#include <QDialog>

class CNCMillCompDlg;
class QComboBox;

class CMillCompWindow final : public QDialog {
public:
    CMillCompWindow(CNCMillCompDlg& model, QWidget* parent);
    QComboBox& Sides() { return *m_sides; }

private:
    CNCMillCompDlg& m_model;
    QComboBox* m_sides = nullptr;
};
