// "External Netlist Comparison": the window over the netlist compare's dialog model.
#pragma once

#include <QDialog>

class CNetlistCompareDialog;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CNetlistCompareWindow final : public QDialog {
public:
    CNetlistCompareWindow(CNetlistCompareDialog& model, QWidget* parent);

    // What the tests and the screenshots reach: 2192-2199, 2204 in that order.
    QCheckBox& Check(int id);
    QLineEdit& TopEdit() { return *m_top; }
    QLineEdit& BottomEdit() { return *m_bottom; }
    QPushButton& TopButton() { return *m_topButton; }
    QPushButton& BottomButton() { return *m_bottomButton; }
    QPushButton& RunButton() { return *m_run; }

private:
    void ShowEnables();
    void Pick(bool top);
    void Run();

    CNetlistCompareDialog& m_model;
    QCheckBox* m_checks[10] = {};
    QLineEdit* m_top = nullptr;
    QLineEdit* m_bottom = nullptr;
    QPushButton* m_topButton = nullptr;
    QPushButton* m_bottomButton = nullptr;
    QPushButton* m_run = nullptr;
};
