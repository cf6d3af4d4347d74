// Panel images in the view: a panel block draws the image design's layers that its layer map puts
// under the panel's layers, placed by an instance, and its outline. The block's records live in
// model; drawing their layers is the view's own work.
#pragma once

#include "core/TPt.h"
#include "core/Transform.h"
#include "core/Viewport.h"

class CPanelBlock;

// The image layer under the panel layer (-1: every shown panel layer's), moved by the anchor
// offset plus the extra offset and placed by the transform. Colour -1: the image layer takes the
// panel layer's colours and display flag first and draws in them; else everything in the colour.
// Nothing without an image design.
void DrawPanelBlock(const CPanelBlock& block, CDrawPort& dc, int panelLayer, const TPt<int>* extra,
                    const CTransform& t, int colour);
// The block's outline transformed, moved by the offset when one is given, drawn in the colour
// with the hidden zero-size aperture.
void DrawPanelBlockOutline(const CPanelBlock& block, CDrawPort& dc, const TPt<int>* offset, const CTransform& t,
                           int colour);
