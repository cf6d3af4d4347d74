// "Layer Set Setup" over its model: the sets as a tree, the layers as a list; layers are dragged
// from the list onto a set, within the tree, and back to the list.
#pragma once

#include <QDialog>

class CLayerSetSetupModel;
class CLayerSetTreeCtrl;
class CLayerSetListCtrl;
class CDragDropListCtrl;
class CDragDropTreeCtrl;
class QCheckBox;
class QPushButton;
class QTreeWidgetItem;

class CLayerSetSetupWindow final : public QDialog {
public:
    CLayerSetSetupWindow(CLayerSetSetupModel& model, QWidget* parent);
    ~CLayerSetSetupWindow() override;

    CDragDropTreeCtrl& Tree();
    CDragDropListCtrl& List();
    QPushButton& NewButton() { return *m_new; }
    QPushButton& DeleteButton() { return *m_delete; }
    QCheckBox& ColourBarBox() { return *m_colourBar; }
    CLayerSetSetupModel& Model() { return m_model; }
    // Shows the model again with its selection.
    void Refill();
    // The set and child an item stands for (child -1 for a set).
    static std::pair<int, int> Place(const QTreeWidgetItem* item);
    void accept() override;

private:
    void UpdateButtons();

    CLayerSetSetupModel& m_model;
    CLayerSetTreeCtrl* m_tree = nullptr;
    CLayerSetListCtrl* m_list = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_delete = nullptr;
    QCheckBox* m_colourBar = nullptr;
};
