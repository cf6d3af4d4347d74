/*
 * Turns the items of a layer, or a chosen part of them, into flattened polygon lists, and collects
 * the items that meet a window. The usual path is that ScanLayer visits live slots, filters pick
 * items, AddItemPolys converts them and a flatten resolves dark against clear. Item order matters,
 * because a clear polygon cuts only what stands before it. Large sets go through AddItemsBySwaths,
 * where CSwathGrid sorts dark items into bands that are flattened separately before a final
 * flatten joins them. The margin, free-area and composite builders then size, merge or subtract
 * whole lists.
 */
#include "fab/LayerPolys.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/Graphic.h"
#include "core/Log.h"
#include "fab/BoxBuckets.h"
#include "fab/ItemPolys.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTextSink.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroThreads.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/TextItem.h"
#include "geom/PointOps.h"

namespace {

// Boolean operations on whole layers.
constexpr int kLayerDepth = 6;

// The kinds the polygon builders take; instances only where asked.
bool IsPolygonKind(int type, bool withInstances)
{
    switch (type) {
    case ITEM_FLASH:
    case ITEM_DRAW:
    case ITEM_ARC:
    case ITEM_POLY:
    case ITEM_TEXT:
    case ITEM_DRILL:
    case ITEM_SLOT:
    case ITEM_DRILLED_CIRCLE:
    case ITEM_DRILLED_TEXT:
    case ITEM_MILL_PATH:
    case ITEM_MILL_CIRCLE:
        return true;
    case ITEM_INSTANCE:
        return withInstances;
    default:
        return false;
    }
}

// One mask covers two sets of flags: its bits inside SLOT_STATE_MASK are compared with the slot's
// state, the remaining bits with the item's own flags. A single match in either set excludes the
// item, and an item flag that shares a bit with the slot states is not looked at.
bool Excluded(const CItemSlot& slot, uint32_t mask)
{
    if (mask == 0)
        return false;
    return (slot.state & SLOT_STATE_MASK & mask) != 0 || (slot.item->GetFlags() & ~SLOT_STATE_MASK & mask) != 0;
}

// Mode 1 passes selected slots, mode 2 unselected ones, and every other value passes both.
bool PassesSelectGroup(const CItemSlot& slot, uint32_t mode)
{
    const bool inGroup = (slot.state & SLOT_SELECTED) != 0;
    if (mode == 1)
        return inGroup;
    if (mode == 2)
        return !inGroup;
    return true;
}

// Walks the live items of the layer in slot order, hidden ones included.
template <class Visit>
void ScanLayer(const CLayer& layer, uint32_t exclusion, Visit&& visit)
{
    // The count is read once, so slots appended by a visitor are not visited. Visitors may use
    // slot.item without a check, since dead and empty slots are dropped here.
    const int64_t count = layer.GetSlotCount();
    for (int64_t i = 0; i < count; ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem() || Excluded(*slot, exclusion))
            continue;
        visit(*slot);
    }
}

// A kind list ends at -1 or ITEM_LIST_END and whatever follows is ignored: {1, 2, -1, 5} accepts 1
// and 2 but not 5. An empty list, or one that starts with an end mark, accepts every item kind
// code.
bool KindWanted(const std::vector<int>& kinds, int type)
{
    if (kinds.empty() || kinds.front() == -1 || kinds.front() == ITEM_LIST_END)
        return IsItemKindCode(type);
    for (int k : kinds) {
        if (k == -1 || k == ITEM_LIST_END)
            break;
        if (k == type)
            return true;
    }
    return false;
}

// Takes the list over and hands the same one back; it must not be null. An empty list skips the
// flatten.
std::unique_ptr<CZandroPolyList> Flattened(std::unique_ptr<CZandroPolyList> list)
{
    if (!list->IsEmpty())
        list->FlattenBXData();
    return list;
}

// Wraps the raw pointer that the library's boolean and sizing calls return, so the caller's
// ownership is explicit. A null result stays null.
std::unique_ptr<CZandroPolyList> Owned(CZandroPolyList* list) { return std::unique_ptr<CZandroPolyList>(list); }

// Edges count, so a box ending at x 10 touches one starting at x 10. An empty box touches nothing,
// which callers rely on when no extents were gathered.
bool Touches(const TRct<int>& a, const TRct<int>& b)
{
    return !a.IsEmpty() && !b.IsEmpty() && a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

}  // namespace

// Tells whether an item can erase what lies before it, which decides how the band grid splits the
// items. Besides clear items this holds for a flash whose aperture is in scratch draw mode and has
// at least one primitive with exposure 0, since such a shape may cut into earlier items too.
bool IsNegativeItem(const CDbItem* item)
{
    if (!item)
        return false;
    if (item->IsClear())
        return true;
    if (item->GetType() != ITEM_FLASH)
        return false;
    CAperture* aperture = static_cast<const CDbFlash*>(item)->GetItemAperture();
    if (!aperture || aperture->GetNegDrawMode() != AP_DRAW_SCRATCH)
        return false;
    const CGraphic* graphic = aperture->GetGraphic();
    if (!graphic)
        return false;
    for (const tagADPRIM* p = graphic->Head(); p; p = p->next) {
        // HasExposure has to be tested first, as only primitives that have an exposure may be read
        // as tagADPOLARITY.
        if (p->HasExposure() && static_cast<const tagADPOLARITY*>(p)->exposure == 0)
            return true;
    }
    return false;
}

// The largest width and the largest height are tracked separately and may come from different
// items: 30 by 10 and 20 by 40 give (30, 40). NC items count their width both ways, others the
// size of their aperture, and an item with a negative D-code or no aperture adds nothing.
TPt<int> GetMaxItemSizes(CLayer& layer, const std::vector<int>& kinds)
{
    TPt<int> size(0, 0);
    ScanLayer(layer, 0, [&](const CItemSlot& slot) {
        const CDbItem* item = slot.item;
        if (!KindWanted(kinds, item->GetType()))
            return;
        if (item->IsNC()) {
            const int w = item->GetWidth();
            size.x = std::max(size.x, w);
            size.y = std::max(size.y, w);
        } else if (item->GetDCodeValue() >= 0) {
            if (CAperture* ap = item->GetAperture(item->GetDCodeValue())) {
                size.x = std::max(size.x, ap->GetWidth());
                size.y = std::max(size.y, ap->GetHeight());
            }
        }
    });
    return size;
}

// Appends to the output without clearing it, in slot order. Of the mode only the exclusion mask is
// used here; the select group is left to MakeWindowSelectionPolyList.
void SelectItemsInWindow(CLayer& layer, const std::vector<int>& kinds, const TRct<int>& window, CDbSelectedList& out,
                         bool grow, const PolyListMode& mode)
{
    TRct<int> r = window;
    r.Normalize();
    if (grow) {
        const TPt<int> size = GetMaxItemSizes(layer, kinds);
        // The window grows on every side by half the largest item size: x from 0 to 100 with a
        // size of 30 becomes -15 to 115. The sums run in 64 bits and are clamped, so a window near
        // the int limits does not wrap around.
        const auto sat = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
        r = TRct<int>(sat(1LL * r.x1 - size.x / 2), sat(1LL * r.y1 - size.y / 2), sat(1LL * r.x2 + size.x / 2),
                      sat(1LL * r.y2 + size.y / 2));
    }
    ScanLayer(layer, mode.exclusion, [&](CItemSlot& slot) {
        if (!KindWanted(kinds, slot.item->GetType()))
            return;
        // The box comparison comes first because it is cheap and spares most distant items the
        // exact hit test.
        if (!Touches(slot.item->GetExtents(), r) || !slot.item->HitTestRect(r, true))
            return;
        // The entry points at the layer's own slot, so the selection is usable only as long as
        // that slot exists.
        out.push_back(CDbSelectedItem{0, &slot});
    });
}

void SelectInWindow(CLayer& layer, const TRct<int>& window, CDbSelectedList& out, const PolyListMode& mode)
{
    SelectItemsInWindow(layer, {1, 2, 3, 4, 5, 6, 7, 13, 14, 15, 16, -1}, window, out, true, mode);
}

void SelectGerberInWindow(CLayer& layer, const TRct<int>& window, CDbSelectedList& out, bool grow,
                          const PolyListMode& mode)
{
    SelectItemsInWindow(layer, {ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT, -1}, window, out, grow, mode);
}

void SelectFlashesInWindow(CLayer& layer, const TRct<int>& window, CDbSelectedList& out, bool grow,
                           const PolyListMode& mode)
{
    SelectItemsInWindow(layer, {ITEM_FLASH, -1}, window, out, grow, mode);
}

void SelectFeaturesInWindow(CLayer& layer, const TRct<int>& window, CDbSelectedList& out, const PolyListMode& mode)
{
    SelectItemsInWindow(layer, {ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT, -1}, window, out, true, mode);
}

// ---- the band grid

void CValueHistogram::Add(int value)
{
    // The cast to unsigned gives negative coordinates a valid bucket index. GetCount has to pick
    // the bucket in the same way, or it would miss what was added here.
    auto& bucket = m_buckets[static_cast<unsigned>(value) % kBuckets];
    for (Entry& e : bucket) {
        if (e.value == value) {
            ++e.count;
            return;
        }
    }
    bucket.push_back({value, 1});
}

int CValueHistogram::GetCount(int value) const
{
    for (const Entry& e : m_buckets[static_cast<unsigned>(value) % kBuckets]) {
        if (e.value == value)
            return e.count;
    }
    return 0;
}

void CValueHistogram::Reset()
{
    for (auto& b : m_buckets)
        b.clear();
}

void CSwath::Reset()
{
    first.Reset();
    second.Reset();
    draws.clear();
    items.clear();
}

// Lays rows and columns of equal width over the extents, or over their box turned by 45 degrees.
// The bands only group the work: an item that fits in none of them becomes a leftover and is still
// converted.
CSwathGrid::CSwathGrid(const TRct<int>& extents, bool diagonal) : m_diagonal(diagonal)
{
    long long minX = extents.x1, minY = extents.y1, maxX = extents.x2, maxY = extents.y2;
    if (diagonal) {
        // The box of the extents turned by 45 degrees.
        const TPt<long long> a = Turn({extents.x1, extents.y2}), b = Turn({extents.x2, extents.y1});
        const TPt<long long> c = Turn({extents.x1, extents.y1}), d = Turn({extents.x2, extents.y2});
        minX = std::min(a.x, b.x);
        maxX = std::max(a.x, b.x);
        minY = std::min(c.y, d.y);
        maxY = std::max(c.y, d.y);
    }
    // Both ends are cut to a multiple of the band width and moved out by half a band, so
    // coordinates on a multiple fall mid-band instead of on a border. The extra band in the counts
    // below covers a far edge beyond the rounded end: if the width were 1000, x from 2300 to 5800
    // would give 1500 to 5500 and five columns, reaching 6500.
    const long long s = kBandWidth;
    m_rect =
        TRct<long long>(s * (minX / s) - s / 2, s * (minY / s) - s / 2, s * (maxX / s) + s / 2, s * (maxY / s) + s / 2);
    m_rows.resize(static_cast<size_t>((m_rect.y2 - m_rect.y1) / s + 1));
    m_columns.resize(static_cast<size_t>((m_rect.x2 - m_rect.x1) / s + 1));
}

// The rotation itself works on int coordinates; the result is widened so that the band arithmetic
// can run in 64 bits.
TPt<long long> CSwathGrid::Turn(const TPt<int>& p) const
{
    TPt<int> t = p;
    t.Rotate(45000);
    return {t.x, t.y};
}

// Empties the bands for the next run of items but keeps their number and position, which depend
// only on the extents given at construction.
void CSwathGrid::Reset()
{
    for (auto& r : m_rows)
        r.Reset();
    for (auto& c : m_columns)
        c.Reset();
    m_leftovers.clear();
}

// Takes one run of equal polarity starting at first and returns its length, which is above 0 while
// items remain, so the caller's loop ends. Dark, dark, clear, dark is handed out as 2, 1 and 1.
// Runs must not be mixed, since sorting into bands changes the order and a clear item would then
// cut the wrong items.
size_t CSwathGrid::Distribute(const std::vector<const CDbItem*>& items, size_t first)
{
    size_t i = first;
    while (i < items.size() && IsNegativeItem(items[i]))
        m_leftovers.push_back(items[i++]);
    if (i > first)
        return i - first;
    while (i < items.size() && !IsNegativeItem(items[i]))
        Place(items[i++]);
    return i - first;
}

// Files a dark item under a band that holds its whole box, band borders included. Upright grids
// stop at the first match, testing the row before the column of the same index. Diagonal grids go
// on, so an item may land in several bands; being dark, the repeated area vanishes in the final
// flatten.
void CSwathGrid::Place(const CDbItem* item)
{
    const TRct<int> e = item->GetExtents();
    TRct<long long> box(e.x1, e.y1, e.x2, e.y2);
    if (m_diagonal) {
        const TPt<long long> a = Turn({e.x1, e.y1}), b = Turn({e.x2, e.y2});
        box = TRct<long long>(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    }
    const bool isDraw = item->GetType() == ITEM_DRAW;
    const TLine<int> seg = isDraw ? item->GetSegment() : TLine<int>();
    const long long s = kBandWidth;
    const int rows = GetRowCount(), cols = GetColumnCount();
    bool placed = false;
    for (int i = 0; i < std::max(rows, cols); ++i) {
        CSwath* band = nullptr;
        bool isRow = false;
        if (i < rows && m_rect.y1 + i * s <= box.y1 && box.y2 <= m_rect.y1 + (i + 1) * s) {
            band = &m_rows[static_cast<size_t>(i)];
            isRow = true;
        } else if (i < cols && m_rect.x1 + i * s <= box.x1 && box.x2 <= m_rect.x1 + (i + 1) * s) {
            band = &m_columns[static_cast<size_t>(i)];
        }
        if (!band)
            continue;
        band->items.push_back(item);
        placed = true;
        // Counts how many draw ends in this band share a coordinate, for PlaceThroughDraw. A row
        // counts x and a column y, both in the first histogram; a diagonal band keeps x in the
        // first and y in the second. The values are those of the segment before turning.
        if (isDraw) {
            if (m_diagonal) {
                band->first.Add(seg.p1.x);
                band->first.Add(seg.p2.x);
                band->second.Add(seg.p1.y);
                band->second.Add(seg.p2.y);
            } else if (isRow) {
                band->first.Add(seg.p1.x);
                band->first.Add(seg.p2.x);
            } else {
                band->first.Add(seg.p1.y);
                band->first.Add(seg.p2.y);
            }
        }
        if (!m_diagonal)
            break;
    }
    if (!placed)
        m_leftovers.push_back(item);
    // Runs after the filing above, so the draw's own ends are already counted in its band.
    if (isDraw)
        PlaceThroughDraw(item);
}

// Adds a vertical draw to the rows it crosses, and a horizontal one to the columns, where many
// draw ends lie on its line, so that the band's flatten can absorb them into it. Slanted draws are
// left out. The counts grow while items are placed, so only ends of this draw and of earlier ones
// in the run matter.
void CSwathGrid::PlaceThroughDraw(const CDbItem* draw)
{
    const TLine<int> seg = draw->GetSegment();
    const long long s = kBandWidth;
    TPt<long long> a(seg.p1.x, seg.p1.y), b(seg.p2.x, seg.p2.y);
    if (m_diagonal) {
        a = Turn(seg.p1);
        b = Turn(seg.p2);
    }
    // The direction is tested on the segment as drawn, matching the histogram values, while the
    // reach across the bands uses the turned points of a diagonal grid.
    if (seg.p1.x == seg.p2.x) {
        const long long lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
        for (int i = 0; i < GetRowCount(); ++i) {
            const long long bandLo = m_rect.y1 + i * s, bandHi = bandLo + s;
            CSwath& row = m_rows[static_cast<size_t>(i)];
            // More than 4 means at least five ends on this x. Each vertical draw lying in the row
            // adds two, so at x 500 the first two such draws reach 4 and the third, with 6, is the
            // first to be added.
            if (lo <= bandHi && bandLo <= hi && row.first.GetCount(seg.p1.x) > 4)
                row.draws.push_back(draw);
        }
    } else if (seg.p1.y == seg.p2.y && !m_columns.empty()) {
        const long long lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
        for (int i = 0; i < GetColumnCount(); ++i) {
            const long long bandLo = m_rect.x1 + i * s, bandHi = bandLo + s;
            CSwath& col = m_columns[static_cast<size_t>(i)];
            // In a diagonal grid the y values are in the second histogram, in an upright one the
            // columns keep them in the first.
            const CValueHistogram& counts = m_diagonal ? col.second : col.first;
            if (lo <= bandHi && bandLo <= hi && counts.GetCount(seg.p1.y) > 4)
                col.draws.push_back(draw);
        }
    }
}

// Converts the items band by band into the output and flattens it. The item vector is used up: it
// is empty on return.
void AddItemsBySwaths(CZandroPolyList& output, std::vector<const CDbItem*>& items, int angle)
{
    if (items.empty()) {
        output.FlattenBXData();
        return;
    }
    TRct<int> extents = TRct<int>::Empty();
    for (const CDbItem* item : items)
        extents.Cover(item->GetExtents());
    // Angles 0 and 90 use upright bands; any other angle uses the grid turned by 45 degrees,
    // whatever its exact value.
    CSwathGrid grid(extents, angle != 0 && angle != 90);

    // The items become polygons here, one band after another; each band then flattens on its
    // own, on the polygon library's threads, and the bands join the output in their order, so
    // the output is the same on any number of threads.
    std::vector<std::unique_ptr<CZandroPolyList>> works;
    const auto addBand = [&](const std::vector<const CDbItem*>& draws, const std::vector<const CDbItem*>& its) {
        // A band with through draws alone can be skipped, because each of those draws is also
        // filed as an item of a band or as a leftover.
        if (its.empty())
            return;
        auto work = std::make_unique<CZandroPolyList>();
        for (const CDbItem* d : draws)
            AddItemPolys(*work, d, false);
        for (const CDbItem* item : its)
            AddItemPolys(*work, item, false);
        works.push_back(std::move(work));
    };

    size_t next = 0;
    // Each pass handles one run of equal polarity and adds it to the output before the next run
    // starts, which keeps clear items behind the dark ones they cut.
    while (next < items.size()) {
        grid.Reset();
        const size_t taken = grid.Distribute(items, next);
        next += taken;
        works.clear();
        for (int i = 0; i < grid.GetRowCount(); ++i)
            addBand(grid.GetRow(i).draws, grid.GetRow(i).items);
        for (int i = 0; i < grid.GetColumnCount(); ++i)
            addBand(grid.GetColumn(i).draws, grid.GetColumn(i).items);
        const auto& left = grid.GetLeftovers();
        // A run has a single polarity, so the first leftover speaks for all. Dark leftovers form
        // one more band, while clear ones must wait until the dark bands are in the output.
        const bool clearLeft = !left.empty() && IsNegativeItem(left.front());
        if (!clearLeft)
            addBand({}, left);
        // Each index touches only its own list, so the threads share no polygon list.
        ZandroParallelFor(works.size(), [&](std::size_t i) {
            if (!works[i]->IsEmpty())
                works[i]->FlattenBXData();
        });
        for (auto& work : works)
            output.Concatenate(work.get());
        works.clear();
        // Clear polygons are added unflattened: on their own they have nothing to cut, and they
        // take effect on the earlier polygons in the last flatten.
        if (clearLeft)
            for (const CDbItem* item : left)
                AddItemPolys(output, item, false);
    }
    items.clear();
    // This flatten joins shapes that cross band borders, removes area present in more than one
    // band and applies the clear polygons.
    if (!output.IsEmpty())
        output.FlattenBXData();
}

// ---- builders

namespace {

// Both ways end in a flattened list that is never null. The batch way also empties the item
// vector, so callers must not read it afterwards.
std::unique_ptr<CZandroPolyList> ConvertItems(std::vector<const CDbItem*>& items, bool batch, int angle)
{
    auto list = std::make_unique<CZandroPolyList>();
    if (batch) {
        AddItemsBySwaths(*list, items, angle);
        return list;
    }
    for (const CDbItem* item : items)
        AddItemPolys(*list, item, false);
    return Flattened(std::move(list));
}

}  // namespace

// An item has to pass the exclusion mask, the kind test, the select group and, if one is set, the
// skipItem callback. No match gives an empty list, not null.
std::unique_ptr<CZandroPolyList> MakePolyList(CLayer& layer, const PolyListMode& mode, bool batch, int angle)
{
    std::vector<const CDbItem*> items;
    ScanLayer(layer, mode.exclusion, [&](const CItemSlot& slot) {
        if (IsPolygonKind(slot.item->GetType(), true) && PassesSelectGroup(slot, mode.selectGroup) &&
            !(mode.skipItem && mode.skipItem(*slot.item)))
            items.push_back(slot.item);
    });
    return ConvertItems(items, batch, angle);
}

// Leaves out one item by its address and instances by their kind. The mode's exclusion mask
// applies, but its select group and callback are not consulted.
std::unique_ptr<CZandroPolyList> MakePolyListExcept(CLayer& layer, const CDbItem* except, const PolyListMode& mode,
                                                    bool batch, int angle)
{
    std::vector<const CDbItem*> items;
    ScanLayer(layer, mode.exclusion, [&](const CItemSlot& slot) {
        if (slot.item != except && IsPolygonKind(slot.item->GetType(), false))
            items.push_back(slot.item);
    });
    return ConvertItems(items, batch, angle);
}

std::unique_ptr<CZandroPolyList> MakeWindowSelectionPolyList(CLayer& layer, const TRct<int>& window,
                                                             const PolyListMode& mode)
{
    CDbSelectedList selection;
    SelectInWindow(layer, window, selection, mode);
    std::vector<const CDbItem*> items;
    for (const CDbSelectedItem& s : selection) {
        if (s.slot && PassesSelectGroup(*s.slot, mode.selectGroup))
            items.push_back(s.slot->item);
    }
    // Small selections are converted directly; from kWindowBatchItems items on the band grid is
    // used.
    return ConvertItems(items, static_cast<int>(items.size()) >= kWindowBatchItems, 0);
}

// Without clip, whole items are returned, so polygons may reach beyond the window.
std::unique_ptr<CZandroPolyList> MakeWindowPolyList(CLayer& layer, const TRct<int>& window, bool clip,
                                                    const PolyListMode& mode)
{
    auto list = MakeWindowSelectionPolyList(layer, window, mode);
    if (!clip)
        return list;
    auto box = RctToPolyList(window);
    return Owned(list->Intersection(box.get(), kLayerDepth));
}

// Prepares many window queries on one layer by gathering items, boxes and the largest item size
// once. It keeps plain item pointers and a snapshot of the extents, so the layer must not change
// while the object is in use.
CLayerWindowPolys::CLayerWindowPolys(CLayer& layer)
{
    const std::vector<int> kinds = {1, 2, 3, 4, 5, 6, 7, 13, 14, 15, 16, -1};
    m_grow = GetMaxItemSizes(layer, kinds);
    std::vector<TRct<long long>> boxes;
    ScanLayer(layer, 0, [&](CItemSlot& slot) {
        if (!KindWanted(kinds, slot.item->GetType()))
            return;
        const TRct<int> e = slot.item->GetExtents();
        m_items.push_back(slot.item);
        // Items without extents still get an empty box, because the index answers with positions
        // that have to match those in m_items.
        boxes.push_back(e.IsEmpty() ? TRct<long long>::Empty() : TRct<long long>(e.x1, e.y1, e.x2, e.y2));
    });
    m_index = std::make_unique<CBoxBuckets>(std::move(boxes));
}

// Defined here because destroying the index through its unique_ptr needs the complete CBoxBuckets
// type.
CLayerWindowPolys::~CLayerWindowPolys() = default;

// Grows the window as SelectItemsInWindow does, then asks the index for candidate boxes and
// confirms each with the exact hit test, instead of scanning the whole layer.
std::unique_ptr<CZandroPolyList> CLayerWindowPolys::Window(const TRct<int>& window) const
{
    TRct<int> r = window;
    r.Normalize();
    const auto sat = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    r = TRct<int>(sat(1LL * r.x1 - m_grow.x / 2), sat(1LL * r.y1 - m_grow.y / 2), sat(1LL * r.x2 + m_grow.x / 2),
                  sat(1LL * r.y2 + m_grow.y / 2));
    std::vector<const CDbItem*> items;
    if (!r.IsEmpty())
        for (const int k : m_index->Meeting(TRct<long long>(r.x1, r.y1, r.x2, r.y2)))
            if (m_items[static_cast<std::size_t>(k)]->HitTestRect(r, true))
                items.push_back(m_items[static_cast<std::size_t>(k)]);
    return ConvertItems(items, static_cast<int>(items.size()) >= kWindowBatchItems, 0);
}

// The first pass finds the extents of the net; the second takes its items together with clear
// items of any net that touch those extents, since these may cut the net's copper. Both kinds are
// added in one scan to keep slot order. A net without items has an empty box and gives an empty
// list.
std::unique_ptr<CZandroPolyList> MakeNetPolyList(CLayer& layer, uint64_t net)
{
    TRct<int> netBox = TRct<int>::Empty();
    ScanLayer(layer, 0, [&](const CItemSlot& slot) {
        if (IsItemKindCode(slot.item->GetType()) && slot.item->GetNet() == net)
            netBox.Cover(slot.item->GetExtents());
    });
    auto list = std::make_unique<CZandroPolyList>();
    ScanLayer(layer, 0, [&](const CItemSlot& slot) {
        const CDbItem* item = slot.item;
        if (!IsItemKindCode(item->GetType()))
            return;
        if (item->GetNet() == net || (item->IsClear() && Touches(item->GetExtents(), netBox)))
            AddItemPolys(*list, item, false);
    });
    return Flattened(std::move(list));
}

std::vector<std::unique_ptr<CZandroPolyList>> MakeNetPolyLists(CLayer& layer, const std::vector<uint64_t>& nets)
{
    std::unordered_map<uint64_t, std::size_t> wanted;
    // emplace keeps the first position of a repeated net, so for {7, 7} the first list is filled
    // and the second stays empty.
    for (std::size_t i = 0; i < nets.size(); ++i)
        wanted.emplace(nets[i], i);
    // One pass: each net's items and extents (in slot order, as the single-net pass has them), and
    // the clear items with their places in that order.
    std::vector<std::vector<std::pair<std::size_t, const CDbItem*>>> own(nets.size());
    std::vector<TRct<int>> boxes(nets.size(), TRct<int>::Empty());
    std::vector<std::pair<std::size_t, const CDbItem*>> clear;
    std::vector<TRct<long long>> clearBoxes;
    std::size_t order = 0;
    ScanLayer(layer, 0, [&](const CItemSlot& slot) {
        const CDbItem* item = slot.item;
        if (!IsItemKindCode(item->GetType()))
            return;
        // Own and clear items draw their positions from one counter, so that slot order can be
        // restored when the two are combined.
        const std::size_t at = order++;
        const auto it = wanted.find(item->GetNet());
        if (it != wanted.end()) {
            own[it->second].emplace_back(at, item);
            boxes[it->second].Cover(item->GetExtents());
        }
        if (item->IsClear()) {
            const TRct<int> e = item->GetExtents();
            clear.emplace_back(at, item);
            clearBoxes.push_back(e.IsEmpty() ? TRct<long long>::Empty() : TRct<long long>(e.x1, e.y1, e.x2, e.y2));
        }
    });
    const CBoxBuckets clearIndex(std::move(clearBoxes));
    std::vector<std::unique_ptr<CZandroPolyList>> lists(nets.size());
    for (std::size_t i = 0; i < nets.size(); ++i) {
        const TRct<int>& b = boxes[i];
        std::vector<std::pair<std::size_t, const CDbItem*>> items = own[i];
        if (!b.IsEmpty())
            for (const int k : clearIndex.Meeting(TRct<long long>(b.x1, b.y1, b.x2, b.y2)))
                items.push_back(clear[static_cast<std::size_t>(k)]);
        // Sorting by position puts the clear items back among the net's own. A clear item of the
        // net itself arrives from both sources with the same position and pointer, so the
        // duplicates are neighbours and unique drops one.
        std::sort(items.begin(), items.end(), [](const auto& a, const auto& c) { return a.first < c.first; });
        items.erase(std::unique(items.begin(), items.end()), items.end());
        auto list = std::make_unique<CZandroPolyList>();
        for (const auto& entry : items)
            AddItemPolys(*list, entry.second, false);
        lists[i] = Flattened(std::move(list));
    }
    return lists;
}

// Adds a box around the text instead of its strokes. At multiples of 90 degrees the extents
// already are that box; at other angles they would be too large, so the box is measured on a level
// copy.
void AddTextBoxPoly(CZandroPolyList& list, const CDbText& text)
{
    const int degrees = text.GetRotation();
    if (degrees % 90 == 0) {
        AddRctPoly(text.GetExtents(), list);
        return;
    }
    // The box of the text laid flat, turned back to the text's angle.
    const TRct<int> ext = text.GetExtents();
    // The sums are formed in 64 bits because two large coordinates can overflow an int.
    const TPt<int> centre(static_cast<int>((1LL * ext.x1 + ext.x2) / 2), static_cast<int>((1LL * ext.y1 + ext.y2) / 2));
    std::unique_ptr<CDbText> flat(static_cast<CDbText*>(text.Clone()));
    // Angles are passed in thousandths of a degree: a text at 30 degrees is turned by -30000 here
    // and its box by 30000 below. Both turns need the same centre, or the box would end up beside
    // the text.
    flat->Rotate(-degrees * 1000, centre);
    CScratchLayer scratch =
        StrokeTextToLayer(*flat, flat->GetLocation(), flat->GetDCodeValue(), text.GetOwner());
    if (!scratch) {
        LogAssume("ZandroDbConvDbToZandro", __LINE__);
        return;
    }
    const TRct<int> box = scratch->GetExtents(true);
    if (box.IsEmpty())
        return;
    const TPt<int> corners[4] = {{box.x1, box.y1}, {box.x2, box.y1}, {box.x2, box.y2}, {box.x1, box.y2}};
    TPt<int> turned[4];
    for (int i = 0; i < 4; ++i)
        turned[i] = RotatePointAbout(corners[i], centre, degrees * 1000);
    std::unique_ptr<CZandroPolyList> poly = PointsToPolyList(turned, 4);
    if (poly)
        list.Concatenate(poly.get());
}

std::unique_ptr<CZandroPolyList> MakeTextBoxPolyList(CLayer& layer)
{
    auto list = std::make_unique<CZandroPolyList>();
    ScanLayer(layer, 0, [&](const CItemSlot& slot) {
        const CDbItem* item = slot.item;
        if (!IsPolygonKind(item->GetType(), true) || (item->GetFlags() & kItemSkipMarginFlag) != 0)
            return;
        if (item->GetType() == ITEM_TEXT)
            AddTextBoxPoly(*list, static_cast<const CDbText&>(*item));
        else
            AddItemPolys(*list, item, false);
    });
    return Flattened(std::move(list));
}

// Collects items that touch the outer box and are not wholly inside the inner one; an item that
// just reaches the inner border counts as inside. The flattened result is grown by the distance,
// which the library expects as a negative size.
std::unique_ptr<CZandroPolyList> MakeMarginPolyList(CLayer& layer, const TRct<int>& outer, const TRct<int>& inner,
                                                    int distance)
{
    auto list = std::make_unique<CZandroPolyList>();
    ScanLayer(layer, 0, [&](const CItemSlot& slot) {
        const CDbItem* item = slot.item;
        if (!IsPolygonKind(item->GetType(), true) || (item->GetFlags() & kItemSkipMarginFlag) != 0)
            return;
        const TRct<int> e = item->GetExtents();
        if (!Touches(e, outer))
            return;
        if (e.x1 < inner.x1 || e.y1 < inner.y1 || e.x2 > inner.x2 || e.y2 > inner.y2)
            AddItemPolys(*list, item, true);
    });
    list = Flattened(std::move(list));
    if (list->IsEmpty())
        return list;
    return Owned(list->Size(-distance, kLayerDepth));
}

std::unique_ptr<CZandroPolyList> MakeFreeAreaPolyList(CLayer& layer)
{
    const TRct<int> e = layer.extents;
    // Taking 100 off each side needs more than 200 in both directions: 201 leaves a strip 1 wide,
    // while 200 would leave nothing and gives null.
    if (e.IsEmpty() || 1LL * e.x2 - e.x1 <= 200 || 1LL * e.y2 - e.y1 <= 200)
        return nullptr;
    auto area = RctToPolyList(TRct<int>(e.x1 + 100, e.y1 + 100, e.x2 - 100, e.y2 - 100));
    if (area->IsEmpty())
        return nullptr;
    auto items = MakePolyList(layer, PolyListMode{}, true, 0);
    if (!items || items->IsEmpty())
        return area;
    return Owned(area->Subtract(items.get(), kLayerDepth));
}

// The input list is never changed: each path with a non-empty input works on it as a source and
// hands back a separate list. A null or empty input gives null. Texts count with their boxes here.
std::unique_ptr<CZandroPolyList> SubtractSizedItems(CLayer& layer, const CZandroPolyList* list, int distance)
{
    if (!list || list->IsEmpty())
        return nullptr;
    auto boxes = MakeTextBoxPolyList(layer);
    if (!boxes || boxes->IsEmpty())
        return Owned(list->Copy(CZandroPt(0, 0)));
    auto grown = Owned(boxes->Size(-distance, kLayerDepth));
    if (grown && !grown->IsEmpty())
        return Owned(list->Subtract(grown.get(), kLayerDepth));
    return std::make_unique<CZandroPolyList>(*list);
}

// Works through the layers of the set in table order. Polarity 1 adds to the area so far and any
// other value cuts from it, so a clear layer ahead of the first dark one has no effect, and a
// later dark layer can fill what was cut.
std::unique_ptr<CZandroPolyList> MakeCompositePolyList(CLayerTable& table, int set)
{
    std::unique_ptr<CZandroPolyList> acc;
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        if (!layer || layer->Type != LT_COMPOSITE || layer->Key != set)
            continue;
        if (layer->Polarity == 1) {
            auto polys = MakePolyList(*layer, PolyListMode{}, true, 0);
            if (!acc)
                acc = std::move(polys);
            else
                acc = Owned(acc->Merge(polys.get(), kLayerDepth));
        } else if (acc && !acc->IsEmpty()) {
            auto polys = MakePolyList(*layer, PolyListMode{}, true, 0);
            acc = Owned(acc->Subtract(polys.get(), kLayerDepth));
        }
    }
    // Joining into a new list turns a missing area into an empty list, so callers do not get null.
    auto result = std::make_unique<CZandroPolyList>();
    if (acc)
        result->Concatenate(acc.get());
    return result;
}

std::unique_ptr<CZandroPolyList> ItemListToPolyList(const std::vector<CDbItem*>& items, bool clearAsDark)
{
    auto list = std::make_unique<CZandroPolyList>();
    for (CDbItem* item : items) {
        if (!item)
            continue;
        const uint32_t flags = item->GetFlags();
        if (clearAsDark && (flags & IF_CLEAR) != 0) {
            // The clear flag is taken off the live item during its conversion and put back on both
            // ways out, the exception included, so the item itself does not turn dark.
            item->SetFlags(flags & ~IF_CLEAR);
            try {
                AddItemPolys(*list, item, false);
            } catch (...) {
                item->SetFlags(flags);
                throw;
            }
            item->SetFlags(flags);
        } else {
            AddItemPolys(*list, item, false);
        }
    }
    return Flattened(std::move(list));
}

// The order of the selection becomes the polygon order, so a clear item cuts only those selected
// before it.
std::unique_ptr<CZandroPolyList> SelectionToPolyList(const CDbSelectedList& selection)
{
    auto list = std::make_unique<CZandroPolyList>();
    for (const CDbSelectedItem& s : selection)
        AddItemPolys(*list, s.GetItem(), false);
    return Flattened(std::move(list));
}

std::unique_ptr<CZandroPolyList> MakePolyListWithFollowing(const CDbItem& item, const std::vector<CDbItem*>& items)
{
    auto list = std::make_unique<CZandroPolyList>();
    AddItemPolys(*list, &item, false);
    // Everything from the first higher store index on is added without another comparison, so the
    // items must be sorted by store index. Earlier items are left out, and later clear items cut
    // into the given one.
    auto from = std::find_if(items.begin(), items.end(),
                             [&](const CDbItem* i) { return i && i->GetStoreIndex() > item.GetStoreIndex(); });
    for (; from != items.end(); ++from)
        AddItemPolys(*list, *from, false);
    return Flattened(std::move(list));
}
