// Redline markup on shadow layers: a layer's redline D-code and colour, the operations that add
// redline lines, arrows and balloons to a shadow layer and paint them at once, the arrow outline,
// where a balloon's leader meets its box, and the end of a redline step.
#pragma once

#include <array>
#include <vector>

#include "core/TPt.h"

class CLayer;
class CLayerTable;
class ILayerTableListener;

// Activates a shadow layer (item storage, its owner's settings); nothing for a layer with storage.
void InitShadowLayer(CLayer* layer);

// The per-layer redline D-codes of the current design: made zero-filled on first use, grown with
// the layer table, back to nothing with the session's design.
std::vector<int>& RedlineDCodes();
// The layer's redline D-code: the stored one when it is 10 or more, else the round aperture of the
// redline size (added when missing), stored; -1 when none can be had.
int GetRedlineDCode(CLayerTable& table, int layerNumber);
void SetRedlineDCode(CLayerTable& table, int layerNumber, int dcode);
// Drops those D-codes when their table is reset for another design or destroyed.
ILayerTableListener& RedlineDCodeReleaser();
// The lowest D-code of a round aperture of that diameter, else a new one at the first free user
// D-code; -1 when none is free.
int FindOrAddRoundAperture(CLayerTable& table, int diameter);

// The layer's redline colour index (its second colour field, or the "Redline Color" setting).
int GetRedlineColor(const CLayer& layer);
// The D-code a redline text of the layer takes when its own D-code is not in the aperture list:
// the environment's current D-code.
int GetRedlineTextDCode(const CLayer& layer);

// A draw from the second point to the first; D-code -1 takes layer 0's redline D-code. With
// drawNow the added item is painted at once.
bool AddRedlineDraw(const TPt<int>& first, const TPt<int>& second, int dcode, CLayer* layer, bool drawNow);
bool AddRedlineDrawInches(const TPt<double>& first, const TPt<double>& second, int dcode, CLayer* layer, bool drawNow);

// The six points (inches) of the arrow from the tip to the tail; also kept as the last outline.
std::array<TPt<double>, 6> ComputeRedlineArrow(int x1, int y1, int x2, int y2);
const std::array<TPt<double>, 6>& RedlineArrowOutline();

bool AddRedlineArrow(CLayerTable& table, int tipX, int tipY, int tailX, int tailY, int layerNumber);
bool AddRedlineArrowHead(CLayerTable& table, const TPt<double>& point, double direction, int layerNumber);
// On the current layer's shadow layer.
bool AddRedlineLine(CLayerTable& table, int x1, int y1, int x2, int y2);
// A balloon's box (four corners, inches) and its leader from the arrow point; style 2 has no head.
bool AddRedlineBalloon(CLayerTable& table, const TPt<double>& arrowPoint, const TPt<double> box[4], int layerNumber);
int& BalloonStyle();

// Where the line from the point towards the centre (null: the midpoint of vertices 0 and 2)
// meets the polygon of the vertices; the direction towards the centre when asked. (0, 0) when the
// line runs parallel to the side it meets.
TPt<double> LeaderBoxIntersection(const TPt<double>& point, const TPt<double>* centre, const TPt<double>* vertices,
                                  int count, double* direction);

// Ends redline mode and refreshes the current layer's shadow layer when it holds items.
void EndRedlineStep(CLayerTable& table);

// ---- Redline text -------------------------------------------------------------------------------

// What redline text needs of the text command above: its text block (the lines of the text file
// that the text or balloon command opened, with the text settings) added to a layer and measured,
// and the drawing window's scale the measure's outline is in.
class IRedlineTextBlocks {
public:
    virtual ~IRedlineTextBlocks();
    // Adds the block at (x, y) as one text item (storage made when missing; on a shadow layer with
    // the layer's redline D-code, else the current D-code; the undo step "Add Text" on a layer that
    // is neither temporary nor a shadow layer) and paints it at once. False when nothing was added.
    virtual bool AddTextBlock(int x, int y, CLayer& layer) = 0;
    // The block's width and height in database units and its five-point outline in pixels (turned
    // by the text angle, mirrored for mirrored text); the margin adds one character and one line.
    // The value is the caller's, handed on. False (all zero) when there is no block to measure.
    virtual bool TextBlockExtent(int value, TPt<int> outline[5], bool margin, long& width, long& height) = 0;
    // A length in database units as pixels of the drawing window.
    virtual int DbToPixels(int length) = 0;
};
// Without a provider nothing is added and every measure is zero.
void SetRedlineTextBlocks(IRedlineTextBlocks* blocks);
IRedlineTextBlocks& RedlineTextBlocks();

// Adds the text block at (x, y) to the shadow layer (activated first) and refreshes the layer when
// it then holds items; false when nothing was added.
bool AddRedlineText(int x, int y, CLayer* shadow);

// The balloon's text block: width and height in database units, and half of it in pixels turned by
// the text angle (the rubber band's offset).
struct tagBALLOONTEXTEXTENT {
    int width = 0;
    int height = 0;
    int halfWidth = 0;
    int halfHeight = 0;
};
// Measures the text block with its margin: the outline buffer gets its pixel outline, and the
// result is kept as the last extent.
const tagBALLOONTEXTEXTENT& ComputeBalloonTextExtent(int value, TPt<int> outline[5]);
const tagBALLOONTEXTEXTENT& BalloonTextExtent();
