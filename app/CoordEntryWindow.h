// The coordinate entry box's window: X and Y fields over the model; a field left shows the value
// the program will use, and the window's place is kept by the model on OK and Cancel.
#pragma once

#include <QDialog>

class CCoordEntryDlg;
class QLineEdit;

class CCoordEntryWindow final : public QDialog {
public:
    CCoordEntryWindow(CCoordEntryDlg& model, QWidget* parent);

    QLineEdit& XField() { return *m_x; }
    QLineEdit& YField() { return *m_y; }
    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CCoordEntryDlg& m_model;
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
};
