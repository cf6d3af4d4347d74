// "Choose Selection": the candidates of one pick as rows of properties, type and layer; the chosen
// row is the model's picked index. A double click is OK; OK without a row leaves the window open.
#pragma once

#include <QDialog>

class QTreeWidget;
class CSelectionPickModel;

class CSelectionPickWindow : public QDialog {
public:
    explicit CSelectionPickWindow(CSelectionPickModel& model, QWidget* parent = nullptr);
    QTreeWidget* List() const { return m_list; }
    void accept() override;
    void reject() override;

private:
    void SavePlacement() const;

    CSelectionPickModel& m_model;
    QTreeWidget* m_list = nullptr;
};
