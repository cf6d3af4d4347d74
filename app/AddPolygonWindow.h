// The "Add Polygon" window over its dialog model: the border, fill method and fill type, the
// vector pattern with the solid, hatch and dot parameters.
#pragma once

#include <QDialog>

#include <array>

class CAddPolygonDlg;
class CRasterToVectorDialog;
struct tagAP_POUR;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

class CAddPolygonWindow final : public QDialog {
public:
    CAddPolygonWindow(CAddPolygonDlg& model, tagAP_POUR& settings, QWidget* parent);
    // The Raster to Vector form: the conversion and difference groups instead of the border,
    // method and type.
    CAddPolygonWindow(CRasterToVectorDialog& model, tagAP_POUR& settings, QWidget* parent);
    QCheckBox& CheckDifferences() { return *m_check; }
    QLineEdit& Tolerance() { return *m_tolerance; }
    QLineEdit& Layer() { return *m_layer; }
    QRadioButton& FillType(int type) { return *m_fillType[type]; }
    QRadioButton& Pattern(int pattern) { return *m_pattern[pattern]; }
    QLineEdit& MinimumSize() { return *m_minimumSize; }
    QLineEdit& HatchAngle(int line) { return *m_hatchAngle[line]; }
    QLineEdit& FillDcode() { return *m_fillDcode; }
    QGroupBox& HatchGroup() { return *m_hatchGroup; }
    QGroupBox& DotGroup() { return *m_dotGroup; }
    void accept() override;

private:
    // The model from the controls, then which controls answer.
    CAddPolygonWindow(CAddPolygonDlg& model, CRasterToVectorDialog* r2v, tagAP_POUR& settings, QWidget* parent);
    void Collect();
    void Refresh();
    CAddPolygonDlg& m_model;
    CRasterToVectorDialog* m_r2v = nullptr;
    QLineEdit *m_layer = nullptr, *m_tolerance = nullptr;
    QCheckBox* m_check = nullptr;
    std::array<QRadioButton*, 2> m_outset{};
    tagAP_POUR& m_settings;
    std::array<QRadioButton*, 2> m_border{}, m_method{}, m_fillType{}, m_fillStyle{}, m_spacing{}, m_measure{};
    std::array<QRadioButton*, 4> m_pattern{};
    QLineEdit *m_destLayer = nullptr, *m_drawClearance = nullptr, *m_flashClearance = nullptr,
              *m_minimumSize = nullptr, *m_borderDcode = nullptr, *m_fillDcode = nullptr, *m_dotDcode = nullptr,
              *m_rowSpacing = nullptr, *m_columnSpacing = nullptr, *m_offset1 = nullptr, *m_offset2 = nullptr;
    std::array<QLineEdit*, 3> m_hatchDcode{}, m_hatchStep{}, m_hatchAngle{};
    std::array<QCheckBox*, 3> m_hatchUsed{};
    QCheckBox *m_smooth = nullptr, *m_stagger = nullptr;
    QGroupBox *m_solidGroup = nullptr, *m_hatchGroup = nullptr, *m_dotGroup = nullptr;
};
