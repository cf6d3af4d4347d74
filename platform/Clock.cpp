/*
 * Serves time through one atomic pointer: null stands for the system clock, anything else is the
 * clock that was installed. The free functions fetch the current clock on each call, so a switch
 * takes effect at the next one. Both Clock and SetClock first register the session reset that puts
 * the pointer back to null. The fixed clock guards its own state with a mutex, so one thread may
 * move it while others read.
 */
#include "platform/Clock.h"

#include "core/Session.h"

#include <atomic>
#include <chrono>
#include <iomanip>
#include <locale>
#include <sstream>

IClock::~IClock() = default;

uint64_t CSystemClock::Ticks() const
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::time_t CSystemClock::Now() const { return std::time(nullptr); }

std::tm CSystemClock::LocalTime() const
{
    std::time_t t = Now();
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

CFixedClock::CFixedClock(std::time_t now, uint64_t ticks) : m_now(now), m_ticks(ticks) {}

uint64_t CFixedClock::Ticks() const
{
    std::lock_guard lock(m_mutex);
    return m_ticks;
}

std::time_t CFixedClock::Now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

std::tm CFixedClock::LocalTime() const
{
    // Now() takes the mutex itself, and std::mutex is not recursive, so no lock may be held here.
    std::time_t t = Now();
    std::tm out{};
    gmtime_r(&t, &out);
    return out;
}

void CFixedClock::Set(std::time_t now, uint64_t ticks)
{
    std::lock_guard lock(m_mutex);
    m_now = now;
    m_ticks = ticks;
    m_subMs = 0;
}

void CFixedClock::AdvanceMs(uint64_t ms)
{
    std::lock_guard lock(m_mutex);
    m_ticks += ms;
    // Carries milliseconds that do not yet make a second: after Set, 1500 ms move m_now by 1 and
    // leave 500, and another 500 ms move it by 1 again and leave 0.
    m_subMs += ms;
    m_now += static_cast<std::time_t>(m_subMs / 1000);
    m_subMs %= 1000;
}

std::time_t CFixedClock::MakeTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return timegm(&t);
}

namespace {

std::atomic<const IClock*> g_clock{nullptr};

const CSystemClock& SystemClock()
{
    // Never deleted, so the clock still answers while static objects are being destroyed at exit.
    static const CSystemClock* c = new CSystemClock;
    return *c;
}

void RegisterClockReset()
{
    // A fixed clock set by one test or job must not reach the next.
    static const int handle =
        RegisterSessionReset(SessionTier::Platform, "platform.clock", [] { g_clock.store(nullptr); });
    (void)handle;
}

}  // namespace

const IClock& Clock()
{
    RegisterClockReset();
    const IClock* c = g_clock.load();
    return c ? *c : SystemClock();
}

void SetClock(const IClock* clock)
{
    RegisterClockReset();
    g_clock.store(clock);
}

uint64_t TickCount() { return Clock().Ticks(); }

std::time_t CurrentTime() { return Clock().Now(); }

std::tm CurrentLocalTime() { return Clock().LocalTime(); }

std::string FormatTime(const std::tm& when, std::string_view format)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::put_time(&when, std::string(format).c_str());
    std::string s = out.str();
    if (s.size() > 1000)
        s.resize(1000);
    return s;
}

std::string FormatCurrentTime(std::string_view format) { return FormatTime(CurrentLocalTime(), format); }
