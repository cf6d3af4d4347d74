// The windows of the dimension and redline balloon dialogs over their models: Add Dimension's
// modeless form (Apply restarts the command, Close ends it; "Options..." opens the Dimension
// Options) and its modal modify form, the Dimension Options and Properties, the redline balloon's
// text dialog ("Add Redlining Balloon") and the Redline Properties.
#pragma once

#include <QDialog>

class CBaseTextDlg;
class CDimensionTextDlg;
class CDimensionOptionsDialog;
class CDimPropDialog;
class CRedlineBalloonTextDlg;
class CRedlinePropertiesDialog;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CDimensionTextWindow final : public QDialog {
public:
    CDimensionTextWindow(CDimensionTextDlg& model, QWidget* parent);
    QLineEdit& Field(int id);
    QComboBox& FontList() { return *m_font; }
    QPlainTextEdit& TextEdit() { return *m_text; }
    // Radio groups: type (1339-1342), orientation (1330, 1331), location (1334-1336).
    QButtonGroup& TypeGroup() { return *m_type; }
    QButtonGroup& OrientationGroup() { return *m_orientation; }
    QButtonGroup& LocationGroup() { return *m_location; }
    QCheckBox& OrdinateBaseCheck() { return *m_base; }
    QLineEdit& BaselineSpacing() { return *m_spacing; }
    QPushButton& ApplyButton() { return *m_apply; }
    QPushButton& CloseButton() { return *m_close; }
    QPushButton& OkButton() { return *m_ok; }
    QPushButton& SpecialButton() { return *m_special; }
    void Store();
    void accept() override;
    void Detach() { m_detached = true; }
    // The ordinate check again from the model (after a type click or a pick of a new base).
    void ShowOrdinateCheck();

private:
    CDimensionTextDlg& m_model;
    bool m_detached = false;
    QLineEdit* m_fields[6] = {};
    QComboBox* m_font = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QButtonGroup* m_type = nullptr;
    QButtonGroup* m_orientation = nullptr;
    QButtonGroup* m_location = nullptr;
    QCheckBox* m_base = nullptr;
    QLineEdit* m_spacing = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_special = nullptr;
};

class CRedlineBalloonWindow final : public QDialog {
public:
    CRedlineBalloonWindow(CRedlineBalloonTextDlg& model, QWidget* parent);
    QLineEdit& Field(int id);
    QComboBox& FontList() { return *m_font; }
    QPlainTextEdit& TextEdit() { return *m_text; }
    QPushButton& ApplyButton() { return *m_apply; }
    QPushButton& CloseButton() { return *m_close; }
    void Store();
    void Detach() { m_detached = true; }

private:
    CRedlineBalloonTextDlg& m_model;
    bool m_detached = false;
    QLineEdit* m_fields[6] = {};
    QComboBox* m_font = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_close = nullptr;
};
