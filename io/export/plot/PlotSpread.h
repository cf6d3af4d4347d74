// The plot spread: the media sheet with every visible layer as a rectangle of its scaled extents,
// which the user drags to where the layer is to land on the HP-GL plot. The arrangement is kept
// per layer in the HP-GL settings and used by the plot to place each layer.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CLayerTable;
struct tagPLOT;

// One layer of the layout (database units at plot scale): left edge from the media's left edge,
// bottom edge downwards from the media's top edge, the size, and the layer's corner relative to
// the reference corner (stored swapped when the plot is rotated).
struct tagSPREADENTRY {
    bool placed = false;
    int x = 0, y = 0, width = 0, height = 0, rx = 0, ry = 0;
};

// A rectangle to draw, in pixels of the view, with the number shown in it (layer number + 1).
struct tagSPREADBOX {
    int layer = -1;
    int left = 0, top = 0, right = 0, bottom = 0;
    int style = 0;  // 0 grey, 1 white (the dragged layer)
};

// How the spread window ended: Cancel keeps nothing; OK keeps the arrangement; Plot keeps it and
// plots.
enum class PlotSpreadEnd : int { Cancel, Keep, Plot };

class CPlotSpreadModel {
public:
    CPlotSpreadModel(CLayerTable& design, tagPLOT& settings);

    // The view's client size in pixels: the factor and the margins that centre the sheet.
    void FitLayout(int clientWidth, int clientHeight);
    // Places the layers: with reset the default arrangement, else the kept one where there is one.
    void LayoutLayers(bool reset);
    const std::vector<tagSPREADENTRY>& Layout() const { return m_layout; }

    // The sheet and the layers (the selected one last, in style 1) in pixels.
    std::vector<tagSPREADBOX> DrawLayout() const;
    TRct<int> SheetPixels() const;

    // The placed layer whose rectangle holds the pixel, searched on from the last one found; -1.
    int PickLayer(int px, int py);
    int Selected() const { return m_selected; }
    // The pixel where the selected layer was picked up (the rubber band's anchor).
    TPt<int> DragStart() const { return m_dragStart; }
    // A button press or release at a pixel, at a time in milliseconds: the first click selects the
    // layer under it, the next (or a drag and release) drops it where the cursor moved it. A release
    // sooner than the click interval after the press, or at the drag start, is ignored.
    void Button(bool press, int px, int py, uint64_t ms, uint64_t clickInterval = 500);
    // A typed position (design units, through the display offsets) drops the selected layer there.
    void MoveTyped(int x, int y, const TPt<int>& displayOffset);
    // The right button or Escape: no layer selected.
    void CancelDrag() { m_selected = -1; }
    // L and Ctrl+L: the next or previous placed layer, only while one is selected.
    void SelectNextLayer(bool forward);
    // S: the selected layer moves so that its offset from the layer under the cursor is their
    // offset in the design; without a selection the layer under the cursor is selected.
    void SnapLayer(int px, int py);
    // OK and Plot: the arrangement into the settings.
    void KeepLayout();

    double Factor() const { return m_factor; }
    TPt<int> Margins() const { return {m_marginX, m_marginY}; }
    TPt<int> Origin() const { return m_origin; }

private:
    void CentreLayout();
    TPt<int> LayoutPoint(int px, int py) const;
    bool Contains(const tagSPREADENTRY& e, const TPt<int>& p) const;
    void DropAt(int x, int y);

    CLayerTable& m_design;
    tagPLOT& m_settings;
    std::vector<tagSPREADENTRY> m_layout;
    int m_selected = -1;
    int m_lastPicked = -1;
    double m_factor = 1.0;
    int m_clientWidth = 0, m_clientHeight = 0;
    int m_layoutWidth = 0, m_layoutHeight = 0;
    int m_marginX = 0, m_marginY = 0;
    TPt<int> m_origin;
    TPt<int> m_dragStart;
    uint64_t m_pressMs = 0;
};
