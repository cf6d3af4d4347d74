// Flashes: an aperture placed at a pixel point. On screen each aperture is rendered once per scale
// into a monochrome surface (shape black on white) and copied with cut-and-paint blits; printing,
// sketch mode, flashes larger than the cache takes and transformed copies are drawn primitive by
// primitive. NC hits are flashed with their tool's drawing aperture.
#pragma once

#include "core/TPt.h"
#include "core/Transform.h"
#include "core/Viewport.h"

class CAperture;
class CGraphic;
class CLayer;

// Opens the cache for a target (nested uses counted); false when no surface can be made.
bool OpenFlashCache(CDrawPort& target);
// One use less; at zero the cache and its bitmaps go.
void CloseFlashCache();
// Drops every cached aperture bitmap (the cache stays open).
void ReleaseFlashBitmaps();
int FlashBitmapsMade();
// Overlay mode: the colour is ORed in without cutting the shape out first.
void SetFlashOverlay(bool on);

// The flash at the pixel point; world is its database position (primitives drawn directly are
// placed from it). Colour -1 takes the layer's flash colour. Mode 1 allows the cache.
void FlashAt(CDrawPort& dc, CPoint px, const TPt<int>& world, CAperture* ap, CLayer* layer, bool clear, bool sketch,
             int colour, int rop, int mode, const CTransform* t, bool diagonal);
// The aperture's primitives; true when drawn into the cache (then still to be blitted).
bool DrawApertureGraphic(CDrawPort& dc, CAperture* ap, CPoint px, const TPt<int>& world, bool clear, bool forceDirect,
                         int colour, const CTransform* t, bool sketch);
// A graphic's primitives drawn at a world point in the colour (index), dark primitives in it and
// clear ones in the background (clear swaps them); hollow in sketch.
void DrawGraphicDirect(CDrawPort& dc, const CGraphic& graphic, const TPt<int>& world, int colour, bool clear,
                       const CTransform* t, bool sketch);
// The aperture at its pixel size for the current scale: the larger of width and height.
int AperturePixelSize(CAperture* ap);
// The aperture alone, scaled numerator/denominator to a square preview filling the rectangle (its
// top-left corner at the port's origin), in colour
// index 1 on the background index (-1 = 0).
void DrawAperturePreview(CDrawPort& dc, CAperture* ap, int numerator, int denominator, const CRect& rect,
                         int background);
