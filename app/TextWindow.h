// The text dialog's window over its model: Add Text's modeless form (Apply restarts placing,
// Close ends it) and Edit Text's modal modify form (OK and Cancel, captioned "Modify Text").
#pragma once

#include <QDialog>

class CTextDlg;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CTextWindow final : public QDialog {
public:
    CTextWindow(CTextDlg& model, QWidget* parent);
    // Field ids of the model: 230 Height, 240 Width, 210 Rotation, 220 Slant, 260 and 270 the
    // spacings, 200 Text File.
    QLineEdit& Field(int id);
    QComboBox& FontList() { return *m_font; }
    QPlainTextEdit& TextEdit() { return *m_text; }
    QCheckBox& MirrorCheck() { return *m_mirror; }
    QPushButton& ApplyButton() { return *m_apply; }
    QPushButton& CloseButton() { return *m_close; }
    QPushButton& OkButton() { return *m_ok; }
    // The window's fields into the model.
    void Store();
    void accept() override;
    // The modeless form forgets its model (the command frees it).
    void Detach() { m_detached = true; }

private:
    void Leave(int id);
    void FontChosen();
    void LoadText();
    void SaveText();

    CTextDlg& m_model;
    bool m_detached = false;
    QLineEdit* m_fields[7] = {};
    QComboBox* m_font = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QCheckBox* m_mirror = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
