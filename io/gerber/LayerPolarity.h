// Regrouping a layer's dark and clear items into alternating polarity levels for output: items
// that do not touch may change places, so a layer needs only as many polarity changes as its
// overlaps ask for.
#pragma once

#include <memory>
#include <vector>

#include "core/TRct.h"
#include "model/QuadTree.h"

class CAperture;
class CDbItem;
class CLayer;
class CZandroPolyList;
struct tagFILEFORMAT;

// One level: clones of its items in the order they joined, what each covers, and an index of
// those boxes so that a touch test measures only the items near the candidate.
struct tagPOLARITYLEVEL {
    // The index covers the layer's extents; what lies outside them is kept aside and searched
    // one by one.
    explicit tagPOLARITYLEVEL(const TRct<int>& layerExtents);
    tagPOLARITYLEVEL(const tagPOLARITYLEVEL&) = delete;
    tagPOLARITYLEVEL& operator=(const tagPOLARITYLEVEL&) = delete;
    ~tagPOLARITYLEVEL();

    std::vector<std::unique_ptr<CDbItem>> items;
    std::vector<TRct<int>> boxes;
    // Each item's polygons as material (polarity left out), made once when it joins.
    std::vector<std::unique_ptr<CZandroPolyList>> polys;
    TRct<int> extents = TRct<int>::Empty();
    int count = 0;

    // True when the item touches or overlaps an item of the level (polarity left out).
    bool Touches(const CDbItem& item, const TRct<int>& itemExtents) const;
    // The same for an item already turned into material polygons.
    bool Touches(const CDbItem& item, const CZandroPolyList& itemPolys, const TRct<int>& itemExtents) const;
    void Add(std::unique_ptr<CDbItem> item, std::unique_ptr<CZandroPolyList> itemPolys, const TRct<int>& itemExtents);

private:
    TQuadTree<int> m_index;
    std::vector<int> m_outside;
};

using PolarityLevels = std::vector<std::unique_ptr<tagPOLARITYLEVEL>>;

// How a flash of the aperture is written: as it stands, or as the aperture's pieces.
enum class FlashExpansion { None, Merged, Layered };
// A flash is written as pieces when its aperture carries the expand mark, or is custom while
// customs are flattened (merged into the copper they leave), or is a shape of its own (not custom)
// that scratches (negative draw mode Scratch) with a clear primitive in its graphic (layered, so
// the clear parts clear what lies below). A custom aperture's flash stays a flash of its macro.
// The clear-primitive test sees only a graphic already built unless buildGraphic is set.
FlashExpansion FlashNeedsExpansion(CAperture& aperture, bool flattenCustoms, bool buildGraphic);
// The flash's aperture drawn at its location as polygon items, one per polygon of the merged or
// layered graphic (a clear primitive's piece clear). The pieces carry the flash's net; false when
// nothing came.
bool ExpandFlashToItems(const CDbItem& flash, CAperture& aperture, FlashExpansion how,
                        std::vector<std::unique_ptr<CDbItem>>& out);

// True when the layer holds clear items: a clear one, or a flash whose aperture scratches with a
// clear primitive (its graphic built for the question).
bool LayerNeedsPolarityLevels(CLayer& layer);

PolarityLevels BuildPolarityLevels(CLayer& layer, const tagFILEFORMAT* format = nullptr);

// A new temporary layer of the layer's table holding the items level by level (owned by the
// caller); null when it cannot be made. A user abort passes as its exception.
std::unique_ptr<CLayer> OptimizeLayerPolarity(CLayer& layer, const tagFILEFORMAT* format = nullptr);
