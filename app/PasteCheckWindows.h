// The paste checks' dialogs on the screen over their models: "PasteOnDrill", "Paste to Mask" and
// "Paste to Paste Spacing". Every control by its number; an edit is handed to the model when it
// loses the focus (a refused text comes back as the model holds it), a check box at once.
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <string>
#include <vector>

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
    QAbstractButton* Button(int control) const;
    QLineEdit* Edit(int control) const;
    // The drill layer's pick button (paste on drill only).
    QToolButton* LayerButton() const { return m_layerButton; }
    void accept() override;

private:
    // What the window asks of its model.
    struct Model {
        std::function<bool(int)> checked;
        std::function<void(int, bool)> setChecked;
        std::function<bool(int)> enabled;
        std::function<std::string(int)> text;
        std::function<bool(int, const std::string&)> setText;
        std::function<bool()> ok;
    };
    struct Field {
        int id;
        const char* label;
    };
    void Build(const char* caption, const char* sidesLabel, const std::vector<Field>& checks,
               const std::vector<Field>& edits);
    void EditDone(int control);
    void Refresh();

    Model m_model;
    std::map<int, QAbstractButton*> m_buttons;
    std::map<int, QLineEdit*> m_edits;
    QToolButton* m_layerButton = nullptr;
    bool m_filling = false;
};
