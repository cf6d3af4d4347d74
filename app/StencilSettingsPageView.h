// The configuration sheet's "Stencils" page on the screen over its model: units, precision rows
// with one check mark, zero stripping, annotation, the base thickness and the stepped-export
// naming defaults. Every change goes to the model at once; the thickness when its edit is left.
#pragma once

#include <QWidget>

class CCfgStencilSettingsPage;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

class CStencilSettingsPageView final : public QWidget {
public:
    CStencilSettingsPageView(CCfgStencilSettingsPage& model, QWidget* parent);
    QListWidget& Precision() { return *m_precision; }
    QLineEdit& Thickness() { return *m_thickness; }
    QRadioButton& Microns() { return *m_microns; }
    // The edits' texts into the model (the thickness read and shown again).
    void Store();

private:
    void FillPrecision();
    CCfgStencilSettingsPage& m_model;
    QRadioButton* m_mils = nullptr;
    QRadioButton* m_microns = nullptr;
    QListWidget* m_precision = nullptr;
    QCheckBox* m_noZeros = nullptr;
    QCheckBox* m_annotate = nullptr;
    QLineEdit* m_thickness = nullptr;
    QLineEdit* m_radius = nullptr;
    QComboBox* m_baseName = nullptr;
    QLineEdit* m_fields[6] = {};
    QCheckBox* m_separate = nullptr;
};
