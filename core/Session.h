#pragma once
// Resettable session: every process-wide value (serial counters, once-per-run flags,
// remembered answers, global tables) registers how to reset itself here, so a test
// fixture or a new job starts from a clean state with ResetSession().
#include <atomic>
#include <cstdint>
#include <functional>

#include "core/TrelisApi.h"

// Registers a reset action; returns a handle for UnregisterSessionReset. Actions run in
// registration order.
TRELIS_API int RegisterSessionReset(std::function<void()> reset);
// Removes a registered action (an object with static duration that goes away).
TRELIS_API void UnregisterSessionReset(int handle);
// Runs every registered reset action.
TRELIS_API void ResetSession();

// A serial counter that returns to its start value on a session reset.
//   static CSessionCounter s_nextUid(1);   ... s_nextUid.Next() ...
class TRELIS_API CSessionCounter {
public:
    explicit CSessionCounter(std::int64_t start = 1);
    ~CSessionCounter();
    CSessionCounter(const CSessionCounter&) = delete;
    CSessionCounter& operator=(const CSessionCounter&) = delete;

    // Returns the current value and advances by one.
    std::int64_t Next();
    // The value Next would return.
    std::int64_t Peek() const;
    // Makes the next value at least v (a loaded design's highest id + 1).
    void Raise(std::int64_t v);
    void Set(std::int64_t v);
    void Reset();

private:
    std::int64_t m_start;
    std::atomic<std::int64_t> m_value;
    int m_handle;
};

// A once-per-run flag that clears on a session reset.
class TRELIS_API CSessionFlag {
public:
    CSessionFlag();
    ~CSessionFlag();
    CSessionFlag(const CSessionFlag&) = delete;
    CSessionFlag& operator=(const CSessionFlag&) = delete;

    bool IsSet() const;
    void Set(bool on = true);
    // Returns true the first time it is called after a reset, false afterwards.
    bool TestAndSet();

private:
    std::atomic<bool> m_set;
    int m_handle;
};
