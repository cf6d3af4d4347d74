// The tick lists of the selection dialogs: "Select Columns to Print" (the printed columns of a
// report, flags in and out) and "Select Footprints" (the footprints of a library by their
// selected flags). A click on a row flips its tick; clicking one of several selected rows gives
// them all its new tick; the button ticks or clears every row.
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

protected:
    // Row i becomes what row order[i] was.
    void Reorder(const std::vector<int>& order);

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

class CFootPrintLibrary;

// One footprint of a library as "Select Footprints" lists it.
struct tagFOOTPRINTCHOICE {
    std::string name;
    int pins = 0;
    bool selected = false;
    int number = -1;  // the footprint's number in its library; -1 for a row of no library
};

// The rows of a library: every footprint not deleted, in the library's order, with its pin count
// and selected mark.
std::vector<tagFOOTPRINTCHOICE> FootPrintChoices(const CFootPrintLibrary& library);
// The rows' marks go back to their footprints, found by number; false when a row's footprint is
// no longer in the library (the others are still set).
bool ApplyFootPrintChoices(CFootPrintLibrary& library, const std::vector<tagFOOTPRINTCHOICE>& choices);

class CSelectFootPrintsModel : public CTickListModel {
public:
    explicit CSelectFootPrintsModel(std::vector<tagFOOTPRINTCHOICE>& footprints);
    // The footprint (its index in the list) each row shows, in the rows' order.
    const std::vector<int>& RowFootprints() const { return m_order; }
    std::string PinsText(int row) const;
    // A header click sorts by "Name" (0, without regard to case) or "Pins" (1, as numbers); the
    // same header again reverses the order.
    void Sort(int column);
    // Each footprint's selected flag from its row.
    void Ok();

private:
    std::vector<tagFOOTPRINTCHOICE>& m_footprints;
    std::vector<int> m_order;
    int m_sortColumn = -1;
    bool m_descending = false;
};
