// The "Teardrops" dialog over its model (fab/tools/TeardropDialog.h).
#pragma once

#include <QDialog>

class CTearDropDialog;
class QCheckBox;
class QLineEdit;

class CTeardropWindow final : public QDialog {
public:
    CTeardropWindow(CTearDropDialog& model, QWidget* parent);
    QLineEdit& ReportField() { return *m_report; }
    QLineEdit& PercentField() { return *m_percent; }
    QLineEdit& LengthField() { return *m_length; }
    QLineEdit& PadToTraceField() { return *m_padToTrace; }
    QCheckBox& DeleteBox() { return *m_delete; }
    QLineEdit& DcodeField() { return *m_dcodes; }
    // The "..." beside "D-Code:": the "Select Apertures" window over the field's text.
    QWidget& DcodePickButton() { return *m_dcodePick; }
    // The dialog stays open while the model refuses a field.
    void accept() override;

private:
    // Checking "Delete Existing Teardrops" disables the value fields.
    void Follow();

    CTearDropDialog& m_model;
    QLineEdit* m_report = nullptr;
    QLineEdit* m_layers = nullptr;
    QLineEdit* m_dcodes = nullptr;
    QLineEdit* m_percent = nullptr;
    QLineEdit* m_length = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_padToTrace = nullptr;
    QLineEdit* m_traceToTrace = nullptr;
    QCheckBox* m_window = nullptr;
    QCheckBox* m_delete = nullptr;
    QWidget* m_browse = nullptr;
    QWidget* m_dcodePick = nullptr;
};
