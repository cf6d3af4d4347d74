// The layer colour bar's Qt list over its model: the rows with their visibility checks, flash and
// draw swatches and labels; clicks go to the model and the list is filled again from it.
#pragma once

#include <QTreeWidget>

#include <vector>

class CColorBarModel;
class QMenu;

class CColorBarView final : public QTreeWidget {
public:
    CColorBarView(CColorBarModel& model, QWidget* parent);

    CColorBarModel& Model() { return m_model; }
    // Fills the list from the model's rows, keeping the selected layers selected.
    void Refill();
    // At idle: the model's incremental refresh, a refill when the rows changed.
    void IdleRefresh();
    // The selected rows, in row order.
    std::vector<int> SelectedRows() const;
    // The right-button menu of a row (-1: no layer under the cursor).
    QMenu* MakeMenu(int row);
    // "ColorBar Columns" from the header, and back onto it (defaults when nothing is stored).
    void SaveColumns() const;
    void LoadColumns();
    // The swatch rectangle of a row's F (column 1) or D (column 2) cell, in viewport pixels.
    QRect SwatchRect(int row, int column) const;
    // Where the check box of a row lies, in viewport pixels.
    QRect CheckRect(int row) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CColorBarModel& m_model;
};
