#include "core/StringTable.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "core/Log.h"

struct CStringTable::Store {
    // Texts live in the deque, whose elements never move. The index is open-addressed: a slot
    // holds a text's hash and its place + 1 (0 empty), kept at most half full. A job of a million
    // objects names most of them, and a node per text cost most of each look-up in cache misses.
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t place = 0;
    };
    std::deque<std::string> texts;
    std::vector<Slot> slots;

    static std::size_t Hash(std::string_view text) { return std::hash<std::string_view>{}(text); }
    static std::uint32_t Check(std::size_t h) { return (std::uint32_t)(h ^ (h >> 32)); }
    // The slot of the text, or the empty slot where it would go.
    std::size_t Find(std::string_view text, std::size_t h) const
    {
        const std::size_t mask = slots.size() - 1;
        const std::uint32_t check = Check(h);
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot& s = slots[i];
            if (s.place == 0 || (s.hash == check && texts[s.place - 1] == text))
                return i;
        }
    }
    STRID Lookup(std::string_view text) const
    {
        if (slots.empty())
            return 0;
        const Slot& s = slots[Find(text, Hash(text))];
        return s.place ? STRID_FIRST + s.place - 1 : 0;
    }
    void Grow()
    {
        std::vector<Slot> old(std::max<std::size_t>(1024, slots.size() * 2));
        old.swap(slots);
        const std::size_t mask = slots.size() - 1;
        for (const Slot& s : old)
            if (s.place) {
                std::size_t i = Hash(texts[s.place - 1]) & mask;
                while (slots[i].place)
                    i = (i + 1) & mask;
                slots[i] = s;
            }
    }
    // Appends the text (not held yet) and indexes it.
    STRID Add(std::string_view text)
    {
        if ((texts.size() + 1) * 2 > slots.size())
            Grow();
        const std::size_t h = Hash(text);
        const std::size_t i = Find(text, h);
        texts.emplace_back(text);
        slots[i] = Slot{Check(h), (std::uint32_t)texts.size()};
        return STRID_FIRST + texts.size() - 1;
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
        m_store->Add(t);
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
        if (const STRID id = m_store->Lookup(text))
            return id;
    }
    std::unique_lock<std::shared_mutex> g(m_lock);
    if (const STRID id = m_store->Lookup(text))
        return id;
    if (STRID_FIRST + m_store->texts.size() > STRID_LAST) {
        TRELIS_LOG_ERROR();
        return 0;
    }
    return m_store->Add(text);
}

STRID CStringTable::Present(const char* text) const { return Present(ViewOf(text)); }

STRID CStringTable::Present(std::string_view text) const
{
    if (text.empty())
        return 0;
    std::shared_lock<std::shared_mutex> g(m_lock);
    return m_store->Lookup(text);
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
