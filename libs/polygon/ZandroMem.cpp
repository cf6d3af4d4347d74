#include "libs/polygon/ZandroMem.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "core/Exceptions.h"

namespace {
constexpr uint32_t kCaches = CZandroMemBlcks::kCaches;
constexpr uint32_t kNoCache = UINT32_MAX;
// Elements a thread takes under the lock at a time (fewer when the block has fewer left): the
// first run, then twice the last up to the most, a quarter block or kMostRunBytes, so that a
// thread that keeps allocating on a step's threads seldom waits for the lock and a thread that
// takes a few keeps few. A run taken from the shared free list is memory in use already: a
// thread that does not get through it keeps it from the others, and large elements make that
// much.
constexpr size_t kFreshRun = 16;
constexpr size_t kMostRun = 256;
constexpr size_t kMostRunBytes = 8192;
std::atomic<uint32_t> g_NextIndex{0};
// The pool of each cache slot, for a thread that hands its caches back.
std::atomic<CZandroMemBlcks*> g_Pools[kCaches];

// The caches of every thread that has taken elements, for FreeBlocks to empty. Never destroyed:
// pools and threads may outlive the static objects.
struct Threads {
    std::mutex lock;
    std::vector<CZandroMemBlcks::Cache*> caches;
};
Threads& AllThreads()
{
    static Threads* threads = new Threads;
    return *threads;
}

// A thread is listed before its caches first hold anything; when it ends it hands them back
// and leaves the list, and what it still takes or frees then goes through the pools' locks.
struct ThreadListing {
    CZandroMemBlcks::Cache* caches = nullptr;  // the thread's, once listed
    ~ThreadListing();
};
ZANDRO_THREAD_LOCAL ThreadListing t_Listing;
ZANDRO_THREAD_LOCAL bool t_Ended = false;

uint32_t TakeIndex()
{
    const uint32_t i = g_NextIndex.fetch_add(1, std::memory_order_relaxed);
    return i < kCaches ? i : kNoCache;
}
}  // namespace

constinit ZANDRO_THREAD_LOCAL CZandroMemBlcks::Cache CZandroMemBlcks::s_Caches[kCaches + 1];

ThreadListing::~ThreadListing()
{
    if (!caches)
        return;
    CZandroMemBlcks::ReturnThreadCaches();
    t_Ended = true;
    Threads& all = AllThreads();
    std::lock_guard<std::mutex> guard(all.lock);
    std::erase(all.caches, caches);
}

CZandroMemBlcks::CZandroMemBlcks() : m_Index(kNoCache), m_CacheOff(kCaches * sizeof(Cache)) {}

CZandroMemBlcks::CZandroMemBlcks(size_t elemSize, int elemsPerBlock)
    : m_ElemSize(RoundSize(elemSize)), m_NumPerBlock(elemsPerBlock), m_Index(TakeIndex())
{
    // A free element holds the free-list link in its first bytes (RoundSize).
    const uint32_t index = m_Index.load(std::memory_order_relaxed);
    m_CacheOff.store((index == kNoCache ? kCaches : index) * sizeof(Cache), std::memory_order_relaxed);
    if (index != kNoCache)
        g_Pools[index].store(this, std::memory_order_release);
}

CZandroMemBlcks::CZandroMemBlcks(size_t elemSize, int elemsPerBlock, size_t align)
    : CZandroMemBlcks(elemSize, elemsPerBlock)
{
    if (align > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
        m_Align = align;
        m_ElemSize = (m_ElemSize + align - 1) & ~(align - 1);
    }
}

CZandroMemBlcks::~CZandroMemBlcks()
{
    const uint32_t index = m_Index.load(std::memory_order_acquire);
    if (index < kCaches)
        g_Pools[index].store(nullptr, std::memory_order_release);
    FreeBlocks();
}

uint32_t CZandroMemBlcks::TakeLateSlot()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    uint32_t index = m_Index.load(std::memory_order_relaxed);
    if (index != kLateSlot)
        return index;
    index = TakeIndex();
    if (index != kNoCache) {
        // Listed before any thread can hold elements in the slot.
        g_Pools[index].store(this, std::memory_order_release);
        m_CacheOff.store(index * sizeof(Cache), std::memory_order_relaxed);
    }
    m_Index.store(index, std::memory_order_release);
    return index;
}

void CZandroMemBlcks::GetNewBlock()
{
    // A pool without an element size must not be asked for elements.
    if (m_ElemSize == 0 || m_NumPerBlock <= 0)
        throw CMallocException();
    const size_t slots = size_t(m_NumPerBlock) + 1;
    if (slots > SIZE_MAX / m_ElemSize)
        throw CMallocException();
    char* block = static_cast<char*>(m_Align ? ::operator new(slots* m_ElemSize, std::align_val_t(m_Align), std::nothrow)
                                             : ::operator new(slots* m_ElemSize, std::nothrow));
    if (!block)
        throw CMallocException();
    SetLink(block, m_pBlocks);
    m_pBlocks = block;
    // The highest address is handed out first, then downwards.
    m_pFresh = block + (slots - 1) * m_ElemSize;
    m_nFresh = slots - 1;
}

CZandroMemBlcks::Cache* CZandroMemBlcks::ThreadCache()
{
    if (t_Ended)
        return nullptr;
    uint32_t index = m_Index.load(std::memory_order_acquire);
    if (index == kLateSlot)
        index = TakeLateSlot();
    if (index == kNoCache)
        return nullptr;
    if (!t_Listing.caches) {
        Threads& all = AllThreads();
        std::lock_guard<std::mutex> guard(all.lock);
        try {
            all.caches.push_back(s_Caches);
        } catch (const std::bad_alloc&) {
            return nullptr;  // the shared lists serve until the thread can be listed
        }
        t_Listing.caches = s_Caches;
    }
    return &s_Caches[index];
}

void CZandroMemBlcks::TakeFresh(Cache& c)
{
    const size_t run = c.run == 0 ? kFreshRun : c.run;
    c.run = std::max(kFreshRun, std::min({run * 2, kMostRun, kMostRunBytes / m_ElemSize, size_t(m_NumPerBlock) / 4}));
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_pFree) {
        // Elements other threads handed back come first, a run at a time.
        void* last = m_pFree;
        for (size_t k = 1; k < run && GetLink(last); ++k)
            last = GetLink(last);
        c.free = m_pFree;
        c.last = last;
        m_pFree = GetLink(last);
        SetLink(last, nullptr);
        return;
    }
    if (m_nFresh == 0)
        GetNewBlock();
    const size_t n = m_nFresh < run ? m_nFresh : run;
    c.fresh = m_pFresh;
    c.nFresh = n;
    m_pFresh -= n * m_ElemSize;
    m_nFresh -= n;
}

void* CZandroMemBlcks::AllocSlow()
{
    Cache* c = ThreadCache();
    if (!c)
        return LockedAlloc();
    if (!c->free && c->nFresh == 0)
        TakeFresh(*c);
    if (c->free) {
        void* elem = c->free;
        c->free = GetLink(elem);
        __builtin_prefetch(c->free, 1);
        return elem;
    }
    void* elem = c->fresh;
    c->fresh -= m_ElemSize;
    --c->nFresh;
    return elem;
}

void CZandroMemBlcks::FreeSlow(void* elem)
{
    if (!elem)
        return;
    Cache* c = ThreadCache();
    if (!c) {
        LockedFree(elem);
        return;
    }
    if (!c->free)
        c->last = elem;
    SetLink(elem, c->free);
    c->free = elem;
}

void* CZandroMemBlcks::LockedAlloc()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_pFree) {
        void* elem = m_pFree;
        m_pFree = GetLink(elem);
        return elem;
    }
    if (m_nFresh == 0)
        GetNewBlock();
    void* elem = m_pFresh;
    m_pFresh -= m_ElemSize;
    --m_nFresh;
    return elem;
}

void CZandroMemBlcks::LockedFree(void* elem)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    SetLink(elem, m_pFree);
    m_pFree = elem;
}

void CZandroMemBlcks::TakeBack(Cache& c)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    for (; c.nFresh > 0; --c.nFresh, c.fresh -= m_ElemSize) {
        SetLink(c.fresh, m_pFree);
        m_pFree = c.fresh;
    }
    if (c.free) {
        SetLink(c.last, m_pFree);
        m_pFree = c.free;
    }
    c = Cache{};
}

void CZandroMemBlcks::ReturnThreadCaches()
{
    const uint32_t n = std::min(g_NextIndex.load(std::memory_order_relaxed), kCaches);
    for (uint32_t i = 0; i < n; ++i) {
        Cache& c = s_Caches[i];
        if (!c.free && c.nFresh == 0) {
            c.run = 0;  // the thread's next take starts small again
            continue;
        }
        if (CZandroMemBlcks* pool = g_Pools[i].load(std::memory_order_acquire))
            pool->TakeBack(c);
        else
            c = Cache{};
    }
}

void CZandroMemBlcks::FreeBlocks()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    while (m_pBlocks) {
        void* older = GetLink(m_pBlocks);
        if (m_Align)
            ::operator delete(m_pBlocks, std::align_val_t(m_Align));
        else
            ::operator delete(m_pBlocks);
        m_pBlocks = older;
    }
    m_pFree = nullptr;
    m_pFresh = nullptr;
    m_nFresh = 0;
    // Every thread's cache points into the blocks just returned (a pool whose slot is not
    // taken yet has none).
    const uint32_t index = m_Index.load(std::memory_order_relaxed);
    if (index < kCaches) {
        Threads& all = AllThreads();
        std::lock_guard<std::mutex> listed(all.lock);
        for (Cache* caches : all.caches)
            caches[index] = Cache{};
    }
}

int CZandroMemBlcks::NumBlocks() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    int n = 0;
    for (void* b = m_pBlocks; b; b = GetLink(b))
        ++n;
    return n;
}
