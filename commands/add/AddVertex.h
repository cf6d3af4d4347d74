// Add Vertex: a new corner in a straight segment of a draw (split into two draws) or of a
// polyline's or polygon's outline, or a new vertex in a segment of a mill path. Each insertion is
// one undo frame "Add Vertex".
#pragma once

#include "core/TPt.h"

class CDbDraw;
class CDbItem;
class CDbMillPath;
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
// The two ends of the mill path's segment nearest the point; false when the path has none.
bool FindNearestMillPathSegment(const CDbMillPath& path, const TPt<int>& point, TPt<int>& start, TPt<int>& end);
// The path replaced by a copy with a new vertex at the point in the segment nearest the pick (the
// path's tool width; offset paths discarded). False when nothing changed: no segment, or the point
// lies on or right beside one of the segment's ends.
bool InsertMillPathVertex(CLayer& layer, CDbMillPath& path, const TPt<int>& pick, const TPt<int>& point);
