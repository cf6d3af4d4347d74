// Polygon lists of whole sets of items: a layer, a window, a selection, a net, a composite set, and
// the derived layer products built on them (free area, margins, text boxes, sized subtractions).
// Large sets go through the band grid so that each flattening sees only nearby items. Every list
// returned is new and owned by the caller; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"
#include "model/Browse.h"

class CDbItem;
class CDbText;
class CLayer;
class CLayerTable;
class CZandroPolyList;

// What the layer builders take of a layer.
struct PolyListMode {
    // 1 only items of the select group, 2 only items outside it, anything else every item.
    uint32_t selectGroup = 0;
    uint32_t unused = 0;
    // Items whose slot flags (bits below 0x1000) or item flags (bits from 0x1000 up) share a bit
    // with the mask are skipped.
    uint32_t exclusion = 0;
    // Items for which this answers true are left out as well.
    bool (*skipItem)(const CDbItem& item) = nullptr;
};

// Items flagged so are left out of the margin and text-box lists.
constexpr uint32_t kItemSkipMarginFlag = 0x40000;
// From this many window-selected items on, the band grid converts them.
constexpr int kWindowBatchItems = 50;

// True for a clear item, and for a flash whose aperture scratches (its negative draw mode) and
// whose graphic holds a clear primitive.
bool IsNegativeItem(const CDbItem* item);

// The largest aperture width and height (NC items: tool size for both) over the layer's items of
// the kinds (codes ending at -1 or 19; a first -1 or 19 means every kind); 0 when none.
TPt<int> GetMaxItemSizes(CLayer& layer, const std::vector<int>& kinds);

// Items of the kinds inside or crossing the window, in slot order; with grow the window is first
// widened by half the largest item size on each side. Hidden items count.
void SelectItemsInWindow(CLayer& layer, const std::vector<int>& kinds, const TRct<int>& window, CDbSelectedList& out,
                         bool grow, const PolyListMode& mode);
// Every item kind of the polygon builders, grown.
void SelectInWindow(CLayer& layer, const TRct<int>& window, CDbSelectedList& out, const PolyListMode& mode);
// Draws, arcs, polygons and text.
void SelectGerberInWindow(CLayer& layer, const TRct<int>& window, CDbSelectedList& out, bool grow,
                          const PolyListMode& mode);
void SelectFlashesInWindow(CLayer& layer, const TRct<int>& window, CDbSelectedList& out, bool grow,
                           const PolyListMode& mode);
// Flashes, draws, arcs, polygons and text, grown.
void SelectFeaturesInWindow(CLayer& layer, const TRct<int>& window, CDbSelectedList& out, const PolyListMode& mode);

// ---- the band grid
// Counts of integer values, hashed into 211 buckets.
class CValueHistogram {
public:
    static constexpr int kBuckets = 211;
    void Add(int value);
    int GetCount(int value) const;
    void Reset();

private:
    struct Entry {
        int value;
        int count;
    };
    std::vector<Entry> m_buckets[kBuckets];
};

// One band of the grid: end-coordinate counts of its draws, the draws that run through it along
// a hatch, and the items that lie wholly inside it.
struct CSwath {
    CValueHistogram first;
    CValueHistogram second;
    std::vector<const CDbItem*> draws;
    std::vector<const CDbItem*> items;
    void Reset();
};

class CSwathGrid {
public:
    // Band width: 0.15 inch.
    static constexpr int kBandWidth = 381000;

    // Bands over the box, aligned to multiples of the band width; the diagonal grid works in the
    // plane turned by 45 degrees.
    CSwathGrid(const TRct<int>& extents, bool diagonal);

    void Reset();
    // Moves items from the front of the list into the bands (or the leftovers) until the list
    // is empty or the first item's sign changes; a round that starts with negative items moves
    // only them, to the leftovers. Returns how many items were taken.
    size_t Distribute(const std::vector<const CDbItem*>& items, size_t first);

    bool IsDiagonal() const { return m_diagonal; }
    const TRct<long long>& GetRect() const { return m_rect; }
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    const CSwath& GetRow(int i) const { return m_rows[static_cast<size_t>(i)]; }
    const CSwath& GetColumn(int i) const { return m_columns[static_cast<size_t>(i)]; }
    const std::vector<const CDbItem*>& GetLeftovers() const { return m_leftovers; }

private:
    void Place(const CDbItem* item);
    void PlaceThroughDraw(const CDbItem* draw);
    TPt<long long> Turn(const TPt<int>& p) const;

    bool m_diagonal = false;
    TRct<long long> m_rect{0, 0, 0, 0};
    std::vector<CSwath> m_rows;
    std::vector<CSwath> m_columns;
    std::vector<const CDbItem*> m_leftovers;
};

// Converts the items band by band into the output, which is left flattened. The list is consumed.
// An angle of 0 or 90 (the layer's dominant draw direction, whole degrees) takes the orthogonal
// grid, any other the diagonal one.
void AddItemsBySwaths(CZandroPolyList& output, std::vector<const CDbItem*>& items, int angle);

// ---- builders
// Every item of the polygon kinds that the mode lets through; batch goes through the band grid.
std::unique_ptr<CZandroPolyList> MakePolyList(CLayer& layer, const PolyListMode& mode, bool batch, int angle);
// The layer without the one item (only the mode's exclusion mask applies).
std::unique_ptr<CZandroPolyList> MakePolyListExcept(CLayer& layer, const CDbItem* except, const PolyListMode& mode,
                                                    bool batch, int angle);
// The window-selected items; with clip cut to the window.
std::unique_ptr<CZandroPolyList> MakeWindowPolyList(CLayer& layer, const TRct<int>& window, bool clip,
                                                    const PolyListMode& mode);
std::unique_ptr<CZandroPolyList> MakeWindowSelectionPolyList(CLayer& layer, const TRct<int>& window,
                                                             const PolyListMode& mode);
class CBoxBuckets;
// The window polygon lists of one layer for many windows while the layer does not change: each
// the same as MakeWindowPolyList(layer, window, false, PolyListMode{}), without a pass over the
// layer per window.
class CLayerWindowPolys {
public:
    explicit CLayerWindowPolys(CLayer& layer);
    ~CLayerWindowPolys();
    CLayerWindowPolys(const CLayerWindowPolys&) = delete;
    CLayerWindowPolys& operator=(const CLayerWindowPolys&) = delete;
    std::unique_ptr<CZandroPolyList> Window(const TRct<int>& window) const;

private:
    TPt<int> m_grow;
    std::vector<const CDbItem*> m_items;  // in slot order
    std::unique_ptr<CBoxBuckets> m_index;
};
// The net's items and the clear items over the net's extents.
std::unique_ptr<CZandroPolyList> MakeNetPolyList(CLayer& layer, uint64_t net);
// The same for many nets in one pass over the layer, a list per net in the order given.
std::vector<std::unique_ptr<CZandroPolyList>> MakeNetPolyLists(CLayer& layer, const std::vector<uint64_t>& nets);
// Every item, text as its box.
std::unique_ptr<CZandroPolyList> MakeTextBoxPolyList(CLayer& layer);
// Items touching the outer rectangle that reach out of the inner one, grown by the distance.
std::unique_ptr<CZandroPolyList> MakeMarginPolyList(CLayer& layer, const TRct<int>& outer, const TRct<int>& inner,
                                                    int distance);
// The layer's stored extents shrunk by 100 less the layer; null when the shrunk extents give no
// polygon.
std::unique_ptr<CZandroPolyList> MakeFreeAreaPolyList(CLayer& layer);
// The list less the layer's text-box list grown by the distance; null for a null or empty list.
std::unique_ptr<CZandroPolyList> SubtractSizedItems(CLayer& layer, const CZandroPolyList* list, int distance);
// Dark composite layers of the set merged, the others subtracted, in table order.
std::unique_ptr<CZandroPolyList> MakeCompositePolyList(CLayerTable& table, int set);
// The items in order; with clearAsDark clear items count as dark (their flags left as they were).
std::unique_ptr<CZandroPolyList> ItemListToPolyList(const std::vector<CDbItem*>& items, bool clearAsDark);
std::unique_ptr<CZandroPolyList> SelectionToPolyList(const CDbSelectedList& selection);
// The item, then the listed items from the first whose slot index is greater than the item's.
std::unique_ptr<CZandroPolyList> MakePolyListWithFollowing(const CDbItem& item, const std::vector<CDbItem*>& items);
// A text's box as one polygon: rotated with the text when it is not a multiple of 90 degrees.
void AddTextBoxPoly(CZandroPolyList& list, const CDbText& text);
