#include "core/Session.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Registry {
    std::mutex lock;
    std::vector<std::pair<int, std::function<void()>>> actions;
    int nextHandle = 1;
};

Registry& Reg()
{
    // Never destroyed: owners with static duration unregister while the process ends.
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

int RegisterSessionReset(std::function<void()> reset)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> g(r.lock);
    int h = r.nextHandle++;
    r.actions.emplace_back(h, std::move(reset));
    return h;
}

void UnregisterSessionReset(int handle)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> g(r.lock);
    for (auto it = r.actions.begin(); it != r.actions.end(); ++it) {
        if (it->first == handle) {
            r.actions.erase(it);
            return;
        }
    }
}

void ResetSession()
{
    Registry& r = Reg();
    std::vector<std::pair<int, std::function<void()>>> copy;
    {
        std::lock_guard<std::mutex> g(r.lock);
        copy = r.actions;
    }
    // Outside the lock: an action may register or unregister others.
    for (auto& a : copy)
        if (a.second) a.second();
}

CSessionCounter::CSessionCounter(std::int64_t start) : m_start(start), m_value(start)
{
    m_handle = RegisterSessionReset([this] { Reset(); });
}

CSessionCounter::~CSessionCounter() { UnregisterSessionReset(m_handle); }

std::int64_t CSessionCounter::Next() { return m_value.fetch_add(1); }

std::int64_t CSessionCounter::Peek() const { return m_value.load(); }

void CSessionCounter::Raise(std::int64_t v)
{
    std::int64_t cur = m_value.load();
    while (cur < v && !m_value.compare_exchange_weak(cur, v)) {
    }
}

void CSessionCounter::Set(std::int64_t v) { m_value = v; }

void CSessionCounter::Reset() { m_value = m_start; }

CSessionFlag::CSessionFlag() : m_set(false)
{
    m_handle = RegisterSessionReset([this] { m_set = false; });
}

CSessionFlag::~CSessionFlag() { UnregisterSessionReset(m_handle); }

bool CSessionFlag::IsSet() const { return m_set.load(); }

void CSessionFlag::Set(bool on) { m_set = on; }

bool CSessionFlag::TestAndSet() { return !m_set.exchange(true); }
