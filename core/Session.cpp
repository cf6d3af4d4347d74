#include "core/Session.h"

#include <algorithm>
#include <mutex>
#include <tuple>

namespace {

struct Action {
    SessionTier tier;
    std::string name;
    int handle;
    std::function<void()> reset;
};

struct Registry {
    std::mutex lock;
    std::vector<Action> actions;  // kept in reset order
    int nextHandle = 1;
};

Registry& Reg()
{
    // Never destroyed: values with static duration unregister while the process ends.
    static Registry* r = new Registry;
    return *r;
}

bool Before(const Action& a, const Action& b)
{
    return std::tie(a.tier, a.name, a.handle) < std::tie(b.tier, b.name, b.handle);
}

}  // namespace

int RegisterSessionReset(SessionTier tier, std::string name, std::function<void()> reset)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> g(r.lock);
    Action a{tier, std::move(name), r.nextHandle++, std::move(reset)};
    auto at = std::upper_bound(r.actions.begin(), r.actions.end(), a, Before);
    r.actions.insert(at, std::move(a));
    return r.nextHandle - 1;
}

void UnregisterSessionReset(int handle)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = std::find_if(r.actions.begin(), r.actions.end(), [&](const Action& a) { return a.handle == handle; });
    if (it != r.actions.end())
        r.actions.erase(it);
}

void ResetSession()
{
    Registry& r = Reg();
    std::vector<std::function<void()>> copy;
    {
        std::lock_guard<std::mutex> g(r.lock);
        for (const Action& a : r.actions)
            copy.push_back(a.reset);
    }
    // Outside the lock: an action may reach a value that registers on first use.
    for (auto& f : copy)
        if (f)
            f();
}

std::vector<std::string> SessionValueNames()
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> g(r.lock);
    std::vector<std::string> names;
    for (const Action& a : r.actions)
        names.push_back(a.name);
    return names;
}

CSessionCounter::CSessionCounter(SessionTier tier, std::string name, std::int64_t start)
    : m_start(start), m_value(start)
{
    m_handle = RegisterSessionReset(tier, std::move(name), [this] { Reset(); });
}

CSessionCounter::~CSessionCounter() { UnregisterSessionReset(m_handle); }

std::int64_t CSessionCounter::Next() { return m_value.fetch_add(1); }

std::int64_t CSessionCounter::Peek() const { return m_value.load(); }

void CSessionCounter::Raise(std::int64_t v)
{
    std::int64_t cur = m_value.load();
    while (cur < v && !m_value.compare_exchange_weak(cur, v)) {}
}

void CSessionCounter::Set(std::int64_t v) { m_value = v; }

void CSessionCounter::Reset() { m_value = m_start; }

CSessionFlag::CSessionFlag(SessionTier tier, std::string name) : m_set(false)
{
    m_handle = RegisterSessionReset(tier, std::move(name), [this] { m_set = false; });
}

CSessionFlag::~CSessionFlag() { UnregisterSessionReset(m_handle); }

bool CSessionFlag::IsSet() const { return m_set.load(); }

void CSessionFlag::Set(bool on) { m_set = on; }

bool CSessionFlag::TestAndSet() { return !m_set.exchange(true); }
