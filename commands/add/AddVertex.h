// Add Vertex: a new corner in a straight segment of a draw (split into two draws) or of a
// polyline's or polygon's outline. Each insertion is one undo frame "Add Vertex".
#pragma once

#include "core/TPt.h"

class CDbDraw;
class CDbItem;
class CDbPoly;
class CLayer;

// A draw's start and end.
void GetDrawSegment(const CDbDraw& draw, TPt<int>& start, TPt<int>& end);
// Among the straight edges of the outline (arc edges skipped), the one nearest the point (the
// first of equal distances): the index of the corner that ends it and its two ends. False when
// the outline has no straight edge.
bool FindNearestPolyEdge(const CDbPoly& poly, const TPt<int>& point, int& cornerIndex, TPt<int>& start, TPt<int>& end);
// The draw replaced by two copies, start to point and point to end (same D-code, flags and
// properties).
bool SplitDraw(CLayer& layer, CDbDraw& draw, const TPt<int>& point);
// A copy of the item whose outline has a straight corner at the point before corner k; the
// outline is closed as before, its filled bit and the voids stay. False (with a log line) when
// corner k does not exist.
bool InsertPolyCorner(CLayer& layer, CDbPoly& poly, int cornerIndex, const TPt<int>& point);
