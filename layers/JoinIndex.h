// The ends of items waiting to be joined into polylines, found by place. Items are numbered in the
// order they are put in; a take answers as a scan of the waiting items in that order would: an
// item with an end exactly at the point first (the earliest such), else the item with the nearest
// end within the tolerance (by TruncDistance), ties to the earliest.
#pragma once

#include <cstdint>
#include <unordered_map>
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
    struct tagCELLKEY {
        int64_t x, y;
        bool operator==(const tagCELLKEY&) const = default;
    };
    struct tagCELLHASH {
        size_t operator()(const tagCELLKEY& k) const
        {
            const uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(k.y);
            return static_cast<size_t>(h ^ (h >> 29));
        }
    };
    // The items with an end exactly at one point, in order; those before head are taken.
    struct tagEXACT {
        std::vector<int> items;
        size_t head = 0;
    };
    // One end of an item in a cell.
    struct tagCELLEND {
        int item;
        int end;  // 0 first, 1 last
    };
    struct tagPLACE {
        std::vector<tagCELLEND>* cell;
        size_t at;
    };

    tagCELLKEY CellOf(int64_t x, int64_t y) const;
    void Take(int item);
    const TPt<int>& End(const tagCELLEND& e) const { return e.end ? m_last[e.item] : m_first[e.item]; }

    int m_tolerance;
    int64_t m_cellSize;
    bool m_cells;  // a tolerance above 0 needs the near search
    std::vector<TPt<int>> m_first, m_last;
    std::vector<char> m_taken;
    std::vector<tagPLACE> m_places;  // two per item: its first and last end in the cells
    size_t m_next = 0;  // no waiting item before this one
    int m_waiting = 0;
    std::unordered_map<tagCELLKEY, tagEXACT, tagCELLHASH> m_exact;
    std::unordered_map<tagCELLKEY, std::vector<tagCELLEND>, tagCELLHASH> m_grid;
};
