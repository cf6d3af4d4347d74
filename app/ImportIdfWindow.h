// "Import IDF": the thin window over the IDF dialog's model (io/idf/ImportIdfDialog.h): a
// row per record with its layer and fill; the column headers' menus map layers in sequence or set
// every fill.
#pragma once

#include <QDialog>

class CImportIDFDialog;
class QTableWidget;

class CImportIdfWindow final : public QDialog {
public:
    CImportIdfWindow(CImportIDFDialog& model, QWidget* parent);

    QTableWidget& Table() { return *m_table; }
    // A click on a row's cell as the list takes it: the layer column picks (index 0 "None", then
    // the layers from 1), the fill column toggles.
    void PickLayer(int row, int index);
    void ClickFill(int row);
    void MapAllSequential(int firstLayer);
    void FillAll(bool yes);
    void Accept();

private:
    void Refresh();
    void HeaderMenu(const QPoint& at);

    CImportIDFDialog& m_model;
    QTableWidget* m_table = nullptr;
    bool m_refreshing = false;
};
