#include "libs/polygon/ZandroMem.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "core/Exceptions.h"

namespace {
constexpr uint32_t kCaches = CZandroMemBlcks::kCaches;
constexpr uint32_t kNoCache = UINT32_MAX;
// Elements a thread takes under the lock at a time (fewer when the block has fewer left): the
// first run, then twice the last up to the most or a quarter block, so that a thread that keeps
// allocating on a step's threads seldom waits for the lock and a thread that takes a few keeps
// few.
constexpr size_t kFreshRun = 16;
constexpr size_t kMostRun = 256;
std::atomic<uint32_t> g_NextIndex{0};
// Generations count up from one across all pools, so a zeroed cache never matches.
std::atomic<uint64_t> g_NextGen{1};
// The pool of each cache slot, for a thread that hands its caches back.
std::atomic<CZandroMemBlcks*> g_Pools[kCaches];

uint32_t TakeIndex()
{
    const uint32_t i = g_NextIndex.fetch_add(1, std::memory_order_relaxed);
    return i < kCaches ? i : kNoCache;
}
}  // namespace

constinit ZANDRO_THREAD_LOCAL CZandroMemBlcks::Cache CZandroMemBlcks::s_Caches[kCaches + 1];

CZandroMemBlcks::CZandroMemBlcks()
    : m_Index(kNoCache), m_CacheOff(kCaches * sizeof(Cache)), m_Gen(g_NextGen.fetch_add(1))
{}

CZandroMemBlcks::CZandroMemBlcks(size_t elemSize, int elemsPerBlock)
    : m_ElemSize((elemSize + 3) & ~size_t(3)), m_NumPerBlock(elemsPerBlock), m_Index(TakeIndex()),
      m_CacheOff((m_Index == kNoCache ? kCaches : m_Index) * sizeof(Cache)), m_Gen(g_NextGen.fetch_add(1))
{
    // A free element holds the free-list link in its first bytes.
    if (m_ElemSize < sizeof(void*))
        m_ElemSize = sizeof(void*);
    if (m_Index != kNoCache)
        g_Pools[m_Index].store(this, std::memory_order_release);
}

CZandroMemBlcks::~CZandroMemBlcks()
{
    if (m_Index != kNoCache)
        g_Pools[m_Index].store(nullptr, std::memory_order_release);
    FreeBlocks();
}

void CZandroMemBlcks::GetNewBlock()
{
    // A pool without an element size must not be asked for elements.
    if (m_ElemSize == 0 || m_NumPerBlock <= 0)
        throw CMallocException();
    const size_t slots = size_t(m_NumPerBlock) + 1;
    if (slots > SIZE_MAX / m_ElemSize)
        throw CMallocException();
    char* block = static_cast<char*>(::operator new(slots* m_ElemSize, std::nothrow));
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
    if (m_Index == kNoCache)
        return nullptr;
    Cache& c = s_Caches[m_Index];
    const uint64_t gen = m_Gen.load(std::memory_order_acquire);
    if (c.gen != gen)
        c = Cache{nullptr, nullptr, nullptr, 0, gen};
    return &c;
}

void CZandroMemBlcks::TakeFresh(Cache& c)
{
    const size_t run = c.run == 0 ? kFreshRun : c.run;
    c.run = std::max(kFreshRun, std::min({run * 2, kMostRun, size_t(m_NumPerBlock) / 4}));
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
        if (c->free)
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
    // A cache of blocks already returned to the heap holds nothing to give back.
    if (c.gen != m_Gen.load(std::memory_order_relaxed))
        return;
    for (; c.nFresh > 0; --c.nFresh, c.fresh -= m_ElemSize) {
        SetLink(c.fresh, m_pFree);
        m_pFree = c.fresh;
    }
    if (c.free) {
        SetLink(c.last, m_pFree);
        m_pFree = c.free;
    }
}

void CZandroMemBlcks::ReturnThreadCaches()
{
    const uint32_t n = std::min(g_NextIndex.load(std::memory_order_relaxed), kCaches);
    for (uint32_t i = 0; i < n; ++i) {
        Cache& c = s_Caches[i];
        if (c.gen != 0 && (c.free || c.nFresh > 0))
            if (CZandroMemBlcks* pool = g_Pools[i].load(std::memory_order_acquire))
                pool->TakeBack(c);
        c = Cache{};
    }
}

void CZandroMemBlcks::FreeBlocks()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    while (m_pBlocks) {
        void* older = GetLink(m_pBlocks);
        ::operator delete(m_pBlocks);
        m_pBlocks = older;
    }
    m_pFree = nullptr;
    m_pFresh = nullptr;
    m_nFresh = 0;
    // Every thread's cache points into the blocks just returned.
    m_Gen.store(g_NextGen.fetch_add(1), std::memory_order_release);
}

int CZandroMemBlcks::NumBlocks() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    int n = 0;
    for (void* b = m_pBlocks; b; b = GetLink(b))
        ++n;
    return n;
}
