// Setup > Layers: a row per layer slot with its visibility, name, type and colours, and the
// buttons that cut, paste, edit comments and go to a layer; the model does the work.
#pragma once

#include <QDialog>
#include <vector>

class CLayerSetupModel;
class QPushButton;
class QTableWidget;

class CLayerSetupWindow final : public QDialog {
public:
    CLayerSetupWindow(CLayerSetupModel& model, QWidget* parent);

    QTableWidget& Table() { return *m_table; }
    QPushButton& CutButton() { return *m_cut; }
    QPushButton& PasteAboveButton() { return *m_pasteAbove; }
    QPushButton& PasteBelowButton() { return *m_pasteBelow; }
    std::vector<int> SelectedRows() const;
    void SelectRow(int row);
    // The rows shown again from the model.
    void Refill();
    void accept() override;
    void reject() override;

private:
    void CellClicked(int row, int column);
    void UpdatePasteButtons();
    void Paste(bool below);
    void EditComments();
    void GoTo();
    void SaveLayout() const;

    CLayerSetupModel& m_model;
    QTableWidget* m_table = nullptr;
    QPushButton* m_cut = nullptr;
    QPushButton* m_pasteAbove = nullptr;
    QPushButton* m_pasteBelow = nullptr;
    bool m_filling = false;
    bool m_editing = false;  // the name editor is open
};
