// The controls of a dialog window over its model, by the model's control numbers: check boxes,
// radio buttons and edits made and looked up by number, each change handed to the model (an edit
// when it loses the focus, a button at once) and every control filled again from the model.
// Also the groups the solder-mask and paste-mask windows show alike.
#pragma once

#include <functional>
#include <map>
#include <string>

class QAbstractButton;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QObject;
class QRadioButton;
class QWidget;

class CModelControls {
public:
    // What the controls ask of the model; visible may stay empty (every control shown).
    struct Model {
        std::function<bool(int)> checked;
        std::function<void(int, bool)> setChecked;
        std::function<bool(int)> enabled;
        std::function<bool(int)> visible;
        std::function<std::string(int)> text;
        // The edit's text when it lost the focus.
        std::function<void(int, const std::string&)> editDone;
    };

    QCheckBox* Check(int id, const char* text);
    QRadioButton* Radio(int id, const char* text);
    // A new edit of the usual width.
    QLineEdit* NewEdit(int id);
    // The two radio buttons are exclusive with each other only.
    void Exclusive(QObject* owner, int a, int b);

    // Null for a number without a control of the kind.
    QAbstractButton* Button(int id) const;
    QLineEdit* Edit(int id) const;

    // Fills the controls from the model, then hands their changes to it.
    void Connect(QObject* owner, Model model);
    void Refresh();

private:
    void EditDone(int id);

    Model m_model;
    std::map<int, QAbstractButton*> m_buttons;
    std::map<int, QLineEdit*> m_edits;
    bool m_filling = false;
};

// A label in column 0 and the field in column 1 of the row.
void AddLabelled(QGridLayout* grid, int row, const char* text, QWidget* field);

// The group of the sides and the error limit: "Top Mask" and "Bottom Mask", "Maximum Errors:".
// The grid's further rows are the caller's.
QGroupBox* MaskSidesGroup(CModelControls& controls, const char* title, int top, int bottom, int maxErrors,
                          QGridLayout*& grid);
// "Location Alignment" with the opening-to-pad tolerance.
QGroupBox* MaskAlignmentGroup(CModelControls& controls, int tolerance);
// "Detect Fine Pitch Pads", the edge / centre radio pair and "Spacing:" in rows 0 to 2, the box
// and the radio row spanning the columns.
void AddFinePitchRows(CModelControls& controls, QGridLayout* grid, int columns, int detect, int edgeToEdge,
                      int centreToCentre, int spacing);

// The model functions of a mask dialog model (its edits take their text on KillFocus).
template <class Dlg>
CModelControls::Model MaskDialogModel(Dlg& model)
{
    return {[&model](int id) { return model.IsChecked(id); },
            [&model](int id, bool on) { model.SetChecked(id, on); },
            [&model](int id) { return model.IsEnabled(id); },
            {},
            [&model](int id) { return model.Text(id); },
            [&model](int id, const std::string& text) {
                model.SetText(id, text);
                model.KillFocus(id);
            }};
}
