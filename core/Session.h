#pragma once
// The resettable session. Every value that lives for the run (switches, serial counters,
// once-per-run flags, remembered answers, caches, the current design) is a session value:
// it sits in its one accessor as a function-local static, registers there under its tier
// and a name, and ResetSession() puts it back to its default. Installed ports are wiring,
// not session values: they are set once at start-up and never reset.
//
// Reset order is fixed, not first-use order: tier by tier from the top floor down (a design
// goes before the aperture list and the options it refers to), by name within a tier.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/TrelisApi.h"

enum class SessionTier : int {
    Shell = 0,
    Commands,
    Domain,
    Layers,
    Model,
    Apertures,
    Geometry,
    AppServices,
    Platform,
    Core,
};

// Registers a reset action; returns a handle for UnregisterSessionReset. Names are
// "folder.value" ("app.options", "layers.partConsent").
TRELIS_API int RegisterSessionReset(SessionTier tier, std::string name, std::function<void()> reset);
// Removes a registered action (a value that goes away before the process ends).
TRELIS_API void UnregisterSessionReset(int handle);
// Runs every registered reset action in the fixed order.
TRELIS_API void ResetSession();
// The registered names in reset order.
TRELIS_API std::vector<std::string> SessionValueNames();

// A value with its default; a reset assigns the default again.
//   bool& TrueSizeExtents() { static CSessionValue<bool> v(SessionTier::Model, "model.trueSizeExtents", false); return
//   *v; }
template <class T>
class CSessionValue {
public:
    CSessionValue(SessionTier tier, std::string name, T def = T()) : m_default(def), m_value(std::move(def))
    {
        m_handle = RegisterSessionReset(tier, std::move(name), [this] { m_value = m_default; });
    }
    ~CSessionValue() { UnregisterSessionReset(m_handle); }
    CSessionValue(const CSessionValue&) = delete;
    CSessionValue& operator=(const CSessionValue&) = delete;

    T& operator*() { return m_value; }
    const T& operator*() const { return m_value; }
    T* operator->() { return &m_value; }
    const T* operator->() const { return &m_value; }
    const T& Default() const { return m_default; }

private:
    T m_default;
    T m_value;
    int m_handle;
};

// A serial counter that returns to its start value on a reset.
class TRELIS_API CSessionCounter {
public:
    CSessionCounter(SessionTier tier, std::string name, std::int64_t start = 1);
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

// A once-per-run flag that clears on a reset.
class TRELIS_API CSessionFlag {
public:
    CSessionFlag(SessionTier tier, std::string name);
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
