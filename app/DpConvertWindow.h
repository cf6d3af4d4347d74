// The "Convert Drawn Pads" dialog over its model: the replacement method with its fields, the
// tolerance and the net options; OK closes only when the model accepts.
#pragma once

#include <QDialog>

#include "fab/drawn/DpConvertDialog.h"

class CLayerTable;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class CDpConvertView final : public QDialog {
public:
    CDpConvertView(CDpConvertDialog& model, const CLayerTable* design, QWidget* parent);
    // Reads the controls into the model.
    void Collect();
    // Shows the model and enables by it.
    void Show();
    void done(int result) override;

    QRadioButton* Method(int m) { return m_method[m]; }
    QLineEdit& Tolerance() { return *m_tolerance; }
    QLineEdit& Size() { return *m_size; }
    QLineEdit& Dcode() { return *m_dcode; }
    QComboBox& Shape() { return *m_shape; }
    QCheckBox& UseNets() { return *m_useNets; }
    QCheckBox& IncludeIsolated() { return *m_isolated; }

private:
    CDpConvertDialog& m_model;
    const CLayerTable* m_design;
    QRadioButton* m_method[3] = {};
    QCheckBox* m_intrinsic = nullptr;
    QLineEdit* m_intrinsicTolerance = nullptr;
    QComboBox* m_shape = nullptr;
    QLineEdit* m_size = nullptr;
    QLineEdit* m_dcode = nullptr;
    QToolButton* m_dcodePick = nullptr;
    QPushButton* m_editApertures = nullptr;
    QLineEdit* m_tolerance = nullptr;
    QLineEdit* m_calculated = nullptr;
    QCheckBox* m_rotated = nullptr;
    QCheckBox* m_useNets = nullptr;
    QCheckBox* m_isolated = nullptr;
};

// The port of the command: the dialog modal over the frame.
class CQtDpConvertWindow final : public IDpConvertWindow {
public:
    explicit CQtDpConvertWindow(QWidget* parent) : m_parent(parent) {}
    bool Run(CDpConvertDialog& dialog) override;

private:
    QWidget* m_parent;
};
