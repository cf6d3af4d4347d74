/*
 * Finds ways to fill a panel with step-and-repeat arrays of the images marked for optimising and
 * ranks them by how much of the panel they use. Run turns the images into shapes, builds candidate
 * blocks from them, lays each block out in straight, turned, mixed or staggered arrays, scores the
 * results and drops those out of range or repeated. One instance gets blocks designed for its
 * shape, while several are clustered by a search on a coarse cell grid. Arrangements point into
 * the optimizer's blocks and are valid until the next Run or Clear; Apply writes a chosen one into
 * the images' layouts.
 */
#include "panel/optimize/PanelOptimizer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "appsvc/AbortCheck.h"
#include "core/Exceptions.h"
#include "geom/Polygon.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/PanelBlock.h"

namespace {

// Rounded half away from zero, cut to the 32-bit range (NaN gives 0).
int OptNearest(double v)
{
    // NaN is the one value that differs from itself. It has to be caught here, as clamp would let
    // it through and its conversion to int is undefined.
    if (!(v == v))
        return 0;
    v = std::clamp(v, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX));
    return static_cast<int>(v >= 0.0 ? v + 0.5 : v - 0.5);
}

// Expects an angle already folded by Angle360; -90000 or 450000 would not be recognised.
bool IsQuarterTurn(int rotation) { return rotation == 90000 || rotation == 270000; }

int Angle360(int a)
{
    // The remainder keeps the sign of the angle, so -90000 stays -90000 and needs the full turn
    // added to become 270000.
    a %= 360000;
    return a < 0 ? a + 360000 : a;
}

// The rotations an instance is tried in when several are clustered.
std::vector<int> ClusterRotations(const COptShape& shape)
{
    // A plain box looks the same after a half turn, so two rotations are enough, and a square box
    // needs just one. Fewer rotations mean fewer combinations in BuildClusters, where the counts
    // multiply.
    if (shape.kind == OPTSHAPE_EXTENTS)
        return shape.IsSquare() ? std::vector<int>{0} : std::vector<int>{0, 90000};
    return {0, 90000, 180000, 270000};
}

// Fit attempts between two polls of the abort check.
constexpr uint32_t kOptPollEvery = 1u << 16;

}  // namespace

// ------------------------------------------------------------------ elements and blocks

COptElement::COptElement(const COptShape& shape, int rotation, int spacing)
    : m_rotation(rotation), m_spacing(spacing), m_shape(shape)
{}

// The cached polygons stay behind: they belong to the source element, and the copy builds its own
// when first asked.
COptElement::COptElement(const COptElement& o)
    : column(o.column), row(o.row), raster(o.raster), m_offsetX(o.m_offsetX), m_offsetY(o.m_offsetY),
      m_rotation(o.m_rotation), m_spacing(o.m_spacing), m_shape(o.m_shape)
{}

COptElement& COptElement::operator=(const COptElement& o)
{
    if (this != &o) {
        column = o.column;
        row = o.row;
        raster = o.raster;
        m_offsetX = o.m_offsetX;
        m_offsetY = o.m_offsetY;
        m_rotation = o.m_rotation;
        m_spacing = o.m_spacing;
        m_shape = o.m_shape;
        DropPolygons();
    }
    return *this;
}

COptElement::~COptElement() = default;

// Both polygons depend on offset, rotation, shape and, for the sized one, spacing, so each setter
// must call this. Pointers handed out earlier by GetPolygon or GetSizedPolygon become invalid.
void COptElement::DropPolygons()
{
    m_polygon.reset();
    m_sized.reset();
    m_sizedTried = false;
}

void COptElement::SetOffset(int x, int y)
{
    m_offsetX = x;
    m_offsetY = y;
    DropPolygons();
}

void COptElement::SetRotation(int rotation)
{
    m_rotation = rotation;
    DropPolygons();
}

void COptElement::SetSpacing(int spacing)
{
    m_spacing = spacing;
    DropPolygons();
}

void COptElement::SetShape(const COptShape& shape)
{
    m_shape = shape;
    DropPolygons();
}

// The box of the shape about the offset, with width and height exchanged for a quarter turn.
// Spacing is not included. An odd width puts the extra unit on the right: 101 about offset 0 runs
// from -50 to 51.
TRct<int> COptElement::GetExtents() const
{
    const TRct<int> e = m_shape.GetExtents();
    int w = e.IsEmpty() ? 0 : e.Width(), h = e.IsEmpty() ? 0 : e.Height();
    if (IsQuarterTurn(Angle360(m_rotation)))
        std::swap(w, h);
    const int x1 = m_offsetX - w / 2, y1 = m_offsetY - h / 2;
    return TRct<int>(x1, y1, x1 + w, y1 + h);
}

const CZandroPoly* COptElement::GetPolygon() const
{
    // Built on first use and kept until a setter drops it. A shape that yields no polygon is tried
    // again at each call, whereas GetSizedPolygon remembers its failure.
    if (m_polygon)
        return m_polygon.get();
    // The shape's points about its extents' centre, turned, then on the offset: the offset is the
    // instance's centre, as its image's anchor is.
    COptShape placed = m_shape;
    const TRct<int> e = m_shape.GetExtents();
    const TPt<int> centre(static_cast<int>((static_cast<int64_t>(e.x1) + e.x2) / 2),
                          static_cast<int>((static_cast<int64_t>(e.y1) + e.y2) / 2));
    for (int i = 0; i < placed.pointCount; ++i) {
        TPt<int> p = placed.points[i] - centre;
        p.Rotate(Angle360(m_rotation));
        placed.points[i] = p + TPt<int>(m_offsetX, m_offsetY);
    }
    m_polygon = placed.MakePoly();
    return m_polygon.get();
}

const CZandroPoly* COptElement::GetSizedPolygon() const
{
    if (m_sizedTried)
        return m_sized.get();
    // Set before the work, so that a failed attempt is remembered too and later calls return null
    // at once.
    m_sizedTried = true;
    const CZandroPoly* poly = GetPolygon();
    if (!poly)
        return nullptr;
    // Each element takes half of the spacing, so two neighbours together account for all of it. A
    // spacing of 0 or 1 halves to nothing and a plain copy serves.
    const int d = -(m_spacing / 2);
    if (d == 0) {
        m_sized = std::make_unique<CZandroPoly>(*poly);
        return m_sized.get();
    }
    std::unique_ptr<CZandroPolyList> sized(poly->Size(d));
    // The raster needs one single outline. If sizing leaves none or several pieces, the element
    // has no sized polygon and the cluster search gives up on the block.
    if (!sized || sized->NumPolys() != 1)
        return nullptr;
    m_sized.reset(sized->Pop());
    return m_sized.get();
}

void COptBlock::SetRectFromElements()
{
    // The union starts from the empty rectangle so that the first element alone defines it. With
    // nothing to cover it ends as a zero rectangle, whose width and height can be used directly.
    rect = TRct<int>::Empty();
    for (const COptElement& e : elements)
        rect.Cover(e.GetExtents());
    if (rect.IsEmpty())
        rect = TRct<int>(0, 0, 0, 0);
}

// Tells whether two blocks hold the same shapes in the same final rotations, regardless of element
// order. Each element of p claims one unclaimed element of q, so repeated shapes must occur
// equally often in both. Offsets are not compared.
bool BlocksEquivalent(const COptBlock& p, int pRotation, const COptBlock& q, int qRotation)
{
    if (p.elements.size() != q.elements.size())
        return false;
    std::vector<bool> matched(q.elements.size(), false);
    for (const COptElement& pe : p.elements) {
        bool found = false;
        for (size_t j = 0; j < q.elements.size() && !found; ++j) {
            if (matched[j] || !(q.elements[j].Shape() == pe.Shape()))
                continue;
            const int a = Angle360(pRotation + pe.Rotation()), b = Angle360(qRotation + q.elements[j].Rotation());
            bool same = false;
            switch (pe.Shape().kind) {
            case OPTSHAPE_RECT:
            case OPTSHAPE_EXTENTS: {
                // Rectangles repeat every half turn and squares every quarter turn. A rectangle at
                // 270000 therefore matches one at 90000, as both leave 90000 after division by
                // 180000.
                const int period = pe.Shape().IsSquare() ? 90000 : 180000;
                same = a % period == b % period;
                break;
            }
            case OPTSHAPE_CIRCLE: same = true; break;
            default: same = pRotation + pe.Rotation() == qRotation + q.elements[j].Rotation(); break;
            }
            if (same) {
                matched[j] = true;
                found = true;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

// ------------------------------------------------------------------ the cluster search

namespace {

constexpr int kGridCells = 100;

// One grid row, a bit a cell (column j is bit j).
__extension__ typedef unsigned __int128 tagGridRow;

// Searches the placement of a block's elements with the smallest bounding area, in cells of a 100
// by 100 grid. Run rasterises the elements, SearchFirst and Search walk the positions by
// backtracking, and Pack turns the best one into offsets. The cell lists are filled once and match
// the elements by index, so an object serves a single Run.
class CClusterSearch {
public:
    CClusterSearch(COptBlock& block, COptClusterCache* cache) : m_block(block), m_cache(cache) {}

    bool Run()
    {
        const int n = static_cast<int>(m_block.elements.size());
        if (n == 0)
            return false;
        int64_t sumW = 0, sumH = 0;
        for (const COptElement& e : m_block.elements) {
            const TRct<int> x = e.GetExtents();
            sumW += x.Width();
            sumH += x.Height();
        }
        // The cell is sized so that all elements in one row, or in one column, take about the
        // whole grid. Two elements of 3000 by 2000 sum to 6000 by 4000, which gives a cell of 60
        // and about 50 columns for each.
        m_cell = static_cast<int>(std::min<int64_t>(std::max(sumW, sumH) / kGridCells, INT32_MAX));
        // Elements narrower and lower than the grid together cannot be rasterised.
        if (m_cell <= 0)
            return false;
        for (COptElement& e : m_block.elements)
            if (!Rasterise(e))
                return false;
        // An element whose raster equals the one before it is interchangeable with it: of the
        // placements that only swap the two, the walk takes the first, where it lies after the
        // other, so only those are tried.
        m_sameAsPrevious.assign(static_cast<size_t>(n), false);
        for (int k = 1; k < n; ++k) {
            const COptRaster& a = m_block.elements[static_cast<size_t>(k - 1)].raster;
            const COptRaster& b = m_block.elements[static_cast<size_t>(k)].raster;
            m_sameAsPrevious[static_cast<size_t>(k)] = a.rows == b.rows && a.columns == b.columns && a.cells == b.cells;
        }
        m_pos.assign(static_cast<size_t>(n), {0, 0});
        m_best.assign(static_cast<size_t>(n), {0, 0});
        // One more than the 100 by 100 cells of the grid, so the first complete placement always
        // beats it. If the value is still there after the search, nothing fitted.
        m_block.bestArea = 10001;
        // The walk sees only the rasters: turns that give the same ones (a rectangle's half turn,
        // any turn of a circle) find the same cluster.
        std::string key;
        if (m_cache) {
            key = CacheKey();
            const auto it = m_cache->found.find(key);
            if (it != m_cache->found.end()) {
                // Positions are stored in cells, so they hold for any block with the same key. A
                // failed search is stored as well, with its area of 10001, and is not repeated.
                m_block.bestArea = it->second.area;
                m_block.bestWidth = it->second.width;
                m_block.bestHeight = it->second.height;
                m_best = it->second.positions;
            } else {
                SearchFirst();
                m_cache->found[key] = {m_block.bestArea, m_block.bestWidth, m_block.bestHeight, m_best};
            }
        } else {
            SearchFirst();
        }
        if (m_block.bestArea >= 10001)
            return false;
        Pack();
        return true;
    }

private:
    // The raster of one element as bit rows, for fast collision tests, with the highest row and
    // column that hold a marked cell. Both stay -1 when no cell is marked, and they may lie below
    // the raster's own size.
    struct tagCells {
        std::vector<tagGridRow> rows;  // the occupied cells of each raster row
        int highRow = -1, highColumn = -1;
    };

    bool Rasterise(COptElement& e)
    {
        const CZandroPoly* sized = e.GetSizedPolygon();
        if (!sized)
            return false;
        const CZandroRect box = sized->BBox();
        const int64_t w = static_cast<int64_t>(box.maxX) - box.minX, h = static_cast<int64_t>(box.maxY) - box.minY;
        // Divided rounding up: a box 250 wide with cells of 60 needs 5 columns.
        const int64_t rows = h / m_cell + (h % m_cell ? 1 : 0), columns = w / m_cell + (w % m_cell ? 1 : 0);
        // An element wider or higher than the grid never fits.
        if (rows <= 0 || columns <= 0 || rows >= kGridCells || columns >= kGridCells)
            return false;
        e.raster.rows = static_cast<int>(rows);
        e.raster.columns = static_cast<int>(columns);
        e.raster.cellSize = m_cell;
        e.raster.cells.assign(static_cast<size_t>(rows * columns), 0);
        tagCells cells;
        cells.rows.assign(static_cast<size_t>(rows), 0);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) {
                const int64_t x = box.minX + static_cast<int64_t>(j) * m_cell, y = box.minY + static_cast<int64_t>(i) * m_cell;
                const std::array<CZandroPt, 4> corners = {
                    CZandroPt(static_cast<int>(x), static_cast<int>(y)),
                    CZandroPt(static_cast<int>(x + m_cell), static_cast<int>(y)),
                    CZandroPt(static_cast<int>(x), static_cast<int>(y + m_cell)),
                    CZandroPt(static_cast<int>(x + m_cell), static_cast<int>(y + m_cell))};
                // One corner inside the polygon is enough to mark the cell; the loop then stops,
                // as the other corners cannot change the result.
                for (const CZandroPt& c : corners)
                    if (sized->PointInPoly(&c)) {
                        e.raster.cells[static_cast<size_t>(i * columns + j)] = 1;
                        cells.rows[static_cast<size_t>(i)] |= static_cast<tagGridRow>(1) << j;
                        cells.highRow = std::max(cells.highRow, i);
                        cells.highColumn = std::max(cells.highColumn, j);
                        break;
                    }
            }
        m_cells.push_back(std::move(cells));
        return true;
    }

    // The key holds what the walk depends on: the cell size and each raster in element order. Rows
    // and columns come before the cell values, so their number is known and two different blocks
    // cannot run together into the same key.
    std::string CacheKey() const
    {
        std::string key = std::to_string(m_cell);
        for (const COptElement& e : m_block.elements) {
            key += '|' + std::to_string(e.raster.rows) + 'x' + std::to_string(e.raster.columns) + ':';
            key.append(e.raster.cells.begin(), e.raster.cells.end());
        }
        return key;
    }

    void Poll()
    {
        if (++m_tries % kOptPollEvery == 0)
            CheckAbort(true);
    }

    bool Fits(int k, int x, int y) const
    {
        const COptRaster& r = m_block.elements[static_cast<size_t>(k)].raster;
        // Must come first: it keeps y + i inside the grid's rows and the shifted bits within the
        // 100 columns, so that the row access and the shift below are valid.
        if (y > 99 - r.rows || x > 99 - r.columns)
            return false;
        const std::vector<tagGridRow>& rows = m_cells[static_cast<size_t>(k)].rows;
        for (size_t i = 0; i < rows.size(); ++i)
            if (m_grid[static_cast<size_t>(y) + i] & (rows[i] << x))
                return false;
        return true;
    }

    // Sets or clears the element's cells in the grid. Clearing restores the grid exactly, because
    // Fits has made sure beforehand that none of these cells was taken.
    void Stamp(int k, int x, int y, bool on)
    {
        const std::vector<tagGridRow>& rows = m_cells[static_cast<size_t>(k)].rows;
        for (size_t i = 0; i < rows.size(); ++i) {
            tagGridRow& g = m_grid[static_cast<size_t>(y) + i];
            g = on ? (g | (rows[i] << x)) : (g & ~(rows[i] << x));
        }
    }

    void SearchFirst()
    {
        const COptRaster& r = m_block.elements[0].raster;
        const tagCells& c = m_cells[0];
        for (int x = 0; x < 99 - r.columns; ++x) {
            // The occupied extent only grows with x and y: a start that cannot beat the best
            // area is not followed (the search's result stays the exhaustive one).
            if (static_cast<int64_t>(x + c.highColumn + 1) * (c.highRow + 1) >= m_block.bestArea)
                break;
            for (int y = 0; y < 99 - r.rows; ++y) {
                if (static_cast<int64_t>(x + c.highColumn + 1) * (y + c.highRow + 1) >= m_block.bestArea)
                    break;
                Poll();
                // Each start of the first element begins with a clean grid, which is why this
                // element is never taken off again.
                m_grid.fill(0);
                Stamp(0, x, y, true);
                m_pos[0] = {x, y};
                Search(1, x + r.columns, y + r.rows, x == 0, y == 0);
            }
        }
    }

    // Element k with the extent so far; atLeft and atBottom: a placed element has column or row 0.
    void Search(int k, int ex, int ey, bool atLeft, bool atBottom)
    {
        const int n = static_cast<int>(m_block.elements.size());
        if (k == n) {
            int width = 0, height = 0;
            for (int i = 0; i < n; ++i) {
                const tagCells& c = m_cells[static_cast<size_t>(i)];
                // The final size counts marked cells and not whole rasters, so an element without
                // any mark adds nothing.
                if (c.highColumn < 0)
                    continue;
                width = std::max(width, m_pos[static_cast<size_t>(i)].first + c.highColumn + 1);
                height = std::max(height, m_pos[static_cast<size_t>(i)].second + c.highRow + 1);
            }
            // A strict comparison: among placements of equal area the first one found stays, which
            // keeps the result repeatable.
            if (width * height < m_block.bestArea) {
                m_block.bestArea = width * height;
                m_block.bestWidth = width;
                m_block.bestHeight = height;
                m_best = m_pos;
            }
            return;
        }
        const COptRaster& r = m_block.elements[static_cast<size_t>(k)].raster;
        // A placement with no element in column 0 (or row 0) moved one cell left (or down) has a
        // smaller extent, so it is never the best: the last element closes the gap or nothing
        // is tried. The best placement found stays the one the full walk finds.
        const bool last = k == n - 1;
        // Without an element in column 0 yet, the last one may try x = 0 alone, or nothing if it
        // is too wide. The same goes for row 0 below.
        const int xEnd = last && !atLeft ? std::min(1, 99 - r.columns) : 99 - r.columns;
        const int yEnd = last && !atBottom ? std::min(1, 99 - r.rows) : 99 - r.rows;
        const bool after = m_sameAsPrevious[static_cast<size_t>(k)];
        const std::pair<int, int> previous = m_pos[static_cast<size_t>(k - 1)];
        // A twin of the previous element starts right behind it. If that one sits at (4, 7), this
        // one begins at (4, 8) and uses the full column range from x = 5 on.
        for (int x = after ? previous.first : 0; x < xEnd; ++x) {
            if (static_cast<int64_t>(std::max(ex, x + r.columns)) * std::max(ey, r.rows) > m_block.bestArea)
                break;
            for (int y = after && x == previous.first ? previous.second + 1 : 0; y < yEnd; ++y) {
                const int ex2 = std::max(ex, x + r.columns), ey2 = std::max(ey, y + r.rows);
                if (static_cast<int64_t>(ex2) * ey2 > m_block.bestArea)
                    break;
                Poll();
                if (!Fits(k, x, y))
                    continue;
                // Place, descend, take off again: after the recursion the grid must be as it was
                // before, or the next position would collide with a ghost of this one.
                Stamp(k, x, y, true);
                m_pos[static_cast<size_t>(k)] = {x, y};
                Search(k + 1, ex2, ey2, atLeft || x == 0, atBottom || y == 0);
                Stamp(k, x, y, false);
            }
        }
    }

    void Pack()
    {
        const int c = m_cell;
        const auto centreOf = [c](int start, int cells) {
            return static_cast<int64_t>(c) * (start + cells / 2) + (cells % 2 == 0 ? c / 2 : 0);
        };
        const int64_t cx = centreOf(0, m_block.bestWidth), cy = centreOf(0, m_block.bestHeight);
        for (size_t i = 0; i < m_block.elements.size(); ++i) {
            COptElement& e = m_block.elements[i];
            e.column = m_best[i].first;
            e.row = m_best[i].second;
            e.SetOffset(static_cast<int>(centreOf(e.column, e.raster.columns) - cx),
                        static_cast<int>(centreOf(e.row, e.raster.rows) - cy));
        }
        // The mark makes Run lay the cluster out straight only, without turned or mixed arrays;
        // BuildClusters already goes through the rotations of the elements.
        m_block.packed = true;
        m_block.SetRectFromElements();
    }

    COptBlock& m_block;
    COptClusterCache* m_cache;
    int m_cell = 0;
    std::array<tagGridRow, kGridCells> m_grid{};
    std::vector<tagCells> m_cells;
    std::vector<std::pair<int, int>> m_pos, m_best;
    std::vector<bool> m_sameAsPrevious;
    uint32_t m_tries = 0;
};

}  // namespace

bool ClusterBlock(COptBlock& block, COptClusterCache* cache) { return CClusterSearch(block, cache).Run(); }

// Decides whether a clustered block may also be arranged by its enclosing circle, and stores that
// radius. It reads the block's rectangle and the elements' offsets, so ClusterBlock must have
// succeeded first.
void TestCircularCluster(COptBlock& block)
{
    CZandroPolyList list;
    // The unsized polygons are used, because HexArrangement adds the spacing between circles
    // itself.
    for (const COptElement& e : block.elements)
        if (const CZandroPoly* p = e.GetPolygon())
            list.Add(const_cast<CZandroPoly*>(p));
    const int r = list.IsEmpty() ? 0 : list.FindMinCircle();
    // The list does not own the elements' polygons.
    while (list.Pop()) {
    }
    const double area = static_cast<double>(block.rect.Width()) * block.rect.Height();
    block.circular = 3.141592653589793 * r * r > area;
    block.radius = block.circular ? r : 0;
}

// ------------------------------------------------------------------ arrangements

int COptSR::GetPositionCount() const
{
    // Multiplied in 64 bits and then cut to the int range, so huge step counts cannot turn
    // negative.
    int64_t n = static_cast<int64_t>(first.nx) * first.ny;
    if (twoArrays)
        n += static_cast<int64_t>(second.nx) * second.ny;
    return static_cast<int>(std::clamp<int64_t>(n, 0, INT32_MAX));
}

int COptSR::GetImageCount() const
{
    const int64_t n = static_cast<int64_t>(GetPositionCount()) * (block ? static_cast<int64_t>(block->elements.size()) : 0);
    return static_cast<int>(std::min<int64_t>(n, INT32_MAX));
}

std::string COptSR::GetLabel() const
{
    char text[64];
    if (twoArrays)
        std::snprintf(text, sizeof text, "%dx%d_%dx%d", first.nx, first.ny, second.nx, second.ny);
    else
        std::snprintf(text, sizeof text, "%dx%d", first.nx, first.ny);
    return text;
}

// The order of the result list: higher utilization first, then one array before two, mixed before
// staggered, and finally more columns in the first array. Full equality gives false both ways, so
// Run keeps the earlier candidate.
bool COptSR::IsBetterThan(const COptSR& o) const
{
    if (utilization != o.utilization)
        return utilization > o.utilization;
    if (twoArrays != o.twoArrays)
        return !twoArrays;
    if (twoArrays && mixed != o.mixed)
        return mixed;
    return first.nx > o.first.nx;
}

namespace {

// The rotation is left out on purpose of the comparison's callers: SameAs passes it to
// BlocksEquivalent, where symmetric shapes can match although their angles differ.
bool SameSteps(const tagOptArray& a, const tagOptArray& b)
{
    return a.x0 == b.x0 && a.y0 == b.y0 && a.dx == b.dx && a.dy == b.dy && a.nx == b.nx && a.ny == b.ny;
}

}  // namespace

// Arrangements are the same when they would put the same shapes at the same steps, even if they
// come from different blocks. Without a block on either side the answer is false.
bool COptSR::SameAs(const COptSR& o) const
{
    if (!SameSteps(first, o.first) || !block || !o.block)
        return false;
    if (!BlocksEquivalent(*block, first.rotation, *o.block, o.first.rotation))
        return false;
    if (twoArrays != o.twoArrays)
        return false;
    if (!twoArrays)
        return true;
    return mixed == o.mixed && SameSteps(second, o.second) &&
           BlocksEquivalent(*block, second.rotation, *o.block, o.second.rotation);
}

namespace {

// Where the panel's own corner lies against the arrangement's origin shift.
TPt<int> PanelCorrection(CPanelData& panel, CLayerTable* design)
{
    TRct<int> r;
    // With a border in use, its extents replace the nominal panel rectangle, provided that there
    // is a design and an outline can be made.
    if (design && panel.useBorder) {
        const std::unique_ptr<CPolygon> outline = panel.GetPanelOutline(design);
        r = outline ? outline->GetExtents() : panel.GetPanelRect();
    } else {
        r = panel.GetPanelRect();
    }
    TPt<int> shift(0, 0);
    switch (panel.origin) {
    case kPanelCenter: shift = TPt<int>(panel.sizeX / -2, panel.sizeY / -2); break;
    case kPanelLowerRight: shift = TPt<int>(-panel.sizeX, 0); break;
    case kPanelUpperLeft: shift = TPt<int>(0, -panel.sizeY); break;
    case kPanelUpperRight: shift = TPt<int>(-panel.sizeX, -panel.sizeY); break;
    default: break;
    }
    // Zero when the panel lies where its origin setting puts it. For a panel 1000 wide with a
    // central origin the expected left side is -500; a border starting at -480 moves the locations
    // by 20.
    return TPt<int>(r.x1 - shift.x, r.y1 - shift.y);
}

void PlaceBlock(const COptBlock& block, const TPt<int>& at, int rotation, const TPt<int>& correction)
{
    for (const COptElement& e : block.elements) {
        CPanelImage* image = e.Shape().image;
        if (!image)
            continue;
        TPt<int> offset(e.OffsetX(), e.OffsetY());
        // The element's offset turns with the block, about the block's centre, and the element's
        // own angle then adds to the block's.
        offset.Rotate(rotation);
        int a = rotation + e.Rotation();
        // Folds into 1 to 360000, so 450000 becomes 90000 while exactly 360000 stays. The
        // alignment is added afterwards and can take the written angle below zero.
        if (a > 360000)
            a = (a - 360001) % 360000 + 1;
        image->Layout.AddManualLocation(offset + at + correction, a + e.Shape().alignment, image->LayerMap.IsFlipped());
    }
}

void PlaceColumn(const COptBlock& block, int x, const tagOptArray& a, const TPt<int>& correction)
{
    for (int j = 0; j < a.ny; ++j)
        PlaceBlock(block, TPt<int>(x, a.y0 + j * a.dy), a.rotation, correction);
}

void PlaceArray(const COptBlock& block, const tagOptArray& a, const TPt<int>& correction)
{
    for (int i = 0; i < a.nx; ++i)
        PlaceColumn(block, a.x0 + i * a.dx, a, correction);
}

}  // namespace

// Replaces the locations of the block's images by this arrangement. Images outside the block keep
// theirs, and without a block nothing is touched.
void COptSR::Apply(CPanelData& panel, CLayerTable* design) const
{
    if (!block)
        return;
    // The old locations are cleared in a pass of their own. An image with a ratio above 1 occurs
    // in several elements, and clearing it while placing would remove locations just written.
    for (const COptElement& e : block->elements)
        if (e.Shape().image)
            e.Shape().image->Layout.FreeLocations();
    const TPt<int> c = PanelCorrection(panel, design);
    if (!twoArrays) {
        PlaceArray(*block, first, c);
        return;
    }
    if (!mixed) {
        PlaceArray(*block, first, c);
        PlaceArray(*block, second, c);
        return;
    }
    // Mixed columns are interleaved from left to right with the more numerous kind outside. With 5
    // columns of A and 2 of B the result is A A B A B A A. Just A's x0 is used; B's columns follow
    // from the running x.
    const tagOptArray& a = first.nx >= second.nx ? first : second;
    const tagOptArray& b = first.nx >= second.nx ? second : first;
    int x = a.x0, placed = 0;
    for (int i = 0; i < (a.nx - b.nx) / 2; ++i, ++placed) {
        PlaceColumn(*block, x, a, c);
        x += a.dx;
    }
    // The distance between the centres of neighbouring A and B columns: half of each width plus
    // one spacing, which is the mean of the two steps.
    const int pair = (a.dx + b.dx) / 2;
    for (int i = 0; i < b.nx; ++i) {
        if (placed < a.nx) {
            PlaceColumn(*block, x, a, c);
            ++placed;
        }
        PlaceColumn(*block, x + pair, b, c);
        x += 2 * pair;
    }
    for (; placed < a.nx; ++placed) {
        PlaceColumn(*block, x, a, c);
        x += a.dx;
    }
}

// Parameters come from the design file: the arithmetic runs in 64 bits and the stored values are
// cut to the 32-bit range.
namespace {

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Nothing, or a box no wider and no higher than the optimizer measures.
bool Measurable(const TRct<int>& box)
{
    return box.IsEmpty() || (static_cast<int64_t>(box.x2) - box.x1 <= kMaxOptImageExtent &&
                             static_cast<int64_t>(box.y2) - box.y1 <= kMaxOptImageExtent);
}

}  // namespace

// Fits as many blocks as possible into the usable area u and centres them; o is the area's lower
// left corner. Each count follows from n widths and n - 1 spacings: with 1000 usable, width 300
// and spacing 20, (1000 + 20) / 320 gives 3.
tagOptArray CPanelOptimizer::StraightArray(const COptBlock& block, int rotation, const TPt<int>& u, const TPt<int>& o,
                                           int spacing)
{
    int64_t w = block.Width(), h = block.Height();
    if (rotation == 90000)
        std::swap(w, h);
    const int64_t s = spacing;
    const int64_t dx = s + w, dy = s + h;
    // A step of 0 or less places nothing.
    const int64_t nx = dx > 0 ? std::max<int64_t>(0, (u.x + s) / dx) : 0;
    const int64_t ny = dy > 0 ? std::max<int64_t>(0, (u.y + s) / dy) : 0;
    tagOptArray a;
    a.rotation = rotation;
    a.dx = Clamp32(dx);
    a.dy = Clamp32(dy);
    a.nx = Clamp32(nx);
    a.ny = Clamp32(ny);
    // The centre of the first block. In the example above three blocks take 940, the 60 left over
    // is split, and x0 is 30 + 150 = 180 from the area's corner.
    a.x0 = Clamp32((u.x - s * (nx - 1) - w * nx) / 2 + w / 2 + o.x);
    a.y0 = Clamp32((u.y - s * (ny - 1) - h * ny) / 2 + h / 2 + o.y);
    return a;
}

// Staggers two equal arrays of circles, the second shifted by half a step both ways, so that its
// rows lie in the gaps of the first. It fills both arrays of sr, or returns false and leaves sr
// alone when radius and spacing give no usable step.
bool CPanelOptimizer::HexArrangement(COptSR& sr, const TPt<int>& u, const TPt<int>& o, int spacing)
{
    const int64_t r = sr.block->radius, s = spacing;
    const int64_t d = 2 * r + s;
    // The height of a triangle of touching circles, spacing included. For radius 100 and spacing
    // 20 the centres are 220 apart and the rows 191, so one array's own rows repeat every 382.
    const double g2 = std::pow(2.0 * r + s, 2) - std::pow(0.5 * s + r, 2);
    if (d <= 0 || !(g2 > 0.0) || !std::isfinite(g2))
        return false;
    const int64_t dy = 2 * static_cast<int64_t>(std::llround(std::sqrt(g2)));
    if (dy <= 0)
        return false;
    const int64_t hx = d / 2, hy = dy / 2;
    const int64_t nx1 = std::max<int64_t>(0, (u.x - 2 * r) / d + 1), ny1 = std::max<int64_t>(0, (u.y - 2 * r) / dy + 1);
    const int64_t nx2 = std::max<int64_t>(0, (u.x - 2 * r - hx) / d + 1);
    const int64_t ny2 = std::max<int64_t>(0, (u.y - 2 * r - hy) / dy + 1);
    // If the second array has as many columns as the first, it sticks out by half a step, and that
    // must be part of the width being centred. With one column less it stays within the first. The
    // rows below work the same way.
    const int64_t x0 = (u.x - (d * (nx1 - 1) + 2 * r + (nx1 == nx2 ? hx : 0))) / 2 + o.x + r;
    const int64_t y0 = (u.y - (dy * (ny1 - 1) + 2 * r + (ny1 == ny2 ? hy : 0))) / 2 + o.y + r;
    sr.first = tagOptArray{Clamp32(x0), Clamp32(y0), Clamp32(d), Clamp32(dy), Clamp32(nx1), Clamp32(ny1), 0};
    sr.second = tagOptArray{Clamp32(x0 + hx), Clamp32(y0 + hy), Clamp32(d), Clamp32(dy), Clamp32(nx2), Clamp32(ny2), 0};
    sr.twoArrays = true;
    sr.mixed = false;
    return true;
}

// Looks for a number of upright and turned columns side by side that holds more blocks than either
// orientation alone. It returns false when no such mix wins, since the straight and turned
// arrangements are tried separately.
bool CPanelOptimizer::MixedArrangement(COptSR& sr, const TPt<int>& u, const TPt<int>& o, int spacing)
{
    tagOptArray a = StraightArray(*sr.block, 0, u, o, spacing);
    tagOptArray b = StraightArray(*sr.block, 90000, u, o, spacing);
    int64_t w = sr.block->Width(), h = sr.block->Height();
    const int64_t s = spacing;
    const int64_t cA = static_cast<int64_t>(a.nx) * a.ny, cB = static_cast<int64_t>(b.nx) * b.ny;
    const int kB = b.nx;
    int64_t best;
    // The better pure orientation sets the mark to beat, and the other starts with no columns.
    if (cA < cB) {
        a.nx = 0;
        best = cB;
    } else {
        b.nx = 0;
        best = cA;
    }
    const int64_t nyA = a.ny, nyB = b.ny;
    // Tries i turned columns, each h wide, and fills the rest with upright ones. Example without
    // spacing: a block of 300 by 200 in 1100 by 600 gives 9 upright or 10 turned; one turned
    // column leaves 900 for three upright ones, 2 + 9 = 11.
    for (int i = 1; i < kB && w + s > 0; ++i) {
        const int64_t rest = u.x - i * h - (i - 1) * s;
        const int64_t m = std::max<int64_t>(0, rest / (w + s));
        const int64_t total = i * nyB + m * nyA;
        if (total > best) {
            a.nx = Clamp32(m);
            b.nx = i;
            best = total;
        }
    }
    if (a.nx == 0) {
        a = b;
        b.nx = 0;
    }
    if (a.nx == 0 || b.nx == 0)
        return false;
    // The array with more columns goes first, as Apply starts from its x0. The widths must be
    // exchanged with it, or the centring below would use the wrong ones.
    if (a.nx < b.nx) {
        std::swap(a, b);
        std::swap(w, h);
    }
    // w is the block's width in A's orientation, h in B's.
    a.x0 = Clamp32((u.x - s * (static_cast<int64_t>(a.nx) + b.nx - 1) - h * b.nx - w * a.nx) / 2 + w / 2 + o.x);
    sr.first = a;
    sr.second = b;
    sr.twoArrays = true;
    sr.mixed = true;
    return true;
}

// ------------------------------------------------------------------ the run

CPanelOptimizer::CPanelOptimizer(const tagPANELOPTPARMS* parms, CPanelImageList* images, int width, int height,
                                 int origin)
    : m_parms(parms), m_images(images), m_width(width), m_height(height), m_origin(origin)
{}

CPanelOptimizer::~CPanelOptimizer() { Clear(); }

void CPanelOptimizer::Clear()
{
    // Results point into the blocks and therefore go first.
    m_results.clear();
    m_blocks.clear();
    m_instances.clear();
    m_staticArea = 0.0;
    m_combinations = 0;
}

// Makes a block of one instance centred on the origin. The rotation is part of the element, so a
// quarter turn shows up in the block's width and height. Spacing stays 0 because the arrays add it
// between blocks.
void CPanelOptimizer::AddSingleBlock(const COptShape& shape, int rotation)
{
    auto block = std::make_unique<COptBlock>();
    block->elements.emplace_back(shape, rotation, 0);
    const TRct<int> e = block->elements[0].GetExtents();
    const int w = e.Width(), h = e.Height();
    block->rect = TRct<int>(-w / 2, -h / 2, -w / 2 + w, -h / 2 + h);
    if (shape.kind == OPTSHAPE_CIRCLE) {
        block->circular = true;
        block->radius = shape.Radius();
    }
    m_blocks.push_back(std::move(block));
}

// Builds up to two blocks of an L and its half-turned twin, hooked into each other to save room:
// one above the other if two legs fit side by side in the width, one beside the other if two bases
// fit in the height.
void CPanelOptimizer::AddLPairs(const COptShape& shape)
{
    const int s = m_parms->imageSpacing;
    const int w = shape.Width(), h = shape.Height(), leg = shape.LegWidth(), step = shape.StepHeight();
    if (s + 2 * leg <= w) {
        auto block = std::make_unique<COptBlock>();
        // The pair is two heights less the shared step, plus the spacing. With height 90, step 50
        // and spacing 10 it is 140 high, and the centres lie 25 below and above the middle.
        const int e = (s + 2 * h - step) / 2 - h / 2;
        block->elements.emplace_back(shape, 0, 0);
        block->elements.emplace_back(shape, 180000, 0);
        block->elements[0].SetOffset(0, -e);
        block->elements[1].SetOffset(0, e);
        block->SetRectFromElements();
        m_blocks.push_back(std::move(block));
    }
    if (s + 2 * (h - step) <= h) {
        auto block = std::make_unique<COptBlock>();
        const bool left = shape.LeftTaller();
        // Here one whole width, one leg and the spacing make up the pair: with width 100, leg 30
        // and spacing 10 it is 140 wide and the centres lie 20 to either side.
        const int c = (s + leg + w) / 2 - w / 2;
        // The taller part has to be on the outside of the pair, so the side it is on decides which
        // of the two is turned.
        block->elements.emplace_back(shape, left ? 0 : 180000, 0);
        block->elements.emplace_back(shape, left ? 180000 : 0, 0);
        block->elements[0].SetOffset(-c, 0);
        block->elements[1].SetOffset(c, 0);
        block->SetRectFromElements();
        m_blocks.push_back(std::move(block));
    }
}

// Builds a row, and likewise a column, of U shapes interlocked with a second line of turned ones,
// as long as the usable area allows.
void CPanelOptimizer::AddURows(const COptShape& shape, const TPt<int>& usable)
{
    const int s = m_parms->imageSpacing;
    const int w = shape.Width(), h = shape.Height(), t = shape.BaseThickness();
    // A notch takes in one leg from each of two neighbouring shapes opposite, with a spacing
    // before, between and after them.
    if (shape.NotchWidth() < shape.RightLeg() + shape.LeftLeg() + 3 * s)
        return;
    const int p = s + w;
    if (p <= 0)
        return;
    for (int columns = 0; columns < 2; ++columns) {
        const int room = (columns ? usable.y : usable.x) + s;
        const int n = room / p;
        // The opposite line is shifted by half a step and holds as many shapes as the first only
        // if that half step still fits. With width 300 and spacing 20, 1000 usable gives 3 + 2
        // shapes and 1150 gives 3 + 3.
        const bool extra = room - n * p >= p / 2;
        const int count = extra ? 2 * n : 2 * n - 1;
        const int length = extra ? n * p + p / 2 : n * p;
        if (count < 2)
            continue;
        auto block = std::make_unique<COptBlock>();
        // Half of the block's depth: one full height, the base of the opposite shape and one
        // spacing between leg tip and base.
        const int m = (s + h + t) / 2;
        for (int i = 0; i < count; ++i) {
            const bool base = i < n;
            const int k = base ? i : i - n;
            // The two formulas differ by (w + s) / 2, the half step that brings the legs of one
            // line over the notches of the other.
            const int along = base ? w / 2 - length / 2 + k * (w + s) : s / 2 - length / 2 + w + k * (w + s);
            const int across = base ? h / 2 - m : m - h / 2;
            if (!columns) {
                block->elements.emplace_back(shape, base ? 0 : 180000, 0);
                block->elements.back().SetOffset(along, across);
            } else {
                block->elements.emplace_back(shape, base ? 270000 : 90000, 0);
                block->elements.back().SetOffset(across, along);
            }
        }
        block->SetRectFromElements();
        m_blocks.push_back(std::move(block));
    }
}

void CPanelOptimizer::BuildClusters()
{
    std::vector<std::vector<int>> rotations;
    int64_t combinations = 1;
    for (const auto& shape : m_instances) {
        rotations.push_back(ClusterRotations(*shape));
        // Capped after each factor, so the product cannot overflow and still shows that the limit
        // is exceeded. The check comes before any search is started.
        combinations = std::min<int64_t>(combinations * static_cast<int64_t>(rotations.back().size()),
                                         kMaxOptRotationCombinations + 1);
    }
    if (combinations > kMaxOptRotationCombinations) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "The optimizer would try more than %lld rotation combinations of %d image instances.\n"
                      "Lower the image ratios or optimize fewer images.",
                      static_cast<long long>(kMaxOptRotationCombinations), static_cast<int>(m_instances.size()));
        throw CCommandAbortException(text, "Warning", MSGICON_EXCLAMATION, LOG_WARNING);
    }
    const int s = m_parms->imageSpacing;
    // Shared by all combinations of this call, so turns that lead to equal rasters are searched
    // once.
    COptClusterCache cache;
    std::vector<size_t> index(m_instances.size(), 0);
    for (;;) {
        CheckAbort(true);
        ++m_combinations;
        auto block = std::make_unique<COptBlock>();
        for (size_t i = 0; i < m_instances.size(); ++i)
            block->elements.emplace_back(*m_instances[i], rotations[i][index[i]], s);
        // A combination that cannot be rasterised or placed is skipped, and its block is freed
        // here.
        if (ClusterBlock(*block, &cache)) {
            TestCircularCluster(*block);
            block->SetRectFromElements();
            m_blocks.push_back(std::move(block));
        }
        // The last instance turns fastest.
        size_t k = index.size();
        while (k > 0) {
            --k;
            // The indexes count like an odometer: a wheel that passes its last rotation goes back
            // to 0 and moves the one before it, and when the first wheel wraps the walk is
            // complete. Rotation counts of 2 and 4 give 8 combinations.
            if (++index[k] < rotations[k].size())
                break;
            index[k] = 0;
            if (k == 0)
                return;
        }
        if (index.empty())
            return;
    }
}

void CPanelOptimizer::BuildBlocks(const TPt<int>& usable)
{
    if (m_instances.empty())
        return;
    // With several instances the cluster search handles whatever shapes there are; the blocks made
    // for L and U shapes below apply to a single instance.
    if (m_instances.size() > 1) {
        BuildClusters();
        return;
    }
    const COptShape& shape = *m_instances[0];
    switch (shape.kind) {
    case OPTSHAPE_CIRCLE: AddSingleBlock(shape, 0); break;
    case OPTSHAPE_L:
        AddSingleBlock(shape, 0);
        AddSingleBlock(shape, 90000);
        AddLPairs(shape);
        break;
    case OPTSHAPE_U:
        AddSingleBlock(shape, 0);
        AddSingleBlock(shape, 90000);
        AddURows(shape, usable);
        break;
    // The upright block turned by its array and the turned block laid straight can give the same
    // arrangement; Run drops the repeated one through SameAs.
    default:
        AddSingleBlock(shape, 0);
        AddSingleBlock(shape, 90000);
        break;
    }
}

// Utilization is a whole percentage of the entire panel, margins included, and counts the images
// that stay where they are. With a block area of 300 at 12 positions, a static area of 400 and a
// panel of 10000 it is 40.
void CPanelOptimizer::Score(COptSR& sr) const
{
    double area = 0.0;
    for (const COptElement& e : sr.block->elements)
        if (e.Shape().image)
            area += e.Shape().image->GetArea();
    const double panel = static_cast<double>(m_width) * m_height;
    sr.utilization = panel > 0.0 ? OptNearest((area * sr.GetPositionCount() + m_staticArea) * 100.0 / panel) : 0;
}

// Returns the number of arrangements found, best first in the result list. Earlier results are
// discarded even if it then ends at once for missing parameters or images.
int CPanelOptimizer::Run()
{
    Clear();
    if (!m_parms || !m_images)
        return 0;
    for (const auto& image : *m_images) {
        // Hidden images lose their blocks at regeneration: they get neither places nor area.
        if (!image || image->Hidden)
            continue;
        // The anchor is set before extents and outlines are read below. An image that is not
        // optimised adds its area once for each location it already has.
        if (image->Optimize)
            image->SetAnchor(ANCHOR_CENTER);
        else
            m_staticArea += image->GetArea() * static_cast<double>(image->Layout.Locations.size());
    }
    // A ratio of 0 or less counts as one instance, here and in the loop that creates the shapes;
    // the two must agree for the limit to hold.
    int64_t instances = 0;
    for (const auto& image : *m_images)
        if (image && !image->Hidden && image->Optimize)
            instances += std::max(1, image->Ratio);
    if (instances > kMaxOptInstances) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "The optimizer places at most %lld image instances in a block; the ratios ask for %lld.\n"
                      "Lower the image ratios or optimize fewer images.",
                      static_cast<long long>(kMaxOptInstances), static_cast<long long>(instances));
        throw CCommandAbortException(text, "Warning", MSGICON_EXCLAMATION, LOG_WARNING);
    }
    // Sizes are checked for all images before the first shape is analysed, since the shape and
    // block arithmetic runs largely in int.
    for (const auto& image : *m_images) {
        if (!image || image->Hidden || !image->Optimize)
            continue;
        const std::unique_ptr<CPolygon> outline = m_outlines ? m_outlines(*image) : image->GetOutline();
        const TRct<int> outlineBox = outline ? outline->GetExtents() : TRct<int>::Empty();
        if (!Measurable(image->Extents) || !Measurable(outlineBox)) {
            const std::string text = "The image \"" + image->FileName +
                "\" is larger than the optimizer measures (its extents or outline exceed " +
                std::to_string(kMaxOptImageExtent / 100000) + " mm).\nCheck the image's size in the panel.";
            throw CCommandAbortException(text.c_str(), "Warning", MSGICON_EXCLAMATION, LOG_WARNING);
        }
    }
    for (const auto& image : *m_images) {
        if (!image || image->Hidden || !image->Optimize)
            continue;
        for (int i = 0; i < std::max(1, image->Ratio); ++i) {
            CheckAbort(true);
            if (m_outlines) {
                const std::unique_ptr<CPolygon> outline = m_outlines(*image);
                m_instances.push_back(std::make_unique<COptShape>(image.get(), outline.get()));
            } else {
                m_instances.push_back(std::make_unique<COptShape>(image.get()));
            }
        }
    }
    const tagPANELOPTPARMS& p = *m_parms;
    const int64_t w = m_width, h = m_height;
    const TPt<int> usable = p.symmetric
                                ? TPt<int>(Clamp32(w - 2 * static_cast<int64_t>(p.symmetricSpacing)),
                                           Clamp32(h - 2 * static_cast<int64_t>(p.symmetricSpacing)))
                                : TPt<int>(Clamp32(w - p.leftMargin - static_cast<int64_t>(p.rightMargin)),
                                           Clamp32(h - p.bottomMargin - static_cast<int64_t>(p.topMargin)));
    BuildBlocks(usable);

    // The lower left corner of the usable area in the panel's own coordinates. With a central
    // origin, a width of 1000 and a left margin of 50 it is 50 - 500 = -450.
    int64_t sx = p.symmetric ? p.symmetricSpacing : p.leftMargin, sy = p.symmetric ? p.symmetricSpacing : p.bottomMargin;
    switch (m_origin) {
    case kPanelCenter:
        sx += w / -2;
        sy += h / -2;
        break;
    case kPanelLowerRight: sx -= w; break;
    case kPanelUpperLeft: sy -= h; break;
    case kPanelUpperRight:
        sx -= w;
        sy -= h;
        break;
    default: break;
    }
    const TPt<int> start(Clamp32(sx), Clamp32(sy));
    const int s = p.imageSpacing;
    std::vector<std::unique_ptr<COptSR>> candidates;
    // Scores a candidate and keeps it only if its utilization is within the limits asked for, both
    // ends included.
    const auto keep = [&](std::unique_ptr<COptSR> sr) {
        Score(*sr);
        if (sr->utilization >= p.minUtilization && sr->utilization <= p.maxUtilization)
            candidates.push_back(std::move(sr));
    };
    for (const auto& block : m_blocks) {
        CheckAbort(true);
        if (block->circular) {
            auto sr = std::make_unique<COptSR>(block.get());
            if (HexArrangement(*sr, usable, start, s))
                keep(std::move(sr));
        }
        auto straight = std::make_unique<COptSR>(block.get());
        straight->first = StraightArray(*block, 0, usable, start, s);
        keep(std::move(straight));
        // Turning a block of equal width and height changes no step, so turned and mixed arrays
        // are left out for it.
        if (!block->packed && block->Width() != block->Height()) {
            auto turned = std::make_unique<COptSR>(block.get());
            turned->first = StraightArray(*block, 90000, usable, start, s);
            keep(std::move(turned));
            auto mixed = std::make_unique<COptSR>(block.get());
            if (MixedArrangement(*mixed, usable, start, s))
                keep(std::move(mixed));
        }
    }
    // Takes the best remaining candidate each time, so the results come out ranked. When two
    // arrangements are the same, the one ranked higher is already in the list and the later one is
    // dropped.
    while (!candidates.empty()) {
        size_t best = 0;
        for (size_t i = 1; i < candidates.size(); ++i)
            if (candidates[i]->IsBetterThan(*candidates[best]))
                best = i;
        std::unique_ptr<COptSR> sr = std::move(candidates[best]);
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(best));
        const bool known = std::any_of(m_results.begin(), m_results.end(),
                                       [&](const std::unique_ptr<COptSR>& r) { return r->SameAs(*sr); });
        if (!known)
            m_results.push_back(std::move(sr));
    }
    return static_cast<int>(m_results.size());
}
