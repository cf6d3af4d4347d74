// Setup > Apertures: the shape tree and Quick Add on the left, a page per shape on the right,
// the D-code commands beside them, over the set-up model.
#pragma once

#include <QDialog>
#include <vector>

class CApertureSetupModel;
class CApShapePageView;
class CApShapeTreeCtrl;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class CApertureSetupWindow final : public QDialog {
public:
    CApertureSetupWindow(CApertureSetupModel& model, QWidget* parent = nullptr);

    CApShapeTreeCtrl* Tree() const { return m_tree; }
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

    CApertureSetupModel& m_model;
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
