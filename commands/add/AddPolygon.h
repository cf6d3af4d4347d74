// Add Polygon: a polygon item and its fill built from an outline drawn point by point, or from a
// closed chain of draws and arcs picked on the active layer (its border), with the settings of
// the Add Polygon dialog.
#pragma once

#include <optional>
#include <vector>

#include "core/TPt.h"
#include "geom/Polygon.h"

class CDbItem;

constexpr int kCmdAddPolygon = 1320;

// Ends of the border's pieces closer than this meet: 2,540 units, or for an item drawn with an
// aperture twice the aperture's smaller size less 2.
int BorderGapTolerance(const CDbItem& item);

// The closed outline through the chain of draws, arcs and polylines that the item belongs to, and
// the items used; none (and an empty list) when the chain does not close, after the warning
// "Polygon not closed between ..." unless a macro runs.
std::optional<std::vector<CPolyCrn>> TraceBorder(CDbItem& item, std::vector<CDbItem*>& used);

// The Select mode's pick: the border traced from the item becomes the polygon in one undo frame
// "Add Polygon"; the border items are deleted after a success unless the fill is dotted or the
// polygon went to another layer. True when a polygon was added.
bool AddPolygonFromBorder(CDbItem& item);

// The Draw mode's outline in progress (session value).
struct tagADDPOLYGONDRAW {
    std::vector<CPolyCrn> corners;
    int step = 0;  // 0: no point yet
};
tagADDPOLYGONDRAW& AddPolygonDrawState();
// Whether Select mode's outset toggle is on (off at program start).
bool& AddPolygonOutset();

// A point of the drawn outline: the first starts it (the current D-code must suit draws), one on
// the first closes it and builds the polygon in one undo frame "Add Polygon". True when a
// polygon was built.
bool AddPolygonPoint(const TPt<int>& point);
// Cancel: forgets the points; false when there were none (the command then ends).
bool CancelAddPolygonPoints();
// The refusal of an NC destination, in a box titled "Add Polygon"; true when refused.
bool RefuseNCDestination();
