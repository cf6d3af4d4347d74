// "Panelize" (dialog 310) over its model: the method, the virtual panel list with its set-up
// menu, the copies, the image offsets or the automatic spacing, the vent and the preview.
#pragma once

#include <QDialog>

#include <functional>

class CLayerTable;
class CPanelizeDlg;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class CPanelizeWindow final : public QDialog {
public:
    CPanelizeWindow(CLayerTable& design, CPanelizeDlg& model, QWidget* parent);

    QRadioButton& StandardButton() { return *m_standard; }
    QRadioButton& VirtualButton() { return *m_virtual; }
    QComboBox& PanelList() { return *m_panels; }
    QToolButton& SetupButton() { return *m_setup; }
    QCheckBox& AutoCopies() { return *m_autoCopies; }
    QCheckBox& AutoVent() { return *m_autoVent; }
    QLineEdit& Field(int id);
    QPushButton& PreviewButton() { return *m_preview; }
    // The model's values shown again, the controls enabled by its rules.
    void Refill();
    void accept() override;
    void reject() override;
    // Runs the window modally. Preview puts it away while the panel is drawn on the design (a
    // dialog minimised takes its main window with it under a window manager) and brings it back.
    int Run();
    // What Preview shows; the design's panel preview unless a test puts its own.
    std::function<void()> preview;

private:
    void Collect();
    void Enable();
    void MethodClicked(bool virtualMethod);
    void PanelChosen(int row);
    void SetupClicked();

    CLayerTable& m_design;
    CPanelizeDlg& m_model;
    QRadioButton* m_standard = nullptr;
    QRadioButton* m_virtual = nullptr;
    QComboBox* m_panels = nullptr;
    QToolButton* m_setup = nullptr;
    QCheckBox* m_autoCopies = nullptr;
    QCheckBox* m_autoVent = nullptr;
    QLineEdit* m_fields[16] = {};
    QToolButton* m_layerPick = nullptr;
    QToolButton* m_dcodePick = nullptr;
    QPushButton* m_preview = nullptr;
    bool m_filling = false;
    bool m_running = false;  // inside Run: Preview closes the modal loop and Run shows it
    bool m_previewAsked = false;
};
