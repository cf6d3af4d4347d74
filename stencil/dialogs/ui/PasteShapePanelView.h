// The Paste page's shape chooser and parameter panel over their model (stencil/dialogs/
// PasteShapePanel.h): the six rows with their "Set Sizes By:" boxes, the kind and aperture
// choosers, the dots per column and row, the shape options, the justification and window-pane
// groups. Every change goes to the model and the widgets show the model again. Also the two small
// windows of the page: the fixed gap and "Compute Justification".
#pragma once

#include <array>
#include <functional>

#include <QWidget>

#include "stencil/dialogs/PasteShapePanel.h"
#include "stencil/dialogs/PastePinInfo.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

class CPasteShapePanelView final : public QWidget {
public:
    CPasteShapePanelView(CPasteShapePanel& panel, QWidget* parent);

    // The widgets from the model.
    void Refresh();
    // The footprint library entries of the "Load" and "Save" menus (the window's own operations).
    std::function<void()> loadLibrary;
    std::function<void()> saveLibrary;
    std::function<void()> mergeLibrary;
    // Builds the "Load" (false) or "Save" (true) menu; a chosen shape-set entry runs on the model.
    QMenu* BuildFileMenu(bool save, QWidget* parent);
    // After the model changed through the panel (the window's preview and info box follow).
    std::function<void()> changed;

    QComboBox& ShapeSetChooser() { return *m_set; }
    QComboBox& ShapeChooser() { return *m_shape; }
    QComboBox& KindChooser() { return *m_kind; }
    QLabel& RowLabel(int row) { return *m_labels[static_cast<size_t>(row)]; }
    QLineEdit& RowEdit(int row) { return *m_edits[static_cast<size_t>(row)]; }
    QComboBox& RowCombo(int row) { return *m_combos[static_cast<size_t>(row)]; }
    QCheckBox& Option(int option) { return *m_options[static_cast<size_t>(option)]; }
    QLineEdit& ColumnsEdit() { return *m_columns; }
    QLineEdit& RowsEdit() { return *m_rowsEdit; }
    QPushButton& ComputeButton() { return *m_compute; }
    QPushButton& DeleteRenameButton() { return *m_deleteRename; }

private:
    void Changed();

    CPasteShapePanel& m_panel;
    bool m_filling = false;
    QComboBox* m_set = nullptr;
    QComboBox* m_shape = nullptr;
    QComboBox* m_kind = nullptr;
    std::array<QLabel*, kPanelRows> m_labels{};
    std::array<QLineEdit*, kPanelRows> m_edits{};
    std::array<QComboBox*, kPanelRows> m_combos{};
    QComboBox* m_aperture = nullptr;
    QLabel* m_rotateLabel = nullptr;
    QLineEdit* m_rotate = nullptr;
    QLabel* m_colLabel = nullptr;
    QLineEdit* m_columns = nullptr;
    QLabel* m_rowLabel = nullptr;
    QLineEdit* m_rowsEdit = nullptr;
    QLabel* m_stagger = nullptr;
    std::array<QCheckBox*, kPanelOptions> m_options{};
    QRadioButton* m_inner = nullptr;
    QRadioButton* m_outer = nullptr;
    QPushButton* m_offsetButton = nullptr;
    QLineEdit* m_offset = nullptr;
    QPushButton* m_compute = nullptr;
    QLineEdit* m_gapHorizontal = nullptr;
    QLineEdit* m_gapVertical = nullptr;
    QLineEdit* m_angle = nullptr;
    QPushButton* m_corners = nullptr;
    QPushButton* m_deleteRename = nullptr;
};

// "Stencil Shape Delete/Rename" on the screen: the sets and the current set's shapes, deleted
// rows in red, a double click renaming a row, a header click sorting.
class CQtPasteShapeSetup final : public IPasteShapeSetupWindow {
public:
    explicit CQtPasteShapeSetup(QWidget* parent) : m_parent(parent) {}
    bool Run(CStencilShapeSetupDialog& dialog) override;

private:
    QWidget* m_parent;
};

// "Copy Shape Set" on the screen.
class CQtPasteCopyShapeSet final : public IPasteCopyShapeSetWindow {
public:
    explicit CQtPasteCopyShapeSet(QWidget* parent) : m_parent(parent) {}
    std::optional<std::pair<int, std::string>> Run(const std::vector<std::string>& names,
                                                   const std::string& initial) override;

private:
    QWidget* m_parent;
};

// The fixed-gap and "Compute Justification" windows on the screen.
class CQtPasteGapWindows final : public IPasteGapWindows {
public:
    explicit CQtPasteGapWindows(QWidget* parent) : m_parent(parent) {}
    int RunFixedGap(bool existing, int& gap) override;
    bool RunComputeJustification(int& method, int& spacing) override;

private:
    QWidget* m_parent;
};
