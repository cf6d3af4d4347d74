// A grid of a layer's items by their locations (extents without sizes) for the DFF checks'
// neighbour queries: the starved thermals' covering items, the solder bridges' nearest items.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/TRct.h"
#include "fab/LayerPolys.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

class CDffItemCells {
public:
    // The items of the kinds (ended by -1).
    CDffItemCells(CLayer& layer, const std::vector<int>& kinds, bool skipGroup) : m_grow(0)
    {
        const TPt<int> sizes = GetMaxItemSizes(layer, kinds);
        m_grow = std::max(sizes.x, sizes.y) / 2 + 1;
        // Cells of about the layer's area per item, at least a few item sizes.
        const TRct<int> all = layer.GetExtents(false);
        const double span = all.IsEmpty() ? 0.0 : std::max(double(all.x2) - all.x1, double(all.y2) - all.y1);
        const double perItem = span / std::sqrt(std::max<double>(1.0, double(layer.GetSlotCount())));
        m_cell = std::max<int64_t>({4 * static_cast<int64_t>(m_grow), static_cast<int64_t>(perItem), 2540});
        for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
            CItemSlot* slot = layer.GetSlot(i);
            if (!slot || !slot->HasLiveItem() || std::find(kinds.begin(), kinds.end(), slot->item->GetType()) == kinds.end())
                continue;
            if (skipGroup && (slot->state & SLOT_SELECTED) != 0)
                continue;
            const TRct<int> e = slot->item->GetExtents();
            const size_t index = m_items.size();
            m_items.push_back({slot->item, e});
            // An item over very many cells is looked at by every query instead.
            if ((Cell(e.x2) - Cell(e.x1) + 1) * (Cell(e.y2) - Cell(e.y1) + 1) > 1024) {
                m_large.push_back(index);
                continue;
            }
            for (int64_t x = Cell(e.x1); x <= Cell(e.x2); ++x)
                for (int64_t y = Cell(e.y1); y <= Cell(e.y2); ++y)
                    m_cells[Key(x, y)].push_back(index);
        }
    }
    // Items whose extents grown by half the largest item size meet the box, in slot order.
    void Query(const TRct<int>& box, std::vector<CDbItem*>& out)
    {
        out.clear();
        m_found.clear();
        const TRct<int> wide(box.x1 - m_grow, box.y1 - m_grow, box.x2 + m_grow, box.y2 + m_grow);
        for (int64_t x = Cell(wide.x1); x <= Cell(wide.x2); ++x)
            for (int64_t y = Cell(wide.y1); y <= Cell(wide.y2); ++y)
                if (auto it = m_cells.find(Key(x, y)); it != m_cells.end())
                    for (size_t i : it->second) {
                        const TRct<int>& e = m_items[i].extents;
                        if (e.x2 >= wide.x1 && e.x1 <= wide.x2 && e.y2 >= wide.y1 && e.y1 <= wide.y2)
                            m_found.push_back(i);
                    }
        for (size_t i : m_large) {
            const TRct<int>& e = m_items[i].extents;
            if (e.x2 >= wide.x1 && e.x1 <= wide.x2 && e.y2 >= wide.y1 && e.y1 <= wide.y2)
                m_found.push_back(i);
        }
        std::sort(m_found.begin(), m_found.end());
        m_found.erase(std::unique(m_found.begin(), m_found.end()), m_found.end());
        for (size_t i : m_found)
            out.push_back(m_items[i].item);
    }

private:
    struct Entry {
        CDbItem* item;
        TRct<int> extents;
    };
    int64_t Cell(int v) const
    {
        const int64_t c = static_cast<int64_t>(v) / m_cell;
        return v < 0 && static_cast<int64_t>(v) % m_cell != 0 ? c - 1 : c;
    }
    static uint64_t Key(int64_t x, int64_t y)
    {
        return (static_cast<uint64_t>(x) << 32) ^ (static_cast<uint64_t>(y) & 0xffffffffu);
    }
    int m_grow;
    int64_t m_cell = 2540;
    std::vector<Entry> m_items;
    std::unordered_map<uint64_t, std::vector<size_t>> m_cells;
    std::vector<size_t> m_found;
    std::vector<size_t> m_large;
};

