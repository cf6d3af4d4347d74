// "Import ODB++": the thin window over the options dialog's model (io/import/cad/ImportOptions.h).
#pragma once

#include <QDialog>

class CImportODBDialogModel;
class QCheckBox;
class QRadioButton;

class CImportOdbWindow final : public QDialog {
public:
    CImportOdbWindow(CImportODBDialogModel& model, QWidget* parent);
    QRadioButton& Cadnet() { return *m_cadnet; }
    QRadioButton& EdaData() { return *m_eda; }
    QRadioButton& GraphicsOnly() { return *m_graphics; }
    QCheckBox& Assign() { return *m_assign; }
    QCheckBox& Generate() { return *m_generate; }
    QCheckBox& Compare() { return *m_compare; }

private:
    // The check boxes back into the model, as a click reads the controls.
    void Collect();
    // The model's values and enabled states onto the controls.
    void Show();
    void ChooseOption(int option);

    CImportODBDialogModel& m_model;
    QRadioButton* m_cadnet = nullptr;
    QRadioButton* m_eda = nullptr;
    QRadioButton* m_graphics = nullptr;
    QCheckBox* m_assign = nullptr;
    QCheckBox* m_generate = nullptr;
    QCheckBox* m_compare = nullptr;
    bool m_showing = false;
};
