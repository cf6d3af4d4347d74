// Which later mill items a mill item's cut may touch: a grid over the items' extents, so that a
// panel of thousands of routs is not tested pair by pair.
#pragma once

#include <cstddef>
#include <vector>

#include "core/TRct.h"

class CMillPairIndex {
public:
    explicit CMillPairIndex(const std::vector<TRct<int>>& boxes);
    // The items after i (ascending) whose boxes meet box i, edges touching included.
    void LaterMeeting(size_t i, std::vector<size_t>& out) const;

private:
    void Cells(const TRct<int>& r, long long& cx1, long long& cy1, long long& cx2, long long& cy2) const;

    const std::vector<TRct<int>>& m_boxes;
    long long m_x0 = 0, m_y0 = 0, m_cell = 1, m_nx = 1, m_ny = 1;
    // Items of each cell (row-major), and the items that cover too many cells to be filed.
    std::vector<std::vector<size_t>> m_grid;
    std::vector<size_t> m_large;
    std::vector<bool> m_isLarge;
    mutable std::vector<size_t> m_seen;
};

// The same answer by testing every later item.
void LaterMeetingByWalk(const std::vector<TRct<int>>& boxes, size_t i, std::vector<size_t>& out);
