// The reader's run of merged regions: while region after region joins the layer's last polygon,
// the union is not rebuilt at each step (that grows with the square of the run) but kept as its
// pieces, and built once when something else needs the layer.
#pragma once

#include <memory>
#include <vector>

#include "core/TRct.h"
#include "libs/polygon/ZandroBoxTree.h"

class CDbPoly;
class CLayer;
class CZandroPoly;
class CZandroPolyList;

// The layer's polygon item takes the shape's outline and voids (taken from the shape), keeping
// its own properties; false when the layer refused the change.
bool ReplacePolygonShape(CLayer* layer, CDbPoly* item, CDbPoly& shape);

class CRegionMergeRun {
public:
    CRegionMergeRun();
    ~CRegionMergeRun();
    CRegionMergeRun(const CRegionMergeRun&) = delete;
    CRegionMergeRun& operator=(const CRegionMergeRun&) = delete;

    bool Active() const { return m_item != nullptr; }
    CLayer* Layer() const { return m_layer; }
    CDbPoly* Item() const { return m_item; }
    // The extents the layer's last polygon has with every piece of the run joined.
    const TRct<int>& Extents() const { return m_extents; }

    // Starts a run on the layer's last polygon, with its region (taken).
    void Start(CLayer* layer, CDbPoly* last, std::unique_ptr<CZandroPolyList> region);
    // Joins the region's pieces (taken from it) when its union with the run is exactly one polygon, as a merge of
    // the two would find: every piece of it must join a piece of the run it lies against.
    // False leaves the run and the region as they were.
    bool TryJoin(CZandroPolyList& region);
    // The union of the run into the layer's polygon; the run then ends. False when the layer
    // refused the change. What the union cannot hold as one polygon is added beside it.
    bool Flush();
    // Ends the run without touching the layer.
    void Drop();

private:
    void AddPiece(CZandroPoly* piece);
    bool Touches(const CZandroPoly& piece) const;

    CLayer* m_layer = nullptr;
    CDbPoly* m_item = nullptr;
    TRct<int> m_extents;
    std::vector<CZandroPoly*> m_pieces;
    std::vector<size_t> m_edges;  // each piece's number of edges
    // How many of the pieces are the polygon's own region.
    size_t m_ownPieces = 0;
    std::unique_ptr<TZandroBoxTree<size_t>> m_index;
};
