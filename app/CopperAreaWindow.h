// The "Copper Area" window over its model, and the plain text report window.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class CCopperDialog;
class QCheckBox;
class QLabel;
class QLineEdit;

class CCopperAreaWindow final : public QDialog {
public:
    CCopperAreaWindow(CCopperDialog& model, QWidget* parent);
    QLineEdit& LayersField() { return *m_layers; }
    QCheckBox& ByWindowBox() { return *m_window; }
    QCheckBox& UseDrillBox() { return *m_drill; }
    QLineEdit& NcLayerField() { return *m_nc; }
    QLineEdit& ThicknessField() { return *m_thickness; }
    void accept() override;

private:
    void FollowDrill();
    CCopperDialog& m_model;
    QLineEdit* m_layers = nullptr;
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
