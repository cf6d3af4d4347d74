// The windows of the commands that carry items elsewhere: "Mirror", "Copy Destination Layers" and
// Move's "Move", "Change NC Tool".
#pragma once

#include <QDialog>

// Declares four modal windows that share one pattern: each keeps a reference to a dialog model,
// fills its widgets from it in the constructor and overrides accept to finish the model before
// closing. The accessors dereference widget pointers that the constructor sets. The model has to
// outlive its window.
class CChangeDrillToolsDialog;
class CCopyDialog;
class CMirrorDialog;
class CMoveDialog;
class QLineEdit;
class QListWidget;
class QPushButton;
class QCheckBox;
class QRadioButton;

// Turns two radio pairs and a check box into the model's pivot, direction and D-code fields, on OK
// only.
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

// Keeps no ticks of its own; the model's rows hold them, so Cancel does not undo clicks.
class CCopyDestinationWindow final : public QDialog {
public:
    CCopyDestinationWindow(CCopyDialog& model, QWidget* parent);
    QListWidget& List() { return *m_list; }
    QPushButton& SelectAllButton() { return *m_all; }
    QPushButton& UnselectAllButton() { return *m_none; }
    void accept() override;

private:
    // Must run after each change to the model's rows, as the list does not follow them by itself.
    void Refresh();
    CCopyDialog& m_model;
    QListWidget* m_list = nullptr;
    QPushButton* m_all = nullptr;
    QPushButton* m_none = nullptr;
};

// The layer can be typed or picked from the button's menu; both end as text in the one field,
// which accept reads.
class CMoveDestinationWindow final : public QDialog {
public:
    CMoveDestinationWindow(CMoveDialog& model, QWidget* parent);
    QLineEdit& LayerField() { return *m_field; }
    QPushButton& LayerButton() { return *m_button; }
    void accept() override;

private:
    CMoveDialog& m_model;
    QLineEdit* m_field = nullptr;
    QPushButton* m_button = nullptr;
};

class CChangeNCToolWindow final : public QDialog {
public:
    CChangeNCToolWindow(CChangeDrillToolsDialog& model, QWidget* parent);
    QLineEdit& ToolField() { return *m_field; }
    QPushButton& DropButton() { return *m_drop; }
    QCheckBox& DontPromptBox() { return *m_dontPrompt; }
    // Stays open while the field is not a tool number of 0-999.
    void accept() override;

private:
    CChangeDrillToolsDialog& m_model;
    QLineEdit* m_field = nullptr;
    QPushButton* m_drop = nullptr;
    QCheckBox* m_dontPrompt = nullptr;
};
