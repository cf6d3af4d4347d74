// The "Composite Setup" dialog over its model: the composites as a tree, the free layers as a
// list; layers are dragged between them, a right click on a member sets its polarity.
#pragma once

#include <QDialog>

class CCompositeSetupModel;
class CCompositeTree;
class CCompositeList;
class CDragDropListCtrl;
class CDragDropTreeCtrl;
class CLayerTable;
class QPushButton;
class QTreeWidgetItem;

class CCompositeSetupWindow final : public QDialog {
public:
    CCompositeSetupWindow(CCompositeSetupModel& model, const CLayerTable& design, QWidget* parent);
    ~CCompositeSetupWindow() override;

    CDragDropTreeCtrl& Tree();
    CDragDropListCtrl& List();
    QPushButton& NewButton() { return *m_new; }
    QPushButton& DeleteButton() { return *m_delete; }
    CCompositeSetupModel& Model() { return m_model; }
    // Shows the model again; the item of (composite, member) selected when given.
    void Refill(int composite = -1, int member = -1);
    // The composite and member an item stands for (member -1 for a composite).
    static std::pair<int, int> Place(const QTreeWidgetItem* item);
    // The polarity menu's choice on a member.
    void SetPolarityOf(QTreeWidgetItem* member, bool dark);

private:
    void UpdateButtons();

    CCompositeSetupModel& m_model;
    const CLayerTable& m_design;
    CCompositeTree* m_tree = nullptr;
    CCompositeList* m_list = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_delete = nullptr;
};
