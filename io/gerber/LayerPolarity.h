// Regrouping a layer's dark and clear items into alternating polarity levels for output: items
// that do not touch may change places, so a layer needs only as many polarity changes as its
// overlaps ask for.
#pragma once

#include <memory>
#include <vector>

#include "core/TRct.h"

class CDbItem;
class CLayer;

// One level: clones of its items in the order they joined, and the union of what they cover.
struct tagPOLARITYLEVEL {
    std::vector<std::unique_ptr<CDbItem>> items;
    std::vector<TRct<int>> boxes;
    TRct<int> extents = TRct<int>::Empty();

    // True when the item touches or overlaps an item of the level (polarity left out).
    bool Touches(const CDbItem& item, const TRct<int>& itemExtents) const;
    void Add(std::unique_ptr<CDbItem> item, const TRct<int>& itemExtents);
};

// The level of each item of the layer in order (0 dark, 1 clear, 2 dark...): a clear item one
// above the highest dark level it touches, a dark item one above the highest clear level it
// touches. Filled polygons with voids are split into pieces without voids first.
std::vector<tagPOLARITYLEVEL> BuildPolarityLevels(const CLayer& layer);

// A new temporary layer of the layer's table holding the items level by level (owned by the
// caller); null when the layer has no items.
std::unique_ptr<CLayer> OptimizeLayerPolarity(const CLayer& layer);
