// What the view shows of NC data besides each item with its tool: drill cross-hairs, the tool
// colour, mill paths as cut, the tool-up path with arrows and tool-change circles, and the
// machining order numbers.
#pragma once

#include <vector>

#include "core/TPt.h"
#include "core/Transform.h"
#include "core/Viewport.h"

class CAperture;
class CDbItem;
class CDbNC;
class CDbMillCirc;
class CDbMillPath;
class CLayer;

// The colour index an NC item (or, null, the layer) takes.
int ToolColour(const CDbItem* item, CLayer* layer);
// A cross-hair with the current pen (nothing while cross-hairs are hidden).
void DrawDrillCrosshair(CDrawPort& dc, int x, int y, bool diagonal);
int CrossHairWidth();
// While off (drill hits of drilled circles and texts), flashes draw no cross-hairs.
void SetCrossHairsEnabled(bool on);
bool CrossHairsEnabled();
// Each hit flashed with the aperture when its square meets the cull rectangle.
void DrawDrillHits(CDrawPort& dc, CLayer* layer, const TRct<int>& cull, int colour, CAperture* ap,
                   const std::vector<TPt<int>>& hits, bool sketch, const TPt<int>& offset, const CTransform* t,
                   bool diagonal);
// The path as cut, segment by segment with the tool width.
// With decorations, the path's own marks follow where it lies as stored (no offset, no transform):
// plunge and retract marks, direction arrows, its up path and tab symbols, as the "Mill View"
// settings say.
void DrawMillPath(CDrawPort& dc, const CDbMillPath& path, const TPt<int>& offset, const CTransform* t, int colour,
                  bool decorations = false);
void DrawMillCircle(CDrawPort& dc, const CDbMillCirc& circle, const TPt<int>& offset, const CTransform* t, int colour);
// The tool-up path of an NC layer: every item in machining order, lines with arrows between them and
// a circle where the tool changes.
void DrawUpPath(CDrawPort& dc, CLayer* layer, const TPt<int>& offset, const CTransform* t);
// A filled arrow head at `to` (nothing when the segment is shorter than three sizes).
void DrawPathArrow(CDrawPort& dc, CPoint from, CPoint to, int size);
// An open arrow head (three one-pixel lines, white, or the background when the colour is it) at
// `to`: twice the size back along the segment, or half the segment when that is shorter than
// three sizes.
void DrawArrowHead(CDrawPort& dc, CPoint from, CPoint to, int size, int colour);
// The marker symbols of NC messages: an octagon (red) or a rectangle 4/3 of the tool size wide
// (blue) about the marker centre, with a leader to the item's point and an arrow head at the
// item's end (toItem) or at the symbol's; nothing below 3 pixels of tool size or outside the view.
void DrawOctagonMarker(CDrawPort& dc, int toolSize, const TPt<int>& centre, const TPt<int>& itemPoint, bool toItem,
                       const TPt<int>& offset, const CTransform* t, int colour);
void DrawSquareMarker(CDrawPort& dc, int toolSize, const TPt<int>& centre, const TPt<int>& itemPoint, bool toItem,
                      const TPt<int>& offset, const CTransform* t, int colour);
void DrawOrderNumber(CDrawPort& dc, const CDbItem& item, CLayer* layer, int colour, const TPt<int>& offset,
                     const CTransform* t);
void DrawLayerOrderNumbers(CDrawPort& dc, CLayer* layer, int colour, const TPt<int>& offset, const CTransform* t);
// The label point of an item's order number.
TPt<int> OrderLabelPoint(const CDbItem& item);
// The hidden round aperture of a tool's size that draws an NC item (made once per tool and size in a
// list of the view's own); null for a size below 1.
CAperture* ToolDrawingAperture(int size);
// What an NC item's hits are drawn with: its tool's pattern when the tool has one (a custom
// aperture of the view's own list, made once per pattern), else the round of its size.
CAperture* ToolDrawingAperture(const CDbNC& item, CLayer* layer);
