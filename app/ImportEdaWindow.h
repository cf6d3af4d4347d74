// "Import PADS ASCII" (and the imports built on its dialog) and "Import ODB++(X)": the thin windows
// over the options dialogs' models (io/import/cad/ImportOptions.h).
#pragma once

#include <QDialog>

class CImportEdaDialogModel;
class CImportODBXDialogModel;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CImportEdaWindow final : public QDialog {
public:
    CImportEdaWindow(CImportEdaDialogModel& model, QWidget* parent);
    QCheckBox& Assign() { return *m_assign; }
    QCheckBox& Generate() { return *m_generate; }
    QCheckBox& Compare() { return *m_compare; }
    QCheckBox& ShiftOnly() { return *m_shift; }

private:
    // The check boxes back into the model, as a click reads the controls.
    void Collect();
    // The model's values and enabled states onto the controls.
    void Show();

    CImportEdaDialogModel& m_model;
    QCheckBox* m_assign = nullptr;
    QCheckBox* m_generate = nullptr;
    QCheckBox* m_compare = nullptr;
    QCheckBox* m_shift = nullptr;
    bool m_showing = false;
};

class CImportOdbxWindow final : public QDialog {
public:
    CImportOdbxWindow(CImportODBXDialogModel& model, QWidget* parent);
    QLineEdit& InputFile() { return *m_file; }
    QPushButton& Browse() { return *m_browse; }
    QRadioButton& Yes() { return *m_yes; }
    QRadioButton& GraphicsOnly() { return *m_graphics; }
    QCheckBox& Assign() { return *m_assign; }
    QCheckBox& Generate() { return *m_generate; }
    QCheckBox& Compare() { return *m_compare; }

private:
    void Collect();
    void Show();
    void ChooseGraphicsOnly(bool on);
    void OnBrowse();

    CImportODBXDialogModel& m_model;
    QLineEdit* m_file = nullptr;
    QPushButton* m_browse = nullptr;
    QRadioButton* m_yes = nullptr;
    QRadioButton* m_graphics = nullptr;
    QCheckBox* m_assign = nullptr;
    QCheckBox* m_generate = nullptr;
    QCheckBox* m_compare = nullptr;
    bool m_showing = false;
};
