#include "model/ItemStore.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

#include <unistd.h>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/Session.h"
#include "model/DbItem.h"
#include "model/UndoRecorder.h"

namespace {

int& MaxBlocks()
{
    static CSessionValue<int> n(SessionTier::Model, "model.storeMaxBlocks", kMaxStoreBlocks);
    return *n;
}

// Items lie packed in their arenas, each at a multiple of the item base's alignment (no kind asks
// for more: PX_ITEM_STORAGE checks it), so an arena is walked from item to item by their sizes.
constexpr size_t kAlign = kItemAlign;
static_assert(kAlign == alignof(void*), "BeginAdd's inline step packs items at the same alignment");

size_t AlignUp(size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }

const char kMemoryFailure[] = "Memory allocation failure.";

// Arenas from this size on come from the page thread: a layer this large is likely to go on (the
// items' own page faults in the smaller arenas before were a tenth of a large read's).
constexpr size_t kMadeAheadArena = size_t{64} << 10;

// An arena's bytes, not cleared (every item is constructed in place before anything reads it);
// null when out of memory. Plain pages, not huge ones: on the virtual machines this runs on a huge
// page that is not lying ready costs the host's clearing of 2 MB at 0.5 GB/s, six times slower
// than the same memory taken a page at a time (and huge pages are ready only when huge pages were
// freed just before).
std::byte* NewArenaBytes(size_t cap) { return static_cast<std::byte*>(std::malloc(cap)); }

// Makes the arena's pages from its start, a chunk at a time, until `stop` (false then), by writing
// a byte of each from this thread. Not with MADV_POPULATE_WRITE: it holds the process's memory map
// lock while it works, and the adding thread's own mmap or madvise calls waited on it (up to 3 ms
// each); a page fault takes only its own mapping's lock.
bool MakeArenaPages(std::byte* data, size_t bytes, const std::atomic<bool>& stop)
{
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Small enough that a store going away waits little for the chunk under way.
    constexpr size_t kChunk = size_t{512} << 10;
    for (size_t from = 0; from < bytes; from += kChunk) {
        if (stop.load(std::memory_order_relaxed))
            return false;
        const size_t to = std::min(bytes, from + kChunk);
        for (size_t at = from; at < to; at += page)
            static_cast<volatile std::byte*>(data)[at] = std::byte{0};
    }
    return true;
}

// The capacity of the arena that comes after `arenas` of them: a small layer keeps small arenas; a
// large one takes fewer, larger ones (up to 64 times the first, 1 MB), so a big read is not a
// malloc every few hundred items. Sixteen of each size: the arena being filled and the one made
// ahead stay a small share of what the layer holds when it stops growing. No larger: the bytes
// made ahead (up to 4 MB) are then several arenas, made side by side by the page threads.
constexpr size_t kLargestArenaShift = 6;
size_t ArenaBytesAfter(size_t arenas)
{
    return static_cast<size_t>(CItemStore::kArenaBytes) << std::min<size_t>(arenas / 16, kLargestArenaShift);
}

// Slot blocks kept ahead: about as many as the next arena's items need (a drawn item takes 80
// bytes or more), and never more than the store has already. What is made ahead and not filled
// when the layer stops growing is memory the layer holds for nothing.
size_t BlocksAhead(size_t arenaBytes, size_t blocks)
{
    return std::min({arenaBytes / 80 / CItemStore::kBlockSlots + 1, blocks, size_t{24}});
}

// Bytes of arenas kept ready ahead of the items, at least the next arena: while the arenas were
// small, the one made ahead was taken before the page thread had seen it was (the store then made
// its own pages, most of its time in the first quarter of a large read). An eighth of what the
// layer holds, up to one of the largest arenas: what is ready when the layer stops growing stays a
// small share of it.
size_t BytesAhead(size_t held) { return std::min(held / 8, size_t{4} << 20); }
// Milliseconds without work after which a page thread waits to be woken.
constexpr int kIdleLooks = 100;

// Threads making pages: one could not keep ahead of a large read's items (a page fault costs
// about a microsecond here, and the items come at about 2 GB/s), so the items took faults of their
// own. Faults in different arenas go on side by side (each fault takes only its own mapping's
// lock). Fewer on a small machine, where they would take the reading threads' cores.
unsigned PageThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores >= 8 ? 3u : (cores >= 4 ? 2u : 1u);
}

}  // namespace

// Lasting threads make pages ahead of the items once a layer is large: the next arenas, wholly
// made, each by one thread, and slot blocks (left to the adding thread, making their fresh pages
// was most of a large read). The adding thread takes only what is done and never waits for the
// threads: when nothing is ready it makes its own, as without them.
struct CItemStore::PageFiller {
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake;
    // Under mutex: what is ready, in the order it is to be used, and what is wanted.
    std::deque<std::unique_ptr<Arena>> arenas;
    std::vector<std::unique_ptr<CItemSlot[]>> blocks;
    // The store's count of arenas once it has taken the next one (0: none wanted yet); what is
    // ready stands for the arenas from there on, in order.
    size_t nextArena = 0;
    size_t readyBytes = 0;  // of the arenas ready
    size_t bytesAhead = 0;  // wanted ready
    size_t blocksWanted = 0;
    // Being made by a thread, not yet ready: counted as ready in what is still wanted.
    size_t arenasMaking = 0;
    size_t bytesMaking = 0;
    size_t blocksMaking = 0;
    bool failed = false;  // out of memory: nothing more is made
    // Threads waiting without a timeout, to be woken (once the layer has stopped growing).
    unsigned sleeping = 0;
    // Set, also under mutex, when the store goes: the thread ends within a chunk of pages.
    std::atomic<bool> stop{false};

    ~PageFiller()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop.store(true, std::memory_order_relaxed);
        }
        wake.notify_all();
        for (std::thread& t : threads)
            if (t.joinable())
                t.join();
    }
    bool BlocksWanted() const { return blocks.size() + blocksMaking < blocksWanted; }
    bool HasWork() const
    {
        return !failed &&
            (BlocksWanted() ||
             (nextArena != 0 && ((arenas.empty() && arenasMaking == 0) || readyBytes + bytesMaking < bytesAhead)));
    }
    // Ready arenas stay in the order of their sizes, which never shrink: one made beside a larger
    // one may be done after it.
    void AddReady(std::unique_ptr<Arena> arena)
    {
        auto at = arenas.end();
        while (at != arenas.begin() && (*(at - 1))->capacity > arena->capacity)
            --at;
        arenas.insert(at, std::move(arena));
    }
    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // While the layer grows the thread looks for work by itself every millisecond: a
            // thread woken by the adding thread often took that thread's core for a while.
            const auto done = [this] { return stop.load(std::memory_order_relaxed) || HasWork(); };
            for (int idle = 0; !done() && idle < kIdleLooks; ++idle)
                wake.wait_for(lock, std::chrono::milliseconds(1));
            if (!done()) {
                ++sleeping;
                wake.wait(lock, done);
                --sleeping;
            }
            if (stop.load(std::memory_order_relaxed))
                return;
            // The blocks first: the current arena's items need them sooner.
            if (BlocksWanted()) {
                ++blocksMaking;
                lock.unlock();
                std::unique_ptr<CItemSlot[]> block(new (std::nothrow) CItemSlot[kBlockSlots]);
                lock.lock();
                --blocksMaking;
                if (!block) {
                    failed = true;
                    continue;
                }
                try {
                    blocks.push_back(std::move(block));
                } catch (const std::bad_alloc&) {
                    failed = true;
                }
                continue;
            }
            const size_t cap = ArenaBytesAfter(nextArena + arenas.size() + arenasMaking);
            ++arenasMaking;
            bytesMaking += cap;
            lock.unlock();
            std::unique_ptr<Arena> arena(new (std::nothrow) Arena);
            if (arena) {
                arena->data.reset(NewArenaBytes(cap));
                arena->capacity = static_cast<uint32_t>(cap);
            }
            bool made = false;
            if (arena && arena->data)
                made = MakeArenaPages(arena->data.get(), cap, stop);
            lock.lock();
            --arenasMaking;
            bytesMaking -= cap;
            if (!arena || !arena->data) {
                failed = true;
                continue;
            }
            // Made for a size no longer wanted (the layer grew past it): dropped.
            if (!made || cap < ArenaBytesAfter(nextArena))
                continue;
            try {
                AddReady(std::move(arena));
                readyBytes += cap;
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        }
    }
};

void CItemStore::FreeBytes::operator()(std::byte* p) const { std::free(p); }

void CItemStore::StopPageFiller() { m_pageFiller.reset(); }

void CItemStore::SetMaxBlockCount(int n) { MaxBlocks() = n < 1 ? 1 : (n > kMaxStoreBlocks ? kMaxStoreBlocks : n); }
int CItemStore::GetMaxBlockCount() { return MaxBlocks(); }

// No slot block until the first item: a design holds many layers that stay empty.
CItemStore::CItemStore() = default;

CItemStore::~CItemStore()
{
    FreeArenas();
    FreeBlocks();
}

bool CItemStore::NewBlock()
{
    if (m_pageFiller) {
        std::unique_ptr<CItemSlot[]> spare;
        {
            std::lock_guard<std::mutex> lock(m_pageFiller->mutex);
            auto& spares = m_pageFiller->blocks;
            if (!spares.empty()) {
                spare = std::move(spares.back());
                spares.pop_back();
            }
        }
        if (spare) {
            try {
                m_blocks.push_back(std::move(spare));
            } catch (const std::bad_alloc&) {
                return false;
            }
            m_used = 0;
            return true;
        }
    }
    CItemSlot* block = new (std::nothrow) CItemSlot[kBlockSlots];
    if (!block)
        return false;
    try {
        m_blocks.emplace_back(block);
    } catch (const std::bad_alloc&) {
        delete[] block;
        return false;
    }
    m_used = 0;
    return true;
}

std::unique_ptr<CItemStore::Arena> CItemStore::TakeMadeArena(size_t cap)
{
    if (cap < kMadeAheadArena || (!m_pageFiller && !m_pagesAhead))
        return nullptr;
    if (!m_pageFiller) {
        // The layer is large now: from here on the threads work ahead of it.
        try {
            auto f = std::make_unique<PageFiller>();
            for (unsigned i = 0, n = PageThreads(); i < n; ++i)
                f->threads.emplace_back([p = f.get()] { p->Run(); });
            m_pageFiller = std::move(f);
        } catch (...) {
            // No thread, or fewer: those started end with the filler, and the items make their
            // own pages.
            return nullptr;
        }
    }
    PageFiller& f = *m_pageFiller;
    std::unique_ptr<Arena> made;
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(f.mutex);
        // Arenas of a size the layer has grown past are dropped; sizes never shrink. An arena
        // sized for one large item is made here and leaves the ready ones be.
        const bool usual = cap == ArenaBytesAfter(m_arenas.size());
        while (usual && !f.arenas.empty() && f.arenas.front()->capacity < cap) {
            f.readyBytes -= f.arenas.front()->capacity;
            f.arenas.pop_front();
        }
        if (usual && !f.arenas.empty() && f.arenas.front()->capacity == cap) {
            f.readyBytes -= cap;
            made = std::move(f.arenas.front());
            f.arenas.pop_front();
        }
        f.nextArena = m_arenas.size() + 1;
        size_t held = cap;
        for (const auto& a : m_arenas)
            held += a->capacity;
        f.bytesAhead = BytesAhead(held);
        f.blocksWanted = BlocksAhead(std::max(f.bytesAhead, ArenaBytesAfter(f.nextArena)), m_blocks.size());
        wake = f.sleeping != 0;
    }
    if (wake)
        f.wake.notify_all();
    return made;
}

bool CItemStore::NewArena(size_t minBytes)
{
    m_fastArena = nullptr;
    const size_t grown = ArenaBytesAfter(m_arenas.size());
    const size_t cap = minBytes > grown ? AlignUp(minBytes) : grown;
    std::unique_ptr<Arena> arena = TakeMadeArena(cap);
    if (!arena) {
        arena.reset(new (std::nothrow) Arena);
        if (!arena)
            return false;
        arena->data.reset(NewArenaBytes(cap));
        if (!arena->data)
            return false;
        arena->capacity = static_cast<uint32_t>(cap);
    }
    try {
        m_arenas.push_back(std::move(arena));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CItemStore::InitArenas()
{
    if (!m_arenas.empty())
        return;
    if (!NewArena(kArenaBytes)) {
        ReportError(kMemoryFailure, -3);
        throw CMallocException();
    }
}

void* CItemStore::TakeBytes(size_t n, Arena*& where)
{
    n = AlignUp(n);
    if (!m_arenas.empty()) {
        Arena* last = m_arenas.back().get();
        if (static_cast<size_t>(last->capacity) >= last->used + n) {
            void* p = last->data.get() + last->used;
            last->used += static_cast<uint32_t>(n);
            where = last;
            return p;
        }
    }
    // No room: the rest of the last arena stays unused.
    if (!NewArena(n))
        return nullptr;
    Arena* last = m_arenas.back().get();
    void* p = last->data.get();
    last->used = static_cast<uint32_t>(n);
    where = last;
    return p;
}

CItemSlot* CItemStore::ReserveSlot()
{
    if (m_blocks.empty()) {
        if (!NewBlock()) {
            AddLogLine(kMemoryFailure, LOG_ERROR);
            ReportError(kMemoryFailure, -2);
            return nullptr;
        }
    }
    if (m_used <= kBlockSlots - 1)
        return &m_blocks.back()[m_used++];
    if (static_cast<int>(m_blocks.size()) >= MaxBlocks()) {
        AddLogLine("Configured max database size exceeded. Contact technical support for assistance.", LOG_ERROR);
        ReportError("Configured max database size exceeded.\nContact technical support for assistance.", -2);
        return nullptr;
    }
    const int oldUsed = m_used;
    if (!NewBlock()) {
        m_used = oldUsed;
        AddLogLine(kMemoryFailure, LOG_ERROR);
        ReportError(kMemoryFailure, -2);
        return nullptr;
    }
    return &m_blocks.back()[m_used++];
}

void* CItemStore::BeginAddSlow(size_t bytes)
{
    // A full store is found before anything is taken.
    if (m_used > kBlockSlots - 1 && static_cast<int>(m_blocks.size()) >= MaxBlocks()) {
        AddLogLine("Configured max database size exceeded. Contact technical support for assistance.", LOG_ERROR);
        ReportError("Configured max database size exceeded.\nContact technical support for assistance.", -2);
        return nullptr;
    }
    Arena* arena = nullptr;
    void* mem = TakeBytes(bytes, arena);
    if (!mem) {
        ReportError(kMemoryFailure, -3);
        AddLogLine(kMemoryFailure, LOG_ERROR);
        return nullptr;
    }
    if (!ReserveSlot()) {
        arena->used -= static_cast<uint32_t>(AlignUp(bytes));  // nothing was placed there
        return nullptr;
    }
    m_addArena = arena;
    // The next adds go the short way while there is room in this arena.
    m_fastArena = arena == m_arenas.back().get() ? arena : nullptr;
    return mem;
}

void CItemStore::CancelAdd(size_t bytes)
{
    // Nothing was made there: the bytes and the slot go back, so the arena stays packed.
    m_addArena->used -= static_cast<uint32_t>(AlignUp(bytes));
    --m_used;
}

CDbItem* CItemStore::EndAdd(CDbItem* made, CLayer* layer, int layerNumber, uint32_t stateFlags, IUndoRecorder* undo)
{
    return EndAddTyped(made, made->GetType(), layer, layerNumber, stateFlags, undo);
}

void CItemStore::RecordAdded(IUndoRecorder* undo, CLayer* layer, CItemSlot* slot)
{
    undo->AddUndoRecord(UNDO_ITEM_ADDED, layer, slot, nullptr);
}

CDbItem* CItemStore::AddItem(CDbItem& item, CLayer* layer, int layerNumber, uint32_t stateFlags, bool recordUndo)
{
    const size_t n = item.SizeOf();
    void* mem = BeginAdd(n);
    if (!mem)
        return nullptr;
    CDbItem* copy = nullptr;
    try {
        copy = item.MoveInto(mem);
    } catch (...) {
        CancelAdd(n);
        throw;
    }
    return EndAdd(copy, layer, layerNumber, stateFlags, recordUndo ? &UndoRecorder() : nullptr);
}

bool CItemStore::Add(CDbItem& item, CLayer* layer, int layerNumber, uint32_t stateFlags, bool recordUndo)
{
    return AddItem(item, layer, layerNumber, stateFlags, recordUndo) != nullptr;
}

CItemSlot* CItemStore::SlotAt(int64_t index) const
{
    const int64_t count = GetCount();
    if (count == 0 || static_cast<uint64_t>(index) >= static_cast<uint64_t>(count))
        return nullptr;
    return &m_blocks[static_cast<size_t>(index >> 12)][index & 0xFFF];
}

const CItemSlot* CItemStore::SlotRun(int64_t index, int64_t& count) const
{
    const CItemSlot* first = SlotAt(index);
    if (!first) {
        count = 0;
        return nullptr;
    }
    const int64_t blockEnd = (index | (kBlockSlots - 1)) + 1;
    count = std::min(blockEnd, GetCount()) - index;
    return first;
}

CDbItem* CItemStore::ItemAt(int64_t index) const
{
    CItemSlot* s = SlotAt(index);
    return s ? s->item : nullptr;
}

CItemSlot* CItemStore::LastSlot(bool skip) const
{
    int64_t count = GetCount();
    if (count == 0)
        return nullptr;
    if (!skip)
        return SlotAt(count - 1);
    for (int64_t i = count - 1; i >= 0; --i) {
        CItemSlot* s = SlotAt(i);
        if (s->item && (s->item->GetFlags() & (IF_PILOT_HOLE | IF_PERFORATION_HOLE)) == 0)
            return s;
    }
    return nullptr;
}

void CItemStore::FreeBlocks()
{
    m_fastArena = nullptr;
    m_blocks.clear();
    m_used = 0;
}

void CItemStore::FreeArenas()
{
    m_fastArena = nullptr;
    StopPageFiller();
    // Slots that still point into the arenas would dangle: they go too.
    for (auto& a : m_arenas)
        for (uint32_t at = 0; at < a->used;) {
            auto* item = reinterpret_cast<CDbItem*>(a->data.get() + at);
            at += static_cast<uint32_t>(AlignUp(item->SizeOf()));
            item->~CDbItem();
        }
    m_arenas.clear();
    for (auto& b : m_blocks)
        for (int i = 0; i < kBlockSlots; ++i)
            b[i].item = nullptr;
}

void CItemStore::Reset()
{
    FreeArenas();
    FreeBlocks();
    InitArenas();
}
