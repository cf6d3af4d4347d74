/*
 * Finds which waiting item has an end at or near a point without scanning them all. Items are
 * added first; the first take sorts their ends into two tables, one keyed by exact point and one
 * by grid cell, and a later Add causes a rebuild at the next take. An exact hit is tried first,
 * then the cells around the point. Both tables share the taken marks: the exact runs skip taken
 * items when they meet them, while the grid moves them out of the live part of their cell at once.
 */
#include "layers/JoinIndex.h"

#include <climits>

#include "model/GerberItems.h"

// The size is a power of two, as the masks in Start and the probes require, and at least twice the
// keys: 5 keys get 16 slots, 10 get 32. With half the slots free, each probe ends at an empty one.
// Earlier keys are dropped.
void CJoinEndIndex::CKeyTable::Reserve(size_t keys)
{
    size_t size = 16;
    while (size < keys * 2)
        size *= 2;
    m_slots.assign(size, tagSLOT{0, 0, -1});
    m_count = 0;
}

size_t CJoinEndIndex::CKeyTable::Start(int64_t x, int64_t y) const
{
    uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full;
    // The mask below keeps only low bits, so the high ones are folded in first.
    h ^= h >> 31;
    return static_cast<size_t>(h) & (m_slots.size() - 1);
}

// Numbers follow the order in which keys are first seen, without gaps, so they can index the run
// arrays. The table does not grow; Reserve must have allowed for the distinct keys to come.
int CJoinEndIndex::CKeyTable::Number(int64_t x, int64_t y)
{
    for (size_t i = Start(x, y);; i = (i + 1) & (m_slots.size() - 1)) {
        tagSLOT& s = m_slots[i];
        if (s.number < 0) {
            s = {x, y, m_count++};
            return s.number;
        }
        if (s.x == x && s.y == y)
            return s.number;
    }
}

int CJoinEndIndex::CKeyTable::Find(int64_t x, int64_t y) const
{
    // Without slots the mask would be meaningless, so a table never reserved answers here.
    if (m_slots.empty())
        return -1;
    for (size_t i = Start(x, y);; i = (i + 1) & (m_slots.size() - 1)) {
        const tagSLOT& s = m_slots[i];
        if (s.number < 0)
            return -1;
        if (s.x == x && s.y == y)
            return s.number;
    }
}

// Cells twice the reach of a near search wide.
CJoinEndIndex::CJoinEndIndex(int tolerance)
    : m_tolerance(tolerance), m_cellSize(2 * (static_cast<int64_t>(tolerance) + 1)), m_cells(tolerance > 0)
{
}

// With a tolerance of 10 cells are 22 wide: 0 to 21 fall in cell 0, -1 and -22 in cell -1, -23 in
// cell -2. Plain division would put -21 to 21 all in cell 0.
int64_t CJoinEndIndex::Cell(int64_t v) const
{
    // Floor division: cells do not fold over at 0.
    return v >= 0 ? v / m_cellSize : -((-v + m_cellSize - 1) / m_cellSize);
}

int CJoinEndIndex::Add(const TPt<int>& first, const TPt<int>& last)
{
    const int item = static_cast<int>(m_first.size());
    m_first.push_back(first);
    m_last.push_back(last);
    m_taken.push_back(0);
    ++m_waiting;
    // The next take rebuilds both tables. Taken items keep their marks and numbers, and m_next
    // stays valid because new items go to the end.
    m_built = false;
    return item;
}

// Counting sort of the ends into runs by key, every run in item order.
void CJoinEndIndex::Build()
{
    m_built = true;
    const size_t n = m_first.size();
    std::vector<int> keyOf(n * 2, -1);
    m_exact.keys.Reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        keyOf[i * 2] = m_exact.keys.Number(m_first[i].x, m_first[i].y);
        // An item whose ends coincide is entered once; its second entry keeps -1, which fill
        // passes over.
        if (m_last[i] != m_first[i])
            keyOf[i * 2 + 1] = m_exact.keys.Number(m_last[i].x, m_last[i].y);
    }
    // Counts go one place up so that the running sum turns them into starts. Keys 0, 1, 0 count as
    // 0, 2, 1 and sum to 0, 2, 3: run 0 holds entries 0 and 2, run 1 holds entry 1.
    const auto fill = [&keyOf](tagRUNS& runs, const std::vector<char>* skip) {
        runs.start.assign(static_cast<size_t>(runs.keys.Count()) + 1, 0);
        for (size_t e = 0; e < keyOf.size(); ++e)
            if (keyOf[e] >= 0 && !(skip && (*skip)[e / 2]))
                ++runs.start[static_cast<size_t>(keyOf[e]) + 1];
        for (size_t k = 1; k < runs.start.size(); ++k)
            runs.start[k] += runs.start[k - 1];
        runs.items.assign(static_cast<size_t>(runs.start.back()), 0);
        std::vector<int> put(runs.start.begin(), runs.start.end() - 1);
        for (size_t e = 0; e < keyOf.size(); ++e)
            if (keyOf[e] >= 0 && !(skip && (*skip)[e / 2]))
                runs.items[static_cast<size_t>(put[static_cast<size_t>(keyOf[e])]++)] = static_cast<int>(e);
    };
    fill(m_exact, nullptr);
    m_exactHead.assign(m_exact.start.begin(), m_exact.start.end() - 1);
    if (!m_cells)
        return;
    m_grid.keys.Reserve(n * 2);
    // Here both ends get a cell even when they coincide, because Take moves both entries of an
    // item.
    for (size_t e = 0; e < n * 2; ++e) {
        const TPt<int>& p = End(static_cast<int>(e));
        keyOf[e] = m_grid.keys.Number(Cell(p.x), Cell(p.y));
    }
    // Items taken before a rebuild are left out, so each run starts with waiting entries only.
    fill(m_grid, &m_taken);
    m_cellOf = keyOf;
    m_live.resize(static_cast<size_t>(m_grid.keys.Count()));
    for (size_t k = 0; k < m_live.size(); ++k)
        m_live[k] = m_grid.start[k + 1] - m_grid.start[k];
    m_at.assign(n * 2, -1);
    for (size_t j = 0; j < m_grid.items.size(); ++j)
        m_at[static_cast<size_t>(m_grid.items[j])] = static_cast<int>(j);
}

// The item must still be waiting, and the tables must be built when there is a grid; a second take
// would shrink the live counts twice.
void CJoinEndIndex::Take(int item)
{
    m_taken[static_cast<size_t>(item)] = 1;
    --m_waiting;
    if (!m_cells)
        return;
    for (int end = 0; end < 2; ++end) {
        const size_t entry = static_cast<size_t>(item) * 2 + static_cast<size_t>(end);
        const size_t cell = static_cast<size_t>(m_cellOf[entry]);
        // The entry changes places with the last live one, and the live part shrinks by one. In a
        // cell with live entries 4, 7, 9, taking 4 leaves 9, 7 live and 4 behind them. It also
        // works when the entry is itself the last.
        const int lastAt = m_grid.start[cell] + --m_live[cell];
        const int moved = m_grid.items[static_cast<size_t>(lastAt)];
        const int at = m_at[entry];
        m_grid.items[static_cast<size_t>(at)] = moved;
        m_at[static_cast<size_t>(moved)] = at;
        m_grid.items[static_cast<size_t>(lastAt)] = static_cast<int>(entry);
        m_at[entry] = lastAt;
    }
}

int CJoinEndIndex::TakeAny()
{
    if (!m_built)
        Build();
    // Taken items never return, so m_next only moves forward and draining the index passes each
    // item once.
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
    if (!m_built)
        Build();
    if (const int run = m_exact.keys.Find(p.x, p.y); run >= 0) {
        int& head = m_exactHead[static_cast<size_t>(run)];
        const int end = m_exact.start[static_cast<size_t>(run) + 1];
        // An item met here may have been taken through its other end, the grid or TakeAny. The
        // head never moves back, so each such item is skipped once.
        while (head < end && m_taken[static_cast<size_t>(m_exact.items[static_cast<size_t>(head)] / 2)])
            ++head;
        if (head < end) {
            const int item = m_exact.items[static_cast<size_t>(head++)] / 2;
            Take(item);
            return item;
        }
    }
    if (!m_cells)
        return -1;  // within a tolerance of 0 lies only the point itself
    // Every end within the tolerance lies in the box of the tolerance and one unit round the point,
    // which spans at most two cells (twice that wide) each way.
    const int64_t reach = static_cast<int64_t>(m_tolerance) + 1;
    // Widened to 64 bits first, so a point near the limits of int does not overflow when the reach
    // is added.
    const int64_t x1 = Cell(static_cast<int64_t>(p.x) - reach), x2 = Cell(static_cast<int64_t>(p.x) + reach);
    const int64_t y1 = Cell(static_cast<int64_t>(p.y) - reach), y2 = Cell(static_cast<int64_t>(p.y) + reach);
    int best = -1;
    int bestDistance = INT_MAX;
    for (int64_t cx = x1; cx <= x2; ++cx) {
        for (int64_t cy = y1; cy <= y2; ++cy) {
            const int cell = m_grid.keys.Find(cx, cy);
            if (cell < 0)
                continue;
            const int from = m_grid.start[static_cast<size_t>(cell)];
            for (int j = from, to = from + m_live[static_cast<size_t>(cell)]; j < to; ++j) {
                const int entry = m_grid.items[static_cast<size_t>(j)];
                const int d = TruncDistance(End(entry), p);
                if (d > m_tolerance)
                    continue;
                const int item = entry / 2;
                // The swaps in Take disturb the item order inside a cell, so the earliest item
                // must be chosen explicitly among equal distances.
                if (d < bestDistance || (d == bestDistance && best >= 0 && item < best)) {
                    bestDistance = d;
                    best = item;
                }
            }
        }
    }
    if (best >= 0)
        Take(best);
    return best;
}
