#include "core/StringTable.h"

#include <cstring>
#include <mutex>

#include "core/Log.h"

struct CStringTable::Store {
    // Texts live in the deque, whose elements never move; the index keys view them.
    std::deque<std::string> texts;
    std::unordered_map<std::string_view, STRID> index;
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
    m_store->index.reserve(other.m_store->texts.size());
    for (const std::string& t : other.m_store->texts) {
        m_store->texts.push_back(t);
        m_store->index.emplace(m_store->texts.back(), STRID_FIRST + m_store->texts.size() - 1);
    }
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
    {
        std::shared_lock<std::shared_mutex> g(m_lock);
        auto it = m_store->index.find(text);
        if (it != m_store->index.end())
            return it->second;
    }
    std::unique_lock<std::shared_mutex> g(m_lock);
    auto it = m_store->index.find(text);
    if (it != m_store->index.end())
        return it->second;
    STRID id = STRID_FIRST + m_store->texts.size();
    if (id > STRID_LAST) {
        TRELIS_LOG_ERROR();
        return 0;
    }
    m_store->texts.emplace_back(text);
    m_store->index.emplace(m_store->texts.back(), id);
    return id;
}

STRID CStringTable::Present(const char* text) const { return Present(ViewOf(text)); }

STRID CStringTable::Present(std::string_view text) const
{
    if (text.empty())
        return 0;
    std::shared_lock<std::shared_mutex> g(m_lock);
    auto it = m_store->index.find(text);
    return it == m_store->index.end() ? 0 : it->second;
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
    m_store->index.clear();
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
