// Polygon-library results back into design data: outline items, custom apertures, parallel fill
// draws, dot grids; the expose-voids operation of a polygon item; and the report of the polygon
// library's failures that every long operation shares.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/TPt.h"

class CApCustom;
class CApertureList;
class CDbItem;
class CDbPoly;
class CGraphic;
class CZandroException;
class CZandroPEdge;
class CZandroPEdgeList;
class CZandroPoly;
class CZandroPolyList;
template <class T>
class TZandroList;

using ItemList = std::vector<std::unique_ptr<CDbItem>>;

// Logs the library's failure with its entry type and shows it in a box with its icon and title;
// a failure raised without any reason text reads "Unknown Zandro Exception". The box's answer.
int ReportZandroException(const CZandroException& e);

// One unfilled item with the D-code per contour (outline, then voids).
void PolyToSimplePolys(ItemList& out, int dcode, const CZandroPoly* polygon);
void PolyListToSimplePolys(ItemList& out, int dcode, const CZandroPolyList* list);
// The item's region (outline minus voids) as filled polygon items.
void AddRegionItems(ItemList& out, const CDbPoly& item);

// Each edge, taken from the list, becomes a draw with the D-code.
void EdgeListToDraws(TZandroList<CZandroPEdge*>& edges, int dcode, ItemList& out);
// Fills the list with parallel draws at the angle (degrees, measured clockwise from the x axis),
// spaced at right angles by spacing (taken as given with perpendicular, else along the axis
// nearer to the lines). The list is kept turned by the current angle between calls: pass what
// the previous call returned (0 for an untouched list). A D-code of -1 or a spacing of 0 or less
// does nothing and gives the current angle back.
double FillPolyListWithDraws(CZandroPolyList* list, int dcode, int spacing, double angle, double current,
                             bool perpendicular, ItemList& out, const CApertureList* apertures = nullptr);

// Grid points on a horizontal edge from its start x to its end x: the first at or after the start
// on the grid of the origin and pitch. A pitch of 0 or less gives none.
void AddGridPointsOnLine(const TPt<int>& start, int endX, int origin, int pitch, std::vector<TPt<int>>& out);
// Staggered rows: the row of the edge's y picks the even or the odd x origin.
void AddStaggeredGridPoints(const TPt<int>& start, int endX, int yOrigin, int yPitch, int xOriginEven, int xOriginOdd,
                            int xPitch, std::vector<TPt<int>>& out);
// A flash of the D-code at every grid point of the edge.
void AddDotFlashesToList(const TPt<int>& start, int endX, int dcode, int yOrigin, int yPitch, int xOriginEven,
                         int xOriginOdd, int xPitch, ItemList& out);

// The contour as points of a polygon primitive: every arc broken into chords within the chord
// error (any radius), moved by the offset; the first point repeated at the end.
std::vector<TPt<int>> ContourToChordPoints(const CZandroPEdgeList& contour, const TPt<int>& offset, int chordError);
// Polygon primitives of the polygons moved by the offset (outlines dark, voids clear), chorded
// within 200 units; null for an empty list.
std::unique_ptr<CGraphic> PolyListToGraphic(const CZandroPolyList* list, const TPt<int>& offset);
// A custom aperture of the polygons (outlines dark, voids clear), chorded within 200 units,
// with the point as its origin; null for an empty list.
CApCustom* PolyListToCustomAp(const CZandroPolyList* list, CApertureList* apertures, const std::string& name,
                              const TPt<int>& origin);

// Rebuilds the item (rounded to the format when decimals is 1 or more) as polygon items whose
// voids open to the outside. Every failure is reported here; false then, or when nothing came.
bool ExposePolyVoids(const CDbPoly& item, ItemList& out, bool metric, int decimals);
// Its report of the exception being handled (call inside a catch block): out of memory, the
// library's failure, an abort (only logged when it is the user's own) or anything else.
void ReportExposeVoidsFailure();
