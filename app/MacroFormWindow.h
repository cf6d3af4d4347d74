#pragma once
// The dialog that shows a macro form: one window per control (a radio group one per button, a file
// browser its field and a "..." button), placed as LayOutMacroForm says; OK reads the windows back
// into the controls, Cancel reads nothing.

#include <QDialog>
#include <vector>

#include "macro/MacroForms.h"

class QWidget;

class CMacroFormDialog : public QDialog {
public:
    CMacroFormDialog(CMacroForm& form, QWidget* parent);
    // The window of a window id (object name "w<id>"), or null.
    QWidget* Window(int windowId) const;
    void accept() override;
    void reject() override;

private:
    void Build();
    void Browse(CFormControl& c);
    void ReadBack();
    CMacroForm& m_form;
    std::vector<std::vector<QWidget*>> m_windows;  // per control, in id order
};

// The form port of the program's window: each form shown modally over the window.
class CQtMacroFormWindow : public IMacroFormPort {
public:
    explicit CQtMacroFormWindow(QWidget* parent) : m_parent(parent) {}
    bool ShowForm(CMacroForm& form) override;

private:
    QWidget* m_parent;
};
