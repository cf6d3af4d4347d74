// Virtual panels: a step-and-repeat (columns, rows, x step, y step) that the design keeps as a
// panel of its own instead of copies, each with the layer set "SR-<number>" of the layers that
// hold its data.
#pragma once

class CLayerTable;

// Panel numbers 1-99 (0: none).
constexpr int kMaxVirtualPanelNumber = 99;

// The number of the design's virtual panel with these four values; with add, a new panel (and
// its layer set of kind Panel named "SR-<number>" in the design) when none matches. 0 when it is
// not found and not to be added, or when all 99 numbers are taken.
int FindOrAddVirtualPanel(CLayerTable& design, int columns, int rows, int xStep, int yStep, bool add);

// Adds the layer to the panel's layer set (made when missing); the panel's active flag is the
// caller's (a read step and repeat sets it, a layer copied onto the panel leaves it).
void AddLayerToVirtualPanel(CLayerTable& design, int panel, int layerNumber);
