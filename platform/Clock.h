#pragma once
// The program's clock: tick counts, the time of day and dates come from the current clock,
// so that a test (or a run that must repeat exactly) can set a fixed one. Everything that
// puts a time into an identifier, a temporary name, a log line or a file reads it here.

#include "core/TrelisApi.h"

#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>

class TRELIS_API IClock {
public:
    virtual ~IClock();
    // Milliseconds from an arbitrary start; never goes back.
    virtual uint64_t Ticks() const = 0;
    // Seconds since the epoch.
    virtual std::time_t Now() const = 0;
    // The broken-down local time of Now().
    virtual std::tm LocalTime() const = 0;
};

// The system's clocks (monotonic ticks, wall time, local time zone).
class TRELIS_API CSystemClock : public IClock {
public:
    uint64_t Ticks() const override;
    std::time_t Now() const override;
    std::tm LocalTime() const override;
};

// A clock that stands still until it is moved; local time is the given time read as UTC,
// so results do not depend on the machine's time zone.
class TRELIS_API CFixedClock : public IClock {
public:
    CFixedClock(std::time_t now = 0, uint64_t ticks = 0);
    uint64_t Ticks() const override;
    std::time_t Now() const override;
    std::tm LocalTime() const override;

    void Set(std::time_t now, uint64_t ticks);
    // Moves ticks and time forward together.
    void AdvanceMs(uint64_t ms);

    // A fixed clock at the given date and time (read as UTC).
    static std::time_t MakeTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

private:
    mutable std::mutex m_mutex;
    std::time_t m_now;
    uint64_t m_ticks;
    uint64_t m_subMs = 0;
};

// The current clock (the system clock unless one was set).
TRELIS_API const IClock& Clock();
// Installs a clock (not owned; it must outlive its use); null returns to the system clock.
TRELIS_API void SetClock(const IClock* clock);

TRELIS_API uint64_t TickCount();
TRELIS_API std::time_t CurrentTime();
TRELIS_API std::tm CurrentLocalTime();

// strftime-style formatting in the "C" locale (English day and month names whatever the
// user's locale); the result is bounded to 1,000 characters.
TRELIS_API std::string FormatTime(const std::tm& when, std::string_view format);
// The current local time formatted.
TRELIS_API std::string FormatCurrentTime(std::string_view format);
