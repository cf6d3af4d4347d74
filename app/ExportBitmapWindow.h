// "Export Bitmap": the thin window over the dialog's model (io/export/image/BitmapLayout.h).
#pragma once

#include <QDialog>

#include "core/TRct.h"

class CExportBitmapModel;
class CLayerTable;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class CExportBitmapWindow final : public QDialog {
public:
    // The design and window give the size estimate and OK's disk-space check.
    CExportBitmapWindow(CExportBitmapModel& model, CLayerTable* design, const TRct<int>& window, QWidget* parent);
    QLineEdit& File() { return *m_file; }
    QComboBox& Format() { return *m_format; }
    QSpinBox& Dpi() { return *m_dpi; }
    QCheckBox& BlackWhite() { return *m_blackWhite; }
    QComboBox& Background() { return *m_background; }
    QRadioButton& DataExtents() { return *m_extents; }
    QCheckBox& Batch() { return *m_batch; }
    QLabel& Size() { return *m_size; }
    // The values into the model; then the model's checks decide whether the window closes.
    void Confirm();

private:
    void Collect();
    int64_t Estimate();

    CExportBitmapModel& m_model;
    CLayerTable* m_design;
    TRct<int> m_window;
    QLineEdit* m_file = nullptr;
    QComboBox* m_format = nullptr;
    QSpinBox* m_dpi = nullptr;
    QCheckBox* m_blackWhite = nullptr;
    QComboBox* m_background = nullptr;
    QRadioButton* m_extents = nullptr;
    QCheckBox* m_batch = nullptr;
    QLabel* m_size = nullptr;
};
