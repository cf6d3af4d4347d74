// Nibble drilling: draws, arcs and polygon outlines followed by overlapping drill hits on an NC
// layer, as a drill routs a slot or an outline.
#pragma once

#include <string>
#include <vector>

class CDbItem;
class CLayerTable;

struct tagNIBBLEDRILL {
    int source = -1;  // 0-based layer of the items
    int destination = -1;  // 0-based; an NC layer or an empty one
    int pitch = 0;  // database units, at least 1
    int revolutions = 0;  // passes, at least 1
};

// The check of the request, in the texts a macro stops with; empty when it may run.
std::string CheckNibbleDrill(const CLayerTable& design, const tagNIBBLEDRILL& request);

// The draws, arcs and polygon items of the layer (live items only).
std::vector<CDbItem*> NibbleDrillItems(const CLayerTable& design, int layer, bool selectedOnly);

// The hits NibbleDrill would place (before any fails to be stored).
double NibbleDrillHitCount(const tagNIBBLEDRILL& request, const std::vector<CDbItem*>& items);

// Every item's path (a draw start to end, an arc along its sweep, a polygon's outline) drilled:
// the pitch shortened so that the path's length divides into whole steps, each pass one step
// apart and the passes interleaved at an equal share of a step. The item's aperture width picks
// the tool (found or added in the destination's table). An empty destination first becomes an NC
// layer with the source's table (an NC source) or a new table "NibbleDrill". One undo step
// "Nibble Drill". Returns the hits placed.
int NibbleDrill(CLayerTable& design, const tagNIBBLEDRILL& request, const std::vector<CDbItem*>& items);
