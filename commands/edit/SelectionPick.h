// The choice among several items hit by one pick ("Choose Selection"): one row per candidate with
// its properties, type and layer, the row chosen, and OK refused while none is.
#pragma once

#include <string>
#include <vector>

#include "model/Browse.h"

struct tagPICKROW {
    std::string properties;  // "D10: ...", "T3: ...", "Raster", "External Net Point"
    std::string type;
    std::string layer;  // the layer number + 1
};

// The rows of the candidates, in list order.
std::vector<tagPICKROW> SelectionPickRows(const CDbSelectedList& candidates);

class CSelectionPickModel {
public:
    explicit CSelectionPickModel(const CDbSelectedList& candidates);

    const std::vector<tagPICKROW>& Rows() const { return m_rows; }
    int PickedIndex() const { return m_picked; }
    // The first row is chosen at opening; -1 takes the choice away.
    void Select(int row);
    // False (with the note "Please select an item first.") while no row is chosen.
    bool Ok();

private:
    std::vector<tagPICKROW> m_rows;
    int m_picked = -1;
};
