// "Select Apertures" / "Select NC Tools": a set of D-codes or NC tools ticked in a list over the
// caller's flags (indexed by D-code or tool number), rewritten on OK. D-codes and tools without a
// row count as chosen. An optional list of shape codes limits the D-codes offered.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CApertureList;
class CLayerTable;

struct tagAPSELECTROW {
    int code = 0;  // the D-code or tool number
    std::vector<std::string> texts;  // one per column
    int icon = 0;  // ApertureShapeIconIndex of the aperture's shape; -1 the NC tool icon
    bool ticked = false;
};

class CApSelectModel {
public:
    // D-code mode lists the design's user D-codes (those the filter's shapes allow); tool mode the
    // tools of the current layer's tool table, else of a changed layer's, else the design's first.
    CApSelectModel(std::vector<int>& flags, bool dcodes, CLayerTable* design, const std::vector<int>* shapes = nullptr);

    const std::string& Caption() const { return m_caption; }
    const std::vector<std::string>& Columns() const { return m_columns; }
    // The columns' widths as parts of the list's width.
    const std::vector<double>& ColumnShares() const { return m_shares; }
    const std::vector<tagAPSELECTROW>& Rows() const { return m_rows; }
    // "Select All" or "Un-Select All": what the button does.
    const std::string& ButtonText() const { return m_button; }
    void Toggle(int row);
    void PressButton();
    // A header click sorts by that column; the same column again flips the order.
    void Sort(int column);
    // Every flag set, then those of unticked rows cleared.
    void Ok();

private:
    std::vector<int>& m_flags;
    bool m_dcodes;
    std::string m_caption;
    std::vector<std::string> m_columns;
    std::vector<double> m_shares;
    std::vector<tagAPSELECTROW> m_rows;
    std::string m_button = "Un-Select All";
    int m_sortColumn = -1;
    bool m_descending = false;
};

// The picker over a select filter's D-code (or tool) text: the text's flags shown, and on OK the
// filter's text rebuilt from the chosen flags. Nothing when the window was cancelled.
template <class Show>
std::optional<std::string> PickFilterCodes(bool tools, const std::string& text, CLayerTable* design, Show show);
std::vector<int> FilterCodeFlags(bool tools, const std::string& text, CLayerTable* design);
std::string FilterCodeText(bool tools, const std::vector<int>& flags, CLayerTable* design);

template <class Show>
std::optional<std::string> PickFilterCodes(bool tools, const std::string& text, CLayerTable* design, Show show)
{
    std::vector<int> flags = FilterCodeFlags(tools, text, design);
    CApSelectModel model(flags, !tools, design);
    if (!show(model))
        return std::nullopt;
    return FilterCodeText(tools, flags, design);
}
