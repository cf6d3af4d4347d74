// The example of a drawn pad: the items of the select group, those the select filter takes in a
// window, or the one at a point, by the filter's select mode. They are highlighted and copied as the
// pattern into the environment's drawn-pad record (the layer of the first is the one converted), and
// the filter's item types narrow to theirs until the selection ends.
#pragma once

#include "core/TPt.h"
#include "model/Browse.h"

class CLayerTable;

class CDrawnPadSelection {
public:
    // a and b: the window's corners; a alone for a pick. Unused in select-group mode.
    CDrawnPadSelection(CLayerTable& design, const TPt<int>& a, const TPt<int>& b);
    // The count shown goes back to 0 and the filter is put back.
    ~CDrawnPadSelection();
    CDrawnPadSelection(const CDrawnPadSelection&) = delete;
    CDrawnPadSelection& operator=(const CDrawnPadSelection&) = delete;

    int Count() const { return m_count; }
    void ClearHighlight();

private:
    CSelectFilter m_saved;
    int m_count = 0;
    bool m_highlighted = false;
};
