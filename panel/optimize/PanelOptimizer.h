// The panel optimiser: proposes step-and-repeat arrangements for the images marked Optimize and
// writes a chosen one into them as manual locations. Each instance is reduced to a simple shape,
// candidate blocks are built from single instances, interlocking pairs and rows, or clusters of
// several instances packed on a cell grid, and each block is stepped over the usable panel area;
// the arrangements whose utilisation lies in the allowed range are ranked and made unique.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"
#include "panel/PanelData.h"
#include "panel/optimize/OptShape.h"

class CZandroPoly;

// Rotation combinations a run of several instances may cluster: 4 to the power of the instance
// count grows past any useful time, so a run that would try more is refused.
constexpr int64_t kMaxOptRotationCombinations = 1024;
// Instances (the ratios of the images to optimise summed) one run places in a block; the ratios
// come from the design file, so they are bounded before anything is made for them.
constexpr int64_t kMaxOptInstances = 32;
// The widest and highest image extents or outline one run measures (10 m): the sizes, halves and
// sums the shapes and blocks take of them then stay within 32 bits.
constexpr int32_t kMaxOptImageExtent = 1000000000;

// An element's occupancy of the cluster grid: rows x columns cells from the bottom row, 1 where
// its sized polygon covers the cell.
struct COptRaster {
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t cellSize = 0;
    std::vector<uint8_t> cells;
};

// One instance placed in a block: its centre relative to the block's reference point.
class COptElement {
public:
    COptElement() = default;
    COptElement(const COptShape& shape, int rotation, int spacing);
    COptElement(const COptElement& o);
    COptElement& operator=(const COptElement& o);
    ~COptElement();

    int32_t OffsetX() const { return m_offsetX; }
    int32_t OffsetY() const { return m_offsetY; }
    int32_t Rotation() const { return m_rotation; }
    int32_t Spacing() const { return m_spacing; }
    const COptShape& Shape() const { return m_shape; }
    int32_t column = 0, row = 0;  // the cluster search's cell position
    COptRaster raster;

    // Each drops the element's polygons.
    void SetOffset(int x, int y);
    void SetRotation(int rotation);
    void SetSpacing(int spacing);
    void SetShape(const COptShape& shape);

    // The shape's extents centred on the offset, turned by the rotation about their centre.
    TRct<int> GetExtents() const;
    // The shape turned by the rotation with its centre on the offset; null when it has no area.
    const CZandroPoly* GetPolygon() const;
    // The polygon sized by minus half the spacing; null when that is not exactly one polygon.
    const CZandroPoly* GetSizedPolygon() const;

private:
    void DropPolygons();

    int32_t m_offsetX = 0, m_offsetY = 0;
    int32_t m_rotation = 0;
    int32_t m_spacing = 0;
    COptShape m_shape;
    mutable std::unique_ptr<CZandroPoly> m_polygon;
    mutable std::unique_ptr<CZandroPoly> m_sized;
    mutable bool m_sizedTried = false;
};

// A group of instances stepped as one unit.
struct COptBlock {
    TRct<int> rect = TRct<int>(0, 0, 0, 0);
    bool circular = false;
    int32_t radius = 0;
    std::vector<COptElement> elements;
    bool packed = false;
    int32_t bestArea = 10001;  // cells; 10001 while no cluster is found
    int32_t bestWidth = 0, bestHeight = 0;

    int Width() const { return rect.Width(); }
    int Height() const { return rect.Height(); }
    // The union of the elements' extents.
    void SetRectFromElements();
};

// A block under an arrangement rotation against another: the same elements in equivalent turns.
bool BlocksEquivalent(const COptBlock& p, int pRotation, const COptBlock& q, int qRotation);

// One step-and-repeat array of a block.
struct tagOptArray {
    int32_t x0 = 0, y0 = 0;
    int32_t dx = 0, dy = 0;
    int32_t nx = 0, ny = 0;
    int32_t rotation = 0;
};

// One arrangement of a block on the panel.
class COptSR {
public:
    explicit COptSR(COptBlock* block_) : block(block_) {}

    COptBlock* block = nullptr;  // owned by the optimiser
    tagOptArray first;
    tagOptArray second;
    bool twoArrays = false;
    bool mixed = false;
    int32_t utilization = 0;

    int GetPositionCount() const;
    int GetImageCount() const;
    // "nxXny", or "nxXny_nxXny" with two arrays.
    std::string GetLabel() const;
    // Ranks before the other.
    bool IsBetterThan(const COptSR& o) const;
    // The same arrangement of equivalent blocks.
    bool SameAs(const COptSR& o) const;
    // The arrangement written into the block's images as manual locations, corrected onto the
    // panel (its border outline taken from the design when the panel uses it).
    void Apply(CPanelData& panel, CLayerTable* design = nullptr) const;
};

class CPanelOptimizer {
public:
    // Where an instance's outline comes from: the image's own unless a test gives another.
    using OutlineSource = std::function<std::unique_ptr<CPolygon>(const CPanelImage&)>;

    CPanelOptimizer(const tagPANELOPTPARMS* parms, CPanelImageList* images, int width, int height, int origin);
    ~CPanelOptimizer();
    CPanelOptimizer(const CPanelOptimizer&) = delete;
    CPanelOptimizer& operator=(const CPanelOptimizer&) = delete;

    void SetOutlineSource(OutlineSource source) { m_outlines = std::move(source); }

    // The number of results. Hidden images take no part (their blocks go at regeneration). Polls
    // the abort check; throws the command-abort exception when the instances exceed
    // kMaxOptInstances or their rotation combinations kMaxOptRotationCombinations, and passes
    // out-of-memory and polygon-library exceptions on.
    int Run();
    const std::vector<std::unique_ptr<COptSR>>& GetResults() const { return m_results; }
    const std::vector<std::unique_ptr<COptBlock>>& GetBlocks() const { return m_blocks; }
    const std::vector<std::unique_ptr<COptShape>>& GetInstances() const { return m_instances; }
    // Rotation combinations the last run clustered.
    int64_t GetCombinationCount() const { return m_combinations; }
    void Clear();

    // Arrangements of a block over the usable size u from the start point o (public for tests).
    static tagOptArray StraightArray(const COptBlock& block, int rotation, const TPt<int>& u, const TPt<int>& o,
                                     int spacing);
    static bool HexArrangement(COptSR& sr, const TPt<int>& u, const TPt<int>& o, int spacing);
    static bool MixedArrangement(COptSR& sr, const TPt<int>& u, const TPt<int>& o, int spacing);

private:
    void BuildBlocks(const TPt<int>& usable);
    void BuildClusters();
    void AddSingleBlock(const COptShape& shape, int rotation);
    void AddLPairs(const COptShape& shape);
    void AddURows(const COptShape& shape, const TPt<int>& usable);
    void Score(COptSR& sr) const;

    const tagPANELOPTPARMS* m_parms;
    CPanelImageList* m_images;
    int32_t m_width, m_height;
    int32_t m_origin;
    double m_staticArea = 0.0;
    int64_t m_combinations = 0;
    OutlineSource m_outlines;
    std::vector<std::unique_ptr<COptShape>> m_instances;
    std::vector<std::unique_ptr<COptBlock>> m_blocks;
    std::vector<std::unique_ptr<COptSR>> m_results;
};

// Cluster searches already walked, by their cell size and rasters (one run's).
struct COptClusterCache {
    struct tagFound {
        int32_t area = 10001, width = 0, height = 0;
        std::vector<std::pair<int, int>> positions;
    };
    std::map<std::string, tagFound> found;
};

// The cluster search: packs a block's elements as tightly as the cell grid allows. Its grid is
// its own, so searches never share state. False when an element has no single sized polygon, the
// cell size comes to 0 or nothing fits; the block is then left unpacked. With a cache, a walk of
// the same rasters is not made again.
bool ClusterBlock(COptBlock& block, COptClusterCache* cache = nullptr);
// The block is circular when the circle enclosing its polygons has less area than its rectangle.
void TestCircularCluster(COptBlock& block);
