// "Analysis Setup": the window over the dialog model of Analysis > DRC / MRC...: run options,
// the pass list, the current pass's layers and drill layer, and the check tree with its masked
// in-place value editor.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

class CDrcDialogModel;
class CLayerTable;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// A check's edit mask ('#' a digit, 'A' a letter or digit, '\' makes the next character fixed,
// anything else fixed) as a Qt input mask with '*' for the empty places.
QString DrcQtInputMask(const std::string& mask);

// The value editor: Enter and Escape close it, as a lost focus does.
class CDrcValueEditor final : public QLineEdit {
public:
    explicit CDrcValueEditor(QWidget* parent);
    std::function<void(bool byEnter)> closed;  // not called after Escape
    std::function<void()> cancelled;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_done = false;
};

class CDrcDialogWindow final : public QDialog {
public:
    CDrcDialogWindow(CDrcDialogModel& model, CLayerTable* design, QWidget* parent);

    // What the tests and the screenshots reach.
    QTreeWidget& PassList() { return *m_passes; }
    QTreeWidget& LayerList() { return *m_layers; }
    QTreeWidget& CheckTree() { return *m_tree; }
    QLineEdit& RunNameEdit() { return *m_runName; }
    QLineEdit& MaxErrorsEdit() { return *m_maxErrors; }
    QLineEdit& DrillLayerEdit() { return *m_drill; }
    QGroupBox& PassSetupBox() { return *m_passBox; }
    QPushButton& RunButton() { return *m_run; }
    QPushButton& CloseButton() { return *m_close; }
    QPushButton& CancelButton() { return *m_cancel; }
    QPushButton& AddButton() { return *m_add; }
    QPushButton& DeleteButton() { return *m_delete; }
    QPushButton& DefaultButton() { return *m_default; }
    CDrcValueEditor* Editor() { return m_editor; }
    // The tree row of the model's row index.
    QTreeWidgetItem* TreeItem(int row) const;
    // A click on a check row's "Properties" cell, as the mouse gives it.
    void ClickProperties(int row);

    // Closing by Escape, the title bar or Cancel goes through the model's Cancel.
    void reject() override;

private:
    void FillAll();
    void FillPasses();
    void FillLayers();
    void FillTree();
    void ShowFields();
    void ReadFields();
    void OpenEditorAt(int row);
    void EditorClosed(bool byEnter);
    void EditorCancelled();
    void DropEditor();
    void Finish(int end);
    void StorePlacement();

    CDrcDialogModel& m_model;
    CLayerTable* m_design;
    QLineEdit* m_runName = nullptr;
    QLineEdit* m_highlight = nullptr;
    QToolButton* m_highlightDrop = nullptr;
    QTreeWidget* m_passes = nullptr;
    QTreeWidget* m_layers = nullptr;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QLineEdit* m_drill = nullptr;
    QToolButton* m_drillDrop = nullptr;
    QCheckBox* m_window = nullptr;
    QCheckBox* m_selectGroup = nullptr;
    QLineEdit* m_maxErrors = nullptr;
    QToolButton* m_maxErrorsDrop = nullptr;
    QCheckBox* m_excludeVias = nullptr;
    QGroupBox* m_passBox = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_default = nullptr;
    CDrcValueEditor* m_editor = nullptr;
    bool m_filling = false;
    std::vector<int> m_treeShape;  // the rows the tree was built for
    QSize m_openedSize;
};
