// Layer extents, the extents worker and the 8 x 8 spatial grid of a layer.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "core/Log.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/DesignExtents.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "platform/Process.h"

namespace {

TRct<int> UnionOfItems(const CLayer& layer, bool* plainKinds = nullptr)
{
    TRct<int> r = TRct<int>::Empty();
    // A pass that logged nothing takes the same ways again (a second pass may run on threads).
    const long assumes = GetLogAssumeCount(), errors = GetLogErrorCount();
    bool plain = true;
    for (int64_t i = 0, c = layer.GetSlotCount(); i < c; ++i) {
        CItemSlot* s = layer.GetSlot(i);
        if (s && s->HasLiveItem()) {
            UnionExtents(r, s->item->GetExtents());
            const int type = s->GetType();
            plain = plain && type >= ITEM_FLASH && type <= ITEM_POLY;
        }
    }
    if (plainKinds)
        *plainKinds = plain && assumes == GetLogAssumeCount() && errors == GetLogErrorCount();
    return r;
}

// Layers from this many slots are measured and have their cell masks made on several threads.
constexpr int64_t kParallelMaskSlots = int64_t(1) << 16;

int64_t SideBySideThreads(int64_t slots)
{
    return std::min<int64_t>(std::min(8u, UsableProcessors()), slots / (kParallelMaskSlots / 4));
}

// Whether a code's flashes are measured without building the aperture's picture or logging: no
// aperture, one of no size, or one whose picture is drawn and not empty (its extents, kept by the
// aperture, are made here, before any thread reads them).
bool FlashCodeReady(CApertureList* list, int d)
{
    CAperture* ap = list ? list->GetAt(d) : nullptr;
    if (!ap || (ap->GetWidth() == 0 && ap->GetHeight() == 0))
        return true;
    return ap->PeekGraphic() && !ap->GetGraphicExtents().IsEmpty();
}

std::vector<uint8_t> FlashCodesReady(CApertureList* list)
{
    std::vector<uint8_t> ready(static_cast<size_t>(kDCodeCount), 1);
    for (int d = 0; list && d < kDCodeCount; ++d)
        ready[static_cast<size_t>(d)] = FlashCodeReady(list, d);
    return ready;
}

// Runs measure(t) for t in [0, threads), the first on this thread.
template <typename Measure>
void MeasureSideBySide(int64_t threads, const Measure& measure)
{
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<size_t>(threads - 1));
    for (int64_t t = 1; t < threads; ++t)
        helpers.emplace_back(measure, t);
    measure(0);
    for (std::thread& h : helpers)
        h.join();
}

// Parts a thread takes in turn, at least.
constexpr int64_t kPartsPerThread = 8;

// Flashes given back to the threads fewer than this are measured here.
constexpr size_t kLeastFlashesSideBySide = size_t{1} << 14;

// UnionOfItems on several threads. A thread measures the draws, arcs and polygons of its range, and
// the flashes of codes ready (what each item keeps of its own measure is touched by that thread
// alone); every other item is measured after them on this thread, in slot order, so whatever such
// a measure makes or logs is made and logged as by the serial pass. A code is not ready before its
// picture is first drawn, which a layer just read leaves to the first flash measured: once one of
// its flashes has been measured here and its picture is drawn and not empty, its further flashes
// make and log nothing and go back to the threads.
TRct<int> UnionOfItemsSideBySide(const CLayer& layer, CLayerTable* owner, bool& plainKinds)
{
    const int64_t count = layer.GetSlotCount();
    const int64_t threads = SideBySideThreads(count);
    if (threads < 2 || !owner)
        return UnionOfItems(layer, &plainKinds);
    const long assumes = GetLogAssumeCount(), errors = GetLogErrorCount();
    CApertureList* const list = owner->GetApertureList();
    const std::vector<uint8_t> ready = FlashCodesReady(list);
    // A slot left for this thread: its index above, below it its flash's code, kNoCode for an item
    // that is not a flash of this design; kMeasured once measured here.
    constexpr int kCodeBits = 15;
    static_assert(kDCodeCount < (1 << kCodeBits));
    constexpr uint64_t kNoCode = (uint64_t{1} << kCodeBits) - 1;
    constexpr uint64_t kMeasured = ~uint64_t{0};
    struct Part {
        TRct<int> box = TRct<int>::Empty();
        std::vector<uint64_t> later;
        bool plain = true;
    };
    // The layer is cut into more parts than threads, taken in turn: the kinds of items, and so the
    // time a part takes, are not spread evenly over the slots.
    const int64_t partCount = threads * kPartsPerThread;
    std::vector<Part> parts(static_cast<size_t>(partCount));
    const int64_t step = (count + partCount - 1) / partCount;
    std::atomic<int64_t> nextPart{0};
    MeasureSideBySide(threads, [&](int64_t) {
        for (int64_t t; (t = nextPart.fetch_add(1)) < partCount;) {
            Part& part = parts[static_cast<size_t>(t)];
            for (int64_t i = t * step, end = std::min(count, (t + 1) * step); i < end; ++i) {
                CItemSlot* s = layer.GetSlot(i);
                if (!s || !s->HasLiveItem())
                    continue;
                const CDbItem* item = s->item;
                const int type = s->GetType();
                bool now = type >= ITEM_FLASH && type <= ITEM_POLY && item->GetOwner() == owner;
                uint64_t code = kNoCode;
                if (now && type == ITEM_FLASH) {
                    const int d = static_cast<const CDbGerber*>(item)->GetDCode();
                    now = d < 0 || d >= kDCodeCount || ready[static_cast<size_t>(d)];
                    code = static_cast<uint64_t>(d);
                }
                part.plain = part.plain && type >= ITEM_FLASH && type <= ITEM_POLY;
                if (now)
                    UnionExtents(part.box, item->GetExtents());
                else
                    part.later.push_back(static_cast<uint64_t>(i) << kCodeBits | code);
            }
        }
    });
    TRct<int> r = TRct<int>::Empty();
    bool plain = true;
    for (const Part& part : parts) {
        UnionExtents(r, part.box);
        plain = plain && part.plain;
    }
    std::vector<uint8_t> readyNow(static_cast<size_t>(kDCodeCount), 0);
    size_t givenBack = 0;
    for (Part& part : parts)
        for (uint64_t& left : part.later) {
            const uint64_t code = left & kNoCode;
            if (code != kNoCode && readyNow[code]) {
                ++givenBack;
                continue;
            }
            UnionExtents(r, layer.GetSlot(static_cast<int64_t>(left >> kCodeBits))->item->GetExtents());
            if (code != kNoCode)
                readyNow[code] = FlashCodeReady(list, static_cast<int>(code));
            left = kMeasured;
        }
    // The flashes given back lie where the layer has them, often in a few parts: each thread takes
    // an even share of all the parts' lists.
    size_t total = 0;
    for (const Part& part : parts)
        total += part.later.size();
    const int64_t againThreads = givenBack >= kLeastFlashesSideBySide ? threads : 1;
    const size_t share = (total + static_cast<size_t>(againThreads) - 1) / static_cast<size_t>(againThreads);
    std::vector<TRct<int>> boxes(static_cast<size_t>(againThreads), TRct<int>::Empty());
    if (givenBack > 0)
        MeasureSideBySide(againThreads, [&](int64_t t) {
            TRct<int>& box = boxes[static_cast<size_t>(t)];
            size_t from = static_cast<size_t>(t) * share, to = std::min(total, from + share);
            for (const Part& part : parts) {
                const size_t n = part.later.size();
                for (size_t k = std::min(from, n), end = std::min(to, n); k < end; ++k)
                    if (part.later[k] != kMeasured)
                        UnionExtents(
                            box, layer.GetSlot(static_cast<int64_t>(part.later[k] >> kCodeBits))->item->GetExtents());
                from -= std::min(from, n);
                to -= std::min(to, n);
                if (to == 0)
                    break;
            }
        });
    for (const TRct<int>& box : boxes)
        UnionExtents(r, box);
    plainKinds = plain && assumes == GetLogAssumeCount() && errors == GetLogErrorCount();
    return r;
}

bool Touches(const TRct<int>& a, const TRct<int>& b)
{
    return !a.IsEmpty() && !b.IsEmpty() && a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// Proper or touching crossing of two segments.
bool SegmentsMeet(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c, const TPt<int>& d)
{
    auto cross = [](const TPt<int>& o, const TPt<int>& p, const TPt<int>& q) {
        return static_cast<long double>(p.x - o.x) * (q.y - o.y) - static_cast<long double>(p.y - o.y) * (q.x - o.x);
    };
    auto onSeg = [](const TPt<int>& p, const TPt<int>& q, const TPt<int>& r) {
        return std::min(p.x, r.x) <= q.x && q.x <= std::max(p.x, r.x) && std::min(p.y, r.y) <= q.y &&
            q.y <= std::max(p.y, r.y);
    };
    const long double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    return (d1 == 0 && onSeg(c, a, d)) || (d2 == 0 && onSeg(c, b, d)) || (d3 == 0 && onSeg(a, c, b)) ||
        (d4 == 0 && onSeg(a, d, b));
}

}  // namespace

void CLayer::RecalcExtents()
{
    std::lock_guard<std::recursive_mutex> lock(m_owner->StorageLock());
    extents = m_items ? UnionOfItems(*this) : TRct<int>::Empty();
    extentsDirty = 0;
    gridOutOfDate = 1;
}

TRct<int> CLayer::GetExtents(bool recompute)
{
    if (recompute) {
        while (m_owner->IsBusy())
            std::this_thread::yield();
        RecalcExtents();
    }
    std::lock_guard<std::recursive_mutex> lock(m_owner->StorageLock());
    return extents;
}

void CLayer::ExtendExtents(const TRct<int>& r)
{
    if (r.IsEmpty())
        return;
    // The worker may be writing this layer's extents.
    std::lock_guard<std::recursive_mutex> lock(m_owner->StorageLock());
    UnionExtents(extents, r);
    gridOutOfDate = 1;
}

void CLayer::ExtendExtents(const CDbItem& item) { ExtendExtents(item.GetExtents()); }

void CLayer::BuildGrid()
{
    if (!m_grid) {
        m_grid = std::make_shared<TRct<int>[]>(kGridCells);
    }
    if (extents.IsEmpty()) {
        for (int i = 0; i < kGridCells; ++i)
            m_grid[i] = TRct<int>::Empty();
    } else {
        const int64_t w = (static_cast<int64_t>(extents.x2) - extents.x1) / 8 + 1;
        const int64_t h = (static_cast<int64_t>(extents.y2) - extents.y1) / 8 + 1;
        auto clampInt = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                m_grid[8 * r + c] = TRct<int>(clampInt(extents.x1 + c * w), clampInt(extents.y1 + r * h),
                                              clampInt(extents.x1 + (c + 1) * w), clampInt(extents.y1 + (r + 1) * h));
    }
    gridOutOfDate = 0;
}

uint64_t CLayer::GetCellMask(const TRct<int>& r) const
{
    if (r.IsEmpty() || !m_grid)
        return 0;
    // The grid is 8 columns by 8 rows (BuildGrid, or every cell empty): a cell's x range is its
    // column's, its y range its row's, and touching is a test of each axis. So the mask is the
    // touched rows times the touched columns, 16 tests instead of 64 (every item of a read layer
    // comes here once).
    unsigned columns = 0, rows = 0;
    for (int i = 0; i < 8; ++i) {
        const TRct<int>& c = m_grid[i];
        if (c.x1 <= c.x2 && c.x1 <= r.x2 && r.x1 <= c.x2)
            columns |= 1u << i;
        const TRct<int>& w = m_grid[8 * i];
        if (w.y1 <= w.y2 && w.y1 <= r.y2 && r.y1 <= w.y2)
            rows |= 1u << i;
    }
    uint64_t mask = 0;
    for (int i = 0; i < 8; ++i)
        if (rows & (1u << i))
            mask |= static_cast<uint64_t>(columns) << (8 * i);
    return mask;
}

uint64_t CLayer::GetCellMask(const TPt<int>& p) const { return GetCellMask(TRct<int>(p.x, p.y, p.x, p.y)); }

uint64_t CLayer::GetCellMask(const TPoly<int>& poly) const
{
    if (poly.IsEmpty() || !m_grid)
        return 0;
    TRct<int> box = TRct<int>::Empty();
    for (const auto& p : poly.GetPoints())
        box.Union(p);
    const TRct<int>& cell0 = m_grid[0];
    if (static_cast<int64_t>(box.x2) - box.x1 <= static_cast<int64_t>(cell0.x2) - cell0.x1 &&
        static_cast<int64_t>(box.y2) - box.y1 <= static_cast<int64_t>(cell0.y2) - cell0.y1)
        return GetCellMask(box);
    const auto& pts = poly.GetPoints();
    const bool closed = pts.size() > 2 && pts.front() == pts.back();
    uint64_t mask = 0;
    for (int i = 0; i < kGridCells; ++i) {
        const TRct<int>& cell = m_grid[i];
        if (!Touches(cell, box))
            continue;
        bool hit = false;
        for (const auto& p : pts)
            if (cell.Contains(p)) {
                hit = true;
                break;
            }
        const TPt<int> corners[4] = {{cell.x1, cell.y1}, {cell.x1, cell.y2}, {cell.x2, cell.y2}, {cell.x2, cell.y1}};
        if (!hit && closed)
            for (const auto& c : corners)
                if (poly.Contains(c)) {
                    hit = true;
                    break;
                }
        for (int k = 0; !hit && k < 4; ++k)
            for (size_t e = 0; !hit && e + 1 < pts.size(); ++e)
                hit = SegmentsMeet(corners[k], corners[(k + 1) % 4], pts[e], pts[e + 1]);
        if (hit)
            mask |= uint64_t(1) << i;
    }
    return mask;
}

void CLayer::UpdateItemCellMasks(int64_t from, int64_t to)
{
    for (int64_t i = from; i < to; ++i) {
        CItemSlot* s = GetSlot(i);
        if (s && s->HasLiveItem() && (s->state & SLOT_INDEXED)) {
            const uint64_t m = GetCellMask(s->item->GetExtents());
            s->cells[0] = static_cast<uint32_t>(m);
            s->cells[1] = static_cast<uint32_t>(m >> 32);
        }
    }
}

void CLayer::UpdateItemCellMasks() { UpdateItemCellMasks(0, GetSlotCount()); }

void CLayer::UpdateItemCellMasksSideBySide()
{
    const int64_t count = GetSlotCount();
    const int64_t threads = SideBySideThreads(count);
    if (threads < 2) {
        UpdateItemCellMasks(0, count);
        return;
    }
    // Each slot's mask is its own; the grid and the items are only read. Ranges of whole slot
    // blocks would share no cache line, but a shared one costs little beside an item's extents.
    // In parts taken in turn, as the measure's.
    const int64_t partCount = threads * kPartsPerThread;
    const int64_t step = (count + partCount - 1) / partCount;
    std::atomic<int64_t> nextPart{0};
    MeasureSideBySide(threads, [&](int64_t) {
        for (int64_t t; (t = nextPart.fetch_add(1)) < partCount;)
            UpdateItemCellMasks(t * step, std::min(count, (t + 1) * step));
    });
}

void CLayer::RefreshGrid()
{
    if (!gridOutOfDate)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_owner->StorageLock());
    BuildGrid();
    UpdateItemCellMasks();
}

// ---------------------------------------------------------------------------------------
// table level

TRct<int> CLayerTable::GetExtents(bool recompute)
{
    TRct<int> r = TRct<int>::Empty();
    for (int i = 0; i < m_count; ++i) {
        CLayer* l = m_fixed[static_cast<size_t>(i)].get();
        if (recompute)
            l->RecalcExtents();
        UnionExtents(r, l->extents);
    }
    return r;
}

TRct<int> CLayerTable::StoredExtents() const
{
    TRct<int> r = TRct<int>::Empty();
    for (int i = 0; i < m_count; ++i)
        UnionExtents(r, m_fixed[static_cast<size_t>(i)]->extents);
    return r;
}

void CLayerTable::RecalcAllExtents()
{
    for (int i = 0; i < m_count; ++i)
        m_fixed[static_cast<size_t>(i)]->RecalcExtents();
}

void ExtentsWorker(CLayerTable* table)
{
    // The worker reads each layer under the storage lock, so no store, slot table or item it reads
    // can be freed, moved or rewritten while it reads; the main thread takes the same lock for every
    // such change and waits at most for one layer's recomputation.
    for (int i = 0;; ++i) {
        std::lock_guard<std::recursive_mutex> lock(table->StorageLock());
        if (i >= table->GetCount())
            break;
        CLayer* l = table->GetLayer(i);
        if (l && l->extentsDirty)
            l->RecalcExtents();
    }
    table->m_busy.store(0);
}

void CLayerTable::StartExtentsWorker()
{
    if (m_busy.load())
        return;
    bool dirty = false;
    for (int i = 0; i < m_count && !dirty; ++i)
        dirty = m_fixed[static_cast<size_t>(i)]->extentsDirty != 0;
    if (!dirty)
        return;
    if (m_worker.joinable())
        m_worker.join();
    m_busy.store(1);
    m_worker = std::thread(ExtentsWorker, this);
}

void CLayerTable::WaitForExtentsWorker()
{
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

void CLayerTable::RefreshAllLayers(bool recompute)
{
    std::lock_guard<std::recursive_mutex> lock(m_storageLock);
    for (int i = 0; i < m_count; ++i) {
        CLayer* l = m_fixed[static_cast<size_t>(i)].get();
        // The first pass measures every item once, whatever an item or its aperture keeps of its
        // measure made on one thread (an aperture's picture), before the masks read it on several.
        bool plain = false;
        if (recompute) {
            l->extents = l->GetSlotCount() >= kParallelMaskSlots ? UnionOfItemsSideBySide(*l, this, plain)
                                                                 : UnionOfItems(*l, &plain);
            l->extentsDirty = 0;
        }
        l->BuildGrid();
        if (plain && l->GetSlotCount() >= kParallelMaskSlots)
            l->UpdateItemCellMasksSideBySide();
        else
            l->UpdateItemCellMasks();
    }
}

void RefreshAllGrids(CLayerTable* table)
{
    if (!table)
        return;
    for (int i = 0; i < table->GetCount(); ++i)
        if (CLayer* l = table->GetLayer(i))
            l->RefreshGrid();
}
