// Setup > Layers: a row per layer slot with its visibility, name, type and colours, and the
// buttons that cut, paste, edit comments and go to a layer; the model does the work.
#pragma once

#include <QDialog>
#include <vector>

class CLayerSetupModel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CLayerSetupWindow final : public QDialog {
public:
    CLayerSetupWindow(CLayerSetupModel& model, QWidget* parent);

    QTableWidget& Table() { return *m_table; }
    QPushButton& CutButton() { return *m_cut; }
    QPushButton& PasteAboveButton() { return *m_pasteAbove; }
    QPushButton& PasteBelowButton() { return *m_pasteBelow; }
    QPushButton& OkButton() { return *m_ok; }
    QPushButton& CancelButton() { return *m_cancelButton; }
    // The in-place name editor while it is open, else null.
    QLineEdit* NameEditor() const { return m_nameEditor; }
    std::vector<int> SelectedRows() const;
    void SelectRow(int row);
    // The rows shown again from the model.
    void Refill();
    // Opens the cell after (row, column) as if clicked: past the Draw column the next row's name,
    // after the last row the first.
    void EditNextCell(int row, int column);
    // Where the visibility box of a row is drawn (viewport pixels).
    QRect VisibilityBoxRect(int row) const;
    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // A click on a cell other than the row number; pointer in viewport pixels.
    void CellClicked(int row, int column, const QPoint& pointer);
    void StartNameEdit(int row);
    void FinishNameEdit();
    void PickType(int row, const QPoint& pointer);
    void PickColour(int row, int column);
    void QueueNextCell(int row, int column);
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
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QLineEdit* m_nameEditor = nullptr;
    int m_editRow = -1;
    bool m_cancelEdit = false;
    bool m_advanceAfterEdit = false;
    bool m_ateRelease = false;  // a press on an editing cell was taken: so is its release
    bool m_fillName = false;  // no saved column layout: the Name column fills the width once shown
};
