// "Export IPC-2581": the thin window over the options dialog's model
// (io/ipc2581/write/Export2581Dialog.h).
#pragma once

#include <QDialog>

class CExport2581Dlg;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

class CExportIpc2581Window final : public QDialog {
public:
    CExportIpc2581Window(CExport2581Dlg& model, QWidget* parent);

    QComboBox& FormatVersion() { return *m_version; }
    QComboBox& Mode() { return *m_mode; }
    QRadioButton& Inches() { return *m_inches; }
    QRadioButton& Millimeters() { return *m_mm; }
    QLineEdit& Comment() { return *m_comment; }
    QListWidget& Sections() { return *m_sections; }
    // OK as its button does: the window closes only when the model accepts.
    void Accept();

private:
    void Collect();
    void Show();

    CExport2581Dlg& m_model;
    QComboBox* m_version = nullptr;
    QComboBox* m_mode = nullptr;
    QRadioButton* m_inches = nullptr;
    QRadioButton* m_mm = nullptr;
    QLineEdit* m_comment = nullptr;
    QListWidget* m_sections = nullptr;
    bool m_showing = false;
};
