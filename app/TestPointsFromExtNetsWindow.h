// "Test Points From External Nets": the window over the dialog model.
#pragma once

#include <QDialog>

class CTPFromExtNetsDialog;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CTestPointsFromExtNetsWindow final : public QDialog {
public:
    CTestPointsFromExtNetsWindow(CTPFromExtNetsDialog& model, QWidget* parent);

    QLineEdit& TopEdit() { return *m_top; }
    QLineEdit& BottomEdit() { return *m_bottom; }
    QCheckBox& Use099() { return *m_use099; }
    QPushButton& OkButton() { return *m_ok; }

private:
    void Pick(bool top);
    void Ok();

    // Handlers write into the caller's model while the user types, so it must outlive the window.
    CTPFromExtNetsDialog& m_model;
    // The widgets are children of the window, which deletes them; the accessors don't check for
    // null.
    QLineEdit* m_top = nullptr;
    QLineEdit* m_bottom = nullptr;
    QCheckBox* m_use099 = nullptr;
    QPushButton* m_ok = nullptr;
};
