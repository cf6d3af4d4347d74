// The windows of the advanced panel set-up's pages over their models: the Image, Layout,
// Optimize, Robber Bars and Venting && Thieving pages as widgets the set-up's tab frame holds, and
// the "Panel Layer Set Setup" window with drag and drop between its tree and its list.
#pragma once

#include <QDialog>
#include <QWidget>

#include <functional>
#include <vector>

class CPanelImagePage;
class CPanelLayoutPage;
class CPanelLyrSetDlg;
class CPanelOptimizePage;
class CPanelRobberBarPage;
class CPanelVentThievPage;
class CTabDialog;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// The page's widget by its kind; null for a kind without one here.
QWidget* MakePanelSetupPageView(CTabDialog& page, QWidget* parent);

// A two-column tree of settings: names, values, radio and check pictures from a model's items;
// a click on a value opens an edit or a choice over the cell.
class CSettingsTree final : public QWidget {
public:
    struct tagHooks {
        std::function<int()> count;
        std::function<const char*(int)> text;
        std::function<int(int)> parent;
        std::function<QString(int)> value;
        // 0 none, 1 check box, 2 radio; the state shown.
        std::function<int(int)> pictureKind;
        std::function<bool(int)> checked;
        std::function<bool(int)> expanded;
        std::function<void(int)> clickPicture;
        // 0 nothing, 1 typed text, 2 a choice of the given lines (the current one selected).
        std::function<int(int, std::vector<QString>&, int&)> beginEdit;
        std::function<void(int, const QString&)> commitText;
        std::function<void(int, int)> commitChoice;
        // Hiding the page with a value being typed applies it (else the edit is dropped).
        bool commitOnHide = true;
    };
    CSettingsTree(tagHooks hooks, QWidget* parent);
    QTreeWidget& Tree() { return *m_tree; }
    QTreeWidgetItem* Item(int id) const;
    // The tree's texts, pictures and expansion from the model again.
    void Refill();
    // What a click on the value cell, a typed text or a chosen line does (also for tests).
    void ClickValue(int id);
    void ClickPicture(int id);
    bool EditOpen() const { return m_editItem >= 0; }
    QLineEdit* Editor() const { return m_edit; }
    void TypeAndCommit(const QString& text);
    void Choose(int index);
    void CancelEdit();

protected:
    // Escape in the edit drops the typed value.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CloseEditor();

    tagHooks m_hooks;
    QTreeWidget* m_tree = nullptr;
    std::vector<QTreeWidgetItem*> m_items;
    int m_editItem = -1;
    QLineEdit* m_edit = nullptr;
    QComboBox* m_choice = nullptr;
};

class CPanelLayerSetWindow final : public QDialog {
public:
    CPanelLayerSetWindow(CPanelLyrSetDlg& model, QWidget* parent);
    QTreeWidget& Sets() { return *m_sets; }
    QTreeWidget& Layers() { return *m_layers; }
    QCheckBox& ShowEmpty() { return *m_showEmpty; }
    // The tree and the list shown again from the model.
    void Refill();
    // A drop as the mouse ends it: a list row or a set's layer onto a tree item (null: empty
    // space), or a layer back onto the list.
    void DropRowOnTree(int row, QTreeWidgetItem* target);
    void DropLayerOnTree(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    void DropLayerOnList(QTreeWidgetItem* dragged);
    void NewSet();
    void DeleteSet();
    void accept() override;

private:
    friend class CLayerSetDropTree;
    friend class CLayerSetDropList;
    CPanelLyrSetDlg& m_model;
    QTreeWidget* m_sets = nullptr;
    QTreeWidget* m_layers = nullptr;
    QCheckBox* m_showEmpty = nullptr;
};
