// The pieces of a draw or slot that a clip at a rectangle keeps: Inside deletes what lies inside
// the rectangle, Outside what lies outside it.
#pragma once

#include <vector>

#include "core/TLine.h"
#include "core/TRct.h"

struct tagCLIPPIECES {
    bool unchanged = false;  // the segment stays as it is
    std::vector<TLine<int>> pieces;  // when not unchanged: what replaces it (none: deleted whole)
};

// Pieces of zero length are never kept.
tagCLIPPIECES ClipSegmentAtRect(const TPt<int>& start, const TPt<int>& end, const TRct<int>& rect, bool inside);
