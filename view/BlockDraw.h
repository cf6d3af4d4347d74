// Block instances in the view: panel images and parts are placed by instance items on the design's
// work layer. A layer draws the panel instances' contents for its number before its own items and
// the other instances' after them; a full redraw collects the shown parts and draws them last in
// the part display. What a block holds and how it looks belongs to panelisation and the parts
// subsystem, which answer through IBlockDrawing; without one nothing of a block is drawn.
#pragma once

#include "core/TPt.h"
#include "core/Transform.h"
#include "core/Viewport.h"

class CBlock;
class CDbInstance;
class CLayer;
class CLayerTable;

class IBlockDrawing {
public:
    virtual ~IBlockDrawing();
    // The items of the instance's block on a layer number (-1: all), placed by the instance and
    // then by the transform (null: none) and the offset, in the colour (-1: their layers').
    virtual void DrawBlockLayer(const CDbInstance& instance, CDrawPort& dc, int layer, const TPt<int>& offset,
                                int colour, const CTransform* t) = 0;
    // A part in the part display (its outline, markers and texts as the display settings say).
    virtual void DrawPart(CBlock& part, CDrawPort& dc, const TPt<int>& offset, const CTransform& t, int colour) = 0;
};

class CNullBlockDrawing : public IBlockDrawing {
public:
    void DrawBlockLayer(const CDbInstance&, CDrawPort&, int, const TPt<int>&, int, const CTransform*) override {}
    void DrawPart(CBlock&, CDrawPort&, const TPt<int>&, const CTransform&, int) override {}
};

// Null uninstalls.
void SetBlockDrawing(IBlockDrawing* drawing);
IBlockDrawing& BlockDrawing();

// The work layer's instances of one kind (panels, or all others) drawn for a layer: nothing for a
// layer that takes no instances (the work layer itself) or while the netlist bitmap is made; a
// part on a top (bottom) layer only while the top (bottom) parts are shown.
void DrawLayerInstances(CLayer* layer, CDrawPort& dc, bool panels, int layerNumber, const TPt<int>& offset, int colour,
                        const CTransform* t);
// Collects the shown, not hidden part instances of the work layer for the end of a redraw, and
// draws and forgets them.
void CollectDeferredParts(CLayerTable* table, const CTransform* t);
void DrawDeferredParts(CDrawPort& dc);
