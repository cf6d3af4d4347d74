// Polygon-library results added to a layer: polygon items (filled, or outlines with a D-code),
// fills of parallel line draws and rows of dot flashes; and the aperture a list of polygons
// stands for. Every temporary is deleted after its copy is added.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/TPt.h"

class CAperture;
class CDbItem;
class CLayer;
class CLayerTable;
class CPolygon;
class CZandroPEdgeList;
class CZandroPoly;
class CZandroPolyList;
class CZandroPt;
template <class T>
class TZandroList;

// The null-safe form of PolyListToItems.
void PolyListToItemsIfAny(std::vector<std::unique_ptr<CDbItem>>& out, const CZandroPolyList* list);
// The outline of the polygon as a design polygon; null without one.
std::unique_ptr<CPolygon> ZandroPolyToPolygon(const CZandroPoly* polygon);

// The items of PolyListToItems, each with the item flags or-ed in, added to the layer (its item
// store made first when it has none). The number added; nothing for a null list or layer.
int AddPolyListToLayer(const CZandroPolyList& list, CLayer& layer, uint32_t flags, bool undo);
int AddPolyListToLayerIfAny(const CZandroPolyList* list, CLayer* layer, uint32_t flags, bool undo);
// Into the layer of that index of the table, without extra flags or undo.
int AddPolyListToLayerNumber(const CZandroPolyList* list, CLayerTable& table, int index);
// One polygon, no undo; false when it is degenerate or the add fails.
bool AddPolyToLayer(const CZandroPoly* polygon, CLayer& layer);
// A filled item of D-code -1, with undo.
bool ContourToLayer(const CZandroPEdgeList* contour, CLayer& layer);
// An unfilled item of the D-code, with undo.
bool ContourToLayerWithDcode(const CZandroPEdgeList* contour, CLayer& layer, int dcode);
// The outline and each void as unfilled items of the D-code; the number added.
int PolyOutlinesToLayer(const CZandroPoly* polygon, CLayer& layer, int dcode);
int PolyListOutlinesToLayer(const CZandroPolyList* list, CLayer& layer, int dcode);

// The standard aperture that the list's one polygon matches within 1 percent of the smaller side
// of its box, else a custom aperture of the polygons in the design's aperture list with the
// point as its origin; null for an empty list. Owned by the caller.
std::unique_ptr<CAperture> PolyListToAperture(const CZandroPolyList* list, const std::string& name,
                                              const TPt<int>& point);

// The null-safe form of FillPolyListWithDraws: the current angle back for a null list.
double FillPolyListWithDrawsIfAny(CZandroPolyList* list, int dcode, int spacing, double angle, double current,
                                  bool perpendicular, std::vector<std::unique_ptr<CDbItem>>& out);

// One line at y: the union of the inside stretches of two crossing lists (points alternately
// entering and leaving, in increasing x); pieces of no width vanish. The lists are left as they
// were; the result is new points at y.
void MergeCrossingLists(const TZandroList<CZandroPt*>& a, const TZandroList<CZandroPt*>& b, int y,
                        TZandroList<CZandroPt*>& out);
// Fills every polygon of the list with horizontal draws of a round aperture of the width (found
// or added among the layer's user D-codes), pitch apart: simple lines inside the polygon, or
// (simple off) each line the union of the stretches half a pitch above and below it, so that a
// thin arm between lines still gets a draw. Gaps narrower than the width are closed. The number
// of draws added; a width or pitch of 0 or less adds none.
int FillPolysWithLines(CZandroPolyList& list, CLayer& layer, int width, int pitch, bool simple);

// A flash of the D-code at every grid point of the edge (see AddStaggeredGridPoints); the number
// added.
int AddDotFlashesToLayer(const TPt<int>& start, int endX, CLayer& layer, int dcode, int yOrigin, int yPitch,
                         int xOriginEven, int xOriginOdd, int xPitch);
