// The import wizard's window over its sheet model: the four pages in one frame with Back, Next,
// Finish, Cancel and Help. Page 3's tree and list drag files between them as the model allows.
#pragma once

#include <QDialog>

#include "navigator/ui/DragDropControls.h"

class CImportWizardSheet;
class QCheckBox;
class QComboBox;
class QHeaderView;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class CImportWizardView;

// Page 3's tree of lists: a file dragged onto another list or back onto the file list.
class CWizardMapTree final : public CDragDropTreeCtrl {
public:
    explicit CWizardMapTree(CImportWizardView& view);
    void DropOnItself() override;
    void DropOnList(QListWidget& target) override;
    void DropOnTree(QTreeWidget& target) override;
    // Whether the place under the pointer takes the dragged file (else the "no" cursor shows).
    bool DropAllowed() const;
    // The pointer moved while dragging: the cursor follows what the place takes.
    void FollowCursor();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CImportWizardView& m_view;
    bool m_refused = false;
};

// Page 3's unassigned files: a row dragged onto a list of the tree.
class CWizardMapList final : public CDragDropListCtrl {
public:
    explicit CWizardMapList(CImportWizardView& view);
    void DropOnTree(QTreeWidget& target) override;
    void DropOnList(QListWidget& target) override;
    bool DropAllowed() const;
    void FollowCursor();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CImportWizardView& m_view;
    bool m_refused = false;
};

class CImportWizardView final : public QDialog {
public:
    CImportWizardView(CImportWizardSheet& sheet, QWidget* parent);

    CImportWizardSheet& Sheet() { return m_sheet; }
    QComboBox& Folder() { return *m_folder; }
    QPushButton& BackButton() { return *m_back; }
    QPushButton& NextButton() { return *m_next; }
    QPushButton& FinishButton() { return *m_finish; }
    QPushButton& ConvertersButton() { return *m_converters; }
    QTreeWidget& Files() { return *m_files; }
    QCheckBox& ShowUnknown() { return *m_unknown; }
    QPushButton& SelectAll() { return *m_selectAll; }
    CWizardMapTree& ListTree() { return *m_tree; }
    CWizardMapList& Unassigned() { return *m_list; }
    // The list's "File Name" and "Type" columns.
    QHeaderView& UnassignedHeader() { return *m_listHeader; }
    QListWidget& Order() { return *m_order; }
    QCheckBox& Suppress() { return *m_suppress; }
    int Page() const;

    // The buttons, as clicked.
    void Next();
    void Back();
    void Finish();
    // A row's check box clicked (the rows selected in the list take part).
    void ClickCheck(int row);
    // Page 3 rebuilt from the model (after a drop, deferred until the drag has ended).
    void FillMapControls();
    void RebuildMapLater();
    // The tree item's place: its root and child (-1 for a root); false for none.
    bool PlaceOf(QTreeWidgetItem* item, int& root, int& child) const;

private:
    void ShowPage();
    void FillFiles();
    void FillOrder();
    void TakeOrder();
    void TakeLayout();
    std::vector<int> SelectedFileRows() const;
    void FileClicked(QTreeWidgetItem* item, int column);
    void FilesMenu(const QPoint& at);

    CImportWizardSheet& m_sheet;
    bool m_filling = false;
    QStackedWidget* m_pages = nullptr;
    QComboBox* m_folder = nullptr;
    QPushButton* m_converters = nullptr;
    QLabel* m_folderText = nullptr;
    QTreeWidget* m_files = nullptr;
    QCheckBox* m_unknown = nullptr;
    QPushButton* m_selectAll = nullptr;
    CWizardMapTree* m_tree = nullptr;
    CWizardMapList* m_list = nullptr;
    QHeaderView* m_listHeader = nullptr;
    QListWidget* m_order = nullptr;
    QCheckBox* m_suppress = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_finish = nullptr;
};

// Runs the window modally; true when it ended with Finish.
bool RunImportWizardView(CImportWizardSheet& sheet, QWidget* parent);
