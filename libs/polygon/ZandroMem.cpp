#include "libs/polygon/ZandroMem.h"

#include <cstring>
#include <new>

#include "core/Exceptions.h"

namespace {
// Elements are only 4-byte aligned: links are copied, not dereferenced.
void* GetLink(const void* at)
{
    void* v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
void SetLink(void* at, void* v) { std::memcpy(at, &v, sizeof v); }
}  // namespace

CZandroMemBlcks::CZandroMemBlcks() = default;

CZandroMemBlcks::CZandroMemBlcks(size_t elemSize, int elemsPerBlock)
    : m_ElemSize((elemSize + 3) & ~size_t(3)), m_NumPerBlock(elemsPerBlock)
{
    // A free element holds the free-list link in its first bytes.
    if (m_ElemSize < sizeof(void*))
        m_ElemSize = sizeof(void*);
}

CZandroMemBlcks::~CZandroMemBlcks() { FreeBlocks(); }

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

void* CZandroMemBlcks::Alloc()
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

void CZandroMemBlcks::Free(void* elem)
{
    if (!elem)
        return;
    std::lock_guard<std::mutex> guard(m_Lock);
    SetLink(elem, m_pFree);
    m_pFree = elem;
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
}

int CZandroMemBlcks::NumBlocks() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    int n = 0;
    for (void* b = m_pBlocks; b; b = GetLink(b))
        ++n;
    return n;
}
