// The clean-up commands' windows over their models: "Consolidate Vectored Items", "Snap Pads",
// "Fixup SilkScreen" and "Fill Closed Polylines".
#pragma once

#include <QDialog>

// Forward declarations are enough here, since the windows hold and return these types by pointer
// or reference alone. The models' headers are needed in the source file.
class CConsolidateVectoredItemsDialog;
class CSnapToGoldDialog;
class CFixSilkScreenDialog;
class CFillClosedPolylinesDialog;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The accessors return child widgets that die with the window, so their references must not be
// kept longer than it.
class CConsolidateVectoredItemsWindow final : public QDialog {
public:
    CConsolidateVectoredItemsWindow(CConsolidateVectoredItemsDialog& model, QWidget* parent);
    QLineEdit& LayerField() { return *m_layers; }
    QPushButton& LayerButton() { return *m_pick; }
    QLineEdit& ToleranceField() { return *m_tolerance; }
    QCheckBox& CombineBox() { return *m_combine; }
    // Stores the fields in the model, then closes.
    void accept() override;

private:
    // Not owned; the caller's model has to outlive the window.
    CConsolidateVectoredItemsDialog& m_model;
    // The widgets are created in the constructor with the window as parent, so Qt deletes them and
    // no destructor is needed.
    QLineEdit* m_layers = nullptr;
    QPushButton* m_pick = nullptr;
    QLineEdit* m_tolerance = nullptr;
    QCheckBox* m_combine = nullptr;
};

// Its two layer buttons have no accessors or members, because nothing outside the constructor uses
// them.
class CSnapToGoldWindow final : public QDialog {
public:
    CSnapToGoldWindow(CSnapToGoldDialog& model, QWidget* parent);
    QLineEdit& GoldenField() { return *m_golden; }
    QLineEdit& SnapField() { return *m_snap; }
    QLineEdit& ToleranceField() { return *m_tolerance; }
    void accept() override;

private:
    CSnapToGoldDialog& m_model;
    QLineEdit* m_golden = nullptr;
    QLineEdit* m_snap = nullptr;
    QLineEdit* m_tolerance = nullptr;
};

// The one window here whose OK can be refused by the model.
class CFixSilkScreenWindow final : public QDialog {
public:
    CFixSilkScreenWindow(CFixSilkScreenDialog& model, QWidget* parent);
    QLineEdit& PadLayerField() { return *m_pad; }
    QLineEdit& SilkLayerField() { return *m_silk; }
    QLineEdit& SpacingField() { return *m_spacing; }
    QCheckBox& WindowBox() { return *m_window; }
    // The dialog stays open while the model refuses a layer.
    void accept() override;

private:
    CFixSilkScreenDialog& m_model;
    QLineEdit* m_pad = nullptr;
    QLineEdit* m_silk = nullptr;
    QLineEdit* m_spacing = nullptr;
    QCheckBox* m_window = nullptr;
};

// The nested items box and the OK text depend on other boxes, so tests of this window should click
// those boxes instead of calling setChecked(), which does not run the handlers.
class CFillClosedPolylinesWindow final : public QDialog {
public:
    CFillClosedPolylinesWindow(CFillClosedPolylinesDialog& model, QWidget* parent);
    QLineEdit& LayerField() { return *m_layers; }
    QCheckBox& OutsetBox() { return *m_outset; }
    QCheckBox& CloseBox() { return *m_close; }
    QCheckBox& ConsolidateBox() { return *m_consolidate; }
    QCheckBox& NestedPolysBox() { return *m_nestedPolys; }
    QCheckBox& NestedItemsBox() { return *m_nestedItems; }
    QPushButton& OkButton() { return *m_ok; }
    void accept() override;

private:
    // Shows the model's state in the nested items box and on the OK button.
    void Follow();

    CFillClosedPolylinesDialog& m_model;
    QLineEdit* m_layers = nullptr;
    QCheckBox* m_outset = nullptr;
    QCheckBox* m_close = nullptr;
    QCheckBox* m_consolidate = nullptr;
    QCheckBox* m_nestedPolys = nullptr;
    QCheckBox* m_nestedItems = nullptr;
    // Belongs to the button box; the constructor fetches it before the first Follow().
    QPushButton* m_ok = nullptr;
};
