// The stack-up editor's windows over their models: "Stackup Setup" with its tabs, OK, Cancel and
// "Print Report...", the lists of its pages (a click on a selected row's cell opens
// an edit box or a choice list over it), "Set Value" and "Impedance Assignment".
#pragma once

#include <QDialog>
#include <QTableWidget>
#include <functional>
#include <utility>
#include <vector>

#include "layers/ImpedanceAssignment.h"
#include "layers/StackupEditor.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

// A page's list: the model's cells, its selection, in-place edits and picks.
class CStackupListView : public QTableWidget {
public:
    CStackupListView(CBaseListCtrl& model, QWidget* parent = nullptr);
    // Shows the model's columns and rows again.
    void Refresh();
    // Row colours (0x00BBGGRR): background and text; none when `colors` is empty.
    std::function<std::pair<unsigned, unsigned>(int row)> rowColors;
    QLineEdit* EditBox() const { return m_edit; }
    QListWidget* ChoiceList() const { return m_choice; }
    // A click as the user makes it (the selection already changed).
    void ClickCell(int row, int column, Qt::KeyboardModifiers modifiers);
    // The model's columns as the header shows them now (widths, order).
    void TakeColumns();
    // Rows with an include box in their first cell (its state from the function).
    std::function<bool(int row)> rowChecked;
    // Where a click keeps the boxes' states before the rows are shown again.
    std::function<void(int row, bool checked)> setRowChecked;
    bool RowChecked(int row) const;
    // The model's selection as the view shows it.
    void SyncSelection();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ShowEditors();
    void EndEdit();

    CBaseListCtrl& m_model;
    QLineEdit* m_edit = nullptr;
    QListWidget* m_choice = nullptr;
    bool m_refreshing = false;
};

class CStackupEditorWindow : public QDialog {
public:
    explicit CStackupEditorWindow(CStackupEditorDlg& model, QWidget* parent = nullptr);
    ~CStackupEditorWindow() override;
    QTabWidget* Tabs() const { return m_tabs; }
    CStackupListView* StackupList() const { return m_stackupList; }
    CStackupListView* ImpedanceList() const { return m_impedanceList; }
    // The Impedance page's buttons: "Add", "Delete", "Load...", "Save...".
    QPushButton* ImpedanceButton(int index) const { return m_impedanceButtons[index]; }

    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* MakeImpedancePage(CStackupListView* view);
    QWidget* MakeNotesPage(CStackupListView* view, int kind);
    QWidget* MakeBoardInfoPage();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ShowBoardInfo();
    CStackupListView* CurrentList() const;
    CBaseListCtrl* CurrentModel() const;

    CStackupEditorDlg& m_model;
    QTabWidget* m_tabs = nullptr;
    CStackupListView* m_stackupList = nullptr;
    CStackupListView* m_impedanceList = nullptr;
    QPushButton* m_impedanceButtons[4] = {};
    std::vector<CStackupListView*> m_lists;
    QLineEdit* m_boardEdits[3] = {};
    QComboBox* m_finishBox = nullptr;
    QPushButton* m_okButton = nullptr;
    bool m_escape = false;
};

// The note dialog: one note with its type, or a list of names one per line.
class CNoteWindow : public QDialog {
public:
    explicit CNoteWindow(CStackupEditorNoteDlg& model, QWidget* parent = nullptr);
    QComboBox* TypeBox() const { return m_type; }
    class QPlainTextEdit* TextEdit() const { return m_text; }
    void accept() override;

private:
    CStackupEditorNoteDlg& m_model;
    QComboBox* m_type = nullptr;
    class QPlainTextEdit* m_text = nullptr;
};

// The notes manager: its file, the notes with their include boxes, add, delete, move and save.
class CNotesManagerWindow : public QDialog {
public:
    explicit CNotesManagerWindow(CStackupEditorNotesManagerDlg& model, QWidget* parent = nullptr);
    CStackupListView* List() const { return m_list; }
    QPushButton* SaveButton() const { return m_save; }
    void accept() override;

private:
    void Refresh();
    std::vector<bool> Checks() const;

    CStackupEditorNotesManagerDlg& m_model;
    CStackupListView* m_list = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_save = nullptr;
};

class CSetValueWindow : public QDialog {
public:
    explicit CSetValueWindow(CStackupEditorSetValueDlg& model, QWidget* parent = nullptr);
    QLineEdit* ValueEdit() const { return m_value; }
    QComboBox* UnitBox() const { return m_unit; }
    QCheckBox* UseTolerance() const { return m_use; }
    QLineEdit* PlusEdit() const { return m_plus; }
    void accept() override;

private:
    void Show();
    CStackupEditorSetValueDlg& m_model;
    QLineEdit* m_value = nullptr;
    QComboBox* m_unit = nullptr;
    QCheckBox* m_use = nullptr;
    QCheckBox* m_percent = nullptr;
    QLineEdit* m_plus = nullptr;
    QLineEdit* m_minus = nullptr;
};

class CImpedanceAssignmentWindow : public QDialog {
public:
    explicit CImpedanceAssignmentWindow(CImpedanceAssignment& model, QWidget* parent = nullptr);
    QTableWidget* Table() const { return m_table; }
    void accept() override;
    // A click as the user makes it (the selection already changed).
    void ClickCell(int row, int column);

private:
    void Fill();
    void TakeChecks();
    void TakeSelection();

    CImpedanceAssignment& m_model;
    QTableWidget* m_table = nullptr;
    std::vector<bool> m_selectedBefore;
    bool m_filling = false;
};
