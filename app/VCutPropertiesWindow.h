// The "V-Cut Properties" window over its model: Angle, Web and Offset, each a value with its plus
// and minus tolerance in one field, and "Apply to All" for a V-cut's own properties. It opens
// where it was last closed with OK, never smaller than it opened; the fields follow its width.
#pragma once

#include <QDialog>

class CVCutPropertiesDialog;
class QCheckBox;
class QLineEdit;

class CVCutPropertiesWindow final : public QDialog {
public:
    CVCutPropertiesWindow(CVCutPropertiesDialog& model, QWidget* parent);
    QLineEdit& AngleField() { return *m_angle; }
    QLineEdit& WebField() { return *m_web; }
    QLineEdit& OffsetField() { return *m_offset; }
    QCheckBox& ApplyToAllBox() { return *m_applyToAll; }
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CVCutPropertiesDialog& m_model;
    QLineEdit* m_angle = nullptr;
    QLineEdit* m_web = nullptr;
    QLineEdit* m_offset = nullptr;
    QCheckBox* m_applyToAll = nullptr;
    bool m_shown = false;
};
