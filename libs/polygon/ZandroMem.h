#pragma once
// Fixed-size block pools of the polygon library. Every engine class and every list node
// type takes its objects from one pool, so a boolean operation that builds and drops
// hundreds of thousands of small objects touches the heap once per block.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "libs/polygon/ZandroApi.h"

class ZANDRO_API CZandroMemBlcks {
public:
    CZandroMemBlcks();
    // elemSize is raised to the next multiple of 4; elemsPerBlock elements per heap block.
    CZandroMemBlcks(size_t elemSize, int elemsPerBlock);
    ~CZandroMemBlcks();
    CZandroMemBlcks(const CZandroMemBlcks&) = delete;
    CZandroMemBlcks& operator=(const CZandroMemBlcks&) = delete;

    // One element; its contents are whatever was left in it. Throws CMallocException when
    // the heap cannot supply a block (the pool is then unchanged).
    void* Alloc();
    // Pushes the element onto the front of the calling thread's free list (last in, first out).
    void Free(void* elem);
    // Returns every block to the heap; every element still in use becomes invalid. No other
    // thread may use the pool meanwhile.
    void FreeBlocks();

    size_t GetElemSize() const { return m_ElemSize; }
    int GetElemsPerBlock() const { return m_NumPerBlock; }
    int NumBlocks() const;  // blocks currently held (diagnostics and tests)
    // Hands the calling thread's free elements of every pool back to the pools, for other
    // threads to take; a thread that ends calls it, or what it freed would stay out of use.
    static void ReturnThreadCaches();

    // Each thread keeps its own free list and a run of fresh elements, so taking and returning
    // elements needs no lock; only a run of fresh elements is taken under the lock.
    struct Cache {
        void* free = nullptr;  // first free element; its first 8 bytes link the next
        void* last = nullptr;  // the free list's last element, so that it goes back in one step
        char* fresh = nullptr;  // the next fresh element of the thread's run (downwards)
        size_t nFresh = 0;
        uint64_t gen = 0;  // the pool generation the cache belongs to
        size_t run = 0;  // elements the next take under the lock brings (0: the first run)
    };

protected:
    void GetNewBlock();  // caller holds the lock
    void TakeFresh(Cache& c);  // takes the lock

private:
    Cache* ThreadCache();
    // Alloc and Free when the thread's cache is stale, empty or missing.
    __attribute__((noinline)) void* AllocSlow();
    __attribute__((noinline)) void FreeSlow(void* elem);
    void* LockedAlloc();
    void LockedFree(void* elem);
    void TakeBack(Cache& c);

    size_t m_ElemSize = 0;
    int m_NumPerBlock = 0;
    void* m_pBlocks = nullptr;  // newest block; slot 0 of each links the older one
    void* m_pFree = nullptr;  // shared free list of pools without thread caches
    // The newest block's elements not handed out yet, from the highest address down: they
    // come after everything on a free list, as if pushed there when the block came, but
    // their memory is not touched until they are used.
    char* m_pFresh = nullptr;  // the next of them
    size_t m_nFresh = 0;
    uint32_t m_Index = 0;  // slot of the thread caches; kNoCache when there is none left
    std::atomic<uint64_t> m_Gen;  // raised by FreeBlocks: every thread cache is stale then
    mutable std::mutex m_Lock;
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

#define ZANDRO_POOL_DEFINE(Class, perBlock) CZandroMemBlcks Class::m_Memory(sizeof(Class), perBlock);
