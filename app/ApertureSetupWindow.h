// Setup > Apertures: the shape tree and Quick Add on the left, a page per shape on the right,
// the D-code commands beside them, over the set-up model.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "commands/edit/ApDcodeList.h"

class CApertureSetupModel;
class CApShapePageView;
class CApShapeTreeCtrl;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

class CApertureSetupWindow final : public QDialog {
public:
    CApertureSetupWindow(CApertureSetupModel& model, QWidget* parent = nullptr);

    ~CApertureSetupWindow() override;

    CApShapeTreeCtrl* Tree() const { return m_tree; }
    QTableWidget* DcodeTable() const { return m_table; }
    CApDcodeListModel& DcodeList() { return m_list; }
    QTabWidget* ShapeTabs() const { return m_shapeTabs; }
    QTabWidget* ViewTabs() const { return m_viewTabs; }
    QPlainTextEdit* QuickAddBox() const { return m_quickAdd; }
    QLabel* SelectionLabel() const { return m_selection; }
    QLabel* PageMessage() const { return m_message; }
    // The button of that caption (null when there is none).
    QPushButton* Button(const QString& caption) const;
    // The model's state shown again: tree, shape tab, page fields, texts and enabled buttons.
    void Sync();

    void accept() override;
    void reject() override;

private:
    void Run(void (CApertureSetupModel::*command)());
    void QuickAddApply();
    void FillTable();
    // The Custom tab added or removed as the list gains or loses its definitions.
    void SyncCustomTab();
    void CellClicked(int row, int column);

    CApertureSetupModel& m_model;
    CApDcodeListModel m_list;
    QTableWidget* m_table = nullptr;
    CApShapeTreeCtrl* m_tree = nullptr;
    QTabWidget* m_viewTabs = nullptr;
    QTabWidget* m_shapeTabs = nullptr;
    std::vector<CApShapePageView*> m_pages;
    std::vector<int> m_tabShapes;
    QPlainTextEdit* m_quickAdd = nullptr;
    QLabel* m_selection = nullptr;
    QLabel* m_message = nullptr;
    std::vector<QPushButton*> m_buttons;
    bool m_syncing = false;
};
