// "Export ODB++": the thin window over the options dialog's model (io/odb/write/OdbExportRun.h).
#pragma once

#include <QDialog>

class CExportODBDialog;
class QRadioButton;

class CExportOdbWindow final : public QDialog {
public:
    CExportOdbWindow(CExportODBDialog& model, QWidget* parent);

    QRadioButton& Yes() { return *m_yes; }
    QRadioButton& GraphicsOnly() { return *m_graphics; }
    // OK as its button does: the choice goes to the model, which stores it.
    void Accept();

private:
    CExportODBDialog& m_model;
    QRadioButton* m_yes = nullptr;
    QRadioButton* m_graphics = nullptr;
};
