// The edit commands' windows over their models: "Rotate", "Scale and/or Offset Layers", "Segment
// Arcs", "Transcode", "Scale D-Code", "Polarity", "Add Array", and the modeless "Edit Item".
#pragma once

#include <QDialog>

class CAddArrayDialog;
class CDcodeScaleDialog;
class CItemEditor;
class CPolarityDialog;
class CRotateDialog;
class CScaleDialog;
class CSegmentArcsDialog;
class CTranscodeDialog;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CRotateWindow final : public QDialog {
public:
    CRotateWindow(CRotateDialog& model, QWidget* parent);
    QRadioButton& CenterButton() { return *m_center; }
    QRadioButton& InteractiveButton() { return *m_interactive; }
    QLineEdit& DegreesField() { return *m_degrees; }
    QCheckBox& RotateDcodesBox() { return *m_dcodes; }
    void accept() override;

private:
    CRotateDialog& m_model;
    QRadioButton* m_center = nullptr;
    QRadioButton* m_interactive = nullptr;
    QLineEdit* m_degrees = nullptr;
    QCheckBox* m_dcodes = nullptr;
};

class CScaleWindow final : public QDialog {
public:
    CScaleWindow(CScaleDialog& model, QWidget* parent);
    // 0 scale X, 1 scale Y, 2 offset X, 3 offset Y.
    QLineEdit& Field(int i) { return *m_fields[i]; }
    void accept() override;

private:
    CScaleDialog& m_model;
    QLineEdit* m_fields[4] = {};
};

class CSegmentArcsWindow final : public QDialog {
public:
    CSegmentArcsWindow(CSegmentArcsDialog& model, QWidget* parent);
    QLineEdit& ChordField() { return *m_chord; }
    void accept() override;

private:
    CSegmentArcsDialog& m_model;
    QLineEdit* m_chord = nullptr;
};

class CTranscodeWindow final : public QDialog {
public:
    CTranscodeWindow(CTranscodeDialog& model, QWidget* parent);
    QLineEdit& DcodeField() { return *m_dcode; }
    QCheckBox& NoPromptBox() { return *m_noPrompt; }
    // Stays open when the D-code is refused.
    void accept() override;

private:
    CTranscodeDialog& m_model;
    QLineEdit* m_dcode = nullptr;
    QCheckBox* m_noPrompt = nullptr;
};

class CDcodeScaleWindow final : public QDialog {
public:
    CDcodeScaleWindow(CDcodeScaleDialog& model, QWidget* parent);
    // 0 X, 1 Y.
    QLineEdit& Field(int i) { return *m_fields[i]; }
    QCheckBox& FixedBox() { return *m_fixed; }
    void accept() override;

private:
    CDcodeScaleDialog& m_model;
    QLineEdit* m_fields[2] = {};
    QCheckBox* m_fixed = nullptr;
};

class CPolarityWindow final : public QDialog {
public:
    CPolarityWindow(CPolarityDialog& model, QWidget* parent);
    QRadioButton& DarkButton() { return *m_dark; }
    QRadioButton& ClearButton() { return *m_clear; }
    void accept() override;

private:
    CPolarityDialog& m_model;
    QRadioButton* m_dark = nullptr;
    QRadioButton* m_clear = nullptr;
};

class CAddArrayWindow final : public QDialog {
public:
    CAddArrayWindow(CAddArrayDialog& model, QWidget* parent);
    QLineEdit& XField() { return *m_x; }
    QLineEdit& YField() { return *m_y; }
    // Stays open on a spacing of 0 or less.
    void accept() override;

private:
    CAddArrayDialog& m_model;
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
};

// Modeless: its buttons drive the Edit Item command; Refresh shows the editor's fields anew. It
// opens at "EditItemPos" of "Settings" and writes its place back there when it goes.
class CItemEditorWindow final : public QDialog {
public:
    CItemEditorWindow(CItemEditor& model, QWidget* parent);
    ~CItemEditorWindow() override;
    void Refresh();
    // Takes the typed fields into the model.
    void Collect();

    QLineEdit* seqNo = nullptr;
    QLineEdit* layer = nullptr;
    QLabel* layerName = nullptr;
    QLabel* numberLabel = nullptr;
    QLineEdit* number = nullptr;
    QLabel* description = nullptr;
    QLineEdit* xy = nullptr;
    QComboBox* polarity = nullptr;
    QCheckBox* selectGroup = nullptr;
    QCheckBox* deleteItem = nullptr;
    QLineEdit* net = nullptr;
    QLineEdit* userData = nullptr;
    QPushButton* apply = nullptr;
    QPushButton* reset = nullptr;

protected:
    void reject() override;

private:
    CItemEditor& m_model;
};
