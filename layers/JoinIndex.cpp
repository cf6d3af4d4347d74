#include "layers/JoinIndex.h"

#include <climits>

#include "model/GerberItems.h"

CJoinEndIndex::CJoinEndIndex(int tolerance)
    : m_tolerance(tolerance), m_cellSize(static_cast<int64_t>(tolerance) + 1), m_cells(tolerance > 0)
{
}

CJoinEndIndex::tagCELLKEY CJoinEndIndex::CellOf(int64_t x, int64_t y) const
{
    // Floor division: cells do not fold over at 0.
    auto cell = [this](int64_t v) { return v >= 0 ? v / m_cellSize : -((-v + m_cellSize - 1) / m_cellSize); };
    return {cell(x), cell(y)};
}

int CJoinEndIndex::Add(const TPt<int>& first, const TPt<int>& last)
{
    const int item = static_cast<int>(m_first.size());
    m_first.push_back(first);
    m_last.push_back(last);
    m_taken.push_back(0);
    ++m_waiting;
    m_exact[{first.x, first.y}].items.push_back(item);
    if (last != first)
        m_exact[{last.x, last.y}].items.push_back(item);
    if (m_cells) {
        for (int end = 0; end < 2; ++end) {
            const TPt<int>& p = end ? last : first;
            std::vector<tagCELLEND>& cell = m_grid[CellOf(p.x, p.y)];
            m_places.push_back({&cell, cell.size()});
            cell.push_back({item, end});
        }
    }
    return item;
}

void CJoinEndIndex::Take(int item)
{
    m_taken[static_cast<size_t>(item)] = 1;
    --m_waiting;
    if (!m_cells)
        return;
    for (int end = 0; end < 2; ++end) {
        const tagPLACE place = m_places[static_cast<size_t>(item) * 2 + end];
        std::vector<tagCELLEND>& cell = *place.cell;
        const tagCELLEND moved = cell.back();
        cell[place.at] = moved;
        m_places[static_cast<size_t>(moved.item) * 2 + moved.end].at = place.at;
        cell.pop_back();
    }
}

int CJoinEndIndex::TakeAny()
{
    while (m_next < m_taken.size() && m_taken[m_next])
        ++m_next;
    if (m_next >= m_taken.size())
        return -1;
    const int item = static_cast<int>(m_next);
    Take(item);
    return item;
}

int CJoinEndIndex::TakeNear(const TPt<int>& p)
{
    if (const auto exact = m_exact.find({p.x, p.y}); exact != m_exact.end()) {
        tagEXACT& e = exact->second;
        while (e.head < e.items.size() && m_taken[static_cast<size_t>(e.items[e.head])])
            ++e.head;
        if (e.head < e.items.size()) {
            const int item = e.items[e.head++];
            Take(item);
            return item;
        }
    }
    if (!m_cells)
        return -1;  // within a tolerance of 0 lies only the point itself
    // Every end within the tolerance lies in the box of the tolerance and one unit round the point.
    const int64_t reach = m_cellSize;
    const tagCELLKEY lo = CellOf(static_cast<int64_t>(p.x) - reach, static_cast<int64_t>(p.y) - reach);
    const tagCELLKEY hi = CellOf(static_cast<int64_t>(p.x) + reach, static_cast<int64_t>(p.y) + reach);
    int best = -1;
    int bestDistance = INT_MAX;
    for (int64_t cx = lo.x; cx <= hi.x; ++cx) {
        for (int64_t cy = lo.y; cy <= hi.y; ++cy) {
            const auto cell = m_grid.find({cx, cy});
            if (cell == m_grid.end())
                continue;
            for (const tagCELLEND& e : cell->second) {
                const int d = TruncDistance(End(e), p);
                if (d > m_tolerance)
                    continue;
                if (d < bestDistance || (d == bestDistance && best >= 0 && e.item < best)) {
                    bestDistance = d;
                    best = e.item;
                }
            }
        }
    }
    if (best >= 0)
        Take(best);
    return best;
}
