// "Mill Path Tab Setup": the definitions as a two-column tree (a top row per definition, a child
// row per field), edited in place over the value column, and the buttons of the model.
#pragma once

#include <QDialog>

class CMillTabDialog;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CMillTabWindow final : public QDialog {
public:
    CMillTabWindow(CMillTabDialog& model, QWidget* parent);

    QTreeWidget& Tree() { return *m_tree; }
    QPushButton& AddButton() { return *m_add; }
    QPushButton& DeleteButton() { return *m_delete; }
    // The selected definition on a sample path, drawn again after every change.
    QLabel& Preview() { return *m_preview; }
    // A click in the value column of a row: the model's editor over the cell.
    void ClickValue(QTreeWidgetItem* item);
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fill();
    void CloseEditorWidget();
    void OpenEdit(QTreeWidgetItem* item);
    void SelectionToModel();
    void ShowPreview();

    CMillTabDialog& m_model;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QLabel* m_preview = nullptr;
    QTreeWidgetItem* m_editing = nullptr;
    int m_version = -1;
    bool m_filling = false;
};
