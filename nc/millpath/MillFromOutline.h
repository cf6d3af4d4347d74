// "Create Mill Path From": outline items of ordinary layers (draws, arcs, polygons) chained into
// one mill path: touching pieces joined, gaps up to a limit closed at their midpoints, the chains
// ordered and turned from a start point, closed paths run counter-clockwise.
#pragma once

#include <vector>

#include "core/TPt.h"
#include "geom/Polygon.h"

class CDbItem;
class CDbMillPath;
class CLayer;
class CMillPath;

// A corner list: a corner with the arc flag is the centre of the arc from the corner before it
// to the corner after it (the CW flag its direction).
using MillOutline = std::vector<CPolyCrn>;

// Draws, arcs and polygons.
bool IsOutlineItem(const CDbItem& item);
// The list reversed (arc centres stay between their ends and change direction).
void ReverseOutline(MillOutline& outline);
// A closed outline starts again at its corner nearest to p (arc centres excluded, whole units,
// the first of equal distances); an open one is reversed when its end is strictly nearer.
void OrientOutlineTowards(MillOutline& outline, const TPt<int>& p);
// From start, the nearest remaining outline (by its nearest corner) next, the current point then
// at its end; the remaining ones are oriented towards the current point after each choice.
void OrderChains(std::vector<MillOutline>& outlines, const TPt<int>& start);
// The arc start-centre-end of the corner refitted so that it runs from newStart through its old
// midpoint to newEnd; false (the corner unchanged) when no arc fits.
bool FixArcCorner(const TPt<int>& start, CPolyCrn& centre, const TPt<int>& end, const TPt<int>& newStart,
                  const TPt<int>& newEnd);

// The outline items' corner lists joined (touching within 10 units, then across gaps up to gap),
// ordered from start and turned into the path's vertices; false when nothing usable was given.
bool BuildPathGeometry(const std::vector<CDbItem*>& items, int gap, const TPt<int>& start, CMillPath& out);

// What a build needs besides the picks: the "Create Mill Path From" settings and the points.
struct tagMILLFROMPICKS {
    TPt<int> start;
    bool sideGiven = false;
    TPt<int> side;
};
// The mill path of the selection added to the settings' destination layer in one undo frame
// "Create Mill"; null when nothing was added.
CDbItem* BuildMillPathFromSelection(const std::vector<CDbItem*>& items, const tagMILLFROMPICKS& picks);
