// Arc edits of a whole layer: arcs split in two at their middle, and the arcs of polygon items
// replaced by chords. Each layer call is one undo step of its own.
#pragma once

class CLayer;
class CPolygon;

// Every arc item, arc edge of a polygon item (outline and voids) and arc of a mill path whose
// sweep exceeds maxSweep (thousandths of a degree) becomes two arcs meeting at its middle, once;
// undo step "Split Arcs". Returns the arcs split; a layer without items is left alone.
int SplitLayerArcs(CLayer& layer, int maxSweep);

// The polygon's arcs replaced by chords, each sweeping at most maxSweep (thousandths of a
// degree; below 1 counts as 1); returns the arcs replaced.
int ChordPolygonArcs(CPolygon& polygon, int maxSweep);
// Every polygon item of the layer (outline and voids) with its arcs replaced by chords; undo
// step "Remove Arcs". Returns the arcs replaced over all items.
int RemoveLayerPolygonArcs(CLayer& layer, int maxSweep);
