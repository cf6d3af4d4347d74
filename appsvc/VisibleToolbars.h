// The Visible Toolbars dialog's rows: nineteen bars of the main window (tool bars, the status bar
// and three panes) with a check each. Opening records which are shown now; a click flips one, All
// On checks every one; OK shows and hides the bars as checked, Cancel changes nothing.
#pragma once

#include <vector>

struct tagVISIBLEBAR {
    const char* name;
    int barId;  // the tool bar's or pane's id; 59393 the status bar
    bool visible = false;
};

// The rows in the dialog's order, unchecked.
std::vector<tagVISIBLEBAR> VisibleToolbarRows();

class CVisibleToolbars {
public:
    // isShown tells, for a bar id, whether its window is shown now.
    template <class IsShown>
    explicit CVisibleToolbars(IsShown isShown) : m_rows(VisibleToolbarRows())
    {
        for (tagVISIBLEBAR& row : m_rows)
            row.visible = isShown(row.barId);
    }
    const std::vector<tagVISIBLEBAR>& Rows() const { return m_rows; }
    void Flip(int row);
    void Set(int row, bool visible);
    void AllOn();

private:
    std::vector<tagVISIBLEBAR> m_rows;
};
