// "Export FATF": the thin window over the options dialog's model (io/fatf/FatfExportDialog.h).
#pragma once

#include <QDialog>

class CExportFatfDialog;
class QCheckBox;
class QLineEdit;
class QRadioButton;

class CExportFatfWindow final : public QDialog {
public:
    CExportFatfWindow(CExportFatfDialog& model, QWidget* parent);

    QLineEdit& OutputFile() { return *m_output; }
    QLineEdit& Thickness() { return *m_thickness; }
    QLineEdit& DrillLayer() { return *m_drill; }
    QRadioButton& Units(int units) { return *m_units[units]; }
    QRadioButton& TestPoints(int mode) { return *m_testPoints[mode]; }
    // OK as its button does: the window closes only when the model accepts.
    void Accept();

private:
    void Collect();
    void Show();

    CExportFatfDialog& m_model;
    QLineEdit* m_output = nullptr;
    QLineEdit* m_thickness = nullptr;
    QLineEdit* m_drill = nullptr;
    QRadioButton* m_units[3] = {};
    QCheckBox* m_options[6] = {};
    QRadioButton* m_testPoints[3] = {};  // by mode: None, Use Solder Mask, All
};
