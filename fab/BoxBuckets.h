// Boxes bucketed on a uniform grid, for many look-ups of the boxes that meet a box: the cell
// side follows the boxes' typical size and the grid has about as many cells as boxes, so a
// look-up costs the cells it covers and the boxes found.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CBoxBuckets {
public:
    // The boxes are numbered in the order given; empty ones are never found.
    explicit CBoxBuckets(std::vector<TRct<long long>> boxes) : m_boxes(std::move(boxes)), m_stamp(m_boxes.size(), 0)
    {
        TRct<long long> all = TRct<long long>::Empty();
        std::vector<long long> sides;
        for (const TRct<long long>& b : m_boxes) {
            if (b.IsEmpty())
                continue;
            all = all.IsEmpty() ? b
                                : TRct<long long>(std::min(all.x1, b.x1), std::min(all.y1, b.y1), std::max(all.x2, b.x2),
                                                  std::max(all.y2, b.y2));
            sides.push_back(std::max(b.x2 - b.x1, b.y2 - b.y1));
        }
        if (sides.empty())
            return;
        std::nth_element(sides.begin(), sides.begin() + static_cast<std::ptrdiff_t>(sides.size() / 2), sides.end());
        const double width = double(all.x2 - all.x1) + 1, height = double(all.y2 - all.y1) + 1;
        const double even = std::sqrt(width * height / double(sides.size()));
        const double cell = std::max({1.0, double(sides[sides.size() / 2]) + 1, even});
        m_origin = {all.x1, all.y1};
        m_cols = static_cast<int>(std::clamp(width / cell, 1.0, 4096.0));
        m_rows = static_cast<int>(std::clamp(height / cell, 1.0, 4096.0));
        m_cellX = std::max<long long>(1, static_cast<long long>(std::ceil(width / m_cols)));
        m_cellY = std::max<long long>(1, static_cast<long long>(std::ceil(height / m_rows)));
        // Two passes: counts per cell, then the box numbers in one array.
        m_start.assign(static_cast<std::size_t>(m_cols) * static_cast<std::size_t>(m_rows) + 1, 0);
        for (const TRct<long long>& b : m_boxes)
            Cover(b, [&](std::size_t c) { ++m_start[c + 1]; });
        for (std::size_t c = 1; c < m_start.size(); ++c)
            m_start[c] += m_start[c - 1];
        m_entries.resize(m_start.back());
        std::vector<std::size_t> fill(m_start.begin(), m_start.end() - 1);
        for (std::size_t k = 0; k < m_boxes.size(); ++k)
            Cover(m_boxes[k], [&](std::size_t c) { m_entries[fill[c]++] = static_cast<int>(k); });
    }

    // The numbers of the boxes that meet the box (touching edges count), ascending.
    std::vector<int> Meeting(const TRct<long long>& box) const
    {
        std::vector<int> found;
        if (m_entries.empty() || box.IsEmpty())
            return found;
        ++m_round;
        Cover(box, [&](std::size_t c) {
            for (std::size_t e = m_start[c]; e < m_start[c + 1]; ++e) {
                const int k = m_entries[e];
                if (m_stamp[static_cast<std::size_t>(k)] == m_round)
                    continue;
                m_stamp[static_cast<std::size_t>(k)] = m_round;
                const TRct<long long>& b = m_boxes[static_cast<std::size_t>(k)];
                if (b.x1 <= box.x2 && box.x1 <= b.x2 && b.y1 <= box.y2 && box.y1 <= b.y2)
                    found.push_back(k);
            }
        });
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    template <class Visit>
    void Cover(const TRct<long long>& b, Visit&& visit) const
    {
        if (b.IsEmpty() || m_cols == 0)
            return;
        if (b.x2 < m_origin.x || b.y2 < m_origin.y)
            return;
        const int c1 = Index(b.x1, m_origin.x, m_cellX, m_cols), c2 = Index(b.x2, m_origin.x, m_cellX, m_cols);
        const int r1 = Index(b.y1, m_origin.y, m_cellY, m_rows), r2 = Index(b.y2, m_origin.y, m_cellY, m_rows);
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c)
                visit(static_cast<std::size_t>(r) * static_cast<std::size_t>(m_cols) + static_cast<std::size_t>(c));
    }
    static int Index(long long v, long long origin, long long cell, int count)
    {
        return static_cast<int>(std::clamp<long long>((v - origin) / cell, 0, count - 1));
    }

    std::vector<TRct<long long>> m_boxes;
    std::vector<std::size_t> m_start;
    std::vector<int> m_entries;
    mutable std::vector<std::uint32_t> m_stamp;
    mutable std::uint32_t m_round = 0;
    TPt<long long> m_origin{0, 0};
    int m_cols = 0, m_rows = 0;
    long long m_cellX = 1, m_cellY = 1;
};
