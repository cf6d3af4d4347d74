// The "Automatic Drawn Pad Conversion" dialog over its model: the control layer with its paste
// expansion, the conversion layers and the options; OK closes only when the model accepts.
#pragma once

#include <QDialog>

#include "fab/drawn/AutoDrawToFlashDialog.h"

class CLayerTable;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CAutoDrawToFlashView final : public QDialog {
public:
    CAutoDrawToFlashView(CDrawToFlashAutoDlg& model, const CLayerTable& design, QWidget* parent);
    // Reads the controls into the model.
    void Collect();
    // Shows the model and enables by it.
    void Show();
    void accept() override;

    QLineEdit& Control() { return *m_control; }
    QLineEdit& Conversion() { return *m_conversion; }
    QLineEdit& PasteExpansion() { return *m_paste; }
    QCheckBox& UseCustom() { return *m_custom; }

private:
    void PickControl();
    void PickConversion();
    CDrawToFlashAutoDlg& m_model;
    const CLayerTable& m_design;
    QLineEdit* m_control = nullptr;
    QPushButton* m_controlPick = nullptr;
    QLineEdit* m_paste = nullptr;
    QLineEdit* m_conversion = nullptr;
    QPushButton* m_conversionPick = nullptr;
    QLineEdit* m_maxX = nullptr;
    QLineEdit* m_maxY = nullptr;
    QLineEdit* m_tolerance = nullptr;
    QCheckBox* m_rotated = nullptr;
    QCheckBox* m_custom = nullptr;
    QCheckBox* m_window = nullptr;
};

// The port of the command: the dialog modal over the frame.
class CQtAutoDrawToFlashWindow final : public IAutoDrawToFlashWindow {
public:
    explicit CQtAutoDrawToFlashWindow(QWidget* parent) : m_parent(parent) {}
    bool Run(CDrawToFlashAutoDlg& dialog) override;

private:
    QWidget* m_parent;
};
