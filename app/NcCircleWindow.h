// Add Circle's "NC Circle" window: drilled or milled, and for milling the direction, the side
// and whether the dialog shows only with Shift. Every click goes to the model, which says what
// is checked and what may be clicked.
#pragma once

#include <QDialog>
#include <map>

class CNCCircleDlg;
class QAbstractButton;

class CNcCircleWindow final : public QDialog {
public:
    CNcCircleWindow(CNCCircleDlg& model, QWidget* parent);
    // The control of the model's number.
    QAbstractButton& Control(int control) { return *m_controls.at(control); }

private:
    void Show();

    CNCCircleDlg& m_model;
    std::map<int, QAbstractButton*> m_controls;
};
