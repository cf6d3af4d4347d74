#pragma once
// Contour builders for drawn shapes (all closed and counter-clockwise; the caller owns the
// result, which may be null where stated) and the tangent fillet arcs between edges.
#include "libs/polygon/ZandroPEdgeList.h"

// Rectangle over the segment p0-p1 with flat ends; null for width < 10 or length < 11.
ZANDRO_API CZandroPEdgeList* Make4SidedPolyEdges(const CZandroPt& p0, const CZandroPt& p1, int width);
// Segment drawn with a round aperture of the given radius (half width).
ZANDRO_API CZandroPEdgeList* MakeLineEdges(const CZandroPt& p0, const CZandroPt& p1, int radius);
// Counter-clockwise arc drawn with a round aperture of the given full width.
ZANDRO_API CZandroPEdgeList* MakeRndCCWArcEdges(const CZandroPt& centre, const CZandroPt& start, const CZandroPt& end,
                                                int radius, int width);
// Pie sector centre-a-b merged with discs of width / 2 at p and q; null unless one polygon.
ZANDRO_API CZandroPEdgeList* MakeDegenerateCCWArcEdges(const CZandroPt& centre, const CZandroPt& a, const CZandroPt& b,
                                                       const CZandroPt& p, const CZandroPt& q, int width);
// Counter-clockwise arc drawn with an axis-parallel rectangular aperture; null when a
// bounding circle cannot be formed.
ZANDRO_API CZandroPEdgeList* MakeValidRectCCWArcEdges(const CZandroPt& centre, const CZandroPt& start,
                                                      const CZandroPt& middle, const CZandroPt& end, int width,
                                                      int height);

// Tangent fillet of radius r between two edges meeting at a joint: its start (on the first
// edge), centre, end (on the second) and direction. False when no fillet fits.
ZANDRO_API bool FilletArc(const CZandroPt& p0, const CZandroPt& p1, const CZandroPt& p2, CZandroPt& start,
                          CZandroPt& centre, CZandroPt& end, bool& cw, int r);
ZANDRO_API bool FilletArc(const CZandroPt& a, const CZandroPt& b, const CZandroPt& arcCentre, const CZandroPt& arcEnd,
                          bool arcCW, CZandroPt& start, CZandroPt& centre, CZandroPt& end, bool& cw, int r);
ZANDRO_API bool FilletArc(const CZandroPt& start1, const CZandroPt& centre1, bool cw1, const CZandroPt& joint,
                          const CZandroPt& centre2, const CZandroPt& end2, bool cw2, CZandroPt& start,
                          CZandroPt& centre, CZandroPt& end, bool& cw, int r);
ZANDRO_API bool FilletArc(const CZandroPt& arcStart, const CZandroPt& arcCentre, bool arcCW, const CZandroPt& joint,
                          const CZandroPt& lineEnd, CZandroPt& start, CZandroPt& centre, CZandroPt& end, bool& cw,
                          int r);
