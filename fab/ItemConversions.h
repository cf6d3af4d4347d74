// Conversions between item kinds: chains of connected draws and arcs into polylines and back,
// flashes into polygon items and filled polygon items into flashes. Each conversion is one undo
// frame; the callers redraw.
#pragma once

#include <memory>

class CAperture;
class CDbItem;
class CDbPoly;
class CLayer;
class CLayerTable;
class CZandroPolyList;

struct ConversionCounts {
    int converted = 0;  // draws joined, or polylines converted
    int made = 0;  // polylines made, or segments made
};

// Grows a polygon item in place by the amount. True when the grown shape is one polygon; its
// outline then replaces the item's unless the grown shape has voids.
bool SizePolygonItem(CDbPoly& item, int amount);
// Closes the outline (forced when filling) and makes it filled or outline-only; filling grows the
// item by half its aperture's width, so that the fill covers what the drawn outline covered.
void CloseAndFill(CDbPoly& item, bool fill);

// Connected draws and arcs of one D-code become polylines: the chain through the start item, or
// every chain of the layer without one.
ConversionCounts DrawsToPolylines(CLayer& layer, CDbItem* start, bool fill);
// Outline-only polygon items become draws and arcs (slots on an NC layer): the one item, or every
// one of the layer without it.
ConversionCounts PolylinesToDraws(CLayer& layer, CDbItem* polyline);
// The segments of one polyline added to the layer (its own layer when null); the number added, 0
// when the item is filled or an add failed (then nothing stays added and the item is kept).
int PolylineToDraws(CDbPoly& item, CLayer* layer, int tool, bool deleteItem);
// Every layer that has items, is shown and is not an NC layer; unless a macro runs, a "Note" box
// gives the counts.
ConversionCounts ConvertAllDrawsToPolylines(CLayerTable& design, bool fill);
ConversionCounts ConvertAllPolylinesToDraws(CLayerTable& design);

// A flash becomes the polygon items of its aperture's shape; false when the shape gives none.
bool FlashToPolygon(CDbItem& flash);
// A filled polygon item of a standard shape becomes a flash of a found or added aperture at the
// shape's centre; false when no standard shape matches.
bool PolygonToFlash(CDbItem& polygon);
// A new standard aperture whose outline equals the centred list within the tolerance (percent of
// the smaller side of the list's box): round, square or rectangle; null for any other shape.
std::unique_ptr<CAperture> RecogniseAperture(const CZandroPolyList& list, double tolerancePercent);
