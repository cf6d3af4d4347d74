#pragma once
// Crossing-count test of a point against a closed outline of integer corners. The outline's
// last point closes it (callers repeat the first corner there): the first n - 1 points are the
// corners and the outline returns to the first.

#include "core/TPt.h"

// True inside. A point level with any of the n points (the closing one included) is tested one
// unit lower, so that no corner lies on the test line.
bool PointInPolygon(const TPt<int>* corners, int n, const TPt<int>& point);
// The same with the point as doubles and no shift; false (outside) with fewer than two points or
// when the work array cannot be had.
bool DPtInPolygon(const TPt<int>* corners, int n, double x, double y);
