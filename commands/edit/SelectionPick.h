// The choice among several items hit by one pick ("Choose Selection"): one row per candidate with
// its properties, type and layer, the row chosen, and OK refused while none is.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "apertures/ApShapeIcons.h"
#include "model/Browse.h"

// The rows' icons: the aperture-shape icons (DcodeIconIndex), then these; -1 none.
constexpr int kPickToolIcon = kApertureShapeIconCount;
constexpr int kPickRasterIcon = kPickToolIcon + 1;  // raster polygons and external-net points
constexpr int kPickPartIcon = kPickRasterIcon + 1;
constexpr int kPickPanelIcon = kPickPartIcon + 1;

struct tagPICKROW {
    std::string properties;  // "D10: ...", "T3: ...", "Raster", "External Net Point"
    std::string type;
    std::string layer;  // the layer number + 1
    int icon = -1;  // the icon beside the properties
};

// The rows of the candidates, in list order.
std::vector<tagPICKROW> SelectionPickRows(const CDbSelectedList& candidates);

class CSelectionPickModel {
public:
    explicit CSelectionPickModel(const CDbSelectedList& candidates);
    ~CSelectionPickModel();
    CSelectionPickModel(const CSelectionPickModel&) = delete;
    CSelectionPickModel& operator=(const CSelectionPickModel&) = delete;

    const std::vector<tagPICKROW>& Rows() const { return m_rows; }
    int PickedIndex() const { return m_picked; }
    // The first row is chosen at opening; -1 takes the choice away. The chosen row's item is
    // highlighted in the view.
    void Select(int row);
    // False (with the note "Please select an item first.") while no row is chosen.
    bool Ok();
    // OK and Cancel: the highlight goes.
    void Close();
    // The highlighted row's slot in the highlight table (-1: none).
    int HighlightSlot() const { return m_slot; }

private:
    void Highlight();

    CDbSelectedList m_candidates;
    std::vector<tagPICKROW> m_rows;
    int m_picked = -1;
    CDbSelectedList m_shown;
    int m_slot = -1;
};

// Where "Choose Selection" was: "SelectionPickPos" ("%d %d %d %d", at least two numbers; a width
// or height of 0 keeps the window's size) and "SelectionPick Columns" (up to three widths).
struct tagPICKPLACEMENT {
    std::array<int, 4> rect{};
    std::vector<int> columns;
};
std::optional<tagPICKPLACEMENT> StoredSelectionPickPlacement();
void SaveSelectionPickPlacement(const std::array<int, 4>& rect, const std::vector<int>& columns);
