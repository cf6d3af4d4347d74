// The Customize Toolbar sheet: a page of tool bars (shown or hidden, reset to their default
// buttons) and a page of button groups, one per subject, from which buttons are put on a bar.
// Buttons are taken off, moved along and separated on the chosen bar. OK hands the bars back to
// the window; Cancel changes nothing.
#pragma once

#include <string>
#include <vector>

// The button groups of the commands page, in the sheet's order.
const std::vector<std::string>& CustomizeGroupNames();

struct tagCUSTOMBAR {
    int id = 0;
    std::string title;
    bool visible = true;
    std::vector<int> buttons;  // command identifiers in order; 0 a separator
    std::vector<int> defaults;
};

struct tagBUTTONGROUP {
    std::string name;
    std::vector<int> buttons;  // no separators
};

class CToolbarCustomize {
public:
    CToolbarCustomize(std::vector<tagCUSTOMBAR> bars, std::vector<tagBUTTONGROUP> groups);

    const std::vector<tagCUSTOMBAR>& Bars() const { return m_bars; }
    const std::vector<tagBUTTONGROUP>& Groups() const { return m_groups; }

    // Each refuses (false, nothing changed) a bar or position out of range.
    bool SetVisible(int bar, bool visible);
    bool ResetBar(int bar);
    // Puts the button before position (the end when position is the bar's length); a button
    // already on that bar is refused, so each command shows once per bar.
    bool AddButton(int bar, int id, int position);
    bool AddSeparator(int bar, int position);
    bool RemoveButton(int bar, int position);
    bool MoveButton(int bar, int from, int to);

    // Whether the bar's buttons are no longer its defaults.
    bool IsCustomised(int bar) const;

private:
    bool ValidBar(int bar) const { return bar >= 0 && bar < static_cast<int>(m_bars.size()); }
    std::vector<tagCUSTOMBAR> m_bars;
    std::vector<tagBUTTONGROUP> m_groups;
};
