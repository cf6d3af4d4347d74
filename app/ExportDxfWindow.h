// "Export DXF": the thin window over the options dialog's model (io/dxf/write/DxfExportDialog.h).
#pragma once

#include <QDialog>

class CExportDXFDialog;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CExportDxfWindow final : public QDialog {
public:
    CExportDxfWindow(CExportDXFDialog& model, QWidget* parent);

    QLineEdit& OutputFile() { return *m_output; }
    QLineEdit& ReportFile() { return *m_report; }
    QCheckBox& Metric() { return *m_metric; }
    QCheckBox& BatchMode() { return *m_batch; }
    QCheckBox& Endcaps() { return *m_endcaps; }
    QCheckBox& CustomEndcaps() { return *m_customEndcaps; }
    QCheckBox& Circles() { return *m_circles; }
    QCheckBox& VisibleLayers() { return *m_visible; }
    QRadioButton& Method(int method) { return *m_method[method]; }
    QLineEdit& FillSize() { return *m_fillSize; }
    // OK as its button does: the window closes only when the model accepts.
    void Accept();

private:
    void Collect();
    void Show();

    CExportDXFDialog& m_model;
    QLineEdit* m_output = nullptr;
    QLineEdit* m_report = nullptr;
    QCheckBox* m_metric = nullptr;
    QCheckBox* m_batch = nullptr;
    QCheckBox* m_endcaps = nullptr;
    QCheckBox* m_customEndcaps = nullptr;
    QCheckBox* m_circles = nullptr;
    QCheckBox* m_visible = nullptr;
    QRadioButton* m_method[3] = {};
    QLineEdit* m_fillSize = nullptr;
    bool m_showing = false;
};
