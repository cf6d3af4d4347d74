// Painting the design: the whole view in drawing order (background decorations, a negative active
// layer first, the other layers each through an overlay surface, composite sets as one, the active
// layer on top, external-net layers, grid dots and what draws over every redraw), one layer with its
// virtual-panel repeats, one layer on top of the current picture, and one layer into a given target.
// Long redraws look for Escape every 4,000 items.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TPt.h"
#include "core/Transform.h"
#include "core/Viewport.h"

class CLayer;
class CLayerTable;

struct tagDRAWLAYERARGS {
    bool abortable = true;
    bool useBitmaps = true;
    const CTransform* transform = nullptr;
    const TPt<int>* offset = nullptr;
    int layerNumber = -1;
    int colour = -1;  // -1: the layer's colours
    bool keepBitmaps = false;
    bool skipSelectGroup = false;
    bool panelInstances = false;
    // When given (ascending slot numbers holding every item that meets the cull window), the walk
    // visits these slots only: a caller drawing a large layer window by window lists each window's
    // items once instead of culling the whole layer for every one. Ignored with repeats or a
    // transform, whose windows differ.
    const std::vector<int64_t>* listedSlots = nullptr;
};

// True when the user stopped it.
bool DrawLayer(CLayer* layer, CDrawPort& dc, const tagDRAWLAYERARGS& args);
// The whole view (update area in pixels, null: all of it); true when the user stopped it.
bool RedrawLayerTable(CLayerTable* table, CDrawPort* dc, const CRect* update, const CTransform* t);
// The layers of a composite key as one picture (forced colours when asked).
bool DrawCompositeSet(CLayerTable* table, CDrawPort& dc, int key, bool forceColours, int forcedColour,
                      int overlayBackground);
// The view's paint: the background (the negative active layer's flash colour when it has one), then
// the redraw.
bool PaintView(CLayerTable* table, CDrawPort& dc, const CRect* update);
// One layer on top of the current picture of the current window.
void RedrawLayer(int layerNumber, CLayerTable* table = nullptr);
// One layer (with the rest of its composite set) into the target, then grid and overlays.
void DrawLayerToDC(CDrawPort& dc, int layerNumber, CLayerTable* table = nullptr);
void DrawGridDots(CDrawPort& dc);
void DrawBackgroundDecorations(CDrawPort& dc, CLayerTable* table);
// The default raster operation: the print operation while printing, else OR with overlay mode on.
int DefaultDrawRop();

// What draws over every complete redraw (highlights, selections, errors): a listener list, each
// called in the order added with the target.
class IRedrawOverlay {
public:
    virtual ~IRedrawOverlay();
    virtual void DrawOverRedraw(CDrawPort& dc) = 0;
};
void AddRedrawOverlay(IRedrawOverlay* overlay);
void RemoveRedrawOverlay(IRedrawOverlay* overlay);
