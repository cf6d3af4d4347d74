// The "Copper Area" window over its model, and the plain text report window.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class CCopperDialog;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CCopperAreaWindow final : public QDialog {
public:
    CCopperAreaWindow(CCopperDialog& model, QWidget* parent);
    QLineEdit& LayersField() { return *m_layers; }
    QCheckBox& ByWindowBox() { return *m_window; }
    QCheckBox& UseDrillBox() { return *m_drill; }
    QLineEdit& NcLayerField() { return *m_nc; }
    QLineEdit& ThicknessField() { return *m_thickness; }
    QPushButton& LayersPickButton() { return *m_layersPick; }
    QPushButton& NcLayerPickButton() { return *m_ncPick; }
    // A row of the NC layer list chosen (0-based layer): its number, or "Invalid".
    void NcLayerPicked(int layer);
    void accept() override;

private:
    void FollowDrill();
    // The layer selection on the current list; OK writes the chosen layers as range text.
    void PickLayers();
    CCopperDialog& m_model;
    QLineEdit* m_layers = nullptr;
    QPushButton* m_layersPick = nullptr;
    QPushButton* m_ncPick = nullptr;
    QCheckBox* m_window = nullptr;
    QCheckBox* m_drill = nullptr;
    QLabel* m_ncLabel = nullptr;
    QLineEdit* m_nc = nullptr;
    QLabel* m_thicknessLabel = nullptr;
    QLineEdit* m_thickness = nullptr;
};

// A read-only text of report lines under its title.
class CTextReportWindow final : public QDialog {
public:
    CTextReportWindow(const std::string& title, const std::vector<std::string>& lines, QWidget* parent);
    std::string Text() const;

private:
    class QPlainTextEdit* m_text = nullptr;
};
