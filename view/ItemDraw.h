// Drawing of design items through the drawing port: the pen and brush pairs with their cache, strokes
// of round and rectangular apertures, arcs broken into chords, polygon outlines and filled polygons
// with voids, and the drawing of one item by its kind (flashes and NC hits through FlashDraw.h, NC
// paths through NcDraw.h). Positions are database units plus an offset, optionally transformed,
// clipped against the draw limits in doubles and only then turned into pixels.
#pragma once

#include <string>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"
#include "core/Transform.h"
#include "core/Viewport.h"

class CAperture;
class CDbItem;
class CDbPoly;
class CLayer;
class CPolygon;

enum PenPair : int { kPairNone = 0, kPairFlash = 1, kPairDraw = 2 };

// How one item is drawn: the target, its layer, the colour index (already resolved), whether it shows
// as clear, the raster operation, the offset and transform of its copy, and the cull rectangle.
struct tagITEMDRAW {
    CDrawPort* dc = nullptr;
    CLayer* layer = nullptr;
    int colour = 0;
    bool clear = false;
    int rop = RopCopyPen;
    TPt<int> offset;
    const CTransform* transform = nullptr;
    bool sketch = false;  // flashes and fills hollow
    bool useBitmaps = false;  // flashes through the bitmap cache
    TRct<int> cull;
    int mode = 1;  // 1: cached flashes allowed
};

// A point of an item placed: offset added, then transformed.
TPt<int> PlacePoint(const TPt<int>& p, const TPt<int>& offset, const CTransform* t);

void ResetPenCache();
void SetLayerPolarity(bool clear);
bool LayerPolarityClear();
void SetStickStrokes(bool on);
bool StickStrokes();
// Selects the pair with the colour index (-1 keeps it) and brush style (-1 keeps it).
void SelectPenAndBrush(CDrawPort& dc, int pair, int colour, int brushStyle, int penWidth = 1, int hatch = HatchCross);
// Sets the raster operation when it differs from the last one set.
void SetRasterOp(CDrawPort& dc, int rop);

// The current aperture of strokes (half width in pixels and shape) as StrokeTo and DrawSegment use it.
// exactHalfWidth, when known, is the half width with its fraction, for back ends that draw at
// fractions of a pixel; exactHalfHeight the same across a rectangle (-1: as the width).
void SetStrokeAperture(int halfWidth, int halfHeight, int shape, double exactHalfWidth = -1,
                       double exactHalfHeight = -1);
void SetStrokeStart(CPoint p);
// A stroke from the stroke start to the pixel point with the aperture (null: the current one).
void StrokeTo(CDrawPort& dc, int x, int y, CAperture* ap);
// A segment in database units: clipped, converted and stroked; false when nothing of it is visible.
bool DrawSegment(CDrawPort& dc, TPt<int> a, TPt<int> b, CAperture* ap, int colour, bool crossHairs);
bool DrawSlotSegment(CDrawPort& dc, TPt<int> a, TPt<int> b, int width, int colour, bool crossHairs);
// The chord step of an arc of that radius at the current view (thousandths of a degree), clamped.
int ArcChordStep(int radius);
// The arc's points from start to end (the last exactly the end), at the chord step.
std::vector<TPt<int>> SegmentArcPoints(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                                       int step);
// An arc (points already placed), chord by chord; with a line list the chords are appended to it instead.
bool DrawArcPoints(CDrawPort& dc, int colour, CAperture* ap, const TPt<int>& start, const TPt<int>& centre,
                   const TPt<int>& end, int radius, bool cw, std::vector<TPt<int>>* lineList = nullptr);
// Placing start, centre and end by the offset and transform first (a mirroring transform swaps
// the direction).
bool DrawArcItem(CDrawPort& dc, int colour, CAperture* ap, const TPt<int>& start, const TPt<int>& centre,
                 const TPt<int>& end, bool cw, const TPt<int>& offset, const CTransform* t);
void DrawPolygonOutline(CDrawPort& dc, const CPolygon& poly, CAperture* ap, int colour, const TPt<int>& offset,
                        const CTransform* t, bool stick);
// The polygon's corners as points (arcs as chords), placed.
std::vector<TPt<double>> PolygonPoints(const CPolygon& poly, const TPt<int>& offset, const CTransform* t);
// A filled polygon with its voids showing the background; clear swaps the colours.
void DrawFilledPolygon(const CDbPoly& item, CDrawPort& dc, int colour, int background, bool clear,
                       const TRct<int>& cull, const TPt<int>& offset, const CTransform* t);

// One item drawn by its kind.
void DrawItemKind(const CDbItem& item, const tagITEMDRAW& d);
// Colour and clear state of an item on its layer while a layer draws (override -1: layer colours).
int ItemColourOnLayer(const CDbItem& item, CLayer* layer, int colourOverride, bool useBitmaps, bool& clear, int& rop,
                      int defaultRop);
// What the colour of every item of a layer depends on, looked up once before its items draw.
// A step area's label ("Step" and the thickness, one line each) centred in white on the area's
// extents on screen, drawn only when it is smaller than them both ways; the port's text colour
// and mode are restored. False when it did not fit.
bool DrawStepAreaLabel(CDrawPort& dc, const std::string& text, const CRect& onScreen);
// The same for a step area of the layer while step areas and their labels are shown.
void DrawStepAreaLabelOf(CDrawPort& dc, const CDbItem& item, const CLayer& layer);

struct tagLAYERCOLOURS {
    CLayer* layer = nullptr;
    int colourOverride = -1;
    bool useBitmaps = false;
    int defaultRop = RopCopyPen;
    bool composites = false;  // clear items show the background
    bool negative = false;  // a negative layer swaps its items' polarity
    int background = 0;
    int flash = 0;
    int draw = 0;
};
tagLAYERCOLOURS LayerColours(CLayer* layer, int colourOverride, bool useBitmaps, int defaultRop);
int ItemColour(const CDbItem& item, const tagLAYERCOLOURS& c, bool& clear, int& rop);

// One item on its own (highlights, selections, interactive commands): colour -1 takes its layer's
// colours; into the batch target, the print target or the current window.
void DrawSingleItem(const CDbItem& item, CLayer* layer, int colour, int rop, CDrawPort* target);
void SetBatchTarget(bool on, CDrawPort* dc);
// Off: an item drawn on its own without a target or batch leaves the window alone; bulk
// highlights turn it off and show their work with one redraw at the end.
bool ImmediateHighlightDrawing();
void SetImmediateHighlightDrawing(bool on);
void SetDrawOffset(const TPt<int>& offset);
TPt<int> GetDrawOffset();

// The IItemDrawing provider of the model (CDbItem::Draw and DrawOnLayer).
class IItemDrawing;
IItemDrawing& ViewItemDrawing();
