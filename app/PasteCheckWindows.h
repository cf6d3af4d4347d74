// The paste checks' dialogs on the screen over their models: "PasteOnDrill", "Paste to Mask" and
// "Paste to Paste Spacing". Every control by its number; an edit is handed to the model when it
// loses the focus (a refused text comes back as the model holds it), a check box at once.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "app/ModelControls.h"

class CPasteOnDrillDlg;
class CPasteToMaskDlg;
class CPasteToPasteDlg;
class QAbstractButton;
class QLineEdit;
class QToolButton;

class CPasteCheckWindow final : public QDialog {
public:
    CPasteCheckWindow(CPasteOnDrillDlg& model, QWidget* parent);
    CPasteCheckWindow(CPasteToMaskDlg& model, QWidget* parent);
    CPasteCheckWindow(CPasteToPasteDlg& model, QWidget* parent);

    // The check box and the edit of a control number; null for another number.
    QAbstractButton* Button(int control) const { return m_controls.Button(control); }
    QLineEdit* Edit(int control) const { return m_controls.Edit(control); }
    // The drill layer's pick button (paste on drill only).
    QToolButton* LayerButton() const { return m_layerButton; }
    void accept() override;

private:
    struct Field {
        int id;
        const char* label;
    };
    void Build(const char* caption, const char* sidesLabel, const std::vector<Field>& checks,
               const std::vector<Field>& edits, CModelControls::Model model, std::function<bool()> ok);

    CModelControls m_controls;
    std::function<bool()> m_ok;
    QToolButton* m_layerButton = nullptr;
};
