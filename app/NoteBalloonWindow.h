// The note balloon's text dialog over its model: the "Symbol Shape" radios, the text fields, the
// loaded stroke font alone, the text file with Load... and Save..., and the text; modeless "Add
// Note Balloon" (Apply restarts the point input, Close leaves it running) or modal "Modify Note
// Balloon" (OK, Cancel).
#pragma once

#include <QDialog>

class CNoteBalloonTextDlg;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CNoteBalloonWindow final : public QDialog {
public:
    CNoteBalloonWindow(CNoteBalloonTextDlg& model, QWidget* parent);
    // Fields by the model's ids: 230 Height, 240 Width, 210 Rotation, 220 Slant, 260 and 270
    // spacings, 200 the text file.
    QLineEdit& Field(int id);
    // Radios 1353 "Triangle", 1354 "Square", 1355 "Circle".
    QButtonGroup& ShapeGroup() { return *m_shape; }
    QComboBox& FontList() { return *m_font; }
    QPlainTextEdit& TextEdit() { return *m_text; }
    QPushButton& ApplyButton() { return *m_apply; }
    QPushButton& CloseButton() { return *m_close; }
    QPushButton& OkButton() { return *m_ok; }
    QPushButton& CancelButton() { return *m_cancel; }
    // The window's values into the model.
    void Store();
    void accept() override;
    // The model is gone (the dialog closed from the engine): the window only hides.
    void Detach() { m_detached = true; }

private:
    void LoadText();
    void SaveText();

    CNoteBalloonTextDlg& m_model;
    bool m_detached = false;
    QLineEdit* m_fields[7] = {};
    QButtonGroup* m_shape = nullptr;
    QComboBox* m_font = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
