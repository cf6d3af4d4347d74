// The drilled-text dialog's window: orientation, the text file with Load and Save, and the text.
// Every edit goes to the model; the buttons run the model's pickers and show what they loaded.
#pragma once

#include <QDialog>

class CNCDrilledTextDlg;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class CDrilledTextWindow final : public QDialog {
public:
    CDrilledTextWindow(CNCDrilledTextDlg& model, QWidget* parent);

    QRadioButton& Horizontal() { return *m_horizontal; }
    QRadioButton& Vertical() { return *m_vertical; }
    QLineEdit& File() { return *m_file; }
    QPushButton& Load() { return *m_load; }
    QPushButton& Save() { return *m_save; }
    QPlainTextEdit& Text() { return *m_text; }

private:
    void Show();

    CNCDrilledTextDlg& m_model;
    QRadioButton* m_horizontal = nullptr;
    QRadioButton* m_vertical = nullptr;
    QLineEdit* m_file = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_save = nullptr;
    QPlainTextEdit* m_text = nullptr;
    bool m_filling = false;
};
