// The tick lists of the selection dialogs: "Select Columns to Print" (the printed columns of a
// report, flags in and out). A click on a row flips its tick; clicking one of several selected
// rows gives them all its new tick; the button ticks or clears every row.
#pragma once

#include <string>
#include <vector>

class CTickListModel {
public:
    CTickListModel(std::vector<std::string> names, const std::vector<bool>& ticks);

    const std::vector<std::string>& Names() const { return m_names; }
    const std::vector<bool>& Ticks() const { return m_ticks; }
    // "Un-Select All" when any row is ticked, else "Select All".
    const std::string& ButtonText() const { return m_button; }
    // A click on a row; with the selected rows given, when the row is one of them they all take
    // its new tick.
    void Click(int row, const std::vector<int>& selected = {});
    void PressButton();

private:
    std::vector<std::string> m_names;
    std::vector<bool> m_ticks;
    std::string m_button;
};

class CSelectPrintColumnModel : public CTickListModel {
public:
    CSelectPrintColumnModel(std::string title, std::vector<std::string> names, std::vector<bool>& flags);
    const std::string& Title() const { return m_title; }
    // The flags take the ticks; false (with the box "Warning" "At least one column must be
    // selected.") while none is ticked, the flags then unchanged.
    bool Ok();

private:
    std::string m_title;
    std::vector<bool>& m_flags;
};
