/*
 * Sorts item indexes into grid cells so that point and box queries test only nearby items, not the
 * whole layer. The constructor builds the grid once from the items' extents; At and Meeting then
 * turn coordinates into cells through the same Col and Row and run the exact test on what they
 * find there. Indexes follow slot order, which gives both queries their layer order. The item
 * pointers are borrowed, so the layer's items must outlive the grid.
 */
#include "netlist/LayerItemGrid.h"

#include <algorithm>
#include <cmath>

#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

CLayerItemGrid::CLayerItemGrid(CLayer& layer)
{
    TRct<int> all = TRct<int>::Empty();
    std::vector<TRct<int>> boxes;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        const CItemSlot* s = layer.GetSlot(i);
        if (!s || !s->HasLiveItem())
            continue;
        const TRct<int> r = s->item->GetExtents();
        if (r.IsEmpty())
            continue;
        m_items.push_back(s->item);
        boxes.push_back(r);
        all = all.IsEmpty()
            ? r
            : TRct<int>(std::min(all.x1, r.x1), std::min(all.y1, r.y1), std::max(all.x2, r.x2), std::max(all.y2, r.y2));
    }
    // Without items m_cells stays empty, which both queries check before indexing it.
    if (m_items.empty())
        return;
    m_origin = TPt<int>(all.x1, all.y1);
    // About one cell per item: 10,000 items give 100 by 100 cells.
    const double side = std::max(1.0, std::sqrt(static_cast<double>(m_items.size())));
    m_cols = m_rows = static_cast<int>(std::min(side, 1024.0));
    // The + 1 keeps the far edge inside the last cell: a width of 1000 over 10 columns gives cells
    // of 101, and 1000 / 101 is column 9.
    m_cellX = std::max<int64_t>(1, (int64_t(all.x2) - all.x1) / m_cols + 1);
    m_cellY = std::max<int64_t>(1, (int64_t(all.y2) - all.y1) / m_rows + 1);
    m_cells.resize(static_cast<size_t>(m_cols) * static_cast<size_t>(m_rows));
    for (size_t k = 0; k < m_items.size(); ++k) {
        const TRct<int>& r = boxes[k];
        for (int cy = Row(r.y1); cy <= Row(r.y2); ++cy)
            for (int cx = Col(r.x1); cx <= Col(r.x2); ++cx)
                m_cells[static_cast<size_t>(cy) * m_cols + cx].push_back(static_cast<uint32_t>(k));
    }
}

int CLayerItemGrid::Col(int x) const
{
    return static_cast<int>(std::clamp<int64_t>((int64_t(x) - m_origin.x) / m_cellX, 0, m_cols - 1));
}

int CLayerItemGrid::Row(int y) const
{
    return static_cast<int>(std::clamp<int64_t>((int64_t(y) - m_origin.y) / m_cellY, 0, m_rows - 1));
}

CDbItem* CLayerItemGrid::At(const TPt<int>& p) const
{
    if (m_cells.empty() || p.x < m_origin.x || p.y < m_origin.y)
        return nullptr;
    // Col and Row clamp, so without this test a far point would search an edge cell for nothing.
    if ((int64_t(p.x) - m_origin.x) / m_cellX >= m_cols || (int64_t(p.y) - m_origin.y) / m_cellY >= m_rows)
        return nullptr;
    CDbItem* best = nullptr;
    double bestDistance = 0;
    for (const uint32_t k : m_cells[static_cast<size_t>(Row(p.y)) * m_cols + Col(p.x)]) {
        CDbItem* item = m_items[k];
        if (!item->HitTest(p))
            continue;
        const TPt<int> at = item->GetLocation();
        const double d = std::hypot(double(at.x) - p.x, double(at.y) - p.y);
        if (!best || d < bestDistance) {
            best = item;
            bestDistance = d;
        }
    }
    return best;
}

std::vector<CDbItem*> CLayerItemGrid::Meeting(const TRct<int>& box) const
{
    std::vector<uint32_t> found;
    if (m_cells.empty() || box.IsEmpty())
        return {};
    // A box outside the grid is clamped to edge cells, where the extents test rejects their items.
    for (int cy = Row(box.y1); cy <= Row(box.y2); ++cy)
        for (int cx = Col(box.x1); cx <= Col(box.x2); ++cx)
            for (const uint32_t k : m_cells[static_cast<size_t>(cy) * m_cols + cx])
                if (m_items[k]->GetExtents().Intersect(box))
                    found.push_back(k);
    // An item spanning several cells is found once per cell; sorting by index makes the repeats
    // adjacent and restores layer order.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<CDbItem*> out;
    out.reserve(found.size());
    for (const uint32_t k : found)
        out.push_back(m_items[k]);
    return out;
}
