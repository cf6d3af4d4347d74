// "Select Tool Table": one of the design's NC tool tables chosen from a drop list, in the order of
// the design's tool-table list. The window shows it through a view; without one the question goes
// to the user-interface port's list dialog.
#pragma once

#include <string>
#include <vector>

class CLayerTable;
class INcToolTable;

class CSelectToolTableDialog {
public:
    // An empty caption keeps "Select Tool Table".
    explicit CSelectToolTableDialog(const CLayerTable& design, std::string caption = {});

    const std::string& Caption() const { return m_caption; }
    // The tables' names, one row each.
    const std::vector<std::string>& Rows() const { return m_names; }
    // The row chosen; -1 while none is (a design without tool tables).
    int SelectedRow() const { return m_row; }
    // A row outside the list chooses none.
    void SelectRow(int row);
    // The table of the chosen row; null when none.
    INcToolTable* Chosen() const;

    // Runs the dialog: true on OK.
    bool DoModal();

private:
    std::string m_caption;
    std::vector<INcToolTable*> m_tables;
    std::vector<std::string> m_names;
    int m_row = -1;
};

class ISelectToolTableView {
public:
    virtual ~ISelectToolTableView();
    // True when the window ended with OK.
    virtual bool Run(CSelectToolTableDialog& dialog) = 0;
};
// Null uninstalls.
void SetSelectToolTableView(ISelectToolTableView* view);
