// A layer drawn on its own into a picture of a dialog: its extents, grown by a twentieth of their
// width and height on each side, fill the picture; the view's own window and scale are left as
// they were.
#pragma once

#include <vector>

#include "core/TRct.h"
#include "core/Viewport.h"

class CDrawPort;
class CLayer;

// Fills the picture with the view background, then draws the layer. False without a layer.
bool DrawLayerPreview(CLayer* layer, CDrawPort& dc, const TRct<int>& extents);
// The picture filled with the background, the layer drawn over exactly that window (the scale
// recomputed when it has a width), and with `frame` a one-pixel frame round it. False without a layer.
bool DrawLayerInWindow(CLayer* layer, CDrawPort& dc, const TRct<int>& window, COLORREF background, bool frame,
                       COLORREF frameColour);
// The picture filled with the background and the layers drawn in order over exactly that window
// (the aspect ratio kept, the window centred), each in its own colours. False without a layer.
bool DrawLayersInWindow(const std::vector<CLayer*>& layers, CDrawPort& dc, const TRct<int>& window,
                        COLORREF background);
