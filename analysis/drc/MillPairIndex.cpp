/*
 * Finds, for one box, the later boxes that meet it, without testing all pairs. The constructor
 * files each box in the grid cells it covers, and LaterMeeting reads back the cells under box i
 * and tests what it finds there. Two boxes that meet share a point, and the cell of that point
 * lists both, so no pair of filed boxes is missed. Boxes over too many cells go to a separate list
 * instead.
 */
#include "analysis/drc/MillPairIndex.h"

#include <algorithm>
#include <cmath>

namespace {

bool PairBoxesMeet(const TRct<int>& a, const TRct<int>& b)
{
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// An inverted box is neither filed nor counted in the cell size; a box of zero width or height is
// usable.
bool UsableBox(const TRct<int>& r) { return r.x1 <= r.x2 && r.y1 <= r.y2; }

// A grid of at most this many cells a side; an item over more cells than kLargeCells is kept
// apart and tested against every later item.
constexpr long long kMaxCellsPerSide = 4096;
// A box over 8 by 8 cells is still filed; one over 9 by 8, 72 cells, goes to the large list.
constexpr long long kLargeCells = 64;

}  // namespace

CMillPairIndex::CMillPairIndex(const std::vector<TRct<int>>& boxes) : m_boxes(boxes)
{
    const size_t n = boxes.size();
    m_isLarge.assign(n, false);
    // The largest size_t serves as "not seen by anyone", as no item has that index.
    m_seen.assign(n, static_cast<size_t>(-1));
    // Wide integers, because the difference of two int coordinates can overflow an int.
    long long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double sizes = 0.0;
    size_t usable = 0;
    for (const TRct<int>& r : boxes) {
        if (!UsableBox(r))
            continue;
        if (usable == 0) {
            x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
        } else {
            x1 = std::min<long long>(x1, r.x1), y1 = std::min<long long>(y1, r.y1);
            x2 = std::max<long long>(x2, r.x2), y2 = std::max<long long>(y2, r.y2);
        }
        sizes += static_cast<double>(std::max<long long>(static_cast<long long>(r.x2) - r.x1,
                                                         static_cast<long long>(r.y2) - r.y1));
        ++usable;
    }
    m_x0 = x1;
    m_y0 = y1;
    const long long span = std::max(x2 - x1, y2 - y1) + 1;
    // The cell about the size of a typical item, never so small that the grid grows too large.
    long long cell = usable ? static_cast<long long>(sizes / static_cast<double>(usable)) + 1 : 1;
    // The average of the longer sides sets the cell: sides of 100 and 300 give 201. The floor here
    // keeps each grid side within kMaxCellsPerSide when small items lie far apart.
    cell = std::max(cell, span / kMaxCellsPerSide + 1);
    m_cell = cell;
    m_nx = (x2 - x1) / cell + 1;
    m_ny = (y2 - y1) / cell + 1;
    m_grid.assign(static_cast<size_t>(m_nx * m_ny), {});
    for (size_t i = 0; i < n; ++i) {
        if (!UsableBox(boxes[i]))
            continue;
        long long cx1, cy1, cx2, cy2;
        Cells(boxes[i], cx1, cy1, cx2, cy2);
        if ((cx2 - cx1 + 1) * (cy2 - cy1 + 1) > kLargeCells) {
            m_isLarge[i] = true;
            m_large.push_back(i);
            continue;
        }
        for (long long y = cy1; y <= cy2; ++y)
            for (long long x = cx1; x <= cx2; ++x)
                m_grid[static_cast<size_t>(y * m_nx + x)].push_back(i);
    }
}

void CMillPairIndex::Cells(const TRct<int>& r, long long& cx1, long long& cy1, long long& cx2, long long& cy2) const
{
    auto clampCell = [this](long long v, long long origin, long long count) {
        return std::clamp((v - origin) / m_cell, 0LL, count - 1);
    };
    cx1 = clampCell(r.x1, m_x0, m_nx);
    cx2 = clampCell(r.x2, m_x0, m_nx);
    cy1 = clampCell(r.y1, m_y0, m_ny);
    cy2 = clampCell(r.y2, m_y0, m_ny);
}

void CMillPairIndex::LaterMeeting(size_t i, std::vector<size_t>& out) const
{
    out.clear();
    if (i >= m_boxes.size() || !UsableBox(m_boxes[i]))
        return;
    const TRct<int>& box = m_boxes[i];
    // A large item has no cells of its own, so it walks all the later boxes.
    if (m_isLarge[i]) {
        LaterMeetingByWalk(m_boxes, i, out);
        return;
    }
    long long cx1, cy1, cx2, cy2;
    Cells(box, cx1, cy1, cx2, cy2);
    for (long long y = cy1; y <= cy2; ++y)
        for (long long x = cx1; x <= cx2; ++x)
            for (size_t j : m_grid[static_cast<size_t>(y * m_nx + x)])
                if (j > i && m_seen[j] != i) {
                    // An item over several cells is met several times; marking it with i tests it
                    // once, and a different i needs no reset of the marks.
                    m_seen[j] = i;
                    if (PairBoxesMeet(box, m_boxes[j]))
                        out.push_back(j);
                }
    // Large items are missing from the cells, so they are tested here, or a small item would miss
    // a later large one.
    for (size_t j : m_large)
        if (j > i && PairBoxesMeet(box, m_boxes[j]))
            out.push_back(j);
    // The cells yield items in grid order; sorting restores ascending storage order, which keeps
    // the order of the errors independent of the grid.
    std::sort(out.begin(), out.end());
}

void LaterMeetingByWalk(const std::vector<TRct<int>>& boxes, size_t i, std::vector<size_t>& out)
{
    out.clear();
    if (i >= boxes.size() || !UsableBox(boxes[i]))
        return;
    for (size_t j = i + 1; j < boxes.size(); ++j)
        if (PairBoxesMeet(boxes[i], boxes[j]))
            out.push_back(j);
}
