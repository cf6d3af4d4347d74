// "Import Step Area" on the screen over its model (stencil/dialogs/ImportStep.h): the source layer
// with its drop-arrow button for the layer pick list, the "Ref Des:" box, OK and Cancel.
#pragma once

#include <QDialog>

#include "stencil/dialogs/StepPage.h"

class CImportStepDlg;
class QComboBox;
class QLineEdit;
class QToolButton;

class CImportStepWindow final : public QDialog {
public:
    CImportStepWindow(CImportStepDlg& model, QWidget* parent);

    QLineEdit& SourceLayer() { return *m_layer; }
    QToolButton& LayerButton() { return *m_drop; }
    QComboBox& RefDes() { return *m_refDes; }
    // The layer pick list's choice, as the button's list gives it.
    void TakeLayer(int number);
    void accept() override;

private:
    void ShowEntries();

    CImportStepDlg& m_model;
    QLineEdit* m_layer = nullptr;
    QToolButton* m_drop = nullptr;
    QComboBox* m_refDes = nullptr;
};

// The port the composition root installs: the window over the active window.
class CQtImportStepWindow final : public IImportStepWindow {
public:
    bool Run(CImportStepDlg& dialog) override;
};
