#pragma once
// Fixed-size block pools of the polygon library. Every engine class and every list node
// type takes its objects from one pool, so a boolean operation that builds and drops
// hundreds of thousands of small objects touches the heap once per block.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "libs/polygon/ZandroApi.h"

class ZANDRO_API CZandroMemBlcks {
public:
    CZandroMemBlcks();
    // elemSize is raised to the next multiple of 4; elemsPerBlock elements per heap block.
    CZandroMemBlcks(size_t elemSize, int elemsPerBlock);
    // Elements on a boundary of align bytes (a power of two; elemSize a multiple of it), for a
    // class that keeps what its walks read within one cache line.
    CZandroMemBlcks(size_t elemSize, int elemsPerBlock, size_t align);
    // The same pool made at compile time (see CZandroLastingPool): it takes its slot of the
    // thread caches when a thread first needs one.
    struct LateSlot {};
    constexpr CZandroMemBlcks(size_t elemSize, int elemsPerBlock, LateSlot)
        : m_ElemSize(RoundSize(elemSize)), m_NumPerBlock(elemsPerBlock), m_Index(kLateSlot),
          m_CacheOff(kCaches * sizeof(Cache))
    {
    }
    ~CZandroMemBlcks();
    CZandroMemBlcks(const CZandroMemBlcks&) = delete;
    CZandroMemBlcks& operator=(const CZandroMemBlcks&) = delete;

    // One element; its contents are whatever was left in it. Throws CMallocException when
    // the heap cannot supply a block (the pool is then unchanged).
    inline void* Alloc();
    // Pushes the element onto the front of the calling thread's free list (last in, first out).
    inline void Free(void* elem);
    // Returns every block to the heap; every element still in use becomes invalid. No other
    // thread may use the pool meanwhile (its thread caches are emptied here).
    void FreeBlocks();

    size_t GetElemSize() const { return m_ElemSize; }
    int GetElemsPerBlock() const { return m_NumPerBlock; }
    int NumBlocks() const;  // blocks currently held (diagnostics and tests)
    // Hands the calling thread's free elements of every pool back to the pools, for other
    // threads to take; a thread that ends does so by itself.
    static void ReturnThreadCaches();

    // Each thread keeps its own free list and a run of fresh elements, so taking and returning
    // elements needs no lock; only a run of fresh elements is taken under the lock. A thread's
    // caches are known to FreeBlocks from its first take on, so none can outlive the blocks.
    struct alignas(64) Cache {
        void* free = nullptr;  // first free element; its first 8 bytes link the next
        void* last = nullptr;  // the free list's last element, so that it goes back in one step
        char* fresh = nullptr;  // the next fresh element of the thread's run (downwards)
        size_t nFresh = 0;
        size_t run = 0;  // elements the next take under the lock brings (0: the first run)
    };
    static constexpr uint32_t kCaches = 64;  // pools with a thread cache; later ones share the lock

protected:
    // A slot index not taken yet (LateSlot pools until their first slow Alloc or Free).
    static constexpr uint32_t kLateSlot = UINT32_MAX - 1;
    static constexpr size_t RoundSize(size_t elemSize)
    {
        const size_t r = (elemSize + 3) & ~size_t(3);
        return r < sizeof(void*) ? sizeof(void*) : r;
    }
    uint32_t TakeLateSlot();
    void GetNewBlock();  // caller holds the lock
    void TakeFresh(Cache& c);  // takes the lock

private:
    // Elements are only 4-byte aligned: links are copied, not dereferenced.
    static void* GetLink(const void* at)
    {
        void* v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    static void SetLink(void* at, void* v) { std::memcpy(at, &v, sizeof v); }
    Cache& OwnCache() const
    {
        return *reinterpret_cast<Cache*>(reinterpret_cast<char*>(s_Caches) + m_CacheOff.load(std::memory_order_relaxed));
    }

    Cache* ThreadCache();
    // Alloc and Free when the thread's cache is empty or missing.
    __attribute__((noinline)) void* AllocSlow();
    __attribute__((noinline)) void FreeSlow(void* elem);
    void* LockedAlloc();
    void LockedFree(void* elem);
    void TakeBack(Cache& c);

    // Read by every Alloc and Free: kept off the cache line that the lock and the shared lists
    // below dirty, so that threads taking runs do not slow the others' short paths.
    size_t m_ElemSize = 0;
    int m_NumPerBlock = 0;
    // Slot of the thread caches; kNoCache when there is none left, kLateSlot before it is taken.
    std::atomic<uint32_t> m_Index{0};
    // Byte offset of the slot in each thread's caches; a pool without a slot gets the spare one
    // past the end, which stays empty, so the short paths below need no other test.
    std::atomic<size_t> m_CacheOff{0};
    size_t m_Align = 0;  // of the blocks, when over what the heap gives anyway (0 otherwise)

    alignas(64) mutable std::mutex m_Lock;
    void* m_pBlocks = nullptr;  // newest block; slot 0 of each links the older one
    void* m_pFree = nullptr;  // shared free list of pools without thread caches
    // The newest block's elements not handed out yet, from the highest address down: they
    // come after everything on a free list, as if pushed there when the block came, but
    // their memory is not touched until they are used.
    char* m_pFresh = nullptr;  // the next of them
    size_t m_nFresh = 0;
    // Every thread's caches, one slot a pool and the spare one; constinit so that other
    // binaries reach them without a call.
    static constinit ZANDRO_THREAD_LOCAL Cache s_Caches[kCaches + 1];
};

// The usual cases are inline, so that a pooled new or delete costs a few instructions in its
// caller: a current cache with an element to hand out, or a free list to push onto.
inline void* CZandroMemBlcks::Alloc()
{
    Cache& c = OwnCache();
    if (void* elem = c.free) {
        c.free = GetLink(elem);
        // A free list's elements lie wherever they were freed: the next one's link is fetched
        // now, so that the next Alloc need not wait for it (a null is ignored).
        __builtin_prefetch(c.free, 1);
        return elem;
    }
    if (c.nFresh > 0) {
        void* elem = c.fresh;
        c.fresh -= m_ElemSize;
        --c.nFresh;
        return elem;
    }
    return AllocSlow();
}

inline void CZandroMemBlcks::Free(void* elem)
{
    Cache& c = OwnCache();
    if (elem && c.free) {
        SetLink(elem, c.free);
        c.free = elem;
        return;
    }
    FreeSlow(elem);
}

// A pool that is never destroyed, made at compile time: the static objects of any binary may
// use it while they are made, in whatever order, and while they are destroyed at exit. Its
// callers reach it without the guard a function's own static needs.
class CZandroLastingPool {
public:
    constexpr CZandroLastingPool(size_t elemSize, int elemsPerBlock)
        : m_Pool(elemSize, elemsPerBlock, CZandroMemBlcks::LateSlot{})
    {
    }
    ~CZandroLastingPool() {}
    CZandroLastingPool(const CZandroLastingPool&) = delete;
    CZandroLastingPool& operator=(const CZandroLastingPool&) = delete;
    CZandroMemBlcks& Get() { return m_Pool; }

private:
    union {
        CZandroMemBlcks m_Pool;
    };
};

// Declares the pooled operator new/delete, the class pool and FreeBlkMemory.
// The pool is defined once in the class's source with ZANDRO_POOL_DEFINE.
#define ZANDRO_POOLED(Class)                                                                                           \
public:                                                                                                                \
    static CZandroMemBlcks m_Memory;                                                                                   \
    static void* operator new(size_t) { return m_Memory.Alloc(); }                                                     \
    static void operator delete(void* p)                                                                               \
    {                                                                                                                  \
        if (p)                                                                                                         \
            m_Memory.Free(p);                                                                                          \
    }                                                                                                                  \
    static void* operator new(size_t, void* where) noexcept { return where; }                                          \
    static void operator delete(void*, void*) noexcept {}                                                              \
    static void FreeBlkMemory() { m_Memory.FreeBlocks(); }

#define ZANDRO_POOL_DEFINE(Class, perBlock) CZandroMemBlcks Class::m_Memory(sizeof(Class), perBlock, alignof(Class));
