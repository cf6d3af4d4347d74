#include "core/StringTable.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "core/Log.h"

struct CStringTable::Store {
    // Texts live in the deque, whose elements never move.
    std::deque<std::string> texts;
    // Open-addressed index of at most half load; a slot holds the lower half of the text's hash,
    // which also gives its home, and its place in the deque plus one (0: empty). A look-up probes
    // one block of memory and reads a text only when the hashes agree, where a node map chased a
    // node per look-up (a fifth of a large import went there); growing reads no text.
    std::vector<std::uint64_t> slots;

    static std::uint32_t Hash(std::string_view text) { return (std::uint32_t)std::hash<std::string_view>()(text); }
    // The place of the text in the deque, or -1.
    long long Find(std::string_view text, std::uint32_t hash) const
    {
        if (slots.empty())
            return -1;
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const std::uint64_t slot = slots[i];
            if (!slot)
                return -1;
            const std::size_t at = (std::size_t)(slot & 0xffffffffu) - 1;
            if ((std::uint32_t)(slot >> 32) == hash && texts[at] == text)
                return (long long)at;
        }
    }
    void Index(std::size_t at, std::uint32_t hash)
    {
        if ((texts.size() + 1) * 2 > slots.size()) {
            std::vector<std::uint64_t> old(slots.empty() ? 1024 : slots.size() * 2, 0);
            old.swap(slots);
            for (std::uint64_t slot : old)
                if (slot)
                    Place(slot);
        }
        Place(((std::uint64_t)hash << 32) | (at + 1));
    }
    void Place(std::uint64_t slot)
    {
        const std::size_t mask = slots.size() - 1;
        std::size_t i = (std::size_t)(slot >> 32) & mask;
        while (slots[i])
            i = (i + 1) & mask;
        slots[i] = slot;
    }
    void Add(std::string_view text, std::uint32_t hash)
    {
        texts.emplace_back(text);
        Index(texts.size() - 1, hash);
    }
};

namespace {

std::string_view ViewOf(const char* text) { return text ? std::string_view(text) : std::string_view(); }

}  // namespace

CStringTable::CStringTable(std::uint32_t buckets, std::uint32_t blockSize)
    : m_store(std::make_unique<Store>()), m_buckets(buckets ? buckets : 16384), m_blockSize(blockSize ? blockSize : 200)
{
    // The index grows with its texts: reserved up front, the process's table alone held 530 KB of
    // empty buckets before the first design had a name.
}

CStringTable::CStringTable(const CStringTable& other)
    : CoreBase(other), m_store(std::make_unique<Store>()), m_buckets(other.m_buckets), m_blockSize(other.m_blockSize)
{
    std::shared_lock<std::shared_mutex> g(other.m_lock);
    for (const std::string& t : other.m_store->texts)
        m_store->Add(t, Store::Hash(t));
}

CStringTable& CStringTable::operator=(const CStringTable& other)
{
    if (this == &other)
        return *this;
    CStringTable copy(other);
    std::unique_lock<std::shared_mutex> g(m_lock);
    m_store.swap(copy.m_store);
    m_buckets = copy.m_buckets;
    m_blockSize = copy.m_blockSize;
    return *this;
}

CStringTable::~CStringTable() = default;

STRID CStringTable::Id(const char* text) { return Id(ViewOf(text)); }

STRID CStringTable::Id(std::string_view text)
{
    if (text.empty())
        return 0;
    const std::uint32_t hash = Store::Hash(text);
    {
        std::shared_lock<std::shared_mutex> g(m_lock);
        const long long at = m_store->Find(text, hash);
        if (at >= 0)
            return STRID_FIRST + (STRID)at;
    }
    std::unique_lock<std::shared_mutex> g(m_lock);
    const long long at = m_store->Find(text, hash);
    if (at >= 0)
        return STRID_FIRST + (STRID)at;
    STRID id = STRID_FIRST + m_store->texts.size();
    if (id > STRID_LAST) {
        TRELIS_LOG_ERROR();
        return 0;
    }
    m_store->Add(text, hash);
    return id;
}

STRID CStringTable::Present(const char* text) const { return Present(ViewOf(text)); }

STRID CStringTable::Present(std::string_view text) const
{
    if (text.empty())
        return 0;
    const std::uint32_t hash = Store::Hash(text);
    std::shared_lock<std::shared_mutex> g(m_lock);
    const long long at = m_store->Find(text, hash);
    return at < 0 ? 0 : STRID_FIRST + (STRID)at;
}

const char* CStringTable::Ptr(STRID id) const
{
    if (id == 0)
        return "";
    std::shared_lock<std::shared_mutex> g(m_lock);
    if (id < STRID_FIRST || id - STRID_FIRST >= m_store->texts.size()) {
        g.unlock();
        TRELIS_LOG_ERROR();
        return "";
    }
    return m_store->texts[id - STRID_FIRST].c_str();
}

bool CStringTable::IsValid(STRID id) const
{
    std::shared_lock<std::shared_mutex> g(m_lock);
    return id >= STRID_FIRST && id - STRID_FIRST < m_store->texts.size();
}

std::size_t CStringTable::GetCount() const
{
    std::shared_lock<std::shared_mutex> g(m_lock);
    return m_store->texts.size();
}

void CStringTable::Clear()
{
    std::unique_lock<std::shared_mutex> g(m_lock);
    m_store->slots.clear();
    m_store->texts.clear();
}

CStringTable& GetStringTable()
{
    // Never destroyed: names stay readable while objects with static duration go away.
    static CStringTable* s_table = new CStringTable(65536, 200);
    return *s_table;
}

STRID StringId(const char* text) { return GetStringTable().Id(text); }

STRID StringId(std::string_view text) { return GetStringTable().Id(text); }

STRID StringId(const char* text, std::size_t length)
{
    if (!text)
        return 0;
    // The text ends at its length or at a NUL inside it, whichever comes first.
    const void* nul = std::memchr(text, '\0', length);
    if (nul)
        length = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
    return GetStringTable().Id(std::string_view(text, length));
}

const char* StringPtr(STRID id) { return GetStringTable().Ptr(id); }

STRID StringPresent(const char* text) { return GetStringTable().Present(text); }

STRID StringPresent(std::string_view text) { return GetStringTable().Present(text); }
