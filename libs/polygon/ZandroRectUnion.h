#pragma once
// The union of many upright rectangles (square pads, as a pad grid gives them) by a sweep
// instead of the graph. The graph cuts every crossing of two edges and queues the pieces again,
// which makes overlapping rectangles its costliest input per edge; where its node tolerance and
// contour clean-up play no part, the sweep gives the same polygons.
#include "libs/polygon/ZandroApi.h"

class CZandroPolyList;

// Lists of fewer polygons go to the graph: it is cheap there.
constexpr int kZandroRectUnionFrom = 64;

// The union of list when every polygon of it is a dark rectangle of four upright edges without
// voids, every two distinct x (and y) of the rectangles lie at least the longest line the
// clean-up fits arcs to apart, and no corner of the result is shared by two of its loops; null
// otherwise (and with fewer than kZandroRectUnionFrom polygons, or while a
// CZandroRectsThroughGraph lives on this thread), for the graph to unite. Outlines come
// counter-clockwise and voids clockwise, each starting at its left-most lowest corner, the
// polygons and each polygon's voids ordered by that corner, as the graph orders them.
ZANDRO_API CZandroPolyList* ZandroMergeRects(const CZandroPolyList& list);

// While one lives on this thread (and the threads of the steps it starts), unions send
// rectangles through the graph too; the tests compare the two.
class ZANDRO_API CZandroRectsThroughGraph {
public:
    CZandroRectsThroughGraph();
    ~CZandroRectsThroughGraph();
    CZandroRectsThroughGraph(const CZandroRectsThroughGraph&) = delete;
    CZandroRectsThroughGraph& operator=(const CZandroRectsThroughGraph&) = delete;
    static bool Active();
};
