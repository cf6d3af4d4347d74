// The ends of items waiting to be joined into polylines, found by place. Items are numbered in the
// order they are put in; a take answers as a scan of the waiting items in that order would: an
// item with an end exactly at the point first (the earliest such), else the item with the nearest
// end within the tolerance (by TruncDistance), ties to the earliest.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TPt.h"

class CJoinEndIndex {
public:
    explicit CJoinEndIndex(int tolerance);
    // The item's number (0, 1, 2, ... in the order of adding).
    int Add(const TPt<int>& first, const TPt<int>& last);
    bool Empty() const { return m_waiting == 0; }
    // The earliest waiting item, taken out; -1 when none waits.
    int TakeAny();
    // The waiting item with an end at or near the point, taken out; -1 when none is near.
    int TakeNear(const TPt<int>& p);

private:
    // Point or cell keys to their numbers 0, 1, 2, ...: open addressing, one array of slots.
    class CKeyTable {
    public:
        void Reserve(size_t keys);
        // The key's number; a new key gets the next.
        int Number(int64_t x, int64_t y);
        // -1 when the key is not in.
        int Find(int64_t x, int64_t y) const;
        int Count() const { return m_count; }

    private:
        struct tagSLOT {
            int64_t x, y;
            int number;  // -1: empty
        };
        size_t Start(int64_t x, int64_t y) const;
        std::vector<tagSLOT> m_slots;
        int m_count = 0;
    };
    // Items by key in flat runs: run k holds items[start[k]] to items[start[k + 1] - 1].
    struct tagRUNS {
        CKeyTable keys;
        std::vector<int> start;
        std::vector<int> items;
    };

    void Build();
    int64_t Cell(int64_t v) const;
    void Take(int item);
    const TPt<int>& End(int entry) const { return entry % 2 ? m_last[entry / 2] : m_first[entry / 2]; }

    int m_tolerance;
    int64_t m_cellSize;
    bool m_cells;  // a tolerance above 0 needs the near search
    bool m_built = false;
    std::vector<TPt<int>> m_first, m_last;
    std::vector<char> m_taken;
    size_t m_next = 0;  // no waiting item before this one
    int m_waiting = 0;
    // The items with an end exactly at a point, in order; those before head are taken.
    tagRUNS m_exact;
    std::vector<int> m_exactHead;
    // The waiting ends by cell of the tolerance's size: entries item * 2 + end (0 first, 1 last);
    // a cell's first live[k] entries wait, and at[entry] is an entry's place.
    tagRUNS m_grid;
    std::vector<int> m_live;
    std::vector<int> m_cellOf, m_at;
};
