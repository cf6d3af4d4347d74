// Drawing helpers of the coupon types. Every builder takes the coupon design (or one of its
// layers) explicitly; none touches the board.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CCouponDesign;
class CLayer;
class CLayerTable;
class CPolygon;
struct tagCOUPONTEXT;

// Deletes every item of the layer.
void ClearLayer(CLayer* layer);
// ClearLayer on every non-empty layer of the table.
void ClearDesignLayers(CLayerTable& design);

// D-codes in the coupon design's aperture list (found or added). When the list is full they throw
// CCommandAbortException "Unable to define aperture" (caption "Warning").
int DefineRoundAperture(CCouponDesign& design, int diameter);
int DefineSquareAperture(CCouponDesign& design, int side);
int DefineRectAperture(CCouponDesign& design, int width, int height);
int DefineRectAperture(CCouponDesign& design, const TRct<int>& rect);
// Corners rounded by min(side / 2, side / 10).
int DefineRoundedSquareAperture(CCouponDesign& design, int side);

// Item builders; false when the layer is null or refuses the item.
bool AddFlash(CLayer* layer, TPt<int> at, int dcode);
bool AddDraw(CLayer* layer, TPt<int> from, TPt<int> to, int dcode);
// Two points: a draw; more: one open, unfilled polyline.
bool AddPolyline(CLayer* layer, const TPt<int>* points, int count, int dcode);
// A closed polyline through the corners; dcode -1: a filled polygon without aperture.
bool AddRectOutline(CLayer* layer, const TRct<int>& rect, int dcode);
// A filled polygon item of the outline (copied).
bool AddPolygon(CLayer* layer, const CPolygon& outline, int dcode);
// A drill hit of the diameter on an NC layer; the tool is found or added in the layer's tool table.
bool AddDrillHit(CLayer* ncLayer, TPt<int> at, int diameter);

// New polygons owned by the caller.
CPolygon* MakeCirclePolygon(TPt<int> center, int diameter);
CPolygon* MakeSquarePolygon(TPt<int> center, int side);

// Tangent fillet between a-b and b-c, the radius limited to the shorter segment; false when none.
bool FilletCorner(TPt<int> a, TPt<int> b, TPt<int> c, int radius, TPt<int>& start, TPt<int>& end,
                  TPt<int>& centre, bool& clockwise);

// The layer's output file name: the layer name (bare), or "L<n+1>", then "." and the default
// extension for Gerber or NC layers.
void SetDefaultFileName(CLayer& layer, int number);

// The message broken into n lines at blanks near n - 1 equal steps, each line trimmed.
std::vector<std::string> SplitTextLines(std::string_view text, int n);

// A stroked text of the lines with the text settings (rotation in degrees, 0 or 90), placed so
// that the centre of its extents lies on `centre`; its extents there when asked. False when the
// layer refuses it. May throw "Unable to define aperture" for the stroke.
bool AddCouponText(CCouponDesign& design, CLayer* layer, const std::vector<std::string>& lines,
                   const tagCOUPONTEXT& settings, int rotation, bool mirror, TPt<int> centre,
                   TRct<int>* extents = nullptr);
