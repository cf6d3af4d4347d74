// The flashes of one layer indexed by their aperture boxes, built once for an association run so
// that each part asks for the flashes around it by window instead of walking the layer.
#pragma once

#include <map>
#include <vector>

#include "assembly/parts/PinFlashMatch.h"
#include "core/TRct.h"
#include "model/QuadTree.h"

class CDbFlash;
class CLayer;

class CFlashIndex {
public:
    // Only flashes that belong to no part (part field below 0) when freeOnly is set.
    explicit CFlashIndex(CLayer* layer, bool freeOnly = false);
    CFlashIndex(const CFlashIndex&) = delete;
    CFlashIndex& operator=(const CFlashIndex&) = delete;

    // The flashes whose boxes meet the window, in layer order.
    std::vector<CDbFlash*> Query(const TRct<int>& window) const;
    int Count() const { return static_cast<int>(m_flashes.size()); }
    CLayer* GetLayer() const { return m_layer; }
    // The flash at a position of the index (0 to Count() - 1; positions follow layer order).
    CDbFlash* At(int position) const { return m_flashes[static_cast<size_t>(position)]; }
    // The positions of each D-code's flashes, ascending: a search for the pads of one pin shape
    // looks at the D-codes that can be that shape instead of walking the layer.
    const std::map<int, std::vector<int>>& PositionsByDCode() const { return m_byDCode; }

private:
    CLayer* m_layer;
    std::vector<CDbFlash*> m_flashes;
    std::map<int, std::vector<int>> m_byDCode;
    TQuadTree<int> m_tree;  // values: indexes into m_flashes
};

// The values (indexes of what was inserted) whose boxes meet the window, ascending, each once: an
// object spanning several leaves comes back once, in the order its list was inserted in.
std::vector<int> QueryIndexOrder(const TQuadTree<int>& tree, const TRct<int>& window);

// The box a flash's aperture covers at its location (the location alone for an undefined one).
TRct<int> FlashBox(const CDbFlash& flash);
// What the matching of pins needs of a flash: its box, centre, aperture area and pin reference.
PinMatchFlash DescribeFlash(const CDbFlash& flash);
