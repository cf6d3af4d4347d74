#pragma once
// Point in contour over some of its edges, for callers that index a large contour's edges.
#include <cstddef>

#include "libs/polygon/ZandroPEdgeList.h"

// CZandroPEdgeList::PointIn over the given edges of c: they must hold every edge whose box,
// grown by 10, reaches p's row, and every arc whose circle does (no other edge can change
// the answer). `beside` is the winding the edges not given add about p, for a caller that
// counts those apart (it must leave out no edge within 10 of p, nor an arc whose circle holds p).
ZANDRO_API Zandro_SIDE ZandroPointInAmong(const CZandroPEdgeList& c, const CZandroPt& p,
                                          const CZandroPEdge* const* edges, std::size_t n, int beside = 0);
