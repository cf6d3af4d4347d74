// The layers of one board side shown for an identification question: the view turns to the side
// of the pad layer's type and only that side's copper and silkscreen, and layers of that very type,
// stay visible.
#pragma once

class CLayerTable;

// The bottom for the types Bottom, Silk Bot, Mask Bot and Paste Bot, the top for every other. The
// back-side view follows the side (it stays off while the squeegee view keeps it off); Top and
// Silk Top layers are visible exactly for the top, Bottom and Silk Bot exactly for the bottom, every
// other layer exactly when its type is the given one. True when a visibility or the view's side
// changed (the colour bar is then told; the caller redraws).
bool ShowSideLayers(CLayerTable& design, int layerType);
