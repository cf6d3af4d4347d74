// The pad tools' dialogs over their models: "Isolated Pad Removal", "Stacked Pad Removal" (or
// "Find Stacked Pads") and "Pad Undersize/Round Corners".
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class CIsolatedPadDialog;
class CStackedPadDialog;
class CPasteUndersizeDialog;

// Holds the model by reference, so the caller keeps it alive as long as the window. The accessors
// return the live widgets rather than copies of their text, so a change made through them is seen
// at once.
class CIsolatedPadWindow final : public QDialog {
public:
    CIsolatedPadWindow(CIsolatedPadDialog& model, QWidget* parent);
    QLineEdit& LayerField() { return *m_layers; }
    QLineEdit& DcodeField() { return *m_dcodes; }
    QLineEdit& DrillLayerField() { return *m_drill; }
    QCheckBox& WindowBox() { return *m_window; }
    QCheckBox& DrilledBox() { return *m_drilled; }
    // The dialog stays open while the model refuses a field.
    void accept() override;

private:
    CIsolatedPadDialog& m_model;
    // Null until the constructor assigns them. The accessors above dereference without a check, so
    // every one of these pointers must be set before the constructor returns.
    QLineEdit* m_layers = nullptr;
    QLineEdit* m_dcodes = nullptr;
    QLineEdit* m_drill = nullptr;
    QCheckBox* m_window = nullptr;
    QCheckBox* m_drilled = nullptr;
};

class CStackedPadWindow final : public QDialog {
public:
    CStackedPadWindow(CStackedPadDialog& model, QWidget* parent);
    QLineEdit& LayerField() { return *m_layers; }
    QLineEdit& ToleranceField() { return *m_tolerance; }
    QCheckBox& WindowBox() { return *m_window; }
    // Overrides the virtual QDialog::accept, so a connection to the base slot arrives here too.
    void accept() override;

private:
    CStackedPadDialog& m_model;
    QLineEdit* m_layers = nullptr;
    QLineEdit* m_tolerance = nullptr;
    QCheckBox* m_window = nullptr;
};

// Its size change can be given in two ways, as a percentage or as an amount, hence the radio pair.
class CPadUndersizeWindow final : public QDialog {
public:
    CPadUndersizeWindow(CPasteUndersizeDialog& model, QWidget* parent);
    QLineEdit& LayerField() { return *m_layer; }
    QLineEdit& AmountField() { return *m_amount; }
    QLineEdit& SizeField() { return *m_size; }
    QCheckBox& RoundBox() { return *m_round; }
    QRadioButton& PercentButton() { return *m_percent; }
    QRadioButton& AmountButton() { return *m_byAmount; }
    // "Layer number not valid." keeps the dialog open.
    void accept() override;

private:
    CPasteUndersizeDialog& m_model;
    QLineEdit* m_layer = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_size = nullptr;
    QCheckBox* m_round = nullptr;
    // Two buttons for one choice. Code that sets the choice from outside should check the wanted
    // button rather than uncheck the other.
    QRadioButton* m_percent = nullptr;
    QRadioButton* m_byAmount = nullptr;
};
