// The live items of one layer bucketed by their extents, for many point and box look-ups on a
// layer that does not change meanwhile. Extents are taken as the item reports them: callers that
// want aperture sizes switch true-size extents on first.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CDbItem;
class CLayer;

class CLayerItemGrid {
public:
    explicit CLayerItemGrid(CLayer& layer);

    // Of the items that contain the point, the one whose location is nearest (the earlier in
    // layer order on a tie); null when none.
    CDbItem* At(const TPt<int>& p) const;
    // The items whose extents meet the box, each once, in layer order.
    std::vector<CDbItem*> Meeting(const TRct<int>& box) const;

private:
    int Col(int x) const;
    int Row(int y) const;

    std::vector<CDbItem*> m_items;
    std::vector<std::vector<uint32_t>> m_cells;
    TPt<int> m_origin{0, 0};
    int m_cols = 0, m_rows = 0;
    int64_t m_cellX = 1, m_cellY = 1;
};
