#include "model/ItemStore.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

#include "app/LogList.h"
#include "app/Messages.h"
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

constexpr size_t kLargeArena = size_t{1} << 20;

// The whole pages of an arena.
bool ArenaPages(std::byte* data, size_t bytes, void*& at, size_t& length)
{
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (end <= begin)
        return false;
    at = reinterpret_cast<void*>(begin);
    length = end - begin;
    return true;
}

// A large arena is filled soon: its pages are asked for in one go, in huge pages where the
// system gives them, instead of one fault per 4 KB page as items land (a large read spent more
// time in page faults than in reading). Only advice: nothing changes when it is refused. True
// when the pages are still to be made (PopulateArena).
bool AdviseLargeArena(std::byte* data, size_t bytes)
{
#ifdef __linux__
    void* at = nullptr;
    size_t length = 0;
    if (bytes < kLargeArena || !ArenaPages(data, bytes, at, length))
        return false;
#ifdef MADV_HUGEPAGE
    madvise(at, length, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    return true;
#else
    return false;
#endif
#else
    (void)data;
    (void)bytes;
    return false;
#endif
}

// Faults the arena's pages in without writing to them, so it may run beside the items being
// placed there (the kernel zeroing fresh pages was a tenth of a large read).
void PopulateArena(std::byte* data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    void* at = nullptr;
    size_t length = 0;
    if (ArenaPages(data, bytes, at, length))
        madvise(at, length, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

// Makes the arena's pages from its start, 2 MB at a time, until `stop`: the kernel makes them, then
// a byte of each is written from this thread, and `made` tells how far (the adding thread may use
// the arena up to there while this goes on). On some virtual machines a page the kernel has made
// is still slow at its first touch from user space (about 10 us: the host maps it then), so a
// large read spent most of its time on that first touch as the items landed.
void MakeArenaPages(std::byte* data, size_t bytes, const std::atomic<bool>& stop, std::atomic<size_t>& made)
{
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    constexpr size_t kChunk = size_t{2} << 20;
    constexpr size_t kStep = 16;  // pages touched between two reports
    for (size_t from = 0; from < bytes && !stop.load(std::memory_order_relaxed); from += kChunk) {
        const size_t to = std::min(bytes, from + kChunk);
        PopulateArena(data + from, to - from);
        for (size_t at = from; at < to;) {
            if (stop.load(std::memory_order_relaxed))
                return;
            const size_t end = std::min(to, at + kStep * page);
            for (; at < end; at += page)
                static_cast<volatile std::byte*>(data)[at] = std::byte{0};
            made.store(end, std::memory_order_release);
        }
    }
    made.store(bytes, std::memory_order_release);
}

}  // namespace

// One thread at a time makes pages ahead of the items: those of the newest large arena, or, from a
// large arena's first item on, those of the next arena and the next slot blocks (left to the adding
// thread, making their fresh pages was most of a large read). It ends before anything it works on
// can go; the adding thread never waits for it.
struct CItemStore::PageFiller {
    std::thread thread;
    // The next large arena (its pages being made) and slot blocks made ahead, until taken; the
    // blocks are handed over one by one as they are made.
    std::unique_ptr<Arena> spareArena;
    std::mutex blocksMutex;
    std::vector<std::unique_ptr<CItemSlot[]>> spareBlocks;  // under blocksMutex
    std::atomic<bool> running{false};
    // Set when the store goes, or when the items need more of the arena than is made: the thread
    // ends without making the rest.
    std::atomic<bool> stop{false};
    // How much of the spare arena is made (written by the thread); once the spare is taken, the
    // adding thread uses the arena up to there (`limit`, its last look) until the thread is done.
    std::atomic<size_t> made{0};
    Arena* limited = nullptr;
    size_t limit = 0;
    Arena* aheadOf = nullptr;  // the arena for which the spare was asked
    ~PageFiller()
    {
        stop.store(true, std::memory_order_relaxed);
        Join();
    }
    void Join()
    {
        if (thread.joinable())
            thread.join();
        limited = nullptr;  // whatever it made is the adding thread's now
    }
    // The limited arena is to be used up to `end`: past what is made, the thread stops (within a
    // few pages) and the items make the rest themselves.
    void UseUpTo(size_t end)
    {
        limit = made.load(std::memory_order_acquire);
        if (end <= limit)
            return;
        stop.store(true, std::memory_order_relaxed);
        Join();
        stop.store(false, std::memory_order_relaxed);
    }
};

void CItemStore::StopPageFiller() { m_pageFiller.reset(); }

namespace {

// Slot blocks kept ahead: about as many as two large arenas' items need (items take 48 bytes or
// more), and never more than the store has already.
size_t BlocksAhead(size_t arenaBytes, size_t blocks)
{
    return std::min({2 * arenaBytes / 48 / CItemStore::kBlockSlots + 1, blocks, size_t{48}});
}

}  // namespace

void CItemStore::SetMaxBlockCount(int n) { MaxBlocks() = n < 1 ? 1 : (n > kMaxStoreBlocks ? kMaxStoreBlocks : n); }
int CItemStore::GetMaxBlockCount() { return MaxBlocks(); }

CItemStore::CItemStore()
{
    if (!NewBlock())
        throw CMallocException();
}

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
            std::lock_guard<std::mutex> lock(m_pageFiller->blocksMutex);
            auto& spares = m_pageFiller->spareBlocks;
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

bool CItemStore::NewArena(size_t minBytes)
{
    m_fastArena = nullptr;
    // A small layer keeps small arenas; a large one takes fewer, larger ones (up to 64 times the
    // first), so a big read is not a malloc every few hundred items.
    const size_t grown = static_cast<size_t>(kArenaBytes) << std::min<size_t>(m_arenas.size() / 8, 8);
    size_t cap = minBytes > grown ? AlignUp(minBytes) : grown;
    // Made ahead: while its thread still makes its pages (a busy machine), the items take what is
    // made and may stop the thread for the rest (TakeBytes).
    const bool fillerBusy = m_pageFiller && m_pageFiller->running.load(std::memory_order_acquire);
    if (m_pageFiller && m_pageFiller->spareArena && m_pageFiller->spareArena->capacity == cap) {
        PageFiller& f = *m_pageFiller;
        if (fillerBusy) {
            f.limited = f.spareArena.get();
            f.limit = f.made.load(std::memory_order_acquire);
        } else {
            f.Join();
        }
        try {
            m_arenas.push_back(std::move(f.spareArena));
        } catch (const std::bad_alloc&) {
            return false;
        }
        f.aheadOf = nullptr;
        return true;
    }
    auto arena = std::unique_ptr<Arena>(new (std::nothrow) Arena);
    if (!arena)
        return false;
    // Not cleared: every item is constructed in place before anything reads it.
    arena->data.reset(new (std::nothrow) std::byte[cap]);
    if (!arena->data)
        return false;
    arena->capacity = static_cast<uint32_t>(cap);
    try {
        m_arenas.push_back(std::move(arena));
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::byte* data = m_arenas.back()->data.get();
    if (AdviseLargeArena(data, cap) && !fillerBusy) {
        // The pages are made on another thread, ahead of the items (the last filler is long done).
        try {
            if (!m_pageFiller)
                m_pageFiller = std::make_unique<PageFiller>();
            PageFiller& f = *m_pageFiller;
            f.Join();
            f.running.store(true, std::memory_order_relaxed);
            f.thread = std::thread([&f, data, cap] {
                PopulateArena(data, cap);
                f.running.store(false, std::memory_order_release);
            });
        } catch (...) {
            if (m_pageFiller)
                m_pageFiller->running.store(false, std::memory_order_relaxed);
            PopulateArena(data, cap);
        }
    }
    return true;
}

void CItemStore::MakeAhead(Arena* current)
{
    PageFiller& f = *m_pageFiller;
    if (f.aheadOf == current || f.running.load(std::memory_order_acquire))
        return;
    f.aheadOf = current;
    f.Join();
    // The size NewArena will ask for next (no arena comes between).
    const size_t cap = static_cast<size_t>(kArenaBytes) << std::min<size_t>(m_arenas.size() / 8, 8);
    std::byte* data = nullptr;
    if (!f.spareArena || f.spareArena->capacity != cap) {
        f.spareArena.reset();
        auto arena = std::unique_ptr<Arena>(new (std::nothrow) Arena);
        if (arena) {
            arena->data.reset(new (std::nothrow) std::byte[cap]);
            if (arena->data) {
                arena->capacity = static_cast<uint32_t>(cap);
                if (AdviseLargeArena(arena->data.get(), cap))
                    data = arena->data.get();
                f.spareArena = std::move(arena);
            }
        }
    }
    size_t have = 0;
    {
        std::lock_guard<std::mutex> lock(f.blocksMutex);
        have = f.spareBlocks.size();
    }
    const size_t want = BlocksAhead(cap, m_blocks.size());
    if (!data && have >= want)
        return;
    f.running.store(true, std::memory_order_relaxed);
    if (data)
        f.made.store(0, std::memory_order_relaxed);
    try {
        f.thread = std::thread([&f, data, cap, want] {
            // The blocks first: the current arena's items need them sooner.
            for (;;) {
                if (f.stop.load(std::memory_order_relaxed))
                    break;
                {
                    std::lock_guard<std::mutex> lock(f.blocksMutex);
                    if (f.spareBlocks.size() >= want)
                        break;
                }
                std::unique_ptr<CItemSlot[]> block(new (std::nothrow) CItemSlot[kBlockSlots]);
                if (!block)
                    break;
                try {
                    std::lock_guard<std::mutex> lock(f.blocksMutex);
                    f.spareBlocks.push_back(std::move(block));
                } catch (const std::bad_alloc&) {
                    break;
                }
            }
            if (data)
                MakeArenaPages(data, cap, f.stop, f.made);
            f.running.store(false, std::memory_order_release);
        });
    } catch (...) {
        // No thread: nothing more is made ahead.
        f.running.store(false, std::memory_order_release);
    }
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
            if (m_pageFiller && m_pageFiller->limited == last && last->used + n > m_pageFiller->limit)
                m_pageFiller->UseUpTo(last->used + n);
            void* p = last->data.get() + last->used;
            last->used += static_cast<uint32_t>(n);
            where = last;
            if (m_pageFiller && m_pageFiller->aheadOf != last && last->capacity >= kLargeArena)
                MakeAhead(last);
            return p;
        }
    }
    // No room: the rest of the last arena stays unused.
    if (!NewArena(n))
        return nullptr;
    Arena* last = m_arenas.back().get();
    if (m_pageFiller && m_pageFiller->limited == last && n > m_pageFiller->limit)
        m_pageFiller->UseUpTo(n);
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
    // The next adds may go the short way while nothing here would do more than take the bytes:
    // the page thread has made ahead for this arena (or it is small), and below its limit.
    m_fastArena = nullptr;
    if (arena == m_arenas.back().get()) {
        const bool ahead = m_pageFiller && m_pageFiller->aheadOf != arena && arena->capacity >= kLargeArena;
        if (!ahead) {
            m_fastEnd = arena->capacity;
            if (m_pageFiller && m_pageFiller->limited == arena)
                m_fastEnd = std::min<size_t>(m_fastEnd, m_pageFiller->limit);
            m_fastArena = arena;
        }
    }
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
    if (!NewBlock())
        throw CMallocException();
    InitArenas();
}
