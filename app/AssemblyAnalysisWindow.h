// "Device Spacing Analysis": the window over the device-spacing dialog model.
#pragma once

#include <QDialog>

class CAssemblyAnalysisDlg;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
struct tagAATREENODE;

// Holds the widgets and a reference to the model, which must outlive the window.
class CAssemblyAnalysisWindow final : public QDialog {
public:
    CAssemblyAnalysisWindow(CAssemblyAnalysisDlg& model, QWidget* parent);

    // What the tests and the screenshot reach: list 2903, trees 2906 and 2907, edit 2908.
    QTreeWidget& CheckList() { return *m_checks; }
    // Only the lowest bit counts, so any number lands on one of the two trees: 2 gives tree 0 and
    // 3 gives tree 1.
    QTreeWidget& PartTree(int tree) { return *m_trees[tree & 1]; }
    QLineEdit& MaxErrorsEdit() { return *m_maxErrors; }
    QPushButton& RunButton() { return *m_run; }

private:
    void FillChecks();
    void FillTrees();
    void FillTree(int tree);
    void AddNode(int tree, QTreeWidgetItem* parent, const tagAATREENODE& node);
    void CheckClicked(QTreeWidgetItem* item, int column);
    void SpacingEdited(QTreeWidgetItem* item, int column);
    void TreeItemChanged(int tree, QTreeWidgetItem* item);
    void TreeMenu(int tree, const QPoint& at);
    void ShowMaxErrors();
    void SaveFile();
    void LoadFile();
    void End(bool run);

    CAssemblyAnalysisDlg& m_model;
    // These widgets are children of the window, and Qt deletes them with it.
    QTreeWidget* m_checks = nullptr;
    QTreeWidget* m_trees[2] = {};
    QLineEdit* m_maxErrors = nullptr;
    QToolButton* m_noLimit = nullptr;
    QPushButton* m_run = nullptr;
    // True while code fills the widgets. It is a plain flag, not a counter, so guarded stretches
    // must not nest.
    bool m_filling = false;
};
