// "Select Layers": a check-box tree of the model's layer and layer-set rows with "Select All".
#pragma once

#include <QDialog>

class CLayerSelectModel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CLayerSelectWindow final : public QDialog {
public:
    CLayerSelectWindow(CLayerSelectModel& model, QWidget* parent);

    QTreeWidget& Tree() { return *m_tree; }
    QPushButton& SelectAllButton() { return *m_selectAll; }
    // The model's checks shown again.
    void ShowChecks();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ItemChanged(QTreeWidgetItem* item);

    CLayerSelectModel& m_model;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_selectAll = nullptr;
    bool m_showing = false;
    bool m_sized = false;
};
