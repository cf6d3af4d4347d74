// The "Aerial" bar: where the current view window lies within the design, as a black frame for
// the design's extents and a red one for the view window, scaled to fit the bar's button.
#pragma once

#include <functional>
#include <vector>

#include "core/ScreenTypes.h"
#include "core/TRct.h"

class CDrawPort;
class CLayerTable;

struct OverviewFrame {
    CRect rect;  // one-pixel outline from (left, top) to (right, bottom)
    COLORREF colour = 0;
};

// The union of the stored extents of every layer that has an item store, the work layer
// included; empty when none has any.
TRct<int> OverviewDesignRect(const CLayerTable& table);
// The outlines in the button's pixels: the design's in black, then the view's in red. None when
// the button leaves no room or both rectangles are points. Without design extents only the view
// is outlined.
std::vector<OverviewFrame> OverviewFrames(const CRect& button, const TRct<int>& design, const TRct<int>& view);
// The bar's paint: the face colour over the button, then the frames of the current design and
// view window; only the face while no design is loaded or no drawing window exists.
void DrawOverviewBar(CDrawPort& port, const CRect& button, COLORREF face);

// The bar repaints whenever the view window or the current drawing window changes.
int AddOverviewListener(std::function<void()> listener);
void RemoveOverviewListener(int id);
void NotifyOverviewListeners();
