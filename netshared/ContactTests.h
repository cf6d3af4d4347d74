// Exact contact answers on pad and segment records: a point on a pad, how a stroke meets a pad,
// and the outlines of pads and strokes as edge lists.
#pragma once

#include "core/TPt.h"

struct CPadRec;

// Whether (px, py) lies on a pad of that size and shape type centred at (cx, cy); a point on one
// of the two axes through the centre is tested against that axis alone.
bool PointInPad(int px, int py, int cx, int cy, int width, int height, int shapeType);

// The first point from the start toward the end, in 100-unit steps, whose PointInPad answer is
// `wanted`; the end point when there is none.
void FindEntryPoint(bool wanted, int& x, int& y, int sx, int sy, int ex, int ey, int cx, int cy, int width, int height,
                    int shapeType);

// Outlines as edges (start k -> end k); each answers the number of edges written (at most 6).
int PadOutlineEdges(int shapeType, const CPadRec& pad, int width, int height, TPt<int>* starts, TPt<int>* ends);
int BoxOutlineEdges(const TPt<int>& centre, int halfWidth, int halfHeight, TPt<int>* starts, TPt<int>* ends,
                    bool normalised);
// A diagonal given right to left is turned round in the caller's start record and end point.
int StrokeOutlineEdges(CPadRec& start, TPt<int>& end, int width, int height, TPt<int>* starts, TPt<int>* ends,
                       bool normalised);
