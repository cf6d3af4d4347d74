// The windows of the commands that carry items elsewhere: "Mirror".
#pragma once

#include <QDialog>

class CMirrorDialog;
class QCheckBox;
class QRadioButton;

class CMirrorWindow final : public QDialog {
public:
    CMirrorWindow(CMirrorDialog& model, QWidget* parent);
    QRadioButton& CenterButton() { return *m_center; }
    QRadioButton& InteractiveButton() { return *m_interactive; }
    QRadioButton& HorizontalButton() { return *m_horizontal; }
    QRadioButton& VerticalButton() { return *m_vertical; }
    QCheckBox& MirrorDcodesBox() { return *m_dcodes; }
    void accept() override;

private:
    CMirrorDialog& m_model;
    QRadioButton* m_center = nullptr;
    QRadioButton* m_interactive = nullptr;
    QRadioButton* m_horizontal = nullptr;
    QRadioButton* m_vertical = nullptr;
    QCheckBox* m_dcodes = nullptr;
};
