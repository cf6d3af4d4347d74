// Design items and design polygons as polygon-library polygons: the stroke contours that sweep an
// aperture along a draw, an arc or an outline, the per-kind shapes of every item, and the small
// shape builders used around the library. Every object returned is new and owned by the caller.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CAperture;
class CDbItem;
class CDbMillPath;
class CDbPoly;
class CLayerTable;
class CPolyCrn;
class CPolygon;
class CZandroPEdgeList;
class CZandroPoly;
class CZandroPolyList;
class CZandroDPt;
class CZandroPt;
class CZandroRect;

// An item flag: the polygon item is filled whatever its outline says.
constexpr unsigned kItemFilledFlag = 0x80000;

// ---- stroke contours (counter-clockwise; null when none can be made)
// The band swept by an axis rectangle of width x height from p to q: an axis rectangle for a
// horizontal or vertical stroke, else a hexagon.
CZandroPEdgeList* MakeRectStrokeContour(const TPt<int>& p, const TPt<int>& q, int width, int height);
// Round-ended band of half width h.
CZandroPEdgeList* MakeRoundStrokeContour(const TPt<int>& a, const TPt<int>& b, int halfWidth);
// Round-ended band along an arc (start to end in its direction) of the full width.
CZandroPEdgeList* MakeRoundArcStrokeContour(const TPt<int>& centre, const TPt<int>& start, const TPt<int>& end,
                                            int radius, bool cw, int width);
// Band swept by an axis rectangle along a counter-clockwise arc.
CZandroPEdgeList* MakeRectArcStrokeContour(const TPt<int>& centre, const TPt<int>& start, const TPt<int>& mid,
                                           const TPt<int>& end, int radius, int width, int height);
// Positive stroke polygons (null when the band cannot be made or is bad).
CZandroPoly* MakeLineStrokePoly(const TPt<int>& start, const TPt<int>& end, int width);
// The contour stroked segment by segment with the aperture (a square or rectangle swept, any other
// shape round and as wide as the aperture), as an outline not filled is drawn.
void AddStrokedContour(CZandroPolyList& list, const CPolygon* outline, CAperture* ap, bool neg);
CZandroPoly* MakeArcStrokePoly(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, int width);

// The strokes a mill path cuts, one per move of its compensated path (its own path when it has
// none) with its tool size, from the move's start point; plunges and zero-length moves cut none.
// A stroke that cannot be made is handed over as null. The visitor owns each stroke and returns
// false to stop the walk.
void ForEachMillStroke(const CDbMillPath& path,
                       const std::function<bool(CZandroPoly* stroke, const TPt<int>& start)>& visit);

// ---- design polygons
// A filled polygon item: its outline is raster, or the item carries the filled flag.
bool IsFilledItem(const CDbPoly& item);
// The corners as a contour as they are (no graph); null for fewer than 3 corners.
CZandroPEdgeList* PolygonToContour(const CPolygon& polygon, bool close, bool clean);
// Contour with close and clean as a positive polygon, its run set by the void flag (0x10 wanted
// clockwise); null when degenerate or bad.
CZandroPoly* PolygonToZandroPoly(const CPolygon& polygon);
// The corners resolved through an edge graph (near points snapped, arcs repaired).
std::unique_ptr<CZandroPolyList> PolygonToResolvedList(const CPolygon& polygon);
// A flattened list of the polygon; empty when it is degenerate or bad.
std::unique_ptr<CZandroPolyList> PolygonToPolyList(const CPolygon* polygon);
std::unique_ptr<CZandroPolyList> PolygonsToPolyList(const CPolygon* const* polygons, int count);

// ---- small builders
std::unique_ptr<CZandroPolyList> RctToPolyList(const TRct<int>& r);
std::unique_ptr<CZandroPolyList> CircleToPolyList(const TPt<int>& centre, int diameter);
std::unique_ptr<CZandroPolyList> RectAtPointToPolyList(const TPt<int>& p, int width, int height);
std::unique_ptr<CZandroPolyList> PointsToPolyList(const TPt<int>* points, int count);
void AddRctPoly(const TRct<int>& r, CZandroPolyList& list);
// The four points joined in order and closed; null when they enclose nothing.
CZandroPoly* MakeQuadPoly(const CZandroPt& a, const CZandroPt& b, const CZandroPt& c, const CZandroPt& d);
TPt<int> PtFromZandroPt(const CZandroPt& p);
// Null gives (0, 0).
TPt<int> PtFromZandroPtPtr(const CZandroPt* p);
// Through the library's rounding (half away from zero).
CZandroPt ZandroDPtToPt(const CZandroDPt& p);
CZandroDPt ZandroDPtDiff(const CZandroDPt& a, const CZandroDPt& b);
// Corners as they are.
CZandroRect ZandroRectFromRct(const TRct<int>& r);
// Normalised so that min is not above max; the library's empty rectangle stays empty. Null gives
// the all-zero rectangle.
TRct<int> RctFromZandroRect(const CZandroRect& r);
TRct<int> RctFromZandroRect(const CZandroRect* r);
std::unique_ptr<CZandroPolyList> RectToPolyList(const CZandroRect& r);
// One polygon of straight edges through the points; null for fewer than 3 or when it encloses
// nothing.
CZandroPoly* MakePointsPoly(const TPt<int>* points, int count);
// The corner list resolved through an edge graph, as PolygonToResolvedList.
std::unique_ptr<CZandroPolyList> CornerListToPolyList(const std::vector<CPolyCrn>& corners);

// Resolves dark and clear polygons in list order into plain polygons (one dark polygon stays
// as it is).
void Flatten(CZandroPolyList& list);

// ---- items
// Appends the polygons of the item, unflattened (instances only withInstances).
void AddItemPolys(CZandroPolyList& list, const CDbItem* item, bool withInstances);
// A new flattened list of the item (never null); a clear item's polygons are all negative.
std::unique_ptr<CZandroPolyList> MakeItemPolyList(const CDbItem* item, bool withInstances = true);
// The aperture's outline moved to the point, toggled for a clear item.
void AddApertureOutline(const TPt<int>& at, CAperture* aperture, CZandroPolyList& list, bool clear);
// A disc of the diameter at every point.
void AddHitCircles(const std::vector<TPt<int>>& points, int diameter, CZandroPolyList& list);
// The one polygon of a draw, arc, slot or polygon item; null when there is none (or several).
CZandroPoly* MakeItemZandroPoly(const CDbItem* item);
// The analysis cache: while analysis runs keep it on, items' flattened lists are made once (per
// design, layer and slot of the item) and copied from then on; turning it off frees them.
// Items outside a layer's store are never kept.
void SetAnalysisCache(bool on);
bool IsAnalysisCacheOn();
// A copy of the item's kept list while the cache is on, else MakeItemPolyList (never null).
std::unique_ptr<CZandroPolyList> CopyItemPolyListCached(const CDbItem* item);
// How many lists the cache keeps.
size_t CachedPolyListCount();
// Drops what the cache keeps of one layer (by number) of the design, or of the whole design; the
// layer's items are converted again when next asked for. Layer edits and moves call them.
void ClearItemPolyCache(const CLayerTable* design, int layer);
void ClearAllItemPolyCaches(const CLayerTable* design);
// The polygon item rounded to an output format (decimals, inch or metric), then as AddItemPolys.
void AddFormatPolys(CZandroPolyList& list, const CDbPoly& item, bool metric, int decimals);
// Flattened list of a pad: its item's polygons, or a disc of the size at the point.
std::unique_ptr<CZandroPolyList> PadToPolyList(const TPt<int>& at, int size, const CDbItem* item);
